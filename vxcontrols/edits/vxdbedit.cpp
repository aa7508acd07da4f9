// The masked data edits: the masked edit that checks each keystroke, paste and cut,
// and the data edit with its keys, date and time fill, writing back, focus, clipboard and painting.
#include "vxcontrols/edits/vxdbedit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "classes/ClassRegistry.h"
#include "db/DataControlFocus.h"
#include "db/DataLinks.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/DateTimeFields.h"
#include "db/Field.h"
#include "rtl/Clock.h"
#include "rtl/DateParse.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Messages.h"
#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxpict.h"
#include "vxdata/vxDataSource.h"
#include "vxdata/vxSystem.h"

namespace {

const bool registered = (RegisterClasses<TvxDBEdit>(), true);

// False for an empty text, so a caller never reads the last character of an empty string.
bool EndsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

Integer CountOf(const std::string& text, char c) { return Integer(std::count(text.begin(), text.end(), c)); }

std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(Byte(c)));
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text) c = char(std::toupper(Byte(c)));
    return text;
}

// Pads only values below ten. For example, 7 gives "07" and 12 gives "12".
std::string TwoDigits(Integer value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// A date counts as complete once it holds two separators and at least one character after the last
// one. With '/' as the separator, "3/4/2" is complete but "3/4/" is not.
bool DateComplete(const std::string& text)
{
    return CountOf(text, DateSeparator) >= 2 && !EndsWith(text, DateSeparator);
}

bool TimeComplete(const std::string& text)
{
    return CountOf(text, TimeSeparator) >= 2 && !EndsWith(text, TimeSeparator);
}

// With no AM designator, a complete time stands in for a shown AM/PM. Otherwise the text,
// upper-cased, is searched for the upper-cased first letter of either designator, so "10:15 P"
// with "PM" counts as showing it.
bool ShowsAmPm(const std::string& text)
{
    if (TimeAMString.empty()) return TimeComplete(text);
    const std::string upper = Upper(text);
    const auto has = [&](const std::string& designator) {
        return !designator.empty() && upper.find(char(std::toupper(Byte(designator[0])))) != std::string::npos;
    };
    return has(TimeAMString) || has(TimePMString);
}

// The digits typed for the year of a date text (the date part before a blank), by the short date order.
Integer TypedYearDigits(const std::string& text)
{
    // When the text has no blank, find returns npos and substr keeps the whole text.
    const std::string date = text.substr(0, text.find(' '));
    std::vector<std::string> parts(1);
    for (char c : date) {
        if (c == DateSeparator) parts.emplace_back();
        else parts.back() += c;
    }
    // Date order 2 puts the year first (part 0); any other order puts it third (part 2).
    // "12/31/99" gives parts "12", "31" and "99", so two typed digits. A text with fewer parts,
    // such as "12/31", returns 0.
    const size_t index = vxGetDateOrder(ShortDateFormat) == 2 ? 0 : 2;
    if (index >= parts.size()) return 0;
    return Integer(std::count_if(parts[index].begin(), parts[index].end(), [](char c) { return std::isdigit(Byte(c)); }));
}

// The dataset and field name of a bound data edit; false for any other edit.
bool DataBinding(TCustomMaskEdit* edit, TDataSet*& dataSet, std::string& fieldName)
{
    // Only a TvxDBCustomEdit with a data source, dataset and field name reports a binding. Any
    // other mask edit leaves both outputs untouched.
    auto* dbEdit = dynamic_cast<TvxDBCustomEdit*>(edit);
    if (!dbEdit || !dbEdit->IsBound()) return false;
    dataSet = dbEdit->DataLink()->DataSet();
    fieldName = dbEdit->DataField();
    return true;
}

}  // namespace

// ---- TvxCustomMaskEdit

TvxCustomMaskEdit::TvxCustomMaskEdit(TComponent* owner)
        : TCustomMaskEdit(owner), picture_(std::make_unique<TvxDBPicture>(
                                      [this](TDataSet*& dataSet, std::string& fieldName) {
                                          // The picture asks for the binding through this callback
                                          // each time it needs it, so it follows later changes of
                                          // data source or field. The callback captures this, and
                                          // the picture is owned by the edit.
                                          return DataBinding(this, dataSet, fieldName);
                                      }))
{
}

TvxCustomMaskEdit::~TvxCustomMaskEdit() = default;

void TvxCustomMaskEdit::SetWordWrap(bool value)
{
    // Always recreates the window, even when the value is unchanged, because the style bits from
    // CreateParams only take effect on a new window.
    wordWrap_ = value;
    RecreateWnd();
}

void TvxCustomMaskEdit::SetShowVertScrollBar(bool value)
{
    if (showVertScrollBar_ == value) return;
    showVertScrollBar_ = value;
    RecreateWnd();
}

bool TvxCustomMaskEdit::IsGridCell() const { return dynamic_cast<TvxCustomDBGrid*>(Parent()) != nullptr; }

// Reads the window's own read-only flag. This is separate from the data link's read-only flag,
// which TvxDBCustomEdit::ReadOnly reports.
bool TvxCustomMaskEdit::WindowWritable() const { return !TCustomEdit::ReadOnly(); }

void TvxCustomMaskEdit::SetWindowReadOnly(bool value) { TCustomEdit::SetReadOnly(value); }

void TvxCustomMaskEdit::CreateParams(TCreateParams& params)
{
    TCustomMaskEdit::CreateParams(params);
    // Both flags are cleared first, so only the current settings add them back on each recreation.
    params.Style &= ~DWORD(ES_WANTRETURN | ES_AUTOVSCROLL);
    // A borderless or wrapping edit is made multi-line, since the Win32 edit control honours a
    // formatting rectangle (EM_SETRECTNP) only on multi-line edits.
    if (borderStyle_ == bsNone || wordWrap_) params.Style |= ES_MULTILINE;
    if (wordWrap_) {
        params.Style |= ES_AUTOVSCROLL;
        // Without AUTOHSCROLL, lines break at the right edge instead of scrolling sideways.
        params.Style &= ~DWORD(ES_AUTOHSCROLL);
    }
    if (wantReturns_) params.Style |= ES_WANTRETURN;
    if (showVertScrollBar_) params.Style |= WS_VSCROLL;
}

void TvxCustomMaskEdit::CreateWnd()
{
    TCustomMaskEdit::CreateWnd();
    // A newly created window has the default formatting rectangle, so the margins are set again
    // after each creation.
    SetEditRect();
}

void TvxCustomMaskEdit::SetEditRect()
{
    if (!HandleAllocated()) return;
    // The margin is 2 in a borderless grid cell, 1 for other borderless edits and 0 with a border.
    // A 100×20 client area in a borderless grid cell gives {2, 2, 99, 21}.
    const Integer margin = borderStyle_ == bsNone ? (IsGridCell() ? 2 : 1) : 0;
    RECT rect{margin, margin, ClientWidth() - 1, ClientHeight() + 1};
    SendMessageA(handle_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TvxCustomMaskEdit::DoCheckValue(bool passes)
{
    if (OnCheckValue) OnCheckValue(this, passes);
}

// An empty mask always passes. Every call reports its result to OnCheckValue before returning it.
bool TvxCustomMaskEdit::CheckValue(const std::string& text)
{
    const std::string mask = GetPicture()->PictureMask();
    const bool passes = mask.empty() || vxCheckPictureText(mask, text);
    DoCheckValue(passes);
    return passes;
}

// The validator may rewrite the text in place, for example by auto-filling literals. The text is
// set back only when it changed.
void TvxCustomMaskEdit::ApplyPicture()
{
    std::string text = Text();
    TvxPictureValidator(GetPicture()->PictureMask(), GetPicture()->AutoFill()).Check(text, GetPicture()->AutoFill());
    if (text != Text()) SetText(text);
}

void TvxCustomMaskEdit::KeyPress(char& key)
{
    TCustomMaskEdit::KeyPress(key);
    // Reset on every key, so MaskHandled describes only the latest key.
    maskHandled_ = false;
    if (!UsesPictureMask()) {
        // Without a picture mask, Enter is dropped unless the edit accepts returns.
        if (key == '\r' && !wantReturns_) key = 0;
        return;
    }
    if (key == '\b') {
        BeginEdit();
        // The text the backspace will leave is computed and checked before the window applies the
        // key.
        if (OnCheckValue && WindowWritable()) CheckValue(vxTextAfterBackspace(Text(), SelStart(), SelLength()));
        return;
    }
    if (Byte(key) < 32) return;
    // The begin-edit hook puts the data into edit state and tells vxProcessMaskedKey whether the
    // window may be changed at all.
    TvxMaskedKeyRules rules = vxEditKeyRules();
    rules.beginEdit = [this] {
        BeginEdit();
        return WindowWritable();
    };
    const TvxMaskedKeyResult result =
        vxProcessMaskedKey(this, GetPicture()->PictureMask(), GetPicture()->AutoFill(), key, rules);
    maskHandled_ = result.textSet;
    if (result.reported && WindowWritable()) DoCheckValue(result.passes);
}

void TvxCustomMaskEdit::KeyUp(Word& key, TShiftState shift)
{
    TCustomMaskEdit::KeyUp(key, shift);
    // Delete is checked on key-up because only by then has the window removed the text.
    if (key == VK_DELETE && OnCheckValue) CheckValue(Text());
}

void TvxCustomMaskEdit::DoExit()
{
    TCustomMaskEdit::DoExit();
    invalidExit_ = false;
    // Leaving with modified text that fails the picture mask is refused unless the picture allows
    // invalid exits. Focus is taken back, the text is selected and kept modified, and invalidExit_
    // tells CMExit not to drop the focused state.
    if (UsesPictureMask() && Modified() && !CheckValue(Text()) && !GetPicture()->GetAllowInvalidExit()) {
        SelectAll();
        SetFocus();
        SetModified(true);
        vxRefuseBeep();
        invalidExit_ = true;
    }
}

void TvxCustomMaskEdit::Dispatch(TMessage& message)
{
    // The base handler applies the new size or font first, then the formatting rectangle is
    // recomputed to match. Font changes during loading are skipped.
    if (message.Msg == WM_SIZE || (message.Msg == CM_FONTCHANGED && !ComponentState().Contains(csLoading))) {
        TCustomMaskEdit::Dispatch(message);
        SetEditRect();
        return;
    }
    TCustomMaskEdit::Dispatch(message);
}

// ---- TvxDBCustomEdit

TvxDBCustomEdit::TvxDBCustomEdit(TComponent* owner)
        : TvxCustomMaskEdit(owner), dataLink_(std::make_unique<TFieldDataLink>())
{
    // The window starts read-only. It becomes writable when the data link enters editing
    // (EditingChange), or on the unbound paths in PrepareForKey, Loaded, DoEnter and Paste.
    InstallDataControlFocus();
    SetWindowReadOnly(true);
    controlStyle_.Include(csReplicatable);
    dataLink_->SetControl(this);
    // The data link's three notifications are routed into DataChange, EditingChange and
    // UpdateData.
    dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
    dataLink_->OnEditingChange = [this](TObject*) { EditingChange(); };
    dataLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TvxDBCustomEdit::~TvxDBCustomEdit()
{
    // The callbacks capture this, so they and the control pointer are cleared before dataLink_ is
    // destroyed. This keeps the link from calling back into the edit while it is being torn down.
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnEditingChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    dataLink_->SetControl(nullptr);
}

// Null when the link's source is not a TvxDataSource.
TvxDataSource* TvxDBCustomEdit::DataSource() const { return dynamic_cast<TvxDataSource*>(dataLink_->DataSource()); }

void TvxDBCustomEdit::SetDataSource(TvxDataSource* value)
{
    dataLink_->SetDataSource(value);
    // Asks to be notified when the source is freed, so Notification can drop it.
    if (value) value->FreeNotification(this);
}

std::string TvxDBCustomEdit::DataField() const { return dataLink_->FieldName(); }

void TvxDBCustomEdit::SetDataField(const std::string& value)
{
    // Runs while the old field is still linked. It clears a MaxLength that only mirrored the old
    // string field's size, so DataChange can take the size of the new field.
    if (!ComponentState().Contains(csDesigning)) MaxLengthFix();
    dataLink_->SetFieldName(value);
}

bool TvxDBCustomEdit::ReadOnly() const { return dataLink_->ReadOnly(); }

void TvxDBCustomEdit::SetReadOnly(bool value)
{
    dataLink_->SetReadOnly(value);
    // Sets both the data-link flag and the window flag.
    SetWindowReadOnly(value);
}

TField* TvxDBCustomEdit::Field() const { return dataLink_->Field(); }

bool TvxDBCustomEdit::IsBound() const
{
    // Only the names are checked; the field object itself may still be missing.
    return dataLink_->DataSource() && dataLink_->DataSet() && !dataLink_->FieldName().empty();
}

TvxDBPicture* TvxDBCustomEdit::GetPicture()
{
    // Bound edits refresh the picture's values from the dataset on every read.
    if (IsBound()) picture_->HoldBoundValues();
    return picture_.get();
}

void TvxDBCustomEdit::SetPicture(TvxDBPicture* value)
{
    picture_->Assign(value);
    TField* field = Field();
    // The plain edit mask is cleared when the picture mask is in use or no field is linked;
    // otherwise the field's EditMask is used.
    SetEditMask(UsesPictureMask() || !field ? std::string() : field->EditMask());
    // A non-empty picture mask on a bound edit is also registered for its dataset and field
    // through vxSetPictureMask.
    if (!value->PictureMask().empty() && IsBound())
        vxSetPictureMask(dataLink_->DataSet(), DataField(), value->PictureMask(), value->AutoFill(), false, true, true,
                         false);
}

void TvxDBCustomEdit::MaxLengthFix()
{
    TField* field = Field();
    // Example: a string field of Size 20 with MaxLength 20 has its MaxLength reset to 0, so the
    // next DataChange takes the size of whichever field is then linked.
    if (MaxLength() > 0 && field && field->DataType() == ftString && field->Size() == MaxLength()) SetMaxLength(0);
}

bool TvxDBCustomEdit::IsDateField() const
{
    TField* field = Field();
    // A linked field decides by its class; an unbound edit decides by unboundDataType_. The time
    // and date-time checks below follow the same rule.
    return field ? dynamic_cast<TDateField*>(field) != nullptr : unboundDataType_ == vxEdtDate;
}

bool TvxDBCustomEdit::IsTimeField() const
{
    TField* field = Field();
    return field ? dynamic_cast<TTimeField*>(field) != nullptr : unboundDataType_ == vxEdtTime;
}

bool TvxDBCustomEdit::IsDateTimeField() const
{
    TField* field = Field();
    return field ? dynamic_cast<TDateTimeField*>(field) != nullptr : unboundDataType_ == vxEdtDateTime;
}

bool TvxDBCustomEdit::IsMemoField() const
{
    TField* field = Field();
    return field && field->DataType() == ftMemo;
}

bool TvxDBCustomEdit::FieldIsCalculatedOrLookup() const
{
    TField* field = Field();
    return field && (field->Calculated() || field->Lookup());
}

void TvxDBCustomEdit::MarkModified()
{
    TField* field = Field();
    // Read-only fields are never marked. With no field, the edit is still marked modified.
    if (field && field->ReadOnly()) return;
    dataLink_->Modified();
    SetModified(true);
}

void TvxDBCustomEdit::BeginEdit() { dataLink_->Edit(); }

// Allowed with no field, or when the link enters edit state. Otherwise only a calculated or lookup
// field qualifies, and only when neither the field nor the edit is read-only and the dataset can
// be modified.
bool TvxDBCustomEdit::EditCanModify()
{
    TField* field = Field();
    if (!field) return true;
    if (dataLink_->Edit()) return true;
    TDataSet* dataSet = dataLink_->DataSet();
    return FieldIsCalculatedOrLookup() && !field->ReadOnly() && !ReadOnly() && dataSet && dataSet->CanModify();
}

void TvxDBCustomEdit::Reset()
{
    // A bound edit reloads its field through the link. An unbound edit restores the text
    // SetFocused saved when focus arrived.
    if (Field()) dataLink_->Reset();
    else SetText(unboundText_);
    SelectAll();
    SetModified(false);
    if (OnCheckValue) CheckValue(Text());
}

void TvxDBCustomEdit::Loaded()
{
    TvxCustomMaskEdit::Loaded();
    MaxLengthFix();
    // An unbound edit that is not read-only gets a writable window once loading ends.
    if (!Field() && !ReadOnly()) SetWindowReadOnly(false);
}

void TvxDBCustomEdit::Notification(TComponent* component, TOperation operation)
{
    TvxCustomMaskEdit::Notification(component, operation);
    // dataLink_ is checked because notifications can arrive while the edit is being destroyed.
    if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

bool TvxDBCustomEdit::IsSingleLineHigh()
{
    // Measured against the text area only, leaving out the button area.
    const TRect rect{0, 0, Width() - ButtonAreaWidth(), Height()};
    HDC dc = GetDC(nullptr);
    // Uses a screen DC with the control's font selected. The old font is put back before the DC is
    // released.
    HGDIOBJ oldFont = SelectObject(dc, font_->Handle());
    const bool single = vxIsSingleLineHeight(dc, rect, 0);
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    return single;
}

void TvxDBCustomEdit::CreateParams(TCreateParams& params)
{
    TvxCustomMaskEdit::CreateParams(params);
    // Only single-line-high edits are adjusted.
    if (!IsSingleLineHigh()) return;
    // Adds back the sideways scrolling that word wrap removed, so a one-line edit scrolls instead
    // of breaking the line.
    if (wordWrap_) params.Style |= ES_AUTOHSCROLL;
    // A borderless password edit drops multi-line, since Win32 edit controls show a password
    // character only in single-line mode.
    if (borderStyle_ == bsNone && PasswordChar()) params.Style &= ~DWORD(ES_MULTILINE);
}

bool TvxDBCustomEdit::ExecuteAction(TBasicAction* action)
{
    // The edit gets the first chance at an action; the data link gets it only if the edit does not
    // handle it.
    return TvxCustomMaskEdit::ExecuteAction(action) || dataLink_->ExecuteAction(action);
}

bool TvxDBCustomEdit::UpdateAction(TBasicAction* action)
{
    return TvxCustomMaskEdit::UpdateAction(action) || dataLink_->UpdateAction(action);
}

bool TvxDBCustomEdit::IsPictureStored() const
{
    // A bound edit takes its picture from the dataset, so only an unbound edit with a mask stores
    // it.
    return !IsBound() && !picture_->PictureMask().empty();
}

void TvxDBCustomEdit::Change()
{
    // An unbound edit is marked modified on every change. Bound edits are marked through
    // MarkModified in the key and clipboard handlers.
    if (!Field()) SetModified(true);
    TvxCustomMaskEdit::Change();
}

TRect TvxDBCustomEdit::GetEditRect()
{
    TRect rect = ClientRect();
    if (ButtonAreaWidth() > 0 && GetShowButton()) rect.right -= ButtonAreaWidth();
    return rect;
}

void TvxDBCustomEdit::DrawEditText(TCanvas* canvas, const TRect& rect, Integer x, Integer y, const std::string& text)
{
    canvas->TextRect(rect, x, y, text);
}

// ---- keys

bool TvxDBCustomEdit::PrepareForKey(char key)
{
    // Control keys other than backspace pass with no checks. A false return makes KeyPress drop
    // the key.
    if (key != '\b' && Byte(key) < 32) return true;
    TDataSource* source = dataLink_->DataSource();
    // A read-only window whose source does not auto-edit refuses the key.
    if (!WindowWritable() && source && !source->AutoEdit()) return false;
    if (!source) {
        if (ReadOnly()) return false;
        SetWindowReadOnly(false);
    } else if (!ReadOnly() && FieldIsCalculatedOrLookup()) {
        TDataSet* dataSet = dataLink_->DataSet();
        if (Field()->ReadOnly() || !dataSet || !dataSet->CanModify()) return false;
        dataSet->Edit();
        SetWindowReadOnly(false);
    }
    return true;
}

bool TvxDBCustomEdit::FillDateTimePart(char& key)
{
    const bool timeField = IsTimeField();
    // Fills only writable date, time or date-time edits. The caret must be at the end, or the
    // whole text selected, in which case filling starts from an empty text.
    if (!WindowWritable() || !(IsDateField() || timeField || IsDateTimeField())) return false;
    const std::string text = Text();
    const bool allSelected = SelLength() == Integer(text.size());
    if (!allSelected && SelStart() != Integer(text.size())) return false;
    if (ReadOnly()) {
        vxRefuseBeep();
        return false;
    }
    std::string s = allSelected ? std::string() : text;
    const TDateTime now = Now();
    Word year, month, day, hour, minute, second, msec;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, msec);
    // The space is consumed once filling goes ahead.
    key = 0;
    dataLink_->Edit();

    const auto show = [this](const std::string& value) {
        SetText(value);
        SetSelStart(Integer(value.size()));
        MarkModified();
    };
    TvxDateTimePart part;
    if (timeField) {
        part = vxGetTimePartAt(SelStart(), s);
    } else if (allSelected) {
        const Integer order = vxGetDateOrder(ShortDateFormat);
        // Order 1 starts with the day, order 2 with the year, and any other order with the month.
        part = order == 1 ? dtpDay : order == 2 ? dtpYear : dtpMonth;
    } else if (!DateComplete(s) && !EndsWith(s, DateSeparator)) {
        // A date that is not complete gets its separator first; "3/4" becomes "3/4/".
        show(s + DateSeparator);
        return true;
    } else {
        part = vxGetDateTimePartAt(SelStart(), s, false);
    }
    // Once the date is complete, or in a time field, any date part moves on to the hour.
    if ((DateComplete(s) || timeField) && part < dtpHour) part = dtpHour;

    if (part <= dtpYear) {
        if (part == dtpDay)
            s += Lower(ShortDateFormat).find("dd") != std::string::npos ? TwoDigits(day) : std::to_string(day);
        else if (part == dtpMonth)
            s += Lower(ShortDateFormat).find("mm") != std::string::npos ? TwoDigits(month) : std::to_string(month);
        else
            s += ShortDateFormat.find("yyyy") != std::string::npos ? std::to_string(year) : TwoDigits(year % 100);
        // A separator follows the day or month, but not the third part, since by then the text
        // already holds two.
        if (!EndsWith(s, DateSeparator) && CountOf(s, DateSeparator) < 2) s += DateSeparator;
    } else if (!IsDateField() && !ShowsAmPm(s)) {
        // After the seconds of a complete time comes the AM/PM part.
        if (TimeComplete(s) && part == dtpSecond) part = dtpAmPm;
        // A date-time needs a blank between the date and the time before the hour is filled.
        if (part == dtpHour && !timeField && !EndsWith(s, ' ')) {
            show(s + ' ');
            return true;
        }
        if (part == dtpMinute && !EndsWith(s, TimeSeparator)) {
            show(s + TimeSeparator);
            return true;
        }
        if (part == dtpHour) {
            // With an AM designator, the hour is shown in 12-hour form: 0 gives 12, 13 gives 1 and
            // 12 stays 12.
            const Integer shown = TimeAMString.empty() ? hour : (hour % 12 == 0 ? 12 : hour % 12);
            s += std::to_string(shown) + TimeSeparator;
        } else if (part == dtpMinute) {
            s += TwoDigits(minute) + TimeSeparator;
        } else if (part == dtpSecond) {
            s += TwoDigits(second);
        } else {
            if (!EndsWith(s, ' ')) s += ' ';
            // Writes the letters "AM" or "PM" themselves, not TimeAMString or TimePMString.
            s += hour >= 12 ? "PM" : "AM";
        }
    }
    show(s);
    return true;
}

void TvxDBCustomEdit::KeyPress(char& key)
{
    // Keys refused by PrepareForKey are dropped before any other handling.
    if (!PrepareForKey(key)) {
        key = 0;
        return;
    }
    // Space fills in the date or time unless picture auto-fill is active. Ctrl+Space skips the
    // fill, since GetKeyState is negative while Ctrl is down, and is handled as an ordinary space.
    if (key == ' ' && autoFillDate_ && !(GetPicture()->AutoFill() && UsesPictureMask())) {
        BeginEdit();
        if (GetKeyState(VK_CONTROL) >= 0 && FillDateTimePart(key)) {
            if (OnCheckValue) CheckValue(Text());
            return;
        }
    }
    const char typed = key;
    TvxCustomMaskEdit::KeyPress(key);
    // The picture path set the text itself, so the edit is marked modified here.
    if (MaskHandled()) MarkModified();
    // A key the edit mask consumed still goes through the checks below, and is dropped at the end.
    const bool editMaskConsumed = IsMasked() && typed != 0 && key == 0;
    if (editMaskConsumed) key = typed;
    std::string unused;
    TField* field = Field();
    // When MapToDisplayText with an empty text returns false, printable keys must pass the field's
    // IsValidChar check.
    if (!MapToDisplayText("", unused) && field && Byte(key) >= 32 && !field->IsValidChar(key)) {
        vxRefuseBeep();
        key = 0;
    }
    const bool inGrid = IsGridCell();
    // 22 and 24 are Ctrl+V and Ctrl+X. These and backspace and printable keys start editing, and
    // are dropped if the text cannot be edited.
    if (key == '\b' || key == 22 || key == 24 || Byte(key) >= 32) {
        dataLink_->Edit();
        MarkModified();
        if (!CanEditText()) key = 0;
    } else if (key == '\t') {
        // In a grid, Tab and Enter are dropped here; CNKeyDown hands them to the grid.
        if (inGrid) key = 0;
    } else if (key == '\r') {
        if (wantReturns_) {
            dataLink_->Edit();
            MarkModified();
        } else if (inGrid) {
            key = 0;
        }
    } else if (key == 27) {
        // Escape restores the stored value, drops the key and returns focus to a parent grid.
        Reset();
        Invalidate();
        key = 0;
        if (TvxCustomDBGrid* grid = ParentGrid()) grid->SetFocus();
    }
    if (editMaskConsumed) key = 0;
}

TvxCustomDBGrid* TvxDBCustomEdit::ParentGrid() const { return dynamic_cast<TvxCustomDBGrid*>(Parent()); }

// A memo field with a partial selection keeps navigation keys for itself instead of passing them
// to the grid.
bool TvxDBCustomEdit::KeepsGridKeys() { return IsMemoField() && SelLength() != Integer(Text().size()); }

bool TvxDBCustomEdit::CaretAtStart()
{
    const Integer start = SelStart(), length = SelLength();
    // Also true when the whole text is selected. A masked edit counts one selected character at
    // position 0 as the start. With "abc", start 0 and length 3 give true.
    return (start == 0 && (length == 0 || (IsMasked() && length == 1))) || length == Integer(Text().size());
}

bool TvxDBCustomEdit::CaretAtEnd()
{
    const Integer size = Integer(Text().size());
    return (SelLength() == 0 && SelStart() == size) || SelLength() == size;
}

void TvxDBCustomEdit::HandKeyToGrid(TvxCustomDBGrid* grid, Word& key, TShiftState shift)
{
    grid->SetFocus();
    // The key reaches the grid only if it took focus. It is zeroed either way, so the edit does
    // not handle it too.
    if (grid->Focused()) grid->KeyDown(key, shift);
    key = 0;
}

// Returns false only for F2, which tells KeyDown to stop.
bool TvxDBCustomEdit::GridKeyDown(TvxCustomDBGrid* grid, Word& key, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl);
    const bool alwaysShowEditor = grid->Options().Contains(dgAlwaysShowEditor);
    bool toGrid = false;
    switch (key) {
    // An unmodified edit passes Escape to the grid; a modified one keeps it so KeyPress can reset
    // the text.
    case VK_ESCAPE: toGrid = !Modified(); break;
    case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN: toGrid = !shift.Contains(ssAlt); break;
    case VK_HOME: case VK_LEFT: toGrid = alwaysShowEditor && (ctrl || CaretAtStart()); break;
    case VK_END: case VK_RIGHT: toGrid = alwaysShowEditor && (ctrl || CaretAtEnd()); break;
    // Shift+Insert stays with the edit so it can paste.
    case VK_INSERT: toGrid = !shift.Contains(ssShift); break;
    case VK_DELETE: toGrid = ctrl; break;
    case VK_F2:
        if (grid->OnKeyDown) grid->OnKeyDown(grid, key, shift);
        // With -1 as the start, EM_SETSEL removes the selection, leaving the caret where it was.
        if (key == VK_F2 && CanEditText()) SendMessageA(Handle(), EM_SETSEL, WPARAM(-1), 0);
        return false;
    default: break;
    }
    if (toGrid) HandKeyToGrid(grid, key, shift);
    // When the text cannot be edited, horizontal navigation always goes to the grid.
    if (!CanEditText() && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT))
        HandKeyToGrid(grid, key, shift);
    // Any key still left is also reported to the grid's OnKeyDown handler.
    if (key != 0 && grid->OnKeyDown) grid->OnKeyDown(grid, key, shift);
    return true;
}

void TvxDBCustomEdit::KeyDown(Word& key, TShiftState shift)
{
    TvxCustomDBGrid* grid = ParentGrid();
    if (grid && !KeepsGridKeys() && !GridKeyDown(grid, key, shift)) return;
    if (key == 0) return;
    TvxCustomMaskEdit::KeyDown(key, shift);
    // Delete and Shift+Insert change the text without a character message. An unbound edit gets a
    // writable window; a bound one starts editing and is marked modified.
    if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) {
        if (!Field()) {
            if (!ReadOnly()) SetWindowReadOnly(false);
        } else {
            dataLink_->Edit();
            MarkModified();
        }
    }
}

void TvxDBCustomEdit::CNKeyDown(TMessage& message)
{
    if (ComponentState().Contains(csDesigning)) {
        TvxCustomMaskEdit::Dispatch(message);
        return;
    }
    TWMKey& keyMessage = MessageAs<TWMKey>(message);
    Word key = keyMessage.CharCode;
    const TShiftState shift = KeyDataToShiftState(keyMessage.KeyData);
    // A result of 0 lets Enter reach the edit as a character, so a return can be typed; Ctrl+Enter
    // is excluded.
    if (wantReturns_ && key == VK_RETURN && !shift.Contains(ssCtrl)) {
        message.Result = 0;
        return;
    }
    TvxCustomDBGrid* grid = ParentGrid();
    if (grid && (key == VK_RETURN || (key == VK_TAB && grid->Options().Contains(dgTabs)))) {
        HandKeyToGrid(grid, key, shift);
        // A result of 1 marks the key as handled, after Enter, or Tab when the grid uses tabs,
        // went to the grid.
        message.Result = 1;
        return;
    }
    TvxCustomMaskEdit::Dispatch(message);
}

// ---- data

void TvxDBCustomEdit::DataChange()
{
    TField* field = Field();
    if (!field) {
        alignment_ = taLeftJustify;
        SetEditMask("");
        // Unbound: the edit is left-aligned and unmasked, and shows its Name at design time and
        // nothing at run time.
        SetText(ComponentState().Contains(csDesigning) ? Name() : std::string());
        return;
    }
    if (alignment_ != field->Alignment()) {
        SetEditText("");
        alignment_ = field->Alignment();
    }
    if (!UsesPictureMask()) SetEditMask(field->EditMask());
    // A string field sets MaxLength only while it is 0; a field of Size 30 gives 30.
    if (!ComponentState().Contains(csDesigning) && field->DataType() == ftString && MaxLength() == 0)
        SetMaxLength(field->Size());
    // A focused, modifiable edit or a memo shows editable text (a memo its full string). Otherwise
    // the formatted display text is shown.
    if ((focused_ || IsMemoField()) && dataLink_->CanModify())
        SetText(IsMemoField() ? field->AsString() : field->EditText());
    else
        SetEditText(field->DisplayText());
}

void TvxDBCustomEdit::EditingChange() { SetWindowReadOnly(!dataLink_->Editing()); }

void TvxDBCustomEdit::UpdateData()
{
    // Nothing is written while the window is read-only.
    if (!WindowWritable()) return;
    TDataSet* dataSet = dataLink_->DataSet();
    // With a picture mask and dataset-level mask validation, a failing text goes to the dataset's
    // invalid-value handler, or to ValidateError when there is none. Otherwise the ordinary mask
    // validation runs.
    if (UsesPictureMask() && vxGetValidateWithMask(dataSet)) {
        if (!CheckValue(GetStoredText())) {
            if (TvxInvalidValueEvent onInvalid = vxGetOnInvalidValue(dataSet)) onInvalid(dataSet, Field());
            else ValidateError();
        }
    } else {
        ValidateEdit();
    }
    if (!Modified()) return;
    TField* field = Field();
    const std::string text = GetStoredText();
    // Writing happens only for a memo, while the link is editing, or for a calculated or lookup
    // field. Empty text clears the field through SetEditText.
    if (IsMemoField()) {
        field->SetAsString(text);
    } else if (dataLink_->Editing() || FieldIsCalculatedOrLookup()) {
        if (text.empty()) field->SetEditText("");
        else if (dynamic_cast<TDateTimeField*>(field) && vxIsDateTimeText(text)) WriteDateTime(field, text);
        else field->SetEditText(text);
    }
}

void TvxDBCustomEdit::WriteDateTime(TField* field, const std::string& text)
{
    const TDateTime value = StrToDateTime(text);
    Word year, month, day;
    DecodeDate(value, year, month, day);
    // The value is split into a whole-day date and a time-of-day fraction, so the date can be
    // re-encoded without losing the time.
    const TDateTime timeOfDay = value - std::floor(value);
    TDateTime date = std::floor(value);
    // A year below 1950 typed with at most two digits moves forward a century. If "1/2/45" parses
    // as 1945, it is stored as 2045 with the same time of day.
    if (year < 1950 && TypedYearDigits(text) <= 2) date = EncodeDate(Word(year + 100), month, day);
    field->SetAsDateTime(date + timeOfDay);
}

// ---- focus, clipboard, painting

void TvxDBCustomEdit::SetFocused(bool value)
{
    // Repeated calls with the same value do nothing.
    if (focused_ == value) return;
    focused_ = value;
    // A non-left-aligned face is painted by the edit while unfocused, so a change of focus needs a
    // repaint.
    if (alignment_ != taLeftJustify && !IsMasked()) Invalidate();
    // A bound edit reloads its field so DataChange picks the focused or unfocused text. An unbound
    // edit saves its text on entry for Reset.
    if (Field()) dataLink_->Reset();
    else if (value) unboundText_ = Text();
}

void TvxDBCustomEdit::DoEnter()
{
    TvxCustomMaskEdit::DoEnter();
    // Called for the refresh GetPicture performs on a bound edit; the returned pointer is not
    // needed.
    GetPicture();
    if (ParentGrid()) SelectAllFromStart();
    if (!Field()) SetModified(false);
    // An unbound edit without a source gets a writable window unless it is read-only.
    if (!dataLink_->DataSource() && !ReadOnly()) SetWindowReadOnly(false);
}

// The caret goes to the start, so that a text wider than a grid's cell shows from its start as the cell editor's.
void TvxDBCustomEdit::SelectAllFromStart()
{
    if (!HandleAllocated()) return;
    // EM_SETSEL puts the caret at its end argument, here 0, so the whole text is selected with the
    // caret at the start.
    SendMessageA(Handle(), EM_SETSEL, WPARAM(GetWindowTextLengthA(Handle())), 0);
    // Scrolls the window back so the caret's position is visible.
    SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
}

void TvxDBCustomEdit::SelectAllInPlace()
{
    if (ParentGrid()) SelectAllFromStart();
    else SelectAll();
}

void TvxDBCustomEdit::CMEnter(TMessage& message)
{
    SetFocused(true);
    // Auto-select is skipped while the left mouse button is down, so a click can place the caret.
    if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    TvxCustomMaskEdit::Dispatch(message);
    // A non-editable edit repaints to show or hide its highlight.
    if (!CanEditText()) Invalidate();
}

void TvxDBCustomEdit::CMExit(TMessage& message)
{
    const bool wasModified = Modified();
    try {
        // The record is written before the exit is processed. On failure, focus and the selection
        // return, the earlier modified flag is restored, and the error is rethrown.
        dataLink_->UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        SetModified(wasModified);
        throw;
    }
    TvxCustomMaskEdit::Dispatch(message);
    // Focus state and selection are dropped only when DoExit did not refuse the exit.
    if (!InvalidExit()) {
        SetFocused(false);
        SetSelStart(0);
        SetSelLength(0);
    }
    if (!CanEditText()) Invalidate();
}

void TvxDBCustomEdit::Paste(TMessage& message)
{
    if (!dataLink_->DataSource()) {
        // An unbound read-only edit ignores the paste; otherwise its window is made writable.
        if (ReadOnly()) return;
        SetWindowReadOnly(false);
    }
    dataLink_->Edit();
    const Integer oldCaret = SelStart(), oldLength = Integer(Text().size());
    TvxCustomMaskEdit::Dispatch(message);
    MarkModified();
    ApplyPicture();
    // If setting the text left the caret at 0, it moves by the text's growth. With an old caret of
    // 3, an old length of 5 and a new length of 9, it goes to 7.
    if (SelStart() == 0) SetSelStart(oldCaret + Integer(Text().size()) - oldLength);
    if (OnCheckValue) CheckValue(Text());
}

void TvxDBCustomEdit::Cut(TMessage& message)
{
    dataLink_->Edit();
    TvxCustomMaskEdit::Dispatch(message);
    MarkModified();
    if (OnCheckValue) CheckValue(Text());
}

bool TvxDBCustomEdit::InFocusedGrid() const
{
    TvxCustomDBGrid* grid = ParentGrid();
    return grid && grid->Focused();
}

bool TvxDBCustomEdit::PaintsItself()
{
    // The edit paints its own face when painting a copy, when the text cannot be edited, or when
    // in a focused grid. It also does so for non-left alignment while its window lacks focus.
    if (controlState_.Contains(csPaintCopy) || !CanEditText() || InFocusedGrid()) return true;
    return alignment_ != taLeftJustify && GetFocus() != handle_;
}

std::string TvxDBCustomEdit::PaintedText()
{
    TField* field = Field();
    std::string text;
    if (controlState_.Contains(csPaintCopy) && field) {
        // Painting a copy shows the mapped display text, or the field's DisplayText when no
        // mapping applies.
        if (!MapToDisplayText(field->AsString(), text)) text = field->DisplayText();
    } else if (IsMemoField()) {
        // IsMemoField implies a field, so field is not null here.
        text = field->AsString();
    } else {
        text = EditText();
    }
    // At most 255 characters are painted.
    text = text.substr(0, 255);
    // A password character replaces each character, keeping the length.
    if (PasswordChar()) text.assign(text.size(), PasswordChar());
    return text;
}

void TvxDBCustomEdit::PaintUnfocused(HDC dc)
{
    // The canvas is created once and reused; only its DC changes on each paint.
    if (!canvas_) {
        canvas_ = std::make_unique<TControlCanvas>();
        canvas_->SetControl(this);
    }
    TCanvas* canvas = canvas_.get();
    canvas->SetHandle(dc);
    canvas->Font()->Assign(font_.get());
    TvxCustomDBGrid* grid = ParentGrid();
    const bool paintingCopy = controlState_.Contains(csPaintCopy);
    // Disabled text is greyed unless the background is already that grey, which would hide it. In
    // a grid, the grid's font colour is used.
    if (!enabled_ && color_ != clGrayText) canvas->Font()->SetColor(clGrayText);
    else if (grid) canvas->Font()->SetColor(grid->Font()->Color());
    TRect rect = ClientRect();
    const bool bordered = borderStyle_ != bsNone;
    // The whole face: the edit's window leaves its background to its own painting, so an edge left out would show
    // whatever was there before.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color_);
    canvas->FillRect(rect);
    // A frame is drawn when bordered without 3D, or in a grid when not painting a copy.
    if (bordered && (!Ctl3D() || (!paintingCopy && grid))) {
        canvas->Brush()->SetColor(clWindowFrame);
        canvas->FrameRect(rect);
    }
    rect = GetEditRect();
    InflateRect(&rect, -1, -1);
    const std::string text = PaintedText();
    const bool highlighted = ((!CanEditText() && focused_) || InFocusedGrid()) && !paintingCopy;
    if (highlighted) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    const bool gridFocus = InFocusedGrid() || (grid && focused_);
    // The margin is 1 with a border, 3 when the grid has focus and 2 otherwise.
    const Integer margin = bordered ? 1 : gridFocus ? 3 : 2;
    const Integer width = canvas->TextWidth(text);
    Integer x = margin + 1;
    // Right alignment ends the text at the right edge less the margin and one pixel. An edge of
    // 100, a width of 40 and a margin of 2 give x = 57.
    if (alignment_ == taRightJustify)
        x = (GetShowButton() ? TextAreaRight() : rect.right) - width - margin - 1;
    else if (alignment_ == taCenter)
        x = (rect.left + rect.right - width) / 2;
    if (paintingCopy) --x;
    DrawEditText(canvas, rect, x - 1, margin - 1, text);
    if (highlighted) {
        TRect focusRect = GetEditRect();
        if (bordered) {
            ++focusRect.left;
            ++focusRect.top;
            --focusRect.bottom;
        }
        canvas->DrawFocusRect(focusRect);
    }
    // The DC is detached so the canvas keeps no handle that EndPaint or the caller releases.
    canvas->SetHandle(nullptr);
}

void TvxDBCustomEdit::WMPaint(TMessage& message)
{
    if (!PaintsItself()) {
        TvxCustomMaskEdit::Dispatch(message);
        return;
    }
    PAINTSTRUCT paint;
    // A DC passed in WParam is painted directly; otherwise the paint goes through BeginPaint and
    // EndPaint.
    HDC dc = message.WParam ? reinterpret_cast<HDC>(message.WParam) : BeginPaint(handle_, &paint);
    PaintUnfocused(dc);
    if (!message.WParam) EndPaint(handle_, &paint);
}

void TvxDBCustomEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_ENTER:
        CMEnter(message);
        return;
    case CM_EXIT:
        CMExit(message);
        return;
    case WM_PASTE:
        Paste(message);
        return;
    case WM_CUT:
        Cut(message);
        return;
    case WM_PAINT:
        WMPaint(message);
        return;
    case CM_TEXTCHANGED:
        // The edit window redraws the text it was given; only a face painted here is painted anew.
        if (PaintsItself()) Invalidate();
        return;
    case CN_KEYDOWN:
        CNKeyDown(message);
        return;
    case WM_VSCROLL:
        // In a grid, scrolling first moves focus to the edit.
        if (ParentGrid()) SetFocus();
        TvxCustomMaskEdit::Dispatch(message);
        return;
    case CM_GETDATALINK:
        // Hands out the data link pointer; ownership stays with the edit.
        message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
        return;
    default:
        TvxCustomMaskEdit::Dispatch(message);
    }
}

// ---- TvxDBEdit

void TvxDBEdit::Publish(TPublisher<TvxDBEdit>& p)
{
    p.Property("DataField", &TvxDBEdit::DataField, &TvxDBEdit::SetDataField);
    p.Property("DataSource", &TvxDBEdit::DataSource, &TvxDBEdit::SetDataSource);
    // A Default value is the one that is not stored when the property equals it.
    p.Property("ReadOnly", &TvxDBEdit::ReadOnly, &TvxDBEdit::SetReadOnly).Default(false);
    p.Property("AutoFillDate", &TvxDBEdit::AutoFillDate, &TvxDBEdit::SetAutoFillDate).Default(true);
    p.Property("UnboundDataType", &TvxDBEdit::UnboundDataType, &TvxDBEdit::SetUnboundDataType).Default(vxDefault);
    // Picture is stored only when IsPictureStored allows it, that is for unbound edits with a
    // mask.
    p.Property("Picture", &TvxDBEdit::GetPicture, &TvxDBEdit::SetPicture).Stored(&TvxDBEdit::IsPictureStored);
    p.Property("UsePictureMask", &TvxDBEdit::UsePictureMask, &TvxDBEdit::SetUsePictureMask).Default(true);
    p.Property("WordWrap", &TvxDBEdit::WordWrap, &TvxDBEdit::SetWordWrap).Default(false);
    p.Property("WantReturns", &TvxDBEdit::WantReturns, &TvxDBEdit::SetWantReturns).Default(false);
    p.Property("ShowVertScrollBar", &TvxDBEdit::ShowVertScrollBar, &TvxDBEdit::SetShowVertScrollBar).Default(false);
    p.Property("OnCheckValue", &TvxDBEdit::OnCheckValue);
}
