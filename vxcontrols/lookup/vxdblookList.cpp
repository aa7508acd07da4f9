// The lookup list, a grid over the lookup table that finds and highlights the row of its value and takes a row by
// key or click, and the drop-down grid (TvxPopupGrid) a lookup combo opens.
#include "vxcontrols/lookup/vxdblook.h"

#include <algorithm>
#include <vector>

#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "rtl/FlagRaised.h"
#include "rtl/Format.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxcontrols/lookup/vxdblookInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/Vxlookup.h"
#include "vxdata/Vxstr.h"
#include "vxdata/Vxtable.h"

using vxlookup::DuplicateSources;
using vxlookup::FindKeyTexts;
using vxlookup::SplitNames;
using vxlookup::TNesting;
using vxlookup::TSearching;

namespace {

// FieldNotFound is formatted with the whole LookupField text.
constexpr const char* NotADataSet = "LookupSource must be connected to TTable component";
constexpr const char* NoLookupSource = "Lookup Source is not created";
constexpr const char* FieldNotFound = "Field '%s' not found";

}  // namespace

// ---- TvxDBLookupList: construction

TvxDBLookupList::TvxDBLookupList(TComponent* owner)
    : TvxCustomDBGrid(owner), fieldLink_(std::make_unique<TFieldDataLink>())
{
    fieldLink_->SetControl(this);
    // The data field's changes show in the list, the list's value is written back on update, and
    // activation shows the value once both links are active.
    fieldLink_->OnDataChange = [this](TObject*) { ShowDataFieldValue(); };
    fieldLink_->OnUpdateData = [this](TObject*) { WriteDataField(); };
    fieldLink_->OnActiveChange = [this](TObject*) {
        if (fieldLink_->Active() && DataLink()->Active()) ShowDataFieldValue();
    };
    // Whole rows are selected and there are no fixed rows or columns.
    TvxCustomDBGrid::SetOptions(TvxDBGridOptions{dgRowSelect});
    TCustomGrid::SetFixedCols(0);
    TCustomGrid::SetFixedRows(0);
    SetWidth(121);
    SetHeight(97);
    // The list owns its own lookup source. SetLookupSource also makes it the grid's data source.
    SetLookupSource(new TDataSource(this));
}

TvxDBLookupList::~TvxDBLookupList()
{
    // The callbacks are cleared before the data source is detached, so detaching does not call
    // back into the list. Notification checks for the reset link.
    fieldLink_->OnDataChange = nullptr;
    fieldLink_->OnUpdateData = nullptr;
    fieldLink_->OnActiveChange = nullptr;
    fieldLink_->SetDataSource(nullptr);
    fieldLink_.reset();
}

void TvxDBLookupList::Publish(TPublisher<TvxDBLookupList>& p)
{
    p.Property("Anchors", &TvxDBLookupList::Anchors, &TvxDBLookupList::SetAnchors);
    p.Property("Constraints", &TvxDBLookupList::Constraints, &TvxDBLookupList::SetConstraints);
    p.Property("Selected", &TvxDBLookupList::Selected, &TvxDBLookupList::SetSelected);
    // The lookup table is published as a plain component through the data-set getter and setter.
    p.Property("LookupTable", std::function<TComponent*(TvxDBLookupList*)>(
                                  [](TvxDBLookupList* list) -> TComponent* { return list->LookupTable(); }),
               std::function<void(TvxDBLookupList*, TComponent*)>(
                   [](TvxDBLookupList* list, TComponent* table) { list->SetLookupTable(table); }));
    p.Property("DataField", &TvxDBLookupList::DataField, &TvxDBLookupList::SetDataField);
    p.Property("DataSource", &TvxDBLookupList::DataSource, &TvxDBLookupList::SetDataSource);
    p.Property("LookupField", &TvxDBLookupList::LookupField, &TvxDBLookupList::SetLookupField);
    p.Property("Options", &TvxDBLookupList::Options, &TvxDBLookupList::SetOptions).Default(TvxDBLookupListOptions{});
    p.Property("OnClick", &TvxDBLookupList::OnClick);
    p.Property("ReadOnly", &TvxDBLookupList::ReadOnly, &TvxDBLookupList::SetReadOnly).Default(false);
    p.Property("BorderStyle", &TvxDBLookupList::BorderStyle, &TvxDBLookupList::SetBorderStyle).Default(bsSingle);
}

// ---- the lookup table and the field

TDataSet* TvxDBLookupList::LookupTable() const
{
    return lookupSource_ ? lookupSource_->DataSet() : nullptr;
}

void TvxDBLookupList::CheckDuplicate(TDataSource* dataSource, TDataSource* lookupSource) const
{
    // Either source missing: no check. The same source, or two sources over one data set, throws.
    // Two sources without data sets do not count as duplicates.
    if (!dataSource || !lookupSource) return;
    if (dataSource == lookupSource || (dataSource->DataSet() && dataSource->DataSet() == lookupSource->DataSet()))
        throw EInvalidOperation(DuplicateSources);
}

void TvxDBLookupList::SetLookupTable(TComponent* table)
{
    // Without a lookup source, the user is told and nothing changes.
    if (!lookupSource_) {
        MessageDlg(NoLookupSource, mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    TDataSource* dataSource = DataSource();
    // The lookup table may not be the data source's data set. A component that is not a data set
    // is refused. A null table detaches the lookup source.
    if (table && dataSource && dataSource->DataSet() == table) throw EInvalidOperation(DuplicateSources);
    auto* dataSet = dynamic_cast<TDataSet*>(table);
    if (table && !dataSet) throw EInvalidOperation(NotADataSet);
    lookupSource_->SetDataSet(dataSet);
    LookupChanged();
}

void TvxDBLookupList::SetLookupSource(TDataSource* source)
{
    // Checked before the assignment, so a duplicate leaves the old source in place.
    CheckDuplicate(DataSource(), source);
    lookupSource_ = source;
    TvxCustomDBGrid::SetDataSource(source);
    LookupChanged();
}

TDataSource* TvxDBLookupList::DataSource() const
{
    return fieldLink_->DataSource();
}

void TvxDBLookupList::SetDataSource(TDataSource* value)
{
    CheckDuplicate(value, lookupSource_);
    fieldLink_->SetDataSource(value);
    // Free notification lets Notification drop the source when it is destroyed.
    if (value) value->FreeNotification(this);
}

std::string TvxDBLookupList::DataField() const
{
    return fieldLink_->FieldName();
}

void TvxDBLookupList::SetDataField(const std::string& value)
{
    fieldLink_->SetFieldName(value);
}

bool TvxDBLookupList::ReadOnly() const
{
    return fieldLink_->ReadOnly();
}

void TvxDBLookupList::SetReadOnly(bool value)
{
    fieldLink_->SetReadOnly(value);
}

void TvxDBLookupList::SetLookupField(const std::string& value)
{
    // An unchanged name re-resolves nothing.
    if (value == lookupField_) return;
    lookupField_ = value;
    LookupChanged();
}

void TvxDBLookupList::SetOptions(TvxDBLookupListOptions value)
{
    if (value == options_) return;
    options_ = value;
    // titleOffset_ is 1 only with titles. Grid row minus titleOffset_ gives the data row
    // everywhere below.
    titleOffset_ = 0;
    TvxDBGridOptions gridOptions{dgRowSelect};
    if (value.Contains(loColLines)) gridOptions.Include(dgColLines);
    if (value.Contains(loRowLines)) gridOptions.Include(dgRowLines);
    if (value.Contains(loTitles)) {
        gridOptions.Include(dgTitles);
        titleOffset_ = 1;
    }
    TvxCustomDBGrid::SetOptions(gridOptions);
}

void TvxDBLookupList::LookupChanged()
{
    // Resolving checks that lookup field 1 exists, and throws if it does not while the table is
    // active and a name is set.
    ResolveFields(true);
    LayoutChanged();
    ClearLookupValues();
    ShowDataFieldValue();
}

void TvxDBLookupList::ClearLookupValues()
{
    // The three value slots are kept but emptied.
    for (std::string& value : lookupValues_) value.clear();
}

void TvxDBLookupList::Notification(TComponent* component, TOperation operation)
{
    TvxCustomDBGrid::Notification(component, operation);
    // Only removals matter. The null link guards against notifications arriving during
    // destruction.
    if (operation != opRemove || !fieldLink_) return;
    if (component == DataSource()) SetDataSource(nullptr);
    if (component == lookupSource_) lookupSource_ = nullptr;
}

void TvxDBLookupList::Loaded()
{
    TvxCustomDBGrid::Loaded();
    // Loading suppressed ShowDataFieldValue, so the value is shown once loading ends.
    ShowDataFieldValue();
}

void TvxDBLookupList::CreateWnd()
{
    TvxCustomDBGrid::CreateWnd();
    ShowDataFieldValue();
}

// ---- resolving the fields

void TvxDBLookupList::ForgetFields()
{
    // Only pointers are dropped; the fields belong to the table.
    displayField_ = nullptr;
    for (TField*& field : lookupFields_) field = nullptr;
}

void TvxDBLookupList::ResolveFields(bool check)
{
    ForgetFields();
    TDataSet* table = DataLink()->DataSet();
    // An inactive link, an empty name list or no table leaves every field null.
    if (!DataLink()->Active() || lookupField_.empty() || !table) return;
    Integer position = 1;
    // Up to three names: "ID;CODE" gives fields ID and CODE, and the third stays null. A name the
    // table lacks also becomes null.
    for (Integer i = 0; i < 3; ++i) {
        std::string name;
        vxNextToken(lookupField_, ";", position, name);
        lookupFields_[i] = name.empty() ? nullptr : table->FindField(name);
    }
    // Only lookup field 1 is mandatory.
    if (!lookupFields_[0] && check) throw EInvalidOperation(Format(FieldNotFound, {lookupField_}));
    // The count is the position of the last resolved field: fields 1 and 3 found give 3.
    for (Integer i = 3; i > 0; --i)
        if (lookupFields_[i - 1]) {
            lookupFieldCount_ = i;
            break;
        }
    // For a lookup-bound combo, the display field comes from the field's result field when
    // Selected is empty. The link line's lookup-side names then replace lookup fields 1 to 3.
    if (OwnerBound()) {
        TDataSet* dataSet = ownerCombo_->DataSource()->DataSet();
        const std::string dataField = ownerCombo_->DataField();
        if (Selected()->Count() == 0) {
            std::string resultField;
            vxFindLookupResultField(dataSet, dataField, resultField);
            displayField_ = table->FindField(resultField);
        }
        std::string linkLine;
        vxFindLookupLink(dataSet, dataField, linkLine);
        const std::vector<std::string> names = SplitNames(linkLine);
        // Names alternate data side and lookup side: "CustNo;ID;Region;REG" gives lookup fields ID
        // and REG.
        for (size_t pair = 0; pair < 3 && pair * 2 + 1 < names.size(); ++pair)
            lookupFields_[pair] = table->FindField(names[pair * 2 + 1]);
    }
    if (!lookupFields_[0]) return;
    // The first Selected line names the display field before its first tab. A line without a tab
    // falls back to lookup field 1.
    if (Selected()->Count() > 0) {
        const std::string& line = Selected()->Strings(0);
        const size_t tab = line.find('\t');
        displayField_ = tab == std::string::npos ? nullptr : table->FindField(line.substr(0, tab));
    }
    if (!displayField_) displayField_ = lookupFields_[0];
}

// ---- the value

bool TvxDBLookupList::OwnerBound() const
{
    return ownerCombo_ && ownerCombo_->IsLookupFieldBound();
}

bool TvxDBLookupList::OwnerVisible() const
{
    return ownerCombo_ && ownerCombo_->Visible();
}

void TvxDBLookupList::SetValue(const std::string& value)
{
    // The window is created first.
    HandleNeeded();
    // Duplicate sources throw here once both links are active.
    if (DataLink()->Active() && fieldLink_->Active()) CheckDuplicate(DataSource(), lookupSource_);
    // An equal value is skipped, except while the grid is on the first data row.
    if (value == LookupValue() && Row() != titleOffset_) return;
    if (!DataLink()->Active() || !lookupFields_[0]) return;
    lookupValues_[0] = value;
    selectedRow_ = -1;
    // Inside DataChanged's nesting, a lookup-bound owner shows its field's text. A lookup-field
    // display shows the value itself. A visible owner shows the located record's display field, or
    // nothing when none was found. Otherwise the display value is left as it was.
    if (updateNesting_ > 0 && OwnerBound()) {
        TField* field = ownerCombo_->FieldLink()->Field();
        displayValue_ = field ? field->AsString() : std::string();
    } else if (DisplayIsLookupField()) {
        displayValue_ = LookupValue();
    } else if (OwnerVisible()) {
        LocateCurrentValue(false);
        displayValue_ = lastLocateFound_ && displayField_ ? displayField_->AsString() : std::string();
    }
    Invalidate();
}

void TvxDBLookupList::SetDisplayValue(const std::string& value)
{
    // An equal display is skipped, except on the first data row.
    if (value == displayValue_ && Row() != titleOffset_) return;
    lastLocateFound_ = false;
    if (!DataLink()->Active() || !displayField_) return;
    selectedRow_ = -1;
    if (ownerCombo_ && lookupFields_[1]) {
        ownerCombo_->LookupValue2();
        ownerCombo_->LookupValue3();
    }
    const bool caseSensitive = ownerCombo_ && ownerCombo_->SeqSearchOptions().Contains(ssoCaseSensitive);
    // The table is searched for the current lookup value 1, not for the new display text.
    const bool found = SearchLookupTable(LookupValue(), caseSensitive);
    if (ownerCombo_) {
        // An empty search value also counts as found for the combo.
        ownerCombo_->SetLastSearchFound(found || ownerCombo_->SearchValue().empty());
        ownerCombo_->SetSearchedText(ownerCombo_->Text());
    }
    displayValue_ = value;
    // The lookup value follows the display when they are the same field, else comes from the found
    // record; not found clears both.
    if (DisplayIsLookupField())
        lookupValues_[0] = displayValue_;
    else if (found)
        lookupValues_[0] = lookupFields_[0]->AsString();
    else
        ClearDisplayAndValue();
    Invalidate();
}

// Positions the lookup table on the whole value of lookup field 1: through the owner combo's search when it
// searches record by record, by key on a library table, else by the library's scan.
bool TvxDBLookupList::SearchLookupTable(const std::string& value, bool caseSensitive)
{
    const std::string& fieldName = lookupFields_[0]->FieldName();
    // A combo that searches record by record decides first. A plain data set falls back to an
    // exact-match scan.
    if (ownerCombo_ && ownerCombo_->UseSequentialSearch())
        return ownerCombo_->SequentialSearch(value, fieldName, false, caseSensitive);
    if (TvxTable* table = ownerCombo_ ? ownerCombo_->LookupTvxTable() : nullptr)
        return FindInLibraryTable(table, value, caseSensitive);
    return vxLocateFieldValue(DataLink()->DataSet(), value, fieldName, mtExactMatch, caseSensitive);
}

// A library table is positioned by key on the value and lookup values 2 and 3; a detail table through the combo's
// search within its master's range.
bool TvxDBLookupList::FindInLibraryTable(TvxTable* table, const std::string& value, bool caseSensitive)
{
    const std::string& fieldName = lookupFields_[0]->FieldName();
    // With a second lookup field, the key is value, value 2 and value 3 when there is a third
    // field, e.g. {"17","EU"}.
    if (lookupFields_[1]) {
        std::vector<std::string> keys{value, LookupValue2()};
        if (lookupFields_[2]) keys.push_back(LookupValue3());
        return FindKeyTexts(table, keys);
    }
    // A detail table is searched within its master's range. An indexed table is searched by key,
    // and an unindexed one by scanning.
    if (table->MasterSource()) return ownerCombo_->SearchTvxTable(value, fieldName, false);
    if (table->IndexFieldCount() > 0) return FindKeyTexts(table, {value});
    return vxTableLocateValue(table, fieldName, value, caseSensitive, mtExactMatch);
}

TvxTable* TvxDBLookupList::DetailLookupTable() const
{
    TvxTable* table = ownerCombo_ ? ownerCombo_->LookupTvxTable() : nullptr;
    // A detail table needs both a master source and master fields.
    return table && table->MasterSource() && !table->MasterFields().empty() ? table : nullptr;
}

void TvxDBLookupList::LocateCurrentValue(bool forDisplay)
{
    // Nothing is located without a window or while the owner is hidden.
    if (!HandleAllocated() || !OwnerVisible()) return;
    // The raised search counter makes DataChanged ignore the cursor moves this locate causes.
    TSearching searching(ownerCombo_->LookupTvxTable());
    lastLocateFound_ = false;
    if (ownerCombo_->IsLookupFieldBound()) {
        lastLocateFound_ = LocateBoundValue(forDisplay);
        if (forDisplay) ownerCombo_->SelectSearchIndex(true);
        // Not found: the table goes to its first record. Value 1 is always cleared, values 2 and 3
        // only where their fields exist.
        if (lastLocateFound_) {
            TakeLookupValues();
        } else {
            MoveToFirstRecord();
            for (Integer i = 0; i < 3; ++i)
                if (i == 0 || lookupFields_[i]) lookupValues_[i].clear();
            Update();
        }
        return;
    }
    if (!lookupField_.empty()) ownerCombo_->SelectSearchIndex(false);
    // A table in key-setting state is not moved.
    if (DataLink()->DataSource()->State() == dsSetKey) return;
    // An unbound combo displaying the lookup field takes its own text as the value.
    if (!ownerCombo_->DataSource() && DisplayIsLookupField()) {
        lookupValues_[0] = ownerCombo_->Text();
        displayValue_ = ownerCombo_->Text();
    }
    LocateLookupValue();
    // Only a locate for display updates the combo's found flag and searched text. A miss then
    // moves to the first record.
    if (!forDisplay) return;
    ownerCombo_->SetLastSearchFound(lastLocateFound_ || ownerCombo_->SearchValue().empty());
    ownerCombo_->SetSearchedText(ownerCombo_->Text());
    ownerCombo_->SelectSearchIndex(true);
    if (!lastLocateFound_) MoveToFirstRecord();
}

// A combo bound to a lookup or calculated field: the lookup table goes to the record of the data field's key
// values, read through the pairs of data-side and lookup-side names; the last pair decides. A library table that
// is no detail table is synchronised through the field's lookup lines instead.
bool TvxDBLookupList::LocateBoundValue(bool)
{
    TDataSet* dataSet = ownerCombo_->DataSource()->DataSet();
    TField* dataField = dataSet->FindField(ownerCombo_->DataField());
    TvxTable* library = ownerCombo_->LookupTvxTable();
    std::vector<std::string> dataNames, lookupNames;
    if (dataField && dataField->Lookup()) {
        dataNames = SplitNames(dataField->KeyFields());
        lookupNames = SplitNames(dataField->LookupKeyFields());
    } else if (library && !DetailLookupTable()) {
        return SyncBoundTable(library);
    } else {
        std::string linkLine;
        vxFindLookupLink(dataSet, ownerCombo_->DataField(), linkLine);
        const std::vector<std::string> names = SplitNames(linkLine);
        for (size_t i = 0; i + 1 < names.size(); i += 2) {
            dataNames.push_back(names[i]);
            lookupNames.push_back(names[i + 1]);
        }
    }
    // Only the last pair is searched. Example: key fields "CustNo;Region" and lookup keys "ID;REG"
    // give 2 pairs, so the data set's Region value is sought in REG.
    const size_t pairs = std::min(dataNames.size(), lookupNames.size());
    if (pairs == 0) return false;
    TField* keyField = dataSet->FindField(dataNames[pairs - 1]);
    if (!keyField) return false;
    return SearchBoundPair(keyField->AsString(), lookupNames[pairs - 1]);
}

bool TvxDBLookupList::SearchBoundPair(const std::string& value, const std::string& fieldName)
{
    TvxTable* library = ownerCombo_->LookupTvxTable();
    // Without a library table, the combo scans. A library table without a master switches to the
    // search index first.
    if (!library) return ownerCombo_->SequentialSearch(value, fieldName, false, false);
    if (!library->MasterSource()) ownerCombo_->SelectSearchIndex(false);
    return ownerCombo_->SearchTvxTable(value, fieldName, false);
}

// The lookup table searches an exact range meanwhile.
bool TvxDBLookupList::SyncBoundTable(TvxTable* table)
{
    std::string firstLinkField;
    // Reset on both the normal and the exception path.
    table->UseExactRange = true;
    try {
        const bool found =
            vxSyncLookupTable(ownerCombo_->DataSource()->DataSet(), table, ownerCombo_->DataField(), firstLinkField);
        table->UseExactRange = false;
        return found;
    } catch (...) {
        table->UseExactRange = false;
        throw;
    }
}

void TvxDBLookupList::LocateLookupValue()
{
    if (!HandleAllocated() || !OwnerVisible() || lookupField_.empty() || !lookupFields_[0]) return;
    TField* dataField = ownerCombo_->FieldLink()->Field();
    // The bound data field's value wins over the list's own value.
    const std::string value = dataField ? dataField->AsString() : LookupValue();
    lastLocateFound_ = SearchLookupTable(value, ownerCombo_->SeqSearchOptions().Contains(ssoCaseSensitive));
}

void TvxDBLookupList::TakeLookupValues()
{
    // Slots without a resolved field are left as they were.
    for (Integer i = 0; i < 3; ++i)
        if (lookupFields_[i]) lookupValues_[i] = lookupFields_[i]->AsString();
}

void TvxDBLookupList::MoveToFirstRecord()
{
    if (TDataSet* table = DataLink()->DataSet()) table->First();
}

void TvxDBLookupList::ShowDataFieldValue()
{
    // Nothing is shown without a field or while loading.
    if (!fieldLink_ || !fieldLink_->Field() || ComponentState().Contains(csLoading)) return;
    SetValue(fieldLink_->Field()->AsString());
}

void TvxDBLookupList::WriteDataField()
{
    if (TField* field = fieldLink_->Field()) field->SetAsString(LookupValue());
}

bool TvxDBLookupList::CanSelectRow()
{
    // An unbound list always selects; a bound one only while its field is being edited.
    return !DataSource() || fieldLink_->Editing();
}

void TvxDBLookupList::SelectCurrentRow()
{
    if (!CanSelectRow() || !displayField_) return;
    // Marks the field modified so the edit posts the new value.
    if (fieldLink_->Editing()) fieldLink_->Modified();
    displayValue_ = displayField_->AsString();
    // The values are taken from the current record before OnClick runs.
    lookupValues_[0] = DisplayIsLookupField() ? displayValue_ : lookupFields_[0]->AsString();
    for (Integer i = 1; i < 3; ++i)
        if (lookupFields_[i]) lookupValues_[i] = lookupFields_[i]->AsString();
    if (OnClick) OnClick(this);
}

// A detail lookup table that followed its master shows the combo's value again.
void TvxDBLookupList::DataChanged()
{
    TvxCustomDBGrid::DataChanged();
    TvxTable* table = DetailLookupTable();
    // Only a browsing detail table outside loading is considered. Changes during a search or a
    // nested update are ignored.
    if (!table || table->State() != dsBrowse || ComponentState().Contains(csLoading)) return;
    if (ownerCombo_->DataField().empty() || table->SearchDepth > 0 || updateNesting_ > 0) return;
    // The raised nesting makes SetValue take the field's text and stops re-entry. Clearing value 1
    // keeps SetValue from skipping an unchanged value.
    TNesting nesting(updateNesting_);
    lookupValues_[0].clear();
    ownerCombo_->DataChange();
}

// ---- columns

void TvxDBLookupList::DefineFieldMap()
{
    ResolveFields(false);
    // Without lookup field 1, no column is mapped.
    if (!lookupFields_[0]) return;
    TvxCustomDBGrid::DefineFieldMap();
    // A TFields grid with no fields still shows lookup field 1.
    if (UseTFields() && GetFieldCount() == 0) DataLink()->AddMapping(lookupFields_[0]->FieldName());
}

// The last column fills the grid when it is the only one or the others leave more than 15 pixels. The scroll bars
// follow the final widths only: the last column's own width may overflow the grid for a moment.
void TvxDBLookupList::SetColumnAttributes()
{
    WithScrollBarsHeld([this] {
        TvxCustomDBGrid::SetColumnAttributes();
        const Integer columns = ColCount();
        if (columns <= 0) return;
        const Integer lineWidth = options_.Contains(loColLines) ? GridLineWidth() : 0;
        Integer others = 0;
        for (Integer col = 0; col < columns - 1; ++col) others += ColWidths(col) + lineWidth;
        // The last column's own line stays inside the grid too. Its filled width is the list's, not its field's.
        if (columns == 1 || others < ClientWidth() - 15) {
            // Writing widths back is switched off for the fill and restored afterwards.
            const bool writeBack = WriteBackWidths();
            SetWriteBackWidths(false);
            SetColWidths(columns - 1, ClientWidth() - others - lineWidth);
            SetWriteBackWidths(writeBack);
        }
    });
}

// ---- highlighting and painting

bool TvxDBLookupList::HighlightCell(Integer, Integer dataRow, TGridDrawState, const std::string&)
{
    if (!DataLink()->Active() || !lookupFields_[0]) return false;
    // While selecting by mouse or key, the highlight follows the current row. Otherwise it marks
    // the rows whose lookup values match.
    if ((GridState() == gsSelecting || inKeyDown_) && CanSelectRow()) {
        const bool current = dataRow + titleOffset_ == Row();
        if (current) selectedRow_ = dataRow;
        return current;
    }
    const bool matches = RowMatchesValue(dataRow);
    if (matches) selectedRow_ = dataRow;
    return matches;
}

bool TvxDBLookupList::RowMatchesValue(Integer dataRow)
{
    // The active record is restored on every return.
    struct TRestoreActive {
        TvxGridDataLink* link;
        const Integer active;
        ~TRestoreActive() { link->SetActiveRecord(active); }
    } restore{DataLink(), DataLink()->ActiveRecord()};
    DataLink()->SetActiveRecord(dataRow);
    // Fields 2 and 3 are compared only when resolved.
    if (lookupFields_[0]->AsString() != LookupValue()) return false;
    if (lookupFields_[1] && lookupFields_[1]->AsString() != LookupValue2()) return false;
    return !lookupFields_[2] || lookupFields_[2]->AsString() == LookupValue3();
}

void TvxDBLookupList::Paint()
{
    TvxCustomDBGrid::Paint();
    // The focus rectangle marks the selected row only while focused. A row off screen gives an
    // empty rectangle and is skipped.
    if (!Focused() || selectedRow_ < 0) return;
    const Integer row = selectedRow_ + titleOffset_;
    const TRect rect = BoxRect(0, row, ColCount() - 1, row);
    if (rect.bottom > rect.top) Canvas()->DrawFocusRect(rect);
}

void TvxDBLookupList::DrawCell(Integer col, Integer row, TRect rect, TGridDrawState state)
{
    TvxCustomDBGrid::DrawCell(col, row, rect, state);
    DrawCellLines(rect, col, state, row);
}

void TvxDBLookupList::InvalidateSelectedRow()
{
    if (selectedRow_ >= 0) InvalidateRow(selectedRow_ + titleOffset_);
}

// ---- following the lookup table

void TvxDBLookupList::Scroll(Integer distance)
{
    if (!Visible()) return;
    if (selectedRow_ >= 0) {
        // The selection moves with the data. Example: row 2 scrolled by 3 becomes -1, so nothing
        // is selected.
        selectedRow_ -= distance;
        if (selectedRow_ < 0 || selectedRow_ >= VisibleRowCount()) selectedRow_ = -1;
    }
    TvxCustomDBGrid::Scroll(distance);
}

// A closed lookup table frees its fields: the list lets go of them.
void TvxDBLookupList::LinkActive(bool value)
{
    // Fields are forgotten before the base class reacts to the closed table.
    if (!DataLink()->Active()) ForgetFields();
    TvxCustomDBGrid::LinkActive(value);
    if (!DataLink()->Active()) return;
    // The empty value first makes any non-empty field value a change that SetValue does not skip.
    SetValue("");
    ShowDataFieldValue();
}

// ---- keys

bool TvxDBLookupList::CanGridAcceptKey(Word key, TShiftState)
{
    if (key == VK_INSERT) return false;
    // Keys outside the paging and arrow range pass through untouched. These keys put the field
    // link into edit and mark the combo modified.
    if (key < VK_PRIOR || key > VK_DOWN) return true;
    fieldLink_->Edit();
    if (ownerCombo_) ownerCombo_->SetModified(true);
    const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
    // Arrows are refused when no row may be selected.
    if (arrow && !CanSelectRow()) return false;
    if (!lookupSource_ || !DataLink()->Active()) return true;
    // A selected row off the active record is made current before the key moves from it.
    if (selectedRow_ >= 0) {
        if (selectedRow_ != DataLink()->ActiveRecord()) {
            SetRow(titleOffset_ + selectedRow_);
            DataLink()->SetActiveRecord(selectedRow_);
        }
        return true;
    }
    // Otherwise a previous successful locate is repeated.
    if (lastLocateFound_) {
        LocateCurrentValue(true);
        return true;
    }
    // With nothing located, the first row is selected, OnKeyDown sees a zero key, and the key
    // itself is refused.
    MoveToFirstRecord();
    SetRow(titleOffset_);
    if (OnKeyDown) {
        Word none = 0;
        OnKeyDown(this, none, {});
    }
    InvalidateRow(titleOffset_);
    SelectCurrentRow();
    return false;
}

void TvxDBLookupList::KeyDown(Word& key, TShiftState shift)
{
    // The key is kept because the base handler may change it.
    const Word pressed = key;
    {
        // inKeyDown_ makes HighlightCell follow the current row during the move.
        TFlagRaised inKeyDown(inKeyDown_);
        TvxCustomDBGrid::KeyDown(key, shift);
    }
    const bool moves = pressed == VK_PRIOR || pressed == VK_NEXT || pressed == VK_END || pressed == VK_HOME ||
                       pressed == VK_UP || pressed == VK_DOWN;
    // Paging and vertical moves select the new row; left and right do not.
    if (moves && CanSelectRow()) {
        Invalidate();
        SelectCurrentRow();
    }
}

void TvxDBLookupList::KeyPress(char& key)
{
    TvxCustomDBGrid::KeyPress(key);
    // Escape undoes the field's change and is swallowed. Printable characters put the lookup link
    // into edit.
    if (key == 27) {
        fieldLink_->Reset();
        key = 0;
    } else if (static_cast<unsigned char>(key) >= 32) {
        DataLink()->Edit();
    }
}

// ---- mouse

bool TvxDBLookupList::PressOnDataRow(Integer row) const
{
    // Example: with titles (offset 1) and 5 records, only grid rows 1 to 5 qualify.
    return row >= titleOffset_ && row - titleOffset_ < DataLink()->RecordCount();
}

void TvxDBLookupList::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // If focusing did not make the list the form's active control, the capture is released and the
    // press ignored.
    if (!ComponentState().Contains(csDesigning) && CanFocus() && TabStop()) {
        SetFocus();
        const TCustomForm* form = GetParentForm(this);
        if (!form || form->ActiveControl() != this) {
            ReleaseCapture();
            return;
        }
    }
    if (shift.Contains(ssDouble)) {
        DblClick();
        return;
    }
    const Integer row = MouseCoord(x, y).Y;
    // A left press on a data row starts selecting. The old and new rows are repainted and the
    // active record follows the row.
    if (button == mbLeft && lookupSource_ && displayField_ && PressOnDataRow(row)) {
        fieldLink_->Edit();
        BeginSelecting();
        const Integer oldRow = selectedRow_ + titleOffset_;
        if (oldRow != row) {
            InvalidateSelectedRow();
            InvalidateRow(row);
        }
        SetRow(row);
        DataLink()->SetActiveRecord(row - titleOffset_);
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TvxDBLookupList::MouseMove(TShiftState shift, Integer x, Integer y)
{
    // While selecting, only moves over data rows reach the base grid, and the active record
    // follows them.
    if (GridState() == gsSelecting) {
        const Integer row = MouseCoord(x, y).Y;
        if (PressOnDataRow(row)) {
            TCustomGrid::MouseMove(shift, x, y);
            DataLink()->SetActiveRecord(Row() - titleOffset_);
        }
        return;
    }
    TvxCustomDBGrid::MouseMove(shift, x, y);
}

void TvxDBLookupList::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    const bool selecting = GridState() == gsSelecting;
    TvxCustomDBGrid::MouseUp(button, shift, x, y);
    if (!selecting) return;
    // Releasing a selecting press takes the row under it.
    DataLink()->SetActiveRecord(Row() - titleOffset_);
    SelectCurrentRow();
}

// ---- messages

void TvxDBLookupList::VerticalScroll(TMessage& message)
{
    const Word code = LOWORD(message.WParam);
    TvxGridDataLink* link = DataLink();
    // Example: active record 3 moves by -4, one record above the top of the buffer.
    if (code == SB_LINEUP) {
        link->MoveBy(-(link->ActiveRecord() + 1));
    } else if (code == SB_LINEDOWN) {
        // Example: 8 records with active 2 move by +6, one past the last buffered record.
        link->MoveBy(link->RecordCount() - link->ActiveRecord());
    } else {
        TvxCustomDBGrid::Dispatch(message);
        // After a thumb drag the old selected row no longer matches, so it is dropped.
        if (code == SB_THUMBPOSITION) selectedRow_ = -1;
    }
}

void TvxDBLookupList::Exit(TMessage& message)
{
    try {
        // A record that fails to update keeps the focus in the list and the exit is not processed.
        fieldLink_->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    TvxCustomDBGrid::Dispatch(message);
    InvalidateSelectedRow();
}

void TvxDBLookupList::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_VSCROLL:
        // Scroll messages from a scroll-bar control, or for a hidden or inactive list, take the
        // default path.
        if (message.LParam != 0 || !Visible() || !DataLink()->Active()) break;
        VerticalScroll(message);
        return;
    case WM_SIZE:
        // Resizes are dropped while destroying, and while hidden unless sizing_ is raised, as
        // DropDown does.
        if (ComponentState().Contains(csDestroying) || (!Visible() && !sizing_)) return;
        TvxCustomDBGrid::Dispatch(message);
        // Column widths are recomputed for the new size.
        SetColumnAttributes();
        return;
    case CM_ENTER:
        TvxCustomDBGrid::Dispatch(message);
        InvalidateSelectedRow();
        return;
    case CM_EXIT:
        Exit(message);
        return;
    default:
        break;
    }
    TvxCustomDBGrid::Dispatch(message);
}

// ---- TvxPopupGrid

TvxPopupGrid::TvxPopupGrid(TvxDBCustomLookupCombo* owner) : TvxDBLookupList(owner)
{
    // The grid belongs to its combo, stays invisible at design time and takes no tab stop.
    SetOwnerCombo(owner);
    TControlStyle style = ControlStyle();
    style.Include(csNoDesignVisible);
    style.Include(csReplicatable);
    SetControlStyle(style);
    SetTabStop(false);
    // The focus stays in the combo: scroll-bar input must not make the hidden list the form's active control.
    SetFocusOnMouse(false);
}

void TvxPopupGrid::CreateParams(TCreateParams& params)
{
    TvxDBLookupList::CreateParams(params);
    params.Style |= WS_BORDER;
    // The extended style is replaced by the tool-window style, which a popup keeps off the
    // taskbar.
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.ClassStyle |= CS_SAVEBITS;
}

void TvxPopupGrid::CreateWnd()
{
    TvxDBLookupList::CreateWnd();
    // Outside the designer, the window is detached from its parent and floats over the screen.
    if (!ComponentState().Contains(csDesigning)) ::SetParent(Handle(), nullptr);
    ::DefWindowProcA(Handle(), WM_SETFOCUS, 0, 0);
    // The combo refreshes its value once the grid's window exists.
    if (OwnerCombo()) OwnerCombo()->DataChange();
}

void TvxPopupGrid::LinkActive(bool value)
{
    if (!DataLink()->Active()) ForgetFields();
    // A grid without a parent does nothing more.
    if (!Parent()) return;
    TvxDBLookupList::LinkActive(value);
    if (!DataLink()->Active()) return;
    // Lookup field 1 is resolved again, with the check, when the base class left it null.
    if (!LookupFields(1)) ResolveFields(true);
    SetValue("");
    if (OwnerCombo()) OwnerCombo()->DataChange();
}

bool TvxPopupGrid::CanSelectRow()
{
    TvxDBCustomLookupCombo* combo = OwnerCombo();
    if (!combo) return TvxDBLookupList::CanSelectRow();
    TFieldDataLink* link = combo->FieldLink();
    // An unbound combo or an editing link may select. A plain bound combo may not. A lookup-bound
    // one may while its source is editing, inserting or auto-editing.
    if (!link->DataSource() || link->Editing()) return true;
    if (!combo->IsLookupFieldBound()) return false;
    TDataSource* source = link->DataSource();
    return source->State() == dsEdit || source->State() == dsInsert || source->AutoEdit();
}

void TvxPopupGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // The combo starts editing before the press selects a row.
    if (OwnerCombo()) OwnerCombo()->BeginEdit();
    TvxDBLookupList::MouseDown(button, shift, x, y);
}

void TvxPopupGrid::Dispatch(TMessage& message)
{
    if (message.Msg != WM_LBUTTONUP) {
        TvxDBLookupList::Dispatch(message);
        return;
    }
    // The release finishes the selection first. The combo then closes as modified.
    TvxDBLookupList::Dispatch(message);
    if (OwnerCombo()) OwnerCombo()->CloseUp(true);
}
