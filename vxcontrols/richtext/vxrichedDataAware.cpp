// The data-aware rich-text control: loading its field, the data link, keys and changes, focus, painting and
// messages.
#include "vxcontrols/richtext/vxriched.h"

#include "classes/ClassRegistry.h"
#include "db/BinaryFields.h"
#include "db/DataSet.h"
#include "rtl/Format.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/richtext/vxrichedInternal.h"

using vxriched_detail::TFlagScope;
using vxriched_detail::THourGlass;

// ---- TvxDBRichEdit

namespace {

// Registers TvxDBRichEdit with the class registry during static initialisation. The bool exists
// only so that the call can run at namespace scope.
const bool registeredDB = (RegisterClasses<TvxDBRichEdit>(), true);

// Every byte from 32 up counts as typed text, including bytes above 127. Control characters below
// 32 get their own cases in KeyPress.
bool IsPrintable(char key) { return static_cast<unsigned char>(key) >= 32; }

const char* const ChangedElsewhereMessage =
    "This text was changed at another workstation while it was shown here. It now shows as stored; your change "
    "was not made.";

}  // namespace

TvxDBRichEdit::TvxDBRichEdit(TComponent* owner)
    : TvxCustomRichEdit(owner), dataLink_(std::make_unique<TFieldDataLink>())
{
    // The link's three events go to this control, so the data set reaches DataChange,
    // EditingChange and UpdateData only through the link.
    dataLink_->SetControl(this);
    dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
    dataLink_->OnEditingChange = [this](TObject*) { EditingChange(); };
    dataLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
    SetOleOptions(TvxRichEditOleOptions{reoAdjustPopupMenu});
    SetLeftTextMargin(3);
}

TvxDBRichEdit::~TvxDBRichEdit()
{
    // The events are cleared before the source is detached, so no link event can reach this
    // control while it is being destroyed.
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnEditingChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    dataLink_->SetDataSource(nullptr);
}

void TvxDBRichEdit::Publish(TPublisher<TvxDBRichEdit>& p)
{
    p.Property("DataField", &TvxDBRichEdit::DataField, &TvxDBRichEdit::SetDataField);
    p.Property("DataSource", &TvxDBRichEdit::DataSource, &TvxDBRichEdit::SetDataSource);
    p.Property("AutoDisplay", &TvxDBRichEdit::AutoDisplay, &TvxDBRichEdit::SetAutoDisplay).Default(true);
    p.Property("ReadOnly", &TvxDBRichEdit::ReadOnly, &TvxDBRichEdit::SetReadOnly).Default(false);
    p.Property("AutoURLDetect", &TvxDBRichEdit::AutoURLDetect, &TvxDBRichEdit::SetAutoURLDetect).Default(false);
    p.Property("PrintJobName", &TvxDBRichEdit::PrintJobName, &TvxDBRichEdit::SetPrintJobName);
    p.Property("EditorCaption", &TvxDBRichEdit::EditorCaption, &TvxDBRichEdit::SetEditorCaption);
    p.Property("MeasurementUnits", &TvxDBRichEdit::MeasurementUnits, &TvxDBRichEdit::SetMeasurementUnits)
        .Default(muInches);
    p.Property("EditWidth", &TvxDBRichEdit::EditWidth, &TvxDBRichEdit::SetEditWidth).Default(rewWindowSize);
    p.Property("EditorPosition", &TvxDBRichEdit::EditorPosition, &TvxDBRichEdit::SetEditorPosition);
    p.Property("PrintMargins", &TvxDBRichEdit::PrintMargins, &TvxDBRichEdit::SetPrintMargins);
    p.Property("PopupOptions", &TvxDBRichEdit::PopupOptions, &TvxDBRichEdit::SetPopupOptions);
    p.Property("OleOptions", &TvxDBRichEdit::OleOptions, &TvxDBRichEdit::SetOleOptions);
    p.Property("EditorOptions", &TvxDBRichEdit::EditorOptions, &TvxDBRichEdit::SetEditorOptions);
    p.Property("UserSpeedButton1", &TvxDBRichEdit::UserSpeedButton1, &TvxDBRichEdit::SetUserSpeedButton1);
    p.Property("UserSpeedButton2", &TvxDBRichEdit::UserSpeedButton2, &TvxDBRichEdit::SetUserSpeedButton2);
    p.Property("OnURLOpen", &TvxDBRichEdit::OnURLOpen);
    p.Property("OnInitDialog", &TvxDBRichEdit::OnInitDialog);
    p.Property("OnCloseDialog", &TvxDBRichEdit::OnCloseDialog);
    p.Property("OnCreateDialog", &TvxDBRichEdit::OnCreateDialog);
}

// Only a TBlobField or a class derived from it counts. Any other field, or no field, gives false,
// and DataChange then shows it as plain text.
bool TvxDBRichEdit::IsBlobField() const { return dynamic_cast<TBlobField*>(dataLink_->Field()) != nullptr; }

void TvxDBRichEdit::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // FreeNotification makes the source report its own destruction to Notification, which then
    // detaches it. A null value only detaches.
    if (value) value->FreeNotification(this);
}

void TvxDBRichEdit::SetDataField(const std::string& value)
{
    // Naming a new field makes the window read-only at once. It stays so until ApplyEditingState
    // finds the record in edit and its text loaded. dataBound_ records only that a name is set,
    // and SetParent reads it even before the field resolves.
    if (!value.empty() && value != DataField()) TCustomEdit::SetReadOnly(true);
    dataBound_ = !value.empty();
    if (!dataBound_) TCustomEdit::SetReadOnly(dataLink_->ReadOnly());
    dataLink_->SetFieldName(value);
}

bool TvxDBRichEdit::ReadOnly() const
{
    // Precedence: with no field and no field name, the window's own flag answers. After that come
    // the link's flag, then whether the data set can be modified. A named field that has not
    // resolved, with the link's flag clear, reads as writable.
    TField* field = dataLink_->Field();
    if (!field && DataField().empty()) return TCustomEdit::ReadOnly();
    if (dataLink_->ReadOnly()) return true;
    if (field && field->DataSet()) return !field->DataSet()->CanModify();
    return false;
}

void TvxDBRichEdit::SetReadOnly(bool value)
{
    // While a field is linked, ApplyEditingState manages the window's flag, so only the link's
    // flag is stored.
    if (!FieldLinked()) TCustomEdit::SetReadOnly(value);
    dataLink_->SetReadOnly(value);
}

void TvxDBRichEdit::SetAutoDisplay(bool value)
{
    if (!FieldLinked() || value == autoDisplay_) return;
    autoDisplay_ = value;
    // Turning this on loads the field's text at once. Turning it off leaves what is shown until
    // the next DataChange.
    if (value) LoadMemo();
}

void TvxDBRichEdit::Notification(TComponent* component, TOperation operation)
{
    TvxCustomRichEdit::Notification(component, operation);
    // Drops the link's source only when the component being removed is the source this control
    // uses.
    if (operation == opRemove && dataLink_ && component == DataSource()) SetDataSource(nullptr);
}

// ---- loading

// A failed load leaves its message in the window, which then stays read-only: the message is never written back.
void TvxDBRichEdit::LoadMemo()
{
    // Text loads once per record. LoadContents sets loaded_, and DataChange, SetParent and
    // LoadFromBlobField clear it. DataChange fills non-blob fields itself, so they return here.
    if (!FieldLinked() || loaded_ || !IsBlobField()) return;
    // Both flags make EditsReachField false. The Change events raised while the window is filled
    // therefore neither start an edit nor mark the field modified.
    TFlagScope suppress(suppressChange_, true);
    TFlagScope loading(loading_, true);
    THourGlass hourGlass;
    try {
        LoadContents();
        loadFailed_ = false;
    } catch (const EOutOfResources& error) {
        loadFailed_ = true;
        SetText(Format("(%s)", {error.Message()}));
    }
    // Runs after loaded_ and loadFailed_ hold their final values, because it reads both.
    ApplyEditingState();
    // The freshly loaded text counts as unchanged, so UpdateFieldData does not write it back.
    SetModified(false);
}

void TvxDBRichEdit::LoadContents()
{
    // During the load, change protection is answered by a local TRichProtectClass instead of the
    // user's handler. The user's handler is put back on both normal and exceptional exit.
    TRichProtectClass protect;
    TRichEditProtectChange saved = std::move(OnProtectChange);
    OnProtectChange = [&protect](TObject* sender, Integer startPos, Integer endPos, bool& allowChange) {
        protect.AllowChange(sender, startPos, endPos, allowChange);
    };
    try {
        // Set before any stream work, so loaded_ stays true even when loading throws, and WMPaint
        // does not retry the load on every paint.
        loaded_ = true;
        TvxRichMemoryStream stream;
        static_cast<TBlobField*>(dataLink_->Field())->SaveToStream(&stream);
        stream.SetPosition(0);
        Lines()->Clear();
        LoadRichStream(&stream, false, false);
    } catch (...) {
        OnProtectChange = std::move(saved);
        throw;
    }
    OnProtectChange = std::move(saved);
    if (dataLink_->Field()->AsString().empty()) ResetEmptyFormatting();
}

// An empty text takes the control's default font: the window would keep the last text's for what is typed.
void TvxDBRichEdit::ResetEmptyFormatting()
{
    Paragraph()->SetNumbering(nsNone);
    Paragraph()->SetAlignment(taLeftJustify);
    DefAttributes()->SetColor(clBlack);
    // Reads the window's default character format and applies it to all text, which drops the
    // character formatting left by the previous record. cbSize must be filled in for the rich edit
    // control to accept the structure.
    CHARFORMAT2A defaults{};
    defaults.cbSize = sizeof defaults;
    SendMessageA(Handle(), EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&defaults));
    SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_ALL, LPARAM(&defaults));
}

void TvxDBRichEdit::LoadFromBlobField(TField* field)
{
    // Reads through the data set's blob stream. A null stream loads nothing. Clearing loaded_
    // afterwards makes the linked field load again on the next LoadMemo or paint.
    std::unique_ptr<TStream> blob(field->DataSet()->CreateBlobStream(field, bmRead));
    if (blob) LoadRichStream(blob.get(), true, false);
    loaded_ = false;
}

// ---- the data link

void TvxDBRichEdit::DataChange()
{
    TField* field = dataLink_->Field();
    // Four cases. No field shows nothing, or the control's name while designing. A non-blob field
    // shows its text directly. A blob field loads when AutoDisplay is on or an edit is running on
    // loaded text. Otherwise the field's label in parentheses is shown until the text is loaded.
    if (!field) {
        loaded_ = false;
        SetText(state_.Contains(csDesigning) ? Name() : std::string());
    } else if (!IsBlobField()) {
        loaded_ = false;
        TFlagScope suppress(suppressChange_, true);
        // While focused and modifiable, the editable Text is shown, otherwise DisplayText.
        // SetFocusedState resets the link on focus changes so this choice is made again.
        SetText(focused_ && dataLink_->CanModify() ? field->Text() : field->DisplayText());
        loaded_ = true;
    } else if (autoDisplay_ || (dataLink_->Editing() && loaded_)) {
        // StartFieldEdit's call to Edit can raise this event. If the blob still matches the text
        // remembered before that call, the window keeps the user's text and caret.
        if (editTextRemembered_ && field->AsString() == editText_) return;
        loaded_ = false;
        // Without a visible window that has a handle, loading waits; WMPaint loads the text when
        // the window paints.
        if (Visible() && HandleAllocated()) LoadMemo();
    } else {
        loaded_ = false;
        TFlagScope suppress(suppressChange_, true);
        SetText(Format("(%s)", {field->DisplayLabel()}));
    }
    // RDW_FRAME redraws the non-client frame as well as the client area.
    if (HandleAllocated()) RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

void TvxDBRichEdit::EditingChange() { ApplyEditingState(); }

void TvxDBRichEdit::ApplyEditingState()
{
    // The window is writable only while the record is in edit mode, the text is loaded and the
    // last load succeeded.
    if (FieldLinked()) TCustomEdit::SetReadOnly(!(dataLink_->Editing() && loaded_ && !loadFailed_));
}

void TvxDBRichEdit::BeginFieldEdit() { StartFieldEdit(); }

// The record is read again as its edit begins: when another program changed the text meanwhile, the window shows
// the stored text with the caret where it was, the user is told, and false says the user's change was not made.
bool TvxDBRichEdit::StartFieldEdit()
{
    // Unbound, or already editing, gives true, so callers let the key or message through.
    if (!FieldLinked() || dataLink_->Editing()) return true;
    editTextRemembered_ = IsBlobField();
    if (editTextRemembered_) editText_ = dataLink_->Field()->AsString();
    // Saved because, when the text changed elsewhere, the reload in DataChange clears the lines
    // and moves the caret.
    const Integer selStart = SelStart(), selLength = SelLength();
    try {
        dataLink_->Edit();
    } catch (...) {
        // A failed Edit forgets the remembered text, so no later DataChange is skipped by
        // comparing against stale text.
        editTextRemembered_ = false;
        editText_.clear();
        throw;
    }
    const bool changedElsewhere = editTextRemembered_ && dataLink_->Field()->AsString() != editText_;
    editTextRemembered_ = false;
    editText_.clear();
    if (!changedElsewhere) return true;
    SetSelStart(selStart);
    SetSelLength(selLength);
    MessageDlg(ChangedElsewhereMessage, mtInformation, {mbOK}, 0);
    // Callers treat false by dropping the key or message, so the user's change never lands on the
    // reloaded text.
    return false;
}

void TvxDBRichEdit::UpdateFieldData()
{
    // Writes nothing unless the text was modified, loaded and loaded without error. A placeholder,
    // an error message or unloaded text therefore never reaches the field.
    if (!FieldLinked() || !Modified() || !loaded_ || loadFailed_) return;
    if (IsBlobField())
        dataLink_->Field()->Assign(Lines());
    else
        dataLink_->Field()->SetAsString(Text());
}

void TvxDBRichEdit::UpdateData() { UpdateFieldData(); }

// ---- keys and changes

void TvxDBRichEdit::KeyDown(Word& key, TShiftState shift)
{
    TvxCustomRichEdit::KeyDown(key, shift);
    // F2 opens the editor window only when the popup options allow popup editing; the key is
    // consumed.
    if (key == VK_F2 && PopupOptions().Contains(rpoPopupEdit)) {
        key = 0;
        Execute();
        return;
    }
    const bool ctrl = shift.Contains(ssCtrl), shifted = shift.Contains(ssShift);
    // Paste shortcuts are swallowed when nothing can be pasted. This check comes before the field
    // check, so it also applies to an unbound control.
    if (((key == VK_INSERT && shifted) || (ctrl && key == 'V')) && !CanPaste()) {
        key = 0;
        return;
    }
    if (!FieldLinked() || !loaded_) return;
    // Keys that change the text start the edit before the window acts on them. If the record
    // changed elsewhere, the key is dropped.
    if (key == VK_DELETE || key == VK_BACK || (key == VK_INSERT && shifted) || (ctrl && (key == 'V' || key == 'X'))) {
        if (!StartFieldEdit()) key = 0;
    }
}

void TvxDBRichEdit::KeyPress(char& key)
{
    TvxCustomRichEdit::KeyPress(key);
    if (!FieldLinked()) return;
    // Until a blob's text is loaded, every character is swallowed and Enter loads it. Non-blob
    // fields reach past this because DataChange sets loaded_ for them.
    if (!loaded_) {
        if (key == '\r') LoadMemo();
        key = 0;
        return;
    }
    // The field decides which printable characters it accepts; a rejected one beeps and is
    // swallowed.
    if (IsPrintable(key) && !dataLink_->Field()->IsValidChar(key)) {
        MessageBeep(0);
        key = 0;
        return;
    }
    switch (key) {
    // 0x16 and 0x18 are the characters that Ctrl+V and Ctrl+X produce, matching the shortcuts
    // KeyDown already treats as edits.
    case '\b': case '\t': case '\n': case '\r': case 0x16: case 0x18:
        if (!StartFieldEdit()) key = 0;
        break;
    case 0x1B:
        // Escape calls the link's Reset and leaves the key as it is.
        dataLink_->Reset();
        break;
    default:
        if (IsPrintable(key) && !StartFieldEdit()) key = 0;
    }
}

// Formatting the text while the field is edited changes it as typing does.
void TvxDBRichEdit::FormatChanged()
{
    // Marks the field modified only when an edit is already running; a format change alone never
    // starts one.
    if (EditsReachField() && dataLink_->Editing()) dataLink_->Modified();
}

bool TvxDBRichEdit::EditsReachField() const
{
    // Each flag marks a phase in which the control changes its own text, so those changes must not
    // reach the field.
    return FieldLinked() && loaded_ && !loading_ && !reparenting_ && !suppressChange_;
}

void TvxDBRichEdit::Change()
{
    if (EditsReachField()) {
        // The edit is started before the field is marked modified, and the base Change runs last,
        // so its handlers see the record already in edit. BeginFieldEdit discards StartFieldEdit's
        // result.
        BeginFieldEdit();
        dataLink_->Modified();
    }
    TvxCustomRichEdit::Change();
}

// ---- focus, painting, messages

void TvxDBRichEdit::SetFocusedState(bool value)
{
    if (focused_ == value) return;
    focused_ = value;
    // Only non-blob fields change with focus, between Text and DisplayText, so only they need the
    // reset.
    if (!IsBlobField()) dataLink_->Reset();
}

void TvxDBRichEdit::CMExit()
{
    try {
        // Posts the pending text before focus leaves. If that throws, focus is put back and
        // SetFocusedState and DoExit are skipped.
        dataLink_->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    SetFocusedState(false);
    DoExit();
}

void TvxDBRichEdit::WMPaint(TMessage& message)
{
    // The format rectangle is set once, on the first paint, when the window exists.
    if (!formatRectSet_) {
        formatRectSet_ = true;
        SetFormatRect();
    }
    if (FieldLinked() && !loaded_) LoadMemo();
    // While the flag is set, WM_ERASEBKGND is answered without erasing.
    TFlagScope painting(painting_, true);
    TvxCustomRichEdit::Dispatch(message);
}

void TvxDBRichEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_ENTER:
        if (FieldLinked()) SetFocusedState(true);
        TvxCustomRichEdit::Dispatch(message);
        return;
    case CM_EXIT:
        CMExit();
        return;
    case CM_GETDATALINK:
        // Other code gets the link pointer only while a field is linked, and 0 otherwise.
        message.Result = FieldLinked() ? reinterpret_cast<LRESULT>(dataLink_.get()) : 0;
        return;
    case WM_PAINT:
        WMPaint(message);
        return;
    case WM_ERASEBKGND:
        if (painting_) {
            // Reports the background as erased, so it is not cleared under the text being painted.
            message.Result = 1;
            return;
        }
        TvxCustomRichEdit::Dispatch(message);
        return;
    case WM_CUT:
    case WM_PASTE:
        // Cut and paste sent as messages follow the same rule as their keys: no edit, no change.
        if (FieldLinked() && !StartFieldEdit()) return;
        TvxCustomRichEdit::Dispatch(message);
        return;
    case WM_LBUTTONDBLCLK:
        // A double click on unloaded text loads it and is consumed, so it selects nothing.
        if (FieldLinked() && !loaded_) {
            LoadMemo();
            return;
        }
        TvxCustomRichEdit::Dispatch(message);
        return;
    default:
        TvxCustomRichEdit::Dispatch(message);
    }
}

// A bound control reloads from its field in the new parent; an unbound one keeps its text.
void TvxDBRichEdit::SetParent(TWinControl* parent)
{
    if (parent == Parent()) return;
    TFlagScope moving(reparenting_, true);
    // Keeps suppression on if it was already on, and adds it for a bound control, so a window
    // recreated under the new parent does not write to the field.
    TFlagScope suppress(suppressChange_, suppressChange_ || dataBound_);
    TvxCustomRichEdit::SetParent(parent);
    if (dataBound_) loaded_ = false;
}
