// For the tests that drive duntrack.exe beside them: a row of its note grid as painted, a row chosen as a person
// does, whether a box is painted, a click on a button by its caption, and the screen saved in the temporary folder.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "hostdata/tests/ProgramWindows.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"

// Whether the row of the note grid shows text (navy on white or yellow); rows are 20 pixels and a line apart.
inline bool NoteRowShown(HWND grid, Integer row)
{
    RECT band = ScreenClientRect(grid);
    band.top += 3 + row * 21;
    band.bottom = band.top + 12;
    band.right = band.left + 300;
    for (TColor colour : TWindowImage(GetAncestor(grid, GA_ROOT)).Region(band)) {
        const Integer red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
        if (blue >= 96 && red < 64 && green < 64) return true;
    }
    return false;
}

// Chooses a row of the note grid as a person does, a click on the first row and Down to it, waiting after each until
// the grid's Edit button stands on the row (it follows the row once the program took the input); false when it did
// not.
inline bool ChooseNoteRow(HWND grid, Integer row)
{
    const HWND edit = ChildWhere(GetAncestor(grid, GA_ROOT), ClassAndText("Button", "Edit"));
    const auto editButtonAt = [&](Integer at) {
        return WaitUntil([&] {
            RECT button;
            GetWindowRect(edit, &button);
            const Integer offset = button.top - ScreenClientRect(grid).top - at * 21;
            return IsWindowVisible(edit) && offset >= -4 && offset <= 8;
        }, 10000);
    };
    const RECT client = ScreenClientRect(grid);
    MouseClickScreen(Point(client.left + 40, client.top + 5));
    if (!edit || !editButtonAt(0)) return false;
    for (Integer i = 0; i < row; ++i) PressKey(VK_DOWN);
    return editButtonAt(row);
}

// Whether the shown box gets painted within a while: its icon, text and buttons, not a blank.
inline bool BoxPainted(HWND box)
{
    return WaitUntil([&] {
        const TWindowImage image(box);
        return image.ColourCount(image.ScreenRect()) > 8;
    }, 10000);
}

inline void ClickButton(HWND parent, const std::string& caption)
{
    const HWND button = ChildWhere(parent, ClassAndText("Button", caption));
    ASSERT_TRUE(button) << "no button " << caption;
    MouseClickWindow(button);
}

inline void SaveScreen(const std::string& name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SaveWindowToPng(GetDesktopWindow(), std::string(temp) + name + ".png");
}
