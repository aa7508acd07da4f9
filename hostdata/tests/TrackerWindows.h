// For the tests that drive duntrack.exe beside them: its window classes and main window, bringing a window up, a row of its note grid as painted (text and
// highlight), the row its Edit button stands on, a row chosen as a person does, whether a box is painted, a click on
// a button by its caption, and the screen saved in the temporary folder.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostdata/tests/ProgramWindows.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"

// duntrack's main window and its note grid.
constexpr const char* TrackerMainClass = "DunTDunTrakF";
constexpr const char* TrackerGridClass = "DunTStringGrid";
constexpr Integer NoteGridRows = 36;

// duntrack's main window of the process, once there.
inline HWND TrackerMainOf(DWORD process)
{
    return TopLevelWhere([&](HWND window) { return OfClass(window, TrackerMainClass) && ProcessOf(window) == process; });
}

// Brings the program's window up as a person's click on it does, so that its keys go there.
inline void BringUp(HWND window)
{
    SetForegroundWindow(window);
    WaitUntil([&] { return GetForegroundWindow() == window; }, 10000);
    Sleep(200);
}

// The band of a row of the note grid on the screen: rows are 20 pixels and a line apart.
inline RECT NoteRowBand(HWND grid, Integer row)
{
    RECT band = ScreenClientRect(grid);
    band.top += 3 + row * 21;
    band.bottom = band.top + 12;
    band.right = band.left + 300;
    return band;
}

// Whether the row of the note grid shows text (navy on white or yellow).
inline bool NoteRowShown(HWND grid, Integer row)
{
    for (TColor colour : TWindowImage(GetAncestor(grid, GA_ROOT)).Region(NoteRowBand(grid, row))) {
        const Integer red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
        if (blue >= 96 && red < 64 && green < 64) return true;
    }
    return false;
}

// The rows of the note grid in view (the first four) painted as the current row, yellow.
inline std::vector<Integer> HighlightedNoteRows(HWND grid)
{
    const TWindowImage image(GetAncestor(grid, GA_ROOT));
    std::vector<Integer> rows;
    for (Integer row = 0; row < 4; ++row) {
        const std::vector<TColor> colours = image.Region(NoteRowBand(grid, row));
        if (std::count(colours.begin(), colours.end(), clYellow) * 2 > Integer(colours.size())) rows.push_back(row);
    }
    return rows;
}

// The grid's Edit button.
inline HWND NoteEditButton(HWND grid) { return ChildWhere(GetAncestor(grid, GA_ROOT), ClassAndText("Button", "Edit")); }

// The row of the note grid the shown Edit button stands on, or -1 while it is hidden or between rows.
inline Integer EditButtonRow(HWND grid)
{
    const HWND edit = NoteEditButton(grid);
    if (!edit || !IsWindowVisible(edit)) return -1;
    RECT button;
    GetWindowRect(edit, &button);
    const Integer offset = button.top - ScreenClientRect(grid).top;
    for (Integer row = 0; row < NoteGridRows; ++row) {
        if (offset - row * 21 >= -4 && offset - row * 21 <= 8) return row;
    }
    return -1;
}

// Chooses a row of the note grid as a person does, a click on the first row and Down to it, waiting after each until
// the grid's Edit button stands on the row (it follows the row once the program took the input); false when it did
// not.
inline bool ChooseNoteRow(HWND grid, Integer row)
{
    const auto editButtonAt = [&](Integer at) { return WaitUntil([&] { return EditButtonRow(grid) == at; }, 10000); };
    const RECT client = ScreenClientRect(grid);
    MouseClickScreen(Point(client.left + 40, client.top + 5));
    if (!NoteEditButton(grid) || !editButtonAt(0)) return false;
    for (Integer i = 0; i < row; ++i) PressKey(VK_DOWN);
    return editButtonAt(row);
}

// A click on a row of the note grid (in view); false when the Edit button did not come to it.
inline bool ClickNoteRow(HWND grid, Integer row)
{
    const RECT band = NoteRowBand(grid, row);
    MouseClickScreen(Point(band.left + 40, band.top + 5));
    return WaitUntil([&] { return EditButtonRow(grid) == row; }, 10000);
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
