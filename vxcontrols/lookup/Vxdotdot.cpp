// The combo edit with its button (TvxDBCustomCombo, TvxComboDlgButton) and the button layout the combos share.
#include "vxcontrols/lookup/Vxdotdot.h"

#include <algorithm>

#include "db/DataSet.h"
#include "vcl/Messages.h"
#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/vxDataSource.h"

// ---- button layout shared by the library's combos

TWinControl* vxCreateComboButtonContainer(TWinControl* combo)
{
    auto* container = new TWinControl(combo);
    container->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
    container->SetVisible(true);
    container->SetControlStyle(container->ControlStyle() + TControlStyle{csReplicatable});
    container->SetParent(combo);
    return container;
}

Integer vxComboButtonWidth() { return std::max(GetSystemMetrics(SM_CXVSCROLL), 15); }

void vxLayoutComboButton(TCustomEdit* combo, TWinControl* container, TControl* button)
{
    // Reads the button's current width, so the button must already be sized (the constructor and
    // Loaded set it to vxComboButtonWidth) before the layout runs.
    const Integer buttonWidth = button->Width();
    const bool sunkenBorder = vxNewStyleControls && combo->BorderStyle() == bsSingle && combo->Ctl3D();
    // The container ends at the combo's right edge, 4 pixels further in when new-style controls
    // draw a sunken 3-D single border. For example, a 150-wide combo with a 17-wide button gives
    // left 129, which is the 150 - buttonWidth - 4 that the form-file test expects.
    const Integer left = combo->Width() - buttonWidth - (sunkenBorder ? 4 : 0);
    // The container always takes the client height, so the button follows the edit's height
    // whenever the combo is resized.
    container->SetBounds(left, 0, buttonWidth, combo->ClientHeight());
    // With a single border the button fills the container exactly. Otherwise it starts one pixel
    // higher and is one pixel taller, so it reaches the control's top edge.
    if (combo->BorderStyle() == bsSingle)
        button->SetBounds(button->Left(), 0, button->Width(), container->Height());
    else
        button->SetBounds(button->Left(), -1, button->Width(), container->Height() + 1);
}

// ---- TvxComboDlgButton

TButtonState TvxComboDlgButton::State() const
{
    // Checks run in this order: a disabled button is never shown pressed, a latched Down beats a
    // held mouse, and bsDown appears only while the left button is held.
    if (!Enabled()) return bsDisabled;
    if (Down()) return bsExclusive;
    return held_ ? bsDown : bsUp;
}

void TvxComboDlgButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // A press starts holding only when the button is enabled. Any left button-up ends it, even
    // when the button is disabled, so held_ cannot stay set.
    if (button == mbLeft && Enabled()) held_ = true;
    TSpeedButton::MouseDown(button, shift, x, y);
}

void TvxComboDlgButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    if (button == mbLeft) held_ = false;
    TSpeedButton::MouseUp(button, shift, x, y);
}

void TvxComboDlgButton::Paint()
{
    // Starts true so that a button whose owner is not a TvxDBCustomCombo paints as a plain speed
    // button. PaintButton clears it to take over the drawing.
    bool defaultPaint = true;
    if (auto* combo = dynamic_cast<TvxDBCustomCombo*>(Owner()))
        combo->PaintButton(Canvas(), Rect(0, 0, ClientWidth(), ClientHeight()), defaultPaint, combo->ControlState(),
                           State());
    if (defaultPaint) TSpeedButton::Paint();
}

// ---- TvxDBCustomCombo

TvxDBCustomCombo::TvxDBCustomCombo(TComponent* owner) : TvxDBCustomEdit(owner)
{
    // The order matters: the container must exist before the button is parented to it and sized
    // from it. The width is then narrowed to vxComboButtonWidth while the height stays the
    // container's.
    container_ = vxCreateComboButtonContainer(this);
    button_ = new TvxComboDlgButton(this);
    button_->SetControlStyle(button_->ControlStyle() + TControlStyle{csReplicatable});
    button_->SetParent(container_);
    button_->SetBounds(0, 0, container_->Width(), container_->Height());
    button_->SetWidth(vxComboButtonWidth());
    // Runs only after button_ is assigned, because ApplyButtonGlyph sets the glyph on it.
    ApplyButtonGlyph();
    // Every click goes through ButtonClick, which either closes an open drop-down or opens a
    // closed one.
    button_->OnClick = [this](TObject*) { ButtonClick(); };
}

TvxDBCustomCombo::~TvxDBCustomCombo()
{
    delete button_;
    button_ = nullptr;
}

void TvxDBCustomCombo::Publish(TPublisher<TvxDBCustomCombo>& p)
{
    p.Property("ShowButton", &TvxDBCustomCombo::ShowButton, &TvxDBCustomCombo::SetShowButton).Default(true);
    p.Property("ButtonStyle", &TvxDBCustomCombo::ButtonStyle, &TvxDBCustomCombo::SetButtonStyle);
}

// No separate flag is kept: showing the button and the container's visibility are the same state.
bool TvxDBCustomCombo::GetShowButton() { return container_->Visible(); }

void TvxDBCustomCombo::SetShowButton(bool value)
{
    if (container_->Visible() == value) return;
    container_->SetVisible(value);
    // While the owner is still loading, the edit rectangle is left alone. Loaded later redoes it
    // through UpdateButtonLayout.
    const bool ownerLoading = Owner() && Owner()->ComponentState().Contains(csLoading);
    if (!ownerLoading) SetEditRect();
    Invalidate();
}

void TvxDBCustomCombo::SetButtonStyle(TvxComboButtonStyle value)
{
    if (buttonStyle_ == value) return;
    buttonStyle_ = value;
    ApplyButtonGlyph();
    button_->Invalidate();
}

void TvxDBCustomCombo::ApplyButtonGlyph()
{
    TBitmap glyph;
    // In this class ButtonGlyph returns null, so the glyph stays an empty bitmap unless a derived
    // class supplies a handle.
    if (HBITMAP bitmap = ButtonGlyph()) glyph.SetHandle(bitmap);
    button_->SetGlyph(&glyph);
}

void TvxDBCustomCombo::PaintButton(TCanvas* canvas, const TRect& rect, bool& defaultPaint, TControlState controlState,
                                   TButtonState buttonState)
{
    // Custom drawing always replaces the speed button's own painting. The arrow style is drawn
    // pressed only for bsDown; the ellipsis gets the state as its integer value.
    defaultPaint = false;
    if (buttonStyle_ == cbsDownArrow)
        vxDrawComboArrowButton(canvas, rect, buttonState == bsDown, Enabled(), controlState);
    else
        vxDrawEllipsisButton(canvas, rect, Integer(buttonState), Enabled(), controlState);
}

void TvxDBCustomCombo::CloseUp(bool accept)
{
    if (accept) MarkModified();
}

void TvxDBCustomCombo::DropDown()
{
    // Without an OnButtonClick handler nothing happens and droppedDown_ stays false.
    if (!OnButtonClick) return;
    // droppedDown_ is true only while the handler runs, so IsDroppedDown, and CanEditText for list
    // style 1, see the dropped state during it. BeginEdit puts a bound data set into edit mode
    // first.
    droppedDown_ = true;
    Repaint();
    TvxDataSource* source = DataSource();
    if (source && source->DataSet()) BeginEdit();
    // finish runs on both a normal return and an exception. This resets droppedDown_ and hides the
    // caret again when the text is not editable; the exception is then rethrown.
    const auto finish = [this] {
        if (!CanEditText() && HandleAllocated()) HideCaret(handle_);
        Repaint();
        droppedDown_ = false;
    };
    try {
        OnButtonClick(this);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TvxDBCustomCombo::ButtonClick()
{
    // A click while the drop-down is open closes it and accepts the choice.
    if (IsDroppedDown()) {
        CloseUp(true);
        return;
    }
    // The drop-down opens only when the combo actually got the focus, for example not when it is
    // disabled or hidden.
    if (CanFocus()) SetFocus();
    if (Focused()) DropDown();
}

void TvxDBCustomCombo::UpdateButtonLayout()
{
    vxLayoutComboButton(this, container_, button_);
    SetEditRect();
}

void TvxDBCustomCombo::Loaded()
{
    button_->SetWidth(vxComboButtonWidth());
    // A combo with neither a parent nor an owner skips the layout; the base Loaded still runs
    // last.
    if (Parent() || Owner()) UpdateButtonLayout();
    TvxDBCustomEdit::Loaded();
}

void TvxDBCustomCombo::CreateParams(TCreateParams& params)
{
    TvxDBCustomEdit::CreateParams(params);
    // Removing ES_WANTRETURN keeps Enter from being taken as a new line, so DropDownKeys can use
    // it. WS_CLIPCHILDREN stops the edit from painting over the button container.
    params.Style &= ~DWORD(ES_WANTRETURN | ES_AUTOVSCROLL);
    params.Style |= WS_CLIPCHILDREN;
}

void TvxDBCustomCombo::CreateWnd()
{
    TvxDBCustomEdit::CreateWnd();
    UpdateButtonLayout();
}

void TvxDBCustomCombo::SetEditRect()
{
    if (!HandleAllocated()) return;
    // Without a border the text gets a 2-pixel inset at the top and left. The right edge stops 2
    // pixels before the button container, so a container at 129 gives 127, or 2 pixels before the
    // client edge when the button is hidden.
    const Integer margin = borderStyle_ == bsNone ? 2 : 0;
    const Integer right = GetShowButton() ? container_->Left() - 2 : ClientWidth() - 2;
    RECT rect{margin, margin, right, ClientHeight() + 1};
    SendMessageA(handle_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TvxDBCustomCombo::DropDownKeys(Word& key, TShiftState shift)
{
    // Alt is taken from the live key state too, so a held Alt counts even when the shift passed in
    // lacks ssAlt.
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    const bool alt = shift.Contains(ssAlt);
    // Enter accepts and Esc cancels, but only without Alt and only while the list is open;
    // otherwise these keys pass on unchanged.
    if ((key == VK_RETURN || key == VK_ESCAPE) && IsDroppedDown() && !alt) {
        CloseUp(key == VK_RETURN);
        key = 0;
    } else if ((key == VK_UP || key == VK_DOWN) && alt) {
        if (IsDroppedDown()) CloseUp(true);
        else DropDown();
        key = 0;
    }
}

void TvxDBCustomCombo::KeyDown(Word& key, TShiftState shift)
{
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    DropDownKeys(key, shift);
    TvxDBCustomEdit::KeyDown(key, shift);
    // After the base class runs, keys that vxIsSearchKey accepts are swallowed when the text
    // cannot be edited.
    if (vxIsSearchKey(key) && !CanEditText()) key = 0;
}

void TvxDBCustomCombo::KeyPress(char& key)
{
    // Tab is kept from the base KeyPress only when an edit mask is set.
    if (key == '\t' && !EditMask().empty()) return;
    TvxDBCustomEdit::KeyPress(key);
}

void TvxDBCustomCombo::ToggleByMouse(TMessage& message)
{
    // Inside a grid the click does not move the focus.
    if (!dynamic_cast<TvxCustomDBGrid*>(Parent())) SetFocus();
    if (IsDroppedDown()) CloseUp(true);
    else DropDown();
    // When the control captures the mouse it is marked clicked, and the WM_LBUTTONUP case releases
    // the capture later. The coordinates are cast to SmallInt so negative positions keep their
    // sign.
    if (controlStyle_.Contains(csCaptureMouse)) {
        SetCapture(handle_);
        controlState_.Include(csClicked);
    }
    MouseDown(mbLeft, KeysToShiftState(Word(message.WParam)), SmallInt(LOWORD(message.LParam)),
              SmallInt(HIWORD(message.LParam)));
}

void TvxDBCustomCombo::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A click either goes to the edit to place the caret or toggles the drop-down; in the
        // second case the edit never sees the press.
        if (ClickEditsText()) TvxDBCustomEdit::Dispatch(message);
        else ToggleByMouse(message);
        return;
    case WM_LBUTTONUP:
        // Releases the capture only when ToggleByMouse could have taken it, meaning the click did
        // not edit the text and the capture is still ours.
        if (!ClickEditsText() && GetCapture() == handle_) ReleaseCapture();
        TvxDBCustomEdit::Dispatch(message);
        return;
    case WM_SIZE:
        TvxDBCustomEdit::Dispatch(message);
        // The base class handles the resize first, so the layout reads the new width and client
        // height.
        UpdateButtonLayout();
        return;
    case WM_PAINT:
        TvxDBCustomEdit::Dispatch(message);
        // The button repaints after every paint of the edit.
        button_->Invalidate();
        return;
    case CM_ENABLEDCHANGED:
        TvxDBCustomEdit::Dispatch(message);
        // The button is enabled and disabled together with the combo.
        button_->SetEnabled(Enabled());
        return;
    case WM_SETFOCUS:
        TvxDBCustomEdit::Dispatch(message);
        Invalidate();
        return;
    default:
        TvxDBCustomEdit::Dispatch(message);
    }
}
