/*
 * Connects the framework's controls to system windows and runs the behaviour they share. Every
 * window of ours goes through ControlWindowProc, which finds the control by its handle and passes
 * the message to WndProc and Dispatch. Parents forward mouse messages to their windowless
 * children, reflect child notifications back to them as CN_ messages, and paint those children in
 * PaintControls. TControl keeps bounds, alignment, anchors and the font, colour and ShowHint it
 * may take from its parent; TWinControl owns the window, Ctl3D, and its children in paint order
 * (controls_) and in tab order (tabList_). Windows are made on demand: the parent's first, then
 * this one, its children's, the alignment and the showing state.
 */
#include "vcl/Controls.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "classes/Filer.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace {

// One map from window handle to control for the whole program, built on first use. Entries are
// added by ControlWindowProc for the framework's own classes and by CreateWindowHandle for system
// classes, and removed on WM_NCDESTROY and in DestroyWnd.
std::unordered_map<HWND, TWinControl*>& WindowControls()
{
    static std::unordered_map<HWND, TWinControl*> controls;
    return controls;
}

// The control whose own-class window CreateWindowExA is making; the first message of the new
// window binds the handle to it. It is saved and put back around each creation, so a window made
// during another window's creation binds to the right control.
TWinControl* creatingControl = nullptr;
// A control pressed with the left button while it has csCaptureMouse; a parent window sends the
// following mouse messages to it until the button comes up. Cleared when it leaves its parent or
// is destroyed.
TControl* captureControl = nullptr;
// The control last sent CM_MOUSEENTER, graphic or windowed.
TControl* mouseControl = nullptr;

// The control under the mouse hears CM_MOUSEENTER and CM_MOUSELEAVE as the mouse moves between controls.
void UpdateMouseControl(TControl* control)
{
    // The new value is set before either message goes out, and the old control hears the leave
    // before the new one hears the enter.
    if (control == mouseControl) return;
    TControl* left = mouseControl;
    mouseControl = control;
    if (left) left->Perform(CM_MOUSELEAVE);
    if (control) control->Perform(CM_MOUSEENTER);
}
// Child window ids start at 100 and go up by one per child window created; this file only ever
// increments the value.
Integer nextControlId = 100;

}  // namespace

// Converts the key flags of a mouse message. Alt is not among them, so it is read from the current
// key state, where a negative value means the key is down.
TShiftState KeysToShiftState(Word keys)
{
    TShiftState state;
    if (keys & MK_SHIFT) state.Include(ssShift);
    if (keys & MK_CONTROL) state.Include(ssCtrl);
    if (keys & MK_LBUTTON) state.Include(ssLeft);
    if (keys & MK_RBUTTON) state.Include(ssRight);
    if (keys & MK_MBUTTON) state.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) state.Include(ssAlt);
    return state;
}

// For key messages: Shift and Ctrl come from the current key state, Alt from a flag in the
// message's key data.
TShiftState KeyDataToShiftState(LongInt keyData)
{
    TShiftState state;
    if (GetKeyState(VK_SHIFT) < 0) state.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) state.Include(ssCtrl);
    if (keyData & 0x20000000) state.Include(ssAlt);
    return state;
}

// Each read is a request of the window system: the first key's read brings the thread's keys up to date, as each
// read of one key does, and the rest are read from the whole board it leaves.
TShiftState GetShiftState()
{
    TShiftState state;
    if (GetKeyState(VK_SHIFT) < 0) state.Include(ssShift);
    // Zeroed first, so a failed read counts no key as down; the high bit of each entry marks a key
    // that is held.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    if (keys[VK_CONTROL] & 0x80) state.Include(ssCtrl);
    if (keys[VK_MENU] & 0x80) state.Include(ssAlt);
    return state;
}

// A mouse button going down, or a double click, in the client area.
static bool IsButtonPress(UINT msg)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Only windows registered in the map have a control; any other handle, null included, gives
// nullptr.
TWinControl* FindControl(HWND window)
{
    auto found = WindowControls().find(window);
    return found == WindowControls().end() ? nullptr : found->second;
}

// Climbs from the window to the nearest one that is a framework control, following parents only
// while the window has WS_CHILD, so the walk stops at the first top-level window.
TWinControl* FindVCLWindow(HWND window)
{
    while (window) {
        if (TWinControl* control = FindControl(window)) return control;
        window = GetWindowLongA(window, GWL_STYLE) & WS_CHILD ? GetParent(window) : nullptr;
    }
    return nullptr;
}

// The control holding the system capture, or the graphic child of it that took the press. Example:
// for a speed button pressed on a panel, the panel holds the capture and the speed button is
// returned.
TControl* GetCaptureControl()
{
    TControl* control = FindControl(GetCapture());
    if (control && captureControl && captureControl->Parent() == control) return captureControl;
    return control;
}

// The text before the first '|', or the whole hint when there is none. Example: "Open|Opens a
// file" gives "Open", and GetLongHint gives "Opens a file".
std::string GetShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

// The text after the first '|', or the whole hint when there is no bar.
std::string GetLongHint(const std::string& hint)
{
    const size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// The topmost ancestor if that is a form, otherwise nullptr, so a control inside a form that is
// itself parented reports the outer form.
TCustomForm* GetParentForm(const TControl* control)
{
    if (!control) return nullptr;
    while (control->Parent()) control = control->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

// The first single '&' decides: the character after it is compared with the key's low byte,
// ignoring case. '&&' is a literal ampersand and is skipped, and a trailing '&' marks nothing.
// Example: "Save &As" with 'a' is true; "R&&D" with 'D' is false.
bool IsAccel(Word key, const std::string& caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(caption[i + 1])) == std::toupper(key & 0xFF);
    }
    return false;
}

// Drops each '&' that has a character after it and keeps that character. Example: "&File" gives
// "File", "R&&D" gives "R&D", and a trailing '&' is kept.
std::string StripHotkey(const std::string& caption)
{
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return text;
}

// The one window procedure of every framework window: no exception leaves it.
LRESULT CALLBACK ControlWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = FindControl(window);
    // Messages that arrive while CreateWindowExA is still running, before it returns the handle,
    // bind this window to the control being created.
    if (!control && creatingControl) {
        control = creatingControl;
        control->handle_ = window;
        WindowControls()[window] = control;
    }
    // A window with no control gets the default window procedure.
    if (!control) return DefWindowProcA(window, msg, wParam, lParam);
    // Windows destroys child and owned windows with their parent, without DestroyWnd: such a control keeps its
    // text, and forgets the window after its last message, since a new window may get the same handle.
    const bool lastMessage = msg == WM_NCDESTROY && control->handle_ == window;
    // DestroyWnd saves the text itself and sets csDestroyingHandle, so the text is read here only
    // for a window the system destroys on its own.
    if (lastMessage && !control->ControlState().Contains(csDestroyingHandle)) control->text_ = control->GetText();
    TMessage message{msg, wParam, lParam, 0};
    try {
        control->WndProc(message);
    } catch (...) {
        // The control is handed to the application's exception handling, and the message returns
        // whatever Result it had at that point.
        Application->HandleException(control);
    }
    // Every window's map entry goes with its last message, even when its control has since moved
    // to another handle.
    if (msg == WM_NCDESTROY) WindowControls().erase(window);
    // The control drops its handle only if that handle is still this window.
    if (lastMessage) {
        control->handle_ = nullptr;
        control->showing_ = false;
    }
    return message.Result;
}

// ---- TSizeConstraints

void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& p)
{
    // A constraint of 0 means no limit on that side.
    p.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    p.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    p.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    p.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::Assign(TPersistent* source)
{
    // Copies all four limits as they are, without the setters' adjustment of min against max, and
    // reports one change for them all; other sources go to TPersistent::Assign.
    if (auto* other = dynamic_cast<TSizeConstraints*>(source)) {
        maxHeight_ = other->maxHeight_;
        maxWidth_ = other->maxWidth_;
        minHeight_ = other->minHeight_;
        minWidth_ = other->minWidth_;
        Change();
        return;
    }
    TPersistent::Assign(source);
}

void TSizeConstraints::SetMaxHeight(TConstraintSize value)
{
    if (value == maxHeight_) return;
    maxHeight_ = value;
    // A positive maximum below the minimum pulls the minimum down to it. Example: MinHeight 100
    // followed by MaxHeight 80 leaves both at 80.
    if (value > 0 && value < minHeight_) minHeight_ = value;
    Change();
}

void TSizeConstraints::SetMaxWidth(TConstraintSize value)
{
    if (value == maxWidth_) return;
    maxWidth_ = value;
    if (value > 0 && value < minWidth_) minWidth_ = value;
    Change();
}

void TSizeConstraints::SetMinHeight(TConstraintSize value)
{
    if (value == minHeight_) return;
    minHeight_ = value;
    // A minimum above a set maximum pushes the maximum up. Example: MaxHeight 150 followed by
    // MinHeight 200 leaves both at 200.
    if (maxHeight_ > 0 && value > maxHeight_) maxHeight_ = value;
    Change();
}

void TSizeConstraints::SetMinWidth(TConstraintSize value)
{
    if (value == minWidth_) return;
    minWidth_ = value;
    if (maxWidth_ > 0 && value > maxWidth_) maxWidth_ = value;
    Change();
}

void TSizeConstraints::Constrain(Integer& width, Integer& height) const
{
    // The minimum is applied first, then the maximum, so if min exceeds max the maximum wins.
    // Example: with MinWidth 50 and MaxWidth 300, a width of 20 becomes 50 and 400 becomes 300.
    if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
    if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
    if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
    if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
}

void TSizeConstraints::Change()
{
    // TControl's constructor hooks this to run the current bounds through the new limits.
    if (OnChange) OnChange(this);
}

// ---- TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()), constraints_(std::make_unique<TSizeConstraints>())
{
    // Any change made to the font from outside makes it the control's own, as FontChanged clears
    // ParentFont; the copy from the parent removes this hook while it runs.
    font_->OnChange = [this](TObject* sender) { FontChanged(sender); };
    // New limits take effect at once: the current bounds go back through SetBounds and Constrain.
    constraints_->OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
}

TControl::~TControl()
{
    // Clears the module's pointers to this control and then leaves the parent, so no mouse routing
    // reaches a freed control.
    if (captureControl == this) captureControl = nullptr;
    if (mouseControl == this) mouseControl = nullptr;
    if (Application) Application->ControlDestroyed(this);
    if (parent_) parent_->RemoveControl(this);
}

void TControl::Publish(TPublisher<TControl>& p)
{
    p.Property("Left", &TControl::Left, &TControl::SetLeft);
    p.Property("Top", &TControl::Top, &TControl::SetTop);
    p.Property("Width", &TControl::Width, &TControl::SetWidth);
    p.Property("Height", &TControl::Height, &TControl::SetHeight);
    p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    p.Property("Color", &TControl::Color, &TControl::SetColor).Idents(ColorIdentToInt, ColorIntToIdent);
    p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    p.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
    p.Property("Constraints", &TControl::Constraints, &TControl::SetConstraints);
    p.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
    p.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
    p.Property("Font", &TControl::Font, &TControl::SetFont);
    p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    p.Property("Hint", &TControl::Hint, &TControl::SetHint);
    p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
    p.Property("OnClick", &TControl::OnClick);
    p.Property("OnDblClick", &TControl::OnDblClick);
    p.Property("OnMouseDown", &TControl::OnMouseDown);
    p.Property("OnMouseUp", &TControl::OnMouseUp);
    p.Property("OnMouseMove", &TControl::OnMouseMove);
    p.Property("OnMouseWheel", &TControl::OnMouseWheel);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent)
{
    // Only a windowed control can be a parent; any other component is ignored.
    if (auto* window = dynamic_cast<TWinControl*>(parent)) SetParent(window);
}

// A control read from a form file goes into the control it is written in, before its own properties.
void TControl::ReadState(TReader* reader)
{
    if (auto* parent = dynamic_cast<TWinControl*>(reader->Parent()); parent && parent != this) SetParent(parent);
    TComponent::ReadState(reader);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // The control leaves its old parent before joining the new one; a parent of nullptr just
    // detaches it.
    if (parent_) parent_->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        // The anchor rules are taken against the new parent's client size.
        UpdateAnchorRules();
    }
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // UpdateAnchorRules does nothing while csLoading is set, so the rules are taken here, once the
    // streamed bounds and anchors are all in.
    UpdateAnchorRules();
    RequestAlign();
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Pairs with FreeNotification in SetPopupMenu: a freed menu is forgotten rather than left
    // dangling.
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    // The limits are applied first, then negative sizes become 0; bounds that end up unchanged do
    // nothing at all.
    constraints_->Constrain(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool resized = width != width_ || height != height_;
    // A graphic control's parent paints again where it was (and, once it moved, where it is): not the whole parent.
    if (!dynamic_cast<TWinControl*>(this)) TControl::Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
    // Inside ApplyAnchors the rules are left alone (anchorMove_), so anchoring does not re-base
    // itself on each move.
    UpdateAnchorRules();
    // Only a change of size can alter how aligned siblings fit.
    if (resized) RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    if (anchors == anchors_) return;
    anchors_ = anchors;
    UpdateAnchorRules();
}

// Records per axis what the anchors keep: the size for both edges, the position for the far edge
// alone, and the centre (position + size / 2) for neither, together with the parent's client size.
// Example: parent 200 wide, left 50, width 100: left+right stores 100, right alone 50, neither
// 100. With the default anchors or no parent, the stored parent size is zeroed, which turns
// ApplyAnchors off.
void TControl::UpdateAnchorRules()
{
    // Skipped while ApplyAnchors moves the control and while loading.
    if (anchorMove_ || state_.Contains(csLoading)) return;
    if (anchors_ == TAnchors{akLeft, akTop} || !parent_) {
        originalParentSize_ = Point(0, 0);
        return;
    }
    auto rule = [](bool nearEdge, bool farEdge, Integer position, Integer size) {
        if (farEdge) return nearEdge ? size : position;
        return position + size / 2;
    };
    anchorRules_.x = rule(anchors_.Contains(akLeft), anchors_.Contains(akRight), left_, width_);
    anchorRules_.y = rule(anchors_.Contains(akTop), anchors_.Contains(akBottom), top_, height_);
    const TRect client = parent_->ClientRect();
    originalParentSize_ = Point(client.right, client.bottom);
}

// Places the control for the parent's new client size from the stored rules. Continuing the
// example with the parent grown to 300: left+right gives width 300 - (200 - 100) = 200; right
// alone gives left 300 - (200 - 50) = 150; neither gives left MulDiv(100, 300, 200) - 50 = 100. A
// near edge alone leaves that axis as it is.
void TControl::ApplyAnchors(TPoint parentSize)
{
    if (originalParentSize_.x == 0 || originalParentSize_.y == 0) return;
    // Per direction: both edges keep the size's distance, the far edge alone the position's, neither the middle's
    // proportion.
    auto place = [](bool nearEdge, bool farEdge, Integer rule, Integer original, Integer now, Integer& position,
                    Integer& size) {
        if (farEdge && nearEdge)
            size = now - (original - rule);
        else if (farEdge)
            position = now - (original - rule);
        else if (!nearEdge)
            position = MulDiv(rule, now, original) - size / 2;
    };
    Integer left = left_, top = top_, width = width_, height = height_;
    place(anchors_.Contains(akLeft), anchors_.Contains(akRight), anchorRules_.x, originalParentSize_.x, parentSize.x,
          left, width);
    place(anchors_.Contains(akTop), anchors_.Contains(akBottom), anchorRules_.y, originalParentSize_.y, parentSize.y,
          top, height);
    // anchorMove_ is cleared on every way out, so a SetBounds that raises does not leave
    // UpdateAnchorRules skipped from then on.
    anchorMove_ = true;
    try {
        SetBounds(left, top, width, height);
    } catch (...) {
        anchorMove_ = false;
        throw;
    }
    anchorMove_ = false;
}

void TControl::BoundsChanged()
{
    // A graphic control repaints its new place in the parent, then the parent hears of the change.
    if (!parent_) return;
    TControl::Invalidate();
    parent_->ChildBoundsChanged(this);
}

// The parent's children re-align only when this control is aligned.
void TControl::RequestAlign()
{
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

TRect TControl::ClientRect() { return TRect{0, 0, width_, height_}; }

// Keeps the non-client part as it is. Example: width 100 with client width 96, set to 200, gives
// width 204.
void TControl::SetClientWidth(Integer value) { SetWidth(width_ - ClientWidth() + value); }

void TControl::SetClientHeight(Integer value) { SetHeight(height_ - ClientHeight() + value); }

TPoint TControl::ClientOrigin()
{
    // A windowed control that has a window asks the system. Otherwise left and top are added to
    // the parent's origin up the chain, and a parentless control without a window gives its own
    // position.
    if (auto* window = dynamic_cast<TWinControl*>(this); window && window->HandleAllocated()) {
        TPoint origin = Point(0, 0);
        ::ClientToScreen(window->Handle(), &origin);
        return origin;
    }
    if (!parent_) return Point(left_, top_);
    TPoint origin = parent_->ClientOrigin();
    return Point(origin.x + left_, origin.y + top_);
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_) return;
    // The parent re-aligns even when the control goes back to alNone, so siblings fill the space
    // it leaves.
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    // VisibleChanging runs while visible_ still holds the old value; CM_VISIBLECHANGED carries the
    // new one in WParam.
    VisibleChanging();
    visible_ = visible;
    Perform(CM_VISIBLECHANGED, visible);
    // Hiding or showing an aligned control re-flows its siblings.
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

// A control with no parent never shows; otherwise it shows when visible and its parent shows.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor color)
{
    if (color == color_) return;
    color_ = color;
    // An explicit colour ends following the parent's colour.
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value)
{
    if (value == parentColor_) return;
    parentColor_ = value;
    // Turning it on takes the parent's colour at once; turning it off keeps the colour already
    // shown.
    if (parentColor_ && parent_) {
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED);
    }
}

void TControl::SetShowHint(bool value)
{
    // Any call, even with the value already set, ends following the parent's ShowHint.
    parentShowHint_ = false;
    if (value == showHint_) return;
    showHint_ = value;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value)
{
    if (value == parentShowHint_) return;
    parentShowHint_ = value;
    if (parentShowHint_ && parent_) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::ParentShowHintChanged()
{
    if (!parentShowHint_ || !parent_) return;
    SetShowHint(parent_->ShowHint());
    // SetShowHint cleared the flag; it is set back, as this value came from the parent.
    parentShowHint_ = true;
}

void TControl::SetParentFont(bool value)
{
    if (value == parentFont_) return;
    parentFont_ = value;
    // Turning it on copies the parent's font at once through CM_PARENTFONTCHANGED.
    if (parentFont_ && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject*)
{
    // Reached only for changes made through the font's own setters, since the parent's copy is
    // made with the hook removed.
    parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetText(const std::string& text)
{
    // Compared with GetText, which reads the window's text when there is a window, so
    // CM_TEXTCHANGED goes out only on a real change.
    if (text == GetText()) return;
    SetTextBuf(text);
    Perform(CM_TEXTCHANGED);
}

void TControl::SetTextBuf(const std::string& text) { text_ = text; }

LRESULT TControl::Perform(Cardinal msg, WPARAM wParam, LPARAM lParam)
{
    // Handled at once through WndProc, not queued; Result starts at 0 and is whatever the handlers
    // leave in it.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message)
{
    // Mouse events and clicks come before the rest of the message's handling in Dispatch.
    if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) HandleMouseMessage(message);
    Dispatch(message);
}

// Mouse events and clicks of the control (TWinControl windows of system classes click on their own).
void TControl::HandleMouseMessage(TMessage& message)
{
    const TWMMouse& mouse = MessageAs<TWMMouse>(message);
    const TShiftState shift = KeysToShiftState(Word(mouse.Keys));
    const Integer x = mouse.XPos, y = mouse.YPos;
    // A press first cancels any mode held by the forms above, with this control as the sender.
    if (IsButtonPress(message.Msg)) SendCancelMode(this);
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Records this control as captureControl, which a parent window uses to send it the
        // following mouse messages.
        if (controlStyle_.Contains(csCaptureMouse)) captureControl = this;
        if (controlStyle_.Contains(csClickEvents)) controlState_.Include(csClicked);
        controlState_.Include(csLButtonDown);
        // A double click calls DblClick and then MouseDown, only for controls with csDoubleClicks.
        if (message.Msg == WM_LBUTTONDBLCLK && controlStyle_.Contains(csDoubleClicks)) DblClick();
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_LBUTTONUP: {
        if (captureControl == this) captureControl = nullptr;
        controlState_.Exclude(csLButtonDown);
        const bool clicked = controlState_.Contains(csClicked);
        controlState_.Exclude(csClicked);
        const TRect client = ClientRect();
        const POINT point{x, y};
        // Click needs a press that started here with csClickEvents and a release inside the client
        // area, and it comes before MouseUp. The coordinates are the control's own, as a parent
        // forwards them offset.
        if (clicked && PtInRect(&client, point)) Click();
        MouseUp(mbLeft, shift, x, y);
        break;
    }
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    default:
        break;
    }
}

// WM_CONTEXTMENU (screen position, or -1,-1 from the keyboard): the control's popup menu, when it pops up on its own.
void TControl::ContextPopup(TMessage& message)
{
    // Only a menu set to pop up on its own; otherwise Result stays 0 and Dispatch hands the
    // message to the default handling.
    if (!popupMenu_ || !popupMenu_->AutoPopup()) return;
    TPoint at = Point(SmallInt(message.LParamLo()), SmallInt(message.LParamHi()));
    // A keyboard request carries -1 and pops up at the control's top left on screen.
    if (message.LParam == -1) at = ClientToScreen(Point(0, 0));
    SendCancelMode(nullptr);
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(at.x, at.y);
    // A non-zero Result tells Dispatch, and a parent's WMContextMenu, that the message was
    // handled.
    message.Result = 1;
}

void TControl::SendCancelMode(TControl* sender)
{
    // Every form in the chain, nested ones included, gets the call.
    for (TControl* control = this; control; control = control->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SendCancelMode(sender);
}

void TControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_PARENTFONTCHANGED:
        if (parentFont_ && parent_) {
            // The change hook is removed while the parent's font is copied, so the copy does not
            // clear ParentFont, and it is set again afterwards.
            font_->OnChange = nullptr;
            font_->Assign(parent_->Font());
            font_->OnChange = [this](TObject* sender) { FontChanged(sender); };
            Perform(CM_FONTCHANGED);
            parentFont_ = true;
        }
        break;
    case CM_PARENTCOLORCHANGED:
        if (parentColor_ && parent_) {
            color_ = parent_->Color();
            Perform(CM_COLORCHANGED);
        }
        break;
    case CM_PARENTSHOWHINTCHANGED:
        ParentShowHintChanged();
        break;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
    case CM_TEXTCHANGED:
        // Any of these changes repaints the control.
        Invalidate();
        break;
    case WM_CONTEXTMENU:
        ContextPopup(message);
        // Default handling only when no popup menu took the message.
        if (message.Result == 0) DefaultHandler(message);
        break;
    case WM_MOUSEWHEEL:
        MouseWheelMessage(message);
        break;
    case CM_MOUSEWHEEL:
        MouseWheelTurned(message);
        break;
    default:
        DefaultHandler(message);
    }
}

void TControl::MouseWheelMessage(TMessage& message)
{
    TCustomForm* form = GetParentForm(this);
    // The wheel goes first, as CM_MOUSEWHEEL, to the form's active control, or to this control
    // when there is none.
    TControl* target = form && form->ActiveControl() ? static_cast<TControl*>(form->ActiveControl()) : this;
    message.Result = target->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
    if (message.Result == 0) DefaultHandler(message);
}

void TControl::MouseWheelTurned(TMessage& message)
{
    bool handled = false;
    const TPoint at = Point(SmallInt(message.LParamLo()), SmallInt(message.LParamHi()));
    const TShiftState shift = KeysToShiftState(Word(message.WParam & 0xFFFF));
    const SmallInt delta = SmallInt(message.WParam >> 16);
    if (OnMouseWheel) OnMouseWheel(this, shift, delta, at, handled);
    // The sign of the delta picks the direction, and a zero delta is handled by no one here and
    // passed up. Example: a delta of -120 calls DoMouseWheelDown.
    if (!handled && delta != 0) handled = delta < 0 ? DoMouseWheelDown(shift, at) : DoMouseWheelUp(shift, at);
    // An unhandled turn passes to each parent in turn; the topmost one leaves Result at 0.
    if (handled)
        message.Result = 1;
    else if (parent_)
        message.Result = parent_->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
}

void TControl::DefaultHandler(TMessage& message)
{
    // A control without a window answers only the text length, from text_; other messages keep
    // their Result.
    if (message.Msg == WM_GETTEXTLENGTH) message.Result = LRESULT(text_.size());
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, Integer x, Integer y)
{
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Invalidate()
{
    // Marks the control's rectangle in the parent's window; nothing happens without a parent
    // window.
    if (!parent_ || !parent_->HandleAllocated()) return;
    const TRect rect = BoundsRect();
    // While a TControlRedrawsHeld is open on the parent, the rectangle is added to its region
    // instead, and the region is asked all at once when the hold ends or Update runs.
    if (parent_->heldRedraws_) {
        HRGN area = CreateRectRgnIndirect(&rect);
        CombineRgn(parent_->heldRedraws_, parent_->heldRedraws_, area, RGN_OR);
        DeleteObject(area);
        return;
    }
    InvalidateRect(parent_->Handle(), &rect, TRUE);
}

void TControl::ChangeScale(Integer M, Integer D)
{
    // Scales the edges rather than the width, so neighbours that touch before scaling still touch
    // after rounding. Example: M 3, D 2, left 1, width 1: left MulDiv(1,3,2) = 2, right
    // MulDiv(2,3,2) = 3, width 1.
    if (M == D) return;
    if (parent_) {
        const Integer left = MulDiv(left_, M, D), top = MulDiv(top_, M, D);
        SetBounds(left, top, MulDiv(left_ + width_, M, D) - left, MulDiv(top_ + height_, M, D) - top);
    } else {
        // A control without a parent scales its client size; the client height is taken before
        // SetClientWidth changes anything.
        const Integer clientHeight = ClientHeight();
        SetClientWidth(MulDiv(ClientWidth(), M, D));
        SetClientHeight(MulDiv(clientHeight, M, D));
    }
    // A font of its own is scaled; an inherited one follows the parent's.
    if (!parentFont_) font_->SetSize(MulDiv(font_->Size(), M, D));
}

void TControl::Update()
{
    if (!parent_ || !parent_->HandleAllocated()) return;
    // Held redraws are asked first, so the update paints them too.
    parent_->AskHeldRedraws();
    UpdateWindow(parent_->Handle());
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (!parent_) return;
    // controls_ order is paint order and ControlAtPos searches it from the end, so the last entry
    // is on top; a window is also moved to the top of the window order.
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    if (auto* window = dynamic_cast<TWinControl*>(this); window && window->HandleAllocated())
        SetWindowPos(window->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack()
{
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
    if (auto* window = dynamic_cast<TWinControl*>(this); window && window->HandleAllocated())
        SetWindowPos(window->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(std::make_unique<TBrush>())
{
    // The brush colour starts from the control's colour; ColorBrush sets it again on each use.
    brush_->SetColor(ColorToRGB(color_));
}

TWinControl::~TWinControl()
{
    Destroying();
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlDestroyed(this);
    // Leave the parent while still a window control, so it drops this from its tab order too.
    if (Parent()) Parent()->RemoveControl(this);
    // Every child still in controls_ is deleted here, whoever owns it. It is removed first, so its
    // own destructor finds no parent to leave.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        RemoveControl(child);
        delete child;
    }
    // The window goes last, after the children and their windows.
    DestroyHandle();
}

void TWinControl::Publish(TPublisher<TWinControl>& p)
{
    p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
    // TabOrder is always written.
    p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(true);
    p.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
    p.Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    p.Property("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    p.Property("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
    p.Property("OnKeyDown", &TWinControl::OnKeyDown);
    p.Property("OnKeyUp", &TWinControl::OnKeyUp);
    p.Property("OnKeyPress", &TWinControl::OnKeyPress);
    p.Property("OnEnter", &TWinControl::OnEnter);
    p.Property("OnExit", &TWinControl::OnExit);
}

HWND TWinControl::Handle()
{
    // The window is made on first request, with its parent's window first.
    if (!handle_) CreateHandle();
    return handle_;
}

// CM_CONTROLLISTCHANGE (control, inserting) comes first: a container may refuse the control by raising.
void TWinControl::InsertControl(TControl* control)
{
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), TRUE);
    control->parent_ = this;
    controls_.push_back(control);
    if (auto* window = dynamic_cast<TWinControl*>(control)) {
        // A new windowed child goes to the end of the tab order, takes Ctl3D from this parent if
        // it follows it, and gets its window now if this control already has one.
        tabList_.push_back(window);
        if (window->parentCtl3D_) window->Perform(CM_PARENTCTL3DCHANGED);
        if (handle_) window->CreateHandle();
    }
    // The inherited font, colour and ShowHint are pulled in for each of them the control follows.
    if (control->parentFont_) control->Perform(CM_PARENTFONTCHANGED);
    if (control->parentColor_) control->Perform(CM_PARENTCOLORCHANGED);
    if (control->parentShowHint_) control->Perform(CM_PARENTSHOWHINTCHANGED);
    if (control->align_ != alNone) AlignControls();
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), FALSE);
    // Repainted while parent_ is still set, as Invalidate needs the parent window.
    control->Invalidate();
    if (captureControl == control) captureControl = nullptr;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (auto* window = dynamic_cast<TWinControl*>(control)) {
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), window), tabList_.end());
        // A child that is being destroyed destroys its own window in its destructor.
        if (!window->ComponentState().Contains(csDestroying)) window->DestroyHandle();
    }
    control->parent_ = nullptr;
    // Siblings re-align when an aligned control leaves.
    if (control->align_ != alNone) AlignControls();
}

// True for this control itself or any descendant; nullptr gives false.
bool TWinControl::ContainsControl(const TControl* control) const
{
    while (control && control != this) control = control->Parent();
    return control == this;
}

TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled)
{
    // Searched from the end of controls_, so the topmost control under the point wins. Invisible
    // controls never match, disabled ones only with allowDisabled; windowed children match too and
    // callers filter them out.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* control = *it;
        const TRect rect = control->BoundsRect();
        if (control->Visible() && (allowDisabled || control->Enabled()) && PtInRect(&rect, pos)) return control;
    }
    return nullptr;
}

void TWinControl::SetCtl3D(bool value)
{
    // Any call ends following the parent's Ctl3D.
    parentCtl3D_ = false;
    if (value == ctl3D_) return;
    ctl3D_ = value;
    Perform(CM_CTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool value)
{
    if (value == parentCtl3D_) return;
    parentCtl3D_ = value;
    if (parentCtl3D_) Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::AddBorder(TCreateParams& params, TBorderStyle style)
{
    // Remembers whether the window has a border chosen by Ctl3D; CMCtl3DChanged uses that to
    // decide whether to remake the window.
    ctl3DBorder_ = style == bsSingle;
    if (!ctl3DBorder_) return;
    if (ctl3D_)
        params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        params.Style |= WS_BORDER;
}

// A window made with a border remade with the other one (an edit draws its own); the children that follow take the
// new Ctl3D.
void TWinControl::CMCtl3DChanged(TMessage&)
{
    if (ctl3DBorder_) RecreateWnd();
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetTabStop(bool value)
{
    if (value == tabStop_) return;
    tabStop_ = value;
    Perform(CM_TABSTOPCHANGED);
}

Integer TWinControl::TabOrder() const
{
    // -1 when there is no parent or the control is not in its parent's tab list.
    if (!parent_) return -1;
    const auto& list = parent_->tabList_;
    auto found = std::find(list.begin(), list.end(), this);
    return found == list.end() ? -1 : Integer(found - list.begin());
}

void TWinControl::SetTabOrder(Integer order)
{
    if (!parent_) return;
    auto& list = parent_->tabList_;
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped to the list after removal. Example: with three tab entries, SetTabOrder(10) puts the
    // control last at index 2; a negative order puts it first.
    order = std::clamp<Integer>(order, 0, Integer(list.size()));
    list.insert(list.begin() + order, this);
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only children whose owner is root are handed to proc.
    for (TControl* control : controls_)
        if (control->Owner() == root) proc(control);
}

void TWinControl::SetChildOrder(TComponent* child, Integer order)
{
    // Changes controls_, the paint and hit order, not the tab order; a component that is not a
    // child is ignored.
    auto* control = dynamic_cast<TControl*>(child);
    auto found = std::find(controls_.begin(), controls_.end(), control);
    if (found == controls_.end()) return;
    controls_.erase(found);
    controls_.insert(controls_.begin() + std::clamp<Integer>(order, 0, Integer(controls_.size())), control);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    // Depth first: each control, then the controls in its own tab list, before the next one.
    for (TWinControl* control : tabList_) {
        list.push_back(control);
        control->GetTabOrderList(list);
    }
}

// Searches the whole nested tab order with wrap-around, starting after current. A current not in
// the list starts just before the first entry when going forward and just after the last when
// going back. The loop ends back at the start, so current itself is tried last. Example: four
// entries with current at 1, going forward, tries 2, 3, 0, then 1.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const Integer count = Integer(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    Integer start = found == list.end() ? (goForward ? count - 1 : 0) : Integer(found - list.begin());
    Integer i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* candidate = list[i];
        if (candidate->CanFocus() && (!checkTabStop || candidate->TabStop()) &&
            (!checkParent || candidate->Parent() == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    // When tab stops are not checked, only direct children of this control qualify.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

bool TWinControl::CanFocus() const
{
    // A control outside a form cannot take the focus; inside one, it and every ancestor up to the
    // form must be visible and enabled.
    const TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    for (const TControl* control = this; control; control = control->Parent()) {
        if (!control->Visible() || !control->Enabled()) return false;
        if (control == form) break;
    }
    return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus()
{
    // Goes through the form so it can track its active control. A control without a form passes
    // the request to its parent, and one with neither focuses its own window, making it if needed.
    if (TCustomForm* form = GetParentForm(this))
        form->FocusControl(this);
    else if (parent_)
        parent_->SetFocus();
    else
        ::SetFocus(Handle());
}

bool TWinControl::Showing() const
{
    if (!visible_) return false;
    if (parent_) return parent_->Showing();
    // A top-level control shows when its window is visible.
    return handle_ && IsWindowVisible(handle_);
}

void TWinControl::AskHeldRedraws()
{
    if (!heldRedraws_) return;
    // Nothing gathered asks nothing.
    RECT box;
    if (handle_ && GetRgnBox(heldRedraws_, &box) != NULLREGION) InvalidateRgn(handle_, heldRedraws_, TRUE);
    // Emptied rather than deleted: the region is reused until the hold ends.
    SetRectRgn(heldRedraws_, 0, 0, 0, 0);
}

// Only the outermost hold on a parent makes the region. A nested hold has no parent_ and does
// nothing, so the redraws are asked once, when the outer hold ends.
TControlRedrawsHeld::TControlRedrawsHeld(TWinControl* parent) : parent_(parent->heldRedraws_ ? nullptr : parent)
{
    if (parent_) parent_->heldRedraws_ = CreateRectRgn(0, 0, 0, 0);
}

TControlRedrawsHeld::~TControlRedrawsHeld()
{
    if (!parent_) return;
    parent_->AskHeldRedraws();
    DeleteObject(parent_->heldRedraws_);
    parent_->heldRedraws_ = nullptr;
}

// A hidden window is painted whole as it shows: nothing to mark meanwhile.
void TWinControl::Invalidate()
{
    if (handle_ && IsWindowVisible(handle_)) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update()
{
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    // Compared before the base call changes the fields; the children re-align only on a size
    // change.
    const bool resized = width != width_ || height != height_;
    TControl::SetBounds(left, top, width, height);
    if (resized) AlignControls();
}

void TWinControl::BoundsChanged()
{
    // Moves the real window without changing its z-order or activating it. Unlike a graphic
    // control, no parent area is marked, as the window repaints itself.
    if (handle_) SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    if (parent_) parent_->ChildBoundsChanged(this);
}

TRect TWinControl::ClientRect()
{
    TRect rect{0, 0, width_, height_};
    // Once there is a window its real client area counts, borders excluded.
    if (handle_) GetClientRect(handle_, &rect);
    return rect;
}

void TWinControl::EnableAlign()
{
    // Pairs with DisableAlign; the deferred alignment runs when the last disable ends.
    if (--alignDisabled_ == 0) AlignControls();
}

void TWinControl::ChangeScale(Integer M, Integer D)
{
    if (M == D) return;
    // Alignment is held while the children and then this control scale, and is done once at the
    // end.
    DisableAlign();
    for (TControl* control : controls_) control->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

// Lays out aligned children in the order top, bottom, left, right, client, each taking its strip
// off the remaining rect; what is left is returned. Example: a client area of 300 x 200 with a top
// control 30 high and a left one 50 wide: top gets 0,0 300 x 30, left gets 0,30 50 x 170, and a
// client control 50,30 250 x 170. Invisible controls take no space, and several alClient controls
// all get the same rect.
TRect TWinControl::AlignChildren()
{
    TRect rect = ClientRect();
    // While alignment is disabled nothing moves.
    if (alignDisabled_ > 0) return rect;
    AdjustClientRect(rect);
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* control : controls_) {
            if (control->Align() != align || !control->Visible()) continue;
            const Integer w = control->Width(), h = control->Height();
            switch (align) {
            case alTop:
                control->SetBounds(rect.left, rect.top, rect.right - rect.left, h);
                rect.top += h;
                break;
            case alBottom:
                control->SetBounds(rect.left, rect.bottom - h, rect.right - rect.left, h);
                rect.bottom -= h;
                break;
            case alLeft:
                control->SetBounds(rect.left, rect.top, w, rect.bottom - rect.top);
                rect.left += w;
                break;
            case alRight:
                control->SetBounds(rect.right - w, rect.top, w, rect.bottom - rect.top);
                rect.right -= w;
                break;
            default:
                control->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
                break;
            }
        }
    }
    const TRect client = ClientRect();
    for (TControl* control : controls_)
        if (control->Align() == alNone) control->ApplyAnchors(Point(client.right, client.bottom));
    return rect;
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Caption = text_;
    // A child window by default; THintWindow replaces this style with a popup.
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // A container does not paint over its windows (they would flicker).
    if (controlStyle_.Contains(csAcceptsControls)) params.Style |= WS_CLIPCHILDREN;
    if (tabStop_) params.Style |= WS_TABSTOP;
    if (visible_) params.Style |= WS_VISIBLE;
    if (!enabled_) params.Style |= WS_DISABLED;
    params.X = left_;
    params.Y = top_;
    params.Width = width_;
    params.Height = height_;
    // Asking for the parent's handle makes its window if it does not exist yet.
    params.WndParent = parent_ ? parent_->Handle() : parentWindow_;
    // One window class per framework class, named from ClassName.
    params.WinClassName = "Dun" + ClassName();
}

void TWinControl::RegisterWindowClass(TCreateParams& params)
{
    // System classes exist already; one of ours is registered the first time a window of it is
    // made.
    if (!params.SystemClass.empty()) return;
    WNDCLASSA existing{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), params.WinClassName.c_str(), &existing)) return;
    WNDCLASSA wc{};
    wc.style = params.ClassStyle;
    wc.lpfnWndProc = ControlWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    wc.lpszClassName = params.WinClassName.c_str();
    RegisterClassA(&wc);
}

void TWinControl::CreateHandle()
{
    if (handle_) return;
    // The parent's window first: making it makes the windows of its children, this one among them.
    if (parent_ && !parent_->HandleAllocated()) parent_->HandleNeeded();
    if (handle_) return;
    CreateWnd();
    // Then the children's windows, and then the layout and showing state, now that there is a
    // client area to measure.
    for (TWinControl* child : tabList_) child->CreateHandle();
    AlignControls();
    UpdateShowing();
}

void TWinControl::UpdateShowing()
{
    // CM_SHOWINGCHANGED goes out only when the state changes; if a handler raises, showing_ is put
    // back, so a later call tries again.
    const bool showing = handle_ && Showing();
    if (showing != showing_) {
        showing_ = showing;
        try {
            Perform(CM_SHOWINGCHANGED);
        } catch (...) {
            showing_ = !showing;
            throw;
        }
    }
    // Runs over a copy, as a handler may add or remove children.
    for (TWinControl* child : std::vector<TWinControl*>(tabList_)) child->UpdateShowing();
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // Covers a CreateParams that left no parent window for a control that has a parent.
    if (parent_ && !params.WndParent) params.WndParent = parent_->Handle();
    RegisterWindowClass(params);
    // csCreating is set during creation and cleared on every way out.
    controlState_.Include(csCreating);
    try {
        CreateWindowHandle(params);
    } catch (...) {
        controlState_.Exclude(csCreating);
        throw;
    }
    controlState_.Exclude(csCreating);
    if (!handle_) throw EOSError("Error creating window " + ClassName());
    // The window is given the control's font as soon as it exists.
    SendMessageA(handle_, WM_SETFONT, WPARAM(font_->Handle()), 0);
}

void TWinControl::CreateWindowHandle(const TCreateParams& params)
{
    const bool system = !params.SystemClass.empty();
    const char* className = system ? params.SystemClass.c_str() : params.WinClassName.c_str();
    // Each child window gets a fresh id; other windows get none.
    HMENU id = (params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)) : nullptr;
    TWinControl* outer = creatingControl;
    // Only our own classes bind through ControlWindowProc during creation; a system-class window
    // is bound after it is made.
    creatingControl = system ? nullptr : this;
    // Set before creation, as creation messages already go through DefaultHandler.
    defWndProc_ = DefWindowProcA;
    HWND window = CreateWindowExA(params.ExStyle, className, params.Caption.c_str(), params.Style, params.X,
                                  params.Y, params.Width, params.Height, params.WndParent, id,
                                  GetModuleHandleA(nullptr), nullptr);
    creatingControl = outer;
    if (!window) return;
    if (system) {
        handle_ = window;
        WindowControls()[window] = this;
        // The system window is subclassed: its messages come to ControlWindowProc, and its own
        // procedure is kept for DefaultHandler and the paint checks.
        defWndProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindowProc)));
    }
}

void TWinControl::DestroyHandle()
{
    if (!handle_) return;
    // The children's windows go first, then this one.
    for (TWinControl* child : tabList_) child->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    // The text is saved before the window goes, so it comes back when the window is made again;
    // csDestroyingHandle keeps ControlWindowProc from saving it a second time.
    text_ = GetText();
    HWND window = handle_;
    controlState_.Include(csDestroyingHandle);
    DestroyWindow(window);
    controlState_.Exclude(csDestroyingHandle);
    WindowControls().erase(window);
    handle_ = nullptr;
    showing_ = false;
}

// A focused control keeps the focus in its new window.
void TWinControl::RecreateWnd()
{
    if (!handle_) return;
    const bool wasFocused = Focused();
    DestroyHandle();
    CreateHandle();
    if (wasFocused && handle_) ::SetFocus(handle_);
}

std::string TWinControl::GetText() const
{
    if (!handle_) return text_;
    // The buffer has room for the terminator and is cut to what was copied; a failed read gives an
    // empty string.
    const int length = GetWindowTextLengthA(handle_);
    std::string text(length + 1, '\0');
    const int got = GetWindowTextA(handle_, text.data(), length + 1);
    text.resize(std::max(got, 0));
    return text;
}

void TWinControl::SetTextBuf(const std::string& text)
{
    // text_ always holds the text, so it survives the window being remade.
    text_ = text;
    if (handle_) SetWindowTextA(handle_, text.c_str());
}

HBRUSH TWinControl::ColorBrush()
{
    // The brush takes the current colour each time, so a colour change needs no other step.
    brush_->SetColor(color_);
    return brush_->Handle();
}

void TWinControl::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* form = GetParentForm(this);
        // The form may refuse the focus, and the message then goes no further.
        if (form && !form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        // Swallowed while csFocusing is set.
        if (controlState_.Contains(csFocusing)) return;
        break;
    case WM_MOUSELEAVE:
        // The mouse left this window: hover and hint are cleared if they were on it or on one of
        // its children.
        if (mouseControl && (mouseControl == this || mouseControl->Parent() == this)) {
            UpdateMouseControl(nullptr);
            Application->HintMouseMessage(nullptr);
        }
        break;
    default:
        break;
    }
    // Mouse messages over a graphic child (or captured by one) go to that child.
    if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && message.Msg != WM_MOUSEWHEEL) {
        TWMMouse& mouse = MessageAs<TWMMouse>(message);
        // A captured graphic child gets every mouse message; otherwise a visible, enabled graphic
        // child under the point does. The wheel is routed by focus instead.
        TControl* target = captureControl && captureControl->Parent() == this ? captureControl : nullptr;
        if (!target) {
            TControl* hit = ControlAtPos(Point(mouse.XPos, mouse.YPos), false);
            if (hit && !dynamic_cast<TWinControl*>(hit)) target = hit;
        }
        if (message.Msg == WM_MOUSEMOVE) {
            UpdateMouseControl(target ? target : this);
            // Asked again on each move, so WM_MOUSELEAVE comes when the mouse leaves the window.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, 0};
            TrackMouseEvent(&track);
            // Disabled controls get no mouse messages of their own but still show their hints.
            TControl* hinted = target ? target : ControlAtPos(Point(mouse.XPos, mouse.YPos), true);
            Application->HintMouseMessage(hinted ? hinted : this);
        }
        if (target) {
            // The window takes the system capture for the child's press, so the release comes here
            // even outside the window.
            if (message.Msg == WM_LBUTTONDOWN) SetCapture(handle_);
            if (message.Msg == WM_LBUTTONUP) ReleaseCapture();
            TMessage forwarded = message;
            // The coordinates are made relative to the child.
            MessageAs<TWMMouse>(forwarded).XPos = SmallInt(mouse.XPos - target->Left());
            MessageAs<TWMMouse>(forwarded).YPos = SmallInt(mouse.YPos - target->Top());
            target->WndProc(forwarded);
            message.Result = forwarded.Result;
            // The window turns the right button's release into WM_CONTEXTMENU, which finds the child again.
            if (message.Msg == WM_RBUTTONUP) DefaultHandler(message);
            return;
        }
    }
    // A window of ours pressed with the left button keeps the mouse until the button comes up (system classes
    // capture it themselves). Taken after the press is handled, as a dialog shown on the press needs the mouse.
    const bool capturing = controlStyle_.Contains(csCaptureMouse) && defWndProc_ == DefWindowProcA;
    const HWND window = handle_;
    TControl::WndProc(message);
    // Also skipped if handling the message destroyed or replaced the window.
    if (!capturing || FindControl(window) != this) return;
    if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) SetCapture(window);
    if (message.Msg == WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
}

void TWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(message);
        return;
    case CN_CHAR:
    case CN_SYSCHAR:
        CNChar(message);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!DoKeyDown(MessageAs<TWMKey>(message))) DefaultHandler(message);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(MessageAs<TWMKey>(message))) DefaultHandler(message);
        return;
    case WM_CHAR:
        if (!DoKeyPress(MessageAs<TWMKey>(message))) DefaultHandler(message);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        CMDialogKeyOrChar(message);
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(message);
        return;
    case CM_FONTCHANGED:
        CMFontChanged(message);
        return;
    case CM_COLORCHANGED:
        CMColorChanged(message);
        return;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(message);
        return;
    case CM_CTL3DCHANGED:
        CMCtl3DChanged(message);
        return;
    case CM_PARENTCTL3DCHANGED:
        if (parentCtl3D_ && parent_ && parent_->ctl3D_ != ctl3D_) {
            ctl3D_ = parent_->ctl3D_;
            Perform(CM_CTL3DCHANGED);
        }
        return;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        return;
    case WM_CONTEXTMENU:
        WMContextMenu(message);
        return;
    case WM_SETFOCUS:
        DefaultHandler(message);
        return;
    case WM_PAINT:
        PaintHandler(message);
        return;
    case WM_ERASEBKGND:
        WMEraseBkgnd(message);
        return;
    case WM_WINDOWPOSCHANGED: {
        // The bounds follow the window before the default handling sends WM_SIZE (a form's OnResize reads them).
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
        // Only a move or resize updates the bounds; for a child window the window's rect is turned
        // into parent coordinates.
        if (!(pos->flags & SWP_NOMOVE) || !(pos->flags & SWP_NOSIZE)) {
            RECT rect;
            GetWindowRect(handle_, &rect);
            if (HWND parentWindow = GetParent(handle_); parentWindow && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD))
                MapWindowPoints(HWND_DESKTOP, parentWindow, reinterpret_cast<POINT*>(&rect), 2);
            const bool resized = rect.right - rect.left != width_ || rect.bottom - rect.top != height_;
            left_ = rect.left;
            top_ = rect.top;
            width_ = rect.right - rect.left;
            height_ = rect.bottom - rect.top;
            if (resized) AlignControls();
        }
        DefaultHandler(message);
        // When the window was shown or hidden, the showing state is updated after the default
        // handling.
        if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) UpdateShowing();
        return;
    }
    case WM_COMMAND:
        // A non-zero LParam is the control that sent the command; zero goes to the default
        // handling.
        if (message.LParam) {
            ReflectToControl(message, reinterpret_cast<HWND>(message.LParam));
            return;
        }
        break;
    case WM_NOTIFY:
        // Notifications name their sender in the NMHDR.
        ReflectToControl(message, reinterpret_cast<const NMHDR*>(message.LParam)->hwndFrom);
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (message.LParam) {
            ReflectToControl(message, reinterpret_cast<HWND>(message.LParam));
            return;
        }
        break;
    case WM_DRAWITEM:
        ReflectToControl(message, reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)->hwndItem);
        return;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        ReflectToControl(message, reinterpret_cast<HWND>(message.LParam));
        return;
    case CN_CTLCOLORBTN:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
        // A child asking for its own colours: text in the font colour, background in the control's
        // colour, and the colour brush as the result.
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        SetTextColor(dc, ColorToRGB(font_->Color()));
        SetBkColor(dc, ColorToRGB(color_));
        message.Result = reinterpret_cast<LRESULT>(ColorBrush());
        return;
    }
    default:
        break;
    }
    TControl::Dispatch(message);
}

void TWinControl::DefaultHandler(TMessage& message)
{
    // Without a window the message goes to TControl's handling; with one, to the procedure saved
    // at creation.
    if (!handle_) {
        TControl::DefaultHandler(message);
        return;
    }
    message.Result = CallWindowProcA(defWndProc_, handle_, message.Msg, message.WParam, message.LParam);
}

// A notification from a child window goes back to the child as CN_ message; other windows get the default.
void TWinControl::ReflectToControl(TMessage& message, HWND child)
{
    TWinControl* control = FindControl(child);
    // A message from the window itself, or from one with no control, is not reflected.
    if (control && control != this) {
        message.Result = control->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
        return;
    }
    DefaultHandler(message);
}

void TWinControl::NotifyControls(Cardinal msg)
{
    // Runs over a copy, so handlers may add or remove children.
    for (TControl* control : std::vector<TControl*>(controls_)) control->Perform(msg);
}

// The key-down stage before a key reaches the window: menu shortcuts, then Tab, arrows, Enter and Escape as dialog
// keys of the form, unless the control wants them. A non-zero Result eats the key.
void TWinControl::CNKeyDown(TMessage& message)
{
    TWMKey& key = MessageAs<TWMKey>(message);
    // Result stays 1, eating the key, on each early return; it becomes 0 only when nothing took
    // the key.
    message.Result = 1;
    TCustomForm* form = GetParentForm(this);
    if (form && form->IsShortCut(key)) return;
    // CM_CHILDKEY sees the key first, and a non-zero answer eats it.
    if (Perform(CM_CHILDKEY, key.CharCode, reinterpret_cast<LPARAM>(this)) != 0) return;
    LRESULT mask = 0;
    switch (key.CharCode) {
    case VK_TAB:
        mask = DLGC_WANTTAB;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        mask = DLGC_WANTARROWS;
        break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
        mask = DLGC_WANTALLKEYS;
        break;
    default:
        break;
    }
    // The form gets a dialog key only if the control neither claims it through CM_WANTSPECIALKEY
    // nor asks for it in WM_GETDLGCODE. Example: a control that answers DLGC_WANTTAB keeps Tab, so
    // the form does not move the focus.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, key.CharCode, key.KeyData) == 0 &&
        (Perform(WM_GETDLGCODE) & mask) == 0 && form &&
        form->Perform(CM_DIALOGKEY, key.CharCode, key.KeyData) != 0)
        return;
    message.Result = 0;
}

// A character the control does not take as text may be an accelerator of the form's controls.
void TWinControl::CNChar(TMessage& message)
{
    TWMKey& key = MessageAs<TWMKey>(message);
    message.Result = 1;
    TCustomForm* form = GetParentForm(this);
    const bool wantsChars = (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) != 0;
    const bool alt = message.Msg == CN_SYSCHAR;
    // Alt characters are always offered to the form; plain ones only when the control does not
    // want characters.
    if ((alt || !wantsChars) && form && form->Perform(CM_DIALOGCHAR, key.CharCode, key.KeyData) != 0) return;
    message.Result = 0;
}

// Dialog keys and characters go to every child until one takes it.
void TWinControl::CMDialogKeyOrChar(TMessage& message)
{
    // Stops at the first child with a non-zero answer; the copy lets a click change the list of
    // children.
    for (TControl* control : std::vector<TControl*>(controls_)) {
        if (control->Perform(message.Msg, message.WParam, message.LParam) != 0) {
            message.Result = 1;
            return;
        }
    }
    message.Result = 0;
}

bool TWinControl::DoKeyDown(TWMKey& message)
{
    const TShiftState shift = KeyDataToShiftState(message.KeyData);
    TCustomForm* form = GetParentForm(this);
    // With KeyPreview the form sees the key first and may take it. A handler that sets the key to
    // 0 takes it too, and nothing then goes to the default handling.
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(message)) return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyDown(message.CharCode, shift);
        if (message.CharCode == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& message)
{
    const TShiftState shift = KeyDataToShiftState(message.KeyData);
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(message)) return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyUp(message.CharCode, shift);
        if (message.CharCode == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& message)
{
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(message)) return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        // A handler may change the character; 0 eats it.
        char ch = char(message.CharCode);
        KeyPress(ch);
        message.CharCode = Byte(ch);
        if (ch == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(Word& key, TShiftState shift)
{
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift)
{
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit) OnExit(this);
}

void TWinControl::CMEnabledChanged(TMessage&)
{
    // Disabling a control that holds the focus, itself or within it, makes the form take the focus
    // away.
    if (!enabled_ && parent_) {
        if (TCustomForm* form = GetParentForm(this); form && ContainsControl(form->ActiveControl()))
            form->DefocusControl(this);
    }
    if (handle_) EnableWindow(handle_, enabled_);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage&)
{
    if (handle_) {
        // WM_SETFONT with redraw, then the children that follow the font copy it.
        SendMessageA(handle_, WM_SETFONT, WPARAM(font_->Handle()), TRUE);
        Invalidate();
    }
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage&)
{
    Invalidate();
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMVisibleChanged(TMessage&)
{
    if (!visible_ && parent_) {
        if (TCustomForm* form = GetParentForm(this); form && ContainsControl(form->ActiveControl()))
            form->DefocusControl(this);
    }
    // Only child windows are shown or hidden here; SW_SHOWNA shows without activating.
    if (handle_ && parent_) ShowWindow(handle_, visible_ ? SW_SHOWNA : SW_HIDE);
}

// A graphic child under the point has the first say; then this control's own popup menu or the default handling.
void TWinControl::WMContextMenu(TMessage& message)
{
    if (message.LParam != -1) {
        const TPoint at = ScreenToClient(Point(SmallInt(message.LParamLo()), SmallInt(message.LParamHi())));
        TControl* child = ControlAtPos(at, false);
        if (child && !dynamic_cast<TWinControl*>(child)) {
            message.Result = child->Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
            if (message.Result != 0) return;
        }
    }
    TControl::Dispatch(message);
}

void TWinControl::WMEraseBkgnd(TMessage& message)
{
    // Our own classes are filled with the colour brush and reported as erased; system classes
    // erase themselves.
    if (!defWndProc_ || defWndProc_ == DefWindowProcA) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        RECT rect;
        GetClientRect(handle_, &rect);
        ::FillRect(dc, &rect, ColorBrush());
        message.Result = 1;
        return;
    }
    DefaultHandler(message);
}

void TWinControl::PaintHandler(TMessage& message)
{
    // System classes paint themselves.
    if (defWndProc_ && defWndProc_ != DefWindowProcA) {
        DefaultHandler(message);
        return;
    }
    PAINTSTRUCT paint;
    // A DC in WParam is painted into directly, with no BeginPaint or EndPaint.
    HDC dc = message.WParam ? reinterpret_cast<HDC>(message.WParam) : BeginPaint(handle_, &paint);
    // A paint that raises still ends, or the window would ask to be painted again at once.
    try {
        PaintWindow(dc);
        PaintControls(dc);
    } catch (...) {
        if (!message.WParam) EndPaint(handle_, &paint);
        throw;
    }
    if (!message.WParam) EndPaint(handle_, &paint);
}

namespace {

// The DC in which graphic controls paint in turn (PaintControls): their canvases leave their tools in it, and
// the DC's own objects are put back once all have painted, so that controls of one font select it once.
HDC controlsPaintDc = nullptr;

}  // namespace

// Each graphic control; in a paint of the window itself, only those that lie (partly) in what it paints. Each paints
// clipped to its bounds with its top left as the origin; the DC is as it was once all have painted.
void TWinControl::PaintControls(HDC dc)
{
    // Nothing to do without a visible graphic child.
    const bool anyToPaint = std::any_of(controls_.begin(), controls_.end(), [](TControl* control) {
        return !dynamic_cast<TWinControl*>(control) && control->Visible();
    });
    if (!anyToPaint) return;
    // A DC of this window means its own paint, which can skip children outside the update area;
    // with other DCs every child paints.
    const bool ownPaint = WindowFromDC(dc) == handle_;
    const int saved = SaveDC(dc);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn gives 1 only when the DC has a clip region; either way the clip is put back after
    // each child.
    const bool clipped = GetClipRgn(dc, clip) == 1;
    // Set for the children's paints and put back afterwards, so a nested call returns to the outer
    // DC.
    HDC outerPaintDc = std::exchange(controlsPaintDc, dc);
    auto restore = [&] {
        controlsPaintDc = outerPaintDc;
        RestoreDC(dc, saved);
        DeleteObject(clip);
    };
    try {
        for (TControl* control : controls_) {
            if (dynamic_cast<TWinControl*>(control) || !control->Visible()) continue;
            const TRect bounds = control->BoundsRect();
            if (ownPaint && !RectVisible(dc, &bounds)) continue;
            IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
            // The origin is moved so the control paints at its own 0,0.
            SetWindowOrgEx(dc, -bounds.left, -bounds.top, nullptr);
            control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
            SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
            SelectClipRgn(dc, clipped ? clip : nullptr);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// ---- graphic and custom controls

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& message)
{
    // Only a paint with a DC from the parent; WM_PAINT without one goes to TControl::Dispatch.
    if (message.Msg == WM_PAINT && message.WParam) {
        canvas_->SetHandle(reinterpret_cast<HDC>(message.WParam));
        // The control's font is given to the canvas on every paint.
        canvas_->Font()->Assign(font_.get());
        try {
            Paint();
        } catch (...) {
            canvas_->SetHandle(nullptr);
            throw;
        }
        // In PaintControls' DC the canvas leaves its tools selected for the next control; any
        // other DC is detached with SetHandle(nullptr).
        if (reinterpret_cast<HDC>(message.WParam) == controlsPaintDc)
            canvas_->LeaveHandle();
        else
            canvas_->SetHandle(nullptr);
        return;
    }
    TControl::Dispatch(message);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC dc)
{
    // The canvas gets the DC, the font and the control's colour as its brush for this paint only,
    // and is detached on every way out.
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(font_.get());
    canvas_->Brush()->SetColor(color_);
    try {
        Paint();
    } catch (...) {
        canvas_->SetHandle(nullptr);
        throw;
    }
    canvas_->SetHandle(nullptr);
}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control)
{
    // A DC already taken is released before the control changes.
    FreeHandle();
    control_ = control;
}

void TControlCanvas::FreeHandle()
{
    // Releases the DC to the window it came from.
    if (!HandleAllocated()) return;
    HDC dc = Handle();
    SetHandle(nullptr);
    ReleaseDC(window_, dc);
    window_ = nullptr;
}

void TControlCanvas::CreateHandle()
{
    if (!control_) return;
    // A windowed control draws in its own window's DC.
    if (auto* window = dynamic_cast<TWinControl*>(control_)) {
        window_ = window->Handle();
        SetHandle(GetDC(window_));
        return;
    }
    // A graphic control without a parent gets no DC.
    if (!control_->Parent()) return;
    window_ = control_->Parent()->Handle();
    HDC dc = GetDC(window_);
    const TRect bounds = control_->BoundsRect();
    // A graphic control draws in its parent's DC, moved so it draws at its own 0,0 and clipped to
    // its size.
    SetWindowOrgEx(dc, -bounds.left, -bounds.top, nullptr);
    IntersectClipRect(dc, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    SetHandle(dc);
}

// ---- hint window

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    // Starts hidden, in the info colours, with a font of its own.
    visible_ = false;
    color_ = clInfoBk;
    parentFont_ = false;
    font_->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // A top-level popup with a border, no parent, above other windows and as a tool window;
    // CS_SAVEBITS lets the system restore what the hint covered.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = nullptr;
    // A fixed class name rather than one made from ClassName.
    params.WinClassName = "THintWindow";
    params.ClassStyle |= CS_SAVEBITS;
}

// The mouse goes through the hint to the window below it.
void THintWindow::Dispatch(TMessage& message)
{
    if (message.Msg == WM_NCHITTEST) {
        message.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::Dispatch(message);
}

TRect THintWindow::CalcHintRect(Integer maxWidth, const std::string& hint)
{
    // The width is fixed at maxWidth, and DT_CALCRECT with word breaks sets the height the wrapped
    // text needs, measured with the hint font on a screen DC. DT_NOPREFIX shows '&' as it is.
    TRect rect{0, 0, maxWidth, 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font_->Handle());
    DrawTextA(dc, hint.c_str(), int(hint.size()), &rect, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // 6 pixels wider and 2 higher than the text; Paint draws the text 2 pixels in from the sides
    // and 1 from top and bottom.
    rect.right += 6;
    rect.bottom += 2;
    return rect;
}

void THintWindow::ActivateHint(TRect rect, const std::string& hint)
{
    // Caption and bounds are set first; the window, made here if needed, is then shown topmost
    // without taking activation.
    SetCaption(hint);
    SetBoundsRect(rect);
    SetWindowPos(Handle(), HWND_TOPMOST, left_, top_, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::Paint()
{
    TRect rect = ClientRect();
    InflateRect(&rect, -2, -1);
    // A clear brush draws the text over the background already erased.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->DrawText(Caption(), rect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
