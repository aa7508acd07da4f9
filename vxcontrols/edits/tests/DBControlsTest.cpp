// The data-aware check box and memo on a form over an in-memory table, driven by real keys and clicks.
#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/edits/DBCheckBox.h"
#include "vxcontrols/edits/DBMemo.h"

namespace {

// Each test gets a form that owns the table, source, check box and memo, so deleting the form in
// TearDown frees them all.
class DataControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(40, 40, 320, 220);
        table = new TMemDataSet(form);
        // Three characters hold "Yes".
        table->FieldDefs()->Add("Flag", ftString, 3);
        table->FieldDefs()->Add("Notes", ftMemo);
        table->Open();
        // One record per state: "Yes" is checked, "n" matches "N" with case ignored, and "?"
        // matches neither and shows grayed.
        table->AppendRecord({Variant("Yes"), Variant("One")});
        table->AppendRecord({Variant("n"), Variant("Two")});
        table->AppendRecord({Variant("?"), Variant("Three")});
        table->First();
        source = new TDataSource(form);
        source->SetDataSet(table);
        box = new TDBCheckBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 100, 20);
        // The texts are set before binding, so each setter re-reads a field that is not there yet.
        box->SetValueChecked("Yes;Y");
        box->SetValueUnchecked("No;N");
        box->SetDataSource(source);
        box->SetDataField("Flag");
        memo = new TDBMemo(form);
        memo->SetParent(form);
        memo->SetBounds(10, 40, 200, 80);
        memo->SetDataSource(source);
        memo->SetDataField("Notes");
        form->Show();
        // The form is shown, activated and pumped so the simulated clicks and keys reach the
        // controls.
        ActivateForm(form);
        PumpMessages();
    }
    void TearDown() override
    {
        delete form;
        PumpMessages();
    }

    TScriptedDialogs dialogs;
    TForm* form = nullptr;
    TMemDataSet* table = nullptr;
    TDataSource* source = nullptr;
    TDBCheckBox* box = nullptr;
    TDBMemo* memo = nullptr;
};

TEST_F(DataControls, TheCheckBoxShowsTheFieldAgainstItsValuesAndAClickWritesTheFirstOne)
{
    EXPECT_EQ(box->State(), cbChecked);
    table->Next();
    EXPECT_EQ(box->State(), cbUnchecked);  // case ignored, any of the values
    table->Next();
    EXPECT_EQ(box->State(), cbGrayed);
    table->First();
    // A click inside the box's bounds toggles it, and Toggle put the table into edit first.
    MouseClick(box, Point(8, 10));
    EXPECT_EQ(box->State(), cbUnchecked);
    EXPECT_EQ(table->State(), dsEdit);
    memo->SetFocus();  // leaving writes the value
    PumpMessages();
    // UpdateData wrote the first text of "No;N".
    EXPECT_EQ(table->FieldByName("Flag")->AsString(), "No");
    table->Cancel();
    // Cancel restores "Yes" and the link re-reads it.
    EXPECT_EQ(box->State(), cbChecked);
    box->SetReadOnly(true);
    // With the link read-only Edit fails, so the click neither toggles the box nor starts an edit.
    MouseClick(box, Point(8, 10));
    EXPECT_EQ(box->State(), cbChecked);
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(DataControls, TheMemoEditsItsFieldOnlyWhileTheRecordCanBeEdited)
{
    EXPECT_EQ(memo->Text(), "One");
    memo->SetFocus();
    PumpMessages();
    // Ctrl+End puts the caret after "One", so the typed X is appended.
    TypeKey(VK_END, {ssCtrl});
    TypeText("X");
    EXPECT_EQ(table->State(), dsEdit);
    // Moving focus away sends the exit that writes the memo's text into the field.
    box->SetFocus();
    PumpMessages();
    EXPECT_EQ(table->FieldByName("Notes")->AsString(), "OneX");
    table->Post();
    table->Next();
    EXPECT_EQ(memo->Text(), "Two");
    memo->SetReadOnly(true);
    memo->SetFocus();
    PumpMessages();
    // Typing while read-only is dropped by KeyPress because Edit fails.
    TypeText("Z");
    EXPECT_EQ(memo->Text(), "Two");
    EXPECT_EQ(table->State(), dsBrowse);
}

}  // namespace
