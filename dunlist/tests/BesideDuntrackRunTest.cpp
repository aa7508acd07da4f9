// dunlist.exe and duntrack.exe side by side on one data directory, as two workstations have them, driven with real
// clicks and keys: a note added in duntrack while dunlist shows the same account stays when dunlist's user saves an
// edit, and dunlist says so; duntrack's user then edits the note dunlist changed, as duntrack still shows it, and
// both edits stay, duntrack saying so. A note duntrack adds after dunlist saved a line of its own is numbered after
// it. A line dunlist saves after duntrack deleted the account's notes is filed alone; a note duntrack edits after
// dunlist deleted it is filed after the file's notes, and one after dunlist deleted the account's notes is refused,
// whether duntrack was started on the account or steered to it by the host's message.
// Accented letters and the euro sign read and write the same in both. The note file is read back after each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dunlist/tests/NoteViewerFixture.h"
#include "hostdata/tests/DemoWorkstation.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/TrackerWindows.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"

namespace {

const char* const NoteViewerClass = "TDelinqF";

const std::vector<std::string>& AcmeCaseOneNotes = DemoAcmeCaseOneNotes;

// The notes of ACME's case 1 as the note file holds them now.
std::vector<std::string> AcmeCaseOneInFile(const std::string& folder)
{
    std::vector<std::string> notes;
    for (const std::string& record : NoteFileTexts(folder))
        if (record.starts_with("ACME|1|")) notes.push_back(record.substr(record.find('|', 7) + 1));
    return notes;
}

// The same, each with its sequence character: "0|text".
std::vector<std::string> AcmeCaseOneNumbered(const std::string& folder)
{
    std::vector<std::string> notes;
    for (const std::string& record : NoteFileTexts(folder))
        if (record.starts_with("ACME|1|")) notes.push_back(record.substr(7));
    return notes;
}

class ProgramsSideBySide : public ::testing::Test {
protected:
    void SetUp() override
    {
        workstation_ = std::make_unique<TDemoWorkstation>("programs_side_by_side");
        folder_ = workstation_->Folder();
    }

    void TearDown() override
    {
        for (auto* program : {&viewer_, &tracker_})
            if (*program && program->main) {
                PostMessageA(program->main, WM_CLOSE, 0, 0);
                if (program->process->Wait(15000) == -1) program->process->Kill();
            }
        viewer_ = {};
        tracker_ = {};
        workstation_.reset();
    }

    struct TProgram {
        std::unique_ptr<TSecondProcess> process;
        HWND main = nullptr;
        explicit operator bool() const { return process != nullptr; }
    };

    // Starts the program beside the test; its main window once ready says so.
    HWND Start(TProgram& program, const std::string& exe, const std::string& arguments, const char* mainClass,
               const TWindowTest& ready)
    {
        program.process = std::make_unique<TSecondProcess>(exe, arguments);
        if (!program.process->Started()) return nullptr;
        WaitUntil(
                [&] {
                    program.main = FindWindowA(mainClass, nullptr);
                    return program.main && IsWindowVisible(program.main) && ready(program.main);
                },
                60000);
        return program.main;
    }

    // Both programs on ACME's case 1, their windows apart on the screen as a person drags them: dunlist's above
    // duntrack's. duntrack is started on the account, or on its client and steered to the case by the host's
    // message. False after a failure.
    bool StartBoth(bool steeredByHost = false)
    {
        viewerWindow_ = Start(viewer_, "dunlist.exe", "ACME \"Acme Tooling Co.\" 1", NoteViewerClass, [](HWND main) {
            return ChildWhere(main, ClassAndText("Edit", AcmeCaseOneNotes[2])) != nullptr;
        });
        EXPECT_TRUE(viewerWindow_) << "dunlist did not show ACME's case 1";
        if (!viewerWindow_) return false;
        const std::string arguments = steeredByHost ? "x ACME \"Acme Tooling Co.\"" : "x ACME \"Acme Tooling Co.\" 1 ACME-GEN";
        trackerWindow_ = Start(tracker_, "duntrack.exe", arguments, TrackerMainClass,
                        [](HWND main) { return ChildWhere(main, ClassAndText("Button", "&Add a New Note")); });
        EXPECT_TRUE(trackerWindow_) << "duntrack did not show its account form";
        if (!trackerWindow_) return false;
        if (steeredByHost && !SteerTrackerToAcmeCaseOne()) return false;
        SetWindowPos(viewerWindow_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT shown{};
        GetWindowRect(viewerWindow_, &shown);
        SetWindowPos(trackerWindow_, nullptr, 0, shown.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }

    // The host's message naming ACME's case 1, sent by the host-message driver; false (after a failure) when
    // duntrack's grid does not show its notes then.
    bool SteerTrackerToAcmeCaseOne()
    {
        TSecondProcess host("hostmsg.exe", "case ACME \"Acme Tooling Co.\" 1");
        EXPECT_EQ(host.Wait(30000), 0) << "the host's message was not delivered";
        const HWND notes = ChildWhere(trackerWindow_, [](HWND window) { return OfClass(window, TrackerGridClass); });
        const bool shown = notes && WaitUntil([&] { return NoteRowShown(notes, 0); }, 30000);
        EXPECT_TRUE(shown) << "duntrack steered to ACME's case 1 shows no notes";
        return shown;
    }

    // dunlist's user appends the text to a shown line: a click on it, End, the text typed. False (after a failure)
    // when the line does not read so.
    bool AppendInDunlist(const std::string& line, const std::string& text)
    {
        MouseClickWindow(ChildWhere(viewerWindow_, ClassAndText("Edit", line)));
        PressKey(VK_END);
        TypeKeys(text);
        const bool typed = WaitUntil(
                [&] { return ChildWhere(viewerWindow_, ClassAndText("Edit", line + text)) != nullptr; }, 30000);
        EXPECT_TRUE(typed) << "the typed text did not reach the note line";
        return typed;
    }

    // dunlist's user deletes ACME-1's notes: Delete, OK. False (after a failure) when the file still holds them.
    bool DeleteAcmeCaseOneInDunlist()
    {
        MouseClickWindow(ChildWhere(viewerWindow_, ClassAndText("Button", "De&lete")));
        const HWND sure = WindowShownBy(viewerWindow_, [](HWND window) { return WindowTextOf(window) == "Confirm"; });
        EXPECT_TRUE(sure) << "dunlist did not ask";
        if (!sure) return false;
        MouseClickWindow(ChildWhere(sure, ClassAndText("Button", "OK")));
        const bool deleted = WaitUntil([&] { return AcmeCaseOneInFile(folder_).empty(); }, 30000);
        EXPECT_TRUE(deleted) << "dunlist deleted nothing";
        return deleted;
    }

    // duntrack's user adds a note: a click on the button, the text typed, a click on Add.
    void AddInDuntrack(const std::string& text)
    {
        MouseClickWindow(ChildWhere(trackerWindow_, ClassAndText("Button", "&Add a New Note")));
        const HWND adding = WindowShownBy(trackerWindow_, CaptionStartsWith("Adding a Delinquent Account Note for ACME-1"));
        ASSERT_TRUE(adding) << "no note dialog";
        TypeKeys(text);
        ASSERT_TRUE(WaitUntil([&] { return ChildWhere(adding, ClassAndText("Edit", text)) != nullptr; }, 30000))
            << "the typed note did not reach the dialog";
        MouseClickWindow(ChildWhere(adding, ClassAndText("Button", "&Add")));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(adding); }, 30000)) << "the dialog stayed";
    }

    // duntrack's user edits a note as duntrack shows it: the row chosen (a click on the first, Down to it), Edit, and
    // the text typed over the note's. The editor once the text reached it; null after a failure.
    HWND EditInDuntrack(Integer row, const std::string& shown, const std::string& text)
    {
        const HWND notes = ChildWhere(trackerWindow_, [](HWND window) { return OfClass(window, TrackerGridClass); });
        const bool chosen = notes && ChooseNoteRow(notes, row);
        EXPECT_TRUE(chosen) << "the Edit button did not come to row " << row;
        if (!chosen) return nullptr;
        MouseClickWindow(ChildWhere(trackerWindow_, ClassAndText("Button", "Edit")));
        const HWND editing =
                WindowShownBy(trackerWindow_, CaptionStartsWith("Editing a Delinquent Account Note for ACME-1"));
        EXPECT_TRUE(editing && ChildWhere(editing, ClassAndText("Edit", shown)))
            << "no note editor on the note as duntrack showed it";
        if (!editing) return nullptr;
        TypeKeys(text);
        const bool typed = WaitUntil([&] { return ChildWhere(editing, ClassAndText("Edit", text)) != nullptr; }, 30000);
        EXPECT_TRUE(typed) << "the typed text did not replace the note in the editor";
        return typed ? editing : nullptr;
    }

    // Saves duntrack's editor and answers the box of that caption that duntrack shows then; false (after a failure)
    // without that box.
    bool SaveInDuntrackAndAnswer(HWND editing, const std::string& boxCaption)
    {
        MouseClickWindow(ChildWhere(editing, ClassAndText("Button", "&Save")));
        const HWND told = WindowShownBy(trackerWindow_, [&](HWND window) {
            return window != editing && WindowTextOf(window) == boxCaption;
        });
        EXPECT_TRUE(told) << "duntrack did not say that the notes had changed";
        if (!told) return false;
        MouseClickWindow(ChildWhere(told, ClassAndText("Button", "OK")));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(told) && !IsWindowVisible(editing); }, 30000));
        return true;
    }

    std::unique_ptr<TDemoWorkstation> workstation_;
    std::string folder_;
    TProgram viewer_, tracker_;
    HWND viewerWindow_ = nullptr, trackerWindow_ = nullptr;
};

}  // namespace

TEST_F(ProgramsSideBySide, ANoteAddedInDuntrackStaysWhenDunlistSavesAnEditOfTheSameAccount)
{
    ASSERT_TRUE(StartBoth());
    const HWND viewer = viewerWindow_;

    // duntrack's user adds a note.
    const std::string added = "left a message with the controller";
    ASSERT_NO_FATAL_FAILURE(AddInDuntrack(added));
    ASSERT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).size() == 4; }, 30000)) << "duntrack saved no note";

    // dunlist's user, still on the notes as they were shown, edits the third and saves.
    const std::string edited = AcmeCaseOneNotes[2] + " Twice.";
    ASSERT_TRUE(AppendInDunlist(AcmeCaseOneNotes[2], " Twice."));
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Button", "&Save")));
    const HWND box = WindowShownBy(viewer, [&](HWND window) { return window != GetWindow(viewer, GW_OWNER); });
    ASSERT_TRUE(box) << "dunlist did not say that notes saved elsewhere were kept";
    EXPECT_EQ(WindowTextOf(box), "Information");
    SaveScreen("programs_side_by_side");
    MouseClickWindow(ChildWhere(box, ClassAndText("Button", "OK")));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(box); }, 30000)) << "the box did not close";

    EXPECT_EQ(AcmeCaseOneInFile(folder_),
              (std::vector<std::string>{AcmeCaseOneNotes[0], AcmeCaseOneNotes[1], edited, added}));
    EXPECT_TRUE(WaitUntil([&] { return ChildWhere(viewer, ClassAndText("Edit", added)) != nullptr; }, 30000))
        << "dunlist shows duntrack's note after the save";

    // duntrack's user, still on the notes it showed before dunlist's save, edits the third note: dunlist's edit
    // stays, the new text follows the file's notes, and duntrack says so.
    const std::string replaced = "paid half";
    const HWND editing = EditInDuntrack(2, AcmeCaseOneNotes[2], replaced);
    ASSERT_TRUE(editing);
    ASSERT_TRUE(SaveInDuntrackAndAnswer(editing, "Information"));
    EXPECT_EQ(AcmeCaseOneInFile(folder_),
              (std::vector<std::string>{AcmeCaseOneNotes[0], AcmeCaseOneNotes[1], edited, added, replaced}));
}

// dunlist's user adds a line to ACME's case 1 and saves (dunlist numbers the notes from 0 again); duntrack's user,
// still on the notes as they were shown, adds one: it is filed after dunlist's, numbered after them, and duntrack
// says that the notes had changed and shows them.
TEST_F(ProgramsSideBySide, ANoteAddedInDuntrackAfterDunlistSavedALineIsNumberedAfterIt)
{
    ASSERT_TRUE(StartBoth());
    const HWND viewer = viewerWindow_, tracker = trackerWindow_;
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Edit", AcmeCaseOneNotes[2])));
    PressKey(VK_END);
    PressKey(VK_TAB);
    const std::string line = "asked for a copy of the invoice";
    TypeKeys(line);
    ASSERT_TRUE(WaitUntil([&] { return ChildWhere(viewer, ClassAndText("Edit", line)) != nullptr; }, 30000))
        << "the typed text did not reach the fourth line";
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Button", "&Save")));
    ASSERT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).size() == 4; }, 30000)) << "dunlist saved no line";

    const std::string added = "sent the copy";
    ASSERT_NO_FATAL_FAILURE(AddInDuntrack(added));
    EXPECT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).size() == 5; }, 30000));
    EXPECT_EQ(AcmeCaseOneNumbered(folder_),
              (std::vector<std::string>{"0|" + AcmeCaseOneNotes[0], "1|" + AcmeCaseOneNotes[1],
                                        "2|" + AcmeCaseOneNotes[2], "3|" + line, "4|" + added}));
    const HWND told = WindowShownBy(tracker, [&](HWND window) { return WindowTextOf(window) == "Information"; });
    ASSERT_TRUE(told) << "duntrack did not say that the notes had changed";
    SaveScreen("programs_side_by_side_numbered");
    MouseClickWindow(ChildWhere(told, ClassAndText("Button", "OK")));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(told); }, 30000));
}

// duntrack's user deletes all of ACME-1's notes while dunlist's user has changed a line of them and not saved; then
// dunlist's user saves: the changed line is filed as the account's one note, numbered "0", the notes duntrack deleted
// stay deleted, the other accounts' notes stay as they were, and dunlist says that the notes had changed and shows
// the file's.
TEST_F(ProgramsSideBySide, ASaveInDunlistAfterDuntrackDeletedTheAccountsNotesFilesOnlyTheChangedLine)
{
    ASSERT_TRUE(StartBoth());
    const HWND viewer = viewerWindow_, tracker = trackerWindow_;
    const auto otherAccounts = [&] {
        std::vector<std::string> records = NoteFileTexts(folder_);
        std::erase_if(records, [](const std::string& record) { return record.starts_with("ACME|1|"); });
        return records;
    };
    const std::vector<std::string> othersBefore = otherAccounts();
    const std::string edited = AcmeCaseOneNotes[1] + " Twice.";
    ASSERT_TRUE(AppendInDunlist(AcmeCaseOneNotes[1], " Twice."));

    MouseClickWindow(ChildWhere(tracker, ClassAndText("Button", "&Delete These Notes")));
    const HWND sure = WindowShownBy(tracker, [](HWND window) { return WindowTextOf(window) == "Confirm"; });
    ASSERT_TRUE(sure) << "duntrack did not ask";
    MouseClickWindow(ChildWhere(sure, ClassAndText("Button", "&Yes")));
    ASSERT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).empty(); }, 30000)) << "duntrack deleted nothing";

    MouseClickWindow(ChildWhere(viewer, ClassAndText("Button", "&Save")));
    const HWND box = WindowShownBy(viewer, [](HWND window) { return WindowTextOf(window) == "Information"; });
    ASSERT_TRUE(box) << "dunlist did not say that the notes had changed";
    EXPECT_TRUE(BoxPainted(box));
    SaveScreen("programs_side_by_side_deleted_all");
    MouseClickWindow(ChildWhere(box, ClassAndText("Button", "OK")));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(box); }, 30000)) << "the box did not close";

    EXPECT_EQ(AcmeCaseOneNumbered(folder_), (std::vector<std::string>{"0|" + edited}));
    EXPECT_EQ(otherAccounts(), othersBefore);
    EXPECT_TRUE(ChildWhere(viewer, ClassAndText("Edit", edited))) << "dunlist shows its line as filed";
    for (const std::string& deleted : {AcmeCaseOneNotes[0], AcmeCaseOneNotes[2]})
        EXPECT_FALSE(ChildWhere(viewer, ClassAndText("Edit", deleted))) << "dunlist still shows " << deleted;
    EXPECT_FALSE(WindowShownBy(viewer, [](HWND window) { return WindowTextOf(window) == "Information"; }, 1000))
        << "a second box";
}

// dunlist's user empties the line of ACME-1's second note and saves while duntrack shows the notes; duntrack's user
// then edits that note as duntrack still shows it and saves: dunlist's deletion stays, duntrack's text is filed after
// the file's notes, and duntrack says that the notes had changed.
TEST_F(ProgramsSideBySide, AnEditInDuntrackOfANoteDunlistDeletedKeepsTheDeletionAndFilesTheEdit)
{
    ASSERT_TRUE(StartBoth());
    const HWND viewer = viewerWindow_;
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Edit", AcmeCaseOneNotes[1])));
    PressKey(VK_HOME);
    PressKey(VK_END, true);
    PressKey(VK_DELETE);
    ASSERT_TRUE(WaitUntil([&] { return !ChildWhere(viewer, ClassAndText("Edit", AcmeCaseOneNotes[1])); }, 30000))
        << "the line was not emptied";
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Button", "&Save")));
    ASSERT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).size() == 2; }, 30000)) << "dunlist deleted nothing";
    EXPECT_EQ(AcmeCaseOneNumbered(folder_),
              (std::vector<std::string>{"0|" + AcmeCaseOneNotes[0], "1|" + AcmeCaseOneNotes[2]}));
    EXPECT_FALSE(WindowShownBy(viewer, [](HWND window) { return WindowTextOf(window) == "Information"; }, 1000))
        << "dunlist's own save told of a change";

    const std::string replaced = "paid half";
    const HWND editing = EditInDuntrack(1, AcmeCaseOneNotes[1], replaced);
    ASSERT_TRUE(editing);
    ASSERT_TRUE(SaveInDuntrackAndAnswer(editing, "Information"));
    EXPECT_EQ(AcmeCaseOneNumbered(folder_), (std::vector<std::string>{"0|" + AcmeCaseOneNotes[0],
                                                                      "1|" + AcmeCaseOneNotes[2], "2|" + replaced}));
}

// dunlist's user deletes ACME-1's notes (Delete, OK) while duntrack shows them; duntrack's user then edits one as
// duntrack still shows it and saves: duntrack finds no notes to change, says so with its error box and files nothing.
TEST_F(ProgramsSideBySide, AnEditInDuntrackAfterDunlistDeletedTheAccountsNotesFilesNothingAndSaysSo)
{
    ASSERT_TRUE(StartBoth());
    ASSERT_TRUE(DeleteAcmeCaseOneInDunlist());
    const std::vector<std::string> afterDeletion = NoteFileTexts(folder_);

    const HWND editing = EditInDuntrack(1, AcmeCaseOneNotes[1], "paid half");
    ASSERT_TRUE(editing);
    ASSERT_TRUE(SaveInDuntrackAndAnswer(editing, "Error"));
    EXPECT_EQ(NoteFileTexts(folder_), afterDeletion);
}

// As above with duntrack steered to the account by the host's message, its row chosen before dunlist deletes: the
// edit is refused with the same error box and nothing is filed.
TEST_F(ProgramsSideBySide, AnEditInDuntrackSteeredByTheHostAfterDunlistDeletedTheAccountsNotesFilesNothingAndSaysSo)
{
    ASSERT_TRUE(StartBoth(true));
    const HWND notes = ChildWhere(trackerWindow_, [](HWND window) { return OfClass(window, TrackerGridClass); });
    ASSERT_TRUE(ChooseNoteRow(notes, 1)) << "the Edit button did not come to the second note";
    ASSERT_TRUE(DeleteAcmeCaseOneInDunlist());
    const std::vector<std::string> afterDeletion = NoteFileTexts(folder_);

    MouseClickWindow(ChildWhere(trackerWindow_, ClassAndText("Button", "Edit")));
    const HWND editing = WindowShownBy(trackerWindow_, CaptionStartsWith("Editing a Delinquent Account Note for ACME-1"));
    ASSERT_TRUE(editing && ChildWhere(editing, ClassAndText("Edit", AcmeCaseOneNotes[1])))
        << "no note editor on the note as duntrack showed it";
    TypeKeys("paid half");
    ASSERT_TRUE(WaitUntil([&] { return ChildWhere(editing, ClassAndText("Edit", "paid half")) != nullptr; }, 30000));
    ASSERT_TRUE(SaveInDuntrackAndAnswer(editing, "Error"));
    EXPECT_EQ(NoteFileTexts(folder_), afterDeletion);
}

// Notes with accented letters and the euro sign, each program's written as typed: the note file holds the typed
// characters, dunlist shows duntrack's so, and dunlist's save writes duntrack's note back as it was.
TEST_F(ProgramsSideBySide, AccentedLettersAndTheEuroSignReadAndWriteTheSameInBothPrograms)
{
    ASSERT_TRUE(StartBoth());
    const HWND viewer = viewerWindow_;
    const std::string fromDuntrack = "DT \xE4\xF6\xFC\xDF\xE9\x80 END";
    ASSERT_NO_FATAL_FAILURE(AddInDuntrack(fromDuntrack));
    ASSERT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).size() == 4; }, 30000)) << "duntrack saved no note";
    EXPECT_EQ(AcmeCaseOneInFile(folder_).back(), fromDuntrack);

    // dunlist's user appends to the third line and saves: duntrack's note, kept by the save, is read and written
    // unchanged.
    const std::string typed = " Fee \x80" "500 to M\xFCller", fromDunlist = AcmeCaseOneNotes[2] + typed;
    ASSERT_TRUE(AppendInDunlist(AcmeCaseOneNotes[2], typed));
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Button", "&Save")));
    const HWND box = WindowShownBy(viewer, [](HWND window) { return WindowTextOf(window) == "Information"; });
    ASSERT_TRUE(box) << "dunlist did not say that notes saved elsewhere were kept";
    MouseClickWindow(ChildWhere(box, ClassAndText("Button", "OK")));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(box); }, 30000)) << "the box did not close";
    EXPECT_EQ(AcmeCaseOneInFile(folder_),
              (std::vector<std::string>{AcmeCaseOneNotes[0], AcmeCaseOneNotes[1], fromDunlist, fromDuntrack}));
    EXPECT_TRUE(WaitUntil([&] { return ChildWhere(viewer, ClassAndText("Edit", fromDuntrack)) != nullptr; }, 30000))
        << "dunlist does not show duntrack's note as written";
    SaveScreen("programs_side_by_side_accents");
}
