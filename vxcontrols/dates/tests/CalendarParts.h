// Where a month calendar's window shows a part (a title button, a day, the day names, ...), from its own hit tests,
// the tick of the control's own "today" timer, keys for its title menus, and the short date makers the date tests
// share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "rtl/DateTime.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/dates/vxmonthcalendar.h"

// The middle of the points where the control's hit test answers the part (and, for days, the date).
inline TPoint FindCalendarPart(TvxMonthCalendar* calendar, UINT part, TDateTime date = 0)
{
    const TRect client = calendar->ClientRect();
    Integer left = client.right, right = -1, top = client.bottom, bottom = -1;
    for (Integer y = 0; y < client.bottom; ++y)
        for (Integer x = 0; x < client.right; ++x) {
            MCHITTESTINFO hit{};
            hit.cbSize = sizeof hit;
            hit.pt = {x, y};
            SendMessageA(calendar->Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            if (hit.uHit != part) continue;
            if (date != 0 && (hit.st.wDay == 0 || EncodeDate(hit.st.wYear, hit.st.wMonth, hit.st.wDay) != date))
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_GE(right, 0) << "no point hits part " << std::hex << part;
    return Point((left + right) / 2, (top + bottom) / 2);
}

// The platform's calendar checks the day every two minutes and then sends its selection notice whether or not
// anything changed: one tick of that timer, now.
inline void TickTodayTimer(TvxMonthCalendar* calendar)
{
    const WPARAM todayTimer = 2;
    SendMessageA(calendar->Handle(), WM_TIMER, todayTimer, 0);
}

inline TDateTime D(Word y, Word m, Word d) { return EncodeDate(y, m, d); }
inline TDateTime DT(Word y, Word m, Word d, Word h, Word n) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

// Posts keys to the popup menu once it is open, and ends a menu still open after five seconds so that a test whose
// keys did not reach it fails instead of hanging.
class TMenuKeys {
public:
    explicit TMenuKeys(std::vector<Word> keys, HWND target, std::function<void()> whileOpen = nullptr)
    {
        current = this;
        keys_ = std::move(keys);
        target_ = target;
        whileOpen_ = std::move(whileOpen);
        timer_ = SetTimer(nullptr, 0, 50, Tick);
        watchdog_ = SetTimer(nullptr, 0, 5000, EndOpenMenu);
    }
    ~TMenuKeys()
    {
        KillTimer(nullptr, timer_);
        KillTimer(nullptr, watchdog_);
        current = nullptr;
    }
    Integer Opened = 0;

private:
    static void CALLBACK EndOpenMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }
    // Once per opening of a menu.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!current) return;
        if (!GetGUIThreadInfo(GetCurrentThreadId(), &info) || !(info.flags & GUI_INMENUMODE)) {
            current->armed_ = true;
            return;
        }
        if (!current->armed_) return;
        current->armed_ = false;
        ++current->Opened;
        if (current->whileOpen_) current->whileOpen_();
        for (Word key : current->keys_) PostKeyDown(current->target_, key);
    }

    static inline TMenuKeys* current = nullptr;
    std::vector<Word> keys_;
    HWND target_ = nullptr;
    std::function<void()> whileOpen_;
    UINT_PTR timer_ = 0, watchdog_ = 0;
    bool armed_ = true;
};
