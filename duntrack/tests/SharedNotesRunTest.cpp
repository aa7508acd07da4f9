// duntrack.exe started as the host starts it, beside a second duntrack.exe or the host peer on the same note file,
// driven with real clicks and keys: two workstations adding to one account at once, two editing the same note at
// once, and a note the host deleted while it was shown being edited. What each program shows (its boxes, its note
// rows) and what the note file holds (texts and sequence characters) are read back after each change.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "NoteFileRecords.h"
#include "hostdata/AccountNoteMerge.h"
#include "hostdata/tests/DemoWorkstation.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/TrackerWindows.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"

namespace {

const char* const AcmeAddingCaption = "Adding a Delinquent Account Note for ACME-1";
const char* const AcmeEditingCaption = "Editing a Delinquent Account Note for ACME-1";

const std::vector<std::string>& AcmeOne = DemoAcmeCaseOneNotes;

bool Closed(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

// One running duntrack.exe: its process, main window and note grid.
struct TTracker {
    std::unique_ptr<TSecondProcess> Process;
    HWND Main = nullptr, Grid = nullptr;

    // A shown window of this program besides its main window whose caption passes the test, within the time.
    HWND Shown(const TWindowTest& wanted, DWORD timeoutMs = 30000) const
    {
        return WindowShownBy(Main, wanted, timeoutMs);
    }
    HWND AnyBox(DWORD timeoutMs) const { return Shown([](HWND) { return true; }, timeoutMs); }
    Integer RowsShown() const
    {
        Integer rows = 0;
        while (rows < 12 && NoteRowShown(Grid, rows)) ++rows;
        return rows;
    }
};

class SharedNotes : public ::testing::Test {
protected:
    void SetUp() override { workstation_ = std::make_unique<TDemoWorkstation>("duntrack_shared_notes"); }

    void TearDown() override
    {
        for (TTracker& tracker : trackers_) {
            if (tracker.Main && IsWindow(tracker.Main)) PostMessageA(tracker.Main, WM_CLOSE, 0, 0);
            if (tracker.Process->Wait(15000) == -1) tracker.Process->Kill();
        }
        trackers_.clear();
        workstation_.reset();
    }

    const std::string& Folder() const { return workstation_->Folder(); }

    // Starts one more duntrack.exe on ACME's case 1 as the host does; null (after a failure) when its notes did not
    // show. Each comes up below the one before, as a person drags them apart.
    TTracker* Start()
    {
        TTracker& tracker = trackers_.emplace_back();
        tracker.Process = std::make_unique<TSecondProcess>("duntrack.exe", "x ACME \"Acme Tooling Co.\" 1 ACME-GEN");
        const DWORD id = tracker.Process->Id();
        const bool shown = WaitUntil([&] {
            tracker.Main = TrackerMainOf(id);
            tracker.Grid = tracker.Main ? ChildWhere(tracker.Main, [](HWND window) { return OfClass(window, TrackerGridClass); })
                                        : nullptr;
            return tracker.Grid && IsWindowVisible(tracker.Main) && NoteRowShown(tracker.Grid, 0);
        }, 60000);
        EXPECT_TRUE(shown) << "duntrack " << trackers_.size() << " did not show ACME's case 1";
        if (!shown) return nullptr;
        RECT shownAt{};
        GetWindowRect(tracker.Main, &shownAt);
        const Integer top = (shownAt.bottom - shownAt.top + 8) * Integer(trackers_.size() - 1);
        SetWindowPos(tracker.Main, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return &tracker;
    }

    // The add dialog of the tracker opened by a click on its button, with the text typed; null after a failure.
    static HWND TypeNewNote(const TTracker& tracker, const std::string& text)
    {
        BringUp(tracker.Main);
        ClickButton(tracker.Main, "&Add a New Note");
        const HWND adding = tracker.Shown(CaptionStartsWith(AcmeAddingCaption));
        if (!adding) return nullptr;
        BringUp(adding);
        TypeKeys(text);
        return WaitUntil([&] { return ChildWhere(adding, ClassAndText("Edit", text)) != nullptr; }, 30000) ? adding
                                                                                                            : nullptr;
    }

    // The edit dialog of the tracker opened on the row as a person opens it (the row chosen, Edit clicked), with the
    // row's note replaced by the text typed, or emptied with "Delete this note" for an empty text; null after a
    // failure.
    static HWND EditShownNote(const TTracker& tracker, Integer row, const std::string& text)
    {
        BringUp(tracker.Main);
        if (!ChooseNoteRow(tracker.Grid, row)) {
            ADD_FAILURE() << "the Edit button did not come to row " << row;
            return nullptr;
        }
        ClickButton(tracker.Main, "Edit");
        const HWND editing = tracker.Shown(CaptionStartsWith(AcmeEditingCaption));
        if (!editing || !ChildWhere(editing, ClassAndText("Edit", AcmeOne[size_t(row)]))) {
            ADD_FAILURE() << "no note editor on the row's note";
            return nullptr;
        }
        // Both programs' editors come up in the middle of the screen: each is moved onto its own program's window, as
        // a person drags them apart.
        RECT main{};
        GetWindowRect(tracker.Main, &main);
        SetWindowPos(editing, nullptr, main.left + 8, (main.top + main.bottom) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (text.empty())
            ClickButton(editing, "Delete this note");
        else
            TypeKeys(text);
        return WaitUntil([&] { return ChildWhere(editing, ClassAndText("Edit", text)) != nullptr; }, 30000) ? editing
                                                                                                            : nullptr;
    }

    // After Save in the tracker's editor: the tracker says that the notes had changed, with the file's notes painted
    // behind its box (the screen saved under the name); OK closes the box and the editor, and the file holds filed.
    void ExpectToldTheNotesChanged(const TTracker& tracker, HWND editing, const std::vector<std::string>& filed,
                                   const std::string& screenName)
    {
        const HWND told = tracker.Shown([&](HWND window) {
            return window != editing && WindowTextOf(window) == "Information";
        });
        ASSERT_TRUE(told) << "no word that the notes had changed: " << WindowTextOf(tracker.AnyBox(0));
        EXPECT_TRUE(BoxPainted(told));
        EXPECT_TRUE(WaitUntil([&] { return tracker.RowsShown() == Integer(filed.size()); }, 10000))
                << "behind the box the grid shows " << tracker.RowsShown() << " notes, not the file's";
        SaveScreen(screenName);
        ClickButton(told, "OK");
        EXPECT_TRUE(WaitUntil([&] { return Closed(told) && Closed(editing); }, 30000));
        EXPECT_EQ(AcmeRecords(), filed);
        EXPECT_EQ(tracker.RowsShown(), Integer(filed.size()));
    }

    // ACME-1's records in the file: sequence character and comment, "3:text".
    std::vector<std::string> AcmeRecords() const
    {
        std::vector<std::string> records;
        for (const std::string& record : AccountRecordsOf(NoteFileRecords(Folder()), "ACME", "1"))
            records.push_back(std::string(1, record[AccountKeyLength]) + ":" + Trim(record.substr(AccountKeyLength + 1)));
        CloseHostFile(NoteFileNumber);
        return records;
    }

    std::unique_ptr<TDemoWorkstation> workstation_;
    std::deque<TTracker> trackers_;  // a deque: a started tracker stays where it is
};

// Both workstations open the add dialog on the notes as they stand, then add one after the other: both notes are
// filed, numbered in turn after the account's notes; the second is told that the first's note came meanwhile and
// shows it, painted before the box.
TEST_F(SharedNotes, TwoTrackersAddingToOneAccountAtOnceFileBothNotesNumberedInTurn)
{
    TTracker* first = Start();
    ASSERT_TRUE(first);
    TTracker* second = Start();
    ASSERT_TRUE(second);
    const HWND firstAdding = TypeNewNote(*first, "first workstation called");
    ASSERT_TRUE(firstAdding) << "no add dialog in the first duntrack";
    const HWND secondAdding = TypeNewNote(*second, "second workstation wrote");
    ASSERT_TRUE(secondAdding) << "no add dialog in the second duntrack";

    BringUp(firstAdding);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Closed(firstAdding); }, 30000)) << "Enter did not add in the first";
    ASSERT_TRUE(WaitUntil([&] { return AcmeRecords().size() == 4; }, 30000));
    BringUp(secondAdding);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Closed(secondAdding); }, 30000)) << "Enter did not add in the second";
    EXPECT_TRUE(WaitUntil([&] { return AcmeRecords().size() == 5; }, 30000));
    EXPECT_EQ(AcmeRecords(), (std::vector<std::string>{"0:" + AcmeOne[0], "1:" + AcmeOne[1], "2:" + AcmeOne[2],
                                                       "3:first workstation called", "4:second workstation wrote"}));

    const HWND told = second->Shown([&](HWND window) { return window != secondAdding; });
    ASSERT_TRUE(told) << "the second duntrack did not say that a note was added meanwhile";
    EXPECT_EQ(WindowTextOf(told), "Information");
    EXPECT_TRUE(BoxPainted(told));
    EXPECT_TRUE(WaitUntil([&] { return second->RowsShown() == 4; }, 10000))
        << "behind the box the grid shows " << second->RowsShown() << " notes, not the file's";
    SaveScreen("duntrack_shared_notes_added_at_once");
    ClickButton(told, "OK");
    EXPECT_TRUE(WaitUntil([&] { return Closed(told); }, 30000));

    EXPECT_EQ(first->RowsShown(), 4);
    // The second's grid holds five notes and shows the last four, its own selected: the one above it, chosen and
    // opened with Edit, is the first workstation's.
    ASSERT_TRUE(ChooseNoteRow(second->Grid, 2)) << "the Edit button did not come to the row";
    ClickButton(second->Main, "Edit");
    const HWND editing = second->Shown(CaptionStartsWith(AcmeEditingCaption));
    ASSERT_TRUE(editing) << "no note editor";
    EXPECT_TRUE(ChildWhere(editing, ClassAndText("Edit", "first workstation called")));
    ClickButton(editing, "&Cancel");
    EXPECT_TRUE(WaitUntil([&] { return Closed(editing); }, 30000));
    EXPECT_FALSE(first->AnyBox(500)) << WindowTextOf(first->AnyBox(0));
    EXPECT_FALSE(second->AnyBox(500)) << WindowTextOf(second->AnyBox(0));
}

struct THostDeletion {
    const char* Name;
    const char* Deleted;  // the sequence of the note the host deletes
    Integer EditedRow;    // the row the user edits afterwards, as the program still shows it
    std::vector<std::string> Filed;
};

class NoteDeletedByTheHost : public SharedNotes, public ::testing::WithParamInterface<THostDeletion> {};

// The host deletes one of ACME-1's notes while duntrack shows them; the user edits a note as shown and saves: the
// host's deletion stays, the edit is filed (after the others when its note was the deleted one), the notes are
// numbered from 0 again, and the program says that the notes had changed, the file's painted behind the box.
TEST_P(NoteDeletedByTheHost, AnEditAfterwardsKeepsTheDeletionAndTheEdit)
{
    const THostDeletion& c = GetParam();
    TTracker* tracker = Start();
    ASSERT_TRUE(tracker);
    ASSERT_TRUE(DeleteNoteElsewhere(Folder(), "ACME", "1", c.Deleted));
    ASSERT_EQ(AcmeRecords().size(), 2u);

    const HWND editing = EditShownNote(*tracker, c.EditedRow, "paid half");
    ASSERT_TRUE(editing) << "the typed text did not reach the note editor";
    ClickButton(editing, "&Save");

    ASSERT_NO_FATAL_FAILURE(ExpectToldTheNotesChanged(*tracker, editing, c.Filed,
                                                      std::string("duntrack_shared_notes_host_deleted_") + c.Name));
    EXPECT_FALSE(tracker->AnyBox(1000)) << WindowTextOf(tracker->AnyBox(0));
}

INSTANTIATE_TEST_SUITE_P(
        Edits, NoteDeletedByTheHost,
        ::testing::Values(THostDeletion{"ThatNote", "1", 1, {"0:" + AcmeOne[0], "1:" + AcmeOne[2], "2:paid half"}},
                          THostDeletion{"AnotherNote", "2", 0, {"0:paid half", "1:" + AcmeOne[1]}}),
        [](const auto& info) { return std::string(info.param.Name); });

struct TSameNoteEdits {
    const char* Name;
    std::string FirstText, SecondText;  // what each user leaves in the editor of note 1; empty: the note deleted
    std::vector<std::string> Filed;
};

class SameNoteEditedAtOnce : public SharedNotes, public ::testing::WithParamInterface<TSameNoteEdits> {};

// Both workstations open the editor on ACME-1's second note and change it; the first saves, then the second: the
// first's change stays, the second's is filed beside it (a text after the file's notes; a deletion of the note the
// first changed deletes nothing), and the second is told that the notes had changed, the file's painted behind the
// box. The first is told nothing.
TEST_P(SameNoteEditedAtOnce, TheSecondSaveKeepsTheFirstsChangeAndSaysSo)
{
    const TSameNoteEdits& c = GetParam();
    TTracker* first = Start();
    ASSERT_TRUE(first);
    TTracker* second = Start();
    ASSERT_TRUE(second);
    const HWND firstEditing = EditShownNote(*first, 1, c.FirstText);
    ASSERT_TRUE(firstEditing) << "the first duntrack's editor did not take the change";
    const HWND secondEditing = EditShownNote(*second, 1, c.SecondText);
    ASSERT_TRUE(secondEditing) << "the second duntrack's editor did not take the change";

    SaveScreen(std::string("duntrack_same_note_editing_") + c.Name);
    BringUp(firstEditing);
    ClickButton(firstEditing, "&Save");
    ASSERT_TRUE(WaitUntil([&] { return Closed(firstEditing); }, 30000)) << "Save did not close the first's editor";
    const std::vector<std::string> firstSaved =
            c.FirstText.empty() ? std::vector<std::string>{"0:" + AcmeOne[0], "1:" + AcmeOne[2]}
                                : std::vector<std::string>{"0:" + AcmeOne[0], "1:" + c.FirstText, "2:" + AcmeOne[2]};
    EXPECT_TRUE(WaitUntil([&] { return AcmeRecords() == firstSaved; }, 30000)) << "the first's save is not filed";
    EXPECT_FALSE(first->AnyBox(500)) << WindowTextOf(first->AnyBox(0));

    BringUp(secondEditing);
    ClickButton(secondEditing, "&Save");
    ASSERT_NO_FATAL_FAILURE(
            ExpectToldTheNotesChanged(*second, secondEditing, c.Filed, std::string("duntrack_same_note_") + c.Name));
    EXPECT_FALSE(first->AnyBox(500)) << WindowTextOf(first->AnyBox(0));
    EXPECT_FALSE(second->AnyBox(500)) << WindowTextOf(second->AnyBox(0));
}

INSTANTIATE_TEST_SUITE_P(
        Edits, SameNoteEditedAtOnce,
        ::testing::Values(TSameNoteEdits{"BothChangeIt", "first: paid half", "second: paid in full",
                                         {"0:" + AcmeOne[0], "1:first: paid half", "2:" + AcmeOne[2],
                                          "3:second: paid in full"}},
                          TSameNoteEdits{"TheSecondDeletesIt", "first: paid half", "",
                                         {"0:" + AcmeOne[0], "1:first: paid half", "2:" + AcmeOne[2]}},
                          TSameNoteEdits{"TheFirstDeletesIt", "", "second: paid in full",
                                         {"0:" + AcmeOne[0], "1:" + AcmeOne[2], "2:second: paid in full"}}),
        [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
