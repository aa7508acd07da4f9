// TDBMemo: a memo that shows and edits the text of a field of its data source (a memo or other blob field, or any
// field through its string value). The window takes typing only while the record is being edited; the text is
// written into the field when the memo is left or the record is posted.
#pragma once

#include <memory>
#include <string>

#include "vcl/StdCtrls.h"

class TDataSource;
class TField;
class TFieldDataLink;

class TDBMemo : public TMemo {
    DUN_CLASS(TDBMemo, TMemo)
public:
    explicit TDBMemo(TComponent* owner);
    ~TDBMemo() override;
    static void Publish(TPublisher<TDBMemo>& p);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    std::string DataField() const;
    void SetDataField(const std::string& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TField* Field() const;

    void Dispatch(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Change() override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    void ChangeByClipboard(TMessage& message);

    std::unique_ptr<TFieldDataLink> dataLink_;
};
