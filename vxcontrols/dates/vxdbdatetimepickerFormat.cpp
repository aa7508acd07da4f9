// The date/time picker's display format and sections: the value kinds, the format and its shorthands walked token
// by token, where each section stands in the text, and the text a value shows.
#include "vxcontrols/dates/vxdbdatetimepicker.h"

#include <algorithm>
#include <string>

#include "db/DateTimeFields.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "vxcontrols/dates/vxdbdatetimepickerInternal.h"

using namespace datetimepicker;

namespace {

// Only the text is lowered, so word must be given in lower case.
bool StartsWithNoCase(const std::string& text, size_t pos, const char* word)
{
    for (size_t i = 0; word[i]; ++i)
        if (pos + i >= text.size() || Lower(text[pos + i]) != word[i]) return false;
    return true;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& by)
{
    // The search resumes after the inserted text, so a replacement containing the searched text is
    // not replaced again.
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + by.size()))
        text.replace(pos, what.size(), by);
}

// The format with the shorthands replaced (lower case only), each replacement over the whole text.
std::string ExpandFormat(std::string format)
{
    // The order matters: "dddddd" before "ddddd" and "tt" before "t", so a longer shorthand is not
    // taken apart by a shorter one.
    ReplaceAll(format, "c", ShortDateFormat + " " + LongTimeFormat);
    ReplaceAll(format, "dddddd", LongDateFormat);
    ReplaceAll(format, "ddddd", ShortDateFormat);
    ReplaceAll(format, "tt", LongTimeFormat);
    ReplaceAll(format, "t", ShortTimeFormat);
    return format;
}

bool IsFormatLetter(char c) { return std::string("dmyhnsa").find(Lower(c)) != std::string::npos; }
// Walks the format token by token: literal characters come as an empty token.
template <class Visit>
void ScanFormat(const std::string& format, Visit visit)
{
    for (Integer pos = 0; pos < Integer(format.size()); ++pos) {
        const char c = format[pos];
        std::string token;
        const Integer first = pos;
        // ScanFormatToken leaves pos on the token's last character; an empty result, as for an 'a'
        // that starts no AM/PM form, resets pos so that letter passes as a literal.
        if (IsFormatLetter(c)) token = TvxDBCustomDateTimePicker::ScanFormatToken(c, format, pos);
        if (token.empty()) pos = first;
        // A false return from visit stops the walk.
        if (!visit(token, format[first])) return;
    }
}

std::string TwoDigits(Integer value)
{
    std::string text = std::to_string(value);
    // 5 gives "05", while 123 is left as it is.
    return text.size() < 2 ? "0" + text : text;
}

std::string Digits(Integer value, bool twoDigits) { return twoDigits ? TwoDigits(value) : std::to_string(value); }

std::string TokenText(const std::string& token, const TvxDateTimeParts& p, Word dayOfWeek, bool twelveHour)
{
    const bool pm = p.Hour >= 12;
    switch (token[0]) {
    case 'd':
        if (token == "ddd") return ShortDayNames[dayOfWeek];
        if (token == "dddd") return LongDayNames[dayOfWeek];
        return Digits(p.Day, token.size() > 1);
    case 'm':
        if (token == "mmm") return ShortMonthNames[p.Month];
        if (token == "mmmm") return LongMonthNames[p.Month];
        return Digits(p.Month, token.size() > 1);
    case 'n':
        return Digits(p.Minute, token.size() > 1);
    case 's':
        return Digits(p.Second, token.size() > 1);
    case 'h': {
        Integer hour = p.Hour;
        // Twelve-hour display maps 0 to 12 and 13 to 1.
        if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
        return Digits(hour, token.size() > 1);
    }
    case 'y':
        // "yyyy" pads to four digits (202 gives "0202"); "yy" shows the last two (2024 gives
        // "24").
        return token.size() >= 4 ? std::string(4 - std::min<size_t>(4, std::to_string(p.Year).size()), '0') +
                                       std::to_string(p.Year)
                                 : TwoDigits(p.Year % 100);
    default:
        if (Lower(token[0]) != 'a') return "";
        // "ampm" uses the locale strings; "am/pm" and "a/p" take the text from the token itself,
        // keeping the letter case written in the format.
        if (token.size() == 4) return pm ? TimePMString : TimeAMString;
        if (token.size() == 5) return pm ? token.substr(3, 2) : token.substr(0, 2);
        return pm ? token.substr(2, 1) : token.substr(0, 1);
    }
}

}  // namespace

// ---- value kinds and the display format

TvxDBCustomDateTimePicker::TValueKind TvxDBCustomDateTimePicker::ValueKind() const
{
    // A bound field's type decides, with other field types giving vkNone; unbound,
    // unboundDataType_ indexes the three kinds.
    if (const TField* field = Field()) {
        switch (field->DataType()) {
        case ftDate: return vkDate;
        case ftTime: return vkTime;
        case ftDateTime: return vkDateTime;
        default: return vkNone;
        }
    }
    static const TValueKind kinds[] = {vkDate, vkTime, vkDateTime};
    return kinds[unboundDataType_];
}

bool TvxDBCustomDateTimePicker::EditsTimeOnly() const
{
    // A date-time field whose display format has no date part is edited as time only.
    return ValueKind() == vkTime ||
           (Field() && Field()->DataType() == ftDateTime && !FormatHasDatePart(GetDisplayFormat(true)));
}

bool TvxDBCustomDateTimePicker::EditsDateOnly() const
{
    return ValueKind() == vkDate ||
           (Field() && Field()->DataType() == ftDateTime && !FormatHasTimePart(GetDisplayFormat(true)));
}

// Precedence runs: the picker's own format, then the field's, then, only with withDefault, a
// default from dateFormat_ and the kind; the short date-time default is the shorthand "c".
std::string TvxDBCustomDateTimePicker::GetDisplayFormat(bool withDefault) const
{
    if (!displayFormat_.empty()) return displayFormat_;
    if (const auto* field = dynamic_cast<const TDateTimeField*>(Field()); field && !field->DisplayFormat().empty())
        return field->DisplayFormat();
    if (!withDefault) return "";
    const bool isShort = dateFormat_ == dfShort;
    switch (ValueKind()) {
    case vkTime: return isShort ? ShortTimeFormat : LongTimeFormat;
    case vkDate: return isShort ? ShortDateFormat : LongDateFormat;
    default: return isShort ? "c" : LongDateFormat + " " + LongTimeFormat;
    }
}

std::string TvxDBCustomDateTimePicker::GetExpandedFormat() const { return ExpandFormat(GetDisplayFormat(true)); }

std::string TvxDBCustomDateTimePicker::ScanFormatToken(char letter, const std::string& format, Integer& pos)
{
    // AM/PM forms match in any case; pos moves to the form's last character.
    if (Lower(letter) == 'a') {
        for (const char* form : {"a/p", "am/pm", "ampm"}) {
            if (StartsWithNoCase(format, pos, form)) {
                const std::string token = format.substr(pos, std::char_traits<char>::length(form));
                pos += Integer(token.size()) - 1;
                return token;
            }
        }
        return "";
    }
    const Integer first = pos;
    std::string token(1, Lower(letter));
    while (pos + 1 < Integer(format.size()) && Lower(format[pos + 1]) == Lower(letter)) {
        ++pos;
        token += Lower(letter);
    }
    // An "m" or "mm" whose second preceding character is lowercase 'h' is minutes: in "hh:mm" and
    // "h:m" it becomes "nn" and "n".
    if ((token == "m" || token == "mm") && first >= 2 && format[first - 2] == 'h') token = token == "m" ? "n" : "nn";
    return token;
}

bool TvxDBCustomDateTimePicker::FormatHasDatePart(const std::string& format)
{
    bool found = false;
    // The walk stops at the first date token.
    ScanFormat(ExpandFormat(format), [&](const std::string& token, char) {
        found = !token.empty() && IsDateToken(token);
        return !found;
    });
    return found;
}

bool TvxDBCustomDateTimePicker::FormatHasTimePart(const std::string& format)
{
    // Tests single characters of the unexpanded format, so the shorthands "t" and "c" count as
    // time, and so does any such letter written as a literal.
    return std::any_of(format.begin(), format.end(), [](char c) {
        return std::string("hnstc").find(Lower(c)) != std::string::npos;
    });
}

bool TvxDBCustomDateTimePicker::HasAmPm(const std::string& format)
{
    return std::any_of(format.begin(), format.end(), [](char c) { return Lower(c) == 'a'; });
}

bool TvxDBCustomDateTimePicker::IsSection(const std::string& token) const
{
    if (token.empty()) return false;
    // Date tokens are sections only in date or date-time pickers, and the other tokens only in
    // date-time or time-only ones.
    if (IsDateToken(token)) return IsDateKind() || IsDateTimeKind();
    return EditsTimeOnly() || IsDateTimeKind();
}

Integer TvxDBCustomDateTimePicker::SectionCount() const
{
    Integer count = 0;
    ScanFormat(GetExpandedFormat(), [&](const std::string& token, char) {
        if (IsSection(token)) ++count;
        return true;
    });
    return count;
}

// n counts sections from 1. The returned text is the display text only up to and including section
// n; it is empty when n is not reached, as for 0 or a number above the count.
std::string TvxDBCustomDateTimePicker::LocateSection(Integer n, TDateTime value, Integer& start, Integer& length,
                                                     std::string& token) const
{
    const std::string format = GetExpandedFormat();
    const TvxDateTimeParts parts = Decode(value);
    const Word dayOfWeek = DayOfWeek(value);
    const bool twelveHour = HasAmPm(format);
    std::string text;
    Integer offset = 0, section = 0;
    bool found = false;
    ScanFormat(format, [&](const std::string& t, char literal) {
        const std::string piece = t.empty() ? std::string(1, literal) : TokenText(t, parts, dayOfWeek, twelveHour);
        text += piece;
        if (IsSection(t) && ++section == n) {
            start = offset;
            length = Integer(piece.size());
            token = t;
            found = true;
            return false;
        }
        offset += Integer(piece.size());
        return true;
    });
    return found ? text : std::string();
}

bool TvxDBCustomDateTimePicker::IsStandardFormat() const
{
    if (const auto* field = dynamic_cast<const TDateTimeField*>(Field())) {
        // A date-time field with no display format of its own or on the picker falls back to the
        // "c" default.
        if (IsDateTimeKind() && GetDisplayFormat(false).empty()) return true;
        return field->DisplayFormat() == "c";
    }
    return IsDateTimeKind() && (displayFormat_ == "c" || (displayFormat_.empty() && dateFormat_ == dfShort));
}

Integer TvxDBCustomDateTimePicker::LastSection()
{
    const Integer count = SectionCount();
    // With the standard format the shown text can be shorter than the full format; the last
    // section is then the first whose text up to it reaches the shown length.
    if (!IsStandardFormat()) return count;
    const size_t shown = Text().size();
    Integer start = 0, length = 0;
    std::string token;
    for (Integer n = 1; n < count; ++n)
        if (LocateSection(n, value_, start, length, token).size() >= shown) return n;
    return count;
}

bool TvxDBCustomDateTimePicker::AllSectionsShown()
{
    if (!IsStandardFormat()) return true;
    Integer start = 0, length = 0;
    std::string token;
    return Text().size() >= LocateSection(SectionCount(), value_, start, length, token).size();
}

std::string TvxDBCustomDateTimePicker::FormatValue(TDateTime value) const
{
    // A zero value shows empty, except when editing time only, where it is midnight.
    if (value == 0 && !EditsTimeOnly()) return "";
    // Only without any set format, with the long style and with no time of day, is the long date
    // shown alone.
    if (!GetDisplayFormat(false).empty() || dateFormat_ != dfLong || TimeOfDay(value) != 0)
        return FormatDateTime(GetDisplayFormat(true), value);
    return FormatDateTime(LongDateFormat, value);
}

std::string TvxDBCustomDateTimePicker::DisplayTextFor(TDateTime value) const
{
    // A null field shows empty unless the calendar is dropped down; an unbound zero value shows
    // empty once cleared_ is set.
    if (Field() && Field()->IsNull() && !DroppedDown()) return "";
    if (!Field() && value == 0 && cleared_) return "";
    return FormatValue(value);
}

void TvxDBCustomDateTimePicker::SelectSection()
{
    // A picker that cannot be modified selects the whole text instead of one section.
    if (!CanModify()) {
        SelectAll();
    } else if (DroppedDown()) {
        // The calendar shows the day: no section of the text is highlighted meanwhile.
        SetSelStart(0);
        SetSelLength(0);
    } else {
        Integer start = 0, length = 0;
        std::string token;
        if (!LocateSection(currentSection_, value_, start, length, token).empty()) {
            SetSelStart(start);
            SetSelLength(length);
        }
    }
    if (HandleAllocated()) {
        ::ShowCaret(handle_);
        ::HideCaret(handle_);
    }
}

void TvxDBCustomDateTimePicker::ShowSelectionCaret(bool show)
{
    if (!HandleAllocated()) return;
    if (show)
        ::ShowCaret(handle_);
    else
        ::HideCaret(handle_);
}
