// The published data grid: its settings, the controls embedded in its cells, its keys and mouse, multi-selection,
// memo and rich-text cells, and the memo dialog component.
#include "vxcontrols/datagrid/Vxdbgrid.h"

#include <algorithm>
#include <cstring>

#include "classes/ClassRegistry.h"
#include "db/BinaryFields.h"
#include "db/DataLinks.h"
#include "db/DateTimeFields.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vxcontrols/datagrid/Vxmemo.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxlookup.h"
#include "vxdata/Vxstr.h"
#include "vxdata/vxDataSource.h"

namespace {

// Evaluated once at static initialisation, so both component classes are registered before any
// form is streamed in.
const bool registered = (RegisterClasses<TvxDBGrid, TvxMemoDialog>(), true);

constexpr const char* InvalidFixedCols = "Invalid value for FixedCols";
constexpr const char* IncompatibleDataSet = "vxGrid must use an Plenvia compatible TDataSet.";
constexpr const char* MemoCellCaption = "(Memo)";

// Sets a flag for the length of a scope.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

// Compares all four edges; two rects are treated as the same only if every edge matches.
bool SameRect(const TRect& a, const TRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TvxDBGrid::TvxDBGrid(TComponent* owner) : TvxCustomDBGrid(owner) {}

TvxDBGrid::~TvxDBGrid() = default;

void TvxDBGrid::Publish(TPublisher<TvxDBGrid>& p)
{
    p.Property("DataSource", &TvxDBGrid::DataSource, &TvxDBGrid::SetDataSource);
    p.Property("FixedCols", &TvxDBGrid::FixedCols, &TvxDBGrid::SetFixedCols).Stored(true);
    p.Property("MemoAttributes", &TvxDBGrid::MemoAttributes, &TvxDBGrid::SetMemoAttributes)
        .Default(TvxMemoAttributes{mSizeable, mWordWrap});
    p.Property("EditControlOptions", &TvxDBGrid::EditControlOptions, &TvxDBGrid::SetEditControlOptions)
        .Default(TvxEditControlOptions{ecoSearchOwnerForm});
    p.Property("TitleColor", &TvxDBGrid::TitleColor, &TvxDBGrid::SetTitleColor)
        .Idents(ColorIdentToInt, ColorIntToIdent)
        .Stored(true);
    p.Property("Selected", &TvxDBGrid::Selected, &TvxDBGrid::SetSelected);
    p.Property("ControlType", &TvxDBGrid::ControlType, &TvxDBGrid::SetControlType);
    p.Property("ControlInfoInDataset", &TvxDBGrid::ControlInfoInDataset, &TvxDBGrid::SetControlInfoInDataset)
        .Default(true);
    p.Property("UseTFields", &TvxDBGrid::UseTFields, &TvxDBGrid::SetUseTFields).Default(true);
    p.Property("Options", &TvxDBGrid::Options, &TvxDBGrid::SetOptions).Default(vxDefaultGridOptions);
    p.Property("KeyOptions", &TvxDBGrid::KeyOptions, &TvxDBGrid::SetKeyOptions)
        .Default(TvxDBGridKeyOptions{dgAllowDelete, dgAllowInsert});
    p.Property("MultiSelectOptions", &TvxDBGrid::MultiSelectOptions, &TvxDBGrid::SetMultiSelectOptions)
        .Default(TvxMultiSelectOptions{});
    p.Property("ReadOnly", &TvxDBGrid::ReadOnly, &TvxDBGrid::SetReadOnly).Default(false);
    p.Property("EditCalculated", &TvxDBGrid::EditCalculated, &TvxDBGrid::SetEditCalculated).Default(false);
    p.Property("DefaultDrawing", &TvxDBGrid::DefaultDrawing, &TvxDBGrid::SetDefaultDrawing).Default(true);
    p.Property("RowHeightPercent", &TvxDBGrid::RowHeightPercent, &TvxDBGrid::SetRowHeightPercent).Default(100);
    p.Property("TitleAlignment", &TvxDBGrid::TitleAlignment, &TvxDBGrid::SetTitleAlignment).Default(taLeftJustify);
    p.Property("TitleFont", &TvxDBGrid::TitleFont, &TvxDBGrid::SetTitleFont);
    p.Property("TitleLines", &TvxDBGrid::TitleLines, &TvxDBGrid::SetTitleLines).Default(1);
    p.Property("TitleButtons", &TvxDBGrid::TitleButtons, &TvxDBGrid::SetTitleButtons).Default(false);
    p.Property("IndicatorColor", &TvxDBGrid::IndicatorColor, &TvxDBGrid::SetIndicatorColor).Default(icBlack);
    p.Property("IndicatorButton", &TvxDBGrid::IndicatorButton, &TvxDBGrid::SetIndicatorButton).Stored(false);
    p.Property("ShowHorzScrollBar", &TvxDBGrid::ShowHorzScrollBar, &TvxDBGrid::SetShowHorzScrollBar).Default(true);
    p.Property("ShowVertScrollBar", &TvxDBGrid::ShowVertScrollBar, &TvxDBGrid::SetShowVertScrollBar).Default(true);
    p.Property("ImageList", &TvxDBGrid::ImageList, &TvxDBGrid::SetImageList);
    p.Property("TitleImageList", &TvxDBGrid::TitleImageList, &TvxDBGrid::SetTitleImageList);
    p.Property("FooterColor", &TvxDBGrid::FooterColor, &TvxDBGrid::SetFooterColor)
        .Idents(ColorIdentToInt, ColorIntToIdent)
        .Default(clBtnFace);
    p.Property("FooterCellColor", &TvxDBGrid::FooterCellColor, &TvxDBGrid::SetFooterCellColor)
        .Idents(ColorIdentToInt, ColorIntToIdent)
        .Default(clBtnFace);
    p.Property("FooterHeight", &TvxDBGrid::FooterHeight, &TvxDBGrid::SetFooterHeight).Default(0);
    p.Property("DragVertOffset", &TvxDBGrid::DragVertOffset, &TvxDBGrid::SetDragVertOffset).Default(15);
    p.Property("BorderStyle", &TvxDBGrid::BorderStyle, &TvxDBGrid::SetBorderStyle).Default(bsSingle);
    p.Property("OnCalcCellColors", &TvxDBGrid::OnCalcCellColors);
    p.Property("OnCalcTitleAttributes", &TvxDBGrid::OnCalcTitleAttributes);
    p.Property("OnCalcTitleImage", &TvxDBGrid::OnCalcTitleImage);
    p.Property("OnCheckValue", &TvxDBGrid::OnCheckValue);
    p.Property("OnColEnter", &TvxDBGrid::OnColEnter);
    p.Property("OnColExit", &TvxDBGrid::OnColExit);
    p.Property("OnColumnMoved", &TvxDBGrid::OnColumnMoved);
    p.Property("OnColWidthChanged", &TvxDBGrid::OnColWidthChanged);
    p.Property("OnDrawDataCell", &TvxDBGrid::OnDrawDataCell);
    p.Property("OnDrawFooterCell", &TvxDBGrid::OnDrawFooterCell);
    p.Property("OnDrawTitleCell", &TvxDBGrid::OnDrawTitleCell);
    p.Property("OnFieldChanged", &TvxDBGrid::OnFieldChanged);
    p.Property("OnLeftColChanged", &TvxDBGrid::OnLeftColChanged);
    p.Property("OnRowChanged", &TvxDBGrid::OnRowChanged);
    p.Property("OnCellChanged", &TvxDBGrid::OnCellChanged);
    p.Property("OnTitleButtonClick", &TvxDBGrid::OnTitleButtonClick);
    p.Property("OnTopRowChanged", &TvxDBGrid::OnTopRowChanged);
    p.Property("OnUpdateFooter", &TvxDBGrid::OnUpdateFooter);
    p.Property("OnMemoOpen", &TvxDBGrid::OnMemoOpen);
    p.Property("OnMemoClose", &TvxDBGrid::OnMemoClose);
    p.Property("OnMultiSelectRecord", &TvxDBGrid::OnMultiSelectRecord);
    p.Property("OnCreateDateTimePicker", &TvxDBGrid::OnCreateDateTimePicker);
}

TvxDataSource* TvxDBGrid::DataSource() const
{
    return dynamic_cast<TvxDataSource*>(TvxCustomDBGrid::DataSource());
}

void TvxDBGrid::SetDataSource(TvxDataSource* value)
{
    TvxCustomDBGrid::SetDataSource(value);
}

// A negative value is refused, and so is any value that would leave no scrolling column once the
// link is active. For example, with an indicator offset of 1 and 5 columns, 3 is the largest
// accepted value, since 1 + 4 >= 5. A refused value shows a warning and keeps the old setting.
void TvxDBGrid::SetFixedCols(Integer value)
{
    if (value < 0 || (DataLink()->Active() && IndicatorOffset() + value >= ColCount())) {
        MessageDlg(InvalidFixedCols, mtWarning, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    fixedCols_ = value;
    LayoutChanged();
}

void TvxDBGrid::SetTitleColor(TColor value)
{
    if (value == titleColor_) return;
    titleColor_ = value;
    LayoutChanged();
}

// With UseTFields off, the Selected lines are not written to the fields; the layout is rebuilt
// from them instead.
void TvxDBGrid::ApplySelected()
{
    if (!UseTFields()) {
        LayoutChanged();
        return;
    }
    if (TDataSet* dataSet = DataLink()->DataSet()) vxApplySelected(dataSet, Selected());
}

// The platform grid's fixed columns are the indicator and the fixed data columns, once a dataset is open.
void TvxDBGrid::ApplyFixedCols()
{
    // The platform count is left untouched while it already matches, while no dataset is open, and
    // when it would cover every column, which the platform grid would not accept.
    const Integer fixed = IndicatorOffset() + fixedCols_;
    TDataSet* dataSet = DataLink()->DataSet();
    if (fixed == TCustomGrid::FixedCols() || !dataSet || !dataSet->Active() || fixed >= ColCount()) return;
    TCustomGrid::SetFixedCols(fixed);
    for (Integer col = 0; col <= fixed; ++col) SetTabStops(col, false);
}

TColor TvxDBGrid::GetFixedCellColor(Integer col)
{
    return col <= fixedCols_ ? titleColor_ : Color();
}

void TvxDBGrid::SetMemoAttributes(TvxMemoAttributes value)
{
    memoAttributes_ = value;
    ApplySettings();
}

// ---- settings

void TvxDBGrid::LinkActive(bool value)
{
    // activating_ stays set for the whole call, including the inherited activation and
    // ApplySettings.
    TFlagScope scope(activating_);
    // The picker is unbound from its field before the link changes, so it never keeps a field of a
    // dataset that is closing or switching.
    if (dateTimePicker_) dateTimePicker_->SetDataField("");
    TvxCustomDBGrid::LinkActive(value);
    if (value) ApplySettings();
}

void TvxDBGrid::ApplySettings()
{
    TDataSet* dataSet = DataLink()->DataSet();
    // applyingSettings_ stops re-entry while ApplySelected runs; with no dataset there is nothing
    // to apply.
    if (applyingSettings_ || !dataSet) return;
    if (!vxIsCompatibleDataSet(dataSet)) {
        // An incompatible dataset is detached by clearing the data source after the message, so
        // the grid shows nothing from it.
        MessageDlg(IncompatibleDataSet, mtInformation, TMsgDlgButtons{mbOK}, 0);
        TvxCustomDBGrid::SetDataSource(nullptr);
        return;
    }
    AttachControls();
    // The embedded control is forgotten here; PlaceEmbeddedControl picks it again on the next
    // paint of the current cell.
    embeddedControl_ = nullptr;
    if (ControlInfoInDataset()) {
        vxPruneFieldSettings(dataSet, vxGetLookupFields(dataSet), vxGetLookupLinks(dataSet),
                             vxGetControlTypes(dataSet));
        vxPruneCustomControlTypes(SearchForm(), dataSet);
    }
    // Without Selected lines the grid stays exactly as the link laid it out.
    if (Selected()->Count() > 0 && !AnyFieldCalculated()) {
        TFlagScope scope(applyingSettings_);
        // Controls are disabled so the field changes made by ApplySelected reach the display once.
        // EnableControls runs on both the normal and the exception path, keeping the disable count
        // balanced.
        dataSet->DisableControls();
        try {
            ApplySelected();
        } catch (...) {
            dataSet->EnableControls();
            throw;
        }
        dataSet->EnableControls();
    }
    settingsApplied_ = true;
}

bool TvxDBGrid::AnyFieldCalculated() const
{
    // Only reached from ApplySettings after the dataset has been checked for null.
    TDataSet* dataSet = DataLink()->DataSet();
    for (Integer i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->Fields()->Fields(i)->Calculated()) return true;
    return false;
}

void TvxDBGrid::SetColumnAttributes()
{
    // The fixed columns are set before the inherited layout, and the calculated tab stops after
    // it, so they override whatever tab stops the inherited call set.
    ApplyFixedCols();
    TvxCustomDBGrid::SetColumnAttributes();
    SetCalculatedTabStops();
}

// Calculated columns are skipped by Tab, except those with a control, the multi-select column and pictures.
void TvxDBGrid::SetCalculatedTabStops()
{
    if (!DataLink()->Active()) return;
    for (Integer dataCol = 0; dataCol < GetFieldCount(); ++dataCol) {
        TField* field = GetFields(dataCol);
        // Non-calculated fields keep the tab stops the inherited layout gave them.
        if (!field || !field->Calculated()) continue;
        const Integer col = dataCol + IndicatorOffset();
        std::string kind, parameters;
        GetControlInfo(field->FieldName(), kind, parameters);
        TCustomEdit* control = nullptr;
        // Row 1 is passed only to reach the column's field; the control lookup itself depends on
        // the field, not on the row.
        if (GetCellControl(col, 1, control) || IsMultiSelectCheckBoxColumn(col) || kind == "Bitmap" ||
            kind == "ImageIndex")
            SetTabStops(col, true);
    }
}

void TvxDBGrid::Loaded()
{
    TvxCustomDBGrid::Loaded();
    loaded_ = true;
    // Controls are attached here when they could not be earlier, because AttachControls does
    // nothing until loaded_ is set.
    if (!controlsAttached_) ReattachControls();
}

void TvxDBGrid::GetControlInfo(const std::string& fieldName, std::string& controlType, std::string& parameters)
{
    TvxCustomDBGrid::GetControlInfo(fieldName, controlType, parameters);
    // With custom controls disabled, a named control kind is reported as no kind, so every caller
    // treats the field as a plain cell.
    if (editControlOptions_.Contains(ecoDisableCustomControls) && vxIsNamedControlType(controlType))
        controlType.clear();
}

bool TvxDBGrid::IsControlCell(Integer col, Integer row)
{
    if (!IsDataCell(col, row)) return false;
    TField* field = GetFields(GetDataCol(col));
    if (!field) return false;
    std::string kind, parameters;
    GetControlInfo(field->FieldName(), kind, parameters);
    // Picture, check box and named-control fields always count as control cells; a date/time field
    // counts only while the picker is enabled.
    if (kind == "Bitmap" || kind == "ImageIndex" || kind == "CheckBox" || vxIsNamedControlType(kind)) return true;
    return !editControlOptions_.Contains(ecoDisableDateTimePicker) && dynamic_cast<TDateTimeField*>(field);
}

bool TvxDBGrid::CanEditShow()
{
    // Memo and control cells never get the in-place editor; they are edited through the dialog or
    // their own control.
    if (!TvxCustomDBGrid::CanEditShow() || IsControlCell(Col(), Row()) || IsMemoCell(Col(), Row())) return false;
    TInplaceEdit* editor = InplaceEditor();
    // With dgAlwaysShowEditor, an unfocused grid does not raise a hidden editor, so the editor
    // appears only once the grid has focus.
    return !(Options().Contains(dgAlwaysShowEditor) && !Focused() && editor && !editor->Visible());
}

void TvxDBGrid::UpdateData()
{
    TvxCustomDBGrid::UpdateData();
    // The shown control gets CM_EXIT after the grid's own data is updated, as if it had lost
    // focus.
    if (EmbeddedControlShown()) embeddedControl_->Perform(CM_EXIT, 0, 0);
}

// ---- embedded controls

TComponent* TvxDBGrid::SearchForm()
{
    // ecoSearchOwnerForm chooses between the owner form and the parent form as the place where
    // named controls are looked up.
    if (editControlOptions_.Contains(ecoSearchOwnerForm)) return vxGetOwnerForm(this);
    return GetParentForm(this);
}

// A name "module.control" is looked up on the dataset's owner (a data module).
TCustomEdit* TvxDBGrid::FindEditControl(const std::string& name)
{
    TComponent* form = SearchForm();
    if (!form) return nullptr;
    const size_t dot = name.find('.');
    // A plain name is searched on the form. With a dot, only the text after the first dot is used:
    // "Module1.Edit1" looks up "Edit1" on the dataset's owner. A trailing dot, no dataset, or an
    // ownerless dataset gives null.
    if (dot == std::string::npos) return dynamic_cast<TCustomEdit*>(form->FindComponent(name));
    const std::string controlName = name.substr(dot + 1);
    TDataSet* dataSet = DataLink()->DataSet();
    if (controlName.empty() || !dataSet || !dataSet->Owner()) return nullptr;
    return dynamic_cast<TCustomEdit*>(dataSet->Owner()->FindComponent(controlName));
}

// The first ControlType line of the field with a named-control kind (or RichEdit) names the control; a line
// without a control name names none.
bool TvxDBGrid::FindNamedControl(TField* field, bool richEdit, TCustomEdit*& control)
{
    TStrings* lines = GetControlTypeList();
    TStringList parts;
    for (Integer i = 0; i < lines->Count(); ++i) {
        vxSplitString(lines->Strings(i), ';', &parts);
        // Lines are "field;kind;control"; lines with fewer than two parts, or for another field,
        // are skipped.
        if (parts.Count() < 2 || parts.Strings(0) != field->FieldName()) continue;
        const bool matches = richEdit ? parts.Strings(1) == "RichEdit" : vxIsNamedControlType(parts.Strings(1));
        if (!matches) continue;
        // The result is true even when the control is null, either because the line has no third
        // part or because the name is not found. Callers must test both the result and the
        // control.
        control = parts.Count() > 2 ? FindEditControl(parts.Strings(2)) : nullptr;
        return true;
    }
    return false;
}

bool TvxDBGrid::GetCellControl(Integer col, Integer row, TCustomEdit*& control)
{
    control = nullptr;
    // Every path clears control first, so a false result never leaves a stale pointer behind.
    if (editControlOptions_.Contains(ecoDisableCustomControls) || !IsDataCell(col, row)) return false;
    TField* field = GetFields(GetDataCol(col));
    if (!field) return false;
    // A line naming a control that is not there leaves the field to the date/time picker.
    if (FindNamedControl(field, false, control) && control) {
        TCustomForm* form = GetParentForm(control);
        // A control that sits on a TvxRecordViewForm is not used as the cell's control.
        return !form || !vxIsClassNamed(form->ClassType(), "TvxRecordViewForm");
    }
    if (dateTimePicker_ && !editControlOptions_.Contains(ecoDisableDateTimePicker) &&
        dynamic_cast<TDateTimeField*>(field)) {
        control = dateTimePicker_;
        return true;
    }
    return false;
}

bool TvxDBGrid::GetRichEditControl(Integer col, Integer row, TCustomEdit*& control)
{
    control = nullptr;
    if (!IsDataCell(col, row)) return false;
    TField* field = GetFields(GetDataCol(col));
    return field && FindNamedControl(field, true, control);
}

void TvxDBGrid::AttachControls()
{
    TDataSet* dataSet = DataLink()->DataSet();
    // Outside design time, controls are attached only once. The call is also skipped while there
    // is no dataset, during streaming, before Loaded, and while custom controls are disabled.
    if ((controlsAttached_ && !ComponentState().Contains(csDesigning)) || !dataSet ||
        ComponentState().Contains(csLoading) || !loaded_ || editControlOptions_.Contains(ecoDisableCustomControls))
        return;
    TStrings* lines = GetControlTypeList();
    TStringList parts;
    for (Integer i = 0; i < lines->Count(); ++i) {
        vxSplitString(lines->Strings(i), ';', &parts);
        // Only lines that name a control, with a named kind or RichEdit, are attached; lines whose
        // control cannot be found are skipped.
        if (parts.Count() < 3) continue;
        if (!vxIsNamedControlType(parts.Strings(1)) && parts.Strings(1) != "RichEdit") continue;
        TCustomEdit* control = FindEditControl(parts.Strings(2));
        if (!control) continue;
        // Each control is hidden and re-parented into the grid, then bound to the grid's data
        // source and to its line's field, and takes the grid's font. It stays hidden until
        // PlaceEmbeddedControl shows it over a cell.
        control->Hide();
        control->SetParent(this);
        vxSetDataSource(control, TvxCustomDBGrid::DataSource());
        vxSetDataField(control, parts.Strings(0));
        FitIntoCell(control);
        control->Font()->Assign(Font());
    }
    controlsAttached_ = true;
}

void TvxDBGrid::ReattachControls()
{
    // Clearing the flag lets AttachControls run again, even outside design time.
    controlsAttached_ = false;
    AttachControls();
    LayoutChanged();
}

void TvxDBGrid::FitIntoCell(TCustomEdit* control)
{
    control->SetCtl3D(false);
    control->SetBorderStyle(bsNone);
}

void TvxDBGrid::PrepareControl(TCustomEdit* control)
{
    // Parent, data source and field are changed only when they differ, so a control already bound
    // to the selected field is not re-bound.
    if (control->Parent() != this) control->SetParent(this);
    TDataSource* source = TvxCustomDBGrid::DataSource();
    if (vxGetDataSource(control) != source) vxSetDataSource(control, source);
    TField* field = GetSelectedField();
    if (field && !vxTextEquals(vxGetDataField(control), field->FieldName())) vxSetDataField(control, field->FieldName());
    FitIntoCell(control);
}

TvxDBDateTimePicker* TvxDBGrid::EnsureDateTimePicker()
{
    if (!dateTimePicker_) {
        // Created on first need and owned by the grid; OnCreateDateTimePicker fires once, at
        // creation only.
        dateTimePicker_ = new TvxDBDateTimePicker(this);
        DoCreateDateTimePicker();
    }
    return dateTimePicker_;
}

void TvxDBGrid::DoCreateDateTimePicker()
{
    if (OnCreateDateTimePicker) OnCreateDateTimePicker(this, dateTimePicker_);
}

void TvxDBGrid::ColEnter()
{
    if (!ComponentState().Contains(csDesigning)) {
        TCustomEdit* control = nullptr;
        // A cell control is prepared only in an editable grid. Otherwise a date/time field gets
        // the lazily created picker, hidden and sized, ready to be shown by the paint.
        if (GetCellControl(Col(), Row(), control) && IsEditable()) {
            PrepareControl(control);
        } else if (!editControlOptions_.Contains(ecoDisableDateTimePicker) &&
                   dynamic_cast<TDateTimeField*>(GetSelectedField())) {
            TvxDBDateTimePicker* picker = EnsureDateTimePicker();
            picker->Hide();
            PrepareControl(picker);
            picker->Perform(WM_SIZE, 0, 0);
        }
    }
    TvxCustomDBGrid::ColEnter();
}

void TvxDBGrid::ColExit()
{
    TvxCustomDBGrid::ColExit();
    if (ComponentState().Contains(csDesigning)) return;
    TCustomForm* form = GetParentForm(this);
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    // The controls are hidden only when focus is on the grid or on its embedded control, not when
    // focus has moved to another control on the form.
    if (active == this || (active && active == embeddedControl_)) HideControls();
}

bool TvxDBGrid::EmbeddedControlShown() const { return embeddedControl_ && embeddedControl_->Visible(); }

void TvxDBGrid::HideControls()
{
    // Only a visible control that is still a child of the grid is hidden.
    if (!EmbeddedControlShown() || embeddedControl_->Parent() != this) return;
    // Focus returns to the grid before the control is hidden, so focus never stays on a hidden
    // window.
    if (embeddedControl_->Focused()) SetFocus();
    embeddedControl_->Hide();
}

void TvxDBGrid::DoExit()
{
    HideControls();
    HideEditor();
    TvxCustomDBGrid::DoExit();
}

void TvxDBGrid::ColumnMoved(Integer fromIndex, Integer toIndex)
{
    HideControls();
    TvxCustomDBGrid::ColumnMoved(fromIndex, toIndex);
}

void TvxDBGrid::Scroll(Integer distance)
{
    // A focused embedded control hands focus back to the grid before the scroll.
    if (Visible() && EmbeddedControlShown() && embeddedControl_->Focused() && CanFocus()) SetFocus();
    TvxCustomDBGrid::Scroll(distance);
}

void TvxDBGrid::TopLeftChanged()
{
    // inTopLeftChanged_ blocks the re-entry that SetTopRow would cause.
    if (inTopLeftChanged_) return;
    TFlagScope scope(inTopLeftChanged_);
    // With dgRowSelect, the top row is pinned to the title offset.
    if (Options().Contains(dgRowSelect) && TopRow() != TitleOffset()) SetTopRow(TitleOffset());
    TvxCustomDBGrid::TopLeftChanged();
    if (!EmbeddedControlShown()) return;
    const TRect cell = CellRect(Col(), Row());
    // An empty cell rect means the current cell has scrolled out of view, so the control is only
    // hidden. A cell that has moved hides the control and repaints, so the next DrawCell places it
    // at the new spot.
    if (IsRectEmpty(&cell)) {
        embeddedControl_->Hide();
    } else if (!SameRect(cell, embeddedControl_->BoundsRect())) {
        HideControls();
        Invalidate();
    }
}

void TvxDBGrid::DrawCell(Integer col, Integer row, TRect rect, TGridDrawState state)
{
    // drawingCell_ stops re-entry from the control Refresh and Update calls made while a cell is
    // drawn.
    if (drawingCell_) return;
    TFlagScope scope(drawingCell_);
    const bool designing = ComponentState().Contains(csDesigning);
    if (PlaceEmbeddedControl(col, row, rect, state)) return;
    // When a shown control already covers exactly this cell, the control repaints itself, and the
    // rect is validated so the grid does not paint over it.
    if (!designing && EmbeddedControlShown() && SameRect(embeddedControl_->BoundsRect(), rect)) {
        embeddedControl_->Refresh();
        embeddedControl_->Update();
        ValidateRect(Handle(), &rect);
        return;
    }
    TvxCustomDBGrid::DrawCell(col, row, rect, state);
}

// The current cell's control is placed over the cell and shown instead of drawing the cell; true when it was.
bool TvxDBGrid::PlaceEmbeddedControl(Integer col, Integer row, const TRect& rect, TGridDrawState state)
{
    // Only the current cell of an editable grid, with custom controls enabled, can host a control.
    if (col != Col() || row != Row() || editControlOptions_.Contains(ecoDisableCustomControls) || !IsEditable())
        return false;
    TCustomEdit* control = nullptr;
    if (!GetCellControl(col, row, control)) return false;
    if (ComponentState().Contains(csDesigning)) return false;
    // embeddedControl_ is set even on the paths below that return false, so EmbeddedControlShown
    // and HideControls track this control from now on.
    embeddedControl_ = control;
    // HighlightCell is asked before the gdSelected test; its answer decides below whether the
    // control may be shown.
    const bool highlight = HighlightCell(GetDataCol(col), GetDataRow(row), state, std::string());
    if (!state.Contains(gdSelected)) return false;
    TCustomForm* form = GetParentForm(this);
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    // A control that already has focus keeps it; only its horizontal edges follow the cell.
    // Returning false lets the grid draw the cell beneath it.
    if (control->Parent() == this && active == control) {
        const TRect bounds = control->BoundsRect();
        if (bounds.left != rect.left || bounds.right != rect.right) control->SetBoundsRect(rect);
        return false;
    }
    // The control is shown only over a highlighted cell, and only while the grid itself is the
    // form's active control.
    if (!highlight || active != this) return false;
    ShowEmbeddedControl(control, rect);
    ValidateRect(Handle(), &rect);
    return true;
}

void TvxDBGrid::ShowEmbeddedControl(TCustomEdit* control, const TRect& rect)
{
    // The text is set before the control is shown, so it never appears with the previous record's
    // text.
    control->SetText(ControlCellText(control));
    if (control->Parent() != this) {
        control->SetParent(this);
        FitIntoCell(control);
    }
    if (!SameRect(control->BoundsRect(), rect)) control->SetBoundsRect(rect);
    // Only with dgAlwaysShowEditor does the control take focus; otherwise it is shown without
    // focus until F2, a search key or typing reaches it.
    const bool focusIt = Options().Contains(dgAlwaysShowEditor);
    if (!control->Visible()) control->Show();
    if (focusIt) {
        control->SetFocus();
        control->Refresh();
    }
    control->Update();
}

// What the control shows for the current record: a lookup combo its field's stored value, others the cell text.
std::string TvxDBGrid::ControlCellText(TCustomEdit* control)
{
    std::string text;
    TField* field = GetSelectedField();
    if (!field) return text;
    // A lookup combo gets the field's stored value, through AsString, rather than the text shown
    // in the cell.
    if (vxIsClassNamed(control->ClassType(), "TvxDBCustomLookupCombo")) return field->AsString();
    GetCellText(GetSelectedIndex(), text);
    return text;
}

// The control stays only while its field is still shown.
void TvxDBGrid::HideStaleEmbeddedControl()
{
    TDataSet* dataSet = DataLink()->DataSet();
    // Nothing is checked while no control is shown or no dataset is open.
    if (!EmbeddedControlShown() || !dataSet || !dataSet->Active()) return;
    const std::string fieldName = vxGetDataField(embeddedControl_);
    bool shown = false;
    // With UseTFields the field's Visible flag decides; otherwise the field must still have a
    // Selected line.
    if (UseTFields()) {
        TField* field = dataSet->FindField(fieldName);
        shown = field && field->Visible();
    } else {
        Integer index = 0;
        shown = vxFindSelectedLine(Selected(), fieldName, index);
    }
    if (!shown) embeddedControl_->Hide();
}

void TvxDBGrid::Paint()
{
    // The row marks are rebuilt before painting, so every row draws with the current
    // multi-selection.
    RefreshSelectedRows();
    if (!ShowVertScrollBar()) HideVertScrollBar();
    HideStaleEmbeddedControl();
    TvxCustomDBGrid::Paint();
    // The editor is raised after the inherited paint, once the cells are drawn.
    ShowAlwaysShownEditor();
}

void TvxDBGrid::HideVertScrollBar()
{
    Integer low = 0, high = 0;
    GetScrollRange(Handle(), SB_VERT, &low, &high);
    // A range of 0 to 0 removes the vertical bar. The range is reset only when it is not already 0
    // to 0, which avoids a needless redraw on every paint.
    if (low != 0 || high != 0) SetScrollRange(Handle(), SB_VERT, 0, 0, TRUE);
}

// With dgAlwaysShowEditor the focused grid's editor is up once the grid is painted, unless the cell has a control.
void TvxDBGrid::ShowAlwaysShownEditor()
{
    // suppressShowEditor_ keeps the editor down while set.
    if (!Options().Contains(dgAlwaysShowEditor) || !Focused() || suppressShowEditor_) return;
    if (IsMemoCell(Col(), Row()) || IsControlCell(Col(), Row())) return;
    ShowEditor();
}

// ---- keys and mouse

void TvxDBGrid::KeyDown(Word& key, TShiftState shift)
{
    // Alt+Down on a shown control moves focus into it and posts Alt+Down to it. The key is zeroed
    // so the grid does not also move a row.
    if (key == VK_DOWN && shift.Contains(ssAlt) && EmbeddedControlShown()) {
        embeddedControl_->SetFocus();
        vxPostKeyWithModifier(embeddedControl_->Handle(), VK_DOWN, VK_MENU);
        key = 0;
    }
    TvxCustomDBGrid::KeyDown(key, shift);
    // A key zeroed by either handler counts as consumed, so no cell action runs for it.
    if (key == 0 || !DataLink()->Active() || !CanGridAcceptKey(key, shift)) return;
    // Cell actions run on memo cells and the multi-select column even when the grid is not
    // editable.
    if (IsMemoCell(Col(), Row()) || IsEditable() || IsMultiSelectCheckBoxColumn(Col())) CellKeyDown(key);
}

void TvxDBGrid::CellKeyDown(Word key)
{
    std::string unchecked, checked;
    TCustomEdit* control = nullptr;
    // The cell kinds are tried in order: check box, embedded control, rich edit, memo. The first
    // match takes the key even when it does nothing with it.
    if (GetCheckBoxValues(Col(), Row(), unchecked, checked)) {
        if (key == VK_SPACE) ToggleCheckBox(Col(), Row());
    } else if (GetCellControl(Col(), Row(), control)) {
        // A hidden control ignores keys; it is first placed by the paint.
        if (!control->Visible()) return;
        if (key == VK_F2) {
            control->SetFocus();
        } else if (vxIsSearchKey(key)) {
            control->SetFocus();
            SendKeyToControl(control, key);
        }
    } else if (GetRichEditControl(Col(), Row(), control)) {
        if (key == VK_F2) SendF2(control);
        InvalidateCell(Col(), Row());
    } else if (IsMemoCell(Col(), Row()) && key == VK_F2) {
        EditMemo();
        InvalidateCell(Col(), Row());
    }
}

// The key arrives as if it were down on the keyboard.
void TvxDBGrid::SendKeyToControl(TCustomEdit* control, Word key)
{
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE pressed[256];
    memcpy(pressed, saved, sizeof pressed);
    // In the keyboard state array, the high bit marks the key as down and the low bit as toggled.
    // The saved state is put back right after the synchronous send, so only the control sees the
    // key as pressed.
    pressed[key] = 0x81;
    SetKeyboardState(pressed);
    // An lParam of 1 is a repeat count of one.
    SendMessageA(control->Handle(), WM_KEYDOWN, key, 1);
    SetKeyboardState(saved);
}

void TvxDBGrid::SendF2(TCustomEdit* control)
{
    if (control) SendMessageA(control->Handle(), WM_KEYDOWN, VK_F2, 0);
}

// The mouse handler runs before Dispatch; it learns here that the press is the second of a double click.
void TvxDBGrid::WndProc(TMessage& message)
{
    if (message.Msg != WM_LBUTTONDBLCLK) {
        TvxCustomDBGrid::WndProc(message);
        return;
    }
    // doubleClicking_ is set while the double-click message runs, so MouseDown, reached through
    // it, can tell the second press from a single one.
    TFlagScope scope(doubleClicking_);
    TvxCustomDBGrid::WndProc(message);
}

void TvxDBGrid::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_CHAR:
        // On memo and control cells, characters never reach the inherited handler, so the in-place
        // editor does not open there.
        if (!IsMemoCell(Col(), Row()) && !IsControlCell(Col(), Row())) break;
        CharToControl(message);
        return;
    case WM_LBUTTONDBLCLK:
        // The inherited handling runs first, so the mouse handling is done before the memo or
        // rich-text editor opens.
        TvxCustomDBGrid::Dispatch(message);
        DoubleClicked();
        return;
    case CM_CTL3DCHANGED:
        // Settings are re-applied only for framed grids.
        if (ControlStyle().Contains(csFramed)) ApplySettings();
        return;
    default:
        break;
    }
    TvxCustomDBGrid::Dispatch(message);
}

// Typing on a cell with a shown control goes to the control; other characters on memo and control cells are dropped.
void TvxDBGrid::CharToControl(TMessage& message)
{
    const auto ch = static_cast<unsigned char>(message.WParam);
    // Control characters other than backspace are dropped, as is any character in a grid that is
    // not editable.
    if (!IsEditable() || (ch != VK_BACK && ch < 32)) return;
    TCustomEdit* control = nullptr;
    if (!GetCellControl(Col(), Row(), control) || !control->Visible()) return;
    control->SetFocus();
    // The character is posted, not sent, so it is handled after the focus change has completed.
    PostMessageA(control->Handle(), WM_CHAR, ch, 0);
}

void TvxDBGrid::DoubleClicked()
{
    TCustomEdit* control = nullptr;
    if (GetRichEditControl(Col(), Row(), control)) SendF2(control);
    else if (IsMemoCell(Col(), Row())) EditMemo();
}

void TvxDBGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // The anchor state is read before the inherited handler runs, so a Shift-click range starts
    // from the anchor as it was before this click.
    const bool anchorWasOn = shiftSelectActive_;
    const TBookmark oldAnchor = anchorBookmark_;
    TvxCustomDBGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    const TGridCoord cell = MouseCoord(x, y);
    if (!IsDataCell(cell.X, cell.Y)) return;
    Update();
    const bool selectColumn = IsMultiSelectCheckBoxColumn(cell.X);
    const bool multiSelect = Options().Contains(dgMultiSelect);
    // Nothing more happens unless the grid is editable, the click is on the multi-select column,
    // or multi-selection is on.
    if (!(IsEditable() || selectColumn || multiSelect)) return;
    if (IsEditable() || selectColumn) ClickCheckBox(cell, shift.Contains(ssDouble) || doubleClicking_);
    TCustomEdit* control = nullptr;
    // Clicking the current cell while its control is still hidden repaints the cell at once, which
    // lets PlaceEmbeddedControl show the control.
    if (GetCellControl(cell.X, cell.Y, control) && !control->Visible() && cell.X == Col() && cell.Y == Row()) {
        InvalidateCell(cell.X, cell.Y);
        Update();
    }
    TDataSet* dataSet = DataLink()->DataSet();
    // A Shift-click selects from the old anchor to the clicked record, but only if the anchor
    // bookmark is still valid in the dataset.
    if (multiSelect && shift.Contains(ssShift) && anchorWasOn && dataSet->BookmarkValid(oldAnchor))
        SelectRange(dataSet->GetBookmark(), oldAnchor);
}

// A double click toggles a check box, or a single click with ecoCheckboxSingleClick.
void TvxDBGrid::ClickCheckBox(TGridCoord cell, bool doubleClick)
{
    const bool singleClick = editControlOptions_.Contains(ecoCheckboxSingleClick);
    // The box toggles only when the kind of click matches the option. Without
    // ecoCheckboxSingleClick, a double click toggles and a single click does nothing; with it, a
    // single click toggles and a double click does nothing.
    if (doubleClick == singleClick) return;
    ToggleCheckBox(cell.X, cell.Y);
    Update();
}

void TvxDBGrid::ToggleCheckBox(Integer col, Integer row)
{
    std::string unchecked, checked;
    // Cells that are not check boxes are left alone; read-only fields and read-only columns never
    // toggle.
    if (!GetCheckBoxValues(col, row, unchecked, checked)) return;
    const Integer dataCol = GetDataCol(col);
    TField* field = GetFields(dataCol);
    if (field->ReadOnly() || ColumnByIndex(dataCol)->IsReadOnly()) return;
    // A calculated field named "selected", in any case, toggles the record's membership in the
    // multi-selection instead of writing a value.
    if (field->Calculated() && LowerCase(field->FieldName()) == "selected") {
        if (IsCurrentRecordSelected()) UnselectRecord();
        else SelectRecord();
        return;
    }
    // A stored field changes only in an editable grid, whatever its name.
    TDataSource* source = TvxCustomDBGrid::DataSource();
    // The record is put into edit state only when the source auto-edits or is already editing or
    // inserting.
    if (!IsEditable() || !(source->AutoEdit() || source->State() == dsEdit || source->State() == dsInsert)) return;
    DataLink()->Edit();
    std::string text;
    GetCellText(dataCol, text);
    // Compared as the cell draws its box: without regard to case.
    SetFieldText(dataCol, vxTextEquals(text, checked) ? unchecked : checked);
    InvalidateCell(col, row);
}

void TvxDBGrid::SetFieldText(Integer dataCol, const std::string& text)
{
    if (!DataLink()->Active()) return;
    if (TField* field = GetFields(dataCol)) field->SetEditText(text);
}

// ---- multi-selection

namespace {

// The dataset's bookmark comparison: equal records (0) and equal keys (2) are the same record.
bool SameRecord(TDataSet* dataSet, const TBookmark& a, const TBookmark& b)
{
    const Integer order = vxCompareBookmarks(dataSet, a, b);
    return order == 0 || order == 2;
}

bool Before(TDataSet* dataSet, const TBookmark& a, const TBookmark& b)
{
    return vxCompareBookmarks(dataSet, a, b) < 0;
}

// True only in edit and insert states; while editing, bookmarks are not taken for selection
// checks.
bool Editing(TDataSet* dataSet) { return dataSet->State() == dsEdit || dataSet->State() == dsInsert; }

}  // namespace

// A linear scan with the dataset's comparison. The result is the index of the first match, or -1
// when there is none.
Integer TvxDBGrid::IndexOfBookmark(const TBookmark& bookmark)
{
    TDataSet* dataSet = DataLink()->DataSet();
    for (size_t i = 0; i < selectedBookmarks_.size(); ++i)
        if (SameRecord(dataSet, selectedBookmarks_[i], bookmark)) return Integer(i);
    return -1;
}

bool TvxDBGrid::IsSelected(const TBookmark& bookmark) { return IndexOfBookmark(bookmark) >= 0; }

bool TvxDBGrid::IsCurrentRecordSelected()
{
    TDataSet* dataSet = DataLink()->DataSet();
    // A record is never reported as selected while the dataset is closed, editing or inserting, or
    // when the selection is empty.
    if (!dataSet || !dataSet->Active() || Editing(dataSet) || selectedBookmarks_.empty()) return false;
    return IsSelected(dataSet->GetBookmark());
}

bool TvxDBGrid::IsRowSelected(Integer dataRow)
{
    // Rows outside the marks built by RefreshSelectedRows are reported as unselected.
    return dataRow >= 0 && dataRow < Integer(rowMarks_.size()) && rowMarks_[size_t(dataRow)];
}

bool TvxDBGrid::AcceptSelection(bool selecting)
{
    bool accept = true;
    // The handler may veto the change by clearing accept; without a handler every change is
    // accepted.
    if (OnMultiSelectRecord) OnMultiSelectRecord(this, selecting, accept);
    return accept;
}

void TvxDBGrid::SelectRecord()
{
    TDataSet* dataSet = DataLink()->DataSet();
    if (!dataSet) return;
    // While shift selection is active, the record being selected becomes the anchor for a later
    // Shift-click range.
    if (shiftSelectActive_) {
        dataSet->CheckBrowseMode();
        anchorBookmark_ = dataSet->GetBookmark();
    }
    // Any pending edit is posted first, because IsCurrentRecordSelected reports false while
    // editing.
    dataSet->CheckBrowseMode();
    RefreshSelectedRows();
    // A record that is already selected is never added twice; an empty bookmark is not stored.
    if (IsCurrentRecordSelected() || !AcceptSelection(true)) return;
    TBookmark bookmark = dataSet->GetBookmark();
    if (!bookmark.empty()) selectedBookmarks_.push_back(bookmark);
    RefreshSelectedRows();
    InvalidateRow(Row());
}

void TvxDBGrid::UnselectRecord()
{
    TDataSet* dataSet = DataLink()->DataSet();
    if (!IsCurrentRecordSelected() || !AcceptSelection(false)) return;
    // IsCurrentRecordSelected has already guaranteed a match, so the index here is never -1.
    selectedBookmarks_.erase(selectedBookmarks_.begin() + IndexOfBookmark(dataSet->GetBookmark()));
    RefreshSelectedRows();
    InvalidateRow(Row());
}

void TvxDBGrid::UnselectAll()
{
    selectedBookmarks_.clear();
    Invalidate();
    // One cleared mark is kept per record in the link's window; a negative record count gives no
    // marks.
    rowMarks_.assign(size_t(std::max<Integer>(DataLink()->RecordCount(), 0)), false);
}

// One mark per record in the link's window; none while the dataset edits or inserts.
void TvxDBGrid::RefreshSelectedRows()
{
    TDataSet* dataSet = DataLink()->DataSet();
    const Integer rows = DataLink()->Active() ? DataLink()->RecordCount() : 0;
    rowMarks_.assign(size_t(rows), false);
    if (selectedBookmarks_.empty() || Editing(dataSet)) return;
    const Integer active = DataLink()->ActiveRecord();
    try {
        for (Integer row = 0; row < rows; ++row) {
            // Each buffered row is made active in turn to read its bookmark. The original active
            // record is restored after the loop.
            DataLink()->SetActiveRecord(row);
            rowMarks_[size_t(row)] = IsSelected(dataSet->GetBookmark());
        }
    } catch (...) {
    }
    DataLink()->SetActiveRecord(active);
}

void TvxDBGrid::SelectRange(const TBookmark& current, const TBookmark& anchor)
{
    if (current.empty() || anchor.empty()) return;
    TDataSet* dataSet = DataLink()->DataSet();
    const Integer notedRow = DataLink()->ActiveRecord();
    dataSet->DisableControls();
    try {
        // When the click lies before the anchor, records are added from the clicked one forward,
        // and the cursor then returns to it. Otherwise the walk starts at the anchor and ends on
        // the clicked record, and errors during that walk are ignored.
        if (Before(dataSet, current, anchor)) {
            RemoveBookmarksBetween(current, anchor);
            AddRecordsUpTo(anchor);
            dataSet->GotoBookmark(current);
        } else {
            try {
                dataSet->GotoBookmark(anchor);
                RemoveBookmarksBetween(anchor, current);
                AddRecordsUpTo(current);
            } catch (...) {
            }
        }
        // Enabling the controls once lets the link take up the new position before KeepScreenRow
        // scrolls. Disabling them again keeps the scroll from being drawn until the final
        // EnableControls.
        dataSet->EnableControls();
        dataSet->DisableControls();
        KeepScreenRow(notedRow);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

void TvxDBGrid::RemoveBookmarksBetween(const TBookmark& from, const TBookmark& to)
{
    TDataSet* dataSet = DataLink()->DataSet();
    // Every stored bookmark from from to to, both ends included, is dropped, so re-adding the
    // range never leaves duplicates.
    std::erase_if(selectedBookmarks_, [&](const TBookmark& bookmark) {
        return !Before(dataSet, bookmark, from) && !Before(dataSet, to, bookmark);
    });
}

// Adds the records from the current one on, up to and including the first that is not before last.
void TvxDBGrid::AddRecordsUpTo(const TBookmark& last)
{
    TDataSet* dataSet = DataLink()->DataSet();
    for (;;) {
        const TBookmark bookmark = dataSet->GetBookmark();
        selectedBookmarks_.push_back(bookmark);
        // The record that is not before last is the final one added. Reaching the end of the data
        // after Next also ends the walk.
        if (!Before(dataSet, bookmark, last)) return;
        dataSet->Next();
        if (dataSet->Eof()) return;
    }
}

// Scrolls the window so that the current record is again in the data row it had before.
void TvxDBGrid::KeepScreenRow(Integer notedRow)
{
    TDataSet* dataSet = DataLink()->DataSet();
    // The record is moved toward the top or the bottom of the window, then moved back by as far as
    // it actually went. This leaves the cursor on the same record but scrolls the window. For
    // example, with 10 rows, a noted row of 3 and an active row of 5, the distance is 6. If only 4
    // records follow, MoveBy returns 4 and the cursor moves back by 4.
    const Integer distance =
        DataLink()->ActiveRecord() < notedRow ? -notedRow : DataLink()->RecordCount() - 1 - notedRow;
    // A distance of 0 means the record is already at the edge, so nothing is scrolled or
    // invalidated.
    if (distance == 0) return;
    dataSet->MoveBy(-dataSet->MoveBy(distance));
    Invalidate();
}

// ---- memo and rich-text cells

void TvxDBGrid::GetCellText(Integer dataCol, std::string& text)
{
    text.clear();
    TField* field = GetFields(dataCol);
    if (!field) return;
    const Integer col = dataCol + IndicatorOffset();
    TCustomEdit* control = nullptr;
    // Blob fields with a rich-edit line show plain text, memo fields show memo text, and fields
    // with a named edit control show that control's display mapping. Every other field falls back
    // to the inherited text.
    if (dynamic_cast<TBlobField*>(field) && GetRichEditControl(col, TitleOffset(), control)) {
        text = RichEditCellText(field);
    } else if (field->DataType() == ftMemo) {
        text = MemoCellText(field);
    } else if (FindNamedControl(field, false, control) && dynamic_cast<TvxDBCustomEdit*>(control)) {
        // When the control maps the value, the mapped text is used and the cell is forced to left
        // alignment.
        if (static_cast<TvxDBCustomEdit*>(control)->MapToDisplayText(field->AsString(), text)) forceLeftAlign_ = true;
        else text = field->DisplayText();
    } else {
        TvxCustomDBGrid::GetCellText(dataCol, text);
    }
}

std::string TvxDBGrid::MemoCellText(TField* field)
{
    TDataSet* dataSet = field->DataSet();
    // An empty dataset that is not inserting shows an empty cell.
    if (dataSet->Bof() && dataSet->Eof() && dataSet->State() != dsInsert) return std::string();
    // Without mGridShow, every memo cell shows the fixed caption.
    if (!memoAttributes_.Contains(mGridShow)) return MemoCellCaption;
    try {
        // For the row that is also the link's active record, the cursor is synced first, so
        // AsString reads this record's data. Any read error shows the caption instead of the text.
        if (DataLink()->ActiveRecord() == Row() - TitleOffset()) dataSet->UpdateCursorPos();
        return field->AsString();
    } catch (...) {
        return MemoCellCaption;
    }
}

// The plain text of the rich text, through a hidden rich edit of the grid's own.
std::string TvxDBGrid::RichEditCellText(TField* field)
{
    // One hidden rich edit is created on first use and kept for all later cells.
    if (!richEdit_) {
        richEdit_ = new TvxDBRichEdit(this);
        richEdit_->SetVisible(false);
        richEdit_->SetParent(this);
    }
    // Protected text is allowed to change only while the blob loads; the handler is cleared again
    // right after.
    richEdit_->OnProtectChange = [](TObject*, Integer, Integer, bool& allowChange) { allowChange = true; };
    richEdit_->LoadFromBlobField(field);
    richEdit_->OnProtectChange = nullptr;
    return richEdit_->Text();
}

void TvxDBGrid::EditMemo()
{
    TField* field = GetSelectedField();
    // mDisableDialog or a missing field stops the dialog from opening.
    if (memoAttributes_.Contains(mDisableDialog) || !field) return;
    auto* dialog = new TvxMemoDialog(this);
    try {
        dialog->SetDataSource(TvxCustomDBGrid::DataSource());
        dialog->SetDataField(field->FieldName());
        TvxMemoAttributes attributes = memoAttributes_;
        // The dialog becomes view-only when the grid is not editable or the field is read-only,
        // whatever the stored attributes say.
        if (!IsEditable() || field->ReadOnly()) attributes.Include(mViewOnly);
        dialog->SetMemoAttributes(attributes);
        // Every tilde in the display label becomes a space in the caption.
        dialog->SetCaption(StringReplace(field->DisplayLabel(), "~", " ", {rfReplaceAll}));
        dialog->SetFont(Font());
        // A left of -1 is not positive, so PrepareWindow does not switch the dialog to default
        // positioning because of it.
        dialog->SetDlgLeft(-1);
        if (OnMemoOpen) OnMemoOpen(this, dialog);
        const bool confirmed = dialog->Execute();
        // OnMemoClose receives true when the dialog was not confirmed.
        if (OnMemoClose) OnMemoClose(this, !confirmed);
    } catch (...) {
        // The dialog is deleted and the cell refreshed on both the normal and the exception path.
        CloseMemo(dialog);
        throw;
    }
    CloseMemo(dialog);
}

void TvxDBGrid::CloseMemo(TvxMemoDialog* dialog)
{
    delete dialog;
    InvalidateCell(Col(), Row());
    HideEditor();
}

// ---- the memo dialog

TvxMemoDialog::TvxMemoDialog(TComponent* owner)
    : TComponent(owner), dataLink_(std::make_unique<TFieldDataLink>()), font_(std::make_unique<TFont>())
{
}

TvxMemoDialog::~TvxMemoDialog() = default;

void TvxMemoDialog::Publish(TPublisher<TvxMemoDialog>& p)
{
    using D = TvxMemoDialog;
    p.Property("DataSource", &D::DataSource, &D::SetDataSource);
    p.Property("DataField", &D::DataField, &D::SetDataField);
    p.Property("Font", &D::Font, &D::SetFont);
    p.Property("MemoAttributes", &D::MemoAttributes, &D::SetMemoAttributes)
        .Default(TvxMemoAttributes{mSizeable, mWordWrap});
    p.Property("Caption", &D::Caption, &D::SetCaption);
    p.Property("DlgLeft", &D::DlgLeft, &D::SetDlgLeft).Stored(true);
    p.Property("DlgTop", &D::DlgTop, &D::SetDlgTop).Stored(true);
    p.Property("DlgWidth", &D::DlgWidth, &D::SetDlgWidth).Stored(true);
    p.Property("DlgHeight", &D::DlgHeight, &D::SetDlgHeight).Stored(true);
    p.Property("UserButton1Caption", &D::UserButton1Caption, &D::SetUserButton1Caption);
    p.Property("UserButton2Caption", &D::UserButton2Caption, &D::SetUserButton2Caption);
    p.Property("OnInitDialog", &D::OnInitDialog);
    p.Property("OnCloseDialog", &D::OnCloseDialog);
    p.Property("OnUserButton1Click", &D::OnUserButton1Click);
    p.Property("OnUserButton2Click", &D::OnUserButton2Click);
}

TDataSource* TvxMemoDialog::DataSource() const { return dataLink_->DataSource(); }
void TvxMemoDialog::SetDataSource(TDataSource* value) { dataLink_->SetDataSource(value); }
std::string TvxMemoDialog::DataField() const { return dataLink_->FieldName(); }
void TvxMemoDialog::SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
void TvxMemoDialog::SetFont(TFont* value) { font_->Assign(value); }

void TvxMemoDialog::DoInitDialog()
{
    if (OnInitDialog) OnInitDialog(window_);
}

void TvxMemoDialog::DoCloseDialog()
{
    if (OnCloseDialog) OnCloseDialog(window_);
}

bool TvxMemoDialog::Execute()
{
    // The active form is read before the dialog window exists, so a stay-on-top caller is detected
    // and the window can be kept above it.
    TCustomForm* parent = Screen->ActiveForm();
    const bool editable = !memoAttributes_.Contains(mViewOnly);
    std::unique_ptr<TvxMemoDlg> window(CreateObject<TvxMemoDlg>(Application));
    window->Dialog = this;
    if (parent && parent->FormStyle() == fsStayOnTop) window->SetFormStyle(fsStayOnTop);
    TField* field = LoadField(window.get());
    // The loaded text is kept so that WriteBack can tell whether it changed.
    const std::string loaded = window->Memo->Text();
    PrepareWindow(window.get(), editable);
    // OnCloseDialog runs after the modal loop ends, and window_ is cleared before anything is
    // written back.
    const bool confirmed = window->ShowModal() == mrOk;
    DoCloseDialog();
    window_ = nullptr;
    // Nothing is written when the dialog is cancelled, when it is view-only, or when no field was
    // loaded.
    if (confirmed && editable && field) WriteBack(window.get(), field, loaded);
    return confirmed;
}

TField* TvxMemoDialog::LoadField(TvxMemoDlg* window)
{
    TDataSource* source = DataSource();
    // With no source, no dataset or no field name, the memo stays empty and no field is returned.
    if (!source || !source->DataSet() || DataField().empty()) return nullptr;
    TField* field = source->DataSet()->FieldByName(DataField());
    // Blob fields are loaded as lines, and any other field through its AsString text.
    if (dynamic_cast<TBlobField*>(field)) window->Memo->Lines()->Assign(field);
    else window->Memo->SetText(field->AsString());
    return field;
}

void TvxMemoDialog::PrepareWindow(TvxMemoDlg* window, bool editable)
{
    window->Memo->SetWordWrap(memoAttributes_.Contains(mWordWrap));
    window->SetBorderStyle(memoAttributes_.Contains(mSizeable) ? bsSizeable : bsDialog);
    window->ShowFont()->Assign(font_.get());
    window->ShowCaption = caption_;
    // A view-only dialog hides Cancel and makes the memo read-only.
    if (!editable) {
        window->CancelBtn->SetVisible(false);
        window->Memo->SetReadOnly(true);
    }
    // The stored bounds are passed to the window as a rect built from left, top, width and height.
    window->ShowBounds = TRect{dlgLeft_, dlgTop_, dlgLeft_ + dlgWidth_, dlgTop_ + dlgHeight_};
    // Default positioning is chosen only when the left or the top is positive.
    if (dlgLeft_ > 0 || dlgTop_ > 0) window->SetPosition(poDefault);
    window->UserButton1->SetCaption(userButton1Caption_);
    window->UserButton2->SetCaption(userButton2Caption_);
}

// Only a changed text is written, exactly as the memo holds it; an untouched record stays in browse state.
void TvxMemoDialog::WriteBack(TvxMemoDlg* window, TField* field, const std::string& loaded)
{
    if (!window->Memo->Modified() && window->Memo->Text() == loaded) return;
    field->DataSet()->Edit();
    // The record is put into edit state and the text is set, but it is not posted here.
    field->SetAsString(window->Memo->Text());
}
