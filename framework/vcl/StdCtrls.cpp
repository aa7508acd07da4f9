/*
 * Implements the standard controls: a label and a group box that the framework paints itself, and
 * edits, a memo, buttons, check boxes, radio buttons, a combo box, a list box and a scroll bar
 * that wrap system window classes chosen in CreateParams. While a control has no window, its
 * property values live in fields. CreateWindowHandle hands them to each new window, setters send
 * them on as messages when a window exists, and getters read the window when there is one. The
 * window's notifications come back as CN_ messages in Dispatch and become the control's events.
 * The owner-drawn rows of the combo box and the list box share one painter, which lends the row's
 * DC to a canvas for the drawing.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>

#include "vcl/Forms.h"

// ---- TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
    parentColor_ = true;
    width_ = 65;
    height_ = 17;
}

void TLabel::Publish(TPublisher<TLabel>& p)
{
    p.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
    p.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
    p.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
    p.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
    p.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
    p.Property("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
    // FocusControl is published without a default, unlike the other properties.
    p.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
}

void TLabel::SetFocusControl(TWinControl* control)
{
    focusControl_ = control;
    // FreeNotification has the focus control report its destruction to Notification, which clears
    // the pointer so no dangling control is focused later.
    if (control) control->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    // The base runs first. The pointer is cleared only when the control being removed is the focus
    // control.
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

UINT TLabel::TextFlags() const
{
    // The array is indexed by alignment_, so the enum must keep the order left, right, centre.
    static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT flags = DT_EXPANDTABS | alignments[alignment_];
    if (wordWrap_) flags |= DT_WORDBREAK;
    // Without DT_NOPREFIX an & marks the next letter as the accelerator and is not drawn itself.
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    return flags;
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    // AdjustBounds does nothing but invalidate while csLoading is set, so the size is computed
    // once here, after every streamed property has been read.
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_ || state_.Contains(csLoading)) {
        Invalidate();
        return;
    }
    // The text is measured on the screen's DC with the label's font selected; the old object is
    // restored before the DC is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_->Handle());
    // With word wrap the width is kept and DT_CALCRECT grows the height. With a right edge of 0
    // and no wrap, DT_CALCRECT widens the rectangle to the single line.
    RECT rect{0, 0, wordWrap_ ? width_ : 0, 0};
    // An empty caption is measured as one space, so the label keeps a line's height instead of
    // shrinking away.
    const std::string text = text_.empty() ? std::string(" ") : text_;
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, TextFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    Integer left = left_;
    // A right-aligned label keeps its right edge: left 10, width 65 and a measured width 40 give a
    // new left of 35, and the right edge stays at 75.
    if (alignment_ == taRightJustify) left = left_ + width_ - rect.right;
    SetBounds(left, top_, rect.right, rect.bottom);
    Invalidate();
}

void TLabel::Paint()
{
    TCanvas* canvas = Canvas();
    RECT rect = ClientRect();
    if (!transparent_) {
        canvas->Brush()->SetColor(color_);
        canvas->FillRect(rect);
    }
    canvas->Brush()->SetStyle(bsClear);
    if (!enabled_) canvas->Font()->SetColor(clGrayText);
    // For tlCenter and tlBottom the text's height is measured first. The spare height moves the
    // top down: a 40-high client with 16-high text gives an offset of 24, so 12 for centre and 24
    // for bottom.
    if (layout_ != tlTop) {
        TRect measure = rect;
        canvas->DrawText(text_, measure, TextFlags() | DT_CALCRECT);
        const Integer offset = (rect.bottom - rect.top) - (measure.bottom - measure.top);
        rect.top += layout_ == tlCenter ? offset / 2 : offset;
    }
    canvas->DrawText(text_, rect, TextFlags());
}

void TLabel::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // A new caption or font resizes the label when AutoSize is on, and always repaints it.
        AdjustBounds();
        return;
    case CM_DIALOGCHAR:
        // The accelerator moves the focus to FocusControl only when the label is enabled, shows
        // accelerators and the target can take the focus. Result 1 tells the sender the character
        // was used.
        if (focusControl_ && enabled_ && showAccelChar_ && IsAccel(Word(message.WParam), text_) &&
            focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            message.Result = 1;
        }
        return;
    default:
        TGraphicControl::Dispatch(message);
    }
}

// ---- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    tabStop_ = true;
    width_ = 121;
    height_ = 21;
}

void TCustomEdit::Publish(TPublisher<TCustomEdit>& p)
{
    p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
    p.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
    p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
    p.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    p.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
    p.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
    p.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Default(true);
    p.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
    p.Property("OnChange", &TCustomEdit::OnChange);
}

void TCustomEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClass = "EDIT";
    params.Style |= ES_AUTOHSCROLL;
    AddBorder(params, borderStyle_);
    // The character case is a window style, which is why SetCharCase recreates the window.
    if (charCase_ == ecUpperCase) params.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase) params.Style |= ES_LOWERCASE;
    if (readOnly_) params.Style |= ES_READONLY;
}

void TCustomEdit::CreateWindowHandle(const TCreateParams& params)
{
    // While settingText_ is set, an EN_CHANGE sent during creation does not mark the edit as
    // modified.
    settingText_ = true;
    TWinControl::CreateWindowHandle(params);
    settingText_ = false;
    if (!handle_) return;
    // The state kept in fields is given to the new window: the limit, the password character, the
    // saved selection and the modified flag. A limit of 0 leaves the edit at its maximum.
    SendMessageA(handle_, EM_LIMITTEXT, maxLength_, 0);
    if (passwordChar_) SendMessageA(handle_, EM_SETPASSWORDCHAR, Byte(passwordChar_), 0);
    SendMessageA(handle_, EM_SETSEL, savedSelStart_, savedSelStart_ + savedSelLength_);
    SendMessageA(handle_, EM_SETMODIFY, modified_, 0);
}

bool TCustomEdit::Modified() const
{
    // While the window exists, its own flag decides. modified_ stands in otherwise and is
    // refreshed from the window at WM_DESTROY.
    return handle_ ? SendMessageA(handle_, EM_GETMODIFY, 0, 0) != 0 : modified_;
}

void TCustomEdit::SetModified(bool value)
{
    modified_ = value;
    if (handle_) SendMessageA(handle_, EM_SETMODIFY, value, 0);
}

void TCustomEdit::SetTextBuf(const std::string& text)
{
    settingText_ = true;
    // settingText_ is cleared whether the base succeeds or throws, so a failed set does not leave
    // later typing unmarked.
    try {
        TWinControl::SetTextBuf(text);
    } catch (...) {
        settingText_ = false;
        throw;
    }
    settingText_ = false;
    // Text set by code never counts as modified.
    SetModified(false);
    // With a window, Change is reached through its EN_CHANGE. Without one it is called here, so
    // OnChange fires either way.
    if (!handle_) Change();
}

Integer TCustomEdit::SelStart()
{
    if (!handle_) return savedSelStart_;
    DWORD start = 0, end = 0;
    // EM_GETSEL writes the start and end through the two pointers.
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(start);
}

void TCustomEdit::SetSelStart(Integer start)
{
    savedSelStart_ = start;
    // Setting the start collapses the selection to a caret there.
    savedSelLength_ = 0;
    if (handle_) SendMessageA(handle_, EM_SETSEL, start, start);
}

Integer TCustomEdit::SelLength()
{
    if (!handle_) return savedSelLength_;
    DWORD start = 0, end = 0;
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(end - start);
}

void TCustomEdit::SetSelLength(Integer length)
{
    // The current start is kept and the selection runs length characters from it.
    const Integer start = SelStart();
    savedSelLength_ = length;
    if (handle_) SendMessageA(handle_, EM_SETSEL, start, start + length);
}

std::string TCustomEdit::SelText()
{
    const std::string text = Text();
    // The start is clamped to the text so substr cannot throw, and substr clips the length. For
    // example, text "abc" with a start of 5 gives an empty string.
    const Integer start = std::min<Integer>(SelStart(), Integer(text.size()));
    return text.substr(start, SelLength());
}

void TCustomEdit::SetSelText(const std::string& text)
{
    if (handle_) {
        SendMessageA(handle_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    std::string all = text_;
    // Without a window the replacement is made in text_, with the start clamped and the length
    // clipped by replace. For example, "hello" with start 1, length 3 and text "X" gives "hXo" and
    // a caret at 2.
    const size_t start = std::min<size_t>(savedSelStart_, all.size());
    all.replace(start, savedSelLength_, text);
    SetTextBuf(all);
    savedSelStart_ = Integer(start + text.size());
    savedSelLength_ = 0;
}

void TCustomEdit::SelectAll()
{
    savedSelStart_ = 0;
    savedSelLength_ = Integer(Text().size());
    // EM_SETSEL from 0 to -1 selects the whole text.
    if (handle_) SendMessageA(handle_, EM_SETSEL, 0, -1);
}

void TCustomEdit::SetMaxLength(Integer length)
{
    maxLength_ = length;
    if (handle_) SendMessageA(handle_, EM_LIMITTEXT, length, 0);
}

void TCustomEdit::SetReadOnly(bool value)
{
    if (value == readOnly_) return;
    readOnly_ = value;
    if (handle_) SendMessageA(handle_, EM_SETREADONLY, value, 0);
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    if (value == charCase_) return;
    charCase_ = value;
    // A style change only takes effect in a new window.
    RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char value)
{
    passwordChar_ = value;
    if (handle_) {
        SendMessageA(handle_, EM_SETPASSWORDCHAR, Byte(value), 0);
        // The text already shown must be repainted with the new character.
        Invalidate();
    }
}

void TCustomEdit::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter()
{
    // A multi-line edit keeps its caret and selection.
    const bool multiLine = handle_ && (GetWindowLongA(handle_, GWL_STYLE) & ES_MULTILINE);
    // GetKeyState is negative while the left button is down. Entering by a click leaves the caret
    // where the click puts it instead of selecting everything.
    if (autoSelect_ && !multiLine && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::Dispatch(TMessage& message)
{
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == EN_CHANGE) {
        // Typing marks the edit as modified; text set by code, flagged by settingText_, does not.
        if (!settingText_) SetModified(true);
        Change();
        return;
    }
    // The state outlives the window (a new one takes it over).
    if (message.Msg == WM_DESTROY) modified_ = Modified();
    // The edit window redraws the text it was given: a face painted here asks for its redraw itself.
    if (message.Msg == CM_TEXTCHANGED) return;
    TWinControl::Dispatch(message);
}

// ---- TMemo

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner)
{
    width_ = 185;
    height_ = 89;
    autoSize_ = false;
}

void TMemo::Publish(TPublisher<TMemo>& p)
{
    p.Property("Lines", &TMemo::LinesConst, &TMemo::SetLines);
    p.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone);
    p.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
    p.Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
    p.Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
}

TStrings* TMemo::Lines()
{
    // Lines is created on first use from the current text. syncing_ keeps that first fill from
    // being written back.
    if (!lines_) {
        lines_ = std::make_unique<TStringList>();
        syncing_ = true;
        lines_->SetText(Text());
        syncing_ = false;
        // The handler is installed after the fill, so the fill itself fires nothing.
        lines_->OnChange = [this](TObject*) { LinesChanged(); };
    }
    return lines_.get();
}

void TMemo::LinesChanged()
{
    // syncing_ breaks the loop in which LinesChanged sets the text, the edit's change refills the
    // lines, and that fires LinesChanged again.
    if (syncing_) return;
    syncing_ = true;
    std::string text = lines_->Text();
    // The list's text ends every line with CRLF. The last one is dropped so that lines "a" and "b"
    // become "a\r\nb" without a trailing empty line.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    SetTextBuf(text);
    syncing_ = false;
}

void TMemo::Change()
{
    // Text changed in the window is copied into Lines, unless the change came from Lines.
    if (lines_ && !syncing_) {
        syncing_ = true;
        lines_->SetText(Text());
        syncing_ = false;
    }
    TCustomEdit::Change();
}

void TMemo::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    // ES_AUTOHSCROLL from the edit is taken off so that lines wrap, and put back only when
    // WordWrap is off.
    params.Style &= ~ES_AUTOHSCROLL;
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | (wantReturns_ ? ES_WANTRETURN : 0);
    if (!wordWrap_) params.Style |= ES_AUTOHSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
}

void TMemo::Dispatch(TMessage& message)
{
    if (message.Msg == WM_GETDLGCODE) {
        TCustomEdit::Dispatch(message);
        // The base answer is taken first. Tab and Enter are then left to dialog navigation unless
        // the memo wants them.
        if (!wantTabs_) message.Result &= ~DLGC_WANTTAB;
        if (!wantReturns_) message.Result &= ~DLGC_WANTALLKEYS;
        return;
    }
    TCustomEdit::Dispatch(message);
}

// ---- buttons

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
    tabStop_ = true;
}

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    width_ = 75;
    height_ = 25;
}

void TButton::Publish(TPublisher<TButton>& p)
{
    p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

void TButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    params.SystemClass = "BUTTON";
    // The style follows active_, not default_: it shows whether Enter would click this button
    // right now.
    params.Style |= active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    if (TCustomForm* form = GetParentForm(this); form && form->ActiveControl())
        active_ = form->ActiveControl() == this || (value && !dynamic_cast<TButton*>(form->ActiveControl()));
    else
        active_ = value;
    SetButtonStyle(active_);
}

void TButton::SetButtonStyle(bool isDefault)
{
    // The TRUE in lParam has the button repaint with its new style.
    if (handle_) SendMessageA(handle_, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click()
{
    // The form's modal result is set before the base Click runs.
    if (TCustomForm* form = GetParentForm(this); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == BN_CLICKED) Click();
        return;
    case CM_DIALOGKEY: {
        const TWMKey& key = MessageAs<TWMKey>(message);
        // Enter clicks the active button and Escape the Cancel button, only with no Shift, Ctrl or
        // Alt and only when the button can take the focus.
        const bool enter = key.CharCode == VK_RETURN && active_;
        const bool escape = key.CharCode == VK_ESCAPE && cancel_;
        if ((enter || escape) && KeyDataToShiftState(key.KeyData).Empty() && CanFocus()) {
            Click();
            message.Result = 1;
            return;
        }
        // Keys the button does not take go on to the base.
        break;
    }
    case CM_DIALOGCHAR:
        if (IsAccel(Word(message.WParam), Caption()) && CanFocus()) {
            Click();
            message.Result = 1;
        }
        return;
    case CM_FOCUSCHANGED: {
        // Every button hears of every move of the focus: only one whose part changes is drawn again.
        auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
        // LParam carries the control that now has the focus. A focused button is the only active
        // one; with anything else focused, the default button is.
        const bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
        if (active == active_) return;
        active_ = active;
        SetButtonStyle(active_);
        return;
    }
    default:
        break;
    }
    TButtonControl::Dispatch(message);
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner)
{
    width_ = 97;
    height_ = 17;
}

void TCheckBox::Publish(TPublisher<TCheckBox>& p)
{
    p.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
    p.Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
    p.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    p.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(taRightJustify);
}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    params.SystemClass = "BUTTON";
    // BS_3STATE does not change its own check. BN_CLICKED goes to Toggle, which decides the next
    // state and honours AllowGrayed.
    params.Style |= BS_3STATE | (alignment_ == taLeftJustify ? BS_LEFTTEXT : 0);
}

void TCheckBox::CreateWindowHandle(const TCreateParams& params)
{
    TButtonControl::CreateWindowHandle(params);
    // The new window takes the state kept in checkState_.
    if (handle_) SendMessageA(handle_, BM_SETCHECK, checkState_, 0);
}

void TCheckBox::SetState(TCheckBoxState state)
{
    if (state == checkState_) return;
    checkState_ = state;
    if (handle_) SendMessageA(handle_, BM_SETCHECK, checkState_, 0);
    // Changes made by code fire Click too, except while the control is being loaded.
    if (!state_.Contains(csLoading)) Click();
}

void TCheckBox::Toggle()
{
    // The order is unchecked, then grayed if allowed, then checked, then unchecked again. Without
    // AllowGrayed it flips between unchecked and checked.
    switch (checkState_) {
    case cbUnchecked:
        SetState(allowGrayed_ ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCheckBox::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == BN_CLICKED) Toggle();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(Word(message.WParam), Caption()) && CanFocus()) {
            // The accelerator focuses the check box as well as toggling it.
            SetFocus();
            Toggle();
            message.Result = 1;
        }
        return;
    default:
        TButtonControl::Dispatch(message);
    }
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    width_ = 113;
    height_ = 17;
}

void TRadioButton::Publish(TPublisher<TRadioButton>& p)
{
    p.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

void TRadioButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    params.SystemClass = "BUTTON";
    // The plain BS_RADIOBUTTON does not check itself; SetChecked checks it and unchecks the
    // others.
    params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWindowHandle(const TCreateParams& params)
{
    TButtonControl::CreateWindowHandle(params);
    if (handle_) SendMessageA(handle_, BM_SETCHECK, checked_, 0);
}

// Checking one radio button unchecks the others of the same parent.
void TRadioButton::SetChecked(bool value)
{
    // This early return also ends the recursion: each sibling unchecked below returns at the next
    // test without a click.
    if (value == checked_) return;
    checked_ = value;
    if (handle_) SendMessageA(handle_, BM_SETCHECK, value, 0);
    if (!value) return;
    if (parent_) {
        // Every other radio button of the same parent is unchecked, whatever container lies
        // between.
        for (Integer i = 0; i < parent_->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent_->Controls(i)); other && other != this)
                other->SetChecked(false);
    }
    // Only checking fires Click, and not while loading.
    if (!state_.Contains(csLoading)) Click();
}

void TRadioButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_COMMAND:
        // A click on a button that is already checked changes nothing, because SetChecked returns
        // early.
        if (HIWORD(message.WParam) == BN_CLICKED) SetChecked(true);
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(Word(message.WParam), Caption()) && CanFocus()) {
            SetFocus();
            SetChecked(true);
            message.Result = 1;
        }
        return;
    default:
        TButtonControl::Dispatch(message);
    }
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    parentColor_ = true;
    width_ = 185;
    height_ = 105;
}

void TGroupBox::AdjustClientRect(TRect& rect)
{
    Canvas()->Font()->Assign(font_.get());
    // Child controls are placed below a 16-pixel caption strip and inside a 1-pixel border.
    rect.top += 16;
    InflateRect(&rect, -1, -1);
}

void TGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    const Integer textHeight = canvas->TextHeight("0");
    RECT frame = ClientRect();
    // The frame starts half a text height down, so the etched line runs through the middle of the
    // caption.
    frame.top += textHeight / 2;
    canvas->DrawEdge(frame, EDGE_ETCHED, BF_RECT);
    if (!text_.empty()) {
        // The caption's rectangle starts 8 pixels in, and DT_CALCRECT widens it to the text before
        // it is drawn over the frame line with the control's colour as the brush.
        TRect textRect{8, 0, 8, textHeight};
        canvas->DrawText(text_, textRect, DT_CALCRECT | DT_SINGLELINE);
        canvas->Brush()->SetColor(color_);
        canvas->DrawText(text_, textRect, DT_SINGLELINE);
    }
}

void TGroupBox::Dispatch(TMessage& message)
{
    if (message.Msg == CM_DIALOGCHAR && IsAccel(Word(message.WParam), text_) && CanFocus()) {
        // The accelerator hands the focus on through SelectNext and marks the character as used.
        SelectNext(nullptr, true, true);
        message.Result = 1;
        return;
    }
    if (message.Msg == CM_TEXTCHANGED) {
        // A new caption only needs a repaint.
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(message);
}

// ---- owner-drawn rows

namespace {

// Paints an owner-drawn row of a list or combo box: the canvas takes the row's colours, then draw paints the item
// (an empty row, index -1, is only filled) and the focused row gets its focus rectangle.
void PaintOwnerDrawnRow(TCanvas* canvas, TFont* font, TColor color, const DRAWITEMSTRUCT& item,
                        const std::function<void(Integer index, TRect rect, TOwnerDrawState state)>& draw)
{
    TOwnerDrawState state;
    if (item.itemState & ODS_SELECTED) state.Include(odSelected);
    if (item.itemState & ODS_GRAYED) state.Include(odGrayed);
    if (item.itemState & ODS_DISABLED) state.Include(odDisabled);
    if (item.itemState & ODS_CHECKED) state.Include(odChecked);
    if (item.itemState & ODS_FOCUS) state.Include(odFocused);
    // The canvas borrows the item's DC for the drawing. The handle is cleared on both the normal
    // and the exception path, so the canvas keeps no DC after WM_DRAWITEM.
    canvas->SetHandle(item.hDC);
    canvas->Font()->Assign(font);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    // Selected rows get the highlight colours before draw runs, so the callback finds them already
    // set.
    if (state.Contains(odSelected)) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    const TRect rect = item.rcItem;
    try {
        // itemID is unsigned; the value for no item turns negative as an Integer, and then the row
        // is only filled.
        if (Integer(item.itemID) >= 0) draw(Integer(item.itemID), rect, state);
        else canvas->FillRect(rect);
    } catch (...) {
        canvas->SetHandle(nullptr);
        throw;
    }
    // The focus rectangle is drawn after the item so it lies on top.
    if (state.Contains(odFocused)) DrawFocusRect(item.hDC, &rect);
    canvas->SetHandle(nullptr);
}

// A row as a list shows it without drawing of its own: the item's text.
void DrawItemText(TCanvas* canvas, const TRect& rect, const TStrings* items, Integer index)
{
    canvas->FillRect(rect);
    // A row whose index is past the items is only filled.
    if (index < items->Count()) canvas->TextOut(rect.left + 2, rect.top, items->Strings(index));
}

}  // namespace

// ---- combo box

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TStringList>())
{
    tabStop_ = true;
    width_ = 145;
    height_ = 21;
    // Any change to items_ reloads the window's list.
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

void TCustomComboBox::Publish(TPublisher<TCustomComboBox>& p)
{
    p.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
    p.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
    p.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
    p.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
    p.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    p.Property("ItemIndex", &TCustomComboBox::ItemIndexValue, &TCustomComboBox::SetItemIndex).Default(-1);
    p.Property("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
    p.Property("OnChange", &TCustomComboBox::OnChange);
    p.Property("OnDropDown", &TCustomComboBox::OnDropDown);
    p.Property("OnCloseUp", &TCustomComboBox::OnCloseUp);
    p.Property("OnSelect", &TCustomComboBox::OnSelect);
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClass = "COMBOBOX";
    // The owner-drawn lists keep their strings, for the drawing and for the selection's text.
    static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                   CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                   CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS};
    // The styles array is indexed by style_ in the order drop-down, simple, drop-down list,
    // owner-drawn fixed, owner-drawn variable.
    params.Style |= styles[style_] | CBS_AUTOHSCROLL | WS_VSCROLL;
    // The window's height includes its list.
    params.Height = height_ + 4 + dropDownCount_ * 16;
}

void TCustomComboBox::CreateWindowHandle(const TCreateParams& params)
{
    TWinControl::CreateWindowHandle(params);
    if (!handle_) return;
    // The text is copied before ItemsChanged reads the window. The saved item index then wins over
    // the text, and the text is restored only in the editable styles.
    const std::string text = text_;
    ItemsChanged();
    if (maxLength_) SendMessageA(handle_, CB_LIMITTEXT, maxLength_, 0);
    if (itemIndex_ >= 0)
        SendMessageA(handle_, CB_SETCURSEL, itemIndex_, 0);
    else if (style_ == csDropDown || style_ == csSimple)
        SetWindowTextA(handle_, text.c_str());
    RECT rect;
    GetWindowRect(handle_, &rect);
    // height_ takes the height the window gave itself rather than the one asked for in
    // CreateParams.
    height_ = rect.bottom - rect.top;
}

void TCustomComboBox::ItemsChanged()
{
    if (!handle_) return;
    // The text and the index are read before the reset so that they survive it. The index is kept
    // only while it is still in range; otherwise the editable styles get their text back.
    const std::string text = GetText();
    const Integer index = ItemIndex();
    SendMessageA(handle_, CB_RESETCONTENT, 0, 0);
    for (Integer i = 0; i < items_->Count(); ++i)
        SendMessageA(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Strings(i).c_str()));
    if (index >= 0 && index < items_->Count())
        SendMessageA(handle_, CB_SETCURSEL, index, 0);
    else if (style_ == csDropDown || style_ == csSimple)
        SetWindowTextA(handle_, text.c_str());
}

Integer TCustomComboBox::ItemIndex()
{
    if (!handle_) return itemIndex_;
    return Integer(SendMessageA(handle_, CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(Integer index)
{
    // An index past the items becomes -1, and text_ follows the chosen item or becomes empty.
    if (index >= items_->Count()) index = -1;
    itemIndex_ = index;
    if (handle_) SendMessageA(handle_, CB_SETCURSEL, index, 0);
    text_ = index >= 0 ? items_->Strings(index) : "";
}

bool TCustomComboBox::DroppedDown()
{
    return handle_ && SendMessageA(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    SendMessageA(Handle(), CB_SHOWDROPDOWN, value, 0);
}

void TCustomComboBox::SetMaxLength(Integer length)
{
    maxLength_ = length;
    if (handle_) SendMessageA(handle_, CB_LIMITTEXT, length, 0);
}

Integer TCustomComboBox::SelStart()
{
    DWORD start = 0, end = 0;
    // CB_GETEDITSEL writes the start and end through the two pointers.
    SendMessageA(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(start);
}

// MAKELPARAM packs the start and end as 16-bit words.
void TCustomComboBox::SetSelStart(Integer start) { SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start)); }

Integer TCustomComboBox::SelLength()
{
    DWORD start = 0, end = 0;
    SendMessageA(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(end - start);
}

void TCustomComboBox::SetSelLength(Integer length)
{
    const Integer start = SelStart();
    SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start + length));
}

// From 0 to -1 selects the whole edit text.
void TCustomComboBox::SelectAll() { SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); }

void TCustomComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::Select()
{
    if (OnSelect) OnSelect(this);
    // Choosing from the list fires OnSelect and then OnChange.
    Change();
}

void TCustomComboBox::Dispatch(TMessage& message)
{
    if (message.Msg == CN_DRAWITEM) {
        // The canvas lives only for this draw. Owner-drawn combo rows always show the item's text.
        TCanvas canvas;
        PaintOwnerDrawnRow(&canvas, font_.get(), color_, *reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam),
                           [&](Integer index, TRect rect, TOwnerDrawState) {
                               DrawItemText(&canvas, rect, items_.get(), index);
                           });
        message.Result = 1;
        return;
    }
    if (message.Msg == CN_COMMAND) {
        switch (HIWORD(message.WParam)) {
        case CBN_EDITCHANGE:
            Change();
            break;
        case CBN_SELCHANGE:
            // itemIndex_ is refreshed from the window before Select, so handlers see the new
            // index.
            itemIndex_ = ItemIndex();
            Select();
            break;
        case CBN_DROPDOWN:
            DropDown();
            break;
        case CBN_CLOSEUP:
            CloseUp();
            break;
        default:
            break;
        }
        return;
    }
    TWinControl::Dispatch(message);
}

// ---- list box

TCustomListBox::TCustomListBox(TComponent* owner)
        : TWinControl(owner), items_(std::make_unique<TStringList>()), canvas_(std::make_unique<TControlCanvas>())
{
    tabStop_ = true;
    width_ = 121;
    height_ = 97;
    canvas_->SetControl(this);
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::Publish(TPublisher<TCustomListBox>& p)
{
    p.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
    p.Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
    p.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
    p.Property("ItemHeight", &TCustomListBox::ItemHeightValue, &TCustomListBox::SetItemHeight).Default(16);
    p.Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(false);
    p.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
    p.Property("OnDrawItem", &TCustomListBox::OnDrawItem);
    p.Property("OnMeasureItem", &TCustomListBox::OnMeasureItem);
}

void TCustomListBox::CreateParams(TCreateParams& params)
{
    static const DWORD drawStyles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE};
    TWinControl::CreateParams(params);
    params.SystemClass = "LISTBOX";
    // drawStyles is indexed by style_ in the order standard, fixed, variable. Without
    // IntegralHeight, LBS_NOINTEGRALHEIGHT keeps the window at its exact height.
    params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | drawStyles[style_] |
                    (multiSelect_ ? LBS_EXTENDEDSEL : 0) | (integralHeight_ ? 0 : LBS_NOINTEGRALHEIGHT);
    AddBorder(params, bsSingle);
}

void TCustomListBox::CreateWindowHandle(const TCreateParams& params)
{
    TWinControl::CreateWindowHandle(params);
    // A fixed style sets one height for all rows here; a variable style sets each row's height in
    // ItemsChanged.
    if (handle_ && style_ == lbOwnerDrawFixed) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    ItemsChanged();
}

void TCustomListBox::ItemsChanged()
{
    if (!handle_) return;
    // The saved index is reapplied after the reload only while it is still in range.
    const Integer index = itemIndex_;
    SendMessageA(handle_, LB_RESETCONTENT, 0, 0);
    for (Integer i = 0; i < items_->Count(); ++i) {
        SendMessageA(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Strings(i).c_str()));
        if (style_ != lbOwnerDrawVariable) continue;
        Integer height = itemHeight_;
        // Each variable row starts at ItemHeight, and OnMeasureItem may change it through the
        // reference.
        MeasureItem(i, height);
        SendMessageA(handle_, LB_SETITEMHEIGHT, i, height);
    }
    if (index >= 0 && index < items_->Count()) SetItemIndex(index);
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (style_ == value) return;
    style_ = value;
    RecreateWnd();
}

Integer TCustomListBox::ItemHeight()
{
    // A standard list reports the window's own row height; the owner-drawn styles report the
    // field.
    if (handle_ && style_ == lbStandard) return Integer(SendMessageA(handle_, LB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomListBox::SetItemHeight(Integer value)
{
    // A height of zero or less, or the same height, is ignored.
    if (value <= 0 || value == itemHeight_) return;
    itemHeight_ = value;
    if (!handle_ || style_ == lbStandard) return;
    if (style_ == lbOwnerDrawFixed) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    else ItemsChanged();
    Invalidate();
}

void TCustomListBox::MeasureItem(Integer index, Integer& height)
{
    if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // Without an OnDrawItem handler, the row shows the item's text.
    DrawItemText(canvas_.get(), rect, items_.get(), index);
}

void TCustomListBox::CNDrawItem(TMessage& message)
{
    PaintOwnerDrawnRow(canvas_.get(), font_.get(), color_, *reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam),
                       [this](Integer index, TRect rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
    message.Result = 1;
}

Integer TCustomListBox::ItemAtPos(TPoint pos, bool existing)
{
    const TRect client = ClientRect();
    if (PtInRect(&client, pos)) {
        // The scan starts at the top row and stops at the first row that starts below the client
        // area. A miss gives -1, or Count (the place after the last row) when existing is false.
        for (Integer i = TopIndex(); i < items_->Count(); ++i) {
            const TRect rect = ItemRect(i);
            if (rect.top > client.bottom) break;
            if (PtInRect(&rect, pos)) return i;
        }
    }
    return existing ? -1 : items_->Count();
}

TRect TCustomListBox::ItemRect(Integer index)
{
    RECT rect{};
    // LB_GETITEMRECT fills the rectangle; if it fails, the rectangle stays all zero.
    SendMessageA(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

Integer TCustomListBox::ItemIndex()
{
    if (!handle_) return itemIndex_;
    // With MultiSelect the index is the caret row, not a selection.
    return Integer(SendMessageA(handle_, multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer index)
{
    itemIndex_ = index;
    if (!handle_) return;
    if (multiSelect_)
        SendMessageA(handle_, LB_SETCARETINDEX, index, FALSE);
    else
        SendMessageA(handle_, LB_SETCURSEL, index, 0);
}

bool TCustomListBox::Selected(Integer index)
{
    // An index outside the items throws before the window is asked.
    if (index < 0 || index >= items_->Count()) throw EListError("List index out of bounds");
    return SendMessageA(Handle(), LB_GETSEL, index, 0) > 0;
}

void TCustomListBox::SetSelected(Integer index, bool value)
{
    if (multiSelect_)
        SendMessageA(Handle(), LB_SETSEL, value, index);
    else
        SetItemIndex(value ? index : -1);
}

Integer TCustomListBox::SelCount()
{
    // -1 means the count is not kept without MultiSelect.
    return multiSelect_ ? Integer(SendMessageA(Handle(), LB_GETSELCOUNT, 0, 0)) : -1;
}

Integer TCustomListBox::TopIndex() { return Integer(SendMessageA(Handle(), LB_GETTOPINDEX, 0, 0)); }

void TCustomListBox::SetTopIndex(Integer index) { SendMessageA(Handle(), LB_SETTOPINDEX, index, 0); }

void TCustomListBox::Dispatch(TMessage& message)
{
    if (message.Msg == CN_DRAWITEM) {
        CNDrawItem(message);
        return;
    }
    if (message.Msg == CN_COMMAND) {
        if (HIWORD(message.WParam) == LBN_SELCHANGE) {
            // itemIndex_ is refreshed before Click, so handlers see the new index.
            itemIndex_ = ItemIndex();
            Click();
        } else if (HIWORD(message.WParam) == LBN_DBLCLK) {
            DblClick();
        }
        return;
    }
    TWinControl::Dispatch(message);
}

// ---- scroll bar

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    tabStop_ = true;
    width_ = 121;
    // The default height is the system's horizontal scroll bar height.
    height_ = GetSystemMetrics(SM_CYHSCROLL);
}

void TScrollBar::Publish(TPublisher<TScrollBar>& p)
{
    p.Property("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
    p.Property("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
    p.Property("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
    p.Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
    p.Property("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
    p.Property("OnChange", &TScrollBar::OnChange);
}

void TScrollBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClass = "SCROLLBAR";
    params.Style |= vertical_ ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWindowHandle(const TCreateParams& params)
{
    TWinControl::CreateWindowHandle(params);
    if (!handle_) return;
    SetScrollRange(handle_, SB_CTL, min_, max_, FALSE);
    SetScrollPos(handle_, SB_CTL, position_, TRUE);
}

void TScrollBar::SetParams(Integer position, Integer min, Integer max)
{
    // A reversed range throws before any field changes. The position is then clamped:
    // SetParams(150, 0, 100) sets 100, and OnChange fires only if that differs from the old
    // position.
    if (max < min) throw EInvalidOperation("Scroll bar property out of range");
    position = std::clamp(position, min, max);
    const bool changed = position != position_;
    min_ = min;
    max_ = max;
    position_ = position;
    if (handle_) {
        // The range is set without a redraw and the position with one, so the bar paints once.
        SetScrollRange(handle_, SB_CTL, min_, max_, FALSE);
        SetScrollPos(handle_, SB_CTL, position_, TRUE);
    }
    if (changed && OnChange) OnChange(this);
}

void TScrollBar::Dispatch(TMessage& message)
{
    if (message.Msg != CN_HSCROLL && message.Msg != CN_VSCROLL) {
        TWinControl::Dispatch(message);
        return;
    }
    // codes is indexed by the SB_ code from SB_LINEUP to SB_ENDSCROLL; larger codes are ignored
    // below.
    static const TScrollCode codes[] = {scLineUp, scLineDown, scPageUp, scPageDown, scPosition,
                                        scTrack,  scTop,      scBottom, scEndScroll};
    const Word code = LOWORD(message.WParam);
    if (code > SB_ENDSCROLL) return;
    Integer position = position_;
    switch (code) {
    case SB_LINEUP: position -= smallChange_; break;
    case SB_LINEDOWN: position += smallChange_; break;
    case SB_PAGEUP: position -= largeChange_; break;
    case SB_PAGEDOWN: position += largeChange_; break;
    case SB_THUMBPOSITION:
    // The thumb position comes as a 16-bit word, and SmallInt keeps its sign.
    case SB_THUMBTRACK: position = SmallInt(HIWORD(message.WParam)); break;
    case SB_TOP: position = min_; break;
    case SB_BOTTOM: position = max_; break;
    default: break;
    }
    // For example, a position of 0 with SB_LINEUP and SmallChange 1 gives -1, clamped to 0.
    position = std::clamp(position, min_, max_);
    // OnScroll is given the clamped position before SetPosition applies it.
    if (OnScroll) OnScroll(this, codes[code], position);
    SetPosition(position);
}
