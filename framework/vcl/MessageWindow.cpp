/*
 * Registers the window class on first use, creates a hidden message-only window with it and stores
 * object in the window's user data for the procedure to read back.
 */
#include "vcl/MessageWindow.h"

HWND AllocateMessageWindow(const char* className, WNDPROC procedure, void* object)
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    // An already registered class is reused as it is.
    if (!GetClassInfoA(instance, className, &windowClass)) {
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
    }
    HWND window = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return window;
}
