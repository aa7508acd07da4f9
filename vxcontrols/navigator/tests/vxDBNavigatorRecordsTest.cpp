// The navigator over the host's client file, its buttons clicked: moving in key order, inserting, editing and
// deleting with the question, posting and cancelling, refreshing what another table wrote, and a record another
// workstation holds locked, each read back from the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/tests/support/HostClientsSupport.h"
#include "engine/tests/support/RecordLockedElsewhere.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/navigator/vxDBNavigator.h"
#include "vxdata/BtrInfoU.h"
#include "vxdata/vxDataSource.h"

namespace {

constexpr const char* Code = "Client Code";
constexpr const char* LastName = "Client Last Name";

struct TFreeClientTable {
    void operator()(TvxBkTable* table) const { table->Free(); }
};
using TClientTablePtr = std::unique_ptr<TvxBkTable, TFreeClientTable>;

// The client file in code order on a form: edits for the code and the last name over a navigator.
class NavigatorOnClientFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::make_unique<THostClientsFolder>("navbk");
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(80, 80, 420, 150);
        form->SetCaption("Clients");
        table = NewTable(form.get());
        auto* source = new TvxDataSource(form.get());
        source->SetDataSet(table);
        code = NewEdit(source, Code, 8);
        name = NewEdit(source, LastName, 36);
        navigator = new TvxDBNavigator(form.get());
        navigator->SetParent(form.get());
        navigator->SetBounds(8, 68, 1, 25);
        navigator->SetDataSource(source);
        table->Open();
        form->Show();
        ActivateForm(form.get());
        PumpMessages();
    }
    void TearDown() override
    {
        form.reset();
        PumpMessages();
        folder.reset();
    }

    TvxBkTable* NewTable(TComponent* owner)
    {
        auto* clients = CreateObject<TvxBkTable>(owner);
        clients->SetDatabaseName("vavuz");
        clients->SetTableName(folder->Path() + "\\yclient.qf;RES:YCLIENT");
        clients->SetIndexName("1");
        return clients;
    }
    TvxDBEdit* NewEdit(TvxDataSource* source, const char* field, Integer top)
    {
        auto* edit = new TvxDBEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(8, top, 240, 24);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        return edit;
    }
    void Click(TvxNavButtonStyle style)
    {
        for (Integer i = 0; i < navigator->Buttons()->Count(); ++i) {
            TvxNavButton* button = navigator->Buttons()->Buttons(i);
            if (button->Style() == style) MouseClick(button, Point(button->Width() / 2, button->Height() / 2));
        }
    }
    void TypeInto(TvxDBEdit* edit, const std::string& text)
    {
        MouseClick(edit, Point(20, edit->Height() / 2));
        TypeKey(VK_HOME);
        TypeKey(VK_END, {ssShift});
        TypeText(text);
    }
    // "code name|" for each client of the file, read anew through a table of its own.
    std::string Stored()
    {
        TClientTablePtr reader(NewTable(nullptr));
        reader->Open();
        std::string clients;
        for (reader->First(); !reader->Eof(); reader->Next())
            clients += Trim(reader->FieldByName(Code)->AsString()) + " " +
                       Trim(reader->FieldByName(LastName)->AsString()) + "|";
        return clients;
    }
    std::string Shown() { return Trim(code->Text()) + " " + Trim(name->Text()); }

    static constexpr const char* AllClients = "ACME Zeta|BAKER Young|CARTER Adams|DELTA Brown|EVANS Clark|";

    TScriptedDialogs dialogs;
    std::unique_ptr<THostClientsFolder> folder;
    std::unique_ptr<TForm> form;
    TvxBkTable* table = nullptr;
    TvxDBEdit* code = nullptr;
    TvxDBEdit* name = nullptr;
    TvxDBNavigator* navigator = nullptr;
};

TEST_F(NavigatorOnClientFile, TheMovingButtonsStepThroughTheFileInKeyOrder)
{
    const struct {
        TvxNavButtonStyle Button;
        const char* Shown;
    } steps[] = {{nbsLast, "EVANS Clark"},  {nbsPrior, "DELTA Brown"},    {nbsFirst, "ACME Zeta"},
                 {nbsNext, "BAKER Young"},  {nbsNextPage, "EVANS Clark"}, {nbsPriorPage, "ACME Zeta"},
                 {nbsNext, "BAKER Young"},  {nbsNext, "CARTER Adams"}};
    EXPECT_EQ(Shown(), "ACME Zeta");
    for (const auto& step : steps) {
        SCOPED_TRACE(vxNavStyleName(step.Button));
        Click(step.Button);
        EXPECT_EQ(Shown(), step.Shown);
    }
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbnavigator-records-moved.png"));
    EXPECT_EQ(Stored(), AllClients);
    EXPECT_TRUE(dialogs.Shown.empty());
}

// The search dialog browses the library's table only: over the programs' table its button makes one dialog, which
// refuses plainly; the button, its dialog without a table, takes no second click.
TEST_F(NavigatorOnClientFile, TheSearchButtonOverTheProgramsTableMakesOneDialogThatRefuses)
{
    TvxNavButton* search = navigator->Buttons()->AddButton(nbsSearchDialog, nullptr);
    PumpMessages();
    for (Integer i = 0; i < 2; ++i) MouseClick(search, Point(search->Width() / 2, search->Height() / 2));
    Integer made = 0;
    for (Integer i = 0; i < navigator->ComponentCount(); ++i)
        if (dynamic_cast<TvxCustomDialog*>(navigator->Components(i))) ++made;
    EXPECT_EQ(made, 1);
    std::vector<std::string> texts;
    for (const auto& box : dialogs.Shown) texts.push_back(box.Text);
    EXPECT_EQ(texts, std::vector<std::string>{"Search Table is not active."});
    EXPECT_EQ(Shown(), "ACME Zeta");
    EXPECT_EQ(Stored(), AllClients);
}

// Insert, the fields typed and Post add the client in its key place and show it; Insert, typing and Cancel add
// nothing.
TEST_F(NavigatorOnClientFile, InsertedAndPostedClientsReachTheFileAndCancelledOnesDoNot)
{
    Click(nbsLast);
    Click(nbsInsert);
    EXPECT_EQ(table->State(), dsInsert);
    TypeInto(code, "CHASE");
    TypeInto(name, "Morgan");
    Click(nbsPost);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Trim(table->FieldByName(Code)->AsString()), "CHASE");
    EXPECT_EQ(Shown(), "CHASE Morgan");
    EXPECT_EQ(Stored(), "ACME Zeta|BAKER Young|CARTER Adams|CHASE Morgan|DELTA Brown|EVANS Clark|");

    Click(nbsInsert);
    TypeInto(code, "AAA");
    TypeInto(name, "Dropped");
    Click(nbsCancel);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Shown(), "EVANS Clark");  // Insert appends: its Cancel ends on the last client
    EXPECT_EQ(Stored(), "ACME Zeta|BAKER Young|CARTER Adams|CHASE Morgan|DELTA Brown|EVANS Clark|");
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(NavigatorOnClientFile, AnEditIsPostedOrCancelledByItsButtons)
{
    Click(nbsNext);
    TypeInto(name, "Baker-Young");
    Click(nbsCancel);
    EXPECT_EQ(Shown(), "BAKER Young");
    EXPECT_EQ(Stored(), AllClients);

    Click(nbsEdit);
    EXPECT_EQ(table->State(), dsEdit);
    TypeInto(name, "Baker-Young");
    Click(nbsPost);
    EXPECT_EQ(Shown(), "BAKER Baker-Young");
    EXPECT_EQ(Stored(), "ACME Zeta|BAKER Baker-Young|CARTER Adams|DELTA Brown|EVANS Clark|");
}

// Delete asks first: Cancel keeps the client, OK removes it from the file and shows the next one.
TEST_F(NavigatorOnClientFile, DeleteRemovesTheClientOnlyWhenTheQuestionIsAnsweredOk)
{
    Click(nbsNext);
    dialogs.AnswerNextBox(mrCancel);
    Click(nbsDelete);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Delete record?");
    EXPECT_EQ(Shown(), "BAKER Young");
    EXPECT_EQ(Stored(), AllClients);

    dialogs.AnswerNextBox(mrOk);
    Click(nbsDelete);
    EXPECT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(Shown(), "CARTER Adams");
    EXPECT_EQ(Stored(), "ACME Zeta|CARTER Adams|DELTA Brown|EVANS Clark|");
}

// Another table writes a client's name; Refresh shows it.
TEST_F(NavigatorOnClientFile, RefreshShowsWhatAnotherTableWrote)
{
    Click(nbsLast);
    Click(nbsPrior);
    {
        TClientTablePtr writer(NewTable(nullptr));
        writer->Open();
        ASSERT_TRUE(writer->Locate(Code, Variant("DELTA"), {}));
        writer->Edit();
        writer->FieldByName(LastName)->SetAsString("Brown-Hall");
        writer->Post();
    }
    EXPECT_EQ(Shown(), "DELTA Brown");
    Click(nbsRefresh);
    EXPECT_EQ(Shown(), "DELTA Brown-Hall");
    name->Repaint();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxdbnavigator-records-refreshed.png"));
}

// CARTER, the first client inserted, held locked at another workstation: Edit and Delete show the lock and the
// client stays as it is in the file; once the lock is gone, Edit and Post go through.
TEST_F(NavigatorOnClientFile, AClientLockedElsewhereIsNeitherEditedNorDeleted)
{
    TRecordLockedElsewhere lock(folder->Path() + "\\yclient.qf", 1);
    ASSERT_TRUE(lock.Held());
    Click(nbsNext);
    Click(nbsNext);
    ASSERT_EQ(Shown(), "CARTER Adams");
    Click(nbsEdit);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_NE(dialogs.Shown[0].Text.find("84"), std::string::npos) << dialogs.Shown[0].Text;
    EXPECT_EQ(table->State(), dsBrowse);
    dialogs.AnswerNextBox(mrOk);
    Click(nbsDelete);
    ASSERT_EQ(dialogs.Shown.size(), 3u);
    EXPECT_EQ(dialogs.Shown[1].Text, "Delete record?");
    EXPECT_NE(dialogs.Shown[2].Text.find("84"), std::string::npos) << dialogs.Shown[2].Text;
    EXPECT_EQ(Shown(), "CARTER Adams");
    EXPECT_EQ(Stored(), AllClients);

    lock.Release();
    Click(nbsEdit);
    TypeInto(name, "Adams-Lee");
    Click(nbsPost);
    EXPECT_EQ(dialogs.Shown.size(), 3u);
    EXPECT_EQ(Stored(), "ACME Zeta|BAKER Young|CARTER Adams-Lee|DELTA Brown|EVANS Clark|");
}

}  // namespace
