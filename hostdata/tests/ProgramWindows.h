// For tests that drive the programs started beside them: those programs' windows as the test's process sees them.
#pragma once

#include <functional>
#include <string>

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
