// The masked data edits and the small data controls over a host employee file, typed into or clicked and posted with
// the navigator's button: a name longer than its field, a number, a picture and a date reach the file as the fields
// take them, an incomplete picture never does, and a record another workstation holds locked keeps what the file has
// until the lock goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/tests/support/RecordLockedElsewhere.h"
#include "rtl/tests/UsSettings.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/edits/DBCheckBox.h"
#include "vxcontrols/edits/DBMemo.h"
#include "vxcontrols/edits/DBText.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/navigator/vxDBNavigator.h"
#include "vxcontrols/tests/HostEmployees.h"
#include "vxdata/vxDataSource.h"

namespace {

constexpr const char* LastName = "Employee Last Name";
constexpr const char* Unassigned = "Unassigned";
constexpr const char* Class = "Employee Class";

// The employee file on a form: an edit for each field the tests type into, and a navigator.
class EditsOnEmployeeFile : public UsSettings {
protected:
    void SetUp() override
    {
        UsSettings::SetUp();
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(80, 80, 380, 230);
        form->SetCaption("Employees");
        employees = std::make_unique<THostEmployees>(TEmployeeStore::RecordFile, form.get());
        table()->PictureMasks()->SetText(std::string(Unassigned) + "\t##-###\tT\tF\n");
        source = new TvxDataSource(form.get());
        source->SetDataSet(table());
        for (const char* field : {LastName, THostEmployees::Budget, Unassigned, THostEmployees::HireDate})
            edits.push_back(NewEdit(field, 8 + 28 * Integer(edits.size())));
        navigator = new TvxDBNavigator(form.get());
        navigator->SetParent(form.get());
        navigator->SetBounds(8, 124, 1, 25);
        navigator->SetDataSource(source);
        form->Show();
        ActivateForm(form.get());
        PumpMessages();
    }
    void TearDown() override
    {
        form.reset();
        PumpMessages();
        employees.reset();
        UsSettings::TearDown();
    }

    TvxBkTable* table() { return static_cast<TvxBkTable*>(employees->DataSet()); }
    TvxDBEdit* NewEdit(const char* field, Integer top)
    {
        auto* edit = new TvxDBEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(8, top, 240, 24);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        return edit;
    }
    TvxDBEdit* EditOf(const std::string& field)
    {
        for (TvxDBEdit* edit : edits)
            if (edit->DataField() == field) return edit;
        return nullptr;
    }
    // A click into the field's edit, its text selected by Home and Shift+End, and the text typed over it.
    void TypeInto(const std::string& field, const std::string& text)
    {
        TvxDBEdit* edit = EditOf(field);
        MouseClick(edit, Point(20, edit->Height() / 2));
        TypeKey(VK_HOME);
        TypeKey(VK_END, {ssShift});
        TypeText(text);
    }
    void ClickButton(TvxNavButtonStyle style)
    {
        for (Integer i = 0; i < navigator->Buttons()->Count(); ++i) {
            TvxNavButton* button = navigator->Buttons()->Buttons(i);
            if (button->Style() == style) MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
        }
    }
    std::string Stored(const std::string& field) { return employees->StoredField("AB", field); }

    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form;
    std::unique_ptr<THostEmployees> employees;
    TvxDataSource* source = nullptr;
    std::vector<TvxDBEdit*> edits;
    TvxDBNavigator* navigator = nullptr;
};

TEST_F(EditsOnEmployeeFile, TypedTextIsPostedAsEachFieldTakesIt)
{
    const struct {
        const char* Field;
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {LastName, "Worthington-Smythe-Jones", "Worthington-Smythe-J"},  // twenty characters fit
        {THostEmployees::Budget, "2x50y0", "2500"},                      // letters do not go into a number
        {Unassigned, "12345", "12-345"},                                 // the picture's literal is filled in
        {THostEmployees::HireDate, "3/4/1999", "3/4/1999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        TypeInto(c.Field, c.Typed);
        TypeKey(VK_TAB);
        EXPECT_FALSE(EditOf(c.Field)->Focused());
        ClickButton(nbsPost);
        EXPECT_EQ(table()->State(), dsBrowse);
        EXPECT_EQ(Stored(c.Field), c.Stored);
        EXPECT_EQ(EditOf(c.Field)->Text(), c.Stored);
    }
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-records-posted.png"));
}

// Text that does not complete the picture cannot be left, and Cancel takes the user back to what the file holds.
TEST_F(EditsOnEmployeeFile, AnIncompletePictureNeverReachesTheFile)
{
    const std::string before = Stored(Unassigned);
    TypeInto(Unassigned, "12");
    TypeKey(VK_TAB);
    EXPECT_TRUE(EditOf(Unassigned)->Focused());
    EXPECT_EQ(EditOf(Unassigned)->Text(), "12-");
    ClickButton(nbsCancel);
    EXPECT_EQ(table()->State(), dsBrowse);
    EXPECT_EQ(EditOf(Unassigned)->Text(), before);
    EXPECT_EQ(Stored(Unassigned), before);
}

// Another workstation holds the record: typing into it shows the lock and changes nothing; once the lock is gone
// the same typing is posted.
TEST_F(EditsOnEmployeeFile, ARecordLockedElsewhereKeepsTheFileUntilTheLockGoes)
{
    TRecordLockedElsewhere lock(employees->FilePath(), 1);
    ASSERT_TRUE(lock.Held());
    const std::string before = Stored(LastName);
    TypeInto(LastName, "Xavier");
    ASSERT_FALSE(dialogs.Shown.empty());
    EXPECT_NE(dialogs.Shown[0].Text.find("84"), std::string::npos) << dialogs.Shown[0].Text;
    EXPECT_EQ(table()->State(), dsBrowse);
    EXPECT_EQ(EditOf(LastName)->Text(), before);
    EXPECT_EQ(Stored(LastName), before);

    lock.Release();
    dialogs.Shown.clear();
    TypeInto(LastName, "Xavier");
    ClickButton(nbsPost);
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(Stored(LastName), "Xavier");
}

// The check box, the memo and the label beside the edits: a click and typing reach the file with Post, and the label
// shows the posted name.
TEST_F(EditsOnEmployeeFile, TheCheckBoxAndTheMemoArePostedAndTheLabelShowsTheFile)
{
    auto* box = new TDBCheckBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(260, 8, 100, 20);
    box->SetCaption("Partner");
    box->SetValueChecked("Y");
    box->SetValueUnchecked("N");
    box->SetDataSource(source);
    box->SetDataField(Class);
    auto* memo = new TDBMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(260, 36, 110, 56);
    memo->SetDataSource(source);
    memo->SetDataField(LastName);
    auto* label = new TDBText(form.get());
    label->SetParent(form.get());
    label->SetBounds(260, 100, 110, 16);
    label->SetDataSource(source);
    label->SetDataField(LastName);
    PumpMessages();
    EXPECT_EQ(box->State(), cbGrayed);

    MouseClick(box, Point(8, 10));
    EXPECT_EQ(box->State(), cbChecked);
    MouseClick(memo, Point(10, 10));
    TypeKey(VK_END, {ssCtrl});
    TypeText("Hale");
    ClickButton(nbsPost);
    EXPECT_EQ(table()->State(), dsBrowse);
    EXPECT_EQ(Stored(Class), "Y");
    EXPECT_EQ(Stored(LastName), "Hale");
    EXPECT_EQ(Trim(label->Caption()), "Hale");
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbedit-records-small-controls.png"));
}

}  // namespace
