// The date/time picker's drop-down calendar: dropping it down, placing it, closing it by keys, clicks and the mouse
// hook, and the classes it is made of (the popup calendar, the combo button and the calendar's settings).
#include "vxcontrols/dates/vxdbdatetimepicker.h"

#include <string>

#include "db/DataSet.h"
#include "db/Field.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"
#include "vxcontrols/dates/vxdbdatetimepickerInternal.h"

using namespace datetimepicker;

namespace {

// One mouse hook for the whole program, there while a calendar is showing.
HHOOK calendarMouseHook = nullptr;

}  // namespace

// Does nothing when no hook is installed, so it is harmless to call twice. CloseUp calls it each
// time it finishes.
void datetimepicker::RemoveCalendarMouseHook()
{
    if (!calendarMouseHook) return;
    UnhookWindowsHookEx(calendarMouseHook);
    calendarMouseHook = nullptr;
}

namespace {

// False when the window's rectangle cannot be read, so a press is then treated as outside that
// window.
bool PointInWindow(HWND window, POINT point)
{
    RECT rect;
    return GetWindowRect(window, &rect) && PtInRect(&rect, point);
}

// A press outside the calendar and its picker closes the calendar of the active control, taking its date, unless
// one of the calendar's title menus is open.
LRESULT CALLBACK DateTimePickerMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The next hook runs first, and every path returns its result, so this hook watches presses
    // but never swallows one.
    const LRESULT result = CallNextHookEx(calendarMouseHook, code, wParam, lParam);
    if (code < 0 || (wParam != WM_LBUTTONDOWN && wParam != WM_NCLBUTTONDOWN)) return result;
    // Only the picker that holds the focus is checked. A calendar left showing by any other picker
    // is not closed from here.
    auto* picker = dynamic_cast<TvxDBCustomDateTimePicker*>(Screen->ActiveControl());
    if (!picker || !picker->DroppedDown() || picker->PopupCalendar()->IsMenuActive()) return result;
    const POINT point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
    if (PointInWindow(picker->PopupCalendar()->Handle(), point) || PointInWindow(picker->Handle(), point))
        return result;
    // The close runs inside the system's hook call. An exception from it goes to the application's
    // handler rather than unwinding through that call.
    try {
        picker->CloseUp(true);
    } catch (...) {
        Application->HandleException(picker);
    }
    return result;
}

// Installs a thread-local mouse hook at most once. A second drop-down reuses the installed hook.
void InstallCalendarMouseHook()
{
    if (!calendarMouseHook)
        calendarMouseHook = SetWindowsHookExA(WH_MOUSE, DateTimePickerMouseHook, GetModuleHandleA(nullptr),
                                              GetCurrentThreadId());
}

}  // namespace

// ---- drop-down calendar

bool TvxDBCustomDateTimePicker::DroppedDown() const { return popup_ && popup_->Visible(); }

// Copies the settings into the picker's own options object; the caller keeps ownership of value.
void TvxDBCustomDateTimePicker::SetCalendarAttributes(TvxCalendarOptions* value)
{
    calendarAttributes_->Assign(value);
}

// The button toggles the calendar. enteringByButton_ is set only while the focus moves and the
// drop-down runs, and it is cleared on both the normal and the exception path.
void TvxDBCustomDateTimePicker::ButtonClick()
{
    if (DroppedDown()) {
        CloseUp(true);
        return;
    }
    enteringByButton_ = true;
    try {
        // Taking the focus can fail or be moved elsewhere, so the calendar drops down only if the
        // picker really has the focus.
        if (CanFocus()) SetFocus();
        if (Focused()) DropDown();
    } catch (...) {
        enteringByButton_ = false;
        throw;
    }
    enteringByButton_ = false;
}

// A picker that cannot be modified shows no calendar: the edit becomes read-only with its caret
// hidden. Otherwise the value and modified flag are kept for a cancelled close, and pending typed
// digits are committed first so they count.
void TvxDBCustomDateTimePicker::DropDown()
{
    if (DroppedDown()) return;
    if (!CanModify()) {
        ShowSelectionCaret(false);
        TCustomEdit::SetReadOnly(true);
        return;
    }
    TCustomEdit::SetReadOnly(false);
    dropDownValue_ = value_;
    dropDownModified_ = Modified();
    dropDownBeganEdit_ = false;
    CommitTypedDigits();
    digitsPending_ = false;
    ShowSelectionCaret(false);
    // The calendar is created once per focus stay, because DoExit deletes it. Its parent is the
    // picker, but CreateWnd moves the window onto the desktop.
    const bool created = !popup_;
    if (created) {
        popup_ = new TvxPopupCalendar(this);
        popup_->SetVisible(false);
        popup_->SetParent(this);
    }
    PrepareCalendar();
    RECT minimum{};
    // The control's smallest size, given as a rectangle. ShowCalendar never makes the calendar
    // smaller than this.
    SendMessageA(popup_->Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum));
    // An empty picker seeds today's date, clamped by InLimits. It first asks for edit mode,
    // recording whether a browsing dataset was put into editing, so that a cancel can undo just
    // that.
    if (Text().empty() || value_ == 0) {
        TDataSet* dataSet = dataLink_->DataSet();
        const bool browsing = dataSet && dataSet->State() == dsBrowse;
        EditCanModify();
        dropDownBeganEdit_ = browsing && dataLink_->Editing();
        SetModifiedState(true);
        SetValue(InLimits(::Date()));
    }
    SetText(FormatValue(value_));
    popup_->SetDateInternal(value_);
    SetSelStart(0);
    SetSelLength(0);
    if (OnDropDown) OnDropDown(this);
    // Hints stay off while the calendar is open; CloseCalendar turns them back on.
    SetShowHint(false);
    ShowCalendar(created, Point(minimum.right - minimum.left, minimum.bottom - minimum.top));
    InstallCalendarMouseHook();
}

void TvxDBCustomDateTimePicker::PrepareCalendar()
{
    TvxCalendarOptions* options = calendarAttributes_.get();
    popup_->SetBorderStyle(bsSingle);
    popup_->SetCalColors(options->Colors());
    popup_->OnCalcBoldDay = OnCalcBoldDay;
    popup_->SetOptions(options->Options());
    // Limits changed since the last drop-down may lie wholly below the calendar's minimum.
    popup_->SetMinDate(0);
    // With the minimum at 0, the new maximum and then the new minimum are set against a range that
    // already admits them.
    popup_->SetMaxDate(EffectiveMaxDate());
    popup_->SetMinDate(EffectiveMinDate());
    popup_->SetFont(options->Font());
    popup_->SetPopupYearOptions(options->PopupYearOptions());
    popup_->SetFirstDayOfWeek(options->FirstDayOfWeek());
}

// At least the calendar's smallest size, placed by the picker's window on the screen.
void TvxDBCustomDateTimePicker::ShowCalendar(bool created, TPoint minimum)
{
    // A configured size of 0, or one below the smallest, gives the smallest. With a smallest width
    // of 180, settings of 0 and 150 both give 180, and 220 gives 220.
    const auto atLeast = [](Integer wanted, Integer least) { return wanted != 0 && wanted >= least ? wanted : least; };
    const TPoint size =
        Point(atLeast(calendarAttributes_->Width(), minimum.x), atLeast(calendarAttributes_->Height(), minimum.y));
    RECT picker, workArea;
    GetWindowRect(Handle(), &picker);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const TPoint at = PlaceCalendar(calendarAttributes_->Alignment(), picker, size, workArea.bottom, Screen->Width(),
                                    ComboButtonWidth());
    const HWND window = popup_->Handle();
    const UINT flags = SWP_SHOWWINDOW | SWP_NOACTIVATE;
    // A new window is placed before it becomes visible. A reused one is shown, then moved and
    // raised, because it may lie behind other windows. Neither path activates it.
    if (created) {
        SetWindowPos(window, HWND_TOPMOST, at.x, at.y, size.x, size.y, flags);
        popup_->SetVisible(true);
    } else {
        popup_->SetVisible(true);
        SetWindowPos(window, HWND_TOPMOST, at.x, at.y, size.x, size.y, flags);
        popup_->BringToFront();
    }
}

// Worked example: picker left 100, right 300, top 500, bottom 521, size 180x160, work area bottom
// 600. Below, y would be 520, and 520+160 passes 600 while 500-160=340 is above 0, so y=340. Left
// alignment gives (101,340). Right alignment with a 17-pixel bar gives 300-180-1-17+1=103.
TPoint TvxDBCustomDateTimePicker::PlaceCalendar(TvxDTCalAlignment alignment, const TRect& picker, TPoint size,
                                                Integer workAreaBottom, Integer screenWidth, Integer scrollBarWidth)
{
    const Integer pickerWidth = picker.right - picker.left;
    Integer y = picker.bottom - 1;
    // When there is room neither below nor above, the calendar stays below and overlaps the
    // picker's bottom edge by one pixel.
    if (workAreaBottom < y + size.y && picker.top - size.y > 0) y = picker.top - size.y;
    const Integer rightAligned = picker.left + pickerWidth - size.x - 1;
    Integer x = rightAligned;
    // A calendar that would reach the screen's right edge ignores the alignment and keeps the
    // right-aligned position.
    if (size.x + picker.left < screenWidth) {
        switch (alignment) {
        case vxdtaLeft: x = picker.left; break;
        case vxdtaRight: x = rightAligned - scrollBarWidth; break;
        case vxdtaCenter: x = picker.left + (pickerWidth - size.x - scrollBarWidth - 1) / 2; break;
        }
    }
    return Point(x + 1, y);
}

void TvxDBCustomDateTimePicker::CloseUp(bool accept)
{
    // Closing can lead back here, for instance through a cancel-mode notice or the mouse hook. The
    // flag makes those nested calls return at once.
    if (closing_) return;
    closing_ = true;
    // However the closing ends, the next drop-down can close again and no hook stays behind.
    struct TClosed {
        bool& closing;
        ~TClosed()
        {
            closing = false;
            RemoveCalendarMouseHook();
        }
    } closed{closing_};
    CloseCalendar(accept);
}

void TvxDBCustomDateTimePicker::CloseCalendar(bool accept)
{
    if (!DroppedDown()) return;
    // Ends any mouse capture, such as a press on the calendar or the button, before the window
    // hides.
    if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
    // The date and its text are read while the calendar still holds them. A cancel uses 0 and
    // empty text.
    const TDateTime date = accept ? popup_->Date() : 0;
    const std::string text = accept ? DisplayTextFor(popup_->Date()) : std::string();
    SetWindowPos(popup_->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    popup_->SetVisible(false);
    // A cancel restores the value from before the drop-down; an unmodified picker also loses the
    // edit mode the drop-down began.
    if (!accept) {
        SetValue(dropDownValue_);
        if (!dropDownModified_) UndoDropDownEdit();
    } else if (Field() && text != DisplayTextFor(Field()->AsDateTime()) && CanEditData()) {
        if (!text.empty())
            SetDate(date);
        else
            SetText("");
        SetModifiedState(true);
    }
    if (OnCloseUp) OnCloseUp(this);
    SetShowHint(true);
    ShowSelectionCaret(true);
    ShowSelectionCaret(false);
    Invalidate();
    // Reselects the current section so keyboard editing resumes where it was.
    SelectSection();
}

// A cancelled calendar leaves an unmodified picker unmodified, and the record in browse mode where the drop-down put
// it into edit mode.
void TvxDBCustomDateTimePicker::UndoDropDownEdit()
{
    // Reloads the field's value into the picker.
    if (Field()) dataLink_->Reset();
    SetModifiedState(false);
    TDataSet* dataSet = dataLink_->DataSet();
    // The record is cancelled only when this drop-down began the edit and the dataset is still
    // editing.
    if (dropDownBeganEdit_ && dataSet && dataSet->State() == dsEdit) dataSet->Cancel();
    dropDownBeganEdit_ = false;
}

// The calendar's own notices that change nothing never come here; a year given in its year box comes after the box
// took the focus, which closed the calendar.
void TvxDBCustomDateTimePicker::CalendarChanged()
{
    // Each date change in the calendar puts the record into edit mode, marks the picker modified
    // and takes the new date.
    if (!popup_ || !CanModify()) return;
    EditCanModify();
    SetModifiedState(true);
    SetDate(popup_->Date());
}

void TvxDBCustomDateTimePicker::CMCancelMode(TMessage& message)
{
    // LParam carries the control that cancelled the mode. Anything other than the calendar or the
    // button closes the drop-down and accepts its date.
    const auto* sender = reinterpret_cast<const TControl*>(message.LParam);
    if (sender != popup_ && sender != button_)
        CloseUp(true);
    else
        CommitTypedDigits();
}

// The calendar is destroyed whenever the picker loses the focus, so the next drop-down builds a
// fresh one.
void TvxDBCustomDateTimePicker::DoExit()
{
    TCustomEdit::DoExit();
    delete popup_;
    popup_ = nullptr;
}

// ---- TvxPopupCalendar

namespace {

TComponent* PickerOwner(TComponent* owner)
{
    // Runs before the base constructor, so the static cast of the owner below is reached only for
    // a picker.
    if (!dynamic_cast<TvxDBCustomDateTimePicker*>(owner)) throw EInvalidCast("Invalid class typecast");
    return owner;
}

}  // namespace

TvxPopupCalendar::TvxPopupCalendar(TComponent* owner)
        : TvxMonthCalendar(PickerOwner(owner)), picker_(static_cast<TvxDBCustomDateTimePicker*>(owner))
{
    controlStyle_.Include(csReplicatable);
}

void TvxPopupCalendar::CreateParams(TCreateParams& params)
{
    TvxMonthCalendar::CreateParams(params);
    params.Style |= WS_BORDER;
    // The extended style is replaced, not added to. A tool window stays off the taskbar.
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.ClassStyle = CS_SAVEBITS;
}

// On the desktop, not on the form; the control draws itself as focused without taking the focus.
void TvxPopupCalendar::CreateWnd()
{
    TvxMonthCalendar::CreateWnd();
    ::SetParent(handle_, GetDesktopWindow());
    // Sending WM_SETFOCUS straight to the default window procedure makes the control draw focused
    // while the picker keeps the real focus.
    CallWindowProcA(defWndProc_, handle_, WM_SETFOCUS, 0, 0);
}

// A release on a day closes the drop-down; on the title, the day names or the week numbers it stays open.
void TvxPopupCalendar::Dispatch(TMessage& message)
{
    TvxMonthCalendar::Dispatch(message);
    if (message.Msg != WM_LBUTTONUP) return;
    const TWMMouse& mouse = MessageAs<TWMMouse>(message);
    const UINT hit = HitTest(mouse.XPos, mouse.YPos).uHit;
    // The hit test uses the release point in the calendar's client coordinates.
    if ((hit & MCHT_CALENDAR) && (hit & (MCHT_CALENDAR | 2)) != (MCHT_CALENDAR | 2)) picker_->CloseUp(true);
}

void TvxPopupCalendar::Change()
{
    TvxMonthCalendar::Change();
    // The base notification runs first, then the picker takes the calendar's date.
    picker_->CalendarChanged();
}

// ---- TvxDateComboButton

TvxDateComboButton::TvxDateComboButton(TvxDBCustomDateTimePicker* picker) : TSpeedButton(picker), picker_(picker)
{
    controlStyle_.Include(csReplicatable);
    const UINT ObmCombo = 32738;
    // The glyph is a bitmap loaded from the system, since the instance handle is null.
    Glyph()->SetHandle(LoadBitmapA(nullptr, MAKEINTRESOURCEA(ObmCombo)));
}

UINT TvxDateComboButton::FrameState(bool pickerEnabled, bool up, bool paintingCopy)
{
    // Disabled wins over pressed, and a painted copy always looks up. For example, an enabled
    // picker with the button held down, painting normally, gets the pushed flat frame.
    if (!pickerEnabled) return DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE;
    if (up || paintingCopy) return DFCS_SCROLLCOMBOBOX;
    return DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT;
}

void TvxDateComboButton::Paint()
{
    TRect rect = ClientRect();
    const UINT state = FrameState(picker_->Enabled(), !pressed_, picker_->ControlState().Contains(csPaintCopy));
    Canvas()->DrawFrameControl(rect, DFC_SCROLL, state);
}

void TvxDateComboButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    TSpeedButton::MouseDown(button, shift, x, y);
    // Only a left press on an enabled button draws it pushed.
    if (button == mbLeft && Enabled()) pressed_ = true;
}

void TvxDateComboButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y)
{
    // Cleared before the base handler runs, so any repaint it causes draws the button up.
    if (button == mbLeft) pressed_ = false;
    TSpeedButton::MouseUp(button, shift, x, y);
}

// ---- TvxCalendarOptions

TvxCalendarOptions::TvxCalendarOptions(TvxDBCustomDateTimePicker* picker)
        : colors_(std::make_unique<TvxDateTimeColors>(picker)), font_(std::make_unique<TFont>()),
          popupYearOptions_(std::make_unique<TvxPopupYearOptions>())
{
}

void TvxCalendarOptions::SetColors(TvxDateTimeColors* value)
{
    // Assigning an object to itself is skipped; otherwise its contents are copied into the owned
    // object.
    if (value != colors_.get()) colors_->Assign(value);
}

void TvxCalendarOptions::SetFont(TFont* value)
{
    if (value != font_.get()) font_->Assign(value);
}

void TvxCalendarOptions::SetPopupYearOptions(TvxPopupYearOptions* value)
{
    if (value != popupYearOptions_.get()) popupYearOptions_->Assign(value);
}

void TvxCalendarOptions::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TvxCalendarOptions*>(source);
    // Any other source goes to the base class's Assign.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    alignment_ = other->alignment_;
    SetColors(other->Colors());
    SetFont(other->Font());
    width_ = other->width_;
    height_ = other->height_;
    options_ = other->options_;
    SetPopupYearOptions(other->PopupYearOptions());
    firstDayOfWeek_ = other->firstDayOfWeek_;
}

void TvxCalendarOptions::Publish(TPublisher<TvxCalendarOptions>& p)
{
    // The defaults match the member initialisers, so values left unchanged are not stored.
    p.Property("Alignment", &TvxCalendarOptions::Alignment, &TvxCalendarOptions::SetAlignment).Default(vxdtaLeft);
    p.Property("Colors", &TvxCalendarOptions::Colors, &TvxCalendarOptions::SetColors);
    p.Property("Font", &TvxCalendarOptions::Font, &TvxCalendarOptions::SetFont);
    p.Property("Options", &TvxCalendarOptions::Options, &TvxCalendarOptions::SetOptions)
        .Default(TvxMonthOptions{mdoDayState});
    p.Property("PopupYearOptions", &TvxCalendarOptions::PopupYearOptions, &TvxCalendarOptions::SetPopupYearOptions);
    p.Property("FirstDayOfWeek", &TvxCalendarOptions::FirstDayOfWeek, &TvxCalendarOptions::SetFirstDayOfWeek)
        .Default(vxdowLocaleDefault);
}
