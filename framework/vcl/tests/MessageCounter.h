// A test's count of the calls of one message a window took (a WH_CALLWNDPROC hook on the test's thread).
#pragma once

#include "rtl/Types.h"
#include "rtl/WinApi.h"

// The calls of one message a window took while the counter lives (a form's frame is recalculated, WM_NCCALCSIZE, as
// its menu bar is redrawn; a window's style rewritten, WM_STYLECHANGED).
class TMessageCounter {
public:
    TMessageCounter(HWND window, UINT message)
    {
        window_ = window;
        message_ = message;
        count_ = 0;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Called, nullptr, GetCurrentThreadId());
    }
    ~TMessageCounter() { UnhookWindowsHookEx(hook_); }
    Integer Count() const { return count_; }

private:
    static LRESULT CALLBACK Called(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call->hwnd == window_ && call->message == message_) ++count_;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline HWND window_ = nullptr;
    static inline UINT message_ = 0;
    static inline Integer count_ = 0;
    HHOOK hook_;
};
