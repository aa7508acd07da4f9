/*
 * Draws and drives a grid of cells: columns and rows that may be fixed or scrolled, a current cell
 * with a selection around it, and an in-place edit control over the current cell. Each axis is
 * laid out on demand by building a TAxis from the stored sizes and running CalcAxis, and painting,
 * hit tests, cell rectangles and scrolling all read positions from that result. Mouse and key
 * handlers change the current cell through MoveColRow, and resize or move lines through a small
 * gsXxx state machine, with a timer scrolling while the mouse drags past an edge. The editor reads
 * a cell's text and mask through the virtual GetEditText and GetEditMask, and writes edits back
 * through SetEditText on each change. TDrawGrid turns these virtual hooks into events, and
 * TStringGrid keeps each cell's text and object in a map keyed by (column, row).
 */
#include "vcl/Grids.h"

#include <algorithm>
#include <utility>

#include "vcl/Forms.h"

namespace {

// Messages of the EInvalidGridOperation exceptions thrown by the range checks below.
constexpr const char* IndexOutOfRange = "Grid index out of range";
constexpr const char* FixedColTooBig = "Fixed column count must be less than column count";
constexpr const char* FixedRowTooBig = "Fixed row count must be less than row count";
// The timer id passed to SetTimer and matched in Dispatch's WM_TIMER case; it only has to be
// unique within the grid's window.
constexpr UINT_PTR DragScrollTimer = 1;
// Milliseconds between drag-scroll ticks, so a mouse held past an edge scrolls about one cell per
// tick.
constexpr UINT DragScrollInterval = 60;
constexpr Integer SizingZone = 7;  // width of the band around a line where the mouse sizes

// Where a cell ends up when another one moves from -> to.
void MoveAdjust(Integer& cell, Integer from, Integer to)
{
    // Example with from = 2 and to = 5: cell 2 becomes 5, cells 3 to 5 each drop by one to 2 to 4,
    // and other cells keep their number. With from = 5 and to = 2, cells 2 to 4 move up to 3 to 5.
    // A cell of -1 (no cell) is never inside either range, so it stays -1.
    if (cell == from)
        cell = to;
    else if (from < to && cell > from && cell <= to)
        --cell;
    else if (from > to && cell >= to && cell < from)
        ++cell;
}

template <class T>
void MoveItem(std::vector<T>& items, Integer from, Integer to)
{
    // The item is copied before the erase, because erasing removes the element a reference would
    // point at. `to` counts in the shortened vector, so the item ends up at index `to`: {a,b,c,d}
    // with from 0 and to 2 becomes {b,c,a,d}. Both indices must be in range; the callers check
    // them.
    T item = items[from];
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, item);
}

// Sets a scroll bar's range and position in one step, and only when they change: every redraw of a bar costs a
// themed paint, and a grid's layout asks for the same values many times over.
void SetScrollBar(HWND window, int bar, Integer min, Integer max, Integer position)
{
    SCROLLINFO current{};
    current.cbSize = sizeof current;
    current.fMask = SIF_RANGE | SIF_POS;
    // When GetScrollInfo fails, the values are set anyway.
    if (GetScrollInfo(window, bar, &current) && current.nMin == min && current.nMax == max && current.nPos == position)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = min;
    info.nMax = max;
    info.nPos = position;
    // TRUE asks the bar to redraw with the new range and position.
    SetScrollInfo(window, bar, &info, TRUE);
}

}  // namespace

// ---- TInplaceEdit

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner)
{
    // grid_ is null when the owner is not a grid; UpdateEdit sets it again after creating the
    // editor. The methods below dereference grid_ without a check.
    grid_ = dynamic_cast<TCustomGrid*>(owner);
    // The editor stays hidden and out of the tab order, so it gets focus only through the grid
    // (UpdateEdit), and shows only once Move places it over a cell.
    borderStyle_ = bsNone;
    tabStop_ = false;
    visible_ = false;
    autoSelect_ = false;
}

void TInplaceEdit::CreateParams(TCreateParams& params)
{
    TCustomMaskEdit::CreateParams(params);
    params.Style |= ES_MULTILINE;
}

void TInplaceEdit::UpdateContents()
{
    // loadingEditor_ makes EditorChanged ignore the change notifications these SetText calls
    // raise, so loading a cell's text does not write it straight back through SetEditText. The
    // catch clears the flag again before rethrowing, so an exception does not leave the grid
    // ignoring every edit from then on.
    grid_->loadingEditor_ = true;
    try {
        // Emptying the text before the mask changes means the previous cell's text is never held
        // under the new cell's mask.
        SetText("");
        SetEditMask(grid_->GetEditMask(grid_->Col(), grid_->Row()));
        SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
        SetMaxLength(grid_->GetEditLimit());
    } catch (...) {
        grid_->loadingEditor_ = false;
        throw;
    }
    grid_->loadingEditor_ = false;
}

void TInplaceEdit::Move(const TRect& rect)
{
    // Turns the cell rectangle into left, top, width and height; the editor is shown each time it
    // is placed.
    SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetVisible(true);
}

void TInplaceEdit::Hide()
{
    if (!Visible()) return;
    SetVisible(false);
}

bool TInplaceEdit::PosEqual(const TRect& rect) const
{
    const TRect bounds = BoundsRect();
    return EqualRect(&bounds, &rect) != 0;
}

void TInplaceEdit::Deselect()
{
    // Puts the caret after the last character with nothing selected. F2 and a second Enter rely on
    // this, so typing adds to the text instead of replacing it.
    const Integer end = Integer(EditText().size());
    SetSelStart(end);
    SetSelLength(0);
}

bool TInplaceEdit::KeyBelongsToGrid(Word key, TShiftState shift)
{
    // Under goAlwaysShowEditor the editor is always open, so the horizontal keys go to the grid
    // once the caret is at an end of the text: Left and Home at position 0, Right and End past the
    // last character, and never while text is selected. Without that option these keys move only
    // within the text.
    const bool forwardMovement = grid_->Options().Contains(goAlwaysShowEditor);
    const Integer length = Integer(EditText().size());
    switch (key) {
    // Vertical movement, paging and Escape always belong to the grid, even while editing.
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_ESCAPE:
        return true;
    case VK_INSERT:
        // Insert goes to the grid only without Shift, Ctrl or Alt, so shifted Insert (paste) stays
        // with the edit.
        return shift.Empty();
    case VK_LEFT: case VK_HOME:
        return forwardMovement && SelStart() == 0 && SelLength() == 0;
    case VK_RIGHT: case VK_END:
        return forwardMovement && SelStart() >= length && SelLength() == 0;
    case VK_TAB:
        return !shift.Contains(ssAlt);
    default:
        return false;
    }
}

void TInplaceEdit::KeyDown(Word& key, TShiftState shift)
{
    // A key handed to the grid is zeroed, so the mask edit does not act on it as well.
    if (KeyBelongsToGrid(key, shift)) {
        grid_->KeyDown(key, shift);
        key = 0;
        return;
    }
    // Delete is dropped when the grid says the cell may not be changed.
    if (key == VK_DELETE && !grid_->CanEditModify()) key = 0;
    if (key != 0) TCustomMaskEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char& key)
{
    // The grid sees the key first. Its KeyPress zeroes Enter unless goAlwaysShowEditor is set, so
    // the Enter case below is reached only under that option.
    grid_->KeyPress(key);
    const unsigned char ch = static_cast<unsigned char>(key);
    // A printable character the grid refuses is dropped with a beep; control characters skip this
    // test.
    if (ch >= 32 && !grid_->CanEditAcceptKey(key)) {
        key = 0;
        MessageBeep(0);
    }
    switch (key) {
    // Tab and Escape are swallowed here; KeyDown has already passed them to the grid as virtual
    // keys.
    case '\t':
    case '\x1b':
        key = 0;
        break;
    case '\r':
        // Enter toggles between everything selected and the caret at the end.
        if (SelStart() == 0 && SelLength() == Integer(EditText().size()))
            Deselect();
        else
            SelectAll();
        key = 0;
        break;
    default:
        // Backspace, Ctrl+V (22), Ctrl+X (24) and printable characters all change the text, so
        // they are dropped when the cell may not be modified.
        if ((key == '\b' || key == 22 || key == 24 || static_cast<unsigned char>(key) >= 32) &&
            !grid_->CanEditModify())
            key = 0;
        break;
    }
    if (key != 0) TCustomMaskEdit::KeyPress(key);
}

void TInplaceEdit::KeyUp(Word& key, TShiftState shift)
{
    grid_->KeyUp(key, shift);
}

void TInplaceEdit::DblClick()
{
    grid_->DblClick();
}

void TInplaceEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_GETDLGCODE:
        TCustomMaskEdit::Dispatch(message);
        // Asking for Tab keeps the dialog from taking Tab away from the editor when the grid uses
        // Tab to move between cells.
        if (grid_->Options().Contains(goTabs)) message.Result |= DLGC_WANTTAB;
        return;
    case CN_COMMAND:
        TCustomMaskEdit::Dispatch(message);
        // Each text change goes to the grid at once, which writes it into the cell unless the
        // editor is loading.
        if (HIWORD(message.WParam) == EN_CHANGE) grid_->EditorChanged();
        return;
    default:
        TCustomMaskEdit::Dispatch(message);
    }
}

// ---- TCustomGrid geometry

struct TCustomGrid::TAxis {
    // Zero when the grid lines of this axis are switched off, so cells then touch.
    Integer LineWidth = 0;
    Integer FixedCount = 0, First = 0, Count = 0;
    Integer Extent = 0;            // client width or height
    Integer FixedBoundary = 0;     // where the scrolled cells start
    Integer GridBoundary = 0;      // where the drawn cells end
    Integer LastFullVisible = 0;   // last cell that shows whole (at least First)
    Integer LastVisible = 0;       // last cell that shows in part
    // A copy of the grid's column widths or row heights, indexed by cell number.
    std::vector<Integer> Sizes;

    // Start of a visible cell, or -1.
    Integer Start(Integer index) const
    {
        // Fixed cells start at 0 and sum the cells before them. Scrolled cells start at
        // FixedBoundary and sum from First, so cells scrolled past (between FixedCount and First)
        // and cells after LastVisible give -1. Example with sizes of 64, a line width of 1, one
        // fixed cell and First = 3: FixedBoundary is 65, Start(3) is 65 and Start(4) is 130.
        // CalcAxis must have run first.
        if (index < 0 || index >= Count) return -1;
        Integer pos = 0;
        if (index < FixedCount) {
            for (Integer i = 0; i < index; ++i) pos += Sizes[i] + LineWidth;
            return pos;
        }
        if (index < First || index > LastVisible) return -1;
        pos = FixedBoundary;
        for (Integer i = First; i < index; ++i) pos += Sizes[i] + LineWidth;
        return pos;
    }
    // The cell at a position, or -1.
    Integer CellAt(Integer pos) const
    {
        // Each cell's span includes the grid line after it, so a click on a line hits the cell to
        // its left or above. After the fixed cells the walk jumps straight to First, skipping the
        // cells scrolled past.
        if (pos < 0 || pos >= GridBoundary) return -1;
        Integer start = 0;
        for (Integer i = 0; i < FixedCount; ++i) {
            start += Sizes[i] + LineWidth;
            if (pos < start) return i;
        }
        for (Integer i = First; i < Count; ++i) {
            start += Sizes[i] + LineWidth;
            if (pos < start) return i;
        }
        return -1;
    }
};

namespace {

template <class TAxisT>
void CalcAxis(TAxisT& axis)
{
    // FixedBoundary is added to, not set, so it must be 0 on entry; ClampInView resets it before
    // calling again.
    for (Integer i = 0; i < axis.FixedCount; ++i) axis.FixedBoundary += axis.Sizes[i] + axis.LineWidth;
    axis.GridBoundary = axis.FixedBoundary;
    // LastFullVisible is First even when First does not fit whole, so a visible count is never
    // below one.
    axis.LastFullVisible = axis.First;
    Integer full = axis.FixedBoundary;
    for (Integer i = axis.First; i < axis.Count; ++i) {
        full += axis.Sizes[i] + axis.LineWidth;
        // The first cell that overflows the client area ends the drawn grid at the edge. Example:
        // Extent 200, FixedBoundary 65 and cells of 64 plus a line of 1: ends of 130 and 195 fit
        // (First and First+1 are full), 260 does not, so GridBoundary becomes 200.
        if (full > axis.Extent) {
            axis.GridBoundary = axis.Extent;
            break;
        }
        axis.LastFullVisible = i;
        axis.GridBoundary = full;
    }
    // LastVisible also counts a cell that shows only in part, and stays First - 1 when no scrolled
    // cell shows. In the example above, starts of 65, 130 and 195 all lie below 200, so
    // LastVisible is First+2.
    axis.LastVisible = axis.First - 1;
    Integer pos = axis.FixedBoundary;
    for (Integer i = axis.First; i < axis.Count && pos < axis.Extent; ++i) {
        axis.LastVisible = i;
        pos += axis.Sizes[i] + axis.LineWidth;
    }
}

}  // namespace

TCustomGrid::TAxis TCustomGrid::HorzAxis()
{
    TAxis axis;
    // Vertical lines separate columns, so they count into the horizontal layout (and horizontal
    // lines into the vertical one).
    axis.LineWidth = options_.Contains(goVertLine) ? gridLineWidth_ : 0;
    axis.FixedCount = fixedCols_;
    axis.First = topLeft_.X;
    axis.Count = colCount_;
    // The client's right edge serves as its width, with the left edge taken as 0.
    axis.Extent = ClientRect().right;
    axis.Sizes = colWidths_;
    CalcAxis(axis);
    return axis;
}

TCustomGrid::TAxis TCustomGrid::VertAxis()
{
    TAxis axis;
    axis.LineWidth = options_.Contains(goHorzLine) ? gridLineWidth_ : 0;
    axis.FixedCount = fixedRows_;
    axis.First = topLeft_.Y;
    axis.Count = rowCount_;
    axis.Extent = ClientRect().bottom;
    axis.Sizes = rowHeights_;
    CalcAxis(axis);
    return axis;
}

// ---- TCustomGrid

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner), canvas_(std::make_unique<TControlCanvas>())
{
    // The canvas draws on this control; PaintWindow hands it each paint's DC.
    canvas_->SetControl(this);
    controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
    tabStop_ = true;
    width_ = 320;
    height_ = 120;
    color_ = clWindow;
    // Sizes the width, height and tab-stop lists to the starting counts.
    ResizeLists();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::ResizeLists()
{
    // New entries take the defaults, a smaller count drops the tail, and existing entries keep
    // their values.
    colWidths_.resize(colCount_, defaultColWidth_);
    rowHeights_.resize(rowCount_, defaultRowHeight_);
    tabStops_.resize(colCount_, true);
}

void TCustomGrid::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // WS_CLIPCHILDREN keeps the grid's painting off the in-place editor, which is a child window.
    params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
    AddBorder(params, borderStyle_);
}

void TCustomGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    // The scroll bars can only be set once a window exists.
    UpdateScrollRange();
}

void TCustomGrid::DestroyWnd()
{
    // The canvas lets go of its DC before the window goes away.
    canvas_->FreeHandle();
    TCustomControl::DestroyWnd();
}

void TCustomGrid::PaintWindow(HDC dc)
{
    // The canvas borrows the paint DC, with the font and background colour reset for each paint.
    // The handle is detached again on both the normal and the exception path, so the canvas never
    // keeps a DC the paint has finished with.
    canvas_->FreeHandle();
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(Font());
    canvas_->Brush()->SetColor(color_);
    try {
        Paint();
    } catch (...) {
        canvas_->SetHandle(nullptr);
        throw;
    }
    canvas_->SetHandle(nullptr);
}

void TCustomGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // When the editor is freed, the grid drops its pointer and binds no cell, so the next
    // UpdateEdit creates a new editor.
    if (operation == opRemove && component == inplaceEdit_) {
        inplaceEdit_ = nullptr;
        inplaceCol_ = -1;
        inplaceRow_ = -1;
    }
}

void TCustomGrid::BoundsChanged()
{
    TCustomControl::BoundsChanged();
    // The scroll range depends on the client size.
    UpdateScrollRange();
}

void TCustomGrid::SetColCount(Integer value)
{
    // A grid keeps at least one column.
    value = std::max(value, 1);
    if (value == colCount_) return;
    // Fixed columns must stay fewer than all columns, so their number drops first; SetFixedCols
    // still checks against the old, larger count.
    if (value <= fixedCols_) SetFixedCols(value - 1);
    const Integer oldCols = colCount_;
    colCount_ = value;
    ResizeLists();
    // A current cell past the end moves to the last column through MoveColRow, so the selection
    // hooks and the editor follow.
    if (current_.X >= colCount_) MoveColRow(colCount_ - 1, current_.Y, true, true);
    anchor_.X = std::min(anchor_.X, colCount_ - 1);
    // A left column past the end comes back to the last column, or to the first scrolled one.
    if (topLeft_.X >= colCount_) topLeft_.X = std::max(fixedCols_, colCount_ - 1);
    // SizeChanged gets the counts from before the change.
    SizeChanged(oldCols, rowCount_);
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetRowCount(Integer value)
{
    value = std::max(value, 1);
    if (value == rowCount_) return;
    if (value <= fixedRows_) SetFixedRows(value - 1);
    const Integer oldRows = rowCount_;
    rowCount_ = value;
    ResizeLists();
    if (current_.Y >= rowCount_) MoveColRow(current_.X, rowCount_ - 1, true, true);
    anchor_.Y = std::min(anchor_.Y, rowCount_ - 1);
    if (topLeft_.Y >= rowCount_) topLeft_.Y = std::max(fixedRows_, rowCount_ - 1);
    SizeChanged(colCount_, oldRows);
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedCols(Integer value)
{
    if (value < 0) throw EInvalidGridOperation(IndexOutOfRange);
    if (value >= colCount_) throw EInvalidGridOperation(FixedColTooBig);
    fixedCols_ = value;
    // The view scrolls back to the first scrolled column, and the current cell is pulled out of
    // the fixed area.
    topLeft_.X = value;
    current_.X = std::max(current_.X, value);
    // Changing the fixed count collapses the selection to the current cell; HideEdit writes any
    // edited text back first.
    anchor_ = current_;
    HideEdit();
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedRows(Integer value)
{
    if (value < 0) throw EInvalidGridOperation(IndexOutOfRange);
    if (value >= rowCount_) throw EInvalidGridOperation(FixedRowTooBig);
    // Another count of fixed rows starts the current row over at the first row below them.
    current_.Y = value == fixedRows_ ? std::max(current_.Y, value) : value;
    fixedRows_ = value;
    // As with columns, the view scrolls back to the first row below the fixed rows.
    topLeft_.Y = value;
    anchor_ = current_;
    HideEdit();
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetCol(Integer value)
{
    // Only a real change goes through FocusCell, which collapses the selection and scrolls the
    // cell into view.
    if (value != current_.X) FocusCell(value, current_.Y, true);
}

void TCustomGrid::SetRow(Integer value)
{
    if (value != current_.Y) FocusCell(current_.X, value, true);
}

void TCustomGrid::SetLeftCol(Integer value)
{
    // Any scrolled column is accepted, even one past MaxLeftCol.
    if (value < fixedCols_ || value >= colCount_) throw EInvalidGridOperation(IndexOutOfRange);
    MoveTopLeft(value, topLeft_.Y);
}

void TCustomGrid::SetTopRow(Integer value)
{
    if (value < fixedRows_ || value >= rowCount_) throw EInvalidGridOperation(IndexOutOfRange);
    MoveTopLeft(topLeft_.X, value);
}

Integer TCustomGrid::VisibleColCount()
{
    const TAxis axis = HorzAxis();
    // Counts only scrolled cells that show whole; at least one because LastFullVisible is at least
    // First.
    return axis.LastFullVisible - axis.First + 1;
}

Integer TCustomGrid::VisibleRowCount()
{
    const TAxis axis = VertAxis();
    return axis.LastFullVisible - axis.First + 1;
}

Integer TCustomGrid::ColWidths(Integer index) const
{
    // Unlike the setter, an index out of range does not throw but gives the default width.
    if (index < 0 || index >= colCount_) return defaultColWidth_;
    return colWidths_[index];
}

void TCustomGrid::SetColWidths(Integer index, Integer value)
{
    if (index < 0 || index >= colCount_) throw EInvalidGridOperation(IndexOutOfRange);
    // An unchanged width skips the relayout and repaint.
    if (colWidths_[index] == value) return;
    colWidths_[index] = value;
    ColWidthsChanged();
}

Integer TCustomGrid::RowHeights(Integer index) const
{
    if (index < 0 || index >= rowCount_) return defaultRowHeight_;
    return rowHeights_[index];
}

void TCustomGrid::SetRowHeights(Integer index, Integer value)
{
    if (index < 0 || index >= rowCount_) throw EInvalidGridOperation(IndexOutOfRange);
    if (rowHeights_[index] == value) return;
    rowHeights_[index] = value;
    RowHeightsChanged();
}

bool TCustomGrid::TabStops(Integer index) const
{
    // Columns out of range count as tab stops.
    return index < 0 || index >= colCount_ || tabStops_[index];
}

void TCustomGrid::SetTabStops(Integer index, bool value)
{
    if (index < 0 || index >= colCount_) throw EInvalidGridOperation(IndexOutOfRange);
    tabStops_[index] = value;
}

void TCustomGrid::SetDefaultColWidth(Integer value)
{
    defaultColWidth_ = value;
    // Every column takes the new default, overwriting any width set one by one.
    std::fill(colWidths_.begin(), colWidths_.end(), value);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(Integer value)
{
    defaultRowHeight_ = value;
    std::fill(rowHeights_.begin(), rowHeights_.end(), value);
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(Integer value)
{
    if (value == gridLineWidth_) return;
    gridLineWidth_ = value;
    // The line width enters both axes' layouts.
    ColWidthsChanged();
    RowHeightsChanged();
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_) return;
    scrollBars_ = value;
    // The scroll bar style bits are only read in CreateParams, so the window is made anew.
    RecreateWnd();
}

void TCustomGrid::SetOptions(TGridOptions value)
{
    if (value == options_) return;
    // The editor is closed while the old options still hold, when editing is switched off or row
    // selection on.
    if (!value.Contains(goEditing) || value.Contains(goRowSelect)) HideEditor();
    options_ = value;
    // goAlwaysShowEditor turns editor mode on at once.
    if (options_.Contains(goAlwaysShowEditor)) SetEditorMode(true);
    // Row selection collapses any range to the current row.
    if (options_.Contains(goRowSelect)) anchor_ = current_;
    UpdateScrollRange();
    Invalidate();
}

TGridRect TCustomGrid::Selection() const
{
    // Anchor and current cell may lie either way round, so the rectangle is normalised; under row
    // selection it covers every scrolled column.
    TGridRect rect{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
                   std::max(anchor_.Y, current_.Y)};
    if (options_.Contains(goRowSelect)) {
        rect.Left = fixedCols_;
        rect.Right = colCount_ - 1;
    }
    return rect;
}

void TCustomGrid::SetSelection(const TGridRect& value)
{
    // The rectangle's Right and Bottom become the current cell; SelectCell is not asked.
    anchor_ = {value.Left, value.Top};
    current_ = {value.Right, value.Bottom};
    // The new current cell is scrolled into view.
    ClampInView();
    Invalidate();
}

TRect TCustomGrid::BoxRect(Integer left, Integer top, Integer right, Integer bottom)
{
    const TAxis horz = HorzAxis(), vert = VertAxis();
    // span finds the first visible cell's start and the end of the last visible cell, cut at the
    // client edge, skipping cells off screen. Example with one fixed column, First = 3 and widths
    // of 64 and lines of 1, for columns 2 to 4: column 2 is scrolled past, x1 = Start(3) = 65 and
    // x2 = Start(4) + 64 = 194. The lines between the cells fall inside the box.
    auto span = [](const TAxis& axis, Integer first, Integer last, Integer& from, Integer& to) {
        from = -1;
        to = -1;
        for (Integer i = first; i <= last; ++i) {
            const Integer start = axis.Start(i);
            if (start < 0) continue;
            if (from < 0) from = start;
            to = std::min(start + axis.Sizes[i], axis.Extent);
        }
        return from >= 0;
    };
    Integer x1, x2, y1, y2;
    // A box with no visible cell on either axis gives an empty rectangle, which callers test for.
    if (!span(horz, std::min(left, right), std::max(left, right), x1, x2) ||
        !span(vert, std::min(top, bottom), std::max(top, bottom), y1, y2))
        return Rect(0, 0, 0, 0);
    return Rect(x1, y1, x2, y2);
}

TRect TCustomGrid::CellRect(Integer col, Integer row)
{
    // Empty when the cell is off screen; UpdateEdit and RelocateEditor then leave the editor where
    // it is.
    return BoxRect(col, row, col, row);
}

TGridCoord TCustomGrid::MouseCoord(Integer x, Integer y)
{
    const Integer col = HorzAxis().CellAt(x), row = VertAxis().CellAt(y);
    // A point off the cells on either axis gives (-1, -1).
    if (col < 0 || row < 0) return {-1, -1};
    return {col, row};
}

void TCustomGrid::InvalidateCell(Integer col, Integer row)
{
    InvalidateGridRect({col, row, col, row});
}

void TCustomGrid::InvalidateCol(Integer col)
{
    // Covers every row, fixed ones included.
    InvalidateGridRect({col, 0, col, rowCount_ - 1});
}

void TCustomGrid::InvalidateRow(Integer row)
{
    InvalidateGridRect({0, row, colCount_ - 1, row});
}

void TCustomGrid::InvalidateGridRect(const TGridRect& cells)
{
    if (!HandleAllocated()) return;
    const TRect rect = BoxRect(cells.Left, cells.Top, cells.Right, cells.Bottom);
    // Cells out of sight, or a hidden grid, have nothing to repaint: a hidden window is painted whole as it shows.
    if (IsRectEmpty(&rect) || !IsWindowVisible(Handle())) return;
    ::InvalidateRect(Handle(), &rect, FALSE);
}

// ---- scrolling

Integer TCustomGrid::MaxLeftCol()
{
    const TAxis axis = HorzAxis();
    // room is what is left after the fixed cells, filled backwards from the last column while each
    // column fits whole. Example: Extent 200, FixedBoundary 65 and widths of 64 with lines of 1,
    // five columns: room 135 takes column 4 (70 left), then column 3 (5 left), and stops, so
    // MaxLeftCol is 3. The result stays between fixedCols_ and colCount_ - 1.
    Integer room = axis.Extent - axis.FixedBoundary;
    Integer col = colCount_;
    while (col > fixedCols_ && room >= colWidths_[col - 1] + axis.LineWidth) room -= colWidths_[--col] + axis.LineWidth;
    return std::max(fixedCols_, std::min(col, colCount_ - 1));
}

Integer TCustomGrid::MaxTopRow()
{
    const TAxis axis = VertAxis();
    Integer room = axis.Extent - axis.FixedBoundary;
    Integer row = rowCount_;
    while (row > fixedRows_ && room >= rowHeights_[row - 1] + axis.LineWidth) room -= rowHeights_[--row] + axis.LineWidth;
    return std::max(fixedRows_, std::min(row, rowCount_ - 1));
}

void TCustomGrid::MoveTopLeft(Integer left, Integer top)
{
    // No range check: callers pass values already clamped.
    if (left == topLeft_.X && top == topLeft_.Y) return;
    topLeft_ = {left, top};
    // TopLeftChanged runs before the bars and repaint; it moves the editor and, in TDrawGrid,
    // fires OnTopLeftChanged.
    TopLeftChanged();
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::TopLeftChanged()
{
    RelocateEditor();
}

void TCustomGrid::ClampInView()
{
    // The layout needs the client size, so without a window nothing scrolls.
    if (!HandleAllocated()) return;
    Integer left = topLeft_.X, top = topLeft_.Y;
    // A current cell in the fixed area never scrolls the view.
    if (current_.X >= fixedCols_) {
        // A cell left of the view becomes the new left column.
        if (current_.X < left) left = current_.X;
        // Otherwise the left column advances one at a time until the current cell shows whole;
        // since LastFullVisible is at least First, the loop ends by left == current_.X at the
        // latest.
        while (left < current_.X) {
            TAxis axis = HorzAxis();
            axis.First = left;
            // Reset because CalcAxis adds to FixedBoundary and starts the other two from First.
            axis.FixedBoundary = 0;
            axis.LastFullVisible = 0;
            axis.LastVisible = 0;
            CalcAxis(axis);
            if (current_.X <= axis.LastFullVisible) break;
            ++left;
        }
    }
    if (current_.Y >= fixedRows_) {
        if (current_.Y < top) top = current_.Y;
        while (top < current_.Y) {
            TAxis axis = VertAxis();
            axis.First = top;
            axis.FixedBoundary = 0;
            axis.LastFullVisible = 0;
            axis.LastVisible = 0;
            CalcAxis(axis);
            if (current_.Y <= axis.LastFullVisible) break;
            ++top;
        }
    }
    MoveTopLeft(left, top);
}

void TCustomGrid::WithScrollBarsHeld(const std::function<void()>& change)
{
    // A counter, so holds may nest; UpdateScrollRange does nothing while it is above zero.
    ++scrollBarsHeld_;
    try {
        change();
    } catch (...) {
        --scrollBarsHeld_;
        throw;
    }
    // Each release asks for an update, but only the outermost one finds the counter at zero. After
    // an exception no update is made.
    --scrollBarsHeld_;
    UpdateScrollRange();
}

void TCustomGrid::UpdateScrollRange()
{
    // Without a window, while held, or when ScrollBarsFollowLayout says no, the bars stay as they
    // are.
    if (!HandleAllocated() || scrollBarsHeld_ > 0 || !ScrollBarsFollowLayout()) return;
    const bool horz = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool vert = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    if (horz) {
        // The bars count in cells, not pixels: the range runs from the first scrolled column to
        // the greatest useful left column, and the position is the left column.
        SetScrollBar(Handle(), SB_HORZ, fixedCols_, std::max(MaxLeftCol(), fixedCols_), topLeft_.X);
    }
    if (vert) {
        SetScrollBar(Handle(), SB_VERT, fixedRows_, std::max(MaxTopRow(), fixedRows_), topLeft_.Y);
    }
}

void TCustomGrid::ScrollMessage(bool horizontal, Word code, Integer pos)
{
    const Integer first = horizontal ? fixedCols_ : fixedRows_;
    const Integer last = horizontal ? MaxLeftCol() : MaxTopRow();
    // A page is the number of cells that show whole.
    const Integer page = horizontal ? VisibleColCount() : VisibleRowCount();
    Integer value = horizontal ? topLeft_.X : topLeft_.Y;
    switch (code) {
    case SB_LINEUP: --value; break;
    case SB_LINEDOWN: ++value; break;
    case SB_PAGEUP: value -= page; break;
    case SB_PAGEDOWN: value += page; break;
    // pos is the 16-bit position from the message's high word.
    case SB_THUMBPOSITION: value = pos; break;
    case SB_THUMBTRACK:
        // Without goThumbTracking, dragging the thumb waits for SB_THUMBPOSITION on release.
        if (options_.Contains(goThumbTracking)) value = pos;
        break;
    case SB_TOP: value = first; break;
    case SB_BOTTOM: value = last; break;
    default: break;
    }
    // max(first, last) keeps the clamp's range valid when nothing can scroll.
    value = std::clamp(value, first, std::max(first, last));
    if (horizontal)
        MoveTopLeft(value, topLeft_.Y);
    else
        MoveTopLeft(topLeft_.X, value);
}

void TCustomGrid::TimedScroll(TGridScrollDirections direction)
{
    // Row selection never scrolls sideways.
    if (options_.Contains(goRowSelect)) direction = direction - TGridScrollDirections{sdLeft, sdRight};
    Integer left = topLeft_.X, top = topLeft_.Y;
    TGridCoord drag = current_;
    // Scrolling left one column drags the current cell into the column that comes into view.
    if (direction.Contains(sdLeft) && left > fixedCols_) drag.X = --left;
    if (direction.Contains(sdRight) && left < MaxLeftCol()) {
        ++left;
        // The target column is the one after the last full column of the view before the move,
        // since HorzAxis reads topLeft_ and not left.
        drag.X = std::min(HorzAxis().LastFullVisible + 1, colCount_ - 1);
    }
    if (direction.Contains(sdUp) && top > fixedRows_) drag.Y = --top;
    if (direction.Contains(sdDown) && top < MaxTopRow()) {
        ++top;
        drag.Y = std::min(VertAxis().LastFullVisible + 1, rowCount_ - 1);
    }
    // At the edges nothing moves and the drag state stays as it is.
    if (left == topLeft_.X && top == topLeft_.Y) return;
    MoveTopLeft(left, top);
    // A selection grows without moving the anchor and without a further scroll; a column or row
    // move takes the new drop position.
    if (gridState_ == gsSelecting) MoveColRow(drag.X, drag.Y, false, false);
    if (gridState_ == gsColMoving) movePos_ = drag.X;
    if (gridState_ == gsRowMoving) movePos_ = drag.Y;
}

void TCustomGrid::StartDragScroll()
{
    if (dragTimerOn_ || !HandleAllocated()) return;
    // The timer's WM_TIMER reaches Dispatch, which calls DragScrollTick. dragTimerOn_ records
    // whether SetTimer succeeded, so StopDragScroll only kills a timer that exists.
    dragTimerOn_ = SetTimer(Handle(), DragScrollTimer, DragScrollInterval, nullptr) != 0;
}

void TCustomGrid::BeginSelecting()
{
    gridState_ = gsSelecting;
    StartDragScroll();
}

void TCustomGrid::StopDragScroll()
{
    if (!dragTimerOn_) return;
    KillTimer(Handle(), DragScrollTimer);
    dragTimerOn_ = false;
}

void TCustomGrid::DragScrollTick()
{
    POINT point;
    // The cursor is read in screen coordinates and turned into client ones.
    GetCursorPos(&point);
    ::ScreenToClient(Handle(), &point);
    const TAxis horz = HorzAxis(), vert = VertAxis();
    TGridScrollDirections direction;
    // The mouse scrolls left while it is over the fixed columns or left of the window, and right
    // once it is past the client area.
    if (point.x < horz.FixedBoundary) direction.Include(sdLeft);
    if (point.x >= horz.Extent) direction.Include(sdRight);
    // Moving a column scrolls only sideways.
    if (gridState_ != gsColMoving) {
        if (point.y < vert.FixedBoundary) direction.Include(sdUp);
        if (point.y >= vert.Extent) direction.Include(sdDown);
    }
    if (!direction.Empty()) TimedScroll(direction);
}

// ---- current cell and selection

void TCustomGrid::MoveColRow(Integer col, Integer row, bool moveAnchor, bool show)
{
    // A cell outside the grid throws; fixed cells are allowed here.
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) throw EInvalidGridOperation(IndexOutOfRange);
    // SelectCell can refuse the cell, and then nothing changes.
    if (!SelectCell(col, row)) return;
    // Without goAlwaysShowEditor, moving ends editor mode. With it, only the edit is hidden (its
    // text written back), and UpdateEdit below opens it again on the new cell.
    if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
    else HideEdit();
    // The old selection is taken before current_ changes, so its cells can be repainted.
    const TGridRect oldSelection = Selection();
    current_ = {col, row};
    // The anchor follows unless the caller keeps it and range selection is on.
    if (moveAnchor || !options_.Contains(goRangeSelect)) anchor_ = current_;
    if (show) ClampInView();
    // The selections hold the cells left and entered (their rows under row selection); a scroll repainted the rest.
    InvalidateGridRect(oldSelection);
    InvalidateGridRect(Selection());
    // Moves or reopens the editor on the new cell.
    UpdateEdit();
    Click();
}

void TCustomGrid::FocusCell(Integer col, Integer row, bool moveAnchor)
{
    MoveColRow(col, row, moveAnchor, true);
}

// ---- editor

TInplaceEdit* TCustomGrid::CreateEditor()
{
    // A virtual factory; the grid owns the editor as its component.
    return new TInplaceEdit(this);
}

bool TCustomGrid::CanEditShow()
{
    // No editor without editing, under row selection, outside editor mode, or without a window.
    if (!options_.Contains(goEditing) || options_.Contains(goRowSelect) || !editorMode_ || !HandleAllocated())
        return false;
    if (options_.Contains(goAlwaysShowEditor)) return true;
    const TCustomForm* form = GetParentForm(this);
    // Otherwise the editor shows only while the grid or its editor has focus, or the grid is its
    // form's active control.
    return Focused() || (inplaceEdit_ && inplaceEdit_->Focused()) || (form && form->ActiveControl() == this);
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    editorMode_ = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    editorMode_ = false;
    // If HideEdit throws, editor mode stays on, so the editor and the flag still agree.
    try {
        HideEdit();
    } catch (...) {
        editorMode_ = true;
        throw;
    }
}

void TCustomGrid::InvalidateEditor()
{
    // Forgetting the bound cell makes UpdateEdit reload the text even on the same cell.
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    UpdateEdit();
}

void TCustomGrid::UpdateEdit()
{
    if (!CanEditShow()) return;
    // The editor is made on first need and parented to the grid.
    if (!inplaceEdit_) {
        inplaceEdit_ = CreateEditor();
        inplaceEdit_->grid_ = this;
        inplaceEdit_->SetParent(this);
    }
    // Contents load only when the current cell changes, so repeated calls keep what was typed.
    if (inplaceCol_ != current_.X || inplaceRow_ != current_.Y) {
        inplaceCol_ = current_.X;
        inplaceRow_ = current_.Y;
        inplaceEdit_->UpdateContents();
        inplaceEdit_->SelectAll();
    }
    const TRect rect = CellRect(current_.X, current_.Y);
    // A cell scrolled out of sight gives an empty rectangle, and the editor stays where it was.
    if (rect.right > rect.left) inplaceEdit_->Move(rect);
    // Focus passes to the editor only while the grid itself has it.
    if (Focused()) inplaceEdit_->SetFocus();
}

void TCustomGrid::HideEdit()
{
    if (!inplaceEdit_ || !inplaceEdit_->Visible()) return;
    const bool hadFocus = inplaceEdit_->Focused();
    // A masked text that misses characters keeps the editor open (and the current cell where it is).
    if (hadFocus) inplaceEdit_->ValidateEdit();
    // The text is written back while the editor still knows its cell, then the cell is forgotten.
    UpdateText();
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    inplaceEdit_->Hide();
    // Focus returns to the grid if the editor held it.
    if (hadFocus) SetFocus();
}

void TCustomGrid::RelocateEditor()
{
    // Only a visible editor bound to a cell follows scrolls and resizes.
    if (!inplaceEdit_ || !inplaceEdit_->Visible() || inplaceCol_ < 0) return;
    const TRect rect = CellRect(inplaceCol_, inplaceRow_);
    if (rect.right > rect.left) inplaceEdit_->Move(rect);
}

void TCustomGrid::UpdateText()
{
    // Writes the editor's text to the cell it was loaded from, not to the current one.
    if (inplaceEdit_ && inplaceCol_ >= 0 && inplaceRow_ >= 0)
        SetEditText(inplaceCol_, inplaceRow_, inplaceEdit_->Text());
}

void TCustomGrid::EditorChanged()
{
    // Called for each text change, so cells update as the user types.
    if (!loadingEditor_) UpdateText();
}

// ---- sizes and moves

void TCustomGrid::ColWidthsChanged()
{
    // A width change moves scroll range, editor and picture, in that order.
    UpdateScrollRange();
    RelocateEditor();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    RelocateEditor();
    Invalidate();
}

void TCustomGrid::MoveColumn(Integer fromIndex, Integer toIndex)
{
    if (fromIndex == toIndex) return;
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_)
        throw EInvalidGridOperation(IndexOutOfRange);
    // The widths move first, so the column keeps its width.
    MoveItem(colWidths_, fromIndex, toIndex);
    {
        // Tab stops move the same way through a char copy.
        std::vector<char> stops(tabStops_.begin(), tabStops_.end());
        MoveItem(stops, fromIndex, toIndex);
        tabStops_.assign(stops.begin(), stops.end());
    }
    // Current cell, anchor and editor column are renumbered to follow the move; an editor column
    // of -1 stays -1.
    MoveAdjust(current_.X, fromIndex, toIndex);
    MoveAdjust(anchor_.X, fromIndex, toIndex);
    MoveAdjust(inplaceCol_, fromIndex, toIndex);
    Invalidate();
    // ColumnMoved lets subclasses renumber their own data (TStringGrid's cells) before the layout
    // is recomputed.
    ColumnMoved(fromIndex, toIndex);
    ColWidthsChanged();
    UpdateEdit();
}

void TCustomGrid::MoveRow(Integer fromIndex, Integer toIndex)
{
    if (fromIndex == toIndex) return;
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ || toIndex >= rowCount_)
        throw EInvalidGridOperation(IndexOutOfRange);
    // Rows have no tab stops, so only heights move.
    MoveItem(rowHeights_, fromIndex, toIndex);
    MoveAdjust(current_.Y, fromIndex, toIndex);
    MoveAdjust(anchor_.Y, fromIndex, toIndex);
    MoveAdjust(inplaceRow_, fromIndex, toIndex);
    Invalidate();
    RowMoved(fromIndex, toIndex);
    RowHeightsChanged();
    UpdateEdit();
}

// ---- painting

void TCustomGrid::Paint()
{
    // Both axes are laid out once for the whole paint.
    const TAxis horz = HorzAxis(), vert = VertAxis();
    const TGridRect selection = Selection();
    // A focused editor counts as a focused grid, so the selection keeps its highlight while
    // typing.
    const bool focused = Focused() || (inplaceEdit_ && inplaceEdit_->Focused());
    TCanvas* canvas = Canvas();
    // Fixed cells first, then the scrolled cells that show, whole or in part.
    auto visibleCells = [](const TAxis& axis) {
        std::vector<Integer> cells;
        for (Integer i = 0; i < axis.FixedCount; ++i) cells.push_back(i);
        for (Integer i = axis.First; i <= axis.LastVisible; ++i) cells.push_back(i);
        return cells;
    };
    for (Integer row : visibleCells(vert)) {
        for (Integer col : visibleCells(horz)) {
            const Integer x = horz.Start(col), y = vert.Start(row);
            const TRect rect = Rect(x, y, x + horz.Sizes[col], y + vert.Sizes[row]);
            // Cells outside the update region are skipped.
            if (!RectVisible(canvas->Handle(), &rect)) continue;  // outside what is being repainted
            TGridDrawState state;
            // The font is reset for each cell, because a highlighted cell before it set the text
            // colour.
            canvas->Font()->Assign(Font());
            if (col < fixedCols_ || row < fixedRows_) {
                state.Include(gdFixed);
                canvas->Brush()->SetColor(GetFixedCellColor(col));
            } else {
                const bool current = col == current_.X && row == current_.Y;
                const bool inSelection = col >= selection.Left && col <= selection.Right &&
                                         row >= selection.Top && row <= selection.Bottom;
                if (current && focused) state.Include(gdFocused);
                // The current cell itself is highlighted only under row selection or
                // goDrawFocusSelected; otherwise it is drawn plain with a focus rectangle.
                const bool highlight = inSelection && (options_.Contains(goRowSelect) ||
                                                       options_.Contains(goDrawFocusSelected) || !current);
                if (inSelection) state.Include(gdSelected);
                // Without focus the selection keeps gdSelected but takes the normal colour, except
                // under row selection.
                if (highlight && (focused || options_.Contains(goRowSelect))) {
                    canvas->Brush()->SetColor(clHighlight);
                    canvas->Font()->SetColor(clHighlightText);
                } else {
                    canvas->Brush()->SetColor(color_);
                }
            }
            // The background is filled before DrawCell, so an empty DrawCell still leaves a
            // painted cell.
            canvas->FillRect(rect);
            DrawCell(col, row, rect, state);
            // No focus rectangle while the editor covers the cell, or under row selection.
            if (state.Contains(gdFocused) && !editorMode_ && !options_.Contains(goRowSelect))
                canvas->DrawFocusRect(rect);
        }
    }
    PaintGridLines(horz, vert);
}

void TCustomGrid::PaintGridLines(const TAxis& horz, const TAxis& vert)
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    auto fillLines = [&](const TAxis& axis, bool vertical) {
        // No lines when the axis's line option is off.
        if (axis.LineWidth == 0) return;
        for (Integer i = 0; i < axis.Count; ++i) {
            const Integer start = axis.Start(i);
            if (start < 0) continue;
            // Each line lies right after its cell; lines past the client edge are not drawn.
            const Integer line = start + axis.Sizes[i];
            if (line >= axis.Extent) continue;
            // Lines of fixed cells are black, the rest silver.
            canvas->Brush()->SetColor(i < axis.FixedCount ? clBlack : clSilver);
            // A line runs across the grid only as far as the other axis's last drawn cell.
            const Integer otherEnd = vertical ? vert.GridBoundary : horz.GridBoundary;
            canvas->FillRect(vertical ? Rect(line, 0, line + axis.LineWidth, otherEnd)
                                      : Rect(0, line, otherEnd, line + axis.LineWidth));
        }
    };
    fillLines(horz, true);
    fillLines(vert, false);
    canvas->Brush()->SetColor(color_);
    // Space right of the last column and below the last row takes the grid colour; the bottom
    // strip stops at horz.GridBoundary because the right strip already covers the rest.
    if (horz.GridBoundary < client.right) canvas->FillRect(Rect(horz.GridBoundary, 0, client.right, client.bottom));
    if (vert.GridBoundary < client.bottom)
        canvas->FillRect(Rect(0, vert.GridBoundary, horz.GridBoundary, client.bottom));
}

// ---- mouse

void TCustomGrid::InvertSizingLine()
{
    const TRect client = ClientRect();
    HDC dc = GetDC(Handle());
    // DSTINVERT twice restores the pixels, so callers draw the line, move it, and draw it again to
    // erase it. The line is one pixel wide and spans the whole client area.
    if (gridState_ == gsColSizing)
        PatBlt(dc, sizingPos_, client.top, 1, client.bottom - client.top, DSTINVERT);
    else
        PatBlt(dc, client.left, sizingPos_, client.right - client.left, 1, DSTINVERT);
    ReleaseDC(Handle(), dc);
}

bool TCustomGrid::CalcSizingState(Integer x, Integer y, TGridState& state, Integer& index, Integer& sizingPos,
                                  Integer& sizingOffset)
{
    auto findLine = [&](const TAxis& axis, Integer pos, TGridState newState) {
        // A thin line gets a band of SizingZone pixels around it. Example with a line width of 1:
        // back is 3 and range is 7, so positions from line-3 to line+4 hit.
        const Integer back = axis.LineWidth < SizingZone ? (SizingZone - axis.LineWidth) / 2 : 0;
        const Integer range = std::max(axis.LineWidth, SizingZone);
        // Only visible scrolled cells can be sized; fixed cells cannot.
        for (Integer i = axis.First; i <= axis.LastVisible; ++i) {
            const Integer line = axis.Start(i) + axis.Sizes[i];
            if (line > axis.GridBoundary) break;
            if (pos >= line - back && pos <= line - back + range) {
                state = newState;
                index = i;
                sizingPos = line;
                // The offset keeps the line where it was grabbed instead of jumping to the cursor.
                sizingOffset = line - pos;
                return true;
            }
        }
        return false;
    };
    const TAxis horz = HorzAxis(), vert = VertAxis();
    // Columns size only from the fixed rows across the top, and rows only from the fixed columns
    // down the side.
    if (options_.Contains(goColSizing) && y >= 0 && y < vert.FixedBoundary && findLine(horz, x, gsColSizing))
        return true;
    if (options_.Contains(goRowSizing) && x >= 0 && x < horz.FixedBoundary && findLine(vert, y, gsRowSizing))
        return true;
    return false;
}

bool TCustomGrid::Sizing(Integer x, Integer y)
{
    TGridState state = gsNormal;
    Integer index = 0, pos = 0, offset = 0;
    // During a grid operation the answer comes from its state; otherwise the position is tested
    // and the found line is discarded.
    if (gridState_ != gsNormal) return gridState_ == gsColSizing || gridState_ == gsRowSizing;
    return CalcSizingState(x, y, state, index, pos, offset);
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // A click first takes focus; when focus is refused the click goes no further.
    if (!Focused() && CanFocus() && !(inplaceEdit_ && inplaceEdit_->Focused())) {
        SetFocus();
        if (!Focused()) return;
    }
    if (button == mbLeft) {
        // A hit writes the sizing state straight into the grid's members.
        if (CalcSizingState(x, y, gridState_, sizingIndex_, sizingPos_, sizingOffset_)) {
            SetCapture(Handle());
            InvertSizingLine();
        } else if (const TGridCoord cell = MouseCoord(x, y); cell.X >= 0) {
            // A column drag starts on a fixed-row header over a scrolled column; a row drag on a
            // fixed-column header over a scrolled row.
            if (options_.Contains(goColMoving) && cell.Y < fixedRows_ && cell.X >= fixedCols_) {
                gridState_ = gsColMoving;
                moveIndex_ = movePos_ = cell.X;
                SetCapture(Handle());
                StartDragScroll();
            } else if (options_.Contains(goRowMoving) && cell.X < fixedCols_ && cell.Y >= fixedRows_) {
                gridState_ = gsRowMoving;
                moveIndex_ = movePos_ = cell.Y;
                SetCapture(Handle());
                StartDragScroll();
            } else if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
                // A click on the current cell while editing opens the editor instead of starting a
                // selection.
                if (options_.Contains(goEditing) && !options_.Contains(goAlwaysShowEditor) &&
                    cell == current_) {
                    ShowEditor();
                } else {
                    // Shift with range selection keeps the anchor, so the click extends the range.
                    MoveColRow(cell.X, cell.Y, !(shift.Contains(ssShift) && options_.Contains(goRangeSelect)), true);
                    gridState_ = gsSelecting;
                    SetCapture(Handle());
                    StartDragScroll();
                }
            }
        }
    }
    // The base handler runs in every case, so mouse events still fire.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, Integer x, Integer y)
{
    switch (gridState_) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(x, y);
        // Dragging extends the selection only over scrolled cells and without scrolling; the timer
        // does the scrolling.
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && !(cell == current_))
            MoveColRow(cell.X, cell.Y, false, false);
        break;
    }
    case gsColSizing:
    case gsRowSizing:
        // Erases the old line, moves it to the cursor plus the grab offset, and draws it again.
        InvertSizingLine();
        sizingPos_ = (gridState_ == gsColSizing ? x : y) + sizingOffset_;
        InvertSizingLine();
        break;
    case gsColMoving:
    case gsRowMoving: {
        const TGridCoord cell = MouseCoord(x, y);
        // A position off the cells gives -1, which fails the test, so the drop position keeps its
        // last value.
        if (gridState_ == gsColMoving && cell.X >= fixedCols_) movePos_ = cell.X;
        if (gridState_ == gsRowMoving && cell.Y >= fixedRows_) movePos_ = cell.Y;
        break;
    }
    default:
        break;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // Erases the sizing line before the state is cleared.
    if (gridState_ == gsColSizing || gridState_ == gsRowSizing) InvertSizingLine();
    const TGridState state = gridState_;
    // The state is reset before acting, so anything the actions below trigger sees a normal grid.
    gridState_ = gsNormal;
    StopDragScroll();
    // The capture is released only if this grid holds it.
    if (state != gsNormal && GetCapture() == Handle()) ReleaseCapture();
    switch (state) {
    case gsColSizing: {
        // New size is the line position minus the cell start. Example: a line at 129 grabbed at
        // 127 gives an offset of 2; released at 150, the line is at 152, and a cell starting at 65
        // gets width 87.
        const Integer size = x + sizingOffset_ - HorzAxis().Start(sizingIndex_);
        // Sizes of 1 or less are ignored.
        if (size > 1) SetColWidths(sizingIndex_, size);
        break;
    }
    case gsRowSizing: {
        const Integer size = y + sizingOffset_ - VertAxis().Start(sizingIndex_);
        if (size > 1) SetRowHeights(sizingIndex_, size);
        break;
    }
    case gsColMoving:
        // A move happens only on release, and only when the drop position differs.
        if (movePos_ != moveIndex_) MoveColumn(moveIndex_, movePos_);
        break;
    case gsRowMoving:
        if (movePos_ != moveIndex_) MoveRow(moveIndex_, movePos_);
        break;
    default:
        break;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::DblClick()
{
    TCustomControl::DblClick();
}

// ---- keyboard

void TCustomGrid::KeyDown(Word& key, TShiftState shift)
{
    // The base handler runs first, so OnKeyDown can zero the key; CanGridAcceptKey can also refuse
    // it.
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || !CanGridAcceptKey(key, shift)) return;
    TGridCoord target = current_;
    const bool rowSelect = options_.Contains(goRowSelect);
    // A page is the number of whole rows that show.
    const Integer page = VisibleRowCount();
    if (shift.Contains(ssCtrl)) {
        switch (key) {
        // Ctrl with Up or Down scrolls one row without moving the current cell.
        case VK_UP: MoveTopLeft(topLeft_.X, std::max(fixedRows_, topLeft_.Y - 1)); return;
        case VK_DOWN: MoveTopLeft(topLeft_.X, std::min(MaxTopRow(), topLeft_.Y + 1)); return;
        case VK_PRIOR: target.Y = topLeft_.Y; break;
        case VK_NEXT: target.Y = VertAxis().LastFullVisible; break;
        case VK_HOME: target = {fixedCols_, fixedRows_}; break;
        case VK_END: target = {colCount_ - 1, rowCount_ - 1}; break;
        default: return;
        }
    } else {
        switch (key) {
        case VK_UP: --target.Y; break;
        case VK_DOWN: ++target.Y; break;
        case VK_LEFT: if (!rowSelect) --target.X; break;
        case VK_RIGHT: if (!rowSelect) ++target.X; break;
        case VK_PRIOR: target.Y -= page; break;
        case VK_NEXT: target.Y += page; break;
        // Under row selection Home and End go to the first and last row instead of column.
        case VK_HOME: if (rowSelect) target.Y = fixedRows_; else target.X = fixedCols_; break;
        case VK_END: if (rowSelect) target.Y = rowCount_ - 1; else target.X = colCount_ - 1; break;
        case VK_TAB:
            if (shift.Contains(ssAlt) || !options_.Contains(goTabs)) return;
            // Tab walks to the next or previous column, wrapping to the next or previous row, and
            // skips columns that are not tab stops. At the first or last row there is no wrap and
            // the key does nothing. The loop also stops once it comes back to the current cell.
            do {
                if (shift.Contains(ssShift)) {
                    if (--target.X < fixedCols_) {
                        if (target.Y <= fixedRows_) return;
                        target = {colCount_ - 1, target.Y - 1};
                    }
                } else if (++target.X >= colCount_) {
                    if (target.Y >= rowCount_ - 1) return;
                    target = {fixedCols_, target.Y + 1};
                }
            } while (!TabStops(target.X) && !(target == current_));
            break;
        case VK_F2:
            // F2 opens the editor with the caret at the end.
            SetEditorMode(true);
            if (inplaceEdit_) inplaceEdit_->Deselect();
            return;
        default: return;
        }
    }
    // The target is kept within the scrolled cells before it becomes current.
    target.X = std::clamp(target.X, fixedCols_, colCount_ - 1);
    target.Y = std::clamp(target.Y, fixedRows_, rowCount_ - 1);
    if (!(target == current_))
        FocusCell(target.X, target.Y, !(shift.Contains(ssShift) && options_.Contains(goRangeSelect)));
}

void TCustomGrid::KeyPress(char& key)
{
    // Enter toggles the editor unless it is always shown; the key is zeroed so neither the base
    // nor the editor acts on it.
    if (!options_.Contains(goAlwaysShowEditor) && key == '\r') {
        if (editorMode_)
            HideEditor();
        else
            ShowEditor();
        key = 0;
    }
    TCustomControl::KeyPress(key);
}

// ---- messages

void TCustomGrid::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_ERASEBKGND:
        // The paint covers the whole client area; erasing first would only make it flicker.
        message.Result = 1;
        return;
    case WM_GETDLGCODE:
        // Arrows always; Tab only when it moves between cells; characters when cells can be
        // edited, so the dialog hands them over.
        message.Result = DLGC_WANTARROWS;
        if (options_.Contains(goTabs) && !options_.Contains(goRowSelect)) message.Result |= DLGC_WANTTAB;
        if (options_.Contains(goEditing)) message.Result |= DLGC_WANTCHARS;
        return;
    case WM_CHAR: {
        const unsigned char ch = static_cast<unsigned char>(message.WParam);
        // A printable character or backspace typed on the grid opens the editor and is posted on
        // to it, so the first keystroke lands in the cell; posting means it arrives after the
        // editor has been shown.
        if (options_.Contains(goEditing) && (ch == '\b' || ch >= 32)) {
            ShowEditor();
            if (inplaceEdit_ && inplaceEdit_->Visible())
                PostMessageA(inplaceEdit_->Handle(), WM_CHAR, message.WParam, message.LParam);
            return;
        }
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // LParam 0 means the window's own scroll bars, not a scroll bar control.
        if (message.LParam == 0) {
            ScrollMessage(message.Msg == WM_HSCROLL, LOWORD(message.WParam), HIWORD(message.WParam));
            return;
        }
        break;
    case WM_TIMER:
        if (message.WParam == DragScrollTimer) {
            DragScrollTick();
            return;
        }
        break;
    case WM_SETCURSOR:
        // The sizing cursor shows only over a sizing band while no operation runs; a Result of 1
        // keeps the default cursor from replacing it.
        if (LOWORD(message.LParam) == HTCLIENT && gridState_ == gsNormal) {
            POINT point;
            GetCursorPos(&point);
            ::ScreenToClient(Handle(), &point);
            TGridState state = gsNormal;
            Integer index = 0, pos = 0, offset = 0;
            if (CalcSizingState(point.x, point.y, state, index, pos, offset)) {
                ::SetCursor(LoadCursorA(nullptr, state == gsColSizing ? IDC_SIZEWE : IDC_SIZENS));
                message.Result = 1;
                return;
            }
        }
        break;
    case WM_SIZE:
        TCustomControl::Dispatch(message);
        UpdateScrollRange();
        // After a resize, the view is pulled back so it does not scroll further than the new size
        // needs.
        MoveTopLeft(std::min(topLeft_.X, MaxLeftCol()), std::min(topLeft_.Y, MaxTopRow()));
        return;
    case WM_SETFOCUS:
        TCustomControl::Dispatch(message);
        // When focus moves from the editor back to the grid, the repaint and UpdateEdit are
        // skipped.
        if (!inplaceEdit_ || !inplaceEdit_->Focused()) {
            Invalidate();
            UpdateEdit();
        }
        return;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(message);
        // Repaints so the selection drops its highlight.
        Invalidate();
        return;
    case WM_CANCELMODE:
        // A cancelled drag erases the sizing line and stops the timer; the base handler then runs.
        if (gridState_ == gsColSizing || gridState_ == gsRowSizing) InvertSizingLine();
        StopDragScroll();
        gridState_ = gsNormal;
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

// ---- TDrawGrid

void TDrawGrid::Publish(TPublisher<TDrawGrid>& p)
{
    // Publishes each property with the default value given here.
    p.Property("ColCount", &TDrawGrid::ColCount, &TDrawGrid::SetColCount).Default(5);
    p.Property("RowCount", &TDrawGrid::RowCount, &TDrawGrid::SetRowCount).Default(5);
    p.Property("FixedCols", &TDrawGrid::FixedCols, &TDrawGrid::SetFixedCols).Default(1);
    p.Property("FixedRows", &TDrawGrid::FixedRows, &TDrawGrid::SetFixedRows).Default(1);
    p.Property("DefaultColWidth", &TDrawGrid::DefaultColWidth, &TDrawGrid::SetDefaultColWidth).Default(64);
    p.Property("DefaultRowHeight", &TDrawGrid::DefaultRowHeight, &TDrawGrid::SetDefaultRowHeight).Default(24);
    p.Property("GridLineWidth", &TDrawGrid::GridLineWidth, &TDrawGrid::SetGridLineWidth).Default(1);
    p.Property("ScrollBars", &TDrawGrid::ScrollBars, &TDrawGrid::SetScrollBars).Default(ssBoth);
    p.Property("Options", &TDrawGrid::Options, &TDrawGrid::SetOptions);
    p.Property("FixedColor", &TDrawGrid::FixedColor, &TDrawGrid::SetFixedColor).Default(clBtnFace);
    p.Property("BorderStyle", &TDrawGrid::BorderStyle, &TDrawGrid::SetBorderStyle).Default(bsSingle);
    p.Property("DefaultDrawing", &TDrawGrid::DefaultDrawing, &TDrawGrid::SetDefaultDrawing).Default(true);
    p.Property("OnDrawCell", &TDrawGrid::OnDrawCell);
    p.Property("OnSelectCell", &TDrawGrid::OnSelectCell);
    p.Property("OnTopLeftChanged", &TDrawGrid::OnTopLeftChanged);
}

void TDrawGrid::DrawCell(Integer col, Integer row, TRect rect, TGridDrawState state)
{
    // Without a handler only the background Paint filled shows.
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(Integer col, Integer row)
{
    // Cells may be selected unless the handler sets canSelect false, which stops MoveColRow.
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

std::string TDrawGrid::GetEditMask(Integer col, Integer row)
{
    // Empty mask and empty text when no handler is set.
    std::string value;
    if (OnGetEditMask) OnGetEditMask(this, col, row, value);
    return value;
}

std::string TDrawGrid::GetEditText(Integer col, Integer row)
{
    std::string value;
    if (OnGetEditText) OnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(Integer col, Integer row, const std::string& value)
{
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

void TDrawGrid::ColumnMoved(Integer fromIndex, Integer toIndex)
{
    if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

void TDrawGrid::RowMoved(Integer fromIndex, Integer toIndex)
{
    if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
}

void TDrawGrid::TopLeftChanged()
{
    // The editor is moved before the event fires.
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// ---- TStringGrid

std::string TStringGrid::Cells(Integer col, Integer row) const
{
    // Reading a cell never creates an entry; a missing cell is empty text.
    const auto found = cells_.find({col, row});
    return found == cells_.end() ? std::string() : found->second.Text;
}

void TStringGrid::SetCells(Integer col, Integer row, const std::string& value)
{
    // operator[] creates an entry even for empty text; the cell repaints only when its text
    // changes.
    std::string& text = cells_[{col, row}].Text;
    if (text == value) return;
    text = value;
    InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(Integer col, Integer row) const
{
    const auto found = cells_.find({col, row});
    return found == cells_.end() ? nullptr : found->second.Object;
}

void TStringGrid::SetObjects(Integer col, Integer row, TObject* value)
{
    // No repaint, since DrawCell shows only the text.
    cells_[{col, row}].Object = value;
}

void TStringGrid::DrawCell(Integer col, Integer row, TRect rect, TGridDrawState state)
{
    // Text starts 2 pixels inside the cell and is clipped to it; the event runs afterwards and may
    // draw over it.
    if (defaultDrawing_) Canvas()->TextRect(rect, rect.left + 2, rect.top + 2, Cells(col, row));
    TDrawGrid::DrawCell(col, row, rect, state);
}

std::string TStringGrid::GetEditText(Integer col, Integer row)
{
    // The handler sees the stored text and may replace what the editor loads.
    std::string value = Cells(col, row);
    if (OnGetEditText) OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(Integer col, Integer row, const std::string& value)
{
    // The text is stored before the event, so the handler reads the new value through Cells.
    if (Cells(col, row) != value) SetCells(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}

namespace {

// Renumbers one coordinate of every cell as a move from -> to does.
template <class TCells>
void RenumberCells(TCells& cells, Integer from, Integer to, bool columns)
{
    // Keys cannot change in place in the map, so the cells go into a new map under renumbered
    // keys, with their text and object moved across.
    TCells moved;
    for (auto& [key, data] : cells) {
        auto newKey = key;
        // A key's first member is the column and its second the row.
        MoveAdjust(columns ? newKey.first : newKey.second, from, to);
        moved.emplace(newKey, std::move(data));
    }
    cells = std::move(moved);
}

}  // namespace

void TStringGrid::ColumnMoved(Integer fromIndex, Integer toIndex)
{
    // Cells are renumbered before the event, so a handler sees them in their new places.
    RenumberCells(cells_, fromIndex, toIndex, true);
    TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::RowMoved(Integer fromIndex, Integer toIndex)
{
    RenumberCells(cells_, fromIndex, toIndex, false);
    TDrawGrid::RowMoved(fromIndex, toIndex);
}
