/*
 * Draws and drives two kinds of buttons that paint their own faces. TBitBtn turns a system push
 * button into an owner-drawn one: the parent reflects WM_DRAWITEM back to it as CN_DRAWITEM, and
 * DrawItem paints the frame and the system push face, then the glyph and caption through
 * DrawButtonContent. TSpeedButton is a windowless control that tracks its own press, hover and
 * group-down state and paints the same content in Paint. PlaceFace works out where glyph and
 * caption go from the layout, margin and spacing. MakeKindGlyph draws the stock picture of a
 * standard kind with a greyed copy beside it.
 */
#include "vcl/Buttons.h"

#include <algorithm>

#include "vcl/Forms.h"

namespace {

// The caption and modal result a standard kind gives its button.
struct TKindInfo {
    const char* Caption;
    TModalResult Result;
};

// Indexed directly by TBitBtnKind in SetKind, so the order must follow the enum: entry 0 is
// bkCustom, which SetKind never reads, entry 3 is bkHelp, and so on up to bkAll at 10.
const TKindInfo kindInfo[] = {
    {"", mrNone},         {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},      {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry},  {"&Ignore", mrIgnore}, {"&All", mrAll},
};

// The fill behind every stock glyph; MakeKindGlyph compares pixels against it to tell drawn pixels
// from empty ones.
constexpr TColor glyphBackground = clOlive;

// Sets the pen's colour and width, then draws one open polyline through the points in order, so
// each call is one stroke of a glyph.
void Lines(TCanvas* canvas, TColor color, Integer width, std::initializer_list<TPoint> points)
{
    canvas->Pen()->SetColor(color);
    canvas->Pen()->SetWidth(width);
    canvas->Polyline(points.begin(), Integer(points.size()));
}

// Paints the picture of a kind in the 18 x 18 square at the canvas origin, with coordinates fixed
// for that size. The brush is already clear, so Ellipse and Rectangle draw only outlines. bkCustom
// draws nothing.
void DrawKindGlyph(TCanvas* canvas, TBitBtnKind kind)
{
    switch (kind) {
    case bkOK:
    case bkYes:
        Lines(canvas, clGreen, 3, {Point(3, 9), Point(7, 13), Point(15, 4)});
        break;
    // The OK tick drawn twice, thinner, the second one 6 pixels to the right of the first.
    case bkAll:
        Lines(canvas, clGreen, 2, {Point(1, 9), Point(5, 13), Point(11, 4)});
        Lines(canvas, clGreen, 2, {Point(7, 9), Point(11, 13), Point(17, 4)});
        break;
    case bkCancel:
        Lines(canvas, clRed, 3, {Point(4, 4), Point(14, 14)});
        Lines(canvas, clRed, 3, {Point(14, 4), Point(4, 14)});
        break;
    case bkNo:
    case bkAbort:
        canvas->Pen()->SetColor(clRed);
        canvas->Pen()->SetWidth(2);
        canvas->Ellipse(3, 3, 15, 15);
        // bkNo and bkAbort share the circle; only bkNo adds the diagonal stroke across it.
        if (kind == bkNo) Lines(canvas, clRed, 2, {Point(5, 13), Point(13, 5)});
        break;
    case bkHelp:
        Lines(canvas, clNavy, 2, {Point(5, 6), Point(7, 3), Point(11, 3), Point(13, 6), Point(9, 9), Point(9, 12)});
        Lines(canvas, clNavy, 2, {Point(9, 14), Point(9, 16)});
        break;
    case bkClose:
        canvas->Pen()->SetColor(clMaroon);
        canvas->Pen()->SetWidth(1);
        canvas->Rectangle(4, 2, 14, 17);
        Lines(canvas, clMaroon, 2, {Point(11, 9), Point(12, 9)});
        break;
    case bkRetry:
        Lines(canvas, clGreen, 2, {Point(14, 9), Point(12, 4), Point(7, 3), Point(4, 7), Point(5, 12), Point(9, 14)});
        Lines(canvas, clGreen, 2, {Point(11, 10), Point(14, 9), Point(16, 12)});
        break;
    case bkIgnore:
        Lines(canvas, clNavy, 2, {Point(9, 3), Point(9, 8), Point(5, 15)});
        Lines(canvas, clNavy, 2, {Point(9, 8), Point(13, 15)});
        Lines(canvas, clNavy, 2, {Point(5, 8), Point(13, 8)});
        break;
    case bkCustom:
        break;
    }
}

// Where the glyph and the caption stand in the face, as the platform lays out a button: a margin of -1 centres
// both, a spacing of -1 centres the caption between the glyph and the far edge, and both -1 share the free room
// in three equal parts.
struct TFacePlaces {
    TPoint Glyph, Text;
};

// Works in the rect's own coordinates and adds its top left at the end. On the cross axis each
// item is centred, rounding up; along the layout axis a margin or spacing of -1 is worked out from
// the room left. Example: rect 75 x 25, glyph 18 x 18, caption 20 x 13, blGlyphLeft, margin -1,
// spacing 4: glyph y = (25-18+1)/2 = 4, text y = 6, margin = (75-42+1)/2 = 17, so the glyph is at
// x 17 and the caption at 17+18+4 = 39.
TFacePlaces PlaceFace(const TRect& rect, TPoint glyph, TPoint text, TButtonLayout layout, Integer margin,
                      Integer spacing)
{
    const TPoint client = Point(rect.right - rect.left, rect.bottom - rect.top);
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    TFacePlaces at{};
    if (horizontal) {
        at.Glyph.y = (client.y - glyph.y + 1) / 2;
        at.Text.y = (client.y - text.y + 1) / 2;
    } else {
        at.Glyph.x = (client.x - glyph.x + 1) / 2;
        at.Text.x = (client.x - text.x + 1) / 2;
    }
    const Integer room = horizontal ? client.x : client.y;
    const Integer glyphLength = horizontal ? glyph.x : glyph.y;
    const Integer textLength = horizontal ? text.x : text.y;
    // With no glyph or no caption there is nothing between them, so any spacing, -1 included,
    // becomes 0, and a margin of -1 then centres the one item that remains.
    if (text.x == 0 || glyph.x == 0) spacing = 0;
    if (margin == -1 && spacing == -1) {
        // Three equal gaps; with the sizes above, (75-18-20)/3 = 12 for both, and the remainder of
        // the division is left over at the far edge.
        margin = spacing = (room - glyphLength - textLength) / 3;
    } else if (margin == -1) {
        margin = (room - (glyphLength + spacing + textLength) + 1) / 2;
    } else if (spacing == -1) {
        spacing = (room - (margin + glyphLength) - textLength) / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        at.Glyph.x = margin;
        at.Text.x = at.Glyph.x + glyph.x + spacing;
        break;
    case blGlyphRight:
        // For right and bottom layouts the margin counts from the far edge, and the caption sits
        // before the glyph, spacing away from it.
        at.Glyph.x = client.x - margin - glyph.x;
        at.Text.x = at.Glyph.x - spacing - text.x;
        break;
    case blGlyphTop:
        at.Glyph.y = margin;
        at.Text.y = at.Glyph.y + glyph.y + spacing;
        break;
    case blGlyphBottom:
        at.Glyph.y = client.y - margin - glyph.y;
        at.Text.y = at.Glyph.y - spacing - text.y;
        break;
    }
    for (TPoint* point : {&at.Glyph, &at.Text}) {
        point->x += rect.left;
        point->y += rect.top;
    }
    return at;
}

}  // namespace

// Draws the kind's picture in the left half of a 36 x 18 bitmap, then copies its shape into the
// right half: every pixel of the left square that differs from the background becomes clGray at x
// + 18. That grey copy is the second frame, which DrawButtonContent shows for a disabled button
// when NumGlyphs is 2.
std::unique_ptr<TBitmap> MakeKindGlyph(TBitBtnKind kind)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(36, 18);
    TCanvas* canvas = glyph->Canvas();
    canvas->Brush()->SetColor(glyphBackground);
    canvas->FillRect(Rect(0, 0, 36, 18));
    // A clear brush lets the ellipses and rectangles of DrawKindGlyph keep the background inside
    // their outlines.
    canvas->Brush()->SetStyle(bsClear);
    DrawKindGlyph(canvas, kind);
    const TColor background = ColorToRGB(glyphBackground);
    for (Integer y = 0; y < 18; ++y)
        for (Integer x = 0; x < 18; ++x)
            if (canvas->Pixels(x, y) != background) canvas->SetPixels(x + 18, y, clGray);
    glyph->SetTransparent(true);
    return glyph;
}

// Measures the caption, places both items with PlaceFace, and draws the glyph and then the
// caption; a pressed face moves both one pixel right and down. The glyph bitmap holds numGlyphs
// frames side by side, so each frame is the bitmap width divided by numGlyphs, a count below 1
// being read as 1.
void DrawButtonContent(TCanvas* canvas, TRect rect, TBitmap* glyph, Integer numGlyphs, TButtonState state,
                       const std::string& caption, TButtonLayout layout, Integer margin, Integer spacing)
{
    HDC dc = canvas->Handle();
    const bool hasGlyph = glyph && !glyph->Empty();
    const Integer glyphWidth = hasGlyph ? glyph->Width() / std::max(1, numGlyphs) : 0;
    const Integer glyphHeight = hasGlyph ? glyph->Height() : 0;
    TRect textRect{0, 0, 0, 0};
    // DT_CALCRECT only measures: the empty rect comes back with its right and bottom set to the
    // single-line caption's width and height.
    canvas->DrawText(caption, textRect, DT_CALCRECT | DT_SINGLELINE);
    const Integer textWidth = textRect.right, textHeight = textRect.bottom;
    TFacePlaces at = PlaceFace(rect, Point(glyphWidth, glyphHeight), Point(textWidth, textHeight), layout, margin,
                               spacing);
    if (state == bsDown) {
        ++at.Glyph.x, ++at.Glyph.y, ++at.Text.x, ++at.Text.y;
    }
    if (hasGlyph) {
        // The image holds the glyphs for up, disabled, down and exclusive; a state without its own draws the first.
        const Integer index = state < numGlyphs ? Integer(state) : 0;
        // With only one frame, a disabled button shows the up frame with a hatch in the button
        // face colour drawn over it. Example: stock glyphs have NumGlyphs 2, so bsDisabled picks
        // frame 1, the grey copy, while bsDown (2) is not below 2 and falls back to frame 0.
        const bool grayed = state == bsDisabled && numGlyphs < 2;
        TransparentBlt(dc, at.Glyph.x, at.Glyph.y, glyphWidth, glyphHeight, glyph->Canvas()->Handle(),
                       index * glyphWidth, 0, glyphWidth, glyphHeight, ColorToRGB(glyph->TransparentColor()));
        if (grayed) {
            RECT cover = Bounds(at.Glyph.x, at.Glyph.y, glyphWidth, glyphHeight);
            // The hatch brush is made for this one fill and deleted right after it, so no GDI
            // object is left behind per paint.
            HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, GetSysColor(COLOR_BTNFACE));
            FillRect(dc, &cover, hatch);
            DeleteObject(hatch);
        }
    }
    if (!caption.empty()) {
        // A clear brush lets the face drawn beneath show between the letters.
        canvas->Brush()->SetStyle(bsClear);
        if (state == bsDisabled) canvas->Font()->SetColor(clGrayText);
        TRect textAt = Bounds(at.Text.x, at.Text.y, textWidth, textHeight);
        canvas->DrawText(caption, textAt, DT_SINGLELINE);
    }
}

// ---- TBitBtn

TBitBtn::TBitBtn(TComponent* owner)
    : TButton(owner), glyph_(std::make_unique<TBitmap>()), canvas_(std::make_unique<TCanvas>())
{
    // Any change to the glyph bitmap, such as loading a picture into it, repaints the button.
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

// The declared defaults are the same values the fields start with in the class.
void TBitBtn::Publish(TPublisher<TBitBtn>& p)
{
    p.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
    p.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    p.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
    p.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    p.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
    p.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

// A kind brings its caption, modal result, default or cancel role and glyph.
void TBitBtn::SetKind(TBitBtnKind kind)
{
    // bkCustom only records the kind: caption, result, roles and glyph stay as they are.
    kind_ = kind;
    if (kind == bkCustom) return;
    SetCaption(kindInfo[kind].Caption);
    SetModalResult(kindInfo[kind].Result);
    // These roles are only ever turned on here; choosing another kind later does not turn them
    // off.
    if (kind == bkOK || kind == bkYes) SetDefault(true);
    if (kind == bkCancel || kind == bkNo) SetCancel(true);
    // The new bitmap replaces the old one, so its change hook is set again below; without that,
    // edits to the stock glyph would not repaint.
    glyph_ = MakeKindGlyph(kind);
    // Stock glyphs hold an up frame and a disabled frame.
    numGlyphs_ = 2;
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
    Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* glyph)
{
    // The picture goes into the button's own bitmap, which keeps the change hook set in the
    // constructor; transparency is turned on only for a non-empty source.
    glyph_->Assign(glyph);
    if (glyph && !glyph->Empty()) glyph_->SetTransparent(true);
    Invalidate();
}

void TBitBtn::Click()
{
    // A Close button closes its form and does nothing else: no OnClick and no modal result from
    // TButton::Click.
    if (kind_ == bkClose) {
        if (TCustomForm* form = GetParentForm(this)) form->Close();
        return;
    }
    // A Help button with no OnClick does nothing when clicked.
    if (kind_ == bkHelp && !OnClick) return;
    TButton::Click();
}

void TBitBtn::CreateParams(TCreateParams& params)
{
    TButton::CreateParams(params);
    // Swaps the push button styles for BS_OWNERDRAW, so the system asks the parent to draw the
    // button and the parent reflects that to it as CN_DRAWITEM.
    params.Style = (params.Style & ~(BS_DEFPUSHBUTTON | BS_PUSHBUTTON)) | BS_OWNERDRAW;
}

// Owner-drawn: the default frame is drawn from active_, so a style change is a repaint where the frame drawn
// changes. A focused button shows the frame whatever its role (its focus is drawn as it comes).
void TBitBtn::SetButtonStyle(bool)
{
    // The argument is not read; the state that counts is active_. A button that is active and
    // focused already shows the frame for its focus, so nothing is repainted.
    if (frameDrawn_ == active_ || (active_ && handle_ && GetFocus() == handle_)) return;
    Invalidate();
}

bool TBitBtn::ActiveOnceFocusMovesTo(HWND window) const
{
    // Null for a window that is not a framework control, and the role is then left as it stands.
    const TWinControl* next = FindControl(window);
    if (!next) return active_;
    // Focus going to another button of the same form gives that button the Enter role, so this one
    // loses it; focus going anywhere else gives the role back to the default button.
    const bool buttonOfThisForm = dynamic_cast<const TButton*>(next) && GetParentForm(next) == GetParentForm(this);
    return buttonOfThisForm ? false : Default();
}

void TBitBtn::Dispatch(TMessage& message)
{
    if (message.Msg == CN_DRAWITEM) {
        // Reflected WM_DRAWITEM: LParam points at the system's DRAWITEMSTRUCT, and TRUE tells the
        // system the item was drawn.
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
        message.Result = TRUE;
        return;
    }
    if (message.Msg == CM_ENABLEDCHANGED) {
        // The base handling runs first, then a repaint, so the owner-drawn face switches to or
        // from its disabled look.
        TButton::Dispatch(message);
        Invalidate();
        return;
    }
    if (message.Msg == WM_KILLFOCUS) {
        // The face the system draws as the focus leaves shows the frame the button keeps after the move, so the
        // form's word of the move draws nothing again.
        frameAsFocusLeaves_ = ActiveOnceFocusMovesTo(reinterpret_cast<HWND>(message.WParam));
        TButton::Dispatch(message);
        // Cleared after the base handling, so later paints go back to active_.
        frameAsFocusLeaves_.reset();
        return;
    }
    TButton::Dispatch(message);
}

// The canvas is kept, and with it its font: a paint does not make the font anew.
void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item)
{
    // The button's own canvas is bound to the system's DC for this one paint and released at the
    // end.
    TCanvas& canvas = *canvas_;
    canvas.SetHandle(item.hDC);
    canvas.Font()->Assign(font_.get());
    RECT rect = item.rcItem;
    const bool down = item.itemState & ODS_SELECTED;
    const bool focused = item.itemState & ODS_FOCUS;
    // Focus always shows the frame; otherwise the value fixed while the focus leaves wins over
    // active_. frameDrawn_ keeps what was chosen, for SetButtonStyle to compare against.
    frameDrawn_ = focused || frameAsFocusLeaves_.value_or(active_);
    if (frameDrawn_) {
        FrameRect(item.hDC, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The face is drawn inside the 1-pixel black frame.
        InflateRect(&rect, -1, -1);
    }
    DrawFrameControl(item.hDC, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    // Disabled wins over pressed, so a disabled button never shows down.
    const TButtonState state = !enabled_ ? bsDisabled : down ? bsDown : bsUp;
    DrawButtonContent(&canvas, rect, glyph_.get(), numGlyphs_, state, Caption(), layout_, margin_, spacing_);
    if (focused) {
        // The focus rectangle sits 3 pixels inside the face, clear of its raised edges.
        InflateRect(&rect, -3, -3);
        DrawFocusRect(item.hDC, &rect);
    }
    canvas.SetHandle(nullptr);
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>())
{
    // No csClickEvents, so TControl's mouse handling never clicks it; MouseUp calls Click itself
    // after any change of group state.
    controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
    width_ = 23;
    height_ = 22;
    // Follows the parent's colour until a colour is set.
    parentColor_ = true;
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

void TSpeedButton::Publish(TPublisher<TSpeedButton>& p)
{
    p.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    p.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    p.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    p.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    p.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    p.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    p.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    p.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    p.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
}

void TSpeedButton::SetGlyph(TBitmap* glyph)
{
    glyph_->Assign(glyph);
    if (glyph && !glyph->Empty()) glyph_->SetTransparent(true);
    Invalidate();
}

// Down only sticks in a group; putting one down releases the others of its group under the same parent.
void TSpeedButton::SetDown(bool value)
{
    // Outside a group a speed button cannot stay down.
    if (groupIndex_ == 0) value = false;
    if (value == down_) return;
    // A down button of a group goes up here only when AllowAllUp is set; otherwise only another
    // button of the group going down releases it.
    if (down_ && !value && !allowAllUp_) return;
    down_ = value;
    // The rest of the group is released only when this button goes down, after down_ is already
    // set.
    if (down_) ReleaseGroup();
    Invalidate();
}

// Scans the parent's controls for speed buttons with the same group index and puts up every other
// one that is down. It writes down_ directly, so AllowAllUp does not block it. Example: A, B and C
// share group 1 with A down; B going down leaves A up and C unchanged. Buttons under other parents
// are not touched.
void TSpeedButton::ReleaseGroup()
{
    if (!parent_ || groupIndex_ == 0) return;
    for (Integer i = 0; i < parent_->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
        if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            other->Invalidate();
        }
    }
}

void TSpeedButton::Click()
{
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    // The base's OnMouseDown fires for any mouse button; only the left button of an enabled speed
    // button shows it pressed.
    if (button != mbLeft || !enabled_) return;
    pressed_ = true;
    Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    // A release with no press of ours before it, or of another mouse button, does nothing beyond
    // the base handling.
    if (button != mbLeft || !pressed_) return;
    pressed_ = false;
    const TRect client = ClientRect();
    // Released outside the button: the pressed look goes away, with no click and no change of
    // group state.
    if (!PtInRect(&client, Point(x, y))) {
        Invalidate();
        return;
    }
    // In a group a click puts the button down, or toggles it when all may be up. With AllowAllUp a
    // down button goes up; without it, SetDown(true) on a down button changes nothing.
    if (groupIndex_ != 0) SetDown(allowAllUp_ ? !down_ : true);
    Invalidate();
    // Click comes after the new down state is set, so OnClick reads it.
    Click();
}

void TSpeedButton::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Sent by the parent as the mouse enters or leaves; only the flat look depends on hover,
        // so only a flat button repaints.
        mouseInside_ = message.Msg == CM_MOUSEENTER;
        if (flat_) Invalidate();
        return;
    case CM_DIALOGCHAR:
        // An accelerator of the caption clicks an enabled, visible button, and the Result of 1
        // stops the search through the form's controls here.
        if (IsAccel(Word(message.WParam), text_) && enabled_ && Visible()) {
            Click();
            message.Result = 1;
        }
        return;
    default:
        TGraphicControl::Dispatch(message);
    }
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    RECT rect = ClientRect();
    // Pressed by the mouse and stuck down in the group look the same in the frame.
    const bool showDown = pressed_ || down_;
    canvas->Brush()->SetColor(color_);
    canvas->FillRect(rect);
    if (!flat_) {
        // A non-flat button always gets the system push face.
        canvas->DrawFrameControl(rect, DFC_BUTTON, DFCS_BUTTONPUSH | (showDown ? DFCS_PUSHED : 0));
    } else if (showDown || mouseInside_) {
        // A flat button gets an edge only while down (sunken) or under the mouse (raised);
        // otherwise it shows just the fill.
        canvas->DrawEdge(rect, showDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // The content goes 2 pixels inside the edge.
    InflateRect(&rect, -2, -2);
    // Stuck down is bsExclusive, which has its own frame only when NumGlyphs is 4 and is not
    // shifted; a mouse press is bsDown, which moves the content by one pixel.
    const TButtonState state = !enabled_ ? bsDisabled : down_ ? bsExclusive : pressed_ ? bsDown : bsUp;
    DrawButtonContent(canvas, rect, glyph_.get(), numGlyphs_, state, text_, layout_, margin_, spacing_);
}
