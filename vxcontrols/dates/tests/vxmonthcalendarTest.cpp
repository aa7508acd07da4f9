// The month calendar on a real window: limits, keys, bold days, mouse events with dates, and the title driven by
// real clicks (previous and next, the month menu, the year menu and its year box). Points come from the control's
// own hit tests after it has painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "rtl/Clock.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/tests/UsSettings.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/dates/tests/CalendarParts.h"
#include "vxcontrols/dates/vxmonthcalendar.h"
#include "vxdata/Vxintl.h"

namespace {

// Encodes a date with no time part; tests add EncodeTime when they need the fixed clock's 9:30.
TDateTime DateOf(Word y, Word m, Word d) { return EncodeDate(y, m, d); }

class MonthCalendar : public UsSettings {
protected:
    void SetUp() override
    {
        UsSettings::SetUp();
        // The fixed clock makes a new calendar start on 20 May 2026 at 9:30, which the
        // default-date checks and the expected day 20 below depend on.
        SetClock([] { return DateOf(2026, 5, 20) + EncodeTime(9, 30, 0, 0); });
        // The form owns the calendar, so deleting the form in TearDown also deletes the calendar.
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(60, 60, 320, 260);
        form->SetCaption("Calendar");
        calendar = new TvxMonthCalendar(form);
        calendar->SetParent(form);
        calendar->SetBounds(10, 10, 200, 160);
        // Counts OnChange calls; tests reset it to 0 before the step whose notices they count.
        calendar->OnChange = [this](TObject*) { ++changes; };
    }
    void TearDown() override
    {
        delete form;
        // Handles messages still queued for the destroyed windows before the clock goes back to
        // normal.
        PumpMessages();
        ResetClock();
        UsSettings::TearDown();
    }

    // Hit tests are only meaningful after the control has painted, so every test that clicks or
    // reads the window shows the form first.
    void ShowForm()
    {
        form->Show();
        ActivateForm(form);
        // Gives the calendar the focus so that TypeKey reaches it.
        calendar->SetFocus();
        calendar->Update();
        PumpMessages();
    }

    // Returns a client point inside the given part; a date is needed only for day cells.
    TPoint Find(UINT part, TDateTime date = 0) { return FindCalendarPart(calendar, part, date); }

    // The first month on show.
    SYSTEMTIME FirstVisible()
    {
        SYSTEMTIME range[2]{};
        // GMR_VISIBLE asks only for the months shown in full, so range[0] is the first whole
        // month, not leading trailing days.
        SendMessageA(calendar->Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
        return range[0];
    }

    std::string ShownError()
    {
        // Returns the text of the last dialog shown, or an empty string when none was shown.
        return dialogs.Shown.empty() ? std::string() : dialogs.Shown.back().Text;
    }

    // Records the dialogs the code under test shows and supplies scripted answers to input boxes.
    TScriptedDialogs dialogs;
    TForm* form = nullptr;
    TvxMonthCalendar* calendar = nullptr;
    Integer changes = 0;
};

TEST_F(MonthCalendar, CompanionsAndPublishedDefaults)
{
    // The default date is the clock's moment, time of day included.
    EXPECT_DOUBLE_EQ(calendar->Date(), DateOf(2026, 5, 20) + EncodeTime(9, 30, 0, 0));
    EXPECT_EQ(calendar->Options(), TvxMonthOptions{mdoDayState});
    EXPECT_EQ(calendar->FirstDayOfWeek(), vxdowLocaleDefault);
    EXPECT_EQ(calendar->MaxSelectCount(), 31);
    EXPECT_TRUE(calendar->TabStop());
    EXPECT_EQ(calendar->MonthMenu()->Items()->Count(), 12);
    EXPECT_EQ(calendar->MonthMenu()->Items()->Items(0)->Caption(), LongMonthNames[1]);
    EXPECT_EQ(calendar->MonthMenu()->Alignment(), paRight);
    EXPECT_EQ(calendar->CalColors()->ByIndex(3), clWhite);

    // Assigning colours copies the five published ones, not the background.
    TvxDateTimeColors other;
    // Writes 0x10..0x15 into all six slots; only slots 1 to 5 should reach the calendar.
    for (Integer i = 0; i < 6; ++i) other.SetByIndex(i, TColor(0x10 + i));
    calendar->SetCalColors(&other);
    // Slot 0 keeps clWindow because the background is not copied.
    EXPECT_EQ(calendar->CalColors()->ByIndex(0), clWindow);
    EXPECT_EQ(calendar->CalColors()->ByIndex(5), TColor(0x15));
    TvxPopupYearOptions layout;
    try {
        // Assigning from an unrelated persistent class must raise EConvertError rather than copy
        // anything.
        calendar->CalColors()->Assign(&layout);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TvxPopupYearOptions to a TvxDateTimeColors");
    }
    layout.StartYear = 2000;
    layout.ShowEditYear = true;
    calendar->SetPopupYearOptions(&layout);
    EXPECT_EQ(calendar->PopupYearOptions()->StartYear, 2000);
    EXPECT_TRUE(calendar->PopupYearOptions()->ShowEditYear);

    // A form file sets the limits after the date and stores only what differs from the defaults.
    std::unique_ptr<TForm> read(CreateObject<TForm>(nullptr));
    // The text sets Options, FirstDayOfWeek and two nested properties through dotted names;
    // MaxSelectCount is left at its default.
    ReadComponentText(read.get(), "object CalForm: TForm\n"
                                  "  object Cal: TvxMonthCalendar\n"
                                  "    Left = 8\n    Top = 8\n"
                                  "    Options = [mdoDayState, mdoWeekNumbers]\n"
                                  "    FirstDayOfWeek = vxdowSunday\n"
                                  "    PopupYearOptions.StartYear = 2010\n"
                                  "    CalColors.TitleBackColor = clNavy\n"
                                  "  end\n"
                                  "end\n");
    auto* cal = dynamic_cast<TvxMonthCalendar*>(read->FindComponent("Cal"));
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->Options(), (TvxMonthOptions{mdoDayState, mdoWeekNumbers}));
    EXPECT_EQ(cal->FirstDayOfWeek(), vxdowSunday);
    EXPECT_EQ(cal->PopupYearOptions()->StartYear, 2010);
    EXPECT_EQ(cal->CalColors()->ByIndex(2), clNavy);
    const std::string written = WriteComponentText(read.get());
    EXPECT_NE(written.find("CalColors.TitleBackColor = clNavy"), std::string::npos);
    // MaxSelectCount is still 31, its default, so the writer leaves it out.
    EXPECT_EQ(written.find("MaxSelectCount"), std::string::npos);
}

TEST_F(MonthCalendar, LimitsRefuseWithTheirTextsAndShowTheOldDateAgain)
{
    ShowForm();
    // The minimum is set first so that the maximum is checked against a lower limit already in
    // place.
    calendar->SetMinDate(DateOf(2026, 5, 1));
    calendar->SetMaxDate(DateOf(2026, 6, 15));
    const TDateTime before = calendar->Date();
    const struct {
        const char* Name;
        std::function<void()> Step;
        const char* Error;
    } cases[] = {
        {"date above", [&] { calendar->SetDate(DateOf(2026, 6, 16)); }, "Date exceeds maximum of 6/15/2026"},
        {"date below", [&] { calendar->SetDate(DateOf(2026, 4, 30)); }, "Date is less than minimum of 5/1/2026"},
        {"maximum below the minimum", [&] { calendar->SetMaxDate(DateOf(2026, 4, 1)); },
         "Date is less than minimum of 5/1/2026"},
        {"minimum above the maximum", [&] { calendar->SetMinDate(DateOf(2026, 7, 1)); },
         "Date exceeds maximum of 6/15/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Step();
            ADD_FAILURE() << "no error";
        } catch (const EDateTimeError& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
        // The control's window must still select the 20th after each refusal, not the rejected
        // day.
        EXPECT_DOUBLE_EQ(calendar->Date(), before);
        SYSTEMTIME shown{};
        SendMessageA(calendar->Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
        EXPECT_EQ(shown.wDay, 20);
        EXPECT_DOUBLE_EQ(calendar->MinDate(), DateOf(2026, 5, 1));
        EXPECT_DOUBLE_EQ(calendar->MaxDate(), DateOf(2026, 6, 15));
    }
    // A date keeps its time; the same day with another time changes nothing.
    calendar->SetDate(DateOf(2026, 6, 1) + 0.75);
    EXPECT_DOUBLE_EQ(calendar->Date(), DateOf(2026, 6, 1) + EncodeTime(9, 30, 0, 0));
    // 18:00 encodes as 0.75, so this gives the same value the previous step passed in.
    calendar->SetTime(EncodeTime(18, 0, 0, 0));
    EXPECT_DOUBLE_EQ(calendar->Date(), DateOf(2026, 6, 1) + 0.75);
    // 0 removes either limit whatever the other is.
    calendar->SetMaxDate(0);
    calendar->SetMinDate(0);
    calendar->SetMaxDate(DateOf(2026, 6, 15));
    calendar->SetMinDate(0);
    EXPECT_DOUBLE_EQ(calendar->MaxDate(), DateOf(2026, 6, 15));
    EXPECT_DOUBLE_EQ(calendar->MinDate(), 0);
    // A limit removed leaves the window too: the control takes a date beyond it.
    calendar->SetMaxDate(0);
    calendar->SetDate(DateOf(2026, 7, 1));
    SYSTEMTIME shown{};
    SendMessageA(calendar->Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wMonth, 7);
    // The date only passes once the maximum is gone from the window as well as from the property.
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 7, 1));
    // Without a lower limit a date before the first day is shown as 31 December 1899.
    calendar->SetDateInternal(-5);
    EXPECT_DOUBLE_EQ(calendar->Date(), 1);
}

TEST_F(MonthCalendar, PageKeysAndArrowsMoveTheValueWithTheDayLimited)
{
    ShowForm();
    const struct {
        TDateTime From;
        Word Key;
        TDateTime To;
    } cases[] = {
        {DateOf(2024, 1, 31), VK_NEXT, DateOf(2024, 2, 29)}, {DateOf(2025, 1, 31), VK_NEXT, DateOf(2025, 2, 28)},
        {DateOf(2025, 3, 31), VK_PRIOR, DateOf(2025, 2, 28)}, {DateOf(2025, 12, 15), VK_NEXT, DateOf(2026, 1, 15)},
        {DateOf(2026, 1, 15), VK_PRIOR, DateOf(2025, 12, 15)}, {DateOf(2026, 3, 1), VK_LEFT, DateOf(2026, 2, 28)},
        {DateOf(2026, 3, 1), VK_UP, DateOf(2026, 2, 22)},     {DateOf(2026, 3, 31), VK_RIGHT, DateOf(2026, 4, 1)},
        {DateOf(2026, 3, 31), VK_DOWN, DateOf(2026, 4, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DateToStr(c.From) + " key " + std::to_string(c.Key));
        calendar->SetDate(c.From);
        changes = 0;
        TypeKey(c.Key);
        EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), c.To);
        // Each key press gives exactly one OnChange.
        EXPECT_EQ(changes, 1);
        SYSTEMTIME shown{};
        SendMessageA(calendar->Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
        // The window's own selection must agree with Date.
        EXPECT_DOUBLE_EQ(EncodeDate(shown.wYear, shown.wMonth, shown.wDay), c.To);
    }
    // A key past a limit reaches the application's handler with the limit's text; the date stays.
    calendar->SetDate(DateOf(2026, 4, 1));
    calendar->SetMaxDate(DateOf(2026, 4, 3));
    // 1 April plus a week is 8 April, past the 3 April maximum, so the key is refused.
    TypeKey(VK_DOWN);
    // The text reaching the handler ends in a period, unlike the exception text in the limits
    // test.
    EXPECT_EQ(ShownError(), "Date exceeds maximum of 4/3/2026.");
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 4, 1));
}

TEST_F(MonthCalendar, ShiftArrowsExtendAMultiSelection)
{
    calendar->SetOptions({mdoMultiSelect});
    ShowForm();
    calendar->SetDate(DateOf(2026, 5, 20));
    // The anchor stays on the 20th; Shift+Right moves the end to the 21st and Shift+Down moves it
    // a week later, to the 28th.
    TypeKey(VK_RIGHT, {ssShift});
    TypeKey(VK_DOWN, {ssShift});
    SYSTEMTIME range[2]{};
    SendMessageA(calendar->Handle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
    EXPECT_EQ(range[0].wDay, 20);
    EXPECT_EQ(range[1].wDay, 28);
    // Shift+Left shrinks the range from its moving end, the 28th, to the 27th.
    TypeKey(VK_LEFT, {ssShift});
    SendMessageA(calendar->Handle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
    EXPECT_EQ(range[1].wDay, 27);
    // With a range selected the page keys do nothing.
    TypeKey(VK_NEXT);
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 20));
}

TEST_F(MonthCalendar, BoldDaysAreAskedForTheShownMonthsAcrossTheYear)
{
    std::vector<std::pair<Integer, Integer>> asked;  // (year, month), once per month
    // Checks that the date and its parts agree and records a month the first time it is asked
    // about, on its day 1; only the 13th of each month is marked bold.
    calendar->OnCalcBoldDay = [&](TObject*, TDateTime date, Integer month, Integer day, Integer year, bool& accept) {
        EXPECT_DOUBLE_EQ(date, EncodeDate(Word(year), Word(month), Word(day)));
        if (day == 1) asked.push_back({year, month});
        accept = day == 13;
    };
    calendar->SetDate(DateOf(2025, 12, 10));
    ShowForm();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(2025, 12)), asked.end());
    // December 2025 in view also shows November's leading days and January's trailing days, so all
    // three months are asked about.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(2026, 1)), asked.end());  // trailing days
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(2025, 11)), asked.end());
    // The answer is the control's day state: the 13th bold.
    NMDAYSTATE request{};
    request.nmhdr.code = MCN_GETDAYSTATE;
    request.stStart.wYear = 2025;
    request.stStart.wMonth = 11;
    request.stStart.wDay = 1;
    // Three months from 1 November 2025: the answer holds one bit mask per month.
    request.cDayState = 3;
    calendar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    ASSERT_TRUE(request.prgDayState);
    // Bit n-1 stands for day n, so 1u << 12 marks the 13th.
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(request.prgDayState[i], 1u << 12) << i;
    request.prgDayState = nullptr;
    // The control gives no answer to a request for 15 months and leaves prgDayState null.
    request.cDayState = 15;
    calendar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(request.prgDayState, nullptr);
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxmonthcalendar-bold.png"));
    // Months that come into view are asked about.
    asked.clear();
    MouseClick(calendar, Find(MCHT_TITLEBTNPREV));
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(2025, 10)), asked.end());

    asked.clear();
    // Clearing the options drops mdoDayState, after which the handler must not be called.
    calendar->SetOptions({});
    PumpMessages();
    EXPECT_TRUE(asked.empty());
}

TEST_F(MonthCalendar, MouseEventsCarryTheDateAndClicksOnDisabledDatesAreSwallowed)
{
    calendar->SetDate(DateOf(2026, 5, 20));
    calendar->SetMaxDate(DateOf(2026, 5, 25));
    ShowForm();
    std::vector<std::string> log;
    // The last three arguments give the month, day and year under the pointer; the log keeps them
    // in year-month-day order.
    calendar->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer, Integer m, Integer d, Integer y) {
        log.push_back("down " + std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
    };
    calendar->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer, Integer m, Integer d, Integer y) {
        log.push_back("up " + std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
    };
    Integer moves = 0;
    calendar->OnMouseMove = [&](TObject*, TShiftState, Integer, Integer, Integer m, Integer d, Integer) {
        // Counts moves over 12 May only; MouseClick moves the pointer onto the day before
        // pressing.
        if (m == 5 && d == 12) ++moves;
    };
    MouseClick(calendar, Find(MCHT_CALENDARDATE, DateOf(2026, 5, 12)));
    EXPECT_EQ(log, (std::vector<std::string>{"down 2026-5-12", "up 2026-5-12"}));
    EXPECT_GT(moves, 0);
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 12));

    // A day after the maximum: the press sets the maximum, the control never selects the day.
    log.clear();
    // 28 May is after the 25 May maximum.
    MouseClick(calendar, Find(MCHT_CALENDARDATE, DateOf(2026, 5, 28)));
    EXPECT_EQ(log, (std::vector<std::string>{"down 2026-5-28", "up 2026-5-28"}));
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 25));
    SYSTEMTIME shown{};
    SendMessageA(calendar->Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wDay, 25);
    // No dialog is shown: the refused click is swallowed quietly.
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(MonthCalendar, OnChangeFiresForAChangedDayNotForTheControlsOwnNotices)
{
    calendar->SetDate(DateOf(2026, 5, 20));
    ShowForm();
    changes = 0;
    // The timer that updates today's mark must not count as a change.
    TickTodayTimer(calendar);
    PumpMessages();
    EXPECT_EQ(changes, 0);
    MouseClick(calendar, Find(MCHT_CALENDARDATE, DateOf(2026, 5, 12)));
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 12));
    // Clicking the day already selected must not fire OnChange.
    MouseClick(calendar, Find(MCHT_CALENDARDATE, DateOf(2026, 5, 12)));  // the day already chosen
    TickTodayTimer(calendar);
    PumpMessages();
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 12));
}

// The keys after a click go to the calendar, not to the control that had the focus before.
TEST_F(MonthCalendar, AClickTakesTheFocus)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    // The edit sits at y 196, below the calendar's 10..170 band, so the calendar's hit points
    // never fall on it.
    edit->SetBounds(10, 196, 120, 22);
    calendar->SetDate(DateOf(2026, 5, 20));
    ShowForm();
    const struct {
        const char* Name;
        std::function<TPoint()> At;
    } cases[] = {
        {"a day", [&] { return Find(MCHT_CALENDARDATE, DateOf(2026, 5, 14)); }},
        {"the next month's button", [&] { return Find(MCHT_TITLEBTNNEXT); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        edit->SetFocus();
        PumpMessages();
        MouseClick(calendar, c.At());
        EXPECT_TRUE(calendar->Focused());
        EXPECT_EQ(form->ActiveControl(), calendar);
        // The date after the click differs per case, so the check is relative to it: Up moves
        // exactly 7 days back.
        const TDateTime clicked = std::trunc(calendar->Date());
        TypeKey(VK_UP);
        EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), clicked - 7);
    }
}

// Days the limits keep out look like the other months' trailing days, not like days that can be chosen.
TEST_F(MonthCalendar, DaysBeyondTheLimitsAreDrawnAsTrailingDays)
{
    calendar->SetDate(DateOf(2026, 5, 20));
    calendar->SetMinDate(DateOf(2026, 5, 5));
    calendar->SetMaxDate(DateOf(2026, 5, 25));
    ShowForm();
    const TWindowImage image(form->Handle());
    const RECT client = ScreenClientRect(calendar->Handle());
    const TColor text = ColorToRGB(calendar->CalColors()->ByIndex(MCSC_TEXT));
    const TColor trailing = ColorToRGB(calendar->CalColors()->ByIndex(MCSC_TRAILINGTEXT));
    const struct {
        TDateTime Day;
        bool Choosable;
    } cases[] = {{DateOf(2026, 5, 3), false}, {DateOf(2026, 5, 5), true}, {DateOf(2026, 5, 12), true},
                 {DateOf(2026, 5, 25), true}, {DateOf(2026, 5, 28), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(DateToStr(c.Day));
        const TPoint at = Find(MCHT_CALENDARDATE, c.Day);
        // A 12 by 8 pixel box around the day's hit point, moved from the calendar's client
        // coordinates by its client origin.
        const RECT digits{client.left + at.x - 6, client.top + at.y - 4, client.left + at.x + 6, client.top + at.y + 4};
        const std::vector<TColor> shown = image.Region(digits);
        const auto shows = [&](TColor colour) { return std::find(shown.begin(), shown.end(), colour) != shown.end(); };
        // A day inside the limits shows the normal text colour and no trailing colour; a day
        // outside shows only the trailing colour.
        EXPECT_EQ(shows(text), c.Choosable);
        EXPECT_EQ(shows(trailing), !c.Choosable);
    }
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxmonthcalendar-limits.png"));
}

TEST_F(MonthCalendar, TitleButtonsStepTheDateAndStopAtTheLimits)
{
    calendar->SetDate(DateOf(2026, 3, 31));
    calendar->SetMinDate(DateOf(2025, 12, 10));
    calendar->SetMaxDate(DateOf(2026, 5, 10));
    ShowForm();
    const TPoint prev = Find(MCHT_TITLEBTNPREV), next = Find(MCHT_TITLEBTNNEXT);
    const struct {
        const char* Name;
        TPoint At;
        TDateTime Date;
        Word ShownMonth;
    } steps[] = {
        {"previous from 31 March", prev, DateOf(2026, 2, 28), 2},
        {"previous", prev, DateOf(2026, 1, 28), 1},
        {"previous into December", prev, DateOf(2025, 12, 28), 12},
        {"previous past the minimum stops there", prev, DateOf(2025, 12, 10), 12},
        {"next", next, DateOf(2026, 1, 10), 1},
        {"next", next, DateOf(2026, 2, 10), 2},
        {"next", next, DateOf(2026, 3, 10), 3},
        {"next", next, DateOf(2026, 4, 10), 4},
        {"next", next, DateOf(2026, 5, 10), 5},
        {"next past the maximum stops there", next, DateOf(2026, 5, 10), 5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        changes = 0;
        MouseClick(calendar, s.At);
        EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), s.Date);
        EXPECT_EQ(FirstVisible().wMonth, s.ShownMonth);
        EXPECT_EQ(changes, 1);
    }
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(MonthCalendar, TheMonthMenuChecksTheMonthDisablesOutOfRangeAndMovesThere)
{
    calendar->SetDate(DateOf(2026, 5, 20));
    calendar->SetMaxDate(DateOf(2026, 6, 15));
    ShowForm();
    const TPoint month = Find(MCHT_TITLEMONTH);
    std::vector<bool> checked, enabled;
    RECT firstItem{};
    // Runs while the month menu is open and records each item's check and enabled state and where
    // the first item is drawn.
    const auto look = [&] {
        checked.clear();
        enabled.clear();
        for (Integer i = 0; i < 12; ++i) {
            checked.push_back(calendar->MonthMenu()->Items()->Items(i)->Checked());
            enabled.push_back(calendar->MonthMenu()->Items()->Items(i)->Enabled());
        }
        EXPECT_TRUE(calendar->IsMenuActive());
        GetMenuItemRect(nullptr, calendar->MonthMenu()->Handle(), 0, &firstItem);
    };
    {
        // The menu is closed with Escape, so nothing is chosen.
        TMenuKeys keys({VK_ESCAPE}, form->Handle(), look);
        MouseClick(calendar, month);
        EXPECT_EQ(keys.Opened, 1);
    }
    // With the day kept at 20, June to December would land after the 15 June maximum.
    const std::vector<bool> mayChoose = {true, true, true, true, true, false, false, false, false, false, false, false};
    EXPECT_EQ(enabled, mayChoose);  // 20 June lies after 15 June
    EXPECT_EQ(checked, (std::vector<bool>{false, false, false, false, true, false, false, false, false, false, false,
                                          false}));
    // The menu hangs right-aligned below the month's name, where the hit tests end.
    const TPoint nameBottomRight = calendar->ClientToScreen(Point(month.x, month.y));
    // The first item must start just below the month name's bottom edge and end close to its right
    // edge.
    EXPECT_GT(firstItem.top, nameBottomRight.y);
    EXPECT_LT(firstItem.top, nameBottomRight.y + 20);
    EXPECT_LT(firstItem.right, nameBottomRight.x + 40);
    EXPECT_FALSE(calendar->IsMenuActive());
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 20));

    // Choose February: the date moves there with the day limited; the display follows.
    calendar->SetDate(DateOf(2026, 3, 31));
    PumpMessages();
    changes = 0;
    {
        // Home selects January and Down selects February; Return chooses it.
        TMenuKeys keys({VK_HOME, VK_DOWN, VK_RETURN}, form->Handle());
        MouseClick(calendar, Find(MCHT_TITLEMONTH));
    }
    // 31 March moved to February is cut to 28 February.
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 2, 28));
    EXPECT_EQ(FirstVisible().wMonth, 2);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), "vxmonthcalendar-february.png"));
}

TEST_F(MonthCalendar, ASecondClickOnTheTitleClosesTheMenu)
{
    ShowForm();
    const TPoint month = Find(MCHT_TITLEMONTH);
    // While the menu is open the month's name is clicked again (the pointer is still there).
    const auto clickAgain = [&] {
        // Posted, not sent, so the click waits in the queue and reaches the calendar through the
        // menu's message loop.
        const LPARAM at = MAKELPARAM(month.x, month.y);
        PostMessageA(calendar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(calendar->Handle(), WM_LBUTTONUP, 0, at);
    };
    {
        TMenuKeys keys({}, form->Handle(), clickAgain);
        MouseClick(calendar, month);
        // The second click closes the menu and opens no new one.
        EXPECT_EQ(keys.Opened, 1);
    }
    EXPECT_FALSE(calendar->IsMenuActive());
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2026, 5, 20));
}

TEST_F(MonthCalendar, TheYearMenuHasColumnsAnEditEntryAndDisabledYears)
{
    calendar->SetDate(DateOf(2026, 2, 15));
    calendar->SetMinDate(DateOf(2000, 3, 1));
    calendar->PopupYearOptions()->ShowEditYear = true;
    ShowForm();
    {
        TMenuKeys keys({VK_ESCAPE}, form->Handle());
        MouseClick(calendar, Find(MCHT_TITLEYEAR));
        EXPECT_EQ(keys.Opened, 1);
    }
    TCalendarPopupMenu* menu = calendar->YearMenu();
    ASSERT_TRUE(menu);
    // Edit Year, a separator and 20 years from 1990 to 2009.
    ASSERT_EQ(menu->Items()->Count(), 22);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Edit Year");
    EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
    for (Integer i = 2; i < 22; ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        const Integer year = 1990 + i - 2;
        SCOPED_TRACE(year);
        EXPECT_EQ(item->Caption(), std::to_string(year));
        // A bar break begins each column of ten years, at 1990 and at 2000.
        EXPECT_EQ(item->Break() == TMenuItem::mbBarBreak, year == 1990 || year == 2000);
        EXPECT_EQ(item->Enabled(), year >= 2001);  // 15 February 2000 lies before 1 March 2000
        EXPECT_FALSE(item->Checked());             // 2026 is not among them
    }

    // The next click on the year counts as the click that closed the menu: nothing opens.
    {
        TMenuKeys keys({VK_ESCAPE}, form->Handle());
        MouseClick(calendar, Find(MCHT_TITLEYEAR));
        // The click right after the menu closed is taken as the one that closed it, so no menu
        // opens.
        EXPECT_EQ(keys.Opened, 0);
    }

    // Choosing a year moves the date there, the display with it.
    calendar->PopupYearOptions()->StartYear = 2020;
    changes = 0;
    {
        // The first Down selects Edit Year and the second skips the separator to 2020; two more
        // reach 2022.
        TMenuKeys keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, form->Handle());  // 2022 after the line
        MouseClick(calendar, Find(MCHT_TITLEYEAR));
    }
    // The item for 2026 (2020 + 6) was checked when the menu opened, before 2022 was chosen.
    EXPECT_TRUE(menu->Items()->Items(8)->Checked());  // 2026
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2022, 2, 15));
    EXPECT_EQ(FirstVisible().wYear, 2022);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(SaveWindowToPng(form->Handle(), "vxmonthcalendar-2022.png"));
}

TEST_F(MonthCalendar, TheYearBoxAsksAgainForAYearOutOfRangeAndEndsOnCancel)
{
    calendar->SetDate(DateOf(2024, 2, 29));
    calendar->SetMinDate(DateOf(2000, 3, 1));
    calendar->SetMaxDate(DateOf(2030, 1, 31));
    calendar->PopupYearOptions()->ShowEditYear = true;
    ShowForm();
    const auto editYear = [&] {
        // Down selects the Edit Year item and Return opens the year box.
        TMenuKeys keys({VK_DOWN, VK_RETURN}, form->Handle());
        MouseClick(calendar, Find(MCHT_TITLEYEAR));
    };
    // 1999 is below the range and "x" is not a year; both are refused and the box is asked again
    // until 2025 is accepted.
    dialogs.AnswerNextInput(true, "1999");
    dialogs.AnswerNextInput(true, "x");
    dialogs.AnswerNextInput(true, "2025");
    editYear();
    ASSERT_EQ(dialogs.Shown.size(), 3u);
    for (const auto& box : dialogs.Shown) {
        EXPECT_EQ(box.Kind, "InputQuery");
        // The range keeps the day inside the limits: 29 February 2000 is before 1 March 2000, so
        // the lowest year is 2001; February 2030 is after 31 January 2030, so the highest is 2029.
        EXPECT_EQ(box.Caption, "Enter Valid Year (2001-2029)");
        EXPECT_EQ(box.Text, "Enter New Year:");
    }
    // 29 February in a year without it is the 28th.
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2025, 2, 28));

    dialogs.Shown.clear();
    // Cancelling ends the box after one showing and leaves the date unchanged.
    dialogs.AnswerNextInput(false);
    editYear();
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), DateOf(2025, 2, 28));

    // Without limits the box has no range; with no acceptable year it is shown once.
    const struct {
        TDateTime Min, Max;
        std::vector<std::string> Answers;
        const char* Caption;
        size_t Shown;
        TDateTime Date;
    } cases[] = {
        {0, 0, {"2031"}, "Enter Valid Year", 1, DateOf(2031, 2, 28)},
        {0, DateOf(2040, 1, 1), {"2041", "2039"}, "Enter Valid Year (<=2039)", 2, DateOf(2039, 2, 28)},
        {DateOf(2039, 3, 1), DateOf(2039, 3, 31), {"2039"}, "Enter Valid Year (2040-2039)", 1, DateOf(2039, 2, 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        // Both limits are cleared before the new ones are set, and the maximum before the minimum,
        // so neither setter is compared against the previous case's limits.
        calendar->SetMinDate(0);
        calendar->SetMaxDate(0);
        calendar->SetMaxDate(c.Max);
        calendar->SetMinDate(c.Min);
        dialogs.Shown.clear();
        for (const std::string& answer : c.Answers) dialogs.AnswerNextInput(true, answer);
        editYear();
        ASSERT_EQ(dialogs.Shown.size(), c.Shown);
        EXPECT_EQ(dialogs.Shown[0].Caption, c.Caption);
        EXPECT_DOUBLE_EQ(std::trunc(calendar->Date()), c.Date);
        dialogs.Shown.clear();
    }
}

}  // namespace
