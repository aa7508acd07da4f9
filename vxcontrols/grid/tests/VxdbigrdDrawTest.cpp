// Drawing the grid's cells, recorded: cell texts by alignment and options, titles on several lines, title buttons
// and images, the highlight and the focus frame, multi-selected rows; and an image of a grid with an open editor.
#include <stdexcept>

#include "classes/TypInfo.h"
#include "vcl/ImgList.h"
#include "vxcontrols/tests/GridFixture.h"

namespace {

using Kinds = std::vector<std::string>;

// Each GridDrawing starts with the grid attached. Drawings reach the recorder only between Listen
// and Stop.
class GridDrawing : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Attach();
    }
    void TearDown() override
    {
        // Clears both canvas listeners before the base teardown, so neither canvas keeps pointing
        // at this fixture's recorder once it is gone.
        Stop();
        GridFixture::TearDown();
    }

    // Records what drawing the cell puts on the grid and into the shared drawing bitmap.
    std::vector<TCanvasDrawing> Draw(Integer col, Integer row, TGridDrawState state = {})
    {
        // A cell is composed in the shared drawing bitmap and then copied onto the grid, so both
        // canvases must report to the recorder. Clearing first keeps only this cell's calls.
        Listen();
        recorder.Drawings.clear();
        // Passes the cell's own rectangle, as a paint of that cell would.
        grid->DrawCell(col, row, grid->CellRect(col, row), state);
        Stop();
        return recorder.Drawings;
    }
    void Listen()
    {
        // Both canvases share one recorder, so the order across them is kept. For example,
        // FillRect and DrawText on the bitmap come before the CopyRect onto the grid.
        grid->Canvas()->SetListener(&recorder);
        vxGridBitmaps().DrawBitmap->Canvas()->SetListener(&recorder);
    }
    void Stop()
    {
        grid->Canvas()->SetListener(nullptr);
        vxGridBitmaps().DrawBitmap->Canvas()->SetListener(nullptr);
    }
    // Keeps the recorded order and returns an empty list when nothing of that kind was drawn.
    static std::vector<TCanvasDrawing> OfKind(const std::vector<TCanvasDrawing>& drawings, const std::string& kind)
    {
        std::vector<TCanvasDrawing> found;
        for (const auto& d : drawings)
            if (d.Kind == kind) found.push_back(d);
        return found;
    }
    TCanvasDrawing OnlyText(Integer col, Integer row, TGridDrawState state = {})
    {
        const auto texts = OfKind(Draw(col, row, state), "DrawText");
        // EXPECT rather than ASSERT, so a missing text yields a default drawing and the caller's
        // checks go on failing visibly. With several texts, the first is returned.
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? TCanvasDrawing{} : texts[0];
    }
    // Leaves the grid canvas set to the title font. Later measurements on that canvas use it too.
    Integer TitleTextHeight(const std::string& text)
    {
        grid->Canvas()->Font()->Assign(grid->TitleFont());
        return grid->Canvas()->TextHeight(text);
    }

    // Shared by every Draw and by the tests that Listen around a whole Repaint.
    TCanvasRecorder recorder;
};

// Grid columns: indicator, Id (right-aligned), Name (left-aligned), Amount (right-aligned).
TEST_F(GridDrawing, DataCellTextByAlignmentAndOptions)
{
    // DT_EXPANDTABS and DT_NOPREFIX are always expected; only the wrap and ellipsis flags vary by
    // case.
    const UINT left = DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX, right = DT_RIGHT | DT_EXPANDTABS | DT_NOPREFIX;
    // Word breaking needs both dgWordWrap and a tall row (300 percent). At 100 percent with
    // dgTrailingEllipsis the text ends in an ellipsis. With both options, a tall row chooses
    // DT_WORDBREAK and drops the ellipsis.
    const struct {
        TvxDBGridOptions options;
        Integer rowHeightPercent;
        UINT nameFormat, amountFormat;
    } cases[] = {
        {{dgTitles, dgIndicator, dgWordWrap}, 100, left, right},
        {{dgTitles, dgIndicator, dgWordWrap}, 300, left | DT_WORDBREAK, right | DT_WORDBREAK},
        {{dgTitles, dgIndicator, dgTrailingEllipsis}, 100, left | DT_END_ELLIPSIS, right | DT_END_ELLIPSIS},
        {{dgTitles, dgIndicator, dgWordWrap, dgTrailingEllipsis}, 100, left | DT_END_ELLIPSIS,
         right | DT_END_ELLIPSIS},
        {{dgTitles, dgIndicator, dgWordWrap, dgTrailingEllipsis}, 300, left | DT_WORDBREAK,
         right | DT_WORDBREAK},
        {{dgTitles, dgIndicator}, 100, left, right},
    };
    for (const auto& c : cases) {
        grid->SetOptions(c.options);
        // The row height is set before CellRect is read, because it changes the cell's height.
        grid->SetRowHeightPercent(c.rowHeightPercent);
        // Column 2 is Name and grid row 3 holds the third record, hence "Person 3".
        const TRect cell = grid->CellRect(2, 3);
        const Integer width = cell.right - cell.left, height = cell.bottom - cell.top;
        const std::vector<TCanvasDrawing> drawn = Draw(2, 3);
        // Composed in the drawing bitmap, copied to the cell in one piece.
        ASSERT_EQ(DrawingKinds(drawn), (Kinds{"FillRect", "DrawText", "CopyRect"}));
        EXPECT_EQ(drawn[1].Text, "Person 3");
        EXPECT_EQ(drawn[1].Flags, c.nameFormat) << c.rowHeightPercent;
        // The text rectangle is in drawing-bitmap coordinates: 3 in, 2 down, and one pixel short
        // of the cell's bottom.
        EXPECT_RECT(drawn[1].Rect, Rect(3, 2, width, height - 1));
        EXPECT_EQ(drawn[2].Canvas, grid->Canvas());
        EXPECT_RECT(drawn[2].Rect, cell);
        // The whole bitmap area of the cell's size is copied, from its origin, onto the cell.
        EXPECT_RECT(drawn[2].SourceRect, Rect(0, 0, width, height));

        const TCanvasDrawing amount = OnlyText(3, 3);
        EXPECT_EQ(amount.Text, "7.5");
        EXPECT_EQ(amount.Flags, c.amountFormat);
        const TRect amountCell = grid->CellRect(3, 3);
        // The right-aligned Amount text ends 2 pixels short of its cell's width. A 64-pixel cell
        // gives a right edge of 62.
        EXPECT_RECT(amount.Rect, Rect(3, 2, amountCell.right - amountCell.left - 2, height - 1));
    }
}

TEST_F(GridDrawing, TitlesOnSeveralLines)
{
    // A tilde in the display label becomes a carriage return in the drawn text, even with only one
    // title line (second pass).
    table->FieldByName("Name")->SetDisplayLabel("The~Name");
    for (Integer lines : {2, 1}) {
        grid->SetTitleLines(lines);
        const TCanvasDrawing title = OnlyText(2, 0, {gdFixed});
        EXPECT_EQ(title.Text, "The\rName");
        // The text block is centred vertically. With a 40-pixel row and 16-pixel lines, two lines
        // give 20 - 16 = 4 and one line gives 20 - 8 = 12.
        const Integer top = Integer(grid->RowHeights(0) / 2.0 - TitleTextHeight("The~Name") * lines * 0.5);
        EXPECT_EQ(title.Rect.top, top) << lines;
        EXPECT_EQ(title.Rect.left, 3);
        EXPECT_EQ(title.Flags, UINT(DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS));
        EXPECT_EQ(title.FontStyle, grid->TitleFont()->Style());
    }
    // Two lines fit into the title row, drawn by the system.
    grid->SetTitleLines(2);
    TRect measured = Rect(0, 0, 200, 0);
    // DT_CALCRECT only measures. The canvas still holds the title font from TitleTextHeight, so
    // the carriage return yields two title lines.
    grid->Canvas()->DrawText("The\rName", measured, DT_CALCRECT);
    EXPECT_EQ(measured.bottom, 2 * TitleTextHeight("The"));
    EXPECT_GE(grid->RowHeights(0), measured.bottom);
}

TEST_F(GridDrawing, AmpersandsOfSelectedTitlesMarkAccelerators)
{
    table->FieldByName("Name")->SetDisplayLabel("R&D");
    // Field labels are drawn with DT_NOPREFIX, so their ampersand shows as it is.
    EXPECT_EQ(OnlyText(2, 0, {gdFixed}).Flags & DT_NOPREFIX, UINT(DT_NOPREFIX));
    TStringList lines;
    // Lines are name, width and title, tab-separated. With UseTFields off and LayoutChanged, the
    // columns are rebuilt from them, and their titles draw ampersands as accelerator marks.
    lines.SetText("Id\t4\tNo.\nName\t12\tR&D\n");
    grid->SetSelected(&lines);
    grid->SetUseTFields(false);
    grid->LayoutChanged();
    const TCanvasDrawing title = OnlyText(2, 0, {gdFixed});
    EXPECT_EQ(title.Text, "R&D");
    EXPECT_EQ(title.Flags & DT_NOPREFIX, 0u);
}

TEST_F(GridDrawing, PressedTitleButtonShiftsItsTextAndSinks)
{
    grid->SetOptions(TvxDBGridOptions::FromMask(vxDefaultGridOptions) - TvxDBGridOptions{dgColumnResize});
    grid->SetTitleButtons(true);
    Log clicks;
    grid->OnTitleButtonClick = [&](TObject*, const std::string& name) { clicks.push_back(name); };
    const TRect title = grid->CellRect(2, 0);
    const TCanvasDrawing raised = OnlyText(2, 0, {gdFixed});
    // A raised button has six lines: a grey left edge first, stopping one pixel above the bottom,
    // then highlight and shadow lines.
    const std::vector<TCanvasDrawing> raisedLines = OfKind(Draw(2, 0, {gdFixed}), "Line");
    ASSERT_EQ(raisedLines.size(), 6u);
    EXPECT_EQ(raisedLines[0].PenColor, TColor(RGB(128, 128, 128)));
    EXPECT_RECT(raisedLines[0].Rect, Rect(title.left, title.top, title.left, title.bottom - 1));
    EXPECT_EQ(raisedLines[3].PenColor, clBtnHighlight);
    EXPECT_EQ(raisedLines[5].PenColor, clBtnShadow);

    // y = 5 lies inside the title row, midway across the Name title.
    MousePress(grid, {(title.left + title.right) / 2, 5});
    EXPECT_EQ(grid->PressedTitleCol(), 2);
    const TCanvasDrawing pressed = OnlyText(2, 0, {gdFixed});
    // A pressed title's text moves one pixel right and one down.
    EXPECT_EQ(pressed.Rect.left, raised.Rect.left + 1);
    EXPECT_EQ(pressed.Rect.top, raised.Rect.top + 1);
    const std::vector<TCanvasDrawing> pressedLines = OfKind(Draw(2, 0, {gdFixed}), "Line");
    // Sunk, the button has four lines, led by a black left edge that runs the cell's full height.
    ASSERT_EQ(pressedLines.size(), 4u);
    EXPECT_EQ(pressedLines[0].PenColor, clBlack);
    EXPECT_RECT(pressedLines[0].Rect, Rect(title.left, title.top, title.left, title.bottom));
    // Other titles stay raised.
    EXPECT_EQ(OfKind(Draw(3, 0, {gdFixed}), "Line").size(), 6u);
    // Releasing on the pressed title fires one click with the column's field name and clears the
    // pressed column.
    MouseRelease(grid, {(title.left + title.right) / 2, 5});
    EXPECT_EQ(grid->PressedTitleCol(), -1);
    EXPECT_EQ(clicks, Log{"Name"});

    // A press released on another title clicks nothing.
    MousePress(grid, {(title.left + title.right) / 2, 5});
    const TRect other = grid->CellRect(3, 0);
    // Moving to another title before the release cancels the click.
    MouseMoveTo(grid, {(other.left + other.right) / 2, 5});
    MouseRelease(grid, {(other.left + other.right) / 2, 5});
    EXPECT_EQ(clicks, Log{"Name"});
}

TEST_F(GridDrawing, TitleImagesTakeTheirPlaceFromTheText)
{
    // One 16 by 16 image at index 0, the index the Name column asks for.
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap picture;
    picture.SetSize(16, 16);
    images.Add(&picture, nullptr);
    grid->SetTitleImageList(&images);
    grid->SetTitleButtons(false);
    TvxTitleImageAttributes wanted;
    // Only the Name column gets attributes. The other titles stay as they are.
    grid->OnCalcTitleImage = [&](TObject*, TField* field, TvxTitleImageAttributes& attributes) {
        if (field->FieldName() == "Name") attributes = wanted;
    };
    const TRect cell = grid->CellRect(2, 0);
    const Integer width = cell.right - cell.left;
    // The image is centred vertically. A title from 0 to 40 gives y = 12.
    const Integer y = (cell.top + cell.bottom - 16) / 2;
    const struct {
        TAlignment alignment;
        Integer imageX;
        bool text;
        // width - 19 leaves room for the 16-pixel image and a 3-pixel gap.
        TRect textRect;  // in the drawing bitmap, which is as wide as the narrowed text rectangle
    } cases[] = {
        {taLeftJustify, cell.left + 3, true, Rect(3, 0, width - 19, 0)},
        {taRightJustify, cell.right - 16 - 3, true, Rect(3, 0, width - 19, 0)},
        {taCenter, (cell.left + cell.right - 16) / 2, false, TRect{}},
    };
    for (const auto& c : cases) {
        wanted = {0, c.alignment, 3};
        const std::vector<TCanvasDrawing> drawn = Draw(2, 0, {gdFixed});
        const auto image = OfKind(drawn, "ImageList");
        ASSERT_EQ(image.size(), 1u);
        EXPECT_EQ(image[0].Pos.x, c.imageX);
        EXPECT_EQ(image[0].Pos.y, y);
        const auto texts = OfKind(drawn, "DrawText");
        ASSERT_EQ(texts.size(), c.text ? 1u : 0u) << c.alignment;
        // A centred image takes the title's place, so no text is drawn.
        if (!c.text) continue;
        EXPECT_EQ(texts[0].Rect.left, c.textRect.left);
        EXPECT_EQ(texts[0].Rect.right, c.textRect.right);
        const auto copy = OfKind(drawn, "CopyRect");
        ASSERT_EQ(copy.size(), 1u);
        // With the image on the left, the narrowed text is copied 19 pixels in; on the right it
        // starts at the cell's left.
        EXPECT_EQ(copy[0].Rect.left, c.alignment == taLeftJustify ? cell.left + 19 : cell.left);
    }
    // Detaches the local image list before it goes out of scope.
    grid->SetTitleImageList(nullptr);
}

TEST_F(GridDrawing, HighlightAndFocusFrame)
{
    grid->SetFocus();
    PumpMessages();
    ASSERT_EQ(form->ActiveControl(), grid);
    // The current cell, focused: highlighted; the platform grid frames it after the cell is drawn.
    std::vector<TCanvasDrawing> drawn = Draw(2, 1, {gdSelected, gdFocused});
    EXPECT_EQ(OfKind(drawn, "FillRect")[0].BrushColor, clHighlight);
    EXPECT_EQ(OfKind(drawn, "DrawText")[0].FontColor, clHighlightText);
    EXPECT_TRUE(OfKind(drawn, "DrawFocusRect").empty());
    // Selected but not focused (a row of a row-select grid): the grid frames it itself.
    drawn = Draw(2, 1, {gdSelected});
    ASSERT_EQ(OfKind(drawn, "DrawFocusRect").size(), 1u);
    // The frame drawn by the grid covers the whole cell rectangle.
    EXPECT_RECT(OfKind(drawn, "DrawFocusRect")[0].Rect, grid->CellRect(2, 1));
    // A real paint shows exactly one frame, around the current cell.
    Listen();
    recorder.Drawings.clear();
    grid->Repaint();
    Stop();
    const auto frames = OfKind(recorder.Drawings, "DrawFocusRect");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_RECT(frames[0].Rect, grid->CellRect(grid->Col(), grid->Row()));

    // Without the focus nothing is highlighted, unless dgAlwaysShowSelection.
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(8, 220, 100, 21);
    other->SetFocus();
    PumpMessages();
    drawn = Draw(2, 1, {gdSelected});
    EXPECT_EQ(OfKind(drawn, "FillRect")[0].BrushColor, clWindow);
    EXPECT_TRUE(OfKind(drawn, "DrawFocusRect").empty());
    // dgAlwaysShowSelection brings the highlight back without focus, but still no frame.
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgAlwaysShowSelection});
    drawn = Draw(2, 1, {gdSelected});
    EXPECT_EQ(OfKind(drawn, "FillRect")[0].BrushColor, clHighlight);
    EXPECT_TRUE(OfKind(drawn, "DrawFocusRect").empty());
}

TEST_F(GridDrawing, MultiSelectHighlightsTheSelectedRecords)
{
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgMultiSelect});
    grid->SetFocus();
    PumpMessages();
    // SelectedRows counts data rows from 0, so records 2 and 4 are selected.
    grid->SelectedRows = {1, 3};
    for (Integer dataRow = 0; dataRow < 5; ++dataRow) {
        // Data row 0 is the current record and is drawn focused. In a multi-select grid it still
        // fills with clWindow, because only SelectedRows decides the highlight.
        const TGridDrawState state = dataRow == 0 ? TGridDrawState{gdSelected, gdFocused} : TGridDrawState{};
        const bool selected = dataRow == 1 || dataRow == 3;
        const auto fills = OfKind(Draw(2, dataRow + 1, state), "FillRect");
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills[0].BrushColor, selected ? clHighlight : clWindow) << dataRow;
    }
}

TEST_F(GridDrawing, CellColoursFromTheEventAndTheRowRestoredWhenItRaises)
{
    std::vector<std::string> seen;
    // The handler notes which record it was called for and throws for the Person 4 row.
    grid->OnCalcCellColors = [&](TObject*, TField* field, TGridDrawState, bool, TFont* font, TBrush* brush) {
        seen.push_back(field->DataSet()->FieldByName("Name")->AsString());
        if (field->AsString() == "Person 4") throw std::runtime_error("colours");
        font->SetColor(clRed);
        brush->SetColor(clYellow);
    };
    // Drawing a row moves the data link's active record to it. The saved value shows it is put
    // back.
    const Integer active = grid->DataLink()->ActiveRecord();
    const std::vector<TCanvasDrawing> drawn = Draw(2, 3);
    // One call only, for the drawn row's record.
    EXPECT_EQ(seen, Log{"Person 3"});
    EXPECT_EQ(OfKind(drawn, "FillRect")[0].BrushColor, clYellow);
    EXPECT_EQ(OfKind(drawn, "DrawText")[0].FontColor, clRed);
    // The handler's exception comes out of DrawCell unchanged.
    EXPECT_THROW(grid->DrawCell(2, 4, grid->CellRect(2, 4), {}), std::runtime_error);
    // Even after the throw, the active record is restored and the dataset stays on its first
    // record.
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), active);
    EXPECT_EQ(Current(), "Person 1");
    // The handler captures locals of this test, so it is removed before they go.
    grid->OnCalcCellColors = nullptr;
}

TEST_F(GridDrawing, IndicatorGlyphOfTheCurrentRecord)
{
    const std::vector<TCanvasDrawing> drawn = Draw(0, 1, {gdFixed});
    // Background first, via ExtTextOut, then the glyph ANDed onto it with SRCAND.
    ASSERT_EQ(DrawingKinds(drawn), (Kinds{"ExtTextOut", "Draw"}));
    EXPECT_EQ(drawn[1].CopyMode, TCopyMode(SRCAND));
    const TBitmap* glyph = vxGridBitmaps().Arrow;
    const TRect cell = grid->CellRect(0, 1);
    // The glyph is centred across the cell's right edge plus one pixel. With right 11 and width 9:
    // (11 - 9) / 2 + 1 = 2.
    EXPECT_EQ(drawn[1].Pos.x, (cell.right - glyph->Width()) / 2 + 1);
    EXPECT_EQ(drawn[1].Pos.y, (cell.top + cell.bottom - glyph->Height()) / 2);
    // Rows other than the current one get no glyph.
    EXPECT_EQ(DrawingKinds(Draw(0, 2, {gdFixed})), Kinds{"ExtTextOut"});
    grid->SetIndicatorColor(icYellow);
    const TCanvasDrawing yellow = OfKind(Draw(0, 1, {gdFixed}), "Draw")[0];
    // A coloured indicator copies the glyph with SRCCOPY instead of ANDing it.
    EXPECT_EQ(yellow.CopyMode, TCopyMode(SRCCOPY));
    // On the screen the glyph's black is yellow and its white the cell's colour; other colours stay.
    grid->Repaint();
    const TWindowImage image(grid->Handle());
    const RECT client = ScreenClientRect(grid->Handle());
    // The cell's colour is sampled one pixel inside the indicator cell, away from the glyph.
    const TColor cellColour = image.ScreenPixel(client.left + cell.left + 1, client.top + cell.top + 1);
    // Mismatches are counted rather than asserted per pixel, so one failure reports the total.
    Integer wrong = 0;
    for (Integer y = 0; y < glyph->Height(); ++y) {
        for (Integer x = 0; x < glyph->Width(); ++x) {
            const TColor source = vxGridBitmaps().Arrow->Canvas()->Pixels(x, y);
            const TColor shown = image.ScreenPixel(client.left + yellow.Pos.x + x, client.top + yellow.Pos.y + y);
            const TColor expected = source == clBlack ? TColor(0x00FFFF) : source == clWhite ? cellColour : source;
            if (shown != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << glyph->Width() * glyph->Height() << " pixels";
}

TEST_F(GridDrawing, ImageWithAnOpenEditor)
{
    grid->SetTitleButtons(true);
    table->FieldByName("Amount")->SetDisplayLabel("Amount~owed");
    grid->SetTitleLines(2);
    grid->SetFocus();
    PumpMessages();
    // Down goes to the second record, Right to the Name column, and F2 opens the editor.
    TypeKey(VK_DOWN);
    TypeKey(VK_RIGHT);
    TypeKey(VK_F2);
    ASSERT_TRUE(grid->EditorMode());
    TypeText(" B");
    PumpMessages();
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), "vxdbigrd-editing.png"));
    // The editor stands inside the second person's name cell, with the typed text on the window's colour.
    TInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_TRUE(IsWindowVisible(editor->Handle()));
    const std::string text = editor->Text();
    // Only the end of the text is checked, since the editor's handling of the existing text is not
    // what this checks.
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, " B") == 0) << text;
    const TRect cell = grid->CellRect(2, 2);
    RECT shown;
    GetWindowRect(editor->Handle(), &shown);
    // Converts the editor's screen rectangle, as two points, into grid client coordinates for
    // comparing with CellRect.
    MapWindowPoints(nullptr, grid->Handle(), reinterpret_cast<POINT*>(&shown), 2);
    EXPECT_GE(shown.left, cell.left);
    EXPECT_LE(shown.right, cell.right);
    EXPECT_GE(shown.top, cell.top);
    EXPECT_LE(shown.bottom, cell.bottom);
    HDC editorDC = GetDC(editor->Handle());
    // A point 3 pixels from the editor's right edge, past the text, should show the window colour.
    EXPECT_EQ(GetPixel(editorDC, (shown.right - shown.left) - 3, (shown.bottom - shown.top) / 2), ColorToRGB(clWindow));
    ReleaseDC(editor->Handle(), editorDC);
    // The title row is two lines high and shows the buttons' face.
    EXPECT_GE(grid->RowHeights(0), 2 * TitleTextHeight("Amount"));
    const TRect title = grid->CellRect(1, 0);
    HDC gridDC = GetDC(grid->Handle());
    // Near the top-right corner of the Id title, clear of its text, the button face shows.
    EXPECT_EQ(GetPixel(gridDC, title.right - 4, title.top + 3), ColorToRGB(clBtnFace));
    ReleaseDC(grid->Handle(), gridDC);
    // The first Escape drops the typed text, the second leaves the edit.
    TypeKey(VK_ESCAPE);
    TypeKey(VK_ESCAPE);
}

}  // namespace

namespace {

TEST_F(GridDrawing, FooterCellsWithTheirTexts)
{
    // Footer values are set per column. Name gets none and reaches the event with an empty text.
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgShowFooter});
    grid->ColumnByName("Amount")->SetFooterValue("525");
    grid->ColumnByName("Id")->SetFooterValue("20");
    std::vector<std::string> asked;
    grid->OnDrawFooterCell = [&](TObject*, TCanvas*, TRect, TField* field, const std::string& text, bool& dflt) {
        asked.push_back(field->FieldName() + "=" + text);
        // Clearing dflt for Id means only Amount's "525" is looked for among the default drawings.
        if (field->FieldName() == "Id") dflt = false;
    };
    Listen();
    recorder.Drawings.clear();
    grid->Repaint();
    Stop();
    // The event is asked once per data column, left to right.
    EXPECT_EQ(asked, (Log{"Id=20", "Name=", "Amount=525"}));
    std::vector<TCanvasDrawing> texts;
    for (const auto& d : OfKind(recorder.Drawings, "DrawText"))
        if (d.Canvas == vxGridBitmaps().DrawBitmap->Canvas() && d.Text == "525") texts.push_back(d);
    ASSERT_EQ(texts.size(), 1u);
    TRect strip;
    grid->GetFooterRect(strip);
    const TRect amount = grid->CellRect(3, grid->RowCount() - 1);
    EXPECT_EQ(texts[0].Flags, UINT(DT_RIGHT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK));
    // The text starts 4 pixels right of the Amount cell's left edge (minus 1, plus 5) and is 9
    // pixels narrower than the column.
    EXPECT_EQ(texts[0].Rect.left, amount.left - 1 + 5);
    EXPECT_EQ(texts[0].Rect.right, texts[0].Rect.left + grid->ColWidths(3) - 9);
    EXPECT_EQ(texts[0].FontColor, grid->Font()->Color());
    // The footer goes to the grid in one piece, under the rows.
    bool copied = false;
    for (const auto& d : OfKind(recorder.Drawings, "CopyRect"))
        copied = copied || (d.Canvas == grid->Canvas() && d.Rect.top == strip.top - 1 && d.Rect.bottom == strip.bottom + 1);
    EXPECT_TRUE(copied);
    EXPECT_LE(grid->CellRect(1, grid->RowCount() - 1).bottom, strip.top);
    // Removed, and repainted so the saved image shows the default footer.
    grid->OnDrawFooterCell = nullptr;
    grid->Repaint();
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), "vxdbigrd-footer.png"));
}

TEST_F(GridDrawing, TheEditorTakesTheGridsImeSettings)
{
    grid->SetImeMode(imClose);
    grid->SetImeName("Latin");
    grid->SetFocus();
    TypeKey(VK_F2);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    // The editor opened by F2 takes the grid's IME mode and name.
    EXPECT_EQ(grid->InplaceEditor()->ImeMode(), imClose);
    EXPECT_EQ(grid->InplaceEditor()->ImeName(), "Latin");
    // These properties must be published, so GetPropInfo finds them by name.
    for (const char* name : {"Ctl3D", "ParentCtl3D", "ImeMode", "ImeName", "Anchors", "Constraints"})
        EXPECT_NE(GetPropInfo(grid, name), nullptr) << name;
    TypeKey(VK_ESCAPE);
}

}  // namespace

namespace {

// The 3-D lines that cells showing a control get after their drawing.
TEST_F(GridDrawing, CellLinesGoWithAWhiteCell)
{
    // The white-cell case below relies on the grid's own colour being white.
    ASSERT_EQ(ColorToRGB(grid->Color()), TColor(0xFFFFFF));
    TColor cellColour = clYellow;
    // The brush colour comes from cellColour, captured by reference, so each case can change it
    // between draws.
    grid->OnCalcCellColors = [&](TObject*, TField*, TGridDrawState, bool, TFont*, TBrush* brush) {
        brush->SetColor(cellColour);
    };
    auto lines = [&](Integer col, Integer row, TGridDrawState state) {
        Listen();
        recorder.Drawings.clear();
        const TRect cell = grid->CellRect(col, row);
        grid->DrawCell(col, row, cell, state);
        grid->DrawCellLines(cell, col, state, row);
        // Called twice on purpose. The counts below show the second call adds no lines.
        grid->DrawCellLines(cell, col, state, row);  // once per cell
        Stop();
        return OfKind(recorder.Drawings, "Line");
    };
    const TRect cell = grid->CellRect(2, 3);
    std::vector<TCanvasDrawing> drawn = lines(2, 3, {});
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].PenColor, clBtnHighlight);
    // The first line is the highlight along the left edge, drawn from bottom to top.
    EXPECT_RECT(drawn[0].Rect, Rect(cell.left, cell.bottom, cell.left, cell.top));
    EXPECT_EQ(drawn[1].PenColor, clBtnShadow);
    EXPECT_RECT(drawn[3].Rect, Rect(cell.left, cell.bottom, cell.right, cell.bottom));
    cellColour = clWhite;
    // A cell whose colour equals the white grid gets no 3-D lines.
    EXPECT_TRUE(lines(2, 3, {}).empty());
    // A flat grid draws them only in the titles and the indicator column.
    cellColour = clYellow;
    grid->SetCtl3D(false);
    EXPECT_TRUE(lines(2, 3, {}).empty());
    // With Ctl3D off, data cells lose their lines but the indicator cell keeps its four.
    EXPECT_EQ(lines(0, 3, {gdFixed}).size(), 4u);
    // Title buttons are lines of their own.
    grid->SetTitleButtons(true);
    // Title buttons draw their own six lines instead of the plain four.
    EXPECT_EQ(lines(2, 0, {gdFixed}).size(), 6u);
    grid->OnCalcCellColors = nullptr;
}

}  // namespace
