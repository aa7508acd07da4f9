// The requester operations the Btrieve file cursor sends, on the scripted fake requester.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/btrieve/BtrConv.h"
#include "engine/btrieve/BtrDict.h"
#include "engine/btrieve/BtrTable.h"
#include "engine/tests/support/CursorTestSupport.h"
#include "engine/tests/support/FakeRequesterFixture.h"

namespace {

// Operation codes the seeks must produce, checked against the recorded calls; 9 and 11 are what a
// greater-or-equal and a less-or-equal seek turn into.
constexpr Word kGetByPercentage = 44;
constexpr Word kGetGreaterOrEqual = 9;
constexpr Word kGetLessOrEqual = 11;
// Record count the scripted statistics report; the percentages in the sequence-number test are
// computed against it.
constexpr Integer kRecords = 200;

using TBtrTablePtr = std::unique_ptr<TBtrTable, TFreeObject>;

// Four bytes of value in host byte order, the form in which a percentage is expected at the start
// of a call's data buffer.
std::vector<Byte> BytesOfCardinal(Cardinal value)
{
    std::vector<Byte> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Tests queue the replies an operation needs before making it, then read what was sent from the
// recorded calls.
class BtrTableOps : public FakeRequesterTest {
protected:
    // A cursor on a scripted file of 40-byte records with one key; the calls of the open are recorded.
    TBtrTablePtr OpenTable(const std::string& name, Integer openMode, Integer shareMode)
    {
        // Only the table name is given here; the physical path set next is the file the open is
        // sent for, and three replies are queued for it: a bare success for the open itself, then
        // two statistics replies for 40-byte records, one key and kRecords records.
        TBtrTablePtr table(CreateObject<TBtrTable>(nullptr, nullptr, nullptr, name, "", openMode, shareMode));
        table->SetPhysicalName("C:\\data\\note.qf");
        Script().Queue(0);
        const std::vector<Byte> stat = StatReply(40, 1, {{0, 0}}, kRecords);
        Script().Queue(0, stat);
        Script().Queue(0, stat);
        table->Open();
        return table;
    }
    // at() throws when fewer calls were recorded, so a missing call fails the test instead of
    // reading past the vector.
    const RecordedCall& Call(size_t index) { return Script().Calls.at(index); }
};

TEST_F(BtrTableOps, OpenModeFollowsShareAndOpenModesAndCarriesTheOwner)
{
    // Each case pairs the cursor's open and share modes with the mode the first call must carry in
    // its key number.
    struct TCase {
        Integer OpenMode;
        Integer ShareMode;
        ShortInt Mode;
    };
    // Open mode 1 alone gives -2, the mode the dictionary lists below expect for read-only files;
    // share mode 1 gives -4 whatever the open mode.
    for (const TCase& c : {TCase{0, 0, 0}, TCase{1, 0, -2}, TCase{1, 1, -4}, TCase{0, 1, -4}}) {
        // Reset clears the replies and calls of the previous case, so Call(0) is this case's open.
        Script().Reset();
        // The ';OWNER:' suffix is split off: the owner travels as the open's zero-terminated data,
        // and the table name keeps only the part before it.
        TBtrTablePtr table = OpenTable("note;OWNER:secret", c.OpenMode, c.ShareMode);
        // A successful open leaves the cursor on no record.
        EXPECT_EQ(table->State(), curNone);
        EXPECT_EQ(Call(0).Operation, 0);
        EXPECT_EQ(Call(0).KeyNumber, c.Mode) << c.OpenMode << "/" << c.ShareMode;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Call(0).DataIn.data())), "secret");
        EXPECT_EQ(table->GetTableName(), "note");
    }
}

TEST_F(BtrTableOps, DictionaryListsOpenTheirFilesReadOnly)
{
    // A zeroed file record is enough, since only the open call is checked, not the fields listed.
    const TFileDDFRecord people{};
    TBtrTablePtr lists[] = {
            TBtrTablePtr(CreateObject<TBtrTblListTable>(nullptr, nullptr, nullptr, "C:\\data", false, false)),
            TBtrTablePtr(CreateObject<TBtrFieldListTable>(nullptr, nullptr, nullptr, "C:\\data", people))};
    for (TBtrTablePtr& list : lists) {
        Script().Reset();
        const std::vector<Byte> stat = StatReply(97, 1, {{0, 0}});
        Script().Queue(0);
        Script().Queue(0, stat);
        Script().Queue(0, stat);
        list->Open();
        EXPECT_EQ(Call(0).Operation, 0);
        EXPECT_EQ(Call(0).KeyNumber, -2) << list->GetTableName();
        // Both lists send the same fixed owner string as the open's data.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Call(0).DataIn.data())), "..MR....");
    }
}

TEST_F(BtrTableOps, SequenceNumbersGoThroughPercentages)
{
    TBtrTablePtr table = OpenTable("note", 0, 0);
    // Drops the calls of the open, so the indexes below count from the seek's own calls.
    Script().Calls.clear();
    Script().Queue(0, StatReply(40, 1, {{0, 0}}, kRecords));
    // Sequence number 50 of 200 records is 25%, sent in hundredths: 50 * 10000 / 200 = 2500; the
    // cursor first asks for the statistics to learn the record count, so the percentage call is
    // the second one.
    table->SetToSeqNo(50);
    ASSERT_EQ(Script().Operations(), (std::vector<Word>{15, kGetByPercentage}));
    EXPECT_EQ(std::vector<Byte>(Call(1).DataIn.begin(), Call(1).DataIn.begin() + 4), BytesOfCardinal(2500));
    // Positioning by percentage leaves the cursor on a record.
    EXPECT_EQ(table->State(), curOnRecord);

    Script().Calls.clear();
    Script().Queue(0, StatReply(40, 1, {{0, 0}}, kRecords));
    // The last record maps to 200 * 10000 / 200 = 10000, the whole file.
    table->SetToSeqNo(kRecords);
    EXPECT_EQ(std::vector<Byte>(Call(1).DataIn.begin(), Call(1).DataIn.begin() + 4), BytesOfCardinal(10000));

    // The first record is at 0 hundredths of a percent.
    Script().Queue(0, BytesOfCardinal(1234));
    // The four replies are consumed in the order queued, one per call GetSeqNo makes.
    Script().Queue(0, BytesOfCardinal(0));
    Script().Queue(0);
    Script().Queue(0, StatReply(40, 1, {{0, 0}}, kRecords));
    Integer number = 0;
    table->GetSeqNo(number);
    // A percentage of 0 maps to sequence number 1, as numbers here start at 1.
    EXPECT_EQ(number, 1);
}

// One key of two segments: a 2-byte string at 0, then a segment of type and size at 2.
std::vector<Byte> TwoSegmentStat(Byte type, Word size, bool descending)
{
    // A 16-byte file header followed by one 16-byte spec per segment; the offsets written below
    // follow that layout.
    std::vector<Byte> stat(16 + 2 * 16, 0);
    // The record is exactly the key: 2 bytes of string, then size bytes of the second segment.
    const Word recordLength = Word(2 + size), pageSize = 4096, keys = 1;
    std::memcpy(&stat[0], &recordLength, 2);
    std::memcpy(&stat[2], &pageSize, 2);
    std::memcpy(&stat[4], &keys, 2);
    // Segment positions are 1-based, so 1 and 3 are record offsets 0 and 2.
    const Word positions[] = {1, 3}, lengths[] = {2, size};
    // The first segment carries the continuation flag that joins it to the second into one key;
    // only the second may carry the descending bit 0x0040.
    const Word flags[] = {Word(0x0100 | TWinBtr::SegmentContinues), Word(0x0100 | (descending ? 0x0040 : 0))};
    const Byte types[] = {Byte(BtrType::String), type};
    for (int i = 0; i < 2; ++i) {
        Byte* entry = &stat[16 + i * 16];
        std::memcpy(entry, &positions[i], 2);
        std::memcpy(entry + 2, &lengths[i], 2);
        std::memcpy(entry + 4, &flags[i], 2);
        // Byte 10 of each spec holds the extended key type that decides how the cursor fills that
        // segment.
        entry[10] = types[i];
    }
    return stat;
}

TEST_F(BtrTableOps, PartialKeyIsFilledByTheBtrieveTypeOfEachSegment)
{
    struct TCase {
        Byte Type;
        Word Size;
        bool Descending;
        std::vector<Byte> Lowest;  // in key order; the highest comes with conditions 0, 3 and 4
        std::vector<Byte> Highest;
    };
    // The float bounds are the largest finite double and its negation, laid out as their 8 native
    // bytes.
    std::vector<Byte> doubleLow(8), doubleHigh(8);
    const double low = -1.7976931348623157e308, high = 1.7976931348623157e308;
    std::memcpy(doubleLow.data(), &low, 8);
    std::memcpy(doubleHigh.data(), &high, 8);
    // Descending cases swap lowest and highest, because the first key of a descending segment
    // holds the largest value; the decimal and money bounds are all nines, differing only in their
    // last nibble.
    const TCase cases[] = {
            {BtrType::Integer, 2, false, {0x00, 0x80}, {0xFF, 0x7F}},
            {BtrType::Integer, 4, false, {0x00, 0x00, 0x00, 0x80}, {0xFF, 0xFF, 0xFF, 0x7F}},
            {BtrType::Integer, 4, true, {0xFF, 0xFF, 0xFF, 0x7F}, {0x00, 0x00, 0x00, 0x80}},
            {BtrType::AutoInc, 2, false, {0x00, 0x80}, {0xFF, 0x7F}},
            {BtrType::Decimal, 3, false, {0x99, 0x99, 0x9D}, {0x99, 0x99, 0x9F}},
            {BtrType::Money, 2, true, {0x99, 0x9F}, {0x99, 0x9D}},
            {BtrType::Float, 8, false, doubleLow, doubleHigh},
            {BtrType::Unsigned, 2, false, {0x00, 0x00}, {0xFF, 0xFF}},
            {BtrType::Date, 4, false, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
            {BtrType::String, 3, false, {0, 0, 0}, {0xFF, 0xFF, 0xFF}},
    };
    for (const TCase& c : cases) {
        Script().Reset();
        TBtrTablePtr table(CreateObject<TBtrTable>(nullptr, nullptr, nullptr, "fill", "", 0, 0));
        // Field 2 sits at offset 2 with the type and size under test; GetFieldDesc below turns
        // each dictionary record into an entry of the cursor's field cache.
        const TFieldDDFRecord fields[] = {{1, 0, "FIRST", BtrType::String, 0, 2, 0, 0},
                                          {2, 0, "SECOND", c.Type, 2, c.Size, 2, 0}};
        for (Word number = 1; number <= 2; ++number) {
            auto* item = new TFieldCacheItem(table->FieldCache());
            table->GetFieldDesc(number, &fields[number - 1], item->LocalSize, item->LocalType, item->Descriptor);
        }
        table->SetPhysicalName("fill.qf");
        const std::vector<Byte> stat = TwoSegmentStat(c.Type, c.Size, c.Descending);
        // The open consumes a bare success and two statistics replies; GetIndexDesc consumes the
        // one queued after it.
        Script().Queue(0);
        Script().Queue(0, stat);
        Script().Queue(0, stat);
        table->Open();
        Script().Queue(0, stat);
        IDXDesc key{};
        table->GetIndexDesc(0, key);

        // Record buffer as long as the record the statistics describe: 2 + size bytes.
        std::vector<Byte> record(table->GetRecordLength());
        const Byte given[] = {'A', 'B'};
        Script().Calls.clear();
        // Only the first field, 'AB', is given; the cursor fills the second segment with the
        // lowest value for greater-or-equal and the highest for less-or-equal, by its Btrieve type
        // and direction.
        table->SeekKey(skGreaterOrEqual, true, record.data(), given, 0, 1);
        table->SeekKey(skLessOrEqual, true, record.data(), given, 0, 1);
        ASSERT_EQ(Script().Operations(), (std::vector<Word>{kGetGreaterOrEqual, kGetLessOrEqual}));
        // The key buffers sent with the two gets: the first 2 bytes are the given string, the next
        // size bytes the filled segment.
        const std::vector<Byte>& lowKey = Call(0).KeyIn;
        const std::vector<Byte>& highKey = Call(1).KeyIn;
        EXPECT_EQ(std::vector<Byte>(lowKey.begin(), lowKey.begin() + 2), (std::vector<Byte>{'A', 'B'}));
        EXPECT_EQ(std::vector<Byte>(lowKey.begin() + 2, lowKey.begin() + 2 + c.Size), c.Lowest)
                << "type " << int(c.Type) << " size " << c.Size;
        EXPECT_EQ(std::vector<Byte>(highKey.begin() + 2, highKey.begin() + 2 + c.Size), c.Highest)
                << "type " << int(c.Type) << " size " << c.Size;
    }
}

}  // namespace
