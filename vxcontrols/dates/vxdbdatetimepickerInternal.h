// The helpers the date/time picker's source files share: a value's whole days and time of day, the format tokens
// that several of them test, a value split into parts, the drop-down button's width and the calendar's mouse hook.
// Only the picker's own files include it.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "rtl/DateTime.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"

namespace datetimepicker {

inline TDateTime WholeDays(TDateTime value) { return std::trunc(value); }
inline TDateTime TimeOfDay(TDateTime value) { return std::fabs(value - std::trunc(value)); }

// A date and a time of day as one value; before 1899-12-30 the time counts backwards.
inline TDateTime Combine(TDateTime date, TDateTime time)
{
    date = WholeDays(date);
    return date < 0 ? date - time : date + time;
}

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool IsDateToken(const std::string& token) { return token[0] == 'd' || token[0] == 'm' || token[0] == 'y'; }
inline bool IsAmPmToken(const std::string& token) { return Lower(token[0]) == 'a'; }

inline TvxDateTimeParts Decode(TDateTime value)
{
    TvxDateTimeParts p;
    DecodeDate(value, p.Year, p.Month, p.Day);
    DecodeTime(value, p.Hour, p.Minute, p.Second, p.MSec);
    return p;
}

// The drop-down button's width.
inline Integer ComboButtonWidth() { return std::max(GetSystemMetrics(SM_CXVSCROLL), 15); }

// Removes the mouse hook a drop-down calendar installed, if it is there.
void RemoveCalendarMouseHook();

}  // namespace datetimepicker
