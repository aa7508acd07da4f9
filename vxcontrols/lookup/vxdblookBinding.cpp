// The lookup combo's value and its data binding: the lookup values and the display text, the field link's events,
// and the taken row's key values written into the data source's fields.
#include "vxcontrols/lookup/vxdblook.h"

#include <vector>

#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "rtl/FlagRaised.h"
#include "vxcontrols/lookup/vxdblookInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxtable.h"

using vxlookup::DuplicateSources;
using vxlookup::IsReadOnlyTable;
using vxlookup::SplitNames;
using vxlookup::TNesting;

namespace {

bool HasMasterSource(TvxTable* table)
{
    return table && table->MasterSource();
}

}  // namespace

// ---- the value

void TvxDBCustomLookupCombo::SetLookupValue(const std::string& value)
{
    // Refuses a value while both links are active and the data source's dataset is the lookup
    // table itself, since the combo would then look up and write the same records.
    if (grid_->DataLink()->Active() && fieldLink_->Active() && DataSource()->DataSet() == LookupTable())
        throw EInvalidOperation(DuplicateSources);
    // Nothing changes when the value is the same and text is shown (or the value is empty); if the
    // display field is lookup field 1, the text must also equal the value. With LookupValue "5",
    // Text "Five" and a separate display field, the call returns at once.
    if (LookupValue() == value && (!Text().empty() || value.empty()))
        if (!grid_->DisplayIsLookupField() || Text() == value) return;
    if (grid_->DataLink()->Active()) {
        // While WriteLookupFields runs, writingValue_ is raised and the grid keeps its position;
        // otherwise the grid looks the value up. The text then shows whatever display text the
        // grid holds.
        if (!writingValue_) grid_->SetValue(value);
        SetText(grid_->DisplayValue());
    } else if ((LookupField().empty() && !LookupTable()) || (LookupTable() && !LookupTable()->Active())) {
        SetText(value);
    }
}

void TvxDBCustomLookupCombo::SetDisplayValue(const std::string& value)
{
    // The grid is positioned only for a new text on an active link, yet the edit always shows the
    // grid's display value, which may differ from Value.
    if (value != grid_->DisplayValue() && grid_->DataLink()->Active()) grid_->SetDisplayValue(value);
    SetText(grid_->DisplayValue());
}

void TvxDBCustomLookupCombo::ShowLookupRecord()
{
    // Clearing lookup value 1 first makes LocateCurrentValue position on the table's current
    // record, without a search by value, before the display field's text is copied.
    SetLookupValue("");
    grid_->LocateCurrentValue(false);
    if (TField* displayField = grid_->DisplayField()) {
        grid_->SetDisplayValueText(displayField->AsString());
        SetText(displayField->AsString());
    }
}

// Refreshes the grid's value 2 or 3 from the data source's field of the same name as the lookup field.
static std::string RefreshedValue(TvxDBCustomLookupCombo* combo, Integer index)
{
    TvxPopupGrid* grid = combo->DropDownGrid();
    TField* lookupField = grid->LookupFields(index);
    TDataSource* source = combo->DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    // The data field is matched by the lookup field's name. When none exists, the grid's stored
    // value is returned untouched.
    TField* dataField = lookupField && dataSet ? dataSet->FindField(lookupField->FieldName()) : nullptr;
    const std::string& current = index == 2 ? grid->LookupValue2() : grid->LookupValue3();
    if (!dataField) return current;
    // A changed value 2 also resets the text from the display field of the table's current row.
    if (index == 2 && dataField->AsString() != current && grid->DisplayField()) {
        combo->SetText(grid->DisplayField()->AsString());
        grid->SetDisplayValueText(combo->Text());
    }
    grid->SetLookupValueText(index, dataField->AsString());
    return dataField->AsString();
}

std::string TvxDBCustomLookupCombo::LookupValue2()
{
    return RefreshedValue(this, 2);
}

std::string TvxDBCustomLookupCombo::LookupValue3()
{
    return RefreshedValue(this, 3);
}

// ---- the field link

void TvxDBCustomLookupCombo::DataChange()
{
    // Raised while WriteLookupFields edits the dataset, so the combo does not reread the record it
    // is writing.
    if (internalUpdate_) return;
    if (DataField().empty() || ComponentState().Contains(csLoading)) {
        SetText("");
    } else if (HasMasterSource(LookupTvxTable()) && IsLookupFieldBound() && grid_->UpdateNesting() == 0) {
        ShowDataFieldText();
    } else if (!DetailTableBehind(LookupTvxTable())) {
        ShowFieldValue();
    }
    if (Focused()) SelectAllIfEditable();
}

// A combo on a lookup field of a detail table shows the field's own text.
void TvxDBCustomLookupCombo::ShowDataFieldText()
{
    TField* field = fieldLink_->Field();
    SetText(field ? field->AsString() : std::string());
}

void TvxDBCustomLookupCombo::ShowFieldValue()
{
    TField* field = fieldLink_->Field();
    {
        TNesting nesting(grid_->UpdateNestingCounter());
        // With lookup fields 2 or 3, the table is positioned on the current values first, so the
        // display field can give the text.
        if (grid_->LookupFields(2) || grid_->LookupFields(3)) {
            grid_->LocateCurrentValue(false);
            if (TField* display = grid_->DisplayField()) {
                SetText(display->AsString());
                grid_->SetDisplayValueText(Text());
            }
        }
        SetLookupValue(field ? field->AsString() : std::string());
        // These calls are made for their side effect: they refresh values 2 and 3 from the data
        // source's fields.
        LookupValue2();
        LookupValue3();
    }
    // Only a browsing data source saves text and value, so values met during an edit are not kept.
    if (DataSource() && DataSource()->State() == dsBrowse) {
        savedText_ = Text();
        savedLookupValue_ = LookupValue();
    }
    if (HasMasterSource(LookupTvxTable()) && IsLookupFieldBound()) ShowDataFieldText();
}

bool TvxDBCustomLookupCombo::DetailTableBehind(TvxTable* table)
{
    // Compares master field 1 of the data source with index field 1 of the table's current row,
    // e.g. 7 against 5 gives true. A missing master field, a null data field or a table without
    // index fields gives false.
    if (!table || !DataSource() || table->MasterSource() != DataSource()) return false;
    const std::vector<std::string> masterNames = SplitNames(table->MasterFields());
    TField* master = masterNames.empty() ? nullptr : DataSource()->DataSet()->FindField(masterNames[0]);
    TField* field = fieldLink_->Field();
    if (!master || !field || field->IsNull() || table->IndexFieldCount() == 0) return false;
    return master->AsString() != table->IndexField(0)->AsString();
}

void TvxDBCustomLookupCombo::EditingChange()
{
    TCustomEdit::SetReadOnly(!CanModifyData());
}

void TvxDBCustomLookupCombo::UpdateData()
{
    TField* field = fieldLink_->Field();
    if (DataField().empty() || !field) return;
    // Typed text still in a closed combo is taken before the write, except while the not-in-list
    // answer is being handled.
    if (!inNotInList_ && !Text().empty() && !IsDroppedDown()) CloseUp(true);
    if (IsLookupFieldBound()) {
        bool modified = false;
        // A lookup-field binding writes keys only when a row is highlighted; a fieldless or
        // unselected combo writes nothing.
        if (grid_->SelectedRow() >= 0) WriteLookupFields(modified);
        return;
    }
    if (grid_->DisplayIsLookupField()) {
        if (field->AsString() != Text()) field->SetEditText(Text());
    } else if (field->AsString() != LookupValue()) {
        field->SetAsString(LookupValue());
    }
    // Values 2 and 3 are copied by name into the data source, but only from a highlighted row
    // unless AlwaysCopyLookupFields says otherwise.
    if (grid_->SelectedRow() < 0 && !AlwaysCopyLookupFields()) return;
    TDataSet* dataSet = DataSource()->DataSet();
    for (Integer i = 2; i <= 3; ++i) {
        TField* lookupField = grid_->LookupFields(i);
        TField* target = lookupField ? dataSet->FindField(lookupField->FieldName()) : nullptr;
        if (target) target->Assign(lookupField);
    }
}

void TvxDBCustomLookupCombo::ActiveChange()
{
    if (!DataSource()) return;
    if (fieldLink_->Active()) DeriveLookupField();
    if (fieldLink_->Active() && grid_->DataLink()->Active()) {
        // Clearing the grid's value makes DataChange look up the current record afresh.
        grid_->SetValue("");
        DataChange();
    }
}

// A combo bound to a lookup or calculated field looks up the lookup-side names of the field's key pairs.
void TvxDBCustomLookupCombo::DeriveLookupField()
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (DataField().empty() || !dataSet) return;
    TField* field = dataSet->FindField(DataField());
    std::string names;
    if (field && field->Lookup()) {
        names = field->LookupKeyFields();
    } else {
        std::string linkLine;
        vxFindLookupLink(dataSet, DataField(), linkLine);
        const std::vector<std::string> parts = SplitNames(linkLine);
        // The link parts alternate data-side and lookup-side names; for parts A, X, B, Y the names
        // become X;Y.
        for (size_t i = 1; i < parts.size(); i += 2) names += (names.empty() ? "" : ";") + parts[i];
    }
    // With no names found, the lookup field keeps its earlier setting.
    if (names.empty()) return;
    grid_->SetLookupField(names);
    grid_->ResolveFields(true);
}

// Writes the taken row's key values into the key fields of a lookup or calculated data field.
void TvxDBCustomLookupCombo::WriteLookupFields(bool& modified)
{
    if (writingValue_) return;
    // Also makes SetLookupValue leave the grid's position alone during the write.
    TFlagRaised writing(writingValue_);
    TDataSet* dataSet = DataSource()->DataSet();
    TField* field = dataSet->FindField(DataField());
    std::vector<std::string> keys;
    if (field && field->Lookup()) {
        keys = SplitNames(field->KeyFields());
    } else {
        std::string linkLine;
        vxFindLookupLink(dataSet, DataField(), linkLine);
        const std::vector<std::string> parts = SplitNames(linkLine);
        for (size_t i = 0; i < parts.size(); i += 2) keys.push_back(parts[i]);
    }
    const std::string values[3] = {LookupValue(), grid_->LookupValue2(), grid_->LookupValue3()};
    auto differs = [&](size_t i) {
        TField* key = i < keys.size() ? dataSet->FindField(keys[i]) : nullptr;
        return key && key->EditText() != values[i];
    };
    // Modified is true with no keys at all. Otherwise a key value must differ; keys 2 and 3 count
    // only when lookup fields 2 and 3 are resolved, and a key field that cannot be found never
    // counts as different.
    modified = keys.empty() || differs(0) || (grid_->LookupFields(2) && differs(1)) ||
               (grid_->LookupFields(3) && differs(2));
    if (modified) {
        TFlagRaised internal(internalUpdate_);
        if (!ReadOnly() && !IsReadOnlyTable(dataSet)) {
            dataSet->Edit();
            // A detail lookup table writes only the last key: with keys A, B and C, the loop
            // starts at index 2. The loop stops at three because only three values exist.
            const size_t first = HasMasterSource(LookupTvxTable()) && !keys.empty() ? keys.size() - 1 : 0;
            // If Edit leaves the dataset in neither edit nor insert state, nothing is written.
            if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
                for (size_t i = first; i < keys.size() && i < 3; ++i)
                    if (differs(i)) dataSet->FindField(keys[i])->SetEditText(values[i]);
        }
    }
    // Repaints even when nothing was modified.
    Invalidate();
}
