/*
 * A small graphic push button whose painting is driven entirely by its own state. Property setters
 * store a value through Change, which repaints only on a real change. Mouse messages keep the hot
 * flag current and repaint, so the frame and the glyph chosen by GlyphIndex follow hover, press
 * and the enabled state. Paint asks DrawFrame for the inner rectangle and the press offset, then
 * places the glyph and the caption either centred or at the margin. The image list is watched with
 * a free notification, so the pointer is cleared when the list is destroyed.
 */
#include "vxdata/vxSpeedButton.h"

#include "classes/ClassRegistry.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Messages.h"

namespace {

// The class is registered during static initialisation, when the module loads.
const bool registered = (RegisterClasses<TvxSpeedButton>(), true);

// A rectangle of the size centred in the outer one: the same offset taken off both sides.
TRect Centered(const TRect& outer, Integer width, Integer height)
{
    // An odd remainder goes to the width. For example, a 16-pixel image in 25 pixels gives dx 4
    // and a rectangle 17 wide.
    const Integer dx = (outer.right - outer.left - width) / 2;
    const Integer dy = (outer.bottom - outer.top - height) / 2;
    return TRect{outer.left + dx, outer.top + dy, outer.right - dx, outer.bottom - dy};
}

}  // namespace

TvxSpeedButton::TvxSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(Left(), Top(), 25, 25);
    // Without double-click handling, a quick second press is taken as another click.
    SetControlStyle(ControlStyle() - TControlStyle{csDoubleClicks});
}

void TvxSpeedButton::Publish(TPublisher<TvxSpeedButton>& p)
{
    p.Property("ImageIndex", &TvxSpeedButton::GetImageIndex, &TvxSpeedButton::SetImageIndex);
    // A margin of -1 means the glyph and the text are centred rather than offset.
    p.Property("Margin", &TvxSpeedButton::Margin, &TvxSpeedButton::SetMargin).Default(-1);
    p.Property("NumGlyphs", &TvxSpeedButton::NumGlyphs, &TvxSpeedButton::SetNumGlyphs);
    p.Property("ShowText", &TvxSpeedButton::ShowText, &TvxSpeedButton::SetShowText).Default(false);
    p.Property("Spacing", &TvxSpeedButton::Spacing, &TvxSpeedButton::SetSpacing);
}

template <class T>
void TvxSpeedButton::Change(T& field, T value)
{
    if (field == value) return;
    field = value;
    Invalidate();
}

void TvxSpeedButton::SetFlat(bool value) { Change(flat_, value); }
void TvxSpeedButton::SetImageIndex(Integer value) { Change(imageIndex_, value); }
void TvxSpeedButton::SetMargin(Integer value) { Change(margin_, value); }
void TvxSpeedButton::SetNumGlyphs(Integer value) { Change(numGlyphs_, value); }
void TvxSpeedButton::SetShowText(bool value) { Change(showText_, value); }
void TvxSpeedButton::SetSpacing(Integer value) { Change(spacing_, value); }

void TvxSpeedButton::SetImageList(TImageList* value)
{
    // Without this early return, the same list would be subscribed twice, or an old list
    // unsubscribed that is still in use.
    if (value == imageList_) return;
    if (imageList_) imageList_->RemoveFreeNotification(this);
    Change(imageList_, value);
    if (value) value->FreeNotification(this);
}

void TvxSpeedButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    // Clearing the pointer here keeps Paint from drawing with an image list that is being
    // destroyed.
    if (operation == opRemove && component == imageList_) SetImageList(nullptr);
}

HRESULT TvxSpeedButton::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown))) {
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

void TvxSpeedButton::Dispatch(TMessage& message)
{
    TGraphicControl::Dispatch(message);
    if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) {
        // Pressed needs hot_, so dragging off the button while holding it down shows it raised
        // again.
        hot_ = message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
}

void TvxSpeedButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    // Pressed depends on the control state that the base handler has just updated, so the face is
    // redrawn after it.
    Invalidate();
}

void TvxSpeedButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    Invalidate();
}

Integer TvxSpeedButton::GlyphIndex() const
{
    const Integer index = GetImageIndex();
    // Disabled comes before pressed, and pressed before hot. Each offset is used only if NumGlyphs
    // reaches it. For example, with ImageIndex 4 and NumGlyphs 3, pressed gives 6 and hot gives 4.
    if (!Enabled()) return numGlyphs_ > 1 ? index + 1 : index;
    if (Pressed()) return numGlyphs_ > 2 ? index + 2 : index;
    if (hot_) return numGlyphs_ > 3 ? index + 3 : index;
    return index;
}

TRect TvxSpeedButton::DrawFrame(Integer& pressOffset)
{
    TRect rect = ClientRect();
    if (!flat_) {
        // DFCS_ADJUSTRECT shrinks rect to the area inside the 3-D face.
        Canvas()->DrawFrameControl(rect, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Pressed() ? DFCS_PUSHED : 0));
        pressOffset = 2;
        return rect;
    }
    if ((hot_ && Enabled()) || IsDesigning()) {
        TRect edge = rect;
        // The edge is drawn on a copy, so a flat button keeps its full client rectangle.
        Canvas()->DrawEdge(edge, Pressed() ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    pressOffset = 1;
    return rect;
}

void TvxSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    const Integer glyph = GlyphIndex();
    Integer pressOffset = 0;
    TRect rect = DrawFrame(pressOffset);
    canvas->Brush()->SetStyle(bsClear);
    if (margin_ != -1) OffsetRect(&rect, margin_, margin_);
    if (Pressed()) OffsetRect(&rect, pressOffset, pressOffset);

    const std::string caption = Caption();
    const Integer textHeight = canvas->TextHeight(caption);
    // For example, a text height of 14 and a spacing of 4 give 9. When both are shown, the glyph
    // moves up 9 and the text moves down 9.
    const Integer halfGap = textHeight / 2 + spacing_ / 2;
    const bool textShown = showText_ && !caption.empty();
    const bool glyphShown = imageList_ && glyph != -1;

    TRect glyphRect = margin_ == -1 && imageList_ ? Centered(rect, imageList_->Width(), imageList_->Height()) : rect;
    // An odd width from Centered is nudged one pixel right. The glyph also always moves one pixel
    // down.
    OffsetRect(&glyphRect, (glyphRect.right - glyphRect.left) % 2 != 0 ? 1 : 0, 1);
    if (textShown) OffsetRect(&glyphRect, 0, -halfGap);
    TRect textRect = margin_ == -1 ? Centered(rect, canvas->TextWidth(caption), textHeight) : rect;
    if (glyphShown) OffsetRect(&textRect, 0, halfGap);

    if (glyphShown) imageList_->Draw(canvas, glyphRect.left, glyphRect.top, glyph, true);
    if (textShown) {
        canvas->Font()->Assign(Font());
        canvas->DrawText(caption, textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
}
