/*
 * Moves a dataset to a record whose field value matches a search text, exactly, at its start or
 * anywhere in it, with or without case. vxLocateValue first tries the table's index (FindKey or
 * FindNearest) when the field leads the current index and the index's case rule fits the search.
 * Otherwise Scan reads record by record, from the first record or from the one after the cursor,
 * through the engine cursor, the dataset or a memo's plain text. The search text is upper-cased
 * once in vxLocateValue, so the matchers adjust only the record's text. When nothing is found or a
 * scan throws, the cursor returns to its bookmarked start.
 */
#include "vxdata/Vxlocate.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "db/Bcd.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "db/StringField.h"
#include "engine/components/BseMainErr.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseError.h"
#include "engine/tables/DBTables.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/FloatConv.h"
#include "rtl/IntConv.h"
#include "rtl/Streams.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/RichEdit.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxincfind.h"
#include "vxdata/vxFilterTime.h"
#include "vxdata/vxSystem.h"

namespace {

// Copies the raw bytes of an engine field buffer into a typed value; memcpy avoids reading the
// buffer through a misaligned or differently typed pointer.
template <class T>
T ValueAs(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

bool IsFloatField(TField* field)
{
    const TFieldType type = field->DataType();
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

// An exact search on a number field compares numbers; a search that is not a number matches nothing there.
bool NumberTextMatches(const std::string& text, const std::string& search)
{
    // Text that is not a number fails before parsing, and a blank record value never matches; e.g.
    // the search "1.50" matches the text "1.5" because both parse to 1.5, though the strings
    // differ.
    if (!vxIsFloatText(search) || text.empty()) return false;
    double wanted = 0, held = 0;
    return TryStrToFloat(search, wanted) && TryStrToFloat(text, held) && wanted == held;
}

// One search's settings, built once by vxLocateValue and passed to every path; Search is already
// upper case when CaseSensitive is false.
struct TLocateSearch {
    TDataSet* DataSet;
    TField* Field;
    std::string Search;
    Integer MatchType;
    bool CaseSensitive;
    bool FromStart;

    bool TextMatches(const std::string& text) const
    {
        // The number rule applies only to an exact match with a non-empty search; an empty search
        // falls through to the text rule, where it matches only an empty value.
        if (MatchType == mtExactMatch && IsFloatField(Field) && !Search.empty())
            return NumberTextMatches(text, Search);
        return vxLocateTextMatches(text, Search, MatchType, CaseSensitive);
    }
};

// Shows the hourglass for its lifetime; the destructor sets the default cursor, not whichever
// cursor was showing before.
class THourGlass {
public:
    THourGlass() { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(crDefault); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

// The text of a memo, rich text read as plain text through a hidden rich edit made on first need.
class TMemoText {
public:
    ~TMemoText()
    {
        if (richEdit_) richEdit_->Free();
        delete stream_;
        if (holder_) holder_->Free();
    }

    std::string Of(TField* field)
    {
        std::string text = field->AsString();
        // Plain text passes unchanged; only text starting with the RTF header, or a field
        // vxIsRichTextField reports, goes through the hidden rich edit.
        if (!text.starts_with("{\\rtf") && !vxIsRichTextField(field, false)) return text;
        // The conversion works on a null-terminated char buffer and passes back the plain text's
        // length in size, which cuts the result.
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        Integer size = Integer(text.size());
        vxRichTextToPlain(Owner(), buffer, size, richEdit_, stream_);
        return std::string(buffer.data(), size_t(size));
    }

private:
    TWinControl* Owner()
    {
        // The rich edit is parented on the active form; the hidden holder form is created only
        // when no form is active, and it is freed with this object.
        if (Screen->ActiveForm()) return Screen->ActiveForm();
        if (!holder_) holder_ = new TForm(nullptr);
        return holder_;
    }

    TForm* holder_ = nullptr;
    TRichEdit* richEdit_ = nullptr;
    TMemoryStream* stream_ = nullptr;
};

// Tests the record under the cursor; Scan uses it only for the first record of a search from the
// start, because the scans begin at the next record.
bool CurrentRecordMatches(const TLocateSearch& s, TMemoText& memo)
{
    if (s.Field->IsBlob()) return vxLocateMemoMatches(memo.Of(s.Field), s.Search, s.MatchType, s.CaseSensitive);
    // An exact number search compares doubles; a null field never matches, and a search that is
    // not a number matches nothing.
    if (s.MatchType == mtExactMatch && IsFloatField(s.Field) && !s.Search.empty()) {
        if (!vxIsFloatText(s.Search)) return false;
        double wanted = 0;
        return !s.Field->IsNull() && TryStrToFloat(s.Search, wanted) && s.Field->AsFloat() == wanted;
    }
    return vxLocateTextMatches(s.Field->AsString(), s.Search, s.MatchType, s.CaseSensitive);
}

// ---- index paths ----

// The first field of the index definition the table's IndexName names (of IndexFieldNames when it names none).
std::string FirstDefinedIndexField(TTable* table)
{
    // The first field is the text before the first ';', or the whole list when there is none; e.g.
    // "Name;City" gives "Name".
    if (TIndexDef* def = table->IndexName().empty() ? nullptr : table->IndexDefs()->Find(table->IndexName()))
        return def->Fields.substr(0, def->Fields.find(';'));
    const std::string fields = table->IndexFieldNames();
    return fields.substr(0, fields.find(';'));
}

bool IndexFits(TTable* table, TField* field)
{
    if (table->IndexFieldCount() == 0) return false;
    const std::string first = FirstDefinedIndexField(table);
    // The key path needs an index with fields, whose first defined field exists in the table and
    // whose first key field is the searched field, compared without case.
    return !first.empty() && table->FindField(first) && SameText(field->FieldName(), table->IndexField(0)->FieldName());
}

std::string CaseText(const std::string& text, bool caseSensitive) { return caseSensitive ? text : AnsiUpperCase(text); }

// The result of a key search, or none when the scan decides; onlyOneRecord when the scan tests the next record
// only.
std::optional<bool> SearchByIndex(const TLocateSearch& s, bool& onlyOneRecord)
{
    auto* table = dynamic_cast<TTable*>(s.DataSet);
    if (!table || s.Field->IsBlob() || vxIsQueryTable(table)) return std::nullopt;
    table->IndexDefs()->Update();
    if (!IndexFits(table, s.Field)) return std::nullopt;
    // The record's value in the same case form as Search, so the two can be compared directly.
    const std::string current = CaseText(s.Field->AsString(), s.CaseSensitive);
    // A case-insensitive index serves a case-insensitive search and a case-sensitive index a
    // case-sensitive one; any other pairing leaves string keys to the scan.
    const bool caseFits = table->CaseInsIndex() != s.CaseSensitive;
    const bool isString = s.Field->DataType() == ftString;
    if (s.MatchType == mtExactMatch) {
        // When the current record already holds the value and the search is not from the start,
        // the scan runs instead, so "next" reaches a later duplicate instead of FindKey going back
        // to the first; booleans always scan.
        if ((current != s.Search || s.FromStart) && s.Field->DataType() != ftBoolean && (!isString || caseFits))
            return table->FindKey({s.Search});
        return std::nullopt;
    }
    // Only start-of-text searches on string fields whose case fits the index go on; from here any
    // scan tests just the record after the cursor.
    if (s.MatchType != mtPartialMatchStart || !isString || !caseFits) return std::nullopt;
    onlyOneRecord = true;
    // Searching next while the current record already matches: in index order a further match can
    // only be the next record, which the one-record scan tests.
    if (vxLocateTextMatches(s.Field->AsString(), s.Search, s.MatchType, s.CaseSensitive) && !s.FromStart)
        return std::nullopt;
    // Searching next for a text that sorts before the current value, e.g. "AB" while on "AC",
    // reports no match without moving.
    if (!s.FromStart && s.Search < current) return false;
    const TBookmark start = table->GetBookmark();
    // FindNearest lands on the first key at or after the text; when that record does not start
    // with the text, the cursor goes back to where it was.
    table->FindNearest({s.Search});
    if (vxLocateTextMatches(s.Field->AsString(), s.Search, s.MatchType, s.CaseSensitive)) return true;
    table->GotoBookmark(start);
    return false;
}

// ---- scans ----

bool ScanMemo(const TLocateSearch& s, TMemoText& memo)
{
    TControlsDisabled still(s.DataSet);
    for (s.DataSet->Next(); !s.DataSet->Eof(); s.DataSet->Next())
        if (vxLocateMemoMatches(memo.Of(s.Field), s.Search, s.MatchType, s.CaseSensitive)) return true;
    return false;
}

bool ScanDataSet(const TLocateSearch& s, bool onlyOneRecord)
{
    TControlsDisabled still(s.DataSet);
    for (s.DataSet->Next(); !s.DataSet->Eof(); s.DataSet->Next()) {
        if (s.TextMatches(s.Field->AsString())) return true;
        if (onlyOneRecord) break;
    }
    return false;
}

// Reads the records after the cursor's position into a buffer of the cursor's record size; on a match the dataset
// is resynchronised on the engine's position.
bool ScanEngineCursor(const TLocateSearch& s, bool onlyOneRecord)
{
    // Scan calls this only after its dynamic_cast to TbqBDEDataset succeeded, which this
    // static_cast relies on.
    auto* dataSet = static_cast<TbqBDEDataset*>(s.DataSet);
    TVirtEng* engine = dataSet->Engine();
    CURProps properties{};
    CheckEngineResult(engine, engine->GetCursorProps(dataSet->Handle(), properties));
    // Both buffers take the larger of the engine's and the dataset's sizes plus one byte; the
    // value buffer holds at least a TBcd so BCD fields fit.
    std::vector<Byte> record(std::max<size_t>(properties.iRecBufSize, size_t(dataSet->RecordSize())) + 1);
    std::vector<Byte> value(size_t(std::max<Integer>(s.Field->DataSize(), sizeof(TBcd))) + 1);
    for (;;) {
        const Word result = engine->GetNextRecord(dataSet->Handle(), 0, record.data(), nullptr);
        if (result == DBIERR_EOF) return false;
        CheckEngineResult(engine, result);
        bool blank = false;
        // Zeroed for each record, so a string shorter than the field ends with a zero.
        std::fill(value.begin(), value.end(), Byte(0));
        CheckEngineResult(engine,
                          engine->GetField(dataSet->Handle(), Word(s.Field->FieldNo()), record.data(), value.data(), blank));
        if (s.TextMatches(blank ? std::string() : vxLocateValueText(s.Field, value.data()))) {
            // The engine cursor moved without the dataset's knowledge; these calls make the found
            // record the dataset's current one, centred in its buffers.
            dataSet->CursorPosChanged();
            dataSet->Resync({rmExact, rmCenter});
            return true;
        }
        if (onlyOneRecord) return false;
    }
}

bool Scan(const TLocateSearch& s, bool onlyOneRecord)
{
    // One memo converter and one hourglass serve the whole scan.
    TMemoText memo;
    THourGlass hourGlass;
    if (s.FromStart) {
        s.DataSet->First();
        // An empty dataset skips the test; UpdateCursorPos then aligns the engine cursor with the
        // first record, so the scan continues after it.
        if (!s.DataSet->IsEmpty() && CurrentRecordMatches(s, memo)) return true;
        s.DataSet->UpdateCursorPos();
    }
    if (s.Field->IsBlob()) return ScanMemo(s, memo);
    // Fields the engine does not hold, and datasets that are not engine datasets, are read through
    // the dataset; the rest are read straight from the engine cursor.
    if (vxIsNonEngineField(s.Field) || !dynamic_cast<TbqBDEDataset*>(s.DataSet))
        return ScanDataSet(s, onlyOneRecord);
    return ScanEngineCursor(s, onlyOneRecord);
}

}  // namespace

// Expects search already upper case when caseSensitive is false; an empty search matches only an
// empty text when exact, and every text otherwise.
bool vxLocateTextMatches(const std::string& text, const std::string& search, Integer matchType, bool caseSensitive)
{
    const std::string compared = caseSensitive ? text : AnsiUpperCase(text);
    switch (matchType) {
    case mtExactMatch: return compared == search;
    case mtPartialMatchStart: return compared.compare(0, search.size(), search) == 0;
    case mtPartialMatchAny: return compared.find(search) != std::string::npos;
    default: return false;
    }
}

bool vxLocateMemoMatches(const std::string& text, const std::string& search, Integer matchType, bool caseSensitive)
{
    const std::string compared = caseSensitive ? text : AnsiUpperCase(text);
    switch (matchType) {
    // AnsiPos counts from 1 and gives 0 when the text is missing; exact means equal length and
    // found at position 1, so "AB" fails against "ABC" on length.
    case mtExactMatch: return compared.size() == search.size() && (search.empty() || AnsiPos(search, compared) == 1);
    case mtPartialMatchStart: return search.empty() || AnsiPos(search, compared) == 1;
    case mtPartialMatchAny: return search.empty() || AnsiPos(search, compared) > 0;
    default: return false;
    }
}

std::string vxLocateValueText(TField* field, const void* value)
{
    switch (field->DataType()) {
    case ftString: case ftFixedChar: {
        const char* text = static_cast<const char*>(value);
        // The text ends at the first zero byte or after DataSize bytes, whichever comes first.
        std::string result(text, strnlen(text, size_t(std::max<Integer>(field->DataSize(), 1))));
        auto* stringField = dynamic_cast<TStringField*>(field);
        // Fields with Transliterate set are converted through the dataset's Translate before
        // comparing; empty text skips it.
        if (stringField && stringField->Transliterate() && field->DataSet() && !result.empty()) {
            std::vector<char> ansi(result.size() + 1);
            field->DataSet()->Translate(result.c_str(), ansi.data(), false);
            result = ansi.data();
        }
        return result;
    }
    case ftSmallint: return IntToStr(ValueAs<SmallInt>(value));
    case ftWord: return IntToStr(ValueAs<Word>(value));
    case ftInteger: case ftAutoInc: return IntToStr(ValueAs<Integer>(value));
    // Any non-zero byte reads as "True".
    case ftBoolean: return *static_cast<const Byte*>(value) != 0 ? "True" : "False";
    case ftFloat: case ftCurrency: return FloatToStr(ValueAs<double>(value));
    case ftBCD: {
        Currency number;
        // A BCD value that does not convert to Currency gives empty text.
        return BCDToCurr(ValueAs<TBcd>(value), number) ? FloatToStr(number.ToDouble()) : "";
    }
    // A date holds its day number, placed in the timestamp's date part with a zero time.
    case ftDate: return DateToStr(TimeStampToDateTime({0, ValueAs<Integer>(value)}));
    // A time holds milliseconds since midnight; dividing by MSecsPerDay gives a fraction of a day,
    // e.g. 43200000 gives 0.5, noon.
    case ftTime: return TimeToStr(TDateTime(ValueAs<Integer>(value)) / MSecsPerDay);
    // A date-time holds milliseconds as a double; only its date part is turned into text, so a
    // time of day never matches here.
    case ftDateTime: return DateToStr(TimeStampToDateTime(MSecsToTimeStamp(ValueAs<double>(value))));
    default: return "";
    }
}

bool vxLocateValue(bool fromStart, TDataSet* dataSet, const std::string& fieldName, bool caseSensitive,
                   Integer matchType, const std::string& value)
{
    // Leaves any edit state before the cursor moves.
    dataSet->CheckBrowseMode();
    TField* field = dataSet->FindField(fieldName);
    if (!field) {
        MessageDlg("Field " + fieldName + " not found.", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    // Aligns the engine cursor with the dataset's current record, so a "next" scan starts after
    // the record the user sees.
    dataSet->UpdateCursorPos();
    const TLocateSearch search{dataSet, field, CaseText(value, caseSensitive), matchType, caseSensitive, fromStart};
    bool onlyOneRecord = false;
    // A decided index result returns at once; the index path restores its own position when
    // FindNearest misses.
    if (std::optional<bool> found = SearchByIndex(search, onlyOneRecord)) return *found;
    const TBookmark start = dataSet->GetBookmark();
    bool found = false;
    try {
        found = Scan(search, onlyOneRecord);
    } catch (...) {
        if (!start.empty()) dataSet->GotoBookmark(start);
        throw;
    }
    // An empty bookmark leaves the cursor where the scan ended.
    if (!found && !start.empty()) dataSet->GotoBookmark(start);
    return found;
}

bool vxLocateFieldValue(TDataSet* dataSet, const std::string& value, const std::string& fieldName, Integer matchType,
                        bool caseSensitive)
{
    // When the current record already holds the value (compared through lower case unless case
    // sensitive), nothing moves; this pre-check is exact whatever matchType says, and otherwise
    // the search runs from the first record.
    if (TField* field = dataSet->FindField(fieldName)) {
        const std::string text = field->AsString();
        if (caseSensitive ? text == value : AnsiLowerCase(text) == AnsiLowerCase(value)) return true;
    }
    return vxLocateValue(true, dataSet, fieldName, caseSensitive, matchType, value);
}
