// TvxLocateDialog: a non-visual component that lets the user find a record of the dataset behind a data source by
// one field's value (vxLocateValue does the search). It remembers the field, the value and the options between
// calls. TvxLocateDlg is the form it shows (form file TVXLOCATEDLG).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "classes/TypInfo.h"
#include "vcl/Forms.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/vxDialog.h"

class TButton;
class TCheckBox;
class TComboBox;
class TDataLink;
class TDataSource;
class TEdit;
class TField;
class TGroupBox;
class TPanel;
class TRadioButton;
class TvxLocateDlg;

DUN_ENUM(TvxLocateMatchType, "mtExactMatch", "mtPartialMatchStart", "mtPartialMatchAny");

enum TvxFieldSortType { fsSortByFieldNo, fsSortByFieldName };
DUN_ENUM(TvxFieldSortType, "fsSortByFieldNo", "fsSortByFieldName");

enum TvxDefaultButtonType { dbFindFirst, dbFindNext };
DUN_ENUM(TvxDefaultButtonType, "dbFindFirst", "dbFindNext");

enum TvxFieldSelection { fsAllFields, fsVisibleFields };
DUN_ENUM(TvxFieldSelection, "fsAllFields", "fsVisibleFields");

using TvxOnInitLocateDlgEvent = std::function<void(TvxLocateDlg* dialog)>;

class TvxLocateDialog : public TvxCustomDialog {
    DUN_CLASS(TvxLocateDialog, TvxCustomDialog)
public:
    explicit TvxLocateDialog(TComponent* owner);
    ~TvxLocateDialog() override;
    static void Publish(TPublisher<TvxLocateDialog>& p);

    // True when the user found a record (the form closed with OK).
    bool Execute() override;
    TDataSet* GetPrimaryDataSet() override;
    virtual void DoInitDialog();

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value) { caption_ = value; }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    const std::string& SearchField() const { return searchField_; }
    void SetSearchField(const std::string& value) { searchField_ = value; }
    TvxLocateMatchType MatchType() const { return matchType_; }
    void SetMatchType(TvxLocateMatchType value) { matchType_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value) { caseSensitive_ = value; }
    TvxFieldSortType SortFields() const { return sortFields_; }
    void SetSortFields(TvxFieldSortType value) { sortFields_ = value; }
    TvxDefaultButtonType DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(TvxDefaultButtonType value) { defaultButton_ = value; }
    TvxFieldSelection FieldSelection() const { return fieldSelection_; }
    void SetFieldSelection(TvxFieldSelection value) { fieldSelection_ = value; }
    bool ShowMessages() const { return showMessages_; }
    void SetShowMessages(bool value) { showMessages_ = value; }
    // The value searched last.
    const std::string& SearchValue() const { return searchValue_; }

    TvxOnInitLocateDlgEvent OnInitDialog;

    // The form while it is shown.
    TvxLocateDlg* Form = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void FillForm(TvxLocateDlg* form, TDataSet* dataSet);
    void ReadBack(TvxLocateDlg* form);

    std::string caption_ = "Locate Field Value";
    std::unique_ptr<TDataLink> dataLink_;
    std::string searchField_;
    TvxLocateMatchType matchType_ = mtPartialMatchStart;
    bool caseSensitive_ = false;
    TvxFieldSortType sortFields_ = fsSortByFieldName;
    TvxDefaultButtonType defaultButton_ = dbFindNext;
    TvxFieldSelection fieldSelection_ = fsAllFields;
    bool showMessages_ = true;
    std::string searchValue_;
};

class TvxLocateDlg : public TForm {
    DUN_CLASS(TvxLocateDlg, TForm)
public:
    explicit TvxLocateDlg(TComponent* owner);
    void AfterConstruction() override;
    static void Publish(TPublisher<TvxLocateDlg>& p);

    // The field of the dataset whose label ("~" read as a blank) is the chosen text: a data field first, else a
    // calculated or lookup one; nullptr for none.
    TField* FieldFromLabel(const std::string& label) const;
    TField* ChosenField() const;
    TvxLocateMatchType ChosenMatchType() const;

    // Published handlers.
    void FindFirst(TObject* sender);
    void FindNextBtnClick(TObject* sender);
    void BitBtn1KeyUp(TObject* sender, Word& key, TShiftState shift);
    void FieldNameComboBoxChange(TObject* sender);
    void FieldNameComboBoxEnter(TObject* sender);
    void FieldNameComboBoxExit(TObject* sender);
    void FieldNameComboBoxKeyDown(TObject* sender, Word& key, TShiftState shift);
    void FormShow(TObject* sender);

    // Components of the form file.
    TGroupBox* FieldValueGroup = nullptr;
    TEdit* SearchValue = nullptr;
    TGroupBox* SearchTypeGroup = nullptr;
    TCheckBox* CaseSensitiveCheckBox = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioButton* ExactMatchBtn = nullptr;
    TRadioButton* PartialMatchStartBtn = nullptr;
    TRadioButton* PartialMatchAnyBtn = nullptr;
    TGroupBox* FieldsGroup = nullptr;
    TComboBox* FieldNameComboBox = nullptr;
    TButton* FirstButton = nullptr;
    TButton* NextButton = nullptr;
    TButton* CancelButton = nullptr;

    TvxLocateDialog* Dialog = nullptr;
    TDataSet* DataSet = nullptr;

private:
    // Searches from the first record or after the current one; closes with OK on a match, else shows the message.
    void Search(bool fromStart, const std::string& noMatchMessage);
    void ApplyIntlTexts();
};
