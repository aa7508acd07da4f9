// The delinquent-account notes over a fixture note file: the account list, reading, adding, editing with the
// renumbering rewrite, deleting, stepping and the minimum total A/R.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "NotesFixture.h"
#include "hostdata/AccountNoteMerge.h"
#include "hostdata/OVWCon.h"
#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/SteppingTicks.h"
#include "rtl/FloatConv.h"

namespace {

// Builds one row per sequence character, with a blank suffix and the prefix plus that character as
// text: ("BOLT", "01", "n") gives n0 and n1.
std::vector<TNoteRow> Numbered(const std::string& client, const std::string& sequences, const std::string& prefix)
{
    std::vector<TNoteRow> rows;
    for (char sequence : sequences) rows.push_back({client, "", sequence, prefix + sequence});
    return rows;
}

// The records of an account as this program writes them.
std::vector<std::string> Expected(const std::string& client, const std::string& suffix,
                                  const std::vector<std::pair<char, std::string>>& notes)
{
    std::vector<std::string> records;
    // Each expected record is built the way the program builds one, so the comparisons with
    // AccountRecords do not depend on the record layout.
    for (const auto& [sequence, text] : notes) records.push_back(NoteRecordText(AccountKey(client, suffix), sequence, text));
    return records;
}

const std::string NoMore = "No more delinquent account records in this direction.";

class AccountNotes : public NotesTest {
protected:
    void MakeFiles(THostDataDir& dir) override
    {
        // ABC-1 has three notes, and ABC only a marker row with a blank sequence. MRK has only a
        // marker. ODD has an invalid sequence "~". ZED-7 has one note.
        std::vector<TNoteRow> rows = {{"ABC", "1", '0', "first"}, {"ABC", "1", '1', "second"},
                                      {"ABC", "1", '2', "third"}, {"ABC", "", ' ', ""},
                                      {"MRK", "", ' ', ""},       {"ODD", "", '0', "x0"},
                                      {"ODD", "", '~', "x1"},     {"ZED", "7", '0', "only"}};
        // BOLT has five notes and DUN twelve, ending in "a" and "b". FULL has every character of
        // NoteSequence and four more, so it has more notes than the rows hold.
        for (const auto& more : {Numbered("BOLT", "01234", "n"), Numbered("DUN", "0123456789ab", "d"),
                                 Numbered("FULL", NoteSequence + "abcd", "f")})
            rows.insert(rows.end(), more.begin(), more.end());
        AddNoteRows(dir, rows);
    }

    void SetUp() override
    {
        NotesTest::SetUp();
        notes_ = TAccountNotes(folder_);
        // Every test starts with the account list already built from the fixture file.
        ASSERT_TRUE(notes_.BuildAccountList());
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        // Blank rows are dropped and the others trimmed, so the comparisons see only the note
        // texts.
        for (const std::string& row : notes_.Rows())
            if (!Trim(row).empty()) rows.push_back(Trim(row));
        return rows;
    }

    // The first four bytes of the buffer are skipped; the rest is compared with NoteRecordText's
    // output.
    std::string BufferText() const { return std::string(notes_.Buffer.begin() + 4, notes_.Buffer.end()); }

    TAccountNotes notes_{""};
};

TEST_F(AccountNotes, TheListHoldsEveryAccountWithAFirstNoteInOrder)
{
    // MRK and the marker-only ABC are missing: only accounts with a first note are listed, in key
    // order.
    const std::vector<std::string> expected = {AccountKey("ABC", "1"), AccountKey("BOLT", ""), AccountKey("DUN", ""),
                                               AccountKey("FULL", ""), AccountKey("ODD", ""), AccountKey("ZED", "7")};
    EXPECT_EQ(notes_.AccountList(), expected);
}

TEST_F(AccountNotes, ReadingLeavesTheAccountsLastNoteInTheBuffer)
{
    // Followed by another account's record: one step back.
    EXPECT_EQ(notes_.ReadAccountNotes("ABC", "1"), 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(notes_.LastSequence, "2");
    EXPECT_EQ(BufferText(), NoteRecordText(AccountKey("ABC", "1"), '2', "third"));
    // The file's last account: the read stopped at the end of the file, no step back.
    notes_.ClearRows();
    EXPECT_EQ(notes_.ReadAccountNotes("ZED", "7"), 0);
    EXPECT_EQ(Rows(), std::vector<std::string>{"only"});
    EXPECT_EQ(BufferText(), NoteRecordText(AccountKey("ZED", "7"), '0', "only"));
    // Only a marker.
    notes_.ClearRows();
    EXPECT_EQ(notes_.ReadAccountNotes("MRK", ""), -1);
    EXPECT_TRUE(notes_.MarkerFound);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AccountNotes, NotesAreNumberedAfterTheLastOne)
{
    notes_.ReadAccountNotes("NEW", "");
    // Eleven notes take the first eleven characters of NoteSequence.
    for (int i = 1; i <= 11; ++i) notes_.AddNote("NEW", "", true, "note " + std::to_string(i));
    std::vector<std::pair<char, std::string>> expected;
    for (int i = 1; i <= 11; ++i) expected.push_back({NoteSequence[size_t(i - 1)], "note " + std::to_string(i)});
    EXPECT_EQ(AccountRecords("NEW", ""), Expected("NEW", "", expected));
    // The sequence character sits at offset 14, right after the 14-character key; the eleventh
    // note's sequence is "A".
    EXPECT_EQ(AccountRecords("NEW", "").back().substr(14, 1), "A");
    EXPECT_EQ(Rows().size(), 11u);
    // A new account joins the list once its first note is written.
    EXPECT_NE(std::find(notes_.AccountList().begin(), notes_.AccountList().end(), AccountKey("NEW", "")),
              notes_.AccountList().end());
    EXPECT_TRUE(dialogs_->Shown.empty());
}

TEST_F(AccountNotes, SequencesOfTheOtherProgramAreContinuedOrRenumbered)
{
    // "a" and "b" written by the note viewer: the new note gets "c", after them in the file's order.
    notes_.ReadAccountNotes("DUN", "");
    // DUN had twelve records; the new one makes thirteen.
    notes_.AddNote("DUN", "", true, "new");
    const std::vector<std::string> dun = AccountRecords("DUN", "");
    EXPECT_EQ(dun.size(), 13u);
    EXPECT_EQ(dun.back(), NoteRecordText(AccountKey("DUN", ""), 'c', "new"));
    // "~" is no sequence: the notes are renumbered first, so no key is taken twice.
    notes_.ClearRows();
    notes_.ReadAccountNotes("ODD", "");
    notes_.AddNote("ODD", "", true, "x2");
    EXPECT_EQ(AccountRecords("ODD", ""), Expected("ODD", "", {{'0', "x0"}, {'1', "x1"}, {'2', "x2"}}));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// The note another workstation deleted is not shown again, and the new note goes after the file's last one, also
// when the first note ("0") is the one deleted.
TEST_F(AccountNotes, ANoteAddedAfterAnotherWorkstationDeletedOneFollowsTheFilesNotes)
{
    notes_.ReadAccountNotes("BOLT", "");
    // After "0" and "4" are deleted elsewhere, n1-n3 remain. The new note takes "4", after the
    // last note left, and shows in row 3. One merge message is shown.
    ASSERT_TRUE(DeleteNoteElsewhere(folder_, "BOLT", "", "0"));
    ASSERT_TRUE(DeleteNoteElsewhere(folder_, "BOLT", "", "4"));
    EXPECT_EQ(notes_.AddNote("BOLT", "", true, "n5"), 3);
    EXPECT_EQ(AccountRecords("BOLT", ""), Expected("BOLT", "", {{'1', "n1"}, {'2', "n2"}, {'3', "n3"}, {'4', "n5"}}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"n1", "n2", "n3", "n5"}));
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, NotesMergedText("BOLT"));
}

TEST_F(AccountNotes, TheMarkerGoesWhetherANoteIsAddedOrNot)
{
    notes_.ReadAccountNotes("MRK", "");
    // With nothing to add, the marker is still removed, so MRK has no record left and MarkerFound
    // is cleared.
    notes_.AddNote("MRK", "", false, "");
    EXPECT_TRUE(AccountRecords("MRK", "").empty());
    EXPECT_FALSE(notes_.MarkerFound);

    notes_.ReadAccountNotes("ABC", "");
    ASSERT_TRUE(notes_.MarkerFound);
    // ABC's first note gets "0", and ABC goes to the front of the list: its blank suffix sorts
    // before ABC-1.
    notes_.AddNote("ABC", "", true, "at last");
    EXPECT_EQ(AccountRecords("ABC", ""), Expected("ABC", "", {{'0', "at last"}}));
    EXPECT_EQ(notes_.AccountList().front(), AccountKey("ABC", ""));
}

TEST_F(AccountNotes, RecordFieldsAreCutToTheirWidths)
{
    // Code and suffix are trimmed and cut to 7 characters each: " TOOLONGCODE" gives TOOLONG,
    // "SUFFIX123 " gives SUFFIX1.
    EXPECT_EQ(AccountKey(" TOOLONGCODE", "SUFFIX123 "), "TOOLONGSUFFIX1");
    // A 90-character text is cut so the record is exactly NoteRecordLength - 4 long.
    EXPECT_EQ(NoteRecordText(AccountKey("A", ""), '0', std::string(90, 'x')).size(), NoteRecordLength - 4);
    notes_.ReadAccountNotes("TOOLONGCODE", "");
    notes_.AddNote("TOOLONGCODE", "", true, "kept in its place");
    const std::vector<std::string> records = AccountRecords("TOOLONG", "");
    ASSERT_EQ(records.size(), 1u);
    // The 14-character key, sequence "0", then the 17-character text padded to 78 with 61 spaces.
    EXPECT_EQ(records[0], "TOOLONG       0kept in its place" + std::string(78 - 17, ' '));
}

TEST_F(AccountNotes, AnAccountWithMoreNotesThanRowsShowsTheFirstAndIsNotChanged)
{
    // The rows show the first notes, from f0 to fZ. The following AddNote and EditNote both
    // refuse, the 40 records stay, and the first of the two messages names the 36-note limit.
    EXPECT_EQ(notes_.ReadAccountNotes("FULL", ""), MaxNotes - 1);
    EXPECT_EQ(Rows().front(), "f0");
    EXPECT_EQ(Rows().back(), "fZ");
    notes_.AddNote("FULL", "", true, "one more");
    EXPECT_FALSE(notes_.EditNote("FULL", "", 0, ""));
    EXPECT_EQ(AccountRecords("FULL", "").size(), 40u);
    ASSERT_EQ(dialogs_->Shown.size(), 2u);
    EXPECT_NE(dialogs_->Shown[0].Text.find("more than 36 notes"), std::string::npos);
}

TEST_F(AccountNotes, EmptyingANoteRenumbersTheRest)
{
    notes_.ReadAccountNotes("BOLT", "");
    // Emptying row 2 drops n2, and n3 and n4 are renumbered to "2" and "3".
    EXPECT_TRUE(notes_.EditNote("BOLT", "", 2, ""));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"n0", "n1", "n3", "n4"}));
    EXPECT_EQ(AccountRecords("BOLT", ""), Expected("BOLT", "", {{'0', "n0"}, {'1', "n1"}, {'2', "n3"}, {'3', "n4"}}));
    // The edited text is trimmed before it is written.
    EXPECT_TRUE(notes_.EditNote("BOLT", "", 0, "  changed  "));
    EXPECT_EQ(AccountRecords("BOLT", "")[0], NoteRecordText(AccountKey("BOLT", ""), '0', "changed"));
    // The next note follows the renumbered ones.
    notes_.AddNote("BOLT", "", true, "n5");
    EXPECT_EQ(AccountRecords("BOLT", "").back(), NoteRecordText(AccountKey("BOLT", ""), '4', "n5"));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

TEST_F(AccountNotes, ARefusedInsertPutsTheOldNotesBack)
{
    const std::vector<std::string> before = AccountRecords("BOLT", "");
    notes_.ReadAccountNotes("BOLT", "");
    int inserts = 0;
    notes_.Insert = [&](const std::string& text) {
        // The third insert fails partway through the renumbering rewrite. The old records and rows
        // must come back, with one message.
        if (++inserts == 3) throw EAbort("This record could not be written.");
        InsertRecord(NoteFileNumber, text);
    };
    EXPECT_FALSE(notes_.EditNote("BOLT", "", 1, "changed"));
    EXPECT_EQ(AccountRecords("BOLT", ""), before);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4"}));
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    // The message is the exception's text followed by the contact text.
    EXPECT_EQ(dialogs_->Shown[0].Text, "This record could not be written." + ContactForAssistanceText);
}

TEST_F(AccountNotes, DeletingAllNotesAsksFirst)
{
    notes_.ReadAccountNotes("BOLT", "");
    // A No deletes nothing. A Yes deletes every BOLT record, empties the rows and removes BOLT
    // from the list, while ABC-1 keeps its three notes.
    dialogs_->AnswerNextBox(mrNo);
    EXPECT_FALSE(notes_.DeleteAccountNotes("BOLT", ""));
    EXPECT_EQ(AccountRecords("BOLT", "").size(), 5u);
    dialogs_->AnswerNextBox(mrYes);
    EXPECT_TRUE(notes_.DeleteAccountNotes("BOLT", ""));
    EXPECT_TRUE(AccountRecords("BOLT", "").empty());
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(std::find(notes_.AccountList().begin(), notes_.AccountList().end(), AccountKey("BOLT", "")),
              notes_.AccountList().end());
    // The question joins the code and the suffix with "-", so a blank suffix gives "BOLT-".
    EXPECT_EQ(dialogs_->Shown[0].Text, "Are you sure you want to delete all the notes for BOLT-?");
    EXPECT_EQ(AccountRecords("ABC", "1").size(), 3u);
}

TEST_F(AccountNotes, NextAndPriorStayInsideTheList)
{
    const std::string abc1 = AccountKey("ABC", "1"), bolt = AccountKey("BOLT", ""), zed = AccountKey("ZED", "7");
    // Nothing read yet: the first entry.
    EXPECT_EQ(notes_.StepNext("").Target, abc1);
    notes_.ReadAccountNotes("ABC", "1");
    TStep step = notes_.StepNext(abc1);
    // Stepping to another account asks the form to clear its display.
    EXPECT_TRUE(step.ClearDisplay);
    EXPECT_EQ(step.Target, bolt);
    EXPECT_EQ(notes_.StepPrior(bolt).Target, abc1);
    // From a marker-only account outside the list: the entry after it.
    notes_.ReadAccountNotes("MRK", "");
    EXPECT_EQ(notes_.StepNext(AccountKey("MRK", "")).Target, AccountKey("ODD", ""));
    EXPECT_TRUE(dialogs_->Shown.empty());

    // The ends: the message, nothing cleared.
    notes_.ReadAccountNotes("ZED", "7");
    step = notes_.StepNext(zed);
    EXPECT_FALSE(step.ClearDisplay);
    EXPECT_EQ(step.Target, "");
    step = notes_.StepPrior(abc1);
    EXPECT_EQ(step.Target, "");
    // A key that is not in the list has its own message and no target.
    EXPECT_EQ(notes_.StepPrior("NOSUCH        ").Target, "");
    ASSERT_EQ(dialogs_->Shown.size(), 3u);
    EXPECT_EQ(dialogs_->Shown[0].Text, NoMore);
    EXPECT_EQ(dialogs_->Shown[1].Text, NoMore);
    EXPECT_EQ(dialogs_->Shown[2].Text,
              "Unable to find the previous delinquent account record.\r\rPlease use the dropdown lists to select it.");

    // The file's last account deleted: the display is cleared, the message shown, no entry outside the list.
    dialogs_->AnswerNextBox(mrYes);
    notes_.DeleteAccountNotes("ZED", "7");
    step = notes_.StepNext("");
    EXPECT_TRUE(step.ClearDisplay);
    EXPECT_EQ(step.Target, "");
    EXPECT_EQ(dialogs_->Shown.back().Text, NoMore);
    // A deleted account in the middle: the one after it.
    notes_.ClearRows();
    notes_.ReadAccountNotes("BOLT", "");
    dialogs_->AnswerNextBox(mrYes);
    notes_.DeleteAccountNotes("BOLT", "");
    EXPECT_EQ(notes_.StepNext("").Target, AccountKey("DUN", ""));
}

TEST_F(AccountNotes, SteppingSkipsAccountsBelowTheMinimum)
{
    const std::map<std::string, double> totals = {{AccountKey("ABC", "1"), 600}, {AccountKey("BOLT", ""), 100},
                                                  {AccountKey("DUN", ""), -900}, {AccountKey("FULL", ""), 500},
                                                  {AccountKey("ODD", ""), 499.99}, {AccountKey("ZED", "7"), 0}};
    notes_.MinimumAR = 500;
    // What the browse of each stepped-to account does, until an account qualifies or the list ends.
    auto browse = [&](TStep step) {
        std::vector<std::string> shown;
        while (!step.Target.empty()) {
            const TAccountFields fields = AccountFieldsOf(step.Target, false);
            notes_.ClearRows();
            notes_.ReadAccountNotes(fields.ClientCode, fields.CaseSuffix);
            shown.push_back(Trim(step.Target));
            // Negative totals count as 0, so DUN's -900 falls short of 500 just as BOLT's 100
            // does.
            const double total = std::max(totals.at(step.Target), 0.0);
            if (notes_.ApplyMinimumAR(total, step.Target) != TMinimumARAction::StepAgain) break;
            step = notes_.Direction == TStepDirection::Next ? notes_.StepNext(step.Target)
                                                             : notes_.StepPrior(step.Target);
        }
        return shown;
    };
    notes_.ReadAccountNotes("ABC", "1");
    // Forward from ABC-1: BOLT (100) and DUN (0) fall short, and FULL at exactly 500 qualifies and
    // stops the browse without a message.
    EXPECT_EQ(browse(notes_.StepNext(AccountKey("ABC", "1"))), (std::vector<std::string>{"BOLT", "DUN", "FULL"}));
    EXPECT_TRUE(dialogs_->Shown.empty());
    // Forward from FULL: ODD at 499.99 and ZED at 0 both fall short, and the end of the list shows
    // the no-more message.
    EXPECT_EQ(browse(notes_.StepNext(AccountKey("FULL", ""))), (std::vector<std::string>{"ODD", "ZED    7"}));
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, NoMore);
    // Backward from FULL: DUN and BOLT fall short, and ABC-1 at 600 stops the browse.
    EXPECT_EQ(browse(notes_.StepPrior(AccountKey("FULL", ""))), (std::vector<std::string>{"DUN", "BOLT", "ABC    1"}));
    notes_.Direction = TStepDirection::Next;
    // The same zero total asks for another step going forward, but gives Stop going backward.
    EXPECT_EQ(notes_.ApplyMinimumAR(0, AccountKey("ABC", "1")), TMinimumARAction::StepAgain);
    notes_.Direction = TStepDirection::Prior;
    EXPECT_EQ(notes_.ApplyMinimumAR(0, AccountKey("ABC", "1")), TMinimumARAction::Stop);
    // A minimum of 0 switches the check off: None, whatever the total.
    notes_.MinimumAR = 0;
    EXPECT_EQ(notes_.ApplyMinimumAR(0, AccountKey("ABC", "1")), TMinimumARAction::None);
}

// --- Another workstation on the same note file

TEST_F(AccountNotes, AnEditKeepsANoteAnotherWorkstationSavedMeanwhile)
{
    notes_.ReadAccountNotes("BOLT", "");
    // A note saved elsewhere after the read (sequence "5") survives the edit and joins the rows,
    // and the merge message is shown.
    ASSERT_TRUE(AddNoteElsewhere(folder_, "BOLT", "", "5", "theirs"));
    EXPECT_TRUE(notes_.EditNote("BOLT", "", 1, "changed"));
    EXPECT_EQ(AccountRecords("BOLT", ""), Expected("BOLT", "", {{'0', "n0"}, {'1', "changed"}, {'2', "n2"}, {'3', "n3"},
                                                                {'4', "n4"}, {'5', "theirs"}}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"n0", "changed", "n2", "n3", "n4", "theirs"}));
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, NotesMergedText("BOLT"));
    // The next note follows them.
    notes_.AddNote("BOLT", "", true, "n6");
    EXPECT_EQ(AccountRecords("BOLT", "").back(), NoteRecordText(AccountKey("BOLT", ""), '6', "n6"));
}

TEST_F(AccountNotes, DeletingDeletesNothingWhenAnotherWorkstationChangedTheNotes)
{
    notes_.ReadAccountNotes("BOLT", "");
    ASSERT_TRUE(AddNoteElsewhere(folder_, "BOLT", "", "5", "theirs"));
    dialogs_->AnswerNextBox(mrYes);
    // The file no longer matches the rows read, so after the Yes nothing is deleted. The rows are
    // reloaded with the other note, and a second message explains this.
    EXPECT_FALSE(notes_.DeleteAccountNotes("BOLT", ""));
    EXPECT_EQ(AccountRecords("BOLT", "").size(), 6u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4", "theirs"}));
    ASSERT_EQ(dialogs_->Shown.size(), 2u);
    EXPECT_EQ(dialogs_->Shown[1].Text, NotesChangedNotDeletedText("BOLT"));
    // Shown as they are, they are deleted.
    dialogs_->AnswerNextBox(mrYes);
    EXPECT_TRUE(notes_.DeleteAccountNotes("BOLT", ""));
    EXPECT_TRUE(AccountRecords("BOLT", "").empty());
}

// A No in the layer's lock question, for the fourth note: no note is gone, the rows show the file's.
TEST_F(AccountNotes, ANoteLockedElsewhereStopsAChangeBeforeAnythingIsDeleted)
{
    const std::vector<std::string> before = AccountRecords("BOLT", "");
    // Another process keeps note "3" locked for both changes in the loop.
    const auto peer = LockNoteElsewhere(folder_, "BOLT", "", "3");
    ASSERT_TRUE(peer);
    const struct {
        const char* Name;
        std::vector<Integer> Answers;
        std::function<bool()> Change;
    } changes[] = {
        {"edit", {mrNo}, [&] { return notes_.EditNote("BOLT", "", 1, "changed"); }},
        {"delete", {mrYes, mrNo}, [&] { return notes_.DeleteAccountNotes("BOLT", ""); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        notes_.ClearRows();
        notes_.ReadAccountNotes("BOLT", "");
        dialogs_->Shown.clear();
        for (Integer answer : change.Answers) dialogs_->AnswerNextBox(answer);
        SteppingTicks ticks(100000, 300);
        EXPECT_FALSE(change.Change());
        EXPECT_EQ(AccountRecords("BOLT", ""), before);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4"}));
        ASSERT_EQ(dialogs_->Shown.size(), change.Answers.size() + 1);
        // The last scripted answer goes to the retry question (delete's first Yes goes to the
        // confirmation). The last message is the lock text with the contact text.
        EXPECT_EQ(dialogs_->Shown[change.Answers.size() - 1].Text, "A record lock was encountered.  Retry?");
        EXPECT_EQ(dialogs_->Shown.back().Text, "A record lock was encountered." + ContactForAssistanceText);
    }
}

// Run by the next test in a child process: the edit of BOLT's second note in the parent's data directory, stopped
// after its second insert until the parent kills it.
TEST(KilledEdit, DISABLED_StopsAfterItsSecondInsert)
{
    // The DISABLED_ prefix keeps gtest from running this test in a normal run; the next test
    // starts it by name in a child process.
    TScriptedDialogs dialogs;
    TAccountNotes notes(ParentDataDirectory());
    ASSERT_TRUE(notes.BuildAccountList());
    notes.ReadAccountNotes("BOLT", "");
    int inserts = 0;
    notes.Insert = [&](const std::string& text) {
        InsertRecord(NoteFileNumber, text);
        // The child signals after its second insert and waits there, so it is killed with the
        // rewrite only partly done.
        if (++inserts == 2) SignalParentAndWait();
    };
    notes.EditNote("BOLT", "", 1, "changed");
}

TEST_F(AccountNotes, AnEditKilledMidwayLeavesTheOldNotes)
{
    const std::vector<std::string> before = AccountRecords("BOLT", "");
    TProcessSignal stopped;
    const auto child = StartChildTest("KilledEdit.DISABLED_StopsAfterItsSecondInsert", stopped, folder_);
    // If the child never signals, its exit code is printed.
    ASSERT_TRUE(child->WaitForEvent(stopped.Handle())) << "the child's exit code: " << child->Wait(0);
    child->Kill();
    // The partial rewrite left BOLT's records as they were, and a new edit goes through without
    // any lock or message left behind.
    EXPECT_EQ(AccountRecords("BOLT", ""), before);
    notes_.ReadAccountNotes("BOLT", "");
    EXPECT_TRUE(notes_.EditNote("BOLT", "", 1, "after the kill")) << "nothing of the killed program is left";
    EXPECT_EQ(AccountRecords("BOLT", "")[1], NoteRecordText(AccountKey("BOLT", ""), '1', "after the kill"));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

TEST(MinimumAR, TypedTextsAreCleanedOrRefused)
{
    const struct {
        std::string Typed;
        TMinimumARText::TResult Result;
        std::string Cleaned;
    } cases[] = {{"$1,250.75", TMinimumARText::Accepted, "1250"}, {"500", TMinimumARText::Accepted, "500"},
                 {"1.2.3", TMinimumARText::Accepted, "1"},        {"", TMinimumARText::Accepted, ""},
                 {"-5", TMinimumARText::Negative, "-5"},          {"$-", TMinimumARText::Negative, "$-"},
                 {"12a", TMinimumARText::Invalid, "12a"},         {"$$5", TMinimumARText::Invalid, "$5"},
                 {"1 000", TMinimumARText::Invalid, "1 000"}};
    // "$" and "," are removed and only the whole units before the first "." are kept. A minus
    // gives Negative. Any other character, a second "$" or a space gives Invalid.
    for (const auto& c : cases) {
        const TMinimumARText text = CleanMinimumAR(c.Typed);
        EXPECT_EQ(text.Result, c.Result) << c.Typed;
        EXPECT_EQ(text.Cleaned, c.Cleaned) << c.Typed;
    }
    TAccountNotes notes("");
    // Empty text throws EConvertError and leaves the earlier minimum in place.
    notes.SetMinimumAR("1250");
    EXPECT_DOUBLE_EQ(notes.MinimumAR, 1250);
    EXPECT_THROW(notes.SetMinimumAR(""), EConvertError);
    EXPECT_DOUBLE_EQ(notes.MinimumAR, 1250);
}

TEST(AccountFields, ListEntriesBecomeTheFormsFields)
{
    // With true the suffix is right-aligned in 7 columns, with false left-aligned. The code is
    // padded to 7. An empty suffix stays empty.
    EXPECT_EQ(AccountFieldsOf(AccountKey("ABC", "12"), true).CaseSuffix, "     12");
    EXPECT_EQ(AccountFieldsOf(AccountKey("ABC", "12"), false).CaseSuffix, "12     ");
    EXPECT_EQ(AccountFieldsOf(AccountKey("ABC", "12"), false).ClientCode, "ABC    ");
    EXPECT_EQ(AccountFieldsOf(AccountKey("ABC", ""), true).CaseSuffix, "");
}

}  // namespace
