// The lookup combo's drop-down window: opening, placing and closing the grid (and the mouse hook that closes it on a
// press elsewhere), the arrow button, the edit's layout and the painting of the combo's face.
#include "vxcontrols/lookup/vxdblook.h"

#include <algorithm>
#include <vector>

#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "engine/components/BseDatabase.h"
#include "rtl/FlagRaised.h"
#include "rtl/IntConv.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vxcontrols/lookup/Vxdotdot.h"
#include "vxcontrols/lookup/vxdblookInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxstr.h"
#include "vxdata/Vxtable.h"

using vxlookup::SplitTabs;
using vxlookup::TSearching;

namespace {

// A library table that narrows its records to the search text, by NarrowSearch or by an SQL range.
bool NarrowsToTheSearch(TvxTable* table)
{
    // A null table never narrows. SyncSQLByRange alone is not enough: the table also needs a
    // database that reports itself SQL-based.
    return table && (table->NarrowSearch ||
                     (table->SyncSQLByRange && table->Database() && table->Database()->IsSQLBased()));
}

// One hook handle for every combo in the module, nullptr while none is installed. InstallMouseHook
// sets it only when it is null, and RemoveMouseHook clears it, so at most one hook is chained at a
// time.
HHOOK lookupComboHook = nullptr;

// Shown by DropDown; which one depends on whether a lookup table is set at all.
constexpr const char* NoLookupTable = "No lookup table specified!";
constexpr const char* LookupTableInactive = "Lookup table is not active!";

// The lookup combo whose open grid a press outside it and its grid closes.
LRESULT CALLBACK LookupComboMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The next hook is called first on every path and its result is returned unchanged, so the
    // hook never swallows a mouse message.
    const LRESULT result = CallNextHookEx(lookupComboHook, code, wParam, lParam);
    // A negative code must be passed on untouched. Only left-button presses, in the client or
    // non-client area, are examined.
    if (code < 0 || (wParam != WM_LBUTTONDOWN && wParam != WM_NCLBUTTONDOWN)) return result;
    try {
        // Only the screen's active control is considered. When it is not a lookup combo, or its
        // grid is closed, the press is ignored.
        auto* combo = dynamic_cast<TvxDBCustomLookupCombo*>(Screen->ActiveControl());
        if (!combo || !combo->IsDroppedDown()) return result;
        // The hook's point is in screen coordinates, as are the rectangles from GetWindowRect
        // below.
        const POINT point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
        RECT gridRect, comboRect;
        GetWindowRect(combo->DropDownGrid()->Handle(), &gridRect);
        GetWindowRect(combo->Handle(), &comboRect);
        // A press inside the grid or the combo's window keeps it open. Any other press closes it
        // as modified, so the typed text is checked and written.
        if (!PtInRect(&gridRect, point) && !PtInRect(&comboRect, point)) combo->CloseUp(true);
    } catch (...) {
        Application->HandleException(nullptr);
    }
    return result;
}

}  // namespace

// ---- the mouse hook

HHOOK TvxDBCustomLookupCombo::MouseHook()
{
    // The shared handle, nullptr when no combo has its grid open.
    return lookupComboHook;
}

// The hook is thread-local (no module, the current thread id). A second call while the hook is in
// place does nothing.
void TvxDBCustomLookupCombo::InstallMouseHook()
{
    if (!lookupComboHook)
        lookupComboHook = SetWindowsHookExA(WH_MOUSE, LookupComboMouseHook, nullptr, GetCurrentThreadId());
}

// Without a hook this does nothing. The handle is reset so the next DropDown can install the hook
// again.
void TvxDBCustomLookupCombo::RemoveMouseHook()
{
    if (!lookupComboHook) return;
    UnhookWindowsHookEx(lookupComboHook);
    lookupComboHook = nullptr;
}

// ---- close-up

void TvxDBCustomLookupCombo::RestoreSavedText()
{
    // Display value, lookup value 1 and the edit text all go back to the snapshot taken by the
    // last successful close-up or accepted not-in-list text.
    SetDisplayValue(savedText_);
    grid_->SetLookupValueText(1, savedLookupValue_);
    SetText(savedText_);
    // The text is selected only when the combo has focus.
    if (Focused()) SelectAll();
}

void TvxDBCustomLookupCombo::CloseUp(bool modified)
{
    // closingUp_ is raised by CloseUpOpen, so a CloseUp reached from its handlers or from the
    // mouse hook meanwhile returns at once.
    if (closingUp_) return;
    if (!IsDroppedDown()) {
        // A closed combo only checks its typed text.
        CloseUpClosed();
        return;
    }
    // If closing fails, the grid is hidden, the flags are lowered and the hook is removed before
    // the exception goes on, so the next DropDown or CloseUp starts from a closed state.
    try {
        CloseUpOpen(modified);
    } catch (...) {
        grid_->SetVisible(false);
        inNotInList_ = false;
        writingValue_ = false;
        closingUp_ = false;
        Repaint();
        RemoveMouseHook();
        throw;
    }
}

// The text of a closed combo is checked when the focus leaves it.
void TvxDBCustomLookupCombo::CloseUpClosed()
{
    // Without a display field there is nothing to compare the text with.
    TField* displayField = grid_->DisplayField();
    if (!displayField) return;
    // The handler is asked only once per text: the text must differ from the saved one, no handler
    // call may be running, and a plain combo's display field must not be calculated.
    if (OnNotInList && Text() != savedText_ && !inNotInList_ && (IsLookupFieldBound() || !displayField->Calculated())) {
        // The typed text is first searched on the search index. A row that matches keeps the text,
        // and savedText_ is not updated then.
        SelectSearchIndex(true);
        DoIncrementalSearch();
        if (lastSearchFound_) return;
        // An empty text skips the handler and counts as accepted.
        bool accept = true;
        if (!Text().empty()) {
            {
                // inNotInList_ stays raised for the handler's call only, so a close-up triggered
                // inside the handler skips this branch.
                TFlagRaised notInList(inNotInList_);
                OnNotInList(this, LookupTable(), Text(), accept);
            }
            vxReleaseLeftButton();
            // A refused text is replaced by the saved text and value.
            if (!accept) RestoreSavedText();
        }
        // The saved text follows whatever now stands, accepted or restored.
        savedText_ = Text();
        return;
    }
    // Without a handler, a csDropDown combo whose display is not the lookup field drops a changed
    // text that found no row.
    if (style_ == TvxDBLookupComboStyle::csDropDown && !grid_->DisplayIsLookupField() && Text() != savedText_ && !lastSearchFound_)
        RestoreSavedText();
}

// Asks OnNotInList about a text no row matched; false when it refused (the saved text and value are back then).
bool TvxDBCustomLookupCombo::TakeNotInList(bool& notInListAccepted)
{
    // Starts as accepted, so a combo without a handler, or with an empty text, keeps its text.
    notInListAccepted = true;
    if (OnNotInList && !Text().empty()) {
        {
            TFlagRaised notInList(inNotInList_);
            OnNotInList(this, LookupTable(), Text(), notInListAccepted);
        }
        vxReleaseLeftButton();
        // Only an accepted text becomes the saved text.
        if (notInListAccepted) savedText_ = Text();
    }
    // Refused: the lookup value, not just the grid's text, is set back, and the caller ends the
    // close-up early.
    if (!notInListAccepted) {
        SetDisplayValue(savedText_);
        SetLookupValue(savedLookupValue_);
        return false;
    }
    // When the displayed field is the lookup field, the typed text becomes both the lookup and the
    // display value. It is written to the bound field only when it differs.
    if (grid_->DisplayIsLookupField()) {
        const std::string text = Text();
        SetLookupValue(text);
        SetDisplayValue(text);
        TField* field = fieldLink_->Field();
        if (field && field->AsString() != Text()) field->SetAsString(Text());
    } else if (!IsLookupFieldBound()) {
        grid_->SetLookupValueText(1, grid_->LookupFields(1)->AsString());
        if (!DataSource()) SetText(searchedText_);
    }
    return true;
}

// Used for a combo with no data set. As called from CloseUpOpen, a found text never went through
// TakeNotInList, so the flag is false there and a found row always replaces the text.
void TvxDBCustomLookupCombo::WriteUnboundValue(bool wasFound, bool notInListAccepted)
{
    if (wasFound && !notInListAccepted) {
        TField* displayField = grid_->DisplayField();
        SetText(grid_->DisplayIsLookupField() ? LookupValue() : displayField->AsString());
    }
    if (wasFound) {
        TakeListSelection();
    } else if ((!notInListAccepted && style_ == TvxDBLookupComboStyle::csDropDownList) || !grid_->DisplayIsLookupField()) {
        SetText("");
        grid_->SetLookupValueText(1, "");
    }
}

// A combo bound to a plain field writes the lookup value (and lookup fields 2 and 3 into their namesakes). A value
// the field refuses is reported, the saved text and value come back and nothing counts as changed.
void TvxDBCustomLookupCombo::WritePlainField(bool wasFound, bool& modified)
{
    // modified is recomputed from real differences, not taken from the caller.
    modified = false;
    // writingValue_ stays raised for the whole write, including the exception path.
    TFlagRaised writing(writingValue_);
    // Shared by the refused drop-down-list case and by a field that throws.
    auto restore = [this] {
        grid_->SetDisplayValueText(savedText_);
        grid_->SetLookupValueText(1, savedLookupValue_);
        SetText(savedText_);
    };
    try {
        // CloseUpOpen calls this only when a data source with a data set exists.
        if (TDataSet* dataSet = DataSource()->DataSet())
            for (Integer i = 2; i <= 3; ++i) {
                TField* lookupField = grid_->LookupFields(i);
                TField* target = lookupField ? dataSet->FindField(lookupField->FieldName()) : nullptr;
                // Lookup fields 2 and 3 are copied into the data set's fields of the same name,
                // only while the grid has a selected row.
                if (!target || grid_->SelectedRow() < 0) continue;
                // The value is written even when unchanged; only a difference counts as a
                // modification.
                if (target->AsString() != lookupField->AsString()) modified = true;
                target->SetAsString(lookupField->AsString());
            }
        TField* field = fieldLink_->Field();
        if (field && field->AsString() != LookupValue()) modified = true;
        // A drop-down-list combo with no found row keeps the list's text.
        const bool keepsListText = style_ == TvxDBLookupComboStyle::csDropDownList && !wasFound;
        if (field && modified) {
            // Before the write, such a combo shows the grid's display value instead of the typed
            // text.
            if (keepsListText && !grid_->DisplayIsLookupField()) SetText(grid_->DisplayValue());
            field->SetAsString(LookupValue());
        } else if (keepsListText) {
            restore();
        }
    } catch (const Exception& e) {
        restore();
        modified = false;
        Application->ShowException(e);
    }
    Repaint();
}

// An invisible combo shows for the moment its grid is hidden.
void TvxDBCustomLookupCombo::HideGrid()
{
    // The combo's own visibility is restored after the grid is hidden.
    const bool invisible = !Visible();
    if (invisible) SetVisible(true);
    grid_->SetVisible(false);
    if (invisible) SetVisible(false);
}

void TvxDBCustomLookupCombo::CloseUpOpen(bool& modified)
{
    // Raised before any handler can run. It is lowered on both the early return and the normal
    // end.
    closingUp_ = true;
    const bool wasFound = lastSearchFound_;
    bool notInListAccepted = false;
    TDataSource* source = DataSource();
    const bool unbound = !source || !source->DataSet();
    const bool writable = fieldLink_->Editing() || IsLookupFieldBound() || unbound;
    // The typed text matched no row and could be written.
    if (modified && !wasFound && writable) {
        grid_->SetVisible(false);
        Repaint();
        // From here on the text counts as found, whatever the handler answers.
        lastSearchFound_ = true;
        // The not-in-list path runs when there is a handler, or for a csDropDown combo displaying
        // the lookup field, which then takes the typed text as its value.
        if ((style_ == TvxDBLookupComboStyle::csDropDown && grid_->DisplayIsLookupField()) || OnNotInList) {
            // A refusal ends the close-up without SetModified or OnCloseUp. The grid is already
            // hidden and the hook is removed.
            if (!TakeNotInList(notInListAccepted)) {
                closingUp_ = false;
                RemoveMouseHook();
                return;
            }
        } else if (style_ == TvxDBLookupComboStyle::csDropDown && !grid_->DisplayIsLookupField() && Text() != savedText_) {
            SetDisplayValue(savedText_);
            grid_->SetLookupValueText(1, savedLookupValue_);
            SetText(savedText_);
        }
    }
    if (modified && writable) {
        if (unbound) {
            WriteUnboundValue(wasFound, notInListAccepted);
        } else if (IsLookupFieldBound()) {
            Repaint();
            grid_->SetVisible(false);
            // The write may change modified.
            WriteLookupFields(modified);
            // The text is read back from the field after the write.
            SetText(fieldLink_->Field() ? fieldLink_->Field()->AsString() : std::string());
            SelectAll();
        } else {
            WritePlainField(wasFound, modified);
        }
    } else {
        // Nothing written means nothing modified, even when the caller passed true.
        modified = false;
    }
    HideGrid();
    Repaint();
    // A combo whose text cannot be edited shows no caret once closed.
    if (!CanEditText()) HideCaret(Handle());
    if (modified) {
        // The search counter is raised while the table is resynchronised. DataChanged of a detail
        // list ignores cursor moves while SearchDepth is above zero, so this does not start
        // another refresh.
        TSearching searching(LookupTvxTable());
        LookupTable()->UpdateCursorPos();
        LookupTable()->Resync({});
        // A new snapshot for RestoreSavedText and the next close-up.
        savedText_ = Text();
        savedLookupValue_ = LookupValue();
    }
    SetModified(modified);
    // An unbound combo passes a null data set to the handler.
    if (OnCloseUp) OnCloseUp(this, LookupTable(), unbound ? nullptr : source->DataSet(), modified);
    closingUp_ = false;
    RemoveMouseHook();
}

// ---- drop-down

void TvxDBCustomLookupCombo::AddSelectedLine()
{
    // The display field is used only for a combo bound to a lookup field. Otherwise the first name
    // of LookupField is looked up in the table.
    TField* field = IsLookupFieldBound() ? grid_->DisplayField() : nullptr;
    if (!field) {
        Integer position = 1;
        std::string name;
        // Position 1 starts at the list's head, so "CODE;NAME" gives "CODE".
        vxNextToken(LookupField(), ";", position, name);
        field = LookupTable()->FindField(name);
    }
    // The line has the form name, tab, width, tab, label (e.g. "CODE\t10\tCode"). ResolveFields
    // reads the name back and ColumnsWidth reads the width and label.
    if (field)
        Selected()->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel());
}

// The grid's height for the rows (never fewer than none) and its title.
Integer TvxDBCustomLookupCombo::DropDownHeight(Integer rows)
{
    // Row lines add one pixel per row and remove two from the fixed five. With row height 16, row
    // lines, titles (offset 1) and 5 rows: (16+1)*(1+5)+5-2 = 105. Without lines or titles: 16*5+5
    // = 85.
    const Integer lines = Options().Contains(loRowLines) ? 1 : 0;
    return (grid_->DefaultRowHeight() + lines) * (grid_->TitleOffset() + std::max(rows, 0)) + 5 - 2 * lines;
}

void TvxDBCustomLookupCombo::DropDown()
{
    // A missing or closed table opens nothing. The button is disabled and re-enabled with a
    // repaint each time, so it visibly flashes.
    if (!LookupTable() || !LookupTable()->Active()) {
        MessageDlg(LookupTable() ? LookupTableInactive : NoLookupTable, mtWarning, TMsgDlgButtons{mbOK}, 0);
        button_->SetEnabled(false);  // the button flashes
        button_->Repaint();
        button_->SetEnabled(true);
        button_->Repaint();
        return;
    }
    // Already open, or 20 pixels wide or less (PositionDropDown has the same limit): nothing
    // happens.
    if (IsDroppedDown() || Width() <= 20) return;
    grid_->SetSelectedRow(-1);
    // Without any Selected line, one line for the lookup field is added so the grid has a column.
    if (Selected()->Count() == 0) AddSelectedLine();
    // Unless dropDownPending_ is set, the grid is moved to the combo's current value. A TvxQuery
    // lookup table with its own data source starts editing first.
    if (!dropDownPending_) {
        if (vxIsClassNamed(LookupTable()->ClassType(), "TvxQuery") && vxGetDataSource(LookupTable())) BeginEdit();
        grid_->LocateCurrentValue(true);
    }
    if (UseTFields())
        vxApplySelected(LookupTable(), Selected());
    else
        grid_->LayoutChanged();
    if (OnDropDown) OnDropDown(this);
    // A drop-down count of 0 still shows one row.
    rowsShown_ = dropDownCount_ == 0 ? 1 : dropDownCount_;
    grid_->SetHeight(DropDownHeight(rowsShown_));
    {
        // sizing_ lets the grid's WM_SIZE handling run while the grid is still hidden.
        TFlagRaised sizing(grid_->sizing_);
        PositionDropDown();
        grid_->UpdateRowCount();
    }
    grid_->SetImageList(imageList_);
    grid_->SetVisible(true);
    // FitToRecords may shrink the grid and re-create its window. The grid is therefore shown again
    // after it.
    FitToRecords();
    // Without a lookup field, the grid displays the combo's text.
    if (LookupField().empty()) grid_->SetDisplayValueText(Text());
    grid_->SetColumnAttributes();
    grid_->UpdateRowCount();
    grid_->SetVisible(true);
    // The typed-search comparison starts from the grid's display value.
    lastSearchText_ = grid_->DisplayValue();
    // The focus stays in the combo. The edit is read-only when the data cannot be modified.
    SetFocus();
    TCustomEdit::SetReadOnly(!CanModifyData());
    if (!dropDownPending_) SelectAllIfEditable();
    ShowCaret(Handle());
    Repaint();
    // The hook goes in last, once the grid is on screen.
    InstallMouseHook();
}

// A table with fewer records than rows shrinks the grid to them, without a vertical scroll bar; the bar is switched
// (and the window re-created) only when it changes. A table narrowed to the typed text keeps the rows, as its
// records change with every key. A link that filled all the rows it has room for is no short table, however short
// the view.
void TvxDBCustomLookupCombo::FitToRecords()
{
    // Example: with 3 records, 8 rows shown and a buffer of 8, the grid shrinks to 3 rows. With 8
    // records in a buffer of 8 it does not shrink, even if the view is shorter.
    const Integer records = grid_->DataLink()->RecordCount();
    const bool fewer = records < rowsShown_ && records < grid_->DataLink()->BufferCount() &&
                       !NarrowsToTheSearch(LookupTvxTable());
    // True when the bar must flip: hidden for a short table while it is shown, or shown while it
    // is hidden.
    const bool barChanges = fewer == grid_->ShowVertScrollBar();
    if (!fewer && !barChanges) return;
    // The text and selection are saved here and put back once the grid is placed.
    const std::string text = Text();
    const Integer selStart = SelStart(), selLength = SelLength();
    if (fewer) {
        rowsShown_ = records;
        grid_->SetHeight(DropDownHeight(rowsShown_));
    }
    if (barChanges) {
        // internalUpdate_ stays raised while the window is re-created.
        TFlagRaised internal(internalUpdate_);
        grid_->SetShowVertScrollBar(!fewer);
        // HandleNeeded makes the new window exist before PositionDropDown moves it by its handle.
        grid_->RecreateWnd();
        grid_->HandleNeeded();
    }
    {
        TFlagRaised sizing(grid_->sizing_);
        PositionDropDown();
    }
    SetText(text);
    // While a drop-down is pending with match text shown, the selection is kept as typed.
    // Otherwise the caret goes to the end of the text.
    if (showMatchText_ && dropDownPending_) {
        SetSelStart(selStart);
        SetSelLength(selLength);
    } else {
        SetSelStart(Integer(text.size()));
    }
}

Integer TvxDBCustomLookupCombo::ColumnsWidth(Integer skip)
{
    TCanvas* canvas = grid_->Canvas();
    // Room for the vertical scroll bar's thumb plus one pixel.
    Integer width = GetSystemMetrics(SM_CXHTHUMB) + 1;
    const Integer lineWidth = grid_->GridLineWidth();
    // skip leaves out the last columns; PositionDropDown passes 1 to measure all but the last.
    for (Integer col = 0; col < grid_->ColCount() - skip; ++col) {
        Integer characters = 0;
        std::string title;
        if (UseTFields()) {
            TField* field = grid_->GetFields(col);
            // A column without a field adds nothing, not even its line.
            if (!field) continue;
            characters = field->DisplayWidth();
            title = field->DisplayLabel();
        } else if (col < Selected()->Count()) {
            std::vector<std::string> parts = SplitTabs(Selected()->Strings(col));
            characters = parts.size() > 1 ? StrToIntDef(parts[1], 0) : 0;
            title = parts.size() > 2 ? parts[2] : std::string();
        }
        canvas->Font()->Assign(grid_->Font());
        // Example: 10 characters, a "0" of 7 pixels and a 1-pixel line give 71. With titles, a
        // title 80 pixels wide widens the column to 80.
        Integer columnWidth = characters * canvas->TextWidth("0") + lineWidth;
        if (Options().Contains(loTitles)) {
            canvas->Font()->Assign(grid_->TitleFont());
            columnWidth = std::max(columnWidth, canvas->TextWidth(title));
        }
        width += columnWidth;
    }
    return width;
}

void TvxDBCustomLookupCombo::PositionDropDown()
{
    // Combos of 20 pixels or less get no drop-down.
    if (Width() <= 20) return;
    const TPoint origin = ClientOrigin();
    const Integer originX = Integer(origin.x), originY = Integer(origin.y);
    const Integer gridHeight = grid_->Height();
    // The grid starts one pixel above the combo's bottom, or right at it when the combo has no
    // border.
    Integer top = originY + Height() - 1 + (BorderStyle() == bsNone ? 1 : 0);
    // Overflowing the screen bottom moves the grid above the combo, or back below if it would then
    // start above the screen. Example: origin y 700, height 21, grid 105, screen 768: 720+105 >
    // 768, so top = 700-105+1 = 596.
    if (GetSystemMetrics(SM_CYSCREEN) < top + gridHeight) {
        top = originY - gridHeight + 1;
        if (top < 0) top = originY + Height() - 1;
    }
    const Integer lines = grid_->ColCount() * grid_->GridLineWidth() + vxComboButtonWidth();
    // An explicit drop-down width wins over the measured columns.
    const Integer wanted = dropDownWidth_ != 0 ? dropDownWidth_ : ColumnsWidth(0) + lines;
    const TCustomForm* form = GetParentForm(this);
    // A grid under a stay-on-top form must be topmost too, or the form would cover it.
    const HWND insertAfter = form && form->FormStyle() == fsStayOnTop ? HWND_TOPMOST : HWND_TOP;
    Integer width, x;
    if (dropDownAlignment_ == taLeftJustify) {
        // Left-aligned: never narrower than the combo minus 4, never wider than the room to the
        // screen's right edge unless the combo is. Example: width 150, x 900, screen 1024, wanted
        // 300: min(122,300) = 122, max(146,122) = 146.
        width = std::max(Width() - 4, std::min(GetSystemMetrics(SM_CXSCREEN) - originX - 2, wanted));
        x = originX;
    } else {
        // Right-aligned: the right edges line up, and the width is capped by the room left of the
        // combo's right edge. Example: width 150, x 100, wanted 300: width = min(248,300) = 248, x
        // = 100+1+150-248 = 3.
        width = std::max(Width() - 4, std::min(Width() + originX - 2, wanted));
        x = originX + 1 + Width() - width;
    }
    Integer height = gridHeight;
    // When the width leaves no room beyond all but the last column, the height is DropDownHeight
    // plus a horizontal scroll bar.
    if (width <= ColumnsWidth(1) + lines + 1 && rowsShown_ > 0) {
        const Integer rowLines = Options().Contains(loRowLines) ? 1 : 0;
        height = GetSystemMetrics(SM_CYHSCROLL) +
                 (rowsShown_ + grid_->TitleOffset()) * (grid_->DefaultRowHeight() + rowLines) + 5 - 2 * rowLines;
    }
    // SWP_NOACTIVATE keeps the focus and activation with the combo.
    SetWindowPos(grid_->Handle(), insertAfter, x, top, width, height, SWP_NOACTIVATE);
}

// ---- button, layout and painting

TvxDBCustomLookupCombo* TvxComboButton::Combo() const
{
    return dynamic_cast<TvxDBCustomLookupCombo*>(Owner());
}

void TvxComboButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TvxDBCustomLookupCombo* combo = Combo();
    // A closed combo is focused first. If it still lacks focus, the press is ignored.
    const bool wasOpen = combo->IsDroppedDown();
    if (!wasOpen && !combo->Focused() && combo->CanFocus()) combo->SetFocus();
    if (!combo->Focused()) return;
    pressed_ = button == mbLeft;
    TSpeedButton::MouseDown(button, shift, x, y);
    Invalidate();
    // A combo that opened during the focus change or the base press stays open.
    if (!wasOpen && combo->IsDroppedDown()) return;
    if (wasOpen) {
        // A found row is taken before the grid closes.
        if (combo->LastSearchFound()) combo->TakeListSelection();
        combo->CloseUp(true);
    } else {
        combo->DropDown();
    }
}

void TvxComboButton::MouseMove(TShiftState shift, Integer x, Integer y)
{
    TSpeedButton::MouseMove(shift, x, y);
    // Dragging with the left button while the combo holds the capture moves the press into the
    // list.
    if (shift.Contains(ssLeft) && Parent() && GetCapture() == Parent()->Handle()) Combo()->ForwardDragToList(this, x, y);
}

void TvxComboButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    pressed_ = false;
    TSpeedButton::MouseUp(button, shift, x, y);
    Invalidate();
}

void TvxComboButton::Paint()
{
    bool defaultPaint = true;
    // The combo's PaintButton clears defaultPaint, so with it the speed button's own painting is
    // skipped.
    Combo()->PaintButton(Canvas(), Rect(0, 0, ClientWidth(), ClientHeight()), defaultPaint, Combo()->ControlState(),
                         pressed_);
    if (defaultPaint) TSpeedButton::Paint();
}

void TvxDBCustomLookupCombo::PaintButton(TCanvas* canvas, const TRect& rect, bool& defaultPaint,
                                         TControlState controlState, bool pressed)
{
    defaultPaint = false;
    vxDrawComboArrowButton(canvas, rect, pressed, Enabled(), controlState);
}

HBITMAP TvxDBCustomLookupCombo::ButtonGlyph()
{
    const Integer ObmCombo = 32738;
    return LoadBitmapA(nullptr, MAKEINTRESOURCEA(ObmCombo));
}

bool TvxDBCustomLookupCombo::ShowButton() const
{
    return buttonContainer_->Visible();
}

void TvxDBCustomLookupCombo::SetShowButton(bool value)
{
    // An unchanged value does nothing. A change moves the edit's right edge, so the edit rect is
    // reset.
    if (value == ShowButton()) return;
    buttonContainer_->SetVisible(value);
    SetEditRect();
    Invalidate();
}

Integer TvxDBCustomLookupCombo::MinimumHeight()
{
    // The font's height is measured on a screen DC, and the old object is selected back before the
    // DC is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Example: a text height of 13, a 1-pixel border and bsSingle give 2+13+1+2 = 18.
    return 2 * GetSystemMetrics(SM_CYBORDER) + metrics.tmHeight + 1 + (BorderStyle() == bsSingle ? 2 : 0);
}

// A combo lower than its text grows to it (the resize comes back); otherwise the button goes to the right edge.
void TvxDBCustomLookupCombo::UpdateButtonLayout()
{
    if (Height() < MinimumHeight()) {
        // Growing triggers another layout, which then places the button.
        SetHeight(MinimumHeight());
        return;
    }
    vxLayoutComboButton(this, buttonContainer_, button_);
    SetEditRect();
}

void TvxDBCustomLookupCombo::SetEditRect()
{
    // The message needs a window.
    if (!HandleAllocated()) return;
    Integer edge = 0;
    // Without a border, the text is inset 2 pixels inside a data grid and 1 elsewhere. A bordered
    // combo uses 0.
    if (BorderStyle() == bsNone) edge = dynamic_cast<TvxCustomDBGrid*>(Parent()) ? 2 : 1;
    // The text stops 2 pixels before the button, or before the client edge when the button is
    // hidden.
    const Integer right = ShowButton() ? buttonContainer_->Left() - 2 : ClientWidth() - 2;
    RECT rect{edge, edge, right, ClientHeight() + 1};
    // EM_SETRECTNP sets the formatting rectangle without redrawing.
    SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TvxDBCustomLookupCombo::MouseMove(TShiftState shift, Integer x, Integer y)
{
    TCustomEdit::MouseMove(shift, x, y);
    // A combo whose text cannot be edited hands a drag that leaves it to the list.
    if (shift.Contains(ssLeft) && !CanEditText() && GetCapture() == Handle()) ForwardDragToList(this, x, y);
}

bool TvxDBCustomLookupCombo::DoMouseWheelDown(TShiftState, TPoint)
{
    // A closed combo leaves the wheel to default handling. An open one scrolls its grid one line
    // per notch.
    if (!IsDroppedDown()) return false;
    grid_->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    return true;
}

bool TvxDBCustomLookupCombo::DoMouseWheelUp(TShiftState, TPoint)
{
    if (!IsDroppedDown()) return false;
    grid_->Perform(WM_VSCROLL, SB_LINEUP, 0);
    return true;
}

void TvxDBCustomLookupCombo::ForwardDragToList(TControl* source, Integer x, Integer y)
{
    // Only a drag whose point lies in the visible grid's client area, edges included, is handed
    // on.
    if (!grid_->Visible()) return;
    const TPoint screen = source->ClientToScreen(Point(x, y));
    const TPoint inGrid = grid_->ScreenToClient(screen);
    const TRect client = grid_->ClientRect();
    if (inGrid.x < client.left || inGrid.x > client.right || inGrid.y < client.top || inGrid.y > client.bottom) return;
    // A non-windowed source, such as the button, is released through its parent's window.
    const HWND sourceWindow = dynamic_cast<TWinControl*>(source) ? static_cast<TWinControl*>(source)->Handle()
                                                                 : source->Parent()->Handle();
    // The source's button-up ends its press. The grid then receives a button-down at the
    // translated point and starts selecting there.
    SendMessageA(sourceWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SendMessageA(grid_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inGrid.x, inGrid.y));
}

bool TvxDBCustomLookupCombo::InFocusedGrid() const
{
    TvxCustomDBGrid* grid = ParentDBGrid();
    return grid && grid->Focused();
}

bool TvxDBCustomLookupCombo::PaintsItself()
{
    // These cases paint the face in PaintFace; the rest is left to the edit.
    return !CanEditText() || InFocusedGrid() || vxIsPaintCopy(ControlState());
}

TCanvas* TvxDBCustomLookupCombo::PaintCanvas()
{
    // Created on first use and kept for the combo's lifetime.
    if (!paintCanvas_) {
        paintCanvas_ = std::make_unique<TControlCanvas>();
        paintCanvas_->SetControl(this);
    }
    return paintCanvas_.get();
}

// The text of the face: a grid row drawn with a bound combo shows that row's value through the lookup table.
std::string TvxDBCustomLookupCombo::PaintedText()
{
    TField* field = fieldLink_->Field();
    // Outside a grid row's copy, or without a field, the edit's text is used.
    if (!vxIsPaintCopy(ControlState()) || !field) return Text();
    // These cases need no lookup: the field's own display text is shown.
    if (grid_->DisplayIsLookupField() || field->IsNull() || !grid_->DisplayField()) return field->DisplayText();
    // A drop-down may have left the table on the index of the shown field.
    if (TvxTable* table = LookupTvxTable()) table->SelectIndexForFields(LookupField());
    // The search moves the lookup table's cursor. A value that is not found paints an empty face.
    const bool found = grid_->DataLink()->Active() &&
                       grid_->SearchLookupTable(field->AsString(), seqSearchOptions_.Contains(ssoCaseSensitive));
    return found ? grid_->DisplayField()->AsString() : std::string();
}

// A combo whose text cannot be typed, one in a focused data grid and a grid row's copy paint their face themselves;
// it is highlighted while focused. The button is a window of its own that no painting of the face reaches: it is
// painted again only when its own look changes.
void TvxDBCustomLookupCombo::PaintFace(TMessage& message)
{
    if (!PaintsItself()) {
        // The grid is placed again on each paint while it is open, so it stays under the combo.
        if (IsDroppedDown()) PositionDropDown();
        TCustomEdit::Dispatch(message);
        return;
    }
    PAINTSTRUCT paint;
    // A DC passed in WParam is used as is. Otherwise the paint is bracketed by BeginPaint and
    // EndPaint at the end.
    HDC dc = message.WParam ? reinterpret_cast<HDC>(message.WParam) : BeginPaint(Handle(), &paint);
    TCanvas* canvas = PaintCanvas();
    canvas->SetHandle(dc);
    canvas->Font()->Assign(Font());
    TvxCustomDBGrid* parentGrid = ParentDBGrid();
    const bool paintCopy = vxIsPaintCopy(ControlState());
    // A disabled combo greys its text unless its background already has that colour. Inside a data
    // grid, the text takes the grid's font colour.
    if (!Enabled() && Color() != clInactiveCaption)
        canvas->Font()->SetColor(clInactiveCaption);
    else if (parentGrid)
        canvas->Font()->SetColor(parentGrid->Font()->Color());
    const bool bordered = BorderStyle() == bsSingle;
    TRect rect = ClientRect();
    if (ShowButton()) rect.right = buttonContainer_->Left();
    // The whole face: the window leaves its background to this painting, so an edge left out would show whatever
    // was there before.
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(rect);
    // The plain frame is drawn for bordered combos without new-style 3D, and for any bordered
    // combo inside a grid, but never on a paint copy.
    if (bordered && (!vxNewStyleControls || !Ctl3D() || parentGrid) && !paintCopy) {
        canvas->Brush()->SetColor(clWindowFrame);
        canvas->FrameRect(ClientRect());
        canvas->Brush()->SetColor(Color());
    }
    // The text area sits 1 pixel inside the face and again stops at the button.
    rect = Rect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    if (ShowButton()) rect.right = buttonContainer_->Left();
    const std::string text = PaintedText();
    const bool inFocusedGrid = InFocusedGrid();
    // A focused drop-down-list combo and a combo in a focused grid are highlighted; a paint copy
    // never is.
    const bool highlighted = ((style_ == TvxDBLookupComboStyle::csDropDownList && Focused()) || inFocusedGrid) &&
                             !paintCopy;
    if (highlighted) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    // Example: new style outside a grid gives margin 1, so text at x 2, y 1. The old style on a
    // bound copy draws at y margin+1.
    Integer margin = vxNewStyleControls ? 1 : 2;
    if (inFocusedGrid) margin = bordered ? 3 : 2;
    const bool boundCopy = paintCopy && fieldLink_->Field();
    canvas->TextRect(rect, margin + 1, boundCopy && !vxNewStyleControls ? margin + 1 : margin, text);
    if (highlighted) {
        TRect focusRect = ClientRect();
        if (ShowButton()) focusRect.right = buttonContainer_->Left();
        if (bordered) focusRect = Rect(focusRect.left + 1, focusRect.top + 1, focusRect.right, focusRect.bottom - 1);
        canvas->DrawFocusRect(focusRect);
    }
    // The canvas lets go of the DC before EndPaint releases it.
    canvas->SetHandle(nullptr);
    if (!message.WParam) EndPaint(Handle(), &paint);
}
