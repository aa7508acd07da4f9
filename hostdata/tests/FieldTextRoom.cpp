/*
 * Checks that a lookup field's text area, the edit's formatting rectangle cut off at its drop-down
 * button, is wide enough for seven-character codes in the field's own font, and that the edit does
 * not scroll them.
 */
#include "hostdata/tests/FieldTextRoom.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace {

// How many pixels the text, in the field's font, is wider than the field's text area; 0 or less when it fits.
Integer TextWidthBeyondRoom(TvxDBCustomLookupCombo* field, const std::string& text)
{
    // EM_GETRECT gives the formatting rectangle in the edit's client coordinates.
    const HWND edit = field->Handle();
    RECT shown{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    RECT button{};
    GetWindowRect(GetWindow(edit, GW_CHILD), &button);
    // The child button's rectangle is in screen coordinates and is mapped into the edit's client
    // coordinates, so its left edge can clip the text area.
    MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&button), 2);
    shown.right = std::min(shown.right, button.left);
    HDC dc = GetDC(edit);
    // Measures with the font the edit actually uses; the old object is selected back and the DC
    // released afterwards.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), Integer(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    // For example, text 60 pixels wide in a 56-pixel area gives 4, which means it does not fit.
    return extent.cx - Integer(shown.right - shown.left);
}

}  // namespace

void ExpectSevenCharactersShown(TvxDBCustomLookupCombo* field)
{
    // One code filling the field from the left and one right-justified by leading spaces.
    for (const std::string text : {"DELGADO", "      1"}) {
        SCOPED_TRACE(field->Name() + " '" + text + "'");
        field->SetText(text);
        // Puts the caret after the seventh character, and the pumped messages let the edit act on
        // it before measuring.
        field->SetSelStart(7);
        PumpMessages();
        EXPECT_LE(TextWidthBeyondRoom(field, text), 0) << "client width " << field->ClientWidth();
        // For a single-line edit this message gives the first visible character, so 0 means the
        // text has not scrolled.
        EXPECT_EQ(SendMessageA(field->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    }
}
