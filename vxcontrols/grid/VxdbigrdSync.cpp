// The grid core following its dataset: the rows of the link's window, the active row, the pending cell text, the
// row, cell and footer notifications, and scrolling by the vertical scroll bar.
#include "vxcontrols/grid/Vxdbigrd.h"

#include <algorithm>
#include <cstdlib>

#include "db/DataSource.h"
#include "rtl/FlagRaised.h"
#include "rtl/SysUtils.h"
#include "vxdata/Vxcommon.h"

namespace {

// The scroll range of a sequenced dataset, and of any other (three positions used).
constexpr Integer SequencedRange = 200;
constexpr Integer UnsequencedRange = 4;
// While UpdateRowCount measures the window, the grid pretends to have this many rows.
constexpr Integer MeasuringRowCount = 1000;

}  // namespace

// ---- synchronisation

void TvxCustomDBGrid::LinkActive(bool value)
{
    // Leaving the link hides the editor before the layout is rebuilt for the new state.
    if (!value) HideEditor();
    LayoutChanged();
    UpdateScrollBar();
    if (value) {
        // Only a newly active link forgets the shift-selection anchor; the row and master
        // bookmarks below are cleared in both cases.
        anchorBookmark_.clear();
        shiftSelectActive_ = false;
    }
    // With both bookmarks empty, the next CheckRowChanged reports a row change, and the next
    // MasterMoved compares against nothing.
    rowBookmark_.clear();
    masterBookmark_.clear();
    if (!value) {
        // At -1, the first column seen after the next activation always differs, so ColEnter runs
        // for it.
        lastCol_ = -1;
        return;
    }
    if (HandleAllocated()) {
        if (Col() != lastCol_) ColEnter();
        lastCol_ = Col();
    } else {
        // Without a window, ColEnter waits until CheckRowChanged consumes this flag.
        pendingColEnter_ = true;
    }
    // Makes the next CheckUpdateFooter call DoUpdateFooter even if the master has not moved.
    footerDirty_ = true;
}

void TvxCustomDBGrid::DataChanged()
{
    if (!HandleAllocated()) return;
    CheckUpdateFooter();
    // Browsing closes the cell controls unless keepControlsOnDataChange_ asks to keep them; edit
    // and insert states keep them open.
    if (!keepControlsOnDataChange_ && DataSource()->State() == dsBrowse) HideControls();
    UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    InvalidateEditor();
    // The whole grid is drawn again; a hidden one is drawn whole as it shows.
    if (IsWindowVisible(Handle())) ::ValidateRect(Handle(), nullptr);
    Invalidate();
    // Runs last, so the row events see the row count, active row and scroll bar already updated.
    CheckRowChanged();
}

void TvxCustomDBGrid::UpdateRowCount()
{
    // UpdateActive can call back into UpdateRowCount; this guard ends that recursion after one
    // level.
    if (inUpdateRowCount_) return;
    TFlagRaised updating(inUpdateRowCount_);
    if (RowCount() <= titleOffset_) SetRowCount(titleOffset_ + 1);
    if (FixedRows() != titleOffset_) SetFixedRows(titleOffset_);
    if (!dataLink_->Active() || dataLink_->RecordCount() == 0) {
        SetRowCount(titleOffset_ + 1);
        return;
    }
    // With this many rows, VisibleRowCount reports how many rows fit in the client area, not how
    // many the grid holds now.
    SetRowCount(MeasuringRowCount);
    const Integer visibleRows = VisibleRowCount();
    // If the window shrinks below the link's buffer while the current row lies past the new last
    // visible row, the grid repaints and reports a new top row.
    if (visibleRows < dataLink_->BufferCount() && Row() >= visibleRows + titleOffset_) {
        Invalidate();
        DoTopRowChanged();
    }
    // The link's window is as tall as the visible rows, so its RecordCount never exceeds them.
    dataLink_->SetBufferCount(visibleRows);
    // For example, with one title row and 5 records in the window, RowCount becomes 6.
    SetRowCount(dataLink_->RecordCount() + titleOffset_);
    UpdateActive();
}

void TvxCustomDBGrid::UpdateActive()
{
    if (!dataLink_->Active()) return;
    // The link's active record maps to a grid row below the title rows; active record 2 with one
    // title row is grid row 3.
    Integer row = dataLink_->ActiveRecord() + titleOffset_;
    if (row != Row()) {
        if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
        // A row past the visible ones makes the grid measure again and settle on its last visible
        // row.
        if (VisibleRowCount() < row) {
            UpdateRowCount();
            row = VisibleRowCount() + titleOffset_ - 1;
        }
        MoveColRow(Col(), row, false, false);
    }
    TField* field = GetSelectedField();
    // The editor is refreshed only when the field's text differs from the pending text.
    if (field && field->EditText() != editText_) InvalidateEditor();
}

void TvxCustomDBGrid::UpdateScrollBar()
{
    if (!showVertScrollBar_ || !HandleAllocated()) return;
    if (!dataLink_->Active()) {
        // No records: the thumb goes back to the top.
        if (GetScrollPos(Handle(), SB_VERT) != 0) SetScrollPos(Handle(), SB_VERT, 0, TRUE);
        return;
    }
    TDataSet* dataSet = dataLink_->DataSet();
    Integer position;
    if (dataSet->IsSequenced()) {
        dataSet->UpdateCursorPos();
        // At least 2, so the divisor records - 1 is never zero; with 11 records and RecNo 6 the
        // thumb stands at 5 * 200 / 10 = 100.
        const Int64 records = std::max(dataSet->RecordCount(), 2);
        const Int64 recNo = dataSet->RecNo();
        // The range is set without redrawing; the redraw comes only when the position changes.
        SetScrollRange(Handle(), SB_VERT, 0, SequencedRange, FALSE);
        if (dataSet->Bof())
            position = 0;
        else if (dataSet->Eof())
            position = SequencedRange;
        else  // an unknown record number (-1) or one beyond the count stays within the range
            position = Integer(std::clamp<Int64>((recNo - 1) * SequencedRange / (records - 1), 0, SequencedRange));
    } else {
        SetScrollRange(Handle(), SB_VERT, 0, UnsequencedRange, FALSE);
        // Without record numbers, only the start, the end or the middle can be shown.
        position = dataSet->Bof() ? 0 : dataSet->Eof() ? UnsequencedRange : UnsequencedRange / 2;
    }
    if (GetScrollPos(Handle(), SB_VERT) != position) SetScrollPos(Handle(), SB_VERT, position, TRUE);
}

void TvxCustomDBGrid::Scroll(Integer distance)
{
    if (!HandleAllocated()) return;
    bool repaintedAll = false;
    // If ScrollRows throws, the editor is still shown again before the exception goes on.
    try {
        repaintedAll = ScrollRows(distance);
    } catch (...) {
        ShowEditorAfterScroll();
        throw;
    }
    ShowEditorAfterScroll();
    // A full invalidation has already been made, so the partial update and the events are skipped.
    if (repaintedAll) return;
    if (!suppressShowEditor_ && Visible()) Update();
    if (distance != 0) DoTopRowChanged();
    CheckRowChanged();
}

bool TvxCustomDBGrid::ScrollRows(Integer distance)
{
    // Taken before UpdateActive moves Row, so both the old and the new row get repainted.
    const TRect oldRow = BoxRect(0, Row(), ColCount() - 1, Row());
    UpdateScrollBar();
    UpdateActive();
    const TRect newRow = BoxRect(0, Row(), ColCount() - 1, Row());
    ::ValidateRect(Handle(), &oldRow);
    ::InvalidateRect(Handle(), &oldRow, FALSE);
    ::InvalidateRect(Handle(), &newRow, FALSE);
    HideEditor();
    // A zero distance only repaints the two rows; it scrolls no pixels and closes no cell
    // controls.
    if (distance == 0) return false;
    HideControls();
    // A jump longer than the window leaves nothing worth shifting, so all is drawn again.
    if (std::abs(distance) > VisibleRowCount()) {
        Invalidate();
        return true;
    }
    // With a row height of 18 and row lines, the pitch is 19, and a distance of 2 shifts the data
    // up by 38 pixels.
    const Integer rowPitch = DefaultRowHeight() + (options_.Contains(dgRowLines) ? 1 : 0);
    // The rectangle starts after the indicator column and the title rows, which therefore stay in
    // place.
    const TRect dataArea = BoxRect(indicatorOffset_, titleOffset_, ColCount() - 1, MeasuringRowCount);
    ScrollWindowEx(Handle(), 0, -rowPitch * distance, &dataArea, &dataArea, nullptr, nullptr, SW_INVALIDATE);
    if (options_.Contains(dgIndicator)) {
        // Both the old and the new indicator rows change their mark.
        InvalidateRow(selRow_);
        InvalidateRow(Row());
    }
    return false;
}

void TvxCustomDBGrid::ShowEditorAfterScroll()
{
    // Only with dgAlwaysShowEditor, and never over a control cell or a memo cell.
    if (options_.Contains(dgAlwaysShowEditor) && !IsControlCell(Col(), Row()) && !IsMemoCell(Col(), Row()))
        ShowEditor();
}

void TvxCustomDBGrid::RecordChanged(TField* field)
{
    if (!HandleAllocated()) return;
    TRect area;
    if (field) {
        Integer dataCol = 0;
        while (dataCol < GetFieldCount() && GetFields(dataCol) != field) ++dataCol;
        const Integer col = dataCol + indicatorOffset_;
        area = BoxRect(col, Row(), col, Row());
    } else {
        // A null field means the whole record changed: every data cell of the current row is
        // repainted.
        area = BoxRect(indicatorOffset_, Row(), ColCount() - 1, Row());
    }
    ::InvalidateRect(Handle(), &area, FALSE);
    TField* current = GetSelectedField();
    // The editor is touched only when the change concerns the selected field, or every field.
    if (!current || (field && field != current)) return;
    if (current->EditText() == editText_) return;
    InvalidateEditor();
    if (InplaceEditor()) InplaceEditor()->Deselect();
}

void TvxCustomDBGrid::FieldChanged(TField* field)
{
    DoFieldChanged(field);
}

void TvxCustomDBGrid::InvalidateIndicator()
{
    if (options_.Contains(dgIndicator)) InvalidateCell(0, selRow_);
}

// An editor's text that misses a required character of the edit mask, or fails the picture, never reaches the field,
// also when the user leaves the record or the grid: the text stays pending and the editor says why (or the dataset's
// OnInvalidValue does, and the move stops), so that Esc brings the field's value back.
void TvxCustomDBGrid::UpdateFieldText()
{
    TField* field = GetSelectedField();
    if (!field) return;
    if (TInplaceEdit* editor = InplaceEditor(); editor && editor->Visible()) {
        editor->ValidateEdit();
        if (LeavesInvalidCell()) Abort();
    }
    // Reached only when no editor is visible or its text passed ValidateEdit and
    // LeavesInvalidCell.
    field->SetEditText(editText_);
}

void TvxCustomDBGrid::CheckRowChanged()
{
    // Puts suppressCellChanged_ back to its value on entry on any exit, including an exception
    // from an event.
    struct TRestore {
        bool& flag;
        const bool value;
        ~TRestore() { flag = value; }
    } restore{suppressCellChanged_, suppressCellChanged_};
    TDataSet* dataSet = dataLink_->DataSet();
    // Bookmarks are compared only when some handler could use the result.
    if (dataSet && dataSet->Active() && (OnRowChanged || OnCellChanged || OnUpdateFooter)) {
        TBookmark current = dataSet->GetBookmark();
        if (rowBookmark_.empty()) {
            DoRowChanged();
        } else {
            const Integer comparison = dataSet->CompareBookmarks(rowBookmark_, current);
            // Results 0 and 2 both count as the same row; any other result fires DoRowChanged.
            if (comparison != 0 && comparison != 2) DoRowChanged();
        }
        rowBookmark_ = std::move(current);
    }
    // The ColEnter deferred by LinkActive runs here, followed by a footer update.
    if (pendingColEnter_) {
        pendingColEnter_ = false;
        ColEnter();
        DoUpdateFooter();
    }
}

void TvxCustomDBGrid::CheckUpdateFooter()
{
    if (!OnUpdateFooter || !HandleAllocated() || !DataSource() || DataSource()->State() != dsBrowse) return;
    // MasterMoved also records the master's bookmark, so it is refreshed only when the footer is
    // not already dirty.
    if (!footerDirty_) footerDirty_ = MasterMoved();
    // A row bookmark that is no longer valid forces a footer update.
    if (!footerDirty_ && !rowBookmark_.empty() && !dataLink_->DataSet()->BookmarkValid(rowBookmark_))
        footerDirty_ = true;
    if (footerDirty_) DoUpdateFooter();
    // Cleared even when no update ran, so one dirty mark yields at most one update.
    footerDirty_ = false;
}

// The master of the grid's dataset is on another record than at the last check.
bool TvxCustomDBGrid::MasterMoved()
{
    TDataSet* dataSet = dataLink_->DataSet();
    TDataSource* master = vxGetDataSource(dataSet);
    // The grid dataset's own data source is tried first, then its master source.
    if (!master) master = vxGetMasterSource(dataSet);
    TDataSet* masterSet = master ? master->DataSet() : nullptr;
    if (!masterSet) return false;
    TBookmark current = masterSet->GetBookmark();
    // The first call compares against an empty bookmark.
    const Integer comparison = masterSet->CompareBookmarks(current, masterBookmark_);
    masterBookmark_ = std::move(current);
    return comparison != 0 && comparison != 2;
}

bool TvxCustomDBGrid::AcquireFocus()
{
    // When focus is not wanted or not possible, scrolling goes ahead anyway.
    if (!focusOnMouse_ || !CanFocus()) return true;
    SetFocus();
    // Focus in the inplace editor counts as focus in the grid.
    return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TvxCustomDBGrid::TimedScroll(TGridScrollDirections direction)
{
    if (!dataLink_->Active()) return;
    if (direction.Contains(sdUp)) {
        // Moves to the record just above the window: with active record 3 this is MoveBy(-4).
        dataLink_->MoveBy(-dataLink_->ActiveRecord() - 1);
        direction.Exclude(sdUp);
    }
    if (direction.Contains(sdDown)) {
        // Moves to the record just below the window: with 10 records and active record 4 this is
        // MoveBy(6).
        dataLink_->MoveBy(dataLink_->RecordCount() - dataLink_->ActiveRecord());
        direction.Exclude(sdDown);
    }
    // Any direction not handled here is passed to the plain grid.
    if (!direction.Empty()) TCustomGrid::TimedScroll(direction);
}

// ---- the vertical scroll bar

void TvxCustomDBGrid::VerticalScroll(Word code, Integer position)
{
    // Nothing scrolls when focus is refused or the link is inactive.
    if (!AcquireFocus() || !dataLink_->Active()) return;
    TDataSet* dataSet = dataLink_->DataSet();
    switch (code) {
    case SB_LINEUP: ScrollLineUp(dataSet); break;
    case SB_LINEDOWN: ScrollLineDown(dataSet); break;
    case SB_PAGEUP: dataLink_->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: dataLink_->MoveBy(VisibleRowCount()); break;
    case SB_THUMBPOSITION: ScrollThumb(dataSet, position); break;
    case SB_TOP: dataSet->First(); break;
    case SB_BOTTOM: dataSet->Last(); break;
    default: break;
    }
}

// An untouched appended record is dropped; else the previous record.
void TvxCustomDBGrid::ScrollLineUp(TDataSet* dataSet)
{
    // An untouched insert at Eof is an appended one, and it is cancelled.
    if (IsUntouchedInsert() && dataSet->Eof())
        dataSet->Cancel();
    else if (dataSet->Bof() && dataLink_->ActiveRecord() > 0)
        dataLink_->SetActiveRecord(dataLink_->ActiveRecord() - 1);
    else
        dataSet->Prior();
}

// An untouched inserted record is dropped (an appended one stays); else the next record.
void TvxCustomDBGrid::ScrollLineDown(TDataSet* dataSet)
{
    if (IsUntouchedInsert()) {
        // An appended record at Eof stays; moving down from it does nothing.
        if (!dataSet->Eof()) dataSet->Cancel();
        return;
    }
    const Integer active = dataLink_->ActiveRecord();
    // At Eof, the cursor moves down within the window while rows remain below it, except in insert
    // state.
    if (dataSet->Eof() && active >= 0 && active < dataLink_->RecordCount() - 1 && dataSet->State() != dsInsert)
        dataLink_->SetActiveRecord(active + 1);
    else
        dataSet->Next();
}

void TvxCustomDBGrid::ScrollThumb(TDataSet* dataSet, Integer position)
{
    if (dataSet->IsEmpty()) return;
    if (!dataSet->IsSequenced()) {
        switch (position) {
        case 0: dataSet->First(); break;
        // Thumb positions 1 and 3 act as page up and page down.
        case 1: dataSet->MoveBy(-VisibleRowCount()); break;
        case 3: dataSet->MoveBy(VisibleRowCount()); break;
        case UnsequencedRange: dataSet->Last(); break;
        default: break;
        }
        return;
    }
    if (position == 0) {
        dataSet->First();
    } else if (position == SequencedRange) {
        dataSet->Last();
    } else {
        const Integer records = dataSet->RecordCount();
        dataSet->CheckBrowseMode();
        // With 50 records and position 100, this gives RecNo 50 * 100 / 200 + 1 = 26.
        dataSet->SetRecNo(Integer(Int64(records) * position / SequencedRange + 1));
        // Rebuilds the link's window around the new record.
        dataSet->Resync({});
    }
}
