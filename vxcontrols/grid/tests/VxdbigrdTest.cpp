// The grid core on real windows: the data link's field map and pending cell edits, the layout from the fields and
// from Selected lines and what triggers it, the rows, the scroll bar and the notifications following the dataset.
#include <functional>

#include "db/NumericFields.h"
#include "rtl/Exceptions.h"
#include "vcl/StdCtrls.h"
#include "vxcontrols/tests/GridFixture.h"

namespace {

// ---- the data link

TEST_F(GridFixture, FieldMapGrowsByDoublingAndAnswersNothingOutsideIt)
{
    Attach();
    TvxGridDataLink* link = grid->DataLink();
    link->ClearMapping();
    EXPECT_EQ(link->FieldMapSize(), 0);
    const std::vector<std::string> names{"Id", "Name", "Amount"};
    std::vector<Integer> sizes;
    // Seventeen additions cycle through the three names, so mapping i holds names[i % 3];
    // recording the size after each call shows where the storage grew.
    for (int i = 0; i < 17; ++i) {
        EXPECT_TRUE(link->AddMapping(names[i % 3]));
        sizes.push_back(link->FieldMapSize());
    }
    // sizes is indexed by call count minus one: the eighth mapping still fits in 8 slots, the
    // ninth doubles the map to 16 and the seventeenth doubles it again to 32.
    EXPECT_EQ(sizes[7], 8);
    EXPECT_EQ(sizes[8], 16);
    EXPECT_EQ(sizes[16], 32);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(link->GetMappedField(i)->FieldName(), names[i % 3]);
    // Index 17 is one past the last mapping and -1 is below the first; both give nullptr rather
    // than a field.
    EXPECT_EQ(link->GetMappedField(17), nullptr);
    EXPECT_EQ(link->GetMappedField(-1), nullptr);
    // A name with no field in the dataset is refused with false, and the count stays at the 17
    // added above.
    EXPECT_FALSE(link->AddMapping("Nobody"));
    EXPECT_EQ(link->FieldCount(), 17);
}

TEST_F(GridFixture, MappingNumber16381IsRefusedAndTheLayoutRecovers)
{
    Attach();
    TvxGridDataLink* link = grid->DataLink();
    link->ClearMapping();
    // Fills the map to exactly MaxMapSize entries; repeating the same field is accepted, as the
    // previous case showed with duplicates.
    for (int i = 0; i < TvxGridDataLink::MaxMapSize; ++i) link->AddMapping("Id");
    EXPECT_EQ(link->FieldMapSize(), 16380);
    // One more mapping must throw EInvalidGridOperation; ADD_FAILURE records a failure if the call
    // returns normally instead.
    try {
        link->AddMapping("Id");
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.Message(), "Grid requested to display more than 256 columns");
    }
    // The refused mapping leaves the count where it was.
    EXPECT_EQ(link->FieldCount(), 16380);

    // Out of a layout: the exception reaches the caller, and the next layout runs again.
    grid->SetUseTFields(false);
    // With UseTFields off the columns come from Selected lines, so MaxMapSize + 1 lines make the
    // layout ask for one mapping too many.
    for (int i = 0; i <= TvxGridDataLink::MaxMapSize; ++i) grid->Selected()->Add("Id\t4\tNo.");
    EXPECT_THROW(grid->LayoutChanged(), EInvalidGridOperation);
    // After the failed layout, one line is enough for the next layout to succeed: ColCount 2 is
    // the non-data column 0 plus the single data column.
    grid->Selected()->Clear();
    grid->Selected()->Add("Name\t10\tWho");
    grid->LayoutChanged();
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->GetFields(0)->FieldName(), "Name");
}

TEST_F(GridFixture, TextTheFieldRefusesStaysPendingUntilCorrected)
{
    Attach();
    // The selected field must be the integer field Id so that the typed text is written to it.
    ASSERT_EQ(grid->GetSelectedField()->FieldName(), "Id");
    table->Edit();
    grid->TypeIntoCell("one");
    // UpdateData tries to write the editor's text to the field and throws, because "one" is not an
    // integer.
    EXPECT_THROW(grid->UpdateData(), Exception);
    // After the failed write the edit stays pending and the InUpdateData flag is cleared again, so
    // a later UpdateData can retry.
    EXPECT_TRUE(grid->DataLink()->IsModified());
    EXPECT_FALSE(grid->DataLink()->InUpdateData());

    bool pendingWhileWritten = false;
    // The handler samples IsModified during the field's own change notice; it must still be true
    // there, so the pending flag drops only after the write returns.
    grid->OnFieldChanged = [&](TObject*, TField*) { pendingWhileWritten = grid->DataLink()->IsModified(); };
    grid->TypeIntoCell("42");
    grid->UpdateData();
    EXPECT_TRUE(pendingWhileWritten);  // the field's own change notice does not reset the editor
    EXPECT_FALSE(grid->DataLink()->IsModified());
    // The corrected text reached the field as the integer 42.
    EXPECT_EQ(table->FieldByName("Id")->AsInteger(), 42);
}

TEST_F(GridFixture, EscapeDropsTheTypedTextFirstThenAsksBeforeTheRecord)
{
    Attach();
    TvxGridDataLink* link = grid->DataLink();
    table->Edit();
    table->FieldByName("Name")->SetAsString("Changed");
    grid->TypeIntoCell("typed");
    // The first Reset discards only the typed cell text; the record stays in dsEdit and no dialog
    // appears, although Name was changed in the record.
    link->Reset();
    EXPECT_FALSE(link->IsModified());
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_TRUE(dialogs.Shown.empty());

    // With no typed text left, the next Reset asks for confirmation; answering mrNo keeps the
    // record in edit.
    dialogs.AnswerNextBox(mrNo);
    link->Reset();
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Discard changes to this record?");
    EXPECT_EQ(dialogs.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(table->State(), dsEdit);
    // Answering mrYes cancels the record, which returns to browse on the first record.
    dialogs.AnswerNextBox(mrYes);
    link->Reset();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Current(), "Person 1");

    table->Append();
    link->Reset();  // an untouched new record goes without a question
    // The two dialogs are those answered mrNo and mrYes above; the count does not grow, and 20
    // records show the appended record was not kept.
    EXPECT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 20);
}

// ---- layout

Integer TextWidth(TTestGrid* grid, TFont* font, const std::string& text)
{
    // The given font is copied to the grid's canvas before measuring, so the width matches the
    // font the grid draws with; the canvas keeps that font afterwards.
    grid->Canvas()->Font()->Assign(font);
    return grid->Canvas()->TextWidth(text);
}

TEST_F(GridFixture, ColumnsComeFromTheVisibleFields)
{
    // Set before Attach so the first layout already uses DisplayWidth 3 and the two-line label,
    // whose lines are split at "~".
    table->FieldByName("Id")->SetDisplayWidth(3);
    table->FieldByName("Amount")->SetDisplayLabel("Amount owed~in dollars");
    Attach();
    // Added after the activation, the line gives width and read-only flag without hiding the other fields.
    grid->Selected()->Add("Name\t12\tWho\tT");
    grid->LayoutChanged();
    // Expected widths are rebuilt from canvas metrics: a data column is DisplayWidth times the
    // width of "0" plus 4, or its title width plus 4 if wider; Id with a "0" of 7 pixels gives 25
    // unless "Id" measures more than 21.
    const Integer zero = TextWidth(grid, grid->Font(), "0");
    auto title = [&](const std::string& text) { return TextWidth(grid, grid->TitleFont(), text) + 4; };
    ASSERT_EQ(grid->ColCount(), 4);
    // Column 0 is the fixed 11-pixel column with no field; data columns start at grid column 1.
    EXPECT_EQ(grid->ColWidths(0), 11);
    EXPECT_EQ(grid->ColWidths(1), std::max(3 * zero + 4, title("Id")));
    EXPECT_EQ(grid->ColWidths(2), std::max(12 * zero + 4, title("Name")));
    const Integer amountData = table->FieldByName("Amount")->DisplayWidth() * zero + 4;
    EXPECT_EQ(grid->ColWidths(3), std::max(amountData, title("Amount owed")));  // the wider line of the title
    EXPECT_TRUE(grid->TabStops(1));
    EXPECT_FALSE(grid->TabStops(2));  // read-only by its Selected line
    // ColumnCount counts only data columns, so Columns indices are one below grid columns:
    // Columns(2) is Amount, shown in grid column 3.
    ASSERT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(grid->Columns(2)->FieldName(), "Amount");
    EXPECT_TRUE(grid->Columns(1)->IsReadOnly());

    // Hiding a field relayouts at once, without a LayoutChanged call: Name's column goes and
    // Amount moves to data index 1.
    table->FieldByName("Name")->SetVisible(false);
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->GetFields(1)->FieldName(), "Amount");
    table->FieldByName("Id")->SetVisible(false);
    table->FieldByName("Amount")->SetVisible(false);
    // With no visible field the grid keeps one empty data column, has no selected field, and
    // column lookups fall back to DefaultColumn.
    EXPECT_EQ(grid->GetFieldCount(), 0);
    EXPECT_EQ(grid->ColCount(), 2);  // still one data column
    EXPECT_EQ(grid->GetSelectedField(), nullptr);
    EXPECT_EQ(grid->ColumnByIndex(0), grid->DefaultColumn());
}

TEST_F(GridFixture, CalculatedFieldsAreTabStopsOnlyWithEditCalculated)
{
    // The fixture's table is built with a stored Qty field and a calculated Twice field.
    UseTable([](TGridTable* calculating) {
        calculating->FieldDefs()->Add("Qty", ftInteger);
        auto* qty = CreateObject<TIntegerField>(calculating);
        qty->SetFieldName("Qty");
        qty->SetDataSet(calculating);
        auto* twice = CreateObject<TIntegerField>(calculating);
        twice->SetFieldName("Twice");
        twice->SetFieldKind(fkCalculated);
        twice->SetDataSet(calculating);
    });
    Attach();
    // Qty in column 1 is a tab stop; the calculated Twice in column 2 becomes one only after
    // EditCalculated is set and the layout is rebuilt.
    EXPECT_TRUE(grid->TabStops(1));
    EXPECT_FALSE(grid->TabStops(2));
    grid->SetEditCalculated(true);
    grid->LayoutChanged();
    EXPECT_TRUE(grid->TabStops(2));
}

TEST_F(GridFixture, ControlTypeLinesComeFromTheDatasetOrFromTheGrid)
{
    // The "?" starting values show whether the out parameters were written at all.
    std::string unchecked = "?", checked = "?", kind, parameters;
    EXPECT_EQ(grid->GetControlTypeList()->Count(), 0);  // no data source to ask
    // Control-type lines read "field;kind;parameters". Three lines name the Name field, one in
    // lower case; the values found below are Y and N, those of the last of them.
    table->ControlType()->Add("Name;CheckBox;Yes");
    table->ControlType()->Add("name;CheckBox;y;n");
    table->ControlType()->Add("Name;CheckBox;Y;N");
    table->ControlType()->Add("Id;Bitmap;fit;copy");
    table->ControlType()->Add("Id;ImageIndex;2");
    Attach();
    EXPECT_EQ(grid->GetControlTypeList(), table->ControlType());
    // GetCheckBoxValues takes a grid column and row: column 2 is Name, row 1 the first data row.
    EXPECT_TRUE(grid->GetCheckBoxValues(2, 1, unchecked, checked));
    EXPECT_EQ(checked, "Y");
    EXPECT_EQ(unchecked, "N");
    EXPECT_FALSE(grid->GetCheckBoxValues(2, 0, unchecked, checked));  // the title row
    // Column 1 is Id, whose lines are Bitmap and ImageIndex rather than CheckBox.
    EXPECT_FALSE(grid->GetCheckBoxValues(1, 1, unchecked, checked));
    EXPECT_FALSE(grid->IsMultiSelectCheckBoxColumn(2));  // not the "selected" field
    // GetControlInfo returns the kind and the rest of the line after it, as "1;0" below shows.
    grid->GetControlInfo("Id", kind, parameters);
    EXPECT_EQ(kind, "ImageIndex");  // the last line of the field
    EXPECT_EQ(parameters, "2");
    grid->GetControlInfo("Amount", kind, parameters);
    // A field with no line leaves both outputs empty.
    EXPECT_EQ(kind + parameters, "");

    // With ControlInfoInDataset off the grid's own list replaces the dataset's, so Name's lines no
    // longer count and only Amount is a checkbox.
    grid->SetControlInfoInDataset(false);
    grid->ControlType()->Add("Amount;CheckBox;1;0");
    EXPECT_EQ(grid->GetControlTypeList(), grid->ControlType());
    EXPECT_FALSE(grid->GetCheckBoxValues(2, 1, unchecked, checked));
    EXPECT_TRUE(grid->GetCheckBoxValues(3, 1, unchecked, checked));
    // Checked "1" followed by unchecked "0" gives "10".
    EXPECT_EQ(checked + unchecked, "10");
    grid->GetControlInfo("Amount", kind, parameters);
    EXPECT_EQ(kind, "CheckBox");
    EXPECT_EQ(parameters, "1;0");

    // Only grid columns 1 to 3 hold data: 0 is the fixed column and 4 is past the three fields.
    EXPECT_TRUE(grid->IsDataCell(3, 1));
    EXPECT_FALSE(grid->IsDataCell(0, 1));
    EXPECT_FALSE(grid->IsDataCell(4, 1));
    // GetColField takes a data-column index, not a grid column: 2 is Amount and 3 is past the end.
    EXPECT_EQ(grid->GetColField(2)->FieldName(), "Amount");
    EXPECT_EQ(grid->GetColField(3), nullptr);
    EXPECT_FALSE(grid->IsMemoCell(9, 1));
    // Without a data source no field is found, even at index 0.
    grid->SetDataSource(nullptr);
    EXPECT_EQ(grid->GetColField(0), nullptr);
}

TEST_F(GridFixture, MemoCellsAndTheMultiSelectColumn)
{
    UseTable([](TGridTable* notes) {
        notes->FieldDefs()->Add("Selected", ftString, 1);
        notes->FieldDefs()->Add("Notes", ftMemo);
    });
    // AppendRecord values follow the field order: Selected, then Notes.
    table->AppendRecord({Variant("T"), Variant("A long note")});
    table->ControlType()->Add("Selected;CheckBox;T;F");
    Attach();
    // Column 1 holds the field named Selected with a CheckBox line, which marks the multi-select
    // column; column 2 is the memo.
    EXPECT_TRUE(grid->IsMultiSelectCheckBoxColumn(1));
    EXPECT_FALSE(grid->IsMultiSelectCheckBoxColumn(2));
    // Only data rows of a memo field are memo cells: the title row and the checkbox column are
    // not.
    EXPECT_TRUE(grid->IsMemoCell(2, 1));
    EXPECT_FALSE(grid->IsMemoCell(2, 0));
    EXPECT_FALSE(grid->IsMemoCell(1, 1));
}

TEST_F(GridFixture, SelectedLinesGiveOrderWidthsAndTitles)
{
    grid->SetUseTFields(false);
    // Each line reads field, width in characters and title, separated by tabs, with an optional
    // fourth "T" for read-only; the order of lines gives the order of columns.
    grid->Selected()->Add("Amount\t5\tSum");
    grid->Selected()->Add("Nobody\t4\tGhost");
    grid->Selected()->Add("Name\t20\tWho~Person's name\tT");
    grid->Selected()->Add("Id\t2");
    // The dataset is closed while attaching, so no line can yet be checked against the fields.
    table->Close();
    Attach();
    EXPECT_EQ(grid->ColCount(), 5);  // a closed dataset keeps every line as a column
    EXPECT_EQ(grid->Selected()->Count(), 4);

    // Opening drops the line for the unknown Nobody and lays out the other three in line order.
    table->Open();
    ASSERT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->Selected()->Count(), 3);  // the unknown field's line is gone
    EXPECT_EQ(grid->GetFields(0)->FieldName(), "Amount");
    EXPECT_EQ(grid->GetFields(1)->FieldName(), "Name");
    EXPECT_EQ(grid->GetFields(2)->FieldName(), "Id");
    const Integer zero = TextWidth(grid, grid->Font(), "0");
    auto title = [&](const std::string& text) { return TextWidth(grid, grid->TitleFont(), text) + 4; };
    // Widths use each line's character width and title; for Name the wider title line "Person's
    // name" counts.
    EXPECT_EQ(grid->ColWidths(1), std::max(5 * zero + 4, title("Sum")));
    EXPECT_EQ(grid->ColWidths(2), std::max(20 * zero + 4, title("Person's name")));
    EXPECT_EQ(grid->ColWidths(3), std::max(2 * zero + 4, title("Id")));  // sized for the field's label
    EXPECT_TRUE(grid->TabStops(1));
    EXPECT_FALSE(grid->TabStops(2));

    grid->Selected()->Delete(0);
    // A non-numeric width makes the layout throw EConvertError; once that line is removed the next
    // layout runs with Name and Id only, giving ColCount 3.
    grid->Selected()->Insert(0, "Amount\tfive\tSum");
    EXPECT_THROW(grid->LayoutChanged(), EConvertError);
    grid->Selected()->Delete(0);
    grid->LayoutChanged();
    EXPECT_EQ(grid->ColCount(), 3);
}

TEST_F(GridFixture, LayoutFollowsItsTriggers)
{
    Attach();
    // Each case names a change, performs it and says whether it must cause at least one layout,
    // counted by Layouts.
    struct TCase {
        const char* what;
        std::function<void()> change;
        bool relayout;
    };
    const std::vector<TCase> cases{
        {"an option outside the layout mask", [&] { grid->SetOptions(grid->Options() - TvxDBGridOptions{dgConfirmDelete}); }, false},
        {"row lines", [&] { grid->SetOptions(grid->Options() - TvxDBGridOptions{dgRowLines}); }, true},
        {"title lines 0", [&] { grid->SetTitleLines(0); }, false},
        {"title lines 2", [&] { grid->SetTitleLines(2); }, true},
        {"the same title lines", [&] { grid->SetTitleLines(2); }, false},
        {"row height 0 percent", [&] { grid->SetRowHeightPercent(0); }, false},
        {"row height 150 percent", [&] { grid->SetRowHeightPercent(150); }, true},
        {"the same title alignment", [&] { grid->SetTitleAlignment(taLeftJustify); }, false},
        {"title alignment", [&] { grid->SetTitleAlignment(taCenter); }, true},
        {"indicator colour", [&] { grid->SetIndicatorColor(icYellow); }, true},
        {"negative footer height", [&] { grid->SetFooterHeight(-5); }, false},
        {"footer colour", [&] { grid->SetFooterColor(clRed); }, true},
        {"font", [&] { grid->Font()->SetSize(11); }, true},
        {"title font", [&] { grid->TitleFont()->SetStyle(TFontStyles{fsBold}); }, true},
        {"the data link's layout notice", [&] { table->FieldByName("Id")->SetDisplayWidth(7); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is reset before every change so each case is judged alone.
        grid->Layouts = 0;
        c.change();
        EXPECT_EQ(grid->Layouts > 0, c.relayout);
    }
    // The percent holds 150, and the footer height reads 0 after the negative request.
    EXPECT_EQ(grid->RowHeightPercent(), 150);
    EXPECT_EQ(grid->FooterHeight(), 0);
}

TEST_F(GridFixture, RowHeightsComeFromTheFonts)
{
    Attach();
    // Measured with the grid's data font. With a text height of 13, data rows are 16 and the title
    // row 17; at 200 percent data rows are 32, while two title lines give 30, untouched by the
    // percent.
    grid->Canvas()->Font()->Assign(grid->Font());
    const Integer text = grid->Canvas()->TextHeight("W");
    EXPECT_EQ(grid->DefaultRowHeight(), text + 3);
    EXPECT_EQ(grid->RowHeights(0), text + 4);
    grid->SetRowHeightPercent(200);
    EXPECT_EQ(grid->DefaultRowHeight(), (text + 3) * 2);
    grid->SetTitleLines(2);
    EXPECT_EQ(grid->RowHeights(0), text * 2 + 4);
    // Removing dgRowLines takes one pixel off the data-row base before scaling, (13 + 2) * 2 = 30,
    // and adds one to the title row, 31.
    grid->SetOptions(grid->Options() - TvxDBGridOptions{dgRowLines});
    EXPECT_EQ(grid->DefaultRowHeight(), (text + 2) * 2);
    EXPECT_EQ(grid->RowHeights(0), text * 2 + 5);
}

TEST_F(GridFixture, TitleFontFollowsTheParentFontUntilSetItself)
{
    // While neither font is set on the grid, ParentFont holds and both fonts follow the form's
    // size.
    form->Font()->SetSize(12);
    EXPECT_EQ(grid->Font()->Size(), 12);
    EXPECT_EQ(grid->TitleFont()->Size(), 12);
    EXPECT_TRUE(grid->ParentFont());

    // Changing only the title font's style clears ParentFont; from then on the form's size reaches
    // neither font, and both keep 12.
    grid->TitleFont()->SetStyle(TFontStyles{fsBold});
    EXPECT_FALSE(grid->ParentFont());
    form->Font()->SetSize(9);
    EXPECT_EQ(grid->Font()->Size(), 12);
    EXPECT_EQ(grid->TitleFont()->Size(), 12);
    EXPECT_TRUE(grid->TitleFont()->Style().Contains(fsBold));
}

TEST_F(GridFixture, TheCellEditorWrapsWordsWhileTheGridSaysSo)
{
    Attach();
    grid->SetFocus();
    // F2 opens the in-place editor, which must be a TvxInplaceEdit.
    TypeKey(VK_F2);
    auto* editor = dynamic_cast<TvxInplaceEdit*>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->WordWrap());
    auto style = [&] { return GetWindowLongA(editor->Handle(), GWL_STYLE); };
    // With dgWordWrap the edit window has ES_MULTILINE and ES_AUTOVSCROLL but not ES_AUTOHSCROLL;
    // removing the option swaps the scroll style on the same editor object.
    EXPECT_EQ(style() & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL), ES_MULTILINE | ES_AUTOVSCROLL);

    grid->SetOptions(grid->Options() - TvxDBGridOptions{dgWordWrap});
    EXPECT_FALSE(editor->WordWrap());
    EXPECT_EQ(style() & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL), ES_MULTILINE | ES_AUTOHSCROLL);
}

// ---- rows, scroll bar and notifications

TEST_F(GridFixture, RowsAreTheBufferedRecordsAndTheScrollBarShowsThePosition)
{
    Attach();
    // The table holds 20 records and the window shows fewer, so the buffer holds as many records
    // as visible rows and RowCount adds the title row.
    const Integer visible = grid->VisibleRowCount();
    ASSERT_LT(visible, 20);
    EXPECT_EQ(grid->DataLink()->BufferCount(), visible);
    EXPECT_EQ(grid->RowCount(), visible + 1);
    EXPECT_EQ(grid->Row(), 1);
    // Sequenced, the bar runs 0 to 200 and the position scales the record number: the fourth of 20
    // records gives 3 * 200 / 19 = 31.
    EXPECT_EQ(ScrollMax(), 200);
    EXPECT_EQ(ScrollPos(), 0);

    table->MoveBy(3);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(ScrollPos(), 3 * 200 / 19);
    // At the last record the grid row is the bottom visible one, the buffer ends at Person 20, the
    // top row holds Person 21 - visible, and the thumb is at 200.
    table->Last();
    EXPECT_EQ(grid->Row(), visible);
    EXPECT_EQ(grid->CellText(1, visible - 1), "Person 20");
    EXPECT_EQ(grid->CellText(1, 0), "Person " + std::to_string(21 - visible));
    EXPECT_EQ(ScrollPos(), 200);

    // Unsequenced, the bar has five positions 0 to 4: Prior from the last record is neither first
    // nor last and sits at the middle, 2; First gives 0, Last gives 4.
    table->Sequenced = false;
    table->Prior();
    EXPECT_EQ(ScrollMax(), 4);
    EXPECT_EQ(ScrollPos(), 2);
    table->First();
    EXPECT_EQ(ScrollPos(), 0);
    table->Last();
    EXPECT_EQ(ScrollPos(), 4);

    // Turned off, the bar leaves the screen and stays away as the dataset moves.
    grid->SetShowVertScrollBar(false);
    // Update lets the hidden bar take effect; after moving to First the range stays 0 and the
    // window has no WS_VSCROLL.
    grid->Update();
    table->First();
    grid->Update();
    EXPECT_EQ(ScrollMax(), 0);
    EXPECT_EQ(GetWindowLongA(grid->Handle(), GWL_STYLE) & WS_VSCROLL, 0);

    // Each row takes DefaultRowHeight plus one line pixel, so three such steps remove three
    // visible rows and three buffered records.
    grid->SetHeight(grid->Height() - 3 * (grid->DefaultRowHeight() + 1));  // three rows and their lines
    EXPECT_EQ(grid->VisibleRowCount(), visible - 3);
    EXPECT_EQ(grid->DataLink()->BufferCount(), visible - 3);
    EXPECT_EQ(grid->RowCount(), visible - 2);
}

TEST_F(GridFixture, AOneRecordDatasetIsAtTheTopOrTheBottom)
{
    // The filter leaves a single record.
    table->SetFilter("Id = 5");
    table->SetFiltered(true);
    Attach();
    EXPECT_EQ(grid->RowCount(), 2);
    table->Last();
    EXPECT_EQ(ScrollPos(), 200);
    // Locate on that same record clears Bof and Eof, and the thumb then goes to 0 rather than to
    // the end.
    table->Locate("Id", Variant(5), {});  // neither at the beginning nor at the end
    EXPECT_FALSE(table->Bof() || table->Eof());
    EXPECT_EQ(ScrollPos(), 0);
}

TEST_F(GridFixture, RowAndCellNotificationsComeOncePerRecordInOrder)
{
    // A fixed height keeps the visible count small enough for the moves below.
    grid->SetHeight(120);
    table->Close();
    grid->SetDataSource(source);
    // TakeLog returns and clears the notifications so far; this first call discards those from
    // attaching.
    grid->TakeLog();
    table->Open();
    EXPECT_EQ(grid->TakeLog(), (Log{"ColEnter", "Cell", "Footer", "Row Person 1", "Cell"}));

    table->Next();
    EXPECT_EQ(grid->TakeLog(), (Log{"Row Person 2", "Cell"}));
    // A Refresh without a move fires nothing.
    table->Refresh();
    EXPECT_TRUE(grid->TakeLog().empty());

    const Integer visible = grid->VisibleRowCount();
    table->MoveBy(visible - 2);  // to the last visible row: no scrolling
    EXPECT_EQ(grid->TakeLog(), (Log{"Row Person " + std::to_string(visible), "Cell"}));
    table->Next();
    // One step past the last visible row scrolls the window, so TopRow comes before the row
    // notice.
    EXPECT_EQ(grid->TakeLog(), (Log{"TopRow", "Row Person " + std::to_string(visible + 1), "Cell"}));

    ASSERT_LT(visible, 9);
    // From Person visible + 1 the move reaches Person 20; no notice fires until the following
    // Refresh reports the row and the cell.
    table->MoveBy(19 - visible);  // farther than the grid shows: repainted, nothing fired yet
    EXPECT_TRUE(grid->TakeLog().empty());
    table->Refresh();
    EXPECT_EQ(grid->TakeLog(), (Log{"Row Person 20", "Cell"}));
}

TEST_F(GridFixture, FooterIsRecomputedAfterEditsMovesOfTheMasterAndLostRecords)
{
    // The master holds Codes 1 and 2 and feeds the table through MasterSource.
    auto* master = new TGridTable(nullptr);
    master->FieldDefs()->Add("Code", ftInteger);
    master->Open();
    master->AppendRecord({Variant(1)});
    master->AppendRecord({Variant(2)});
    master->First();
    auto* masterSource = new TDataSource(nullptr);
    masterSource->SetDataSet(master);
    table->SetMasterSource(masterSource);
    Attach();

    // The first Refresh after attaching reports the pending footer and row, the second adds a
    // footer only, the third nothing.
    table->Refresh();
    EXPECT_EQ(grid->TakeLog(), (Log{"Footer", "Row Person 1", "Cell"}));  // due since the activation
    table->Refresh();
    EXPECT_EQ(grid->TakeLog(), (Log{"Footer"}));  // the first look at the master
    table->Refresh();
    EXPECT_TRUE(grid->TakeLog().empty());
    // A master move is reported at the detail's next Refresh, as a footer notice alone.
    master->Next();
    table->Refresh();
    EXPECT_EQ(grid->TakeLog(), (Log{"Footer"}));  // the detail's own row did not change

    // Posting an Amount change reports the field first and then the footer.
    table->Edit();
    table->FieldByName("Amount")->SetAsFloat(1);
    table->Post();
    EXPECT_EQ(grid->TakeLog(), (Log{"Field Amount", "Footer"}));

    table->Delete();  // the remembered record is gone
    const Log afterDelete = grid->TakeLog();
    // After the current record is deleted only the first entry, the footer, is checked.
    EXPECT_EQ(afterDelete.front(), "Footer");

    // The table is detached from the master source before the master and its source are freed.
    table->SetMasterSource(nullptr);
    masterSource->Free();
    master->Free();
}

TEST_F(GridFixture, TheFooterNarrowsTheRowsAndKeepsItsTexts)
{
    Attach();
    const Integer fullBottom = grid->ClientRect().bottom;
    const Integer rows = grid->VisibleRowCount();
    // dgShowFooter takes DefaultRowHeight plus 4 from the bottom of the client area; the footer
    // rect starts there and ends one pixel above the old bottom.
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgShowFooter});
    const Integer strip = grid->DefaultRowHeight() + 4;
    EXPECT_EQ(grid->ClientRect().bottom, fullBottom - strip);
    TRect footer;
    grid->GetFooterRect(footer);
    EXPECT_EQ(footer.left, 0);
    EXPECT_EQ(footer.top, fullBottom - strip);
    EXPECT_EQ(footer.bottom, fullBottom - 1);
    // The lost rows leave the buffer too, and the last row ends at or above the footer.
    EXPECT_LT(grid->VisibleRowCount(), rows);
    EXPECT_EQ(grid->DataLink()->BufferCount(), grid->VisibleRowCount());
    EXPECT_LE(grid->CellRect(1, grid->RowCount() - 1).bottom, footer.top);

    // dgFooter3DCells adds 2 pixels; an explicit FooterHeight of 30 replaces the row-based height,
    // again plus 2, giving 32.
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgFooter3DCells});
    EXPECT_EQ(grid->ClientRect().bottom, fullBottom - strip - 2);
    grid->SetFooterHeight(30);
    EXPECT_EQ(grid->ClientRect().bottom, fullBottom - 32);

    // Lookup by name ignores case, so "NAME" finds Name; an unknown name returns DefaultColumn,
    // whose footer value does not stick.
    grid->ColumnByName("NAME")->SetFooterValue("Total");
    grid->DefaultColumn()->SetFooterValue("lost");
    EXPECT_EQ(grid->DefaultColumn()->FooterValue(), "");
    EXPECT_EQ(grid->ColumnByName("Nobody"), grid->DefaultColumn());
    EXPECT_FALSE(grid->DefaultColumn()->IsReadOnly());
    TvxColumn* before = grid->ColumnByName("Name");
    // A title-lines change rebuilds the column objects, yet the new Name column keeps "Total";
    // data index 1 is Name and index 3 is past the three columns.
    grid->SetTitleLines(2);
    EXPECT_NE(grid->ColumnByName("Name"), before);
    EXPECT_EQ(grid->ColumnByName("Name")->FooterValue(), "Total");
    EXPECT_EQ(grid->ColumnByIndex(1)->FooterValue(), "Total");
    EXPECT_EQ(grid->ColumnByIndex(3), grid->DefaultColumn());
}

// ---- scroll bar input

TEST_F(GridFixture, ScrollBarCommandsMoveTheDataset)
{
    Attach();
    grid->SetFocus();
    const Integer visible = grid->VisibleRowCount();
    // Each case posts a scroll message with a code and a thumb position and names the record
    // current afterwards; every case starts from the record the previous one left.
    struct TCase {
        Word code;
        Integer position;
        std::string expected;
    };
    // From Person 1, a page moves by the visible row count; thumb 100 of 0 to 200 lands on Person
    // 11, and SB_THUMBTRACK at 150 does not move the record.
    const std::vector<TCase> sequenced{
        {SB_LINEDOWN, 0, "Person 2"},
        {SB_PAGEDOWN, 0, "Person " + std::to_string(2 + visible)},
        {SB_LINEUP, 0, "Person " + std::to_string(1 + visible)},
        {SB_PAGEUP, 0, "Person 1"},
        {SB_BOTTOM, 0, "Person 20"},
        {SB_TOP, 0, "Person 1"},
        {SB_THUMBPOSITION, 100, "Person 11"},
        {SB_THUMBTRACK, 150, "Person 11"},
        {SB_THUMBPOSITION, 200, "Person 20"},
        {SB_THUMBPOSITION, 0, "Person 1"},
    };
    for (const TCase& c : sequenced) {
        PostScroll(c.code, c.position);
        EXPECT_EQ(Current(), c.expected) << "code " << c.code << " position " << c.position;
    }
    table->Sequenced = false;
    // Unsequenced, position 3 moves a page down, 2 leaves the record where it is, 1 goes back up a
    // page, and 4 and 0 go to the last and first records.
    const std::vector<TCase> unsequenced{
        {SB_THUMBPOSITION, 3, "Person " + std::to_string(1 + visible)},
        {SB_THUMBPOSITION, 2, "Person " + std::to_string(1 + visible)},
        {SB_THUMBPOSITION, 1, "Person 1"},
        {SB_THUMBPOSITION, 4, "Person 20"},
        {SB_THUMBPOSITION, 0, "Person 1"},
    };
    for (const TCase& c : unsequenced) {
        PostScroll(c.code, c.position);
        EXPECT_EQ(Current(), c.expected) << "position " << c.position;
    }
    // The scroll messages leave the focus on the grid.
    EXPECT_TRUE(grid->Focused());
}

TEST_F(GridFixture, TheThumbMovesNothingInAnEmptyDataset)
{
    // The filter leaves no record, so no thumb position, the middle one included, produces a
    // notification.
    table->SetFilter("Id = 99");
    table->SetFiltered(true);
    Attach();
    grid->SetFocus();
    // Pumping and TakeLog clear the notifications from focusing before the thumb messages are
    // posted.
    PumpMessages();
    grid->TakeLog();
    for (Integer position : {100, 0, 200}) PostScroll(SB_THUMBPOSITION, position);
    EXPECT_TRUE(grid->TakeLog().empty());
}

TEST_F(GridFixture, LineDownKeepsAnUntouchedAppendedRecordAndLineUpDropsIt)
{
    Attach();
    grid->SetFocus();
    // From an appended, untouched record at the end, line down keeps the insert state while line
    // up cancels it, leaving 20 records with Person 20 current.
    table->Last();
    table->Append();
    PostScroll(SB_LINEDOWN);
    EXPECT_EQ(table->State(), dsInsert);
    PostScroll(SB_LINEUP);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 20);
    EXPECT_EQ(Current(), "Person 20");
}

TEST_F(GridFixture, ScrollBarInputTakesTheFocusFirstUnlessTold)
{
    Attach();
    // A separate edit on the form holds the focus first.
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(8, 220, 100, 21);
    edit->SetFocus();
    PumpMessages();

    // With FocusOnMouse off, AcquireFocus answers true without moving the focus, and scroll input
    // moves the record while the edit stays focused.
    grid->SetFocusOnMouse(false);
    EXPECT_TRUE(grid->AcquireFocus());
    EXPECT_TRUE(edit->Focused());
    PostScroll(SB_LINEDOWN);
    EXPECT_EQ(Current(), "Person 2");

    grid->SetFocusOnMouse(true);
    // An OnExit that throws EAbort keeps the focus in the edit, so AcquireFocus answers false and
    // the scroll message is dropped.
    edit->OnExit = [](TObject*) { throw EAbort("stay"); };
    EXPECT_FALSE(grid->AcquireFocus());
    PostScroll(SB_LINEDOWN);
    EXPECT_EQ(Current(), "Person 2");  // ignored: the edit kept the focus
    EXPECT_TRUE(edit->Focused());

    // With the handler cleared the grid takes the focus and applies the line down, reaching Person
    // 3.
    edit->OnExit = nullptr;
    PostScroll(SB_LINEDOWN);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(Current(), "Person 3");
}

TEST_F(GridFixture, DraggingBeyondAnEdgeMovesOneRecordPastTheVisibleOnes)
{
    Attach();
    const Integer visible = grid->VisibleRowCount();
    // From Person 3, each timed scroll moves one record beyond the edge of the current window:
    // down to Person visible + 1 in the bottom row, then up to Person 1 in row 1.
    table->MoveBy(2);
    grid->TimedScroll(TGridScrollDirections{sdDown});
    EXPECT_EQ(Current(), "Person " + std::to_string(visible + 1));
    EXPECT_EQ(grid->Row(), visible);
    grid->TimedScroll(TGridScrollDirections{sdUp});
    EXPECT_EQ(Current(), "Person 1");
    EXPECT_EQ(grid->Row(), 1);
}

// An edit's field link joining before or after the grid: the grid's wider window must not move the edit's record.
TEST_F(GridFixture, AFieldLinkAndTheGridShareTheActiveRecordWhicheverJoinsFirst)
{
    // Each pass starts at the last record and joins the edit's field link and the grid in one
    // order; the edit's active record must stay 0 while the grid's equals its current row minus
    // the title row.
    for (bool gridFirst : {false, true}) {
        SCOPED_TRACE(gridFirst ? "grid first" : "edit first");
        table->Last();
        TFieldDataLink edit;
        edit.SetFieldName("Name");
        if (gridFirst) grid->SetDataSource(source);
        edit.SetDataSource(source);
        if (!gridFirst) grid->SetDataSource(source);
        EXPECT_EQ(edit.ActiveRecord(), 0);
        EXPECT_EQ(edit.Field()->AsString(), "Person 20");
        EXPECT_EQ(grid->DataLink()->ActiveRecord(), grid->Row() - 1);
        EXPECT_EQ(grid->CellText(1, grid->Row() - 1), "Person 20");
        table->Prior();
        EXPECT_EQ(edit.ActiveRecord(), 0);
        EXPECT_EQ(edit.Field()->AsString(), "Person 19");
        EXPECT_EQ(grid->CellText(1, grid->Row() - 1), "Person 19");
        // Both links are detached so the next pass joins again from the start.
        edit.SetDataSource(nullptr);
        grid->SetDataSource(nullptr);
    }
}

}  // namespace
