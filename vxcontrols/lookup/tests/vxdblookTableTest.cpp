// The lookup combo over the library's table on record-manager files described by a data dictionary: items with a
// code, a name (an index that ignores case) and a group, and orders that pick an item of their group.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxcontrols/tests/PaintRecording.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/DictionaryFolderTest.h"

namespace {

// Key flag that makes a key compare without regard to case. MakeFiles ORs it with the KeyFlag
// values on the items file's Name key.
constexpr Word NoCase = 0x0400;

// One row of the items file. Code goes into the 8-byte string at offset 0, Name into the 12-byte
// string at 8, and Group into the 2-byte integer at 20.
struct TItem {
    const char* Code;
    const char* Name;
    SmallInt Group;
};

// Ignoring case, the names sort Brown (D4), Jones (B2), Smith (A1), smithers (C3), Smythe (E5),
// which is the grid order the first test expects. Group 1 holds A1 and C3, group 2 holds B2 and
// E5, and group 3 holds only D4.
const TItem Items[] = {
    {"A1", "Smith", 1}, {"B2", "Jones", 2}, {"C3", "smithers", 1}, {"D4", "Brown", 3}, {"E5", "Smythe", 2},
};

// Each test gets freshly made and filled files. It also gets unopened tables items_ and orders_ on
// key 0, a data source over orders_, and a shown-on-demand form holding the combo. The tests open
// the tables themselves, after setting any index or master properties.
class LookupComboOnLibraryTable : public DictionaryFolderTest {
protected:
    // The files must exist and hold their rows before the fixture's own tables are created.
    // FillTables writes through separate table objects that it frees, so items_ and orders_ start
    // closed on the filled files.
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        MakeFiles();
        FillTables();
        items_ = NewTable("items", " 0 - Code");
        items_->SetName("Items");
        orders_ = NewTable("orders", " 0 - No");
        // The source has no owner; TearDown deletes it.
        ordersSource_ = new TDataSource(nullptr);
        ordersSource_->SetDataSet(orders_);
        form_ = CreateObject<TForm>(nullptr);
        form_->SetBounds(100, 100, 320, 260);
        // The form owns the combo, so deleting form_ also frees the combo.
        combo_ = new TvxDBLookupCombo(form_);
        combo_->SetParent(form_);
        combo_->SetBounds(8, 8, 200, 24);
    }

    void TearDown() override
    {
        // The search-route switch lives in the shared vxIntl() object, and the first test turns it
        // off. Restoring it here keeps later tests on the locate route.
        vxIntl()->SetUseLocateMethodForSearch(true);
        // The form, and with it the combo, goes first, while the source and tables the combo
        // points at still exist.
        delete form_;
        delete ordersSource_;
        FreeTable(orders_);
        FreeTable(items_);
        DictionaryFolderTest::TearDown();
    }

    // items: Code (key 0), Grp and Code (key 1), Name (key 2, case ignored); orders: No (key 0), Grp, Code.
    void MakeFiles()
    {
        using namespace KeyFlag;
        // Each file entry gives an id, a name and a path. Each field entry gives an id, the file
        // id, a name, a type, an offset and a length. Items fields cover bytes 0 to 21 (22 bytes)
        // and orders fields cover 0 to 11 (12 bytes), matching the record lengths given to
        // MakeFile.
        MakeDictionary({FileEntry(1, "items", "items.dat"), FileEntry(2, "orders", "orders.dat")},
                       {FieldEntry(1, 1, "Code", BtrType::String, 0, 8), FieldEntry(2, 1, "Name", BtrType::String, 8, 12),
                        FieldEntry(3, 1, "Grp", BtrType::Integer, 20, 2), FieldEntry(4, 2, "No", BtrType::Integer, 0, 2),
                        FieldEntry(5, 2, "Grp", BtrType::Integer, 2, 2), FieldEntry(6, 2, "Code", BtrType::String, 4, 8)});
        // Key segment positions count from 1: Code at 1 is offset 0, Grp at 21 is offset 20, Name
        // at 9 is offset 8. Key 1's first segment carries Segmented, which joins it to the next
        // segment and gives the index " 1 - Grp+Code". Key 0 has no flags and so allows no
        // duplicates.
        MakeFile("items.dat", {22,
                               {{1, 8, 0, BtrType::String},
                                {21, 2, Duplicates | Modifiable | Segmented, BtrType::Integer},
                                {1, 8, Duplicates | Modifiable, BtrType::String},
                                {9, 12, Duplicates | Modifiable | NoCase, BtrType::String}}});
        // Orders carry only the unique key on No; their Grp and Code fields are not indexed.
        MakeFile("orders.dat", {12, {{1, 2, 0, BtrType::Integer}}});
    }

    void FillTables()
    {
        TvxTable* items = NewTable("items", " 0 - Code");
        items->Open();
        for (const TItem& item : Items)
            items->AppendRecord({Variant(item.Code), Variant(item.Name), Variant(item.Group)});
        FreeTable(items);
        TvxTable* orders = NewTable("orders", " 0 - No");
        orders->Open();
        // Order 1 is in group 1 with item C3; order 2 is in group 2 with item B2. The tests below
        // rely on these two rows.
        orders->AppendRecord({Variant(SmallInt(1)), Variant(SmallInt(1)), Variant("C3")});
        orders->AppendRecord({Variant(SmallInt(2)), Variant(SmallInt(2)), Variant("B2")});
        FreeTable(orders);
    }

    void ShowForm()
    {
        // Focus can only go to a control on a shown form. The pump lets the show and focus
        // messages be handled before the test checks anything.
        form_->Show();
        combo_->SetFocus();
        PumpMessages();
    }

    // Types into the combo and waits for the search that follows the pause.
    void Type(const std::string& text)
    {
        // The combo searches only after a pause in typing (its timer interval is 333 ms), so
        // pumping for 500 ms lets that search run.
        TypeText(text);
        PumpFor(500);
    }

    void OpenGrid()
    {
        // Alt+Down opens the list. Waiting until the grid is visible keeps later reads from seeing
        // a closed list.
        TypeKey(VK_DOWN, {ssAlt});
        ASSERT_TRUE(PumpUntil([this] { return combo_->IsDroppedDown(); }));
        PumpMessages();
    }

    // Code is a fixed 8-byte field, so its string is trimmed before comparison.
    std::string ItemCode() { return Trim(items_->FieldByName("Code")->AsString()); }

    // The codes of the rows the open grid shows and the highlighted one.
    std::vector<std::string> ShownCodes()
    {
        std::vector<std::string> codes;
        // Setting the link's active record moves items_ onto each buffered row in turn, so Code is
        // read per row. The saved active row is put back so the grid and table stand where they
        // were.
        TvxGridDataLink* link = combo_->DropDownGrid()->DataLink();
        const Integer active = link->ActiveRecord();
        for (Integer row = 0; row < link->RecordCount(); ++row) {
            link->SetActiveRecord(row);
            codes.push_back(ItemCode());
        }
        link->SetActiveRecord(active);
        return codes;
    }

    std::string HighlightedCode()
    {
        combo_->DropDownGrid()->Repaint();
        const Integer row = combo_->DropDownGrid()->SelectedRow();
        // A negative row means no row is selected, reported as an empty code.
        if (row < 0) return "";
        return ShownCodes()[size_t(row)];
    }

    TvxTable* items_ = nullptr;
    TvxTable* orders_ = nullptr;
    TDataSource* ordersSource_ = nullptr;
    TForm* form_ = nullptr;
    TvxDBLookupCombo* combo_ = nullptr;
};

// ---- searching by the index

TEST_F(LookupComboOnLibraryTable, TypingSearchesTheIndexOfTheShownField)
{
    // The find-nearest route: the engine's partial-key seek compares the prefix with regard to case.
    vxIntl()->SetUseLocateMethodForSearch(false);
    // With the shown field Name, opening the list reorders items_ by " 2 - Name". Typed text
    // therefore seeks names, and a library table with index fields is not searched record by
    // record.
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->SetLookupField("Code");
    combo_->Selected()->Add("Name\t14\tName");
    ShowForm();
    EXPECT_FALSE(combo_->UseSequentialSearch());
    OpenGrid();
    EXPECT_EQ(items_->IndexName(), " 2 - Name") << "the grid is ordered by the shown field";
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"D4", "B2", "A1", "C3", "E5"}));

    // "smy" is a case-matching prefix of Smythe, so E5 becomes both the table's record and the
    // combo's value.
    Type("smy");
    EXPECT_TRUE(combo_->LastSearchFound());
    EXPECT_EQ(ItemCode(), "E5");
    EXPECT_EQ(combo_->LookupValue(), "E5");
    EXPECT_EQ(combo_->DropDownGrid()->DisplayValue(), "Smythe");
    // Two backspaces leave "s", and "MITHE" then makes "sMITHE". That only matches "smithers"
    // because the Name key ignores case.
    TypeKey(VK_BACK);
    TypeKey(VK_BACK);
    Type("MITHE");
    EXPECT_EQ(ItemCode(), "C3") << "the index ignores case";
    EXPECT_EQ(HighlightedCode(), "C3");
    EXPECT_TRUE(SaveWindowToPng(combo_->DropDownGrid()->Handle(), "vxdblook-table-dropped.png"));

    // "sMITHEz" matches no name. Backspace then "r" gives "sMITHEr", which matches smithers again;
    // Enter takes that row, closes the list and shows the name with the code as value.
    Type("z");
    EXPECT_FALSE(combo_->LastSearchFound());
    TypeKey(VK_BACK);
    Type("r");
    EXPECT_TRUE(combo_->LastSearchFound());
    TypeKey(VK_RETURN);
    PumpMessages();
    EXPECT_FALSE(combo_->IsDroppedDown());
    EXPECT_EQ(combo_->Text(), "smithers");
    EXPECT_EQ(combo_->LookupValue(), "C3");
    // No search is left open on the table once the list has closed.
    EXPECT_EQ(items_->SearchDepth, 0);
}

TEST_F(LookupComboOnLibraryTable, AWholeValueIsFoundByKey)
{
    // This test runs on the locate route that TearDown restores, with the table already ordered by
    // Name.
    items_->SetIndexName(" 2 - Name");
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->SetLookupField("Code");
    combo_->Selected()->Add("Name\t14\tName");
    ShowForm();
    struct TCase {
        const char* Text;
        bool Found;
        const char* Code;  // where the table stands afterwards
    };
    // "JONES" finds B2 despite its case. "smit" is only part of a name, so it is not found and the
    // table stays on B2. "Smithers" finds C3.
    const TCase cases[] = {{"JONES", true, "B2"}, {"smit", false, "B2"}, {"Smithers", true, "C3"}};
    for (const TCase& c : cases) {
        combo_->SetText(c.Text);
        combo_->PerformSearch();
        EXPECT_EQ(combo_->LastSearchFound(), c.Found) << c.Text;
        EXPECT_EQ(ItemCode(), c.Code) << c.Text;
    }
    EXPECT_EQ(combo_->LookupValue(), "C3");
}

TEST_F(LookupComboOnLibraryTable, ANarrowSearchCompletesTheTextAndEndsWithIt)
{
    // With narrowing on, a search also limits the table to the names that begin with the text.
    // NarrowSearchUpperChar is set before Open.
    items_->NarrowSearch = true;
    items_->NarrowSearchUpperChar = 'z';
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->Selected()->Add("Name\t14\tName");
    combo_->SetLookupField("Code");
    combo_->SetShowMatchText(true);
    ShowForm();
    // Counts by walking the table from First to Eof, which moves items_; it sees only the narrowed
    // range.
    auto recordCount = [this] {
        Integer count = 0;
        for (items_->First(); !items_->Eof(); items_->Next()) ++count;
        return count;
    };
    // "J" completes to "Jones". The added "ones" is left selected, so the first backspace removes
    // it and the second removes "J". An empty text lifts the narrowing back to all 5 records.
    TypeText("J");
    PumpMessages();
    EXPECT_EQ(items_->IndexName(), " 2 - Name");
    EXPECT_EQ(combo_->Text(), "Jones");
    EXPECT_EQ(combo_->SelText(), "ones");
    EXPECT_EQ(combo_->LookupValue(), "B2");
    EXPECT_EQ(recordCount(), 1) << "the table is narrowed to the names beginning with J";
    TypeKey(VK_BACK);
    TypeKey(VK_BACK);
    PumpMessages();
    EXPECT_EQ(combo_->Text(), "");
    EXPECT_EQ(recordCount(), 5) << "an empty text ends the narrowing";
}

// ---- positioning the list by key

TEST_F(LookupComboOnLibraryTable, TheListStandsOnTheRecordOfAllLookupValues)
{
    orders_->Open();
    items_->Open();
    combo_->SetLookupTable(items_);
    // Two lookup fields make the combo choose the index whose fields are Grp and Code, and seek
    // with both of the order's values.
    combo_->SetLookupField("Grp;Code");
    combo_->SetDataSource(ordersSource_);
    combo_->SetDataField("Grp");
    ShowForm();
    // Order 1 is of group 1 and item C3: a search on the group alone would stop at A1.
    OpenGrid();
    EXPECT_EQ(items_->IndexName(), " 1 - Grp+Code");
    EXPECT_EQ(ItemCode(), "C3");
    EXPECT_EQ(HighlightedCode(), "C3");
    // Escape closes the list without taking a row, so the order keeps its values before moving to
    // order 2 (group 2, B2).
    TypeKey(VK_ESCAPE);
    PumpMessages();

    orders_->Next();
    OpenGrid();
    EXPECT_EQ(ItemCode(), "B2");
    EXPECT_EQ(HighlightedCode(), "B2");
}

TEST_F(LookupComboOnLibraryTable, KeysInAnOpenListWhoseTableClosedLeaveTheOrderAsItWas)
{
    orders_->Open();
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->SetLookupField("Code");
    combo_->SetDataSource(ordersSource_);
    combo_->SetDataField("Code");
    ShowForm();
    OpenGrid();
    // The lookup table is closed while its list is still open. The navigation keys that follow
    // must not write into the order.
    items_->Close();
    PumpMessages();
    for (Word key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}) TypeKey(key);
    TypeKey(VK_ESCAPE);
    PumpMessages();
    // Any edit the keys started is posted, so the reader below sees what the file really holds.
    if (orders_->State() != dsBrowse) orders_->Post();
    // A separate table on key 0 reads order 1 straight from the file; its Code must still be C3.
    TvxTable* reader = NewTable("orders", " 0 - No");
    reader->Open();
    EXPECT_EQ(Trim(reader->FieldByName("Code")->AsString()), "C3");
    FreeTable(reader);
}

// ---- a grid row drawn with the combo

TEST_F(LookupComboOnLibraryTable, ARowDrawnAfterADropDownShowsTheNameOfItsValue)
{
    orders_->Open();
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->SetLookupField("Code");
    combo_->Selected()->Add("Name\t14\tName");
    combo_->SetDataSource(ordersSource_);
    combo_->SetDataField("Code");
    ShowForm();
    // Order 2 refers to B2, so the drawn row must show B2's name found in the Name-ordered table.
    orders_->Next();
    OpenGrid();
    TypeKey(VK_ESCAPE);
    PumpMessages();
    ASSERT_EQ(items_->IndexName(), " 2 - Name") << "the list was ordered by the shown field";
    // PaintCopy records the drawing calls of the combo. The second recorded call carries the text
    // of the value.
    const std::vector<TCanvasDrawing> drawn = PaintCopy(combo_);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].Text, "Jones");
}

// ---- the height of the drop-down

TEST_F(LookupComboOnLibraryTable, ANarrowedListKeepsItsRowsWhereAnotherShrinksToItsRecords)
{
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->SetLookupField("Code");
    combo_->Selected()->Add("Name\t14\tName");
    ShowForm();
    // Without narrowing the list shrinks to the 5 records. With narrowing the record count is not
    // taken, so the list keeps DropDownCount rows and shows a vertical scroll bar.
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        items_->NarrowSearch = narrow;
        OpenGrid();
        RECT bounds;
        GetWindowRect(combo_->DropDownGrid()->Handle(), &bounds);
        const Integer rows = narrow ? combo_->DropDownCount() : 5;
        EXPECT_EQ(combo_->RowsShown(), rows);
        // For 5 rows of height h, the grid's window is 5h + 5 pixels tall.
        EXPECT_EQ(bounds.bottom - bounds.top, combo_->DropDownGrid()->DefaultRowHeight() * rows + 5);
        EXPECT_EQ(combo_->DropDownGrid()->ShowVertScrollBar(), narrow);
        TypeKey(VK_ESCAPE);
        PumpMessages();
    }
}

// ---- master-detail lookups

class DetailLookupCombo : public LookupComboOnLibraryTable {
protected:
    void SetUp() override
    {
        LookupComboOnLibraryTable::SetUp();
        orders_->Open();
        // The index and master link are set before Open, and orders_ is already open. This way
        // items_ opens holding only the items of the current order's group, on Grp+Code.
        items_->SetIndexName(" 1 - Grp+Code");
        items_->SetMasterSource(ordersSource_);
        items_->SetMasterFields("Grp");
        items_->Open();
        combo_->SetLookupTable(items_);
        combo_->SetLookupField("Code");
        combo_->SetDataSource(ordersSource_);
        combo_->SetDataField("Code");
        ShowForm();
    }
};

TEST_F(DetailLookupCombo, TheListShowsAndSearchesTheItemsOfTheOrdersGroup)
{
    // Order 1 holds C3, so the combo shows that code as its text.
    EXPECT_EQ(combo_->Text(), "C3");
    OpenGrid();
    // With Grp fixed by the master, typing searches the Code field of the Grp+Code index.
    EXPECT_EQ(combo_->SearchField(), "Code");
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"A1", "C3"}));
    EXPECT_EQ(HighlightedCode(), "C3");
    EXPECT_TRUE(SaveWindowToPng(combo_->DropDownGrid()->Handle(), "vxdblook-table-detail-list.png"));

    Type("B");
    EXPECT_FALSE(combo_->LastSearchFound()) << "B2 is of another group";
    TypeKey(VK_BACK);
    Type("A");
    EXPECT_TRUE(combo_->LastSearchFound());
    EXPECT_EQ(ItemCode(), "A1");
    // Enter writes A1 into the order's Code field. The Post stores it before the order moves on.
    TypeKey(VK_RETURN);
    PumpMessages();
    EXPECT_EQ(Trim(orders_->FieldByName("Code")->AsString()), "A1");
    orders_->Post();

    // The next order is of group 2: the list follows it and shows its item.
    orders_->Next();
    PumpMessages();
    EXPECT_EQ(combo_->Text(), "B2");
    OpenGrid();
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"B2", "E5"}));
    EXPECT_EQ(HighlightedCode(), "B2");
    TypeKey(VK_ESCAPE);
    PumpMessages();

    // Back on order 1, the list's range and the text follow the stored A1.
    orders_->First();
    PumpMessages();
    EXPECT_EQ(combo_->Text(), "A1") << "the value written before";
    EXPECT_EQ(items_->SearchDepth, 0);
}

// ---- a calculated field synchronised through the lookup lines

// The orders' fields with ItemName, the item's name calculated through the lookup lines; the tables opened.
void AddItemNameAndOpen(TvxTable* orders, TvxTable* items)
{
    // The fields are created before Open, so the table uses these fields. ItemName, a calculated
    // field, is declared alongside the stored ones.
    for (const char* name : {"No", "Grp"}) {
        auto* field = CreateObject<TSmallintField>(orders);
        field->SetFieldName(name);
        field->SetDataSet(orders);
    }
    auto* code = CreateObject<TStringField>(orders);
    code->SetFieldName("Code");
    code->SetSize(8);
    code->SetDataSet(orders);
    auto* itemName = CreateObject<TStringField>(orders);
    itemName->SetFieldName("ItemName");
    itemName->SetSize(12);
    itemName->SetFieldKind(fkCalculated);
    itemName->SetDataSet(orders);
    // The lookup line names ItemName, the items table, its Name field and the index " 0 - Code".
    // The link line pairs the order's Code with the item's Code.
    orders->LookupFields()->Add("ItemName;vavuz;items;Name; 0 - Code");
    orders->LookupLinks()->Add("Code;Code");
    orders->Open();
    items->Open();
}

TEST_F(LookupComboOnLibraryTable, ACalculatedFieldSynchronisesTheTableOnAnExactRange)
{
    AddItemNameAndOpen(orders_, items_);
    std::vector<bool> exactWhileMoving;
    // Records UseExactRange at each move of items_, to see how the table reached the linked
    // record.
    items_->BeforeScroll = [&](TDataSet*) { exactWhileMoving.push_back(items_->UseExactRange); };
    combo_->SetLookupTable(items_);
    // Binding to a calculated field makes the combo derive its lookup field from the lookup links,
    // giving Code.
    combo_->SetDataField("ItemName");
    combo_->SetDataSource(ordersSource_);
    ShowForm();
    EXPECT_EQ(combo_->LookupField(), "Code");
    EXPECT_EQ(combo_->Text(), "smithers");

    // Moving to A1 first forces the drop-down to move the table back to C3, the record linked to
    // order 1.
    items_->First();
    exactWhileMoving.clear();
    OpenGrid();
    EXPECT_EQ(ItemCode(), "C3");
    EXPECT_EQ(HighlightedCode(), "C3");
    ASSERT_FALSE(exactWhileMoving.empty());
    EXPECT_TRUE(exactWhileMoving.front()) << "the table moved to the linked record on an exact range";
    EXPECT_FALSE(items_->UseExactRange);

    // "Smy" seeks by the Name index. Enter writes E5's code into the order and shows Smythe.
    Type("Smy");
    EXPECT_EQ(items_->IndexName(), " 2 - Name") << "typing searches the shown result field";
    TypeKey(VK_RETURN);
    PumpMessages();
    EXPECT_EQ(Trim(orders_->FieldByName("Code")->AsString()), "E5");
    EXPECT_EQ(combo_->Text(), "Smythe");
}

TEST_F(LookupComboOnLibraryTable, AReadOnlyTableKeepsItsKeyWhenARowIsTaken)
{
    // Records any dialog the combo would show, so the test can check that none appeared.
    TScriptedDialogs dialogs;
    orders_->SetReadOnly(true);
    AddItemNameAndOpen(orders_, items_);
    combo_->SetLookupTable(items_);
    combo_->SetDataField("ItemName");
    combo_->SetDataSource(ordersSource_);
    ShowForm();
    OpenGrid();
    Type("Smy");
    TypeKey(VK_RETURN);
    PumpMessages();
    EXPECT_FALSE(combo_->IsDroppedDown());
    // Taking a row on a read-only order must close the list without a dialog, leave the order in
    // browse, and keep Code C3 and its name.
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.Shown[0].Text;
    EXPECT_EQ(orders_->State(), dsBrowse);
    EXPECT_EQ(Trim(orders_->FieldByName("Code")->AsString()), "C3");
    EXPECT_EQ(combo_->Text(), "smithers");
}

}  // namespace


// Filling the grid with the last column is the list's own layout, not a width for its field: the list opens, takes
// keys and opens again at one width.
TEST_F(LookupComboOnLibraryTable, AListWithTitlesAndLinesKeepsItsWidth)
{
    items_->Open();
    combo_->SetLookupTable(items_);
    combo_->SetLookupField("Code");
    combo_->Selected()->Add("Code\t8\tCode");
    combo_->Selected()->Add("Name\t14\tName");
    combo_->Selected()->Add("Grp\t4\tGroup");
    // Titles and column and row lines are on, and three columns are shown; the width is measured
    // at the first opening.
    combo_->SetOptions({loTitles, loColLines, loRowLines});
    ShowForm();
    auto gridWidth = [this] {
        RECT bounds;
        GetWindowRect(combo_->DropDownGrid()->Handle(), &bounds);
        return bounds.right - bounds.left;
    };
    OpenGrid();
    const auto opened = gridWidth();
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        items_->NarrowSearch = narrow;
        // Narrowing and a typed 'S', waited on past the search pause, must leave the grid as wide
        // as at the first opening.
        if (!combo_->IsDroppedDown()) OpenGrid();
        EXPECT_EQ(gridWidth(), opened);
        TypeKey('S');
        PumpFor(600);
        EXPECT_EQ(gridWidth(), opened);
        TypeKey(VK_ESCAPE);
        PumpMessages();
    }
}
