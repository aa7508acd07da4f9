// duntrack.exe started as the host starts it, on demo data, beside a second process that holds a record lock as the
// host does at its own workstation (a read with a lock bias through the record manager), driven with real clicks and
// keys. The program only reads the host's clients, cases, fees and bills, so records of them held by the host leave
// the account's figures as they are; the notes it changes or deletes wait while a note is held, then ask: Yes after
// the host let go saves the change, No keeps every note. The note file is read back after each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NoteFileRecords.h"
#include "hostdata/tests/DemoWorkstation.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/TrackerWindows.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"

namespace {

const char* const AccountFormClass = "DunTClientCaseLookF1";

const std::vector<std::string>& AcmeNotes = DemoAcmeCaseOneNotes;

// The comments of ACME's case 1 in the note file, in key order.
std::vector<std::string> AcmeNotesInFile(const std::string& folder) { return NoteCommentsInFile(folder, "ACME", "1"); }

TWindowTest Captioned(const std::string& caption)
{
    return [=](HWND window) { return WindowTextOf(window) == caption; };
}

class HostLocks : public ::testing::Test {
protected:
    void SetUp() override { workstation_ = std::make_unique<TDemoWorkstation>("duntrack_host_locks"); }

    void TearDown() override
    {
        Close();
        host_.reset();
        workstation_.reset();
    }

    const std::string& Folder() const { return workstation_->Folder(); }

    // Starts duntrack.exe on ACME's case 1 as the host does; its main window once the account's notes show.
    HWND Start()
    {
        tracker_ = std::make_unique<TSecondProcess>("duntrack.exe", "x ACME \"Acme Tooling Co.\" 1 ACME-GEN");
        if (!tracker_->Started()) return nullptr;
        const bool shown = WaitUntil([&] {
            main_ = FindWindowA(TrackerMainClass, nullptr);
            grid_ = main_ ? ChildWhere(main_, [](HWND window) { return OfClass(window, TrackerGridClass); }) : nullptr;
            return grid_ && IsWindowVisible(main_) && NoteRowShown(grid_, 0);
        }, 60000);
        return shown ? main_ : nullptr;
    }

    void Close()
    {
        if (!tracker_) return;
        if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
        if (tracker_->Wait(15000) == -1) tracker_->Kill();
        tracker_.reset();
        main_ = grid_ = nullptr;
    }

    // The band of the account form that shows its figures, as painted.
    std::vector<TColor> Figures()
    {
        const HWND account = ChildWhere(main_, [](HWND window) { return OfClass(window, AccountFormClass); });
        RECT band = ScreenClientRect(account);
        const Integer height = band.bottom - band.top;
        band.bottom = band.top + Integer(height * 0.52);
        band.top += Integer(height * 0.27);
        return TWindowImage(main_).Region(band);
    }

    // A shown window of the program besides its main window, within the time; none when null.
    HWND Box(DWORD timeoutMs) { return WindowShownBy(main_, [](HWND) { return true; }, timeoutMs); }

    std::unique_ptr<TDemoWorkstation> workstation_;
    std::unique_ptr<THeldRecord> host_;
    std::unique_ptr<TSecondProcess> tracker_;
    HWND main_ = nullptr, grid_ = nullptr;
};

// The host's user on the account's client, case, a fee and a bill, each held at once.
TEST_F(HostLocks, RecordsOfTheAccountTheHostHoldsLeaveItsFiguresAsTheyAre)
{
    ASSERT_TRUE(Start()) << "duntrack did not show ACME's case 1";
    // Painted once two looks a moment apart agree.
    std::vector<TColor> figures = Figures();
    WaitUntil([&] {
        std::vector<TColor> now = Figures();
        std::swap(now, figures);
        return now == figures;
    }, 10000);
    Close();

    std::vector<std::unique_ptr<THeldRecord>> held;
    for (const auto& [file, key] : {std::pair{"yclient.qf", "ACME   "}, std::pair{"ycase.qf", "ACME         1"},
                                    std::pair{"fee.qf", "ACME         1F"}, std::pair{"bill.qf", "ACME         1B"}}) {
        held.push_back(LockRecordElsewhere(Folder(), file, key));
        ASSERT_TRUE(held.back()) << file;
    }
    ASSERT_TRUE(Start()) << "duntrack did not show ACME's case 1 while the host held its records";
    EXPECT_TRUE(WaitUntil([&] { return Figures() == figures; }, 30000)) << "the figures differ";
    SaveScreen("duntrack_host_holds_the_account");
    EXPECT_FALSE(Box(1000)) << "a box was shown: " << WindowTextOf(Box(0));
}

struct TNoteChange {
    const char* Name;
    bool Delete;  // all notes, else the second note edited
    bool Retry;   // Yes once the host let go, else No
    std::vector<std::string> Kept;
};

class NoteHeldByTheHost : public HostLocks, public ::testing::WithParamInterface<TNoteChange> {
protected:
    // Edits the second note (a click on the first, Down, Edit) and saves it; null after a failure.
    void EditSecondNote()
    {
        ASSERT_TRUE(ChooseNoteRow(grid_, 1)) << "the Edit button did not come to the second note";
        ClickButton(main_, "Edit");
        const HWND editing = WindowShownBy(main_, CaptionStartsWith("Editing a Delinquent Account Note for ACME-1"));
        ASSERT_TRUE(editing) << "no note editor";
        ASSERT_TRUE(ChildWhere(editing, ClassAndText("Edit", AcmeNotes[1]))) << "not the second note";
        TypeKeys("paid half");
        ASSERT_TRUE(WaitUntil([&] { return ChildWhere(editing, ClassAndText("Edit", "paid half")) != nullptr; },
                              30000))
            << "the typed text did not replace the note";
        ClickButton(editing, "&Save");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editing) || !IsWindowVisible(editing); }, 30000));
    }

    // Deletes the account's notes, and says Yes to the question whether to.
    void DeleteNotes()
    {
        ClickButton(main_, "&Delete These Notes");
        const HWND sure = WindowShownBy(main_, Captioned("Confirm"));
        ASSERT_TRUE(sure) << "no question whether to delete";
        ClickButton(sure, "&Yes");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sure) || !IsWindowVisible(sure); }, 30000));
    }
};

TEST_P(NoteHeldByTheHost, AChangeWaitsThenAsksAndKeepsEveryNoteUnlessTheHostLetGo)
{
    const TNoteChange& change = GetParam();
    host_ = LockNoteElsewhere(Folder(), "ACME", "1", "2");
    ASSERT_TRUE(host_);
    ASSERT_TRUE(Start()) << "duntrack did not show ACME's case 1";

    if (change.Delete) {
        ASSERT_NO_FATAL_FAILURE(DeleteNotes());
    } else {
        ASSERT_NO_FATAL_FAILURE(EditSecondNote());
    }
    const DWORD changed = GetTickCount();
    const HWND question = WindowShownBy(main_, Captioned("Confirm"));
    ASSERT_TRUE(question) << "no question while the host held the third note";
    EXPECT_GE(GetTickCount() - changed, 2500u) << "the program asks only after trying for a while";
    EXPECT_TRUE(BoxPainted(question));
    SaveScreen(std::string("duntrack_note_held_") + change.Name);
    EXPECT_EQ(AcmeNotesInFile(Folder()), AcmeNotes) << "nothing is written while the program asks";

    if (change.Retry) {
        ASSERT_TRUE(host_->Release());
        ClickButton(question, "&Yes");
    } else {
        ClickButton(question, "&No");
        const HWND told = WindowShownBy(main_, Captioned("Error"));
        ASSERT_TRUE(told) << "no word that the change was not made";
        EXPECT_TRUE(BoxPainted(told));
        SaveScreen(std::string("duntrack_note_held_") + change.Name + "_told");
        ClickButton(told, "OK");
    }
    EXPECT_TRUE(WaitUntil([&] { return !Box(0); }, 30000)) << "a box stays: " << WindowTextOf(Box(0));
    EXPECT_TRUE(WaitUntil([&] { return AcmeNotesInFile(Folder()) == change.Kept; }, 30000))
        << "the file holds: " << ::testing::PrintToString(AcmeNotesInFile(Folder()));
    EXPECT_FALSE(Box(1000)) << "a further box: " << WindowTextOf(Box(0));
    EXPECT_EQ(NoteRowShown(grid_, 0), !change.Kept.empty()) << "the grid shows the file's notes";
    // The program holds none of the notes it locked on its way: the host can take the last one it locked.
    if (!change.Kept.empty()) {
        EXPECT_TRUE(LockNoteElsewhere(Folder(), "ACME", "1", "1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, NoteHeldByTheHost,
                         ::testing::Values(TNoteChange{"EditRetried", false, true, {AcmeNotes[0], "paid half",
                                                                                    AcmeNotes[2]}},
                                           TNoteChange{"EditCancelled", false, false, AcmeNotes},
                                           TNoteChange{"DeleteRetried", true, true, {}},
                                           TNoteChange{"DeleteCancelled", true, false, AcmeNotes}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
