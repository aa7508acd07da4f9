// Locate, incremental find and lookup links on the library's table over record-manager files described by a data
// dictionary: an item file with a field of every kind the scan converts (dates, times, time stamps, Booleans,
// numbers) and a group file the items look up.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/Bcd.h"
#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "engine/btrieve/BtrDict.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/FloatConv.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxincfind.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/Vxlookup.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/DictionaryFolderTest.h"

namespace {

using Codes = std::vector<std::string>;
// A key flag kept under its own name here; MakeFiles ORs it into the Name key's flags next to
// Duplicates and Modifiable, and the Name-index tests rely on that key treating "smith" and
// "Smith" alike.
constexpr Word NoCase = 0x0400;

// One items row as FillTables writes it; the members follow the items layout in MakeFiles, with
// Group going to the Grp field.
struct TItem {
    const char* Code;
    const char* Name;
    double Price;
    TDateTime Day;
    TDateTime At;
    bool Flag;
    SmallInt Group;
    TDateTime Stamp;
    double Amount;  // 0: left blank
    double Rate;    // 0: left blank
};

// Rows are chosen so every case has a known answer: A1 and D4 share Price 2.5, A1 and C3 share Day
// and group 1, "Smith" and "smithers" differ in case, and D4's group 3 has no groups row, so its
// lookups come back empty.
const TItem Items[] = {
    {"A1", "Smith", 2.5, EncodeDate(2020, 5, 1), EncodeTime(8, 30, 0, 0), true, 1,
     EncodeDate(2020, 5, 1) + EncodeTime(10, 0, 0, 0), 0.5, 0.5},
    {"B2", "Jones", 1.0, EncodeDate(2021, 1, 2), EncodeTime(12, 0, 0, 0), false, 2,
     EncodeDate(2021, 1, 2) + EncodeTime(9, 0, 0, 0), 0, 0},
    {"C3", "smithers", 3.25, EncodeDate(2020, 5, 1), EncodeTime(17, 45, 0, 0), true, 1,
     EncodeDate(2020, 5, 3) + EncodeTime(23, 0, 0, 0), 10, 2.5},
    {"D4", "Brown", 2.5, EncodeDate(2019, 12, 31), EncodeTime(0, 0, 0, 0), false, 3,
     EncodeDate(2018, 7, 4) + EncodeTime(1, 0, 0, 0), 0.25, 0},
};

// Counts the table's moves.
struct TMoves {
    // Assigning AfterScroll replaces any earlier handler, so a new TMoves on the same data set
    // takes over counting from the previous one.
    explicit TMoves(TDataSet* dataSet) { dataSet->AfterScroll = [this](TDataSet*) { ++Count; }; }
    // Counts AfterScroll events since construction; tests may reset it to zero between steps.
    Integer Count = 0;
};

// Each test gets a dictionary, items.dat and groups.dat filled with the rows above, and items_
// open on the Code key.
class VxLocateOnDictionaryFiles : public DictionaryFolderTest {
protected:
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        // The files must exist and hold their rows before items_ opens; FillTables uses tables of
        // its own and frees them first.
        MakeFiles();
        FillTables();
        // On the Code key, AllCodes and GoTo walk A1, B2, C3, D4 in that order unless a test
        // changes the index.
        items_ = NewTable("items", " 0 - Code");
        items_->SetName("Items");
        items_->Open();
    }

    void TearDown() override
    {
        // The table is freed before the base tear-down, the reverse of the set-up order.
        FreeTable(items_);
        DictionaryFolderTest::TearDown();
    }

    // items: Code (key 0), Name (key 1, case ignored), Price, Day, At, Flag, Grp (key 2), Stamp, Amount (money)
    // and Rate (a 4-byte float);
    // groups: Grp (key 0) and Title.
    void MakeFiles()
    {
        using namespace KeyFlag;
        // Each entry gives a number, the owning file's number, name, type, offset and size; the
        // items fields run back to back from 0 to 58 (Rate at 54 plus 4), the record length
        // items.dat is given below.
        MakeDictionary({FileEntry(1, "items", "items.dat"), FileEntry(2, "groups", "groups.dat")},
                       {FieldEntry(1, 1, "Code", BtrType::String, 0, 8),
                        FieldEntry(2, 1, "Name", BtrType::String, 8, 12),
                        FieldEntry(3, 1, "Price", BtrType::Float, 20, 8),
                        FieldEntry(4, 1, "Day", BtrType::Date, 28, 4),
                        FieldEntry(5, 1, "At", BtrType::Time, 32, 4),
                        FieldEntry(6, 1, "Flag", BtrType::Logical, 36, 2),
                        FieldEntry(7, 1, "Grp", BtrType::Integer, 38, 2),
                        FieldEntry(8, 1, "Stamp", BtrType::TimeStamp, 40, 8),
                        FieldEntry(9, 1, "Amount", BtrType::Money, 48, 6),
                        FieldEntry(12, 1, "Rate", BtrType::Float, 54, 4),
                        FieldEntry(10, 2, "Grp", BtrType::Integer, 0, 2),
                        FieldEntry(11, 2, "Title", BtrType::String, 2, 12)});
        // Record length, then key segments with 1-based positions: Code at offset 0 is position 1,
        // Name at 8 is 9, Grp at 38 is 39. Key 0 has no Duplicates flag, so codes are unique.
        MakeFile("items.dat", {58,
                               {{1, 8, 0, BtrType::String},
                                {9, 12, Duplicates | Modifiable | NoCase, BtrType::String},
                                {39, 2, Duplicates | Modifiable, BtrType::Integer}}});
        // Grp at position 1 (2 bytes) plus the 12-byte Title gives the 14-byte record; Grp is its
        // only, unique key.
        MakeFile("groups.dat", {14, {{1, 2, 0, BtrType::Integer}}});
    }

    // Rows are posted through a separate table that is freed before items_ opens.
    void FillTables()
    {
        TvxTable* items = NewTable("items", " 0 - Code");
        items->Open();
        for (const TItem& item : Items) {
            items->Append();
            items->FieldByName("Code")->SetAsString(item.Code);
            items->FieldByName("Name")->SetAsString(item.Name);
            items->FieldByName("Price")->SetAsFloat(item.Price);
            items->FieldByName("Day")->SetAsDateTime(item.Day);
            items->FieldByName("At")->SetAsDateTime(item.At);
            items->FieldByName("Flag")->SetAsBoolean(item.Flag);
            items->FieldByName("Grp")->SetAsInteger(item.Group);
            items->FieldByName("Stamp")->SetAsDateTime(item.Stamp);
            // A zero leaves the field unset, so Amount is blank only on B2 and Rate on B2 and D4;
            // the IS NULL filter cases depend on this.
            if (item.Amount != 0) items->FieldByName("Amount")->SetAsFloat(item.Amount);
            if (item.Rate != 0) items->FieldByName("Rate")->SetAsFloat(item.Rate);
            items->Post();
        }
        FreeTable(items);
        TvxTable* groups = NewTable("groups", " 0 - Grp");
        groups->Open();
        // Only groups 1 and 2 are written, so D4's group 3 finds no title. Grp is written as
        // SmallInt to fit the 2-byte integer field.
        for (const auto& [number, title] : {std::pair{1, "Fruit"}, std::pair{2, "Vegetables"}})
            groups->AppendRecord({Variant(SmallInt(number)), Variant(title)});
        FreeTable(groups);
    }

    // Trimmed so comparisons with codes such as "A1" hold whatever padding the 8-byte field
    // returns.
    std::string Code() { return Trim(items_->FieldByName("Code")->AsString()); }

    // Starts from First, so it moves the current record; under a filter it lists only accepted
    // records, in index order.
    Codes AllCodes()
    {
        Codes codes;
        for (items_->First(); !items_->Eof(); items_->Next()) codes.push_back(Code());
        return codes;
    }

    // Linear walk from First; with an unknown code it stops at Eof.
    void GoTo(const std::string& code)
    {
        items_->First();
        while (!items_->Eof() && Code() != code) items_->Next();
    }

    // Opened in SetUp and freed in TearDown.
    TvxTable* items_ = nullptr;
};

// ---- locate ----

TEST_F(VxLocateOnDictionaryFiles, AnEngineScanReadsRawValuesWithoutMovingTheTableUntilItsMatch)
{
    struct TCase {
        const char* Field;
        Integer MatchType;
        std::string Value;
        const char* Found;  // nullptr: not found
    };
    // Values are texts as a user would type them, converted per field type: "3.250" matches 3.25,
    // "abc" is no number and finds nothing, a bare date finds D4's time stamp of that day at
    // 01:00, and "ITHER" matches inside "smithers" in another case.
    const TCase cases[] = {
        {"Day", mtExactMatch, DateToStr(EncodeDate(2021, 1, 2)), "B2"},
        {"At", mtExactMatch, TimeToStr(EncodeTime(17, 45, 0, 0)), "C3"},
        {"Flag", mtExactMatch, "false", "B2"},
        {"Price", mtExactMatch, "3.250", "C3"},
        {"Price", mtExactMatch, "abc", nullptr},
        {"Grp", mtExactMatch, "3", "D4"},
        {"Stamp", mtExactMatch, DateToStr(EncodeDate(2018, 7, 4)), "D4"},
        {"Name", mtPartialMatchAny, "ITHER", "C3"},
        {"Name", mtExactMatch, "nobody", nullptr},
    };
    // Each case starts on A1 with a fresh counter, so its result and moves belong to that case
    // alone.
    for (const TCase& c : cases) {
        GoTo("A1");
        TMoves moves(items_);
        EXPECT_EQ(vxLocateValue(true, items_, c.Field, false, c.MatchType, c.Value), c.Found != nullptr)
            << c.Field << " " << c.Value;
        // On a miss the table must be back on A1, the record it started from.
        EXPECT_EQ(Code(), c.Found ? c.Found : "A1") << c.Field << " " << c.Value;
        // At most one move for a hit and two for a miss: the scan must read values without firing
        // AfterScroll for every record it passes.
        EXPECT_LE(moves.Count, c.Found ? 1 : 2) << "only First and a return move the table: " << c.Field;
        // The screen cursor must be back to the default after every search, found or not.
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    // The table goes on from the record found.
    ASSERT_TRUE(vxLocateValue(true, items_, "Day", false, mtExactMatch, DateToStr(EncodeDate(2021, 1, 2))));
    // Next from B2 gives C3, so the table itself stands on the found record, not only its field
    // values.
    items_->Next();
    EXPECT_EQ(Code(), "C3");
}

TEST_F(VxLocateOnDictionaryFiles, FromTheCurrentRecordTheNextMatchIsFound)
{
    GoTo("A1");
    // With a false first argument the search starts after the current record: from A1 (2.5) it
    // passes B2 (1.0) and C3 (3.25) to D4.
    EXPECT_TRUE(vxLocateValue(false, items_, "Price", false, mtExactMatch, "2.5"));
    EXPECT_EQ(Code(), "D4");
    // No record after D4 has 2.5, so the search fails and D4 stays current.
    EXPECT_FALSE(vxLocateValue(false, items_, "Price", false, mtExactMatch, "2.5"));
    EXPECT_EQ(Code(), "D4");
    GoTo("B2");
    EXPECT_FALSE(vxLocateValue(false, items_, "Name", true, mtExactMatch, "Smith")) << "A1 lies behind";
    EXPECT_EQ(Code(), "B2");
}

TEST_F(VxLocateOnDictionaryFiles, TheIndexFindsWithoutScanning)
{
    // On the case-ignoring Name key the order is Brown, Jones, Smith, smithers.
    items_->SetIndexName(" 1 - Name");
    items_->Last();
    TMoves moves(items_);
    EXPECT_TRUE(vxLocateValue(true, items_, "Name", false, mtExactMatch, "smith"));
    EXPECT_EQ(Code(), "A1");
    // One key search lands on A1 directly; a scan would have moved from Last through First.
    EXPECT_EQ(moves.Count, 1) << "one key search";
    // "smit" is no whole key, so the exact search fails and A1 stays current.
    EXPECT_FALSE(vxLocateValue(true, items_, "Name", false, mtExactMatch, "smit"));
    EXPECT_EQ(Code(), "A1");

    // At the beginning: the nearest key, which must match.
    items_->First();
    // From the start, the nearest key at or after "SMI" is Smith, which begins with it, so A1 is
    // found.
    EXPECT_TRUE(vxLocateValue(true, items_, "Name", false, mtPartialMatchStart, "SMI"));
    EXPECT_EQ(Code(), "A1");
    GoTo("B2");
    EXPECT_FALSE(vxLocateValue(true, items_, "Name", false, mtPartialMatchStart, "SX"));
    EXPECT_EQ(Code(), "B2") << "a nearest record that does not match is left";
    // Not from the start: a value before the current one fails at once; the current match tests the next one.
    GoTo("C3");
    moves.Count = 0;
    // From C3, "JO" sorts before the current name "smithers", so the search fails without moving
    // the table.
    EXPECT_FALSE(vxLocateValue(false, items_, "Name", false, mtPartialMatchStart, "JO"));
    EXPECT_EQ(moves.Count, 0);
    GoTo("A1");
    // A1's "Smith" already matches "SMITH", so the search tests the next key, "smithers", and
    // moves to C3.
    EXPECT_TRUE(vxLocateValue(false, items_, "Name", false, mtPartialMatchStart, "SMITH"));
    EXPECT_EQ(Code(), "C3");
    // No key after "smithers" begins with "SMITH", so C3 stays current.
    EXPECT_FALSE(vxLocateValue(false, items_, "Name", false, mtPartialMatchStart, "SMITH"));
    EXPECT_EQ(Code(), "C3");
}

// ---- searches under a filter, and filter constants ----

TEST_F(VxLocateOnDictionaryFiles, UnderAFilterAKeySearchAnswersOnlyWithAnAcceptedRecordOfThatKey)
{
    // The filter hides B2; every search below must answer only with accepted records.
    items_->SetFilter("Code <> 'B2'");
    items_->SetFiltered(true);
    GoTo("A1");
    // The key exists but its record is rejected, so FindKey fails and A1 stays current.
    EXPECT_FALSE(items_->FindKey({"B2"}));
    EXPECT_EQ(Code(), "A1");
    EXPECT_FALSE(items_->Locate("Code", Variant("B2"), {}));
    EXPECT_TRUE(VarIsNull(items_->Lookup("Code", Variant("B2"), "Name")));
    EXPECT_TRUE(items_->FindKey({"C3"}));
    EXPECT_EQ(Code(), "C3");
    // FindNearest skips the rejected B2 and stops on C3, the next code.
    items_->FindNearest({"B2"});
    EXPECT_EQ(Code(), "C3") << "the first accepted record at or after the key";

    // Duplicates: a later record of the key the filter accepts answers, on the index of another field too; past the
    // key's last one nothing does.
    items_->SetFilter("Code <> 'A1'");
    // A1, the first group-1 row, is now rejected, so both Lookup and Locate go on to C3.
    EXPECT_EQ(VarToStr(items_->Lookup("Grp", Variant(1), "Code")), "C3");
    EXPECT_TRUE(items_->Locate("Grp", Variant(1), {}));
    EXPECT_EQ(Code(), "C3");
    items_->SetIndexName(" 2 - Grp");
    items_->First();
    // On the Grp key the first duplicate of 1 is A1, rejected; the next duplicate, C3, answers.
    EXPECT_TRUE(items_->FindKey({1}));
    EXPECT_EQ(Code(), "C3");
    items_->SetFilter("Code <> 'A1' AND Code <> 'C3'");
    // Both group-1 rows are rejected; the search must not go on to B2 under key 2.
    EXPECT_FALSE(items_->FindKey({1}));
    EXPECT_FALSE(items_->Locate("Grp", Variant(1), {}));
    EXPECT_TRUE(items_->FindKey({2}));
    EXPECT_EQ(Code(), "B2");
}

TEST_F(VxLocateOnDictionaryFiles, FilterConstantsMatchTheRecordsAsTheyAreWritten)
{
    // Accented names, written in the database's character set.
    for (const auto& [code, name] : {std::pair{"E5", "Zo\xEB Z"}, std::pair{"F6", "M\xFCller"}}) {
        // E5 and F6 get only Code and Name, so their Amount, Rate and Grp stay blank; their blank
        // Grp passes every Grp range case below, as the stored values do.
        items_->Append();
        items_->FieldByName("Code")->SetAsString(code);
        items_->FieldByName("Name")->SetAsString(name);
        items_->Post();
    }
    struct TCase {
        const char* Filter;
        Codes Shown;
    };
    const TCase cases[] = {
        {"Name = 'Zo\xEB Z'", {"E5"}},
        {"Name >= 'M\xFCller' AND Name < 'N'", {"F6"}},
        // Blank money and 4-byte float fields, read in their logical size.
        {"Amount IS NULL", {"B2", "E5", "F6"}},
        {"Amount IS NOT NULL", {"A1", "C3", "D4"}},
        {"Rate IS NULL", {"B2", "D4", "E5", "F6"}},
        // Numbers a 16-bit field cannot hold, compared as the numbers they are.
        {"Grp < 40000", {"A1", "B2", "C3", "D4", "E5", "F6"}},
        {"Grp = 65536", {}},
        {"Grp <> 70000", {"A1", "B2", "C3", "D4", "E5", "F6"}},
        {"Grp > -40000 AND Grp < 2", {"A1", "C3", "E5", "F6"}},
    };
    // Wrapping to 16 bits would turn 65536 into 0, 70000 into 4464 and -40000 into 25536, changing
    // these results; the cases check the constants keep their full value.
    items_->SetFiltered(true);
    // Each filter replaces the last while Filtered stays on; AllCodes lists what it accepts.
    for (const TCase& c : cases) {
        items_->SetFilter(c.Filter);
        EXPECT_EQ(AllCodes(), c.Shown) << c.Filter;
    }
    items_->SetFiltered(false);
    // The accented name must be found with case ignored and without it.
    for (const TLocateOptions options : {TLocateOptions{}, TLocateOptions{loCaseInsensitive}}) {
        GoTo("A1");
        EXPECT_TRUE(items_->Locate("Name", Variant("Zo\xEB Z"), options));
        EXPECT_EQ(Code(), "E5");
    }
    // On the index of Grp: a number the field cannot hold is no key of it (neither wrapped nor rounded).
    EXPECT_FALSE(items_->Locate("Grp", Variant(65537), {}));
    // 1.5 rounded would be 2, B2's group, and 65537 above wrapped to 16 bits would be 1, A1's and
    // C3's; both searches fail and E5 stays current.
    EXPECT_FALSE(items_->Locate("Grp", Variant(1.5), {}));
    EXPECT_EQ(Code(), "E5");
}

// A layout the file's records cannot hold would lose its last fields on every write.
class DictionaryLayouts : public DictionaryFolderTest {};

TEST_F(DictionaryLayouts, ALayoutLongerThanTheFilesRecordsIsRefusedAtOpen)
{
    // Both files describe 16 bytes of fields: Code 4 bytes at 0 and Note 12 bytes at 4.
    MakeDictionary({FileEntry(1, "short", "short.dat"), FileEntry(2, "fits", "fits.dat")},
                   {FieldEntry(1, 1, "Code", BtrType::String, 0, 4), FieldEntry(2, 1, "Note", BtrType::String, 4, 12),
                    FieldEntry(3, 2, "Code", BtrType::String, 0, 4), FieldEntry(4, 2, "Note", BtrType::String, 4, 12)});
    // short.dat records hold 8 bytes, too few for 16; fits.dat holds exactly 16.
    MakeFile("short.dat", {8, {{1, 4, 0, BtrType::String}}});
    MakeFile("fits.dat", {16, {{1, 4, 0, BtrType::String}}});
    TvxTable* table = NewTable("short", "");
    try {
        table->Open();
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        // The message names the table and both sizes, 16 and 8.
        EXPECT_NE(e.Message().find("short: its fields take 16 bytes, its records hold 8"), std::string::npos)
            << e.Message();
    }
    // A refused open leaves the table closed, so it can still be freed normally.
    EXPECT_FALSE(table->Active());
    FreeTable(table);
    table = NewTable("fits", "");
    table->Open();
    EXPECT_TRUE(table->Active());
    FreeTable(table);
}

TEST(LocateValueText, BCDIsTheNumberItHolds)
{
    // A field without a data set is enough: the text comes from the field type and the raw BCD
    // value.
    TBCDField field(nullptr);
    TBcd bcd;
    ASSERT_TRUE(CurrToBCD(Currency(12.5), bcd));
    // The text must equal FloatToStr of 12.5, so a BCD value is compared as its number.
    EXPECT_EQ(vxLocateValueText(&field, &bcd), FloatToStr(12.5));
}

// ---- incremental find ----

TEST_F(VxLocateOnDictionaryFiles, IncrementalFindByLocateAndByTheNearestKey)
{
    items_->SetIndexName(" 1 - Name");
    for (bool useLocate : {true, false}) {
        // Each pass runs once with Locate-based search and once with nearest-key search; both must
        // give the same results.
        vxIntl()->SetUseLocateMethodForSearch(useLocate);
        items_->First();
        EXPECT_TRUE(items_->IncrementalFind("Smi", 0)) << useLocate;
        EXPECT_EQ(Code(), "A1");
        EXPECT_TRUE(items_->IncrementalFind("Jo", 0));
        EXPECT_EQ(Code(), "B2");
        EXPECT_FALSE(items_->IncrementalFind("smz", 0));
        // A failed find leaves the search depth at zero.
        EXPECT_EQ(items_->SearchDepth, 0);
    }
    vxIntl()->SetUseLocateMethodForSearch(true);
    items_->Last();
    // An empty text goes to the first key in Name order, Brown, even from the last record.
    EXPECT_TRUE(items_->IncrementalFind("", 0));
    EXPECT_EQ(Code(), "D4") << "Brown, the first name";

    // A text that does not suit an integer key moves nothing.
    items_->SetIndexName(" 2 - Grp");
    GoTo("C3");
    // "x1" cannot be an integer, so the find fails and C3 stays current.
    EXPECT_FALSE(items_->IncrementalFind("x1", 0));
    EXPECT_EQ(Code(), "C3");
    EXPECT_TRUE(items_->IncrementalFind("2", 0));
    EXPECT_EQ(Code(), "B2");
}

TEST_F(VxLocateOnDictionaryFiles, ANarrowSearchShowsTheRangeOfTheText)
{
    items_->SetIndexName(" 1 - Name");
    items_->NarrowSearch = true;
    // With narrowing, each find limits the visible records to the range the text spans: "Jo" keeps
    // Jones, "Jz" keeps none, and an empty text shows all four again.
    items_->NarrowSearchUpperChar = 'z';
    EXPECT_TRUE(items_->IncrementalFind("Jo", 0));
    EXPECT_EQ(AllCodes(), (Codes{"B2"}));
    EXPECT_FALSE(items_->IncrementalFind("Jz", 0));
    EXPECT_TRUE(AllCodes().empty());
    items_->IncrementalFind("", 0);
    EXPECT_EQ(AllCodes().size(), 4u);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    items_->SetIndexName(" 2 - Grp");
    // Groups 2 and 3 (B2, D4) remain; the group-1 rows fall below the range.
    EXPECT_TRUE(items_->IncrementalFind("2", 0));
    EXPECT_EQ(AllCodes(), (Codes{"B2", "D4"})) << "an open-ended range from 2";
}

TEST_F(VxLocateOnDictionaryFiles, TablesThatCannotBeSearchedAreReported)
{
    // Captures the message boxes instead of showing them.
    TScriptedDialogs dialogs;
    TTable plain(nullptr);
    EXPECT_FALSE(vxIncrementalFind(&plain, "x", 0));
    items_->Close();
    // With no index name and no default index the table opens without index fields, so there is no
    // key to search.
    items_->SetIndexName("");
    items_->SetDefaultIndex(false);
    items_->Open();
    ASSERT_EQ(items_->IndexFieldCount(), 0);
    EXPECT_FALSE(vxHasIndexFields(items_));
    EXPECT_FALSE(vxIncrementalFind(items_, "x", 0));
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Incremental Search - TTable component not supported. Use TvxTable instead.");
    // "Items" is the Name given to the table in SetUp.
    EXPECT_EQ(dialogs.Shown[1].Text, "Table Items: Table index not found");
    EXPECT_EQ(dialogs.Shown[1].Type, mtWarning);
}

// ---- lookup links ----

class VxLookupLinksOnDictionaryFiles : public VxLocateOnDictionaryFiles {
protected:
    // The table is closed so each test can add fields and lookup lines before opening it.
    void SetUp() override
    {
        VxLocateOnDictionaryFiles::SetUp();
        items_->Close();
    }

    // Persistent fields Code and Grp and calculated text fields.
    void AddFields(std::initializer_list<const char*> calculated)
    {
        // Code is needed by Code and GoTo, Grp by the link lines.
        auto* code = CreateObject<TStringField>(items_);
        code->SetFieldName("Code");
        code->SetSize(8);
        code->SetDataSet(items_);
        auto* group = CreateObject<TSmallintField>(items_);
        group->SetFieldName("Grp");
        group->SetDataSet(items_);
        for (const char* name : calculated) {
            auto* field = CreateObject<TStringField>(items_);
            field->SetFieldName(name);
            field->SetSize(20);
            field->SetFieldKind(fkCalculated);
            field->SetDataSet(items_);
        }
    }

    std::vector<std::string> Column(const std::string& field)
    {
        std::vector<std::string> texts;
        for (items_->First(); !items_->Eof(); items_->Next()) texts.push_back(items_->FieldByName(field)->AsString());
        return texts;
    }

    // The EXPECT flags any count other than one; an empty list returns nullptr rather than
    // indexing past its end.
    TvxTable* OnlyLookupTable()
    {
        TvxLookupTables* tables = vxGetLookupTables(items_);
        EXPECT_EQ(tables->Items().size(), 1u);
        return tables->Items().empty() ? nullptr : tables->Items()[0].Table;
    }

    // Lookup-table moves over one pass through the items.
    Integer LookupMovesOfAPass()
    {
        // The first First lets the lookup table be opened before the counter attaches, so opening
        // moves are not counted.
        items_->First();
        TMoves moves(OnlyLookupTable());
        // The empty body is intended: only the scrolling matters.
        for (items_->First(); !items_->Eof(); items_->Next()) {
        }
        return moves.Count;
    }
};

TEST_F(VxLookupLinksOnDictionaryFiles, CalculatedFieldsTakeTheirTextFromTheLookupTable)
{
    AddFields({"Title", "Same", "ByFields", "Odd"});
    // A lookup field line names the field, the lookup table, its result field and its index; the
    // link line added after it pairs the items field Grp with the groups field Grp.
    items_->LookupFields()->Add("Title;vavuz;groups;Title; 0 - Grp");
    items_->LookupLinks()->Add("Grp;Grp");
    items_->Open();
    // D4's group 3 has no row, so its title is empty.
    EXPECT_EQ(Column("Title"), (Codes{"Fruit", "Vegetables", "Fruit", ""}));
    const Integer movesOfOneField = LookupMovesOfAPass();
    TvxTable* lookup = OnlyLookupTable();
    EXPECT_TRUE(lookup->ReadOnly());
    EXPECT_GT(movesOfOneField, 0);

    // A second field on the same table and link line: one table, positioned once per record.
    items_->Close();
    items_->LookupFields()->Add("Same;vavuz;groups;Title; 0 - Grp");
    // The link line in lower case still matches, and the second field costs no extra moves over a
    // whole pass.
    items_->LookupLinks()->Add("grp;grp");
    items_->Open();
    EXPECT_EQ(Column("Same"), Column("Title"));
    EXPECT_EQ(LookupMovesOfAPass(), movesOfOneField);

    // The index from the field names, the table name before its "." (the "N" flag); an odd link line: empty.
    items_->Close();
    items_->LookupFields()->Add("ByFields;vavuz;groups.dat;Title;;Grp;N");
    items_->LookupLinks()->Add("Grp;Grp");
    items_->LookupFields()->Add("Odd;vavuz;groups;Title; 0 - Grp");
    items_->LookupLinks()->Add("Grp;Grp;Code");
    items_->Open();
    EXPECT_EQ(Column("ByFields"), (Codes{"Fruit", "Vegetables", "Fruit", ""}));
    EXPECT_EQ(Column("Odd"), (Codes{"", "", "", ""}));
    // Odd gets the second table; Title, Same and ByFields share the first.
    EXPECT_EQ(vxGetLookupTables(items_)->Items().size(), 2u) << "ByFields shares the first line's table";
    items_->Close();
    EXPECT_TRUE(vxGetLookupTables(items_)->Items().empty()) << "closing frees the lookup tables";
}

TEST_F(VxLookupLinksOnDictionaryFiles, LinesOfMissingFieldsArePrunedAndAMissingLinkFieldHidesTheField)
{
    AddFields({"Title", "Hidden"});
    // "Gone" is no field of items, so its line, its link line and its ControlType entry are
    // removed; "Hidden" exists but links from "Nope", which is not an items field.
    items_->LookupFields()->Add("Gone;vavuz;groups;Title; 0 - Grp");
    items_->LookupLinks()->Add("Grp;Grp");
    items_->LookupFields()->Add("Title;vavuz;groups;Title; 0 - Grp");
    items_->LookupLinks()->Add("Grp;Grp");
    items_->LookupFields()->Add("Hidden;vavuz;groups;Title; 0 - Grp");
    items_->LookupLinks()->Add("Nope;Grp");
    items_->ControlType()->Add("Gone;Combo;x");
    items_->ControlType()->Add("Title;Combo;x");
    items_->Open();
    EXPECT_EQ(items_->LookupFields()->Count(), 2);
    // After pruning, Title's link line comes first and Hidden's second.
    EXPECT_EQ(items_->LookupLinks()->Strings(0), "Grp;Grp");
    EXPECT_EQ(items_->LookupLinks()->Strings(1), "Nope;Grp");
    EXPECT_EQ(items_->ControlType()->Count(), 1);
    EXPECT_EQ(items_->FieldByName("Title")->AsString(), "Fruit");
    EXPECT_FALSE(items_->FieldByName("Hidden")->Visible());
}

TEST_F(VxLookupLinksOnDictionaryFiles, TheRecordFilterReadsLookupResultsAndNeverAStaleValue)
{
    AddFields({"Title"});
    items_->LookupFields()->Add("Title;vavuz;groups;Title; 0 - Grp");
    items_->LookupLinks()->Add("Grp;Grp");
    items_->Open();
    items_->First();  // opens the lookup table
    std::vector<std::string> seen;
    // Reading Code first checks that the Title parameter then carries Title's own lookup result,
    // not the value read before it.
    items_->SetOnFilter([&](TvxTable* table, bool& accept) {
        table->FilterField("Code");
        TParam* title = table->FilterField("Title");
        seen.push_back(title->IsNull() ? "(null)" : title->AsString());
        accept = title->AsString() == "Fruit";
    });
    EXPECT_EQ(AllCodes(), (Codes{"A1", "C3"}));
    // D4's group has no row, so its title is null and D4 is rejected.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "(null)"), seen.end()) << "D4 has no group";
    // "D4" showing up as a title would mean the Code value was read in its place.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "D4"), seen.end());
}

TEST_F(VxLookupLinksOnDictionaryFiles, ALookupComboTableFollowsTheCurrentRecord)
{
    AddFields({"Title"});
    items_->LookupFields()->Add("Title;vavuz;groups;Title;;Grp;N");
    items_->LookupLinks()->Add("Grp;Grp");
    items_->Open();
    EXPECT_EQ(Column("Title"), (Codes{"Fruit", "Vegetables", "Fruit", ""}));
    // A separate groups table, as a lookup combo would hold it.
    TvxTable* groups = NewTable("groups", "");
    groups->Open();
    GoTo("B2");
    std::string firstLink;
    // The field name matches whatever its case; the call reports the first link field, puts groups
    // on its Grp key and moves it to B2's group.
    EXPECT_TRUE(vxSyncLookupTable(items_, groups, "title", firstLink));
    EXPECT_EQ(firstLink, "Grp");
    EXPECT_EQ(groups->IndexName(), " 0 - Grp");
    EXPECT_EQ(groups->FieldByName("Title")->AsString(), "Vegetables");
    GoTo("D4");
    // D4's group 3 has no row, and "Other" is no lookup field, so both calls fail.
    EXPECT_FALSE(vxSyncLookupTable(items_, groups, "Title", firstLink));
    EXPECT_FALSE(vxSyncLookupTable(items_, groups, "Other", firstLink));
    FreeTable(groups);
}

}  // namespace
