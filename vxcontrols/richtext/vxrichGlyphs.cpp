// The editor window's button glyphs: 16 x 16 pictures drawn on the buttons, with a grey image beside each
// command button's for its disabled state.
#include "vxcontrols/richtext/vxrich.h"

#include <utility>

namespace {

// ---- glyphs: 16 x 16 on a background the buttons leave out

// Silver: the letters' smoothed edges blend towards the button's face.
constexpr TColor glyphBackground = clSilver;

// Sets a 1-pixel pen of the given colour and joins the points in order, so a two-point list draws
// one segment and a longer list a bent line.
void Lines(TCanvas* canvas, TColor color, std::initializer_list<TPoint> points)
{
    canvas->Pen()->SetColor(color);
    canvas->Pen()->SetWidth(1);
    canvas->Polyline(points.begin(), Integer(points.size()));
}

// A black 1-pixel outline filled with the given colour; as with any GDI rectangle, the right and
// bottom edges are left out, so Rect(1, 1, 15, 15) covers pixels 1 to 14.
void Box(TCanvas* canvas, TColor fill, const TRect& rect)
{
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fill);
    canvas->Rectangle(rect);
}

// The clear brush lets the glyph background show around the letter. The negative height asks for a
// 14-pixel character height, and the letter is centred on one line in the whole 16 x 16 cell.
void Letter(TCanvas* canvas, const std::string& text, TFontStyles style)
{
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetName("Times New Roman");
    canvas->Font()->SetHeight(-14);
    canvas->Font()->SetColor(clBlack);
    canvas->Font()->SetStyle(style);
    TRect rect = Rect(0, 0, 16, 16);
    canvas->DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Text lines of a paragraph: x ranges per row.
void TextRows(TCanvas* canvas, std::initializer_list<std::pair<Integer, Integer>> rows, Integer top = 3)
{
    // Each row sits 2 pixels below the one before, so five rows from the default top land at y =
    // 3, 5, 7, 9 and 11.
    Integer y = top;
    for (const auto& [from, to] : rows) {
        Lines(canvas, clBlack, {Point(from, y), Point(to, y)});
        y += 2;
    }
}

void Page(TCanvas* canvas, Integer left, Integer top)
{
    // A white sheet with four text rows, the last one shorter. Page(canvas, 3, 1) outlines x 3 to
    // 12 and y 1 to 13, with rows at y 4, 6, 8 and 10 running from x 5.
    Box(canvas, clWhite, Rect(left, top, left + 10, top + 13));
    TextRows(canvas, {{left + 2, left + 8}, {left + 2, left + 8}, {left + 2, left + 8}, {left + 2, left + 6}},
             top + 3);
}

enum TGlyph { gNew, gLoad, gSaveAs, gPrint, gFind, gCut, gCopy, gPaste, gUndo, gRedo, gBold, gItalic, gUnderline,
              gColor, gLeft, gCenter, gRight, gBullet };

// Draws over a canvas already filled with the glyph background, in the 16 x 16 cell's pixel
// coordinates.
void DrawGlyph(TCanvas* canvas, TGlyph glyph)
{
    switch (glyph) {
    case gNew:
        Page(canvas, 3, 1);
        break;
    case gLoad:
        Box(canvas, clYellow, Rect(1, 5, 13, 14));
        Lines(canvas, clBlack, {Point(1, 5), Point(3, 3), Point(7, 3), Point(8, 5)});
        Lines(canvas, clBlue, {Point(10, 3), Point(13, 1), Point(15, 3)});
        break;
    case gSaveAs:
        Box(canvas, clNavy, Rect(1, 1, 15, 15));
        Box(canvas, clWhite, Rect(4, 1, 12, 7));
        Box(canvas, clWhite, Rect(4, 10, 12, 15));
        break;
    case gPrint:
        Box(canvas, clWhite, Rect(4, 1, 12, 7));
        Box(canvas, clGray, Rect(1, 6, 15, 12));
        Box(canvas, clWhite, Rect(4, 10, 12, 15));
        Lines(canvas, clGreen, {Point(12, 8), Point(14, 8)});
        break;
    case gFind:
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(clAqua);
        canvas->Ellipse(1, 1, 10, 10);
        // The 3-pixel pen is set after the lens is drawn, so only the handle is thick and the lens
        // outline stays 1 pixel wide.
        canvas->Pen()->SetWidth(3);
        canvas->MoveTo(9, 9);
        canvas->LineTo(14, 14);
        break;
    case gCut:
        canvas->Pen()->SetColor(clBlack);
        // The clear brush keeps the two rings hollow over the background.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Ellipse(1, 10, 7, 16);
        canvas->Ellipse(9, 10, 15, 16);
        Lines(canvas, clBlack, {Point(5, 10), Point(11, 1)});
        Lines(canvas, clBlack, {Point(11, 10), Point(5, 1)});
        break;
    case gCopy:
        Page(canvas, 1, 1);
        Page(canvas, 5, 3);
        break;
    case gPaste:
        Box(canvas, clOlive, Rect(1, 2, 11, 15));
        Box(canvas, clGray, Rect(3, 1, 9, 4));
        Page(canvas, 6, 3);
        break;
    case gUndo:
    case gRedo: {
        const bool undo = glyph == gUndo;
        // Redo is undo mirrored about the cell's centre: x(3) gives 3 for undo and 12 for redo.
        auto x = [undo](Integer value) { return undo ? value : 15 - value; };
        Lines(canvas, clNavy, {Point(x(3), 6), Point(x(10), 6), Point(x(13), 9), Point(x(10), 12), Point(x(6), 12)});
        Lines(canvas, clNavy, {Point(x(6), 3), Point(x(3), 6), Point(x(6), 9)});
        Lines(canvas, clNavy, {Point(x(3), 7), Point(x(10), 7)});
        break;
    }
    case gBold:
        Letter(canvas, "B", {fsBold});
        break;
    case gItalic:
        Letter(canvas, "I", {fsBold, fsItalic});
        break;
    case gUnderline:
        Letter(canvas, "U", {fsBold, fsUnderline});
        break;
    case gColor:
        Letter(canvas, "A", {fsBold});
        Box(canvas, clRed, Rect(2, 13, 14, 16));
        break;
    case gLeft:
        TextRows(canvas, {{2, 14}, {2, 10}, {2, 14}, {2, 10}, {2, 14}});
        break;
    case gCenter:
        TextRows(canvas, {{2, 14}, {4, 12}, {2, 14}, {4, 12}, {2, 14}});
        break;
    case gRight:
        TextRows(canvas, {{2, 14}, {6, 14}, {2, 14}, {6, 14}, {2, 14}});
        break;
    case gBullet:
        // Three bullets at y 3, 8 and 13, each a 2 x 2 black square at x 2 to 3 followed by a text
        // line from x 6.
        for (Integer y : {3, 8, 13}) {
            Box(canvas, clBlack, Rect(2, y - 1, 4, y + 1));
            Lines(canvas, clBlack, {Point(6, y), Point(14, y)});
        }
        break;
    }
}

// A disabled picture keeps its dark lines in grey and lets its light fills take the button's face, so a filled
// page shows as an outline and not as a grey block.
TColor DisabledPixel(TColor color, TColor background)
{
    // The background is kept, so the grey image is transparent in the same places. Other pixels
    // are weighed by the common 299/587/114 luma weights: white (255) and yellow (225) take the
    // background, while navy (14) and grey (128) turn grey.
    if (color == background) return background;
    const Integer luminance = (299 * GetRValue(color) + 587 * GetGValue(color) + 114 * GetBValue(color)) / 1000;
    return luminance >= 192 ? background : clGray;
}

// A command button also gets a grey image for its disabled state, beside the normal one.
void SetGlyph(TSpeedButton* button, TGlyph glyph, bool command)
{
    // Every glyph is first drawn alone on a 16 x 16 background.
    TBitmap drawn;
    drawn.SetSize(16, 16);
    TCanvas* canvas = drawn.Canvas();
    canvas->Brush()->SetColor(glyphBackground);
    canvas->FillRect(Rect(0, 0, 16, 16));
    DrawGlyph(canvas, glyph);
    if (!command) {
        // A button off the toolbar gets the single picture, marked transparent.
        drawn.SetTransparent(true);
        button->SetGlyph(&drawn);
        return;
    }
    TBitmap images;
    images.SetSize(32, 16);
    TCanvas* target = images.Canvas();
    // Converted so it compares with the RGB values read back from the pixels.
    const TColor background = ColorToRGB(glyphBackground);
    // Copies each pixel into the left half of the 32 x 16 strip and its disabled form into the
    // right half.
    for (Integer y = 0; y < 16; ++y)
        for (Integer x = 0; x < 16; ++x) {
            const TColor color = canvas->Pixels(x, y);
            target->SetPixels(x, y, color);
            target->SetPixels(x + 16, y, DisabledPixel(color, background));
        }
    images.SetTransparent(true);
    button->SetGlyph(&images);
    // Two images in one strip: the speed button shows the second one for its disabled state.
    button->SetNumGlyphs(2);
}

}  // namespace

void TvxRichEditForm::DrawGlyphs()
{
    const std::pair<TSpeedButton*, TGlyph> glyphs[] = {
        {NewButton, gNew},         {LoadButton1, gLoad},     {SaveAsButton, gSaveAs},  {PrintButton, gPrint},
        {FindButton, gFind},       {CutButton, gCut},        {CopyButton, gCopy},      {PasteButton, gPaste},
        {UndoButton, gUndo},       {RedoButton, gRedo},      {BoldButton, gBold},      {ItalicButton, gItalic},
        {UnderlineButton, gUnderline}, {SpeedButton1, gColor}, {LeftButton, gLeft},   {CenterButton, gCenter},
        {RightButton, gRight},     {BulletButton, gBullet}};
    // Only buttons whose parent is the toolbar count as commands and get the grey image. Every
    // listed button must already exist, because each one is dereferenced.
    for (const auto& [button, glyph] : glyphs) SetGlyph(button, glyph, button->Parent() == Toolbar);
}
