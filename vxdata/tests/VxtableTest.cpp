// The library's table over record-manager files: filter lines and the record-filter event, reopening with both
// filters, picture masks before posting, the query text a record-file database refuses, the flags set at
// destruction, and the index and key operations.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "engine/bk/BkSession.h"
#include "engine/components/BseMainErr.h"
#include "engine/core/BseError.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxtable.h"

namespace {

namespace fs = std::filesystem;
using Codes = std::vector<std::string>;

// Frees tables through Free instead of delete, as the library's objects expect.
struct TFreeTable {
    void operator()(TvxTable* table) const { table->Free(); }
};
using TTablePtr = std::unique_ptr<TvxTable, TFreeTable>;

class VxTableOnRecordFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and a per-run counter give each test its own data folder.
        static int counter = 0;
        folder_ = (fs::temp_directory_path() /
                   ("vxtable_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter)))
                      .string();
        // Removes any folder left behind under the same name before the files are made.
        fs::remove_all(folder_);
        {
            // The directory object lives only in this block, so it is gone before the table opens
            // the files.
            THostDataDir dir(folder_);
            MakeClientFile(dir);
            MakeCaseFile(dir);
        }
        // The registry override is in place before the demo entries for the folder are written,
        // and TearDown releases it only after the session is deactivated.
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        // The table is opened on the client file with index 1, keyed on Client Code.
        table_ = NewTable("yclient.qf;RES:YCLIENT", " 1 - Client Code");
        table_->SetName("Clients");
        table_->Open();
    }

    void TearDown() override
    {
        if (table_) table_->Free();
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Three cases: two for ACME and one for BAKER. Case Suffix is right-justified to 7 characters,
    // so suffix 1 becomes six blanks followed by 1, while LeftJustCaseSuffix keeps the bare digit.
    static void MakeCaseFile(THostDataDir& dir)
    {
        dir.MakeFile("ycase.qf");
        int suffix = 0;
        for (const char* code : {"ACME", "ACME", "BAKER"}) {
            const std::string text = std::to_string(++suffix);
            THostRecord record = dir.NewRecord("ycase.qf");
            record.Set("Client Code", code).Set("Case Suffix", std::string(7 - text.size(), ' ') + text);
            record.Set("LeftJustCaseSuffix", text);
            dir.Insert("ycase.qf", record);
        }
    }

    TvxTable* NewTable(const std::string& file, const std::string& indexName)
    {
        auto* table = new TvxTable(nullptr);
        table->SetDatabaseName("vavuz");
        table->SetTableName(folder_ + "\\" + file);
        table->SetIndexName(indexName);
        return table;
    }

    // Walks the table from First to Eof, so the cursor ends past the last record.
    Codes AllCodes()
    {
        Codes codes;
        for (table_->First(); !table_->Eof(); table_->Next()) codes.push_back(Code());
        return codes;
    }

    static Integer CountRecords(TvxTable* table)
    {
        Integer count = 0;
        for (table->First(); !table->Eof(); table->Next()) ++count;
        return count;
    }

    // The code is trimmed so that comparisons need no padding blanks.
    std::string Code() { return Trim(table_->FieldByName("Client Code")->AsString()); }

    // The setter is passed as a member pointer, so SetvxFilter and SetQuery both take their lines
    // from one temporary list.
    static void SetLines(TvxTable* table, std::initializer_list<const char*> lines,
                         void (TvxTable::*setter)(TStrings*))
    {
        TStringList list;
        for (const char* line : lines) list.Add(line);
        (table->*setter)(&list);
    }

    void SetFilterLines(std::initializer_list<const char*> lines)
    {
        SetLines(table_, lines, &TvxTable::SetvxFilter);
    }

    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    // TearDown frees the table only when this is not null. A test that frees the table itself
    // clears it.
    TvxTable* table_ = nullptr;
};

// ---- filters ----

TEST_F(VxTableOnRecordFile, FilterLinesJoinAndFilter)
{
    table_->Close();
    // Blank and whitespace-only lines are dropped and trailing blanks trimmed. The first line
    // stays bare and each later line is ANDed in parentheses, giving Amount > 5 AND (Qty < 3).
    SetFilterLines({"Amount > 5", " ", "Qty < 3  \t"});
    EXPECT_EQ(table_->FilterText(), "Amount > 5 AND (Qty < 3)");
    // The lines are set while the table is closed, then cleared before the table opens.
    SetFilterLines({});
    table_->Open();

    TScriptedDialogs dialogs;
    SetFilterLines({"Unassigned = 800000", "", "Client Last Name < Z"});
    EXPECT_EQ(table_->FilterText(), "Unassigned = 800000 AND (Client Last Name < Z)");
    // Of the five clients, only BAKER and DELTA match both lines.
    EXPECT_EQ(AllCodes(), (Codes{"BAKER", "DELTA"}));
    EXPECT_TRUE(dialogs.Shown.empty());

    // A text that names no field: the compiler's own warning, then the table's; the lines stay.
    SetFilterLines({"No Such Field = 1"});
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1].Text, "Fail to set filter");
    EXPECT_EQ(dialogs.Shown[1].Type, mtWarning);
    // The refused text stays in vxFilter, with only the filter left uninstalled.
    EXPECT_EQ(table_->vxFilter()->Count(), 1);

    // A text the compiler cannot read whole is refused with the table's warning, not installed as keeping all.
    dialogs.Shown.clear();
    SetFilterLines({"Client Code == ACME"});
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Fail to set filter");
    // An unreadable text brings the compiler's warning, naming the text, followed by the table's
    // own warning.
    SetFilterLines({")"});
    ASSERT_EQ(dialogs.Shown.size(), 3u);
    EXPECT_EQ(dialogs.Shown[1].Text, ")\rField not found in Table. ");
    EXPECT_EQ(dialogs.Shown[2].Text, "Fail to set filter");

    // Clearing the lines removes the filter, and all five clients show again.
    SetFilterLines({});
    EXPECT_EQ(AllCodes().size(), 5u);
}

// An event assigned to an open table runs at once. Inside it, FilterField reads the record being
// filtered, and an unknown field name raises immediately.
TEST_F(VxTableOnRecordFile, TheRecordFilterEventReadsFieldsOfTheRecordBeingFiltered)
{
    Integer calls = 0;
    table_->SetOnFilter([&](TvxTable* table, bool& accept) {
        ++calls;
        // Codes above C leave CARTER, DELTA and EVANS. Excluding the last name Clark then drops
        // EVANS here, leaving CARTER and DELTA.
        accept = Trim(table->FilterField("Client Code")->AsString()) > "C" &&
                 table->FilterField("Client Last Name")->AsString() != "Clark";
    });
    EXPECT_EQ(AllCodes(), (Codes{"CARTER", "DELTA"}));
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(table_->IsSequenced());

    try {
        table_->SetOnFilter([&](TvxTable* table, bool&) { table->FilterField("Nothing"); });
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message starts with Clients, the name given to the table in SetUp.
        EXPECT_EQ(std::string(e.Message()), "Clients: Field 'Nothing' not found");
    }

    table_->SetOnFilter(nullptr);
    EXPECT_EQ(AllCodes().size(), 5u);
}

// The text filter keeps BAKER and DELTA, and the event then drops BAKER. DELTA alone must remain
// after each reopen.
TEST_F(VxTableOnRecordFile, BothFiltersSurviveCloseAndReopen)
{
    SetFilterLines({"Unassigned = 800000"});
    table_->SetOnFilter([](TvxTable* table, bool& accept) {
        accept = Trim(table->FilterField("Client Code")->AsString()) != "BAKER";
    });
    EXPECT_EQ(AllCodes(), (Codes{"DELTA"}));
    for (int round = 0; round < 2; ++round) {
        table_->Close();
        table_->Open();
        EXPECT_EQ(AllCodes(), (Codes{"DELTA"}));
    }
    // Removed while closed: only the handle goes, and the reopened cursor has the text filter alone.
    table_->Close();
    table_->SetOnFilter(nullptr);
    table_->Open();
    EXPECT_EQ(AllCodes(), (Codes{"BAKER", "DELTA"}));
}

TEST_F(VxTableOnRecordFile, EscapeStopsALongFilterOnceAndTheRecordsComeBack)
{
    // The table is closed while 150 more client records are added, giving 155 in all.
    table_->Close();
    {
        THostDataDir dir(folder_);
        for (int i = 0; i < 150; ++i) {
            THostRecord record = dir.NewRecord("yclient.qf");
            record.Set("Client Code", "Z" + std::to_string(1000 + i));
            dir.Insert("yclient.qf", record);
        }
    }
    table_->Open();
    // ofoCancelOnEscape lets the key press stop the filtering pass and calls OnFilterEscape once.
    table_->SetOnFilterOptions({ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape});
    Integer escapes = 0;
    table_->SetOnFilterEscape([&](TObject* sender) {
        EXPECT_EQ(sender, table_);
        ++escapes;
    });
    // The Escape is queued before the event is assigned, so the filtering pass started by that
    // assignment finds it.
    PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
    table_->SetOnFilter([](TvxTable*, bool& accept) { accept = false; });

    EXPECT_EQ(escapes, 1);
    // The escape removes ofoEnabled, so the event stays assigned but is off, and all 155 records
    // show.
    EXPECT_EQ(table_->OnFilterOptions(), (TvxFilterOptions{ofoShowHourGlass, ofoCancelOnEscape}));
    EXPECT_EQ(AllCodes().size(), 155u);
    EXPECT_EQ(Screen->Cursor(), crArrow) << "the hourglass of the rejections is taken back";
    EXPECT_EQ(escapes, 1);
}

TEST_F(VxTableOnRecordFile, SwitchingTheEventOffBringsTheRecordsBack)
{
    // The event rejects every record. Options without ofoEnabled show all five again, and turning
    // it back on with a Refresh hides them again.
    table_->SetOnFilter([](TvxTable*, bool& accept) { accept = false; });
    EXPECT_TRUE(table_->IsEmpty());
    table_->SetOnFilterOptions({ofoShowHourGlass});
    EXPECT_EQ(AllCodes().size(), 5u);
    table_->SetOnFilterOptions({ofoEnabled});
    table_->Refresh();
    EXPECT_TRUE(table_->IsEmpty());
}

// ---- posting, query text, destruction ----

TEST_F(VxTableOnRecordFile, APostIsRefusedByItsPictureMask)
{
    // The mask line gives field, mask and two flags, separated by tabs. The value 12ab fails it,
    // and 123456 passes.
    table_->PictureMasks()->Add("Unassigned\t######\tF\tF");
    std::vector<std::string> reported;
    table_->OnInvalidValue = [&](TDataSet*, TField* field) { reported.push_back(field->FieldName()); };
    table_->First();
    table_->Edit();
    table_->FieldByName("Unassigned")->SetAsString("12ab");
    try {
        table_->Post();
        FAIL() << "posted";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.Message()), "Invalid characters. Field : Unassigned");
    }
    EXPECT_EQ(reported, (Codes{"Unassigned"}));
    // The refused post leaves the record in edit, so the corrected value posts without another
    // Edit.
    table_->FieldByName("Unassigned")->SetAsString("123456");
    table_->Post();
    // With mask checking off, the same bad value posts and nothing more is reported.
    table_->ValidateWithMask = false;
    table_->Edit();
    table_->FieldByName("Unassigned")->SetAsString("12ab");
    table_->Post();
    EXPECT_EQ(reported.size(), 1u);
}

// Setting a query text closes the table and clears its table and index names. A first word of
// Query, in any case, makes it QBE, while Queryx counts as SQL; the record-file database refuses
// both.
TEST_F(VxTableOnRecordFile, AQueryTextReplacesTheTableAndFailsToOpen)
{
    const std::pair<const char*, const char*> cases[] = {{"QUERY", "QBE"}, {"query x", "QBE"}, {"select *", "SQL"},
                                                         {"Queryx", "SQL"}};
    for (const auto& [line, kind] : cases) {
        SetLines(table_, {line}, &TvxTable::SetQuery);
        EXPECT_FALSE(table_->Active());
        EXPECT_EQ(table_->TableName(), "");
        EXPECT_EQ(table_->IndexName(), "");
        try {
            table_->Open();
            FAIL() << line;
        } catch (const ETDBEngineError& e) {
            EXPECT_EQ(e.Errors(0).ErrorCode, DBIERR_NOTSUPPORTED) << line;
        }
        EXPECT_EQ(table_->QueryKind(), kind) << line;
    }
    // Setting a table name again clears the query text, and the file opens as before.
    table_->SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
    EXPECT_EQ(table_->Query()->Count(), 0);
    table_->Open();
    EXPECT_EQ(AllCodes().size(), 5u);
}

// Freeing the table sets only the flags still registered. The unregistered flag's memory is
// released before the free, so it must not be written.
TEST_F(VxTableOnRecordFile, OnlyRegisteredFlagsAreSetWhenTheTableGoes)
{
    bool kept = false;
    auto gone = std::make_unique<bool>(false);
    TvxTable* notified = nullptr;
    table_->RegisterDestroyFlag(&kept);
    table_->RegisterDestroyFlag(gone.get());
    table_->UnregisterDestroyFlag(gone.get());
    gone.reset();
    table_->SetDestroyNotification([&](TvxTable* table) { notified = table; });
    // The table's address is kept to compare with the notification after the table is gone.
    TvxTable* table = table_;
    table_->Free();
    // Cleared so that TearDown does not free the table a second time.
    table_ = nullptr;
    EXPECT_TRUE(kept);
    EXPECT_EQ(notified, table);
}

// ---- indexes and keys ----

TEST_F(VxTableOnRecordFile, IndexesForFieldLists)
{
    // Field names match regardless of case. A list matches an index whose fields start with it,
    // and a name that stops short of a field boundary, or that no index covers, gives ?.
    const std::pair<const char*, const char*> cases[] = {
        {"Client Code", " 1 - Client Code"},
        {"CLIENT CODE", " 1 - Client Code"},
        {"Client Last Name", " 3 - Client Last Name+Client First Name"},
        {"Client Last Name;Client First Name", " 3 - Client Last Name+Client First Name"},
        {"Client", "?"},  // not at a field boundary
        {"Unassigned", "?"},
    };
    for (const auto& [fields, index] : cases) {
        std::string name;
        table_->IndexNameForFields(fields, name);
        EXPECT_EQ(name, index) << fields;
    }
    std::string name;
    // Index 3 is case-insensitive, so a search that asks for case sensitivity finds no index for
    // the field.
    table_->IndexNameForFieldsCase("Client Last Name", true, name);
    EXPECT_EQ(name, "?");
    EXPECT_FALSE(table_->FindIndexForFields("Client Last Name", false, name, true));
    EXPECT_TRUE(table_->FindIndexForFields("Client Last Name", false, name, false));

    std::string fields;
    // The index name lists its fields joined by +, and the field list comes back with them joined
    // by ;.
    table_->GetIndexFields(" 3 - Client Last Name+Client First Name", fields);
    EXPECT_EQ(fields, "Client Last Name;Client First Name");
    table_->GetFirstIndexField(name);
    EXPECT_EQ(name, "Client Code");

    EXPECT_TRUE(vxFieldsMapToIndex(table_, "Client Code", true));
    EXPECT_FALSE(vxFieldsMapToIndex(table_, "Client Code", false));
    EXPECT_FALSE(table_->IsCaseInsensitiveIndex());
    // A lower-case field name still selects index 3. A failed selection below keeps the current
    // index.
    EXPECT_TRUE(table_->SelectIndexForFields("client last name"));
    EXPECT_EQ(table_->IndexName(), " 3 - Client Last Name+Client First Name");
    EXPECT_TRUE(vxFieldsMapToIndex(table_, "Client Last Name", false));
    EXPECT_TRUE(vxFieldsMapToIndex(table_, "Client Last Name", true)) << "a case-sensitive search on it";
    EXPECT_TRUE(table_->IsCaseInsensitiveIndex());
    EXPECT_FALSE(table_->SelectIndexForFields("Unassigned"));
    EXPECT_EQ(table_->IndexName(), " 3 - Client Last Name+Client First Name");
    EXPECT_EQ(table_->SearchDepth, 0);
}

TEST_F(VxTableOnRecordFile, ADetailKeepsItsMasterFieldsInFront)
{
    TDataSource source(nullptr);
    source.SetDataSet(table_);
    // The detail's index starts with Client Code, the master field. The master's first record is
    // ACME, which has two cases.
    TTablePtr cases(NewTable("ycase.qf;RES:YCASE", " 1 - Client Code+Case Suffix"));
    cases->SetMasterSource(&source);
    cases->SetMasterFields("Client Code");
    cases->Open();
    table_->First();
    EXPECT_EQ(CountRecords(cases.get()), 2) << "ACME's cases";

    // The selected index keeps Client Code in front of LeftJustCaseSuffix, so the master link
    // still limits the detail to ACME's two cases.
    EXPECT_TRUE(cases->SelectIndexForFields("LeftJustCaseSuffix"));
    EXPECT_EQ(cases->IndexName(), " 4 - Client Code+LeftJustCaseSuffix");
    EXPECT_EQ(CountRecords(cases.get()), 2);

    // With IgnoreMasterFields set, the index that begins with LeftJustCaseSuffix is chosen
    // instead.
    cases->IgnoreMasterFields = true;
    EXPECT_TRUE(cases->SelectIndexForFields("LeftJustCaseSuffix"));
    EXPECT_EQ(cases->IndexName(), " 5 - LeftJustCaseSuffix+Client Code");
    EXPECT_EQ(cases->SearchDepth, 0);
}

TEST_F(VxTableOnRecordFile, FindKeyValues)
{
    TScriptedDialogs dialogs;
    EXPECT_TRUE(vxFindKeyValues(table_, {"DELTA"}, 0));
    EXPECT_EQ(Code(), "DELTA");

    Integer scrolls = 0;
    table_->AfterScroll = [&](TDataSet*) { ++scrolls; };
    // DELTA is already the current record, so the search succeeds without moving and AfterScroll
    // never fires.
    EXPECT_TRUE(vxFindKeyValues(table_, {"Delta"}, 0));
    EXPECT_EQ(scrolls, 0) << "already there";
    EXPECT_FALSE(vxFindKeyValues(table_, {"NONE"}, 0));

    // Seven values are more than index 1 has fields. The warning shows two blanks because the
    // index name itself starts with a blank.
    EXPECT_FALSE(vxFindKeyValues(table_, {"A", "B", "C", "D", "E", "F", "G"}, 6));
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Table Clients: FindKey has too many lookup values for index  1 - Client Code");
    EXPECT_EQ(table_->SearchDepth, 0);

    // A narrowing range is cancelled before the search.
    table_->SetRangeFromValues({"D"}, 1);
    EXPECT_EQ(AllCodes(), (Codes{"DELTA", "EVANS"}));
    // With NarrowSearch on, the search first cancels the range, so all five records are back.
    table_->NarrowSearch = true;
    EXPECT_TRUE(vxFindKeyValues(table_, {"ACME"}, 0));
    EXPECT_EQ(AllCodes().size(), 5u);

    // A key that is not a number fails on the AutoIncrement index, and SearchDepth returns to 0
    // even after the throw.
    table_->SetIndexName(" 0 - AutoIncrement");
    EXPECT_ANY_THROW(vxFindKeyValues(table_, {"not a number"}, 0));
    EXPECT_EQ(table_->SearchDepth, 0);
}

TEST_F(VxTableOnRecordFile, RangesFromAnotherTable)
{
    TTablePtr other(NewTable("yclient.qf;RES:YCLIENT", " 1 - Client Code"));
    other->Open();
    // The other table sits on CARTER, so the range starts there with no end set and holds CARTER,
    // DELTA and EVANS.
    ASSERT_TRUE(other->FindKey({"CARTER"}));
    table_->SetRangeFromTable(other.get());
    EXPECT_EQ(AllCodes(), (Codes{"CARTER", "DELTA", "EVANS"}));
    EXPECT_TRUE(table_->RangeEndSet() == false);
    table_->SetRangeFromTable(table_);
    EXPECT_EQ(AllCodes().size(), 3u);
    // Resetting the narrowed search removes the range, and the cursor ends at crDefault.
    table_->ResetNarrowSearch();
    EXPECT_EQ(AllCodes().size(), 5u);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(VxTableOnRecordFile, TableKinds)
{
    // The extension decides the kind regardless of case, and a ;RES: suffix does not hide it. Of
    // the names here, .DBF counts as dBase, .DB and .dbb as Paradox, and .qf as neither.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"clients.DBF", true, false}, {"a.dbf;RES:X", true, false}, {"c.DB", false, true},
        {"c.dbb", false, true},       {"c.qf", false, false},
    };
    table_->Close();
    for (const auto& [name, dbase, paradox] : cases) {
        table_->SetTableName(name);
        EXPECT_EQ(table_->IsDBaseTable(), dbase) << name;
        EXPECT_EQ(table_->IsParadoxTable(), paradox) << name;
    }
}

}  // namespace
