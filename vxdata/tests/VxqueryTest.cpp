// The library's query family over the engine: a query on a named SQL database of the scripted SQL requester with
// parameters, the record-filter event, a calculated lookup field on a record-manager table and picture masks; what a
// record-file database and a missing requester answer; the QBE text and the filter warnings through a database of its
// own; form files.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/ClassRegistry.h"
#include "classes/DataModule.h"
#include "classes/FormResource.h"
#include "classes/TypInfo.h"
#include "engine/bk/BkDatabase.h"
#include "engine/btrieve/BtrError.h"
#include "engine/core/BseDb.h"
#include "engine/core/BseError.h"
#include "engine/core/BseMemTable.h"
#include "engine/core/BseSess.h"
#include "engine/core/BseSqlStmt.h"
#include "engine/tests/support/EngineRefusal.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxqbe.h"
#include "vxdata/vxstorep.h"
#include "vxdata/tests/ScriptedQueryFixture.h"

namespace {

using Texts = std::vector<std::string>;

class VxQueryOnScriptedRequester : public ScriptedQueryFixture {};

// Opening sends the query's parameter to the requester and fills the calculated Title field from
// the groups table, which the query holds as its only lookup table while it is open.
TEST_F(VxQueryOnScriptedRequester, OpensWithItsParametersAndACalculatedLookupField)
{
    query_->Open();
    // The parameter reaches the requester through an XQLSubst call, and the last such call carries
    // QVAR0000=0.
    EXPECT_EQ(Script().Last("XQLSubst")->Text, "QVAR0000=0");
    EXPECT_EQ(Column("CODE"), (Texts{"ANN", "BOB", "CID", "DAN"}));
    // DAN gets an empty Title: when the lookup finds no matching group, the field reads as empty
    // text and the open does not fail.
    EXPECT_EQ(Column("Title"), (Texts{"Fruit", "Vegetables", "Fruit", ""}));
    ASSERT_EQ(query_->LookupTables()->Items().size(), 1u);
    EXPECT_EQ(query_->LookupTables()->Items()[0].Table->TableName(), "groups");
    query_->Close();
    EXPECT_TRUE(query_->LookupTables()->Items().empty()) << "closing frees the lookup tables";
}

// The event is only stored while the query is closed. The record filter's handle appears when the
// query opens, and each Refresh runs the same event again.
TEST_F(VxQueryOnScriptedRequester, TheFilterEventAssignedWhileClosedIsInstalledOnOpenAndReadsTheFilteredRecord)
{
    TScriptedDialogs dialogs;
    std::string title = "Fruit";
    // The event captures title by reference, so changing title and calling Refresh filters again
    // with the new value. Fields are read through FilterField, which gives the record being
    // filtered.
    query_->SetOnFilter([&](TvxQuery* query, bool& accept) {
        accept = query->FilterField("Title")->AsString() == title && query->FilterField("GRP")->AsInteger() > 0;
    });
    EXPECT_EQ(query_->RecordFilter().Handle(), nullptr);
    query_->Open();
    EXPECT_NE(query_->RecordFilter().Handle(), nullptr);
    // With a record filter installed, the query no longer reports itself as sequenced.
    EXPECT_FALSE(query_->IsSequenced());
    // Only ANN and CID have the Title Fruit and a positive GRP.
    EXPECT_EQ(Column("CODE"), (Texts{"ANN", "CID"}));
    title = "Vegetables";
    query_->Refresh();
    EXPECT_EQ(Column("CODE"), (Texts{"BOB"}));
    // Removing the event on the open query brings all four records back at once, with no Refresh.
    query_->SetOnFilter(nullptr);
    EXPECT_EQ(Column("CODE").size(), 4u);
    EXPECT_TRUE(dialogs.Shown.empty());
}

// A live query checks its picture masks on Post before anything goes to the requester, so a
// refused post sends no xUpdate.
TEST_F(VxQueryOnScriptedRequester, APostOfALiveQueryIsRefusedByItsPictureMask)
{
    query_->RequestLive = true;
    // A mask line is the field name, the mask and two flags, separated by tabs. The value A1 fails
    // this mask for CODE.
    query_->PictureMasks()->Add("CODE\t&&&\tF\tF");
    Texts reported;
    // OnInvalidValue reports the field before the exception is raised, so it fires exactly once
    // for the refused post.
    query_->OnInvalidValue = [&](TDataSet*, TField* field) { reported.push_back(field->FieldName()); };
    query_->Open();
    query_->Edit();
    query_->FieldByName("CODE")->SetAsString("A1");
    try {
        query_->Post();
        FAIL() << "posted";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.Message()), "Invalid characters. Field : CODE");
    }
    EXPECT_EQ(reported, (Texts{"CODE"}));
    EXPECT_EQ(Script().CountOf("xUpdate"), 0);
    // The failed Post leaves the record in edit, so with mask checking turned off the same edit
    // posts, and exactly one xUpdate follows.
    query_->ValidateWithMask = false;
    query_->Post();
    EXPECT_EQ(Script().CountOf("xUpdate"), 1);
}

// The library table's query text, its lines joined with blanks, runs where the requester can: its result is read
// through the statement, which goes with the cursor.
TEST_F(VxQueryOnScriptedRequester, ALibraryTablesSQLTextRunsOnItsSQLDatabase)
{
    // Scripts the result for the two query lines joined by one blank. The table must send exactly
    // this text to get BOB and DAN back.
    AddItems("SELECT CODE, GRP FROM ITEMS WHERE GRP > 1", {{"BOB", 2}, {"DAN", 3}});
    TDataSetPtr<TvxTable> table(new TvxTable(nullptr));
    table->SetDatabaseName("@DEMO");
    table->Query()->Add("SELECT CODE, GRP FROM ITEMS");
    table->Query()->Add("WHERE GRP > 1");
    // Two rounds show that a closed table reopens from the same query text and frees its statement
    // again each time.
    for (int run = 0; run < 2; ++run) {
        table->Open();
        // The text does not begin with the word Query, so the table treats it as SQL.
        EXPECT_EQ(table->QueryKind(), "SQL");
        Texts codes;
        for (table->First(); !table->Eof(); table->Next()) codes.push_back(table->FieldByName("CODE")->AsString());
        EXPECT_EQ(codes, (Texts{"BOB", "DAN"}));
        table->Close();
        // After each close the counts of _XQLFree and _XQLCursor calls are equal, so no statement
        // is left behind.
        EXPECT_EQ(Script().CountOf("_XQLFree"), Script().CountOf("_XQLCursor")) << "the statement went with the cursor";
    }
}

// A query text the table's database cannot run is told in the engine's text for its refusal, whatever the engine
// reported before (here the end of the query's records).
TEST_F(VxQueryOnScriptedRequester, ALibraryTablesRefusedQueryTextShowsTheRefusalsText)
{
    // The record-file database vavuz refuses both an SQL text and a QBE text, and the SQL database
    // @DEMO refuses a QBE text. All three refusals come out as DBIERR_NOTSUPPORTED.
    const std::pair<const char*, const char*> cases[] = {
        {"vavuz", "SELECT CODE FROM ITEMS"}, {"vavuz", "Query"}, {"@DEMO", "Query"}};
    for (const auto& [database, line] : cases) {
        // Reading the fixture query to its end leaves end-of-records as the engine's last status.
        // The refusal below must still report its own code and text.
        query_->Open();
        EXPECT_EQ(Column("CODE").size(), 4u);
        query_->Close();
        TDataSetPtr<TvxTable> table(new TvxTable(nullptr));
        table->SetDatabaseName(database);
        table->Query()->Add(line);
        try {
            table->Open();
            ADD_FAILURE() << database << " " << line << ": opened";
        } catch (const ETDBEngineError& e) {
            EXPECT_EQ(e.Errors(0).ErrorCode, DBIERR_NOTSUPPORTED) << database << " " << line;
            EXPECT_EQ(std::string(e.Message()), "DBI Error Code = DBIERR_NOTSUPPORTED") << database << " " << line;
        }
        // A refused open leaves the table inactive, ready for the next case.
        EXPECT_FALSE(table->Active());
    }
}

// What each dataset reports when it opens: the engine's status, or for a QBE the failure of the opening itself.
// Without the requester the list of SQL databases is not to be had, so "@DEMO" is unknown; "@SITE", an alias of the
// machine, is a SQL database whose statements need the requester.
TEST_F(VxQueryOnScriptedRequester, ARecordFileDatabaseOrAMissingRequesterIsTheEnginesAnswer)
{
    // Each case names the database, whether a requester is installed, the code every dataset must
    // report, and the expected message.
    struct TCase {
        const char* Database;
        bool RequesterInstalled;
        Word Code;
        std::string Text;  // empty: the engine's text for Code
    };
    // The expected message wraps the engine's status text for 2103 in its Btrieve status format,
    // with a full stop at the end.
    const std::string requesterMissing = "Btrieve Status 2103 - " + BtrieveStatusText(2103) + ".";
    const TCase cases[] = {{"vavuz", true, DBIERR_NOTSUPPORTED, ""},
                           {"@DEMO", false, DBIERR_UNKNOWNDB, ""},
                           {"@SITE", false, 2103, requesterMissing}};
    // The @SITE case compares against this text, so the status must have one.
    ASSERT_NE(BtrieveStatusText(2103), "");
    for (const TCase& c : cases) {
        // An empty name means no requester for the case, following its RequesterInstalled flag.
        SetSqlRequesterDllNames(c.RequesterInstalled ? "sqlfake.dll" : "", "");
        TDataSetPtr<TvxQuery> query(NewQuery(c.Database));
        // The fixture's helper checks that statements on this database fail with c.Code and
        // c.Text. When c.Text is empty, the engine's text for the code is expected.
        ExpectStatementsRefused<TvxStoredProc>(query.get(), c.Code, c.Text);
        TDataSetPtr<TvxQBE> qbe(new TvxQBE(nullptr));
        qbe->SetDatabaseName(c.Database);
        qbe->QBE()->Add("Query");
        // For an unknown database the QBE fails before any statement exists, so the engine's error
        // comes through. Elsewhere the engine's refusal of the statement surfaces as a missing
        // result set.
        if (c.Code == DBIERR_UNKNOWNDB)
            EXPECT_THROW(qbe->Open(), ETDBEngineError) << "no database";
        else
            EXPECT_THROW(qbe->Open(), ENoResultSet) << "the engine's refusal fails the opening";
        EXPECT_FALSE(qbe->Active());
        // Each case ends by deactivating the default session, so the next case does not reuse this
        // case's session.
        BkDefaultSession()->SetActive(false);
    }
}

// ---- statements on a database of its own ----

// A statement that keeps the properties set on it; it runs with the result its database makes, or without one.
class TRecordingStmt : public TSqlStmt {
public:
    using TSqlStmt::TSqlStmt;
    // Properties are kept in the order they are set, so a test can compare the whole list.
    void SetProp(Cardinal property, uintptr_t value) override { Props.push_back({property, value}); }
    void SetParams(const TDatabaseOptions&) override {}
    // Execute fills the result only when the caller asks for one. With no MakeResult the result is
    // null, which the datasets treat as no result set.
    void Execute(TBaseTable** result) override
    {
        if (result) *result = MakeResult ? MakeResult() : nullptr;
    }
    std::vector<std::pair<Cardinal, uintptr_t>> Props;
    std::function<TBaseTable*()> MakeResult;
};

// A database that takes statements of any language; each prepare answers the next of PrepareResults (0 at last).
class TStatementDatabase : public TBaseDatabase {
public:
    // The database registers under the name QBEDB in the session's database list, which is how the
    // fixture's component and datasets find it.
    TStatementDatabase(TBaseSession* session)
        : TBaseDatabase(session, session->Databases(), nullptr, 0, 0, "QBEDB", TDatabaseOptions{})
    {
    }
    // Opening tables, table lists and field lists is refused, so only statements reach this
    // database.
    TBaseTable* OpenTable(const std::string&, const std::string&, Word, Integer, Integer) override { return Refuse(); }
    TBaseTable* OpenTableList(bool, bool, const std::string&) override { return Refuse(); }
    TBaseTable* OpenFieldList(const std::string&, const void*) override { return Refuse(); }
    // Records the language of each allocation. The new statement is held in statements_ and
    // receives the database's current MakeResult.
    TSqlStmt* AllocStatement(Word language) override
    {
        Languages.push_back(language);
        Last = CreateObject<TRecordingStmt>(this, 0, nullptr, &statements_);
        Last->MakeResult = MakeResult;
        return Last;
    }
    // Keeps the text and a copy of the properties set on the latest statement before preparing,
    // then answers with the next queued status. A nonzero status is raised as an engine error, and
    // an empty queue means success.
    void PrepareStatement(Word, const std::string& text, TSqlStmt*&, SmallInt) override
    {
        Texts.push_back(text);
        LastProps = Last->Props;
        if (PrepareResults.empty()) return;
        const Word result = PrepareResults.front();
        PrepareResults.erase(PrepareResults.begin());
        if (result) RaiseEngineError(result);
    }
    // Statements count as objects of this database only while statements_ still holds them.
    bool HoldsObject(const TBapiListItem* object) const override
    {
        return statements_.IndexOf(const_cast<TBapiListItem*>(object)) >= 0;
    }
    // The count falls to zero once every statement has been freed, which the QBE tests check after
    // a failed open.
    Integer StatementCount() const { return statements_.Count(); }

    std::vector<Word> Languages;
    std::vector<Word> PrepareResults;
    std::vector<std::string> Texts;
    std::vector<std::pair<Cardinal, uintptr_t>> LastProps;
    // The statement from the most recent allocation, whose properties PrepareStatement copies.
    TRecordingStmt* Last = nullptr;
    std::function<TBaseTable*()> MakeResult;

private:
    // Always raises, so none of the table-opening overrides ever returns.
    static TBaseTable* Refuse() { RaiseEngineError(DBIERR_NOTSUPPORTED); }
    TBoreaCollection statements_;
};

// Two items (CODE) in a cursor that refuses every filter.
class TUnfilterableItems : public TMemTable {
public:
    // A memory table named items with the single CODE field, kept in the database's table list.
    explicit TUnfilterableItems(TBaseDatabase* database)
        : TMemTable(database, nullptr, &Code(), 0, 1, "items", database->Tables())
    {
    }
    // Each record buffer is zero-filled before the code is copied in, so ANN and BOB end with the
    // terminator a zero-terminated string field needs.
    void AfterCreate() override
    {
        TMemTable::AfterCreate();
        for (const char* code : {"ANN", "BOB"}) {
            std::vector<Byte> record(GetRecordBufferSize(), 0);
            std::memcpy(record.data(), code, std::strlen(code));
            AppendRecord(record.data());
        }
    }
    // Every filter is refused with DBIERR_NOTSUPPORTED. That is the refusal the filter-warning
    // test needs from the engine.
    TFilterListItem* AddFilter(uintptr_t, Word, bool, const Byte*, TFilterCallback) override
    {
        RaiseEngineError(DBIERR_NOTSUPPORTED);
    }

private:
    // Builds the descriptor once: a zero-terminated string of 8 units, enough for a three-letter
    // code and its terminator.
    static const FLDDesc& Code()
    {
        static const FLDDesc code = [] {
            FLDDesc descriptor{};
            std::strcpy(descriptor.szName, "CODE");
            descriptor.iFldType = fldZSTRING;
            descriptor.iUnits1 = 8;
            return descriptor;
        }();
        return code;
    }
};

class VxQBEOnItsDatabase : public ::testing::Test {
protected:
    // The TbkDatabase component is named QBEDB and takes the statement database as its handle, so
    // a dataset whose DatabaseName is QBEDB runs its statements there.
    void SetUp() override
    {
        BkDefaultSession()->SetActive(true);
        database_ = CreateObject<TStatementDatabase>(BkEngine()->CurrentSession());
        component_ = new TbkDatabase(nullptr);
        component_->SetDatabaseName("QBEDB");
        component_->SetHandle(database_);
        qbe_.reset(new TvxQBE(nullptr));
        qbe_->SetDatabaseName("QBEDB");
    }
    void TearDown() override
    {
        // The QBE is freed first, while its database component and session still exist.
        qbe_.reset();
        component_->Free();
        BkDefaultSession()->SetActive(false);
    }

    TStatementDatabase* database_ = nullptr;
    TbkDatabase* component_ = nullptr;
    TDataSetPtr<TvxQBE> qbe_;
};

// The text is prepared with its variables filled in and its lines joined by CR LF, after the
// AuxiliaryTables and BlankAsZero properties are set on the statement.
TEST_F(VxQBEOnItsDatabase, TheTextGoesWithItsVariablesAndPropertiesAndARefusalFailsTheOpening)
{
    // The text below writes ~cust in lower case, so variable names match regardless of case.
    qbe_->SetVariable("Cust", "ACME");
    qbe_->AuxiliaryTables = false;
    qbe_->QBE()->Add("Query");
    qbe_->QBE()->Add("clients | Code | Name");
    // ~Other_1# names no variable and becomes a single blank. The blank before it plus that one
    // give the two trailing blanks expected below.
    qbe_->QBE()->Add("        | ~cust | ~Other_1#");
    // The only prepare fails, so the open raises ENoResultSet, and the statement is still freed.
    database_->PrepareResults = {DBIERR_NOTSUPPORTED};
    EXPECT_THROW(qbe_->Open(), ENoResultSet);
    EXPECT_EQ(database_->Languages, (std::vector<Word>{qrylangQBE}));
    EXPECT_EQ(database_->Texts, (Texts{"Query\r\nclients | Code | Name\r\n        | ACME |  "}));
    EXPECT_EQ(database_->LastProps,
              (std::vector<std::pair<Cardinal, uintptr_t>>{{stmtAUXTBLS, 0}, {stmtBLANKS, 1}}));
    EXPECT_EQ(database_->StatementCount(), 0) << "the statement is freed";
}

TEST_F(VxQBEOnItsDatabase, MissingRightsAskForAPasswordAsOftenAsOneIsGiven)
{
    // With BlankAsZero false, stmtBLANKS is not set at all. The expected properties below hold
    // only stmtAUXTBLS.
    qbe_->BlankAsZero = false;
    qbe_->QBE()->Add("Query");
    // Each of these three failing statuses makes the QBE ask for a password before preparing
    // again.
    database_->PrepareResults = {0x2902, 0x2901, 0x2903};
    Integer asked = 0;
    // The handler allows another try while asked < 3. It asks once after each failure and stops on
    // the third ask, so three prepares run before the open fails.
    BkDefaultSession()->OnPassword = [&](TObject*, bool& continueFlag) { continueFlag = ++asked < 3; };
    EXPECT_THROW(qbe_->Open(), ENoResultSet);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(database_->Texts.size(), 3u);
    EXPECT_EQ(database_->LastProps, (std::vector<std::pair<Cardinal, uintptr_t>>{{stmtAUXTBLS, 1}}));

    // Granted at last, the text runs; without a result set the dataset stays closed, silently.
    database_->PrepareResults = {0x2902};
    asked = 0;
    // After one refused prepare the queue is empty, so the second prepare succeeds. Execute then
    // returns no result set, and the open ends with a silent EAbort.
    EXPECT_THROW(qbe_->Open(), EAbort);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(qbe_->Active());
    BkDefaultSession()->OnPassword = nullptr;
}

// An engine that cannot filter the result: assigning the event to the open dataset warns once with the dataset's own
// text and leaves every record in sight; opening again installs nothing and says nothing.
TEST_F(VxQBEOnItsDatabase, AFilterTheEngineRefusesWarnsOnce)
{
    // Each statement on the database returns two records whose cursor refuses any filter.
    database_->MakeResult = [this] { return CreateObject<TUnfilterableItems>(database_); };
    TDataSetPtr<TvxQuery> query(new TvxQuery(nullptr));
    query->SetDatabaseName("QBEDB");
    // A live query whose SQL text has a WHERE clause gets its own warning text. The QBE gets a
    // shorter one.
    query->RequestLive = true;
    query->SQL()->Add("SELECT CODE FROM ITEMS WHERE CODE > 'A'");
    qbe_->QBE()->Add("Query");
    struct TCase {
        TDBDataSet* DataSet;
        std::function<void()> AssignFilter;
        std::string Warning;
    };
    const TCase cases[] = {
        {query.get(), [&] { query->SetOnFilter([](TvxQuery*, bool& accept) { accept = false; }); },
         "Local filtering is not supported on a Live-Query which contains a Where clause in the SQL string. To "
         "perform a local filter on this query, you will need to set its RequestLive property to False."},
        {qbe_.get(), [&] { qbe_->SetOnFilter([](TvxQBE*, bool& accept) { accept = false; }); },
         "Local Filtering is not supported on this QBE."},
    };
    // Each dataset is opened before its event is assigned, because only an open dataset warns.
    for (const TCase& c : cases) {
        TScriptedDialogs dialogs;
        c.DataSet->Open();
        c.AssignFilter();
        ASSERT_EQ(dialogs.Shown.size(), 1u) << c.Warning;
        EXPECT_EQ(dialogs.Shown[0].Text, c.Warning);
        EXPECT_EQ(dialogs.Shown[0].Type, mtWarning);
        // The warning offers only an OK button.
        EXPECT_EQ(dialogs.Shown[0].Buttons, TMsgDlgButtons{mbOK});
        c.DataSet->Close();
        // Reopening tries no filter again, so all records show and no second dialog appears.
        c.DataSet->Open();
        Integer records = 0;
        for (c.DataSet->First(); !c.DataSet->Eof(); c.DataSet->Next()) ++records;
        EXPECT_EQ(records, 2) << c.Warning;
        EXPECT_EQ(dialogs.Shown.size(), 1u) << c.Warning;
        c.DataSet->Close();
    }
}

// A stored procedure starts with ofoEnabled and ofoShowHourGlass. Assigning the event while closed
// installs it without any warning.
TEST(VxQueryFamily, TheFilterEventOptionsAndMasksOfTheFamily)
{
    TScriptedDialogs dialogs;
    TDataSetPtr<TvxStoredProc> storedProc(new TvxStoredProc(nullptr));
    EXPECT_EQ(storedProc->OnFilterOptions(), (TvxFilterOptions{ofoEnabled, ofoShowHourGlass}));
    TvxStoredProc* seen = nullptr;
    storedProc->SetOnFilter([&](TvxStoredProc* dataSet, bool&) { seen = dataSet; });
    EXPECT_TRUE(storedProc->RecordFilter().Assigned());
    EXPECT_TRUE(dialogs.Shown.empty()) << "no warning for a closed dataset";
    storedProc->SetOnFilterOptions({ofoEnabled, ofoCancelOnEscape});
    // The published OnFilterOptions property reads as the bitwise OR of the vxofo values for the
    // members of the set.
    EXPECT_EQ(GetOrdProp(storedProc.get(), "OnFilterOptions"), vxofoEnabled | vxofoCancelOnEscape);
    // Disabling removes only ofoEnabled and keeps the other members of the set.
    vxSetOnFilterEnabled(storedProc.get(), false);
    EXPECT_EQ(storedProc->OnFilterOptions(), (TvxFilterOptions{ofoCancelOnEscape}));
    storedProc->SetOnFilter(nullptr);
    EXPECT_FALSE(storedProc->RecordFilter().Assigned());
}

// Variables are substituted into the QBE text. An unknown variable becomes one blank, and each
// substitution cuts the text that follows it to 255 characters.
TEST(VxQueryFamily, QBEVariablesAreSubstituted)
{
    TDataSetPtr<TvxQBE> qbe(new TvxQBE(nullptr));
    EXPECT_TRUE(qbe->AuxiliaryTables);
    EXPECT_TRUE(qbe->BlankAsZero);
    const std::string longValue(300, 'x');
    qbe->SetVariable("Cust", "ACME");
    // Names match regardless of case, so this call replaces the value for Cust, and every ~Cust
    // and ~CUST in the text becomes BAKER.
    qbe->SetVariable("cust", "BAKER");  // the later one wins
    // A 300-character value; the expected text keeps only its first 255 characters.
    qbe->SetVariable("Long", longValue);
    qbe->QBE()->Add("Query");
    qbe->QBE()->Add("clients.db | Code | Name");
    qbe->QBE()->Add("           | ~CUST | ~Unknown_1# rest");
    qbe->QBE()->Add("           | ~Long | ~Cust tail " + std::string(300, 'y'));
    // Each substitution cuts the text after it to 255 characters: ~Long (the last variable, taken first) leaves
    // " | ~Cust tail " and 241 "y".
    EXPECT_EQ(qbe->SubstitutedText(), "Query\r\nclients.db | Code | Name\r\n           | BAKER |   rest\r\n"
                                      "           | " + longValue.substr(0, 255) + " | BAKER tail " +
                                          std::string(241, 'y'));
    // Leaves the default session inactive, as the other tests do at their end.
    BkDefaultSession()->SetActive(false);
}

// An update object that only keeps its dataset.
class TKeptUpdateObject : public TTDataSetUpdateObject {
    // Registers the type under its own name so that form files can create it.
    DUN_CLASS(TKeptUpdateObject, TTDataSetUpdateObject)
public:
    using TTDataSetUpdateObject::TTDataSetUpdateObject;
    // The object only remembers the dataset it was given. Apply does nothing, so the test can
    // watch how datasets hand the object over.
    TDataSet* GetDataSet() override { return dataSet_; }
    void SetDataSet(TDataSet* value) override { dataSet_ = value; }
    void Apply(TUpdateKind) override {}

private:
    TDataSet* dataSet_ = nullptr;
};

// Registration runs during static initialisation, before the form-file test creates Update1 by its
// class name.
const bool KeptUpdateObjectRegistered = (RegisterClasses<TKeptUpdateObject>(), true);

// An update object belongs to at most one dataset. Giving it to another takes it from the first,
// and freeing either side clears the other's reference.
TEST(VxQueryFamily, AnUpdateObjectServesOneDatasetAtATime)
{
    TDataSetPtr<TvxQBE> first(new TvxQBE(nullptr));
    TDataSetPtr<TvxQBE> second(new TvxQBE(nullptr));
    // The object has no owner, so the test frees it itself after giving it back to first.
    auto* update = new TKeptUpdateObject(nullptr);
    first->SetUpdateObject(update);
    EXPECT_EQ(update->GetDataSet(), first.get());
    second->SetUpdateObject(update);
    EXPECT_EQ(first->UpdateObject(), nullptr) << "taken from the dataset it served";
    EXPECT_EQ(update->GetDataSet(), second.get());
    second.reset();
    EXPECT_EQ(update->GetDataSet(), nullptr) << "a freed dataset lets its object go";
    first->SetUpdateObject(update);
    update->Free();
    EXPECT_EQ(first->UpdateObject(), nullptr) << "a freed object is let go";
}

TEST(VxQueryFamily, AFormFileHoldsEachOfTheLibrarysDatasets)
{
    std::unique_ptr<TDataModule> module(CreateObject<TDataModule>(nullptr));
    // One form declares each of the library's four datasets plus an update object, which QBE1
    // references by name before the form declares it.
    ReadComponentText(module.get(), "object Data: TDataModule\n"
                                     "  object Table1: TvxTable\n"
                                     "    DatabaseName = 'vavuz'\n"
                                     "    TableName = 'groups'\n"
                                     "    vxFilter.Strings = ('Grp > 1')\n"
                                     "  end\n"
                                     "  object Query1: TvxQuery\n"
                                     "    DatabaseName = '@DEMO'\n"
                                     "    RequestLive = True\n"
                                     "    SQL.Strings = ('SELECT CODE FROM ITEMS' 'WHERE GRP > :Least')\n"
                                     "    Params = <\n"
                                     "      item\n"
                                     "        DataType = ftInteger\n"
                                     "        Name = 'Least'\n"
                                     "        ParamType = ptInput\n"
                                     "      end>\n"
                                     "    PictureMasks.Strings = ('CODE'#9'&&&'#9'F'#9'F')\n"
                                     "    OnFilterOptions = [ofoEnabled, ofoCancelOnEscape]\n"
                                     "  end\n"
                                     "  object StoredProc1: TvxStoredProc\n"
                                     "    DatabaseName = '@DEMO'\n"
                                     "    StoredProcName = 'TOTALS'\n"
                                     "    ValidateWithMask = False\n"
                                     "  end\n"
                                     "  object QBE1: TvxQBE\n"
                                     "    DatabaseName = 'vavuz'\n"
                                     "    QBE.Strings = ('Query' 'groups | Grp')\n"
                                     "    AnswerTable = 'answer'\n"
                                     "    AuxiliaryTables = False\n"
                                     "    UpdateObject = Update1\n"
                                     "  end\n"
                                     "  object Update1: TKeptUpdateObject\n"
                                     "  end\n"
                                     "end\n");
    auto* table = dynamic_cast<TvxTable*>(module->FindComponent("Table1"));
    auto* query = dynamic_cast<TvxQuery*>(module->FindComponent("Query1"));
    auto* storedProc = dynamic_cast<TvxStoredProc*>(module->FindComponent("StoredProc1"));
    auto* qbe = dynamic_cast<TvxQBE*>(module->FindComponent("QBE1"));
    ASSERT_TRUE(table && query && storedProc && qbe);
    EXPECT_EQ(table->TableName(), "groups");
    // The filter lines read back as text, each line ending with CR LF.
    EXPECT_EQ(table->vxFilter()->Text(), "Grp > 1\r\n");
    EXPECT_TRUE(query->RequestLive);
    EXPECT_EQ(query->SQL()->Count(), 2);
    ASSERT_EQ(query->ParamCount(), 1);
    EXPECT_EQ(query->Params()->Items(0)->DataType(), ftInteger);
    EXPECT_EQ(query->PictureMasks()->Strings(0), "CODE\t&&&\tF\tF");
    EXPECT_EQ(query->OnFilterOptions(), (TvxFilterOptions{ofoEnabled, ofoCancelOnEscape}));
    EXPECT_EQ(storedProc->StoredProcName(), "TOTALS");
    EXPECT_FALSE(storedProc->ValidateWithMask);
    EXPECT_EQ(qbe->QBE()->Count(), 2);
    EXPECT_EQ(qbe->AnswerTable, "answer");
    EXPECT_FALSE(qbe->AuxiliaryTables);
    auto* update = dynamic_cast<TKeptUpdateObject*>(module->FindComponent("Update1"));
    ASSERT_NE(update, nullptr);
    // The UpdateObject reference is resolved in both directions once the form is read.
    EXPECT_EQ(qbe->UpdateObject(), update);
    EXPECT_EQ(update->GetDataSet(), qbe);
    // Writing the module back must reproduce the objects' class lines, the non-default properties
    // shown, and the UpdateObject reference.
    const std::string written = WriteComponentText(module.get());
    for (const char* line : {"object Table1: TvxTable", "object Query1: TvxQuery", "object StoredProc1: TvxStoredProc",
                             "object QBE1: TvxQBE", "StoredProcName = 'TOTALS'", "RequestLive = True",
                             "UpdateObject = Update1"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

}  // namespace
