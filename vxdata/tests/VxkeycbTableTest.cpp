// The index chooser and the incremental search edit over the library's table on a record-manager client file
// (keys 0 AutoIncrement, 1 Client Code, 3 Client Last Name + Client First Name without regard to case).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bk/BkSession.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/KeyComboForm.h"

namespace {

using Texts = std::vector<std::string>;

// The index names as the table reports them, with their key numbers; tests pass them to
// SetIndexName and compare them with IndexName, so they must match character for character.
const char* const ByCode = " 1 - Client Code";
const char* const ByLastName = " 3 - Client Last Name+Client First Name";

class KeyComboTable : public KeyComboForm {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The folder name carries the process id so concurrent runs get separate folders, and it
        // is removed first so files from an earlier run cannot leak into the table.
        folder_ = (fs::temp_directory_path() / ("vxkeycb_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        {
            // The inner block ends the data-dir object's life before the registry is overridden
            // and the table is opened.
            THostDataDir dir(folder_);
            MakeClientFile(dir);
        }
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        KeyComboForm::SetUp();
        // The form owns the table, so the fixture never deletes it; KeyComboForm::TearDown
        // disposes of it with the form.
        table = new TvxTable(form.get());
        table->SetDatabaseName("vavuz");
        table->SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
        table->SetIndexName(ByCode);
        table->Open();
        source->SetDataSet(table);
    }

    void TearDown() override
    {
        KeyComboForm::TearDown();
        // Teardown order: the form and its table go first, then the default session is
        // deactivated, then the registry override is dropped, and only then is the folder removed,
        // with errors ignored.
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Trim strips the blanks around the stored last name, so it compares with plain names such as
    // "Adams".
    std::string LastName() { return Trim(table->FieldByName("Client Last Name")->AsString()); }
    // How many records the table shows.
    Integer Shown()
    {
        Integer count = 0;
        // Counting walks the table to Eof, so the cursor is left past the last record; with
        // NarrowSearch on, only the narrowed records are counted.
        for (table->First(); !table->Eof(); table->Next()) ++count;
        return count;
    }

    TvxTable* table = nullptr;

private:
    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
};

TEST_F(KeyComboTable, ListsTheTableIndexesAndSwitchesOnAPickWithTheMouse)
{
    // The "~" in the label is shown as a blank, so the item still reads "Client Code".
    table->FieldByName("Client Code")->SetDisplayLabel("Client~Code");
    combo->SetDataSource(source);
    // One item per key, named by the label of its first field only: key 3 lists just "Client Last
    // Name".
    EXPECT_EQ(Items(), (Texts{"AutoIncrement", "Client Code", "Client Last Name"}));
    EXPECT_EQ(combo->Text(), "Client Code");

    DropWithMouse();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxkeycb-form.png"));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
    EXPECT_TRUE(SaveWindowToPng(info.hwndList, "vxkeycb-dropped.png"));
    // Item 2 is the last-name key, so the table switches to key 3 and its first record is the
    // alphabetically first last name.
    ClickItem(2);
    EXPECT_EQ(table->IndexName(), ByLastName);
    table->First();
    EXPECT_EQ(LastName(), "Adams");
    EXPECT_EQ(combo->Text(), "Client Last Name");

    // A hidden field's index is not offered; the list follows an index set on the table.
    table->FieldByName("AutoIncrement")->SetVisible(false);
    // Hiding a field does not rebuild the list by itself; BuildList is called to drop the
    // AutoIncrement key.
    combo->BuildList();
    EXPECT_EQ(Items(), (Texts{"Client Code", "Client Last Name"}));
    // No BuildList call is needed here: the combo text follows an index set directly on the table.
    table->SetIndexName(ByCode);
    EXPECT_EQ(combo->Text(), "Client Code");
    EXPECT_TRUE(Warnings().empty());

    // In show-all mode the table's own index names are listed, and the current one becomes the
    // text.
    combo->SetShowAllIndexes(true);
    EXPECT_EQ(Items(), (Texts{" 0 - AutoIncrement", ByCode, ByLastName}));
    EXPECT_EQ(combo->Text(), ByCode);
}

TEST_F(KeyComboTable, TableWithQueryLinesIsWarnedAbout)
{
    // With a query line, the combo lists nothing and warns; the line is cleared afterwards so the
    // table is left without it for teardown.
    table->Query()->Add("SELECT * FROM yclient");
    combo->SetDataSource(source);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Warnings(), (Texts{"TvxKeyCombo: DataSet cannot be a TvxTable using a Query."}));
    table->Query()->Clear();
}

class SearchTable : public KeyComboTable {
protected:
    void SetUp() override
    {
        KeyComboTable::SetUp();
        // Searches run against key 3, the last-name key.
        table->SetIndexName(ByLastName);
        search->SetDataSource(source);
    }
};

// The record manager's database is no local database of the platform's engine: the full wait applies.
TEST_F(SearchTable, TableIsSearched333msAfterTheLastKeyByItsIndex)
{
    // Nothing is searched at 332 ms; the search fires at exactly 333 ms. Each entry in searches
    // records whether that search found a record.
    TypeIntoSearch("Cl");
    timers.Advance(332);
    EXPECT_TRUE(searches.empty());
    timers.Advance(1);
    EXPECT_EQ(searches, (std::vector<bool>{true}));
    EXPECT_EQ(LastName(), "Clark");
    // "Clx" matches no last name, so the second search reports false.
    TypeText("x");
    timers.Advance(333);
    EXPECT_EQ(searches, (std::vector<bool>{true, false}));
}

TEST_F(SearchTable, NarrowedTableShowsAllAgainWhenTheCompletedTextIsErased)
{
    // With NarrowSearch, "B" completes to "Brown" with the added "rown" selected (start 1, length
    // 4), and only that record is shown.
    table->NarrowSearch = true;
    search->SetShowMatchText(true);
    TypeIntoSearch("B");
    timers.Advance(333);
    EXPECT_EQ(search->Text(), "Brown");
    EXPECT_EQ(search->SelStart(), 1);
    EXPECT_EQ(search->SelLength(), 4);
    EXPECT_EQ(Shown(), 1);

    // The first Backspace only removes the selected completion, leaving "B" and the narrowing
    // unchanged.
    TypeKey(VK_BACK);
    EXPECT_EQ(Shown(), 1);
    // The second Backspace empties the text, which shows all five records again without starting a
    // new search: searches stays at one.
    TypeKey(VK_BACK);
    EXPECT_EQ(search->Text(), "");
    EXPECT_EQ(Shown(), 5);
    timers.Advance(1000);
    EXPECT_EQ(searches.size(), 1u);
}

TEST_F(SearchTable, SearchFieldPicksTheIndexFieldSearched)
{
    // The client code is searched with the code index; the completed text is the code's.
    table->SetIndexName(ByCode);
    search->SetSearchField("Client Code");
    search->SetShowMatchText(true);
    // "DE" is matched on the code key and completes to the client code "DELTA", which belongs to
    // the client whose last name is Brown.
    TypeIntoSearch("DE");
    timers.Advance(333);
    EXPECT_EQ(search->Text(), "DELTA");
    EXPECT_EQ(LastName(), "Brown");
}

}  // namespace
