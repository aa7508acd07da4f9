// The grid core's control cells: a picture from a blob field (or a lookup's picture), an image of the grid's image
// list, or a check box, each drawn in place of the cell's text.
#include "vxcontrols/grid/Vxdbigrd.h"

#include <algorithm>

#include "db/NumericFields.h"
#include "vcl/ImgList.h"
#include "vxcontrols/grid/VxdbigrdInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/Vxlookup.h"
#include "vxdata/Vxstr.h"

using vxgrid::TActiveRecordKeeper;

// ---- drawing: control cells

namespace {

const TColor MidGrey = TColor(RGB(128, 128, 128));

// True when the stream starts with the picture header: the 16-bit values 1 and 256, then the length of the rest.
bool ReadPictureHeader(TStream* stream)
{
    Word kind = 0, version = 0;
    Cardinal length = 0;
    stream->ReadBuffer(&kind, sizeof kind);
    stream->ReadBuffer(&version, sizeof version);
    stream->ReadBuffer(&length, sizeof length);
    return kind == 1 && version == 256 && Int64(length) == stream->Size() - 8;
}

// Lines from point to point with MoveTo and LineTo.
void Stroke(TCanvas* canvas, TColor color, std::initializer_list<TPoint> points)
{
    canvas->Pen()->SetColor(color);
    const TPoint* point = points.begin();
    canvas->MoveTo(point->x, point->y);
    for (++point; point != points.end(); ++point) canvas->LineTo(point->x, point->y);
}

// Draws a sunken box: black then grey for the inner top-left and bottom-right edges, and white and
// mid grey one pixel outside them. When checked, it adds an X made of two diagonals, each stroked
// three times one pixel apart so that it is three pixels thick.
void DrawCrossBox(TCanvas* canvas, const TRect& box, bool checked)
{
    const Integer l = box.left, t = box.top, r = box.right, b = box.bottom;
    canvas->Brush()->SetColor(clWindow);
    canvas->FillRect(box);
    Stroke(canvas, clBlack, {{r - 1, t}, {l, t}, {l, b + 1}});
    Stroke(canvas, clGrayText, {{l + 1, b}, {r, b}, {r, t - 1}});
    Stroke(canvas, clWhite, {{l, b + 1}, {r + 1, b + 1}, {r + 1, t - 1}});
    Stroke(canvas, MidGrey, {{r, t - 1}, {l - 1, t - 1}, {l - 1, b + 1}});
    if (!checked) return;
    Stroke(canvas, clBlack, {{r - 2, t + 2}, {l + 1, b - 1}});
    Stroke(canvas, clBlack, {{r - 3, t + 2}, {l + 1, b - 2}});
    Stroke(canvas, clBlack, {{r - 2, t + 3}, {l + 2, b - 1}});
    Stroke(canvas, clBlack, {{l + 2, t + 2}, {r - 1, b - 1}});
    Stroke(canvas, clBlack, {{l + 3, t + 2}, {r - 1, b - 2}});
    Stroke(canvas, clBlack, {{l + 2, t + 3}, {r - 2, b - 1}});
}

// A read-only column's box is greyed.
void DrawCheckMarkBox(TCanvas* canvas, const TRect& box, bool checked, bool readOnly)
{
    // Uses the same frame order as DrawCrossBox, but with a lighter inner bottom-right edge. The
    // white outer line reaches one pixel further up.
    const Integer l = box.left, t = box.top, r = box.right, b = box.bottom;
    canvas->Brush()->SetColor(readOnly ? clInactiveBorder : clWindow);
    canvas->FillRect(box);
    Stroke(canvas, clBlack, {{r - 1, t}, {l, t}, {l, b}});
    Stroke(canvas, cl3DLight, {{l, b}, {r, b}, {r, t - 1}});
    Stroke(canvas, clWhite, {{l - 1, b + 1}, {r + 1, b + 1}, {r + 1, t - 2}});
    Stroke(canvas, MidGrey, {{r, t - 1}, {l - 1, t - 1}, {l - 1, b + 1}});
    if (!checked) return;
    const TColor mark = readOnly ? clInactiveCaption : clBlack;
    // Short leg of the tick: three columns, l+2 to l+4, each running one pixel lower than the one
    // before. In a 10x10 box at 0,0, column 2 spans rows 4 to 7.
    for (Integer i = 0; i < 3; ++i) Stroke(canvas, mark, {{l + 2 + i, t + 4 + i}, {l + 2 + i, b - 3 + i}});
    // Long leg: four columns, l+5 to l+8, each starting one pixel higher than the one before, so
    // the leg rises to the right.
    for (Integer i = 0; i < 4; ++i) Stroke(canvas, mark, {{l + 5 + i, t + 5 - i}, {l + 5 + i, b - 2 - i}});
}

// Part index of a ";"-separated parameter text; empty beyond its end.
std::string ParameterPart(const std::string& parameters, Integer index)
{
    // For example, index 1 of "Stretch To Fit;Source And" gives "Source And". An index past the
    // last part gives the empty text.
    TStringList parts;
    vxSplitString(parameters, ';', &parts);
    return index < parts.Count() ? parts.Strings(index) : std::string();
}

}  // namespace

// A picture without the 8-byte header is loaded from the stream's start. Whatever is in the blob,
// the bitmap only changes when LoadFromStream succeeds.
void vxLoadBitmapFromBlob(TBitmap* bitmap, TField* field)
{
    TDataSet* dataSet = field->DataSet();
    if (!dataSet) return;
    try {
        const std::unique_ptr<TStream> stream(dataSet->CreateBlobStream(field, bmRead));
        if (!stream) return;
        // The header is 8 bytes, 2+2+4, so a shorter stream is never probed. When the header
        // matches, the stream stays past it and LoadFromStream reads only the rest. Otherwise the
        // reads are undone by the rewind.
        if (stream->Size() > 7 && !ReadPictureHeader(stream.get())) stream->SetPosition(0);
        bitmap->LoadFromStream(stream.get());
    } catch (const std::exception&) {
        // Not a picture: the bitmap keeps what it had.
    }
}

// The match is exact against the listed names. An unknown or empty name falls back to SRCCOPY, the
// same as "Source Copy".
TCopyMode vxRasterOpByName(const std::string& name)
{
    static const struct {
        const char* Name;
        TCopyMode Mode;
    } modes[] = {
        {"Source Copy", SRCCOPY},         {"Source Paint", SRCPAINT},         {"Source And", SRCAND},
        {"Source Invert", SRCINVERT},     {"Source Erase", SRCERASE},         {"Not Source Copy", NOTSRCCOPY},
        {"Not Source Erase", NOTSRCERASE}, {"Merge Paint", MERGEPAINT},
    };
    for (const auto& mode : modes)
        if (name == mode.Name) return mode.Mode;
    return SRCCOPY;
}

// Returning false leaves the cell to the grid's normal text drawing. True means the cell was
// handled here, including its cell lines.
bool TvxCustomDBGrid::DrawControlCell(Integer col, Integer row, const TRect& rect, TGridDrawState state)
{
    const Integer dataRow = GetDataRow(row);
    // Rows at or past the data link's RecordCount have no record to show.
    if (!IsDataCell(col, row) || dataRow >= dataLink_->RecordCount()) return false;
    TField* field = GetColField(GetDataCol(col));
    if (!field) return false;
    std::string kind, parameters;
    GetControlInfo(field->FieldName(), kind, parameters);
    // Only these three control kinds are drawn here. Any other kind returned by GetControlInfo
    // draws as text.
    if (kind != "Bitmap" && kind != "ImageIndex" && kind != "CheckBox") return false;
    {
        // Computed before the keeper is built, so that dataRow is compared with the data link's
        // ActiveRecord as it stood before construction.
        const bool insertedRow = dataLink_->DataSet()->State() == dsInsert && dataRow == dataLink_->ActiveRecord();
        // The keeper lives only inside this block, so it is gone before DrawCellLines runs. An
        // ImageIndex cell with no image list or a non-numeric field still gets here and only has
        // its lines drawn.
        const TActiveRecordKeeper keeper(dataLink_.get(), dataRow);
        if (kind == "Bitmap")
            DrawBitmapCell(field, parameters, insertedRow);
        else if (kind == "CheckBox")
            DrawCheckBoxCell(field, parameters);
        else if (imageList_ && (dynamic_cast<TIntegerField*>(field) || dynamic_cast<TFloatField*>(field)))
            DrawImageIndexCell(field, parameters);
    }
    DrawCellLines(rect, col, state, row);
    return true;
}

bool TvxCustomDBGrid::PaintControlCellBackground(TField* field, bool drawFocus)
{
    // Relies on drawState_, drawGridRow_, drawGridCol_ and textRect_ being set for the cell being
    // drawn. It also refreshes drawRow_ and drawCol_ from them for the calls that follow.
    TCanvas* canvas = GetCanvas();
    canvas->Brush()->SetColor(drawState_.Contains(gdFixed) ? titleColor_ : Color());
    drawRow_ = GetDataRow(drawGridRow_);
    drawCol_ = GetDataCol(drawGridCol_);
    const bool highlight = HighlightCell(drawCol_, drawRow_, drawState_, std::string());
    if (highlight) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    // Runs after the highlight colours are chosen, so DoCalcCellColors gets the last word on both
    // font and brush.
    DoCalcCellColors(field, drawState_, highlight, canvas->Font(), canvas->Brush());
    vxFillCellRect(canvas, textRect_);
    // focusRectDrawn_ is set even when drawFocus is false. DrawImageIndexCell relies on this to
    // draw the frame itself after the image.
    if (highlight && ShowsCellFocus()) {
        focusRectDrawn_ = true;
        if (drawFocus) DrawCellFocusRect(textRect_, drawState_);
    }
    return highlight;
}

void TvxCustomDBGrid::DrawBitmapCell(TField* field, const std::string& parameters, bool insertedRow)
{
    // For a plain field in the row being inserted, no picture is loaded, because its blob is not
    // read. Lookup and calculated fields still load from their source.
    TField* source = PictureSourceField(field);
    TBitmap picture;
    const bool derived = field->Lookup() || field->Calculated();
    if (source && (derived || !insertedRow)) vxLoadBitmapFromBlob(&picture, source);
    // An empty picture leaves just the painted background. This return also guarantees that
    // DrawFittedBitmap never divides by a zero width or height.
    if (picture.Width() < 1 || picture.Height() < 1) {
        PaintControlCellBackground(field, true);
        return;
    }
    TCanvas* canvas = GetCanvas();
    const TCopyMode copyMode = canvas->CopyMode();
    // Part 1 of the parameters picks the raster operation for the copy and part 0 the fit. The
    // previous copy mode is put back at the end.
    canvas->SetCopyMode(vxRasterOpByName(ParameterPart(parameters, 1)));
    const bool highlight = PaintControlCellBackground(field, true);
    DrawFittedBitmap(&picture, ParameterPart(parameters, 0));
    // The picture covers the highlight fill, so a highlighted cell gets a frame in the highlight
    // colour instead. cellLinesDone_ records that the frame has been drawn.
    if (highlight) {
        const TColor brushColor = canvas->Brush()->Color();
        canvas->Brush()->SetColor(clHighlight);
        canvas->FrameRect(textRect_);
        canvas->Brush()->SetColor(brushColor);
        cellLinesDone_ = true;
    }
    canvas->SetCopyMode(copyMode);
}

TField* TvxCustomDBGrid::PictureSourceField(TField* field)
{
    // For a calculated field, the picture comes from the field that vxFindLookupRecord finds. If
    // nothing is found, there is no picture.
    if (field->Calculated()) {
        std::string keyText;
        TField* resultField = nullptr;
        return vxFindLookupRecord(field, keyText, resultField) ? resultField : nullptr;
    }
    if (!field->Lookup()) return field;
    TDataSet* lookupDataSet = field->LookupDataSet();
    TField* keyField = field->DataSet()->FindField(field->KeyFields());
    if (!keyField || !lookupDataSet || !lookupDataSet->Active() || !lookupDataSet->FindField(field->LookupKeyFields()))
        return nullptr;
    // Locating with an exact match moves the lookup data set to the matching record. The result
    // field is then read from that record.
    if (!vxLocateFieldValue(lookupDataSet, keyField->AsString(), field->LookupKeyFields(), mtExactMatch, true))
        return nullptr;
    return lookupDataSet->FindField(field->LookupResultField());
}

// Copies through the canvas's copy mode, in the fit mode's size; other modes draw nothing.
void TvxCustomDBGrid::DrawFittedBitmap(TBitmap* picture, const std::string& fitMode)
{
    TCanvas* canvas = GetCanvas();
    const TRect& cell = textRect_;
    // Int64 keeps products such as bw * height from overflowing before the division.
    const Int64 width = cell.right - cell.left, height = cell.bottom - cell.top;
    const Int64 bw = picture->Width(), bh = picture->Height();
    if (fitMode == "Original Size") {
        // Drawn one pixel in from the cell's top-left and clipped to the cell less one pixel,
        // without scaling.
        const Integer w = Integer(std::min(bw, width - 1)), h = Integer(std::min(bh, height - 1));
        canvas->CopyRect(Bounds(cell.left + 1, cell.top + 1, w, h), picture->Canvas(), Rect(0, 0, w, h));
    } else if (fitMode == "Stretch To Fit") {
        canvas->StretchDraw(cell, picture);
    } else if (fitMode == "Fit Height") {
        // The picture's width is scaled to the cell height. For a 40x10 picture in a 100x20 cell,
        // scaled is 80, so the whole picture is drawn 80 wide.
        const Int64 scaled = bw * height / bh;
        const bool cropped = width < scaled;
        // In a 50x20 cell, the same picture gives scaled 80 > 50. Only sourceWidth = 40*50/80 = 25
        // source columns are drawn, stretched across the 50-pixel width.
        const Int64 sourceWidth = cropped ? bw * width / scaled : bw, drawnWidth = cropped ? width : scaled;
        if (drawnWidth > 2 && height > 2)
            canvas->CopyRect(Rect(cell.left + 1, cell.top, cell.left + Integer(drawnWidth), cell.bottom - 1),
                             picture->Canvas(), Rect(0, 0, Integer(sourceWidth), Integer(bh)));
    } else if (fitMode == "Fit Width") {
        // Mirrors Fit Height with the roles swapped: the height is scaled to the cell width, and
        // the source is cropped from the bottom when the scaled height is taller than the cell.
        const Int64 scaled = width * bh / bw;
        const bool cropped = height < scaled;
        const Int64 sourceHeight = cropped ? bh * height / scaled : bh, drawnHeight = cropped ? height : scaled;
        if (width > 2 && drawnHeight > 2)
            canvas->CopyRect(Rect(cell.left + 1, cell.top, cell.right, cell.top + Integer(drawnHeight) - 1),
                             picture->Canvas(), Rect(0, 0, Integer(bw), Integer(sourceHeight)));
    }
}

void TvxCustomDBGrid::DrawImageIndexCell(TField* field, const std::string& parameters)
{
    PaintControlCellBackground(field, false);
    TCanvas* canvas = GetCanvas();
    const Integer imageWidth = imageList_->Width(), imageHeight = imageList_->Height();
    TBitmap image;
    image.SetSize(imageWidth, imageHeight);
    // The image bitmap is pre-filled with the cell's brush colour, so parts the image list leaves
    // unpainted show the cell colour. An index of -1 leaves it blank.
    image.Canvas()->Brush()->SetColor(canvas->Brush()->Color());
    image.Canvas()->FillRect(Rect(0, 0, imageWidth, imageHeight));
    const Integer index = CellImageIndex(field);
    if (index >= 0) imageList_->Draw(image.Canvas(), 0, 0, index);
    const TRect& cell = textRect_;
    const Integer width = cell.right - cell.left, height = cell.bottom - cell.top;
    // The image is centred, but never placed left of or above the cell. Its size is clamped to the
    // cell. For a cell from 0 to 20 and a 16-pixel image, left is max(0, (0+20-16)/2) = 2.
    const TRect target = Bounds(std::max(cell.left, (cell.left + cell.right - imageWidth) / 2),
                                std::max(cell.top, (cell.top + cell.bottom - imageHeight) / 2),
                                std::min(imageWidth, width), std::min(imageHeight, height));
    // "Shrink To Fit" scales the whole image into the target. Otherwise, the top-left part is
    // copied, at most the cell's size less two in each direction.
    if (ParameterPart(parameters, 0) == "Shrink To Fit")
        canvas->StretchDraw(target, &image);
    else
        canvas->CopyRect(target, image.Canvas(),
                         Rect(0, 0, std::min(width - 2, imageWidth), std::min(height - 2, imageHeight)));
    // Drawn last, because the background was painted without a focus frame and the image would
    // have covered one.
    if (focusRectDrawn_) vxDrawFocusFrame(canvas, cell);
}

Integer TvxCustomDBGrid::CellImageIndex(TField* field)
{
    if (field->IsNull()) return -1;
    // A TIntegerField is read as an integer and any other field as a float, so the same range test
    // serves both.
    const double value = dynamic_cast<TIntegerField*>(field) ? field->AsInteger() : field->AsFloat();
    // Also false for a value that is not a number.
    if (!(value >= 0 && value < imageList_->Count())) return -1;
    // For example, 2.7 gives image 2. A value of -0.5 or one equal to Count gives -1, and nothing
    // is drawn.
    return Integer(value);  // a fraction cut off
}

void TvxCustomDBGrid::DrawCheckBoxCell(TField* field, const std::string& parameters)
{
    // Part 0 is the text that means checked. Part 1 is the text used for an unselected record in
    // the "selected" column.
    const std::string checkedValue = ParameterPart(parameters, 0);
    std::string value;
    // A calculated field named "selected" follows the record's selection state rather than its own
    // value.
    if (field->Calculated() && vxTextEquals(field->FieldName(), "selected"))
        value = IsCurrentRecordSelected() ? checkedValue : ParameterPart(parameters, 1);
    else
        GetCellText(GetDataCol(drawGridCol_), value);
    PaintControlCellBackground(field, true);
    const TRect& cell = textRect_;
    // A fixed 10x10 box centred in the cell. A cell spanning 0 to 30 puts it at 10.
    const TRect box = Bounds((cell.left + cell.right - 10) / 2, (cell.top + cell.bottom - 10) / 2, 10, 10);
    DrawCheckBox(box, drawGridCol_, vxTextEquals(value, checkedValue), drawGridRow_);
}

// Composed in the shared drawing bitmap at the grid's coordinates, then copied with its frame in one piece.
void TvxCustomDBGrid::DrawCheckBox(const TRect& rect, Integer col, bool checked, Integer)
{
    TCanvas* canvas = GetCanvas();
    TBitmap* bitmap = vxGridBitmaps().DrawBitmap;
    TCanvas* target = canvas;
    if (bitmap) {
        // The shared bitmap only grows, to at least the grid's size. This lets the box be drawn at
        // the same coordinates it has on the grid.
        if (bitmap->Width() < Width()) bitmap->SetWidth(Width());
        if (bitmap->Height() < Height()) bitmap->SetHeight(Height());
        target = bitmap->Canvas();
    }
    const TColor brushColor = target->Brush()->Color();
    target->Pen()->SetWidth(1);
    const TvxCheckBoxInGridStyle style = vxIntl()->CheckBoxInGridStyle();
    if (style == cbStyleXmark || (style == cbStyleAuto && !vxNewStyleControls))
        DrawCrossBox(target, rect, checked);
    else
        DrawCheckMarkBox(target, rect, checked, ColumnByIndex(GetDataCol(col))->IsReadOnly());
    // The box drawing changed the brush, so the colour it had is put back for the drawing that
    // follows.
    target->Brush()->SetColor(brushColor);
    if (!bitmap) return;
    // Widened by one pixel up and left and two down and right, so the copy takes in the outer
    // frame lines drawn around rect.
    const TRect area = Rect(rect.left - 1, rect.top - 1, rect.right + 2, rect.bottom + 2);
    const TCopyMode copyMode = canvas->CopyMode();
    canvas->SetCopyMode(SRCCOPY);
    canvas->CopyRect(area, target, area);
    canvas->SetCopyMode(copyMode);
}
