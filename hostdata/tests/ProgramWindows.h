// For tests that drive the programs started beside them: those programs' windows as the test's process sees them,
// and real keys for them.
#pragma once

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "rtl/WinApi.h"

// The window's text through WM_GETTEXT itself: GetWindowText gives only captions of another process's windows.
inline std::string WindowTextOf(HWND window)
{
    char text[512] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return text;
}

inline DWORD ProcessOf(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id;
}

// Whether the condition holds within the time, looked at every 100 ms while the other program works.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(100))
        if (condition()) return true;
    return condition();
}

using TWindowTest = std::function<bool(HWND)>;

struct TWindowSearch {
    TWindowTest Wanted;
    HWND Found = nullptr;
};

inline BOOL CALLBACK StopAtWanted(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TWindowSearch*>(data);
    if (search->Wanted(window)) search->Found = window;
    return !search->Found;
}

// The first window below the parent, or the first top-level window, that passes the test.
inline HWND ChildWhere(HWND parent, TWindowTest wanted)
{
    TWindowSearch search{std::move(wanted)};
    EnumChildWindows(parent, StopAtWanted, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

inline HWND TopLevelWhere(TWindowTest wanted)
{
    TWindowSearch search{std::move(wanted)};
    EnumWindows(StopAtWanted, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

inline bool OfClass(HWND window, const char* className)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, className) == 0;
}

inline TWindowTest ClassAndText(const char* className, const std::string& text)
{
    return [=](HWND window) { return OfClass(window, className) && WindowTextOf(window) == text; };
}

inline TWindowTest CaptionStartsWith(const std::string& start)
{
    return [=](HWND window) { return WindowTextOf(window).starts_with(start); };
}

// A shown top-level window of main's program, other than main, that passes the test, once there (nullptr when none
// came within the time).
inline HWND WindowShownBy(HWND main, const TWindowTest& wanted, DWORD timeoutMs = 30000)
{
    HWND found = nullptr;
    WaitUntil([&] {
        found = TopLevelWhere([&](HWND window) {
            return window != main && IsWindowVisible(window) && ProcessOf(window) == ProcessOf(main) && wanted(window);
        });
        return found != nullptr;
    }, timeoutMs);
    return found;
}

// Real key presses, to whichever window has the focus.
inline void PressKey(BYTE key, bool shift = false)
{
    if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    Sleep(20);
}

// A character without a key of its own on the layout (an accented letter, the euro sign) goes as the Unicode
// input a keyboard tool or an input method gives.
inline void TypeCharacter(char c)
{
    wchar_t wide = 0;
    MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1);
    INPUT input[2] = {};
    for (INPUT& event : input) {
        event.type = INPUT_KEYBOARD;
        event.ki.wScan = WORD(wide);
        event.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(20);
}

inline void TypeKeys(const std::string& text)
{
    for (char c : text) {
        const SHORT scan = VkKeyScanA(c);
        if (scan != -1 && !(scan & 0x600))
            PressKey(BYTE(scan & 0xFF), scan & 0x100);
        else
            TypeCharacter(c);
    }
}

// A fast typist's keys: every press and release of the text (Tab and Enter as '\t' and '\n') in one batch of input,
// with no pause between them; a character without a key of its own on the layout goes as Unicode input.
inline void TypeKeysAtOnce(const std::string& text)
{
    std::vector<INPUT> input;
    const auto key = [&input](WORD code, bool down) {
        INPUT event{};
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = code;
        event.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        input.push_back(event);
    };
    const auto character = [&input](char c) {
        wchar_t wide = 0;
        MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1);
        for (const DWORD flags : {DWORD(KEYEVENTF_UNICODE), DWORD(KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)}) {
            INPUT event{};
            event.type = INPUT_KEYBOARD;
            event.ki.wScan = WORD(wide);
            event.ki.dwFlags = flags;
            input.push_back(event);
        }
    };
    for (char c : text) {
        const SHORT scan = c == '\n' ? VK_RETURN : VkKeyScanA(c);
        if (scan == -1 || (scan & 0x600)) {
            character(c);
            continue;
        }
        const bool shift = scan & 0x100;
        if (shift) key(VK_SHIFT, true);
        key(WORD(scan & 0xFF), true);
        key(WORD(scan & 0xFF), false);
        if (shift) key(VK_SHIFT, false);
    }
    SendInput(UINT(input.size()), input.data(), sizeof(INPUT));
}

// The file the test prefix's default printer writes its jobs to, and the pages of its finished job (-1 while none is
// finished).
inline std::string PrinterOutputFile()
{
    char prefix[MAX_PATH] = {};
    GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    return std::string("Z:") + prefix + "/printer-output.ps";
}

inline int PrintedPages()
{
    std::ifstream file(PrinterOutputFile(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.find("%%EOF") == std::string::npos) return -1;
    int pages = 0;
    for (size_t at = content.find("%%Page: "); at != std::string::npos; at = content.find("%%Page: ", at + 1)) ++pages;
    return pages;
}
