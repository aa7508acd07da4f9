#include "hostdata/tests/FieldTextRoom.h"

#include <algorithm>

#include "rtl/WinApi.h"
#include "vxcontrols/vxdblook.h"

Integer TextWidthBeyondRoom(TvxDBCustomLookupCombo* field, const std::string& text)
{
    const HWND edit = field->Handle();
    RECT shown{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    RECT button{};
    GetWindowRect(GetWindow(edit, GW_CHILD), &button);
    MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&button), 2);
    shown.right = std::min(shown.right, button.left);
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), Integer(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return extent.cx - Integer(shown.right - shown.left);
}
