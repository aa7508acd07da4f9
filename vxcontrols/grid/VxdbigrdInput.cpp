// The grid core driven by the user: the cell editor with its picture mask, editing a cell's text, the keys, the
// mouse on cells and titles, dragging a column, and leaving the grid.
#include "vxcontrols/grid/Vxdbigrd.h"

#include <algorithm>
#include <cstdlib>

#include "db/BinaryFields.h"
#include "db/StringField.h"
#include "rtl/FlagRaised.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/grid/vxdbpicture.h"
#include "vxdata/Vxcommon.h"

namespace {

// The text of the EInvalidOperation that LeavesInvalidCell throws when the dataset has no
// OnInvalidValue handler.
constexpr const char* InvalidInputValue = "Invalid input value.  Use escape key to abandon changes";

// The prompt DeleteRecord shows when dgConfirmDelete is set; only a Cancel answer keeps the
// record.
constexpr const char* ConfirmDelete = "Delete record?";
// The timer that scrolls the grid while a column is dragged.
constexpr UINT_PTR DragTimer = 1;

}  // namespace

// ---- TvxInplaceEdit

TvxInplaceEdit::TvxInplaceEdit(TvxCustomDBGrid* grid)
    : TInplaceEdit(grid), picture_(std::make_unique<TvxDBPicture>()),
      wordWrap_(grid->Options().Contains(dgWordWrap))
{
    // The editor takes the grid's IME mode and name, so typing in a cell uses the same input
    // method as the grid.
    SetImeMode(grid->ImeMode());
    SetImeName(grid->ImeName());
}

TvxInplaceEdit::~TvxInplaceEdit() = default;

// The downcast holds because the constructor takes a TvxCustomDBGrid and hands it to TInplaceEdit
// as its grid.
TvxCustomDBGrid* TvxInplaceEdit::DBGrid() const { return static_cast<TvxCustomDBGrid*>(Grid()); }

// Read from the grid on each call, so a change to dgEnterToTab applies without rebuilding the
// editor.
bool TvxInplaceEdit::EnterIsTab() const { return DBGrid()->KeyOptions().Contains(dgEnterToTab); }

void TvxInplaceEdit::SetWordWrap(bool value)
{
    wordWrap_ = value;
    // The styles take effect only in CreateParams, so the window is recreated for the new wrap
    // setting.
    RecreateWnd();
}

void TvxInplaceEdit::CreateParams(TCreateParams& params)
{
    TInplaceEdit::CreateParams(params);
    // ES_WANTRETURN is removed so Enter is not inserted as a line break in a multi-line editor.
    params.Style &= ~DWORD(ES_WANTRETURN | ES_AUTOVSCROLL);
    // A borderless editor is made multi-line too, since the formatting rectangle set on
    // CM_FONTCHANGED applies only to multi-line edits.
    if (BorderStyle() == bsNone || wordWrap_) params.Style |= ES_MULTILINE;
    // With word wrap the text breaks at the right edge instead of scrolling sideways, and the view
    // scrolls down to follow the caret's line.
    if (wordWrap_) {
        params.Style |= ES_AUTOVSCROLL;
        params.Style &= ~DWORD(ES_AUTOHSCROLL);
    }
}

// Both are filled by LoadPicture, so before the first load the mask counts as unused.
bool TvxInplaceEdit::UsesPictureMask() { return useMaskInGrid_ && !picture_->PictureMask().empty(); }

bool TvxInplaceEdit::CheckValue(const std::string& text)
{
    // Without a mask every text passes; OnCheckValue hears each result, pass or fail.
    const bool passes = !UsesPictureMask() || vxCheckPictureText(picture_->PictureMask(), text);
    TvxCustomDBGrid* grid = DBGrid();
    if (grid->OnCheckValue) grid->OnCheckValue(this, passes);
    return passes;
}

void TvxInplaceEdit::KeyPress(char& key)
{
    // Enter becomes Tab before the base class sees it, so it moves to the next column instead of
    // ending the edit.
    if (EnterIsTab() && key == '\r') key = '\t';
    TInplaceEdit::KeyPress(key);
    // Cleared on each keystroke so maskHandled_ tells only whether the mask set the text for this
    // key.
    maskHandled_ = false;
    if (UsesPictureMask()) PictureKeyPress(key);
}

void TvxInplaceEdit::PictureKeyPress(char& key)
{
    TvxCustomDBGrid* grid = DBGrid();
    // Backspace is not run through the mask; the text it would leave is only checked, and only
    // when a handler exists to hear the result.
    if (key == '\b') {
        if (grid->OnCheckValue) CheckValue(vxTextAfterBackspace(Text(), SelStart(), SelLength()));
        return;
    }
    const TvxMaskedKeyResult result =
        vxProcessMaskedKey(this, picture_->PictureMask(), picture_->AutoFill(), key, vxEditKeyRules());
    maskHandled_ = result.textSet;
    // When the mask wrote the text itself, the grid's edit text and the link's modified flag are
    // updated by hand, so the change is kept like typed input.
    if (result.textSet) {
        grid->SetEditText(grid->Col(), grid->Row(), Text());
        grid->DataLink()->Modified();
    }
    if (result.reported && grid->OnCheckValue) grid->OnCheckValue(this, result.passes);
}

// Focus moves to the grid before the key is handed over; the key is then zeroed so the
// TInplaceEdit::KeyDown that follows in KeyDown ignores it.
void TvxInplaceEdit::HandKeyToGrid(Word& key, TShiftState shift)
{
    TvxCustomDBGrid* grid = DBGrid();
    grid->SetFocus();
    grid->KeyDown(key, shift);
    key = 0;
    Update();
}

void TvxInplaceEdit::KeyDown(Word& key, TShiftState shift)
{
    // Any key down clears the flag, so KeyUp forwards Escape to the grid only if no other key down
    // reached the editor after the flag was set.
    escapeFromBox_ = false;
    // Enter, when it acts as Tab, and Ctrl+Delete are handled by the grid: they lead to
    // TabToColumn and DeleteRecord.
    if ((key == VK_RETURN && EnterIsTab()) || (key == VK_DELETE && shift.Contains(ssCtrl))) HandKeyToGrid(key, shift);
    TInplaceEdit::KeyDown(key, shift);
}

void TvxInplaceEdit::KeyUp(Word& key, TShiftState shift)
{
    // The grid's KeyDown handles the Escape (resetting the link); zeroing the key keeps the base
    // class from handling it again.
    if (key == VK_ESCAPE && escapeFromBox_) {
        escapeFromBox_ = false;
        DBGrid()->KeyDown(key, shift);
        key = 0;
        return;
    }
    if (key == VK_RETURN && EnterIsTab()) key = VK_TAB;
    TInplaceEdit::KeyUp(key, shift);
    // Delete changes the text without a KeyPress, so the text is checked here once the key is
    // released.
    if (key == VK_DELETE && DBGrid()->OnCheckValue) CheckValue(Text());
}

void TvxInplaceEdit::ValidateError()
{
    // The editor is set to wait for the Escape before the base class reports the error.
    AwaitEscapeFromBox();
    TInplaceEdit::ValidateError();
}

void TvxInplaceEdit::LoadPicture()
{
    TvxCustomDBGrid* grid = DBGrid();
    TDataSet* dataSet = grid->DataLink()->DataSet();
    TField* field = grid->GetSelectedField();
    if (!dataSet || !field) return;
    std::string mask;
    bool autoFill = true;
    // The mask, auto-fill and whether the grid uses the mask are looked up by dataset and field
    // name; autoFill stays true unless the lookup changes it.
    vxGetPictureMask(dataSet, field->FieldName(), true, mask, autoFill, useMaskInGrid_);
    picture_->SetPictureMask(mask);
    picture_->SetAutoFill(autoFill);
    // Invalid exits are refused, so LeavesInvalidCell holds a cell whose text fails the picture.
    picture_->SetAllowInvalidExit(false);
    // Checks the field's stored text, so OnCheckValue reports whether the value as loaded fits the
    // new mask.
    CheckValue(field->EditText());
}

void TvxInplaceEdit::UpdateContents()
{
    TInplaceEdit::UpdateContents();
    // The base class loads the new cell's text first, so the picture and its check follow the
    // field now selected.
    LoadPicture();
}

void TvxInplaceEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_SETFOCUS:
        TInplaceEdit::Dispatch(message);
        // The mask is reloaded on each focus, as the selected column may have changed while the
        // editor was unfocused.
        LoadPicture();
        return;
    case WM_PASTE:
        TInplaceEdit::Dispatch(message);
        // A paste changes the text without KeyPress, so CanEditModify puts the dataset into edit
        // state and marks the link modified.
        DBGrid()->CanEditModify();
        return;
    case WM_SIZE:
        // The text was laid out and scrolled to the caret in the previous cell's size: a narrow cell wraps it into
        // lines, and scrolled past them it would show nothing in a wider one.
        TInplaceEdit::Dispatch(message);
        SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
        return;
    case CM_FONTCHANGED: {
        TInplaceEdit::Dispatch(message);
        // A borderless editor insets its text 2 pixels; the rectangle ends one pixel short of the
        // client width.
        const Integer margin = BorderStyle() == bsNone ? 2 : 0;
        RECT rect{margin, margin, ClientWidth() - 1, ClientHeight()};
        // EM_SETRECTNP needs a window, so the rectangle is set only once the handle exists.
        if (HandleAllocated()) SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
        return;
    }
    default:
        TInplaceEdit::Dispatch(message);
    }
}

// ---- cell editing

bool TvxCustomDBGrid::CanEditAcceptKey(char key)
{
    TField* field = GetSelectedField();
    // A key is accepted only with an active link, a selected field and a character the field
    // itself accepts.
    return dataLink_->Active() && field && field->IsValidChar(key);
}

Integer TvxCustomDBGrid::GetEditLimit()
{
    auto* field = dynamic_cast<TStringField*>(GetColField(GetSelectedIndex()));
    // A string field's Size becomes the editor's length limit; every other field type gets 0.
    return field ? field->Size() : 0;
}

std::string TvxCustomDBGrid::GetEditMask(Integer col, Integer)
{
    // The mask comes from the field under grid column col; the row is ignored because only the
    // current record is edited.
    TField* field = GetColField(GetDataCol(col));
    return field ? field->EditMask() : std::string();
}

std::string TvxCustomDBGrid::GetEditText(Integer col, Integer)
{
    TField* field = GetColField(GetDataCol(col));
    // editText_ holds the field's text until SetEditText overwrites it with the user's text.
    editText_ = field ? field->EditText() : std::string();
    return editText_;
}

void TvxCustomDBGrid::SetEditText(Integer, Integer, const std::string& value)
{
    // Only stores the text; the row and column are ignored.
    editText_ = value;
}

bool TvxCustomDBGrid::CanEditModify()
{
    TDataSet* dataSet = dataLink_->DataSet();
    // An empty dataset (Bof and Eof both true) can't be edited without inserting, so editing is
    // refused when inserts are not allowed.
    if (dataSet && !keyOptions_.Contains(dgAllowInsert) && dataSet->Bof() && dataSet->Eof()) return false;
    if (readOnly_ || !dataLink_->Active() || dataLink_->ReadOnly() || GetFieldCount() == 0) return false;
    if (TField* field = GetSelectedField()) {
        // Calculated and lookup fields count as editable when editCalculated_ is set and the field
        // is not read-only.
        const bool editableCalculated = editCalculated_ && vxIsCalculatedOrLookup(field) && !field->ReadOnly();
        if (!field->CanModify() && !editableCalculated) return false;
        if (ColumnByIndex(GetSelectedIndex())->IsReadOnly()) return false;
    }
    // Edit may fail to reach edit state, so Editing is tested before marking the link modified and
    // is returned as the result.
    dataLink_->Edit();
    if (dataLink_->Editing()) dataLink_->Modified();
    return dataLink_->Editing();
}

// The edited text fails its picture: the editor keeps the focus with its text selected, and the dataset's
// OnInvalidValue decides, or the user is told.
bool TvxCustomDBGrid::LeavesInvalidCell()
{
    auto* editor = dynamic_cast<TvxInplaceEdit*>(InplaceEditor());
    // The cell may be left when the editor is not a TvxInplaceEdit, uses no mask, or holds no
    // change.
    if (!editor || !editor->UsesPictureMask() || !dataLink_->IsModified()) return false;
    if (editor->CheckValue(editor->Text()) || editor->Picture()->GetAllowInvalidExit()) return false;
    editor->SelectAll();
    editor->SetFocus();
    // The link stays marked modified so the rejected text is not discarded when the editor is
    // refocused.
    dataLink_->Modified();
    TDataSet* dataSet = dataLink_->DataSet();
    if (TvxInvalidValueEvent onInvalidValue = vxGetOnInvalidValue(dataSet)) {
        onInvalidValue(dataSet, GetSelectedField());
        // True tells the caller, such as SetSelectedIndex, to stay on the cell.
        return true;
    }
    MessageBeep(0);
    editor->AwaitEscapeFromBox();
    // After the beep the editor waits for Escape, and the exception aborts the move that called
    // this.
    throw EInvalidOperation(InvalidInputValue);
}

// ---- keys

void TvxCustomDBGrid::KeyDown(Word& key, TShiftState shift)
{
    // The base call runs first; if it leaves the key zeroed, the grid does nothing more with it.
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || !dataLink_->Active() || !CanGridAcceptKey(key, shift)) return;
    if (shift.Contains(ssCtrl))
        CtrlKeyDown(key);
    else
        PlainKeyDown(key, shift);
}

void TvxCustomDBGrid::CtrlKeyDown(Word& key)
{
    TDataSet* dataSet = dataLink_->DataSet();
    switch (key) {
    case VK_PRIOR:
    // MoveBy(-ActiveRecord) goes to the first buffered row: with the active record at 3 it moves
    // by -3.
    case VK_UP: dataSet->MoveBy(-dataLink_->ActiveRecord()); break;
    case VK_NEXT:
    // Goes to the last buffered row: with 10 buffered records and the active one at 3 it moves by
    // 10 - 3 - 1 = 6.
    case VK_DOWN: dataSet->MoveBy(dataLink_->BufferCount() - dataLink_->ActiveRecord() - 1); break;
    case VK_END: dataSet->Last(); break;
    case VK_HOME: dataSet->First(); break;
    case VK_LEFT: SetSelectedIndex(0); break;
    // Uses the dataset's field count; SetSelectedIndex clamps it to the grid's last column.
    case VK_RIGHT: SetSelectedIndex(dataSet->FieldCount() - 1); break;
    case VK_DELETE:
        DeleteRecord();
        // Zeroed so the editor's base KeyDown, which runs after HandKeyToGrid, does not act on
        // Delete.
        key = 0;
        break;
    default: break;
    }
}

void TvxCustomDBGrid::DeleteRecord()
{
    TDataSet* dataSet = dataLink_->DataSet();
    // Deleting needs dgAllowDelete, dgEditing, a grid that is not read-only and a modifiable
    // dataset; otherwise the key is ignored.
    if (!keyOptions_.Contains(dgAllowDelete) || readOnly_ || !dataSet->CanModify() || !options_.Contains(dgEditing))
        return;
    if (options_.Contains(dgConfirmDelete) &&
        MessageDlg(ConfirmDelete, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrCancel)
        return;
    dataSet->Delete();
    // The editor is hidden because its text belonged to the deleted record.
    HideEditor();
}

void TvxCustomDBGrid::PlainKeyDown(Word key, TShiftState shift)
{
    TDataSet* dataSet = dataLink_->DataSet();
    // With a single field or whole-row selection there are no columns to walk, so Home and End
    // move between records.
    const bool wholeRecords = dataSet->FieldCount() == 1 || options_.Contains(dgRowSelect);
    switch (key) {
    case VK_TAB:
        // Alt+Tab is left alone; Shift+Tab walks backwards.
        if (!shift.Contains(ssAlt)) TabToColumn(!shift.Contains(ssShift));
        break;
    case VK_RETURN:
        if (keyOptions_.Contains(dgEnterToTab)) TabToColumn(!shift.Contains(ssShift));
        break;
    case VK_ESCAPE:
        // Reset drops the pending changes; with dgAlwaysShowEditor the editor stays open and the
        // restored text is checked again for OnCheckValue.
        dataLink_->Reset();
        if (!options_.Contains(dgAlwaysShowEditor)) {
            HideEditor();
        } else if (OnCheckValue) {
            if (auto* editor = dynamic_cast<TvxInplaceEdit*>(InplaceEditor())) editor->CheckValue(editor->Text());
        }
        break;
    case VK_PRIOR: dataSet->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: dataSet->MoveBy(VisibleRowCount()); break;
    case VK_END:
        if (wholeRecords) dataSet->Last();
        else SetSelectedIndex(GetFieldCount() - 1);
        break;
    case VK_HOME:
        if (wholeRecords) dataSet->First();
        else SetSelectedIndex(0);
        break;
    case VK_LEFT:
        // Under row selection Left and Right step between records instead of columns.
        if (options_.Contains(dgRowSelect)) PriorRow();
        else SetSelectedIndex(GetSelectedIndex() - 1);
        break;
    case VK_RIGHT:
        if (options_.Contains(dgRowSelect)) NextRow();
        else SetSelectedIndex(GetSelectedIndex() + 1);
        break;
    case VK_UP: PriorRow(); break;
    case VK_DOWN: NextRow(); break;
    case VK_INSERT:
        // Insert adds a record only when the grid is editable and inserts are allowed.
        if (!readOnly_ && options_.Contains(dgEditing) && keyOptions_.Contains(dgAllowInsert)) dataSet->Insert();
        break;
    case VK_F2: {
        TField* field = GetSelectedField();
        // F2 opens the editor except on blob fields and control cells; Deselect leaves the caret
        // without selecting the whole text.
        if (field && !dynamic_cast<TBlobField*>(field) && !IsControlCell(Col(), Row())) {
            SetEditorMode(true);
            if (InplaceEditor()) InplaceEditor()->Deselect();
        }
        break;
    }
    default: break;
    }
}

void TvxCustomDBGrid::KeyPress(char& key)
{
    // Converting first means that with dgEnterToTab the next test no longer sees '\r', so
    // UpdateData is skipped.
    if (keyOptions_.Contains(dgEnterToTab) && key == '\r') key = '\t';
    // Without an always-shown editor, Enter writes the edited text to the field.
    if (!options_.Contains(dgAlwaysShowEditor) && key == '\r') dataLink_->UpdateData();
    TCustomGrid::KeyPress(key);
}

void TvxCustomDBGrid::PriorRow()
{
    ScrollLineUp(dataLink_->DataSet());
}

void TvxCustomDBGrid::NextRow()
{
    TDataSet* dataSet = dataLink_->DataSet();
    // An empty new record at the end stops Down, so repeated presses do not stack blank records.
    if (IsUntouchedInsert() && dataSet->Eof()) return;
    ScrollLineDown(dataSet);
    // Scrolling past the last record appends a new one only when the dataset and grid allow
    // editing and inserts.
    if (dataSet->Eof() && dataSet->CanModify() && !readOnly_ && options_.Contains(dgEditing) &&
        keyOptions_.Contains(dgAllowInsert)) {
        HideControls();
        dataSet->Append();
    }
}

bool TvxCustomDBGrid::IsUntouchedInsert() const
{
    TDataSet* dataSet = dataLink_->DataSet();
    // An insert counts as untouched when neither the dataset nor the link reports a change.
    return dataSet->State() == dsInsert && !dataSet->Modified() && !dataLink_->IsModified();
}

// Clears the flags of one mouse click or Tab step on the way out, however it is left.
class TvxCustomDBGrid::TStepFlags {
public:
    explicit TStepFlags(TvxCustomDBGrid* grid) : grid_(grid) {}
    // The destructor clears both flags, even when an exception leaves the step early.
    ~TStepFlags()
    {
        grid_->suppressShowEditor_ = false;
        grid_->suppressCellChanged_ = false;
    }
    TStepFlags(const TStepFlags&) = delete;
    TStepFlags& operator=(const TStepFlags&) = delete;

private:
    TvxCustomDBGrid* grid_;
};

void TvxCustomDBGrid::TabToColumn(bool forward)
{
    TStepFlags clearFlags(this);
    // The first data column that is not fixed; with an indicator, FixedCols 1 and indicatorOffset_
    // 1 give 0.
    const Integer firstCol = TCustomGrid::FixedCols() - indicatorOffset_;
    const Integer lastCol = GetFieldCount() - 1;
    const Integer start = GetSelectedIndex();
    auto tabStop = [&](Integer dataCol) { return TabStops(dataCol + indicatorOffset_); };
    Integer col = start;
    // Walks one column at a time, wrapping to the previous or next row; e.g. four columns, start
    // 3, forward, only column 1 a tab stop: 4 > 3 moves to the next row at column 0, which is
    // skipped, and column 1 is selected.
    while (true) {
        col += forward ? 1 : -1;
        if (col < firstCol) {
            HideControls();
            // When the walk will land on the wrapped-to column, the editor is kept from opening
            // during the row move.
            if (lastCol != start && tabStop(lastCol)) suppressShowEditor_ = true;
            PriorRow();
            col = lastCol;
        } else if (col > lastCol) {
            HideControls();
            if (start == 0 && tabStop(0)) suppressShowEditor_ = true;
            NextRow();
            col = 0;
        }
        // Back at the start with no tab stop found, the selection stays where it is.
        if (col == start) return;
        if (tabStop(col)) break;
        // The column was not a stop, so the suppression set for a wrap no longer applies.
        suppressShowEditor_ = false;
    }
    suppressShowEditor_ = false;
    SetSelectedIndex(col);
}

// ---- mouse

void TvxCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // Nothing happens when the grid can't take focus.
    if (!AcquireFocus()) return;
    if (button == mbLeft && shift.Contains(ssDouble)) {
        DblClick();
        return;
    }
    if (Sizing(x, y)) {
        // The editor's text is written to the field before the base class starts resizing.
        dataLink_->UpdateData();
        TCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y >= 0 && cell.Y < titleOffset_) {
        PressTitle(cell, shift);
        // Columns can be moved at design time or when goColMoving is set; a left press on a
        // non-fixed title starts the drag loop, which returns only after release.
        const bool moving = ComponentState().Contains(csDesigning) || TCustomGrid::Options().Contains(goColMoving);
        if (moving && cell.X >= TCustomGrid::FixedCols()) {
            if (shift.Contains(ssLeft)) DragColumn(x, y);
            return;
        }
        if (moving) TCustomGrid::MouseDown(button, shift, x, y);
    } else if (cell.Y >= 0 && cell.X >= 0 && dataLink_->Active()) {
        ClickDataCell(cell, button, shift);
    }
    Update();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TvxCustomDBGrid::ClickDataCell(TGridCoord cell, TMouseButton button, TShiftState shift)
{
    {
        // The inner block ends the flags' lifetime before the multi-select handling below.
        TStepFlags clearFlags(this);
        const TGridCoord current{Col(), Row()};
        // A click on the current cell opens the editor, except on control and memo cells.
        if (cell == current && !IsControlCell(cell.X, cell.Y) && !IsMemoCell(cell.X, cell.Y)) ShowEditor();
        const bool rowChange = cell.Y >= titleOffset_ && cell.Y != Row();
        if (rowChange) suppressShowEditor_ = true;
        const bool cellChange = !(cell == current);
        // Cell-change notices are held back during the column and row moves, so DoCellChanged runs
        // once at the end.
        suppressCellChanged_ = true;
        if (cell.X >= TCustomGrid::FixedCols()) SetSelectedIndex(cell.X - indicatorOffset_);
        suppressShowEditor_ = false;
        // Grid rows map to buffered records: clicking row 5 while on row 3 moves the dataset by 2.
        if (rowChange) dataLink_->DataSet()->MoveBy(cell.Y - Row());
        suppressCellChanged_ = false;
        if (cellChange) DoCellChanged();
    }
    if (!options_.Contains(dgMultiSelect)) return;
    const bool shiftOrCtrl = shift.Contains(ssShift) || shift.Contains(ssCtrl);
    const TBookmark anchorBefore = anchorBookmark_;
    // Clicks in the multi-select checkbox column skip this toggling.
    if (!IsMultiSelectCheckBoxColumn(cell.X)) {
        if (shiftOrCtrl) {
            if (IsCurrentRecordSelected()) UnselectRecord();
            else SelectRecord();
        } else if (multiSelectOptions_.Contains(msoAutoUnselect) && button == mbLeft) {
            UnselectAll();
            SelectRecord();
        }
    }
    if ((shiftOrCtrl || multiSelectOptions_.Contains(msoAutoUnselect)) &&
        multiSelectOptions_.Contains(msoShiftSelect)) {
        shiftSelectActive_ = true;
        TDataSet* dataSet = dataLink_->DataSet();
        // Pending edits are posted before the bookmark is taken; the anchor moves here only if the
        // selection calls above left it unchanged.
        dataSet->CheckBrowseMode();
        if (anchorBookmark_ == anchorBefore) anchorBookmark_ = dataSet->GetBookmark();
    }
}

void TvxCustomDBGrid::PressTitle(TGridCoord cell, TShiftState shift)
{
    // Titles act as buttons only when titleButtons_ is set, for the left button, and not at design
    // time.
    if (!titleButtons_ || !shift.Contains(ssLeft) || ComponentState().Contains(csDesigning)) return;
    pressedTitleCol_ = cell.X;
    pressedTitleRow_ = cell.Y;
    InvalidateCell(cell.X, cell.Y);
}

void TvxCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // Sizing is tested before the base call, which ends the sizing state.
    const bool sized = Sizing(x, y);
    TCustomGrid::MouseUp(button, shift, x, y);
    if (sized && OnColWidthChanged) OnColWidthChanged(this, MouseCoord(x, y).X);
    if (pressedTitleCol_ >= 0) {
        const Integer col = pressedTitleCol_, row = pressedTitleRow_;
        pressedTitleCol_ = -1;
        InvalidateCell(col, row);
        const TGridCoord cell = MouseCoord(x, y);
        TField* field = GetColField(GetDataCol(col));
        // A title click fires only when the mouse is released over the same title, a field lies
        // behind it and no column was dragged.
        if (cell.X == col && cell.Y == row && y >= 0 && field && !columnDragged_)
            DoTitleButtonClick(field->FieldName());
    }
    // Cleared whether or not a title was pressed.
    pressedTitleRow_ = -1;
}

bool TvxCustomDBGrid::DoMouseWheelDown(TShiftState, TPoint)
{
    if (!dataLink_->Active()) return false;
    // Each wheel notch scrolls one record; an inactive link leaves the wheel unhandled.
    Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    return true;
}

bool TvxCustomDBGrid::DoMouseWheelUp(TShiftState, TPoint)
{
    if (!dataLink_->Active()) return false;
    Perform(WM_VSCROLL, SB_LINEUP, 0);
    return true;
}

// ---- the column drag

void TvxCustomDBGrid::DragColumn(Integer x0, Integer y0)
{
    SetCapture(Handle());
    bool dragging = false;
    columnDragged_ = false;
    dragRightLimit_ = Width();
    dragLastX_ = x0;
    try {
        // The loop pumps messages itself and runs until the capture is released, by the drop or by
        // anyone else.
        while (GetCapture() == Handle()) {
            POINT cursor;
            GetCursorPos(&cursor);
            ::ScreenToClient(Handle(), &cursor);
            MSG msg;
            const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            // WM_QUIT is posted again so the application's own loop still sees it, and the drag
            // ends.
            if (got == 0) PostQuitMessage(Integer(msg.wParam));
            if (got <= 0) break;
            if (msg.message == WM_MOUSEMOVE && !dragging) {
                // Moves of up to 2 pixels from the press do not start a drag, so a plain click
                // stays a title click.
                if (std::abs(cursor.x - x0) <= 2 && std::abs(cursor.y - y0) <= 2) continue;
                dragging = true;
                StartColumnDrag(x0, y0);
            } else if (msg.message == WM_MOUSEMOVE) {
                MoveDragImage(cursor.x);
            } else if (msg.message == WM_TIMER && msg.hwnd == Handle() && dragging) {
                ScrollWhileDragging();
            } else if (msg.message == WM_LBUTTONUP && dragging) {
                DropColumn(cursor.x);
                ReleaseCapture();
                // The button-up is still dispatched, so MouseUp runs for the grid.
                DispatchMessageA(&msg);
            } else {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    } catch (...) {
        // On an exception the timer, image and capture are released and the drag is marked ended
        // before rethrowing.
        if (dragging) KillTimer(Handle(), DragTimer);
        dragBitmap_.reset();
        if (GetCapture() == Handle()) ReleaseCapture();
        columnDragEnded_ = true;
        throw;
    }
    // An image left over means the capture was lost without a drop; the timer is stopped and the
    // grid repainted.
    if (dragBitmap_) {
        KillTimer(Handle(), DragTimer);
        dragBitmap_.reset();
        Invalidate();
    }
    if (GetCapture() == Handle()) ReleaseCapture();
    columnDragEnded_ = true;
}

// The pressed title becomes an image that follows the mouse.
void TvxCustomDBGrid::StartColumnDrag(Integer x0, Integer y0)
{
    // Tells MouseUp not to treat the release as a title click.
    columnDragged_ = true;
    const TGridCoord pressed = MouseCoord(x0, y0);
    dragStartCol_ = pressed.X;
    const TRect cell = CellRect(pressed.X, pressed.Y);
    const Integer thumb = GetSystemMetrics(SM_CXVSCROLL);
    // The column's own width is used when its cell is clipped; the image is capped to the grid
    // width less the scroll bar and indicator, e.g. 400 - (17 + 9) - 14 = 360.
    Integer width = std::max<Integer>(cell.right - cell.left, ColWidths(pressed.X));
    width = std::min(width, Width() - (showVertScrollBar_ ? thumb + 9 : 10) -
                                (options_.Contains(dgIndicator) ? ColWidths(0) + 2 : 0));
    const Integer height = cell.bottom - cell.top;
    dragBitmap_ = std::make_unique<TBitmap>();
    // The bitmap is never smaller than one pixel.
    dragBitmap_->SetWidth(std::max<Integer>(width, 1));
    dragBitmap_->SetHeight(std::max<Integer>(height, 1));
    {
        // drawingDragImage_ is raised only while the title is drawn into the bitmap.
        TFlagRaised drawingImage(drawingDragImage_);
        DrawCell(pressed.X, pressed.Y, Rect(0, 0, width, height), TGridDrawState{gdFixed});
        // A black line draws the image's right and bottom edges.
        PolyLine(clBlack, {{width - 1, 0}, {width - 1, height - 1}, {-1, height - 1}});
    }
    // Keeps the cursor at the same distance from the image's left edge as when it grabbed the
    // title.
    dragGrabOffset_ = x0 - cell.left;
    dragImageRect_ = TRect{};
    // Every 100 ms ScrollWhileDragging may scroll the grid.
    SetTimer(Handle(), DragTimer, 100, nullptr);
    // With a horizontal scroll bar, the right limit leaves out a scroll-bar width.
    dragRightLimit_ = NeedsHorzScrollBar() ? Width() - thumb : Width();
}

void TvxCustomDBGrid::MoveDragImage(Integer x)
{
    ::InvalidateRect(Handle(), &dragImageRect_, FALSE);
    Update();
    dragImageRect_ = Bounds(x - dragGrabOffset_, dragVertOffset_, dragBitmap_->Width(), dragBitmap_->Height());
    Canvas()->Draw(dragImageRect_.left, dragImageRect_.top, dragBitmap_.get());
    // The direction lets ScrollWhileDragging scroll only toward the side the mouse is heading.
    dragMovingRight_ = x > dragLastX_;
    dragLastX_ = x;
}

// The grid scrolls while the image passes its right edge or the left of the first scrollable column shown.
void TvxCustomDBGrid::ScrollWhileDragging()
{
    const bool lastColShown = LeftCol() + VisibleColCount() >= ColCount();
    Integer left = LeftCol();
    // Each tick scrolls at most one column, and never past the last column or before the first
    // non-fixed one.
    if (dragMovingRight_ && dragImageRect_.right > dragRightLimit_ && !lastColShown)
        ++left;
    else if (!dragMovingRight_ && dragImageRect_.left < CellRect(LeftCol(), 0).left &&
             LeftCol() > TCustomGrid::FixedCols())
        --left;
    if (left == LeftCol()) return;
    SetLeftCol(left);
    Update();
    Canvas()->Draw(dragImageRect_.left, dragImageRect_.top, dragBitmap_.get());
}

void TvxCustomDBGrid::DropColumn(Integer x)
{
    KillTimer(Handle(), DragTimer);
    ::InvalidateRect(Handle(), &dragImageRect_, FALSE);
    dragBitmap_.reset();
    const Integer lastCol = ColCount() - 1;
    const TRect lastCell = CellRect(lastCol, 0);
    Integer target;
    // A drop right of the last column's visible edge targets the last column; otherwise the column
    // under x is kept within the non-fixed columns.
    if (lastCell.right > lastCell.left && x > lastCell.right)
        target = lastCol;
    else
        target = std::clamp(MouseCoord(x, 0).X, TCustomGrid::FixedCols(), lastCol);
    pressedTitleCol_ = -1;
    // Dropping on the starting column only repaints its title.
    if (target == dragStartCol_)
        InvalidateCell(dragStartCol_, 0);
    else
        MoveColumn(dragStartCol_, target);
}

// ---- leaving the grid

void TvxCustomDBGrid::ExitGrid(TMessage& message)
{
    if (dataLink_->Active()) {
        try {
            TDataSet* dataSet = dataLink_->DataSet();
            // With dgCancelOnExit an untouched new record is cancelled on exit; otherwise the
            // edited text is written.
            if (options_.Contains(dgCancelOnExit) && IsUntouchedInsert() && CanCancelOnExit())
                dataSet->Cancel();
            else
                dataLink_->UpdateData();
        } catch (...) {
            // If writing fails, the grid takes the focus back and the exception passes on, so the
            // exit message is not handled.
            SetFocus();
            throw;
        }
    }
    TCustomGrid::Dispatch(message);
}
