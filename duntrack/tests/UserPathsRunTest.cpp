// duntrack.exe started as the host starts it, on demo data, and driven the way its user drives it: the account's
// fields typed and their lookup lists, the note dialogs by clicks and keys (and closed by the system's keys), the
// host's messages while a note dialog is open, the menus by their keys, the stepping buttons at the ends of the list
// and the minimum total A/R. After each change the note file or the registry is read back and the screen is saved;
// boxes are told apart by their captions (their texts are painted, not windows).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "NoteFileRecords.h"
#include "duntrack/HostMessages.h"
#include "hostdata/tests/DemoWorkstation.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/TrackerWindows.h"
#include "rtl/Registry.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/hostmsg/HostMsgSend.h"
#include "vcl/TestHelpers.h"

namespace {

// The host's start on ACME's case 1.
const char* const AcmeStart = "x ACME \"Acme Tooling Co.\" 1 ACME-GEN";
const char* const AddingCaption = "Adding a Delinquent Account Note for ";
const char* const EditingCaption = "Editing a Delinquent Account Note for ";

std::string HostSettingOf(const std::string& name)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(DemoHostKey) || !registry.ValueExists(name)) return "";
    return registry.ReadString(name);
}

// Alt with a key, as one chord.
void PressAlt(BYTE key)
{
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    Sleep(100);
}

bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

class UserPaths : public ::testing::Test {
protected:
    void SetUp() override { workstation_ = std::make_unique<TDemoWorkstation>("duntrack_user_paths"); }

    void TearDown() override
    {
        if (tracker_ && main_ && IsWindow(main_)) PostMessageA(main_, WM_CLOSE, 0, 0);
        if (tracker_ && tracker_->Wait(15000) == -1) tracker_->Kill();
        tracker_.reset();
        workstation_.reset();
    }

    const std::string& Folder() const { return workstation_->Folder(); }

    // Starts duntrack.exe as the host does; true once its main window shows the notes grid with a first note (or,
    // for an account without notes, the grid).
    bool Start(const std::string& arguments, bool withNotes = true)
    {
        tracker_ = std::make_unique<TSecondProcess>("duntrack.exe", arguments);
        if (!tracker_->Started()) return false;
        return WaitUntil([&] {
            main_ = FindWindowA(TrackerMainClass, nullptr);
            grid_ = main_ ? ChildWhere(main_, [](HWND window) { return OfClass(window, TrackerGridClass); }) : nullptr;
            return grid_ && IsWindowVisible(main_) && (!withNotes || RowShown(0));
        }, 60000);
    }

    bool RowShown(Integer row) const { return NoteRowShown(grid_, row); }

    // A shown window of the program besides the main window whose caption starts so, within the time.
    HWND Shown(const std::string& captionStart, DWORD timeoutMs = 30000)
    {
        return WindowShownBy(main_, CaptionStartsWith(captionStart), timeoutMs);
    }

    HWND AnyBox(DWORD timeoutMs) { return WindowShownBy(main_, [](HWND) { return true; }, timeoutMs); }

    // The text of the dialog's edit.
    static std::string EditText(HWND dialog)
    {
        const HWND edit = ChildWhere(dialog, [](HWND window) { return OfClass(window, "Edit"); });
        return edit ? WindowTextOf(edit) : "<no edit>";
    }

    // Whether the edit windows of the main window (the lookup fields among them) show all these texts, trimmed.
    bool FieldsShow(const std::vector<std::string>& wanted)
    {
        std::vector<std::string> texts;
        ChildWhere(main_, [&](HWND window) {
            if (OfClass(window, "Edit")) texts.push_back(Trim(WindowTextOf(window)));
            return false;
        });
        for (const std::string& text : wanted)
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) return false;
        return true;
    }

    // The four lookup fields of the account form, as they stand: client code and client name in the top row, case
    // suffix and alternate identifier below them.
    std::vector<HWND> LookupFields() const
    {
        std::vector<HWND> fields;
        ChildWhere(main_, [&](HWND window) {
            if (OfClass(window, "Edit") && IsWindowVisible(window)) fields.push_back(window);
            return false;
        });
        const auto place = [](HWND window) {
            RECT r;
            GetWindowRect(window, &r);
            return std::pair{r.top, r.left};
        };
        std::sort(fields.begin(), fields.end(), [&](HWND a, HWND b) { return place(a) < place(b); });
        if (fields.size() > 4) fields.resize(4);
        return fields;
    }

    // The window of the program that has the input focus.
    HWND FocusedWindow() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info) ? info.hwndFocus : nullptr;
    }

    // A click in the field, its text selected with Home and Shift+End, and the text typed over it.
    static void TypeOver(HWND field, const std::string& text)
    {
        MouseClickWindow(field);
        Sleep(300);
        PressKey(VK_HOME);
        keybd_event(VK_SHIFT, 0, 0, 0);
        PressKey(VK_END);
        keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        TypeKeys(text);
    }

    // The note file as the program's layer reads it; the file is closed after.
    std::vector<std::string> FileRecords() const
    {
        const std::vector<std::string> records = NoteFileRecords(Folder());
        CloseHostFile(NoteFileNumber);
        return records;
    }

    // How many of the grid's first four rows (those in view) show a note, from the top.
    Integer RowsInView() const
    {
        Integer rows = 0;
        while (rows < 4 && RowShown(rows)) ++rows;
        return rows;
    }

    std::unique_ptr<TDemoWorkstation> workstation_;
    std::unique_ptr<TSecondProcess> tracker_;
    HWND main_ = nullptr, grid_ = nullptr;
};

const std::vector<std::string>& AcmeNotes = DemoAcmeCaseOneNotes;

// Adding by keys: Enter does nothing while the text is empty, Escape leaves the dialog and its text as they are,
// Enter adds; Alt+A opens the dialog from the form, Alt+D puts today's date in front, Cancel adds nothing.
TEST_F(UserPaths, TheAddDialogTakesANoteByEnterAndKeepsItThroughEscape)
{
    ASSERT_TRUE(Start(AcmeStart));
    ClickButton(main_, "&Add a New Note");
    HWND adding = Shown(std::string(AddingCaption) + "ACME-1");
    ASSERT_TRUE(adding) << "no add dialog";
    const HWND add = ChildWhere(adding, ClassAndText("Button", "&Add"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(IsWindowEnabled(add)) << "Add is off while the text is empty";
    PressKey(VK_RETURN);
    Sleep(300);
    EXPECT_FALSE(Gone(adding));
    TypeKeys("left a message");
    PressKey(VK_ESCAPE);
    Sleep(500);
    ASSERT_FALSE(Gone(adding)) << "Escape closed the dialog";
    EXPECT_EQ(EditText(adding), "left a message");
    EXPECT_TRUE(IsWindowEnabled(add));
    SaveScreen("duntrack_paths_add_dialog");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(adding); }, 10000)) << "Enter did not add";
    std::vector<std::string> expected = AcmeNotes;
    expected.push_back("left a message");
    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "ACME", "1") == expected; }, 10000))
        << ::testing::PrintToString(NoteCommentsInFile(Folder(), "ACME", "1"));
    EXPECT_TRUE(WaitUntil([&] { return RowShown(3); }, 10000)) << "the grid shows the fourth note";

    PressAlt('A');
    adding = Shown(std::string(AddingCaption) + "ACME-1");
    ASSERT_TRUE(adding) << "Alt+A opened no add dialog";
    TypeKeys("promised again");
    PressAlt('D');
    EXPECT_TRUE(WaitUntil([&] {
        return std::regex_match(EditText(adding), std::regex(R"(\d\d/\d\d/\d{4} promised again)"));
    }, 5000)) << EditText(adding);
    SaveScreen("duntrack_paths_add_dated");
    ClickButton(adding, "&Cancel");
    ASSERT_TRUE(WaitUntil([&] { return Gone(adding); }, 10000));
    EXPECT_EQ(NoteCommentsInFile(Folder(), "ACME", "1"), expected) << "Cancel adds nothing";
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
}

// Editing by clicks and keys: Save stays off until the text changes, Enter saves, Cancel keeps the note, and
// "Delete this note" then Save removes it and renumbers the rest.
TEST_F(UserPaths, TheEditDialogSavesByEnterKeepsByCancelAndDeletesANote)
{
    ASSERT_TRUE(Start(AcmeStart));
    ASSERT_TRUE(ChooseNoteRow(grid_, 0));
    ClickButton(main_, "Edit");
    HWND editing = Shown(std::string(EditingCaption) + "ACME-1");
    ASSERT_TRUE(editing) << "no edit dialog";
    EXPECT_EQ(EditText(editing), AcmeNotes[0]);
    const HWND save = ChildWhere(editing, ClassAndText("Button", "&Save"));
    ASSERT_TRUE(save);
    EXPECT_FALSE(IsWindowEnabled(save));
    PressKey(VK_END);
    TypeKeys(" again");
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(save); }, 5000));
    SaveScreen("duntrack_paths_edit_dialog");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(editing); }, 10000)) << "Enter did not save";
    std::vector<std::string> expected = {AcmeNotes[0] + " again", AcmeNotes[1], AcmeNotes[2]};
    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "ACME", "1") == expected; }, 10000))
        << ::testing::PrintToString(NoteCommentsInFile(Folder(), "ACME", "1"));

    ASSERT_TRUE(ChooseNoteRow(grid_, 1));
    ClickButton(main_, "Edit");
    editing = Shown(std::string(EditingCaption) + "ACME-1");
    ASSERT_TRUE(editing);
    EXPECT_EQ(EditText(editing), AcmeNotes[1]);
    TypeKeys("x");
    ClickButton(editing, "&Cancel");
    ASSERT_TRUE(WaitUntil([&] { return Gone(editing); }, 10000));
    EXPECT_EQ(NoteCommentsInFile(Folder(), "ACME", "1"), expected) << "Cancel keeps the note";

    ASSERT_TRUE(ChooseNoteRow(grid_, 1));
    ClickButton(main_, "Edit");
    editing = Shown(std::string(EditingCaption) + "ACME-1");
    ASSERT_TRUE(editing);
    ClickButton(editing, "Delete this note");
    EXPECT_TRUE(WaitUntil([&] { return EditText(editing).empty(); }, 5000));
    ClickButton(editing, "&Save");
    ASSERT_TRUE(WaitUntil([&] { return Gone(editing); }, 10000));
    expected = {AcmeNotes[0] + " again", AcmeNotes[2]};
    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "ACME", "1") == expected; }, 10000))
        << ::testing::PrintToString(NoteCommentsInFile(Folder(), "ACME", "1"));
    EXPECT_TRUE(WaitUntil([&] { return RowShown(1) && !RowShown(2); }, 10000)) << "two rows shown";
    std::string sequences;
    for (const std::string& record : AccountRecordsOf(NoteFileRecords(Folder()), "ACME", "1"))
        sequences += record[AccountKeyLength];
    CloseHostFile(NoteFileNumber);
    EXPECT_EQ(sequences, "01");
    SaveScreen("duntrack_paths_note_deleted");
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
}

enum class TNoteAction { Add, Edit, Delete };

struct THostMessageCase {
    const char* Name;
    TNoteAction Action;
    std::vector<std::string> Kept;  // ACME-1's notes afterwards
};

class HostMessageDuringANoteDialog : public UserPaths, public ::testing::WithParamInterface<THostMessageCase> {
protected:
    // Opens the action's dialog for ACME-1 (a note typed or changed); null after a failure.
    HWND OpenDialog(TNoteAction action)
    {
        switch (action) {
        case TNoteAction::Add: {
            ClickButton(main_, "&Add a New Note");
            const HWND dialog = Shown(std::string(AddingCaption) + "ACME-1");
            if (dialog) TypeKeys("then called");
            return dialog;
        }
        case TNoteAction::Edit: {
            if (!ChooseNoteRow(grid_, 0)) return nullptr;
            ClickButton(main_, "Edit");
            const HWND dialog = Shown(std::string(EditingCaption) + "ACME-1");
            PressKey(VK_END);
            if (dialog) TypeKeys(" then called");
            return dialog;
        }
        case TNoteAction::Delete: ClickButton(main_, "&Delete These Notes"); return Shown("Confirm");
        }
        return nullptr;
    }
};

// The host steers the program to another client while the user is in a note dialog (or answers whether to delete)
// for ACME-1: the change goes to ACME-1, DELGADO's notes stay, and the program shows DELGADO once the dialog is closed.
TEST_P(HostMessageDuringANoteDialog, TheChangeGoesToTheAccountTheDialogNamesAndTheHostIsFollowedAfter)
{
    const THostMessageCase& c = GetParam();
    ASSERT_TRUE(Start(AcmeStart));
    const std::vector<std::string> delgado = NoteCommentsInFile(Folder(), "DELGADO", "");
    const std::vector<std::string> delgadoOne = NoteCommentsInFile(Folder(), "DELGADO", "1");
    const HWND dialog = OpenDialog(c.Action);
    ASSERT_TRUE(dialog) << "no dialog";
    SendHostMessage(JustCalledFromClientName, ClientAtomText("DELGADO", "Delgado, Ramon"), 5000);
    Sleep(1000);
    ASSERT_FALSE(Gone(dialog));
    SetForegroundWindow(dialog);
    Sleep(300);
    SaveScreen(std::string("duntrack_paths_host_during_") + c.Name);
    if (c.Action == TNoteAction::Delete)
        ClickButton(dialog, "&Yes");
    else
        PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dialog); }, 10000));

    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "ACME", "1") == c.Kept; }, 10000))
        << ::testing::PrintToString(NoteCommentsInFile(Folder(), "ACME", "1"));
    EXPECT_EQ(NoteCommentsInFile(Folder(), "DELGADO", ""), delgado);
    EXPECT_EQ(NoteCommentsInFile(Folder(), "DELGADO", "1"), delgadoOne);
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"DELGADO"}) && !FieldsShow({"ACME"}); }, 30000))
        << "the host's client is shown after the dialog";
    EXPECT_FALSE(FieldsShow({"ACME-GEN"})) << "the case's alternate identifier is cleared";
    Sleep(500);
    SaveScreen(std::string("duntrack_paths_host_after_") + c.Name);
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
}

INSTANTIATE_TEST_SUITE_P(
        Dialogs, HostMessageDuringANoteDialog,
        ::testing::Values(THostMessageCase{"Add", TNoteAction::Add, {AcmeNotes[0], AcmeNotes[1], AcmeNotes[2],
                                                                     "then called"}},
                          THostMessageCase{"Edit", TNoteAction::Edit, {AcmeNotes[0] + " then called", AcmeNotes[1],
                                                                       AcmeNotes[2]}},
                          THostMessageCase{"Delete", TNoteAction::Delete, {}}),
        [](const auto& info) { return std::string(info.param.Name); });

// Started without an account, the note grid's first row is its current one: painted yellow, with the Edit button
// beside it.
TEST_F(UserPaths, AStartWithoutAnAccountShowsTheFirstNoteRowCurrentWithTheEditButton)
{
    ASSERT_TRUE(Start("", false));
    std::vector<Integer> highlighted;
    EXPECT_TRUE(WaitUntil([&] { return (highlighted = HighlightedNoteRows(grid_)) == std::vector<Integer>{0}; }, 5000))
        << ::testing::PrintToString(highlighted);
    EXPECT_EQ(EditButtonRow(grid_), 0);
    SaveScreen("duntrack_paths_start_without_account");
}

// The menus by their keys: File, Print without notes says there is nothing to do; the Options menu stores the entry
// mode and the numeric order in the registry; File, Exit ends the program.
TEST_F(UserPaths, TheMenusByTheirKeysStoreTheOptionsAndExitEndsTheProgram)
{
    ASSERT_TRUE(Start("", false));
    ASSERT_EQ(HostSettingOf("EntryMode"), "C");
    ASSERT_EQ(HostSettingOf("NumericOrder"), "Y");
    SetForegroundWindow(main_);
    Sleep(300);
    // File, Print without an account: "Nothing to do!".
    PressAlt('F');
    PressKey('P');
    const HWND nothing = Shown("Information", 10000);
    ASSERT_TRUE(nothing) << "no box for a print without notes";
    SaveScreen("duntrack_paths_nothing_to_print");
    ClickButton(nothing, "OK");
    ASSERT_TRUE(WaitUntil([&] { return Gone(nothing); }, 5000));
    // Options, Select Case By, its second item.
    PressAlt('O');
    PressKey(VK_RETURN);
    PressKey(VK_DOWN);
    Sleep(300);
    SaveScreen("duntrack_paths_select_case_by");
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([] { return HostSettingOf("EntryMode") == "N"; }, 10000)) << HostSettingOf("EntryMode");
    // Options, List Cases in Numeric Order.
    PressAlt('O');
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([] { return HostSettingOf("NumericOrder") == "N"; }, 10000));
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
    PressAlt('F');
    PressKey('X');
    EXPECT_EQ(tracker_->Wait(30000), 0) << "File, Exit ended the program";
}

// Prior from the list's first account and Next from its last show one box, closed by one Enter, and leave the
// account shown. A minimum typed with a minus or a letter is refused; one typed as $1,250.75 is taken as 1250, and
// Next skips BARR, which owes less. Alt+X ends the program.
TEST_F(UserPaths, SteppingStopsAtTheEndsAndSkipsAccountsBelowATypedMinimum)
{
    ASSERT_TRUE(Start(AcmeStart));
    const auto closeOneBox = [&](const std::string& caption, const std::string& name) {
        const HWND box = AnyBox(10000);
        ASSERT_TRUE(box) << "no box: " << name;
        EXPECT_EQ(WindowTextOf(box), caption);
        EXPECT_TRUE(BoxPainted(box));
        SaveScreen("duntrack_paths_box_" + name);
        SetForegroundWindow(box);
        Sleep(200);
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return Gone(box); }, 5000));
        EXPECT_FALSE(AnyBox(1000)) << "a second box: " << WindowTextOf(AnyBox(0));
    };
    ClickButton(main_, "&Prior");
    ASSERT_NO_FATAL_FAILURE(closeOneBox("Information", "first"));
    EXPECT_TRUE(FieldsShow({"ACME", "1", "ACME-GEN"}));
    EXPECT_TRUE(RowShown(0));

    const HWND minimum = ChildWhere(main_, ClassAndText("Edit", "0"));
    ASSERT_TRUE(minimum) << "no minimum field";
    const auto typeMinimum = [&](const std::string& text) {
        MouseClickWindow(minimum);
        PressKey(VK_HOME);
        keybd_event(VK_SHIFT, 0, 0, 0);
        PressKey(VK_END);
        keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        TypeKeys(text);
        PressKey(VK_TAB);
    };
    typeMinimum("-5");
    ASSERT_NO_FATAL_FAILURE(closeOneBox("Error", "negative"));
    typeMinimum("12a");
    ASSERT_NO_FATAL_FAILURE(closeOneBox("Error", "invalid"));
    typeMinimum("$1,250.75");
    EXPECT_TRUE(WaitUntil([&] { return WindowTextOf(minimum) == "1250"; }, 5000)) << WindowTextOf(minimum);
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));

    ClickButton(main_, "&Next");
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"DELGADO", "1", "DEL-2024-17"}) && RowShown(0); }, 30000))
        << "BARR, below the minimum, is skipped";
    // A second click on the button within the double-click time would be a double click, which a bitmap button
    // does not take for a click.
    Sleep(GetDoubleClickTime() + 100);
    ClickButton(main_, "&Next");
    ASSERT_NO_FATAL_FAILURE(closeOneBox("Information", "last"));
    EXPECT_TRUE(FieldsShow({"DELGADO", "1", "DEL-2024-17"}));
    SaveScreen("duntrack_paths_stepped");
    SetForegroundWindow(main_);
    Sleep(200);
    PressAlt('X');
    EXPECT_EQ(tracker_->Wait(30000), 0) << "Alt+X ended the program";
}

// An account that carries only the no-notes marker asks for its first note as soon as it is shown: the note typed
// and added with Enter takes the marker's place.
TEST_F(UserPaths, AMarkedAccountAsksForItsFirstNoteAtOnce)
{
    ASSERT_TRUE(Start("x CASTLE \"Castlemoor Holdings\" 3", false));
    const HWND adding = Shown(std::string(AddingCaption) + "CASTLE-3");
    ASSERT_TRUE(adding) << "no add dialog";
    // In front of the form, painted, with the input focus: the user types at once.
    const HWND edit = ChildWhere(adding, [](HWND window) { return OfClass(window, "Edit"); });
    ASSERT_TRUE(edit);
    const RECT field = ScreenClientRect(edit);
    EXPECT_TRUE(WaitUntil([&] {
        return WindowFromPoint(POINT{(field.left + field.right) / 2, (field.top + field.bottom) / 2}) == edit;
    }, 10000)) << "the dialog is behind another window";
    Sleep(2000);
    SaveScreen("duntrack_paths_marker_asks");
    EXPECT_EQ(GetForegroundWindow(), adding);
    TypeKeys("first call made");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(adding); }, 10000));
    std::vector<std::string> records;
    EXPECT_TRUE(WaitUntil([&] {
        records = AccountRecordsOf(NoteFileRecords(Folder()), "CASTLE", "3");
        CloseHostFile(NoteFileNumber);
        return records == std::vector<std::string>{NoteRecordText(AccountKey("CASTLE", "3"), '0', "first call made")};
    }, 10000)) << ::testing::PrintToString(records);
    EXPECT_TRUE(WaitUntil([&] { return RowShown(0); }, 10000));
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
}

// Delete These Notes (Alt+D on the form) asks first: Escape leaves the question up and No keeps every note; Yes
// deletes them all, clears the display and takes the account out of the list, so that Next goes to the one after it.
TEST_F(UserPaths, DeleteTheseNotesAsksAndDeletesOnlyOnYes)
{
    ASSERT_TRUE(Start(AcmeStart));
    SetForegroundWindow(main_);
    Sleep(300);
    PressAlt('D');
    HWND sure = Shown("Confirm", 10000);
    ASSERT_TRUE(sure) << "no question: " << WindowTextOf(AnyBox(0));
    PressKey(VK_ESCAPE);
    Sleep(500);
    EXPECT_FALSE(Gone(sure)) << "Escape answered the question";
    SaveScreen("duntrack_paths_delete_question");
    ClickButton(sure, "&No");
    ASSERT_TRUE(WaitUntil([&] { return Gone(sure); }, 5000));
    EXPECT_EQ(NoteCommentsInFile(Folder(), "ACME", "1"), AcmeNotes);
    EXPECT_TRUE(FieldsShow({"ACME", "1", "ACME-GEN"}));
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));

    ClickButton(main_, "&Delete These Notes");
    sure = Shown("Confirm", 10000);
    ASSERT_TRUE(sure);
    ClickButton(sure, "&Yes");
    ASSERT_TRUE(WaitUntil([&] { return Gone(sure); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "ACME", "1").empty(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return !RowShown(0) && !FieldsShow({"ACME"}); }, 10000)) << "the display is cleared";
    SaveScreen("duntrack_paths_notes_deleted");
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));

    ClickButton(main_, "&Next");
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"BARR"}) && RowShown(0); }, 30000)) << "Next shows BARR";
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
}

enum class TStepBy { ClientMessage, CaseMessage, TypedClient, TypedCase };

struct TStepCase {
    const char* Name;
    const char* Arguments;    // the host's start on an account with notes
    const char* Identifier;   // that account's alternate identifier
    Integer Clicked;          // the row clicked, in view
    TStepBy By;
    std::vector<std::string> Shown;  // the fields of the account stepped to
    bool ScrolledToLast = false;     // the grid scrolled to the account's last note with Down first
};

class AStepToAnAccountWithoutNotes : public UserPaths, public ::testing::WithParamInterface<TStepCase> {
protected:
    void StepAway(TStepBy by)
    {
        const std::vector<HWND> fields = LookupFields();
        switch (by) {
        case TStepBy::ClientMessage:
            ASSERT_TRUE(SendHostMessage(JustCalledFromClientName, ClientAtomText("HALE", "Hale, Victor"), 5000));
            break;
        case TStepBy::CaseMessage:
            ASSERT_TRUE(SendHostMessage(JustCalledFromCaseName, CaseAtomText("ACME", "Acme Tooling Co.", "2"), 5000));
            break;
        case TStepBy::TypedClient:
            ASSERT_EQ(fields.size(), 4u);
            TypeOver(fields[0], "ELM");
            PressKey(VK_TAB);
            break;
        case TStepBy::TypedCase:
            ASSERT_EQ(fields.size(), 4u);
            TypeOver(fields[2], "10");
            PressKey(VK_TAB);
            break;
        }
    }
};

// A row of an account's notes clicked (ACME-1's, or DELGADO-1's scrolled to its last), then a step to an account
// without notes, by the host's messages or by a client or case typed: the grid shows no note and one highlighted row
// with the Edit button on it. Nothing there acts on a note of the account before: Edit says "Nothing to do!", a
// double click and Enter on the row open nothing, Delete These Notes asks nothing, and the note file stays as it was.
TEST_P(AStepToAnAccountWithoutNotes, LeavesNoRowThatActsOnANoteOfTheAccountBefore)
{
    const TStepCase& c = GetParam();
    ASSERT_TRUE(Start(c.Arguments));
    if (c.ScrolledToLast) {
        // Down to the last row in view, then once more: the grid scrolls, and the current row follows its top.
        ASSERT_TRUE(ChooseNoteRow(grid_, 3));
        PressKey(VK_DOWN);
        ASSERT_TRUE(WaitUntil([&] { return EditButtonRow(grid_) == 0; }, 10000)) << "the grid did not scroll";
    }
    ASSERT_TRUE(ClickNoteRow(grid_, c.Clicked)) << "the Edit button did not come to the clicked row";
    EXPECT_TRUE(WaitUntil([&] { return HighlightedNoteRows(grid_) == std::vector<Integer>{c.Clicked}; }, 5000))
        << ::testing::PrintToString(HighlightedNoteRows(grid_));
    const std::vector<std::string> before = FileRecords();
    SetForegroundWindow(main_);
    Sleep(300);
    ASSERT_NO_FATAL_FAILURE(StepAway(c.By));
    ASSERT_TRUE(WaitUntil([&] { return FieldsShow(c.Shown) && !FieldsShow({c.Identifier}) && RowsInView() == 0; },
                          30000))
        << RowsInView() << " rows";
    EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));
    SaveScreen(std::string("duntrack_paths_stepped_without_notes_") + c.Name);
    std::vector<Integer> highlighted;
    ASSERT_TRUE(WaitUntil([&] { return (highlighted = HighlightedNoteRows(grid_)).size() == 1; }, 5000))
        << ::testing::PrintToString(highlighted);
    EXPECT_EQ(EditButtonRow(grid_), highlighted[0]) << "the Edit button stands on another row than the highlight";

    ClickButton(main_, "Edit");
    const HWND nothing = AnyBox(10000);
    ASSERT_TRUE(nothing) << "Edit showed nothing";
    EXPECT_EQ(WindowTextOf(nothing), "Information") << "not the box that says there is nothing to do";
    EXPECT_TRUE(BoxPainted(nothing));
    SaveScreen(std::string("duntrack_paths_nothing_to_edit_") + c.Name);
    SetForegroundWindow(nothing);
    Sleep(200);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(nothing); }, 5000));
    EXPECT_EQ(FileRecords(), before) << "Edit";

    const RECT row = NoteRowBand(grid_, highlighted[0]);
    MouseClickScreen(Point(row.left + 40, row.top + 5));
    MouseClickScreen(Point(row.left + 40, row.top + 5));
    EXPECT_FALSE(AnyBox(1500)) << "a double click on the row: " << WindowTextOf(AnyBox(0));
    EXPECT_EQ(FileRecords(), before) << "a double click on the row";
    PressKey(VK_RETURN);
    EXPECT_FALSE(AnyBox(1500)) << "Enter on the row: " << WindowTextOf(AnyBox(0));
    EXPECT_EQ(FileRecords(), before) << "Enter on the row";
    PressAlt('D');
    EXPECT_FALSE(AnyBox(1500)) << "Delete These Notes: " << WindowTextOf(AnyBox(0));
    EXPECT_EQ(FileRecords(), before) << "Delete These Notes";
    EXPECT_EQ(RowsInView(), 0);
    EXPECT_TRUE(FieldsShow(c.Shown));
}

INSTANTIATE_TEST_SUITE_P(
        Steps, AStepToAnAccountWithoutNotes,
        ::testing::Values(TStepCase{"ClientMessage", AcmeStart, "ACME-GEN", 2, TStepBy::ClientMessage,
                                    {"HALE", "Hale, Victor"}},
                          TStepCase{"CaseMessage", AcmeStart, "ACME-GEN", 2, TStepBy::CaseMessage,
                                    {"ACME", "2", "ACME-LEASE-2"}},
                          TStepCase{"TypedClient", AcmeStart, "ACME-GEN", 2, TStepBy::TypedClient,
                                    {"ELM", "Elm Street Bakery"}},
                          TStepCase{"TypedCase", AcmeStart, "ACME-GEN", 2, TStepBy::TypedCase,
                                    {"ACME", "10", "PAT-4471"}},
                          TStepCase{"ScrolledThenClientMessage", "x DELGADO \"Delgado, Ramon\" 1 DEL-2024-17",
                                    "DEL-2024-17", 1, TStepBy::ClientMessage, {"HALE", "Hale, Victor"}, true}),
        [](const auto& info) { return std::string(info.param.Name); });

// A case typed for BARR and refused as "No such case." browses no account: BARR's notes stay shown beside the refused
// suffix. Edit then meets the refusal again and opens no note; Delete These Notes (Alt+D) asks for BARR-99 and,
// answered Yes, deletes none of BARR's notes.
TEST_F(UserPaths, ARefusedCaseLeavesTheNotesShownToNeitherEditNorDelete)
{
    ASSERT_TRUE(Start("x BARR \"Barrington, Helen\""));
    ASSERT_TRUE(ClickNoteRow(grid_, 1)) << "the Edit button did not come to the clicked row";
    const std::vector<std::string> before = FileRecords();
    const std::vector<HWND> fields = LookupFields();
    ASSERT_EQ(fields.size(), 4u);
    // The case list a typed suffix drops down is a window without caption: the box is found by its caption.
    const auto closeBox = [&](const std::string& caption, const std::string& name) {
        const HWND box = Shown(caption, 10000);
        ASSERT_TRUE(box) << "no box: " << name;
        SaveScreen("duntrack_paths_refused_case_" + name);
        SetForegroundWindow(box);
        Sleep(200);
        PressKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return Gone(box); }, 5000));
    };
    SetForegroundWindow(main_);
    Sleep(300);
    TypeOver(fields[2], "99");
    PressKey(VK_TAB);
    ASSERT_NO_FATAL_FAILURE(closeBox("Information", "refused"));
    EXPECT_TRUE(FieldsShow({"BARR", "99"}));
    EXPECT_TRUE(RowShown(0) && RowShown(1)) << "BARR's notes are no longer shown";

    ClickButton(main_, "Edit");
    ASSERT_NO_FATAL_FAILURE(closeBox("Information", "edit"));
    EXPECT_FALSE(Shown(EditingCaption, 1000)) << "Edit opened a note";
    EXPECT_EQ(FileRecords(), before) << "Edit";

    SetForegroundWindow(main_);
    Sleep(300);
    // The refused case names no account shown: no question, the refusal says why.
    PressAlt('D');
    ASSERT_NO_FATAL_FAILURE(closeBox("Error", "delete"));
    EXPECT_EQ(FileRecords(), before) << "Delete These Notes";
    EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));
}

// The account form's fields with real keys: an alternate identifier typed shows its case, ACME-1, and its notes; a
// client name typed over the shown one and then a case suffix show DELGADO's case 1 and its notes; a name of no
// client is refused with a box, clears the account and keeps the focus.
TEST_F(UserPaths, TypedNamesAndIdentifiersShowTheirAccountsAndAnUnknownNameKeepsTheFocus)
{
    ASSERT_TRUE(Start("", false));
    const std::vector<HWND> fields = LookupFields();
    ASSERT_EQ(fields.size(), 4u);
    const HWND name = fields[1], suffix = fields[2], identifier = fields[3];
    SetForegroundWindow(main_);
    Sleep(300);
    TypeOver(identifier, "ACME-GEN");
    PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] {
        return FieldsShow({"ACME", "Acme Tooling Co.", "1", "ACME-GEN"}) && RowsInView() == Integer(AcmeNotes.size());
    }, 30000)) << RowsInView() << " rows";
    SaveScreen("duntrack_paths_typed_identifier");
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));

    TypeOver(name, "Delgado, Ramon");
    PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"DELGADO", "Delgado, Ramon"}) && !FieldsShow({"ACME-GEN"}); },
                          30000))
        << "the name's client";
    TypeOver(suffix, "1");
    PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"DELGADO", "1", "DEL-2024-17"}) && RowsInView() == 4; }, 30000))
        << RowsInView() << " rows";
    ASSERT_EQ(NoteCommentsInFile(Folder(), "DELGADO", "1").size(), 5u);
    SaveScreen("duntrack_paths_typed_name");
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));

    TypeOver(name, "Nobody, Atall");
    PressKey(VK_TAB);
    const HWND refused = Shown("Information", 10000);
    ASSERT_TRUE(refused) << "no box for a name of no client";
    EXPECT_TRUE(BoxPainted(refused));
    SaveScreen("duntrack_paths_unknown_name");
    ClickButton(refused, "OK");
    ASSERT_TRUE(WaitUntil([&] { return Gone(refused); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == name; }, 5000)) << "the focus left the name";
    EXPECT_FALSE(FieldsShow({"DELGADO"})) << "the client code is cleared";
    EXPECT_FALSE(AnyBox(1000)) << "a second box: " << WindowTextOf(AnyBox(0));
}

// An alternate identifier of no case, typed after the shown one and left by Tab, is refused without a box: the focus
// stays in the field with its whole text selected, so that the next one typed replaces it.
TEST_F(UserPaths, ARefusedAlternateIdentifierStaysSelectedForTheNextOneTyped)
{
    ASSERT_TRUE(Start(AcmeStart));
    const std::vector<HWND> fields = LookupFields();
    ASSERT_EQ(fields.size(), 4u);
    const HWND identifier = fields[3];
    SetForegroundWindow(main_);
    Sleep(300);
    MouseClickWindow(identifier);
    Sleep(300);
    PressKey(VK_END);
    TypeKeys("XYZ");
    PressKey(VK_TAB);
    const auto selection = [&] {
        const DWORD range = DWORD(SendMessageA(identifier, EM_GETSEL, 0, 0));
        return std::pair<Integer, Integer>{LOWORD(range), HIWORD(range)};
    };
    const std::pair<Integer, Integer> whole{0, Integer(std::string("ACME-GENXYZ").size())};
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == identifier && selection() == whole; }, 10000))
        << "selected " << selection().first << "-" << selection().second << " of " << WindowTextOf(identifier);
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
    SaveScreen("duntrack_paths_refused_identifier");
    TypeKeys("PAT");
    EXPECT_TRUE(WaitUntil([&] { return WindowTextOf(identifier) == "PAT"; }, 5000)) << WindowTextOf(identifier);
}

// After the box that refuses a typed name is closed, by Enter or by its OK, the next click in the window reaches
// the program: a click in the name, whose text the refusal selected, puts the caret there and ends the selection.
TEST_F(UserPaths, AfterTheBoxRefusingANameTheNextClickInTheWindowActs)
{
    ASSERT_TRUE(Start(AcmeStart));
    const std::vector<HWND> fields = LookupFields();
    ASSERT_EQ(fields.size(), 4u);
    const HWND name = fields[1];
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "closed by Enter" : "closed by OK");
        TypeOver(name, "Nobody, Atall");
        PressKey(VK_TAB);
        const HWND refused = Shown("Information", 10000);
        ASSERT_TRUE(refused) << "no box for a name of no client";
        ASSERT_TRUE(BoxPainted(refused));
        if (byEnter)
            PressKey(VK_RETURN);
        else
            ClickButton(refused, "OK");
        ASSERT_TRUE(WaitUntil([&] { return Gone(refused); }, 5000));
        ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == name; }, 5000)) << "the focus left the name";
        const auto selection = [&] {
            const DWORD range = DWORD(SendMessageA(name, EM_GETSEL, 0, 0));
            return std::pair{LOWORD(range), HIWORD(range)};
        };
        ASSERT_TRUE(WaitUntil([&] { return selection().first != selection().second; }, 5000)) << "nothing selected";
        Sleep(300);
        RECT field;
        GetWindowRect(name, &field);
        MouseClickScreen(Point(field.left + 12, (field.top + field.bottom) / 2));
        EXPECT_TRUE(WaitUntil([&] { return selection().first == selection().second; }, 5000))
            << "the click did not reach the name: " << selection().first << "-" << selection().second;
        EXPECT_EQ(FocusedWindow(), name);
        EXPECT_FALSE(AnyBox(500)) << "a box: " << WindowTextOf(AnyBox(0));
    }
}

// The lookup lists: the client names' list opened with Alt+Down and a name chosen with Down and Enter shows BARR and
// its notes; the alternate identifiers' list opened by a click on its button and a row chosen by a click shows that
// case.
TEST_F(UserPaths, NamesAndIdentifiersChosenFromTheirListsByKeysAndByMouseShowTheirAccounts)
{
    ASSERT_TRUE(Start(AcmeStart));
    const std::vector<HWND> fields = LookupFields();
    ASSERT_EQ(fields.size(), 4u);
    const HWND name = fields[1], identifier = fields[3];
    SetForegroundWindow(main_);
    Sleep(300);
    MouseClickWindow(name);
    Sleep(300);
    keybd_event(VK_MENU, 0, 0, 0);
    PressKey(VK_DOWN);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    const HWND names = WindowShownBy(main_, [&](HWND window) { return window != name; }, 10000);
    ASSERT_TRUE(names) << "Alt+Down opened no list";
    for (int down = 0; down < 8 && Trim(WindowTextOf(name)) != "Barrington, Helen"; ++down) {
        PressKey(VK_DOWN);
        Sleep(200);
    }
    SaveScreen("duntrack_paths_name_list");
    ASSERT_EQ(Trim(WindowTextOf(name)), "Barrington, Helen");
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"BARR", "Barrington, Helen"}) && !FieldsShow({"ACME"}); }, 30000));
    const Integer barrNotes = Integer(NoteCommentsInFile(Folder(), "BARR", "").size());
    ASSERT_EQ(barrNotes, 2);
    EXPECT_TRUE(WaitUntil([&] { return RowsInView() == barrNotes; }, 30000)) << RowsInView() << " rows";
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));

    // The identifier's button stands at the right end of its field.
    RECT field;
    GetWindowRect(identifier, &field);
    MouseClickScreen(Point(field.right - 8, (field.top + field.bottom) / 2));
    const HWND identifiers = WindowShownBy(main_, [&](HWND window) { return window != identifier; }, 10000);
    ASSERT_TRUE(identifiers) << "the button opened no list";
    Sleep(500);
    SaveScreen("duntrack_paths_identifier_list");
    const RECT list = ScreenClientRect(identifiers);
    const Integer rowHeight = (list.bottom - list.top) / 8;
    MouseClickScreen(Point(list.left + 30, list.top + 4 * rowHeight + rowHeight / 2));
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow({"DELGADO", "1", "DEL-2024-17"}) && RowsInView() == 4; }, 30000))
        << RowsInView() << " rows";
    SaveScreen("duntrack_paths_identifier_chosen");
    EXPECT_FALSE(AnyBox(500)) << WindowTextOf(AnyBox(0));
}

// A note being changed when the dialog is closed by the system's keys: Escape leaves the edit dialog and its text
// as they are (the program eats Escape in every window); Alt+F4 closes it as Cancel does, and so does the add
// dialog's system menu opened with Alt+Space and closed with C. No note changes; Alt+F4 then ends the program.
TEST_F(UserPaths, ANoteDialogClosedBySystemKeysChangesNoNoteAndAltF4EndsTheProgram)
{
    ASSERT_TRUE(Start(AcmeStart));
    ASSERT_TRUE(ChooseNoteRow(grid_, 1));
    ClickButton(main_, "Edit");
    const HWND editing = Shown(std::string(EditingCaption) + "ACME-1");
    ASSERT_TRUE(editing) << "no edit dialog";
    PressKey(VK_END);
    TypeKeys(" then closed");
    PressKey(VK_ESCAPE);
    Sleep(500);
    ASSERT_FALSE(Gone(editing)) << "Escape closed the dialog";
    EXPECT_EQ(EditText(editing), AcmeNotes[1] + " then closed");
    PressAlt(VK_F4);
    ASSERT_TRUE(WaitUntil([&] { return Gone(editing); }, 10000)) << "Alt+F4 did not close the edit dialog";
    EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));
    EXPECT_EQ(NoteCommentsInFile(Folder(), "ACME", "1"), AcmeNotes);

    ClickButton(main_, "&Add a New Note");
    const HWND adding = Shown(std::string(AddingCaption) + "ACME-1");
    ASSERT_TRUE(adding) << "no add dialog";
    TypeKeys("typed then closed");
    PressAlt(VK_SPACE);
    Sleep(500);
    SaveScreen("duntrack_paths_add_system_menu");
    PressKey('C');
    ASSERT_TRUE(WaitUntil([&] { return Gone(adding); }, 10000)) << "the system menu's Close did not close the dialog";
    EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));
    EXPECT_EQ(NoteCommentsInFile(Folder(), "ACME", "1"), AcmeNotes);
    EXPECT_EQ(RowsInView(), 3);

    SetForegroundWindow(main_);
    Sleep(300);
    PressAlt(VK_F4);
    EXPECT_EQ(tracker_->Wait(30000), 0) << "Alt+F4 ended the program";
}

// A fast typist's bursts, each sent as one batch of input with no pause: the keys that open a note dialog, the note
// and the Enter that files it. Every character reaches the note, in order, and the note is filed once.
TEST_F(UserPaths, NotesTypedInOneBurstAreFiledWhole)
{
    ASSERT_TRUE(Start(AcmeStart));
    SetForegroundWindow(main_);
    Sleep(300);
    const auto altDown = [] { keybd_event(VK_MENU, 0, 0, 0); };
    const auto altUp = [] { keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0); };
    const auto tap = [](BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    };
    // Alt+A with Alt let go before A, the note, Enter.
    altDown();
    keybd_event('A', 0, 0, 0);
    altUp();
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    TypeKeysAtOnce("Left A Message (2nd time)\n");
    std::vector<std::string> expected = AcmeNotes;
    expected.push_back("Left A Message (2nd time)");
    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "ACME", "1") == expected; }, 15000))
        << ::testing::PrintToString(NoteCommentsInFile(Folder(), "ACME", "1"));
    EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));

    // Alt+A, the note, Alt+D for the date, Enter.
    altDown();
    tap('A');
    altUp();
    TypeKeysAtOnce("called back");
    altDown();
    tap('D');
    altUp();
    TypeKeysAtOnce("\n");
    std::vector<std::string> notes;
    EXPECT_TRUE(WaitUntil([&] {
        notes = NoteCommentsInFile(Folder(), "ACME", "1");
        return notes.size() == 5 && std::regex_match(notes[4], std::regex(R"(\d\d/\d\d/\d{4} called back)"));
    }, 15000)) << ::testing::PrintToString(notes);
    EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));
    SaveScreen("duntrack_paths_burst_added");
}

// Fault mended: an account typed in one burst, the name, Tab, the case and Tab, had the case's keys handled while the
// name's client was still being taken (pending messages were processed there): the case was never entered nor
// validated, its alternate identifier stayed blank and the focus ended in the note grid. The case's account is shown
// whole, and a note added at once is filed under it.
TEST_F(UserPaths, AnAccountTypedInOneBurstIsShown)
{
    ASSERT_TRUE(Start(AcmeStart));
    const std::vector<HWND> fields = LookupFields();
    ASSERT_EQ(fields.size(), 4u);
    SetForegroundWindow(main_);
    Sleep(300);
    const struct {
        Integer Field;  // typed over: 1 client name, 3 alternate identifier
        const char* Burst;
        std::vector<std::string> Shown;
        Integer Rows;  // of the notes, in view
    } bursts[] = {
            {1, "Delgado, Ramon\t1\t", {"DELGADO", "Delgado, Ramon", "1", "DEL-2024-17"}, 4},
            {3, "ACME-GEN\t", {"ACME", "Acme Tooling Co.", "1", "ACME-GEN"}, 3},
            {1, "Delgado, Ramon\t1\t", {"DELGADO", "Delgado, Ramon", "1", "DEL-2024-17"}, 4},
    };
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.Burst);
        TypeOver(fields[burst.Field], "");
        TypeKeysAtOnce(burst.Burst);
        EXPECT_TRUE(WaitUntil([&] { return FieldsShow(burst.Shown) && RowsInView() == burst.Rows; }, 30000))
            << RowsInView() << " rows; identifier " << WindowTextOf(fields[3]);
        EXPECT_FALSE(AnyBox(1000)) << WindowTextOf(AnyBox(0));
    }
    SaveScreen("duntrack_paths_burst_account");
    std::vector<std::string> expected = NoteCommentsInFile(Folder(), "DELGADO", "1");
    expected.push_back("typed fast");
    PressAlt('A');
    const HWND adding = Shown(std::string(AddingCaption) + "DELGADO-1");
    ASSERT_TRUE(adding) << "no add dialog for DELGADO-1";
    TypeKeysAtOnce("typed fast\n");
    EXPECT_TRUE(WaitUntil([&] { return NoteCommentsInFile(Folder(), "DELGADO", "1") == expected; }, 15000))
        << ::testing::PrintToString(NoteCommentsInFile(Folder(), "DELGADO", "1"));
}

}  // namespace

