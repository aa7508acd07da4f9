// The published grid's editing parts on a ten-record table: check-box cells, multi-selection with row marks, memo
// cells and the memo dialog, controls embedded in cells and the date/time picker, the dataset check.
#include <functional>
#include <memory>

#include "db/DateTimeFields.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "vcl/StdCtrls.h"
#include "vxcontrols/datagrid/Vxmemo.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxcontrols/tests/GridFixture.h"

namespace {

// Builds a five-field table of ten records before each test, with Id from 1 to 10, Name "Person
// n", Active "Y" for odd ids and "N" for even ones, Notes "Note n" and a Born date. The helpers
// below address the grid and read the table back.
class GridEditing : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The order of these definitions fixes the data column numbers the tests use: Id 0, Name
        // 1, Active 2, Notes 3, Born 4. In the grid each one sits one column further right, after
        // the indicator.
        UseTable([](TGridTable* t) {
            t->FieldDefs()->Add("Id", ftInteger);
            t->FieldDefs()->Add("Name", ftString, 12);
            t->FieldDefs()->Add("Active", ftString, 1);
            t->FieldDefs()->Add("Notes", ftMemo);
            t->FieldDefs()->Add("Born", ftDate);
        });
        for (int i = 1; i <= 10; ++i)
            table->AppendRecord({Variant(i), Variant("Person " + std::to_string(i)), Variant(i % 2 ? "Y" : "N"),
                                 Variant("Note " + std::to_string(i)), Variant(TDateTime(40000 + i))});
        // Every test starts on record 1, which the grid shows in row 1 below the title row.
        table->First();
    }

    // Each line is added to the table's ControlType list, written as field;kind;parameters, for
    // example "Active;CheckBox;Y;N".
    void ControlTypes(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines) table->ControlType()->Add(line);
    }
    // Attaches the grid, focuses it and makes the cell of the data column current.
    void AttachAt(Integer dataCol)
    {
        Attach();
        grid->SetFocus();
        // Grid column 0 is the indicator, so the data column is shifted by one. For example,
        // AttachAt(2) makes grid column 3, the Active cell, current.
        grid->SetCol(dataCol + 1);
        // Lets the focus and column change be processed before the test sends keys or clicks.
        PumpMessages();
    }
    // Takes grid coordinates, in which column 0 is the indicator and row 0 holds the titles. For
    // example, CellCentre(3, 2) is the Active cell of record 2.
    TPoint CellCentre(Integer col, Integer row)
    {
        const TRect r = grid->CellRect(col, row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::string Field(const char* name) { return table->FieldByName(name)->AsString(); }
    Integer CurrentId() { return table->FieldByName("Id")->AsInteger(); }
    // Moves the table onto each selected bookmark to read its Id, then returns to the saved record
    // so the caller's current record is unchanged. The ids are sorted so the result does not
    // depend on the order of selection.
    std::vector<Integer> SelectedIds()
    {
        std::vector<Integer> ids;
        const TBookmark here = table->GetBookmark();
        for (const TBookmark& bookmark : grid->SelectedBookmarks()) {
            table->GotoBookmark(bookmark);
            ids.push_back(CurrentId());
        }
        table->GotoBookmark(here);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Counts rows of the data link's record buffer, which start at 0, not grid rows. With the
    // table at its start, Ids 2 and 4 are in buffer rows 1 and 3.
    std::vector<Integer> MarkedRows()
    {
        std::vector<Integer> rows;
        for (Integer row = 0; row < grid->DataLink()->RecordCount(); ++row)
            if (grid->RowMarked(row)) rows.push_back(row);
        return rows;
    }
};

TEST_F(GridEditing, SpaceTogglesACheckBoxCellUnlessSomethingIsReadOnly)
{
    struct Case {
        const char* Start;
        const char* ReadOnly;  // "field", "column", "grid" or ""
        const char* Expected;
    };
    ControlTypes({"Active;CheckBox;Y;N"});
    // A start value other than the checked "Y" becomes "Y", so an empty value and "x" are treated
    // like "N". A read-only field, column or grid leaves the value as it was.
    for (const Case& c : {Case{"Y", "", "N"}, Case{"N", "", "Y"}, Case{"", "", "Y"}, Case{"x", "", "Y"},
                          Case{"Y", "field", "Y"}, Case{"Y", "column", "Y"}, Case{"N", "grid", "N"}}) {
        const std::string readOnly = c.ReadOnly;
        TField* active = table->FieldByName("Active");
        // Read-only is cleared before writing so that Post can store the case's start value even
        // after a "field" case.
        active->SetReadOnly(false);
        table->Edit();
        active->SetAsString(c.Start);
        table->Post();
        active->SetReadOnly(readOnly == "field");
        grid->Selected()->Clear();
        // Selected lines are tab-separated: field, width and title. Only the Active line has a
        // fourth item, "T", and with it the column case expects the value to stay unchanged.
        if (readOnly == "column")
            for (const char* line : {"Id\t4\tId", "Name\t12\tName", "Active\t1\tActive\tT", "Notes\t8\tNotes",
                                     "Born\t10\tBorn"})
                grid->Selected()->Add(line);
        grid->SetReadOnly(readOnly == "grid");
        // Detaching here makes the next AttachAt attach again, so the Selected lines and read-only
        // flags of this case are applied.
        grid->SetDataSource(nullptr);
        AttachAt(2);
        TypeKey(VK_SPACE);
        EXPECT_EQ(Field("Active"), c.Expected) << c.Start << " " << readOnly;
        // Ends any edit the key started, so the next case's Edit begins in browse state.
        table->CheckBrowseMode();
    }
}

TEST_F(GridEditing, ClicksToggleACheckBoxByTheSingleClickOption)
{
    struct Case {
        bool SingleClickOption;
        bool DoubleClick;
        const char* Expected;
    };
    ControlTypes({"Active;CheckBox;Y;N"});
    AttachAt(0);
    // Record 2 is made current first, so the clicks on its check box are not also a change of row.
    // The assertion checks that the move happened.
    MouseClick(grid, CellCentre(1, 2));
    ASSERT_EQ(CurrentId(), 2);
    const TPoint checkBox = CellCentre(3, 2);
    // Record 2 starts at "N". Without ecoCheckboxSingleClick only a double click toggles it; with
    // the option either gesture does.
    for (const Case& c :
         {Case{false, false, "N"}, Case{false, true, "Y"}, Case{true, false, "Y"}, Case{true, true, "Y"}}) {
        TvxEditControlOptions options{ecoSearchOwnerForm};
        if (c.SingleClickOption) options.Include(ecoCheckboxSingleClick);
        grid->SetEditControlOptions(options);
        PumpFor(GetDoubleClickTime() + 100);  // apart from the last gesture
        if (c.DoubleClick) MouseDoubleClick(grid, checkBox);
        else MouseClick(grid, checkBox);
        EXPECT_EQ(CurrentId(), 2);
        EXPECT_EQ(Field("Active"), c.Expected) << c.SingleClickOption << c.DoubleClick;
        // Discards the toggle so each case starts again from "N".
        table->Cancel();
    }
}

TEST_F(GridEditing, AReadOnlyGridNeverChangesAStoredSelectedField)
{
    UseTable([](TGridTable* t) {
        t->FieldDefs()->Add("Id", ftInteger);
        t->FieldDefs()->Add("Selected", ftString, 1);
    });
    // All three records hold "F"; neither the click nor Space may change this or put the table
    // into edit state.
    for (int i = 1; i <= 3; ++i) table->AppendRecord({Variant(i), Variant("F")});
    table->First();
    ControlTypes({"Selected;CheckBox;T;F"});
    grid->SetReadOnly(true);
    grid->SetEditControlOptions({ecoSearchOwnerForm, ecoCheckboxSingleClick});
    AttachAt(0);
    MouseClick(grid, CellCentre(2, 2));
    TypeKey(VK_SPACE);
    EXPECT_EQ(Field("Selected"), "F");
    EXPECT_EQ(table->State(), dsBrowse);
}

// The same table with multi-selection and msoShiftSelect switched on, and the Name column of
// record 1 current.
class GridSelecting : public GridEditing {
protected:
    void SetUp() override
    {
        GridEditing::SetUp();
        grid->SetOptions(grid->Options() + TvxDBGridOptions{dgMultiSelect});
        grid->SetMultiSelectOptions({msoShiftSelect});
        AttachAt(1);
    }
};

TEST_F(GridSelecting, CtrlClicksSelectAndUnselectAndMarkTheRows)
{
    // Ctrl-clicking records 2 and 4 selects both. Their marks appear in buffer rows 1 and 3.
    MouseClick(grid, CellCentre(2, 2), mbLeft, {ssCtrl});
    MouseClick(grid, CellCentre(2, 4), mbLeft, {ssCtrl});
    EXPECT_EQ(SelectedIds(), (std::vector<Integer>{2, 4}));
    EXPECT_EQ(MarkedRows(), (std::vector<Integer>{1, 3}));
    SaveWindowToPng(form->Handle(), "grid-row-marks.png");

    // A second Ctrl-click on a selected record removes it from the selection.
    MouseClick(grid, CellCentre(2, 2), mbLeft, {ssCtrl});
    EXPECT_EQ(SelectedIds(), std::vector<Integer>{4});

    // No row is marked while the dataset edits.
    table->Edit();
    grid->Repaint();
    EXPECT_TRUE(MarkedRows().empty());
    table->Cancel();
    grid->Repaint();
    // After Cancel the mark of record 4, in buffer row 3, is shown again.
    EXPECT_EQ(MarkedRows(), std::vector<Integer>{3});
}

TEST_F(GridSelecting, TheEventCanRefuseASelectionOrAnUnselection)
{
    std::vector<std::string> asked;
    bool accept = false;
    // Records each question the grid asks and gives the answer set by accept at that moment.
    grid->OnMultiSelectRecord = [&](TvxDBGrid* sender, bool selecting, bool& accepted) {
        EXPECT_EQ(sender, grid);
        asked.push_back(selecting ? "select" : "unselect");
        accepted = accept;
    };
    // On the row's indicator: a click on the current data cell would open its editor.
    auto ctrlClick = [this] {
        PumpFor(GetDoubleClickTime() + 100);  // apart from the last click
        MouseClick(grid, CellCentre(0, 3), mbLeft, {ssCtrl});
    };
    // The three clicks are on record 3. The first is refused, the second is accepted and selects
    // it, and the third asks for an unselection, which is refused, so Id 3 stays selected.
    ctrlClick();
    EXPECT_TRUE(SelectedIds().empty());
    accept = true;
    ctrlClick();
    accept = false;
    ctrlClick();
    EXPECT_EQ(SelectedIds(), std::vector<Integer>{3});
    EXPECT_EQ(asked, (std::vector<std::string>{"select", "select", "unselect"}));
}

TEST_F(GridSelecting, AShiftClickAboveTheAnchorSelectsTheRangeAndKeepsTheRow)
{
    // Ctrl-clicking Id 6 sets the anchor; the Shift-click on Id 3 then selects 3 to 6 and makes
    // record 3 current.
    MouseClick(grid, CellCentre(2, 6), mbLeft, {ssCtrl});
    MouseClick(grid, CellCentre(2, 3), mbLeft, {ssShift});
    EXPECT_EQ(SelectedIds(), (std::vector<Integer>{3, 4, 5, 6}));
    EXPECT_EQ(CurrentId(), 3);
    // Buffer row 2 is grid row 3, because the title row takes grid row 0.
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), 2);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(MarkedRows(), (std::vector<Integer>{2, 3, 4, 5}));

    // Below the anchor: from the anchor down to the clicked record.
    MouseClick(grid, CellCentre(2, 8), mbLeft, {ssShift});
    // The earlier records 3 to 5 stay selected, so the range from the anchor to 8 is added and
    // does not replace the selection.
    EXPECT_EQ(SelectedIds(), (std::vector<Integer>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(CurrentId(), 8);
    EXPECT_EQ(grid->Row(), 8);
}

TEST_F(GridEditing, TheCalculatedSelectedFieldSelectsRecords)
{
    // A table of ids with a calculated field named "Selected"; its check box cells reflect and
    // change the grid's selection.
    UseIdsWithCalculatedField("Selected");
    for (Integer id = 1; id <= 10; ++id) table->AppendRecord({Variant(id)});
    table->First();
    ControlTypes({"Selected;CheckBox;Y;N"});
    grid->SetOptions(grid->Options() + TvxDBGridOptions{dgMultiSelect});
    grid->SetEditControlOptions({ecoSearchOwnerForm, ecoCheckboxSingleClick});
    AttachAt(0);
    EXPECT_TRUE(grid->TabStops(2));  // calculated, but the multi-select column
    // With the single-click option, clicks on the check boxes of records 2 and 5 select them.
    // Space on the current record 5 then unselects it, and the dataset stays in browse state.
    MouseClick(grid, CellCentre(2, 2));
    MouseClick(grid, CellCentre(2, 5));
    EXPECT_EQ(SelectedIds(), (std::vector<Integer>{2, 5}));
    TypeKey(VK_SPACE);
    EXPECT_EQ(SelectedIds(), std::vector<Integer>{2});
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(GridEditing, MemoCellsShowTheirMarkOrTheirText)
{
    Attach();
    // CellText takes a data column and a buffer row. Without mGridShow a memo cell shows the
    // "(Memo)" mark; with it, it shows its text, here record 2's note.
    EXPECT_EQ(grid->CellText(3, 0), "(Memo)");
    grid->SetMemoAttributes({mSizeable, mWordWrap, mGridShow});
    EXPECT_EQ(grid->CellText(3, 1), "Note 2");
}

TEST_F(GridEditing, F2AndDoubleClickOpenTheMemoDialogOnAPlainDataSource)
{
    // A plain TDataSource is used, attached through the base class's SetDataSource.
    auto plain = std::make_unique<TDataSource>(nullptr);
    plain->SetDataSet(table);
    // The tilde in the label appears as a space in the dialog caption, as the expected events
    // show.
    table->FieldByName("Notes")->SetDisplayLabel("Long~notes");
    grid->TvxCustomDBGrid::SetDataSource(plain.get());
    grid->SetFocus();
    grid->SetCol(4);
    PumpMessages();
    std::vector<std::string> events;
    grid->OnMemoOpen = [&](TvxDBGrid*, TvxMemoDialog* dialog) {
        events.push_back("open " + dialog->DataField() + " " + dialog->Caption() +
                         (dialog->MemoAttributes().Contains(mViewOnly) ? " view only" : ""));
    };
    grid->OnMemoClose = [&](TvxDBGrid*, bool cancel) { events.push_back(cancel ? "cancel" : "ok"); };
    // In the dialog, "A" is typed before the existing text and F2 closes it with OK. The field
    // then holds "ANote 1" and the table stays in edit state, so the test posts it.
    dialogs.AnswerNextModalForm([](TCustomForm*) {
        TypeText("A");
        TypeKey(VK_F2);
    });
    TypeKey(VK_F2);
    EXPECT_EQ(Field("Notes"), "ANote 1");
    table->Post();

    // On a read-only grid the dialog opens with mViewOnly, and Escape closes it as a cancel.
    grid->SetReadOnly(true);
    dialogs.AnswerNextModalForm([](TCustomForm*) { TypeKey(VK_ESCAPE); });
    MouseDoubleClick(grid, CellCentre(4, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"open Notes Long notes", "ok", "open Notes Long notes view only",
                                                "cancel"}));

    // With mDisableDialog neither F2 nor a double click opens the dialog, so no more events are
    // recorded.
    grid->SetMemoAttributes({mDisableDialog});
    TypeKey(VK_F2);
    MouseDoubleClick(grid, CellCentre(4, 1));
    EXPECT_EQ(events.size(), 4u);
    // Detaches the grid before the unique_ptr frees the plain data source at the end of the test.
    grid->TvxCustomDBGrid::SetDataSource(nullptr);
}

TEST_F(GridEditing, AnIncompatibleDatasetIsRefusedOnce)
{
    // The other dataset is a TMemDataSet, not the fixture's table type. The grid refuses it with
    // one information box and clears both its own data source and its link's.
    auto other = std::unique_ptr<TMemDataSet>(new TMemDataSet(nullptr));
    other->FieldDefs()->Add("Id", ftInteger);
    other->Open();
    auto otherSource = std::make_unique<TvxDataSource>(nullptr);
    otherSource->SetDataSet(other.get());
    grid->SetDataSource(otherSource.get());
    PumpMessages();
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "vxGrid must use an Plenvia compatible TDataSet.");
    EXPECT_EQ(dialogs.Shown[0].Type, mtInformation);
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->DataLink()->DataSource(), nullptr);
}

TEST_F(GridEditing, ActivatingTheLinkWithoutSelectedLinesPrunesTheLinesOfMissingFields)
{
    // Attaching without Selected lines removes the line for "Gone", which names no field of the
    // table, keeps the Active line and shows no message.
    ControlTypes({"Gone;CheckBox;Y;N", "Active;CheckBox;Y;N"});
    ASSERT_EQ(grid->Selected()->Count(), 0);
    Attach();
    ASSERT_EQ(table->ControlType()->Count(), 1);
    EXPECT_EQ(table->ControlType()->Strings(0), "Active;CheckBox;Y;N");
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(GridEditing, ARichTextCellShowsThePlainTextOfItsBlob)
{
    UseTable([](TGridTable* t) {
        t->FieldDefs()->Add("Id", ftInteger);
        t->FieldDefs()->Add("Doc", ftBlob);
    });
    ControlTypes({"Doc;RichEdit;DocEditor"});
    // The blob holds RTF; the cell shows only its text, with the formatting groups removed.
    table->AppendRecord({Variant(1), Variant(std::string("{\\rtf1\\ansi Hello {\\b bold} text}"))});
    Attach();
    EXPECT_EQ(grid->CellText(1, 0), "Hello bold text");
}

TEST_F(GridEditing, TheFixedColumnsTakeTheTitleColour)
{
    Attach();
    grid->SetTitleColor(clYellow);
    grid->SetFixedCols(1);
    // With one fixed data column, both the indicator (grid column 0) and grid column 1 use the
    // title colour; grid column 2 keeps the grid's colour.
    EXPECT_EQ(grid->GetFixedCellColor(0), clYellow) << "the indicator";
    EXPECT_EQ(grid->GetFixedCellColor(1), clYellow);
    EXPECT_EQ(grid->GetFixedCellColor(2), grid->Color());
    // Without default drawing the cells show what the grid fills them with.
    grid->SetDefaultDrawing(false);
    grid->Repaint();
    const TWindowImage image(form->Handle());
    // Converts the cell's centre to screen coordinates, because the image is read by screen
    // position.
    auto middle = [&](Integer col, Integer row) {
        const TRect cell = grid->CellRect(col, row);
        const TPoint at = grid->ClientToScreen(Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        return image.ScreenPixel(at.x, at.y);
    };
    EXPECT_EQ(middle(1, 3), clYellow) << "a cell of the fixed data column";
    // ColorToRGB turns the grid's colour into the RGB value the image holds.
    EXPECT_EQ(middle(2, 3), ColorToRGB(grid->Color()));
}

// The cell's box is drawn checked for a value that differs from the checked one only in case; Space unchecks it.
TEST_F(GridEditing, TheCheckBoxTogglesAsItIsDrawnWithoutRegardToCase)
{
    ControlTypes({"Active;CheckBox;Y;N"});
    table->Edit();
    // The stored value is "y", which differs from the checked value "Y" only in case.
    table->FieldByName("Active")->SetAsString("y");
    table->Post();
    AttachAt(2);
    // Counts black pixels in a 10 by 10 box centred in the Active cell of row 1, leaving out a
    // border of two pixels at the top left and one at the bottom right. A check mark gives more
    // than 4; an empty box gives 0.
    auto markPixels = [&] {
        grid->Repaint();
        const TRect cell = grid->CellRect(3, 1);
        const TRect box = Bounds((cell.left + cell.right - 10) / 2, (cell.top + cell.bottom - 10) / 2, 10, 10);
        const TPoint from = grid->ClientToScreen(Point(box.left + 2, box.top + 2));
        const TPoint to = grid->ClientToScreen(Point(box.right - 1, box.bottom - 1));
        const std::vector<TColor> inside = TWindowImage(form->Handle()).Region(RECT{from.x, from.y, to.x, to.y});
        return std::count(inside.begin(), inside.end(), TColor(clBlack));
    };
    EXPECT_GT(markPixels(), 4);
    TypeKey(VK_SPACE);
    EXPECT_EQ(Field("Active"), "N");
    EXPECT_EQ(markPixels(), 0);
}

TEST_F(GridEditing, SelectedLinesAreNotAppliedWhenAFieldIsCalculated)
{
    grid->Selected()->Add("Name\t12\tWho");
    Attach();
    // The Selected line lists only Name, so applying it hides Id.
    EXPECT_FALSE(table->FieldByName("Id")->Visible());  // applied: only the listed field shows
    // Detaches the grid and makes Id visible again before the table is replaced.
    grid->SetDataSource(nullptr);
    table->FieldByName("Id")->SetVisible(true);

    // The second table has persistent fields, one of them the calculated "Shown". A Selected line
    // naming it is not applied, so Id stays visible.
    UseTable([](TGridTable* t) {
        t->FieldDefs()->Add("Id", ftInteger);
        auto* id = CreateObject<TIntegerField>(t);
        id->SetFieldName("Id");
        id->SetDataSet(t);
        auto* calculated = CreateObject<TStringField>(t);
        calculated->SetFieldName("Shown");
        calculated->SetFieldKind(fkCalculated);
        calculated->SetDataSet(t);
    });
    grid->Selected()->Clear();
    grid->Selected()->Add("Shown\t12\tShown");
    Attach();
    EXPECT_TRUE(table->FieldByName("Id")->Visible());
}

TEST_F(GridEditing, NamedControlsAreMovedIntoTheCurrentCellAndBack)
{
    std::unique_ptr<TMemDataSet> people(new TMemDataSet(nullptr));
    people->FieldDefs()->Add("Id", ftInteger);
    people->FieldDefs()->Add("Label", ftString, 12);
    people->Open();
    for (Integer id = 1; id <= 10; ++id) people->AppendRecord({Variant(id), Variant("No. " + std::to_string(id))});
    auto* idLookup = new TvxDBLookupCombo(form);
    idLookup->SetName("IdLookup");
    auto* nameEdit = new TvxDBEdit(form);
    nameEdit->SetName("NameEdit");
    auto* activeCombo = new TvxDBComboBox(form);
    activeCombo->SetName("ActiveCombo");
    activeCombo->Items()->SetText("Y\nN\n");
    // All three controls start on the form, outside the grid at the same bounds; the grid later
    // takes the current one in as its child.
    for (TCustomEdit* control : std::initializer_list<TCustomEdit*>{idLookup, nameEdit, activeCombo}) {
        control->SetParent(form);
        control->SetBounds(8, 220, 100, 21);
    }
    idLookup->SetLookupTable(people.get());
    idLookup->SetLookupField("Id");
    ControlTypes({"Id;LookupCombo;IdLookup", "Name;CustomEdit;NameEdit", "Active;Combo;ActiveCombo"});
    // AttachAt(4) starts on Born, a column with no control line, so no control is embedded yet.
    AttachAt(4);
    struct Case {
        TCustomEdit* Control;
        Integer Col;
        const char* Text;
    };
    for (const Case& c : {Case{idLookup, 1, "1"}, Case{nameEdit, 2, "Person 1"}, Case{activeCombo, 3, "Y"}}) {
        // Home goes to the first data column, grid column 1, and each Right moves one further. For
        // example, Active needs two Rights to reach column 3.
        TypeKey(VK_HOME);
        for (Integer col = 1; col < c.Col; ++col) TypeKey(VK_RIGHT);
        ASSERT_EQ(grid->EmbeddedControl(), c.Control) << c.Col;
        EXPECT_EQ(c.Control->Parent(), grid);
        EXPECT_TRUE(c.Control->Visible());
        EXPECT_RECT(c.Control->BoundsRect(), grid->CellRect(c.Col, 1));
        EXPECT_EQ(c.Control->Text(), c.Text);
        SaveWindowToPng(form->Handle(), "grid-embedded-" + c.Control->Name() + ".png");
        // Tab hides the control again and moves to the next grid column.
        TypeKey(VK_TAB);
        EXPECT_FALSE(c.Control->Visible()) << c.Col;
        EXPECT_EQ(grid->Col(), c.Col + 1);
    }

    // Typing on the cell goes into the control, and the field gets its text when the cell is left.
    TypeKey(VK_HOME);
    // Right from Home reaches Name. The typed "Q" goes into the edit, and Tab writes it to the
    // field and moves to column 3, Active.
    TypeKey(VK_RIGHT);
    TypeText("Q");
    EXPECT_EQ(form->ActiveControl(), nameEdit);
    TypeKey(VK_TAB);
    EXPECT_EQ(Field("Name"), "Q");
    EXPECT_EQ(grid->Col(), 3);
    // The combo box is bound through its published properties and writes its field too.
    TypeText("N");
    EXPECT_EQ(form->ActiveControl(), activeCombo);
    TypeKey(VK_TAB);
    EXPECT_EQ(Field("Active"), "N");
    // Discards the record's edits made by the controls.
    table->Cancel();

    // No embedded controls with ecoDisableCustomControls.
    grid->SetEditControlOptions({ecoSearchOwnerForm, ecoDisableCustomControls});
    // With ecoDisableCustomControls Name reports no control kind, and Left back onto Name leaves
    // the edit hidden.
    std::string kind, parameters;
    grid->GetControlInfoOf("Name", kind, parameters);
    EXPECT_EQ(kind, "");
    TypeKey(VK_LEFT);
    EXPECT_FALSE(nameEdit->Visible());
    grid->SetDataSource(nullptr);
}

// A control in a column narrower than its value shows the value from its start while it is current, as the cell
// editor does, whether the cell is reached by a key or a click.
TEST_F(GridEditing, AControlInANarrowColumnShowsItsValueFromTheStart)
{
    std::unique_ptr<TMemDataSet> names(new TMemDataSet(nullptr));
    names->FieldDefs()->Add("Name", ftString, 12);
    names->Open();
    for (Integer id = 1; id <= 10; ++id) names->AppendRecord({Variant("Person " + std::to_string(id))});
    auto* nameLookup = new TvxDBLookupCombo(form);
    nameLookup->SetName("NameLookup");
    auto* nameEdit = new TvxDBEdit(form);
    nameEdit->SetName("NameEdit");
    auto* nameCombo = new TvxDBComboBox(form);
    nameCombo->SetName("NameCombo");
    nameCombo->Items()->SetText("Person 1\nPerson 2\n");
    for (TCustomEdit* control : std::initializer_list<TCustomEdit*>{nameLookup, nameEdit, nameCombo}) {
        control->SetParent(form);
        control->SetBounds(8, 220, 100, 21);
    }
    nameLookup->SetLookupTable(names.get());
    nameLookup->SetLookupField("Name");
    // A display width of 3 makes the Name column narrower than "Person 1".
    table->FieldByName("Name")->SetDisplayWidth(3);
    // Two ways to reach the Name cell from the Id column: the Right key, or a click on grid column
    // 2 of row 2.
    const struct {
        const char* Name;
        std::function<void()> Reach;
    } ways[] = {{"Right", [] { TypeKey(VK_RIGHT); }},
                {"a click", [this] { MouseClick(grid, CellCentre(2, 2)); }}};
    for (const char* line : {"Name;LookupCombo;NameLookup", "Name;CustomEdit;NameEdit", "Name;Combo;NameCombo"}) {
        // The list is cleared so only the current line applies to Name. Detaching and attaching
        // again makes the grid read the new line.
        table->ControlType()->Clear();
        ControlTypes({line});
        grid->SetDataSource(nullptr);
        AttachAt(0);
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(line) + " by " + way.Name);
            // Each way starts from the Id column, grid column 1.
            grid->SetFocus();
            grid->SetCol(1);
            PumpMessages();
            way.Reach();
            PumpMessages();
            TCustomEdit* control = grid->EmbeddedControl();
            ASSERT_TRUE(control && control->Visible());
            // Checks that the text is wider than the control, so the position check below has
            // something to test.
            EXPECT_LT(control->ClientWidth(), grid->Canvas()->TextWidth(control->Text()));
            // EM_POSFROMCHAR for character 0 gives its x in the low word. That word is read as
            // signed, because a text scrolled off to the left gives a negative x.
            const LRESULT firstCharacter = SendMessageA(control->Handle(), EM_POSFROMCHAR, 0, 0);
            EXPECT_GE(short(LOWORD(firstCharacter)), 0) << "the first character is in sight";
            SaveWindowToPng(form->Handle(), "grid-embedded-narrow-" + control->Name() + ".png");
        }
    }
    grid->SetDataSource(nullptr);
}

TEST_F(GridEditing, ADateFieldWhoseNamedControlIsMissingGetsThePicker)
{
    ControlTypes({"Born;CustomEdit;NoSuchEdit"});
    // AttachAt(3) starts on Notes; Right moves on to Born, whose line names a control the form
    // does not have, so the grid's picker is used instead.
    AttachAt(3);
    TypeKey(VK_RIGHT);
    PumpMessages();
    ASSERT_NE(grid->DateTimePicker(), nullptr);
    EXPECT_EQ(grid->EmbeddedControl(), grid->DateTimePicker());
    EXPECT_TRUE(grid->DateTimePicker()->Visible());
}

TEST_F(GridEditing, AnAlwaysShownEditorIsUpWhenTheGridHasTheFocus)
{
    TvxDBGridOptions options = grid->Options();
    // With dgAlwaysShowEditor the in-place editor is up on record 1's Name as soon as the grid is
    // focused, without a key.
    grid->SetOptions(options.Include(dgAlwaysShowEditor));
    AttachAt(1);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "Person 1");
}

TEST_F(GridEditing, ALineWithoutItsControlNameGivesNoControl)
{
    // The line gives a kind but no control name. No control is embedded, GetControlInfoOf still
    // reports the kind, and Right moves on from Name (column 2) to column 3.
    ControlTypes({"Name;CustomEdit"});
    AttachAt(0);
    TypeKey(VK_RIGHT);
    grid->Repaint();
    EXPECT_EQ(grid->EmbeddedControl(), nullptr);
    std::string kind, parameters;
    grid->GetControlInfoOf("Name", kind, parameters);
    EXPECT_EQ(kind, "CustomEdit");
    TypeKey(VK_RIGHT);
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(GridEditing, ADateFieldIsEditedWithTheGridsPicker)
{
    TvxDBCustomDateTimePicker* created = nullptr;
    // The picker is created only on the first visit to the date column, and this event hands it
    // over as it is created.
    grid->OnCreateDateTimePicker = [&](TObject* sender, TvxDBCustomDateTimePicker* picker) {
        EXPECT_EQ(sender, grid);
        created = picker;
    };
    ControlTypes({"Active;CheckBox;Y;N"});
    AttachAt(3);
    EXPECT_EQ(grid->DateTimePicker(), nullptr);
    TypeKey(VK_RIGHT);
    PumpMessages();
    ASSERT_NE(grid->DateTimePicker(), nullptr);
    EXPECT_EQ(created, grid->DateTimePicker());
    EXPECT_EQ(grid->DateTimePicker()->DataField(), "Born");
    EXPECT_TRUE(grid->DateTimePicker()->Visible());
    EXPECT_RECT(grid->DateTimePicker()->BoundsRect(), grid->CellRect(5, 1));
    SaveWindowToPng(form->Handle(), "grid-date-picker.png");
    // The first F2 gives the picker the focus.
    TypeKey(VK_F2);
    EXPECT_EQ(form->ActiveControl(), grid->DateTimePicker());
    TypeKey(VK_F2);  // the picker selects its first section
    TypeKey(VK_UP);
    grid->SetFocus();  // leaving the picker writes its date
    PumpMessages();
    // Posts the date the picker wrote to the field.
    table->CheckBrowseMode();
    EXPECT_EQ(table->FieldByName("Born")->AsDateTime(), TDateTime(40032));  // the month stepped up
}

}  // namespace
