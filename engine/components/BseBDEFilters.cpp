// TbqBDEDataset: engine filters, record search, Locate and Lookup.
#include "db/ExprParser.h"
#include "db/FilterExpr.h"
#include "engine/components/BseBDEDataset.h"
#include "engine/components/BseMainText.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseTable.h"

namespace {

// The value of field index of a locate: the value itself for one field, else element index of the array.
Variant LocateValue(const Variant& values, size_t count, size_t index)
{
    // With one field and a scalar value the value is used as is; otherwise element index of the
    // variant array is taken, so "Name;City" with ['Smith', 'Rome'] gives 'Rome' for index 1.
    if (count == 1 && !VarIsArray(values)) return values;
    return VarArrayGet(values, {Integer(index)});
}

bool IsNumber(const Variant& value)
{
    // Masking with varTypeMask drops the array and by-reference flags, so only the base type is
    // tested; types outside this list, such as strings, are never range-checked.
    switch (value.Type() & varTypeMask) {
    case varSmallint: case varInteger: case varDouble: case varCurrency: case varByte: case varWord:
    case varLongWord: case varInt64: return true;
    default: return false;
    }
}

// A number an integer field cannot hold is the key of no record (the field would refuse or round it).
bool FieldsHoldValues(const std::vector<TField*>& fields, const Variant& values)
{
    // The first numeric value that IntegerFieldHolds rejects for its field's data type fails the
    // whole locate before any engine call.
    for (size_t i = 0; i < fields.size(); ++i) {
        const Variant value = LocateValue(values, fields.size(), i);
        if (IsNumber(value) && !IntegerFieldHolds(fields[i]->DataType(), value.ToDouble())) return false;
    }
    return true;
}

// Text constants as the records hold text: in the database's character set.
TFilterTextToNative NativeTextOf(TVirtEng* engine)
{
    return [engine](const std::string& text) {
        std::string native(text.size(), '\0');
        AnsiToNativeBuf(engine, text.data(), Integer(text.size()), native.data());
        return native;
    };
}

}  // namespace

// --- Filters -------------------------------------------------------------------------------------------------------

TFilterListItem* TbqBDEDataset::CreateExprFilter(const std::string& text, TFilterOptions options, Word priority)
{
    // The parser turns the text into engine filter data and converts its text constants to the
    // database character set; client data 0 and no callback leave evaluation to the engine. The
    // filter is only added here: ActivateFilters or SetFilterHandle turn it on, and Check raises
    // on a nonzero result.
    TExprParser parser(this, text, options, NativeTextOf(Engine()));
    TFilterListItem* filter = nullptr;
    Check(Engine()->AddFilter(handle_, 0, priority, false, parser.FilterData().data(), nullptr, filter));
    return filter;
}

TFilterListItem* TbqBDEDataset::CreateFuncFilter(Word priority)
{
    TFilterListItem* filter = nullptr;
    // The dataset pointer travels as client data and comes back to FilterCallback for each record
    // the engine tests.
    Check(Engine()->AddFilter(handle_, reinterpret_cast<uintptr_t>(this), priority, false, nullptr,
                              &TbqBDEDataset::FilterCallback, filter));
    return filter;
}

TFilterListItem* TbqBDEDataset::CreateLookupFilter(const std::vector<TField*>& fields, const Variant& values,
                                                   TLocateOptions options, Word priority)
{
    TFilterOptions filterOptions{foNoPartialCompare};
    if (options.Contains(loCaseInsensitive)) filterOptions.Include(foCaseInsensitive);
    TFilterExpr expr(FilterFieldsOf(this), filterOptions, NativeTextOf(Engine()));
    TExprNode* root = nullptr;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Only the last field may match by prefix: for "Name;City" with loPartialKey, Name must
        // equal its value and City only has to begin with it.
        const bool partial = options.Contains(loPartialKey) && i + 1 == fields.size();
        TExprNode* compare =
            expr.NewFieldCompare(fields[i]->FieldName(), LocateValue(values, fields.size(), i), partial);
        // Compares are joined left to right with AND, so three fields give ((A and B) and C).
        root = root ? expr.NewBinaryNode(coAND, root, compare) : compare;
    }
    const std::vector<Byte> data = expr.GetFilterData(root);
    TFilterListItem* filter = nullptr;
    Check(Engine()->AddFilter(handle_, 0, priority, false, data.data(), nullptr, filter));
    return filter;
}

Word __stdcall TbqBDEDataset::FilterCallback(uintptr_t clientData, void* record, Integer /*physicalRecord*/)
{
    auto* dataSet = reinterpret_cast<TbqBDEDataset*>(clientData);
    // In dsFilter, with filterBuffer_ pointing at the engine's record, field reads inside
    // OnFilterRecord see the record under test instead of the active buffer.
    const TDataSetState saved = dataSet->SetTempState(dsFilter);
    dataSet->filterBuffer_ = static_cast<TRecordBuffer>(record);
    // Without a handler every record is accepted. An exception goes to InternalHandleException,
    // and the record keeps whatever accept held when the exception was thrown.
    bool accept = true;
    try {
        if (dataSet->OnFilterRecord()) dataSet->OnFilterRecord()(dataSet, accept);
    } catch (...) {
        dataSet->InternalHandleException();
    }
    dataSet->RestoreState(saved);
    return accept ? 1 : 0;
}

void TbqBDEDataset::SetFilterHandle(TFilterListItem*& slot, TFilterListItem* value)
{
    // While unfiltered, only the slot changes. Under an active filter the old one is dropped and
    // the new one activated at once, after the cursor is reset to the beginning and the lookup
    // cursor is discarded.
    if (!Filtered()) {
        slot = value;
        return;
    }
    CursorPosChanged();
    DestroyLookupCursor();
    Engine()->SetToBegin(handle_);
    if (slot) Engine()->DropFilter(handle_, slot);
    slot = value;
    if (slot) Engine()->ActivateFilter(handle_, slot);
}

void TbqBDEDataset::ActivateFilters()
{
    // A nonzero ActivateFilter result makes the filter be rebuilt from the current Filter and
    // FilterOptions; a second failure raises through Check. The function filter below is handled
    // the same way with priority 1.
    if (exprFilter_ && Engine()->ActivateFilter(handle_, exprFilter_) != 0) {
        Engine()->DropFilter(handle_, exprFilter_);
        exprFilter_ = CreateExprFilter(Filter(), FilterOptions(), 0);
        Check(Engine()->ActivateFilter(handle_, exprFilter_));
    }
    if (funcFilter_ && Engine()->ActivateFilter(handle_, funcFilter_) != 0) {
        Engine()->DropFilter(handle_, funcFilter_);
        funcFilter_ = CreateFuncFilter(1);
        Check(Engine()->ActivateFilter(handle_, funcFilter_));
    }
}

void TbqBDEDataset::DeactivateFilters()
{
    if (funcFilter_) Check(Engine()->DeactivateFilter(handle_, funcFilter_));
    if (exprFilter_) Check(Engine()->DeactivateFilter(handle_, exprFilter_));
}

void TbqBDEDataset::ReplaceExprFilter(const std::string& text, TFilterOptions options)
{
    if (!Active() || (text == Filter() && options == FilterOptions())) return;
    CheckBrowseMode();
    SetFilterHandle(exprFilter_, text.empty() ? nullptr : CreateExprFilter(text, options, 0));
}

void TbqBDEDataset::SetFilterText(const std::string& text)
{
    if (Active()) CheckBrowseMode();
    // The engine filter is replaced before the stored text changes, so text the parser rejects
    // raises here and Filter keeps its old value.
    ReplaceExprFilter(text, FilterOptions());
    TDataSet::SetFilterText(text);
    if (Active() && Filtered()) First();
}

void TbqBDEDataset::SetFilterOptions(TFilterOptions options)
{
    if (Active()) CheckBrowseMode();
    ReplaceExprFilter(Filter(), options);
    TDataSet::SetFilterOptions(options);
    if (Active() && Filtered()) First();
}

void TbqBDEDataset::SetFiltered(bool value)
{
    if (!Active()) {
        TDataSet::SetFiltered(value);
        return;
    }
    CheckBrowseMode();
    // The engine filters change only when the flag does, but First runs even when the flag was
    // already set.
    if (value != Filtered()) {
        DestroyLookupCursor();
        Engine()->SetToBegin(handle_);
        if (value)
            ActivateFilters();
        else
            DeactivateFilters();
        TDataSet::SetFiltered(value);
    }
    First();
}

void TbqBDEDataset::SetOnFilterRecord(const TFilterRecordEvent& handler)
{
    if (!Active()) {
        TDataSet::SetOnFilterRecord(handler);
        return;
    }
    CheckBrowseMode();
    // The function filter is created or dropped only when a handler appears or disappears.
    // Swapping handlers keeps the existing filter, since FilterCallback reads OnFilterRecord on
    // every call; the handler is stored first so the first callbacks see it.
    if (bool(handler) != bool(OnFilterRecord())) {
        TDataSet::SetOnFilterRecord(handler);
        SetFilterHandle(funcFilter_, handler ? CreateFuncFilter(1) : nullptr);
    } else {
        TDataSet::SetOnFilterRecord(handler);
    }
    if (Filtered()) First();
}

// --- Searching -----------------------------------------------------------------------------------------------------

bool TbqBDEDataset::FindRecord(bool restart, bool goForward)
{
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    UpdateCursorPos();
    CursorPosChanged();
    // An unfiltered dataset still searches through its filters: they are activated for this one
    // move and deactivated afterwards, also when the move throws.
    const bool activateHere = !Filtered();
    if (activateHere) ActivateFilters();
    Word result = 0;
    try {
        if (goForward) {
            if (restart) Check(Engine()->SetToBegin(handle_));
            result = Engine()->GetNextRecord(handle_, dbiNOLOCK, nullptr, nullptr);
        } else {
            if (restart) Check(Engine()->SetToEnd(handle_));
            result = Engine()->GetPriorRecord(handle_, dbiNOLOCK, nullptr, nullptr);
        }
    } catch (...) {
        if (activateHere) DeactivateFilters();
        throw;
    }
    if (activateHere) DeactivateFilters();
    // A zero result means a record was found: the buffers are rebuilt around it, centred.
    // Otherwise Found stays false and AfterScroll does not fire.
    if (result == 0) {
        Resync({rmExact, rmCenter});
        SetFound(true);
        DoAfterScroll();
    }
    return Found();
}

void TbqBDEDataset::AssignLocateValues(const std::vector<TField*>& fields, const Variant& values)
{
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetAsVariant(LocateValue(values, fields.size(), i));
}

bool TbqBDEDataset::LocateWithCursor(TBaseTable* cursor, const std::vector<TField*>& fields, const Variant& values,
                                     TLocateOptions options, bool syncCursor)
{
    if (!FieldsHoldValues(fields, values)) return false;
    Byte* record = reinterpret_cast<Byte*>(TempBuffer());
    Word fieldCount = Word(fields.size());
    Word partialLength = 0;
    const TDataSetState saved = SetTempState(dsFilter);
    filterBuffer_ = TempBuffer();
    Word result = 0;
    try {
        Engine()->InitRecord(cursor, record);
        AssignLocateValues(fields, values);
        TField* last = fields.back();
        // A partial key applies only to a string last field, which then leaves the whole-field
        // count and sets the prefix length. For "Name;City" with City 'Ro', fieldCount drops from
        // 2 to 1 and partialLength is 2.
        if (options.Contains(loPartialKey) && last->DataType() == ftString) {
            --fieldCount;
            partialLength = Word(last->AsString().size());
        }
        result = Engine()->GetRecordForKey(cursor, false, fieldCount, partialLength, record, record);
    } catch (...) {
        RestoreState(saved);
        throw;
    }
    RestoreState(saved);
    if (result != 0) return false;
    // A match on a lookup cursor moves the dataset cursor there only when syncCursor is set, and
    // the result of that move decides success.
    if (syncCursor && cursor != handle_) return Engine()->SetToCursor(handle_, cursor) == 0;
    return true;
}

bool TbqBDEDataset::LocateWithFilter(const std::vector<TField*>& fields, const Variant& values,
                                     TLocateOptions options)
{
    // The search starts at the beginning, so the first record that passes the lookup filter, along
    // with the active filters, is read into TempBuffer.
    Check(Engine()->SetToBegin(handle_));
    TFilterListItem* filter = CreateLookupFilter(fields, values, options, 2);
    const Word activated = Engine()->ActivateFilter(handle_, filter);
    if (activated != 0) {
        Engine()->DropFilter(handle_, filter);
        Check(activated);
    }
    const Word result =
        Engine()->GetNextRecord(handle_, dbiNOLOCK, reinterpret_cast<Byte*>(TempBuffer()), nullptr);
    Engine()->DropFilter(handle_, filter);
    return result == 0;
}

bool TbqBDEDataset::LocateRecord(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                                 bool syncCursor)
{
    CheckBrowseMode();
    CursorPosChanged();
    const std::vector<TField*> fields = GetFieldList(keyFields);
    if (fields.empty()) return false;
    const bool caseInsensitive = options.Contains(loCaseInsensitive);
    // A lookup cursor knows nothing of the dataset's filters: under them the filter path finds an accepted record.
    TBaseTable* cursor = MapsToIndex(fields, caseInsensitive) ? handle_
                         : handle_->FiltersActive()            ? nullptr
                                                               : GetLookupCursor(keyFields, caseInsensitive);
    // Key fields that map to an index are searched on the dataset's own cursor. Otherwise a lookup
    // cursor is used, and a null cursor falls back to the lookup filter.
    if (cursor) return LocateWithCursor(cursor, fields, keyValues, options, syncCursor);
    return LocateWithFilter(fields, keyValues, options);
}

bool TbqBDEDataset::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options)
{
    DoBeforeScroll();
    const bool found = LocateRecord(keyFields, keyValues, options, true);
    if (found) {
        Resync({rmExact, rmCenter});
        DoAfterScroll();
    }
    return found;
}

Variant TbqBDEDataset::Lookup(const std::string& keyFields, const Variant& keyValues,
                              const std::string& resultFields)
{
    if (!LocateRecord(keyFields, keyValues, {}, false)) return Null();
    // The found record sits in TempBuffer, and dsCalcFields makes field reads come from it once
    // CalculateFields has filled its calculated fields. The state is restored on both paths.
    const TDataSetState saved = SetTempState(dsCalcFields);
    Variant result;
    try {
        CalculateFields(TempBuffer());
        result = FieldValues(resultFields);
    } catch (...) {
        RestoreState(saved);
        throw;
    }
    RestoreState(saved);
    return result;
}
