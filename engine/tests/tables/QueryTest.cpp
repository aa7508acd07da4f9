// The statement datasets over the engine: a query and a stored procedure on a named SQL database of the scripted
// SQL requester, and what a record-file database or a missing requester answers.
#include "engine/tables/DBTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BseError.h"
#include "engine/tests/support/EngineRefusal.h"
#include "engine/tests/support/ScriptedSqlRequester.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"

namespace {

namespace fs = std::filesystem;

// The datasets are released through Free rather than delete, so the unique_ptr deleter calls Free.
template <class T>
struct TFreeDataSet {
    void operator()(T* dataSet) const { dataSet->Free(); }
};
template <class T>
using TDataSetPtr = std::unique_ptr<T, TFreeDataSet<T>>;

TEST(SQLParams, NamesBecomeMarksOutsideQuotes)
{
    struct TCase {
        const char* Sql;
        const char* Text;
        std::vector<std::string> Names;
    };
    // Each ":name" outside quotes becomes "?", and every occurrence gives a name, so ":x" twice
    // yields {"x","x"}. Quoted ":A" and ":B" stay as written, and "10:30" keeps its colon. ":A:B"
    // gives two marks side by side, and empty SQL gives no names and empty text.
    const TCase cases[] = {
        {"select * from T where A = :A and B > :Least_2", "select * from T where A = ? and B > ?", {"A", "Least_2"}},
        {"where A = ':A' or B = \":B\" or C = :C", "where A = ':A' or B = \":B\" or C = ?", {"C"}},
        {"where T = 10:30 and A = :A:B", "where T = 10:30 and A = ??", {"A", "B"}},
        {"where A = :x or B = :x", "where A = ? or B = ?", {"x", "x"}},
        {"", "", {}},
    };
    for (const TCase& c : cases) {
        std::string text;
        EXPECT_EQ(ParseSQLParams(c.Sql, text), c.Names) << c.Sql;
        EXPECT_EQ(text, c.Text) << c.Sql;
    }
}

TEST(SQLParams, TheStatementDatasetsAnswerToThePlatformsEngineDatasetNames)
{
    for (TClass type : {TQuery::StaticClass(), TStoredProc::StaticClass()})
        for (const char* name : {"TDBDataSet", "TBDEDataSet"}) EXPECT_TRUE(type->InheritsFrom(std::string(name)));
}

// A row of the result: a code of 8 characters and a 16-bit quantity.
std::vector<Byte> Row(const std::string& code, SmallInt quantity)
{
    // The bytes are space-filled, so a short code like "ANN" is padded to the 8-byte CODE column.
    // The quantity's two bytes follow at offset 8, matching the sizes AddResult declares.
    std::vector<Byte> data(10, ' ');
    std::memcpy(data.data(), code.data(), code.size());
    std::memcpy(data.data() + 8, &quantity, 2);
    return data;
}

// This is what the query sends to _XQLCompile. The lines are joined and ended by CRLF, and each
// mark becomes @QVARnnnn numbered in text order. ":Least" appears twice, so it gets both QVAR0000
// and QVAR0002.
const std::string Compiled =
    "SELECT CODE, QTY FROM T\r\nWHERE QTY > @QVAR0000 AND CODE <> @QVAR0001 OR QTY = @QVAR0002\r\n";
// The statement run with Least 2 and Code CID.
const std::string Selected = "SELECT CODE, QTY FROM T\r\nWHERE QTY > 2 AND CODE <> CID OR QTY = 2\r\n";

class StatementDataSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        requester_ = std::make_unique<TScriptedSqlRequester>();
        // Each test gets a fresh requester and script. The query's statement and the stored
        // procedure's call both answer the same two rows.
        for (const std::string& text : {Selected, std::string("EXEC TOTALS")}) AddResult(text);
    }
    static void AddResult(const std::string& text)
    {
        // Using operator[] creates the entry, which is what makes the script know the statement.
        TSqlResult& result = Script().Results[text];
        result.Columns = {{"CODE", 0, 8, 0}, {"QTY", 1, 2, 0}};
        result.AddRow(Row("ANN", 3));
        result.AddRow(Row("BOB", 5));
    }
    void TearDown() override { requester_.reset(); }
    static TSqlScript& Script() { return TScriptedSqlRequester::Script(); }

    // The text uses ":Least" twice and ":Code" once, so the query has two parameters over three
    // marks.
    static TDataSetPtr<TQuery> NewQuery(const std::string& database)
    {
        TDataSetPtr<TQuery> query(new TQuery(nullptr));
        query->SetDatabaseName(database);
        query->SQL()->Add("SELECT CODE, QTY FROM T");
        query->SQL()->Add("WHERE QTY > :Least AND CODE <> :Code OR QTY = :Least");
        return query;
    }
    static std::vector<std::string> Codes(TDataSet* dataSet)
    {
        std::vector<std::string> codes;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            codes.push_back(dataSet->FieldByName("CODE")->AsString());
        return codes;
    }
    // Returns the recorded texts of one entry, in call order.
    static std::vector<std::string> Calls(const std::string& entry)
    {
        std::vector<std::string> texts;
        for (const TSqlCall& call : Script().Calls)
            if (call.Entry == entry) texts.push_back(call.Text);
        return texts;
    }

    std::unique_ptr<TScriptedSqlRequester> requester_;
};

TEST_F(StatementDataSets, AQueryOpensOnItsStatementWithTheParametersInTextOrder)
{
    TDataSetPtr<TQuery> query = NewQuery("@DEMO");
    ASSERT_EQ(query->ParamCount(), 2);
    // "least" finds the parameter named "Least", so parameter lookup ignores case.
    query->ParamByName("least")->SetAsInteger(2);
    query->ParamByName("Code")->SetAsString("CID");
    query->Open();
    EXPECT_EQ(Calls("_XQLCompile"), (std::vector<std::string>{Compiled}));
    EXPECT_EQ(Calls("XQLExec"), (std::vector<std::string>{Selected}));
    // There is one substitution per mark, so Least's value is sent twice.
    EXPECT_EQ(Calls("XQLSubst"), (std::vector<std::string>{"QVAR0000=2", "QVAR0001=CID", "QVAR0002=2"}));
    EXPECT_EQ(query->FieldCount(), 2);
    EXPECT_EQ(query->FieldByName("QTY")->DataType(), ftSmallint);
    EXPECT_EQ(Codes(query.get()), (std::vector<std::string>{"ANN", "BOB"}));
    EXPECT_FALSE(query->CanModify()) << "not live";
    EXPECT_TRUE(query->Prepared());
    query->Close();
    // A query opened without Prepare is prepared by opening and freed by closing. That is one
    // _XQLFree.
    EXPECT_FALSE(query->Prepared()) << "prepared by opening, unprepared by closing";
    EXPECT_EQ(Script().CountOf("_XQLFree"), 1);

    // A new text closes the query and keeps the values of the parameters it still has.
    query->Open();
    query->SQL()->SetStrings(1, "WHERE CODE <> :Code");
    EXPECT_FALSE(query->Active());
    ASSERT_EQ(query->ParamCount(), 1);
    EXPECT_EQ(query->ParamByName("Code")->AsString(), "CID");
}

TEST_F(StatementDataSets, ALiveQueryPostsThroughItsCursor)
{
    TDataSetPtr<TQuery> query = NewQuery("@DEMO");
    // Only with RequestLive does the query become modifiable, and then Post goes through one
    // xUpdate.
    query->RequestLive = true;
    query->ParamByName("Least")->SetAsInteger(2);
    query->ParamByName("Code")->SetAsString("CID");
    query->Open();
    EXPECT_TRUE(query->CanModify());
    query->Edit();
    query->FieldByName("QTY")->SetAsInteger(9);
    query->Post();
    EXPECT_EQ(Script().CountOf("xUpdate"), 1);
}

TEST_F(StatementDataSets, AParameterWithoutValueKeepsTheQueryClosedAndUnprepared)
{
    TDataSetPtr<TQuery> query = NewQuery("@DEMO");
    query->ParamByName("Least")->SetAsInteger(2);
    try {
        query->Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        // Code has no value, so opening fails and names that parameter.
        EXPECT_EQ(std::string(e.Message()), "No value for parameter 'Code'");
    }
    EXPECT_FALSE(query->Active());
    EXPECT_FALSE(query->Prepared());
    // Whatever cursors were opened before the failure have all been freed.
    EXPECT_EQ(Script().CountOf("_XQLFree"), Script().CountOf("_XQLCursor"));
}

TEST_F(StatementDataSets, ExecSQLRunsOnceWithoutACursorAndAPreparedQueryCompilesOnce)
{
    TDataSetPtr<TQuery> query(new TQuery(nullptr));
    query->SetDatabaseName("@DEMO");
    query->SQL()->Add("DELETE FROM T");
    // This registers the statement with an empty result, so XQLExec accepts it as a statement
    // without rows.
    Script().Results["DELETE FROM T\r\n"];
    query->Prepare();
    query->ExecSQL();
    query->ExecSQL();
    // The explicit Prepare compiles once and both runs reuse it. No fetch happens because ExecSQL
    // reads no rows.
    EXPECT_EQ(Script().CountOf("_XQLCompile"), 1);
    EXPECT_EQ(Script().CountOf("XQLExec"), 2);
    EXPECT_EQ(Script().CountOf("_XQLFetch"), 0);
    EXPECT_TRUE(query->Prepared());
    query->Unprepare();
    EXPECT_EQ(Script().CountOf("_XQLFree"), 1);
}

// Ending the session closes the query's database: the query is unprepared with it and prepares again on the next
// opening, whether the session starts again by that opening or before it.
TEST_F(StatementDataSets, APreparedQueryOutlivesItsSession)
{
    TDataSetPtr<TQuery> query = NewQuery("@DEMO");
    query->ParamByName("Least")->SetAsInteger(2);
    query->ParamByName("Code")->SetAsString("CID");
    query->Prepare();
    query->Open();
    // In the first pass the session is restarted by Open itself. In the second pass it is started
    // before Open.
    for (bool startedFirst : {false, true}) {
        BkDefaultSession()->SetActive(false);
        EXPECT_FALSE(query->Active());
        EXPECT_FALSE(query->Prepared());
        EXPECT_EQ(query->Database(), nullptr);
        // Ending the session frees every cursor the query held.
        EXPECT_EQ(Script().CountOf("_XQLFree"), Script().CountOf("_XQLCursor"));
        if (startedFirst) BkDefaultSession()->SetActive(true);
        query->Open();
        EXPECT_EQ(Codes(query.get()), (std::vector<std::string>{"ANN", "BOB"})) << startedFirst;
        query->Close();
        // The query is prepared again so the next pass starts from the same state as the first.
        query->Prepare();
        query->Open();
    }
    query.reset();
    EXPECT_EQ(Script().CountOf("_XQLFree"), Script().CountOf("_XQLCursor"));
}

// Each parameter goes to the requester as text; a date-time as its date and time.
TEST_F(StatementDataSets, ParametersAreSubstitutedAsTheirTexts)
{
    // These format settings are process-wide, so they are saved here and restored at the end.
    const std::string savedDate = ShortDateFormat, savedTime = LongTimeFormat;
    const char savedDateSeparator = DateSeparator, savedTimeSeparator = TimeSeparator;
    ShortDateFormat = "m/d/yyyy";
    LongTimeFormat = "hh:nn:ss";
    DateSeparator = '/';
    TimeSeparator = ':';
    TDataSetPtr<TQuery> query(new TQuery(nullptr));
    query->SetDatabaseName("@DEMO");
    query->SQL()->Add("SELECT CODE, QTY FROM T WHERE STAMP = :Stamp AND DAY = :Day AND PAID = :Paid");
    // With "m/d/yyyy" and "hh:nn:ss", the stamp becomes "3/1/2024 08:30:05". The date-only value
    // still carries its midnight time, "2/29/2024 00:00:00", and the boolean goes as TRUE.
    query->ParamByName("Stamp")->SetAsDateTime(EncodeDate(2024, 3, 1) + EncodeTime(8, 30, 5, 0));
    query->ParamByName("Day")->SetAsDateTime(EncodeDate(2024, 2, 29));
    query->ParamByName("Paid")->SetAsBoolean(true);
    AddResult("SELECT CODE, QTY FROM T WHERE STAMP = 3/1/2024 08:30:05 AND DAY = 2/29/2024 00:00:00 AND PAID = TRUE"
              "\r\n");
    // Catching here lets a failed opening be reported while the saved settings below are still
    // restored.
    try {
        query->Open();
        EXPECT_EQ(Codes(query.get()), (std::vector<std::string>{"ANN", "BOB"}));
    } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
    }
    EXPECT_EQ(Calls("XQLSubst"),
              (std::vector<std::string>{"QVAR0000=3/1/2024 08:30:05", "QVAR0001=2/29/2024 00:00:00", "QVAR0002=TRUE"}));
    query.reset();
    ShortDateFormat = savedDate;
    LongTimeFormat = savedTime;
    DateSeparator = savedDateSeparator;
    TimeSeparator = savedTimeSeparator;
}

TEST_F(StatementDataSets, ANullNumberIsSentAsNullAndANullTextAsEmpty)
{
    TDataSetPtr<TQuery> query = NewQuery("@DEMO");
    // Clearing a typed parameter gives a null. An integer null is sent as NULL and a string null
    // as empty text, hence the two spaces in "CODE <>  OR".
    query->ParamByName("least")->SetDataType(ftInteger);
    query->ParamByName("least")->Clear();
    query->ParamByName("Code")->SetDataType(ftString);
    query->ParamByName("Code")->Clear();
    AddResult("SELECT CODE, QTY FROM T\r\nWHERE QTY > NULL AND CODE <>  OR QTY = NULL\r\n");
    query->Open();
    EXPECT_EQ(Calls("XQLSubst"), (std::vector<std::string>{"QVAR0000=NULL", "QVAR0001=", "QVAR0002=NULL"}));
    query->Close();
    query->ParamByName("least")->SetAsInteger(0);
    query->ParamByName("Code")->SetAsString("CID");
    AddResult("SELECT CODE, QTY FROM T\r\nWHERE QTY > 0 AND CODE <> CID OR QTY = 0\r\n");
    query->Open();
    // A value of 0 is not taken for a null.
    EXPECT_EQ(Calls("XQLSubst").back(), "QVAR0002=0") << "a zero stays a zero";
}

TEST_F(StatementDataSets, AStoredProcedureOpensOnItsCallAndRunsWithoutReadingRows)
{
    // The stored procedure compiles "EXEC TOTALS" and reads that call's rows on Open. ExecProc
    // then runs it once more, making two XQLExec calls.
    TDataSetPtr<TStoredProc> storedProc(new TStoredProc(nullptr));
    storedProc->SetDatabaseName("@DEMO");
    storedProc->SetStoredProcName("TOTALS");
    storedProc->Open();
    EXPECT_EQ(Calls("_XQLCompile"), (std::vector<std::string>{"EXEC TOTALS"}));
    EXPECT_EQ(Codes(storedProc.get()), (std::vector<std::string>{"ANN", "BOB"}));
    storedProc->Close();
    storedProc->ExecProc();
    EXPECT_EQ(Script().CountOf("XQLExec"), 2);
}

TEST_F(StatementDataSets, TheEnginesRefusalIsWhatOpeningReports)
{
    const std::string folder = (fs::temp_directory_path() / "statement_records").string();
    fs::create_directories(folder);
    struct TCase {
        std::string Database;
        bool RequesterInstalled;
        Word Code;
    };
    // A folder name is a record-file database and answers DBIERR_NOTSUPPORTED. "@DEMO" without a
    // requester answers DBIERR_UNKNOWNDB.
    const TCase cases[] = {{folder, true, DBIERR_NOTSUPPORTED}, {"@DEMO", false, DBIERR_UNKNOWNDB}};
    for (const TCase& c : cases) {
        // An empty DLL name takes the requester away for this case. The destructor of the
        // TScriptedSqlRequester sets the names back afterwards.
        SetSqlRequesterDllNames(c.RequesterInstalled ? "sqlfake.dll" : "", "");
        ExpectStatementsRefused<TStoredProc>(NewQuery(c.Database).get(), c.Code);
        // The session is ended so the next case looks for the requester again instead of keeping
        // what this one found.
        BkDefaultSession()->SetActive(false);
    }
    fs::remove_all(folder);
}

}  // namespace
