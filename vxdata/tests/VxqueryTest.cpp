// The library's query family over the engine: a query on a named SQL database of the scripted SQL requester with
// parameters, the record-filter event, a calculated lookup field on a record-manager table and picture masks; what a
// record-file database and a missing requester answer; the QBE text through a database of its own; form files.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/DataModule.h"
#include "classes/FormResource.h"
#include "db/StringField.h"
#include "db/NumericFields.h"
#include "engine/bk/BkDatabase.h"
#include "engine/bk/BkSession.h"
#include "engine/btrieve/BtrDict.h"
#include "engine/components/BseMainErr.h"
#include "engine/core/BseDb.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseError.h"
#include "engine/core/BseSess.h"
#include "engine/core/BseSqlStmt.h"
#include "engine/sql/BtrSqlLoad.h"
#include "engine/tests/sql/sqlfake/SqlScript.h"
#include "engine/tests/support/RequesterFiles.h"
#include "classes/TypInfo.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxqbe.h"
#include "vxdata/Vxquery.h"
#include "vxdata/vxstorep.h"
#include "vxdata/tests/DictionaryFiles.h"

namespace {

using Texts = std::vector<std::string>;

template <class T>
struct TFreeDataSet {
    void operator()(T* dataSet) const { dataSet->Free(); }
};
template <class T>
using TDataSetPtr = std::unique_ptr<T, TFreeDataSet<T>>;

TSqlScript& Script() { return TSqlScript::Instance(); }

const char* const Selected = "SELECT CODE, GRP FROM ITEMS WHERE GRP > @QVAR0000\r\n";

// The "@DEMO" database of the scripted requester lists items (CODE, GRP); the demo alias "vavuz" is a record-file
// directory whose dictionary holds groups (Grp, Title).
class VxQueryOnScriptedRequester : public RequesterFolderTest {
protected:
    void SetUp() override
    {
        RequesterFolderTest::SetUp();
        // A session of an earlier test may have checked for a requester and found none.
        BkDefaultSession()->SetActive(false);
        UnloadSqlRequester();
        Script().Install("sqlfake.dll");
        SetSqlRequesterDllNames("sqlfake.dll", "sqlfake.dll");
        Script().LocalNames = {"DEMO"};
        StartBtrieveRequester(nullptr, nullptr);
        MakeGroups();
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(Directory());
        FillGroups();
        TSqlResult& result = Script().Results[Selected];
        result.Columns = {{"CODE", 0, 8, 0}, {"GRP", 1, 2, 0}};
        for (const auto& [code, group] : {std::pair{"ANN", 1}, {"BOB", 2}, {"CID", 1}, {"DAN", 3}})
            result.AddRow(Row(code, SmallInt(group)));
        query_.reset(NewQuery("@DEMO"));
    }

    void TearDown() override
    {
        query_.reset();
        BkDefaultSession()->SetActive(false);
        UnloadSqlRequester();
        SetSqlRequesterDllNames("", "");
        Script().Uninstall();
        registry_.reset();
        RequesterFolderTest::TearDown();
    }

    void MakeGroups()
    {
        using namespace KeyFlag;
        MakeFile("FILE.DDF", {sizeof(TFileDDFRecord), {{1, 2, 0, BtrType::Integer}, {3, 20, Modifiable, BtrType::String}}});
        MakeFile("FIELD.DDF", {sizeof(TFieldDDFRecord), {{1, 2, 0, BtrType::Integer}, {3, 2, Duplicates, BtrType::Integer}}});
        InsertRaw("FILE.DDF", {FileEntry(1, "groups", "groups.dat")});
        InsertRaw("FIELD.DDF", {FieldEntry(1, 1, "Grp", BtrType::Integer, 0, 2),
                                FieldEntry(2, 1, "Title", BtrType::String, 2, 12)});
        MakeFile("groups.dat", {14, {{1, 2, 0, BtrType::Integer}}});
    }

    static void FillGroups()
    {
        TDataSetPtr<TvxTable> groups(new TvxTable(nullptr));
        groups->SetDatabaseName("vavuz");
        groups->SetTableName("groups");
        groups->Open();
        for (const auto& [number, title] : {std::pair{1, "Fruit"}, std::pair{2, "Vegetables"}})
            groups->AppendRecord({Variant(SmallInt(number)), Variant(title)});
    }

    static std::vector<Byte> Row(const std::string& code, SmallInt group)
    {
        std::vector<Byte> data(10, ' ');
        std::memcpy(data.data(), code.data(), code.size());
        std::memcpy(data.data() + 8, &group, 2);
        return data;
    }

    // The items with GRP above :Least (0), the fields CODE and GRP and the calculated Title of their group.
    static TvxQuery* NewQuery(const std::string& database)
    {
        auto* query = new TvxQuery(nullptr);
        query->SetDatabaseName(database);
        query->SQL()->Add("SELECT CODE, GRP FROM ITEMS WHERE GRP > :Least");
        query->ParamByName("Least")->SetAsInteger(0);
        auto* code = CreateObject<TStringField>(query);
        code->SetFieldName("CODE");
        code->SetSize(8);
        code->SetDataSet(query);
        auto* group = CreateObject<TSmallintField>(query);
        group->SetFieldName("GRP");
        group->SetDataSet(query);
        auto* title = CreateObject<TStringField>(query);
        title->SetFieldName("Title");
        title->SetSize(12);
        title->SetFieldKind(fkCalculated);
        title->SetDataSet(query);
        query->LookupFields()->Add("Title;vavuz;groups;Title; 0 - Grp");
        query->LookupLinks()->Add("GRP;Grp");
        return query;
    }

    Texts Column(const std::string& field)
    {
        Texts texts;
        for (query_->First(); !query_->Eof(); query_->Next()) texts.push_back(query_->FieldByName(field)->AsString());
        return texts;
    }

    std::unique_ptr<TMachineRegistryOverride> registry_;
    TDataSetPtr<TvxQuery> query_;
};

TEST_F(VxQueryOnScriptedRequester, OpensWithItsParametersAndACalculatedLookupField)
{
    query_->Open();
    EXPECT_EQ(Script().Last("XQLSubst")->Text, "QVAR0000=0");
    EXPECT_EQ(Column("CODE"), (Texts{"ANN", "BOB", "CID", "DAN"}));
    EXPECT_EQ(Column("Title"), (Texts{"Fruit", "Vegetables", "Fruit", ""}));
    ASSERT_EQ(query_->LookupTables()->Items().size(), 1u);
    EXPECT_EQ(query_->LookupTables()->Items()[0].Table->TableName(), "groups");
    query_->Close();
    EXPECT_TRUE(query_->LookupTables()->Items().empty()) << "closing frees the lookup tables";
}

TEST_F(VxQueryOnScriptedRequester, TheFilterEventAssignedWhileClosedIsInstalledOnOpenAndReadsTheFilteredRecord)
{
    TScriptedDialogs dialogs;
    std::string title = "Fruit";
    query_->SetOnFilter([&](TvxQuery* query, bool& accept) {
        accept = query->FilterField("Title")->AsString() == title && query->FilterField("GRP")->AsInteger() > 0;
    });
    EXPECT_EQ(query_->RecordFilter().Handle(), nullptr);
    query_->Open();
    EXPECT_NE(query_->RecordFilter().Handle(), nullptr);
    EXPECT_FALSE(query_->IsSequenced());
    EXPECT_EQ(Column("CODE"), (Texts{"ANN", "CID"}));
    title = "Vegetables";
    query_->Refresh();
    EXPECT_EQ(Column("CODE"), (Texts{"BOB"}));
    query_->SetOnFilter(nullptr);
    EXPECT_EQ(Column("CODE").size(), 4u);
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(VxQueryOnScriptedRequester, APostOfALiveQueryIsRefusedByItsPictureMask)
{
    query_->RequestLive = true;
    query_->PictureMasks()->Add("CODE\t&&&\tF\tF");
    Texts reported;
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
    query_->ValidateWithMask = false;
    query_->Post();
    EXPECT_EQ(Script().CountOf("xUpdate"), 1);
}

// What each dataset reports when it opens: the engine's status, or for a QBE the failure of the opening itself.
TEST_F(VxQueryOnScriptedRequester, ARecordFileDatabaseOrAMissingRequesterIsTheEnginesAnswer)
{
    struct TCase {
        const char* Database;
        bool RequesterInstalled;
        Word Code;
    };
    for (const TCase& c : {TCase{"vavuz", true, DBIERR_NOTSUPPORTED}, TCase{"@DEMO", false, DBIERR_UNKNOWNDB}}) {
        SetSqlRequesterDllNames(c.RequesterInstalled ? "sqlfake.dll" : "", "");
        TDataSetPtr<TvxQuery> query(NewQuery(c.Database));
        TDataSetPtr<TvxStoredProc> storedProc(new TvxStoredProc(nullptr));
        storedProc->SetDatabaseName(c.Database);
        storedProc->SetStoredProcName("TOTALS");
        for (TDBDataSet* dataSet : {static_cast<TDBDataSet*>(query.get()), static_cast<TDBDataSet*>(storedProc.get())}) {
            try {
                dataSet->Open();
                ADD_FAILURE() << c.Database;
            } catch (const ETDBEngineError& e) {
                EXPECT_EQ(e.Errors(0).ErrorCode, c.Code) << c.Database;
                std::string text;
                BkEngine()->GetErrorString(c.Code, text);
                EXPECT_NE(std::string(e.Message()).find(text), std::string::npos) << e.Message();
            }
        }
        TDataSetPtr<TvxQBE> qbe(new TvxQBE(nullptr));
        qbe->SetDatabaseName(c.Database);
        qbe->QBE()->Add("Query");
        if (c.RequesterInstalled)
            EXPECT_THROW(qbe->Open(), ENoResultSet) << "the engine's refusal fails the opening";
        else
            EXPECT_THROW(qbe->Open(), ETDBEngineError) << "no database";
        EXPECT_FALSE(qbe->Active());
        BkDefaultSession()->SetActive(false);
    }
}

// ---- query by example through a database of its own ----

// A statement that keeps the properties set on it and runs without a result set.
class TRecordingStmt : public TSqlStmt {
public:
    using TSqlStmt::TSqlStmt;
    void SetProp(Cardinal property, uintptr_t value) override { Props.push_back({property, value}); }
    void SetParams(const TDatabaseOptions&) override {}
    void Execute(TBaseTable** result) override { *result = nullptr; }
    std::vector<std::pair<Cardinal, uintptr_t>> Props;
};

// A database that takes query-by-example statements; each prepare answers the next of PrepareResults (0 at last).
class TQBEDatabase : public TBaseDatabase {
public:
    TQBEDatabase(TBaseSession* session)
        : TBaseDatabase(session, session->Databases(), nullptr, 0, 0, "QBEDB", TDatabaseOptions{})
    {
    }
    TBaseTable* OpenTable(const std::string&, const std::string&, Word, Integer, Integer) override { return Refuse(); }
    TBaseTable* OpenTableList(bool, bool, const std::string&) override { return Refuse(); }
    TBaseTable* OpenFieldList(const std::string&, const void*) override { return Refuse(); }
    TSqlStmt* AllocStatement(Word language) override
    {
        Languages.push_back(language);
        Last = CreateObject<TRecordingStmt>(this, 0, nullptr, &statements_);
        return Last;
    }
    void PrepareStatement(Word, const std::string& text, TSqlStmt*&, SmallInt) override
    {
        Texts.push_back(text);
        LastProps = Last->Props;
        if (PrepareResults.empty()) return;
        const Word result = PrepareResults.front();
        PrepareResults.erase(PrepareResults.begin());
        if (result) RaiseEngineError(result);
    }
    bool HoldsObject(const TBapiListItem* object) const override
    {
        return statements_.IndexOf(const_cast<TBapiListItem*>(object)) >= 0;
    }
    Integer StatementCount() const { return statements_.Count(); }

    std::vector<Word> Languages;
    std::vector<Word> PrepareResults;
    std::vector<std::string> Texts;
    std::vector<std::pair<Cardinal, uintptr_t>> LastProps;
    TRecordingStmt* Last = nullptr;

private:
    static TBaseTable* Refuse() { RaiseEngineError(DBIERR_NOTSUPPORTED); }
    TBoreaCollection statements_;
};

class VxQBEOnItsDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        BkDefaultSession()->SetActive(true);
        database_ = CreateObject<TQBEDatabase>(BkEngine()->CurrentSession());
        component_ = new TbkDatabase(nullptr);
        component_->SetDatabaseName("QBEDB");
        component_->SetHandle(database_);
        qbe_.reset(new TvxQBE(nullptr));
        qbe_->SetDatabaseName("QBEDB");
    }
    void TearDown() override
    {
        qbe_.reset();
        component_->Free();
        BkDefaultSession()->SetActive(false);
    }

    TQBEDatabase* database_ = nullptr;
    TbkDatabase* component_ = nullptr;
    TDataSetPtr<TvxQBE> qbe_;
};

TEST_F(VxQBEOnItsDatabase, TheTextGoesWithItsVariablesAndPropertiesAndARefusalFailsTheOpening)
{
    qbe_->SetVariable("Cust", "ACME");
    qbe_->AuxiliaryTables = false;
    qbe_->QBE()->Add("Query");
    qbe_->QBE()->Add("clients | Code | Name");
    qbe_->QBE()->Add("        | ~cust | ~Other_1#");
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
    qbe_->BlankAsZero = false;
    qbe_->QBE()->Add("Query");
    database_->PrepareResults = {0x2902, 0x2901, 0x2903};
    Integer asked = 0;
    BkDefaultSession()->OnPassword = [&](TObject*, bool& continueFlag) { continueFlag = ++asked < 3; };
    EXPECT_THROW(qbe_->Open(), ENoResultSet);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(database_->Texts.size(), 3u);
    EXPECT_EQ(database_->LastProps, (std::vector<std::pair<Cardinal, uintptr_t>>{{stmtAUXTBLS, 1}}));

    // Granted at last, the text runs; without a result set the dataset stays closed, silently.
    database_->PrepareResults = {0x2902};
    asked = 0;
    EXPECT_THROW(qbe_->Open(), EAbort);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(qbe_->Active());
    BkDefaultSession()->OnPassword = nullptr;
}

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
    EXPECT_EQ(GetOrdProp(storedProc.get(), "OnFilterOptions"), vxofoEnabled | vxofoCancelOnEscape);
    vxSetOnFilterEnabled(storedProc.get(), false);
    EXPECT_EQ(storedProc->OnFilterOptions(), (TvxFilterOptions{ofoCancelOnEscape}));
    storedProc->SetOnFilter(nullptr);
    EXPECT_FALSE(storedProc->RecordFilter().Assigned());
}

TEST(VxQueryFamily, QBEVariablesAreSubstituted)
{
    TDataSetPtr<TvxQBE> qbe(new TvxQBE(nullptr));
    EXPECT_TRUE(qbe->AuxiliaryTables);
    EXPECT_TRUE(qbe->BlankAsZero);
    const std::string longValue(300, 'x');
    qbe->SetVariable("Cust", "ACME");
    qbe->SetVariable("cust", "BAKER");  // the later one wins
    qbe->SetVariable("Long", longValue);
    qbe->QBE()->Add("Query");
    qbe->QBE()->Add("clients.db | Code | Name");
    qbe->QBE()->Add("           | ~CUST | ~Unknown_1# rest");
    qbe->QBE()->Add("           | ~Long | ~Cust tail " + std::string(300, 'y'));
    EXPECT_EQ(qbe->SubstitutedText(), "Query\r\nclients.db | Code | Name\r\n           | BAKER |   rest\r\n"
                                      "           | " + longValue.substr(0, 255) + " | BAKER tail " +
                                          std::string(300, 'y'));
    BkDefaultSession()->SetActive(false);
}

TEST(VxQueryFamily, AFormFileHoldsEachOfTheLibrarysDatasets)
{
    std::unique_ptr<TDataModule> module(CreateObject<TDataModule>(nullptr));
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
                                     "  end\n"
                                     "end\n");
    auto* table = dynamic_cast<TvxTable*>(module->FindComponent("Table1"));
    auto* query = dynamic_cast<TvxQuery*>(module->FindComponent("Query1"));
    auto* storedProc = dynamic_cast<TvxStoredProc*>(module->FindComponent("StoredProc1"));
    auto* qbe = dynamic_cast<TvxQBE*>(module->FindComponent("QBE1"));
    ASSERT_TRUE(table && query && storedProc && qbe);
    EXPECT_EQ(table->TableName(), "groups");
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
    const std::string written = WriteComponentText(module.get());
    for (const char* line : {"object Table1: TvxTable", "object Query1: TvxQuery", "object StoredProc1: TvxStoredProc",
                             "object QBE1: TvxQBE", "StoredProcName = 'TOTALS'", "RequestLive = True"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

}  // namespace
