// The Btrieve table on host files of the record manager: a data module read from its form file with tables on
// the alias VAVUZ, opened by table name with layout resources, searched by key, limited by ranges and filters,
// and edited.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/ClassRegistry.h"
#include "classes/DataModule.h"
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "engine/bk/BkDatabase.h"
#include "engine/bk/BkSession.h"
#include "engine/bk/BkTable.h"
#include "engine/components/BseDatabase.h"
#include "engine/tables/DBTables.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"

namespace {

namespace fs = std::filesystem;

// Tests the Btrieve table component against host files rebuilt in a fresh temporary folder for
// every test. SetUp makes the folder, writes the client file and a case file of three records,
// installs a machine-registry override and the demo registry for that folder, then creates the
// data module and points its Clients and Cases tables at "path;RES:layout" names. The code helpers
// read client codes by walking from the current record to Eof, so every call moves the cursor and
// leaves it at the end. TearDown frees the module, deactivates the default session, drops the
// registry override and deletes the folder, in that order.
class TBkTableModule : public TDataModule {
    DUN_CLASS(TBkTableModule, TDataModule)
public:
    explicit TBkTableModule(TComponent* owner) : TDataModule(owner) {}

    // Publish binds these pointers by the names "Clients" and "Cases". SetUp uses them right after
    // CreateObject without a null check.
    TbkTable* Clients = nullptr;
    TbkTable* Cases = nullptr;

    static void Publish(TPublisher<TBkTableModule>& p)
    {
        p.Field("Clients", &TBkTableModule::Clients);
        p.Field("Cases", &TBkTableModule::Cases);
    }
};

// Pads a code with spaces to the 7-character key width, so Key("ACME") is "ACME" followed by three
// spaces. A code longer than 7 would make the pad count wrap, so callers pass at most 7
// characters.
std::string Key(const std::string& code) { return code + std::string(7 - code.size(), ' '); }

class BkTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and a per-process counter give every test its own folder, such as
        // bktable_<pid>_1 and then bktable_<pid>_2.
        static int counter = 0;
        folder_ = (fs::temp_directory_path() /
                   ("bktable_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter)))
                      .string();
        // Clears anything left under the same name before the host files are written.
        fs::remove_all(folder_);
        MakeHostFiles();
        // The override lasts for the whole test. TearDown resets it only after the session is
        // deactivated.
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        module_ = CreateObject<TBkTableModule>(nullptr);
        clients_ = module_->Clients;
        cases_ = module_->Cases;
        // The part after ";RES:" names the layout resource. Test
        // RequesterFailuresRaiseEngineErrors shows that a missing file or an unknown layout makes
        // Open throw.
        clients_->SetTableName(Path("yclient.qf") + ";RES:YCLIENT");
        cases_->SetTableName(Path("ycase.qf") + ";RES:YCASE");
    }

    void TearDown() override
    {
        // The module and its tables are freed before the default session goes inactive, and the
        // registry override is dropped last.
        module_->Free();
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void MakeHostFiles()
    {
        THostDataDir dir(folder_);
        MakeClientFile(dir);
        dir.MakeFile("ycase.qf");
        // The detail-table test depends on these three records: ACME with suffix 10, and CARTER
        // with suffixes 1 and 2.
        for (const auto& [client, suffix] : {std::pair{"ACME", "10"}, {"CARTER", "1"}, {"CARTER", "2"}}) {
            THostRecord matter = dir.NewRecord("ycase.qf");
            // Case Suffix is written through RightJustified to width 7. LeftJustCaseSuffix keeps
            // the bare text.
            matter.Set("Client Code", client).Set("Case Suffix", RightJustified(suffix, 7));
            matter.Set("LeftJustCaseSuffix", suffix);
            dir.Insert("ycase.qf", matter);
        }
    }

    std::string Path(const std::string& file) const { return folder_ + "\\" + file; }

    // Trim strips the padding that Key adds, so results compare against bare codes.
    std::string Code() const { return Trim(clients_->FieldByName("Client Code")->AsString()); }

    // The client codes from the current record to the end.
    std::vector<std::string> CodesFromHere()
    {
        std::vector<std::string> codes;
        // Leaves the cursor at Eof. Callers that need a record afterwards move it again.
        for (; !clients_->Eof(); clients_->Next()) codes.push_back(Code());
        return codes;
    }
    std::vector<std::string> AllCodes()
    {
        clients_->First();
        return CodesFromHere();
    }

    void OpenClientsOnIndex(const std::string& index)
    {
        clients_->SetIndexName(index);
        clients_->Open();
    }

    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    TBkTableModule* module_ = nullptr;
    TbkTable* clients_ = nullptr;
    TbkTable* cases_ = nullptr;
};

using Codes = std::vector<std::string>;

TEST_F(BkTables, TheFirstTableStartsTheEngineAndTablesShareTheAliasDatabase)
{
    EXPECT_EQ(BkEngine(), nullptr);
    EXPECT_FALSE(BkDefaultSession()->Active());
    EXPECT_EQ(BkDefaultSession()->SessionName(), "Btrieve");

    // Opening the first table is what starts the engine and activates the default session.
    OpenClientsOnIndex("1");
    EXPECT_NE(BkEngine(), nullptr);
    EXPECT_TRUE(BkDefaultSession()->Active());
    cases_->Open();
    ASSERT_NE(clients_->Database(), nullptr);
    EXPECT_EQ(clients_->Database(), cases_->Database());
    // The alias is set as "VAVUZ" elsewhere, but the shared database reports its name in lower
    // case.
    EXPECT_EQ(clients_->Database()->DatabaseName(), "vavuz");
    // One reference is counted for each open table that uses the database.
    EXPECT_EQ(clients_->Database()->RefCount(), 2);
    EXPECT_EQ(Trim(cases_->FieldByName("Client Code")->AsString()), "ACME");
}

TEST_F(BkTables, IndexesAreSelectedByName)
{
    OpenClientsOnIndex("1");
    EXPECT_EQ(AllCodes(), (Codes{"ACME", "BAKER", "CARTER", "DELTA", "EVANS"}));
    EXPECT_EQ(clients_->RecordCount(), 5);

    ASSERT_TRUE(clients_->FindKey({Key("DELTA")}));
    // Switching to key 0 keeps the current record. The walk then continues in key 0 order from
    // DELTA, so ACME appears only after BAKER.
    clients_->SetIndexName("0");
    EXPECT_EQ(clients_->IndexName(), "0");
    EXPECT_EQ(clients_->IndexFieldNames(), "");
    EXPECT_EQ(Code(), "DELTA") << "the current record stays";
    EXPECT_EQ(CodesFromHere(), (Codes{"DELTA", "EVANS", "BAKER", "ACME"}));
    EXPECT_EQ(AllCodes(), (Codes{"CARTER", "DELTA", "EVANS", "BAKER", "ACME"}));
}

TEST_F(BkTables, AKeyNumberAfterAGapSelectsThatKey)
{
    OpenClientsOnIndex("3");  // the client file's keys are 0, 1 and 3: 3 is the last-name key
    EXPECT_EQ(AllCodes(), (Codes{"CARTER", "DELTA", "EVANS", "BAKER", "ACME"}));
    // A bare "Y" is passed rather than a padded Key, because this key is not the 7-character code.
    clients_->FindNearest({std::string("Y")});
    EXPECT_EQ(Code(), "BAKER");
}

TEST_F(BkTables, FindKeyMovesOnlyToAnExactKey)
{
    OpenClientsOnIndex("1");
    int before = 0, after = 0;
    clients_->BeforeScroll = [&](TDataSet*) { ++before; };
    clients_->AfterScroll = [&](TDataSet*) { ++after; };

    EXPECT_TRUE(clients_->FindKey({Key("CARTER")}));
    EXPECT_EQ(Code(), "CARTER");
    // A successful FindKey fires BeforeScroll and AfterScroll once each.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // "CARR" has no exact key, so the cursor stays on CARTER. BeforeScroll still fires, but
    // AfterScroll does not.
    EXPECT_FALSE(clients_->FindKey({Key("CARR")}));
    EXPECT_EQ(Code(), "CARTER");
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(CodesFromHere(), (Codes{"CARTER", "DELTA", "EVANS"}));
}

TEST_F(BkTables, FindNearestMovesToTheFirstKeyAtOrAfterTheValue)
{
    OpenClientsOnIndex("1");
    clients_->FindNearest({Key("C")});
    EXPECT_EQ(Code(), "CARTER");
    clients_->FindNearest({Key("DELTA")});
    EXPECT_EQ(Code(), "DELTA");
    clients_->FindNearest({Key("ZZZ")});
    // A value past the last key may end either at Eof or on the last record, and the test accepts
    // both.
    EXPECT_TRUE(clients_->Eof() || Code() == "EVANS");
}

// Fault mended: past the range's last key the search raised the end of data; it ends on the range's last record.
TEST_F(BkTables, FindNearestPastARangesLastKeyEndsOnItsLastRecord)
{
    OpenClientsOnIndex("1");
    // "CAT    " sorts after "CARTER " because 'T' comes after 'R', so the nearest key lies past
    // the range's upper end.
    clients_->SetRange({Key("BAKER")}, {Key("CARTER")});
    EXPECT_NO_THROW(clients_->FindNearest({Key("CAT")}));
    EXPECT_EQ(Code(), "CARTER");
    EXPECT_EQ(AllCodes(), (Codes{"BAKER", "CARTER"}));
}

TEST_F(BkTables, RangesLimitTheRecordsUntilCancelled)
{
    OpenClientsOnIndex("1");
    clients_->Last();
    // Setting a range moves the cursor from EVANS to the range's first record, BAKER.
    clients_->SetRange({Key("BAKER")}, {Key("DELTA")});
    EXPECT_EQ(Code(), "BAKER");
    EXPECT_EQ(CodesFromHere(), (Codes{"BAKER", "CARTER", "DELTA"}));
    EXPECT_EQ(AllCodes(), (Codes{"BAKER", "CARTER", "DELTA"}));

    clients_->FindKey({Key("CARTER")});
    clients_->SetRange({Key("BAKER")}, {Key("DELTA")});
    EXPECT_EQ(Code(), "CARTER") << "the same range again does not move";

    clients_->CancelRange();
    EXPECT_EQ(Code(), "CARTER");
    EXPECT_EQ(AllCodes(), (Codes{"ACME", "BAKER", "CARTER", "DELTA", "EVANS"}));

    // An empty start bound opens the range from the first key, giving ACME through BAKER.
    clients_->SetRange({}, {Key("BAKER")});
    EXPECT_EQ(AllCodes(), (Codes{"ACME", "BAKER"}));
    clients_->SetIndexName("0");
    EXPECT_EQ(AllCodes().size(), 5u) << "another index removes the range";
}

TEST_F(BkTables, FiltersCompareFieldsAsText)
{
    OpenClientsOnIndex("1");
    // The comparison is on the text of Unassigned, so '8' is compared character by character and
    // not as a number.
    clients_->SetFilter("[Unassigned] < '8'");
    clients_->SetFiltered(true);
    EXPECT_EQ(AllCodes(), (Codes{"ACME", "CARTER", "EVANS"}));
    clients_->SetFiltered(false);
    EXPECT_EQ(AllCodes().size(), 5u);
}

TEST_F(BkTables, RecordFilterEventsAndLocateWorkOnTheTable)
{
    OpenClientsOnIndex("1");
    clients_->SetOnFilterRecord([](TDataSet* dataSet, bool& accept) {
        // Takes only records whose Unassigned text starts with "8".
        accept = dataSet->FieldByName("Unassigned")->AsString().substr(0, 1) == "8";
    });
    clients_->SetFiltered(true);
    EXPECT_EQ(AllCodes(), (Codes{"BAKER", "DELTA"}));
    clients_->SetFiltered(false);

    EXPECT_TRUE(clients_->Locate("Client Last Name", Variant("Clark"), {}));
    EXPECT_EQ(Code(), "EVANS");
    // A failed Locate leaves the cursor on the record it was on.
    EXPECT_FALSE(clients_->Locate("Client Last Name", Variant("Nobody"), {}));
    EXPECT_EQ(Code(), "EVANS");
}

TEST_F(BkTables, EditsInsertsAndDeletesRecords)
{
    OpenClientsOnIndex("1");
    ASSERT_TRUE(clients_->FindKey({Key("CARTER")}));
    clients_->Edit();
    clients_->FieldByName("Client First Name")->SetAsString("Jane");
    clients_->Post();

    clients_->Append();
    clients_->FieldByName("Client Code")->SetAsString(Key("FOX"));
    clients_->FieldByName("Client Last Name")->SetAsString("Fox");
    clients_->FieldByName("Unassigned")->SetAsString("000000");
    clients_->Post();

    ASSERT_TRUE(clients_->FindKey({Key("BAKER")}));
    // The deleted BAKER and the appended FOX are checked only after a close and reopen, so the
    // result reflects the file and not a cached view.
    clients_->Delete();

    clients_->Close();
    OpenClientsOnIndex("1");
    EXPECT_EQ(AllCodes(), (Codes{"ACME", "CARTER", "DELTA", "EVANS", "FOX"}));
    ASSERT_TRUE(clients_->FindKey({Key("CARTER")}));
    EXPECT_EQ(Trim(clients_->FieldByName("Client First Name")->AsString()), "Jane");
    ASSERT_TRUE(clients_->FindKey({Key("FOX")}));
    EXPECT_EQ(Trim(clients_->FieldByName("Client Last Name")->AsString()), "Fox");
}

TEST_F(BkTables, TheDatabasesTransactionWritesItsChangesAtCommitAndNoneAfterRollback)
{
    OpenClientsOnIndex("1");
    TbqDatabase* database = clients_->Database();
    // Rollback runs first so the commit pass still finds BAKER. In the other order, BAKER would
    // already be deleted and the FindKey assertion would stop the test.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        database->StartTransaction();
        ASSERT_TRUE(clients_->FindKey({Key("BAKER")}));
        clients_->Delete();
        clients_->Append();
        clients_->FieldByName("Client Code")->SetAsString(Key("FOX"));
        clients_->FieldByName("Unassigned")->SetAsString("000000");
        clients_->Post();
        EXPECT_EQ(AllCodes(), (Codes{"ACME", "CARTER", "DELTA", "EVANS", "FOX"})) << "seen inside the transaction";
        if (commit)
            database->Commit();
        else
            database->Rollback();
        clients_->Close();
        OpenClientsOnIndex("1");
        EXPECT_EQ(AllCodes(), commit ? (Codes{"ACME", "CARTER", "DELTA", "EVANS", "FOX"})
                                     : (Codes{"ACME", "BAKER", "CARTER", "DELTA", "EVANS"}));
    }
}

// A record written last that sorts first on key 0 (it takes the number of the deleted first record) shows physical
// order apart from key 0 order.
TEST_F(BkTables, WithoutDefaultIndexRecordsComeInPhysicalOrderAndKeySearchesAreRefused)
{
    // With the default index off, the table reads in physical order and no key is active.
    clients_->SetDefaultIndex(false);
    clients_->Open();
    EXPECT_EQ(AllCodes(), (Codes{"CARTER", "DELTA", "EVANS", "BAKER", "ACME"}));
    clients_->First();
    // Keeps the AutoIncrement value of the first physical record, CARTER, so FOX can take it after
    // CARTER is deleted.
    const Integer firstNumber = clients_->FieldByName("AutoIncrement")->AsInteger();
    clients_->Delete();
    clients_->Append();
    clients_->FieldByName("AutoIncrement")->SetAsInteger(firstNumber);
    clients_->FieldByName("Client Code")->SetAsString(Key("FOX"));
    clients_->FieldByName("Unassigned")->SetAsString("000000");
    clients_->Post();
    EXPECT_EQ(AllCodes(), (Codes{"DELTA", "EVANS", "BAKER", "ACME", "FOX"}));
    try {
        clients_->FindKey({Integer(1)});
        FAIL() << "a key search ran without an index";
    } catch (const EDatabaseError& e) {
        // The message starts with the table's component name.
        EXPECT_EQ(e.Message(), "Clients: No index currently active");
    }

    // The table is closed before the setting is changed back and reopened on key 0.
    clients_->Close();
    clients_->SetDefaultIndex(true);
    clients_->Open();
    EXPECT_EQ(AllCodes(), (Codes{"FOX", "DELTA", "EVANS", "BAKER", "ACME"}));
    EXPECT_TRUE(clients_->FindKey({firstNumber}));
    EXPECT_EQ(Code(), "FOX");
}

TEST_F(BkTables, RequesterFailuresRaiseEngineErrors)
{
    OpenClientsOnIndex("1");
    clients_->Append();
    clients_->FieldByName("Client Code")->SetAsString(Key("ACME"));
    try {
        clients_->Post();
        FAIL() << "a duplicate key was posted";
    } catch (const ETDBEngineError& e) {
        EXPECT_NE(e.Message().find("Btrieve Status 5"), std::string::npos) << e.Message();
    }
    // Cancel discards the rejected insert before Close.
    clients_->Cancel();
    clients_->Close();

    // A missing file and an unknown layout resource are both tried. Each failed Open must leave
    // the table inactive and release its database.
    for (const std::string& name : {Path("missing.qf") + ";RES:YCLIENT", Path("yclient.qf") + ";RES:NOSUCHLAYOUT"}) {
        clients_->SetTableName(name);
        EXPECT_THROW(clients_->Open(), ETDBEngineError) << name;
        EXPECT_FALSE(clients_->Active()) << name;
        EXPECT_EQ(clients_->Database(), nullptr) << "the database is released: " << name;
    }
}

TEST_F(BkTables, TableNameAndSearchesFollowTheTableState)
{
    const std::string name = clients_->TableName();
    // A key search on a closed table throws.
    EXPECT_THROW(clients_->FindKey({Key("ACME")}), EDatabaseError);
    OpenClientsOnIndex("1");
    // Setting the same name while open is accepted. Setting a different name (the next line) is
    // refused.
    clients_->SetTableName(name);
    EXPECT_THROW(clients_->SetTableName(Path("other.qf")), EDatabaseError);

    TbkTable* other = new TbkTable(nullptr);
    other->SetDatabaseName("VAVUZ");
    // The upper-cased name still reaches the same file, since GotoCurrent from clients_ succeeds.
    other->SetTableName(UpperCase(name));
    other->SetIndexName("1");
    other->Open();
    ASSERT_TRUE(clients_->FindKey({Key("DELTA")}));
    other->GotoCurrent(clients_);
    EXPECT_EQ(Trim(other->FieldByName("Client Code")->AsString()), "DELTA");
    // A record outside the table's range is not reached: the move fails instead of leaving the range.
    other->SetRange({Key("ACME")}, {Key("CARTER")});
    EXPECT_THROW(other->GotoCurrent(clients_), EDatabaseError);
    other->CancelRange();
    other->GotoCurrent(clients_);
    EXPECT_EQ(Trim(other->FieldByName("Client Code")->AsString()), "DELTA");
    cases_->Open();
    // GotoCurrent refuses a table open on another file.
    EXPECT_THROW(other->GotoCurrent(cases_), EDatabaseError);
    other->Free();
}

TEST_F(BkTables, DefinitionsAreReadWithoutOpeningAndIndexesChosenByFields)
{
    // FieldDefs and IndexDefs are read from the layout without activating the table.
    clients_->FieldDefs()->Update();
    EXPECT_FALSE(clients_->Active());
    ASSERT_EQ(clients_->FieldDefs()->Count(), 22);
    // Items(1) is the second definition. The first is another field.
    EXPECT_EQ(clients_->FieldDefs()->Items(1)->Name, "Client Code");

    clients_->IndexDefs()->Update();
    EXPECT_FALSE(clients_->Active());
    ASSERT_NE(clients_->IndexDefs()->GetIndexForFields("Client Code", false), nullptr);

    clients_->SetIndexFieldNames("Client Code");
    // Choosing an index by field names clears IndexName.
    EXPECT_EQ(clients_->IndexName(), "");
    clients_->Open();
    EXPECT_EQ(AllCodes(), (Codes{"ACME", "BAKER", "CARTER", "DELTA", "EVANS"}));
    EXPECT_EQ(clients_->IndexFieldNames(), "Client Code");
}

TEST_F(BkTables, ADetailTableFollowsItsMasterRecord)
{
    TDataSource* source = new TDataSource(module_);
    source->SetDataSet(clients_);
    OpenClientsOnIndex("1");
    cases_->SetIndexName("1");
    cases_->SetMasterSource(source);
    cases_->SetMasterFields("Client Code");
    cases_->Open();
    auto suffixes = [&] {
        std::vector<std::string> found;
        for (cases_->First(); !cases_->Eof(); cases_->Next())
            found.push_back(Trim(cases_->FieldByName("Case Suffix")->AsString()));
        return found;
    };
    // Worked through key order: ACME has one case "10", BAKER has none, and CARTER has "1" and
    // "2".
    EXPECT_EQ(Code(), "ACME");
    EXPECT_EQ(suffixes(), (Codes{"10"}));
    clients_->Next();
    EXPECT_EQ(suffixes(), (Codes{}));
    clients_->Next();
    EXPECT_EQ(suffixes(), (Codes{"1", "2"}));
    // clients_ is the data set behind source, so linking it to source would make it its own
    // master.
    EXPECT_THROW(clients_->SetMasterSource(source), EDatabaseError) << "a table cannot be its own master";
}

// The link's fields come from the index definitions read afresh, which the table does not take as its own.
TEST_F(BkTables, DetailLinkFieldsComeFromTheIndexWithoutStoringDefinitions)
{
    TDataSource* source = new TDataSource(module_);
    source->SetDataSet(clients_);
    OpenClientsOnIndex("1");
    cases_->SetIndexFieldNames("Client Code");
    cases_->SetMasterSource(source);
    cases_->SetMasterFields("Client Code");
    cases_->Open();
    std::vector<TField*> masterFields, detailFields;
    static_cast<TDataSet*>(cases_)->GetDetailLinkFields(masterFields, detailFields);
    EXPECT_EQ(masterFields, std::vector<TField*>{clients_->FieldByName("Client Code")});
    ASSERT_FALSE(detailFields.empty());
    EXPECT_EQ(detailFields[0], cases_->FieldByName("Client Code"));
    // The index definitions read for the link are not stored as the table's own.
    EXPECT_FALSE(cases_->StoreDefs());
}

TEST_F(BkTables, DatabaseNameChangesOnlyWhileClosed)
{
    clients_->SetDatabaseName("VAVUZ");
    EXPECT_EQ(clients_->DatabaseName(), "VAVUZ");
    OpenClientsOnIndex("1");
    // The refused change leaves the old name in place, as the next line checks.
    EXPECT_THROW(clients_->SetDatabaseName("other"), EDatabaseError);
    EXPECT_EQ(clients_->DatabaseName(), "VAVUZ");
}

TEST_F(BkTables, ComponentsMadeWithPlainNewJoinTheirSession)
{
    // A session with a null owner still registers in the session list under its name, and Free
    // removes it.
    auto* session = new TbkSession(nullptr);
    session->SetSessionName("Plain");
    EXPECT_EQ(BkSessionList()->FindSession("Plain"), session);
    auto* database = new TbkDatabase(nullptr);
    // A database with a null owner joins the default session and is appended as its last database.
    EXPECT_EQ(database->Session(), BkDefaultSession());
    EXPECT_EQ(BkDefaultSession()->Databases(BkDefaultSession()->DatabaseCount() - 1), database);
    EXPECT_FALSE(database->LoginPrompt());
    database->Free();
    session->Free();
    EXPECT_EQ(BkSessionList()->FindSession("Plain"), nullptr);

    // Made by the class registry, each joins once.
    const Integer sessions = BkSessionList()->Count();
    // Creation through the class registry must register the session exactly once, so the count
    // rises by one and not two.
    auto* made = static_cast<TbkSession*>(CreateObjectByName("TbkSession"));
    EXPECT_EQ(BkSessionList()->Count(), sessions + 1);
    made->Free();
}

TEST_F(BkTables, TheComponentHooksArePublishedByName)
{
    const std::pair<TClass, std::vector<std::string>> published[] = {
            {TbkSession::StaticClass(),
             {"Engine", "SetEngineObject", "CriticalSectionStart", "CriticalSectionEnd", "SetSessionList",
              "GetEngineClass", "DefaultSession", "GetDatabaseClass", "GetTableClass"}},
            {TbkDatabase::StaticClass(), {"LoginPromptDefault", "Engine", "SetSessionList", "DefaultSession"}},
            {TbkTable::StaticClass(),
             {"Engine", "SetSessionList", "DefaultSession", "GetBatchMoveClass", "CreateBlobStream"}},
            {TbkBatchMove::StaticClass(), {"Engine"}}};
    for (const auto& [cls, names] : published)
        for (const std::string& name : names) EXPECT_NE(MethodAddress(cls, name), nullptr) << cls->Name << "." << name;

    OpenClientsOnIndex("1");
    // Binds the published method to clients_ and calls it through a typed std::function.
    const TMethod engine{MethodAddress(clients_, "Engine"), clients_, {}};
    EXPECT_EQ(engine.As<std::function<TVirtEng*()>>()(), BkEngine());
    const TMethod createBlobStream{MethodAddress(clients_, "CreateBlobStream"), clients_, {}};
    auto create = createBlobStream.As<std::function<TStream*(TField*, TBlobStreamMode)>>();
    // Client Code is not a blob field, so the blob stream hook refuses it with EInvalidCast.
    EXPECT_THROW(create(clients_->FieldByName("Client Code"), bmRead), EInvalidCast);
}

TEST_F(BkTables, ThePlatformTableIsATableOfTheDefaultSession)
{
    // The plain platform TTable, given the VAVUZ alias and the same table name, opens through the
    // Btrieve default session.
    TTable* table = new TTable(nullptr);
    table->SetDatabaseName("VAVUZ");
    table->SetTableName(clients_->TableName());
    table->SetIndexName("1");
    table->Open();
    EXPECT_EQ(table->Database()->Session(), BkDefaultSession());
    EXPECT_TRUE(table->FindKey({Key("EVANS")}));
    EXPECT_EQ(Trim(table->FieldByName("Client Last Name")->AsString()), "Clark");
    table->Free();
}

}  // namespace
