// The data-aware combo box (TvxDBComboBox) and its drop-down list box (TvxPopupListbox): mapping display texts to
// stored values, the list's mouse hook, drop-down and close-up, keys and painting.
#include "vxcontrols/lookup/Vxdbcomb.h"

#include <algorithm>
#include <cctype>

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/Field.h"
#include "rtl/Clock.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vcl/Messages.h"
#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxstr.h"
#include "vxdata/vxDataSource.h"

namespace {

const bool registered = (RegisterClasses<TvxDBComboBox>(), true);

// A pause longer than this between typed keys starts a new owner-draw search. For example, 'a'
// then 'b' 400 ms later searches "ab", while a 'c' two seconds later searches "c".
constexpr DWORD SearchResetMs = 1500;
// The search text stops growing at this many characters.
constexpr size_t MaxSearchLength = 32;

// The one mouse hook of the combo boxes, installed while a list is open.
HHOOK comboBoxHook = nullptr;

// An empty prefix matches any text.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && UpperCase(text.substr(0, prefix.size())) == UpperCase(prefix);
}

}  // namespace

// Items lines hold a display text, then a tab, then the stored value. The display part is
// everything before the first tab, or the whole line if there is no tab.
std::string vxComboDisplayPart(const std::string& line)
{
    Integer position = 1;
    std::string piece;
    vxNextToken(line, "\t", position, piece);
    return piece;
}

std::string vxComboValuePart(const std::string& line)
{
    Integer position = 1;
    std::string piece;
    vxNextToken(line, "\t", position, piece);
    // A negative position means the first token ran to the end of the line, so a line without a
    // tab has an empty value part.
    if (position < 0) return "";
    vxNextToken(line, "\t", position, piece);
    return piece;
}

// ---- TvxPopupListbox

TvxPopupListbox::TvxPopupListbox(TComponent* owner) : TCustomListBox(owner)
{
    // The list stays hidden until PlaceList shows it. This item height is overwritten by the combo
    // box's own in PrepareList.
    SetVisible(false);
    SetIntegralHeight(true);
    SetItemHeight(11);
    SetShowHint(false);
}

TvxDBComboBox* TvxPopupListbox::ComboBox() const { return dynamic_cast<TvxDBComboBox*>(Owner()); }

void TvxPopupListbox::CreateParams(TCreateParams& params)
{
    TCustomListBox::CreateParams(params);
    params.Style |= WS_BORDER;
    // ExStyle is replaced rather than extended, so the list is a tool window and gets no taskbar
    // button.
    params.ExStyle = WS_EX_TOOLWINDOW;
}

// Made top-level at once, and told it has the focus so that its selection draws as focused and a click on it does
// not take the focus from the combo box.
void TvxPopupListbox::CreateWnd()
{
    TCustomListBox::CreateWnd();
    ::SetParent(handle_, nullptr);
    CallWindowProcA(defWndProc_, handle_, WM_SETFOCUS, 0, 0);
}

void TvxPopupListbox::Dispatch(TMessage& message)
{
    if (message.Msg == WM_MOUSEACTIVATE) {
        // Refusing activation keeps the combo box's form active and its edit focused while the
        // list is clicked.
        message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomListBox::Dispatch(message);
}

void TvxPopupListbox::ExtendSearchText(char key)
{
    TvxDBComboBox* combo = ComboBox();
    // Owner-draw rows cannot be compared with the edit text, so typed keys build up in searchText_
    // instead.
    if (combo->IsOwnerDraw()) {
        const Cardinal now = TickCount();
        if (now - lastKeyTick_ > SearchResetMs) searchText_.clear();
        lastKeyTick_ = now;
        if (searchText_.size() < MaxSearchLength) searchText_ += key;
        return;
    }
    // Otherwise the search text is the edit text with its selection replaced by the key. For
    // example, "Apple" with "ple" selected (SelStart 2, SelLength 3) plus 'r' gives "Apr". At 32
    // characters or more the key is not added.
    searchText_ = combo->Text();
    if (searchText_.size() >= MaxSearchLength) return;
    const size_t start = std::min(size_t(combo->SelStart()), searchText_.size());
    const size_t end = std::min(start + size_t(combo->SelLength()), searchText_.size());
    searchText_ = searchText_.substr(0, start) + key + searchText_.substr(end);
}

void TvxPopupListbox::KeyPress(char& key)
{
    TCustomListBox::KeyPress(key);
    if (key == '\b' || key == 27) {
        searchText_.clear();
        return;
    }
    // Control characters other than Backspace and Esc leave the search untouched.
    if (Byte(key) < 32 || !ComboBox()) return;
    ExtendSearchText(key);
    const std::string searched = searchText_.substr(0, 255);
    // LB_FINDSTRING with -1 searches every row from the top, matching the prefix without regard to
    // case.
    const auto row = Integer(SendMessageA(handle_, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(searched.c_str())));
    if (row >= 0) SetItemIndex(row);
    else if (!ComboBox()->ShowMatchText()) SetItemIndex(-1);
    // The key is consumed so it goes no further once the search has used it.
    key = 0;
}

void TvxPopupListbox::DrawItem(Integer index, TRect rect, TOwnerDrawState state)
{
    TvxDBComboBox* combo = ComboBox();
    if (!combo || !combo->OnDrawItem) {
        TCustomListBox::DrawItem(index, rect, state);
        return;
    }
    // Only unselected rows are repainted with the list's colours. Selected rows keep the colours
    // the canvas already has.
    if (!state.Contains(odSelected)) {
        Canvas()->Brush()->SetColor(color_);
        Canvas()->Font()->SetColor(font_->Color());
        Canvas()->FillRect(rect);
    }
    combo->DrawItemOn(Canvas(), index, rect, state);
}

// ---- the mouse hook

// Closes the open list of the active combo box, taking its row, when the left button goes down outside the list and
// the combo box.
LRESULT CALLBACK ComboBoxMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The next hook is called first, so other hooks always see the click, and its result is
    // returned unchanged on every path.
    const LRESULT result = CallNextHookEx(comboBoxHook, code, wParam, lParam);
    if (code < 0 || (wParam != WM_LBUTTONDOWN && wParam != WM_NCLBUTTONDOWN)) return result;
    // Only the focused control is checked. A combo box without the focus is never closed here.
    auto* combo = dynamic_cast<TvxDBComboBox*>(Screen->ActiveControl());
    try {
        if (!combo || !combo->listOpen_) return result;
        const POINT point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
        RECT listRect, comboRect;
        GetWindowRect(combo->list_->Handle(), &listRect);
        GetWindowRect(combo->Handle(), &comboRect);
        // A click outside both windows closes the list and takes its highlighted row.
        if (!PtInRect(&listRect, point) && !PtInRect(&comboRect, point)) combo->CloseUp(true);
    } catch (...) {
        Application->HandleException(combo);
    }
    return result;
}

void TvxDBComboBox::ReleaseMouseHook()
{
    // There is one hook for all combo boxes, so any combo box's CloseUp or destructor releases it.
    if (!comboBoxHook) return;
    UnhookWindowsHookEx(comboBoxHook);
    comboBoxHook = nullptr;
}

// ---- TvxDBComboBox

TvxDBComboBox::TvxDBComboBox(TComponent* owner)
        : TvxDBCustomCombo(owner), items_(std::make_unique<TStringList>())
{
    SetButtonStyle(cbsDownArrow);
    // The data link's previous handler is kept so DataChange can still call it after its own work.
    inheritedDataChange_ = DataLink()->OnDataChange;
    DataLink()->OnDataChange = [this](TObject*) { DataChange(); };
}

TvxDBComboBox::~TvxDBComboBox()
{
    // This is cleared first so the handler, which captures this, cannot run on a destroyed object.
    DataLink()->OnDataChange = nullptr;
    ReleaseMouseHook();
}

void TvxDBComboBox::Publish(TPublisher<TvxDBComboBox>& p)
{
    p.Property("Style", &TvxDBComboBox::Style, &TvxDBComboBox::SetStyle).Default(csDropDown);
    p.Property("MapList", &TvxDBComboBox::MapList, &TvxDBComboBox::SetMapList).Default(false);
    p.Property("Items", &TvxDBComboBox::Items, &TvxDBComboBox::SetItems);
    p.Property("ItemIndex", &TvxDBComboBox::ItemIndex, &TvxDBComboBox::SetItemIndex).Default(-1);
    p.Property("Sorted", &TvxDBComboBox::Sorted, &TvxDBComboBox::SetSorted).Default(false);
    p.Property("DropDownCount", &TvxDBComboBox::DropDownCount, &TvxDBComboBox::SetDropDownCount).Default(8);
    p.Property("DropDownWidth", &TvxDBComboBox::DropDownWidth, &TvxDBComboBox::SetDropDownWidth).Default(0);
    p.Property("ItemHeight", &TvxDBComboBox::ItemHeight, &TvxDBComboBox::SetItemHeight).Default(0);
    p.Property("AutoDropDown", &TvxDBComboBox::AutoDropDown, &TvxDBComboBox::SetAutoDropDown).Default(false);
    p.Property("ShowMatchText", &TvxDBComboBox::ShowMatchText, &TvxDBComboBox::SetShowMatchText).Default(false);
    p.Property("AllowClearKey", &TvxDBComboBox::AllowClearKey, &TvxDBComboBox::SetAllowClearKey).Default(false);
    p.Property("OnDropDown", &TvxDBComboBox::OnDropDown);
    p.Property("OnCloseUp", &TvxDBComboBox::OnCloseUp);
    p.Property("OnDrawItem", &TvxDBComboBox::OnDrawItem);
    p.Property("OnMeasureItem", &TvxDBComboBox::OnMeasureItem);
    p.Property("DataField", &TvxDBComboBox::DataField, &TvxDBComboBox::SetDataField);
    p.Property("DataSource", &TvxDBComboBox::DataSource, &TvxDBComboBox::SetDataSource);
    p.Property("ReadOnly", &TvxDBComboBox::ReadOnly, &TvxDBComboBox::SetReadOnly).Default(false);
    p.Property("Picture", &TvxDBComboBox::GetPicture, &TvxDBComboBox::SetPicture)
        .Stored(&TvxDBComboBox::IsPictureStored);
    p.Property("UsePictureMask", &TvxDBComboBox::UsePictureMask, &TvxDBComboBox::SetUsePictureMask).Default(true);
    p.Property("AutoFillDate", &TvxDBComboBox::AutoFillDate, &TvxDBComboBox::SetAutoFillDate).Default(true);
    p.Property("UnboundDataType", &TvxDBComboBox::UnboundDataType, &TvxDBComboBox::SetUnboundDataType)
        .Default(vxDefault);
    p.Property("OnCheckValue", &TvxDBComboBox::OnCheckValue);
}

void TvxDBComboBox::SetStyle(TComboBoxStyle value)
{
    // csSimple has no button, and leaving csSimple gives the button back.
    if (value == csSimple) SetShowButton(false);
    else if (style_ == csSimple) SetShowButton(true);
    style_ = value;
    Invalidate();
}

void TvxDBComboBox::SetItems(TStrings* value)
{
    items_->Assign(value);
    // The field value is shown again so it is matched against the new lines.
    DataChange();
}

void TvxDBComboBox::SetItemIndex(Integer index)
{
    // storedIndex_ takes the index even when it is out of range. Only a valid index changes the
    // text, so -1 leaves the text as it is.
    storedIndex_ = index;
    if (list_) {
        SendMessageA(list_->Handle(), LB_SETCURSEL, index, 0);
        list_->SetItemIndex(index);
    }
    if (index >= 0 && index < items_->Count()) SetText(vxComboDisplayPart(items_->Strings(index)));
}

// A press on the combo box's button or list is no reason to drop the list: the press acts on it.
bool TvxDBComboBox::IsOwnPart(TControl* control) const
{
    return control == this || control == Button() || control == ButtonContainer() || control == list_;
}

bool TvxDBComboBox::InGrid() const { return dynamic_cast<TvxCustomDBGrid*>(Parent()) != nullptr; }

// ---- mapping

std::string TvxDBComboBox::MapToValue(const std::string& text) const
{
    // Only the first matching line counts, and unknown text maps to empty. For example, with lines
    // "Yes\tY" and "No\tN", "No" gives "N" and "Maybe" gives "".
    if (!mapList_) return text;
    for (Integer i = 0; i < items_->Count(); ++i)
        if (vxComboDisplayPart(items_->Strings(i)) == text) return vxComboValuePart(items_->Strings(i));
    return "";
}

std::string TvxDBComboBox::MapToDisplay(const std::string& value) const
{
    if (!mapList_) return value;
    for (Integer i = 0; i < items_->Count(); ++i)
        if (vxComboValuePart(items_->Strings(i)) == value) return vxComboDisplayPart(items_->Strings(i));
    return "";
}

std::string TvxDBComboBox::GetStoredText()
{
    const std::string text = Text();
    // An empty drop-down text is stored as empty without passing through the mapping.
    if (style_ == csDropDown && text.empty()) return "";
    return MapToValue(text);
}

bool TvxDBComboBox::MapToDisplayText(const std::string& value, std::string& text)
{
    // False tells the caller to show the value as it is. When mapping, true is returned even if
    // the value has no line and the text comes out empty.
    if (!mapList_) return false;
    text = MapToDisplay(value);
    return true;
}

bool TvxDBComboBox::CanEditText()
{
    if (IsOwnerDraw()) return false;
    // A drop-down list is editable only while its list is open or ShowMatchText is on. Owner-draw
    // styles never are.
    return !(style_ == csDropDownList && !listOpen_ && !showMatchText_);
}

// ---- showing the field value

void TvxDBComboBox::ShowValue(const std::string& value)
{
    // An empty value while mapping is not skipped. Unmatched display text such as "Maybe" also
    // stores as "", and it still has to be cleared.
    if (value == GetStoredText() && !(value.empty() && mapList_)) return;
    // A plain drop-down shows any value, even one not in Items, in which case storedIndex_ becomes
    // -1.
    if (style_ == csDropDown && !mapList_) {
        SetText(value);
        storedIndex_ = items_->IndexOf(value);
        return;
    }
    Integer index = -1;
    if (mapList_) {
        // The loop stops at the first line whose value part matches.
        for (Integer i = 0; i < items_->Count() && index < 0; ++i) {
            if (vxComboValuePart(items_->Strings(i)) != value) continue;
            index = i;
            SetText(vxComboDisplayPart(items_->Strings(i)));
        }
    } else if (!value.empty()) {
        index = items_->IndexOf(value);
    }
    SetItemIndex(index);
    // SetItemIndex(-1) leaves the text alone, so an unmatched value clears it here.
    if (index < 0 && ItemIndex() < 0) SetText("");
}

void TvxDBComboBox::DataChange()
{
    TField* field = Field();
    // Mapped lists match the raw AsString value against value parts, and at design time an unbound
    // box shows its name. This path returns before the wrapped data-change handler is called.
    if (mapList_) {
        if (field) ShowValue(field->AsString());
        else ShowValue(ComponentState().Contains(csDesigning) ? Name() : std::string());
        return;
    }
    if (field) {
        ShowValue(field->DisplayText());
        // Owner-draw styles find their row by the raw value, which is the row DrawEditText then
        // paints.
        if (IsOwnerDraw()) {
            storedIndex_ = items_->IndexOf(field->AsString());
            Invalidate();
        }
    }
    if (inheritedDataChange_) inheritedDataChange_(DataLink());
}

// ---- drop-down and close-up

void TvxDBComboBox::FillList()
{
    // The list is created once and owned by the combo box. A left button released inside its
    // client area accepts the row, and item measuring is passed on with the combo box as sender.
    if (!list_) {
        list_ = new TvxPopupListbox(this);
        list_->SetParentWindow(Handle());
        list_->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, Integer x, Integer y) {
            const TRect client = list_->ClientRect();
            if (button == mbLeft && PtInRect(&client, Point(x, y))) CloseUp(true);
        };
        list_->OnMeasureItem = [this](TWinControl*, Integer index, Integer& height) {
            if (OnMeasureItem) OnMeasureItem(this, index, height);
        };
    }
    TStrings* rows = list_->Items();
    // Rows are rebuilt from the display parts on every drop-down, in one update.
    rows->BeginUpdate();
    rows->Clear();
    for (Integer i = 0; i < items_->Count(); ++i) rows->Add(vxComboDisplayPart(items_->Strings(i)));
    rows->EndUpdate();
}

// The list box never sorts by itself: Items is sorted already, so a row's index is its line's index in Items.
void TvxDBComboBox::PrepareList()
{
    if (style_ == csOwnerDrawFixed) list_->SetStyle(lbOwnerDrawFixed);
    else if (style_ == csOwnerDrawVariable) list_->SetStyle(lbOwnerDrawVariable);
    list_->SetColor(Color());
    list_->Font()->Assign(Font());
    list_->SetItemHeight(itemHeight_);
    // The window must exist before SelectListRow sends LB_SETCURSEL and PlaceList positions it.
    list_->HandleNeeded();
}

void TvxDBComboBox::SelectListRow()
{
    Integer row = -1;
    TField* field = Field();
    // Owner-draw styles compare the field's raw value with Items lines. The others compare the
    // edit text with the displayed rows. Empty text clears the selection.
    if (IsOwnerDraw() && field) row = items_->IndexOf(field->AsString());
    else if (!Text().empty()) row = list_->Items()->IndexOf(Text());
    SendMessageA(list_->Handle(), LB_SETCURSEL, row, 0);
    list_->SetItemIndex(row);
}

void TvxDBComboBox::PlaceList()
{
    // The height covers at most DropDownCount rows plus 4 pixels. For example, 20 items, a count
    // of 8 and 13-pixel rows give 8*13+4 = 108, while 3 items give 43.
    const Integer rows = std::min(list_->Items()->Count(), dropDownCount_);
    const Integer height = rows * list_->ItemHeight() + 4;
    const Integer width = dropDownWidth_ != 0 ? dropDownWidth_ : Width();
    // The list is top-level, so it is placed in screen coordinates.
    const TPoint corner = Parent() ? Parent()->ClientToScreen(Point(Left(), Top())) : Point(Left(), Top());
    Integer y = corner.y + Height() - 1;
    // The list opens just below the combo box, overlapping its bottom edge by one pixel. If it
    // would pass the screen bottom, it opens above instead.
    if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = corner.y - height;
    Integer x = corner.x;
    // A list that would pass the right edge is aligned to the combo box's right edge instead. For
    // example, x 900, list width 200, combo width 120 and a screen width of 1024 give
    // 900+120-1-200 = 819.
    if (corner.x + width >= GetSystemMetrics(SM_CXSCREEN)) x = corner.x + Width() - 1 - width;
    SetWindowPos(list_->Handle(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TvxDBComboBox::DropDown()
{
    if (listOpen_ || style_ == csSimple) return;
    Repaint();
    FillList();
    if (OnDropDown) {
        OnDropDown(this);
        // The list is filled again so changes OnDropDown makes to Items appear.
        FillList();
    }
    PrepareList();
    SelectListRow();
    PlaceList();
    listOpen_ = true;
    firstKey_ = true;
    ::SetFocus(Handle());
    // When typing opened the list, the text is not selected, so the pending key does not replace
    // all of it.
    if (!autoDropping_ && CanEditText()) SelectAllInPlace();
    if (CanEditText()) ShowCaret(handle_);
    // Hints stay off while the list is open and are restored by CloseUp.
    savedShowHint_ = ShowHint();
    SetShowHint(false);
    Repaint();
    if (!comboBoxHook) comboBoxHook = SetWindowsHookExA(WH_MOUSE, ComboBoxMouseHook, nullptr, GetCurrentThreadId());
}

void TvxDBComboBox::CloseUp(bool accept)
{
    const bool wasOpen = listOpen_;
    if (listOpen_) {
        // Any mouse capture, such as a drag in the list, is cancelled before the list hides.
        if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
        const Integer row = list_->ItemIndex();
        std::string chosen;
        // An accepted row gives its display text. Otherwise a drop-down keeps its typed text, and
        // other styles get an empty string.
        if (accept && row >= 0) chosen = list_->Items()->Strings(row);
        else if (style_ == csDropDown) chosen = Text();
        listOpen_ = false;
        SetWindowPos(list_->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        // An empty choice only clears the text for drop-down lists or mapped lists. storedIndex_
        // takes the row even when it is -1.
        if (accept && chosen != Text() && EditCanModify()) {
            if (!chosen.empty()) SetText(chosen);
            else if (style_ == csDropDownList || mapList_) SetText("");
            storedIndex_ = row;
            MarkModified();
        }
        // CanEditText has changed now that listOpen_ is false, so the caret and selection follow
        // it.
        if (!CanEditText()) HideCaret(handle_);
        Repaint();
        if (CanEditText()) SelectAllInPlace();
        if (OnCloseUp) OnCloseUp(this, accept);
    }
    if (wasOpen) SetShowHint(savedShowHint_);
    // This also runs when no list was open, so the hook never outlives a close.
    ReleaseMouseHook();
}

// ---- keys

bool TvxDBComboBox::RouteKey(TMessage& message)
{
    // With Shift held, keys get the base handling only.
    if (GetKeyState(VK_SHIFT) < 0) return false;
    const bool keyDown = message.Msg != WM_CHAR;
    Word key = Word(message.WParam);
    const bool caretKey = key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT;
    // While the list is open, caret keys move in the edit and are not sent to the list.
    if (listOpen_ && keyDown && caretKey) return false;
    DropDownKeys(key, KeyDataToShiftState(LongInt(message.LParam)));
    // DropDownKeys zeroes the key when it has used it, and the message then counts as handled.
    if (key == 0) {
        message.Result = 0;
        return true;
    }
    if (!listOpen_) return false;
    SendMessageA(list_->Handle(), message.Msg, message.WParam, message.LParam);
    // Every key reaches the open list. Only Up and Down key-downs stop there; the rest also reach
    // the edit.
    return keyDown && (key == VK_UP || key == VK_DOWN);
}

void TvxDBComboBox::WndProc(TMessage& message)
{
    const bool keyMessage =
        message.Msg == WM_KEYDOWN || message.Msg == WM_CHAR || message.Msg == WM_SYSKEYDOWN;
    if (keyMessage && RouteKey(message)) return;
    TvxDBCustomCombo::WndProc(message);
}

bool TvxDBComboBox::SelectStep(Integer index, bool selectAll)
{
    if (index < 0 || index >= items_->Count()) return false;
    // A bound box refuses the step when its dataset cannot enter edit mode.
    if (DataSource() && !DataLink()->Edit()) return false;
    SetItemIndex(index);
    MarkModified();
    if (selectAll && CanEditText()) SelectAllInPlace();
    return true;
}

void TvxDBComboBox::SearchFirstLetter(Word key)
{
    const Integer count = items_->Count();
    if (count == 0) return;
    // Numpad digits become '0' to '9'. Letter and digit key codes equal their uppercase
    // characters.
    const char letter = key >= VK_NUMPAD0 && key <= VK_NUMPAD9 ? char('0' + key - VK_NUMPAD0) : char(key);
    const std::string prefix(1, letter);
    for (Integer step = 1; step <= count; ++step) {
        // The search starts after the current item and wraps. With storedIndex_ 2 and five items
        // it checks 3, 4, 0, 1, 2; with -1 it checks 0 to 4.
        const Integer index = (storedIndex_ + step) % count;
        if (StartsWithIgnoringCase(vxComboDisplayPart(items_->Strings(index)), prefix)) {
            SelectStep(index);
            return;
        }
    }
}

void TvxDBComboBox::KeyDown(Word& key, TShiftState shift)
{
    const bool alt = GetKeyState(VK_MENU) < 0;
    // Any search key other than Backspace or Delete opens the list when AutoDropDown is on, unless
    // Alt is held. autoDropping_ tells DropDown that typing opened it.
    if (!listOpen_ && vxIsSearchKey(key) && autoDropDown_ && key != VK_BACK && key != VK_DELETE && !alt) {
        autoDropping_ = true;
        DropDown();
        autoDropping_ = false;
    }
    if (alt) shift.Include(ssAlt);
    // A closed box outside a grid steps through Items with Up and Down without opening, and
    // consumes the key.
    if (!listOpen_ && !InGrid() && (key == VK_DOWN || key == VK_UP)) {
        SelectStep(storedIndex_ + (key == VK_DOWN ? 1 : -1));
        key = 0;
    } else if (!listOpen_) {
        if (style_ == csDropDownList && !showMatchText_ && vxIsSearchKey(key) && !alt) SearchFirstLetter(key);
    } else if (!(style_ == csDropDown && !autoDropDown_) && firstKey_ && vxIsSearchKey(key)) {
        BeginEdit();
        SetText("");
        firstKey_ = false;
    }
    TvxDBCustomCombo::KeyDown(key, shift);
}

// Type-ahead completion: a character typed at the end that begins an entry takes it, the completed tail selected.
void TvxDBComboBox::CompleteMatch(char& key)
{
    const std::string text = Text();
    const size_t start = std::min(size_t(SelStart()), text.size());
    const size_t end = std::min(start + size_t(SelLength()), text.size());
    const std::string typed = text.substr(0, start) + key + text.substr(end);
    // A key that leaves the text unchanged needs no completion.
    if (typed == text) return;
    const Integer count = items_->Count();
    // Completion happens only when nothing follows the typed character. "Ap" with the caret at 2
    // plus 'p' gives "App" and completes; the caret at 1 would leave "p" after it and does not.
    if (start + 1 >= typed.size()) {
        for (Integer step = 0; step < count; ++step) {
            // The search starts at the current item itself and wraps, with -1 treated as 0.
            const Integer index = (std::max(0, storedIndex_) + step) % count;
            if (!StartsWithIgnoringCase(vxComboDisplayPart(items_->Strings(index)), typed)) continue;
            // If the dataset cannot enter edit mode, the search stops.
            if (!SelectStep(index, false)) break;
            SetSelStart(Integer(typed.size()));
            // For example, typed "App" matching "Apple" selects the completed tail "le".
            SetSelLength(Integer(Text().size() - typed.size()));
            key = 0;
            return;
        }
    }
    // A key that matched nothing is dropped in a drop-down list or while the list is open.
    if (style_ == csDropDownList || listOpen_) key = 0;
}

void TvxDBComboBox::KeyPress(char& key)
{
    if (showMatchText_ && Byte(key) >= 32 && Byte(key) <= 254) CompleteMatch(key);
    if (key == 0) return;
    const bool autoFillDate = AutoFillDate();
    // Date auto-fill is off for mapped lists during base key handling. The previous setting comes
    // back even when the base handler throws.
    if (mapList_) SetAutoFillDate(false);
    try {
        TvxDBCustomCombo::KeyPress(key);
    } catch (...) {
        SetAutoFillDate(autoFillDate);
        throw;
    }
    SetAutoFillDate(autoFillDate);
    // Enter is consumed once base handling is done.
    if (key == '\r') key = 0;
}

void TvxDBComboBox::KeyUp(Word& key, TShiftState shift)
{
    if (allowClearKey_ && (key == VK_DELETE || key == VK_BACK)) {
        // With the list open, clearing the text only clears the selection. A closed drop-down list
        // clears its value and marks the box modified.
        if (listOpen_ && Text().empty()) {
            SetItemIndex(-1);
        } else if (!listOpen_ && style_ == csDropDownList && !showMatchText_) {
            BeginEdit();
            SetText("");
            SetItemIndex(-1);
            MarkModified();
        }
    }
    TvxDBCustomCombo::KeyUp(key, shift);
}

// ---- painting and messages

void TvxDBComboBox::DrawEditText(TCanvas* canvas, const TRect& rect, Integer x, Integer y, const std::string& text)
{
    if (!OnDrawItem || !IsOwnerDraw()) {
        TvxDBCustomCombo::DrawEditText(canvas, rect, x, y, text);
        return;
    }
    // While the list is open, the edit area is repainted with the box's own colours before the
    // stored item is drawn.
    if (listOpen_) {
        canvas->Brush()->SetColor(Color());
        canvas->Font()->SetColor(Font()->Color());
    }
    canvas->FillRect(rect);
    DrawItemOn(canvas, storedIndex_, rect, TOwnerDrawState{odFocused});
}

void TvxDBComboBox::DrawItemOn(TCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state)
{
    // paintCanvas_ is set only while OnDrawItem runs, and is cleared even if the handler throws.
    paintCanvas_ = canvas;
    try {
        OnDrawItem(this, index, rect, state);
    } catch (...) {
        paintCanvas_ = nullptr;
        throw;
    }
    paintCanvas_ = nullptr;
}

void TvxDBComboBox::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_KEYDOWN:
        // With the list open, Enter and Escape are answered with 0 and not passed to the base
        // class.
        if (listOpen_ && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
            message.Result = 0;
            return;
        }
        // Tab accepts the highlighted row before the focus moves on.
        if (listOpen_ && message.WParam == VK_TAB) CloseUp(true);
        break;
    case WM_KILLFOCUS:
        if (listOpen_) CloseUp(true);
        break;
    case CM_CANCELMODE:
        // LParam carries the control that was pressed. Presses on the box's own parts leave the
        // list open.
        if (listOpen_ && !IsOwnPart(reinterpret_cast<TControl*>(message.LParam))) CloseUp(true);
        break;
    default:
        break;
    }
    TvxDBCustomCombo::Dispatch(message);
}
