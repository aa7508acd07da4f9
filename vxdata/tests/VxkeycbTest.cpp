// The index chooser and the incremental search edit over in-memory datasets that publish their index information.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/IndexDefs.h"
#include "db/MemDataSet.h"
#include "vxdata/Vxmaskkey.h"
#include "vxdata/tests/KeyComboForm.h"

namespace {

using Texts = std::vector<std::string>;

// An in-memory table that publishes its indexes, its master source and its picture masks as tables do.
class TIndexedData : public TMemDataSet {
    DUN_CLASS(TIndexedData, TMemDataSet)
public:
    explicit TIndexedData(TComponent* owner) : TMemDataSet(owner) {}

    // The index definitions are owned by the dataset; SetIndexDefs copies into them with Assign,
    // so the returned pointer stays the same object.
    TIndexDefs* IndexDefs() const { return indexDefs_.get(); }
    void SetIndexDefs(TIndexDefs* value) { indexDefs_->Assign(value); }
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& value) { indexName_ = value; }
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& value) { indexFieldNames_ = value; }
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* value) { masterSource_ = value; }
    TStrings* PictureMasks() const { return pictureMasks_.get(); }
    void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }

    // These published names are what make the dataset count as carrying index information; the
    // plain TMemDataSet in the refusal test lacks them and is turned away.
    static void Publish(TPublisher<TIndexedData>& p)
    {
        p.Property("IndexDefs", &TIndexedData::IndexDefs, &TIndexedData::SetIndexDefs);
        p.Property("IndexName", &TIndexedData::IndexName, &TIndexedData::SetIndexName);
        p.Property("IndexFieldNames", &TIndexedData::IndexFieldNames, &TIndexedData::SetIndexFieldNames);
        p.Property("MasterSource", &TIndexedData::MasterSource, &TIndexedData::SetMasterSource);
        p.Property("PictureMasks", &TIndexedData::PictureMasks, &TIndexedData::SetPictureMasks);
    }

private:
    std::unique_ptr<TIndexDefs> indexDefs_ = std::make_unique<TIndexDefs>(this);
    std::string indexName_;
    std::string indexFieldNames_;
    TDataSource* masterSource_ = nullptr;
    // Each picture-mask line is tab-separated and starts with the field name, as in the line the
    // mask test adds.
    std::unique_ptr<TStringList> pictureMasks_ = std::make_unique<TStringList>();
};

// A dataset answering to the library's query class name, with a query's live request and master source.
class TQueryData : public TIndexedData {
    DUN_CLASS(TQueryData, TIndexedData)
public:
    explicit TQueryData(TComponent* owner) : TIndexedData(owner) {}
    TDataSource* DataSource() const { return master_; }
    void SetDataSource(TDataSource* value) { master_ = value; }
    // RequestLive is a plain field published directly, with no accessor pair.
    bool RequestLive = false;

    static void Publish(TPublisher<TQueryData>& p)
    {
        p.Property("DataSource", &TQueryData::DataSource, &TQueryData::SetDataSource);
        p.Property("RequestLive", &TQueryData::RequestLive);
    }

private:
    TDataSource* master_ = nullptr;
};
// The comma expression exists only to run AddAnswerName during static initialisation, so checks by
// class name treat TQueryData as the library's query class.
const bool queryNamed = (TQueryData::StaticClass()->AddAnswerName("TvxQuery"), true);

// A dataset answering to the client dataset's class name: ordered by fields, not by named indexes.
class TClientDataSet : public TMemDataSet {
    DUN_CLASS(TClientDataSet, TMemDataSet)
public:
    explicit TClientDataSet(TComponent* owner) : TMemDataSet(owner) {}
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& value) { indexFieldNames_ = value; }

    static void Publish(TPublisher<TClientDataSet>& p)
    {
        p.Property("IndexFieldNames", &TClientDataSet::IndexFieldNames, &TClientDataSet::SetIndexFieldNames);
    }

private:
    std::string indexFieldNames_;
};

// A grid's stand-in: it publishes the Selected lines of the fields it shows.
class TSelectedHolder : public TComponent {
    DUN_CLASS(TSelectedHolder, TComponent)
public:
    explicit TSelectedHolder(TComponent* owner) : TComponent(owner) {}
    TStrings* Selected() const { return lines_.get(); }
    void SetSelected(TStrings* value) { lines_->Assign(value); }
    static void Publish(TPublisher<TSelectedHolder>& p)
    {
        p.Property("Selected", &TSelectedHolder::Selected, &TSelectedHolder::SetSelected);
    }

private:
    std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
};

// Five people; City is hidden, Photo cannot order anything.
void FillPeople(TMemDataSet* data)
{
    // Photo is a graphic field, so no item is built from it; City is hidden after Open, so it is
    // left out of the index lists.
    data->FieldDefs()->Add("Id", ftInteger);
    data->FieldDefs()->Add("LastName", ftString, 20);
    data->FieldDefs()->Add("City", ftString, 20);
    data->FieldDefs()->Add("Photo", ftGraphic);
    data->Open();
    data->FieldByName("LastName")->SetDisplayLabel("Last~Name");
    data->FieldByName("City")->SetVisible(false);
    const struct {
        Integer id;
        const char* name;
        const char* city;
    } people[] = {{1, "Adams", "Boston"}, {2, "Baker", "Denver"}, {3, "Smith", "Austin"}, {4, "Smithers", "Dallas"},
                  {5, "Young", "Miami"}};
    // Only three values are appended per record, so Photo stays empty.
    for (const auto& person : people) data->AppendRecord({Variant(person.id), Variant(person.name), Variant(person.city)});
    // First puts the cursor back on Adams, the first record appended.
    data->First();
}

class KeyComboMemory : public KeyComboForm {
protected:
    void SetUp() override
    {
        KeyComboForm::SetUp();
        data = new TIndexedData(form.get());
        TIndexDefs* defs = data->IndexDefs();
        // The unnamed primary index lists as its field "Id". ByName and ByNameCI both start with
        // LastName and merge into one item, ByNameDesc lists separately with " - Desc", and ByCity
        // is dropped because City is hidden.
        defs->Add("", "Id", {ixPrimary, ixUnique});
        defs->Add("ByName", "LastName", {});
        defs->Add("ByNameCI", "LastName;City", {ixCaseInsensitive});
        defs->Add("ByNameDesc", "LastName", {ixDescending});
        defs->Add("ByCity", "City", {});
        FillPeople(data);
        data->SetIndexName("ByName");
        source->SetDataSet(data);
    }

    TIndexedData* data = nullptr;
};

TEST_F(KeyComboMemory, ListsFirstFieldLabelsMergedAndSelectsTheCurrentIndex)
{
    combo->SetDataSource(source);
    // The unnamed index by its field; "~" read as a blank; the two ascending name indexes as one item; the hidden
    // City's index left out.
    EXPECT_EQ(Items(), (Texts{"Id", "Last Name", "Last Name - Desc"}));
    // The ascending index is current: its own item, not the descending one listed after it.
    EXPECT_EQ(combo->Text(), "Last Name");
    EXPECT_TRUE(Warnings().empty());

    const struct {
        const char* indexName;
        const char* indexFieldNames;
        const char* selected;
    } cases[] = {{"byNAMEdesc", "", "Last Name - Desc"}, {"", "", "Id"}, {"ByCity", "", ""},
                 {"ByName", "lastname;city", "Last Name"}, {"ByName", "City", ""}};
    for (const auto& c : cases) {
        data->SetIndexName(c.indexName);
        data->SetIndexFieldNames(c.indexFieldNames);
        // BuildList is called in each round so the combo rereads the index name and field names
        // just set.
        combo->BuildList();
        EXPECT_EQ(combo->Text(), c.selected) << c.indexName << " / " << c.indexFieldNames;
    }
}

TEST_F(KeyComboMemory, PickingAnItemMakesItsIndexCurrentPreferringACaseInsensitiveOne)
{
    combo->SetDataSource(source);
    // OnChange fires once per pick: two mouse picks and one key press make three.
    Integer changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    PickWithMouse(0);
    EXPECT_EQ(data->IndexName(), "");
    EXPECT_EQ(combo->Text(), "Id");
    // The merged "Last Name" item sets ByNameCI, the case-insensitive index, rather than ByName.
    PickWithMouse(1);
    EXPECT_EQ(data->IndexName(), "ByNameCI");
    EXPECT_EQ(combo->Text(), "Last Name");
    // The keyboard picks too.
    combo->SetFocus();
    // Down moves from item 1 to item 2, the descending index.
    TypeKey(VK_DOWN);
    EXPECT_EQ(data->IndexName(), "ByNameDesc");
    EXPECT_EQ(changes, 3);
}

TEST_F(KeyComboMemory, AllIndexesByNameWithThePrimaryKeyName)
{
    // In show-all mode the unnamed primary index is listed under the primary key name.
    combo->SetPrimaryKeyName("Main");
    combo->SetDataSource(source);
    combo->SetShowAllIndexes(true);
    EXPECT_EQ(Items(), (Texts{"Main", "ByName", "ByNameCI", "ByNameDesc", "ByCity"}));
    EXPECT_EQ(combo->Text(), "ByName");
    PickWithMouse(4);
    EXPECT_EQ(data->IndexName(), "ByCity");
    PickWithMouse(0);
    EXPECT_EQ(data->IndexName(), "");
    EXPECT_EQ(combo->Text(), "Main");

    // An empty primary key name falls back to "PrimaryKey", which BuildList then shows as the
    // first item.
    combo->SetPrimaryKeyName("");
    EXPECT_EQ(combo->GetPrimaryKeyName(), "PrimaryKey");
    combo->BuildList();
    EXPECT_EQ(Items().front(), "PrimaryKey");
    EXPECT_EQ(combo->Text(), "PrimaryKey");
}

TEST_F(KeyComboMemory, ForAGridListsTheIndexesOfItsSelectedFields)
{
    TStringList selected;
    selected.Add("City\t20\tTown");
    TSelectedHolder grid(nullptr);
    grid.SetSelected(&selected);
    combo->SetDataSource(source);
    // Given a grid, the list is limited to indexes over the grid's selected fields. Only "City"
    // appears, even though that field is hidden.
    combo->BuildList(&grid);
    EXPECT_EQ(Items(), (Texts{"City"}));
}

TEST_F(KeyComboMemory, RefusesDatasetsWithoutIndexInformationAndChildTables)
{
    // A dataset without the published index properties is refused: the combo keeps no DataSource
    // and warns.
    auto* plain = new TMemDataSet(form.get());
    FillPeople(plain);
    TDataSource plainSource(nullptr);
    plainSource.SetDataSet(plain);
    combo->SetDataSource(&plainSource);
    EXPECT_EQ(combo->DataSource(), nullptr);
    EXPECT_EQ(Warnings(), (Texts{"DataSource must point to a dataset containing index information."}));

    TDataSource master(nullptr);
    // A dataset with a master source is still accepted, but the list stays empty and a child-table
    // warning is added.
    data->SetMasterSource(&master);
    combo->SetDataSource(source);
    EXPECT_EQ(combo->DataSource(), source);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Warnings().back(), "TvxKeyCombo: Data Source can not be a child table.\r"
                                 "Component Keys has a MasterSource defined.");
}

TEST_F(KeyComboMemory, ForgetsAFreedDataSourceAndFollowsItsDataset)
{
    // This source has no owner, so freeing it below must clear the combo's reference.
    auto* own = new TDataSource(nullptr);
    own->SetDataSet(data);
    combo->SetDataSource(own);
    data->SetIndexName("ByNameDesc");
    // Refresh is enough for the combo to pick up the new index; no BuildList call is needed.
    data->Refresh();
    EXPECT_EQ(combo->Text(), "Last Name - Desc");
    // A label that changed rebuilds the list.
    data->FieldByName("LastName")->SetDisplayLabel("Surname");
    data->Refresh();
    EXPECT_EQ(Items(), (Texts{"Id", "Surname", "Surname - Desc"}));
    EXPECT_EQ(combo->Text(), "Surname - Desc");
    own->Free();
    EXPECT_EQ(combo->DataSource(), nullptr);
}

TEST_F(KeyComboForm, ClientDatasetIsOrderedByAnyOrderableField)
{
    // With only IndexFieldNames, every orderable field becomes an item, the hidden City included
    // and the graphic Photo excluded. The text comes from the first field of "LastName;Id", and a
    // pick writes a single field name back.
    auto* client = new TClientDataSet(form.get());
    FillPeople(client);
    client->SetIndexFieldNames("LastName;Id");
    source->SetDataSet(client);
    combo->SetDataSource(source);
    EXPECT_EQ(Items(), (Texts{"Id", "Last Name", "City"}));
    EXPECT_EQ(combo->Text(), "Last Name");
    PickWithMouse(2);
    EXPECT_EQ(client->IndexFieldNames(), "City");
}

// ---- the search edit

class SearchMemory : public KeyComboMemory {
protected:
    void SetUp() override
    {
        KeyComboMemory::SetUp();
        // ByNameCI makes the searched field LastName and the search case-insensitive.
        data->SetIndexName("ByNameCI");
        search->SetDataSource(source);
    }
    std::string LastName() { return data->FieldByName("LastName")->AsString(); }
};

TEST_F(SearchMemory, SearchesOnce333msAfterTheLastChangingKey)
{
    // The second key restarts the wait: "s" at 0 ms and "m" at 200 ms put the search at 533 ms.
    // Typing "sm" lands on Smith, the first name starting with it.
    TypeIntoSearch("s");
    timers.Advance(200);
    TypeIntoSearch("m");
    timers.Advance(332);
    EXPECT_TRUE(searches.empty());
    timers.Advance(1);
    EXPECT_EQ(searches, (std::vector<bool>{true}));
    EXPECT_EQ(LastName(), "Smith");

    // Delete at the end of the text changes nothing, Home is no search key: no search starts.
    TypeKey(VK_DELETE);
    TypeKey(VK_HOME);
    timers.Advance(1000);
    EXPECT_EQ(searches.size(), 1u);

    // Without completion Backspace searches like any other key.
    TypeKey(VK_END);
    TypeKey(VK_BACK);
    timers.Advance(333);
    EXPECT_EQ(searches.size(), 2u);
    EXPECT_EQ(search->Text(), "s");
}

TEST_F(SearchMemory, ShowMatchTextCompletesAndSelectsAndBackspaceDoesNotSearch)
{
    // "smit" completes to "Smith", and the added "h" is selected (start 4, length 1).
    search->SetShowMatchText(true);
    TypeIntoSearch("smit");
    timers.Advance(333);
    EXPECT_EQ(searches, (std::vector<bool>{true}));
    EXPECT_EQ(search->Text(), "Smith");
    EXPECT_EQ(search->SelStart(), 4);
    EXPECT_EQ(search->SelLength(), 1);

    // The first Backspace deletes the selected completion and the second deletes a typed letter;
    // neither starts a search.
    TypeKey(VK_BACK);
    EXPECT_EQ(search->Text(), "Smit");
    TypeKey(VK_BACK);
    timers.Advance(1000);
    EXPECT_EQ(search->Text(), "Smi");
    EXPECT_EQ(searches.size(), 1u);

    // Typing on searches again; a text no record starts with reports no match and keeps the text.
    TypeText("thx");
    timers.Advance(333);
    EXPECT_EQ(searches, (std::vector<bool>{true, false}));
    EXPECT_EQ(search->Text(), "Smithx");

    // After Clear, a new letter searches from scratch and completes to "Young".
    search->Clear();
    EXPECT_EQ(search->Text(), "");
    TypeText("y");
    timers.Advance(333);
    EXPECT_EQ(search->Text(), "Young");
}

TEST_F(SearchMemory, SearchFieldAndCurrentIndexChooseTheSearchedField)
{
    // Without SearchField the current index's first field is searched with its case rule.
    data->SetIndexName("ByCity");
    TypeIntoSearch("d");
    timers.Advance(333);
    EXPECT_EQ(searches, (std::vector<bool>{false}));
    data->SetIndexName("ByNameCI");
    search->Clear();
    TypeText("you");
    timers.Advance(333);
    EXPECT_EQ(LastName(), "Young");

    // SearchField overrides the index's field: "3" finds Id 3, Smith.
    search->SetSearchField("Id");
    search->Clear();
    TypeText("3");
    timers.Advance(333);
    EXPECT_EQ(LastName(), "Smith");
    // A text that does not suit the field finds nothing.
    search->Clear();
    TypeText("x");
    timers.Advance(333);
    // "x" cannot be read as an Id, so the search reports false and the cursor stays on Smith.
    EXPECT_FALSE(searches.back());
    EXPECT_EQ(LastName(), "Smith");
}

TEST_F(SearchMemory, KeysOutsideThePictureMaskAreRefused)
{
    // With "###", each letter is refused with a beep: "a1b2" keeps "12", and the beep counter
    // rises by two.
    search->SetPictureMask("###");
    const Integer beeps = vxRefuseBeeps;
    TypeIntoSearch("a1b2");
    EXPECT_EQ(search->Text(), "12");
    EXPECT_EQ(vxRefuseBeeps, beeps + 2);

    // The mask of the searched field (the current index's first field), with the edit's auto-fill.
    search->SetPictureMask("");
    search->SetPictureMaskFromField(true);
    // With this mask line for LastName, "s1m" becomes "Sm": the digit is refused and the first
    // letter is upper-cased.
    data->PictureMasks()->Add("LastName\t&*?\tT\tF");
    search->Clear();
    TypeText("s1m");
    EXPECT_EQ(search->Text(), "Sm");
    timers.Advance(333);
    EXPECT_EQ(LastName(), "Smith");
}

// A query is located with the case rule of its index on the field; without one, and when it is live under a master,
// by the library's locate, which ignores case.
TEST_F(KeyComboForm, QueryIsLocatedByTheCaseRuleOfItsIndex)
{
    TDataSource master(nullptr);
    const struct {
        // Cases traced with "smi": no index at all uses locate and finds Smith; only a
        // case-sensitive index finds nothing; a case-insensitive index wins over a case-sensitive
        // one; a live query under a master uses locate despite its case-sensitive index.
        bool caseInsensitiveIndex, caseSensitiveIndex, liveUnderMaster, found;
    } cases[] = {{false, false, false, true}, {false, true, false, false}, {true, true, false, true},
                 {false, true, true, true}};
    for (const auto& c : cases) {
        auto* query = new TQueryData(form.get());
        if (c.caseSensitiveIndex) query->IndexDefs()->Add("ByName", "LastName", {});
        if (c.caseInsensitiveIndex) query->IndexDefs()->Add("ByNameCI", "LastName", {ixCaseInsensitive});
        FillPeople(query);
        query->RequestLive = c.liveUnderMaster;
        query->SetDataSource(c.liveUnderMaster ? &master : nullptr);
        source->SetDataSet(query);
        search->SetDataSource(source);
        search->SetSearchField("LastName");
        search->Clear();
        TypeIntoSearch("smi");
        timers.Advance(333);
        ASSERT_FALSE(searches.empty());
        EXPECT_EQ(searches.back(), c.found) << c.caseInsensitiveIndex << c.caseSensitiveIndex << c.liveUnderMaster;
        // The source is detached before the query is freed, so it never points at a freed dataset.
        source->SetDataSet(nullptr);
        query->Free();
    }
}

TEST_F(KeyComboForm, SearchWithoutDataSourceOrDatasetWarns)
{
    // Typing with no data source warns once; an empty source then warns that it has no dataset,
    // and no search is recorded.
    TypeIntoSearch("a");
    TDataSource empty(nullptr);
    search->SetDataSource(&empty);
    TypeText("b");
    timers.Advance(1000);
    EXPECT_EQ(Warnings(), (Texts{"DataSource not defined - object Search", "Dataset not defined for DataSource"}));
    EXPECT_TRUE(searches.empty());
    // The search edit is detached because the stack source dies when the test returns.
    search->SetDataSource(nullptr);
}

}  // namespace
