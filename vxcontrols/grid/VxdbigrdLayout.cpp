// The grid core's layout: row heights, the column map from the fields or the Selected lines, column widths and tab
// stops, fitting the height to whole rows, and moving, sizing and selecting columns.
#include "vxcontrols/grid/Vxdbigrd.h"

#include <algorithm>

#include "rtl/FlagRaised.h"
#include "rtl/IntConv.h"
#include "vxcontrols/grid/VxdbigrdInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxstr.h"

using vxgrid::SelectedParts;

namespace {

// Counts a lock for as long as it lives, also when an exception passes.
class TLockCount {
public:
    // The count is a Byte and is raised with no limit check.
    explicit TLockCount(Byte& count) : count_(count) { ++count_; }
    ~TLockCount() { --count_; }
    TLockCount(const TLockCount&) = delete;
    TLockCount& operator=(const TLockCount&) = delete;

private:
    Byte& count_;
};

}  // namespace

// ---- layout

void TvxCustomDBGrid::LayoutChanged()
{
    // Layout is skipped while loading, without a window, or while a layout or width write-back is
    // running.
    if (ComponentState().Contains(csLoading) || !HandleAllocated() || layoutLock_ != 0) return;
    TLockCount lock(layoutLock_);
    {
        // inLayout_ makes ColWidthsChanged ignore the widths set here.
        TFlagRaised inLayout(inLayout_);
        titleOffset_ = options_.Contains(dgTitles) ? 1 : 0;
        UpdateRowHeights();
        indicatorOffset_ = options_.Contains(dgIndicator) ? 1 : 0;
        dataLink_->ClearMapping();
        if (dataLink_->Active()) DefineFieldMap();
        // Without an active link or mapping, the Selected lines set the number of columns.
        const Integer columns =
            useTFields_ || GetFieldCount() > 0 ? GetFieldCount() : selectedList_->Count();
        // At least one column is kept, plus the indicator column.
        SetColCount(std::max(columns, 1) + indicatorOffset_);
        if (options_.Contains(dgIndicator)) {
            SetColWidths(0, indicatorWidth_);
            // Column 0 is the indicator, so the selection moves off it.
            if (Col() == 0) SetCol(1);
        }
        HideControls();
        UpdateRowCount();
        const Integer visibleRows = VisibleRowCount();
        SetColumnAttributes();
        // New widths can bring in a horizontal scroll bar and change the number of visible rows,
        // so rows are counted again.
        if (VisibleRowCount() != visibleRows) UpdateRowCount();
        CheckUpdateFooter();
    }
    UpdateActive();
    if (PerfectRowFitActive()) FitHeightToRows();
    Invalidate();
}

void TvxCustomDBGrid::UpdateRowHeights()
{
    TCanvas* canvas = Canvas();
    const bool rowLines = options_.Contains(dgRowLines);
    canvas->Font()->Assign(Font());
    // Row height is the "W" height + 2, + 1 with row lines, scaled by rowHeightPercent_: 13 + 2 +
    // 1 = 16 at 150% gives 24.
    const Integer height = canvas->TextHeight("W") + 2 + (rowLines ? 1 : 0);
    SetDefaultRowHeight(height * rowHeightPercent_ / 100);
    if (options_.Contains(dgTitles)) {
        canvas->Font()->Assign(titleFont_.get());
        // The title row has titleLines_ lines of the title font + 4, + 1 without row lines.
        SetRowHeights(0, canvas->TextHeight("W") * titleLines_ + 4 + (rowLines ? 0 : 1));
    }
    // The title row also grows to fit the indicator button.
    if (options_.Contains(dgIndicator) && indicatorButton_)
        SetRowHeights(0, std::max(RowHeights(0), indicatorButton_->Height()) + (rowLines ? -1 : 1));
}

void TvxCustomDBGrid::DefineFieldMap()
{
    TDataSet* dataSet = dataLink_->DataSet();
    if (!dataSet) return;
    if (useTFields_) {
        for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields()->Fields(i);
            // Only visible fields get a column.
            if (field->Visible()) dataLink_->AddMapping(field->FieldName());
        }
    } else {
        Integer line = 0;
        while (line < selectedList_->Count()) {
            const std::string name = SelectedParts(selectedList_->Strings(line))[0];
            // Lines naming fields the dataset lacks are deleted, and the index stays put because
            // the later lines shift up.
            if (!dataSet->FindField(name)) {
                selectedList_->Delete(line);
                continue;
            }
            dataLink_->AddMapping(name);
            ++line;
        }
    }
    RebuildColumns();
}

// One column object per mapped field; a field keeps the footer text its column had.
void TvxCustomDBGrid::RebuildColumns()
{
    std::vector<std::unique_ptr<TvxColumn>> columns;
    for (Integer i = 0; i < GetFieldCount(); ++i) {
        const std::string name = GetFields(i)->FieldName();
        auto column = std::make_unique<TvxColumn>(this, name);
        // ColumnByName still looks in the old columns, since columns_ is replaced only after the
        // loop.
        column->footerValue_ = ColumnByName(name)->FooterValue();
        columns.push_back(std::move(column));
    }
    columns_ = std::move(columns);
}

void TvxCustomDBGrid::SetColumnAttributes()
{
    TDataSet* dataSet = dataLink_->DataSet();
    if (!dataSet) return;
    const Integer count = useTFields_ ? GetFieldCount() : selectedList_->Count();
    // Stops at the grid's column count, so extra fields or lines get no width.
    for (Integer i = 0; i < count && indicatorOffset_ + i < ColCount(); ++i) {
        std::vector<std::string> parts;
        TField* field = nullptr;
        if (useTFields_) {
            field = GetFields(i);
        } else {
            parts = SelectedParts(selectedList_->Strings(i));
            field = dataSet->FindField(parts[0]);
        }
        if (!field) continue;
        SetColWidths(indicatorOffset_ + i, ColumnWidth(field, parts));
        SetTabStops(indicatorOffset_ + i, ColumnTabStop(field));
    }
}

// The width of a column for its data (DisplayWidth, or the Selected line's width, in "0"s) and its title.
Integer TvxCustomDBGrid::ColumnWidth(TField* field, const std::vector<std::string>& selectedParts)
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const Integer characters = useTFields_ ? field->DisplayWidth() : StrToInt(selectedParts.size() > 1
                                                                                  ? selectedParts[1]
                                                                                  : std::string());
    // Ten characters with a "0" 7 pixels wide give 10 * 7 + 4 = 74.
    Integer width = characters * canvas->TextWidth("0") + 4;
    // The title widens the column unless dgNoLimitColSize is set; it is measured in the title font
    // set just below.
    if (options_.Contains(dgTitles) && !options_.Contains(dgNoLimitColSize)) {
        const std::string title =
            useTFields_ || selectedParts.size() < 3 ? field->DisplayLabel() : selectedParts[2];
        canvas->Font()->Assign(titleFont_.get());
        width = std::max(width, TitleWidth(title));
    }
    return width;
}

// The widest of the title's "~"-separated lines + 4; measuring stops at the first empty line.
Integer TvxCustomDBGrid::TitleWidth(const std::string& title)
{
    Integer widest = 0;
    Integer position = 1;
    std::string line;
    while (position > 0) {
        vxNextToken(title, "~", position, line);
        if (line.empty()) break;
        widest = std::max(widest, Canvas()->TextWidth(line));
    }
    return widest + 4;
}

bool TvxCustomDBGrid::ColumnTabStop(TField* field)
{
    std::string readOnlyFlag = "F";
    // Part 3 of the field's Selected line is its read-only flag; the flag starts as "F".
    vxGetSelectedItem(selectedList_.get(), field->FieldName(), 3, readOnlyFlag);
    bool tabStop = !field->ReadOnly() && readOnlyFlag != "T";
    // Calculated fields are tab stops only when editCalculated_ is set.
    if (tabStop && !editCalculated_) tabStop = !field->Calculated();
    return tabStop;
}

bool TvxCustomDBGrid::FitHeightToRows()
{
    // bottom is one pixel below where the last row's default height ends; e.g. 200 with rows 20
    // high and k 4: a height of 210 (below 224) becomes 204, while 230 stays.
    const Integer bottom = CellRect(0, RowCount() - 1).top + DefaultRowHeight() + 1;
    const bool horzBar = NeedsHorzScrollBar();
    const Integer k = horzBar ? 5 : 4;
    Integer height = Height();
    if (horzBar) {
        const Integer barHeight = GetSystemMetrics(SM_CYHSCROLL);
        if (Height() < barHeight + bottom + DefaultRowHeight() + k - 1) height = barHeight + bottom + k - 1;
    } else if (Height() < DefaultRowHeight() + bottom + k) {
        height = bottom + k;
    }
    // Returns whether the height changed.
    if (height == Height()) return false;
    SetHeight(height);
    return true;
}

bool TvxCustomDBGrid::NeedsHorzScrollBar()
{
    Integer width = 1;
    // Sums every column and its grid line, plus 1, plus the vertical bar when shown; the bar is
    // needed only if this exceeds the width and horizontal bars are allowed.
    for (Integer i = 0; i < ColCount(); ++i)
        width += ColWidths(i) + (options_.Contains(dgColLines) ? GridLineWidth() : 0);
    if (showVertScrollBar_) width += GetSystemMetrics(SM_CXVSCROLL) + 1;
    return width > Width() && ShowHorzScrollBar();
}

void TvxCustomDBGrid::TitleFontChanged(TObject*)
{
    // Only a title font change that ParentFontChanged did not make switches off ParentFont.
    if (!selfChangingTitleFont_ && !ComponentState().Contains(csLoading)) SetParentFont(false);
    if (options_.Contains(dgTitles)) LayoutChanged();
}

void TvxCustomDBGrid::ParentFontChanged(TMessage& message)
{
    TCustomGrid::Dispatch(message);
    if (!ParentFont()) return;
    {
        TFlagRaised selfChanging(selfChangingTitleFont_);
        SetTitleFont(Font());
    }
    LayoutChanged();
}

void TvxCustomDBGrid::Resized(TMessage& message)
{
    TCustomGrid::Dispatch(message);
    // A resize during a layout or width write-back is left to that layout.
    if (layoutLock_ != 0) return;
    HideControls();
    HideEditor();
    UpdateRowCount();
    if (PerfectRowFitActive()) FitHeightToRows();
}

// ---- columns

void TvxCustomDBGrid::SetSelectedIndex(Integer dataCol)
{
    // A cell holding invalid text is not left.
    if (LeavesInvalidCell()) return;
    dataLink_->UpdateData();
    // Clamps to the last field and to the first non-fixed data column: with 5 fields, 9 becomes 4
    // and -1 becomes 0.
    dataCol = std::max({std::min(dataCol, GetFieldCount() - 1), 0, TCustomGrid::FixedCols() - indicatorOffset_});
    if (dataCol == GetSelectedIndex()) return;
    // inColumnChange_ stops a nested call from running ColExit again; if ColExit moved the column,
    // this move is abandoned.
    if (!inColumnChange_) {
        const Integer before = Col();
        {
            TFlagRaised changing(inColumnChange_);
            ColExit();
        }
        if (Col() != before) return;
    }
    HideEditor();
    const Integer col = dataCol + indicatorOffset_;
    // With dgAlwaysShowEditor the editor opens on the new column unless it is a control or memo
    // cell or a row move suppresses it.
    if (!suppressShowEditor_ && options_.Contains(dgAlwaysShowEditor) && !IsControlCell(col, Row())) {
        HideControls();
        if (!IsMemoCell(col, Row())) ShowEditor();
    }
    SetCol(col);
    ColEnter();
}

void TvxCustomDBGrid::ColumnMoved(Integer fromIndex, Integer toIndex)
{
    // Grid indices become data-column indices by dropping the indicator column.
    const Integer from = fromIndex - indicatorOffset_, to = toIndex - indicatorOffset_;
    if (!useTFields_) {
        if (from >= 0 && from < selectedList_->Count() && to >= 0 && to < selectedList_->Count())
            selectedList_->Move(from, to);
        LayoutChanged();
    } else if (dataLink_->Active() && GetFieldCount() > 0) {
        TField* moved = GetFields(from);
        TField* target = GetFields(to);
        // Under TFields the moved field takes the target field's index in the dataset.
        if (moved && target) moved->SetIndex(target->Index());
    }
    InvalidateFooter();
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TvxCustomDBGrid::ColWidthsChanged()
{
    TCustomGrid::ColWidthsChanged();
    if (inLayout_ || !writeBackWidths_ || !dataLink_->Active() || !HandleAllocated()) return;
    {
        // The lock makes the layouts that writing the widths would start return early; one layout
        // follows.
        TLockCount lock(layoutLock_);
        WriteWidths();
    }
    LayoutChanged();
}

// Each data column's width in characters "0" of the grid font, into its field or its Selected line.
void TvxCustomDBGrid::WriteWidths()
{
    Canvas()->Font()->Assign(Font());
    const Integer zero = std::max(Canvas()->TextWidth("0"), 1);
    auto characters = [&](Integer dataCol) {
        // Rounds to characters while undoing ColumnWidth's + 4: 74 pixels with a 7-pixel "0" give
        // (74 + 3 - 3) / 7 = 10.
        return (ColWidths(dataCol + indicatorOffset_) + zero / 2 - 3) / zero;
    };
    if (useTFields_) {
        for (Integer i = 0; i < GetFieldCount() && i + indicatorOffset_ < ColCount(); ++i)
            GetFields(i)->SetDisplayWidth(characters(i));
    } else {
        for (Integer i = 0; i < selectedList_->Count() && i + indicatorOffset_ < ColCount(); ++i) {
            const std::vector<std::string> parts = SelectedParts(selectedList_->Strings(i));
            // The rebuilt line keeps the name, label and read-only flag and changes only the
            // width.
            std::string line = parts[0] + "\t" + IntToStr(characters(i)) + "\t" + (parts.size() > 2 ? parts[2] : "");
            if (parts.size() > 3) line += "\t" + parts[3];
            selectedList_->SetStrings(i, line);
        }
    }
    vxMarkDesignerModified(this);
}

void TvxCustomDBGrid::TopLeftChanged()
{
    TCustomGrid::TopLeftChanged();
    if (OnLeftColChanged) OnLeftColChanged(this, LeftCol());
    if (!HandleAllocated()) return;
    if (options_.Contains(dgShowFooter)) {
        TRect footer;
        GetFooterRect(footer);
        // The footer rectangle is widened by one pixel at the bottom before it is repainted.
        footer.bottom += 1;
        ::InvalidateRect(Handle(), &footer, FALSE);
    }
    // The right boundary of the drawn cells: the right edge of the last column that is fully shown.
    const Integer lastCol = std::min(LeftCol() + VisibleColCount() - 1, ColCount() - 1);
    const Integer boundary = CellRect(lastCol, 0).right;
    // A one-pixel strip at that boundary is repainted down the grid's full height.
    const TRect strip = Rect(boundary - 1, 0, boundary, Height());
    ::InvalidateRect(Handle(), &strip, FALSE);
}
