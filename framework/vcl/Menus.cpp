/*
 * Menus turn trees of TMenuItem into Win32 menus. Each item owns its children and takes a command
 * number from a shared counter. A TMenu's root item fills the menu handle, and each item with
 * children gets its own pop-up handle. Changing a property either updates the item's entry in
 * place or refills its parent's pop-up. Commands, shortcuts, pop-up openings and owner-draw
 * messages are routed by searching the tree from the root. A tracked TPopupMenu gets them through
 * a hidden message window that forwards them to it. The file also converts shortcuts to and from
 * text such as "Ctrl+S".
 */
#include "vcl/Menus.h"

#include <algorithm>
#include <cctype>

#include "classes/Filer.h"
#include "vcl/Forms.h"
#include "vcl/MessageWindow.h"

namespace {

// Numbering starts at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing was
// chosen.
Word nextCommand = 1;

// The popup menu being tracked: its owner-drawn items are measured and drawn through the popup window.
TPopupMenu* trackedPopup = nullptr;

LRESULT CALLBACK PopupWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Exceptions must not leave the window procedure, so they are handed to Application and the
    // message is answered with 0.
    if ((msg == WM_MEASUREITEM || msg == WM_DRAWITEM) && trackedPopup) {
        TMessage message{msg, wParam, lParam, 0};
        try {
            if (trackedPopup->DispatchOwnerDraw(message)) return message.Result;
        } catch (...) {
            Application->HandleException(nullptr);
            return 0;
        }
    }
    // A sub-menu that is about to open runs the Click of the item owning it, which acts as that
    // item's pop-up event.
    if (msg == WM_INITMENUPOPUP && trackedPopup) {
        try {
            trackedPopup->DispatchPopup(reinterpret_cast<HMENU>(wParam));
        } catch (...) {
            Application->HandleException(nullptr);
        }
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

// A window that receives the commands of a popup menu while it is tracked.
HWND PopupWindow()
{
    // The window is made on the first call and reused after that.
    static HWND window = AllocateMessageWindow("DunPopupList", PopupWindowProc);
    return window;
}

struct KeyName {
    Word Key;
    const char* Name;
};

const KeyName keyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

std::string KeyToText(Word key)
{
    // Digits and capital letters are their own virtual-key codes.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
    // The function keys are consecutive codes, so VK_F1 + 4 gives "F5".
    if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
    for (const KeyName& entry : keyNames)
        if (entry.Key == key) return entry.Name;
    // An empty name tells callers that the key has no text form.
    return "";
}

bool SameTextNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

TShortCut ShortCut(Word key, TShiftState shift)
{
    // A key with its high byte set would overlap the modifier bits, so it gives scNone.
    if (key & 0xFF00) return scNone;
    TShortCut result = key;
    if (shift.Contains(ssShift)) result |= scShift;
    if (shift.Contains(ssCtrl)) result |= scCtrl;
    if (shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

std::string ShortCutToText(TShortCut shortCut)
{
    // The low byte holds the key; modifiers are always written in the order Shift, Ctrl, Alt, so
    // Ctrl with 'S' gives "Ctrl+S".
    const std::string name = KeyToText(shortCut & 0xFF);
    if (name.empty()) return "";
    std::string text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + name;
}

TShortCut TextToShortCut(const std::string& text)
{
    std::string rest = text;
    TShortCut modifiers = 0;
    for (;;) {
        // Prefixes are taken in any order and case, so "ctrl+shift+f5" leaves "f5" with scCtrl and
        // scShift set. A prefix needs text after it, so "Shift+" alone gives scNone.
        if (rest.size() > 6 && SameTextNoCase(rest.substr(0, 6), "Shift+")) {
            modifiers |= scShift;
            rest = rest.substr(6);
        } else if (rest.size() > 5 && SameTextNoCase(rest.substr(0, 5), "Ctrl+")) {
            modifiers |= scCtrl;
            rest = rest.substr(5);
        } else if (rest.size() > 4 && SameTextNoCase(rest.substr(0, 4), "Alt+")) {
            modifiers |= scAlt;
            rest = rest.substr(4);
        } else {
            break;
        }
    }
    // Every code from 8 to 254 is named and compared, and the first name that matches wins.
    for (Word key = 8; key < 255; ++key) {
        const std::string name = KeyToText(key);
        if (!name.empty() && SameTextNoCase(name, rest)) return TShortCut(key | modifiers);
    }
    return scNone;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(nextCommand++) {}

// Each child is detached before it is deleted, so its destructor does not call Remove on this item
// while the loop runs.
TMenuItem::~TMenuItem()
{
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        delete child;
    }
    // An item deleted by itself removes itself from its parent.
    if (parent_) parent_->Remove(this);
}

void TMenuItem::Publish(TPublisher<TMenuItem>& p)
{
    p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    p.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    p.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
    p.Property("OnClick", &TMenuItem::OnClick);
}

// The item's look changed: its entry is updated where it stands, so a pop-up being opened stays whole.
void TMenuItem::Changed()
{
    // Without a live handle from its parent there is no entry to update; the menu is built fresh
    // when it is made.
    HMENU menu = parent_ ? parent_->ItemsHandle() : nullptr;
    if (!menu || !visible_ || IsLine()) return;
    std::string text = MenuText();
    MENUITEMINFOA info = ItemInfo(text);
    // MenuPosition skips hidden siblings, which have no entry.
    SetMenuItemInfoA(menu, MenuPosition(), TRUE, &info);
    // Only the bar's own entries are drawn in the window's frame: a pop-up shows its entries as it opens.
    if (parent_->menu_) parent_->menu_->MenuChanged();
}

// Items were added, removed, shown or hidden: this item's pop-up is filled anew; an item that gains its first item
// or loses its last is made anew in its parent's.
void TMenuItem::ItemsChanged()
{
    if (!Shown()) return;
    // The parent refills instead when this item has no items left, or has none yet, because its
    // entry must gain or lose a sub-menu.
    if (parent_ && (items_.empty() || !handle_)) {
        parent_->ItemsChanged();
        return;
    }
    if (HMENU menu = ItemsHandle()) {
        FillMenu(menu);
        if (menu_) menu_->MenuChanged();
    }
}

bool TMenuItem::Shown() const
{
    // An item is shown only when it and every ancestor are visible.
    for (const TMenuItem* item = this; item; item = item->parent_)
        if (!item->visible_) return false;
    return true;
}

HMENU TMenuItem::ItemsHandle() const
{
    if (!Shown()) return nullptr;
    // The root item uses its TMenu's handle; every other item uses its own pop-up.
    return menu_ ? menu_->handle_ : handle_;
}

// The item's place among the entries of its parent's pop-up (hidden items have none).
UINT TMenuItem::MenuPosition() const
{
    UINT position = 0;
    for (TMenuItem* sibling : parent_->items_) {
        if (sibling == this) break;
        if (sibling->visible_) ++position;
    }
    return position;
}

void TMenuItem::SetCaption(const std::string& caption)
{
    const bool wasLine = IsLine();
    caption_ = caption;
    // Switching between a separator and a string entry changes the entry's kind, so the parent
    // refills; any other caption change is updated in place.
    if (parent_ && IsLine() != wasLine)
        parent_->ItemsChanged();
    else
        Changed();
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    // Checking a radio item unchecks each checked radio sibling with the same GroupIndex.
    if (checked && radioItem_) UncheckGroupSiblings();
    Changed();
}

void TMenuItem::UncheckGroupSiblings()
{
    if (!parent_) return;
    for (TMenuItem* sibling : parent_->items_) {
        if (sibling == this || !sibling->radioItem_ || sibling->groupIndex_ != groupIndex_ || !sibling->checked_)
            continue;
        sibling->checked_ = false;
        sibling->Changed();
    }
}

void TMenuItem::SetRadioItem(bool value)
{
    radioItem_ = value;
    if (checked_ && radioItem_) UncheckGroupSiblings();
    Changed();
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void TMenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    // Showing or hiding an item changes how many entries its parent has, so the parent refills.
    if (parent_) parent_->ItemsChanged();
}

void TMenuItem::SetDefault(bool value)
{
    default_ = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    Changed();
}

void TMenuItem::SetOwnerDraw(bool value)
{
    ownerDraw_ = value;
    Changed();
}

void TMenuItem::SetBreak(TMenuBreak value)
{
    break_ = value;
    Changed();
}

Integer TMenuItem::MenuIndex() const
{
    // An item without a parent returns -1.
    if (!parent_) return -1;
    auto& list = parent_->items_;
    return Integer(std::find(list.begin(), list.end(), this) - list.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(Integer index, TMenuItem* item)
{
    // An item can have only one parent. The index may equal Count, which appends.
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    if (index < 0 || index > Count()) throw EListError("Menu index out of range");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    // A checked radio item that is inserted wins over checked siblings already in its group.
    if (item->checked_ && item->radioItem_) item->UncheckGroupSiblings();
    ItemsChanged();
}

void TMenuItem::Delete(Integer index)
{
    if (index < 0 || index >= Count()) throw EListError("Menu index out of range");
    TMenuItem* item = items_[index];
    items_.erase(items_.begin() + index);
    // The item is only detached; the caller now owns it.
    item->parent_ = nullptr;
    ItemsChanged();
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) throw EInvalidOperation("Sub-menu is not in menu");
    Delete(Integer(found - items_.begin()));
}

// Each deletion removes the child from items_ through its destructor, so the loop ends when the
// list is empty.
void TMenuItem::Clear()
{
    while (!items_.empty()) delete items_.back();
}

TMenuItem* TMenuItem::Find(const std::string& caption) const
{
    // Captions are compared without their hotkey marker and regardless of case.
    const std::string wanted = StripHotkey(caption);
    for (TMenuItem* item : items_)
        if (SameTextNoCase(StripHotkey(item->caption_), wanted)) return item;
    return nullptr;
}

void TMenuItem::Click()
{
    if (OnClick) OnClick(this);
}

void TMenuItem::MeasureItem(TCanvas* canvas, Integer& width, Integer& height)
{
    if (OnMeasureItem) OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::DrawItem(TCanvas* canvas, const TRect& rect, bool selected)
{
    if (OnDrawItem) OnDrawItem(this, canvas, rect, selected);
}

TComponent* TMenuItem::GetParentComponent() const
{
    // A top-level item reports its TMenu as its parent component, not the hidden root item.
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    // The item is detached first, because Insert rejects an item that still has a parent.
    if (parent_) parent_->Remove(this);
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

void TMenuItem::ReadState(TReader* reader)
{
    // The item is placed under its streamed parent before its own properties are read.
    if (reader->Parent() && reader->Parent() != this) SetParentComponent(reader->Parent());
    TComponent::ReadState(reader);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (TMenuItem* item : items_) proc(item);
}

void TMenuItem::AppendTo(HMENU menu)
{
    // handle_ is cleared, so only a visible item with items gets a pop-up handle.
    handle_ = nullptr;
    if (!visible_) return;
    if (IsLine()) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    if (!items_.empty()) {
        handle_ = CreatePopupMenu();
        FillMenu(handle_);
    }
    std::string text = MenuText();
    MENUITEMINFOA info = ItemInfo(text);
    // A sub-menu is attached only when a pop-up was made above.
    info.fMask |= handle_ ? MIIM_SUBMENU : 0;
    info.hSubMenu = handle_;
    // Inserting at the current count appends after the entries already there.
    InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &info);
}

// The menu is emptied by position before it is filled again from the visible items.
void TMenuItem::FillMenu(HMENU menu)
{
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (TMenuItem* item : items_) item->AppendTo(menu);
}

std::string TMenuItem::MenuText() const
{
    // A menu's own shortcut is not shown (on a menu bar it would stand in the title).
    if (shortCut_ != scNone && items_.empty()) return caption_ + "\t" + ShortCutToText(shortCut_);
    return caption_;
}

// The entry's type, state, command and text (text must outlive the result).
MENUITEMINFOA TMenuItem::ItemInfo(std::string& text) const
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = MFT_STRING | (ownerDraw_ ? MFT_OWNERDRAW : 0) | (radioItem_ ? MFT_RADIOCHECK : 0) |
                 (break_ == mbBreak ? MFT_MENUBREAK : break_ == mbBarBreak ? MFT_MENUBARBREAK : 0);
    info.fState = (checked_ ? MFS_CHECKED : 0) | (enabled_ ? 0 : MFS_GRAYED) | (default_ ? MFS_DEFAULT : 0);
    info.wID = command_;
    // The result points into text, so text must stay alive while the result is used.
    info.dwTypeData = text.data();
    return info;
}

TMenuItem* TMenuItem::FindPopup(HMENU popup)
{
    for (TMenuItem* item : items_) {
        if (!item->visible_) continue;
        // Hidden items have no pop-up handle, so they and their sub-trees are skipped.
        if (item->handle_ == popup) return item;
        if (TMenuItem* found = item->FindPopup(popup)) return found;
    }
    return nullptr;
}

TMenuItem* TMenuItem::FindCommand(Word command)
{
    // Only items without children match, because an entry with a sub-menu does not send its
    // command.
    if (command_ == command && items_.empty()) return this;
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->FindCommand(command)) return found;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut)
{
    for (TMenuItem* item : items_) {
        // Hidden or disabled items and everything under them never take a shortcut.
        if (!item->visible_ || !item->enabled_) continue;
        // A menu with a shortcut of its own takes it before its items do.
        if (item->shortCut_ == shortCut) return item;
        if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
    }
    return nullptr;
}

// ---- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr))
{
    // The root item knows its menu, so ItemsHandle and Changed can reach the TMenu's handle and
    // MenuChanged.
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    delete items_;
    if (handle_) DestroyMenu(handle_);
}

HMENU TMenu::Handle()
{
    // The handle is made on first request and filled from the items at once.
    if (!handle_) {
        handle_ = CreateMenuHandle();
        items_->FillMenu(handle_);
    }
    return handle_;
}

// The base menu does nothing here; TMainMenu redraws the form's bar.
void TMenu::MenuChanged() {}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (TMenuItem* item : items_->items_) proc(item);
}

TMenuItem* TMenu::FindItem(Word command) const { return items_->FindCommand(command); }

bool TMenu::DispatchOwnerDraw(TMessage& message)
{
    if (message.Msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        // Only menu messages for a known owner-drawn item are taken; others return false so that
        // another menu can answer.
        TMenuItem* item = measure->CtlType == ODT_MENU ? FindItem(Word(measure->itemID)) : nullptr;
        if (!item || !item->OwnerDraw()) return false;
        // A screen DC is used for measuring. The canvas lets go of it and it is released on both
        // the normal and the exception path.
        HDC dc = GetDC(nullptr);
        TCanvas canvas;
        canvas.SetHandle(dc);
        // The handler starts from the sizes the system supplied and may change them.
        Integer width = Integer(measure->itemWidth), height = Integer(measure->itemHeight);
        try {
            item->MeasureItem(&canvas, width, height);
        } catch (...) {
            canvas.SetHandle(nullptr);
            ReleaseDC(nullptr, dc);
            throw;
        }
        canvas.SetHandle(nullptr);
        ReleaseDC(nullptr, dc);
        measure->itemWidth = UINT(width);
        measure->itemHeight = UINT(height);
        message.Result = TRUE;
        return true;
    }
    if (message.Msg != WM_DRAWITEM) return false;
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
    TMenuItem* item = draw->CtlType == ODT_MENU ? FindItem(Word(draw->itemID)) : nullptr;
    if (!item || !item->OwnerDraw()) return false;
    TCanvas canvas;
    canvas.SetHandle(draw->hDC);
    // The system's DC is saved and restored, so whatever the handler selects into it is undone.
    const int saved = SaveDC(draw->hDC);
    try {
        item->DrawItem(&canvas, draw->rcItem, (draw->itemState & ODS_SELECTED) != 0);
    } catch (...) {
        canvas.SetHandle(nullptr);
        RestoreDC(draw->hDC, saved);
        throw;
    }
    canvas.SetHandle(nullptr);
    RestoreDC(draw->hDC, saved);
    message.Result = TRUE;
    return true;
}

bool TMenu::DispatchPopup(HMENU popup)
{
    // The item whose pop-up is opening is found by handle and clicked.
    TMenuItem* item = items_->FindPopup(popup);
    if (!item) return false;
    item->Click();
    return true;
}

namespace {

// True when the call is true for one of the menus the component owns (the first such ends the search).
bool AnyOwnedMenu(TComponent* owner, const std::function<bool(TMenu*)>& call)
{
    // Owned menus are tried in component order, and the first one that handles the call ends the
    // search.
    for (Integer i = 0; i < owner->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TMenu*>(owner->Components(i)); menu && call(menu)) return true;
    return false;
}

}  // namespace

bool DispatchOwnedMenuDrawing(TComponent* owner, TMessage& message)
{
    return AnyOwnedMenu(owner, [&](TMenu* menu) { return menu->DispatchOwnerDraw(message); });
}

bool DispatchOwnedMenuPopup(TComponent* owner, HMENU popup)
{
    return AnyOwnedMenu(owner, [&](TMenu* menu) { return menu->DispatchPopup(popup); });
}

bool TMenu::DispatchCommand(Word command)
{
    TMenuItem* item = FindItem(command);
    if (!item) return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TWMKey& message)
{
    // The key is combined with the modifiers held right now; a key that cannot form a shortcut
    // stops here.
    const TShortCut shortCut = ::ShortCut(message.CharCode, GetShiftState());
    if (shortCut == scNone) return false;
    TMenuItem* item = items_->FindShortCut(shortCut);
    if (!item) return false;
    item->Click();
    return true;
}

void TMainMenu::MenuChanged()
{
    // The bar is redrawn only when the owning form has a window and shows this menu.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form && form->HandleAllocated() && form->Menu() == this)
        DrawMenuBar(form->Handle());
}

void TPopupMenu::Publish(TPublisher<TPopupMenu>& p)
{
    p.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    p.Property("OnPopup", &TPopupMenu::OnPopup);
}

void TPopupMenu::Popup(Integer x, Integer y)
{
    if (OnPopup) OnPopup(this);
    static const UINT alignments[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    // The outer tracked popup is saved and put back, so a popup tracked while another is being
    // tracked hands control back to the outer one.
    TPopupMenu* outer = trackedPopup;
    trackedPopup = this;
    const UINT command = TrackPopupMenu(Handle(), alignments[alignment_] | TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0,
                                        PopupWindow(), nullptr);
    trackedPopup = outer;
    // The command is run after tracking has ended; 0 means the menu was dismissed.
    if (command) DispatchCommand(Word(command));
}
