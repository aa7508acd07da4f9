// TDBCheckBox: a check box bound to a field of its data source: checked when the field holds one of the
// ValueChecked texts (or True for a Boolean field), unchecked for ValueUnchecked, grayed otherwise.
#pragma once

#include <memory>
#include <string>

#include "vcl/StdCtrls.h"

class TDataSource;
class TField;
class TFieldDataLink;

class TDBCheckBox : public TCheckBox {
    DUN_CLASS(TDBCheckBox, TCheckBox)
public:
    explicit TDBCheckBox(TComponent* owner);
    ~TDBCheckBox() override;
    static void Publish(TPublisher<TDBCheckBox>& p);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    std::string DataField() const;
    void SetDataField(const std::string& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    // Texts separated by ";"; the first one is what a change writes.
    const std::string& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const std::string& value);
    const std::string& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const std::string& value);
    TField* Field() const;

    void Dispatch(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Toggle() override;
    void KeyPress(char& key) override;

private:
    TCheckBoxState FieldState() const;
    void DataChange();
    void UpdateData();

    std::unique_ptr<TFieldDataLink> dataLink_;
    std::string valueChecked_ = "True";
    std::string valueUnchecked_ = "False";
};
