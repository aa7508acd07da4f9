// The Btrieve file cursor and its base on real record files of our requester (wbtrv32.dll beside the test program).
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/btrieve/BtrConv.h"
#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"
#include "engine/btrieve/BtrTable.h"
#include "engine/core/BseCache.h"
#include "engine/tests/support/CursorTestSupport.h"
#include "engine/tests/support/RequesterFiles.h"
#include "rtl/ThrownExceptions.h"
#include "rtl/WinApi.h"

namespace {

// Length of the memo in the variable part; its last byte is kept for the terminator, as the memo
// test shows.
constexpr Word kNoteSize = 40;

using TBtrTablePtr = std::unique_ptr<TBtrTable, TFreeObject>;

// CODE string 8 at 0 (key 0, unique); GRP integer 4 at 8 and AMOUNT decimal 4 (2 places) at 12 (key 1); NAME string
// 10 at 16 (key 2, upper-case collating sequence); NOTE, a memo of 40 bytes, in the variable part from 26.
TFileSpec NotesSpec()
{
    using namespace KeyFlag;
    // The fixed part is 26 bytes; segment positions are 1-based (1, 9, 13, 17 are offsets 0, 8,
    // 12, 16), and the Segmented flag on GRP joins it with the AMOUNT spec, so four specs make
    // three keys.
    return TFileSpec{26,
                     {{1, 8, 0, BtrType::String},
                      {9, 4, Duplicates | Modifiable | Segmented, BtrType::Integer},
                      {13, 4, Duplicates | Modifiable, BtrType::Decimal},
                      {17, 10, Duplicates | Modifiable | AltCollating, BtrType::String}},
                     true,
                     true};
}

// Builds a data dictionary field record for the cursor to describe one of its fields from.
TFieldDDFRecord DictionaryField(Word id, const char* name, Byte type, Word offset, Word size, Byte decimals = 0)
{
    TFieldDDFRecord record{};
    record.FieldId = id;
    // The name is blank-padded to its full width, not terminated; every name passed here is
    // shorter than that width.
    std::memset(record.Name, ' ', sizeof record.Name);
    std::memcpy(record.Name, name, std::strlen(name));
    record.DataType = type;
    record.Offset = offset;
    record.Size = size;
    record.Decimals = decimals;
    return record;
}

// A key of text blank-padded to width (the form of a Btrieve string field).
std::vector<Byte> TextKey(const std::string& text, size_t width)
{
    // Zero-filled to the longest key, so bytes past width stay zero; text must be no longer than
    // width. For example, TextKey("B0", 2) gives 'B', '0', then zeros.
    std::vector<Byte> key(MaxKeyLength, 0);
    std::memset(key.data(), ' ', width);
    std::memcpy(key.data(), text.data(), text.size());
    return key;
}

class BtrTableFiles : public RequesterFilesTest {
protected:
    void SetUp() override
    {
        RequesterFilesTest::SetUp();
        // Each test gets a freshly made notes.qf with the keys of NotesSpec and no records.
        path_ = MakeFile("notes.qf", NotesSpec());
    }

    // described: the fields of the file the cursor knows, 1-based in the file's order.
    TBtrTablePtr OpenTable(Integer shareMode = 0, Integer openMode = 0, const Byte* clientId = nullptr,
                           const std::vector<Word>& described = {1, 2, 3, 4, 5})
    {
        TBtrTablePtr table(CreateObject<TBtrTable>(nullptr, nullptr, clientId, path_, "", openMode, shareMode));
        const TFieldDDFRecord fields[] = {DictionaryField(1, "CODE", BtrType::String, 0, 8),
                                          DictionaryField(2, "GRP", BtrType::Integer, 8, 4),
                                          DictionaryField(3, "AMOUNT", BtrType::Decimal, 12, 4, 2),
                                          DictionaryField(4, "NAME", BtrType::String, 16, 10),
                                          DictionaryField(5, "NOTE", BtrType::Note, 26, kNoteSize)};
        // The cursor's field number is the position in described plus one, so {1, 4, 5} makes
        // CODE, NAME and NOTE the cursor's fields 1, 2 and 3.
        for (Word number = 1; number <= described.size(); ++number) {
            // Each item is given to the field cache and filled by GetFieldDesc from the chosen
            // dictionary record.
            auto* item = new TFieldCacheItem(table->FieldCache());
            table->GetFieldDesc(number, &fields[described[number - 1] - 1], item->LocalSize, item->LocalType,
                                item->Descriptor);
        }
        table->SetPhysicalName(path_);
        // Fields are described before the open, which then reads the file's keys.
        table->Open();
        IDXDesc key{};
        table->GetIndexDesc(0, key);
        CURProps properties{};
        table->GetCursorProps(properties);
        return table;
    }

    static std::vector<Byte> Row(TBtrTable& table, const std::string& code, Integer group = 0, double amount = 0,
                                 const std::string& name = "", const std::string& note = "")
    {
        // The buffer is GetRecordBufferSize long and is initialised by the cursor before any field
        // is put into it.
        std::vector<Byte> record(table.GetRecordBufferSize(), 0);
        table.InitRecord(record.data());
        table.PutField(1, record.data(), code.c_str());
        table.PutField(2, record.data(), &group);
        table.PutField(3, record.data(), &amount);
        table.PutField(4, record.data(), name.c_str());
        // The note is put as a blob of exactly its text length; the default empty text writes 0
        // bytes.
        table.PutBlob(record.data(), 5, 0, Cardinal(note.size()), note.c_str());
        return record;
    }

    static void Insert(TBtrTable& table, const std::string& code, Integer group = 0, double amount = 0,
                       const std::string& name = "", const std::string& note = "")
    {
        std::vector<Byte> record = Row(table, code, group, amount, name, note);
        table.InsertRecord(dbiNOLOCK, record.data());
    }

    static std::string Text(TBtrTable& table, const std::vector<Byte>& record, Word field)
    {
        // Field text lands in a zeroed 256-byte buffer; the blank flag is never looked at.
        char text[256] = {};
        bool blank = false;
        table.GetField(field, const_cast<Byte*>(record.data()), blank, text);
        return text;
    }

    static std::string NextCode(TBtrTable& table)
    {
        std::vector<Byte> record(table.GetRecordBufferSize());
        // Raises EBoreaEOFError past the last record, which Codes relies on to stop.
        table.GetNextRecord(dbiNOLOCK, record.data(), nullptr);
        return Text(table, record, 1);
    }

    static std::vector<std::string> Codes(TBtrTable& table)
    {
        std::vector<std::string> codes;
        // Walks the current index from its start, so the order is that index's key order.
        table.SetToBegin();
        try {
            for (;;) codes.push_back(NextCode(table));
        } catch (const EBoreaEOFError&) {
        }
        return codes;
    }

    static std::string CurrentCode(TBtrTable& table)
    {
        std::vector<Byte> record(table.GetRecordBufferSize());
        table.GetRecord(dbiNOLOCK, record.data(), nullptr);
        return Text(table, record, 1);
    }

    static void SeekCode(TBtrTable& table, const std::string& code)
    {
        const std::vector<Byte> key = TextKey(code, 8);
        // Key 0 is CODE, 8 bytes blank-padded; an exact search raises DBIERR_RECNOTFOUND when no
        // record has the code.
        table.SetToKey(keySEARCHEQ, true, 0, 0, key.data());
    }

    static std::vector<Byte> BookmarkOf(TBtrTable& table, const std::string& code)
    {
        SeekCode(table, code);
        // Taken while the seek leaves the cursor on the record, so the bookmark is that record's;
        // the cursor stays there afterwards.
        std::vector<Byte> bookmark(table.GetBookmarkSize());
        table.GetBookMark(bookmark.data());
        return bookmark;
    }

    // The records a cached-updates cursor over table shows from the start: the texts of the fields, then the status.
    static std::vector<std::string> ShownThrough(TBaseTable& cache, TBtrTable& table, const std::vector<Word>& fields)
    {
        std::vector<std::string> rows;
        // The cache's record buffer is read, but its fields are decoded through table, so the
        // cache's records must share table's field layout.
        std::vector<Byte> record(cache.GetRecordBufferSize());
        RECProps properties{};
        cache.SetToBegin();
        try {
            for (;;) {
                cache.GetNextRecord(dbiNOLOCK, record.data(), &properties);
                std::string row;
                for (Word field : fields) row += Text(table, record, field) + "/";
                // The status as the tests expect it: 0 for an unchanged record, 1 for a modified
                // one, 3 for a deleted one shown through the display options.
                rows.push_back(row + std::to_string(properties.iRecStatus));
            }
        } catch (const EBoreaEOFError&) {
        }
        return rows;
    }

    static SmallInt StatusOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const EBtrieveEngineError& e) {
            return e.Status();
        }
        return 0;
    }

    std::string path_;
};

TEST_F(BtrTableFiles, BrowsesSeeksEditsAndDeletes)
{
    TBtrTablePtr table = OpenTable();
    // Inserted out of code order, so the listing shows key 0 sorting them.
    Insert(*table, "C003", 1, 1, "carol");
    Insert(*table, "A001", 1, 2, "anna");
    Insert(*table, "B002", 2, 3, "bert");
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A001", "B002", "C003"}));

    SeekCode(*table, "B002");
    EXPECT_EQ(CurrentCode(*table), "B002");
    // An exact search for a missing code raises; the greater-or-equal search for the same code
    // lands on the next one, C003.
    EXPECT_EQ(ErrorOf([&] { SeekCode(*table, "B005"); }), DBIERR_RECNOTFOUND);
    const std::vector<Byte> b005 = TextKey("B005", 8);
    table->SetToKey(keySEARCHGEQ, true, 0, 0, b005.data());
    EXPECT_EQ(CurrentCode(*table), "C003");

    // A prefix of the key: found when the first record from it starts with it.
    std::vector<Byte> record(table->GetRecordBufferSize());
    const std::vector<Byte> prefix = TextKey("B0", 2);
    // A length of 2 compares only the first two bytes of the 8-byte key: B002 starts with 'B0',
    // while no code starts with 'B9'.
    table->GetRecordForKey(true, 0, record.data(), prefix.data(), 2);
    EXPECT_EQ(Text(*table, record, 1), "B002");
    const std::vector<Byte> missing = TextKey("B9", 2);
    EXPECT_EQ(ErrorOf([&] { table->GetRecordForKey(true, 0, record.data(), missing.data(), 2); }),
              DBIERR_RECNOTFOUND);

    SeekCode(*table, "B002");
    // Read with a write lock before the change; ModifyRecord with true then releases that lock.
    table->GetRecord(dbiWRITELOCK, record.data(), nullptr);
    table->PutField(4, record.data(), "bertha");
    table->ModifyRecord(record.data(), true);
    SeekCode(*table, "B002");
    table->GetRecord(dbiNOLOCK, record.data(), nullptr);
    EXPECT_EQ(Text(*table, record, 4), "bertha");

    SeekCode(*table, "A001");
    // Deleting leaves the cursor between records rather than on one.
    table->DeleteRecord(nullptr);
    EXPECT_EQ(table->State(), curCrack);
    Integer count = 0;
    table->GetRecordCount(count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"B002", "C003"}));

    Integer number = 0;
    SeekCode(*table, "B002");
    // With A001 gone, B002 is the first record, so its sequence number is 1.
    table->GetSeqNo(number);
    EXPECT_EQ(number, 1);
}

TEST_F(BtrTableFiles, DescribesKeysFromTheStatisticsAndSwitchesIndexes)
{
    TBtrTablePtr table = OpenTable();
    IDXDesc keys[3] = {};
    table->GetIndexDescs(keys);
    // Each name is the key number, right-aligned in two places, then the key's field names joined
    // by '+'.
    EXPECT_STREQ(keys[0].szName, " 0 - CODE");
    EXPECT_STREQ(keys[1].szName, " 1 - GRP+AMOUNT");
    EXPECT_STREQ(keys[2].szName, " 2 - NAME");
    // Key 0 has no Duplicates flag and is reported as unique and primary.
    EXPECT_EQ(keys[0].bUnique, 1);
    EXPECT_EQ(keys[0].bPrimary, 1);
    EXPECT_EQ(keys[1].bUnique, 0);
    EXPECT_EQ(keys[1].iFldsInKey, 2);
    EXPECT_EQ(keys[1].aiKeyFld[0], 2);
    EXPECT_EQ(keys[1].aiKeyFld[1], 3);
    // Key 1 spans GRP and AMOUNT, 4 + 4 = 8 bytes.
    EXPECT_EQ(keys[1].iKeyLen, 8);

    Insert(*table, "A001", 2, -1, "zed");
    Insert(*table, "B002", 1, 5, "amy");
    Insert(*table, "C003", 2, -3, "Bo");
    SeekCode(*table, "C003");
    // Switching with true keeps the current record: C003 stays current, and under key 1 it sorts
    // second among (1, 5), (2, -3), (2, -1).
    table->SwitchToIndex("1", true);
    EXPECT_EQ(CurrentCode(*table), "C003");
    Integer number = 0;
    table->GetSeqNo(number);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(NextCode(*table), "A001");
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"B002", "C003", "A001"}));
    table->SwitchToIndex("2 - NAME", false);
    // NAME uses the upper-case collating sequence, so amy, Bo, zed sort without regard to case;
    // plain byte order would put Bo before amy.
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"B002", "C003", "A001"}));

    // A name that does not start with a number is refused by the cursor itself; a number with no
    // such key reaches the requester, and its status comes back.
    EXPECT_EQ(ErrorOf([&] { table->SwitchToIndex("x1", false); }), DBIERR_INVALIDINDEXNAME);
    EXPECT_EQ(StatusOf([&] { table->SwitchToIndex("7", false); }), BtrStatus::InvalidKeyNumber);

    IDXDesc added{};
    added.iIndexId = 3;
    added.iFldsInKey = 1;
    added.aiKeyFld[0] = 2;
    added.bDescending = 1;
    // A new key 3 over GRP alone, descending.
    table->AddIndex(added);
    table->SwitchToIndex("3", false);
    IDXDesc current{};
    table->GetIndexDesc(0, current);
    EXPECT_STREQ(current.szName, " 3 - GRP");
    EXPECT_EQ(current.bDescending, 1);
    // Descending GRP puts group 2 before group 1; A001 and C003 share group 2 and come in
    // insertion order.
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A001", "C003", "B002"}));
    // The cursor leaves key 3 before it is deleted; the index count then falls back to three.
    table->SwitchToIndex("0", false);
    table->DeleteIndex("3");
    CURProps properties{};
    table->GetCursorProps(properties);
    EXPECT_EQ(properties.iIndexes, 3);
}

TEST_F(BtrTableFiles, PartialKeysAreFilledByTheTypeOfEachSegment)
{
    TBtrTablePtr table = OpenTable();
    // In key 1 order: A (1, -5), B (1, 3), C (2, -7.5), D (2, 0), E (3, 1).
    Insert(*table, "A", 1, -5);
    Insert(*table, "B", 1, 3);
    Insert(*table, "C", 2, -7.5);
    Insert(*table, "D", 2, 0);
    Insert(*table, "E", 3, 1);
    table->SwitchToIndex("1", false);

    // The lowest packed decimal is negative: the first record of group 2 holds -7.50.
    std::vector<Byte> record = Row(*table, "", 2);
    // A field count of 1 uses only GRP; the cursor fills AMOUNT with its lowest packed decimal, so
    // the first record of group 2 is found.
    table->GetRecordForKey(false, 1, record.data(), nullptr, 0);
    EXPECT_EQ(Text(*table, record, 1), "C");

    record = Row(*table, "", 2);
    // Less-or-equal fills AMOUNT with the highest value instead, finding the last record of group
    // 2, D.
    table->SeekKey(skLessOrEqual, false, record.data(), nullptr, 0, 1);
    EXPECT_EQ(Text(*table, record, 1), "D");

    record = Row(*table, "", 1);
    // Greater also fills with the lowest value, so the first record after (1, lowest) is A, not a
    // record of group 2.
    table->SeekKey(skGreater, false, record.data(), nullptr, 0, 1);
    EXPECT_EQ(Text(*table, record, 1), "A");

    // A partial key that finds another group, or nothing at all, finds no record.
    record = Row(*table, "", 0);
    // From group 0 the first record reached is A of group 1, whose prefix differs, and the
    // engine's key-not-found status is raised.
    EXPECT_EQ(StatusOf([&] { table->GetRecordForKey(false, 1, record.data(), nullptr, 0); }),
              BtrStatus::KeyNotFound);
    record = Row(*table, "", 4);
    // From group 4 no record lies at or after the key, which comes back as the cursor's
    // record-not-found error.
    EXPECT_EQ(ErrorOf([&] { table->GetRecordForKey(false, 1, record.data(), nullptr, 0); }),
              DBIERR_RECNOTFOUND);

    // The whole key searches for equality.
    record = Row(*table, "", 2, 0);
    // A count of 0 takes the whole key, (2, 0.00), which matches D exactly.
    table->GetRecordForKey(false, 0, record.data(), nullptr, 0);
    EXPECT_EQ(Text(*table, record, 1), "D");
}

TEST_F(BtrTableFiles, BookmarkOfAGoneRecordServesReadingButNeverWriting)
{
    TBtrTablePtr table = OpenTable();
    for (const char* code : {"A", "B", "C", "D"}) Insert(*table, code);
    // Bookmarks of B, C and D are taken while all four records exist.
    const std::vector<Byte> b = BookmarkOf(*table, "B");
    const std::vector<Byte> c = BookmarkOf(*table, "C");
    const std::vector<Byte> d = BookmarkOf(*table, "D");

    // A second cursor on the same file deletes B, so bookmark b names a record that is gone.
    TBtrTablePtr other = OpenTable();
    SeekCode(*other, "B");
    other->DeleteRecord(nullptr);

    // Reading through the bookmark of the gone B moves on to the next key, C.
    table->SetToBookMark(b.data());
    EXPECT_EQ(CurrentCode(*table), "C");
    std::vector<Byte> record(table->GetRecordBufferSize());
    table->SetToBookMark(b.data());
    // A locked read, a delete or a modify through that same bookmark is refused, and the file
    // keeps A, C and D.
    EXPECT_EQ(ErrorOf([&] { table->GetRecord(dbiWRITELOCK, record.data(), nullptr); }), DBIERR_RECNOTFOUND);
    table->SetToBookMark(b.data());
    EXPECT_EQ(ErrorOf([&] { table->DeleteRecord(nullptr); }), DBIERR_RECNOTFOUND);
    EXPECT_EQ(ErrorOf([&] { table->ModifyRecord(record.data(), true); }), DBIERR_RECNOTFOUND);
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A", "C", "D"}));

    // The exact record is still written through its bookmark.
    table->SetToBookMark(c.data());
    table->DeleteRecord(nullptr);
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A", "D"}));

    // Beyond the last key the cursor falls back to the key before; with no record at all to the beginning.
    SeekCode(*other, "D");
    other->DeleteRecord(nullptr);
    // With D gone, its bookmark falls back to A, the only record before it.
    table->SetToBookMark(d.data());
    EXPECT_EQ(CurrentCode(*table), "A");
    SeekCode(*other, "A");
    other->DeleteRecord(nullptr);
    table->SetToBookMark(d.data());
    // With no records left, the cursor stands at the beginning.
    EXPECT_EQ(table->State(), curAtBegin);
}

// After a backward move, a seek's rejected record is still left forward.
TEST_F(BtrTableFiles, FilterAfterASeekStepsForwardWhateverTheLastMove)
{
    TBtrTablePtr table = OpenTable();
    for (const char* code : {"A", "B", "C1", "C2", "D"}) Insert(*table, code);
    const std::vector<Byte> b = BookmarkOf(*table, "B");
    TBtrTablePtr other = OpenTable();
    SeekCode(*other, "B");
    other->DeleteRecord(nullptr);
    const char rejected[9] = "C1      ";
    // AllBut with the blank-padded code C1 makes the cursor reject C1, as the checks below show.
    table->ActivateFilter(table->AddFilter(reinterpret_cast<uintptr_t>(rejected), 0, false, nullptr, AllBut));
    std::vector<Byte> record(table->GetRecordBufferSize());
    // Makes the cursor's last move a backward one before each check.
    auto moveBackward = [&] {
        table->SetToEnd();
        table->GetPriorRecord(dbiNOLOCK, record.data(), nullptr);
    };

    moveBackward();
    // B is gone, so the bookmark lands on C1, which the filter rejects; the cursor steps forward
    // to C2 rather than back to A.
    table->SetToBookMark(b.data());
    EXPECT_EQ(CurrentCode(*table), "C2");

    moveBackward();
    const std::vector<Byte> prefix = TextKey("C", 1);
    // The prefix 'C' first reaches C1, which is rejected, and then C2 going forward.
    table->GetRecordForKey(true, 0, record.data(), prefix.data(), 1);
    EXPECT_EQ(CurrentCode(*table), "C2") << "the next record of the key, not the one before";
}

// A step off either end of the file, of an empty file, or past the records a filter rejects at the file's end is
// answered by the end-of-data code without a throw (each is costly to unwind); off an end, the cursor stays where it
// was.
TEST_F(BtrTableFiles, AStepOffTheFilesEndsAnswersTheEndWithoutThrowing)
{
    TBtrTablePtr table = OpenTable();
    std::vector<Byte> record(table->GetRecordBufferSize());
    // StepToRecord returns the end-of-data code instead of throwing at an end.
    auto step = [&](bool forward) { return table->StepToRecord(dbiNOLOCK, record.data(), nullptr, forward); };
    auto stepFromEnd = [&](bool forward) {
        forward ? table->SetToBegin() : table->SetToEnd();
        return step(forward);
    };
    std::vector<Word> ends;
    Integer thrown = 0;
    {
        const TThrownExceptions exceptions;
        ends = {stepFromEnd(true), stepFromEnd(false)};
        thrown = exceptions.Count();
    }
    // On the empty file, stepping forward from the beginning or backward from the end finds
    // nothing.
    EXPECT_EQ(ends, (std::vector<Word>{DBIERR_EOF, DBIERR_EOF})) << "the empty file";
    if (TThrownExceptions::Seen) EXPECT_EQ(thrown, 0) << "the empty file";

    for (const char* code : {"A", "B", "C"}) Insert(*table, code);
    const char rejected[9] = "C       ";
    const struct {
        bool Forward, Filtered;
        std::string From, Back;
    } cases[] = {{true, false, "C", "B"}, {false, false, "A", "B"}, {true, true, "B", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From + (c.Filtered ? ", filtered" : ""));
        TFilterListItem* filter =
            c.Filtered ? table->AddFilter(reinterpret_cast<uintptr_t>(rejected), 0, false, nullptr, AllBut) : nullptr;
        if (filter) table->ActivateFilter(filter);
        SeekCode(*table, c.From);
        Word end = DBIERR_NONE;
        {
            const TThrownExceptions exceptions;
            end = step(c.Forward);
            thrown = exceptions.Count();
        }
        EXPECT_EQ(end, DBIERR_EOF);
        if (TThrownExceptions::Seen) EXPECT_EQ(thrown, 0);
        // A filtered case checks only the end code; its filter is dropped so that the next case
        // runs unfiltered.
        if (filter) {
            table->DropFilter(filter);
            continue;
        }
        // The failed step left the cursor on its record, so the opposite step reaches the
        // neighbour, B in both unfiltered cases.
        EXPECT_EQ(CurrentCode(*table), c.From);
        EXPECT_EQ(step(!c.Forward), DBIERR_NONE);
        EXPECT_EQ(Text(*table, record, 1), c.Back);
    }
    SeekCode(*table, "C");
    // NextCode goes through GetNextRecord, which still throws at the end.
    EXPECT_THROW(NextCode(*table), EBoreaEOFError) << "past the last still raises to the engine's own callers";
}

TEST_F(BtrTableFiles, BookmarksOfEqualKeysCompareByPositionOnlyWhereKeysRepeat)
{
    TBtrTablePtr table = OpenTable();
    Insert(*table, "A");
    Insert(*table, "B");
    Integer result = 0;
    // Key 0 is unique, so the distinct keys decide: A before B gives -1.
    table->CompareBookMarks(BookmarkOf(*table, "A").data(), BookmarkOf(*table, "B").data(), result);
    EXPECT_EQ(result, -1);

    // Hand-made bookmarks that differ only in their first byte.
    std::vector<Byte> low(TBtrTable::BookmarkSize, 0), high(TBtrTable::BookmarkSize, 0);
    low[0] = 5;
    high[0] = 9;
    table->CompareBookMarks(low.data(), high.data(), result);
    // Under the unique key 0 that byte does not count, and the two compare equal.
    EXPECT_EQ(result, 0);
    table->SwitchToIndex("1", false);
    table->CompareBookMarks(low.data(), high.data(), result);
    // Key 1 allows duplicates, so the first byte orders them: 5 before 9, and reversed 9 after 5.
    EXPECT_EQ(result, -1);
    table->CompareBookMarks(high.data(), low.data(), result);
    EXPECT_EQ(result, 1);
    high[0] = 0;
    table->CompareBookMarks(low.data(), high.data(), result);
    EXPECT_EQ(result, 0);
}

TEST_F(BtrTableFiles, MemoAtTheEndIsStoredWithoutItsUnusedRest)
{
    TBtrTablePtr table = OpenTable();
    Insert(*table, "A", 0, 0, "", "hello world");
    // Filled with 'x' so that stale bytes would show after the reads below.
    std::vector<Byte> record(table->GetRecordBufferSize(), 'x');
    SeekCode(*table, "A");
    table->GetRecord(dbiWRITELOCK, record.data(), nullptr);
    EXPECT_EQ(Text(*table, record, 5), "hello world");

    // Shortens the memo to 'hi' before writing it back.
    table->PutBlob(record.data(), 5, 0, 2, "hi");
    table->ModifyRecord(record.data(), true);
    std::fill(record.begin(), record.end(), 'x');
    SeekCode(*table, "A");
    table->GetRecord(dbiNOLOCK, record.data(), nullptr);
    EXPECT_EQ(Text(*table, record, 5), "hi");
    // The byte after 'hi' and the buffer's last byte read back as zero: the unused rest of the
    // memo is neither the old text nor the 'x' fill.
    EXPECT_EQ(record[26 + 2], 0);
    EXPECT_EQ(record.back(), 0);

    // The memo keeps its last byte for the terminator: a longer text is refused and the memo stays as it was.
    const std::string fitting(kNoteSize - 1, 'm');
    // 39 bytes fit, since the fortieth is the terminator.
    table->PutBlob(record.data(), 5, 0, kNoteSize - 1, fitting.c_str());
    Cardinal size = 0;
    table->GetBlobSize(record.data(), 5, size);
    EXPECT_EQ(size, kNoteSize - 1u);
    const std::string tooLong(kNoteSize, 'n');
    // 40 bytes from offset 0, or 36 from offset 4, both reach the fortieth byte and are refused.
    EXPECT_EQ(ErrorOf([&] { table->PutBlob(record.data(), 5, 0, kNoteSize, tooLong.c_str()); }), DBIERR_INVALIDPARAM);
    EXPECT_EQ(ErrorOf([&] { table->PutBlob(record.data(), 5, 4, kNoteSize - 4, tooLong.c_str()); }),
              DBIERR_INVALIDPARAM);
    // The refused writes left the 39-byte text in place.
    EXPECT_EQ(Text(*table, record, 5), fitting);
}

// The cursor knows CODE, NAME and NOTE only: its record buffer is longer than those fields, and a cached image
// keeps all of it.
TEST_F(BtrTableFiles, CachedUpdatesReachTheFileOnlyWhenApplied)
{
    TBtrTablePtr table = OpenTable();
    Insert(*table, "A001", 1, 1, "anna", "first");
    Insert(*table, "B002", 7, 2, "bert", "second");
    Insert(*table, "C003", 1, 3, "carl", "third");
    table.reset();
    // Reopened knowing only CODE, NAME and NOTE, so field 2 is NAME and field 3 is NOTE here.
    table = OpenTable(0, 0, nullptr, {1, 4, 5});
    constexpr Word Name = 2;
    constexpr Word Note = 3;
    TBaseTable* cache = nullptr;
    // BeginDelayedUpdates hands back the cached-updates cursor over table; reads and writes below
    // go through it, while seeks go through table.
    table->BeginDelayedUpdates(cache);
    std::vector<Byte> record(cache->GetRecordBufferSize());
    const std::string memo = "a memo that fills most of its forty";
    SeekCode(*table, "B002");
    cache->GetRecord(dbiNOLOCK, record.data(), nullptr);
    // B002's name and memo are changed in the cache only.
    cache->PutField(Name, record.data(), "bertha");
    cache->PutBlob(record.data(), Note, 0, Cardinal(memo.size()), memo.c_str());
    cache->ModifyRecord(record.data(), true);
    SeekCode(*table, "A001");
    // A001 is deleted and D004 appended, both in the cache only.
    cache->DeleteRecord(nullptr);
    std::vector<Byte> dora(cache->GetRecordBufferSize(), 0);
    table->InitRecord(dora.data());
    table->PutField(1, dora.data(), "D004");
    table->PutField(Name, dora.data(), "dora");
    cache->AppendRecord(dora.data());
    // Modified B002 shows with status 1 and untouched carl with 0; neither the deleted A001 nor
    // the appended D004 is among the rows.
    EXPECT_EQ(ShownThrough(*cache, *table, {Name, Note}),
              (std::vector<std::string>{"bertha/" + memo + "/1", "carl/third/0"}));
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A001", "B002", "C003"})) << "the file is untouched";

    // Prepare and then Commit apply the cached changes; EndDelayedUpdates gives back the wrapped
    // cursor, which is table itself.
    cache->ApplyDelayedUpdates(DelayedPrepare);
    cache->ApplyDelayedUpdates(DelayedCommit);
    TBaseTable* wrapped = cache;
    cache->EndDelayedUpdates(wrapped);
    EXPECT_EQ(wrapped, table.get());
    table.reset();

    // Reopened with every field described, so fields 4 and 5 are NAME and NOTE again.
    TBtrTablePtr reopened = OpenTable();
    EXPECT_EQ(Codes(*reopened), (std::vector<std::string>{"B002", "C003", "D004"}));
    SeekCode(*reopened, "B002");
    std::vector<Byte> bert(reopened->GetRecordBufferSize());
    reopened->GetRecord(dbiNOLOCK, bert.data(), nullptr);
    EXPECT_EQ(Text(*reopened, bert, 4), "bertha");
    EXPECT_EQ(Text(*reopened, bert, 5), memo);
    Integer group = 0;
    bool blank = false;
    reopened->GetField(2, bert.data(), blank, &group);
    EXPECT_EQ(group, 7) << "the bytes of fields the cursor does not know are kept";
}

TEST_F(BtrTableFiles, CachedChangesOverAFileShowOldDataAndDeletionsAndKeepAFailedWrite)
{
    TBtrTablePtr table = OpenTable();
    Insert(*table, "A001", 1, 1, "anna");
    Insert(*table, "B002", 1, 2, "bert");
    Insert(*table, "C003", 1, 3, "carl");
    TBaseTable* cache = nullptr;
    table->BeginDelayedUpdates(cache);
    auto shown = [&] { return ShownThrough(*cache, *table, {1, 4}); };
    // The number of records the cache holds changes for, read through its property.
    auto cachedRecords = [&] {
        Integer count = 0;
        Word length = 0;
        cache->GetProp(PropertyCachedRecords, &count, length, sizeof count);
        return count;
    };
    std::vector<Byte> record(cache->GetRecordBufferSize());
    SeekCode(*table, "B002");
    cache->GetRecord(dbiNOLOCK, record.data(), nullptr);
    cache->PutField(4, record.data(), "bertha");
    cache->ModifyRecord(record.data(), true);
    SeekCode(*table, "C003");
    cache->DeleteRecord(nullptr);
    std::vector<Byte> again = Row(*table, "A001", 2, 4, "again");
    cache->AppendRecord(again.data());
    EXPECT_EQ(shown(), (std::vector<std::string>{"A001/anna/0", "B002/bertha/1"}));
    // Three cached changes: the modify, the delete and the append.
    EXPECT_EQ(cachedRecords(), 3);

    // Reading old records shows B002 as the file has it, still with status 1.
    cache->SetProp(PropertyReadOldRecord, 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A001/anna/0", "B002/bert/1"}));
    cache->SetProp(PropertyReadOldRecord, 0);
    // Adding dispDeleted shows the deleted C003 with status 3; the next line sets the display back
    // to leave deleted records out.
    cache->SetProp(PropertyDisplayOptions, dispModified | dispInserted | dispDeleted | dispUnmodified);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A001/anna/0", "B002/bertha/1", "C003/carl/3"}));
    cache->SetProp(PropertyDisplayOptions, dispModified | dispInserted | dispUnmodified);

    SeekCode(*table, "B002");
    // Cancelling the current change drops B002's, the record table is on, so it shows as unchanged
    // and two changes remain.
    cache->ApplyDelayedUpdates(DelayedCancelCurrent);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A001/anna/0", "B002/bert/0"}));
    EXPECT_EQ(cachedRecords(), 2);

    // The appended A001 duplicates a unique key: the deletion is written, the append is raised and kept.
    EXPECT_EQ(StatusOf([&] { cache->ApplyDelayedUpdates(DelayedPrepare); }), 5);
    cache->ApplyDelayedUpdates(DelayedCommit);
    // After the commit only the failed append is still cached.
    EXPECT_EQ(cachedRecords(), 1);
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A001", "B002"}));
    TBaseTable* wrapped = cache;
    cache->EndDelayedUpdates(wrapped);
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"A001", "B002"})) << "the kept append goes with the cache";
}

TEST_F(BtrTableFiles, GetBlobCopiesAtMostTheCountAskedFor)
{
    TBtrTablePtr table = OpenTable();
    // A memo of 3 bytes in a record that is never inserted.
    std::vector<Byte> record = Row(*table, "A", 0, 0, "", "abc");
    Byte buffer[12];
    std::memset(buffer, 0x55, sizeof buffer);
    Cardinal read = 99;
    // Asking for 10 bytes of a 3-byte memo reads 3, zeroes buffer bytes 3 to 9, leaves byte 10
    // untouched, and still raises 0x2207.
    EXPECT_EQ(ErrorOf([&] { table->GetBlob(record.data(), 5, 0, 10, buffer, read); }), 0x2207);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
    EXPECT_EQ(std::vector<Byte>(buffer + 3, buffer + 10), std::vector<Byte>(7, 0));
    EXPECT_EQ(buffer[10], 0x55);

    std::memset(buffer, 0x55, sizeof buffer);
    // Offset 1 with count 1 copies only 'b'; byte 1 keeps its fill.
    EXPECT_EQ(ErrorOf([&] { table->GetBlob(record.data(), 5, 1, 1, buffer, read); }), 0x2207);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(buffer[0], 'b');
    EXPECT_EQ(buffer[1], 0x55);

    // A count of 0 is refused, an offset at the memo's length raises its own code, and field 4, a
    // string, is refused as a blob by GetBlob, PutBlob and OpenBlob.
    EXPECT_EQ(ErrorOf([&] { table->GetBlob(record.data(), 5, 0, 0, buffer, read); }), DBIERR_INVALIDPARAM);
    EXPECT_EQ(ErrorOf([&] { table->GetBlob(record.data(), 5, kNoteSize, 1, buffer, read); }), 0x270E);
    EXPECT_EQ(ErrorOf([&] { table->GetBlob(record.data(), 4, 0, 1, buffer, read); }), DBIERR_INVALIDPARAM);
    EXPECT_EQ(ErrorOf([&] { table->PutBlob(record.data(), 4, 0, 1, "x"); }), DBIERR_INVALIDPARAM);
    EXPECT_EQ(ErrorOf([&] { table->OpenBlob(record.data(), 4, 0); }), 0x2A01);
    EXPECT_EQ(ErrorOf([&] { table->OpenBlob(record.data(), 5, 0); }), 0);
}

TEST_F(BtrTableFiles, RangesOnACollatingKeyFollowItsTable)
{
    TBtrTablePtr table = OpenTable();
    Insert(*table, "A", 0, 0, "apple");
    Insert(*table, "B", 0, 0, "Banana");
    Insert(*table, "C", 0, 0, "cherry");
    Insert(*table, "D", 0, 0, "Date");
    table->SwitchToIndex("2", false);
    // Key 2 carries the alternate collating flag.
    EXPECT_TRUE(table->CollatingKey());
    const std::vector<Byte> low = TextKey("b", 1);
    const std::vector<Byte> high = TextKey("C", 1);
    // An inclusive range from 'b' to 'C' over the first byte; in byte order 'b' lies above 'C', so
    // the range holds records only because the key compares through its collating table, giving
    // Banana and cherry.
    table->SetRange(true, 1, 1, low.data(), true, 1, 1, high.data(), true);
    EXPECT_EQ(Codes(*table), (std::vector<std::string>{"B", "C"}));
}

// A range check builds the key of every record read: each key follows its own record's bytes and the conversion
// settings of the moment, as a cursor that built no key before gives it.
TEST_F(BtrTableFiles, KeysBuiltOneAfterAnotherFollowEachRecordAndTheConversionSettings)
{
    // The key of the current index built from a record, cut to the length BuildKey reports.
    auto keyOf = [](TBtrTable& table, const std::vector<Byte>& record) {
        std::vector<Byte> key(MaxKeyLength, 0);
        Word length = 0;
        table.BuildKey(record.data(), key.data(), length, 0, 0);
        key.resize(length);
        return key;
    };
    TBtrTablePtr table = OpenTable();
    table->SwitchToIndex("1", false);
    // Equal rows come again after different ones, so a key carried over from the previous build
    // would differ from the fresh cursor's.
    const std::vector<std::pair<Integer, double>> rows = {{1, 2.5}, {1, 2.5}, {1, 3.75}, {2, 3.75}, {-7, 0}, {1, 2.5}};
    for (const auto& [group, amount] : rows) {
        const std::vector<Byte> record = Row(*table, "X", group, amount);
        // A cursor that has built no key yet gives the reference key.
        TBtrTablePtr fresh = OpenTable();
        fresh->SwitchToIndex("1", false);
        EXPECT_EQ(keyOf(*table, record), keyOf(*fresh, record)) << group << " " << amount;
    }

    table->SwitchToIndex("0", false);
    const std::vector<Byte> record = Row(*table, "AB");
    const std::vector<Byte> padded = keyOf(*table, record);
    // With padding off, a string key ends in zeros rather than spaces; the global setting is set
    // back to true before the checks.
    BtrFieldSettings().StringPaddedSpaces = false;
    const std::vector<Byte> ended = keyOf(*table, record);
    BtrFieldSettings().StringPaddedSpaces = true;
    EXPECT_EQ(padded, (std::vector<Byte>{'A', 'B', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(ended, (std::vector<Byte>{'A', 'B', 0, 0, 0, 0, 0, 0}));
}

TEST_F(BtrTableFiles, TableLockIsOneTransactionAtATime)
{
    TBtrTablePtr table = OpenTable();
    table->AcqTableLock(dbiWRITELOCK);
    Insert(*table, "A");
    // The table write lock runs as a transaction, so a second acquire before the release fails
    // with the file-locked status.
    EXPECT_EQ(StatusOf([&] { table->AcqTableLock(dbiWRITELOCK); }), BtrStatus::FileLocked);
    table->RelTableLock(dbiWRITELOCK);
    Integer count = 0;
    table->GetRecordCount(count);
    // The insert made under the lock is kept after the release.
    EXPECT_EQ(count, 1);
    table->AcqTableLock(dbiWRITELOCK);
    // After the release the lock can be taken again.
    table->RelTableLock(dbiWRITELOCK);
}

TEST_F(BtrTableFiles, RecordLocksFollowInsertsAndUpdatesAndAFailedLockRereads)
{
    TBtrTablePtr table = OpenTable();
    // A different client id makes other a separate client, whose locks conflict with table's.
    const Byte otherClient[TWinBtr::ClientIdSize] = {'o', 't', 'h', 'e', 'r'};
    TBtrTablePtr other = OpenTable(0, 0, otherClient);
    std::vector<Byte> row = Row(*table, "A001", 1, 1, "anna");
    // Inserting with a write lock keeps the new record locked.
    table->InsertRecord(dbiWRITELOCK, row.data());
    SeekCode(*other, "A001");
    std::vector<Byte> seen(other->GetRecordBufferSize());
    auto lockedRead = [&] { return StatusOf([&] { other->GetRecord(dbiWRITELOCK, seen.data(), nullptr); }); };
    EXPECT_EQ(lockedRead(), BtrStatus::RecordLocked) << "inserted with its lock";

    table->PutField(4, row.data(), "annie");
    // ModifyRecord with false keeps the lock.
    table->ModifyRecord(row.data(), false);
    EXPECT_EQ(lockedRead(), BtrStatus::RecordLocked) << "modified keeping its lock";
    // Even though the lock fails, seen is filled with the record's current data.
    EXPECT_EQ(Text(*other, seen, 4), "annie") << "the failed lock reads the record as it is now";

    table->PutField(4, row.data(), "ann");
    // With true the lock is released, so other's locked read now succeeds.
    table->ModifyRecord(row.data(), true);
    EXPECT_EQ(lockedRead(), 0);
    EXPECT_EQ(Text(*other, seen, 4), "ann");
}

TEST_F(BtrTableFiles, AForcedRereadPutsTheBookmarkAtTheRecordsNewKey)
{
    TBtrTablePtr table = OpenTable();
    Insert(*table, "A001", 1, 1, "anna");
    Insert(*table, "B002", 1, 2, "bert");
    Insert(*table, "C003", 1, 3, "carl");
    table->SwitchToIndex("2", false);
    // Positions on bert in the NAME key.
    const std::vector<Byte> bert = TextKey("bert", 10);
    table->SetToKey(keySEARCHEQ, true, 0, 0, bert.data());

    // Another client renames bert to zeno, which moves the record to the end of the name key.
    const Byte otherClient[TWinBtr::ClientIdSize] = {'o', 't', 'h', 'e', 'r'};
    TBtrTablePtr other = OpenTable(0, 0, otherClient);
    SeekCode(*other, "B002");
    std::vector<Byte> record(other->GetRecordBufferSize());
    other->GetRecord(dbiWRITELOCK, record.data(), nullptr);
    other->PutField(4, record.data(), "zeno");
    other->ModifyRecord(record.data(), true);

    // The reread picks up the record as zeno and places the cursor at its new key, the last of
    // NAME, so nothing follows it.
    table->ForceReread();
    std::vector<Byte> bookmark(table->GetBookmarkSize());
    table->GetBookMark(bookmark.data());
    std::vector<Byte> next(table->GetRecordBufferSize());
    EXPECT_THROW(table->GetNextRecord(dbiNOLOCK, next.data(), nullptr), EBoreaEOFError);
}

TEST_F(BtrTableFiles, ExclusiveOpenKeepsOthersOutAndCloseIsQuiet)
{
    // Share mode 1 and open mode 1 open the file exclusively.
    TBtrTablePtr table = OpenTable(1, 1);
    const Byte otherClient[TWinBtr::ClientIdSize] = {'o', 't', 'h', 'e', 'r'};
    TWinBtr other(otherClient);
    // Another client is refused while the exclusive open lasts.
    EXPECT_THROW(other.Open(path_, nullptr, 0), EBtrieveEngineError);
    table->Close();
    EXPECT_EQ(table->State(), curClosed);
    // Closing again is quiet; once the file is closed, the other client's open succeeds.
    table->Close();
    other.Open(path_, nullptr, 0);
}

}  // namespace
