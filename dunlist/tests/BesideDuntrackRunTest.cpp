// dunlist.exe and duntrack.exe side by side on one data directory, as two workstations have them, driven with real
// clicks and keys: a note added in duntrack while dunlist shows the same account stays when dunlist's user saves an
// edit, and dunlist says so; duntrack's user then edits the note dunlist changed, as duntrack still shows it, and
// both edits stay, duntrack saying so. A note duntrack adds after dunlist saved a line of its own is numbered after
// it. The note file is read back after each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dunlist/tests/NoteViewerFixture.h"
#include "hostdata/tests/DemoWorkstation.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SecondProcess.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"

namespace {

const char* const NoteViewerClass = "TDelinqF";
const char* const TrackingClass = "DunTDunTrakF";
const char* const NoteGridClass = "DunTStringGrid";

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
    // duntrack's. False after a failure.
    bool StartBoth()
    {
        viewerWindow_ = Start(viewer_, "dunlist.exe", "ACME \"Acme Tooling Co.\" 1", NoteViewerClass, [](HWND main) {
            return ChildWhere(main, ClassAndText("Edit", AcmeCaseOneNotes[2])) != nullptr;
        });
        EXPECT_TRUE(viewerWindow_) << "dunlist did not show ACME's case 1";
        if (!viewerWindow_) return false;
        trackerWindow_ = Start(tracker_, "duntrack.exe", "x ACME \"Acme Tooling Co.\" 1 ACME-GEN", TrackingClass,
                        [](HWND main) { return ChildWhere(main, ClassAndText("Button", "&Add a New Note")); });
        EXPECT_TRUE(trackerWindow_) << "duntrack did not show its account form";
        if (!trackerWindow_) return false;
        SetWindowPos(viewerWindow_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT shown{};
        GetWindowRect(viewerWindow_, &shown);
        SetWindowPos(trackerWindow_, nullptr, 0, shown.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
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

    std::unique_ptr<TDemoWorkstation> workstation_;
    std::string folder_;
    TProgram viewer_, tracker_;
    HWND viewerWindow_ = nullptr, trackerWindow_ = nullptr;
};

}  // namespace

TEST_F(ProgramsSideBySide, ANoteAddedInDuntrackStaysWhenDunlistSavesAnEditOfTheSameAccount)
{
    ASSERT_TRUE(StartBoth());
    const HWND viewer = viewerWindow_, tracker = trackerWindow_;

    // duntrack's user adds a note.
    const std::string added = "left a message with the controller";
    ASSERT_NO_FATAL_FAILURE(AddInDuntrack(added));
    ASSERT_TRUE(WaitUntil([&] { return AcmeCaseOneInFile(folder_).size() == 4; }, 30000)) << "duntrack saved no note";

    // dunlist's user, still on the notes as they were shown, edits the third and saves.
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Edit", AcmeCaseOneNotes[2])));
    PressKey(VK_END);
    TypeKeys(" Twice.");
    const std::string edited = AcmeCaseOneNotes[2] + " Twice.";
    ASSERT_TRUE(WaitUntil([&] { return ChildWhere(viewer, ClassAndText("Edit", edited)) != nullptr; }, 30000))
        << "the typed text did not reach the note line";
    MouseClickWindow(ChildWhere(viewer, ClassAndText("Button", "&Save")));
    const HWND box = WindowShownBy(viewer, [&](HWND window) { return window != GetWindow(viewer, GW_OWNER); });
    ASSERT_TRUE(box) << "dunlist did not say that notes saved elsewhere were kept";
    EXPECT_EQ(WindowTextOf(box), "Information");
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SaveWindowToPng(GetDesktopWindow(), std::string(temp) + "programs_side_by_side.png");
    MouseClickWindow(ChildWhere(box, ClassAndText("Button", "OK")));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(box); }, 30000)) << "the box did not close";

    EXPECT_EQ(AcmeCaseOneInFile(folder_),
              (std::vector<std::string>{AcmeCaseOneNotes[0], AcmeCaseOneNotes[1], edited, added}));
    EXPECT_TRUE(WaitUntil([&] { return ChildWhere(viewer, ClassAndText("Edit", added)) != nullptr; }, 30000))
        << "dunlist shows duntrack's note after the save";

    // duntrack's user, still on the notes it showed before dunlist's save, edits the third note (a click on the
    // first, Down twice, Edit): dunlist's edit stays, the new text follows the file's notes, and duntrack says so.
    const HWND notes = ChildWhere(tracker, [](HWND window) { return OfClass(window, NoteGridClass); });
    ASSERT_TRUE(notes);
    const RECT lines = ScreenClientRect(notes);
    MouseClickScreen(Point(lines.left + 40, lines.top + 5));
    // The keys go to the foreground window: duntrack is only that once it has taken the click.
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == tracker; }, 30000))
        << "the click did not bring duntrack up";
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    MouseClickWindow(ChildWhere(tracker, ClassAndText("Button", "Edit")));
    const HWND editing = WindowShownBy(tracker, CaptionStartsWith("Editing a Delinquent Account Note for ACME-1"));
    ASSERT_TRUE(editing) << "no note editor";
    ASSERT_TRUE(ChildWhere(editing, ClassAndText("Edit", AcmeCaseOneNotes[2]))) << "the note as duntrack showed it";
    const std::string replaced = "paid half";
    TypeKeys(replaced);
    ASSERT_TRUE(WaitUntil([&] { return ChildWhere(editing, ClassAndText("Edit", replaced)) != nullptr; }, 30000))
        << "the typed text did not replace the note in the editor";
    MouseClickWindow(ChildWhere(editing, ClassAndText("Button", "&Save")));
    const HWND told = WindowShownBy(tracker, [&](HWND window) {
        return window != editing && WindowTextOf(window) == "Information";
    });
    ASSERT_TRUE(told) << "duntrack did not say that notes saved elsewhere were kept";
    MouseClickWindow(ChildWhere(told, ClassAndText("Button", "OK")));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(told) && !IsWindowVisible(editing); }, 30000));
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
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SaveWindowToPng(GetDesktopWindow(), std::string(temp) + "programs_side_by_side_numbered.png");
    MouseClickWindow(ChildWhere(told, ClassAndText("Button", "OK")));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(told); }, 30000));
}
