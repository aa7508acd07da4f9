// The date/time picker's section value entry: digits typed into a section and completed, the section keys that step
// a part (Up, Down, Home, End) within the limits, and letters that pick a month name, a day name or AM/PM.
#include "vxcontrols/dates/vxdbdatetimepicker.h"

#include <algorithm>
#include <string>

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "vxcontrols/dates/vxdbdatetimepickerInternal.h"

using namespace datetimepicker;

namespace {

bool IsDayNameToken(const std::string& token) { return token == "ddd" || token == "dddd"; }
bool IsMonthNameToken(const std::string& token) { return token == "mmm" || token == "mmmm"; }
// EnterDigit's result when the digit completed an entry that was then refused as a whole (-1 refuses the digit).
constexpr Integer EntryRefused = -2;

// Only these tokens are entered digit by digit here; "yyyy" goes to EnterYearDigits, and name and
// AM/PM sections are refused by EnterDigit with -1.
bool IsDigitToken(const std::string& token)
{
    static const char* const tokens[] = {"d", "dd", "m", "mm", "h", "hh", "n", "nn", "s", "ss", "yy"};
    return std::find_if(std::begin(tokens), std::end(tokens), [&](const char* t) { return token == t; }) !=
           std::end(tokens);
}

// Adds months, the day lowered to the new month's length; false when the year leaves 1..9999.
bool AddMonthsClamped(TvxDateTimeParts& p, Integer months)
{
    // Division and remainder truncate toward zero, so a negative delta borrows a year through the
    // month < 1 adjustment: month 2 of 2024 with -3 gives month -1, then 11 of 2023; month 11 with
    // +14 gives year +1 and month 13, then 1 of year +2.
    Integer year = p.Year + months / 12;
    Integer month = p.Month + months % 12;
    if (month > 12) { month -= 12; ++year; }
    if (month < 1) { month += 12; --year; }
    if (year < 1 || year > 9999) return false;
    p.Year = Word(year);
    p.Month = Word(month);
    // Jan 31 moved one month in 2024 becomes Feb 29.
    p.Day = std::min(p.Day, DaysInMonth(p.Year, p.Month));
    return true;
}

}  // namespace

// ---- section value entry

Integer TvxDBCustomDateTimePicker::ApplyEpoch(Integer year, Integer epoch)
{
    // A two-digit year at or above the epoch's last two digits falls in the epoch's century,
    // otherwise in the next one: with epoch 1950, 60 gives 1960 and 20 gives 2020.
    return year >= epoch % 100 ? year + (epoch / 100) * 100 : year + (epoch / 100 + 1) * 100;
}

// Entry methods call this first, so parts_ starts from the current value before a section is
// changed.
void TvxDBCustomDateTimePicker::TakeParts() { parts_ = Decode(value_); }

// Returns "" when currentSection_ is not found in the format; start and length then hold the
// section's place in the display text.
std::string TvxDBCustomDateTimePicker::CurrentToken(Integer& start, Integer& length)
{
    std::string token;
    if (LocateSection(currentSection_, value_, start, length, token).empty()) return "";
    return token;
}

// True when no second digit could still give a valid value, so the first digit finishes the
// section: a day of 4 (40 is too large), a day of 3 in a month under 30 days, an hour above 1 with
// AM/PM or above 2 without, a month above 1, and a minute or second above 5. "yy" always waits for
// a second digit.
bool TvxDBCustomDateTimePicker::DigitCompletesSection(Integer digit, const std::string& token) const
{
    switch (token[0]) {
    case 'd': return digit > 3 || (digit == 3 && DaysInMonth(parts_.Year, parts_.Month) < 30);
    case 'h': return HasAmPm(GetExpandedFormat()) ? digit > 1 : digit > 2;
    case 'm': return digit > 1;
    case 'n':
    case 's': return digit > 5;
    default: return false;
    }
}

// Only whole days are compared, so the time of day in the date or in either limit has no effect.
bool TvxDBCustomDateTimePicker::DateInLimits(TDateTime date) const
{
    return WholeDays(date) >= WholeDays(EffectiveMinDate()) && WholeDays(date) <= WholeDays(EffectiveMaxDate());
}

// A typed year keeps the day, lowered to the length of the month in that year.
bool TvxDBCustomDateTimePicker::SectionValueValid(Integer value, const std::string& token) const
{
    const auto dateWithYear = [&](Integer year) {
        const Word day = std::min(parts_.Day, DaysInMonth(Word(year), parts_.Month));
        return EncodeDate(Word(year), parts_.Month, day);
    };
    switch (token[0]) {
    case 'd': return value <= DaysInMonth(parts_.Year, parts_.Month);
    case 'h': return HasAmPm(GetExpandedFormat()) ? value <= 12 : value < 24;
    case 'm': return value <= 12;
    case 'n':
    case 's': return value < 60;
    // A "yy" value is first placed in a century through epoch_ and then checked against both
    // limits; a four-digit year of 0 or above 9999 is refused, and a zero maxDate_ skips the upper
    // check.
    case 'y':
        if (token == "yy") return DateInLimits(dateWithYear(ApplyEpoch(value, epoch_)));
        if (value == 0 || value > 9999) return false;
        return WholeDays(dateWithYear(value)) >= WholeDays(EffectiveMinDate()) &&
               (maxDate_ == 0 || WholeDays(dateWithYear(value)) <= WholeDays(maxDate_));
    default: return false;
    }
}

// A first "yy" digit is allowed when the last day of the latest year it can begin in the current
// century is not before minDate_; in 2024, digit 1 is checked as 2019-12-31. A zero minDate_
// allows every digit.
bool TvxDBCustomDateTimePicker::YearDigitAllowed(Integer digit) const
{
    if (minDate_ == 0) return true;
    const Integer century = CurrentYear() / 100;
    return EncodeDate(Word(century * 100 + digit * 10 + 9), 12, 31) >= WholeDays(minDate_);
}

// Returns the accepted value, -1 to refuse the digit, or EntryRefused. A caret one past the
// section start means a first digit is waiting, so this digit is the second. Otherwise a
// completing digit is written and selected at once, and any other digit is written alone with the
// caret after it and digitsPending_ set.
Integer TvxDBCustomDateTimePicker::EnterDigit(Integer digit)
{
    Integer start = 0, length = 0;
    const std::string token = CurrentToken(start, length);
    if (token == "yyyy") return EnterYearDigits(digit, start, length);
    if (!IsDigitToken(token)) return -1;
    if (SelStart() == start + 1) return EnterTwoDigitSection(digit, token, start, length);
    if (DigitCompletesSection(digit, token)) {
        SetSelStart(start);
        SetSelLength(length);
        // For "dd" the digit 5 shows as "05"; for "d" it shows as "5".
        const std::string digitText = (token.size() == 1 ? "" : "0") + std::to_string(digit);
        SetSelText(digitText);
        SetSelStart(start);
        SetSelLength(Integer(digitText.size()));
        ShowSelectionCaret(false);
        return digit;
    }
    if (token == "yy" && !YearDigitAllowed(digit)) return -1;
    SetSelStart(start);
    SetSelLength(length);
    SetSelText(std::to_string(digit));
    SetSelStart(start + 1);
    ShowSelectionCaret(true);
    digitsPending_ = true;
    return digit;
}

Integer TvxDBCustomDateTimePicker::EnterTwoDigitSection(Integer digit, const std::string& token, Integer start,
                                                        Integer length)
{
    // The first digit is read back from the text: "1" followed by 2 gives 12.
    Integer value = (Text()[start] - '0') * 10 + digit;
    if (!SectionValueValid(value, token)) return -1;
    // A typed "00" for day or month keeps the current part instead of storing zero.
    if (value == 0 && token[0] == 'd') value = parts_.Day;
    if (value == 0 && token[0] == 'm') value = parts_.Month;
    if (token == "yy") value = ApplyEpoch(value, epoch_);
    StoreTypedDigit(value, token);
    // On refusal RefuseEntry has already beeped and restored the value, which EntryRefused tells
    // TypeDigit.
    if (!ComposeTypedValue(parts_)) return EntryRefused;
    Redisplay();
    SelectSection();
    return value;
}

Integer TvxDBCustomDateTimePicker::EnterYearDigits(Integer digit, Integer start, Integer length)
{
    const Integer caret = SelStart();
    // The digits typed so far lie between the section start and the caret; with the caret three
    // places in, this digit is the fourth and completes the year.
    const std::string typed = Text().substr(start, std::max<Integer>(0, caret - start));
    const Integer value = std::stoi(typed + std::to_string(digit));
    if (caret == start + 3) {
        // A completed "0000" is accepted and keeps the current year.
        if (!SectionValueValid(value, "yyyy") && value != 0) return -1;
        if (value != 0) parts_.Year = Word(value);
        if (!ComposeTypedValue(parts_)) return EntryRefused;
        Redisplay();
        SelectSection();
        return value != 0 ? value : parts_.Year;
    }
    std::string text = std::to_string(value);
    if (caret == start) {
        SetSelStart(start);
        SetSelLength(length);
    } else {
        // Leading zeros already typed stay shown: "0" then 5 gives value 5, padded back to "05";
        // "7" then 1 gives "71" with nothing added.
        text.insert(0, std::max<Integer>(0, Integer(typed.size()) + 1 - Integer(text.size())), '0');
        SetSelStart(start);
        SetSelLength(caret - start);
    }
    SetSelText(text);
    SetSelStart(start + Integer(text.size()));
    ShowSelectionCaret(true);
    digitsPending_ = true;
    return value;
}

// A day is also kept in typedDay_, so ComposeTypedValue can refuse a day the month lacks instead
// of silently lowering it.
void TvxDBCustomDateTimePicker::StoreTypedDigit(Integer value, const std::string& token)
{
    switch (token[0]) {
    case 'd':
        parts_.Day = Word(value);
        typedDay_ = Word(value);
        break;
    case 'h': parts_.Hour = Word(value); break;
    case 'm': parts_.Month = Word(value); break;
    case 'n': parts_.Minute = Word(value); break;
    case 's': parts_.Second = Word(value); break;
    case 'y': parts_.Year = Word(value); break;
    }
}

bool TvxDBCustomDateTimePicker::TypeDigit(Integer digit)
{
    // The flag is cleared so that after EnterDigit it shows whether this digit left the entry
    // open; a plain refusal restores it, keeping an earlier first digit pending.
    const bool wasPending = digitsPending_;
    digitsPending_ = false;
    TakeParts();
    Integer start = 0, length = 0;
    // The token is read before EnterDigit so the value can be stored in the section that was typed
    // into.
    const std::string token = CurrentToken(start, length);
    const Integer result = EnterDigit(digit);
    // RefuseEntry has already beeped, so no second beep is made.
    if (result == EntryRefused) return false;
    if (result < 0) {
        MessageBeep(0);
        digitsPending_ = wasPending;
        return false;
    }
    StoreTypedDigit(result, token);
    if (digitsPending_) {
        // While a digit is pending, only a time-only picker takes the parts into value_; other
        // pickers wait for the second digit or CommitTypedDigits.
        if (EditsTimeOnly()) value_ = EncodeTime(parts_.Hour, parts_.Minute, parts_.Second, parts_.MSec);
        return true;
    }
    if (!ComposeTypedValue(parts_)) return false;
    // With autoAdvance_ the next section is selected, unless this is the last one shown.
    if (autoAdvance_ && currentSection_ != LastSection()) {
        ++currentSection_;
        SelectSection();
    }
    SetModifiedState(true);
    return true;
}

// Completes an entry left with a single digit; nothing happens while the calendar is dropped down
// or when no digit is pending.
void TvxDBCustomDateTimePicker::CommitTypedDigits()
{
    if (!digitsPending_ || DroppedDown()) return;
    digitsPending_ = false;
    TakeParts();
    Integer start = 0, length = 0;
    const std::string token = CurrentToken(start, length);
    if (!IsDigitToken(token) && token != "yyyy") return;
    const Integer caret = SelStart();
    // A one-digit entry in a two-digit section: the digit stands alone, a "yy" digit goes through
    // the epoch (7 with epoch 1950 gives 2007), and a lone 0 for day or month keeps the current
    // part.
    if (token != "yyyy" && caret != start) {
        const Integer digit = Text()[start] - '0';
        if (token[0] == 'y')
            parts_.Year = Word(ApplyEpoch(digit, epoch_));
        else if (digit != 0 || (token[0] != 'd' && token[0] != 'm'))
            StoreTypedDigit(digit, token);
        if (!ComposeTypedValue(parts_)) return;
    } else {
        // For "yyyy", or with the caret still at the start, the digits typed are counted: four or
        // more, or "000", apply nothing; three give that year literally ("202" is year 202); one
        // or two go through the epoch.
        const Integer typed = caret - start;
        const Integer number = typed > 0 ? std::stoi(Text().substr(start, typed)) : 0;
        bool apply = true;
        if (typed > 3 || (typed == 3 && number == 0))
            apply = false;
        else if (typed == 3)
            parts_.Year = Word(number);
        else if (typed > 0 || token[0] == 'y')
            parts_.Year = Word(ApplyEpoch(number, epoch_));
        else if (token[0] == 'n' || token[0] == 's')
            StoreTypedDigit(0, token);
        if (apply && !ComposeTypedValue(parts_)) return;
    }
    Redisplay();
    SelectSection();
    SetModifiedState(true);
}

// A time-only picker takes just the time. Otherwise the day is lowered to the month's length and
// the value is set only within the limits; outside them the text is redrawn from the unchanged
// value.
void TvxDBCustomDateTimePicker::ComposeValue(const TvxDateTimeParts& parts)
{
    const TDateTime time = EncodeTime(parts.Hour, parts.Minute, parts.Second, parts.MSec);
    if (EditsTimeOnly()) {
        SetTime(time);
        return;
    }
    const Word day = std::min(parts.Day, DaysInMonth(parts.Year, parts.Month));
    const TDateTime value = Combine(EncodeDate(parts.Year, parts.Month, day), time);
    if (DateInLimits(value))
        SetValue(value);
    else
        Redisplay();
}

// Unlike ComposeValue this refuses rather than lowers: a day 31 typed before the month became
// April, or a date outside the limits, calls RefuseEntry and returns false.
bool TvxDBCustomDateTimePicker::ComposeTypedValue(const TvxDateTimeParts& parts)
{
    if (!EditsTimeOnly()) {
        const Word monthDays = DaysInMonth(parts.Year, parts.Month);
        if (typedDay_ > monthDays || !DateInLimits(EncodeDate(parts.Year, parts.Month, std::min(parts.Day, monthDays)))) {
            RefuseEntry();
            return false;
        }
    }
    ComposeValue(parts);
    return true;
}

void TvxDBCustomDateTimePicker::RefuseEntry()
{
    MessageBeep(0);
    digitsPending_ = false;
    typedDay_ = 0;
    // The value is reset and the text redrawn from value_, so the digits typed for the refused
    // entry are dropped.
    ResetValue();
    SetText(DisplayTextFor(value_));
    SelectSection();
}

void TvxDBCustomDateTimePicker::GetWeekBounds(Integer& first, Integer& last) const
{
    // FirstDayOfWeek and the locale both count Monday as 0 through Sunday as 6; an unreadable
    // locale answer counts as Sunday.
    Integer monday0 = calendarAttributes_->FirstDayOfWeek();
    if (monday0 == vxdowLocaleDefault) {
        char digit[4] = {};
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, digit, sizeof digit);
        monday0 = digit[0] >= '0' && digit[0] <= '6' ? digit[0] - '0' : 6;
    }
    // Adding 2 and folding 8 to 1 gives a numbering where Sunday is 1 and Monday 2: Monday first
    // gives first 2 and last 1, Sunday first gives first 1 and last 7.
    first = monday0 + 2;
    if (first == 8) first = 1;
    last = first - 1 < 1 ? 7 : first - 1;
}

void TvxDBCustomDateTimePicker::SetPartsDate(TDateTime date)
{
    DecodeDate(date, parts_.Year, parts_.Month, parts_.Day);
}

void TvxDBCustomDateTimePicker::StepSection(const std::string& token, Integer delta, bool wrap)
{
    const TDateTime date = EncodeDate(parts_.Year, parts_.Month, parts_.Day);
    const TDateTime minDate = WholeDays(EffectiveMinDate()), maxDate = WholeDays(EffectiveMaxDate());
    // A day-name step stays within the week, going from the last day back six days to the first
    // and the reverse, and is clamped to the limits.
    if (IsDayNameToken(token) && (delta == 1 || delta == -1)) {
        Integer first = 0, last = 0;
        GetWeekBounds(first, last);
        const Integer dayOfWeek = DayOfWeek(date);
        TDateTime next = delta > 0 ? (dayOfWeek == last ? date - 6 : date + 1) : (dayOfWeek == first ? date + 6 : date - 1);
        SetPartsDate(std::clamp(next, minDate, maxDate));
        return;
    }
    TvxDateTimeParts moved = parts_;
    if (token[0] == 'd') {
        SetPartsDate(date);
        DecodeDate(date + delta, moved.Year, moved.Month, moved.Day);
    } else if (!AddMonthsClamped(moved, token[0] == 'm' ? delta : 12 * delta)) {
        return;
    }
    const TDateTime next = EncodeDate(moved.Year, moved.Month, moved.Day);
    // Only the limit being moved toward is checked.
    const bool inRange = delta > 0 ? next <= maxDate : next >= minDate;
    // Without wrap, used when a letter picks a month, the move is taken only in range.
    if (!wrap) {
        if (inRange) SetPartsDate(next);
        return;
    }
    // With wrap, only the stepped part is copied, so it wraps within its larger unit: Jan 31 plus
    // a day gives moved Feb 1, but only the day is copied, giving Jan 1; a step past a limit lands
    // on that limit.
    if (!inRange)
        SetPartsDate(delta > 0 ? maxDate : minDate);
    else if (token[0] == 'd')
        parts_.Day = moved.Day;
    else if (token[0] == 'm')
        parts_.Month = moved.Month;
    else
        parts_.Year = moved.Year;
    // A year step from Feb 29 lowers the day to 28 in a common year.
    if (token[0] == 'y') parts_.Day = std::min(parts_.Day, DaysInMonth(parts_.Year, parts_.Month));
}

void TvxDBCustomDateTimePicker::StepKey(Word key)
{
    // Pending digits are committed first, so the step starts from the typed value; an empty value
    // steps from today's date.
    CommitTypedDigits();
    TakeParts();
    if (value_ == 0) SetPartsDate(::Date());
    Integer start = 0, length = 0;
    const std::string token = CurrentToken(start, length);
    if (token.empty()) return;
    // Every key other than Up and Down is handled as Home or End.
    if (key == VK_UP || key == VK_DOWN)
        StepUpDown(token, key == VK_UP ? 1 : -1);
    else
        StepHomeEnd(token, key == VK_HOME);
    ComposeValue(parts_);
    SetModifiedState(true);
}

void TvxDBCustomDateTimePicker::StepUpDown(const std::string& token, Integer delta)
{
    Word& hour = parts_.Hour;
    if (IsAmPmToken(token)) {
        // Both directions add or take 12 hours, so AM/PM toggles either way.
        hour = delta > 0 ? (hour < 12 ? hour + 12 : hour - 12) : (hour > 11 ? hour - 12 : hour + 12);
    } else if (IsDateToken(token)) {
        StepSection(token, delta, true);
    } else {
        Word& part = token[0] == 'h' ? hour : token[0] == 'n' ? parts_.Minute : parts_.Second;
        const Integer range = token[0] == 'h' ? 24 : 60;
        // Time parts wrap: hour 23 plus 1 gives 0, minute 0 minus 1 gives (0 - 1 + 60) % 60 = 59.
        part = Word((part + delta + range) % range);
    }
}

void TvxDBCustomDateTimePicker::StepHomeEnd(const std::string& token, bool home)
{
    // Date parts move to the earliest or latest value the limits allow while keeping the other
    // parts.
    TvxDateTimeParts min = Decode(EffectiveMinDate()), max = Decode(EffectiveMaxDate());
    TvxDateTimeParts& p = parts_;
    const auto before = [](Word m1, Word d1, Word m2, Word d2) { return m1 < m2 || (m1 == m2 && d1 < d2); };
    if (IsAmPmToken(token)) {
        if (home && p.Hour > 11) p.Hour -= 12;
        if (!home && p.Hour < 12) p.Hour += 12;
    } else if (IsDayNameToken(token)) {
        Integer first = 0, last = 0;
        GetWeekBounds(first, last);
        const TDateTime date = EncodeDate(p.Year, p.Month, p.Day);
        const Integer dayOfWeek = DayOfWeek(date);
        // Home goes back (dayOfWeek - first + 7) % 7 days: Thursday (5) with Monday first (2) goes
        // back 3; each end is kept inside its limit.
        if (home)
            SetPartsDate(std::max(date - (dayOfWeek - first + 7) % 7, WholeDays(EffectiveMinDate())));
        else
            SetPartsDate(std::min(date + (last - dayOfWeek + 7) % 7, WholeDays(EffectiveMaxDate())));
    } else if (token[0] == 'd') {
        if (home)
            p.Day = (p.Year == min.Year && p.Month == min.Month) ? min.Day : 1;
        else
            p.Day = (p.Year == max.Year && p.Month == max.Month) ? max.Day : DaysInMonth(p.Year, p.Month);
    } else if (token[0] == 'm') {
        // In the minimum's year the first month is the minimum's month, or the next one when the
        // current day is before the minimum's day: with minimum Mar 15 and day 10, Home gives
        // April.
        if (home)
            p.Month = p.Year == min.Year ? Word(min.Month + (p.Day < min.Day ? 1 : 0)) : 1;
        else
            p.Month = p.Year == max.Year ? Word(max.Month - (p.Day > max.Day ? 1 : 0)) : 12;
    } else if (token[0] == 'y') {
        // One year past the minimum's year when the current month and day fall before the
        // minimum's, so the date stays within the limit; End mirrors this.
        if (home)
            p.Year = Word(min.Year + (before(p.Month, p.Day, min.Month, min.Day) ? 1 : 0));
        else
            p.Year = Word(max.Year - (before(max.Month, max.Day, p.Month, p.Day) ? 1 : 0));
    } else if (token[0] == 'h') {
        p.Hour = home ? 0 : 23;
    } else {
        (token[0] == 'n' ? p.Minute : p.Second) = home ? 0 : 59;
    }
}

bool TvxDBCustomDateTimePicker::TypeLetter(Word key)
{
    TakeParts();
    Integer start = 0, length = 0;
    const std::string token = CurrentToken(start, length);
    // Returns false without changes for sections that take no letters.
    if (token.empty()) return false;
    const char letter = char(key);
    if (IsMonthNameToken(token))
        MonthNameLetter(token, letter);
    else if (IsDayNameToken(token))
        DayNameLetter(token, letter);
    else if (IsAmPmToken(token))
        parts_.Hour = AmPmLetter(token, letter);
    else
        return false;
    ComposeValue(parts_);
    SetModifiedState(true);
    return true;
}

// Searches from the month after the current one to December; the first match ends this loop and is
// taken only in range (no wrap). Only if the month is still unchanged does the search go on from
// January up to the current month, stopping once one is taken.
void TvxDBCustomDateTimePicker::MonthNameLetter(const std::string& token, char letter)
{
    const auto nameStarts = [&](Integer month) {
        const std::string& name = token == "mmm" ? ShortMonthNames[month] : LongMonthNames[month];
        // The letter must equal the name's first character exactly, case included.
        return !name.empty() && name[0] == letter;
    };
    const Integer current = parts_.Month;
    for (Integer month = current + 1; month <= 12; ++month) {
        if (nameStarts(month)) {
            StepSection(token, month - current, false);
            break;
        }
    }
    for (Integer month = 1; month < current && parts_.Month == current; ++month)
        if (nameStarts(month)) StepSection(token, month - current, false);
}

// Looks for the letter from the next day to the week's last day, then from the week's first day up
// to the day before; the first match in each part ends it.
void TvxDBCustomDateTimePicker::DayNameLetter(const std::string& token, char letter)
{
    const auto nameStarts = [&](TDateTime date) {
        const Word day = DayOfWeek(date);
        const std::string& name = token == "ddd" ? ShortDayNames[day] : LongDayNames[day];
        return !name.empty() && name[0] == letter;
    };
    Integer first = 0, last = 0;
    GetWeekBounds(first, last);
    const TDateTime date = EncodeDate(parts_.Year, parts_.Month, parts_.Day);
    const Integer toEnd = (last - DayOfWeek(date) + 7) % 7;
    for (Integer k = 1; k <= toEnd; ++k) {
        if (nameStarts(date + k)) {
            // Moving forward checks only the maximum; the earlier days are checked against both
            // limits.
            if (date + k <= WholeDays(EffectiveMaxDate())) SetPartsDate(date + k);
            break;
        }
    }
    // A day was picked ahead, so the earlier part of the week is not searched.
    if (EncodeDate(parts_.Year, parts_.Month, parts_.Day) != date) return;
    const TDateTime weekStart = date - (DayOfWeek(date) - first + 7) % 7;
    for (TDateTime day = weekStart; day < date; ++day) {
        if (nameStarts(day)) {
            if (DateInLimits(day)) SetPartsDate(day);
            return;
        }
    }
}

Word TvxDBCustomDateTimePicker::AmPmLetter(const std::string& token, char letter) const
{
    const Word hour = parts_.Hour;
    const auto upper = [](const std::string& s) { return s.empty() ? '\0' : char(std::toupper(Byte(s[0]))); };
    // The "a/p" and "am/pm" forms react only to uppercase 'A' and 'P'.
    if (token.size() != 4) {
        if (hour < 12 && letter == 'P') return hour + 12;
        if (hour >= 12 && letter == 'A') return hour - 12;
        return hour;
    }
    // The "ampm" form uses the first letters of the locale strings; when both begin alike, any
    // letter toggles.
    if (upper(TimeAMString) == upper(TimePMString)) return hour < 12 ? hour + 12 : hour - 12;
    if (hour < 12 && letter == upper(TimePMString)) return hour + 12;
    if (hour >= 12 && letter == upper(TimeAMString)) return hour - 12;
    return hour;
}
