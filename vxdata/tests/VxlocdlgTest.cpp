// The locate dialog on real windows over an in-memory table, its form driven inside the modal loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "db/StringField.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxlocdlg.h"
#include "vxdata/tests/ScriptedForm.h"

namespace {

// Four rows over data fields Last, First and City plus the calculated Nick; the dialog sees them
// through a data source.
class LocateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = new TMemDataSet(nullptr);
        // Only the data fields get definitions; Nick is calculated and has no stored value.
        for (const char* name : {"Last", "First", "City"}) table->FieldDefs()->Add(name, ftString, 12);
        AddField("Last", "");
        // First's label holds a tilde and Nick's label has a space; both are listed as "Name
        // First", so the dialog must tell the two apart.
        AddField("First", "Name~First");
        AddField("Nick", "Name First", fkCalculated);
        AddField("City", "");
        // Nick is "x" plus First and is never searched in these tests.
        table->OnCalcFields = [](TDataSet* ds) {
            ds->FieldByName("Nick")->SetAsString("x" + ds->FieldByName("First")->AsString());
        };
        table->Open();
        table->AppendRecord({Variant("Smith"), Variant("Anna"), Variant(), Variant("Leeds")});
        table->AppendRecord({Variant("Jones"), Variant("Bob"), Variant(), Variant("York")});
        table->AppendRecord({Variant("Smithers"), Variant("Annette"), Variant(), Variant("Hull")});
        table->AppendRecord({Variant("Brown"), Variant("Dora"), Variant(), Variant("Leeds")});
        // The table starts on Smith, the first row.
        table->First();
        source = new TDataSource(nullptr);
        source->SetDataSet(table);
        dialog = new TvxLocateDialog(nullptr);
        dialog->SetDataSource(source);
    }
    void TearDown() override
    {
        // Freed in reverse order: the dialog before the source it uses, the source before the
        // table.
        dialog->Free();
        source->Free();
        table->Free();
    }

    void AddField(const std::string& name, const std::string& label, TFieldKind kind = fkData)
    {
        auto* field = CreateObject<TStringField>(table);
        field->SetFieldName(name);
        field->SetSize(12);
        field->SetFieldKind(kind);
        // An empty label leaves the field name as the label shown.
        if (!label.empty()) field->SetDisplayLabel(label);
        field->SetDataSet(table);
    }

    // Executes the dialog modally and runs the script against the live form inside the modal loop;
    // returns Execute's result, and message boxes go to boxes.
    bool Run(const std::function<void(TvxLocateDlg*)>& script)
    {
        return RunScriptedForm<TvxLocateDlg>(boxes, [this] { return dialog->Execute(); }, script);
    }

    static void ChooseField(TvxLocateDlg* form, const std::string& label)
    {
        TComboBox* list = form->FieldNameComboBox;
        const Integer index = list->Items()->IndexOf(label);
        ASSERT_GE(index, 0) << label;
        // Dropped down, as a change of a closed list moves the focus on to the value.
        list->SetFocus();
        TypeKey(VK_F4);
        ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
        TypeKey(VK_HOME);
        // From the top, one Down per index reaches the item; Return picks it and closes the list.
        for (Integer i = 0; i < index; ++i) TypeKey(VK_DOWN);
        TypeKey(VK_RETURN);
        PumpMessages();
        ASSERT_EQ(list->ItemIndex(), index);
        ASSERT_FALSE(list->DroppedDown());
        // Choosing a field moves the focus to the value box.
        ASSERT_EQ(form->ActiveControl(), form->SearchValue);
    }

    static void TypeValue(TvxLocateDlg* form, const std::string& text)
    {
        // Focus goes to the value box first so the typed keys land there.
        form->SearchValue->SetFocus();
        TypeText(text);
        PumpMessages();
    }

    TScriptedDialogs boxes;
    TMemDataSet* table = nullptr;
    TDataSource* source = nullptr;
    TvxLocateDialog* dialog = nullptr;
};

TEST_F(LocateDialogTest, WithoutAnActiveDataSetTheDialogRefuses)
{
    table->Close();
    // A closed table and a missing source are refused alike, each with the same error box and no
    // form.
    EXPECT_FALSE(dialog->Execute());
    dialog->SetDataSource(nullptr);
    EXPECT_FALSE(dialog->Execute());
    ASSERT_EQ(boxes.Shown.size(), 2u);
    for (const auto& box : boxes.Shown) {
        EXPECT_EQ(box.Text, "DataSource does not reference an active DataSet");
        EXPECT_EQ(box.Type, mtError);
        EXPECT_EQ(box.Buttons, TMsgDlgButtons{mbOK});
    }
}

TEST_F(LocateDialogTest, FirstAndNextFindCloseWithOKAndTellWhenNothingIsLeft)
{
    EXPECT_TRUE(Run([&](TvxLocateDlg* form) {
        ChooseField(form, "Last");
        // "smith" with the default settings finds "Smith" from the first record.
        TypeValue(form, "smith");
        ClickControl(form->FirstButton);
        PumpMessages();
    }));
    EXPECT_EQ(table->FieldByName("Last")->AsString(), "Smith");
    EXPECT_TRUE(boxes.Shown.empty());

    // Next from Smith finds Smithers; from there nothing is left.
    EXPECT_TRUE(Run([&](TvxLocateDlg* form) {
        // Next reuses the field and value kept from the previous call.
        ClickControl(form->NextButton);
        PumpMessages();
    }));
    EXPECT_EQ(table->FieldByName("Last")->AsString(), "Smithers");
    EXPECT_FALSE(Run([&](TvxLocateDlg* form) {
        ClickControl(form->NextButton);
        PumpMessages();
        // A failed Next shows a box but keeps the form open.
        EXPECT_EQ(form->ModalResult(), mrNone);
        form->SearchValue->SetText("zz");
        // "zz" fails from the start too, and the table stays on Smithers.
        ClickControl(form->FirstButton);
        PumpMessages();
    }));
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].Text, "No more matches found");
    EXPECT_EQ(boxes.Shown[0].Type, mtInformation);
    EXPECT_EQ(boxes.Shown[1].Text, "No matches found");
    EXPECT_EQ(table->FieldByName("Last")->AsString(), "Smithers");
}

TEST_F(LocateDialogTest, SettingsAreKeptBetweenCallsAndWrittenBackOnCancel)
{
    // Settings made before Execute must show on the form.
    dialog->SetSearchField("City");
    dialog->SetMatchType(mtExactMatch);
    dialog->SetCaseSensitive(true);
    EXPECT_FALSE(Run([&](TvxLocateDlg* form) {
        EXPECT_EQ(form->Caption(), "Locate Field Value");
        EXPECT_EQ(form->FieldNameComboBox->Text(), "City");
        EXPECT_TRUE(form->ExactMatchBtn->Checked());
        EXPECT_TRUE(form->CaseSensitiveCheckBox->Checked());
        EXPECT_TRUE(form->NextButton->Default());
        ChooseField(form, "Last");
        // Choosing another field clears the value box.
        EXPECT_EQ(form->SearchValue->Text(), "");
        TypeValue(form, "ers");
        ClickControl(form->PartialMatchAnyBtn);
        ClickControl(form->CaseSensitiveCheckBox);
        PumpMessages();
    }));
    // Cancel still writes the changed settings back to the dialog.
    EXPECT_EQ(dialog->SearchField(), "Last");
    EXPECT_EQ(dialog->MatchType(), mtPartialMatchAny);
    EXPECT_FALSE(dialog->CaseSensitive());
    EXPECT_EQ(dialog->SearchValue(), "ers");

    // First becomes the default button, so Return in the value box runs First: "ers" anywhere,
    // ignoring case, finds Smithers.
    dialog->SetDefaultButton(dbFindFirst);
    EXPECT_TRUE(Run([&](TvxLocateDlg* form) {
        EXPECT_EQ(form->FieldNameComboBox->Text(), "Last");
        EXPECT_EQ(form->SearchValue->Text(), "ers");
        EXPECT_TRUE(form->PartialMatchAnyBtn->Checked());
        EXPECT_FALSE(form->CaseSensitiveCheckBox->Checked());
        EXPECT_TRUE(form->FirstButton->Default());
        EXPECT_FALSE(form->NextButton->Default());
        form->SearchValue->SetFocus();
        TypeKey(VK_RETURN);
        PumpMessages();
    }));
    EXPECT_EQ(table->FieldByName("Last")->AsString(), "Smithers");
}

TEST_F(LocateDialogTest, BlankedLabelsAreListedAndTheDataFieldIsSearchedFirst)
{
    EXPECT_TRUE(Run([&](TvxLocateDlg* form) {
        TStrings* items = form->FieldNameComboBox->Items();
        ASSERT_EQ(items->Count(), 4);
        // Labels are listed in alphabetical order by default.
        EXPECT_EQ(items->Strings(0), "City");
        EXPECT_EQ(items->Strings(1), "Last");
        EXPECT_EQ(items->Strings(2), "Name First");
        EXPECT_EQ(items->Strings(3), "Name First");
        ChooseField(form, "Name First");
        // Of the two "Name First" entries the data field First is taken, not Nick.
        EXPECT_EQ(form->ChosenField()->FieldName(), "First");
        TypeValue(form, "dora");
        ClickControl(form->FirstButton);
        PumpMessages();
        SaveWindowToPng(form->Handle(), "h47-locate-dialog.png");
    }));
    EXPECT_EQ(table->FieldByName("Last")->AsString(), "Brown");
    // The search field kept is the field name, not its label.
    EXPECT_EQ(dialog->SearchField(), "First");
}

TEST_F(LocateDialogTest, VisibleFieldsOnlyHideAnInvisibleSearchField)
{
    // City is hidden, but with the default selection every field stays listed.
    table->FieldByName("City")->SetVisible(false);
    dialog->SetSearchField("City");
    dialog->SetSortFields(fsSortByFieldNo);
    EXPECT_FALSE(Run([&](TvxLocateDlg* form) {
        TStrings* items = form->FieldNameComboBox->Items();
        EXPECT_EQ(items->Count(), 4);
        EXPECT_GE(items->IndexOf("City"), 0);
        // A value typed here is kept for the next call.
        form->SearchValue->SetText("Leeds");
    }));
    dialog->SetFieldSelection(fsVisibleFields);
    EXPECT_FALSE(Run([&](TvxLocateDlg* form) {
        TStrings* items = form->FieldNameComboBox->Items();
        // Visible fields only: City drops out, leaving Last and the two "Name First" entries.
        ASSERT_EQ(items->Count(), 3);
        EXPECT_EQ(items->Strings(0), "Last");
        EXPECT_EQ(items->Strings(1), "Name First");
        // The kept search field City is not listed, so nothing is selected.
        EXPECT_EQ(form->FieldNameComboBox->ItemIndex(), -1);
        EXPECT_EQ(form->SearchValue->Text(), "Leeds");
    }));
    // With no field selected, the cancel writes an empty search field back.
    EXPECT_EQ(dialog->SearchField(), "");
}

TEST_F(LocateDialogTest, EscapeOnAButtonCancelsAndTheInitEventSeesTheForm)
{
    TvxLocateDlg* initialised = nullptr;
    // The event runs while dialog->Form already points at the new form.
    dialog->OnInitDialog = [&](TvxLocateDlg* form) {
        initialised = form;
        EXPECT_EQ(dialog->Form, form);
    };
    EXPECT_FALSE(Run([&](TvxLocateDlg* form) {
        EXPECT_EQ(initialised, form);
        EXPECT_EQ(form->CancelButton->Caption(), "Cancel");
        // Cancel's right edge sits one pixel inside the group box's right edge, on Next's row.
        EXPECT_EQ(form->CancelButton->Left() + form->CancelButton->Width(),
                  form->FieldsGroup->Left() + form->FieldsGroup->Width() - 1);
        EXPECT_EQ(form->CancelButton->Top(), form->NextButton->Top());
        form->FirstButton->SetFocus();
        // Escape cancels even while a button has the focus.
        TypeKey(VK_ESCAPE);
        PumpMessages();
        EXPECT_EQ(form->ModalResult(), mrCancel);
    }));
    // The form is released after Execute, and Form is cleared.
    EXPECT_EQ(dialog->Form, nullptr);
}

}  // namespace
