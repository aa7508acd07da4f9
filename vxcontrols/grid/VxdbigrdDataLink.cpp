// The grid core's data link: the field map from grid columns to the dataset's fields, the pending cell edit, the
// dataset's events passed on to the grid, and the items of a Selected line.
#include "vxcontrols/grid/Vxdbigrd.h"

#include "db/DataSource.h"
#include "rtl/FlagRaised.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/grid/VxdbigrdInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"

using vxgrid::SelectedParts;

namespace {

// Message of the exception AddMapping throws once the map already holds MaxMapSize entries.
constexpr const char* TooManyColumns = "Grid requested to display more than 256 columns";

// Only these two states mean the record can hold unposted changes, so they decide whether Reset
// asks the user and whether field changes reach the grid.
bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert; }

}  // namespace

// Leaves value untouched when item is outside 0..3 or the field has no Selected line; a missing
// part reads as empty, and an empty item 3 becomes "F", so a line of three parts asked for item 3
// gives "F".
void vxGetSelectedItem(TStrings* lines, const std::string& fieldName, Integer item, std::string& value)
{
    Integer index = 0;
    if (item < 0 || item > 3 || !vxFindSelectedLine(lines, fieldName, index)) return;
    const std::vector<std::string> parts = SelectedParts(lines->Strings(index));
    value = item < Integer(parts.size()) ? parts[size_t(item)] : std::string();
    if (item == 3 && value.empty()) value = "F";
}

// ---- TvxGridDataLink

TvxGridDataLink::TvxGridDataLink(TvxCustomDBGrid* grid) : grid_(grid) {}

TvxGridDataLink::~TvxGridDataLink()
{
    // Releases the map's storage as well as the count.
    ClearMapping();
}

// Returns false without touching the map when there is no dataset or no field of that name; the
// full check comes first, so a 257th column throws even if its name is unknown.
bool TvxGridDataLink::AddMapping(const std::string& fieldName)
{
    if (fieldCount_ >= MaxMapSize) throw EInvalidGridOperation(TooManyColumns);
    TDataSet* dataSet = DataSet();
    TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (!field) return false;
    // Storage starts at 8 slots and doubles when full (8, 16, 32 ...), capped at MaxMapSize; the
    // size < fieldCount_ test also catches a doubling that overflows.
    if (fieldMap_.empty()) {
        fieldMap_.resize(8);
    } else if (FieldMapSize() == fieldCount_) {
        Integer size = 2 * FieldMapSize();
        if (size > MaxMapSize || size < fieldCount_) size = MaxMapSize;
        fieldMap_.resize(size_t(size));
    }
    // Stores the field's position, not the pointer, so GetMappedField can check it against the
    // dataset's current field count.
    fieldMap_[size_t(fieldCount_++)] = field->Index();
    return true;
}

void TvxGridDataLink::ClearMapping()
{
    fieldMap_.clear();
    fieldMap_.shrink_to_fit();
    fieldCount_ = 0;
}

TField* TvxGridDataLink::GetMappedField(Integer index) const
{
    TDataSet* dataSet = DataSet();
    if (index < 0 || index >= fieldCount_ || !dataSet) return nullptr;
    const Integer fieldIndex = fieldMap_[size_t(index)];
    return fieldIndex < dataSet->Fields()->Count() ? dataSet->Fields()->Fields(fieldIndex) : nullptr;
}

bool TvxGridDataLink::GetDefaultFields() const
{
    TDataSet* dataSet = DataSet();
    return !dataSet || dataSet->DefaultFields();
}

// A pending grid edit is dropped by reloading the record, leaving the dataset alone; otherwise
// unposted dataset changes are cancelled only after the user answers Yes, and an unmodified record
// is cancelled silently.
void TvxGridDataLink::Reset()
{
    if (modified_) {
        RecordChanged(nullptr);
        return;
    }
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    if (IsEditState(dataSet->State()) && dataSet->Modified()) {
        const std::string question = vxIntl()->UserMessages()->vxDBGridDiscardChanges;
        if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes) dataSet->Cancel();
        return;
    }
    dataSet->Cancel();
}

void TvxGridDataLink::UpdateData()
{
    // The flag stays raised while UpdateFieldText writes the cell, so the RecordChanged this
    // causes for that field does not reload the grid and clear modified_ mid-write.
    TFlagRaised updating(inUpdateData_);
    if (modified_) grid_->UpdateFieldText();
    modified_ = false;
}

void TvxGridDataLink::ActiveChanged()
{
    grid_->LinkActive(Active());
}

void TvxGridDataLink::DataSetChanged()
{
    grid_->DataChanged();
    // Any dataset change discards the grid's pending edit flag after the grid refreshes.
    modified_ = false;
}

void TvxGridDataLink::DataSetScrolled(Integer distance)
{
    grid_->Scroll(distance);
}

void TvxGridDataLink::EditingChanged()
{
    grid_->InvalidateIndicator();
    // Entering edit or insert marks the footer dirty; leaving those states does not.
    if (DataSource() && IsEditState(DataSource()->State())) grid_->footerDirty_ = true;
}

void TvxGridDataLink::LayoutChanged()
{
    grid_->LayoutChanged();
}

void TvxGridDataLink::RecordChanged(TField* field)
{
    // A whole-record change (null field), or a field change from outside UpdateData, refreshes the
    // grid and drops its pending edit; the field the grid itself writes is skipped.
    if (!field || !inUpdateData_) {
        grid_->RecordChanged(field);
        modified_ = false;
    }
    // Field changes in edit or insert state reach the grid even during UpdateData.
    if (field && DataSet() && IsEditState(DataSet()->State())) grid_->FieldChanged(field);
}
