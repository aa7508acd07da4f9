// The record-file layer against our record manager: opens, reads, writes, deletes and lock retries, with a second
// requester client holding locks and an injected tick count.
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "RecordFileTestSupport.h"
#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"
#include "hostdata/BFilesU2.h"
#include "hostdata/tests/SteppingTicks.h"
#include "rtl/Clock.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/HostDataDir.h"
#include "vcl/TestHelpers.h"

namespace {

namespace fs = std::filesystem;

// The file number the tests open note.qf under, and its record length in bytes.
constexpr Byte NoteFile = 99;
constexpr Word NoteLength = 97;

std::string NoteText(const std::string& client, const std::string& suffix, char sequence, const std::string& note)
{
    // Builds the 93 text bytes that follow the 4-byte autoincrement field: client from column 0,
    // suffix from 7, sequence at 14, note from 15. Each part must fit before the next column.
    std::string text(NoteLength - 4, ' ');
    text.replace(0, client.size(), client);
    text.replace(7, suffix.size(), suffix);
    text[14] = sequence;
    text.replace(15, note.size(), note);
    return text;
}

std::string AccountKey(const std::string& client, const std::string& suffix, char sequence)
{
    // Key 1 is the first 15 text bytes, that is, client, suffix and sequence; for example, "ABC",
    // "1", '0' gives "ABC    1      0".
    return NoteText(client, suffix, sequence, "").substr(0, 15);
}

// The record text after the autoincrement field.
std::string TextOf(const TDynCharArr& buffer)
{
    // Skips the 4-byte autoincrement field and keeps the remaining 93 bytes.
    return std::string(buffer.begin() + 4, buffer.begin() + NoteLength);
}

class RecordFileLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per process, with leftovers from an earlier run removed first.
        folder_ = fs::temp_directory_path() / ("hostdata_files_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        notes_ = (folder_ / "note.qf").string();
        // The requester may already be loaded by an earlier test, which also passes.
        ASSERT_TRUE(StartBtrieveRequester(nullptr, nullptr) == 0 || IsBtrieveRequesterLoaded());
        // Creates an empty note.qf in the folder before each test.
        THostDataDir(folder_.string()).MakeFile("note.qf");
    }
    void TearDown() override
    {
        // The second client is closed before the layer shuts down; the loop then stops the
        // requester as many times as it is loaded.
        other_.reset();
        ShutdownHostFiles();
        while (IsBtrieveRequesterLoaded()) StopBtrieveRequester();
        std::error_code ignored;
        // Errors are ignored here, so a folder still in use does not fail the test.
        fs::remove_all(folder_, ignored);
    }

    void OpenNotes()
    {
        OpenHostFile(NoteFile, notes_, 0);
        // Every note test reads by key 1, the account key.
        SetFileIndex(NoteFile, 1);
    }

    void AddNotes()
    {
        // Insertion order is not key order: the blank-suffix record sorts first by key 1.
        InsertRecord(NoteFile, NoteText("ABC", "1", '0', "first of ABC 1"));
        InsertRecord(NoteFile, NoteText("ABC", "1", '1', "second of ABC 1"));
        InsertRecord(NoteFile, NoteText("ABC", "", ' ', ""));
        InsertRecord(NoteFile, NoteText("ZED", "7", '0', "only of ZED 7"));
    }

    // A second requester client on the note file.
    TWinBtr& Other()
    {
        if (!other_) {
            // The second client gets an id of its own, so the record manager sees its locks as
            // another user's.
            Byte id[16] = {};
            id[12] = 'O';
            other_ = std::make_unique<TWinBtr>(id);
        }
        return *other_;
    }

    // The other client reads the account's record with a single-record lock.
    void LockByOther(const std::string& key)
    {
        TWinBtr& other = Other();
        // Opens note.qf once and reuses it for later locks.
        if (!other.IsOpen()) other.Open(notes_, nullptr, 0);
        // The no-wait single-record bias makes the read take the lock and hold it until
        // UnlockByOther.
        other.SetLockBias(TWinBtr::SingleNoWaitLockBias);
        other.GetEqual(key.data(), Byte(key.size()), 1);
    }

    void UnlockByOther() { Other().Unlock(); }

    fs::path folder_;
    std::string notes_;
    std::unique_ptr<TWinBtr> other_;
    TScriptedDialogs dialogs_;
    // The buffer is exactly one note record long, as the reads require.
    TDynCharArr buffer_ = TDynCharArr(NoteLength);
};

TEST_F(RecordFileLayer, OperationsBeforeAnOpenOrOnAFreeNumberAreRefused)
{
    bool eof = false;
    // Before any open, the layer reports the requester as not loaded, even though SetUp started
    // it.
    EXPECT_EQ(AbortText([&] { GetFirstRecord(5, buffer_, eof, false); }), "WBTRV32.DLL is not loaded!");
    OpenNotes();
    // After an open, an unused number is refused on reads and inserts, and closing it is a no-op.
    EXPECT_EQ(AbortText([&] { GetFirstRecord(5, buffer_, eof, false); }), "Filenumber is not valid!");
    EXPECT_EQ(AbortText([&] { InsertRecord(5, "x"); }), "Filenumber is not valid!");
    EXPECT_FALSE(IsFileOpen(5));
    EXPECT_NO_THROW(CloseHostFile(5));
}

TEST_F(RecordFileLayer, OpensUnderTagsAndRefusesASecondOpenOfTheNumber)
{
    // The ";EM" tag is stripped from the stored path. It gives the slot an EM structure with a
    // 74-byte buffer, which HostTagStructure returns for that tag.
    OpenHostFile(NoteFile, notes_ + ";EM", 0);
    EXPECT_TRUE(IsFileOpen(NoteFile));
    EXPECT_EQ(HostFileSlot(NoteFile).Path, notes_);
    ASSERT_TRUE(HostFileSlot(NoteFile).Structure);
    EXPECT_EQ(HostFileSlot(NoteFile).Structure->Buffer.size(), 74u);
    EXPECT_EQ(HostFileSlot(NoteFile).Structure->FileNumber, NoteFile);
    EXPECT_EQ(HostTagStructure(HostFileTag::EM), HostFileSlot(NoteFile).Structure);
    // Opening an already open number aborts with its number and path.
    EXPECT_EQ(AbortText([&] { OpenHostFile(NoteFile, notes_, 0); }),
              "File already opened as number 99:\r" + notes_);

    // An unknown tag, the HF tag and no tag all open without a structure.
    OpenHostFile(1, notes_ + ";XX", 0);
    EXPECT_FALSE(HostFileSlot(1).Structure);
    OpenHostFile(2, notes_ + ";HF", 0);
    EXPECT_FALSE(HostFileSlot(2).Structure);
    OpenHostFile(3, notes_, 0);
    EXPECT_FALSE(HostFileSlot(3).Structure);

    // Closing frees the number and its path, so it can be reopened under another tag; NT gives a
    // 97-byte buffer.
    CloseHostFile(NoteFile);
    EXPECT_FALSE(IsFileOpen(NoteFile));
    EXPECT_TRUE(HostFileSlot(NoteFile).Path.empty());
    OpenHostFile(NoteFile, notes_ + ";NT", 0);
    EXPECT_EQ(HostFileSlot(NoteFile).Structure->Buffer.size(), 97u);
}

TEST_F(RecordFileLayer, AMissingFileFailsTheOpenAndLeavesTheSlotFree)
{
    const std::string spec = (folder_ / "missing.qf").string() + ";FE";
    // The abort shows the full spec with its tag and status 12, and the slot and the FE tag stay
    // free.
    EXPECT_EQ(AbortText([&] { OpenHostFile(7, spec, 0); }),
              "The file " + spec + " could not be opened.\r\r" + StatusLines(12) + ".");
    EXPECT_FALSE(IsFileOpen(7));
    bool eof = false;
    EXPECT_EQ(AbortText([&] { GetFirstRecord(7, buffer_, eof, false); }), "Filenumber is not valid!");
    EXPECT_FALSE(HostTagStructure(HostFileTag::FE));
}

// A layer that ends first closes its files and stops its start of the record manager, leaving nothing for the
// program's end to shut down again.
TEST_F(RecordFileLayer, ALayerThatEndsShutsItselfDown)
{
    while (IsBtrieveRequesterLoaded()) StopBtrieveRequester();
    {
        // The requester was stopped above, so this layer starts it itself and must stop it when it
        // goes out of scope.
        THostFileLayer layer;
        layer.OpenHostFile(NoteFile, notes_, 0);
        ASSERT_TRUE(layer.IsFileOpen(NoteFile));
    }
    EXPECT_FALSE(IsBtrieveRequesterLoaded());
}

TEST_F(RecordFileLayer, ReadsByKeyAndStepsThroughAnAccount)
{
    OpenNotes();
    AddNotes();
    // The reads walk key 1 in order: ABC 1 '0', ABC 1 '1', then ZED 7.
    ASSERT_TRUE(GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), buffer_, false));
    EXPECT_EQ(TextOf(buffer_), NoteText("ABC", "1", '0', "first of ABC 1"));
    bool eof = false;
    GetNextRecord(NoteFile, buffer_, eof, false);
    EXPECT_EQ(TextOf(buffer_), NoteText("ABC", "1", '1', "second of ABC 1"));
    GetNextRecord(NoteFile, buffer_, eof, false);
    EXPECT_EQ(TextOf(buffer_), NoteText("ZED", "7", '0', "only of ZED 7"));
    EXPECT_FALSE(eof);
    // Reading past the last record sets eof; the previous read then gives the record before ZED,
    // so the position stayed on ZED.
    GetNextRecord(NoteFile, buffer_, eof, false);
    EXPECT_TRUE(eof);
    GetPrevRecord(NoteFile, buffer_, eof, false);
    EXPECT_FALSE(eof);
    EXPECT_EQ(TextOf(buffer_), NoteText("ABC", "1", '1', "second of ABC 1"));
    // The blank-suffix ABC record sorts before the others because spaces sort before "1".
    GetFirstRecord(NoteFile, buffer_, eof, false);
    EXPECT_EQ(TextOf(buffer_), NoteText("ABC", "", ' ', ""));

    EXPECT_TRUE(GetEqualRecord(NoteFile, AccountKey("ABC", "", ' '), buffer_, false));
    // A key matching no record returns false without any dialog.
    EXPECT_FALSE(GetEqualRecord(NoteFile, AccountKey("NONE", "1", '0'), buffer_, false));
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(RecordFileLayer, InsertWritesFourZeroBytesAndTheText)
{
    // A 7-byte layout: the 4-byte autoincrement field and 3 text bytes, keyed by the
    // autoincrement.
    const THostFileDefs shortRecords("layout SHORT record 7\n| 1 | Auto | autoincrement | 0 | 4 |\n"
                                     "| 2 | Text | string | 4 | 3 |\n",
                                     "file short.qf : SHORT\nkey 0 : Auto\n");
    THostDataDir(folder_.string(), shortRecords).MakeFile("short.qf");
    OpenHostFile(1, (folder_ / "short.qf").string(), 0);
    InsertRecord(1, "abc");
    TDynCharArr record(7);
    bool eof = false;
    GetFirstRecord(1, record, eof, false);
    EXPECT_EQ(std::string(record.begin() + 4, record.end()), "abc");
    Integer number = 0;
    std::memcpy(&number, record.data(), 4);
    // The record manager replaces the zero field with 1 for the first record.
    EXPECT_EQ(number, 1) << "the record manager numbers the zero autoincrement field";
    // Text shorter than the record's three text bytes fails the insert with status 22.
    EXPECT_EQ(AbortText([&] { InsertRecord(1, "ab"); }), "This record could not be written.\r" + StatusLines(22));
}

TEST_F(RecordFileLayer, DeletesTheRecordLastRead)
{
    OpenNotes();
    AddNotes();
    ASSERT_TRUE(GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), buffer_, false));
    // Each delete removes the record read last, so the first delete leaves ABC 1 '1' readable.
    DeleteCurrentRecord(NoteFile);
    EXPECT_FALSE(GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), buffer_, false));
    EXPECT_TRUE(GetEqualRecord(NoteFile, AccountKey("ABC", "1", '1'), buffer_, false));
    DeleteCurrentRecord(NoteFile);
    // After its record is deleted, a second delete fails with status 8.
    EXPECT_EQ(AbortText([&] { DeleteCurrentRecord(NoteFile); }),
              "This record could not be deleted.\r" + StatusLines(8));
}

TEST_F(RecordFileLayer, RefusesKeyNumbersTheFileLacksAndKeepsThePreviousOne)
{
    OpenNotes();
    AddNotes();
    // Key 2 and key 9 are both missing from the note file, and each gives status 6.
    for (Byte key : {Byte(2), Byte(9)}) {
        EXPECT_EQ(AbortText([&] { SetFileIndex(NoteFile, key); }),
                  "Unable to set an index for file #99.\r\r" + StatusLines(6));
    }
    // After the refusals, reads still go by key 1.
    EXPECT_TRUE(GetEqualRecord(NoteFile, AccountKey("ZED", "7", '0'), buffer_, false)) << "still by key 1";
}

TEST_F(RecordFileLayer, KeyNumbersWithGapsAreThoseTheFileGives)
{
    // The file defines key 0 and key 3 only, so numbers 1 and 2 are refused.
    const THostFileDefs gapped("layout GAPPED record 11\n| 1 | Auto | autoincrement | 0 | 4 |\n"
                               "| 2 | Code | string | 4 | 7 |\n",
                               "file gapped.qf : GAPPED\nkey 0 : Auto\nkey 3 : Code\n");
    THostDataDir(folder_.string(), gapped).MakeFile("gapped.qf");
    OpenHostFile(4, (folder_ / "gapped.qf").string(), 0);
    InsertRecord(4, "B-CODE ");
    InsertRecord(4, "A-CODE ");
    // By key 3, A-CODE comes first even though it was inserted second.
    SetFileIndex(4, 3);
    TDynCharArr record(11);
    bool eof = false;
    GetFirstRecord(4, record, eof, false);
    EXPECT_EQ(std::string(record.begin() + 4, record.end()), "A-CODE ");
    for (Byte key : {Byte(1), Byte(2)}) {
        EXPECT_EQ(AbortText([&] { SetFileIndex(4, key); }), "Unable to set an index for file #4.\r\r" + StatusLines(6));
    }
}

TEST_F(RecordFileLayer, RefusesTooLongKeysAndTooShortBuffers)
{
    OpenNotes();
    AddNotes();
    // A 257-byte key aborts with status 21.
    EXPECT_EQ(AbortText([&] { GetEqualRecord(NoteFile, std::string(257, 'A'), buffer_, false); }),
              "A record could not be located in the file.\r\r" + StatusLines(21));
    // A 256-byte key is accepted and simply finds nothing.
    EXPECT_FALSE(GetEqualRecord(NoteFile, std::string(256, 'A'), buffer_, false));
    TDynCharArr shortBuffer(NoteLength - 1);
    TDynCharArr empty;
    bool eof = false;
    // Buffers shorter than the record, empty ones included, abort before any read.
    EXPECT_EQ(AbortText([&] { GetFirstRecord(NoteFile, shortBuffer, eof, false); }), "Databuffer is invalid!");
    EXPECT_EQ(AbortText([&] { GetNextRecord(NoteFile, empty, eof, false); }), "Databuffer is invalid!");
    EXPECT_EQ(AbortText([&] { GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), shortBuffer, false); }),
              "Databuffer is invalid!");
}

TEST_F(RecordFileLayer, ALockThatClearsWithinThePeriodIsInvisible)
{
    OpenNotes();
    AddNotes();
    LockByOther(AccountKey("ABC", "1", '0'));
    // Starts just before the tick counter wraps: the deadline lies after the wrap.
    SteppingTicks ticks(0xFFFFFF00u, 100);
    int reads = 0;
    ticks.onTick = [&] {
        if (++reads == 20) UnlockByOther();
    };
    // With retry on, the read waits out the lock without any dialog.
    EXPECT_TRUE(GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), buffer_, true));
    EXPECT_EQ(TextOf(buffer_), NoteText("ABC", "1", '0', "first of ABC 1"));
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(RecordFileLayer, AHeldRecordLockAsksAndNoAborts)
{
    OpenNotes();
    AddNotes();
    LockByOther(AccountKey("ABC", "1", '0'));
    // Readings step by 500; the lock outlasts the period, so the retry question appears and No
    // aborts.
    SteppingTicks ticks(1000, 500);
    dialogs_.AnswerNextBox(mrNo);
    EXPECT_EQ(AbortText([&] { GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), buffer_, true); }),
              "A record lock was encountered.");
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Text, "A record lock was encountered.  Retry?");
    EXPECT_EQ(dialogs_.Shown[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));

    // Yes goes on for another period; the lock clears during it.
    dialogs_.Shown.clear();
    LockByOther(AccountKey("ABC", "1", '1'));
    // This read without retry moves the position to ABC 1 '0', so the next record read is the
    // locked ABC 1 '1'.
    ASSERT_TRUE(GetEqualRecord(NoteFile, AccountKey("ABC", "1", '0'), buffer_, false));
    dialogs_.AnswerNextBox(mrYes);
    ticks.onTick = [&] {
        // The lock is released only after the first question, so the Yes answer starts a second
        // period in which the read succeeds, and only one dialog appears.
        if (dialogs_.Shown.size() == 1 && Other().LockedPosition() != 0) UnlockByOther();
    };
    bool eof = false;
    GetNextRecord(NoteFile, buffer_, eof, true);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(TextOf(buffer_), NoteText("ABC", "1", '1', "second of ABC 1"));
}

TEST_F(RecordFileLayer, ADeleteOfALockedRecordRetriesAndNoAborts)
{
    OpenNotes();
    AddNotes();
    ASSERT_TRUE(GetEqualRecord(NoteFile, AccountKey("ZED", "7", '0'), buffer_, false));
    LockByOther(AccountKey("ZED", "7", '0'));
    SteppingTicks ticks(0, 700);
    dialogs_.AnswerNextBox(mrNo);
    // A failed delete leaves ZED 7 as the current record, so the later delete still removes it.
    EXPECT_EQ(AbortText([&] { DeleteCurrentRecord(NoteFile); }), "A record lock was encountered.");
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    ticks.onTick = [&] {
        // The lock clears on the next tick, so the repeated delete succeeds without another
        // question.
        if (Other().LockedPosition() != 0) UnlockByOther();
    };
    DeleteCurrentRecord(NoteFile);
    EXPECT_FALSE(GetEqualRecord(NoteFile, AccountKey("ZED", "7", '0'), buffer_, false));
}

TEST_F(RecordFileLayer, AFileLockAtOpenAsksAndNoFailsTheOpen)
{
    // Mode -4 on the other client's open holds the file so that this layer's open meets a file
    // lock.
    Other().Open(notes_, nullptr, -4);
    SteppingTicks ticks(5000, 250);
    dialogs_.AnswerNextBox(mrNo);
    const std::string text = AbortText([&] { OpenHostFile(NoteFile, notes_ + ";NT", 0); });
    // Either status 85 or 88 is accepted for the refused open.
    EXPECT_TRUE(text == "The file " + notes_ + ";NT could not be opened.\r\r" + StatusLines(85) + "." ||
                text == "The file " + notes_ + ";NT could not be opened.\r\r" + StatusLines(88) + ".")
            << text;
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    // The question names the full spec with its tag.
    EXPECT_EQ(dialogs_.Shown[0].Text, "File:  " + notes_ + ";NT\r\rA file lock was encountered.  Retry?");
    EXPECT_FALSE(IsFileOpen(NoteFile));
    EXPECT_FALSE(HostTagStructure(HostFileTag::NT));

    // The exclusive user leaves during the next attempt's period.
    int reads = 0;
    ticks.onTick = [&] {
        // The other client closes at the fifth reading of the retried open, within its period, so
        // the open succeeds without a second question.
        if (++reads == 5 && Other().IsOpen()) Other().Close();
    };
    OpenHostFile(NoteFile, notes_ + ";NT", 0);
    EXPECT_TRUE(IsFileOpen(NoteFile));
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

}  // namespace
