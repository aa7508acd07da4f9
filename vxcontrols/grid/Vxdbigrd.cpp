// The grid core's class: the shared drawing bitmaps, the column and corner button, construction, the fields and
// columns it shows, its properties, the messages it handles and the notifications it raises.
#include "vxcontrols/grid/Vxdbigrd.h"

#include <algorithm>

#include "classes/Action.h"
#include "classes/ClassRegistry.h"
#include "db/BinaryFields.h"
#include "db/DataSource.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxstr.h"

namespace {

// Registers TvxIButton with the class registry during static initialization; the comma expression
// lets the call serve as the initializer of a constant.
const bool registered = (RegisterClasses<TvxIButton>(), true);

// State shared by every grid in the process. GridCount counts the live grids, and the bitmaps stay
// until that count drops back to 0.
TvxGridBitmaps bitmaps;

// Loads a glyph only once: a grid built later finds the pointer set and reuses it. If
// LoadFromResourceName throws, the unique_ptr frees the new bitmap and the glyph stays nullptr.
void LoadGlyph(TBitmap*& glyph, const char* name)
{
    if (glyph) return;
    auto loaded = std::make_unique<TBitmap>();
    loaded->LoadFromResourceName(GetModuleHandleA(nullptr), name);
    glyph = loaded.release();
}

void FreeBitmap(TBitmap*& bitmap)
{
    delete bitmap;
    bitmap = nullptr;
}

}  // namespace

// ---- shared drawing resources

const TvxGridBitmaps& vxGridBitmaps() { return bitmaps; }

void vxAcquireGridBitmap()
{
    // Post-increment means only the grid that finds the count at 0 creates the drawing bitmap; the
    // count goes 0 → 1 there, and later grids only raise it.
    if (bitmaps.GridCount++ == 0) bitmaps.DrawBitmap = new TBitmap;
}

void vxReleaseGridBitmaps()
{
    // Pre-decrement: with three grids, the first two releases leave 2 and 1 and return. The third
    // reaches 0 and frees everything.
    if (--bitmaps.GridCount > 0) return;
    // Keeps the count at 0 even if it had dropped below. The glyphs freed below are loaded again
    // by the next grid's constructor, because LoadGlyph checks for nullptr.
    bitmaps.GridCount = 0;
    FreeBitmap(bitmaps.DrawBitmap);
    FreeBitmap(bitmaps.Arrow);
    FreeBitmap(bitmaps.Edit);
    FreeBitmap(bitmaps.Insert);
}

// ---- TvxColumn

void TvxColumn::SetFooterValue(const std::string& value)
{
    // The default column's footer is never stored. An unchanged value skips the footer repaint.
    if (this == grid_->DefaultColumn() || value == footerValue_) return;
    footerValue_ = value;
    grid_->InvalidateFooter();
}

bool TvxColumn::IsReadOnly() const
{
    if (this == grid_->DefaultColumn()) return false;
    // Starts as "F" so that a missing Selected line, or a line too short to have item 3, reads as
    // not read-only. Only an exact "T" marks the column read-only.
    std::string flag = "F";
    vxGetSelectedItem(grid_->Selected(), fieldName_, 3, flag);
    return flag == "T";
}

// ---- TvxIButton

TvxCustomDBGrid* TvxIButton::ParentGrid() const
{
    // nullptr when the parent is no TvxCustomDBGrid, and then SetBounds and Loaded leave any grid
    // alone.
    return dynamic_cast<TvxCustomDBGrid*>(Parent());
}

void TvxIButton::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    // Computed before the base call, which changes Width and Height to the new values.
    const bool resized = width != Width() || height != Height();
    // Left and Top are clamped to at most 0 so the button stays in the corner cell; a request for
    // (5, 3) lands at (0, 0).
    TSpeedButton::SetBounds(std::min(left, 0), std::min(top, 0), width, height);
    // A move alone, or a resize while loading, leaves the grid as it is; Loaded sets the width
    // once loading ends.
    if (!resized || ComponentState().Contains(csLoading)) return;
    if (TvxCustomDBGrid* grid = ParentGrid()) {
        // The indicator column is one pixel narrower than the button: a button 12 wide gives the
        // default width of 11.
        grid->SetIndicatorWidth(Width() - 1);
        grid->LayoutChanged();
    }
}

void TvxIButton::Loaded()
{
    TSpeedButton::Loaded();
    if (TvxCustomDBGrid* grid = ParentGrid()) {
        // SetIndicatorButton also asks for a free notification, so the grid clears its pointer
        // when the button goes.
        grid->SetIndicatorButton(this);
        grid->SetIndicatorWidth(Width() - 1);
    }
}

// ---- TvxCustomDBGrid: construction

TvxCustomDBGrid::TvxCustomDBGrid(TComponent* owner)
    : TCustomGrid(owner),
      selectedList_(std::make_unique<TStringList>()),
      titleFont_(std::make_unique<TFont>()),
      dataLink_(std::make_unique<TvxGridDataLink>(this)),
      controlTypeList_(std::make_unique<TStringList>()),
      noControlTypes_(std::make_unique<TStringList>()),
      defaultColumn_(std::make_unique<TvxColumn>(this, ""))
{
    // The glyphs are loaded before this grid is counted; if another grid already loaded them,
    // nothing is reloaded.
    LoadGlyph(bitmaps.Arrow, "VXDBGARROW");
    LoadGlyph(bitmaps.Edit, "VXDBEDIT");
    LoadGlyph(bitmaps.Insert, "VXDBINSERT");
    vxAcquireGridBitmap();
    SetScrollBars(ssHorizontal);
    // Sets the base grid's options directly, without SetOptions, so options_ keeps its default
    // from the field initializer.
    TCustomGrid::SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                         goColMoving, goEditing, goTabs});
    SetRowCount(2);
    SetColCount(2);
    SetColor(clWindow);
    SetParentColor(false);
    // Title font changes are routed through TitleFontChanged.
    titleFont_->OnChange = [this](TObject* sender) { TitleFontChanged(sender); };
    HideEditor();
}

TvxCustomDBGrid::~TvxCustomDBGrid()
{
    // The grid deletes the indicator button it points at. Notification sets the pointer to nullptr
    // when the button is removed first.
    delete indicatorButton_;
    dataLink_.reset();
    columns_.clear();
    // Pairs with vxAcquireGridBitmap in the constructor; the last grid destroyed frees the shared
    // bitmaps.
    vxReleaseGridBitmaps();
}

void TvxCustomDBGrid::Loaded()
{
    TCustomGrid::Loaded();
    // One relayout after all streamed properties are in place.
    LayoutChanged();
}

void TvxCustomDBGrid::CreateWnd()
{
    TCustomGrid::CreateWnd();
    // Layout, scroll bar and row check need the window that the base call has just created.
    LayoutChanged();
    UpdateScrollBar();
    CheckRowChanged();
}

void TvxCustomDBGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove) return;
    // dataLink_ is checked because the destructor resets it, and DataSource() reads through it.
    if (dataLink_ && component == DataSource())
        SetDataSource(nullptr);
    else if (component == indicatorButton_)
        indicatorButton_ = nullptr;
    else if (component == imageList_)
        imageList_ = nullptr;
    else if (component == titleImageList_)
        titleImageList_ = nullptr;
}

TInplaceEdit* TvxCustomDBGrid::CreateEditor()
{
    // Because the editor is a TvxInplaceEdit, SetOptions can hand it the word-wrap setting through
    // a dynamic_cast.
    return new TvxInplaceEdit(this);
}

void TvxCustomDBGrid::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The indicator button is the only child the grid streams.
    if (indicatorButton_) proc(indicatorButton_);
}

bool TvxCustomDBGrid::ExecuteAction(TBasicAction* action)
{
    // The grid's own handling comes first; the data link is asked only when the grid does not take
    // the action.
    return TCustomGrid::ExecuteAction(action) || dataLink_->ExecuteAction(action);
}

bool TvxCustomDBGrid::UpdateAction(TBasicAction* action)
{
    return TCustomGrid::UpdateAction(action) || dataLink_->UpdateAction(action);
}

// ---- fields and columns

void TvxCustomDBGrid::SetDataSource(TDataSource* value)
{
    if (value == DataSource()) return;
    dataLink_->SetDataSource(value);
    // A free notification lets Notification drop the source when it is destroyed.
    if (value) value->FreeNotification(this);
    // Lays the grid out for whether the new link is active; a nullptr source gives an inactive
    // link.
    LinkActive(dataLink_->Active());
}

TField* TvxCustomDBGrid::GetColField(Integer dataCol) const
{
    if (!dataLink_->Active()) return nullptr;
    return GetFields(dataCol);
}

bool TvxCustomDBGrid::IsDataCell(Integer col, Integer row) const
{
    TDataSet* dataSet = dataLink_->DataSet();
    const Integer dataCol = GetDataCol(col);
    // A data cell needs a dataset, a mapped data column and a grid row below the title. With an
    // indicator and titles, cell (1, 1) is data column 0 and data row 0.
    return dataSet && dataCol >= 0 && dataCol < GetFieldCount() && GetDataRow(row) >= 0 &&
           vxIsCompatibleDataSet(dataSet);
}

bool TvxCustomDBGrid::IsMemoCell(Integer col, Integer row) const
{
    if (GetDataRow(row) < 0) return false;
    // nullptr for an unmapped column or a field that is no blob, so only memo blobs and rich-text
    // blobs count.
    auto* blob = dynamic_cast<TBlobField*>(GetFields(GetDataCol(col)));
    return blob && (blob->DataType() == ftMemo || vxIsRichTextField(blob, false));
}

bool TvxCustomDBGrid::GetCheckBoxValues(Integer col, Integer row, std::string& uncheckedText,
                                        std::string& checkedText)
{
    if (!IsDataCell(col, row)) return false;
    TField* field = GetFields(GetDataCol(col));
    TStrings* lines = GetControlTypeList();
    TStringList parts;
    // Lines read "name;CheckBox;checked;unchecked". For "Paid;CheckBox;Y;N", checkedText is "Y"
    // and uncheckedText is "N". The first matching line wins, field names compare
    // case-sensitively, and a line with fewer than four parts is skipped.
    for (Integer i = 0; field && i < lines->Count(); ++i) {
        vxSplitString(lines->Strings(i), ';', &parts);
        if (parts.Count() < 4 || parts.Strings(0) != field->FieldName() || parts.Strings(1) != "CheckBox") continue;
        checkedText = parts.Strings(2);
        uncheckedText = parts.Strings(3);
        return true;
    }
    return false;
}

bool TvxCustomDBGrid::IsMultiSelectCheckBoxColumn(Integer col)
{
    // Row 1 passes the data-row test with or without a title row. The check box values are kept in
    // checkedText_ and uncheckedText_ for later drawing and clicks.
    if (!GetCheckBoxValues(col, 1, uncheckedText_, checkedText_)) return false;
    // The field name is compared in lower case, so "Selected" and "SELECTED" both qualify.
    return LowerCase(GetFields(GetDataCol(col))->FieldName()) == "selected";
}

TvxColumn* TvxCustomDBGrid::ColumnByName(const std::string& fieldName) const
{
    for (const auto& column : columns_)
        if (vxTextEquals(column->FieldName(), fieldName)) return column.get();
    // Never nullptr: an unknown name falls back to the default column, whose footer cannot be
    // written.
    return defaultColumn_.get();
}

TvxColumn* TvxCustomDBGrid::ColumnByIndex(Integer dataCol) const
{
    TField* field = GetFields(dataCol);
    return field ? ColumnByName(field->FieldName()) : defaultColumn_.get();
}

TStrings* TvxCustomDBGrid::GetControlTypeList()
{
    if (!controlInfoInDataset_) return controlTypeList_.get();
    if (TStrings* lines = vxGetControlTypes(dataLink_->DataSet())) return lines;
    // The spare list is cleared on every call, so a dataset without ControlType lines yields an
    // empty list rather than stale lines.
    noControlTypes_->Clear();
    return noControlTypes_.get();
}

void TvxCustomDBGrid::GetControlInfo(const std::string& fieldName, std::string& controlType,
                                     std::string& parameters)
{
    TObject* holder = controlInfoInDataset_ ? static_cast<TObject*>(dataLink_->DataSet()) : this;
    vxFindControlType(holder, fieldName, controlType, parameters);
}

void TvxCustomDBGrid::UpdateData()
{
    dataLink_->UpdateData();
}

// ---- properties

void TvxCustomDBGrid::SetOptions(TvxDBGridOptions value)
{
    if (value == options_) return;
    TGridOptions gridOptions;
    // Each grid option switches on its base-grid counterparts. dgEditing is dropped under
    // dgRowSelect because a whole-row selection has no cell to edit.
    if (value.Contains(dgColLines)) gridOptions += TGridOptions{goFixedVertLine, goVertLine};
    if (value.Contains(dgRowLines)) gridOptions += TGridOptions{goFixedHorzLine, goHorzLine};
    if (value.Contains(dgColumnResize)) gridOptions += TGridOptions{goColSizing, goColMoving};
    if (value.Contains(dgTabs)) gridOptions.Include(goTabs);
    if (value.Contains(dgRowSelect)) gridOptions.Include(goRowSelect);
    if (value.Contains(dgEditing) && !value.Contains(dgRowSelect)) gridOptions.Include(goEditing);
    if (value.Contains(dgAlwaysShowEditor)) gridOptions.Include(goAlwaysShowEditor);
    TCustomGrid::SetOptions(gridOptions);
    // Compared against the old options_, which is only replaced below.
    if (value.Contains(dgWordWrap) != options_.Contains(dgWordWrap)) {
        if (auto* editor = dynamic_cast<TvxInplaceEdit*>(InplaceEditor()))
            editor->SetWordWrap(value.Contains(dgWordWrap));
        Invalidate();
    }
    // Computed before options_ is overwritten. Options outside vxLayoutGridOptions are stored
    // without a relayout.
    const bool relayout = ((value.ToMask() ^ options_.ToMask()) & vxLayoutGridOptions) != 0;
    options_ = value;
    if (relayout) LayoutChanged();
}

void TvxCustomDBGrid::SetTitleFont(TFont* value)
{
    titleFont_->Assign(value);
    LayoutChanged();
}

void TvxCustomDBGrid::SetTitleAlignment(TAlignment value)
{
    if (value == titleAlignment_) return;
    titleAlignment_ = value;
    LayoutChanged();
}

void TvxCustomDBGrid::SetTitleLines(Integer value)
{
    // A count below 1 is ignored, so a title always has at least one line.
    if (value < 1 || value == titleLines_) return;
    titleLines_ = value;
    LayoutChanged();
}

void TvxCustomDBGrid::SetTitleButtons(bool value)
{
    if (value == titleButtons_) return;
    titleButtons_ = value;
    Invalidate();
}

void TvxCustomDBGrid::SetRowHeightPercent(Integer value)
{
    // A value below 1 resets the percent to 100 without a relayout.
    if (value < 1) {
        rowHeightPercent_ = 100;
        return;
    }
    if (value == rowHeightPercent_) return;
    rowHeightPercent_ = value;
    LayoutChanged();
}

void TvxCustomDBGrid::SetIndicatorColor(TIndicatorColorType value)
{
    indicatorColor_ = value;
    LayoutChanged();
}

void TvxCustomDBGrid::SetIndicatorButton(TvxIButton* value)
{
    indicatorButton_ = value;
    if (value) value->FreeNotification(this);
}

bool TvxCustomDBGrid::ShowHorzScrollBar() const
{
    return ScrollBars() == ssHorizontal || ScrollBars() == ssBoth;
}

void TvxCustomDBGrid::SetShowHorzScrollBar(bool value)
{
    // Off turns every scroll bar of the base grid off; the vertical bar is drawn through
    // showVertScrollBar_ and UpdateScrollBar instead.
    SetScrollBars(value ? ssHorizontal : ssNone);
}

void TvxCustomDBGrid::SetShowVertScrollBar(bool value)
{
    showVertScrollBar_ = value;
    UpdateScrollBar();
    Invalidate();
}

void TvxCustomDBGrid::SetImageList(TImageList* value)
{
    imageList_ = value;
    if (value) value->FreeNotification(this);
}

void TvxCustomDBGrid::SetTitleImageList(TImageList* value)
{
    titleImageList_ = value;
    if (value) value->FreeNotification(this);
}

void TvxCustomDBGrid::SetFooterColor(TColor value)
{
    if (value == footerColor_) return;
    footerColor_ = value;
    LayoutChanged();
}

void TvxCustomDBGrid::SetFooterCellColor(TColor value)
{
    if (value == footerCellColor_) return;
    footerCellColor_ = value;
    LayoutChanged();
}

void TvxCustomDBGrid::SetFooterHeight(Integer value)
{
    // A negative height becomes 0; the early return then spares a relayout when 0 was already set.
    value = std::max(value, 0);
    if (value == footerHeight_) return;
    footerHeight_ = value;
    LayoutChanged();
}

// ---- messages

void TvxCustomDBGrid::WndProc(TMessage& message)
{
    // The MDI child gets the focus before the base grid handles the press.
    if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_RBUTTONDOWN) FocusInMdiChild();
    TCustomGrid::WndProc(message);
    // A column drag took and gave back the mouse within the press; the window must not keep it after the press.
    if (columnDragEnded_) {
        columnDragEnded_ = false;
        if (GetCapture() == Handle()) ReleaseCapture();
    }
}

// A click on the grid of an inactive MDI child focuses the grid.
void TvxCustomDBGrid::FocusInMdiChild()
{
    const TCustomForm* form = GetParentForm(this);
    if (form && form->FormStyle() == fsMDIChild) ::SetFocus(Handle());
}

void TvxCustomDBGrid::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_VSCROLL:
        // A non-zero LParam is a scroll-bar control's handle. Only the window's own bar is turned
        // into dataset moves by VerticalScroll.
        if (message.LParam != 0) break;
        VerticalScroll(LOWORD(message.WParam), HIWORD(message.WParam));
        return;
    case WM_SIZE:
        Resized(message);
        return;
    case CM_FONTCHANGED:
        // The base grid applies the new font first, so the layout measures the rows with it.
        TCustomGrid::Dispatch(message);
        LayoutChanged();
        return;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged(message);
        return;
    case CM_EXIT:
        ExitGrid(message);
        return;
    default:
        break;
    }
    TCustomGrid::Dispatch(message);
}

// ---- notifications

void TvxCustomDBGrid::DoTopRowChanged()
{
    if (OnTopRowChanged) OnTopRowChanged(this);
}

void TvxCustomDBGrid::DoRowChanged()
{
    // Every row change also reports a cell change.
    if (OnRowChanged) OnRowChanged(this);
    DoCellChanged();
}

void TvxCustomDBGrid::DoCellChanged()
{
    // suppressCellChanged_ silences only OnCellChanged; the row and column events still fire.
    if (OnCellChanged && !suppressCellChanged_) OnCellChanged(this);
}

void TvxCustomDBGrid::DoFieldChanged(TField* field)
{
    if (OnFieldChanged) OnFieldChanged(this, field);
}

void TvxCustomDBGrid::ColEnter()
{
    if (OnColEnter) OnColEnter(this);
    // Entering a column reports a cell change as well, which is subject to the same suppression.
    DoCellChanged();
}

void TvxCustomDBGrid::ColExit()
{
    if (OnColExit) OnColExit(this);
}

void TvxCustomDBGrid::DoUpdateFooter()
{
    if (OnUpdateFooter) OnUpdateFooter(this);
}

void TvxCustomDBGrid::DoTitleButtonClick(const std::string& fieldName)
{
    if (OnTitleButtonClick) OnTitleButtonClick(this, fieldName);
}

void TvxCustomDBGrid::DoCalcTitleAttributes(const std::string& fieldName, TFont* font, TBrush* brush,
                                            TAlignment& alignment)
{
    if (OnCalcTitleAttributes) OnCalcTitleAttributes(this, fieldName, font, brush, alignment);
}

void TvxCustomDBGrid::DoDrawTitleCell(TCanvas* canvas, TField* field, TRect rect, bool& defaultDrawing)
{
    if (OnDrawTitleCell) OnDrawTitleCell(this, canvas, field, rect, defaultDrawing);
}
