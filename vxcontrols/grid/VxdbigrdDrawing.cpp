// The grid core's painting: the footer strip and its cells, the cell text routine, titles with their images and
// buttons, the record indicator, data cells with their highlight and focus, and the cell lines.
#include "vxcontrols/grid/Vxdbigrd.h"

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vxcontrols/grid/VxdbigrdInternal.h"
#include "vxdata/Vxcommon.h"

using vxgrid::SelectedParts;
using vxgrid::TActiveRecordKeeper;

// ---- footer

Integer TvxCustomDBGrid::FooterStripHeight()
{
    // An explicit footerHeight_ wins over the row-based default; with a default row height of 17
    // the strip is 21 pixels, 23 with 3D cells.
    Integer height = footerHeight_ != 0 ? footerHeight_ : DefaultRowHeight() + 4;
    if (options_.Contains(dgFooter3DCells)) height += 2;
    return height;
}

TRect TvxCustomDBGrid::ClientRect()
{
    TRect rect = TCustomGrid::ClientRect();
    // The grid's rows lay out in this shortened area; code that needs the full area calls
    // TCustomGrid::ClientRect directly.
    if (options_.Contains(dgShowFooter)) rect.bottom -= FooterStripHeight();
    return rect;
}

void TvxCustomDBGrid::GetFooterRect(TRect& rect)
{
    const TRect client = ClientRect();
    // The strip starts at column 0's left edge, runs to the full client's right edge and begins
    // where the shortened client ends.
    rect.left = CellRect(0, RowCount() - 1).left;
    rect.right = TCustomGrid::ClientRect().right;
    rect.top = client.bottom;
    // The bottom is inclusive: a strip of height 21 starting at 300 ends at 320.
    rect.bottom = rect.top + FooterStripHeight() - 1;
}

void TvxCustomDBGrid::InvalidateFooter()
{
    if (!HandleAllocated()) return;
    TRect rect;
    GetFooterRect(rect);
    ++rect.bottom;  // the bottom is the strip's last pixel row
    ::InvalidateRect(Handle(), &rect, FALSE);
}

// The footer is composed in the shared drawing bitmap and copied below the rows in one piece.
void TvxCustomDBGrid::Paint()
{
    TCustomGrid::Paint();
    // Without the shared drawing bitmap the footer is not drawn at all.
    if (!options_.Contains(dgShowFooter) || !vxGridBitmaps().DrawBitmap) return;
    TBitmap* bitmap = vxGridBitmaps().DrawBitmap;
    // The bitmap is grown to the control's size so the strip can be drawn at the same coordinates
    // it has on screen.
    if (bitmap->Width() < Width()) bitmap->SetWidth(Width());
    if (bitmap->Height() < Height()) bitmap->SetHeight(Height());
    TCanvas* canvas = bitmap->Canvas();
    TRect strip;
    GetFooterRect(strip);
    // One pixel row above and below the strip is included, for the black outline above the band
    // and the area below its bottom line.
    const TRect whole = Rect(strip.left, strip.top - 1, strip.right, strip.bottom + 1);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(whole);
    TRect band = strip;
    // The coloured band stops one pixel past the last visible column; the rest of the strip keeps
    // the grid's colour.
    band.right = LastVisibleCellRight() + 1;
    // A black top and right outline, then a white top and left highlight and a black bottom line
    // give the band its raised look.
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(band.left, band.top - 1);
    canvas->LineTo(band.right, band.top - 1);
    canvas->LineTo(band.right, band.bottom + 1);
    canvas->Brush()->SetColor(footerColor_);
    canvas->FillRect(band);
    canvas->Pen()->SetColor(clWhite);
    canvas->MoveTo(band.left, band.top);
    canvas->LineTo(band.right, band.top);
    canvas->MoveTo(band.left, band.top);
    canvas->LineTo(band.left, band.bottom);
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(band.left, band.bottom);
    canvas->LineTo(band.right, band.bottom);
    if (dataLink_->Active()) {
        // Fixed columns are drawn from indicatorOffset_ on, skipping the indicator column, then
        // the scrolled columns from LeftCol.
        for (Integer col = indicatorOffset_; col < TCustomGrid::FixedCols(); ++col) DrawFooterCell(col, strip);
        for (Integer col = LeftCol(); col < ColCount(); ++col) DrawFooterCell(col, strip);
    }
    Canvas()->CopyRect(whole, canvas, whole);
}

// The right edge of the last column shown from LeftCol on (of the last row).
Integer TvxCustomDBGrid::LastVisibleCellRight()
{
    // CellRect gives an empty rect for columns that are not shown, so the walk stops at the first
    // of them; with none shown the result is 0.
    Integer right = 0;
    for (Integer col = LeftCol(); col < ColCount(); ++col) {
        const TRect cell = CellRect(col, RowCount() - 1);
        if (cell.left == cell.right) break;
        right = cell.right;
    }
    return right;
}

void TvxCustomDBGrid::DrawFooterCell(Integer col, const TRect& strip)
{
    const TRect column = CellRect(col, RowCount() - 1);
    // Columns scrolled out of view have an empty rect and get no footer cell.
    if (column.left == column.right) return;
    TCanvas* canvas = vxGridBitmaps().DrawBitmap->Canvas();
    const Integer dataCol = GetDataCol(col);
    std::string text = ColumnByIndex(dataCol)->FooterValue();
    bool defaultDrawing = true;
    canvas->Brush()->SetColor(footerCellColor_);
    canvas->Font()->Assign(Font());
    TRect cell = Rect(column.left, strip.top + 2, column.right, strip.bottom - 2);
    TField* field = GetFields(dataCol);
    // The handler may change the text and turn off default drawing; empty text or no default
    // drawing leaves the cell in the band's colour.
    if (OnDrawFooterCell) OnDrawFooterCell(this, canvas, cell, field, text, defaultDrawing);
    if (!defaultDrawing || text.empty()) return;
    canvas->FillRect(cell);
    cell.top = strip.top + 1;
    cell.bottom = strip.bottom - 1;
    // The frame is drawn on a rect one pixel taller at each edge and one pixel further left than
    // the filled cell.
    cell.left -= 1;
    DrawFooterCellFrame(cell);
    // Centres one line of text: a 19-pixel-high frame rect with 13-pixel text puts the text 3
    // pixels down.
    cell.top += (cell.bottom - cell.top - canvas->TextHeight("A")) / 2;
    cell.left += 5;
    // Text starts 5 pixels in and is 9 pixels narrower than the column.
    cell.right = cell.left + ColWidths(col) - 9;
    const TAlignment alignment = field ? field->Alignment() : taLeftJustify;
    UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;
    format |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    SetBkMode(canvas->Handle(), TRANSPARENT);
    canvas->DrawText(text, cell, format);
}

// A sunken frame: shadow on the left and top, highlight on the bottom and right; 3D cells add a
// black inner top-left edge and a face-coloured inner bottom-right edge.
void TvxCustomDBGrid::DrawFooterCellFrame(const TRect& r)
{
    TCanvas* canvas = vxGridBitmaps().DrawBitmap->Canvas();
    auto line = [canvas](TColor color, std::initializer_list<TPoint> points) {
        canvas->Pen()->SetColor(color);
        canvas->Polyline(points.begin(), Integer(points.size()));
    };
    line(clBtnShadow, {{r.left + 1, r.bottom - 2}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}});
    if (options_.Contains(dgFooter3DCells)) {
        line(clBlack, {{r.left + 2, r.bottom - 2}, {r.left + 2, r.top + 2}, {r.right - 1, r.top + 2}});
        line(clBtnHighlight, {{r.left + 2, r.bottom - 2}, {r.right - 1, r.bottom - 2}, {r.right - 1, r.top + 1}});
        line(clBtnFace, {{r.left + 3, r.bottom - 3}, {r.right - 2, r.bottom - 3}, {r.right - 2, r.top + 1}});
    } else {
        line(clBtnHighlight, {{r.left + 2, r.bottom - 2}, {r.right - 1, r.bottom - 2}, {r.right - 1, r.top + 1}});
    }
}

// ---- drawing

void vxFillCellRect(TCanvas* canvas, const TRect& rect)
{
    // Paints the rectangle opaquely without drawing any text.
    canvas->ExtTextOut(rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, "");
}

void vxDrawCellText(TCanvas* canvas, TRect rect, Integer margin, Integer flags, TAlignment alignment,
                    const std::string& text, Integer top)
{
    // With the shared bitmap the text is composed at its origin and copied to rect in one step;
    // without it the text is drawn in place and its rect is shifted to rect's position.
    const Integer width = rect.right - rect.left, height = rect.bottom - rect.top;
    TBitmap* bitmap = vxGridBitmaps().DrawBitmap;
    TCanvas* target = canvas;
    if (bitmap) {
        if (bitmap->Width() < width) bitmap->SetWidth(width);
        if (bitmap->Height() < height) bitmap->SetHeight(height);
        target = bitmap->Canvas();
    }
    TRect textRect;
    switch (alignment) {
    // Right-aligned text keeps 2 pixels off the right edge; centred text uses a left margin of 2
    // or 0; a left-aligned 80x20 cell with margin 3 and top 2 gets the text rect (3,2,80,19).
    case taRightJustify: textRect = Rect(margin, top, width - 2, height - 1); break;
    case taCenter: textRect = Rect(margin > 3 ? 2 : 0, top, width, height - 1); break;
    default: textRect = Rect(margin, top, width, height - 1); break;
    }
    const TRect area = bitmap ? Rect(0, 0, width, height) : rect;
    if (!bitmap) OffsetRect(&textRect, rect.left, rect.top);
    if (target != canvas) {
        // The bitmap takes the canvas's font and brush so it draws as the canvas would.
        target->Font()->Assign(canvas->Font());
        target->Brush()->Assign(canvas->Brush());
    }
    target->Brush()->SetStyle(bsSolid);
    target->FillRect(area);
    // MERGECOPY combines what is already on the canvas with the brush, so a background painted by
    // a handler stays under the text.
    if ((flags & vxdtKeepBackground) && bitmap) {
        target->SetCopyMode(MERGECOPY);
        target->CopyRect(area, canvas, rect);
        target->SetCopyMode(SRCCOPY);
    }
    SetBkMode(target->Handle(), TRANSPARENT);
    UINT format = alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    format |= DT_EXPANDTABS | DT_NOPREFIX;
    if (flags & vxdtShowPrefix) format &= ~UINT(DT_NOPREFIX);
    if (flags & vxdtWordWrap) format |= DT_WORDBREAK;
    // Word breaking is dropped when the area only holds one line or when an ellipsis is asked for.
    if ((flags & vxdtEndEllipsis) || vxIsSingleLineHeight(target->Handle(), area, format))
        format &= ~UINT(DT_WORDBREAK);
    if (flags & vxdtEndEllipsis) format |= DT_END_ELLIPSIS;
    target->DrawText(text, textRect, format);
    if (bitmap) canvas->CopyRect(rect, target, area);
}

TCanvas* TvxCustomDBGrid::GetCanvas() const
{
    // While a drag image is drawn, all cell drawing goes to dragBitmap_ instead of the screen.
    return drawingDragImage_ && dragBitmap_ ? dragBitmap_->Canvas() : Canvas();
}

void TvxCustomDBGrid::GetCellText(Integer dataCol, std::string& text)
{
    TField* field = GetFields(dataCol);
    text = field ? field->DisplayText() : std::string();
}

bool TvxCustomDBGrid::HighlightCell(Integer, Integer dataRow, TGridDrawState state, const std::string&)
{
    // In multi-select mode a cell is highlighted only when its row is selected, whatever its draw
    // state.
    if (options_.Contains(dgMultiSelect)) return IsRowSelected(dataRow);
    return state.Contains(gdSelected) && (options_.Contains(dgAlwaysShowSelection) || Focused());
}

bool TvxCustomDBGrid::DoCalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font,
                                       TBrush* brush)
{
    if (OnCalcCellColors) OnCalcCellColors(this, field, state, highlight, font, brush);
    // Records whether the brush left after the handler is white; DrawCellLines reads this to
    // choose or skip its lines.
    whiteCellBrush_ = ColorToRGB(GetCanvas()->Brush()->Color()) == 0xFFFFFF;
    return whiteCellBrush_;
}

void TvxCustomDBGrid::DoCalcTitleImage(TField* field, TvxTitleImageAttributes& attributes)
{
    if (OnCalcTitleImage) OnCalcTitleImage(this, field, attributes);
}

void TvxCustomDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state)
{
    if (OnDrawDataCell) OnDrawDataCell(this, rect, field, state);
}

void TvxCustomDBGrid::DrawCell(Integer col, Integer row, TRect rect, TGridDrawState state)
{
    // The cell's rect, state and grid position are stored for WriteCellText, DrawTitleImage and
    // DrawCellLines, and the per-cell flags are reset.
    focusRectDrawn_ = false;
    cellLinesDone_ = false;
    textRect_ = rect;
    drawState_ = state;
    drawGridCol_ = col;
    drawGridRow_ = row;
    TCanvas* canvas = GetCanvas();
    const bool fixed = state.Contains(gdFixed);
    canvas->Font()->Assign(fixed ? titleFont_.get() : Font());
    canvas->Brush()->SetColor(fixed ? titleColor_ : Color());
    // A control cell drawn here ends the call; otherwise a negative data row means a title, an
    // inactive link a blank cell and a negative data column the indicator.
    if (DrawControlCell(col, row, rect, state)) return;
    const Integer dataCol = GetDataCol(col), dataRow = GetDataRow(row);
    if (dataRow < 0)
        DrawTitleCell(rect, col, dataCol);
    else if (!dataLink_->Active())
        vxFillCellRect(canvas, rect);
    else if (dataCol < 0)
        DrawIndicatorCell(rect, row);
    else
        DrawDataCellContent(rect, dataCol, dataRow, state);
}

// ---- drawing: titles

void TvxCustomDBGrid::DrawTitleCell(const TRect& rect, Integer col, Integer dataCol)
{
    TField* field = GetColField(dataCol);
    if (dataCol < 0 || !field) {
        WriteCellText("", titleAlignment_);
        return;
    }
    TCanvas* canvas = GetCanvas();
    const std::string title = TitleText(field);
    TAlignment alignment = titleAlignment_;
    DoCalcTitleAttributes(field->FieldName(), canvas->Font(), canvas->Brush(), alignment);
    vxFillCellRect(canvas, rect);
    // Buttons are left out of drag images; a pressed title shifts its image and text by one pixel.
    const bool buttons = titleButtons_ && !drawingDragImage_;
    const bool pressed = buttons && pressedTitleCol_ == col;
    const bool showText = DrawTitleImage(rect, field, pressed ? 1 : 0);
    bool defaultDrawing = true;
    DoDrawTitleCell(canvas, field, rect, defaultDrawing);
    if (defaultDrawing && showText) WriteCellText(title, alignment);
    if (!buttons) return;
    // Set so DrawCellLines does not draw over the button frame.
    cellLinesDone_ = true;
    DrawTitleButtonFrame(rect, pressed);
}

// The field's label; without UseTFields the label of its Selected line, when it has one.
std::string TvxCustomDBGrid::TitleText(TField* field)
{
    std::string title = field->DisplayLabel();
    Integer line = 0;
    if (!useTFields_ && vxFindSelectedLine(selectedList_.get(), field->FieldName(), line)) {
        const std::vector<std::string> parts = SelectedParts(selectedList_->Strings(line));
        // The label is the line's third part, empty when the line has fewer parts.
        title = parts.size() > 2 ? parts[2] : std::string();
    }
    return title;
}

// Returns whether the title text is drawn; a centred image takes the text's place.
bool TvxCustomDBGrid::DrawTitleImage(const TRect& rect, TField* field, Integer pressed)
{
    TvxTitleImageAttributes image;
    DoCalcTitleImage(field, image);
    if (image.ImageIndex < 0 || !titleImageList_) return true;
    const Integer width = titleImageList_->Width(), height = titleImageList_->Height();
    const Integer y = (rect.top + rect.bottom - height) / 2 + pressed;
    Integer x = 0;
    switch (image.Alignment) {
    case taLeftJustify:
        x = rect.left + image.Margin + pressed;
        // Narrows the text rect so the text avoids the image: for a cell left at 10, margin 2 and
        // a 16-pixel image, the image is drawn at 12 and the text starts at 28, clamped to the
        // cell's right.
        textRect_.left = std::min(rect.left + image.Margin + width, rect.right);
        break;
    case taRightJustify:
        x = rect.right - width - image.Margin + pressed;
        textRect_.right = std::max(rect.right - width - image.Margin, rect.left);
        break;
    case taCenter:
        x = (rect.left + rect.right - width) / 2 + pressed;
        break;
    }
    titleImageList_->Draw(GetCanvas(), x, y, image.ImageIndex);
    return image.Alignment != taCenter;
}

// A raised button, or a pressed one: lines of two points, their last pixel left out.
void TvxCustomDBGrid::DrawTitleButtonFrame(const TRect& r, bool pressed)
{
    // Pressed: black outer top and left with grey inside; raised: a grey outline, then highlight
    // on the left and top and shadow along the bottom.
    const TColor grey = RGB(128, 128, 128);
    if (pressed) {
        PolyLine(clBlack, {{r.left, r.top}, {r.left, r.bottom}});
        PolyLine(clBlack, {{r.left, r.top}, {r.right, r.top}});
        PolyLine(grey, {{r.left + 1, r.top + 1}, {r.left + 1, r.bottom - 1}});
        PolyLine(grey, {{r.left + 1, r.bottom - 1}, {r.right, r.bottom - 1}});
        return;
    }
    PolyLine(grey, {{r.left, r.top}, {r.left, r.bottom - 1}});
    PolyLine(grey, {{r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}});
    PolyLine(grey, {{r.right - 1, r.bottom - 1}, {r.right - 1, r.top}});
    PolyLine(clBtnHighlight, {{r.left, r.top}, {r.left, r.bottom}});
    PolyLine(clBtnHighlight, {{r.left + 1, r.top}, {r.right - 1, r.top}});
    PolyLine(clBtnShadow, {{r.left, r.bottom - 1}, {r.right, r.bottom - 1}});
}

void TvxCustomDBGrid::PolyLine(TColor color, std::initializer_list<TPoint> points)
{
    TCanvas* canvas = GetCanvas();
    canvas->Pen()->SetColor(color);
    canvas->Polyline(points.begin(), Integer(points.size()));
}

void TvxCustomDBGrid::WriteCellText(const std::string& text, TAlignment alignment)
{
    TCanvas* canvas = GetCanvas();
    // Data cells use a margin of 3 and a top of 2; with word wrap, the ellipsis is added only when
    // the text rect holds a single line.
    if (GetDataRow(drawGridRow_) >= 0) {
        Integer flags = 0;
        if (options_.Contains(dgWordWrap)) {
            flags = vxdtWordWrap;
            if (options_.Contains(dgTrailingEllipsis) &&
                vxIsSingleLineHeight(canvas->Handle(), textRect_, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX))
                flags |= vxdtEndEllipsis;
        } else if (options_.Contains(dgTrailingEllipsis)) {
            flags = vxdtEndEllipsis;
        }
        vxDrawCellText(canvas, textRect_, 3, flags, alignment, text, 2);
        return;
    }
    const Integer pressed = titleButtons_ && pressedTitleCol_ >= 0 && drawGridCol_ == pressedTitleCol_ ? 1 : 0;
    // Each '~' starts a new title line; it is counted only when titleLines_ is not 1, and becomes
    // a line break for DrawText.
    const Integer lines = titleLines_ == 1 ? 1 : 1 + Integer(std::count(text.begin(), text.end(), '~'));
    // Centres the lines in the title row: a 40-pixel row, 13-pixel text and two lines give a top
    // of 7.
    const Integer top = Integer(RowHeights(0) / 2.0 - canvas->TextHeight(text) * lines * 0.5);
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '~', '\r');
    Integer flags = vxdtEndEllipsis;
    // With a title handler its painting is kept under the text; without UseTFields, '&' in the
    // label is shown as a prefix.
    if (OnDrawTitleCell) flags |= vxdtKeepBackground;
    if (!useTFields_) flags |= vxdtShowPrefix;
    vxDrawCellText(canvas, textRect_, 3 + pressed, flags, alignment, shown, top + pressed);
}

// ---- drawing: the indicator

void TvxCustomDBGrid::DrawIndicatorCell(const TRect& rect, Integer row)
{
    vxFillCellRect(GetCanvas(), rect);
    // Only the active record's row gets the glyph, and selRow_ records that grid row.
    if (GetDataRow(row) != dataLink_->ActiveRecord()) return;
    DrawIndicator(rect);
    selRow_ = row;
}

TBitmap* TvxCustomDBGrid::IndicatorGlyph() const
{
    TDataSet* dataSet = dataLink_->DataSet();
    // With no dataset the arrow is shown.
    switch (dataSet ? dataSet->State() : dsInactive) {
    case dsEdit: return vxGridBitmaps().Edit;
    case dsInsert: return vxGridBitmaps().Insert;
    default: return vxGridBitmaps().Arrow;
    }
}

// The glyph's white shows the cell; a yellow indicator is drawn yellow on the cell's colour.
void TvxCustomDBGrid::DrawIndicator(const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    TBitmap* source = IndicatorGlyph();
    const Integer width = source->Width(), height = source->Height();
    const TRect whole = Rect(0, 0, width, height);
    // The glyph is copied because the yellow case repaints it.
    TBitmap glyph;
    glyph.Assign(source);
    // With SRCAND the glyph's white leaves the cell's colour and its black stays black.
    canvas->SetCopyMode(SRCAND);
    if (indicatorColor_ == icYellow) {
        // For yellow, the glyph's white is replaced by the cell's colour, then its black by
        // yellow, and the result is copied over the cell directly.
        TBitmap onCell;
        onCell.SetWidth(width);
        onCell.SetHeight(height);
        onCell.Canvas()->Brush()->SetColor(canvas->Brush()->Color());
        onCell.Canvas()->BrushCopy(whole, &glyph, whole, clWhite);
        glyph.Canvas()->Brush()->SetColor(TColor(0x00FFFF));
        glyph.Canvas()->BrushCopy(whole, &onCell, whole, clBlack);
        canvas->SetCopyMode(SRCCOPY);
    }
    // Centred in the cell, one pixel right of the exact centre.
    canvas->Draw(rect.left + (rect.right - rect.left - width) / 2 + 1, (rect.top + rect.bottom - height) / 2, &glyph);
    canvas->SetCopyMode(SRCCOPY);
}

// ---- drawing: data cells

void TvxCustomDBGrid::DrawDataCellContent(const TRect& rect, Integer dataCol, Integer dataRow, TGridDrawState state)
{
    TCanvas* canvas = GetCanvas();
    // Rows past the dataset's records are drawn blank.
    if (dataRow >= dataLink_->RecordCount()) {
        vxFillCellRect(canvas, rect);
        return;
    }
    std::string text;
    bool highlight = false;
    {
        // The keeper is held over every field read, so the text, colours and alignment come from
        // record dataRow.
        const TActiveRecordKeeper keeper(dataLink_.get(), dataRow);
        drawRow_ = dataRow;
        drawCol_ = dataCol;
        // Reset per cell; GetCellText overrides can set it to force left alignment.
        forceLeftAlign_ = false;
        GetCellText(dataCol, text);
        highlight = HighlightCell(dataCol, dataRow, state, text);
        if (highlight) {
            // Highlight colours are set before the colour handler runs, so the handler can
            // override them.
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
        TField* field = GetColField(dataCol);
        DoCalcCellColors(field, state, highlight, canvas->Font(), canvas->Brush());
        const TAlignment alignment = field && !forceLeftAlign_ ? field->Alignment() : taLeftJustify;
        if (defaultDrawing_) WriteCellText(text, alignment);
        DrawDataCell(rect, field, state);
    }
    // The focus rect needs default drawing, a highlighted cell and ShowsCellFocus all at once.
    if (!defaultDrawing_ || !highlight || !ShowsCellFocus()) return;
    DrawCellFocusRect(rect, state);
    focusRectDrawn_ = true;
}

bool TvxCustomDBGrid::ShowsCellFocus()
{
    // False at design time, in row-select mode, or when the grid is not its form's active control.
    const TCustomForm* form = GetParentForm(this);
    return !ComponentState().Contains(csDesigning) && !options_.Contains(dgRowSelect) && form &&
           form->ActiveControl() == this;
}

// The platform grid frames the focused cell itself after this drawing; a second frame would undo it.
void TvxCustomDBGrid::DrawCellFocusRect(const TRect& rect, TGridDrawState state)
{
    TCanvas* canvas = GetCanvas();
    const bool frameComesLater =
        canvas == Canvas() && state.Contains(gdFocused) && !EditorMode() && !TCustomGrid::Options().Contains(goRowSelect);
    if (!frameComesLater) canvas->DrawFocusRect(rect);
}

void TvxCustomDBGrid::DrawCellLines(const TRect& rect, Integer col, TGridDrawState state, Integer row)
{
    // Lines are drawn once per cell, and not at all after a title button frame.
    if (cellLinesDone_) return;
    cellLinesDone_ = true;
    TCanvas* canvas = GetCanvas();
    const bool dataCell = col >= indicatorOffset_ && row >= titleOffset_;
    const bool whiteGrid = ColorToRGB(Color()) == 0xFFFFFF;
    // On a white grid, data cells get no lines when their brush is white or when they are
    // highlighted in clHighlight.
    if (dataCell && whiteGrid) {
        if (whiteCellBrush_) return;
        std::string text;
        if (HighlightCell(GetDataCol(col), GetDataRow(row), state, text) &&
            canvas->Brush()->Color() == clHighlight)
            return;
    }
    const bool titleRow = row < titleOffset_;
    // Without Ctl3D only title and indicator cells get lines.
    if (!Ctl3D() && !titleRow && col >= indicatorOffset_) return;
    const TColor penColor = canvas->Pen()->Color();
    canvas->Pen()->SetWidth(1);
    // Fixed cells use a black bottom and right edge, other cells the shadow colour.
    const TColor edge = state.Contains(gdFixed) ? clBlack : clBtnShadow;
    const Integer l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const bool rowLines = options_.Contains(dgRowLines);
    if (options_.Contains(dgColLines)) {
        if (!rowLines) {
            PolyLine(clBtnHighlight, {{l, b}, {l, t - 1}});
            if (col >= indicatorOffset_) PolyLine(clBtnShadow, {{r, b - 1}, {r, t - 1}});
        } else if (whiteCellBrush_) {
            PolyLine(clBtnHighlight, {{l, b}, {l, t}});
        } else {
            // The highlight edge is skipped when a focus rect was drawn, so it is not overwritten.
            if (!focusRectDrawn_) PolyLine(clBtnHighlight, {{l, b}, {l, t}});
            PolyLine(edge, {{r, b}, {r, t}});
        }
    }
    if (titleRow && whiteGrid && !rowLines) PolyLine(clBlack, {{l, b - 1}, {r, b - 1}});
    if (rowLines) {
        if (whiteCellBrush_) {
            PolyLine(clBtnHighlight, {{l, t}, {r, t}});
        } else {
            if (!focusRectDrawn_) PolyLine(clBtnHighlight, {{l, t}, {r, t}});
            PolyLine(edge, {{l, b}, {r, b}});
        }
    } else if (col < indicatorOffset_ && row == titleOffset_ && indicatorButton_) {
        PolyLine(clBtnHighlight, {{l, t}, {r, t}});
        PolyLine(clBtnShadow, {{l, t - 1}, {r, t - 1}});
    } else if (titleRow) {
        PolyLine(clBtnHighlight, {{l, t}, {r, t}});
    }
    // Restores the pen colour the caller had.
    canvas->Pen()->SetColor(penColor);
}
