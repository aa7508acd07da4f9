// The lookup dialog on real windows over an in-memory table: its refusals, the default Selected lines, the form's
// placement and size, typing in the search edit and Enter.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/MemDataSet.h"
#include "db/StringField.h"
#include "vcl/Dialogs.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/dialogs/vxidlg.h"
#include "vxcontrols/tests/GridFixture.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/tests/ScriptedForm.h"

namespace {

// Tests TvxLookupDialog on real windows over a TGridTable with four records and the string fields
// Name, City (shown as Town) and Code (hidden). Run executes the dialog through RunScriptedForm
// and runs a script inside its modal loop. boxes records message boxes, and timers lets the
// incremental search's delay be advanced by hand. The tests cover the refusals, the lines
// vxDefaultSelected writes, placement and size from the screen and work area, fitting the grid to
// whole rows, typing and Enter, and the init, user-button and close events.
class LookupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A table of the library's kind (it publishes ControlType lines): the grid refuses other datasets.
        table = new TGridTable(nullptr);
        // Both field definitions and persistent TStringField objects are made, so the display
        // label and visibility can be set before Open.
        for (const char* name : {"Name", "City", "Code"}) table->FieldDefs()->Add(name, ftString, 10);
        for (const char* name : {"Name", "City", "Code"}) {
            auto* field = CreateObject<TStringField>(table);
            field->SetFieldName(name);
            field->SetSize(10);
            field->SetDataSet(table);
        }
        table->FieldByName("City")->SetDisplayLabel("Town");
        table->FieldByName("Code")->SetVisible(false);
        table->Open();
        for (const char* name : {"Adams", "Baker", "Carter", "Dunn"})
            table->AppendRecord({Variant(name), Variant("York"), Variant("X")});
        // The dialog starts on the first record, so a single Down moves to the second.
        table->First();
        dialog = new TvxLookupDialog(nullptr);
        dialog->SetLookupTable(table);
    }
    void TearDown() override
    {
        dialog->Free();
        table->Free();
    }

    bool Run(const std::function<void(TvxLookupDlg*)>& script)
    {
        return RunScriptedForm<TvxLookupDlg>(boxes, [this] { return dialog->Execute(); }, script);
    }

    std::string Name() { return table->FieldByName("Name")->AsString(); }

    TScriptedDialogs boxes;
    TManualTimers timers;
    TGridTable* table = nullptr;
    TvxLookupDialog* dialog = nullptr;
};

TEST_F(LookupDialogTest, RefusesWithoutAnOpenLookupTable)
{
    table->Close();
    EXPECT_FALSE(dialog->Execute());
    dialog->SetLookupTable(nullptr);
    EXPECT_FALSE(dialog->Execute());
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].Text, "Search Table is not active.");
    EXPECT_EQ(boxes.Shown[1].Text, "You must define a lookupTable.");
    for (const auto& box : boxes.Shown) EXPECT_EQ(box.Type, mtWarning);
    auto* custom = new TvxSearchDialog(nullptr);
    // The search dialog's default caption differs from the lookup dialog's.
    EXPECT_EQ(custom->Caption, "Search");
    EXPECT_EQ(dialog->Caption, "Lookup");
    custom->Free();
}

TEST_F(LookupDialogTest, DefaultSelectedListsTheVisibleFields)
{
    TStringList lines;
    // The stale line shows that the list is emptied before it is filled.
    lines.Add("stale");
    vxDefaultSelected(&lines, table);
    ASSERT_EQ(lines.Count(), 2);
    // Each line holds field name, size, display label and "F"; the hidden Code field is left out.
    EXPECT_EQ(lines.Strings(0), "Name\t10\tName\tF");
    EXPECT_EQ(lines.Strings(1), "City\t10\tTown\tF");
    table->Close();
    // On a closed table the list ends up empty and an information box is shown.
    vxDefaultSelected(&lines, table);
    EXPECT_EQ(lines.Count(), 0);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "DataSet for this component must be active.");
    EXPECT_EQ(boxes.Shown[0].Type, mtInformation);
}

TEST_F(LookupDialogTest, TypingMovesTheGridAndEnterClosesWithOKWithoutTheButtons)
{
    // With UseTFields off and no options, the search runs on Name, the grid shows two columns and
    // the key chooser is hidden.
    dialog->UseTFields = false;
    dialog->Options = {};
    EXPECT_TRUE(Run([&](TvxLookupDlg* form) {
        EXPECT_EQ(form->Caption(), "Lookup");
        EXPECT_EQ(form->vxIncrementalSearch1->SearchField(), "Name");
        EXPECT_EQ(form->vxDBGrid1->Selected()->Count(), 2);
        EXPECT_FALSE(form->KeyCombo->Visible());
        EXPECT_EQ(form->ActiveControl(), form->vxIncrementalSearch1);
        TypeText("Ca");
        // The typed "Ca" takes effect only once the timers are advanced and messages pumped.
        timers.Advance(400);
        PumpMessages();
        EXPECT_EQ(form->vxIncrementalSearch1->Text(), "Ca");
        EXPECT_EQ(Name(), "Carter");
        TypeKey(VK_DOWN);
        PumpMessages();
        EXPECT_EQ(Name(), "Dunn");
        // Down moves the grid's record while focus stays in the search edit, so Enter closes the
        // form with OK.
        EXPECT_EQ(form->ActiveControl(), form->vxIncrementalSearch1);
        SaveWindowToPng(form->Handle(), "h47-lookup-dialog.png");
        TypeKey(VK_RETURN);
        PumpMessages();
    }));
    EXPECT_EQ(Name(), "Dunn");
}

TEST_F(LookupDialogTest, CancelLeavesTheTableWhereTheUserMovedIt)
{
    // Cancel does not put the table back: it stays on the row Down moved it to.
    EXPECT_FALSE(Run([&](TvxLookupDlg*) {
        TypeKey(VK_DOWN);
        PumpMessages();
    }));
    EXPECT_EQ(Name(), "Baker");
}

TEST_F(LookupDialogTest, PlacementAndSizeFollowTheMetricsAndTheWorkArea)
{
    // With MaxHeight 0, the form's own limit becomes the screen height less 200, and the grid
    // takes that height.
    dialog->MaxHeight = 0;
    EXPECT_FALSE(Run([&](TvxLookupDlg* form) {
        TRect work;
        vxGetWorkArea(work);
        const Integer maxHeight = Screen->Height() - 200;
        EXPECT_EQ(form->MaxHeight, maxHeight);
        EXPECT_EQ(form->MaxWidth, Screen->Width() - 40);
        EXPECT_EQ(form->vxDBGrid1->Height(), maxHeight);
        // Centred on the work area for a form height of the limit plus 200, and never above 0.
        EXPECT_EQ(form->Top(), std::max<Integer>(0, (work.top + work.bottom - (maxHeight + 200)) / 2));
        EXPECT_EQ(form->Left(), (Screen->Width() - form->Width()) / 2);
        // Both columns are laid out 10 "0"s of the grid's font wide (their titles are shorter). A last column
        // widened to the minimum width is written back in whole "0"s and laid out from them again.
        TvxDBGrid* grid = form->vxDBGrid1;
        ASSERT_EQ(grid->ColCount(), 3);
        grid->Canvas()->Font()->Assign(grid->Font());
        const Integer zero = grid->Canvas()->TextWidth("0");
        // Each column is 10 zeros of the grid font wide plus 4.
        const Integer column = 10 * zero + 4;
        EXPECT_EQ(grid->ColWidths(1), column);
        // Scroll thumb width plus 4, the indicator column, two data columns and three grid lines.
        const Integer width =
            GetSystemMetrics(SM_CXHTHUMB) + 4 + grid->ColWidths(0) + 2 * column + 3 * grid->GridLineWidth();
        const Integer minimum = form->OKButton->Width() + form->CancelButton->Width() + 18;
        EXPECT_EQ(grid->Width(), std::max(width, minimum));
        // The last column takes any shortfall against the buttons' minimum, then is rounded to
        // whole zeros plus 4. With zero 7, column 74 and a shortfall of 10: 84, then (84 + 3 - 3)
        // / 7 * 7 + 4 = 88.
        const Integer widened = column + std::max<Integer>(minimum - width, 0);
        EXPECT_EQ(grid->ColWidths(2), (widened + zero / 2 - 3) / zero * zero + 4);
        EXPECT_EQ(form->Width() - grid->Width(), 344 + (form->Width() - form->ClientWidth()) - 329);
        EXPECT_EQ(grid->Top(), form->vxIncrementalSearch1->Top() + form->vxIncrementalSearch1->Height() + 8);
        // The index chooser is not offered for a dataset without indexes; OK and Cancel sit under the grid.
        EXPECT_FALSE(form->KeyCombo->Visible());
        // OK sits 13 below the grid, and the form height follows from OK's bottom plus the frame
        // and caption metrics.
        EXPECT_EQ(form->OKButton->Top(), grid->Top() + grid->Height() + 13);
        EXPECT_EQ(form->Height(), form->OKButton->Top() + form->OKButton->Height() +
                                      2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 9);
    }));
}

// Over more records than fit, the grid is cut to its last whole row: no part of a row shows below it, whatever the
// height allowed.
TEST_F(LookupDialogTest, TheGridIsFittedToWholeRows)
{
    // Sixty more rows, so the grid can never show every record.
    for (Integer i = 0; i < 60; ++i) table->AppendRecord({Variant("Name" + std::to_string(i)), Variant("Hull")});
    // Limits from 150 to 168 in steps of 3 land at different points within a row.
    for (Integer maxHeight = 150; maxHeight < 170; maxHeight += 3) {
        SCOPED_TRACE(maxHeight);
        dialog->MaxHeight = maxHeight;
        EXPECT_FALSE(Run([&](TvxLookupDlg* form) {
            TvxDBGrid* grid = form->vxDBGrid1;
            const Integer lastRowBottom = grid->CellRect(0, grid->RowCount() - 1).bottom;
            EXPECT_LE(grid->Height(), maxHeight);
            // The last visible row ends within one grid line of the client bottom, so no partial
            // row shows.
            EXPECT_GE(lastRowBottom, grid->ClientHeight() - grid->GridLineWidth());
            EXPECT_LE(lastRowBottom, grid->ClientHeight());
            EXPECT_EQ(form->OKButton->Top(), grid->Top() + grid->Height() + 13);
        }));
    }
}

TEST_F(LookupDialogTest, TheInitEventMayPlaceTheFormAndUserButtonsReachTheTable)
{
    // The init event moves the form, and DefaultLeft records the moved position.
    dialog->OnInitDialog = [](TvxLookupDlg* form) { form->SetLeft(5); };
    dialog->UserButton1Caption = "&More";
    TDataSet* seen = nullptr;
    // The user button's event receives the lookup table.
    dialog->OnUserButton1Click = [&](TObject*, TDataSet* lookupTable) { seen = lookupTable; };
    std::string closed;
    // The close event still sees the form, with its caption "Lookup".
    dialog->OnCloseDialog = [&](TvxLookupDlg* form) { closed = form->Caption(); };
    EXPECT_FALSE(Run([&](TvxLookupDlg* form) {
        EXPECT_EQ(form->DefaultLeft, 5);
        EXPECT_EQ(form->Left(), 5);
        EXPECT_TRUE(form->UserButton1->Visible());
        EXPECT_FALSE(form->UserButton2->Visible());
        EXPECT_EQ(form->UserButton1->Left(), 10);
        ClickControl(form->UserButton1);
        PumpMessages();
    }));
    EXPECT_EQ(seen, table);
    EXPECT_EQ(closed, "Lookup");
}

}  // namespace
