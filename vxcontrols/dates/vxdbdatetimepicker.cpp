// The date/time picker's class: construction, the value and its limits, editability, properties, the data link,
// its window and painting, and the published picker. The other concerns live in vxdbdatetimepicker*.cpp.
#include "vxcontrols/dates/vxdbdatetimepicker.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "classes/TypInfo.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "rtl/DateFormat.h"
#include "rtl/Exceptions.h"
#include "vxcontrols/dates/vxdbdatetimepickerInternal.h"
#include "vxdata/Vxintl.h"

using namespace datetimepicker;

// When true, pickers whose Tag equals vxBlankPickerTag paint no text at all; see PaintedText.
bool vxBlankTaggedPickers = false;

namespace {

// Registration runs during static initialisation, so form text can name TvxDBDateTimePicker before
// any picker exists.
const bool registered = (RegisterClasses<TvxDBDateTimePicker>(), true);

const char* const SDateExceedsMaximum = "Date exceeds maximum of %s";
const char* const SDateBelowMinimum = "Date is less than minimum of %s";

const TDateTime LowestDate = 1;       // 1899-12-31
const TDateTime HighestDate = 2958465;  // 9999-12-31

}  // namespace

// ---- construction

TvxDBCustomDateTimePicker::TvxDBCustomDateTimePicker(TComponent* owner)
        : TCustomEdit(owner), calendarAttributes_(std::make_unique<TvxCalendarOptions>(this)),
          dataLink_(std::make_unique<TFieldDataLink>())
{
    // csReplicatable lets the control, and below its button host, be painted as copies, for
    // example in grid rows; PaintedText and PaintText handle that copy state.
    controlStyle_.Include(csReplicatable);
    dataLink_->SetControl(this);
    dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
    dataLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
    buttonHost_ = new TWinControl(this);
    buttonHost_->SetControlStyle(buttonHost_->ControlStyle() + TControlStyle{csReplicatable});
    // The host is at least 17 pixels wide, or the scroll bar width plus 4 if that is more;
    // UpdateButtonLayout sets its final bounds once a window exists.
    buttonHost_->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
    buttonHost_->SetParent(this);
    button_ = new TvxDateComboButton(this);
    button_->SetBounds(0, 0, ComboButtonWidth(), buttonHost_->Height());
    button_->SetParent(buttonHost_);
    button_->OnClick = [this](TObject*) { ButtonClick(); };
    epoch_ = vxIntl()->DefaultEpochYear();
}

TvxDBCustomDateTimePicker::~TvxDBCustomDateTimePicker()
{
    // The handlers capture this, so they are detached before the members holding the link are
    // destroyed.
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    RemoveCalendarMouseHook();
}

// ---- value and limits

TDateTime TvxDBCustomDateTimePicker::EffectiveMinDate() const { return minDate_ != 0 ? minDate_ : LowestDate; }
// A stored limit of 0 means no limit; these return the widest dates in its place.
TDateTime TvxDBCustomDateTimePicker::EffectiveMaxDate() const { return maxDate_ != 0 ? maxDate_ : HighestDate; }

// False when unbound, so callers treat an unbound picker as having a non-null value.
bool TvxDBCustomDateTimePicker::DataFieldIsNull() const { return Field() && Field()->IsNull(); }

void TvxDBCustomDateTimePicker::RaiseIfOutsideLimits(TDateTime value, bool wholeDays) const
{
    // With wholeDays the maximum is compared with WholeDays(value) instead of the full value; the
    // minimum always sees the full value.
    if (maxDate_ != 0 && (wholeDays ? WholeDays(value) : value) > maxDate_)
        throw EDateTimeError(SDateExceedsMaximum, {DateToStr(maxDate_)});
    if (minDate_ != 0 && value < minDate_) throw EDateTimeError(SDateBelowMinimum, {DateToStr(minDate_)});
}

void TvxDBCustomDateTimePicker::SetValue(TDateTime value)
{
    // The modified flag is saved because SetText may change it; it is put back after the new text
    // is set.
    const bool wasModified = Modified();
    // Clearing an unbound picker also resets cleared_. Any other value equal to the stored nonzero
    // value returns without reformatting.
    if (!Field() && value == 0)
        cleared_ = false;
    else if (value == value_ && value_ != 0)
        return;
    if (value == 0) {
        value_ = 0;
        // Time-only pickers keep their text when the value is cleared.
        if (!EditsTimeOnly() && !Text().empty()) SetText("");
        return;
    }
    // A refused value leaves the value and the text as they were.
    if (!(WholeDays(value) == 0 && EditsTimeOnly()) && !DataFieldIsNull()) RaiseIfOutsideLimits(value, true);
    value_ = value;
    const std::string text = FormatValue(value);
    if (Text() != text) SetText(text);
    SelectSection();
    SetModified(wasModified);
}

TDateTime TvxDBCustomDateTimePicker::Date()
{
    // Digits still being typed are committed first so the result includes them.
    CommitTypedDigits();
    return EditsTimeOnly() ? 0 : value_;
}

void TvxDBCustomDateTimePicker::SetDate(TDateTime value)
{
    if (EditsTimeOnly()) return;
    if (!Field() && value == 0) {
        cleared_ = false;
        SetValue(0);
        return;
    }
    // A value on the same day changes nothing, whatever its time; the picker's own time is kept,
    // as Combine with TimeOfDay(value_) shows.
    if (WholeDays(value) == WholeDays(value_)) return;
    const TDateTime combined = Combine(value, TimeOfDay(value_));
    if (combined == 0) {
        SetValue(0);
        Invalidate();
        return;
    }
    const TDateTime old = value_;
    try {
        // The combined value is checked with its time, so a maximum day with a later time is
        // refused here.
        RaiseIfOutsideLimits(combined, false);
        SetValue(combined);
    } catch (...) {
        // Puts back the text and state of the previous value before the exception goes on to the
        // caller.
        SetValue(old);
        throw;
    }
}

TDateTime TvxDBCustomDateTimePicker::Time()
{
    CommitTypedDigits();
    return IsDateKind() ? 0 : value_;
}

void TvxDBCustomDateTimePicker::SetTime(TDateTime value)
{
    if (IsDateKind()) return;
    if (!Field() && value == 0) {
        cleared_ = false;
        SetValue(0);
        return;
    }
    // Only the time part is compared, so a different date with the same time is ignored.
    if (TimeOfDay(value) == TimeOfDay(value_)) return;
    // Keeps the current day and takes only the new value's time of day.
    const TDateTime combined = Combine(value_, TimeOfDay(value));
    if (combined == 0) {
        SetValue(0);
        Invalidate();
        return;
    }
    SetValue(combined);
}

// 0 is "no limit" for either limit, whatever the other one is.
void TvxDBCustomDateTimePicker::SetMaxDate(TDateTime value)
{
    // A maximum below the minimum is refused with the minimum's text, not the maximum's.
    if (value != 0 && minDate_ != 0 && value < minDate_)
        throw EDateTimeError(SDateBelowMinimum, {DateToStr(minDate_)});
    maxDate_ = value;
}

void TvxDBCustomDateTimePicker::SetMinDate(TDateTime value)
{
    // A minimum above the maximum is refused with the maximum's text.
    if (value != 0 && maxDate_ != 0 && value > maxDate_)
        throw EDateTimeError(SDateExceedsMaximum, {DateToStr(maxDate_)});
    minDate_ = value;
}

void TvxDBCustomDateTimePicker::Redisplay()
{
    const bool wasModified = Modified();
    // While modified, the text stays in the edit format from FormatValue. Otherwise it uses the
    // display text, or is empty for an unbound picker with no value.
    if (wasModified)
        SetText(FormatValue(value_));
    else if (Field() || value_ != 0)
        SetText(DisplayTextFor(value_));
    else
        SetText("");
    SetModified(wasModified);
    Invalidate();
}

// ---- editability and state

bool TvxDBCustomDateTimePicker::CanModify() const
{
    // Checked in order: the picker's own ReadOnly, then for an unbound picker whether its field is
    // gone, then the field and dataset. With AutoEdit off, the dataset must already be editing or
    // inserting.
    if (ReadOnly()) return false;
    TField* field = Field();
    if (!field) return !FieldGone();
    if (field->ReadOnly() || !field->DataSet()->CanModify()) return false;
    if (DataSource() && !DataSource()->AutoEdit()) {
        const TDataSetState state = field->DataSet()->State();
        return state == dsEdit || state == dsInsert;
    }
    return true;
}

bool TvxDBCustomDateTimePicker::CanEditData() const
{
    TField* field = Field();
    if (!field) return true;
    const TDataSetState state = field->DataSet()->State();
    if (state == dsEdit || state == dsInsert) return true;
    // Outside edit or insert, only a calculated or lookup field that is not read-only can be
    // edited, and only if its dataset allows changes.
    if (!ReadOnly() && (field->Calculated() || field->Lookup()) && !field->ReadOnly())
        return field->DataSet()->CanModify();
    return false;
}

bool TvxDBCustomDateTimePicker::EditCanModify()
{
    // Asks the link to put the dataset in edit mode and reports whether that worked.
    dataLink_->Edit();
    return dataLink_->Editing();
}

void TvxDBCustomDateTimePicker::SetModifiedState(bool flag)
{
    // A read-only field never becomes modified; the flag stays as it was.
    if (flag && Field() && Field()->ReadOnly()) return;
    if (flag) dataLink_->Modified();
    SetModified(flag);
}

void TvxDBCustomDateTimePicker::SetFocusedState(bool flag)
{
    if (focused_ == flag) return;
    focused_ = flag;
    // Left-aligned text needs no repaint on a focus change.
    if (alignment_ != taLeftJustify) Invalidate();
    // Reset brings the field's value back into the picker.
    if (Field()) dataLink_->Reset();
}

bool TvxDBCustomDateTimePicker::IsGridCell() const
{
    // The parent's class is matched by name, so no grid type is needed here.
    return Parent() && Parent()->ClassType()->InheritsFrom(std::string("TvxDBGrid"));
}

bool TvxDBCustomDateTimePicker::IsActiveGridCell() const { return Field() && IsGridCell() && Parent()->Focused(); }

Integer TvxDBCustomDateTimePicker::GetGridOptions() const
{
    if (!IsGridCell() || !GetPropInfo(Parent(), "Options")) return 0;
    // Reads the parent's published Options through RTTI and keeps only its low 8 bits; 0 when not
    // in a grid or the parent has no Options.
    return Integer(GetOrdProp(Parent(), "Options") & 0xFF);
}

// ---- properties

void TvxDBCustomDateTimePicker::SetDisplayFormat(const std::string& value)
{
    if (value == displayFormat_) return;
    displayFormat_ = value;
    Redisplay();
}

void TvxDBCustomDateTimePicker::SetDateFormat(TDTDateFormat value)
{
    if (value == dateFormat_) return;
    dateFormat_ = value;
    Redisplay();
}

void TvxDBCustomDateTimePicker::SetUnboundDataType(TvxDTEditDataType value)
{
    if (value == unboundDataType_) return;
    unboundDataType_ = value;
    Redisplay();
}

void TvxDBCustomDateTimePicker::SetDataField(const std::string& value)
{
    dataLink_->SetFieldName(value);
    // Clearing the field name also puts the unbound type back to date and time.
    if (value.empty()) SetUnboundDataType(vxDTEdtDateTime);
}

void TvxDBCustomDateTimePicker::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // FreeNotification makes the source call Notification when it is destroyed, so the link never
    // holds a freed source.
    if (value)
        value->FreeNotification(this);
    else
        SetUnboundDataType(vxDTEdtDateTime);
}

void TvxDBCustomDateTimePicker::SetReadOnly(bool value)
{
    // The link and the edit keep separate read-only flags; both are set.
    dataLink_->SetReadOnly(value);
    TCustomEdit::SetReadOnly(value);
}

void TvxDBCustomDateTimePicker::SetShowButton(bool value)
{
    if (value == showButton_) return;
    showButton_ = value;
    buttonHost_->SetVisible(value);
    if (HandleAllocated()) {
        SetEditRect();
        Invalidate();
    }
}

void TvxDBCustomDateTimePicker::Notification(TComponent* component, TOperation operation)
{
    TCustomEdit::Notification(component, operation);
    if (operation != opRemove) return;
    // Clears the pointer to any owned part being destroyed so that later code tests it instead of
    // using a freed object.
    if (component == buttonHost_) buttonHost_ = nullptr;
    if (component == button_) button_ = nullptr;
    if (component == popup_) popup_ = nullptr;
    // Losing the data source unbinds the picker through SetDataSource, which also resets the
    // unbound type.
    if (dataLink_ && component == DataSource()) SetDataSource(nullptr);
}

// Actions the edit does not handle go to the data link (a dataset action runs on the picker's data source).
bool TvxDBCustomDateTimePicker::ExecuteAction(TBasicAction* action)
{
    return TCustomEdit::ExecuteAction(action) || dataLink_->ExecuteAction(action);
}

bool TvxDBCustomDateTimePicker::UpdateAction(TBasicAction* action)
{
    return TCustomEdit::UpdateAction(action) || dataLink_->UpdateAction(action);
}

void TvxDBCustomDateTimePicker::Loaded()
{
    TCustomEdit::Loaded();
    // The button's width is set again after the properties are read, then the host and edit
    // rectangle follow it.
    button_->SetWidth(ComboButtonWidth());
    if (Parent() || Owner()) UpdateButtonLayout();
}

// ---- data link

void TvxDBCustomDateTimePicker::DataChange()
{
    TField* field = Field();
    if (!field) {
        // An unbound picker is always drawn left-aligned; its text is cleared only when its field
        // is gone.
        alignment_ = taLeftJustify;
        if (FieldGone()) {
            value_ = 0;
            SetText("");
            Invalidate();
        }
        return;
    }
    if (field->Alignment() != alignment_) {
        // The text is cleared before the alignment changes so the old text is not kept at the old
        // position.
        SetText("");
        alignment_ = field->Alignment();
    }
    if (field->IsNull()) {
        SetValue(0);
        SetText("");
    } else {
        // Assigned directly, not through SetValue, so a field value outside the limits is shown
        // rather than refused.
        value_ = field->AsDateTime();
        SetText(DisplayTextFor(value_));
        Invalidate();
    }
    // If nothing was set above, for example for a null field, the field's own display text is
    // shown and the caret is set.
    if (Text().empty()) {
        SetText(DisplayTextFor(field->AsDateTime()));
        ShowSelectionCaret(true);
        Update();
    }
}

void TvxDBCustomDateTimePicker::UpdateData()
{
    TField* field = Field();
    // Only a modified, writable picker writes back. The dataset must be editing unless the field
    // is calculated or lookup.
    if (TCustomEdit::ReadOnly() || !Modified()) return;
    if (!dataLink_->Editing() && !field->Calculated() && !field->Lookup()) return;
    // For a nonzero value_ this returns at once; for 0 it clears the text.
    SetValue(value_);
    // A cleared date stays cleared: it never takes the field's time of day.
    if (EditsDateOnly() && value_ != 0)
        value_ = Combine(value_, TimeOfDay(field->AsDateTime()));
    else if (EditsTimeOnly())
        value_ = Combine(field->AsDateTime(), TimeOfDay(value_));
    // cleared_ records that the user emptied the value, so the field is cleared instead of
    // written.
    if (value_ == 0) cleared_ = true;
    if (value_ != 0)
        field->SetAsDateTime(value_);
    else if (cleared_)
        field->Clear();
}

void TvxDBCustomDateTimePicker::UpdateRecordChecked()
{
    const bool wasModified = Modified();
    try {
        // If writing the record fails, the section is selected again, the focus is taken back and
        // the modified flag restored before the error goes on.
        dataLink_->UpdateRecord();
    } catch (...) {
        SelectSection();
        SetFocus();
        SetModified(wasModified);
        throw;
    }
}

// ---- window

void TvxDBCustomDateTimePicker::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    // Return and vertical scrolling are turned off; WS_CLIPCHILDREN keeps the edit's painting off
    // the button host.
    params.Style &= ~DWORD(ES_AUTOVSCROLL | ES_WANTRETURN);
    params.Style |= WS_CLIPCHILDREN;
    // Without a border the edit is multiline, so SetEditRect's EM_SETRECTNP margins take effect.
    if (borderStyle_ == bsNone) params.Style |= ES_MULTILINE;
}

void TvxDBCustomDateTimePicker::CreateWnd()
{
    TCustomEdit::CreateWnd();
    UpdateButtonLayout();
}

// The host at the right edge inside the border, as wide as the button; the button fills it (over the top edge
// without a border).
void TvxDBCustomDateTimePicker::UpdateButtonLayout()
{
    const Integer width = button_->Width();
    const bool bordered = borderStyle_ == bsSingle;
    // For example, a 120 pixel wide picker with a 17 pixel button and a 3D single border puts the
    // host at 120 - 17 - 4 = 99.
    buttonHost_->SetBounds(Width() - width - (bordered && Ctl3D() ? 4 : 0), 0, width, ClientHeight());
    const Integer height = buttonHost_->Height();
    if (bordered)
        button_->SetBounds(0, 0, width, height);
    else
        button_->SetBounds(0, -1, width, height + 1);
    SetEditRect();
}

Integer TvxDBCustomDateTimePicker::ButtonWidth() const { return buttonHost_->Width(); }
// One pixel left of the host, which is where right-aligned text ends.
Integer TvxDBCustomDateTimePicker::ButtonLeft() const { return buttonHost_->Left() - 1; }

void TvxDBCustomDateTimePicker::SetEditRect()
{
    if (!HandleAllocated()) return;
    Integer margin = 0;
    // No margin with a border, 1 pixel without, 2 in a grid; the text stops 2 pixels before the
    // button host, or before the client edge when there is no button.
    if (borderStyle_ == bsNone) margin = IsGridCell() ? 2 : 1;
    RECT rect{margin, margin, showButton_ ? buttonHost_->Left() - 2 : ClientWidth() - 2, ClientHeight() + 1};
    SendMessageA(handle_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TvxDBCustomDateTimePicker::Invalidate()
{
    TCustomEdit::Invalidate();
    // The host is a separate window, so it has to be invalidated on its own for the button to
    // repaint.
    if (buttonHost_) buttonHost_->Invalidate();
}

TCanvas* TvxDBCustomDateTimePicker::Canvas()
{
    // Created on first use and tied to this control; WMPaint detaches the DC again after each
    // paint.
    if (!canvas_) {
        canvas_ = std::make_unique<TControlCanvas>();
        canvas_->SetControl(this);
    }
    return canvas_.get();
}

void TvxDBCustomDateTimePicker::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_ENTER:
        CMEnter();
        return;
    case CM_EXIT:
        CMExit();
        return;
    case WM_SETFOCUS:
        WMSetFocus(message);
        return;
    case WM_PAINT:
        WMPaint(message);
        return;
    case CM_TEXTCHANGED:  // the face is mostly painted here
        Invalidate();
        return;
    case WM_SIZE:
        TCustomEdit::Dispatch(message);
        UpdateButtonLayout();
        return;
    case CM_FONTCHANGED:
        TCustomEdit::Dispatch(message);
        // Skipped while the owner is loading; Loaded and CreateWnd lay out the edit later.
        if (!(Owner() && Owner()->ComponentState().Contains(csLoading))) SetEditRect();
        return;
    case CM_GETDATALINK:
        // Hands out the link itself; the picker keeps ownership.
        message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
        return;
    case CN_KEYDOWN:
        // The edit handles the key only when CNKeyDown does not.
        if (!CNKeyDown(message)) TCustomEdit::Dispatch(message);
        return;
    case WM_LBUTTONDOWN:
        WMLButtonDown(message);
        return;
    case WM_LBUTTONDBLCLK:
        // The capture is released on the next button-up, below.
        SetCapture(handle_);
        TCustomEdit::Dispatch(message);
        SelectAll();
        return;
    case WM_LBUTTONUP:
        if (GetCapture() == handle_) ReleaseCapture();
        TCustomEdit::Dispatch(message);
        return;
    case WM_CUT:
        WMCut(message);
        return;
    case WM_PASTE:
        WMPaste(message);
        return;
    case WM_CLEAR: {
        // The edit's menu Delete: as the Delete key, not the edit cutting the selection out of the text.
        Word key = VK_DELETE;
        KeyDown(key, {});
        return;
    }
    case CM_CANCELMODE:
        CMCancelMode(message);
        return;
    case WM_KILLFOCUS:
        TCustomEdit::Dispatch(message);
        // Losing the focus closes any open drop-down.
        CloseUp(true);
        return;
    case CM_ENABLEDCHANGED:
        TCustomEdit::Dispatch(message);
        button_->SetEnabled(Enabled());
        return;
    default:
        TCustomEdit::Dispatch(message);
    }
}

void TvxDBCustomDateTimePicker::CMEnter()
{
    // Typing starts a new day entry on each entry.
    typedDay_ = 0;
    SetFocusedState(true);
    // A grid cell starts on the first section.
    if (IsGridCell()) currentSection_ = 1;
    const bool shown = value_ != 0 && !Text().empty();
    if (shown) {
        // enteredValue_ keeps the value the picker had on entry.
        enteredValue_ = value_;
        SetText(DisplayTextFor(value_));
        SelectSection();
    } else {
        SetText("");
        if (!DataFieldIsNull()) SelectSection();
    }
    TWinControl::DoEnter();
    if (shown) {
        Invalidate();
        // Entering through the drop-down button keeps the selected section instead of selecting
        // all.
        if (!enteringByButton_) SelectAll();
    }
}

void TvxDBCustomDateTimePicker::CMExit()
{
    // Typed digits are committed and the record written before OnExit runs and the focus state is
    // cleared.
    CommitTypedDigits();
    typedDay_ = 0;
    if (Modified()) UpdateRecordChecked();
    DoExit();
    SetFocusedState(false);
    ::SetCursor(nullptr);
}

void TvxDBCustomDateTimePicker::WMSetFocus(TMessage& message)
{
    TCustomEdit::Dispatch(message);
    // The caret is hidden unless digits are still pending, in a grid cell, or the text is empty.
    if (!IsGridCell() && !DataFieldIsNull() && !Text().empty() && !digitsPending_) ShowSelectionCaret(false);
}

void TvxDBCustomDateTimePicker::WMPaint(TMessage& message)
{
    // A time-only picker never shows the button; other pickers show it when ShowButton says so,
    // and the edit rectangle is set to match.
    if (EditsTimeOnly()) {
        buttonHost_->SetVisible(false);
        SetEditRect();
    } else if (buttonHost_->Visible() != showButton_) {
        buttonHost_->SetVisible(showButton_);
        SetEditRect();
    }
    const bool paintingCopy = controlState_.Contains(csPaintCopy);
    // While the picker has the focus and the edit paints itself, the edit paints; in an active
    // grid cell or when painting a copy, the picker paints its own face.
    if (GetFocus() == handle_ && UsesEditPainting() && !IsActiveGridCell() && !paintingCopy) {
        TCustomEdit::Dispatch(message);
        return;
    }
    PAINTSTRUCT paint;
    // A DC passed in WParam is used as is; otherwise the picker brackets the paint with BeginPaint
    // and EndPaint.
    HDC dc = message.WParam ? reinterpret_cast<HDC>(message.WParam) : BeginPaint(handle_, &paint);
    try {
        PaintText(dc);
    } catch (...) {
        // The canvas must let go of the DC before EndPaint releases it, also when painting throws.
        Canvas()->SetHandle(nullptr);
        if (!message.WParam) EndPaint(handle_, &paint);
        throw;
    }
    Canvas()->SetHandle(nullptr);
    if (!message.WParam) EndPaint(handle_, &paint);
}

std::string TvxDBCustomDateTimePicker::PaintedText() const
{
    const TField* field = Field();
    std::string text;
    // A painted copy shows the field. A modified or unbound picker shows its own value. A bound
    // picker shows the field when the field is null or the value is nonzero, and otherwise
    // FormatValue(0).
    if (controlState_.Contains(csPaintCopy) && field)
        text = DisplayTextFor(field->AsDateTime());
    else if (modified_ || !field)
        text = DisplayTextFor(value_);
    else if (field->IsNull() || value_ != 0)
        text = DisplayTextFor(field->AsDateTime());
    else
        text = FormatValue(0);
    if (vxBlankTaggedPickers && Tag() == vxBlankPickerTag) text.clear();
    return text;
}

void TvxDBCustomDateTimePicker::PaintText(HDC dc)
{
    TCanvas* canvas = Canvas();
    canvas->SetHandle(dc);
    canvas->Font()->Assign(font_.get());
    // A disabled picker always draws grey text.
    if (!enabled_ && color_ != clGrayText) canvas->Font()->SetColor(clGrayText);
    canvas->Brush()->SetColor(color_);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(ClientRect());
    const TRect textRect = GetTextRect();
    const std::string text = PaintedText();
    const bool paintingCopy = controlState_.Contains(csPaintCopy);
    const bool highlighted = IsActiveGridCell() && !paintingCopy;
    if (highlighted) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    const bool bordered = borderStyle_ == bsSingle;
    // Active grid cells use a margin of 3 with a border or 2 without; everywhere else it is 1.
    const Integer margin = IsActiveGridCell() ? (bordered ? 3 : 2) : 1;
    const Integer width = canvas->TextWidth(text);
    Integer x;
    // For example, right-aligned 40 pixel text with ButtonLeft 98 and margin 1 starts at x 57.
    // Centred text is centred in the text rectangle minus the button's width.
    if (alignment_ == taRightJustify)
        x = (showButton_ ? ButtonLeft() : textRect.right) - width - margin;
    else if (alignment_ == taCenter)
        x = (textRect.left + textRect.right - width - (showButton_ ? ButtonWidth() : 0)) / 2;
    else
        x = margin + (IsGridCell() ? 1 : 0);
    // Copies are drawn one pixel further left.
    if (paintingCopy) --x;
    canvas->TextRect(textRect, x, margin, text);
    if (highlighted) {
        TRect focus = GetTextRect();
        // With a border the focus rectangle is pulled in by one pixel at the top, bottom and left.
        if (bordered) {
            focus.top += 1;
            focus.bottom -= 1;
            focus.left += 1;
        }
        canvas->DrawFocusRect(focus);
    }
}

// ---- published form

void TvxDBDateTimePicker::Publish(TPublisher<TvxDBDateTimePicker>& p)
{
    p.Property("CalendarAttributes", &TvxDBDateTimePicker::CalendarAttributes,
               &TvxDBDateTimePicker::SetCalendarAttributes);
    p.Property("DataField", &TvxDBDateTimePicker::DataField, &TvxDBDateTimePicker::SetDataField);
    p.Property("DateFormat", &TvxDBDateTimePicker::DateFormat, &TvxDBDateTimePicker::SetDateFormat).Default(dfShort);
    p.Property("DataSource", &TvxDBDateTimePicker::DataSource, &TvxDBDateTimePicker::SetDataSource);
    p.Property("Date", &TvxDBDateTimePicker::Date, &TvxDBDateTimePicker::SetDate);
    // Stored(true) writes Epoch and ShowButton even when they equal the value a new picker starts
    // with.
    p.Property("Epoch", &TvxDBDateTimePicker::Epoch, &TvxDBDateTimePicker::SetEpoch).Stored(true);
    p.Property("Time", &TvxDBDateTimePicker::Time, &TvxDBDateTimePicker::SetTime);
    // Limits of 0, meaning no limit, are not written.
    p.Property("MaxDate", &TvxDBDateTimePicker::MaxDate, &TvxDBDateTimePicker::SetMaxDate).Default(0.0);
    p.Property("MinDate", &TvxDBDateTimePicker::MinDate, &TvxDBDateTimePicker::SetMinDate).Default(0.0);
    p.Property("ReadOnly", &TvxDBDateTimePicker::ReadOnly, &TvxDBDateTimePicker::SetReadOnly).Default(false);
    p.Property("ShowButton", &TvxDBDateTimePicker::ShowButton, &TvxDBDateTimePicker::SetShowButton).Stored(true);
    p.Property("UnboundDataType", &TvxDBDateTimePicker::UnboundDataType,
               &TvxDBDateTimePicker::SetUnboundDataType).Default(vxDTEdtDateTime);
    p.Property("DisplayFormat", &TvxDBDateTimePicker::DisplayFormat, &TvxDBDateTimePicker::SetDisplayFormat);
    p.Property("OnCalcBoldDay", &TvxDBDateTimePicker::OnCalcBoldDay);
    p.Property("OnCloseUp", &TvxDBDateTimePicker::OnCloseUp);
    p.Property("OnDropDown", &TvxDBDateTimePicker::OnDropDown);
    // Without a setter the property can be read but never set from form text.
    p.Property("Plenvia", &TvxDBDateTimePicker::Plenvia, nullptr);
}
