/*
 * Moves a table-like dataset to the record whose index key starts with typed text, and switches a
 * table's index. vxIncrementalFind checks the dataset, its index and the typed text, then uses the
 * first of four ways that applies: a narrowed range, a range for SQL tables set to sync by range,
 * Locate when vxIntl asks for it, or FindNearest on the index. It then reports whether the record
 * it lands on matches the text. Each step that moves the cursor runs inside a TPositioning, which
 * holds the hourglass and keeps controls still until the scope ends.
 */
#include "vxdata/Vxincfind.h"

#include <vector>

#include "engine/components/BseDatabase.h"
#include "engine/tables/DBTables.h"
#include "rtl/FloatConv.h"
#include "rtl/StringRoutines.h"
#include "rtl/Variants.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxstr.h"
#include "vxdata/Vxtable.h"
#include "vxdata/vxSystem.h"

namespace {

// The hourglass and the table's controls kept still while the table is positioned.
class TPositioning {
public:
    // The destructor undoes both steps in reverse order, so an early return or an exception still
    // re-enables the controls.
    explicit TPositioning(TDataSet* dataSet) : dataSet_(dataSet)
    {
        Screen->SetCursor(crHourGlass);
        dataSet_->DisableControls();
    }
    ~TPositioning()
    {
        dataSet_->EnableControls();
        Screen->SetCursor(crDefault);
    }
    // Copying is deleted so that EnableControls runs exactly once for each DisableControls.
    TPositioning(const TPositioning&) = delete;
    TPositioning& operator=(const TPositioning&) = delete;

private:
    TDataSet* dataSet_;
};

bool IsTableComponent(TDataSet* dataSet) { return vxIsClassNamed(dataSet->ClassType(), "TTable"); }

// A table with no database counts as not SQL-based.
bool IsSQLTable(TbqTable* table) { return table->Database() && table->Database()->IsSQLBased(); }

// Types whose typed text is checked; any other key is searched as a string.
bool IsStringKey(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime:
        return false;
    default: return true;
    }
}

// The current record's index fields 0 to fieldIndex - 1 as texts, then the text.
std::vector<TVarRec> KeyBeforeText(TvxTable* table, const std::string& text, Integer fieldIndex)
{
    std::vector<TVarRec> key;
    // Each earlier index field adds the current record's AsString, so the leading key parts stay
    // fixed. Example: fieldIndex 2 gives {field0 value, field1 value, text}.
    for (Integer i = 0; i < fieldIndex; ++i) key.emplace_back(table->IndexField(i)->AsString());
    key.emplace_back(text);
    return key;
}

void NarrowSearch(TvxTable* table, const std::string& text, TFieldType keyType)
{
    TPositioning positioning(table);
    // A numeric or date key gets a one-value range on the text itself, not a prefix range.
    if (!IsStringKey(keyType)) {
        table->SetRangeFromValues({text}, 1);
        return;
    }
    // Empty text removes the narrowing instead of setting an empty range.
    if (text.empty()) {
        table->ResetNarrowSearch();
        return;
    }
    // The upper bound is the text padded to the first index field's Size with
    // NarrowSearchUpperChar, so keys that start with the text fall between the bounds. Example:
    // "AB" in a field of Size 5 gets three padding chars. Text already that long is used as both
    // bounds.
    std::string upper = text;
    const size_t size = size_t(table->IndexField(0)->Size());
    if (upper.size() < size) upper.append(size - upper.size(), char(Byte(table->NarrowSearchUpperChar)));
    // A descending index takes the bounds in swapped order.
    if (!table->IsDescendingIndex())
        table->SetRange({text}, {upper});
    else
        table->SetRange({upper}, {text});
}

void SyncSQLByRange(TvxTable* table, const std::string& text, Integer fieldIndex)
{
    TPositioning positioning(table);
    // A fieldIndex above 3 leaves the range as it was.
    if (text.empty())
        table->ResetNarrowSearch();
    else if (fieldIndex <= 3) {
        const std::vector<TVarRec> key = KeyBeforeText(table, text, fieldIndex);
        table->SetRangeFromValues(key, Integer(key.size()));
    }
}

void LocateText(TvxTable* table, const std::string& text, Integer fieldIndex)
{
    // The case-insensitive option follows the current index.
    TLocateOptions options{loPartialKey};
    if (table->IsCaseInsensitiveIndex()) options.Include(loCaseInsensitive);
    // Empty text moves to the first record.
    if (text.empty()) {
        table->First();
        return;
    }
    if (fieldIndex == 0) {
        table->Locate(table->IndexField(0)->FieldName(), Variant(text), options);
        return;
    }
    std::string names;
    std::vector<Variant> values;
    // Field names are joined with ';' and the values go in a variant array. Earlier fields take
    // the current record's values. Example: fieldIndex 1 gives "A;B" with {current A, text}.
    for (Integer i = 0; i <= fieldIndex; ++i) {
        names += (i == 0 ? "" : ";") + table->IndexField(i)->FieldName();
        values.push_back(i < fieldIndex ? Variant(table->IndexField(i)->AsString()) : Variant(text));
    }
    table->Locate(names, VarArrayOf(values), options);
}

// Float and currency fields compare as parsed numbers; other numeric types compare exact text; all
// remaining types compare a case-insensitive prefix. Empty text matches a float field only when
// the field's text is empty, and matches a string field always.
bool CurrentRecordMatches(TField* field, const std::string& text)
{
    const TFieldType type = field->DataType();
    if (type == ftFloat || type == ftCurrency) {
        if (text.empty()) return field->AsString().empty();
        double number = 0;
        // Text that does not parse, or a null field, gives false. Example: "1.50" matches 1.5.
        return TryStrToFloat(text, number) && !field->IsNull() && number == field->AsFloat();
    }
    if (vxIsNumericFieldType(type)) return field->AsString() == text;
    return AnsiLowerCase(field->AsString()).starts_with(AnsiLowerCase(text));
}

}  // namespace

bool vxIncrementalFind(TDataSet* dataSet, const std::string& text, Integer fieldIndex)
{
    // Returns false without moving in these cases: the class is not named TTable, it is not a
    // TvxTable (with a warning), it has no index (with a warning), fieldIndex is out of range, or
    // the text does not fit the key field's type.
    if (!IsTableComponent(dataSet)) return false;
    auto* table = dynamic_cast<TvxTable*>(dataSet);
    if (!table) {
        MessageDlg("Incremental Search - TTable component not supported. Use TvxTable instead.", mtWarning, {mbOK}, 0);
        return false;
    }
    if (table->IndexFieldCount() == 0) {
        MessageDlg("Table " + table->Name() + ": Table index not found", mtWarning, {mbOK}, 0);
        return false;
    }
    if (fieldIndex < 0 || fieldIndex >= table->IndexFieldCount()) return false;
    TField* keyField = table->IndexField(fieldIndex);
    if (!vxIsValidTypeText(keyField->DataType(), text)) return false;
    // With none of the first three ways applying and fieldIndex above 3, the cursor stays where it
    // is.
    if (table->NarrowSearch)
        NarrowSearch(table, text, keyField->DataType());
    else if (IsSQLTable(table) && table->SyncSQLByRange && !table->MasterSource())
        SyncSQLByRange(table, text, fieldIndex);
    else if (vxIntl()->UseLocateMethodForSearch())
        LocateText(table, text, fieldIndex);
    else if (fieldIndex <= 3)
        table->FindNearest(KeyBeforeText(table, text, fieldIndex));
    // The check uses the record the cursor is on now, whichever way moved it.
    return CurrentRecordMatches(table->IndexField(fieldIndex), text);
}

void vxSwitchIndex(TDataSet* dataSet, TIndexDef* index)
{
    auto* table = dynamic_cast<TbqTable*>(dataSet);
    if (!table || !IsTableComponent(dataSet)) return;
    auto* vxTable = dynamic_cast<TvxTable*>(table);
    // A non-SQL table, or a TvxTable without SyncSQLByRange, only changes its index name.
    if (!IsSQLTable(table) || (vxTable && !vxTable->SyncSQLByRange)) {
        table->SetIndexName(index->Name);
        return;
    }
    // Choosing the same index does nothing, so the current range stays.
    if (table->IndexName() == index->Name) return;
    // The record's values for the new index's fields are read before Close, which loses the
    // current record.
    TStringList names;
    vxSplitString(index->Fields, ';', &names);
    std::vector<TVarRec> values;
    for (Integer i = 0; i < names.Count(); ++i) values.emplace_back(table->FieldByName(names.Strings(i))->AsString());
    TPositioning positioning(table);
    table->Close();
    table->SetIndexName(index->Name);
    table->Open();
    // After reopening, a range is set from the captured values with an empty end list.
    table->SetRange(values, {});
}

bool vxHasIndexFields(TDataSet* dataSet)
{
    auto* table = dynamic_cast<TvxTable*>(dataSet);
    return table && table->IndexFieldCount() > 0;
}

bool vxIsQueryTable(TDataSet* dataSet)
{
    auto* table = dynamic_cast<TvxTable*>(dataSet);
    // A TvxTable with a non-empty Query list counts as a query table; other datasets never do.
    return table && table->Query()->Count() > 0;
}
