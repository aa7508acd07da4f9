// The data-aware memo: the field's text shown, typing taken only while the record is edited, and the text
// written back when the memo is left or the record is posted.
#include "vxcontrols/edits/DBMemo.h"

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"

namespace {
// Registers TDBMemo during static initialization; the bool only hosts the call.
const bool registered = (RegisterClasses<TDBMemo>(), true);
}  // namespace

TDBMemo::TDBMemo(TComponent* owner) : TMemo(owner), dataLink_(std::make_unique<TFieldDataLink>())
{
    // The window starts read-only, and EditingChange lifts this only while the link is editing.
    TCustomEdit::SetReadOnly(true);
    dataLink_->SetControl(this);
    dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
    dataLink_->OnEditingChange = [this](TObject*) { EditingChange(); };
    dataLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TDBMemo::~TDBMemo()
{
    // The callbacks are cleared and the control detached before the link member is destroyed after
    // this body.
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnEditingChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    dataLink_->SetControl(nullptr);
}

void TDBMemo::Publish(TPublisher<TDBMemo>& p)
{
    p.Property("DataField", &TDBMemo::DataField, &TDBMemo::SetDataField);
    p.Property("DataSource", &TDBMemo::DataSource, &TDBMemo::SetDataSource);
    p.Property("ReadOnly", &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly).Default(false);
}

TDataSource* TDBMemo::DataSource() const { return dataLink_->DataSource(); }

void TDBMemo::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // Lets Notification hear when the source is freed, so the link drops it.
    if (value) value->FreeNotification(this);
}

std::string TDBMemo::DataField() const { return dataLink_->FieldName(); }
void TDBMemo::SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
bool TDBMemo::ReadOnly() const { return dataLink_->ReadOnly(); }
void TDBMemo::SetReadOnly(bool value) { dataLink_->SetReadOnly(value); }
TField* TDBMemo::Field() const { return dataLink_->Field(); }

void TDBMemo::Notification(TComponent* component, TOperation operation)
{
    TMemo::Notification(component, operation);
    if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

void TDBMemo::DataChange()
{
    TField* field = Field();
    SetText(field ? field->AsString() : std::string());
    // Loading the field's text resets the modified flag, so only later typing counts as a change.
    SetModified(false);
}

// The window's read-only state follows the link's editing state, which is separate from the
// ReadOnly property that lives on the link.
void TDBMemo::EditingChange() { TCustomEdit::SetReadOnly(!dataLink_->Editing()); }

void TDBMemo::UpdateData()
{
    // Without a field nothing is written; otherwise the whole text replaces the field's string
    // value.
    if (TField* field = Field()) field->SetAsString(Text());
}

void TDBMemo::Change()
{
    // Tells the link about a change unless settingText_ is set.
    if (!settingText_) dataLink_->Modified();
    TMemo::Change();
}

void TDBMemo::KeyDown(Word& key, TShiftState shift)
{
    TMemo::KeyDown(key, shift);
    // Delete and Shift+Insert alter the text without producing a KeyPress character, so they ask
    // for edit state here.
    if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) dataLink_->Edit();
}

void TDBMemo::KeyPress(char& key)
{
    TMemo::KeyPress(key);
    // Byte makes characters above 127 compare as 128 to 255, so they count as typing along with
    // the listed control codes.
    const Byte code = Byte(key);
    if (code == VK_ESCAPE) {
        dataLink_->Reset();
        key = 0;
    } else if ((code >= 32 || key == '\b' || key == '\r' || key == '\n' || key == '\t' || key == 22 || key == 24) &&
               !dataLink_->Edit()) {
        key = 0;
    }
}

// Cutting and pasting change the record: edit state first.
void TDBMemo::ChangeByClipboard(TMessage& message)
{
    dataLink_->Edit();
    TMemo::Dispatch(message);
}

void TDBMemo::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_EXIT:
        // The text is written on exit, before the base handles it, so typing is stored when focus
        // moves on.
        dataLink_->UpdateRecord();
        TMemo::Dispatch(message);
        return;
    case WM_CUT:
    case WM_PASTE:
        ChangeByClipboard(message);
        return;
    case CM_GETDATALINK:
        message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
        return;
    default:
        TMemo::Dispatch(message);
    }
}
