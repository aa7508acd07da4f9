// The month calendar: its colours and year-menu options, the title's month and year menus, and the calendar
// itself (its window, value, selection and limits, notifications, painting, mouse and keys).
#include "vxcontrols/dates/vxmonthcalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "classes/ClassRegistry.h"
#include "classes/TypInfo.h"
#include "rtl/Clock.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FormatSettings.h"
#include "rtl/IntConv.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxdata/Vxintl.h"

namespace {

const bool registered = (RegisterClasses<TvxMonthCalendar>(), true);

// Patterns whose %s receives DateToStr of the limit that was crossed; SetDate, SetSelectionEnd,
// SetMaxDate and SetMinDate raise them as EDateTimeError.
const char* const SDateExceedsMaximum = "Date exceeds maximum of %s";
const char* const SDateBelowMinimum = "Date is less than minimum of %s";

TDateTime WholeDays(TDateTime value) { return std::trunc(value); }
// The fraction keeps its sign: -1.25 gives -0.25, so WholeDays(v) + TimeOfDay(v) rebuilds v on
// both sides of day 0, which is how SetDate and SetTime recombine values.
TDateTime TimeOfDay(TDateTime value) { return value - std::trunc(value); }

SYSTEMTIME ToSystemTime(TDateTime value)
{
    SYSTEMTIME st{};
    DateTimeToSystemTime(value, st);
    return st;
}

// Only the date fields are read, so the result has no time of day; the hit-test and range dates of
// the control are compared as whole days this way.
TDateTime FromSystemDate(const SYSTEMTIME& st) { return EncodeDate(st.wYear, st.wMonth, st.wDay); }

// A date as (year, month, day), to compare dates whose day may not exist in their month.
using TDayTriple = std::tuple<Integer, Integer, Integer>;
// Tuples compare by year, then month, then day, so (2024, 2, 31) counts as later than (2024, 2,
// 29) without EncodeDate having to accept a day the month lacks.
TDayTriple Triple(TDateTime date)
{
    Word y, m, d;
    DecodeDate(date, y, m, d);
    return {y, m, d};
}

void EnsureDateClasses()
{
    // The static local runs the registration of the date window classes once per process; each
    // later construction only reads the cached result and raises again if it failed.
    static const bool available = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_DATE_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    if (!available) throw EComponentError("This control requires version 4.70 or greater of COMCTL32.DLL");
}

bool IsTitleHit(UINT hit)
{
    // These are the parts WndProc takes away from the control and hands to MouseDown, which
    // scrolls or opens the month and year menus itself.
    return hit == MCHT_TITLEMONTH || hit == MCHT_TITLEYEAR || hit == MCHT_TITLEBTNNEXT || hit == MCHT_TITLEBTNPREV;
}

// A day of the grid, of the month or trailing.
bool IsDateHit(const MCHITTESTINFO& hit)
{
    // The test needs all bits of MCHT_CALENDARDATE, which the trailing-day codes also carry, and
    // the day check drops hits whose date the control left empty.
    return (hit.uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE && hit.st.wDay >= 1 && hit.st.wDay <= 31;
}

}  // namespace

// ---- TvxDateTimeColors

void TvxDateTimeColors::SetByIndex(Integer index, TColor color)
{
    // The colour reaches the window only when the owner is a calendar that already has one;
    // otherwise it is just stored, and CreateWnd's ApplyAll sends it later.
    auto* calendar = dynamic_cast<TvxMonthCalendar*>(owner_);
    if (calendar && calendar->HandleAllocated())
        SendMessageA(calendar->Handle(), MCM_SETCOLOR, index, ColorToRGB(color));
    colors_.at(index) = color;
}

void TvxDateTimeColors::ApplyAll()
{
    // Index 0 is sent as well, although Publish exposes only indexes 1 to 5.
    for (Integer i = 0; i < Integer(colors_.size()); ++i) SetByIndex(i, colors_[i]);
}

void TvxDateTimeColors::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TvxDateTimeColors*>(source)) {
        // Slot 0 is left as it is; the copied colours are stored without being sent to a live
        // window, which takes them at its next CreateWnd.
        std::copy(other->colors_.begin() + 1, other->colors_.end(), colors_.begin() + 1);
        return;
    }
    // A source of another class, or none, raises an EConvertError naming both classes, with "nil"
    // for a missing source.
    throw EConvertError("Cannot assign a %s to a %s",
                        {source ? source->ClassName() : std::string("nil"), ClassName()});
}

void TvxDateTimeColors::Publish(TPublisher<TvxDateTimeColors>& p)
{
    static const char* const names[] = {"TextColor", "TitleBackColor", "TitleTextColor", "MonthBackColor",
                                        "TrailingTextColor"};
    static const TColor defaults[] = {clWindowText, clActiveCaption, clWhite, clWhite, clInactiveCaptionText};
    // Property i reads and writes slot i, and the index is what MCM_SETCOLOR receives; index is
    // captured by value so each property keeps its own slot, e.g. "TitleBackColor" uses slot 2.
    for (Integer index = 1; index <= 5; ++index) {
        p.Property<TColor>(
             names[index - 1], [index](TvxDateTimeColors* c) { return c->ByIndex(index); },
             [index](TvxDateTimeColors* c, TColor color) { c->SetByIndex(index, color); })
            .Default(defaults[index - 1])
            .Idents(ColorIdentToInt, ColorIntToIdent);
    }
}

// ---- TvxPopupYearOptions

void TvxPopupYearOptions::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TvxPopupYearOptions*>(source);
    // Any other source goes to the base class's Assign.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    YearsPerColumn = other->YearsPerColumn;
    NumberColumns = other->NumberColumns;
    StartYear = other->StartYear;
    ShowEditYear = other->ShowEditYear;
}

void TvxPopupYearOptions::Publish(TPublisher<TvxPopupYearOptions>& p)
{
    // ShowYearMenu lists StartYear up to StartYear + YearsPerColumn * NumberColumns - 1, so the
    // defaults give 1990 to 2009 in two columns of ten.
    p.Property("YearsPerColumn", &TvxPopupYearOptions::YearsPerColumn).Default(10);
    p.Property("NumberColumns", &TvxPopupYearOptions::NumberColumns).Default(2);
    p.Property("StartYear", &TvxPopupYearOptions::StartYear).Default(1990);
    p.Property("ShowEditYear", &TvxPopupYearOptions::ShowEditYear).Default(false);
}

// ---- TCalendarPopupMenu

void TCalendarPopupMenu::Popup(Integer x, Integer y)
{
    // inPopup_ is true only while Popup runs, which IsMenuActive and the title clicks read; the
    // catch clears it before rethrowing, so an exception never leaves it set.
    inPopup_ = true;
    try {
        TPopupMenu::Popup(x, y);
    } catch (...) {
        inPopup_ = false;
        throw;
    }
    inPopup_ = false;
}

// ---- TvxMonthCalendar: construction and window

TvxMonthCalendar::TvxMonthCalendar(TComponent* owner)
    : TWinControl(owner), calColors_(nullptr), dateValue_(Now()),
      popupYearOptions_(std::make_unique<TvxPopupYearOptions>())
{
    // Checked first, so nothing else is built when the date classes are missing.
    EnsureDateClasses();
    // The colours are owned by this calendar; the destructor deletes them only while their owner
    // is still this.
    calColors_ = new TvxDateTimeColors(this);
    controlStyle_ = {csClickEvents, csOpaque, csDoubleClicks, csFixedHeight};
    color_ = clWindow;
    parentColor_ = false;
    tabStop_ = true;
    // Only a starting width: AdjustToMinSize grows it to the control's minimum once the window
    // exists.
    width_ = 155;
    monthMenu_ = new TCalendarPopupMenu(this);
    monthMenu_->SetAlignment(paRight);
    // Items are added in month order; ShowMonthMenu addresses them by position (month - 1) and
    // MonthItemClick finds the month again by its caption.
    for (Integer month = 1; month <= 12; ++month) {
        auto* item = new TMenuItem(monthMenu_);
        item->SetCaption(LongMonthNames[month]);
        item->OnClick = [this](TObject* sender) { MonthItemClick(sender); };
        monthMenu_->Items()->Add(item);
    }
}

TvxMonthCalendar::~TvxMonthCalendar()
{
    if (calColors_->Owner() == this) delete calColors_;
}

void TvxMonthCalendar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClass = MONTHCAL_CLASSA;
    static const DWORD optionStyles[] = {MCS_DAYSTATE, MCS_WEEKNUMBERS, MCS_NOTODAY, MCS_NOTODAYCIRCLE,
                                         MCS_MULTISELECT};
    // optionStyles is indexed by the option's value, so the options must run from mdoDayState at 0
    // in the table's order.
    for (Integer option = mdoDayState; option <= mdoMultiSelect; ++option)
        if (options_.Contains(TvxMonthOption(option))) params.Style |= optionStyles[option];
    if (borderStyle_ == bsSingle) params.Style |= WS_BORDER;
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, which WndProc handles like a press.
    params.ClassStyle = (params.ClassStyle & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
}

void TvxMonthCalendar::CreateWnd()
{
    TWinControl::CreateWnd();
    // Cleared so that PushDayStates sends the bold days to the new window even when it shows the
    // same first month as the old one.
    dayStatesFrom_ = 0;
    ApplyRange(maxDate_, minDate_);
    if (options_.Contains(mdoMultiSelect)) {
        SendMessageA(handle_, MCM_SETMAXSELCOUNT, maxSelectCount_, 0);
        // A stored range is restored only when both ends are set; otherwise the single value is
        // selected.
        if (selStart_ != 0 && selEnd_ != 0)
            SetControlRange(selEnd_, selStart_);
        else
            SetDateInternal(dateValue_);
    } else {
        SetDateInternal(dateValue_);
    }
    // Colours, first day and size come before the day states, because the size decides which
    // months are in view when PushDayStates asks the control.
    calColors_->ApplyAll();
    SetFirstDayOfWeek(firstDayOfWeek_);
    AdjustToMinSize();
    PushDayStates();
}

void TvxMonthCalendar::Loaded()
{
    TWinControl::Loaded();
    // Rebuilt after loading so that the window takes the loaded properties, including the day
    // states PushDayStates skipped while loading.
    if (HandleAllocated()) RecreateWnd();
}

void TvxMonthCalendar::AdjustToMinSize()
{
    RECT minimum{};
    // Without a window or a minimum from the control the size stays; the size only ever grows
    // here.
    if (!HandleAllocated() || !SendMessageA(handle_, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum))) return;
    const Integer width = std::max(width_, Integer(minimum.right - minimum.left));
    const Integer height = std::max(height_, Integer(minimum.bottom - minimum.top));
    // The base SetBounds is used so that this class's override, which recreates the window, does
    // not run.
    if (width != width_ || height != height_) TWinControl::SetBounds(left_, top_, width, height);
}

void TvxMonthCalendar::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    RECT minimum{};
    // A requested size below the control's minimum is raised to it.
    if (HandleAllocated() && SendMessageA(handle_, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum))) {
        width = std::max(width, Integer(minimum.right - minimum.left));
        height = std::max(height, Integer(minimum.bottom - minimum.top));
    }
    const bool resized = width != width_ || height != height_;
    TWinControl::SetBounds(left, top, width, height);
    // At run time a change of size rebuilds the window; at design time it is only resized.
    if (resized && HandleAllocated() && !ComponentState().Contains(csDesigning)) RecreateWnd();
}

void TvxMonthCalendar::SetBorderStyle(TBorderStyle value)
{
    if (value == borderStyle_) return;
    borderStyle_ = value;
    // CreateParams reads the border style, so it takes effect only through a new window.
    if (HandleAllocated()) RecreateWnd();
}

void TvxMonthCalendar::SetOptions(TvxMonthOptions value)
{
    options_ = value;
    // No check for an equal value: setting the options always rebuilds an existing window.
    if (HandleAllocated()) RecreateWnd();
}

void TvxMonthCalendar::SetMaxSelectCount(Integer value)
{
    if (value == maxSelectCount_) return;
    maxSelectCount_ = value;
    // Without a window only the field changes; CreateWnd sends it later.
    if (HandleAllocated()) SendMessageA(handle_, MCM_SETMAXSELCOUNT, value, 0);
}

void TvxMonthCalendar::SetFirstDayOfWeek(TvxCalDayOfWeek value)
{
    Integer day = value;
    if (value == vxdowLocaleDefault) {
        char text[4] = "0";
        // The buffer starts as "0", so a failed read or any character outside 0 to 6 gives day 0;
        // the locale and MCM_SETFIRSTDAYOFWEEK both count 0 as Monday.
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, text, sizeof text);
        day = text[0] >= '0' && text[0] <= '6' ? text[0] - '0' : 0;
    }
    if (HandleAllocated()) SendMessageA(handle_, MCM_SETFIRSTDAYOFWEEK, 0, day);
    // The setting itself is stored, not the resolved day, so each CreateWnd reads the locale
    // again.
    firstDayOfWeek_ = value;
}

void TvxMonthCalendar::SetCalColors(TvxDateTimeColors* value)
{
    // The calendar keeps its own colour object and copies the given one into it; a null value
    // makes Assign raise.
    if (value != calColors_) calColors_->Assign(value);
}

void TvxMonthCalendar::SetPopupYearOptions(TvxPopupYearOptions* value)
{
    if (value != popupYearOptions_.get()) popupYearOptions_->Assign(value);
}

void TvxMonthCalendar::FocusCalendar()
{
    if (Visible() && CanFocus()) SetFocus();
}

bool TvxMonthCalendar::IsMenuActive() const
{
    // yearMenu_ is made only on the first year-title click, so it may still be null.
    return (yearMenu_ && yearMenu_->IsInPopup()) || monthMenu_->IsInPopup();
}

// ---- value, selection and limits

void TvxMonthCalendar::ApplyRange(TDateTime max, TDateTime min)
{
    SYSTEMTIME range[2]{};
    WPARAM flags = 0;
    if (min != 0) {
        // range[0] holds the minimum and range[1] the maximum; a zero limit leaves its slot empty
        // and its flag unset.
        range[0] = ToSystemTime(min);
        flags |= GDTR_MIN;
    }
    if (max != 0) {
        range[1] = ToSystemTime(max);
        flags |= GDTR_MAX;
    }
    // Sent without flags too: a limit set back to 0 leaves the window as well.
    if (!HandleAllocated()) return;
    SendMessageA(handle_, MCM_SETRANGE, flags, reinterpret_cast<LPARAM>(range));
    // Without a window the call returns early; CreateWnd applies the stored limits.
    Invalidate();  // the days beyond the limits look different
}

// Without a window there is nothing to refuse: the window takes the value when it is made.
bool TvxMonthCalendar::SetControlSelection(TDateTime value)
{
    // With multi-select a single date becomes a one-day range.
    if (options_.Contains(mdoMultiSelect)) return SetControlRange(value, value);
    if (!HandleAllocated()) return true;
    SYSTEMTIME st = ToSystemTime(value);
    // The control refuses dates it will not select; false then makes SetDateInternal keep the old
    // value.
    if (!SendMessageA(handle_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st))) return false;
    // A new selection may bring other months into view, which may need their bold days.
    PushDayStates();
    return true;
}

bool TvxMonthCalendar::SetControlRange(TDateTime end, TDateTime start)
{
    // False without multi-select, so SetSelectionEnd's call changes nothing in that case.
    if (!options_.Contains(mdoMultiSelect)) return false;
    if (!HandleAllocated()) return true;
    // The range goes start first, although the arguments come end first.
    SYSTEMTIME range[2] = {ToSystemTime(start), ToSystemTime(end)};
    if (!SendMessageA(handle_, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range))) return false;
    PushDayStates();
    return true;
}

void TvxMonthCalendar::SetDateInternal(TDateTime value)
{
    // The maximum is checked first; a value past a limit becomes the limit itself, losing its time
    // of day, e.g. 45000.5 with a maximum of 44000 gives 44000.
    if (maxDate_ != 0 && WholeDays(value) > maxDate_)
        value = maxDate_;
    else if (minDate_ != 0 && WholeDays(value) < minDate_)
        value = minDate_;
    else if (minDate_ == 0 && WholeDays(value) < 0)
        value = 1;  // 31 December 1899
    // With multi-select both selection ends take the value too.
    if (options_.Contains(mdoMultiSelect)) selStart_ = selEnd_ = value;
    // dateValue_ changes only when the control took the value or there is no window yet.
    if (SetControlSelection(value)) dateValue_ = value;
}

void TvxMonthCalendar::SetDate(TDateTime value)
{
    // A value on the same day is ignored, so SetDate never changes the time of day.
    if (WholeDays(value) == WholeDays(dateValue_)) return;
    // The current time is kept: 45010.2 over a value of 45000.75 gives 45010.75.
    const TDateTime changed = WholeDays(value) + TimeOfDay(dateValue_);
    // A result of exactly 0 counts as no value: nothing is stored and only a repaint follows.
    if (changed == 0) {
        Invalidate();
        return;
    }
    try {
        if (maxDate_ != 0 && WholeDays(changed) > maxDate_)
            throw EDateTimeError(SDateExceedsMaximum, {DateToStr(maxDate_)});
        if (minDate_ != 0 && WholeDays(changed) < minDate_)
            throw EDateTimeError(SDateBelowMinimum, {DateToStr(minDate_)});
        SetDateInternal(changed);
    } catch (...) {
        // The control's selection is put back to the value before the error goes on to the caller.
        SetDateInternal(dateValue_);
        throw;
    }
}

void TvxMonthCalendar::SetTime(TDateTime value)
{
    if (TimeOfDay(value) == TimeOfDay(dateValue_)) return;
    // The day is kept and only the time replaced; a result of 0 is again only a repaint.
    const TDateTime changed = WholeDays(dateValue_) + TimeOfDay(value);
    if (changed != 0)
        SetDateInternal(changed);
    else
        Invalidate();
}

// The end being set is passed by reference and the other end by value, so SetSelectionEnd can test
// it.
void TvxMonthCalendar::SetSelStart(TDateTime value) { SetSelectionEnd(value, selStart_, selEnd_); }

void TvxMonthCalendar::SetSelEnd(TDateTime value) { SetSelectionEnd(value, selEnd_, selStart_); }

// One end of the selection within the limits (beyond one it becomes the limit and raises); the control follows
// when the other end is set and differs.
void TvxMonthCalendar::SetSelectionEnd(TDateTime value, TDateTime& end, TDateTime other)
{
    // The time of day is dropped; a date of 0 leaves the end unchanged.
    value = WholeDays(value);
    if (value == 0) {
        Invalidate();
        return;
    }
    if (maxDate_ != 0 && value > maxDate_) {
        // The end becomes the limit before the error is raised, so it stays within the limits even
        // when the caller catches the error.
        end = maxDate_;
        throw EDateTimeError(SDateExceedsMaximum, {DateToStr(maxDate_)});
    }
    if (minDate_ != 0 && value < minDate_) {
        end = minDate_;
        throw EDateTimeError(SDateBelowMinimum, {DateToStr(minDate_)});
    }
    end = value;
    // Equal ends are not sent here; SelectionChanged then selects the day through SetDate.
    if (other != 0 && other != value) SetControlRange(selEnd_, selStart_);
}

// 0 is no limit on either side, whatever the other limit is.
void TvxMonthCalendar::SetMaxDate(TDateTime value)
{
    // With no minimum set (0), a maximum below day 0 is refused too.
    if (value != 0 && value < minDate_) throw EDateTimeError(SDateBelowMinimum, {DateToStr(minDate_)});
    if (value == maxDate_) return;
    ApplyRange(value, minDate_);
    maxDate_ = value;
}

void TvxMonthCalendar::SetMinDate(TDateTime value)
{
    // A minimum is checked against the maximum only when a maximum is set.
    if (value != 0 && maxDate_ != 0 && value > maxDate_)
        throw EDateTimeError(SDateExceedsMaximum, {DateToStr(maxDate_)});
    if (value == minDate_) return;
    ApplyRange(maxDate_, value);
    minDate_ = value;
}

bool TvxMonthCalendar::InRange(TDateTime date) const
{
    date = WholeDays(date);
    // With no minimum, 0 still works as a lower bound, so days before day 0 count as out of range.
    return !(maxDate_ != 0 && date > maxDate_) && !(date < minDate_);
}

bool TvxMonthCalendar::DateOutOfRange(const SYSTEMTIME& date) const
{
    // The day is capped at the month's length so that EncodeDate accepts it.
    const Word day = std::min<Word>(date.wDay, DaysInMonth(date.wYear, date.wMonth));
    return !InRange(EncodeDate(date.wYear, date.wMonth, day));
}

// The date in the month with the value's day, limited to the month's length.
TDateTime TvxMonthCalendar::DayLimited(Integer year, Integer month) const
{
    // Only the value's day is used: a value on the 31st and February 2023 give 28 February 2023.
    const auto [y, m, d] = Triple(dateValue_);
    (void)y;
    (void)m;
    return EncodeDate(Word(year), Word(month), Word(std::min<Integer>(d, DaysInMonth(Word(year), Word(month)))));
}

bool TvxMonthCalendar::MonthYearInRange(Integer year, Integer month) const { return InRange(DayLimited(year, month)); }

void TvxMonthCalendar::Change()
{
    // Only OnChange; callers decide when a change is reported.
    if (OnChange) OnChange(this);
}

// ---- notifications

void TvxMonthCalendar::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_NOTIFY:
        CNNotify(message);
        return;
    case CN_KEYDOWN:
        // Bit 29 of lParam is set when Alt is held; without Alt, paging and arrow keys skip the
        // base class's dialog-key handling and arrive as ordinary keys in KeyDown.
        if (!ComponentState().Contains(csDesigning) && !(message.LParam & (1 << 29))) {
            switch (message.WParam) {
            case VK_PRIOR:
            case VK_NEXT:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                message.Result = 0;
                return;
            default:
                break;
            }
        }
        break;
    case CM_COLORCHANGED:
        TWinControl::Dispatch(message);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TWinControl::Dispatch(message);
        // A new font can change the control's minimum size.
        AdjustToMinSize();
        Invalidate();
        return;
    case CM_SHOWINGCHANGED:
        TWinControl::Dispatch(message);
        // Hiding or showing the calendar forgets which menu was last shown, so the next title
        // click opens one.
        ClearMenuShownFlags();
        return;
    case WM_SIZE:
        TWinControl::Dispatch(message);
        // At design time a resize keeps to the minimum size unless the calendar fills its parent.
        if (ComponentState().Contains(csDesigning) && align_ != alClient) AdjustToMinSize();
        return;
    case WM_PAINT:
        // The grey painting is used only while a day beyond a limit is in view; otherwise the
        // control paints as usual.
        if (!DaysBeyondLimitsShown()) break;
        PaintDaysBeyondLimitsGrey(message);
        return;
    default:
        break;
    }
    TWinControl::Dispatch(message);
}

// ---- painting

// A day of the view (trailing days too) lies beyond a limit.
bool TvxMonthCalendar::DaysBeyondLimitsShown()
{
    if (minDate_ == 0 && maxDate_ == 0) return false;
    SYSTEMTIME range[2]{};
    // With GMR_DAYSTATE the range includes the trailing days of the partly shown months.
    SendMessageA(handle_, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range));
    return FromSystemDate(range[0]) < minDate_ || (maxDate_ != 0 && FromSystemDate(range[1]) > maxDate_);
}

// The control draws the days beyond the limits as days that can be chosen: it paints into a bitmap, where those
// days are given the colour of the trailing days before the bitmap goes to the screen.
void TvxMonthCalendar::PaintDaysBeyondLimitsGrey(TMessage& message)
{
    PAINTSTRUCT paint{};
    // A DC passed in wParam is painted into directly; only a DC taken from BeginPaint is released
    // with EndPaint.
    HDC target = message.WParam ? reinterpret_cast<HDC>(message.WParam) : BeginPaint(handle_, &paint);
    const Integer width = ClientWidth(), height = ClientHeight();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row y starts at pixels[y * width]; 32-bit
    // BI_RGB pixels hold 0x00RRGGBB.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // The control's own window procedure is called directly, so this class's WM_PAINT handling
        // does not run again for the bitmap.
        CallWindowProcA(defWndProc_, handle_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
        CallWindowProcA(defWndProc_, handle_, WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
        // GDI's pending drawing must be done before the pixels are read through the pointer.
        GdiFlush();
        GreyDaysBeyondLimits(static_cast<uint32_t*>(bits), width, height);
        BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    // The memory DC is released even when no bitmap could be made; nothing is painted then.
    DeleteDC(memory);
    if (!message.WParam) EndPaint(handle_, &paint);
    message.Result = 0;
}

// Every pixel of such a day that is not background (its digits, bold or not) takes the trailing colour.
void TvxMonthCalendar::GreyDaysBeyondLimits(uint32_t* pixels, Integer width, Integer height)
{
    // COLORREF keeps red in the low byte and the bitmap keeps blue there: RGB(255, 0, 0) is
    // 0x0000FF as a COLORREF and 0xFF0000 in the bitmap.
    const auto bitmapColour = [](TColor color) {
        const COLORREF rgb = ColorToRGB(color);
        return uint32_t(GetRValue(rgb)) << 16 | uint32_t(GetGValue(rgb)) << 8 | GetBValue(rgb);
    };
    const uint32_t trailing = bitmapColour(calColors_->ByIndex(MCSC_TRAILINGTEXT));
    // Colours no day's digits are drawn in: no need to ask the control what lies there.
    const uint32_t plain[] = {bitmapColour(calColors_->ByIndex(MCSC_MONTHBK)), trailing,
                              bitmapColour(calColors_->ByIndex(MCSC_BACKGROUND)),
                              bitmapColour(calColors_->ByIndex(MCSC_TITLEBK))};
    for (Integer y = 0; y < height; ++y)
        for (Integer x = 0; x < width; ++x) {
            uint32_t& pixel = pixels[y * width + x];
            // The top byte is masked off; skipping these colours saves a hit test for most pixels.
            if (std::find(std::begin(plain), std::end(plain), pixel & 0xFFFFFF) != std::end(plain)) continue;
            // Every remaining pixel costs one MCM_HITTEST message.
            const MCHITTESTINFO hit = HitTest(x, y);
            if (IsDateHit(hit) && DateOutOfRange(hit.st)) pixel = trailing;
        }
}

void TvxMonthCalendar::CNNotify(TMessage& message)
{
    // Result stays 0 unless DefaultHandler sets another.
    message.Result = 0;
    auto* header = reinterpret_cast<NMHDR*>(message.LParam);
    switch (header->code) {
    case MCN_SELCHANGE:
        SelectionChanged(*reinterpret_cast<NMSELCHANGE*>(header));
        return;
    case MCN_GETDAYSTATE:
        // While loading the request is left as the control sent it; Loaded rebuilds the window
        // afterwards.
        if (!ComponentState().Contains(csLoading)) AnswerDayState(*reinterpret_cast<NMDAYSTATE*>(header));
        return;
    default:
        DefaultHandler(message);
        return;
    }
}

// The control also sends the notice when nothing changed (the platform's calendar when it checks the day every two
// minutes): the value and OnChange follow only a selection that differs.
void TvxMonthCalendar::SelectionChanged(const NMSELCHANGE& change)
{
    // Kept to tell whether anything really changed.
    const TDateTime oldStart = selStart_, oldEnd = selEnd_, oldDay = WholeDays(dateValue_);
    // A date before the minimum becomes the minimum, which SetSelStart would otherwise refuse with
    // an error.
    const auto earliestAllowed = [this](TDateTime date) { return date < minDate_ ? minDate_ : date; };
    SetSelStart(earliestAllowed(FromSystemDate(change.stSelStart)));
    if (options_.Contains(mdoMultiSelect)) {
        SetSelEnd(earliestAllowed(FromSystemDate(change.stSelEnd)));
        // With multi-select the change is only noted; MouseUp reports it once the button is
        // released.
        if (selStart_ != oldStart || selEnd_ != oldEnd) changePending_ = true;
    } else {
        // The other end equals the new one here, so SetSelEnd sends no range to the control.
        SetSelEnd(selStart_);
    }
    // A one-day selection becomes the value; SetDate keeps its time of day.
    if (selStart_ == selEnd_) SetDate(selStart_);
    // Only a single-select change of day fires OnChange here.
    if (!options_.Contains(mdoMultiSelect) && WholeDays(dateValue_) != oldDay) Change();
}

void TvxMonthCalendar::AnswerDayState(NMDAYSTATE& request)
{
    // The answer points at the calendar's own masks, which outlive the notification; for too many
    // months the request is left unanswered.
    if (FillDayStates(request.stStart, request.cDayState)) request.prgDayState = dayStates_.data();
}

// Month i from the start month is asked about each of its days; false for more months than the masks hold.
bool TvxMonthCalendar::FillDayStates(const SYSTEMTIME& start, Integer count)
{
    if (count > Integer(dayStates_.size())) return false;
    for (Integer i = 0; i < count; ++i) {
        // Months count from the start month: start November 2023, i = 2 gives months 12, so month
        // 1 of 2024.
        const Integer months = start.wMonth + i - 1;
        const Integer month = months % 12 + 1;
        const Integer year = start.wYear + months / 12;
        dayStates_[i] = 0;
        for (Integer day = 1; day <= DaysInMonth(Word(year), Word(month)); ++day) {
            // Each day starts as not bold, and OnCalcBoldDay gets the date and its month, day and
            // year.
            bool accept = false;
            if (OnCalcBoldDay)
                OnCalcBoldDay(this, EncodeDate(Word(year), Word(month), Word(day)), month, day, year, accept);
            // Day d sets bit d - 1: day 1 is bit 0, day 31 bit 30.
            if (accept) dayStates_[i] |= 1u << (day - 1);
        }
    }
    return true;
}

// The control may ask for bold days only when it scrolls by itself (which the title handling prevents): the
// calendar gives them whenever other months come into view.
void TvxMonthCalendar::PushDayStates()
{
    if (!HandleAllocated() || !options_.Contains(mdoDayState) || ComponentState().Contains(csLoading)) return;
    SYSTEMTIME range[2]{};
    // With GMR_DAYSTATE the message returns the number of months, partly shown ones included.
    const Integer count =
        Integer(SendMessageA(handle_, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range)));
    // The first month as year * 12 + month, January 2024 being 24289; an unchanged first month
    // means the same days, so OnCalcBoldDay is not asked again.
    const Integer firstMonth = range[0].wYear * 12 + range[0].wMonth;
    if (firstMonth == dayStatesFrom_ || !FillDayStates(range[0], count)) return;
    dayStatesFrom_ = firstMonth;
    SendMessageA(handle_, MCM_SETDAYSTATE, count, reinterpret_cast<LPARAM>(dayStates_.data()));
}

// ---- mouse

MCHITTESTINFO TvxMonthCalendar::HitTest(Integer x, Integer y)
{
    MCHITTESTINFO hit{};
    // cbSize must be set before MCM_HITTEST will fill the structure.
    hit.cbSize = sizeof hit;
    hit.pt = {x, y};
    SendMessageA(Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit;
}

void TvxMonthCalendar::WndProc(TMessage& message)
{
    // At design time, hidden or without a window the calendar handles nothing itself.
    if (ComponentState().Contains(csDesigning) || !Visible() || !HandleAllocated()) {
        TWinControl::WndProc(message);
        return;
    }
    // Read only for the mouse messages below, where it is meaningful.
    const auto& mouse = MessageAs<TWMMouse>(message);
    switch (message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        const MCHITTESTINFO hit = HitTest(mouse.XPos, mouse.YPos);
        // Moves and releases over days beyond the limits are kept from the control, so it neither
        // tracks nor selects them; a release still reaches MouseUp.
        if (IsDateHit(hit) && DateOutOfRange(hit.st)) {
            if (message.Msg == WM_LBUTTONUP) MouseUp(mbLeft, KeysToShiftState(Word(mouse.Keys)), mouse.XPos, mouse.YPos);
            message.Result = 1;
            return;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        FocusCalendar();  // the control itself does not take the focus on a click
        // Recorded before anything else, so that the menu handling can tell a press that came
        // while a menu was up.
        yearMenuWasUp_ = yearMenu_ && yearMenu_->IsInPopup();
        monthMenuWasUp_ = monthMenu_->IsInPopup();
        const MCHITTESTINFO hit = HitTest(mouse.XPos, mouse.YPos);
        // Title parts and days beyond the limits go to MouseDown instead of the control; other
        // presses reach the control as usual.
        if (IsTitleHit(hit.uHit) || (IsDateHit(hit) && DateOutOfRange(hit.st))) {
            MouseDown(mbLeft, KeysToShiftState(Word(mouse.Keys)), mouse.XPos, mouse.YPos);
            message.Result = 1;
            return;
        }
        break;
    }
    default:
        break;
    }
    TWinControl::WndProc(message);
}

void TvxMonthCalendar::MouseMove(TShiftState shift, Integer x, Integer y)
{
    const SYSTEMTIME st = HitTest(x, y).st;
    // Outside the days the hit date is empty, so the handler then gets zeros.
    if (OnMouseMove) OnMouseMove(this, shift, x, y, st.wMonth, st.wDay, st.wYear);
}

void TvxMonthCalendar::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    const SYSTEMTIME st = HitTest(x, y).st;
    // A day outside 1 to 32 is passed as 0.
    const Integer day = st.wDay >= 1 && st.wDay <= 32 ? st.wDay : 0;
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y, st.wMonth, day, st.wYear);
    if (!options_.Contains(mdoMultiSelect)) return;
    // The multi-select change noted by SelectionChanged fires once here and is then forgotten.
    if (changePending_) Change();
    changePending_ = false;
}

void TvxMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    const MCHITTESTINFO hit = HitTest(x, y);
    const Integer day = hit.st.wDay >= 1 && hit.st.wDay <= 32 ? hit.st.wDay : 0;
    try {
        // An exception from the handler ends the press: only the menu flags are cleared and
        // nothing else happens.
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y, hit.st.wMonth, day, hit.st.wYear);
    } catch (...) {
        ClearMenuShownFlags();
        return;
    }
    if (IsDateHit(hit)) {
        ClearMenuShownFlags();
        // A day beyond a limit selects the nearer limit instead: above the maximum the maximum,
        // otherwise the minimum.
        if (DateOutOfRange(hit.st)) SetDate(maxDate_ != 0 && WholeDays(FromSystemDate(hit.st)) > maxDate_ ? maxDate_ : minDate_);
        return;
    }
    switch (hit.uHit) {
    case MCHT_TITLEBTNPREV:
    case MCHT_TITLEBTNNEXT:
        ClearMenuShownFlags();
        StepTitleButton(hit.uHit == MCHT_TITLEBTNNEXT);
        return;
    case MCHT_TITLEYEAR:
        ShowYearMenu(hit, x, y);
        return;
    case MCHT_TITLEMONTH:
        ShowMonthMenu(hit, x, y);
        return;
    default:
        ClearMenuShownFlags();
        return;
    }
}

void TvxMonthCalendar::VisibleMonths(SYSTEMTIME& first, SYSTEMTIME& last)
{
    SYSTEMTIME range[2]{};
    // GMR_VISIBLE gives the first and last wholly shown months.
    SendMessageA(Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
    first = range[0];
    last = range[1];
}

// The month and year whose title holds the point. The control may leave the date of a title hit empty: then the
// first day of the month below the title tells it (the second week of a month lies wholly in it).
SYSTEMTIME TvxMonthCalendar::TitleDateAt(const MCHITTESTINFO& hit)
{
    SYSTEMTIME date{};
    if (hit.st.wMonth != 0) {
        date = hit.st;
    } else {
        SYSTEMTIME last;
        VisibleMonths(date, last);
        const Integer bottom = ClientHeight();
        // Scans down one pixel at a time; when no day with a month is found, the first visible
        // month stands.
        for (Integer y = hit.pt.y; y < bottom; ++y) {
            const MCHITTESTINFO below = HitTest(hit.pt.x, y);
            if (below.uHit == MCHT_CALENDARDATE && below.st.wMonth != 0) {
                date = below.st;
                break;
            }
        }
    }
    // Only the month and year matter, so the day is fixed at 1.
    date.wDay = 1;
    return date;
}

// From the point down to the first row off the title part (the bottom); then, one pixel above it, sideways (dx)
// to the first column off the part: (that column, the bottom).
TPoint TvxMonthCalendar::TitleEdge(Integer x, Integer y, UINT part, Integer dx)
{
    while (HitTest(x, y).uHit == part) ++y;
    while (HitTest(x, y - 1).uHit == part) x += dx;
    // Callers add one to y, so the menus open just below the title part.
    return Point(x, y);
}

void TvxMonthCalendar::StepTitleButton(bool next)
{
    SYSTEMTIME first, last;
    VisibleMonths(first, last);
    // The control's scroll step in months.
    const Integer step = Integer(SendMessageA(Handle(), MCM_GETMONTHDELTA, 0, 0));
    if (next) {
        // Forward counts from the last visible month: December 2023 with a step of 1 gives month
        // 13, so January 2024.
        Integer month = last.wMonth + step, year = last.wYear;
        if (month > 12) {
            month -= 12;
            ++year;
        }
        const TDateTime target = DayLimited(year, month);
        // A target past the maximum selects the maximum and beeps.
        if (maxDate_ != 0 && target > maxDate_) {
            SetDate(maxDate_);
            MessageBeep(0);
        } else {
            SetDate(target);
        }
    } else {
        Integer month = first.wMonth - step, year = first.wYear;
        if (month < 1) {
            month += 12;
            --year;
        }
        const TDateTime target = DayLimited(year, month);
        // A target before the minimum selects the minimum and beeps; with no minimum (0) the
        // comparison is still made against day 0.
        if (target >= minDate_) {
            SetDate(target);
        } else {
            SetDate(minDate_);
            MessageBeep(0);
        }
    }
    // OnChange fires even when the date did not change.
    Change();
}

// Shows the menu; true when it closed without a choice. (A chosen item clears the menu-shown flags after the menu
// has closed, so that the next click on the title opens it again; a click that closed the menu opens nothing.)
bool TvxMonthCalendar::PopupAt(TCalendarPopupMenu* menu, TPoint point)
{
    const TPoint screen = ClientToScreen(point);
    // An item's click sets itemChosen_ while Popup is still running.
    itemChosen_ = false;
    menu->Popup(screen.x, screen.y);
    return !itemChosen_;
}

void TvxMonthCalendar::ShowYearMenu(const MCHITTESTINFO& hit, Integer x, Integer y)
{
    monthMenuShown_ = false;
    const SYSTEMTIME under = TitleDateAt(hit);
    // A second click on the same title while the year menu was up, or after it closed without a
    // choice, only closes it; lastTitleMonth_ tells the titles of different months apart.
    if ((yearMenuWasUp_ || yearMenuShown_) && under.wMonth == lastTitleMonth_) {
        yearMenuShown_ = false;
        return;
    }
    lastTitleMonth_ = under.wMonth;
    const TPoint edge = TitleEdge(x, y, MCHT_TITLEYEAR, -1);
    TPoint point = Point(edge.x + 1, edge.y + 1);  // the year's left edge, below it

    // The menu is made on first use and refilled on every click.
    if (!yearMenu_) yearMenu_ = new TCalendarPopupMenu(this);
    yearMenu_->Items()->Clear();
    const TvxPopupYearOptions& layout = *popupYearOptions_;
    const std::string& editLabel = vxIntl()->MonthCalendar()->PopupYearLabel;
    const auto addItem = [this](const std::string& caption) {
        auto* item = new TMenuItem(yearMenu_);
        item->SetCaption(caption);
        item->OnClick = [this](TObject* sender) { YearItemClick(sender); };
        yearMenu_->Items()->Add(item);
        return item;
    };
    if (layout.ShowEditYear) {
        addItem(editLabel);
        addItem("-");
    }
    // The value's month decides which years are enabled.
    const Integer month = std::get<1>(Triple(dateValue_));
    for (Integer year = layout.StartYear; year < layout.StartYear + layout.YearsPerColumn * layout.NumberColumns;
         ++year) {
        TMenuItem* item = addItem(IntToStr(year));
        item->SetChecked(year == under.wYear);
        item->SetEnabled(MonthYearInRange(year, month));
        // Each YearsPerColumn-th year starts a new column with a bar break: with the defaults 2000
        // opens the second column.
        const bool columnStart = (year - layout.StartYear) % layout.YearsPerColumn == 0;
        if ((columnStart && year != layout.StartYear) ||
            (year == layout.StartYear && layout.ShowEditYear && layout.YearsPerColumn != 1))
            item->SetBreak(TMenuItem::mbBarBreak);
    }
    if (layout.ShowEditYear && layout.YearsPerColumn != 1) {
        const TCustomForm* form = GetParentForm(this);
        // The menu moves left by the edit label's width plus a gap scaled by the form's pixels per
        // inch.
        if (form) point.x -= form->Canvas()->TextWidth(editLabel) + form->PixelsPerInch() * 45 / 96;
    }
    // The title's month and year are kept for the item handlers.
    titleHit_ = under;
    yearMenuShown_ = false;
    // Cleared first, then true only when the menu closed without a choice.
    yearMenuShown_ = PopupAt(yearMenu_, point);
}

void TvxMonthCalendar::ShowMonthMenu(const MCHITTESTINFO& hit, Integer x, Integer y)
{
    yearMenuShown_ = false;
    const SYSTEMTIME under = TitleDateAt(hit);
    if ((monthMenuWasUp_ || monthMenuShown_) && under.wMonth == lastTitleMonth_) {
        // Clears the year flag as well as the month flag.
        ClearMenuShownFlags();
        return;
    }
    lastTitleMonth_ = under.wMonth;
    const TPoint edge = TitleEdge(x, y, MCHT_TITLEMONTH, 1);
    for (Integer month = 1; month <= 12; ++month) {
        TMenuItem* item = monthMenu_->Items()->Items(month - 1);
        item->SetChecked(month == under.wMonth);
        // A month is enabled when the value's day, capped to that month, lies within the limits.
        item->SetEnabled(MonthYearInRange(under.wYear, month));
    }
    titleHit_ = under;
    monthMenuShown_ = false;
    monthMenuShown_ = PopupAt(monthMenu_, Point(edge.x - 1, edge.y + 1));  // the month's right edge, below it
}

void TvxMonthCalendar::MonthItemClick(TObject* sender)
{
    // Cleared so that the next title click opens a menu again; itemChosen_ tells PopupAt a choice
    // was made.
    ClearMenuShownFlags();
    itemChosen_ = true;
    const Integer day = std::get<2>(Triple(dateValue_));
    SYSTEMTIME first, last;
    VisibleMonths(first, last);
    const std::string caption = static_cast<TMenuItem*>(sender)->Caption();
    Integer chosen = 1;
    while (chosen < 12 && LongMonthNames[chosen] != caption) ++chosen;
    const Integer clicked = titleHit_.wMonth, clickedYear = titleHit_.wYear;
    // Choosing the clicked month changes nothing and fires no OnChange.
    if (chosen == clicked) return;
    Integer shown, shownYear;
    // The view moves by as many months as the chosen month differs from the clicked one: with
    // March and April visible, March clicked and June chosen, shown = 6 + 4 - 3 = 7, so July
    // becomes the last month and June takes March's place.
    if (clicked < chosen) {
        shown = chosen + last.wMonth - clicked;
        shownYear = last.wYear;
        if (shown > 12) {
            shown -= 12;
            ++shownYear;
        }
    } else {
        // Backwards from the first month: March and April visible, April clicked, January chosen
        // gives 1 + 3 - 4 = 0, so December of the year before.
        shown = chosen + first.wMonth - clicked;
        shownYear = clickedYear;
        if (shown < 1) {
            shown += 12;
            --shownYear;
        }
    }
    // This only moves the control's view; dateValue_ is left as it was.
    SetControlSelection(EncodeDate(Word(shownYear), Word(shown), 1));
    // The value moves to the chosen month with its day capped to that month's length.
    SetDate(EncodeDate(Word(clickedYear), Word(chosen),
                       Word(std::min<Integer>(day, DaysInMonth(Word(clickedYear), Word(chosen))))));
    Change();
}

void TvxMonthCalendar::YearItemClick(TObject* sender)
{
    ClearMenuShownFlags();
    itemChosen_ = true;
    const auto [y, m, d] = Triple(dateValue_);
    (void)y;
    // A zero limit decodes to day 0's date; the flags below stop it from counting.
    const auto [ymax, mmax, dmax] = Triple(maxDate_);
    const auto [ymin, mmin, dmin] = Triple(minDate_);
    Integer lowest = 0, highest = 0;
    // The earliest year whose copy of the value's month and day is not before the minimum: a
    // minimum of 15 June 2020 and a value on 10 March give 2021.
    if (minDate_ != 0) lowest = TDayTriple{ymin, m, d} < TDayTriple{ymin, mmin, dmin} ? ymin + 1 : ymin;
    // Likewise the latest year whose copy is not after the maximum; 0 stands for no bound.
    if (maxDate_ != 0) highest = TDayTriple{ymax, m, d} > TDayTriple{ymax, mmax, dmax} ? ymax - 1 : ymax;

    Integer year = 0;
    const std::string caption = static_cast<TMenuItem*>(sender)->Caption();
    if (caption != vxIntl()->MonthCalendar()->PopupYearLabel) {
        year = StrToInt(caption);
    } else if (!AskYear(lowest, highest, year)) {
        return;
    }
    MoveToYear(year);
}

// Asks for a year until an acceptable one is given; false on Cancel, or when no year is acceptable and the first
// answer is not.
bool TvxMonthCalendar::AskYear(Integer lowest, Integer highest, Integer& year)
{
    const auto [unused, m, d] = Triple(dateValue_);
    (void)unused;
    const auto afterMax = [&](Integer y) { return maxDate_ != 0 && TDayTriple{y, m, d} > Triple(maxDate_); };
    // With no minimum (0) the triple of day 0 still serves as the lower bound.
    const auto beforeMin = [&](Integer y) { return TDayTriple{y, m, d} < Triple(minDate_); };
    // A number beyond a limit is replaced by the nearest acceptable year; text that is not a
    // number stays as typed.
    const auto propose = [&](const std::string& text) {
        Integer value;
        if (!TryStrToInt(text, value)) return text;
        if (afterMax(value) && highest != 0) return IntToStr(highest);
        if (beforeMin(value) && lowest != 0) return IntToStr(lowest);
        return text;
    };
    const std::string prompt = vxIntl()->MonthCalendar()->EnterYearPrompt;
    std::string boxCaption = prompt, boxPrompt = "Enter New Year:";
    // The caption shows the acceptable years; without any bound the prompt is a single space.
    if (lowest != 0 && highest != 0)
        boxCaption += " (" + IntToStr(lowest) + "-" + IntToStr(highest) + ")";
    else if (lowest != 0)
        boxCaption += " (>=" + IntToStr(lowest) + ")";
    else if (highest != 0)
        boxCaption += " (<=" + IntToStr(highest) + ")";
    else
        boxPrompt = " ";
    // A minimum of 1 May 2024, a maximum of 31 May 2024 and a value on 10 March give lowest 2025
    // and highest 2024, so no year is acceptable.
    const bool someYearAcceptable = lowest == 0 || highest == 0 || lowest <= highest;
    // The first answer offered is the clicked title's year, moved within the bounds.
    std::string answer = propose(IntToStr(titleHit_.wYear));
    while (true) {
        if (!InputQuery(boxCaption, boxPrompt, answer)) return false;
        // A year counts only from 1 to 9999 and within both limits.
        if (TryStrToInt(answer, year) && year != -1 && year > 0 && year <= 9999 && !afterMax(year) && !beforeMin(year))
            return true;
        // With no acceptable year a refused answer ends the asking.
        if (!someYearAcceptable) return false;
        answer = propose(answer);
    }
}

void TvxMonthCalendar::MoveToYear(Integer year)
{
    // The title's own year changes nothing and fires no OnChange.
    if (year == titleHit_.wYear) return;
    SYSTEMTIME first, last;
    VisibleMonths(first, last);
    const auto [unused, m, d] = Triple(dateValue_);
    (void)unused;
    // Forward the last visible month is used and backward the first, so the view scrolls in the
    // direction of the new year.
    const Word shownMonth = year > titleHit_.wYear ? last.wMonth : first.wMonth;
    SetControlSelection(EncodeDate(Word(year), shownMonth, 1));
    // The day is capped in the new year: 29 February 2024 to 2025 gives 28 February.
    SetDate(EncodeDate(Word(year), Word(m), Word(std::min<Integer>(d, DaysInMonth(Word(year), Word(m))))));
    Change();
}

// ---- keys

void TvxMonthCalendar::KeyDown(Word& key, TShiftState shift)
{
    // The base class runs first, so its key handlers see the key before the calendar acts.
    TWinControl::KeyDown(key, shift);
    const bool pageKey = key == VK_PRIOR || key == VK_NEXT;
    const bool arrowKey = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    if (!pageKey && !arrowKey) return;
    if (arrowKey && options_.Contains(mdoMultiSelect) && shift.Contains(ssShift))
        KeyExtendRange(key);
    else if (pageKey && !StepMonth(key == VK_NEXT)) {
        key = 0;
        return;
    } else if (arrowKey)
        StepDays(key);
    // Every handled key fires OnChange, even when the date stayed.
    Change();
    // Zeroed so the control does not also act on the key.
    key = 0;
}

// The same day a month earlier or later, limited to that month's length; false when a range of days is selected.
bool TvxMonthCalendar::StepMonth(bool forward)
{
    SYSTEMTIME reference{};
    if (options_.Contains(mdoMultiSelect)) {
        SYSTEMTIME range[2]{};
        SendMessageA(Handle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
        // More than one day selected gives false and nothing moves.
        if (FromSystemDate(range[0]) != FromSystemDate(range[1])) return false;
        reference = range[0];
    } else {
        SendMessageA(Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&reference));
    }
    // The reference has no time of day, but SetDate keeps the value's time; a month past a limit
    // raises there.
    SetDate(IncMonth(FromSystemDate(reference), forward ? 1 : -1));
    return true;
}

void TvxMonthCalendar::StepDays(Word key)
{
    static const struct {
        Word Key;
        Integer Days;
    } steps[] = {{VK_LEFT, -1}, {VK_UP, -7}, {VK_RIGHT, 1}, {VK_DOWN, 7}};
    for (const auto& step : steps)
        if (step.Key == key) SetDate(dateValue_ + step.Days);
}

// Shift with an arrow: the range grows or shrinks at its end away from the anchor (the value).
void TvxMonthCalendar::KeyExtendRange(Word key)
{
    SYSTEMTIME range[2]{};
    SendMessageA(Handle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
    const TDateTime anchor = WholeDays(dateValue_);
    TDateTime start = FromSystemDate(range[0]), end = FromSystemDate(range[1]);
    const Integer days = key == VK_UP || key == VK_DOWN ? 7 : 1;
    const bool backwards = key == VK_LEFT || key == VK_UP;
    // With the anchor at 100 and range 100 to 103, Left gives 100 to 102 (shrinks); with range 97
    // to 100, Left gives 96 to 100 (grows).
    if (backwards && end > anchor) {
        start = anchor;
        end -= days;
    } else if (backwards) {
        end = anchor;
        start -= days;
    } else if (anchor < end) {
        start = anchor;
        end += days;
    } else {
        end = anchor;
        start += days;
    }
    // Only the control's selection changes here; SelectionChanged brings the calendar's ends in
    // line when the control reports it.
    SetControlRange(end, start);
}

void TvxMonthCalendar::Publish(TPublisher<TvxMonthCalendar>& p)
{
    p.Property("BorderStyle", &TvxMonthCalendar::BorderStyle, &TvxMonthCalendar::SetBorderStyle).Default(bsNone);
    p.Property("CalColors", &TvxMonthCalendar::CalColors, &TvxMonthCalendar::SetCalColors);
    p.Property("Date", &TvxMonthCalendar::Date, &TvxMonthCalendar::SetDate).DateTime();
    p.Property("Time", &TvxMonthCalendar::Time, &TvxMonthCalendar::SetTime).DateTime();
    // The defaults for Color, ParentColor and TabStop match what the constructor sets.
    p.Property("Color", &TvxMonthCalendar::Color, &TvxMonthCalendar::SetColor)
        .Default(clWindow)
        .Idents(ColorIdentToInt, ColorIntToIdent);
    p.Property("Options", &TvxMonthCalendar::Options, &TvxMonthCalendar::SetOptions)
        .Default(TvxMonthOptions{mdoDayState});
    p.Property("PopupYearOptions", &TvxMonthCalendar::PopupYearOptions, &TvxMonthCalendar::SetPopupYearOptions);
    p.Property("FirstDayOfWeek", &TvxMonthCalendar::FirstDayOfWeek, &TvxMonthCalendar::SetFirstDayOfWeek)
        .Default(vxdowLocaleDefault);
    p.Property("Height", &TvxMonthCalendar::Height, &TvxMonthCalendar::SetHeight);
    p.Property("MaxSelectCount", &TvxMonthCalendar::MaxSelectCount, &TvxMonthCalendar::SetMaxSelectCount).Default(31);
    // A limit of 0 is the default and means no limit on that side.
    p.Property("MaxDate", &TvxMonthCalendar::MaxDate, &TvxMonthCalendar::SetMaxDate).Default(0.0).DateTime();
    p.Property("MinDate", &TvxMonthCalendar::MinDate, &TvxMonthCalendar::SetMinDate).Default(0.0).DateTime();
    p.Property("ParentColor", &TvxMonthCalendar::ParentColor, &TvxMonthCalendar::SetParentColor).Default(false);
    p.Property("TabStop", &TvxMonthCalendar::TabStop, &TvxMonthCalendar::SetTabStop).Default(true);
    p.Property("Width", &TvxMonthCalendar::Width, &TvxMonthCalendar::SetWidth);
    p.Property("OnCalcBoldDay", &TvxMonthCalendar::OnCalcBoldDay);
    p.Property("OnChange", &TvxMonthCalendar::OnChange);
    p.Property("OnMouseDown", &TvxMonthCalendar::OnMouseDown);
    p.Property("OnMouseMove", &TvxMonthCalendar::OnMouseMove);
    p.Property("OnMouseUp", &TvxMonthCalendar::OnMouseUp);
}
