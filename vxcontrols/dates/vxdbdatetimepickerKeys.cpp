// The date/time picker's keyboard, mouse and clipboard handling: the key table, the keys it passes to a grid it
// sits in, moving between sections, deleting and Esc, a click on a section, cut and paste.
#include "vxcontrols/dates/vxdbdatetimepicker.h"

#include <algorithm>
#include <string>

#include "db/Field.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/FormatSettings.h"
#include "vxcontrols/dates/vxdbdatetimepickerInternal.h"
#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxdata/vxSystem.h"

using namespace datetimepicker;

namespace {

bool IsDigitKey(Word key) { return key >= '0' && key <= '9'; }
bool IsLetterKey(Word key) { return (key >= 'A' && key <= 'Z') || key > 128; }
bool IsValueKey(Word key)
{
    return key == VK_DELETE || key == VK_BACK || key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END ||
           IsLetterKey(key) || IsDigitKey(key);
}

}  // namespace

// ---- keys

void TvxDBCustomDateTimePicker::WndProc(TMessage& message)
{
    // Keys typed while the calendar shows go on to it, and the value follows its day.
    if (message.Msg == WM_KEYDOWN && DroppedDown()) {
        TWMKey& key = MessageAs<TWMKey>(message);
        HandleDropDownKeys(key.CharCode, KeyDataToShiftState(key.KeyData));
        if (key.CharCode != 0) {
            SendMessageA(popup_->Handle(), WM_KEYDOWN, message.WParam, message.LParam);
            CalendarChanged();
        }
    }
    TCustomEdit::WndProc(message);
}

void TvxDBCustomDateTimePicker::KeyDown(Word& key, TShiftState shift)
{
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    HandleDropDownKeys(key, shift);
    if (IsGridCell() && RouteKeyToGrid(key, shift)) return;
    if (key != 0) TCustomEdit::KeyDown(key, shift);
    if (key == VK_BACK && !WholeTextSelected()) key = VK_LEFT;
    if (DeletionRefused(key)) {
        key = 0;
        return;
    }
    if (currentSection_ == 1 && key == VK_RIGHT && shift.Contains(ssShift)) {
        SelectAll();
        key = 0;
    }
    const bool modifiable = CanModify();
    TCustomEdit::SetReadOnly(!modifiable);
    if (!modifiable) key = 0;
    if (key != 0 && !shift.Contains(ssCtrl) && !(IsGridCell() && key == VK_TAB) && !EditKey(key, shift)) return;
    // The edit would paste Shift+Insert by itself, past the picker's own paste.
    if (key == VK_INSERT && shift == TShiftState{ssShift}) {
        Perform(WM_PASTE);
        key = 0;
    }
    // The edit never moves the caret or deletes on its own.
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_BACK:
        key = 0;
        break;
    default:
        break;
    }
}

void TvxDBCustomDateTimePicker::HandleDropDownKeys(Word& key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    if ((key == VK_RETURN || key == VK_ESCAPE) && DroppedDown() && !alt) {
        CloseUp(key == VK_RETURN);
        escClosedCalendar_ = key == VK_ESCAPE;
        key = 0;
    } else if ((key == VK_UP || key == VK_DOWN) && alt) {
        if (DroppedDown())
            CloseUp(true);
        else
            DropDown();
        key = 0;
    }
}

// In a grid cell: the keys that leave the cell go to the grid, and the grid's key event sees the rest. True when
// the key handling ends here (F2 that the grid's event left alone).
bool TvxDBCustomDateTimePicker::RouteKeyToGrid(Word& key, TShiftState shift)
{
    TWinControl* grid = Parent();
    if (key == VK_F2) {
        if (grid->OnKeyDown) grid->OnKeyDown(grid, key, shift);
        if (key == VK_F2) {
            SendMessageA(handle_, EM_SETSEL, WPARAM(-1), 0);
            SetSelLength(0);
            currentSection_ = 1;
            SelectSection();
            return true;
        }
        return false;
    }
    if (GridTakesKey(key, shift)) PassKeyToGrid(key);
    if (!CanModify() && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT)) PassKeyToGrid(key);
    if (key != 0 && grid->OnKeyDown) grid->OnKeyDown(grid, key, shift);
    return false;
}

bool TvxDBCustomDateTimePicker::GridTakesKey(Word key, TShiftState shift)
{
    const bool alwaysShowEditor = (GetGridOptions() & (1 << dgAlwaysShowEditor)) != 0;
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_ESCAPE: return !Modified();
    case VK_PRIOR:
    case VK_NEXT: return !shift.Contains(ssAlt);
    case VK_END:
    case VK_HOME: return alwaysShowEditor && (ctrl || WholeTextSelected());
    case VK_LEFT: return alwaysShowEditor && (ctrl || SelStart() == 0);
    case VK_RIGHT: return alwaysShowEditor && (ctrl || SelStart() + SelLength() == Integer(Text().size()));
    case VK_UP:
    case VK_DOWN: return ctrl || WholeTextSelected();
    case VK_INSERT: return !shift.Contains(ssShift);
    case VK_DELETE: return ctrl;
    default: return false;
    }
}

void TvxDBCustomDateTimePicker::PassKeyToGrid(Word& key)
{
    TWinControl* grid = Parent();
    grid->SetFocus();
    SendMessageA(grid->Handle(), WM_KEYDOWN, key, 0);
    key = 0;
}

bool TvxDBCustomDateTimePicker::WholeTextSelected() { return SelStart() == 0 && SelLength() == Integer(Text().size()); }

// A required field keeps its value: only its time may be deleted, from a time section of the standard format.
bool TvxDBCustomDateTimePicker::DeletionRefused(Word key)
{
    if ((key != VK_BACK && key != VK_DELETE) || !Field() || !Field()->Required()) return false;
    return WholeTextSelected() || !IsStandardFormat() || !AllSectionsShown() || !InTimeSection();
}

bool TvxDBCustomDateTimePicker::InTimeSection()
{
    if (!IsStandardFormat()) return false;
    Integer start = 0, length = 0;
    const std::string token = CurrentToken(start, length);
    return !token.empty() && (token[0] == 'h' || token[0] == 'n' || token[0] == 's' || IsAmPmToken(token));
}

bool TvxDBCustomDateTimePicker::IsEditingKey(Word key)
{
    return key == VK_BACK || key == VK_SPACE || key == VK_DELETE || (key >= 0x30 && key <= 0x6F) || key > 0x91;
}

// The value keys and the section keys; false when the key handling ends here (the key left as it is).
bool TvxDBCustomDateTimePicker::EditKey(Word& key, TShiftState shift)
{
    if (DroppedDown()) return true;
    if (IsEditingKey(key)) StartValue();
    if (shift.Contains(ssAlt)) return false;
    key = MapKey(key);
    if (IsValueKey(key)) {
        cleared_ = false;
        if (shift.Contains(ssShift) && (key == VK_HOME || key == VK_END)) {
            SelectAll();
            key = 0;
            return false;
        }
        ValueKey(key);
        return true;
    }
    if (key == VK_SPACE || key == VK_RIGHT)
        NextSection();
    else if (key == VK_LEFT)
        PreviousSection();
    else if (key == VK_F2)
        SelectSection();
    return true;
}

// A whole text selected goes back to section 1; an empty picker starts from today (the current time).
void TvxDBCustomDateTimePicker::StartValue()
{
    const std::string text = Text();
    if (!text.empty() && SelText() == text) {
        currentSection_ = 1;
        SelectSection();
        return;
    }
    if (!text.empty() || value_ != 0) return;
    EditCanModify();
    const TDateTime seed = EditsTimeOnly() ? TimeOfDay(Now()) : InLimits(::Date());
    SetText(FormatValue(seed));
    value_ = seed;
    SetModifiedState(true);
    currentSection_ = 1;
    SelectSection();
}

// A value the picker starts from, brought within the limits.
TDateTime TvxDBCustomDateTimePicker::InLimits(TDateTime seed) const
{
    if (seed < EffectiveMinDate()) return EffectiveMinDate();
    if (WholeDays(seed) > WholeDays(EffectiveMaxDate())) return Combine(EffectiveMaxDate(), TimeOfDay(seed));
    return seed;
}

Word TvxDBCustomDateTimePicker::MapKey(Word key) const
{
    const char c = char(MapVirtualKeyA(key, MAPVK_VK_TO_CHAR));
    if (c == '+' || c == '=') return VK_UP;
    if (c == '-') return VK_DOWN;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return Word('0' + key - VK_NUMPAD0);
    if ((!autoAdvance_ || digitsPending_) && c != 0 && (c == DateSeparator || c == TimeSeparator)) return VK_RIGHT;
    return key;
}

void TvxDBCustomDateTimePicker::ValueKey(Word& key)
{
    const TDateTime before = value_;
    EditCanModify();
    if (key == VK_DELETE || key == VK_BACK) {
        DeleteKey();
    } else if (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END) {
        StepKey(key);
    } else if (IsDigitKey(key)) {
        if (!TypeDigit(key - '0')) {
            key = 0;
            return;
        }
        if (digitsPending_) return;
    } else {
        const bool pending = digitsPending_;
        digitsPending_ = false;
        if (!TypeLetter(key)) {
            key = 0;
            digitsPending_ = pending;
            return;
        }
    }
    // The standard format drops a midnight time from the text: the selection goes back to what is shown.
    const TvxDateTimeParts now = Decode(value_);
    if (key != VK_DELETE && key != VK_BACK && IsDateTimeKind() && IsStandardFormat() && TimeOfDay(before) != 0 &&
        now.Hour == 0 && now.Minute == 0 && now.Second == 0) {
        currentSection_ = LastSection();
        SelectSection();
    }
    SetModifiedState(true);
}

// Space and Right: on to the next section; the standard format's hidden time is filled in on the way.
void TvxDBCustomDateTimePicker::NextSection()
{
    if (currentSection_ < SectionCount()) {
        CommitTypedDigits();
        Integer start = 0, length = 0;
        std::string token;
        if (IsStandardFormat() && LastSection() >= currentSection_ &&
            Text().size() < LocateSection(currentSection_ + 1, value_, start, length, token).size()) {
            const TDateTime filled =
                InLimits(WholeDays(value_) == 0 ? ::Date() : Combine(value_, TimeOfDay(Now())));
            EditCanModify();
            ComposeValue(Decode(filled));
            SetValue(filled);
            SetModifiedState(true);
        }
        currentSection_ = std::min(currentSection_ + 1, LastSection());
        SelectSection();
    } else if (digitsPending_) {
        CommitTypedDigits();
        SelectSection();
    }
}

void TvxDBCustomDateTimePicker::PreviousSection()
{
    CommitTypedDigits();
    currentSection_ = std::min(std::max<Integer>(currentSection_ - 1, 1), LastSection());
    SelectSection();
}

void TvxDBCustomDateTimePicker::DeleteKey()
{
    Integer start = 0, length = 0;
    CurrentToken(start, length);
    const Integer caret = SelStart();
    if (digitsPending_ && caret > start) {
        // The last typed digit goes; the key does not reach the edit, which would delete once more.
        SetSelStart(caret - 1);
        SetSelLength(1);
        SetSelText("");
        return;
    }
    if (EditsTimeOnly() && Field() && Field()->DataType() == ftDateTime) {
        SetValue(WholeDays(value_));
        EmptyText();
    } else if (EditsDateOnly()) {
        SetDate(0);
        ShowSelectionCaret(true);
    } else if (IsStandardFormat() && AllSectionsShown() && InTimeSection()) {
        SetValue(WholeDays(value_));
        currentSection_ = LastSection();
        SelectSection();
    } else {
        SetValue(0);
        EmptyText();
    }
}

// The text cleared by the user: no value shown, the caret at the start.
void TvxDBCustomDateTimePicker::EmptyText()
{
    SetText("");
    ShowSelectionCaret(true);
    currentSection_ = 1;
    cleared_ = true;
}

// Before the form's dialog keys: true when the message ends here.
bool TvxDBCustomDateTimePicker::CNKeyDown(TMessage& message)
{
    if (ComponentState().Contains(csDesigning)) return false;
    const Word key = Word(message.WParam);
    const bool enterOrEscape = key == VK_RETURN || key == VK_ESCAPE;
    if ((key == VK_DELETE && Field() && Field()->Required()) || (enterOrEscape && DroppedDown())) {
        message.Result = 0;
        return true;
    }
    if (key == VK_TAB && DroppedDown()) CloseUp(true);
    const bool gridTab = key == VK_TAB && (GetGridOptions() & (1 << dgTabs)) != 0;
    if (!IsGridCell() || (key != VK_RETURN && !gridTab)) return false;
    TWinControl* grid = Parent();
    grid->SetFocus();
    if (grid->Focused()) SendMessageA(grid->Handle(), WM_KEYDOWN, key, 0);
    message.Result = 1;
    return true;
}

void TvxDBCustomDateTimePicker::KeyPress(char& key)
{
    if ((Byte(key) >= 32 || key == '\b') && !CanModify()) return;
    TCustomEdit::KeyPress(key);
    if (key == ' ' && Text().empty()) {
        EditCanModify();
        SetValue(InLimits(Now()));
        SetModifiedState(true);
        SelectSection();
        key = 0;
        return;
    }
    if (key == 0) {
        SetModifiedState(true);
        return;
    }
    const Byte code = Byte(key);
    if (code >= 32 && Field() && !Field()->IsValidChar(key)) {
        MessageBeep(0);
        key = 0;
    } else if (key == 22) {
        key = 0;
        Perform(WM_PASTE);
    } else if (code >= 32 || key == '\b' || key == 24) {
        key = 0;
    } else if (key == '\t') {
        if (IsGridCell()) key = 0;
    } else if (key == '\r') {
        if (!IsGridCell() && digitsPending_) {
            CommitTypedDigits();
            SelectSection();
        }
        key = 0;
    } else if (key == 27) {
        key = 0;
        EscapeKey();
    }
}

// Esc: the value the picker had before it was changed, unless the Esc closed the calendar.
void TvxDBCustomDateTimePicker::EscapeKey()
{
    if (escClosedCalendar_) {
        escClosedCalendar_ = false;
        return;
    }
    ResetValue();
    SetText(DisplayTextFor(value_));
    SelectSection();
    digitsPending_ = false;
    if (Text().empty())
        ShowSelectionCaret(true);
    else
        cleared_ = false;
    if (IsGridCell())
        Parent()->SetFocus();
    else
        SelectAll();
}

void TvxDBCustomDateTimePicker::ResetValue()
{
    typedDay_ = 0;
    if (Field())
        dataLink_->Reset();
    else
        SetValue(enteredValue_);
    SetModifiedState(false);
}

void TvxDBCustomDateTimePicker::Change()
{
    TCustomEdit::Change();
    dataLink_->Modified();
    if (Text().empty()) value_ = EditsTimeOnly() ? WholeDays(value_) : TimeOfDay(value_);
}

// ---- mouse and clipboard

void TvxDBCustomDateTimePicker::WMLButtonDown(TMessage& message)
{
    if (Text().empty()) {
        TCustomEdit::Dispatch(message);
        return;
    }
    if (controlStyle_.Contains(csCaptureMouse)) SetCapture(handle_);
    if (!Focused()) SetFocus();
    SelectSectionAt(MessageAs<TWMMouse>(message).XPos);
}

// The first section whose text (from the start) reaches past x, or the last one.
void TvxDBCustomDateTimePicker::SelectSectionAt(Integer x)
{
    const TDateTime reference = DroppedDown() ? popup_->Date() : value_;
    CommitTypedDigits();
    TCanvas* canvas = button_->Glyph()->Canvas();
    canvas->Font()->Assign(Font());
    const Integer shown = Integer(Text().size());
    for (Integer n = 1;; ++n) {
        Integer start = 0, length = 0;
        std::string token;
        const std::string through = LocateSection(n, reference, start, length, token);
        if (through.empty()) break;
        if (start + length >= shown || x < canvas->TextWidth(through) ||
            (IsStandardFormat() && Integer(through.size()) >= shown)) {
            currentSection_ = n;
            break;
        }
    }
    SelectSection();
}

void TvxDBCustomDateTimePicker::WMCut(TMessage& message)
{
    EditCanModify();
    TCustomEdit::Dispatch(message);
    if (!CanModify()) return;
    SetValue(0);
    EmptyText();
    Update();
    SetModifiedState(true);
}

// A pasted text replaces the value when it reads as a value of the picker's kind; a value the limits refuse
// leaves the picker as it was.
void TvxDBCustomDateTimePicker::WMPaste(TMessage& message)
{
    if (!CanModify()) return;
    const std::string oldText = Text();
    const bool wasModified = Modified();
    dataLink_->Edit();
    SelectAll();
    TCustomEdit::Dispatch(message);
    const std::string pasted = Text();
    TDateTime value = EditsTimeOnly() ? vxTextToTime(pasted) : vxTextToDateTime(pasted);
    if (value == 0 && !EditsTimeOnly()) value = vxTextToDate(pasted);
    bool refused = false;
    try {
        if (value != 0) SetValue(value);
    } catch (const EDateTimeError&) {
        refused = true;
        SetText(oldText);
        SetModified(wasModified);
    }
    Redisplay();
    SelectSection();
    if (!refused) SetModifiedState(true);
}
