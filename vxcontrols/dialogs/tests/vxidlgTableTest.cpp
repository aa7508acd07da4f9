// The search dialog over the library's table on a record-manager client file (key 1 Client Code): its refusals and
// the shadow table that the search table follows only after OK.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/bk/BkSession.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/Dialogs.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/dialogs/vxidlg.h"
#include "vxdata/BtrInfoU.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/ScriptedForm.h"

namespace {

// Tests TvxSearchDialog on a record-manager client file built in a temporary folder, with ByCode
// as the index name of key 1. SetUp writes the file and a demo registry, opens a search table and
// a separate shadow table on the same file and key, and puts the search table on code DELTA. Run
// executes the dialog with a script inside its modal loop. The tests check the warning for each
// unusable table pair and that the dialog browses the shadow, moving the search table to the
// shadow's record only when the form closes with OK or Enter. They also check that the lookup
// dialog searches by a key chosen by number.
const char* const ByCode = " 1 - Client Code";

class SearchDialogTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // A folder named by process id keeps parallel test processes apart; it is wiped before
        // use.
        folder_ = (fs::temp_directory_path() / ("vxidlg_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        {
            // The block ends dir's lifetime before the registry is written and the tables open the
            // file.
            THostDataDir dir(folder_);
            MakeClientFile(dir);
        }
        // The registry override is undone in TearDown by the reset, after the session is
        // deactivated.
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        table = NewTable();
        shadow = NewTable();
        dialog = new TvxSearchDialog(nullptr);
        dialog->SetSearchTable(table);
        dialog->SetShadowSearchTable(shadow);
        // Every test compares against this starting record to see whether the search table moved.
        table->FindKey({TVarRec("DELTA")});
    }

    void TearDown() override
    {
        // The dialog is freed before the tables it points to, and the folder is removed last with
        // errors ignored.
        dialog->Free();
        shadow->Free();
        table->Free();
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Each call makes a new TvxTable on the same file and key, which gives the two distinct
    // objects on one physical table that the dialog requires.
    TvxTable* NewTable()
    {
        auto* result = new TvxTable(nullptr);
        result->SetDatabaseName("vavuz");
        result->SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
        result->SetIndexName(ByCode);
        result->Open();
        return result;
    }

    bool Run(const std::function<void(TvxLookupDlg*)>& script)
    {
        return RunScriptedForm<TvxLookupDlg>(boxes, [this] { return dialog->Execute(); }, script);
    }

    static std::string Code(TvxTable* of) { return Trim(of->FieldByName("Client Code")->AsString()); }

    // Message box texts in the order they were shown.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown) texts.push_back(box.Text);
        return texts;
    }

    TScriptedDialogs boxes;
    TManualTimers timers;
    TvxTable* table = nullptr;
    TvxTable* shadow = nullptr;
    TvxSearchDialog* dialog = nullptr;

private:
    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
};

TEST_F(SearchDialogTable, RefusesTablesThatCannotBeSearched)
{
    // The five Execute calls line up with the five expected texts. Using the same object for both
    // tables gives the first. A shadow on another, unopened file gives the second. A closed
    // shadow, and no shadow with a closed search table, give "Unable to open". No search table
    // gives "not active". Every call returns false.
    dialog->SetShadowSearchTable(table);
    EXPECT_FALSE(dialog->Execute());
    auto* other = new TvxTable(nullptr);
    other->SetDatabaseName("vavuz");
    other->SetTableName("ycase.qf");
    dialog->SetShadowSearchTable(other);
    EXPECT_FALSE(dialog->Execute());
    dialog->SetShadowSearchTable(shadow);
    shadow->Close();
    EXPECT_FALSE(dialog->Execute());
    dialog->SetShadowSearchTable(nullptr);
    table->Close();
    EXPECT_FALSE(dialog->Execute());
    dialog->SetSearchTable(nullptr);
    EXPECT_FALSE(dialog->Execute());
    other->Free();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Your SearchTable and ShadowSearchTable must reference two distinct TvxTable objects, "
                           "but each must reference the same physical table.",
                           "Your SearchTable and ShadowSearchTable must reference two distinct TvxTable objects, "
                           "and each must reference the same physical table.",
                           "Unable to open search or lookup table.", "Unable to open search or lookup table.",
                           "Search Table is not active."}));
    for (const auto& box : boxes.Shown) EXPECT_EQ(box.Type, mtWarning);
}

TEST_F(SearchDialogTable, TheSearchTableFollowsTheShadowOnlyAfterOK)
{
    // Cancel: the script moves the shadow down one row, but the search table stays on DELTA.
    EXPECT_FALSE(Run([&](TvxLookupDlg* form) {
        EXPECT_EQ(form->DataSet, shadow);
        EXPECT_EQ(Code(shadow), "DELTA");
        TypeKey(VK_DOWN);
        PumpMessages();
        EXPECT_EQ(Code(shadow), "EVANS");
    }));
    EXPECT_EQ(Code(table), "DELTA");

    EXPECT_TRUE(Run([&](TvxLookupDlg* form) {
        // The shadow starts on the search table's record again, not where the cancelled run left
        // it.
        EXPECT_EQ(Code(shadow), "DELTA");
        EXPECT_TRUE(form->KeyCombo->Visible());
        EXPECT_EQ(form->KeyCombo->Text(), "Client Code");
        EXPECT_EQ(form->vxIncrementalSearch1->SearchField(), "Client Code");
        EXPECT_EQ(form->vxDBGrid1->GetFields(0)->FieldName(), "Client Code");
        TypeText("BA");
        // Advancing the manual timers by 400 lets the incremental search act on the typed "BA".
        timers.Advance(400);
        PumpMessages();
        EXPECT_EQ(Code(shadow), "BAKER");
        EXPECT_EQ(Code(table), "DELTA");
        SaveWindowToPng(form->Handle(), "h47-search-dialog.png");
        // Only OK moves the search table to the shadow's record.
        ClickControl(form->OKButton);
        PumpMessages();
    }));
    EXPECT_EQ(Code(table), "BAKER");
}

TEST_F(SearchDialogTable, WithoutAShadowTheSearchTableItselfIsBrowsed)
{
    dialog->SetShadowSearchTable(nullptr);
    // Tab-separated line: field name, width, title and flag, the same layout vxDefaultSelected
    // writes.
    dialog->Selected()->Add("Client Last Name\t10\tLast\tF");
    EXPECT_TRUE(Run([&](TvxLookupDlg* form) {
        EXPECT_EQ(form->DataSet, table);
        EXPECT_GT(form->vxDBGrid1->Selected()->Count(), 1);
        TypeKey(VK_DOWN);
        PumpMessages();
        EXPECT_EQ(Code(table), "EVANS");
        // Enter closes with OK; the search table was browsed directly, so it is already on the
        // moved record.
        TypeKey(VK_RETURN);
        PumpMessages();
    }));
    EXPECT_EQ(Code(table), "EVANS");
}

TEST_F(SearchDialogTable, AnEmptyShadowDoesNotMoveTheSearchTable)
{
    // The range from "X" to "XX" leaves the shadow empty; Enter still returns true, but the search
    // table stays on DELTA.
    shadow->SetRange({TVarRec("X")}, {TVarRec("XX")});
    EXPECT_TRUE(Run([&](TvxLookupDlg*) {
        EXPECT_TRUE(shadow->Bof() && shadow->Eof());
        TypeKey(VK_RETURN);
        PumpMessages();
    }));
    EXPECT_EQ(Code(table), "DELTA");
}

// The programs' table chooses its key by number ("1", the client code): the lookup dialog searches by that key.
TEST_F(SearchDialogTable, TheLookupDialogSearchesTheProgramsTableByAKeyChosenByNumber)
{
    auto* clients = new TvxBkTable(nullptr);
    clients->SetDatabaseName("vavuz");
    clients->SetTableName(table->TableName());
    clients->SetIndexName("1");
    clients->Open();
    auto* lookup = new TvxLookupDialog(nullptr);
    lookup->SetLookupTable(clients);
    const bool taken = RunScriptedForm<TvxLookupDlg>(boxes, [&] { return lookup->Execute(); }, [&](TvxLookupDlg* form) {
        EXPECT_EQ(form->vxIncrementalSearch1->SearchField(), "Client Code");
        TypeText("CA");
        timers.Advance(400);
        PumpMessages();
        TypeKey(VK_RETURN);
        PumpMessages();
    });
    EXPECT_TRUE(taken);
    EXPECT_EQ(Trim(clients->FieldByName("Client Code")->AsString()), "CARTER");
    // The lookup ran without any message box.
    EXPECT_TRUE(Texts().empty());
    lookup->Free();
    clients->Free();
}

}  // namespace
