/*
 * Filters records of a data set against the criteria of a TvxFilterDialog in three ways. The first
 * is a per-record callback: FilterRecord runs each criterion through vxRecordMatchesCriteria,
 * which reads field values through GetFilterFieldValue. The second, for TvxTable, narrows the rows
 * first with a key range on an index before that callback runs. The third is for SQL data sets:
 * the criteria become WHERE condition lines and the query is reopened. Criteria are shared and
 * changed in place: field names are filled in from labels, and RangeApplied records a range that
 * the next apply must remove.
 */
#include "vxdata/Vxfltdum.h"

#include <algorithm>
#include <cstring>

#include "classes/TypInfo.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "rtl/DateFormat.h"
#include "rtl/DateParse.h"
#include "rtl/DateTime.h"
#include "rtl/FloatConv.h"
#include "rtl/Format.h"
#include "rtl/IntConv.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/RichEdit.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxfltdlg.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxqbe.h"
#include "vxdata/Vxquery.h"
#include "vxdata/Vxtable.h"
#include "vxdata/vxFilterTime.h"
#include "vxdata/vxstorep.h"

// param_ is the single value holder reused by every GetFilterFieldValue call. valueBuffer_ gives
// vxFieldToParam 256 bytes of scratch space.
TvxDummyForm::TvxDummyForm(TComponent* owner)
    : TForm(owner), param_(std::make_unique<TParam>(nullptr)), valueBuffer_(256)
{
}

// The form owns RichStream and frees it here.
TvxDummyForm::~TvxDummyForm() { delete RichStream; }

// ---- the record filter ----

namespace {

void FillFieldName(TDataSet* dataSet, TvxFieldInfo& criterion)
{
    // The name is looked up from the display label when it is empty or names no field of this data
    // set.
    if (criterion.FieldName.empty() || !dataSet->FindField(criterion.FieldName))
        criterion.FieldName = vxFieldNameFromLabel(dataSet, criterion.DisplayLabel);
}

bool IsDateTimeType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// Auto-increment fields are treated as integers, so they share the integer paths of range tests,
// equality and parameter types.
TFieldType RangeType(TFieldType type) { return type == ftAutoInc ? ftInteger : type; }

// The short date, time or date-and-time text of a date value; the value's text for other types.
std::string ValueText(const TParam& value, TFieldType type)
{
    // A null value gives empty text; null-word matching and lower string bounds rely on that.
    if (value.IsNull()) return std::string();
    switch (type) {
    case ftDate: return DateToStr(value.AsDateTime());
    case ftTime: return TimeToStr(value.AsDateTime());
    case ftDateTime: return DateTimeToStr(value.AsDateTime());
    default: return value.AsString();
    }
}

// ftDateTime, and any type not listed, is parsed as a full date and time.
TDateTime DateTimeOfText(const std::string& text, TFieldType type)
{
    switch (type) {
    case ftDate: return StrToDate(text);
    case ftTime: return StrToTime(text);
    default: return StrToDateTime(text);
    }
}

// The memo's text over its first FilterMemoSize characters; rich text as plain text.
std::string MemoText(TvxDummyForm* holder, TField* field)
{
    // BDE data sets are read through the filter value holder; all others are read from the field
    // text directly.
    std::string text = vxIsBDEDataSet(holder->DataSet) ? holder->GetFilterFieldValue(field->FieldName())->AsString()
                                                     : field->AsString();
    if (vxIsRichTextField(field, false)) {
        std::vector<char>& buffer = holder->Dialog->MemoBuffer();
        buffer.assign(text.begin(), text.end());
        // The buffer is sized to the larger of the text length and the memo size, plus one, to
        // give the rich-to-plain conversion room. The text is then rebuilt from the first size
        // characters.
        buffer.resize(std::max<size_t>(buffer.size(), size_t(vxGetFilterMemoSize())) + 1);
        Integer size = Integer(text.size());
        vxRichTextToPlain(holder, buffer, size, holder->RichEdit, holder->RichStream);
        text.assign(buffer.data(), size_t(size));
    }
    // A negative memo size is clamped to zero. Example: with a size of 255, a 300-character memo
    // keeps 255 characters.
    if (Integer(text.size()) > vxGetFilterMemoSize()) text.resize(size_t(std::max(vxGetFilterMemoSize(), 0)));
    return text;
}

// Exact matching of a memo is plain string equality. An unknown match type accepts every record.
bool MemoMatches(const std::string& memo, const std::string& subValue, TvxFilterMatchType matchType)
{
    switch (matchType) {
    case fdMatchStart: return memo.starts_with(subValue);
    case fdMatchAny: return memo.find(subValue) != std::string::npos;
    case fdMatchExact: return memo == subValue;
    default: return true;
    }
}

bool TextMatches(const std::string& text, const std::string& subValue, TvxFilterMatchType matchType,
                 TFieldType type)
{
    switch (matchType) {
    case fdMatchStart: return text.starts_with(subValue);
    case fdMatchAny: return text.find(subValue) != std::string::npos;
    // Exact matching compares by field type through vxValuesEqual. For example, "1.0" equals "1"
    // in a float field.
    case fdMatchExact: return vxValuesEqual(subValue, text, type);
    default: return true;
    }
}

// OR: true at the first sub-value that matches; AND: false at the first that fails. The null word matches exactly
// the empty fields and is never tested otherwise; empty sub-values are skipped.
template <class Test>
bool SubValuesMatch(TvxFilterDialog* dialog, const std::string& value, const std::string& fieldText, Test test)
{
    // ParseOperators returns the operator word that separates sub-values and sets isOr. position
    // starts at 1, and NextSubValue sets it to -1 after the last sub-value.
    bool isOr = false;
    const std::string operatorWord = dialog->ParseOperators(value, isOr);
    const std::string& nullWord = dialog->FieldOperators()->NullChar();
    Integer position = 1;
    while (position != -1) {
        const std::string subValue = dialog->NextSubValue(value, operatorWord, position);
        if (subValue.empty()) continue;
        const bool isNullWord = !nullWord.empty() && SameText(subValue, nullWord);
        // The null word ignores the test: it matches only when the field text is empty, compared
        // without regard to case.
        const bool matched = isNullWord ? vxIsNullMatch(subValue, fieldText, nullWord) : test(subValue);
        // Trace for AND with sub-values x and y: x matching gives true, which is not isOr, so the
        // loop goes on; y failing gives false, equal to isOr, so it returns false.
        if (matched == isOr) return isOr;
    }
    // When every sub-value is empty, AND accepts and OR rejects.
    return !isOr;
}

bool InStringRange(TvxFilterDialog* dialog, const TvxFieldInfo& criterion, TField* field, std::string text)
{
    std::string low = criterion.MinValue;
    std::string high = criterion.MaxValue;
    // Case-insensitive ranges upper-case the text and both bounds, so all three are compared
    // bytewise in one case.
    if (!criterion.CaseSensitive) {
        text = AnsiUpperCase(text);
        low = AnsiUpperCase(low);
        high = AnsiUpperCase(high);
    }
    if (!low.empty() && text < low) return false;
    // The upper bound is passed through PadUpperRange with the field size before the comparison.
    return high.empty() || text <= dialog->PadUpperRange(field->Size(), high);
}

template <class T, class Read>
bool InRange(T value, const TvxFieldInfo& criterion, Read read)
{
    if (!criterion.MinValue.empty() && value < read(criterion.MinValue)) return false;
    // Only operator< is used, so both bounds are inclusive. Example: min 10, max 20, value 20;
    // 20<10 is false and 20<20 is false, so the value passes.
    return criterion.MaxValue.empty() || !(read(criterion.MaxValue) < value);
}

// Only the bounds that are set are tested; an empty field lies in no range that has a bound.
bool RangeMatches(TvxDummyForm* holder, const TvxFieldInfo& criterion, TField* field)
{
    // The returned holder may be the shared param_, so it is read before any other field lookup.
    const TParam* value = holder->GetFilterFieldValue(field->FieldName());
    const TFieldType type = RangeType(field->DataType());
    const bool bounded = !criterion.MinValue.empty() || !criterion.MaxValue.empty();
    switch (type) {
    case ftString: return InStringRange(holder->Dialog, criterion, field, ValueText(*value, type));
    case ftSmallint:
    case ftInteger:
    case ftWord:
        if (value->IsNull()) return !bounded;
        return InRange(value->AsInteger(), criterion, [](const std::string& text) { return StrToInt(Trim(text)); });
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (value->IsNull()) return !bounded;
        return InRange(value->AsFloat(), criterion, [](const std::string& text) { return StrToFloat(Trim(text)); });
    case ftDate:
    case ftTime:
    case ftDateTime:
        if (value->IsNull()) return !bounded;
        return InRange(value->AsDateTime(), criterion,
                       [type](const std::string& text) { return DateTimeOfText(Trim(text), type); });
    // Boolean, blob and other unlisted types pass every range.
    default: return true;
    }
}

}  // namespace

bool vxIsNullMatch(const std::string& subValue, const std::string& fieldText, const std::string& nullWord)
{
    // The null word matches only empty field text, compared without regard to case.
    return fieldText.empty() && SameText(subValue, nullWord);
}

bool vxValuesEqual(const std::string& subValue, const std::string& fieldText, TFieldType dataType)
{
    // Identical text is equal for any type. Strings need it, and types not listed below also fall
    // back to it.
    if (subValue == fieldText) return true;
    if (dataType == ftString) return false;
    // When exactly one side is blank the values differ, and blank text never reaches the
    // converters.
    if (Trim(subValue).empty() != Trim(fieldText).empty()) return false;
    switch (RangeType(dataType)) {
    case ftSmallint:
    case ftInteger:
    // Example: " 5" and "5" in an integer field differ as text, but both trim and convert to 5, so
    // they are equal.
    case ftWord: return StrToInt(Trim(subValue)) == StrToInt(Trim(fieldText));
    case ftFloat:
    case ftCurrency:
    case ftBCD: return StrToFloat(Trim(subValue)) == StrToFloat(Trim(fieldText));
    case ftDate:
    case ftTime:
    case ftDateTime: return DateTimeOfText(Trim(subValue), dataType) == DateTimeOfText(Trim(fieldText), dataType);
    default: return false;
    }
}

bool vxRecordMatchesCriteria(TvxDummyForm* holder, Integer index)
{
    TvxFilterDialog* dialog = holder->Dialog;
    // index selects the criterion in the dialog's list. Its FieldName may be rewritten here.
    TvxFieldInfo& criterion = *dialog->Criteria()[size_t(index)];
    FillFieldName(holder->DataSet, criterion);
    TField* field = holder->DataSet->FieldByName(criterion.FieldName);
    // Range criteria handle case inside InStringRange and never use the sub-value operators.
    if (criterion.MatchType == fdMatchRange) return RangeMatches(holder, criterion, field);
    std::string value = criterion.Value;
    // The search value and the field text are brought to the same case, so the tests below compare
    // like with like.
    if (!criterion.CaseSensitive) value = AnsiUpperCase(value);
    const auto caseOf = [&criterion](const std::string& text) {
        return criterion.CaseSensitive ? text : AnsiUpperCase(text);
    };
    if (field->IsBlob()) {
        const std::string memo = caseOf(MemoText(holder, field));
        // A memo with text is passed as the placeholder "not null", so the null word matches only
        // empty memos.
        return SubValuesMatch(dialog, value, memo.empty() ? "" : "not null", [&](const std::string& subValue) {
            return MemoMatches(memo, subValue, criterion.MatchType);
        });
    }
    const std::string text = caseOf(ValueText(*holder->GetFilterFieldValue(field->FieldName()), field->DataType()));
    return SubValuesMatch(dialog, value, text, [&](const std::string& subValue) {
        return TextMatches(text, subValue, criterion.MatchType, field->DataType());
    });
}

// Every criterion must pass; the loop stops at the first rejection. DataSet is set first so
// GetFilterFieldValue reads the record being filtered.
void TvxDummyForm::FilterRecord(TDataSet* dataSet, bool& accept)
{
    accept = true;
    DataSet = dataSet;
    TvxFieldInfoList& criteria = Dialog->Criteria();
    for (size_t i = 0; i < criteria.size() && accept; ++i) {
        TvxFieldInfo& criterion = *criteria[i];
        if (criterion.FieldName.empty()) criterion.FieldName = vxFieldNameFromLabel(dataSet, criterion.DisplayLabel);
        const bool matches = vxRecordMatchesCriteria(this, Integer(i));
        // NonMatching inverts a value criterion. Range criteria ignore it.
        accept = criterion.NonMatching && criterion.MatchType != fdMatchRange ? !matches : matches;
    }
}

TParam* TvxDummyForm::GetFilterFieldValue(const std::string& fieldName)
{
    // Data sets with their own record filter supply the value holder themselves.
    if (auto* filtered = dynamic_cast<IvxRecordFiltered*>(DataSet)) return filtered->RecordFilter().FilterField(fieldName);
    TField* field = DataSet->FindField(fieldName);
    // A missing field is reported through DatabaseErrorFmt with SFieldNotFound.
    if (!field) DatabaseErrorFmt(dbconsts::SFieldNotFound, {fieldName}, DataSet);
    // Clearing leaves a null field as a null holder. It also drops the value left by the previous
    // call.
    param_->Clear();
    if (!field->IsNull()) {
        vxFieldToParam(field, param_.get(), valueBuffer_);
        // When the conversion leaves the holder null, the field's Value is stored directly.
        if (param_->IsNull()) param_->SetValue(field->Value());
    }
    // The data type is set even for null values, so auto-increment reads as integer.
    param_->SetDataType(RangeType(field->DataType()));
    return param_.get();
}

// ---- the local filter and the key range ----

namespace {

template <class D>
bool SetLibraryFilter(TDataSet* dataSet, TvxDummyForm* holder)
{
    auto* typed = dynamic_cast<D*>(dataSet);
    if (!typed) return false;
    // The handler captures holder, which must stay alive as long as the data set can filter.
    typed->SetOnFilter([holder](D* filtered, bool& accept) { holder->FilterRecord(filtered, accept); });
    return true;
}

void InstallLibraryFilter(TDataSet* dataSet, TvxDummyForm* holder)
{
    // The || chain stops at the first class the data set belongs to, so only one handler is
    // installed.
    SetLibraryFilter<TvxTable>(dataSet, holder) || SetLibraryFilter<TvxQuery>(dataSet, holder) ||
        SetLibraryFilter<TvxQBE>(dataSet, holder) || SetLibraryFilter<TvxStoredProc>(dataSet, holder);
}

// Value criteria with an operator word and non-matching criteria cannot narrow a key range.
bool MayNarrow(TvxFilterDialog* dialog, const TvxFieldInfo& criterion)
{
    // A NonMatching criterion keeps the records outside its values, which a key range on those
    // values would hide.
    if (criterion.NonMatching) return false;
    bool isOr = false;
    // A range criterion, or a value with no operator word (a single sub-value), may narrow.
    return criterion.MatchType == fdMatchRange || dialog->ParseOperators(criterion.Value, isOr).empty();
}

// Sets a range from the low bound to the high one (no bound: open), in the current index's own order.
void SetRangeInIndexOrder(TvxTable* table, const std::string& low, const std::string& high)
{
    const auto bound = [](const std::string& value) {
        // An empty bound gives an empty key list, which leaves that end of the range open.
        return value.empty() ? std::vector<TVarRec>{} : std::vector<TVarRec>{value};
    };
    // In a descending index the high value comes first, so the bounds are swapped.
    if (table->IsDescendingIndex())
        table->SetRange(bound(high), bound(low));
    else
        table->SetRange(bound(low), bound(high));
}

// Sets the criterion's range on the first field of the table's current index; false when it gives none. A
// case-insensitive criterion narrows a case-sensitive text index never, as the range would hide records the
// record filter accepts.
bool SetCriterionRange(TvxFilterDialog* dialog, TvxTable* table, const TvxFieldInfo& criterion)
{
    std::string firstName;
    table->GetFirstIndexField(firstName);
    TField* first = table->FindField(firstName);
    // The first field of the current index must exist in the table; otherwise no range is set.
    if (!first) return false;
    const bool text = first->DataType() == ftString;
    if (text && !criterion.CaseSensitive && !table->IsCaseInsensitiveIndex()) return false;
    const auto padded = [&](const std::string& value) { return dialog->PadUpperRange(first->Size(), value); };
    switch (criterion.MatchType) {
    case fdMatchExact:
        if (criterion.Value.empty()) return false;
        // An exact value becomes a one-key range with the same low and high key.
        table->SetRange({criterion.Value}, {criterion.Value});
        return true;
    case fdMatchStart:
        // A prefix range only makes sense on text. The prefix is the low key and its padded form
        // the high key.
        if (criterion.Value.empty() || !text) return false;
        SetRangeInIndexOrder(table, criterion.Value, padded(criterion.Value));
        return true;
    case fdMatchRange:
        if (criterion.MinValue.empty() && criterion.MaxValue.empty()) return false;
        // Only a set maximum is padded; an empty one stays open.
        SetRangeInIndexOrder(table, criterion.MinValue, criterion.MaxValue.empty() ? "" : padded(criterion.MaxValue));
        return true;
    default: return false;
    }
}

void NarrowOnActiveIndex(TvxFilterDialog* dialog, TvxTable* table)
{
    std::string firstName;
    table->GetFirstIndexField(firstName);
    // A table with no current index field cannot be narrowed.
    if (firstName.empty()) return;
    for (auto& criterion : dialog->Criteria()) {
        if (!MayNarrow(dialog, *criterion)) continue;
        FillFieldName(table, *criterion);
        // Only the first criterion on the index's first field that yields a range is used.
        // RangeApplied tells the next apply to remove that range.
        if (criterion->FieldName == firstName && SetCriterionRange(dialog, table, *criterion)) {
            dialog->RangeApplied = true;
            return;
        }
    }
}

// An index on the field of the criterion's case sensitivity (ranges: case-insensitive first), else of the other.
std::string IndexForCriterion(TvxTable* table, const TvxFieldInfo& criterion)
{
    const bool caseSensitive = criterion.MatchType == fdMatchRange ? false : criterion.CaseSensitive;
    std::string name;
    table->IndexNameForFieldsCase(criterion.FieldName, caseSensitive, name);
    // IndexNameForFieldsCase gives "?" when no index is found; the other case sensitivity is then
    // tried.
    if (name == "?") table->IndexNameForFieldsCase(criterion.FieldName, !caseSensitive, name);
    return name == "?" ? std::string() : name;
}

void NarrowOnAnyIndex(TvxFilterDialog* dialog, TvxTable* table)
{
    for (auto& criterion : dialog->Criteria()) {
        const TvxFilterMatchType type = criterion->MatchType;
        // Only prefix, exact and range criteria can use an index. Match-anywhere values and
        // multi-value criteria cannot.
        if (!MayNarrow(dialog, *criterion) || (type != fdMatchStart && type != fdMatchExact && type != fdMatchRange))
            continue;
        FillFieldName(table, *criterion);
        const std::string index = IndexForCriterion(table, *criterion);
        if (index.empty()) continue;
        // The table switches to the found index even when no range follows. A later criterion may
        // switch it again.
        table->SetIndexName(index);
        if (type != fdMatchRange && criterion->Value.empty()) continue;
        // The first criterion that has both an index and a value decides, and the loop ends
        // whether or not a range was set.
        dialog->RangeApplied = SetCriterionRange(dialog, table, *criterion);
        return;
    }
}

}  // namespace

void vxApplyIndexRange(TvxFilterDialog* dialog)
{
    auto* table = dynamic_cast<TvxTable*>(dialog->GetPrimaryDataSet());
    // Only tables without a master source are narrowed.
    if (!table || table->MasterSource()) return;
    if (dialog->RangeApplied) {
        // Removing the range may reopen the table, which would clear the criteria being applied.
        TvxFieldInfoList criteria = std::move(dialog->Criteria());
        table->ResetNarrowSearch();
        dialog->Criteria() = std::move(criteria);
        dialog->RangeApplied = false;
    }
    // The optimization mode selects at most one strategy.
    if (dialog->FilterOptimization() == fdUseActiveIndex) NarrowOnActiveIndex(dialog, table);
    if (dialog->FilterOptimization() == fdUseAllIndexes) NarrowOnAnyIndex(dialog, table);
}

void vxApplyLocalFilter(TvxFilterDialog* dialog)
{
    TDataSet* dataSet = dialog->GetPrimaryDataSet();
    if (!dataSet) return;
    // The data set is opened first, so fields and index information exist before ranges and
    // handlers are set.
    if (!dataSet->Active()) dataSet->Open();
    const bool libraryEvent = IsPublishedProp(dataSet, "OnFilter");
    // A data set with a published OnFilter property has that handler cleared through RTTI before
    // any new one is set.
    if (libraryEvent) SetMethodProp(dataSet, "OnFilter", TMethod{});
    // The key range is set before the record filter, so the filter only sees rows inside the
    // range.
    if (dynamic_cast<TvxTable*>(dataSet)) vxApplyIndexRange(dialog);
    TvxDummyForm* holder = dialog->Holder();
    if (!dialog->Criteria().empty()) {
        if (libraryEvent)
            InstallLibraryFilter(dataSet, holder);
        else
            dataSet->SetOnFilterRecord([holder](TDataSet* filtered, bool& accept) {
                holder->FilterRecord(filtered, accept);
            });
    } else if (!libraryEvent) {
        // With no criteria, a standard data set loses its record handler. Library data sets
        // already lost theirs above.
        dataSet->SetOnFilterRecord(nullptr);
    }
    // Filtering is switched on for standard data sets and for the class named TvxClientDataSet.
    // Other library data sets rely on their OnFilter handler alone.
    if (!libraryEvent || vxIsClassNamed(dataSet->ClassType(), "TvxClientDataSet")) dataSet->SetFiltered(true);
}

// ---- query modification ----

namespace {

// Letters a to z only.
std::string UpperAscii(const std::string& text)
{
    std::string upper = text;
    // Bytes outside a to z, including accented letters, are left as they are.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

// Moves at past a run of digits and returns true when it found at least one digit.
bool IsDigits(const std::string& text, size_t& at)
{
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
}

// An SQL number: sign, digits, with fraction a decimal point and digits and an exponent.
bool IsSqlNumber(const std::string& text, bool fraction)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!IsDigits(text, at)) return false;
    // A decimal point must be followed by digits. The increment inside the call steps past the
    // point.
    if (fraction && at < text.size() && text[at] == '.' && !IsDigits(text, ++at)) return false;
    if (fraction && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (!IsDigits(text, at)) return false;
    }
    // Example with fraction allowed: "-12.5e3" passes. "12." fails at the point, and ".5" fails
    // because digits must come first. Without fraction, "12.5" stops at the point, short of the
    // end, and fails.
    return at == text.size();
}

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsNumberType(TFieldType type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }

// The unquoted literal of a number or Boolean; anything else is refused with the conversion error.
std::string UnquotedLiteral(const std::string& text, TFieldType type)
{
    if (type == ftBoolean) {
        // The four Boolean words are checked without regard to case, and the text is returned as
        // typed.
        for (const char* word : {"TRUE", "FALSE", "1", "0"})
            if (SameText(text, word)) return text;
        // The EConvertError is caught by vxBuildConditionLines, which shows its message and builds
        // no query.
        throw EConvertError(Format("'%s' is not a valid boolean value", {text}));
    }
    if (!IsSqlNumber(text, !IsIntegerType(type)))
        throw EConvertError(Format(IsIntegerType(type) ? "'%s' is not a valid integer value"
                                                       : "'%s' is not a valid floating point value",
                                   {text}));
    return text;
}

bool IsUnquotedType(TFieldType type) { return IsIntegerType(type) || IsNumberType(type) || type == ftBoolean; }

// Types compared without Upper().
bool KeepsCase(TFieldType type)
{
    // Strings, BCD and any unlisted type are wrapped in Upper() for case-insensitive criteria.
    return IsIntegerType(type) || type == ftBoolean || type == ftFloat || type == ftCurrency || IsDateTimeType(type);
}

std::string DateLiteral(TvxFilterDialog* dialog, const TvxDBFieldInfo& info, const std::string& text)
{
    switch (info.DataType) {
    case ftDate: return QuotedStr(vxSqlDateText(dialog, info, text));
    case ftTime: return QuotedStr(vxSqlTimeText(dialog, info, text));
    default: return QuotedStr(vxSqlDateTimeText(dialog, info, text));
    }
}

std::string SubValueCondition(TvxFilterDialog* dialog, const TvxFieldInfo& criterion, const TvxDBFieldInfo& info,
                              const std::string& column, std::string subValue)
{
    // The null word gives an IS NULL test for every type and match type.
    if (SameText(subValue, dialog->FieldOperators()->NullChar())) return column + " is NULL";
    // The value is upper-cased to match Upper() on the column. Unquoted types are not wrapped in
    // Upper(), and only their Boolean words are checked without regard to case.
    if (!criterion.CaseSensitive) subValue = UpperAscii(subValue);
    const TFieldType type = info.DataType;
    // Numbers and Booleans always compare with "=", whatever the match type. BCD is left out here
    // and falls through to the quoted text forms below.
    if (IsUnquotedType(type) && type != ftBCD) return column + "=" + UnquotedLiteral(subValue, type);
    if (type == ftDate) return column + "=" + DateLiteral(dialog, info, subValue);
    if (IsDateTimeType(type)) return "   " + column + "=" + DateLiteral(dialog, info, subValue);
    switch (criterion.MatchType) {
    // Example: a case-insensitive prefix value ab on column T."NAME" gives Upper(T."NAME") like
    // 'AB%'.
    case fdMatchStart: return column + " like " + QuotedStr(subValue + "%");
    case fdMatchAny: return column + " like " + QuotedStr("%" + subValue + "%");
    default: return column + "=" + QuotedStr(subValue);
    }
}

// One line "(...)" of the sub-value conditions; none when every sub-value is empty.
std::vector<std::string> ValueLines(TvxFilterDialog* dialog, const TvxFieldInfo& criterion,
                                    const TvxDBFieldInfo& info, std::string column)
{
    bool isOr = false;
    const std::string operatorWord = dialog->ParseOperators(criterion.Value, isOr);
    // Upper() is applied once to the column, and every sub-value condition shares it.
    if (!criterion.CaseSensitive && !KeepsCase(info.DataType)) column = "Upper(" + column + ")";
    std::string conditions;
    Integer position = 1;
    while (position != -1) {
        const std::string subValue = dialog->NextSubValue(criterion.Value, operatorWord, position);
        if (subValue.empty()) continue;
        // Each condition after the first is joined by " or " or " and ", as ParseOperators
        // reported.
        if (!conditions.empty()) conditions += isOr ? " or " : " and ";
        conditions += SubValueCondition(dialog, criterion, info, column, subValue);
    }
    if (conditions.empty()) return {};
    return {"(" + conditions + ")"};
}

// A line per bound that is set, " and" between them.
std::vector<std::string> RangeLines(TvxFilterDialog* dialog, const TvxFieldInfo& criterion,
                                    const TvxDBFieldInfo& info, const std::string& column)
{
    const TFieldType type = info.DataType;
    std::function<std::string(const std::string&, bool)> literal;
    if (type == ftString)
        literal = [&](const std::string& bound, bool upper) {
            // Only the string upper bound is padded to the column size.
            return QuotedStr(upper ? dialog->PadUpperRange(info.Size, bound) : bound);
        };
    else if (IsDateTimeType(type))
        literal = [&](const std::string& bound, bool) { return DateLiteral(dialog, info, bound); };
    else if (IsUnquotedType(type))
        literal = [&](const std::string& bound, bool) { return UnquotedLiteral(Trim(bound), type); };
    else
        return {};
    std::vector<std::string> lines;
    if (!criterion.MinValue.empty()) lines.push_back("   " + column + " >= " + literal(criterion.MinValue, false));
    if (!criterion.MinValue.empty() && !criterion.MaxValue.empty()) lines.push_back(" and");
    // Example: an integer column with bounds 1 and 9 gives "   col >= 1", " and", "   col <= 9".
    if (!criterion.MaxValue.empty()) lines.push_back("   " + column + " <= " + literal(criterion.MaxValue, true));
    return lines;
}

// The field name of a criterion for the query: its label, or the field a SelectedFields line gives that label.
std::string QueryFieldName(TvxFilterDialog* dialog, const TvxFieldInfo& criterion)
{
    // A name already set is kept. vxBuildConditionLines stores the result back into the criterion.
    if (!criterion.FieldName.empty()) return criterion.FieldName;
    TStrings* selected = dialog->SelectedFields();
    for (Integer i = 0; i < selected->Count(); ++i) {
        const std::string line = selected->Strings(i);
        const size_t separator = line.find(';');
        // SelectedFields lines are read as "field;label", split at the first semicolon. The label
        // is compared without regard to case.
        if (separator != std::string::npos && SameText(line.substr(separator + 1), criterion.DisplayLabel))
            return line.substr(0, separator);
    }
    return criterion.DisplayLabel;
}

std::string Connector(const TvxFieldInfo& criterion, Integer written)
{
    // Only value criteria are negated, matching the record filter. The first written condition
    // gets no " and".
    if (criterion.MatchType != fdMatchRange && criterion.NonMatching) return written > 0 ? "  and not" : "  not";
    return written > 0 ? " and" : "";
}

// Date parts by the dialog's mode, and the time, as decimals joined by "/" and ":".
std::string DateDigits(TvxFilterDialog* dialog, TDateTime value)
{
    Word year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    const std::string y = std::to_string(year), m = std::to_string(month), d = std::to_string(day);
    switch (dialog->QueryFormatDateMode()) {
    case qfdDayMonthYear: return d + "/" + m + "/" + y;
    case qfdYearMonthDay: return y + "/" + m + "/" + d;
    // Unknown modes use month/day/year. Parts are not zero-padded, so month 3 is written as "3".
    default: return m + "/" + d + "/" + y;
    }
}

std::string TimeDigits(TDateTime value)
{
    Word hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(value, hour, minute, second, millisecond);
    // Milliseconds are dropped and parts are not padded.
    return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

std::string Encoded(TvxFilterDialog* dialog, const TvxDBFieldInfo& info, TDateTime value, std::string text)
{
    // The handler may replace the text, given the value, field type and field name.
    if (dialog->OnEncodeDateTime) dialog->OnEncodeDateTime(value, info.DataType, info.FieldName, text);
    return text;
}

}  // namespace

std::string vxSqlDateText(TvxFilterDialog* dialog, const TvxDBFieldInfo& info, const std::string& text)
{
    if (text.empty()) return std::string();
    // Date text is parsed as a full date and time; the time part is not written.
    const TDateTime value = StrToDateTime(Trim(text));
    return Encoded(dialog, info, value, DateDigits(dialog, value));
}

std::string vxSqlTimeText(TvxFilterDialog* dialog, const TvxDBFieldInfo& info, const std::string& text)
{
    if (text.empty()) return std::string();
    const TDateTime value = StrToTime(Trim(text));
    return Encoded(dialog, info, value, TimeDigits(value));
}

std::string vxSqlDateTimeText(TvxFilterDialog* dialog, const TvxDBFieldInfo& info, const std::string& text)
{
    if (text.empty()) return std::string();
    const TDateTime value = StrToDateTime(Trim(text));
    return Encoded(dialog, info, value, DateDigits(dialog, value) + " " + TimeDigits(value));
}

bool vxBuildConditionLines(TvxFilterDialog* dialog, TStrings* lines)
{
    Integer written = 0;
    for (auto& criterion : dialog->Criteria()) {
        // The query name replaces the criterion's FieldName, which later applies then use.
        criterion->FieldName = QueryFieldName(dialog, *criterion);
        const TvxDBFieldInfo* info = dialog->FindFieldInfo(criterion->FieldName);
        if (!info) {
            MessageDlg("TvxFilterDialog: Field not found (" + criterion->FieldName + ")", mtWarning, {mbOK}, 0);
            // Lines already added stay in the list; the caller discards them.
            return false;
        }
        // Column reference: the optional table alias and a dot, then the column name in double
        // quotes.
        const std::string column = (info->TableAlias.empty() ? "" : info->TableAlias + ".") + "\"" +
                                   info->ColumnName + "\"";
        std::vector<std::string> condition;
        try {
            condition = criterion->MatchType == fdMatchRange ? RangeLines(dialog, *criterion, *info, column)
                                                             : ValueLines(dialog, *criterion, *info, column);
        } catch (EConvertError& e) {
            MessageDlg(e.Message(), mtWarning, {mbOK}, 0);
            return false;
        }
        // A criterion that gives no condition is skipped and does not count toward connectors.
        if (condition.empty()) continue;
        // written is incremented only after it is read, so the first condition gets the leading
        // connector form.
        const std::string connector = Connector(*criterion, written++);
        if (!connector.empty()) lines->Add(connector);
        for (const std::string& line : condition) lines->Add(line);
    }
    return true;
}

bool vxApplyQueryModify(TvxFilterDialog* dialog)
{
    TDataSet* dataSet = dialog->GetPrimaryDataSet();
    TStrings* sql = vxGetSqlLines(dataSet);
    // A data set with no SQL lines is left as it is and reported as done.
    if (!sql) return true;
    // Pending edits are posted so that closing does not lose them.
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) dataSet->Post();
    dataSet->Close();
    // The first apply saves the SQL text. Later applies restore it first, so conditions from an
    // earlier apply do not pile up.
    if (dialog->SavedSql()->Count() > 0)
        vxSetSQL(dataSet, dialog->SavedSql());
    else
        dialog->SavedSql()->Assign(sql);
    TStringList lines;
    if (!vxBuildConditionLines(dialog, &lines)) {
        // On failure the data set is reopened with the saved SQL.
        dataSet->Open();
        return false;
    }
    dialog->InsertWhereLines(&lines);
    if (dialog->OnExecuteSQL && vxIsQueryDataSet(dataSet))
        dialog->OnExecuteSQL(dialog->Form() ? dialog->Form()->Window() : nullptr, dataSet);
    try {
        dataSet->Open();
    } catch (Exception&) {
        std::string text = "Unable to Execute SQL:\r";
        // The message lists the lines read through sql, then the exception is raised again.
        for (Integer i = 0; i < sql->Count(); ++i) text += sql->Strings(i) + "\r";
        MessageDlg(text, mtWarning, {mbOK}, 0);
        throw;
    }
    return true;
}
