// Message-only windows: hidden windows that only receive messages (timer ticks, a tracked menu's notices, posted
// work) and are never shown.
#pragma once

#include "rtl/WinApi.h"

// A message-only window of the window class className, whose messages go to procedure; the class is registered
// with its first window. object is kept with the window, for procedure to read back with MessageWindowObject.
HWND AllocateMessageWindow(const char* className, WNDPROC procedure, void* object = nullptr);

template <class T>
T* MessageWindowObject(HWND window)
{
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}
