/*
 * Wraps GDI colours, fonts, brushes, pens, a drawing canvas, bitmaps, icons and pictures. Fonts,
 * brushes and pens make their GDI handle on the first Handle() call. Their Changed() drops that
 * handle and raises OnChange, and fonts share handles through a reference-counted table. Each
 * TCanvas drawing call first runs RequireHandle, which makes a DC if needed and selects the
 * current tools into it. The canvas remembers which of the DC's own objects it displaced and puts
 * them back when it lets go. After a drawing it passes a TCanvasDrawing record to the listener, if
 * one is set, and raises OnChange. TBitmap draws through a TBitmapCanvas whose memory DC is made
 * on demand, and TPicture owns a copy of a bitmap or icon and forwards its changes.
 */
#include "vcl/Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

// ---- colours

COLORREF ColorToRGB(TColor color)
{
    // A negative colour names a system colour: only its low byte goes to GetSysColor. Any other
    // value is passed on as COLORREF bits unchanged.
    if (color < 0) return GetSysColor(color & 0xFF);
    return COLORREF(color);
}

namespace {

// One entry of the lookup table. Every search walks the table in order and stops at the first
// match.
struct ColorName {
    TColor Color;
    const char* Name;
};

// Searches by value return the earliest entry holding that value, so the order here decides which
// name a value streams out as.
const ColorName colorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
};

// Compares ASCII text without regard to case, for example "CLRED" against "clRed". Lengths are
// checked first, so no scan happens when they differ. Characters go through unsigned char because
// std::tolower is undefined for negative values.
bool SameText(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Linear search by name. When nothing matches, color is left as it was and false is returned.
bool IdentToColor(const std::string& ident, TColor& color)
{
    for (const ColorName& entry : colorNames) {
        if (SameText(ident, entry.Name)) {
            color = entry.Color;
            return true;
        }
    }
    return false;
}

// Adapter for Publish's Idents hook. value is written only on success.
bool ColorIdentToInt(const std::string& ident, Int64& value)
{
    TColor color;
    if (!IdentToColor(ident, color)) return false;
    value = color;
    return true;
}

// The Int64 is narrowed to TColor before comparing. On a miss, ident is left untouched.
bool ColorIntToIdent(Int64 value, std::string& ident)
{
    for (const ColorName& entry : colorNames) {
        if (entry.Color == TColor(value)) {
            ident = entry.Name;
            return true;
        }
    }
    return false;
}

// Gives the table name when there is one, otherwise '$' and eight uppercase hex digits of the
// colour's bits.
std::string ColorToString(TColor color)
{
    for (const ColorName& entry : colorNames)
        if (entry.Color == color) return entry.Name;
    char text[16];
    // For example 0x00FF8000 becomes "$00FF8000". Nine characters plus the terminator fit in the
    // 16-byte buffer.
    std::snprintf(text, sizeof text, "$%.8X", unsigned(color));
    return text;
}

// Tries a colour name first, then a number: hex after a leading '$', decimal otherwise. For
// example "$FF" gives 255 and "12" gives 12. Text that fits neither, including empty text, throws
// EConvertError.
TColor StringToColor(const std::string& text)
{
    TColor color;
    if (IdentToColor(text, color)) return color;
    if (!text.empty()) {
        // With a '$', only the text after it is parsed, so "$" alone leaves no digits and fails.
        const bool hex = text[0] == '$';
        const std::string digits = hex ? text.substr(1) : text;
        char* end = nullptr;
        const long long value = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
        // The whole text must be consumed, so "12ab" is rejected. The result is narrowed through
        // uint32_t, so "$FFFFFFFF" keeps its bit pattern.
        if (!digits.empty() && end && *end == 0) return TColor(uint32_t(value));
    }
    throw EConvertError("'" + text + "' is not a valid color value");
}

// ---- graphics objects

TGraphicsObject::~TGraphicsObject() { DeleteHandle(); }

// Every setter that alters what the handle is made of ends here.
void TGraphicsObject::Changed()
{
    // Listeners that ask for the handle (a window taking its font) get a new one; the old one is freed once they
    // have let go of it (a canvas deselects it).
    HGDIOBJ old = handle_;
    // Clearing the field before notifying makes the object look handle-less to listeners, which is
    // how TCanvas::ToolChanged knows the handle is going.
    handle_ = nullptr;
    if (OnChange) OnChange(this);
    // Freed last, so that a DC which had it selected has already switched to another object.
    if (old) FreeHandle(old);
}

// For changes that the handle does not carry, such as a font's colour: listeners are told, and the
// handle stays.
void TGraphicsObject::ChangedKeepingHandle()
{
    if (OnChange) OnChange(this);
}

// Can be called more than once: the field is nulled after freeing. Calls that come from the base
// destructor reach only the base FreeHandle.
void TGraphicsObject::DeleteHandle()
{
    if (handle_) FreeHandle(handle_);
    handle_ = nullptr;
}

// The default release for brushes and pens; TFont overrides it to go through the shared table.
void TGraphicsObject::FreeHandle(HGDIOBJ handle) { DeleteObject(handle); }

// ---- fonts

namespace {

// What a font handle is made of.
using TFontKey = std::tuple<std::string, Integer, bool, bool, bool, bool, Byte, TFontPitch>;

// The font handles in use, one for each distinct font however many fonts ask for it: the system realizes a font
// afresh at each selection into a window DC, and a DC that holds a font already is not given it again (labels of
// one font painted in turn, a button drawn in the font its window was given).
class TSharedFonts {
public:
    // Returns the handle for the key, creating it on first demand, and counts one more user. Each
    // Acquire must be matched by one Release. For example, two TFonts with the same key make one
    // CreateFontA call and a count of 2. After one Release the count is 1 and the handle lives on;
    // the second Release deletes it.
    HFONT Acquire(const TFontKey& key)
    {
        auto found = byKey_.find(key);
        if (found == byKey_.end()) {
            const auto& [name, height, bold, italic, underline, strikeOut, charset, pitch] = key;
            // Indexed by the TFontPitch value, so this table's order must follow that enum's.
            static const BYTE pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
            // A width of 0 lets the system pick the width. The weight is either FW_BOLD or
            // FW_NORMAL.
            HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, strikeOut, charset,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitches[pitch],
                                     name.c_str());
            // Entered with count 0, which the increment below raises to 1. The reverse map lets
            // Release find the key from the handle alone.
            found = byKey_.emplace(key, TUse{font, 0}).first;
            keyOf_[font] = key;
        }
        ++found->second.Count;
        return found->second.Font;
    }

    // Handles this table did not make, or has already deleted, are ignored.
    void Release(HGDIOBJ font)
    {
        const auto key = keyOf_.find(font);
        if (key == keyOf_.end()) return;
        const auto use = byKey_.find(key->second);
        // The handle and both map entries go only when the last user releases.
        if (--use->second.Count > 0) return;
        byKey_.erase(use);
        keyOf_.erase(key);
        DeleteObject(font);
    }

private:
    // A shared handle and the number of Acquire calls not yet released.
    struct TUse {
        HFONT Font;
        Integer Count;
    };
    // One entry per distinct key; it owns the handle.
    std::map<TFontKey, TUse> byKey_;
    // Reverse index from handle to key, kept in step with byKey_.
    std::map<HGDIOBJ, TFontKey> keyOf_;
};

// A function-local static, so the table is built on first use, even when a static font asks for it
// during static initialisation.
TSharedFonts& SharedFonts()
{
    static TSharedFonts* fonts = new TSharedFonts;  // never freed: fonts of static objects outlive any other static
    return *fonts;
}

}  // namespace

TFont::TFont() = default;

// TFont releases its own handle: in the base destructor FreeHandle would resolve to the base
// version, which calls DeleteObject on a handle other fonts may share.
TFont::~TFont() { DeleteHandle(); }

// Gives back one use of the shared handle instead of deleting it.
void TFont::FreeHandle(HGDIOBJ handle) { SharedFonts().Release(handle); }

// Any difference, colour and pixelsPerInch included, copies every field and calls Changed, so the
// handle is dropped even when only the colour differs. A source that is not a TFont goes to the
// base class.
void TFont::Assign(TPersistent* source)
{
    if (auto* font = dynamic_cast<TFont*>(source)) {
        // The same font again keeps its handle (a grid assigns its font for every cell it paints).
        if (std::tie(name_, height_, pixelsPerInch_, color_, style_, pitch_, charset_) ==
            std::tie(font->name_, font->height_, font->pixelsPerInch_, font->color_, font->style_, font->pitch_,
                     font->charset_))
            return;
        name_ = font->name_;
        height_ = font->height_;
        pixelsPerInch_ = font->pixelsPerInch_;
        color_ = font->color_;
        style_ = font->style_;
        pitch_ = font->pitch_;
        charset_ = font->charset_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// Registers the streamed properties with their getters and setters. Color streams through the
// colour names via the ident converters, and Default gives the value each property is declared to
// have by default.
void TFont::Publish(TPublisher<TFont>& p)
{
    p.Property("Charset", &TFont::Charset, &TFont::SetCharset);
    p.Property("Color", &TFont::Color, &TFont::SetColor).Idents(ColorIdentToInt, ColorIntToIdent);
    p.Property("Height", &TFont::Height, &TFont::SetHeight);
    p.Property("Name", &TFont::Name, &TFont::SetName);
    p.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    p.Property("Style", &TFont::Style, &TFont::SetStyle);
}

// The key leaves out colour and pixelsPerInch, so fonts differing only in these share one handle.
// That handle belongs to the shared table.
HFONT TFont::Handle()
{
    if (!handle_)
        handle_ = SharedFonts().Acquire({name_, height_, style_.Contains(fsBold), style_.Contains(fsItalic),
                                        style_.Contains(fsUnderline), style_.Contains(fsStrikeOut), charset_, pitch_});
    return static_cast<HFONT>(handle_);
}

// Copies the face name, height, style and charset out of the given font; pitch is not read. The
// given handle is not kept: Changed drops the current handle, and the next Handle() call gets a
// shared one. A null or unreadable font leaves everything unchanged.
void TFont::SetHandle(HFONT font)
{
    LOGFONTA info{};
    if (!font || GetObjectA(font, sizeof info, &info) == 0) return;
    name_ = info.lfFaceName;
    height_ = info.lfHeight;
    TFontStyles style;
    // FW_BOLD and heavier count as bold; FW_SEMIBOLD does not.
    if (info.lfWeight >= FW_BOLD) style.Include(fsBold);
    if (info.lfItalic) style.Include(fsItalic);
    if (info.lfUnderline) style.Include(fsUnderline);
    if (info.lfStrikeOut) style.Include(fsStrikeOut);
    style_ = style;
    charset_ = info.lfCharSet;
    Changed();
}

void TFont::SetName(const std::string& name)
{
    // An empty name is ignored, so the font keeps its face.
    if (name.empty() || name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(Integer height)
{
    if (height == height_) return;
    height_ = height;
    Changed();
}

// Points from a height in pixels, where a negative height means character height. For example,
// height -16 at 96 pixels per inch gives -MulDiv(-16, 72, 96) = 12.
Integer TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

// The inverse: 12 points at 96 pixels per inch gives height -16.
void TFont::SetSize(Integer points) { SetHeight(-MulDiv(points, pixelsPerInch_, 72)); }

// The colour is the canvas's text colour, not part of the font's handle.
void TFont::SetColor(TColor color)
{
    // The handle stays. A canvas applies the new colour through SetTextColor the next time it
    // selects its tools.
    if (color == color_) return;
    color_ = color;
    ChangedKeepingHandle();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Changed();
}

void TFont::SetCharset(Byte charset)
{
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

// Unlike TFont::Assign there is no equality check, so the handle is recreated even when nothing
// differs.
void TBrush::Assign(TPersistent* source)
{
    if (auto* brush = dynamic_cast<TBrush*>(source)) {
        color_ = brush->color_;
        style_ = brush->style_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TBrush::Publish(TPublisher<TBrush>& p)
{
    p.Property("Color", &TBrush::Color, &TBrush::SetColor).Idents(ColorIdentToInt, ColorIntToIdent);
    p.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

// The brush is built from the colour, converted through ColorToRGB, and the style.
HBRUSH TBrush::Handle()
{
    if (!handle_) {
        // Indexed by TBrushStyle, so the table's order must follow that enum's. Entries for styles
        // that are not hatched are zero and go unused.
        static const int hatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS,
                                      HS_DIAGCROSS};
        LOGBRUSH info{};
        info.lbColor = ColorToRGB(color_);
        // bsClear becomes a hollow brush. Every style other than solid and clear is hatched in the
        // brush colour.
        info.lbStyle = style_ == bsSolid ? BS_SOLID : style_ == bsClear ? BS_HOLLOW : BS_HATCHED;
        info.lbHatch = hatches[style_];
        handle_ = CreateBrushIndirect(&info);
    }
    return static_cast<HBRUSH>(handle_);
}

// Setting a colour on a clear brush also makes it solid. This happens even for the same colour:
// style bsClear plus SetColor(current) gives bsSolid and a Changed call.
void TBrush::SetColor(TColor color)
{
    if (color == color_ && style_ != bsClear) return;
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}

// Only a real change of style drops the handle.
void TBrush::SetStyle(TBrushStyle style)
{
    if (style == style_) return;
    style_ = style;
    Changed();
}

// Copies the mode too, although the mode is not part of the handle.
void TPen::Assign(TPersistent* source)
{
    if (auto* pen = dynamic_cast<TPen*>(source)) {
        color_ = pen->color_;
        width_ = pen->width_;
        style_ = pen->style_;
        mode_ = pen->mode_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TPen::Publish(TPublisher<TPen>& p)
{
    p.Property("Color", &TPen::Color, &TPen::SetColor).Idents(ColorIdentToInt, ColorIntToIdent);
    p.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    p.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

// Width and colour go straight to CreatePen. The mode is applied by the canvas through SetROP2 and
// is not part of the handle.
HPEN TPen::Handle()
{
    if (!handle_) {
        // Indexed by TPenStyle, so the table's order must follow that enum's.
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = CreatePen(styles[style_], width_, ColorToRGB(color_));
    }
    return static_cast<HPEN>(handle_);
}

void TPen::SetColor(TColor color)
{
    if (color == color_) return;
    color_ = color;
    Changed();
}

// Negative widths are ignored. A width of 0 is accepted, and CreatePen draws it one pixel wide.
void TPen::SetWidth(Integer width)
{
    if (width == width_ || width < 0) return;
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style)
{
    if (style == style_) return;
    style_ = style;
    Changed();
}

// Changed drops the handle even though the mode is not part of it.
void TPen::SetMode(TPenMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    Changed();
}

// ---- canvas

TCanvas::TCanvas() : font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>())
{
    // All three tools report through ToolChanged, which lets the canvas take a tool's old handle
    // out of its DC before the tool frees it.
    auto changed = [this](TObject* sender) { ToolChanged(sender); };
    font_->OnChange = changed;
    brush_->OnChange = changed;
    pen_->OnChange = changed;
}

// Puts the DC's own objects back while the tools, which are members destroyed after this body,
// still exist.
TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle()
{
    RequireHandle();
    return dc_;
}

// Setting the same DC does nothing. Before switching, the objects displaced from the old DC are
// put back. A new DC starts with the pen position at 0,0.
void TCanvas::SetHandle(HDC dc)
{
    if (dc == dc_) return;
    if (dc_) PutBackTools();
    dc_ = dc;
    // Setting a null DC keeps the last pen position.
    if (dc_) penPos_ = TPoint{0, 0};
}

// Unlike SetHandle(nullptr), nothing is selected back into the DC. The records are cleared so that
// the next DC starts fresh.
void TCanvas::LeaveHandle()
{
    dc_ = nullptr;
    for (TToolInDc* place : {&fontInDc_, &brushInDc_, &penInDc_}) place->Held = place->Displaced = nullptr;
}

// Every drawing call goes through here, so the current tools are in the DC before any GDI call.
// Handle() goes through it too, so fetching the handle selects the tools.
void TCanvas::RequireHandle()
{
    if (!dc_) CreateHandle();
    if (!dc_) throw EInvalidOperation("Canvas does not allow drawing");
    SelectTools();
}

// Selects the current font, brush and pen into the DC, each only where the DC does not hold it already: the system
// realizes a font afresh at every selection.
void TCanvas::SelectTools()
{
    // Each Handle() call may create a handle that a change has just dropped.
    SelectTool(font_->Handle(), fontInDc_);
    SelectTool(brush_->Handle(), brushInDc_);
    SelectTool(pen_->Handle(), penInDc_);
    // Indexed by TPenMode, so the table's order must follow that enum's.
    static const int rop2[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT,
                               R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    SetROP2(dc_, rop2[pen_->Mode()]);
    SetTextColor(dc_, ColorToRGB(font_->Color()));
    SetBkColor(dc_, ColorToRGB(brush_->Color()));
    // Text and hatch backgrounds are filled in the brush colour only when the brush is solid.
    SetBkMode(dc_, brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT);
}

// The first object the tool displaces is the DC's own, put back when the canvas lets go of the DC.
void TCanvas::SelectTool(HGDIOBJ tool, TToolInDc& place)
{
    // Held is recorded even when the DC already holds the tool, so ToolChanged knows which handle
    // is in the DC.
    place.Held = tool;
    // Skipping the selection avoids realising a font again.
    if (GetCurrentObject(dc_, place.Kind) == tool) return;
    HGDIOBJ previous = SelectObject(dc_, tool);
    // Only the first displaced object is the DC's own. For example, font A displaces the DC's font
    // S, so Displaced is S. When font B later displaces A, Displaced stays S, and S is what
    // PutBackTools restores.
    if (!place.Displaced) place.Displaced = previous;
}

// Restores only the kinds where something was displaced, then forgets every record.
void TCanvas::PutBackTools()
{
    for (TToolInDc* place : {&fontInDc_, &brushInDc_, &penInDc_}) {
        if (place->Displaced) SelectObject(dc_, place->Displaced);
        place->Held = place->Displaced = nullptr;
    }
}

// A tool whose handle goes leaves the DC before it is freed; SelectTools selects its new one. The others stay
// selected: a brush change (a label's paint makes two) does not have the font realized again, nor does a change of
// the font's colour, which keeps its handle.
void TCanvas::ToolChanged(TObject* sender)
{
    // Any sender that is neither the font nor the brush is taken to be the pen.
    auto* tool = static_cast<TGraphicsObject*>(sender);
    TToolInDc& place = sender == font_.get() ? fontInDc_ : sender == brush_.get() ? brushInDc_ : penInDc_;
    // Does nothing without a DC, when the tool still reports a handle (a change that kept it), or
    // when this canvas holds nothing of that kind.
    if (!dc_ || tool->HandleAllocated() || !place.Held) return;
    // Only when the DC still has the old handle selected does something else have to take its
    // place.
    if (GetCurrentObject(dc_, place.Kind) == place.Held) {
        // A tool the DC held before this canvas came has no object of the DC's own to give way to.
        const int stock = place.Kind == OBJ_FONT ? SYSTEM_FONT : place.Kind == OBJ_BRUSH ? WHITE_BRUSH : BLACK_PEN;
        // The displaced object is restored when there is one, otherwise a stock object, so the old
        // handle is no longer selected when the tool frees it.
        SelectObject(dc_, place.Displaced ? place.Displaced : GetStockObject(stock));
        place.Displaced = nullptr;
    }
    // Cleared, so the next SelectTools selects the new handle.
    place.Held = nullptr;
}

void TCanvas::Changed()
{
    if (OnChange) OnChange(this);
}

// Records the canvas's state at the moment of drawing: copy mode, font, brush and pen.
TCanvasDrawing TCanvas::Drawing(const char* kind, const TRect& rect)
{
    TCanvasDrawing drawing;
    drawing.Canvas = this;
    drawing.Kind = kind;
    drawing.Rect = rect;
    // Without a DC the clip rectangle stays at its default value.
    if (dc_) GetClipBox(dc_, &drawing.ClipRect);
    drawing.CopyMode = copyMode_;
    drawing.FontName = font_->Name();
    drawing.FontHeight = font_->Height();
    drawing.FontColor = font_->Color();
    drawing.FontStyle = font_->Style();
    drawing.BrushColor = brush_->Color();
    drawing.BrushStyle = brush_->Style();
    drawing.PenColor = pen_->Color();
    drawing.PenStyle = pen_->Style();
    drawing.PenWidth = pen_->Width();
    drawing.PenMode = pen_->Mode();
    return drawing;
}

void TCanvas::Tell(const TCanvasDrawing& drawing)
{
    if (listener_) listener_->Drawn(drawing);
}

// Without a listener no record is built.
void TCanvas::Shape(const char* kind, const TRect& rect, UINT type, UINT flags)
{
    if (!listener_) return;
    TCanvasDrawing drawing = Drawing(kind, rect);
    drawing.Type = type;
    drawing.Flags = flags;
    Tell(drawing);
}

void TCanvas::CopyShape(const char* kind, const TRect& dest, const TRect& source)
{
    if (!listener_) return;
    TCanvasDrawing drawing = Drawing(kind, dest);
    drawing.SourceRect = source;
    Tell(drawing);
}

void TCanvas::TextShape(const char* kind, const TRect& rect, TPoint pos, const std::string& text, UINT flags)
{
    if (!listener_) return;
    TCanvasDrawing drawing = Drawing(kind, rect);
    drawing.Pos = pos;
    drawing.Text = text;
    drawing.Flags = flags;
    Tell(drawing);
}

// Returns the raw COLORREF as a TColor. For a point outside the clip region GetPixel gives
// CLR_INVALID.
TColor TCanvas::Pixels(Integer x, Integer y)
{
    RequireHandle();
    return TColor(GetPixel(dc_, x, y));
}

// The record is a 1x1 rectangle, with the colour carried in PenColor.
void TCanvas::SetPixels(Integer x, Integer y, TColor color)
{
    RequireHandle();
    SetPixel(dc_, x, y, ColorToRGB(color));
    if (listener_) {
        // The record is built after the pixel is set, so the clip box is that of the current DC.
        TCanvasDrawing drawing = Drawing("Pixel", Rect(x, y, x + 1, y + 1));
        drawing.PenColor = color;
        Tell(drawing);
    }
    Changed();
}

TRect TCanvas::ClipRect()
{
    RequireHandle();
    TRect rect{};
    GetClipBox(dc_, &rect);
    return rect;
}

// Draws at the point with no clip rectangle and no opaque fill from ExtTextOut.
void TCanvas::TextOut(Integer x, Integer y, const std::string& text)
{
    RequireHandle();
    ExtTextOutA(dc_, x, y, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    // Measured after drawing, for the record and the pen position.
    const SIZE size = TextExtent(text);
    TextShape("TextOut", Bounds(x, y, size.cx, size.cy), Point(x, y), text, 0);
    // Only x advances. For example, "abc" measuring 21 pixels at x=10 leaves the pen at x=31, with
    // y unchanged.
    penPos_.x = x + size.cx;
    Changed();
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, const std::string& text)
{
    RequireHandle();
    // Text is clipped to the rectangle, which is also filled with the background colour (the brush
    // colour) unless the brush is clear.
    const UINT options = ETO_CLIPPED | (brush_->Style() != bsClear ? ETO_OPAQUE : 0);
    ExtTextOutA(dc_, x, y, options, &rect, text.c_str(), UINT(text.size()), nullptr);
    TextShape("TextRect", rect, Point(x, y), text, options);
    Changed();
}

void TCanvas::ExtTextOut(Integer x, Integer y, UINT options, const TRect* rect, const std::string& text)
{
    RequireHandle();
    ExtTextOutA(dc_, x, y, options, rect, text.c_str(), UINT(text.size()), nullptr);
    // Without a rectangle the record carries an empty TRect.
    TextShape("ExtTextOut", rect ? *rect : TRect{}, Point(x, y), text, options);
    Changed();
}

// Returns the text height from DrawTextA. The caller's rectangle may be changed by DrawTextA.
Integer TCanvas::DrawText(const std::string& text, TRect& rect, UINT format)
{
    RequireHandle();
    const TRect asked = rect;
    const Integer height = DrawTextA(dc_, text.c_str(), int(text.size()), &rect, format);
    // A DT_CALCRECT call only measures: nothing is drawn, recorded or reported as a change.
    if (format & DT_CALCRECT) return height;
    // The record keeps the rectangle asked for, not the one DrawTextA may have changed.
    TextShape("DrawText", asked, Point(asked.left, asked.top), text, format);
    Changed();
    return height;
}

// Gives 0x0 if the measurement fails.
SIZE TCanvas::TextExtent(const std::string& text)
{
    RequireHandle();
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc_, text.c_str(), int(text.size()), &size);
    return size;
}

Integer TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }

Integer TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

void TCanvas::FillRect(const TRect& rect)
{
    RequireHandle();
    ::FillRect(dc_, &rect, brush_->Handle());
    Shape("FillRect", rect);
    Changed();
}

void TCanvas::FrameRect(const TRect& rect)
{
    RequireHandle();
    ::FrameRect(dc_, &rect, brush_->Handle());
    Shape("FrameRect", rect);
    Changed();
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2)
{
    RequireHandle();
    ::Rectangle(dc_, x1, y1, x2, y2);
    Shape("Rectangle", TRect{x1, y1, x2, y2});
    Changed();
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3)
{
    RequireHandle();
    ::RoundRect(dc_, x1, y1, x2, y2, x3, y3);
    Shape("RoundRect", TRect{x1, y1, x2, y2});
    Changed();
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2)
{
    RequireHandle();
    ::Ellipse(dc_, x1, y1, x2, y2);
    Shape("Ellipse", TRect{x1, y1, x2, y2});
    Changed();
}

void TCanvas::MoveTo(Integer x, Integer y)
{
    RequireHandle();
    MoveToEx(dc_, x, y, nullptr);
    penPos_ = TPoint{x, y};
}

void TCanvas::LineTo(Integer x, Integer y)
{
    RequireHandle();
    MoveToEx(dc_, penPos_.x, penPos_.y, nullptr);
    ::LineTo(dc_, x, y);
    Shape("Line", TRect{penPos_.x, penPos_.y, x, y});
    penPos_ = TPoint{x, y};
    Changed();
}

// One "Line" record per segment, so fewer than two points give no record.
void TCanvas::Polyline(const TPoint* points, Integer count)
{
    RequireHandle();
    ::Polyline(dc_, points, count);
    // Segment i joins point i-1 to point i.
    for (Integer i = 1; i < count; ++i)
        Shape("Line", TRect{points[i - 1].x, points[i - 1].y, points[i].x, points[i].y});
    Changed();
}

// Also records the closing segment, from the last point back to the first.
void TCanvas::Polygon(const TPoint* points, Integer count)
{
    RequireHandle();
    ::Polygon(dc_, points, count);
    for (Integer i = 0; i < count; ++i) {
        // The modulo wraps the last point to the first. With one point this gives one zero-length
        // line.
        const TPoint& to = points[(i + 1) % count];
        Shape("Line", TRect{points[i].x, points[i].y, to.x, to.y});
    }
    Changed();
}

// A null or empty graphic returns before any DC is required, and nothing is drawn or reported.
void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic)
{
    if (!graphic || graphic->Empty()) return;
    DrawGraphic("Draw", Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    if (!graphic || graphic->Empty()) return;
    DrawGraphic("StretchDraw", rect, graphic);
}

// The graphic draws itself through this canvas. Its Draw calls this canvas's Handle(), which
// selects the tools again.
void TCanvas::DrawGraphic(const char* kind, const TRect& rect, TGraphic* graphic)
{
    RequireHandle();
    graphic->Draw(this, rect);
    if (listener_) {
        TCanvasDrawing drawing = Drawing(kind, rect);
        drawing.Pos = Point(rect.left, rect.top);
        Tell(drawing);
    }
    Changed();
}

// Stretches when the two rectangles differ in size and combines pixels by the canvas's copy mode.
// source->Handle() makes and prepares the source DC as well.
void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect)
{
    RequireHandle();
    // Widths and heights come from right minus left and bottom minus top.
    StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source->Handle(),
               sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left,
               sourceRect.bottom - sourceRect.top, copyMode_);
    CopyShape("CopyRect", dest, sourceRect);
    Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TColor transparentColor)
{
    // A null or empty bitmap draws nothing, and not even the background fill happens.
    if (!bitmap || bitmap->Empty()) return;
    RequireHandle();
    const int width = sourceRect.right - sourceRect.left, height = sourceRect.bottom - sourceRect.top;
    const int destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
    // Background in the brush colour, then the bitmap without its transparent pixels.
    ::FillRect(dc_, &dest, brush_->Handle());
    // The bitmap's own canvas supplies the source DC, made on demand.
    HDC source = bitmap->Canvas()->Handle();
    // Pixels of transparentColor are left out, so the brush fill shows through them.
    TransparentBlt(dc_, dest.left, dest.top, destWidth, destHeight, source, sourceRect.left, sourceRect.top, width,
                   height, ColorToRGB(transparentColor));
    CopyShape("BrushCopy", dest, sourceRect);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    RequireHandle();
    ::DrawFocusRect(dc_, &rect);
    Shape("DrawFocusRect", rect);
    Changed();
}

void TCanvas::DrawFrameControl(TRect& rect, UINT type, UINT state)
{
    DrawFrame("DrawFrameControl", ::DrawFrameControl, rect, type, state);
}

void TCanvas::DrawEdge(TRect& rect, UINT edge, UINT flags)
{
    DrawFrame("DrawEdge", ::DrawEdge, rect, edge, flags);
}

// The record keeps the rectangle asked for; the caller's may become the inner one.
void TCanvas::DrawFrame(const char* kind, TFrameDrawer draw, TRect& rect, UINT type, UINT flags)
{
    // The rectangle is copied before drawing, since the draw function may rewrite the caller's.
    RequireHandle();
    const TRect asked = rect;
    draw(dc_, &rect, type, flags);
    Shape(kind, asked, type, flags);
    Changed();
}

// ---- graphics

void TGraphic::Changed()
{
    if (OnChange) OnChange(this);
}

// The stream closes when this function leaves, even if loading throws.
void TGraphic::LoadFromFile(const std::string& fileName)
{
    // Others may read the file while it loads, but not write to it.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TGraphic::SaveToFile(const std::string& fileName)
{
    // fmCreate creates the file, or rewrites an existing one.
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

namespace {

// For example "PIC.BMP" ends with ".bmp".
bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && SameText(text.substr(text.size() - n), suffix);
}

}  // namespace

// A canvas whose memory DC has the bitmap's image selected. The DC is made on the first drawing
// and released by FreeContext.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    // The tools are put back through SetHandle(nullptr) first. Then the DC's original bitmap goes
    // back in, which frees the image from the DC before the DC is deleted.
    void FreeContext()
    {
        HDC dc = HandleAllocated() ? Handle() : nullptr;
        if (!dc) return;
        SetHandle(nullptr);
        // oldBitmap_ is the object that CreateHandle displaced.
        SelectObject(dc, oldBitmap_);
        DeleteDC(dc);
    }

protected:
    void CreateHandle() override
    {
        // An empty bitmap is given a 1x1 image first, so the DC has something to select.
        if (!bitmap_->bitmap_) bitmap_->SetSize(1, 1);
        HDC dc = CreateCompatibleDC(nullptr);
        oldBitmap_ = SelectObject(dc, bitmap_->bitmap_);
        SetHandle(dc);
    }

private:
    TBitmap* bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() { FreeImage(); }

// The DC lets go of the image before DeleteObject, because a bitmap selected into a DC is not
// deleted. Zero sizes make the bitmap count as empty.
void TBitmap::FreeImage()
{
    // The canvas object itself is kept; only its DC goes.
    if (canvas_) canvas_->FreeContext();
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    width_ = height_ = 0;
}

// Copies the pixels through the two canvases' DCs and copies the transparent flag. An empty source
// empties this bitmap.
void TBitmap::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TBitmap*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    // Changed fires even if this bitmap was empty already.
    if (other->Empty()) {
        FreeImage();
        Changed();
        return;
    }
    SetSize(other->Width(), other->Height());
    // A straight 1:1 copy at the new size.
    BitBlt(Canvas()->Handle(), 0, 0, width_, height_, other->Canvas()->Handle(), 0, 0, SRCCOPY);
    transparent_ = other->transparent_;
    Changed();
}

// An empty bitmap keeps the width or height it is given, so that setting the width and then the height makes an
// image of both.
void TBitmap::SetSize(Integer width, Integer height)
{
    // Negative sizes are clamped to 0.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The same size returns without Changed and keeps the image.
    if (width == width_ && height == height_) return;
    FreeImage();
    width_ = width;
    height_ = height;
    // Only a size with both sides above 0 gets an image. For example, SetSize(10, 0) stores the
    // width, and a later SetSize(10, 5) makes the 10x5 image.
    if (width > 0 && height > 0) {
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        TCanvas* canvas = Canvas();
        TRect all = Bounds(0, 0, width, height);
        ::FillRect(canvas->Handle(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    Changed();
}

// Takes ownership: FreeImage will delete the handle. A null or unreadable handle leaves the size
// at 0x0.
void TBitmap::SetHandle(HBITMAP bitmap)
{
    FreeImage();
    bitmap_ = bitmap;
    BITMAP info{};
    // The size comes from GetObjectA's BITMAP; the handle is not copied.
    if (bitmap_ && GetObjectA(bitmap_, sizeof info, &info)) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    }
    Changed();
}

// Made on first use and kept until the bitmap is destroyed.
TCanvas* TBitmap::Canvas()
{
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
    return canvas_.get();
}

// Frees only the memory DC; the image stays.
void TBitmap::Dormant()
{
    if (canvas_) canvas_->FreeContext();
}

// The bottom-left pixel, masked to 24 bits. An empty bitmap gives clDefault.
TColor TBitmap::TransparentColor()
{
    if (Empty()) return clDefault;
    // Pixels goes through the bitmap's own canvas, which makes its DC if there is none.
    return Canvas()->Pixels(0, height_ - 1) & 0xFFFFFF;
}

// Stretches the whole image into the rectangle.
void TBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    HDC source = Canvas()->Handle();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // When transparent, pixels matching the bottom-left colour are skipped; otherwise the target
    // canvas's copy mode applies.
    if (transparent_) {
        TransparentBlt(canvas->Handle(), rect.left, rect.top, width, height, source, 0, 0, width_, height_,
                       ColorToRGB(TransparentColor()));
    } else {
        StretchBlt(canvas->Handle(), rect.left, rect.top, width, height, source, 0, 0, width_, height_,
                   canvas->CopyMode());
    }
}

// If the stream yields no bitmap, the image is emptied, and Changed fires only if there was an
// image to lose.
void TBitmap::LoadFromStream(TStream* stream)
{
    HBITMAP bitmap = ReadBitmap(stream);
    if (bitmap) {
        SetHandle(bitmap);
    } else if (!Empty()) {
        FreeImage();
        Changed();
    }
}

// An empty bitmap writes nothing.
void TBitmap::SaveToStream(TStream* stream)
{
    if (Empty()) return;
    // The memory DC is released first, so the image is no longer selected into it while it is
    // written.
    Dormant();
    WriteBitmap(stream, bitmap_, width_, height_);
}

namespace {

// The bitmap resource of the name, found by walking the module's resource directory: the loader's search by name
// assumes an order of names that the linker does not keep for names that differ by '_' against a letter
// ("VX_DBN_NEXT_..." and "VX_DBN_NEXTPAGE_...", "VXDBGARROW" and "VX_DBN_...").
HRSRC FindBitmapResource(HMODULE module, const std::string& name)
{
    // The module handle is the image's base address, and every offset below is relative to it or
    // to the resource root.
    auto* base = reinterpret_cast<const BYTE*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& resources = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    if (resources.VirtualAddress == 0) return nullptr;
    const BYTE* root = base + resources.VirtualAddress;
    auto entriesOf = [root](DWORD offset) {
        // The high bit of an offset marks a subdirectory; it is masked off to get the offset.
        auto* directory = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(root + (offset & 0x7FFFFFFF));
        return std::make_pair(reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(directory + 1),
                              Integer(directory->NumberOfNamedEntries + directory->NumberOfIdEntries));
    };
    auto nameIs = [root, &name](const IMAGE_RESOURCE_DIRECTORY_ENTRY& entry) {
        // Entries named by number never match.
        if (!entry.NameIsString) return false;
        auto* text = reinterpret_cast<const IMAGE_RESOURCE_DIR_STRING_U*>(root + entry.NameOffset);
        // Length counts UTF-16 units, so it compares directly with the ASCII name's length.
        if (text->Length != name.size()) return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (towupper(text->NameString[i]) != towupper(static_cast<unsigned char>(name[i]))) return false;
        return true;
    };
    // Three levels are walked: type, then name, then language.
    auto [types, typeCount] = entriesOf(0);
    for (Integer t = 0; t < typeCount; ++t) {
        // Only the numeric type RT_BITMAP is searched.
        if (types[t].NameIsString || types[t].Id != WORD(uintptr_t(RT_BITMAP))) continue;
        auto [names, nameCount] = entriesOf(types[t].OffsetToData);
        for (Integer n = 0; n < nameCount; ++n) {
            if (!nameIs(names[n])) continue;
            auto [languages, languageCount] = entriesOf(names[n].OffsetToData);
            // A name with no language entries gives no resource.
            if (languageCount == 0) return nullptr;
            // The first language's data entry is used; its address is handed back as the resource
            // handle for LoadResource.
            return reinterpret_cast<HRSRC>(const_cast<BYTE*>(root + languages[0].OffsetToData));
        }
    }
    return nullptr;
}

// Builds a bitmap compatible with the screen from a resource found by FindBitmapResource. A
// missing or unloadable resource gives nullptr.
HBITMAP LoadScannedBitmap(HINSTANCE instance, const std::string& name)
{
    HRSRC resource = FindBitmapResource(instance, name);
    HGLOBAL data = resource ? LoadResource(instance, resource) : nullptr;
    if (!data) return nullptr;
    auto* info = static_cast<const BITMAPINFO*>(LockResource(data));
    // The resource holds a DIB with no file header: pixels follow the header and biClrUsed colour
    // entries. For example, a 40-byte header with 16 colours puts the pixels at byte 104.
    const auto* bits = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize +
                       info->bmiHeader.biClrUsed * sizeof(RGBQUAD);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

// The loader's own lookup by name is tried first, then the directory walk. When both fail, the
// call throws.
void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name)
{
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(instance, name.c_str(), IMAGE_BITMAP, 0, 0, 0));
    // The walk finds names that the loader's search misses.
    if (!bitmap) bitmap = LoadScannedBitmap(instance, name);
    if (!bitmap) throw EInvalidOperation("Resource " + name + " not found");
    SetHandle(bitmap);
}

// Lookup by number has no fallback.
void TBitmap::LoadFromResourceID(HINSTANCE instance, Integer id)
{
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) throw EInvalidOperation("Resource " + std::to_string(id) + " not found");
    SetHandle(bitmap);
}

// The icon handle is owned here, since Assign gives each TIcon its own copy.
TIcon::~TIcon()
{
    if (icon_) DestroyIcon(icon_);
}

// Copies the icon handle through CopyIcon, so each TIcon destroys only its own handle, and copies
// the file bytes too.
void TIcon::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TIcon*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    // Self-assignment returns at once; ReplaceIcon would destroy the very handle being copied.
    if (other == this) return;
    ReplaceIcon(other->icon_ ? CopyIcon(other->icon_) : nullptr, other->file_);
}

// Stretches the icon to the rectangle.
void TIcon::Draw(TCanvas* canvas, const TRect& rect)
{
    DrawIconEx(canvas->Handle(), rect.left, rect.top, icon_, rect.right - rect.left, rect.bottom - rect.top, 0,
               nullptr, DI_NORMAL);
}

// Takes ownership of the handle. The file bytes are cleared, so SaveToStream builds new ones.
void TIcon::SetHandle(HICON icon) { ReplaceIcon(icon, std::string()); }

// The size is read from the icon's mask bitmap. GetIconInfo hands out bitmaps that belong to the
// caller, so both are deleted after use.
void TIcon::ReplaceIcon(HICON icon, const std::string& file)
{
    // The old icon is destroyed before the new one is stored.
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    file_ = file;
    width_ = height_ = 0;
    ICONINFO info{};
    if (icon_ && GetIconInfo(icon_, &info)) {
        BITMAP mask{};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        width_ = mask.bmWidth;
        // For example, a monochrome 32x32 icon has a 32x64 mask and gets height 32.
        height_ = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;  // a monochrome icon's mask holds both halves
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    Changed();
}

void TIcon::LoadFromStream(TStream* stream)
{
    // At the end of the stream there is nothing to read: the icon is cleared, and nothing changes
    // if it was empty already.
    if (stream->Size() <= stream->Position()) {
        if (!Empty()) SetHandle(nullptr);
        return;
    }
    const std::string file = ReadIconFile(stream);
    // The raw file bytes are kept, so saving writes them back unchanged.
    ReplaceIcon(IconFromFile(file), file);
}

void TIcon::SaveToStream(TStream* stream)
{
    if (Empty()) return;
    // File bytes are built only once and cached for later saves.
    if (file_.empty()) file_ = IconFileOf(icon_, width_, height_);
    stream->WriteBuffer(file_.data(), Integer(file_.size()));
}

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed()
{
    if (OnChange) OnChange(this);
}

// A null source clears the picture. A picture source copies that picture's graphic, and a graphic
// source is copied directly.
void TPicture::Assign(TPersistent* source)
{
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
        SetGraphic(picture->Graphic());
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}

// Keeps a copy of the graphic (bitmaps and icons).
void TPicture::SetGraphic(TGraphic* graphic)
{
    // Setting the graphic already held does nothing, which also makes assigning a picture to
    // itself a no-op.
    if (graphic == graphic_.get()) return;
    if (!graphic) {
        graphic_.reset();
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(bitmap);
        graphic_ = std::move(copy);
    } else if (auto* icon = dynamic_cast<TIcon*>(graphic)) {
        auto copy = std::make_unique<TIcon>();
        copy->Assign(icon);
        graphic_ = std::move(copy);
    } else {
        // Only bitmaps and icons are supported; any other graphic throws and leaves the current
        // graphic as it was.
        throw EInvalidOperation("Unsupported graphic " + graphic->ClassName());
    }
    // Changes made to the copy are reported as changes of the picture.
    if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

// A graphic of another kind, an icon included, is replaced by an empty bitmap. That replacement
// alone does not fire Changed.
TBitmap* TPicture::Bitmap()
{
    if (!dynamic_cast<TBitmap*>(graphic_.get())) {
        graphic_ = std::make_unique<TBitmap>();
        graphic_->OnChange = [this](TObject*) { Changed(); };
    }
    return static_cast<TBitmap*>(graphic_.get());
}

// As Bitmap(), for icons.
TIcon* TPicture::Icon()
{
    if (!dynamic_cast<TIcon*>(graphic_.get())) {
        graphic_ = std::make_unique<TIcon>();
        graphic_->OnChange = [this](TObject*) { Changed(); };
    }
    return static_cast<TIcon*>(graphic_.get());
}

// The file extension, compared without regard to case, picks the graphic type; any other extension
// throws.
void TPicture::LoadFromFile(const std::string& fileName)
{
    if (EndsWithNoCase(fileName, ".ico"))
        Icon()->LoadFromFile(fileName);
    else if (EndsWithNoCase(fileName, ".bmp"))
        Bitmap()->LoadFromFile(fileName);
    else
        throw EInvalidOperation("Unknown picture file extension (" + fileName + ")");
    // Fires in addition to the change the graphic already forwarded.
    Changed();
}

// A stream is always read as a bitmap, and any icon held is replaced.
void TPicture::LoadFromStream(TStream* stream)
{
    Bitmap()->LoadFromStream(stream);
}
