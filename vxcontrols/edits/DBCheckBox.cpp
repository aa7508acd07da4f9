// The data-aware check box: its state from the field's value against the checked and unchecked texts, and the
// toggled state written back to the field.
#include "vxcontrols/edits/DBCheckBox.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "rtl/StringRoutines.h"

namespace {

// Runs RegisterClasses for TDBCheckBox during static initialization; the bool exists only so the
// call has somewhere to run.
const bool registered = (RegisterClasses<TDBCheckBox>(), true);

// The text is one of the ";"-separated values, case ignored.
bool IsOneOf(const std::string& text, const std::string& values)
{
    // Walks the pieces between semicolons: for "Yes;Y" and the text "y", the first pass tests
    // "Yes", start moves to 4, and the second pass tests "Y", which matches.
    size_t start = 0;
    // Testing with <= lets the piece after the last semicolon be checked as well; after that piece
    // start passes the size and the loop ends.
    while (start <= values.size()) {
        // find gives npos past the last semicolon, so min clamps end to the size and end - start
        // stays the length of the piece.
        const size_t end = std::min(values.find(';', start), values.size());
        if (SameText(text, values.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

// With no semicolon find gives npos and substr keeps the whole text; "No;N" gives "No".
std::string FirstOf(const std::string& values) { return values.substr(0, values.find(';')); }

}  // namespace

TDBCheckBox::TDBCheckBox(TComponent* owner) : TCheckBox(owner), dataLink_(std::make_unique<TFieldDataLink>())
{
    // Starts unchecked until the link reports a field.
    SetState(cbUnchecked);
    dataLink_->SetControl(this);
    dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
    dataLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TDBCheckBox::~TDBCheckBox()
{
    // The callbacks are cleared and the control detached here, because the link member is
    // destroyed only after this body runs, and it should no longer refer to this box by then.
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    dataLink_->SetControl(nullptr);
}

void TDBCheckBox::Publish(TPublisher<TDBCheckBox>& p)
{
    p.Property("DataField", &TDBCheckBox::DataField, &TDBCheckBox::SetDataField);
    p.Property("DataSource", &TDBCheckBox::DataSource, &TDBCheckBox::SetDataSource);
    p.Property("ReadOnly", &TDBCheckBox::ReadOnly, &TDBCheckBox::SetReadOnly).Default(false);
    p.Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked);
    p.Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked);
}

TDataSource* TDBCheckBox::DataSource() const { return dataLink_->DataSource(); }

void TDBCheckBox::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // Asks the source to report its own freeing, and Notification answers that by dropping it.
    if (value) value->FreeNotification(this);
}

std::string TDBCheckBox::DataField() const { return dataLink_->FieldName(); }
void TDBCheckBox::SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
bool TDBCheckBox::ReadOnly() const { return dataLink_->ReadOnly(); }
void TDBCheckBox::SetReadOnly(bool value) { dataLink_->SetReadOnly(value); }
TField* TDBCheckBox::Field() const { return dataLink_->Field(); }

void TDBCheckBox::SetValueChecked(const std::string& value)
{
    valueChecked_ = value;
    // Changing the texts re-reads the current field at once, so the shown state matches the new
    // list.
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const std::string& value)
{
    valueUnchecked_ = value;
    DataChange();
}

void TDBCheckBox::Notification(TComponent* component, TOperation operation)
{
    TCheckBox::Notification(component, operation);
    if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

TCheckBoxState TDBCheckBox::FieldState() const
{
    TField* field = Field();
    if (!field) return cbUnchecked;
    // Order matters: a null field is grayed before any type test, a Boolean field uses its value,
    // and only other types compare their text; with "Yes;Y" and "No;N", "n" gives unchecked and
    // "?" gives grayed.
    if (field->IsNull()) return cbGrayed;
    if (field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
    const std::string text = field->Text();
    if (IsOneOf(text, valueChecked_)) return cbChecked;
    if (IsOneOf(text, valueUnchecked_)) return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::DataChange() { SetState(FieldState()); }

void TDBCheckBox::UpdateData()
{
    TField* field = Field();
    if (!field) return;
    // Grayed clears the field, a Boolean field takes Checked(), and any other field takes the
    // first text of the matching list, so unchecked under "No;N" writes "No".
    if (State() == cbGrayed) field->Clear();
    else if (field->DataType() == ftBoolean) field->SetAsBoolean(Checked());
    else field->SetText(FirstOf(Checked() ? valueChecked_ : valueUnchecked_));
}

// A click changes the box only when the record can be edited.
void TDBCheckBox::Toggle()
{
    // Edit fails while the link is read-only, which leaves the state and the dataset untouched;
    // Modified marks the link so that leaving the box writes the new state through UpdateData.
    if (!dataLink_->Edit()) return;
    TCheckBox::Toggle();
    dataLink_->Modified();
}

void TDBCheckBox::KeyPress(char& key)
{
    TCheckBox::KeyPress(key);
    // The base handler runs first; a space is then dropped if the record can't be edited, and
    // Escape asks the link to reset.
    if (key == ' ' && !dataLink_->Edit()) key = 0;
    else if (key == char(VK_ESCAPE)) dataLink_->Reset();
}

void TDBCheckBox::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_EXIT:
        // The value is written before the base handles the exit, so moving focus away stores the
        // state.
        dataLink_->UpdateRecord();
        TCheckBox::Dispatch(message);
        return;
    case CM_GETDATALINK:
        // Hands out the link pointer itself; the box keeps ownership of it.
        message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
        return;
    default:
        TCheckBox::Dispatch(message);
    }
}
