// dunlist.exe itself: started with a command line on fixture files, it shows that account; a second copy started
// while it runs brings the first copy's minimized window back and ends; its button column stays painted on the
// screen after a message box and after Select Case, and its note lines show their text after Next and Prior. A
// person's paths through it with real keys and clicks: File, Print with the printer set-up, the preview's pages and
// its Print; Exit with changed lines; Delete; a save that meets a note the host holds locked or one the host deleted.
// The program reads the alias from the machine registry of the Wine prefix (the one ./run demo uses too): the values
// written are put back after.
#include <set>
#include <memory>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "dunlist/tests/NoteViewerFixture.h"
#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SavedMachineValues.h"
#include "hostdata/tests/SecondProcess.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/ProcessStart.h"
#include "rtl/WinApi.h"

namespace {

namespace fs = std::filesystem;

const char* const AliasKey = "\\Software\\Borea\\Btrieve\\Aliases\\VAVUZ";

// The alias values of the machine while it lives, put back (or removed again) when it ends.
class TAliasForTest {
public:
    explicit TAliasForTest(const std::string& dataDirectory)
    {
        TSavedMachineValues::Write(AliasKey, "PhysicalName", dataDirectory);
        TSavedMachineValues::Write(AliasKey, "Description", "dunlist test data");
    }

private:
    TSavedMachineValues saved_{{{AliasKey, "PhysicalName"}, {AliasKey, "Description"}}};
};

std::unique_ptr<TStartedProcess> StartDunlist(const std::string& arguments)
{
    TProcessStart start;
    const std::string program = ExtractFileDir(ParamStr(0)) + "\\dunlist.exe";
    start.ApplicationName = program;
    start.CommandLine = "\"" + program + "\" " + arguments;
    return ProcessService()->CreateProcess(start);
}

HWND WaitForMainWindow(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (HWND window = FindWindowA("TDelinqF", "Delinquent Accounts")) return window;
        Sleep(100);
    }
    return nullptr;
}

// WM_GETTEXT itself: GetWindowText gives only captions of another process's windows.
BOOL CALLBACK CollectText(HWND window, LPARAM texts)
{
    char text[256] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &ignored);
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
    return TRUE;
}

// The texts of every window inside the main window (fields, labels of windows, note lines).
std::vector<std::string> ChildTexts(HWND window)
{
    std::vector<std::string> texts;
    EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The test's own child, when it does not end by itself (found by its id: its window may be gone).
void EndProcess(DWORD id)
{
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}


struct TBoxSearch {
    HWND Main;
    HWND Found = nullptr;
};

BOOL CALLBACK NoteBoxOfProgram(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TBoxSearch*>(data);
    if (window != search->Main && window != GetWindow(search->Main, GW_OWNER) && IsWindowVisible(window) &&
        ProcessOf(window) == ProcessOf(search->Main))
        search->Found = window;
    return !search->Found;
}

// The box the program shows over its main window, when one shows.
HWND ProgramBox(HWND main)
{
    TBoxSearch search{main};
    EnumWindows(NoteBoxOfProgram, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

struct TChildSearch {
    std::string ClassName;
    std::string Text;
    HWND Found = nullptr;
};

BOOL CALLBACK ChildOfClassAndText(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TChildSearch*>(data);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    std::vector<std::string> text;
    CollectText(window, reinterpret_cast<LPARAM>(&text));
    if (lstrcmpiA(name, search->ClassName.c_str()) == 0 && text[0] == search->Text) search->Found = window;
    return !search->Found;
}

// The window of the class and text inside the window.
HWND ChildWithText(HWND window, const std::string& className, const std::string& text)
{
    TChildSearch search{className, text};
    EnumChildWindows(window, ChildOfClassAndText, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The button inside the window with the caption.
HWND ButtonOf(HWND window, const std::string& caption)
{
    return ChildWithText(window, "Button", caption);
}

// The note line (an edit inside the note box) showing the text.
HWND NoteLineOf(HWND main, const std::string& text)
{
    return ChildWithText(main, "Edit", text);
}

// Where the line's text stands on the screen: from its first character to a letter's width past the start of its
// last, down to the bottom of the line's client area.
RECT TextExtentOnScreen(HWND line, const std::string& text)
{
    DWORD_PTR first = 0, last = 0;
    SendMessageTimeoutA(line, EM_POSFROMCHAR, 0, 0, SMTO_ABORTIFHUNG, 2000, &first);
    SendMessageTimeoutA(line, EM_POSFROMCHAR, text.size() - 1, 0, SMTO_ABORTIFHUNG, 2000, &last);
    RECT client{};
    GetClientRect(line, &client);
    POINT topLeft{short(LOWORD(first)), short(HIWORD(first))};
    POINT bottomRight{short(LOWORD(last)) + 5, client.bottom};
    ClientToScreen(line, &topLeft);
    ClientToScreen(line, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

bool IsDark(TColor colour)
{
    const auto rgb = ColorToRGB(colour);
    return GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) < 384;
}

void PressAlt(char letter)
{
    keybd_event(VK_MENU, 0, 0, 0);
    PressKey(BYTE(letter));
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
}

// Alt with the menu's letter, then the item's letter, as a person opens a menu of the menu bar.
void ChooseMenuItem(char menu, char item)
{
    PressAlt(menu);
    Sleep(300);
    PressKey(BYTE(item));
}

// A file of the temporary folder, for the screenshots a person looks at.
std::string ScratchFile(const std::string& name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp + name;
}

TWindowTest PrintSetUp()
{
    return [](HWND window) { return OfClass(window, "#32770") && WindowTextOf(window) == "Print"; };
}

// dunlist.exe on a fresh data directory of the default fixture rows, named by the machine's alias while the test
// runs; a copy still running at the end is closed (or ended).
class DunlistProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = (fs::temp_directory_path() / ("dunlist_program_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        {
            THostDataDir dir(folder_);
            MakeNoteViewerFiles(dir, DefaultClients(), DefaultCases(), DefaultNotes(), "C");
        }
        alias_ = std::make_unique<TAliasForTest>(folder_);
    }

    void TearDown() override
    {
        if (main_) {
            if (HWND box = ProgramBox(main_)) PostMessageA(box, WM_CLOSE, 0, 0);
            Close();
        }
        alias_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Starts the program with the arguments; its main window, nullptr when none appeared.
    HWND Start(const std::string& arguments)
    {
        program_ = StartDunlist(arguments);
        if (program_) main_ = WaitForMainWindow(60000);
        if (main_) id_ = ProcessOf(main_);
        return main_;
    }

    // What the screen shows of each window once the program answers messages again (it is done with what a click
    // started) and two looks a moment apart agree.
    std::vector<std::vector<TColor>> ShownOnScreen(const std::vector<HWND>& windows)
    {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        const auto look = [&] {
            const TWindowImage screen(GetDesktopWindow());
            std::vector<std::vector<TColor>> regions;
            for (HWND window : windows) {
                RECT rect{};
                GetWindowRect(window, &rect);
                regions.push_back(screen.Region(rect));
            }
            return regions;
        };
        auto shown = look();
        for (int i = 0; i < 20; ++i) {
            Sleep(250);
            auto again = look();
            if (again == shown) break;
            shown = std::move(again);
        }
        return shown;
    }

    // Closes the main window; whether the program ended (it is ended otherwise).
    bool Close()
    {
        PostMessageA(main_, WM_CLOSE, 0, 0);
        main_ = nullptr;
        const bool ended = program_->WaitFor(15000);
        if (!ended) EndProcess(id_);
        return ended;
    }

    std::string folder_;
    std::unique_ptr<TAliasForTest> alias_;
    std::unique_ptr<TStartedProcess> program_;
    HWND main_ = nullptr;
    DWORD id_ = 0;
};

}  // namespace

TEST_F(DunlistProgram, ShowsTheCommandLinesAccountAndASecondCopyBringsItBack)
{
    const HWND main = Start("ACME \"Acme, Ann\" 1");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    std::vector<std::string> texts;
    for (int i = 0; i < 300 && !Contains(texts, "case one second"); ++i) {
        Sleep(100);
        texts = ChildTexts(main);
    }
    EXPECT_TRUE(Contains(texts, "case one first"));
    EXPECT_TRUE(Contains(texts, "case one second"));
    EXPECT_FALSE(Contains(texts, "acme client note")) << "the command line's case, not the client level";
    EXPECT_TRUE(Contains(texts, "Acme, Ann"));
    SaveWindowToPng(main, "dunlist_program.png");

    const HWND owner = GetWindow(main, GW_OWNER);
    ASSERT_TRUE(owner) << "the main window is owned by the application window";
    ShowWindow(owner, SW_MINIMIZE);
    Sleep(500);
    ASSERT_TRUE(IsIconic(owner));
    auto second = StartDunlist("");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->WaitFor(15000)) << "the second copy ends within the wait";
    EXPECT_EQ(second->ExitCode(), 0u);
    EXPECT_FALSE(IsIconic(owner)) << "the first copy's window is restored";
    EXPECT_EQ(FindWindowA("TDelinqF", "Delinquent Accounts"), main) << "the first copy keeps running";

    EXPECT_TRUE(Close()) << "closing the main window ends the program";
}

// Fault mended: after a message box, and after Select Case, the MDI area painted over the button column beside it, so
// that only the last-clicked button showed. The screen shows each button as it was before the box, and as the button
// paints itself.
TEST_F(DunlistProgram, TheButtonColumnStaysPaintedAfterABoxAndAfterSelectCase)
{
    const HWND main = Start("ACME \"Acme, Ann\" 1");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    // The buttons are looked for once the account shows: the main window appears before its children are made.
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "case one second"); }, 30000));
    std::vector<HWND> column;
    for (const char* caption : {"&Save", "&Next", "&Prior", "De&lete", "&Help", "E&xit"}) {
        column.push_back(ButtonOf(main, caption));
        ASSERT_TRUE(column.back()) << caption;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);

    // Next with the mouse until the notes end and the box says so; the box is closed with a click on its button.
    std::vector<std::vector<TColor>> before;
    HWND box = nullptr;
    for (int step = 0; step < 10 && !box; ++step) {
        before = ShownOnScreen(column);
        MouseClickWindow(column[1]);
        WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 3000);
    }
    ASSERT_TRUE(box) << "no box at the end of the notes";
    std::vector<std::string> caption;
    CollectText(box, reinterpret_cast<LPARAM>(&caption));
    EXPECT_EQ(caption[0], "Information");
    EXPECT_EQ(GetWindow(box, GW_OWNER), main) << "the box stands over the main window, which owns it";
    // The box stands over the column, as where a person drags it, before it is closed.
    RECT columnRect{};
    GetWindowRect(GetParent(column[0]), &columnRect);
    SetWindowPos(box, nullptr, columnRect.left - 40, columnRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShownOnScreen(column);
    MouseClickWindow(ButtonOf(box, "OK"));
    ASSERT_TRUE(WaitUntil([&] { return !ProgramBox(main); }, 10000)) << "the box did not close";
    const auto after = ShownOnScreen(column);
    SaveWindowToPng(GetDesktopWindow(), std::string(temp) + "dunlist_column_after_box.png");
    for (size_t i = 0; i < column.size(); ++i) {
        EXPECT_GT(std::set<TColor>(before[i].begin(), before[i].end()).size(), 2u) << "button " << i;
        EXPECT_TRUE(after[i] == before[i]) << "button " << i;
    }

    // Select Case disables the step buttons: each shows what it paints itself, the MDI area left as it is.
    const HWND selectCase = ButtonOf(main, "Select &Case");
    ASSERT_TRUE(selectCase);
    MouseClickWindow(selectCase);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(column[1]); }, 10000));
    const auto shown = ShownOnScreen(column);
    SaveWindowToPng(GetDesktopWindow(), std::string(temp) + "dunlist_column_select_case.png");
    RedrawWindow(GetParent(column[0]), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Sleep(500);
    const auto painted = ShownOnScreen(column);
    for (size_t i = 0; i < column.size(); ++i) {
        EXPECT_GT(std::set<TColor>(painted[i].begin(), painted[i].end()).size(), 2u) << "button " << i;
        EXPECT_TRUE(shown[i] == painted[i]) << "button " << i;
    }
}

// Fault mended: after Next or Prior the note box stood scrolled down (disabling the lines passed the focus through
// each of them, or the user had paged down), so the account's notes lay above its view and the lines looked empty.
// Each line with a note shows its text inside the box: dark pixels from the text's first character to its last.
TEST_F(DunlistProgram, TheNoteLinesShowTheirTextOnScreenAfterEachStep)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    struct TStep {
        const char* Button;
        std::vector<std::string> Notes;
        bool ScrolledDown = false;
    };
    const std::vector<TStep> steps = {{nullptr, {"acme client note"}},
                                      {"&Next", {"case one first", "case one second"}},
                                      {"&Next", {"bolt seven"}},
                                      {"&Prior", {"case one first", "case one second"}, true}};
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    for (size_t step = 0; step < steps.size(); ++step) {
        const auto& notes = steps[step].Notes;
        if (steps[step].ScrolledDown) {
            // A click into the first line, then the box scrolled to its end with clicks below the scroll bar's
            // thumb, as a person pages down.
            const HWND firstLine = NoteLineOf(main, steps[step - 1].Notes[0]);
            MouseClickWindow(firstLine);
            const RECT box = ScreenClientRect(GetParent(firstLine));
            for (int page = 0; page < 4; ++page) {
                MouseClickScreen(Point(box.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                                       box.bottom - GetSystemMetrics(SM_CYVSCROLL) - 2));
                Sleep(200);
            }
        }
        if (steps[step].Button) MouseClickWindow(ButtonOf(main, steps[step].Button));
        ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), notes.back()); }, 30000)) << "step " << step;
        for (const std::string& note : notes) {
            const HWND line = NoteLineOf(main, note);
            ASSERT_TRUE(line) << note;
            ShownOnScreen({GetParent(line)});
            const RECT text = TextExtentOnScreen(line, note);
            const RECT box = ScreenClientRect(GetParent(line));
            RECT shown{};
            IntersectRect(&shown, &text, &box);
            EXPECT_TRUE(EqualRect(&shown, &text)) << note << " lies outside the note box's view at step " << step;
            const TWindowImage screen(GetDesktopWindow());
            Integer firstDark = -1, lastDark = -1;
            for (Integer x = text.left; x < text.right; ++x)
                for (Integer y = text.top; y < text.bottom; ++y)
                    if (IsDark(screen.ScreenPixel(x, y))) {
                        if (firstDark < 0) firstDark = x;
                        lastDark = x;
                    }
            EXPECT_GE(firstDark, 0) << note << ": no text pixels at step " << step;
            EXPECT_GE(lastDark - firstDark, text.right - text.left - 8) << note << " at step " << step;
        }
        SaveWindowToPng(GetDesktopWindow(), std::string(temp) + "dunlist_notes_step" + std::to_string(step) + ".png");
    }
}

// Fault mended: when a second copy brought the first forward, the focus stayed on the first copy's hidden
// application window and typed keys were lost until a click. The keys typed after it reach the note line.
TEST_F(DunlistProgram, KeysTypedAfterASecondCopyBroughtItForwardReachTheForm)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    auto second = StartDunlist("");
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->WaitFor(15000)) << "the second copy ends within the wait";
    Sleep(500);
    for (const Word key : {'Q', 'R', 'T'}) {
        keybd_event(BYTE(key), 0, 0, 0);
        keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "qrt"); }, 5000))
        << "the typed letters are in the first empty note line";
}

// Fault mended: a client file that cannot be opened ended the start with an unhandled exception (exit code 3, no
// word to the user), and one of another layout (the note file copied over it) was read as clients, its notes shown
// as names. The message names the file and shows once, and closing it ends the program cleanly.
TEST_F(DunlistProgram, AClientFileThatCannotBeOpenedIsReportedAndTheProgramEnds)
{
    const std::string clients = folder_ + "\\yclient.qf";
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "the note file in its place" : "an empty file");
        if (foreign)
            ASSERT_TRUE(CopyFileA((folder_ + "\\note.qf").c_str(), clients.c_str(), FALSE));
        else
            std::ofstream(clients, std::ios::trunc);
        program_ = StartDunlist("");
        ASSERT_TRUE(program_);
        std::vector<HWND> boxes;
        ASSERT_TRUE(WaitUntil([&] { return !(boxes = ShownMessageBoxes()).empty(); }, 30000)) << "no message";
        HWND box = boxes[0];
        std::string message;
        for (const std::string& text : ChildTexts(box)) message += text + "|";
        EXPECT_NE(message.find("yclient.qf"), std::string::npos) << message;
        MouseClickWindow(ButtonOf(box, "OK"));
        ASSERT_TRUE(program_->WaitFor(15000))
            << "the program ends after the one message; shown now: " << ShownMessageBoxes().size();
        EXPECT_EQ(program_->ExitCode(), 0u);
    }
}

// A client the client file does not hold, named on the command line: the program says so and shows no account; a line
// typed into the first note line and saved with Alt+S (which runs Save even while its button is off) files nothing.
TEST_F(DunlistProgram, AClientNotOnFileIsRefusedAndNothingIsFiledUnderIt)
{
    const std::vector<std::string> before = NoteFileTexts(folder_);
    const HWND main = Start("NOSUCH Nobody 1");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 30000)) << "no word of the client";
    // "No such client." is an information box; a client file that cannot answer would be told in an error box.
    EXPECT_EQ(WindowTextOf(box), "Information");
    MouseClickWindow(ButtonOf(box, "OK"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
    EXPECT_FALSE(IsWindowEnabled(ButtonOf(main, "&Save"))) << "no account to save notes of";

    const HWND notes = ChildWhere(main, [](HWND window) { return OfClass(window, "DunTScrollBox"); });
    ASSERT_TRUE(notes);
    MouseClickWindow(ChildWhere(notes, [](HWND window) {
        RECT line{}, box{};
        GetWindowRect(window, &line);
        GetWindowRect(GetParent(window), &box);
        return OfClass(window, "Edit") && line.top <= box.top + 4;
    }));
    TypeKeys("filed nowhere");
    PressAlt('S');
    Sleep(2000);
    EXPECT_EQ(NoteFileTexts(folder_), before);
}

// --- A person's paths with real keys and clicks

// File, Print: the printer set-up, then the preview of the report's three pages, stepped with PgDn and the Last and
// First buttons and printed with its Print button on the prefix's file printer; pages 2 to 2 chosen in the set-up, the
// Print prints that one; the set-up cancelled, the preview follows all the same and its Close button ends it. The
// program goes on with its account as it was.
TEST_F(DunlistProgram, PrintFromTheFileMenuShowsTheSetUpThenThePreviewWhosePagesPrint)
{
    {
        THostDataDir dir(folder_);
        for (Integer i = 0; i < 30; ++i) {
            THostRecord note = dir.NewRecord("note.qf");
            note.Set("ClientCode", "ACME").Set("CaseSuffix", "2").Set("NoteNumber", NoteNumbers.substr(i, 1));
            dir.Insert("note.qf", note.Set("Note", "case two line " + std::to_string(i)));
        }
    }
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    std::remove(PrinterOutputFile().c_str());

    ChooseMenuItem('F', 'R');
    HWND setUp = WindowShownBy(main, PrintSetUp());
    ASSERT_TRUE(setUp) << "no printer set-up";
    ASSERT_TRUE(WaitUntil([&] { return ChildWhere(setUp, ClassAndText("Button", "OK")) != nullptr; }, 10000));
    ShownOnScreen({setUp});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_print_setup.png"));
    MouseClickWindow(ChildWhere(setUp, ClassAndText("Button", "OK")));
    HWND preview = WindowShownBy(main, CaptionStartsWith("Print Preview"));
    ASSERT_TRUE(preview) << "no preview after the set-up";
    const HWND page = ChildWhere(preview, [](HWND window) { return OfClass(window, "DunTReportPageView"); });
    ASSERT_TRUE(page);
    const auto button = [&](const char* caption) { return ChildWhere(preview, ClassAndText("Button", caption)); };
    for (const char* caption : {"First", "Prior", "Next", "Last", "Print", "Close"}) ASSERT_TRUE(button(caption)) << caption;
    EXPECT_TRUE(IsWindowEnabled(button("Next")));
    EXPECT_FALSE(IsWindowEnabled(button("Prior"))) << "the first page shows first";
    const auto first = ShownOnScreen({page});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_preview_page1.png"));
    EXPECT_GT(std::set<TColor>(first[0].begin(), first[0].end()).size(), 1u) << "the page shows its text";

    PressKey(VK_NEXT);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(button("Prior")); }, 10000)) << "PgDn shows the next page";
    const auto second = ShownOnScreen({page});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_preview_page2.png"));
    EXPECT_FALSE(second == first) << "the second page shows other lines";
    MouseClickWindow(button("Last"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(button("Next")); }, 10000)) << "Last shows the last page";
    const auto last = ShownOnScreen({page});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_preview_page3.png"));
    EXPECT_FALSE(last == second) << "the last page shows other lines";
    MouseClickWindow(button("First"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(button("Prior")); }, 10000));
    EXPECT_TRUE(ShownOnScreen({page}) == first) << "First shows the first page again";

    MouseClickWindow(button("Print"));
    EXPECT_TRUE(WaitUntil([] { return PrintedPages() >= 0; }, 30000)) << "the printer's job did not end";
    EXPECT_EQ(PrintedPages(), 3);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(preview); }, 10000)) << "Esc closes the preview";

    // Pages 2 to 2 in the set-up: the preview's Print prints that page alone.
    std::remove(PrinterOutputFile().c_str());
    ChooseMenuItem('F', 'R');
    setUp = WindowShownBy(main, PrintSetUp());
    ASSERT_TRUE(setUp) << "no printer set-up the second time";
    ASSERT_TRUE(WaitUntil([&] { return ChildWhere(setUp, ClassAndText("Edit", "9999")) != nullptr; }, 10000));
    MouseClickWindow(ChildWhere(setUp, [](HWND window) {
        return OfClass(window, "Button") && WindowTextOf(window).find("ges") != std::string::npos;
    }));
    for (const auto& [shown, typed] : {std::pair{"1", "2"}, {"9999", "2"}}) {
        MouseClickWindow(ChildWhere(setUp, ClassAndText("Edit", shown)));
        PressKey(VK_HOME);
        PressKey(VK_END, true);
        TypeKeys(typed);
    }
    ShownOnScreen({setUp});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_print_setup_pages.png"));
    MouseClickWindow(ChildWhere(setUp, ClassAndText("Button", "OK")));
    preview = WindowShownBy(main, CaptionStartsWith("Print Preview"));
    ASSERT_TRUE(preview) << "no preview after the second set-up";
    MouseClickWindow(ChildWhere(preview, ClassAndText("Button", "Print")));
    EXPECT_TRUE(WaitUntil([] { return PrintedPages() >= 0; }, 30000)) << "the printer's job did not end";
    EXPECT_EQ(PrintedPages(), 1) << "the set-up's page range";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(preview); }, 10000));

    ChooseMenuItem('F', 'R');
    setUp = WindowShownBy(main, PrintSetUp());
    ASSERT_TRUE(setUp) << "no printer set-up the third time";
    MouseClickWindow(ChildWhere(setUp, ClassAndText("Button", "Cancel")));
    preview = WindowShownBy(main, CaptionStartsWith("Print Preview"));
    ASSERT_TRUE(preview) << "the preview follows a cancelled set-up";
    MouseClickWindow(ChildWhere(preview, ClassAndText("Button", "Close")));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(preview); }, 10000)) << "Close ends the preview";

    EXPECT_TRUE(Contains(ChildTexts(main), "acme client note")) << "the account stays shown";
    EXPECT_FALSE(ProgramBox(main)) << "no box after the report";
    TypeKeys("after the report");
    EXPECT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "after the report"); }, 5000))
        << "keys typed after the preview reach the note line";
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 10000)) << "the typed line is offered";
    MouseClickWindow(ButtonOf(box, "Cancel"));
    EXPECT_TRUE(program_->WaitFor(15000)) << "the program ends";
    main_ = nullptr;
}

// Enter and Esc in a note line leave the program as it is. Exit with a changed line asks; OK saves the line and the
// program ends; Cancel ends it without saving. Once with a click on Exit, once with Alt+X, and once closed by the
// system's Alt+F4, which asks as Exit does.
TEST_F(DunlistProgram, ExitAsksToSaveChangedLinesAndEndsTheProgramEitherWay)
{
    enum class Way { ExitClicked, AltX, AltF4 };
    const struct {
        Way How;
        const char* Answer;
        std::string Typed;
        std::vector<std::string> ClientNotes;
    } cases[] = {{Way::ExitClicked, "OK", "called twice", {"acme client note", "called twice"}},
                 {Way::AltX, "Cancel", "left a message", {"acme client note", "called twice"}},
                 {Way::AltF4, "OK", "closed by the system", {"acme client note", "called twice", "closed by the system"}}};
    for (const auto& exit : cases) {
        SCOPED_TRACE(exit.Typed);
        const HWND main = Start("");
        ASSERT_TRUE(main) << "dunlist's main window did not appear";
        ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
        TypeKeys(exit.Typed);
        ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), exit.Typed); }, 10000));
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
        Sleep(1000);
        EXPECT_FALSE(ProgramBox(main)) << "Enter and Esc in a note line ask nothing";
        EXPECT_TRUE(Contains(ChildTexts(main), exit.Typed));
        EXPECT_FALSE(program_->WaitFor(0)) << "Enter and Esc in a note line end nothing";

        if (exit.How == Way::ExitClicked)
            MouseClickWindow(ButtonOf(main, "E&xit"));
        else
            PressAlt(exit.How == Way::AltX ? 'X' : char(VK_F4));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 10000)) << "no save question";
        EXPECT_EQ(WindowTextOf(box), "Confirm");
        ShownOnScreen({box});
        SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_exit_question.png"));
        MouseClickWindow(ButtonOf(box, exit.Answer));
        EXPECT_TRUE(program_->WaitFor(15000)) << "the program ends";
        main_ = nullptr;
        std::vector<std::string> clientNotes;
        for (const std::string& record : NoteFileTexts(folder_))
            if (record.starts_with("ACME||")) clientNotes.push_back(record.substr(record.rfind('|') + 1));
        EXPECT_EQ(clientNotes, exit.ClientNotes);
    }
}

// Delete asks; Cancel keeps the notes, OK deletes the shown account's notes and the next account shows.
TEST_F(DunlistProgram, DeleteAsksAndDeletesTheShownAccountsNotesOnOK)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    const std::vector<std::string> before = NoteFileTexts(folder_);
    for (const char* answer : {"Cancel", "OK"}) {
        MouseClickWindow(ButtonOf(main, "De&lete"));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 10000)) << "no question";
        EXPECT_EQ(WindowTextOf(box), "Confirm");
        MouseClickWindow(ButtonOf(box, answer));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(NoteFileTexts(folder_), before) << "Cancel deletes nothing";
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "case one second"); }, 10000))
        << "the next account shows";
    EXPECT_FALSE(Contains(ChildTexts(main), "acme client note"));
    EXPECT_EQ(NoteFileTexts(folder_),
              (std::vector<std::string>{"ACME|1|0|case one first", "ACME|1|1|case one second", "BOLT|7|0|bolt seven"}));
    TypeKeys("next step");
    EXPECT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "next step"); }, 5000))
        << "keys typed after the delete reach the note line";
}

// Fault mended: a key typed before the delete question showed answered it: Alt+L, or a click on Delete, with Enter or
// a space right behind it deleted the account's notes unasked. Each way, the keys go out at once with no pause; the
// question stays until it is answered, and Cancel leaves the notes.
TEST_F(DunlistProgram, KeysTypedBeforeTheDeleteQuestionShowsDoNotAnswerIt)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    const std::vector<std::string> before = NoteFileTexts(folder_);
    const auto key = [](BYTE code, bool down) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        return input;
    };
    const auto click = [](HWND window, bool down) {
        RECT rect{};
        GetWindowRect(window, &rect);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG((Int64(rect.left + rect.right) / 2 * 65536) / GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = LONG((Int64(rect.top + rect.bottom) / 2 * 65536) / GetSystemMetrics(SM_CYSCREEN));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
        return input;
    };
    const HWND deleteButton = ButtonOf(main, "De&lete");
    const struct {
        const char* Way;
        std::vector<INPUT> Input;
    } ways[] = {
        {"Alt+L, Enter", {key(VK_MENU, true), key('L', true), key('L', false), key(VK_MENU, false),
                          key(VK_RETURN, true), key(VK_RETURN, false)}},
        {"Alt+L with Alt up first, a space", {key(VK_MENU, true), key('L', true), key(VK_MENU, false),
                                              key('L', false), key(VK_SPACE, true), key(VK_SPACE, false)}},
        {"a click on Delete, Enter", {click(deleteButton, true), click(deleteButton, false), key(VK_RETURN, true),
                                      key(VK_RETURN, false)}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        std::vector<INPUT> input = way.Input;
        SendInput(UINT(input.size()), input.data(), sizeof(INPUT));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 10000)) << "no question";
        Sleep(500);
        EXPECT_TRUE(IsWindowVisible(box)) << "the question stays";
        EXPECT_EQ(NoteFileTexts(folder_), before);
        MouseClickWindow(ButtonOf(box, "Cancel"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
        EXPECT_EQ(NoteFileTexts(folder_), before);
        EXPECT_TRUE(Contains(ChildTexts(main), "acme client note"));
    }
}

// The host holds the shown account's note locked while the user saves: after the silent retries the lock question
// shows and the file is as it was; the host lets go, Retry saves.
TEST_F(DunlistProgram, ASaveMeetingANoteTheHostHoldsAsksAndRetrySavesOnceItIsFree)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    const std::vector<std::string> before = NoteFileTexts(folder_);
    auto host = LockNoteElsewhere(folder_, "ACME", "", "0");
    ASSERT_TRUE(host && host->Held());
    TypeKeys("promised friday");
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "promised friday"); }, 10000));
    MouseClickWindow(ButtonOf(main, "&Save"));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 20000)) << "no lock question";
    EXPECT_EQ(WindowTextOf(box), "Information");
    ASSERT_TRUE(ButtonOf(box, "Cancel"));
    ShownOnScreen({box});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_lock_question.png"));
    EXPECT_EQ(NoteFileTexts(folder_), before) << "nothing saved while the note is held";
    ASSERT_TRUE(host->Release());
    MouseClickWindow(ButtonOf(box, "&Retry"));
    EXPECT_TRUE(WaitUntil([&] { return NoteFileTexts(folder_).size() == 5; }, 20000)) << "Retry did not save";
    EXPECT_EQ(NoteFileTexts(folder_)[1], "ACME||1|promised friday");
    EXPECT_FALSE(ProgramBox(main)) << "no further box";
}

// The host deletes the shown account's note; the user, still on the note as shown, lengthens its line and saves: the
// host's deletion stays and the changed line is filed as a note of its own; a box says that the notes had changed
// and the lines show the file's notes.
TEST_F(DunlistProgram, ASaveAfterTheHostDeletedTheShownNoteFilesTheChangedLineAndSaysSo)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return NoteLineOf(main, "acme client note") != nullptr; }, 30000));
    ASSERT_TRUE(DeleteNoteElsewhere(folder_, "ACME", "", "0"));
    MouseClickWindow(NoteLineOf(main, "acme client note"));
    PressKey(VK_END);
    TypeKeys(" again");
    ASSERT_TRUE(WaitUntil([&] { return NoteLineOf(main, "acme client note again") != nullptr; }, 10000));
    MouseClickWindow(ButtonOf(main, "&Save"));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = ProgramBox(main)) != nullptr; }, 20000)) << "no word of the change";
    EXPECT_EQ(WindowTextOf(box), "Information");
    ShownOnScreen({box});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_host_deleted_the_note.png"));
    MouseClickWindow(ButtonOf(box, "OK"));
    EXPECT_TRUE(WaitUntil([&] { return !ProgramBox(main); }, 10000));
    const std::vector<std::string> notes = NoteFileTexts(folder_);
    ASSERT_EQ(notes.size(), 4u) << "the other accounts' notes stay";
    EXPECT_EQ(notes[0], "ACME||0|acme client note again");
    EXPECT_TRUE(NoteLineOf(main, "acme client note again"));
}

// Edit, Select Case with the keys: the lookup fields take a client code and a case suffix typed, Enter shows that
// account; a note typed then and saved with Alt+S goes to it. Then the Select Case button and a suffix the client has
// no case of.
TEST_F(DunlistProgram, SelectCaseFromTheEditMenuShowsTheTypedAccountAndItsNoteIsSavedThere)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    ChooseMenuItem('E', 'C');
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(ButtonOf(main, "&Next")); }, 10000))
        << "Select Case rests the step buttons";
    EXPECT_FALSE(Contains(ChildTexts(main), "acme client note")) << "the lines are cleared";
    TypeKeys("BOLT");
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "Bolt, Bob"); }, 10000)) << "the client's name";
    TypeKeys("7");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "bolt seven"); }, 10000)) << "BOLT/7 shows";
    ShownOnScreen({main});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_select_case.png"));
    EXPECT_TRUE(Contains(ChildTexts(main), "ALT-BOLT-7"));
    TypeKeys("called back");
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "called back"); }, 10000));
    PressAlt('S');
    EXPECT_TRUE(WaitUntil([&] { return NoteFileTexts(folder_).size() == 5; }, 10000)) << "nothing saved";
    EXPECT_EQ(NoteFileTexts(folder_).back(), "BOLT|7|1|called back");

    // Fault mended: a suffix that names none of the client's cases, typed into the open list and taken with Enter,
    // showed that account (no case, empty notes, the note lines open to a note for it) and then failed to give the
    // refused field the focus back. The field refuses it once and no account shows; the right suffix then does.
    MouseClickWindow(ButtonOf(main, "Select &Case"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(ButtonOf(main, "&Next")); }, 10000));
    PressKey(VK_TAB);
    Sleep(500);
    TypeKeys("1");
    PressKey(VK_RETURN);
    // The box, not the case list that drops down as the field is entered.
    const auto informationBox = [](HWND window) { return WindowTextOf(window) == "Information"; };
    const HWND box = WindowShownBy(main, informationBox, 10000);
    ASSERT_TRUE(box) << "no refusal";
    ShownOnScreen({box});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_no_such_case.png"));
    MouseClickWindow(ButtonOf(box, "OK"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
    EXPECT_FALSE(WindowShownBy(main, informationBox, 1000)) << "one refusal for one Enter";
    EXPECT_FALSE(IsWindowEnabled(ButtonOf(main, "&Save"))) << "no account shows for the refused suffix";
    TypeKeys("7");
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "called back"); }, 10000)) << "BOLT/7 shows";
    EXPECT_FALSE(WindowShownBy(main, informationBox, 1000));
    EXPECT_EQ(NoteFileTexts(folder_).size(), 5u);
}

// Note lines edited in place with the keys: the first emptied (Home, Shift+End, Delete), the second lengthened (End
// and typing); Save files the kept note as number 0 and closes the lines up on the screen.
TEST_F(DunlistProgram, NotesEditedInPlaceAreSavedClosedUp)
{
    const HWND main = Start("ACME \"Acme, Ann\" 1");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "case one second"); }, 30000));
    const HWND first = NoteLineOf(main, "case one first"), second = NoteLineOf(main, "case one second");
    MouseClickWindow(first);
    PressKey(VK_HOME);
    PressKey(VK_END, true);
    PressKey(VK_DELETE);
    MouseClickWindow(second);
    PressKey(VK_END);
    TypeKeys(" again");
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "case one second again"); }, 10000));
    MouseClickWindow(ButtonOf(main, "&Save"));
    EXPECT_TRUE(WaitUntil([&] { return NoteFileTexts(folder_).size() == 3; }, 10000)) << "the save did not end";
    EXPECT_EQ(NoteFileTexts(folder_), (std::vector<std::string>{"ACME||0|acme client note", "ACME|1|0|case one second again",
                                                                "BOLT|7|0|bolt seven"}));
    EXPECT_TRUE(WaitUntil([&] { return WindowTextOf(first) == "case one second again" && WindowTextOf(second).empty(); },
                          10000))
        << "the lines close up";
    ShownOnScreen({main});
    SaveWindowToPng(GetDesktopWindow(), ScratchFile("dunlist_edited_in_place.png"));
}

// A fast typist's bursts, each one batch of input with no pause: Select Case by its keys, the account, the note and
// Alt+S (Alt let go before S); then a line copied after itself with Ctrl+C and Ctrl+V (Ctrl let go first), lengthened
// and saved the same way. Every character reaches its field in order, no modifier stays down, each note is filed once.
TEST_F(DunlistProgram, AnAccountAndItsNoteTypedInOneBurstAreSavedWhole)
{
    const HWND main = Start("");
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return Contains(ChildTexts(main), "acme client note"); }, 30000));
    SetForegroundWindow(main);
    Sleep(300);
    // The modifier let go before the key.
    const auto chord = [](BYTE key, BYTE modifier = VK_MENU) {
        keybd_event(modifier, 0, 0, 0);
        keybd_event(key, 0, 0, 0);
        keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    };
    const auto tap = [](BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    };
    chord('E');
    TypeKeysAtOnce("c");
    TypeKeysAtOnce("BOLT\t7\ncalled back");
    chord('S');
    EXPECT_TRUE(WaitUntil([&] { return NoteFileTexts(folder_).size() == 5; }, 15000))
        << ::testing::PrintToString(NoteFileTexts(folder_));
    EXPECT_EQ(NoteFileTexts(folder_).back(), "BOLT|7|1|called back");
    EXPECT_FALSE(ProgramBox(main)) << WindowTextOf(ProgramBox(main));

    const HWND line = NoteLineOf(main, "bolt seven");
    ASSERT_TRUE(line);
    MouseClickWindow(line);
    Sleep(300);
    // The line copied and pasted after itself by Ctrl+C and Ctrl+V, then lengthened.
    tap(VK_HOME);
    chord(VK_END, VK_SHIFT);
    chord('C', VK_CONTROL);
    tap(VK_END);
    chord('V', VK_CONTROL);
    TypeKeysAtOnce(" Paid $1,250.00 (in full)");
    chord('S');
    const std::string saved = "BOLT|7|0|bolt sevenbolt seven Paid $1,250.00 (in full)";
    EXPECT_TRUE(WaitUntil([&] { return Contains(NoteFileTexts(folder_), saved); }, 15000))
        << ::testing::PrintToString(NoteFileTexts(folder_));
    EXPECT_EQ(NoteFileTexts(folder_).size(), 5u);
    EXPECT_FALSE(ProgramBox(main)) << WindowTextOf(ProgramBox(main));

    // Typed on while Prior steps: the keys reach the first empty line of the account stepped to.
    chord('P');
    TypeKeysAtOnce("left word");
    chord('S');
    EXPECT_TRUE(WaitUntil([&] { return Contains(NoteFileTexts(folder_), "ACME|1|2|left word"); }, 15000))
        << ::testing::PrintToString(NoteFileTexts(folder_));
    EXPECT_EQ(NoteFileTexts(folder_).size(), 6u);
    EXPECT_FALSE(ProgramBox(main)) << WindowTextOf(ProgramBox(main));
}
