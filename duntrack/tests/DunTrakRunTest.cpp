// duntrack.exe started as the host starts it, on demo data, and steered with the host's messages through the
// host-message driver. The program reads the machine's registry, which `./run demo` shares: every value the test
// writes is put back (or removed again) afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "duntrack/HostMessages.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/DemoWorkstation.h"
#include "hostdata/tests/SecondProcess.h"
#include "requester/tests/shell/CutOutsideWine.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/WinApi.h"
#include "tools/hostmsg/HostMsgSend.h"
#include "vcl/TestHelpers.h"

namespace fs = std::filesystem;

namespace {

std::string WindowClass(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct TChildSearch {
    std::string Class;
    std::vector<HWND> Found;
};

BOOL CALLBACK NoteChildOfClass(HWND window, LPARAM data)
{
    auto* s = reinterpret_cast<TChildSearch*>(data);
    if (WindowClass(window).find(s->Class) != std::string::npos) s->Found.push_back(window);
    return TRUE;
}

// The windows below the parent whose window class names the class, in creation order.
std::vector<HWND> ChildWindows(HWND parent, const std::string& className)
{
    TChildSearch search{className, {}};
    EnumChildWindows(parent, NoteChildOfClass, LPARAM(&search));
    return search.Found;
}

// A band of the window's client area between two fractions of its height, in screen coordinates.
RECT ClientBand(HWND window, double from, double to)
{
    RECT band = ScreenClientRect(window);
    const Integer height = band.bottom - band.top;
    band.bottom = band.top + Integer(height * to);
    band.top += Integer(height * from);
    return band;
}

// How many pixels differ between two pictures of the same rectangle.
size_t ChangedPixels(const std::vector<TColor>& before, const std::vector<TColor>& after)
{
    size_t changed = 0;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) changed += before[i] != after[i];
    return changed;
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        workstation_ = std::make_unique<TDemoWorkstation>("duntrack_run");
        folder_ = workstation_->Folder();
        TSavedMachineValues::Write(DemoHostKey, "EntryMode", "C");
        TSavedMachineValues::Write(DemoHostKey, "NumericOrder", "Y");
    }

    void TearDown() override
    {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 10000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        workstation_.reset();
    }

    // Starts duntrack.exe beside the test with the arguments; its main window, once the account form is up.
    HWND Start(const std::string& arguments)
    {
        const std::string exe = ExtractFilePath(ParamStr(0)) + "duntrack.exe";
        DWORD error = 0;
        if (!StartProcess(exe, "\"" + exe + "\" " + arguments, process_, error)) {
            ADD_FAILURE() << "duntrack.exe did not start: " << error;
            return nullptr;
        }
        HWND main = nullptr;
        WaitUntil([&] {
            main = FindWindowA(TrackingMainWindowClass, nullptr);
            return main && ChildWindows(main, "TClientCaseLookF1").size() == 1 && IsWindowVisible(main);
        }, 60000);
        return main;
    }

    // Whether the edit windows (the lookup fields among them) show all these texts, trimmed.
    bool FieldsShow(HWND main, const std::vector<std::string>& wanted)
    {
        std::vector<std::string> texts;
        for (HWND edit : ChildWindows(main, "Edit")) texts.push_back(Trim(WindowTextOf(edit)));
        for (const std::string& text : wanted) {
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) return false;
        }
        return true;
    }

    bool Ended(DWORD timeoutMs = 30000) { return WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0; }

    // Closes the program's main window and waits for its end.
    void Close(HWND main)
    {
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(Ended());
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = {};
    }

    static std::string Trim(std::string text)
    {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    std::unique_ptr<TDemoWorkstation> workstation_;
    std::string folder_;
    PROCESS_INFORMATION process_{};
};

TEST_F(ProgramRun, HostMessagesSteerTheRunningProgramAndAltKEndsIt)
{
    // Started as the host starts it: the "x" marker, client code, name, case suffix and alternate identifier.
    HWND main = Start("x ACME \"Acme Tooling Co.\" 1 ACME-GEN");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow(main, {"ACME", "1", "ACME-GEN"}); }, 60000));
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    EXPECT_TRUE(SaveWindowToPng(main, std::string(path) + "duntrack-run-start.png"));

    ASSERT_TRUE(SendHostMessage(JustCalledFromClientName, ClientAtomText("DELGADO", "Delgado, Ramon")));
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow(main, {"DELGADO"}); }, 60000));
    ASSERT_TRUE(SendHostMessage(JustCalledFromCaseName, CaseAtomText("ACME", "Acme Tooling Co.", "10")));
    EXPECT_TRUE(WaitUntil([&] { return FieldsShow(main, {"ACME", "10"}); }, 60000));
    EXPECT_TRUE(SaveWindowToPng(main, std::string(path) + "duntrack-run-case.png"));

    // Alt+K from the program's focused field.
    SetForegroundWindow(main);
    Sleep(300);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event('K', 0, 0, 0);
    keybd_event('K', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(Ended());
}

// Fault mended: the command line's Tabs were typed into the foreground window, so a program started in the
// background showed the account's fields but never browsed it.
TEST_F(ProgramRun, AnAccountOnTheCommandLineShowsItsFiguresAndNotes)
{
    // The account form's figures and its notes, below the fields; what they show without an account.
    const auto bands = [](HWND main) {
        const HWND account = ChildWindows(main, "TClientCaseLookF1")[0];
        const TWindowImage image(main);
        return std::pair{image.Region(ClientBand(account, 0.27, 0.52)), image.Region(ClientBand(account, 0.62, 0.95))};
    };
    HWND main = Start("");
    ASSERT_NE(main, nullptr);
    Sleep(2000);
    const auto empty = bands(main);
    Close(main);

    main = Start("x ACME \"Acme Tooling Co.\" 1 ACME-GEN");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(WaitUntil([&] {
        const auto shown = bands(main);
        return ChangedPixels(empty.first, shown.first) > 200 && ChangedPixels(empty.second, shown.second) > 200;
    }, 60000));
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    EXPECT_TRUE(SaveWindowToPng(main, std::string(path) + "duntrack-run-account.png"));
    EXPECT_TRUE(FieldsShow(main, {"ACME", "1", "ACME-GEN"}));
}

TEST_F(ProgramRun, MinimizingTheAccountFormEndsTheProgram)
{
    HWND main = Start("");
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> accountForms = ChildWindows(main, "TClientCaseLookF1");
    ASSERT_EQ(accountForms.size(), 1u);
    PostMessageA(accountForms[0], WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(Ended());
}

struct TBoxSearch {
    DWORD Process;
    HWND Main = nullptr;
    HWND Found = nullptr;
};

BOOL CALLBACK NoteBox(HWND window, LPARAM data)
{
    auto* s = reinterpret_cast<TBoxSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == s->Process && IsWindowVisible(window) && window != s->Main) {
        s->Found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible box of the program (a top-level window besides its main window), or none.
HWND ProgramBox(DWORD process)
{
    TBoxSearch search{process, FindWindowA(TrackingMainWindowClass, nullptr)};
    EnumWindows(NoteBox, LPARAM(&search));
    return search.Found;
}

// The text of a box: its caption and its children's texts, each followed by "|".
std::string BoxText(HWND box)
{
    std::string text = WindowTextOf(box) + "|";
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        text += WindowTextOf(child) + "|";
    return text;
}

// The refusal of a host's case message, for a case the client does not have or a client the client file does not
// hold, closes for good with one Enter: the key does not reach a field to leave it again.
TEST_F(ProgramRun, OneEnterClosesTheRefusalOfAHostsCase)
{
    HWND main = Start("x ACME \"Acme Tooling Co.\"");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return FieldsShow(main, {"ACME"}); }, 60000));
    const struct {
        const char* Client;
        const char* Suffix;
    } cases[] = {{"ACME", "99"}, {"NOSUCH", "1"}};
    for (const auto& hostCase : cases) {
        SCOPED_TRACE(hostCase.Client);
        // The program shows the box while it handles the message: the send ends by its time-out.
        SendHostMessage(JustCalledFromCaseName, CaseAtomText(hostCase.Client, "Acme Tooling Co.", hostCase.Suffix),
                        2000);
        Integer boxes = 0;
        for (int round = 0; round < 8; ++round) {
            HWND box = nullptr;
            if (!WaitUntil([&] { return (box = ProgramBox(process_.dwProcessId)) != nullptr; },
                           round == 0 ? 10000 : 2000))
                break;
            ++boxes;
            SetForegroundWindow(box);
            Sleep(300);
            keybd_event(VK_RETURN, 0, 0, 0);
            keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
            EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
        }
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(FieldsShow(main, {hostCase.Client}));
    }
}

// The client file cut short while the program runs: a host message for a client it held says that the file is
// damaged, naming it, and not that there is no such client.
TEST_F(ProgramRun, AClientFileCutShortWhileTheProgramRunsIsReportedAsDamaged)
{
    HWND main = Start("x ACME \"Acme Tooling Co.\" 1 ACME-GEN");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return FieldsShow(main, {"ACME", "1"}); }, 60000));
    ASSERT_TRUE(CutFromOutsideWine(folder_ + "\\yclient.qf", 300));
    Sleep(300);  // the record manager looks at the size at least every 100 ms
    SendHostMessage(JustCalledFromClientName, ClientAtomText("DELGADO", "Delgado, Ramon"), 2000);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(process_.dwProcessId)) != nullptr; }, 10000)) << "no word";
    const std::string text = BoxText(box);
    EXPECT_NE(text.find("yclient.qf"), std::string::npos) << text;
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
    EXPECT_EQ(text.find("No such client."), std::string::npos) << text;
}

}  // namespace


// Fault mended: a client file that cannot be opened ended the start with an unhandled exception (exit code 3, no
// word to the user). The record manager's message shows once, and closing it ends the program cleanly.
TEST_F(ProgramRun, AClientFileThatCannotBeOpenedIsReportedAndTheProgramEnds)
{
    fs::resize_file(folder_ + "\\yclient.qf", 0);
    const std::string exe = ExtractFilePath(ParamStr(0)) + "duntrack.exe";
    DWORD error = 0;
    ASSERT_TRUE(StartProcess(exe, "\"" + exe + "\" x ACME \"Acme Tooling Co.\" 1 ACME-GEN", process_, error)) << error;
    std::vector<HWND> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = ShownMessageBoxes()).empty(); }, 30000)) << "no message";
    std::string message;
    for (HWND child = GetWindow(boxes[0], GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        message += WindowTextOf(child) + "|";
    EXPECT_NE(message.find("yclient.qf"), std::string::npos) << message;
    HWND ok = FindWindowExA(boxes[0], nullptr, "Button", "OK");
    ASSERT_TRUE(ok) << message;
    MouseClickWindow(ok);
    ASSERT_TRUE(Ended()) << "the program ends after the one message; shown now: " << ShownMessageBoxes().size();
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}
