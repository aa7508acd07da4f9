/*
 * Tests the behaviour TBaseTable gives a cursor over a fake name-and-code table from the cursor
 * test support: moves across begin, end and crack states, relative moves and their locks, key
 * seeks, bookmarks and properties. Ranges and filters are checked alone and together, showing that
 * every kind of move, count and reread keeps to the same bounds. Block reads and writes, record
 * counting with the engine message pump, and emptying by range, by lock and by whole table follow.
 * A last group builds a bare TBaseTable to pin down the error code each operation gives when no
 * driver replaces it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/BseFilt.h"
#include "engine/tests/support/CursorTestSupport.h"

namespace {

using Names = std::vector<std::string>;

TEST(CursorNavigation, ClosedCursorHasNoDataAndOpenOneStartsAtEitherEnd)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    table->Close();
    // A closed cursor reports the end of data for a forward move and the beginning of data for a
    // backward one.
    EXPECT_EQ(ErrorOf([&] { Next(*table); }), DBIERR_EOF);
    EXPECT_EQ(ErrorOf([&] { Prior(*table); }), DBIERR_BOF);
    table->Open();
    EXPECT_EQ(Next(*table), "A");
    // Opening again resets the position, so the next backward move starts from the last record.
    table->Open();
    EXPECT_EQ(Prior(*table), "C");
    EXPECT_EQ(Prior(*table), "B");
    EXPECT_EQ(Next(*table), "C");
    EXPECT_EQ(ErrorOf([&] { Next(*table); }), DBIERR_EOF);
    EXPECT_EQ(Current(*table), "C");  // a failed move keeps the position
}

TEST(CursorNavigation, BeginAndEndAreOutsideTheData)
{
    auto table = MakeNameCodeTable({"A", "B"});
    table->SetToBegin();
    EXPECT_EQ(ErrorOf([&] { Prior(*table); }), DBIERR_BOF);
    // Begin and end lie outside the records, so reading the current record there gives BOF or EOF.
    // After Open there is no current record either, but that case has its own code, NOCURRREC.
    EXPECT_EQ(ErrorOf([&] { Current(*table); }), DBIERR_BOF);
    EXPECT_EQ(Next(*table), "A");
    table->SetToEnd();
    EXPECT_EQ(ErrorOf([&] { Next(*table); }), DBIERR_EOF);
    EXPECT_EQ(ErrorOf([&] { Current(*table); }), DBIERR_EOF);
    EXPECT_EQ(Prior(*table), "B");
    table->Open();
    EXPECT_EQ(ErrorOf([&] { Current(*table); }), DBIERR_NOCURRREC);
}

TEST(CursorNavigation, CurrentRecordAfterADeletionIsTheNextElseThePrior)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    std::vector<Byte> record(table->GetRecordBufferSize());
    Next(*table);
    Next(*table);
    table->DeleteRecord(record.data());
    // Deleting B leaves the cursor in the gap where B was (curCrack), and reading the current
    // record there yields the following record, C.
    EXPECT_EQ(table->State(), curCrack);
    EXPECT_EQ(Current(*table), "C");
    // This removes C, the last record, so no record follows and the prior one, A, becomes current.
    table->DeleteRecord(record.data());
    EXPECT_EQ(Current(*table), "A");
}

TEST(CursorNavigation, RelativeMovesLockOnlyTheLastStep)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D", "E"});
    std::vector<Byte> record(table->GetRecordBufferSize());
    // An offset of zero is refused rather than treated as a reread.
    EXPECT_EQ(ErrorOf([&] { table->GetRelativeRecord(0, dbiNOLOCK, record.data(), nullptr); }), DBIERR_INVALIDPARAM);
    table->SetToEnd();
    // From the end, -3 steps over E, D and C. ReadLocks shows a single request, the write lock on
    // the last step only.
    table->GetRelativeRecord(-3, dbiWRITELOCK, record.data(), nullptr);
    EXPECT_EQ(NameOf(record), "C");
    EXPECT_EQ(table->ReadLocks, std::vector<Integer>{dbiWRITELOCK});
    table->GetRelativeRecord(2, dbiNOLOCK, record.data(), nullptr);
    EXPECT_EQ(NameOf(record), "E");
}

TEST(CursorNavigation, LockedReadFromTheStartLocksTheFirstRecord)
{
    auto table = MakeNameCodeTable({"A", "B"});
    // The first move from the start counts as the last step, so A itself is locked, once.
    EXPECT_EQ(Next(*table, dbiWRITELOCK), "A");
    EXPECT_EQ(table->ReadLocks, std::vector<Integer>{dbiWRITELOCK});
    EXPECT_EQ(Next(*table), "B");
}

TEST(CursorNavigation, SetToKeySearchesAndLeavesTheCursorOnTheRecord)
{
    auto table = MakeNameCodeTable({"B", "D", "F"});
    const auto c = NameKey("C");
    table->SetToKey(keySEARCHGEQ, true, 1, 0, c.data());
    EXPECT_EQ(Current(*table), "D");
    const auto d = NameKey("D");
    table->SetToKey(keySEARCHGT, true, 1, 0, d.data());
    EXPECT_EQ(Current(*table), "F");
    // Each search mode is passed down as its seek condition: keySEARCHGEQ becomes skGreaterOrEqual
    // and keySEARCHGT becomes skGreater.
    EXPECT_EQ(table->SeekConditions, (std::vector<Word>{skGreaterOrEqual, skGreater}));
    const auto z = NameKey("Z");
    // A search past the last key leaves the cursor at the end instead of raising an error, but an
    // exact search for a missing key raises RECNOTFOUND.
    table->SetToKey(keySEARCHGT, true, 1, 0, z.data());
    EXPECT_EQ(table->State(), curAtEnd);
    EXPECT_EQ(ErrorOf([&] { table->SetToKey(keySEARCHEQ, true, 1, 0, c.data()); }), DBIERR_RECNOTFOUND);
}

TEST(CursorNavigation, BookmarksReturnToARecordAndOrderByKey)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    auto other = MakeNameCodeTable({"A", "B", "C"});
    std::vector<Byte> b(table->GetBookmarkSize());
    std::vector<Byte> c(table->GetBookmarkSize());
    Next(*table);
    Next(*table);
    table->GetBookMark(b.data());
    Next(*table);
    table->GetBookMark(c.data());
    Integer order = 0;
    // Bookmarks compare in key order: B before C gives -1, equal bookmarks give 0, and a null
    // bookmark is refused.
    table->CompareBookMarks(b.data(), c.data(), order);
    EXPECT_EQ(order, -1);
    table->CompareBookMarks(c.data(), c.data(), order);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(ErrorOf([&] { table->CompareBookMarks(nullptr, c.data(), order); }), DBIERR_INVALIDPARAM);
    table->SetToBookMark(b.data());
    EXPECT_EQ(Current(*table), "B");
    // The position copied onto a second cursor over the same data is B, so its next record is C.
    table->CopyPositionTo(other.get());
    EXPECT_EQ(Next(*other), "C");
}

TEST(CursorProperties, CrackByPropertyAndAFixedKindAnswer)
{
    auto table = MakeNameCodeTable({"A", "B"});
    Next(*table);
    // The property reads back as 20: the low 16 bits of 0x00010014 are 0x0014. Setting it also
    // puts the cursor in the crack state.
    table->SetProp(0x00010014, 0);  // only the low 16 bits count
    EXPECT_EQ(table->State(), curCrack);
    Word value = 0;
    Word length = 0;
    table->GetProp(0, &value, length, sizeof value);
    EXPECT_EQ(value, 20);
    // The reported length is 2, the size of the Word value.
    EXPECT_EQ(length, 2);
    EXPECT_EQ(ErrorOf([&] { table->GetProp(7, &value, length, sizeof value); }), DBIERR_NOTSUPPORTED);
    EXPECT_EQ(ErrorOf([&] { table->GetProp(5, &value, length, sizeof value); }), DBIERR_INVALIDPARAM);
    EXPECT_EQ(ErrorOf([&] { table->CheckProp(1, false); }), DBIERR_NOTSUPPORTED);
    EXPECT_EQ(ErrorOf([&] { table->CheckProp(1, true); }), 0);
}

// ---- ranges

// Fault mended: a search past the range's last key found the next record outside the range and raised the end of
// data instead of leaving the cursor at the end.
TEST(CursorRange, SetToKeyPastTheHighEndLeavesTheCursorAtTheEnd)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D", "E"});
    const auto low = NameKey("B");
    const auto high = NameKey("C");
    // Both ends of the range B to C are inclusive, since the fifth and last arguments are true.
    table->SetRange(true, 1, 0, low.data(), true, 1, 0, high.data(), true);
    const auto cc = NameKey("CC");
    // CC falls between C and D, which is beyond the high end, so the cursor is left at the range's
    // end and the prior record is C, the last one inside.
    table->SetToKey(keySEARCHGEQ, true, 1, 0, cc.data());
    EXPECT_EQ(table->State(), curAtEnd);
    EXPECT_EQ(Prior(*table), "C");
    EXPECT_EQ(ErrorOf([&] { table->SetToKey(keySEARCHEQ, true, 1, 0, cc.data()); }), DBIERR_RECNOTFOUND);
}

TEST(CursorRange, ExclusiveLowEndSeeksGreaterAndSkipsTheEqualKey)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D", "E"});
    const auto low = NameKey("B");
    const auto high = NameKey("D");
    // The false argument makes the low end exclusive, so the initial seek uses skGreater and B
    // itself is skipped.
    table->SetRange(true, 1, 0, low.data(), false, 1, 0, high.data(), true);
    EXPECT_EQ(Rest(*table), (Names{"C", "D"}));
    EXPECT_EQ(table->SeekConditions.front(), skGreater);
    table->Open();
    EXPECT_EQ(Prior(*table), "D");
    EXPECT_EQ(Prior(*table), "C");
    EXPECT_EQ(ErrorOf([&] { Prior(*table); }), DBIERR_BOF);
    // Resetting the range brings back all five records.
    table->ResetRange();
    table->Open();
    EXPECT_EQ(Rest(*table).size(), 5u);
}

TEST(CursorRange, PartialKeyOnAStringFieldKeepsToThePrefix)
{
    auto table = MakeNameCodeTable({"AX", "BA", "BB", "BZ", "CA"});
    const auto prefix = NameKey("B");
    // Both bounds are the prefix B, compared on its one character, so BA, BB and BZ are inside
    // while AX and CA are outside.
    table->SetRange(true, 0, 1, prefix.data(), true, 0, 1, prefix.data(), true);
    EXPECT_EQ(Rest(*table), (Names{"BA", "BB", "BZ"}));
}

TEST(CursorRange, KeyOfBlankFieldsOnlyLeavesThatEndOpen)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    const auto blank = NameKey("");
    const auto high = NameKey("B");
    // A key made only of blank fields leaves the low end inactive, so the range starts at the
    // first record.
    table->SetRange(true, 0, 0, blank.data(), true, 0, 0, high.data(), true);
    EXPECT_FALSE(table->LowRange().Active);
    EXPECT_TRUE(table->HighRange().Active);
    EXPECT_EQ(Rest(*table), (Names{"A", "B"}));
}

TEST(CursorRange, RangeFromRecordBuffersKeepsItsOwnBounds)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D"});
    std::vector<Byte> low = table->MakeRecord({"B"});
    std::vector<Byte> high = table->MakeRecord({"C"});
    // The false first argument means the bounds are given as record buffers. Overwriting those
    // buffers afterwards with A and Z changes nothing, because the range keeps its own copy of B
    // and C.
    table->SetRange(false, 1, 0, low.data(), true, 1, 0, high.data(), true);
    std::memcpy(low.data(), "A", 2);
    std::memcpy(high.data(), "Z", 2);
    EXPECT_EQ(Rest(*table), (Names{"B", "C"}));
    table->SetToEnd();
    EXPECT_EQ(Prior(*table), "C");
}

// ---- filters on the move

TEST(CursorFilter, RejectedRecordsAreSkippedInTheDirectionOfTravel)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D", "E"});
    // With the EvenCodes filter, only B and D pass among A to E.
    table->ActivateFilter(table->AddFilter(0, 0, false, nullptr, EvenCodes));
    EXPECT_EQ(Rest(*table), (Names{"B", "D"}));
    EXPECT_EQ(Prior(*table), "D");  // the driver stayed on the rejected last record
    EXPECT_EQ(Prior(*table), "B");
    EXPECT_EQ(ErrorOf([&] { Prior(*table); }), DBIERR_BOF);
}

TEST(CursorFilter, MoveWithoutARecordBufferStillAppliesFilterAndRange)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D"});
    const char rejected[8] = "B";
    // The filter rejects the record named by the text passed as its client data, here B.
    table->ActivateFilter(table->AddFilter(reinterpret_cast<uintptr_t>(rejected), 0, false, nullptr, AllBut));
    // Moves made without a record buffer still skip B, so the two moves land on A and then C.
    table->GetNextRecord(dbiNOLOCK, nullptr, nullptr);
    table->GetNextRecord(dbiNOLOCK, nullptr, nullptr);
    EXPECT_EQ(Current(*table), "C");
    const auto high = NameKey("C");
    // With a null low key and a high end of C, the next move past C raises EOF, so the range holds
    // without a buffer too.
    table->SetRange(true, 1, 0, nullptr, true, 1, 0, high.data(), true);
    EXPECT_EQ(ErrorOf([&] { table->GetNextRecord(dbiNOLOCK, nullptr, nullptr); }), DBIERR_EOF);
}

TEST(CursorFilter, RereadOfARecordThatNoLongerPassesStartsAgainFromTheFirst)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    // The text starts empty, so no record is rejected until C is written into it.
    char rejected[8] = "";
    table->ActivateFilter(table->AddFilter(reinterpret_cast<uintptr_t>(rejected), 0, false, nullptr, AllBut));
    Next(*table);
    Next(*table);
    Next(*table);
    std::strcpy(rejected, "C");
    std::vector<Byte> record(table->GetRecordBufferSize());
    // The current record C no longer passes the filter, so the reread starts again from the first
    // passing record, A, and clears the pending reread.
    table->ForceRecordReread(record.data());
    EXPECT_EQ(NameOf(record), "A");
    EXPECT_FALSE(table->RereadPending());
}

TEST(CursorFilter, ARereadThatFindsItsRecordEndsAndALaterRecordOutOfRangeIsAnError)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D"});
    Next(*table);
    Next(*table);
    Next(*table);
    std::vector<Byte> record(table->GetRecordBufferSize());
    table->ForceRecordReread(record.data());
    EXPECT_EQ(NameOf(record), "C");
    EXPECT_FALSE(table->RereadPending());
    const auto high = NameKey("B");
    table->SetRange(true, 1, 0, nullptr, true, 1, 0, high.data(), true);
    // Once the range ends at B, the current record C lies outside it, and reading it gives EOF.
    EXPECT_EQ(ErrorOf([&] { table->GetRecord(dbiNOLOCK, record.data(), nullptr); }), DBIERR_EOF);
}

TEST(CursorFilter, RangesBookmarksRelativeMovesAndFiltersTogether)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D", "E", "F", "G", "H"});
    const auto low = NameKey("B");
    const auto high = NameKey("G");
    // The range runs from B to G with G excluded. Combined with the even filter, this leaves B, D
    // and F.
    table->SetRange(true, 1, 0, low.data(), true, 1, 0, high.data(), false);
    table->ActivateFilter(table->AddFilter(0, 0, false, nullptr, EvenCodes));  // B D F H
    std::vector<Byte> record(table->GetRecordBufferSize());
    // From the start, +2 passes B and lands on D.
    table->GetRelativeRecord(2, dbiNOLOCK, record.data(), nullptr);
    EXPECT_EQ(NameOf(record), "D");
    std::vector<Byte> mark(table->GetBookmarkSize());
    table->GetBookMark(mark.data());
    Integer count = 0;
    table->GetRecordCount(count);
    // The count obeys both range and filter (3), and counting leaves the position on D.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Current(*table), "D");
    EXPECT_EQ(Next(*table), "F");
    // H passes the filter but lies beyond the range, so the move after F gives EOF.
    EXPECT_EQ(ErrorOf([&] { Next(*table); }), DBIERR_EOF);
    table->SetToBookMark(mark.data());
    // Back at the bookmarked D, -1 lands on B.
    table->GetRelativeRecord(-1, dbiNOLOCK, record.data(), nullptr);
    EXPECT_EQ(NameOf(record), "B");
}

// ---- blocks, counts, emptying

TEST(CursorBlocks, ReadBlockStopsAtTheEndWithTheCountRead)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    const Word size = table->GetRecordBufferSize();
    std::vector<Byte> block(size * 5);
    Integer count = 2;
    // Reading 2 records from the start gives A and B, and the code in the second slot is 2.
    table->ReadBlock(count, block.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(CodeOf(block.data() + size), 2);
    count = 5;
    // Only C is left, so a request for 5 raises EOF and sets count to the 1 record actually read,
    // placed in the first slot.
    EXPECT_EQ(ErrorOf([&] { table->ReadBlock(count, block.data()); }), DBIERR_EOF);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CodeOf(block.data()), 3);
}

TEST(CursorBlocks, BlocksLargerThan64KBKeepEveryRecordInItsPlace)
{
    auto table = MakeFakeTable({{"NAME", fldZSTRING, 8}, {"CODE", fldINT32, 4}, {"TEXT", fldZSTRING, 30000}},
                               {{"ByName", {1}}});
    for (const char* name : {"A", "B", "C", "D"}) table->Add({name, std::string(1, name[0] - 'A' + '1'), "x"});
    const size_t size = table->GetRecordBufferSize();
    std::vector<Byte> block(size * 4);
    Integer count = 4;
    table->ReadBlock(count, block.data());
    EXPECT_EQ(count, 4);
    // Each record i must be found at offset i times the record size, with code i+1.
    for (Integer i = 0; i < 4; ++i) EXPECT_EQ(CodeOf(block.data() + i * size), i + 1);
}

TEST(CursorBlocks, CountingAndEmptyingKeepTheMessageLoopAlive)
{
    Integer pumps = 0;
    // The pump counts each time the engine yields to the message loop while counting or emptying
    // records.
    SetEngineMessagePump([&] { ++pumps; });
    Names names;
    for (char c = 'A'; c < 'A' + 40; ++c) names.push_back(std::string(1, c));
    auto table = MakeNameCodeTable(names);
    Integer count = 0;
    table->GetRecordCount(count);
    EXPECT_EQ(count, 40);
    // Counting 40 records yields twice.
    EXPECT_EQ(pumps, 2);
    table->EmptyRecords();
    // Emptying yields once per deleted record, 40 more in all.
    EXPECT_EQ(pumps, 2 + 40 + 0);
    // The pump is removed so that later tests run without the counter.
    SetEngineMessagePump(nullptr);
}

TEST(CursorBlocks, WriteBlockInsertsEveryRecord)
{
    auto table = MakeNameCodeTable({});
    std::vector<Byte> block;
    for (const char* name : {"C", "A", "B"}) {
        const auto record = table->MakeRecord({name, "1"});
        block.insert(block.end(), record.begin(), record.end());
    }
    Integer count = 3;
    table->WriteBlock(count, block.data());
    EXPECT_EQ(count, 3);
    // The block's order C, A, B does not matter: the records come back in index order by name.
    EXPECT_EQ(table->Column(1), (Names{"A", "B", "C"}));
}

TEST(CursorEmpty, EmptyRecordsDeletesOnlyInsideTheRange)
{
    auto table = MakeNameCodeTable({"A", "B", "C", "D", "E"});
    const auto low = NameKey("B");
    const auto high = NameKey("D");
    table->SetRange(true, 1, 0, low.data(), true, 1, 0, high.data(), true);
    table->EmptyRecords();
    // Only B to D, the records inside the range, are deleted. Afterwards the cursor is at the
    // beginning.
    EXPECT_EQ(table->Column(1), (Names{"A", "E"}));
    EXPECT_EQ(table->State(), curAtBegin);
}

TEST(CursorEmpty, EmptyRecordsReportsRecordsThatRemain)
{
    auto table = MakeNameCodeTable({"A", "B", "C"});
    table->LockedValue = "B";
    // A is deleted, then B is locked, so deletion stops there and LOCKED is raised with B and C
    // left in place.
    EXPECT_EQ(ErrorOf([&] { table->EmptyRecords(); }), DBIERR_LOCKED);
    EXPECT_EQ(table->Column(1), (Names{"B", "C"}));  // deleting stops at the locked record
}

TEST(CursorEmpty, EmptyTableReopensASharedCursor)
{
    auto table = MakeNameCodeTable({"A", "B"});
    table->EmptyTable();
    EXPECT_EQ(table->Count(), 0);
    // An open shared cursor is emptied and reopened: the share mode then reads 0, and the state is
    // curNone, with no position.
    EXPECT_EQ(table->ShareMode(), 0);
    EXPECT_EQ(table->State(), curNone);
}

TEST(CursorEmpty, EmptyTableLeavesAClosedOrExclusiveCursorClosedWithItsShareMode)
{
    auto closed = MakeNameCodeTable({"A", "B"});
    closed->Close();
    // A cursor that was closed stays closed after emptying and keeps ShareShared.
    closed->EmptyTable();
    EXPECT_EQ(closed->Count(), 0);
    EXPECT_EQ(closed->ShareMode(), ShareShared);
    EXPECT_EQ(closed->State(), curClosed);

    auto exclusive = MakeNameCodeTable({"A", "B"});
    exclusive->SetShareMode(ShareExclusive);
    // An exclusive cursor ends up closed and still exclusive.
    exclusive->EmptyTable();
    EXPECT_EQ(exclusive->Count(), 0);
    EXPECT_EQ(exclusive->ShareMode(), ShareExclusive);
    EXPECT_EQ(exclusive->State(), curClosed);
}

}  // namespace

namespace {

// What a cursor whose driver overrides nothing answers.
TEST(CursorBase, OperationsADriverLeavesAloneFailWithTheirCodes)
{
    // A TBaseTable made directly, with no driver, so each call below meets the base class's
    // default behaviour.
    auto table = std::unique_ptr<TBaseTable, TFreeObject>(
            CreateObject<TBaseTable>(nullptr, nullptr, "bare", "", 0, 0));
    Byte buffer[300] = {};
    Word length = 0;
    Cardinal size = 0;
    TBaseTable* cursor = nullptr;
    VCHKDesc check{};
    // Each case pairs an expected code with a call; 0 means the default returns without raising an
    // error.
    const std::pair<Word, std::function<void()>> cases[] = {
            {DBIERR_BOF, [&] { table->MoveFirst(); }},
            {DBIERR_EOF, [&] { table->MoveLast(); }},
            {DBIERR_NA, [&] { table->SeekKey(skEqual, true, buffer, buffer, 0, 0); }},
            {DBIERR_NA, [&] { table->BuildKey(buffer, buffer, length, 0, 0); }},
            {DBIERR_NA, [&] { table->ExtractKey(buffer, buffer); }},
            {DBIERR_INVALIDHNDL, [&] { table->GetRecordForKey(true, 0, buffer, buffer, 0); }},
            {DBIERR_NOTSUPPORTED, [&] { table->GetBookMark(buffer); }},
            {DBIERR_NOTSUPPORTED, [&] { table->GetVchkDesc(1, check); }},
            {DBIERR_NOTSUPPORTED, [&] { table->AcqTableLock(1); }},
            {DBIERR_NOTSUPPORTED, [&] { table->SwitchToIndex("x", false); }},
            {DBIERR_NOTSUPPORTED, [&] { table->TruncateBlob(buffer, 1, 0); }},
            {DBIERR_NOTSUPPORTED, [&] { table->GetBlobSize(buffer, 1, size); }},
            {DBIERR_NOTSUPPORTED, [&] { table->EndDelayedUpdates(cursor); }},
            {DBIERR_NOTSUPPORTED, [&] { table->FieldCache()->Field(1); }},
            {0, [&] { table->InsertRecord(dbiNOLOCK, buffer); }},
            {0, [&] { table->FreeBlob(buffer, 1); }},
    };
    // The index is streamed so that a failure names the case that failed.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ErrorOf(cases[i].second), cases[i].first) << i;
    Integer count = 0;
    table->Open();
    // An opened bare cursor counts 0 records.
    table->GetRecordCount(count);
    EXPECT_EQ(count, 0);
}

}  // namespace
