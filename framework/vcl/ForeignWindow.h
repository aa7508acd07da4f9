#pragma once
// For tests: a window of another thread in the foreground, which to the test's thread is another program taking the
// activation.

#include <atomic>
#include <functional>
#include <thread>

#include "rtl/WinApi.h"

class TForeignWindow {
public:
    // beforeShowing runs on the window's thread first; it should return once ending() is true.
    explicit TForeignWindow(const RECT& bounds, std::function<void(const std::atomic<bool>& ending)> beforeShowing = {})
            : thread_([this, bounds, beforeShowing] {
                  if (beforeShowing) beforeShowing(ending_);
                  HWND window = CreateWindowExA(0, "STATIC", "Other program", WS_POPUP | WS_VISIBLE, bounds.left,
                                                bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                                                nullptr, nullptr, nullptr, nullptr);
                  SetForegroundWindow(window);
                  while (!ending_) {
                      MSG msg;
                      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
                      Sleep(5);
                  }
                  DestroyWindow(window);
              })
    {
    }
    ~TForeignWindow()
    {
        ending_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> ending_{false};
    std::thread thread_;
};
