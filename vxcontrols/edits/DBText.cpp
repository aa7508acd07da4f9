// The data-aware label: it shows the display text of its field on the current record.
#include "vxcontrols/edits/DBText.h"

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"

namespace {
// Registers TDBText during static initialization; the bool only hosts the call.
const bool registered = (RegisterClasses<TDBText>(), true);
}  // namespace

TDBText::TDBText(TComponent* owner) : TLabel(owner), dataLink_(std::make_unique<TFieldDataLink>())
{
    // Fixed bounds and no accelerator marks, so an "&" in the field text shows as typed; the
    // published defaults match these settings.
    SetAutoSize(false);
    SetShowAccelChar(false);
    dataLink_->SetControl(this);
    // Only data changes are linked, and the label never writes back to its field.
    dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
}

TDBText::~TDBText()
{
    dataLink_->OnDataChange = nullptr;
    // Detached before the link member is destroyed along with the label.
    dataLink_->SetControl(nullptr);
}

void TDBText::Publish(TPublisher<TDBText>& p)
{
    p.Property("DataField", &TDBText::DataField, &TDBText::SetDataField);
    p.Property("DataSource", &TDBText::DataSource, &TDBText::SetDataSource);
    p.Property("AutoSize", &TDBText::AutoSize, &TDBText::SetAutoSize).Default(false);
    p.Property("ShowAccelChar", &TDBText::ShowAccelChar, &TDBText::SetShowAccelChar).Default(false);
}

TDataSource* TDBText::DataSource() const { return dataLink_->DataSource(); }

void TDBText::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // Lets Notification drop the source when it is freed.
    if (value) value->FreeNotification(this);
}

std::string TDBText::DataField() const { return dataLink_->FieldName(); }

void TDBText::SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }

TField* TDBText::Field() const { return dataLink_->Field(); }

void TDBText::Notification(TComponent* component, TOperation operation)
{
    TLabel::Notification(component, operation);
    if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

void TDBText::DataChange()
{
    // Asks the link for its field each time, so a new DataField shows at once on the current
    // record.
    TField* field = dataLink_->Field();
    SetCaption(field ? field->DisplayText() : "");
}
