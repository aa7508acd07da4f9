// dunlist.exe itself, once: started with a command line on fixture files, it shows that account; a second copy
// started while it runs brings the first copy's minimized window back and ends. The program reads the alias from
// the machine registry of the Wine prefix (the one ./run demo uses too): the values written are put back after.
#include <functional>
#include <memory>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "dunlist/tests/NoteViewerFixture.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/ProcessStart.h"
#include "rtl/Registry.h"
#include "rtl/WinApi.h"

namespace {

namespace fs = std::filesystem;

const char* const AliasKey = "\\Software\\Borea\\Btrieve\\Aliases\\VAVUZ";

// The alias values of the machine while it lives, put back (or removed again) when it ends.
class TAliasForTest {
public:
    explicit TAliasForTest(const std::string& dataDirectory)
    {
        registry_.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry_.OpenKey(AliasKey, true)) throw std::runtime_error("cannot open the alias key");
        for (const char* name : {"PhysicalName", "Description"})
            saved_.emplace_back(name, registry_.ValueExists(name) ? std::optional(registry_.ReadString(name))
                                                                  : std::nullopt);
        registry_.WriteString("PhysicalName", dataDirectory);
        registry_.WriteString("Description", "dunlist test data");
    }
    ~TAliasForTest()
    {
        for (const auto& [name, value] : saved_)
            if (value)
                registry_.WriteString(name, *value);
            else
                registry_.DeleteValue(name);
    }

private:
    TRegistry registry_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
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

DWORD ProcessOf(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id;
}

// The test's own child, when it does not end by itself (found by its id: its window may be gone).
void EndProcess(DWORD id)
{
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

}  // namespace

TEST(DunlistProgram, ShowsTheCommandLinesAccountAndASecondCopyBringsItBack)
{
    const std::string folder =
        (fs::temp_directory_path() / ("dunlist_program_" + std::to_string(GetCurrentProcessId()))).string();
    fs::remove_all(folder);
    {
        THostDataDir dir(folder);
        MakeNoteViewerFiles(dir, DefaultClients(), DefaultCases(), DefaultNotes(), "C");
    }
    TAliasForTest alias(folder);

    auto first = StartDunlist("ACME \"Acme, Ann\" 1");
    ASSERT_TRUE(first);
    const HWND main = WaitForMainWindow(60000);
    ASSERT_TRUE(main) << "dunlist's main window did not appear";
    const DWORD firstId = ProcessOf(main);
    // Whatever fails below, the first copy ends with the test.
    std::unique_ptr<void, std::function<void(void*)>> endFirst(main, [&](void*) {
        PostMessageA(main, WM_CLOSE, 0, 0);
        if (!first->WaitFor(15000)) EndProcess(firstId);
    });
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

    endFirst.release();
    PostMessageA(main, WM_CLOSE, 0, 0);
    const bool ended = first->WaitFor(15000);
    EXPECT_TRUE(ended) << "closing the main window ends the program";
    if (!ended) EndProcess(firstId);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
