// The lookup and search dialogs: dialog components that show a dataset in a grid under an incremental-search edit,
// optionally with an index chooser, so that the user can find a record by typing the beginning of a value. The
// lookup dialog browses its LookupTable; the search dialog browses a TvxTable, or a second "shadow" TvxTable on the
// same physical table that the real one follows only after OK. Both show TvxLookupDlg (form file TVXLOOKUPDLG).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vcl/Forms.h"
#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxdata/Vxkeycb.h"
#include "vxdata/vxDialog.h"

class TButton;
class THeaderControl;
class TLabel;
class TPanel;
class TvxDataSource;
class TvxDBGrid;
class TvxLookupDlg;
class TvxTable;

enum TvxDBLookupDlgOption { opShowOKCancel, opShowSearchBy, opGroupControls, opFixFirstColumn, opShowStatusBar };
using TvxDBLookupDlgOptions = Set<TvxDBLookupDlgOption>;
DUN_ENUM(TvxDBLookupDlgOption, "opShowOKCancel", "opShowSearchBy", "opGroupControls", "opFixFirstColumn",
         "opShowStatusBar");

using TvxUserButtonEvent = std::function<void(TObject* sender, TDataSet* lookupTable)>;
using TvxOnInitDialogEvent = std::function<void(TvxLookupDlg* dialog)>;

class TvxCustomLookupDialog : public TvxCustomDialog {
    DUN_CLASS(TvxCustomLookupDialog, TvxCustomDialog)
public:
    explicit TvxCustomLookupDialog(TComponent* owner);
    ~TvxCustomLookupDialog() override;

    // The search dialog's behaviour.
    bool Execute() override;
    TDataSet* GetPrimaryDataSet() override;

    TvxUserButtonEvent OnUserButton1Click;
    TvxUserButtonEvent OnUserButton2Click;
    TvxOnInitDialogEvent OnInitDialog;
    TvxOnInitDialogEvent OnCloseDialog;
    TNotifyEvent OnSortChange;
    std::string UserButton1Caption;
    std::string UserButton2Caption;
    bool UseTFields = true;
    bool PictureMaskFromField = false;
    Integer MaxWidth = 0;
    Integer MaxHeight = 209;
    TAlignment GridTitleAlignment = taLeftJustify;
    TvxDBLookupDlgOptions Options{opShowOKCancel, opShowSearchBy};
    TvxDBGridOptions GridOptions{dgTitles,     dgIndicator,     dgColumnResize,        dgColLines,
                                 dgRowLines,   dgTabs,          dgRowSelect,           dgAlwaysShowSelection,
                                 dgConfirmDelete, dgPerfectRowFit};
    TColor GridColor = clWhite;
    std::string Caption;
    TEditCharCase CharCase = ecNormal;

    TStrings* Selected() const { return selected_.get(); }
    void SetSelected(TStrings* value) { selected_->Assign(value); }
    TDataSet* BrowseTable() const { return browseTable_; }
    void SetBrowseTable(TDataSet* value);
    TvxTable* SearchTable() const { return searchTable_; }
    void SetSearchTable(TvxTable* value);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // The properties both dialogs publish, in three groups around each dialog's table properties.
    template <typename D>
    static void PublishGrid(TPublisher<D>& p);
    template <typename D>
    static void PublishForm(TPublisher<D>& p);
    template <typename D>
    static void PublishButtonsAndEvents(TPublisher<D>& p);

private:
    // The refusal of the tables, or empty when they can be shown.
    std::string CheckSearchTables(TDataSet* shown) const;

    std::unique_ptr<TStrings> selected_;
    TDataSet* browseTable_ = nullptr;
    TvxTable* searchTable_ = nullptr;
};

class TvxLookupDialog : public TvxCustomLookupDialog {
    DUN_CLASS(TvxLookupDialog, TvxCustomLookupDialog)
public:
    explicit TvxLookupDialog(TComponent* owner);
    static void Publish(TPublisher<TvxLookupDialog>& p);

    bool Execute() override;
    TDataSet* GetPrimaryDataSet() override { return LookupTable(); }

    TDataSet* LookupTable() const { return BrowseTable(); }
    void SetLookupTable(TDataSet* value) { SetBrowseTable(value); }
};

class TvxSearchDialog : public TvxCustomLookupDialog {
    DUN_CLASS(TvxSearchDialog, TvxCustomLookupDialog)
public:
    explicit TvxSearchDialog(TComponent* owner);
    static void Publish(TPublisher<TvxSearchDialog>& p);

    TDataSet* GetPrimaryDataSet() override;

    TvxTable* ShadowSearchTable() const;
    void SetShadowSearchTable(TvxTable* value);
};

// Builds, shows and frees the lookup form on the dataset with the dialog's settings; true when it closed with OK.
bool vxShowLookupDlg(TCustomForm* activeForm, TStrings* selected, TDataSet* dataSet,
                     const TvxCustomLookupDialog& settings);
// One Selected line per visible field of the dataset in field order: name, display width, label and "F" (TAB
// separated). A closed dataset gives an information box and an empty list.
void vxDefaultSelected(TStrings* list, TDataSet* dataSet);

// The index chooser of the lookup form: tells the form of a change, and drops its list on Down.
class TvxTempKeyCombo : public TvxKeyCombo {
    DUN_CLASS(TvxTempKeyCombo, TvxKeyCombo)
public:
    TvxTempKeyCombo(TComponent* owner, TvxLookupDlg* form) : TvxKeyCombo(owner), form_(form) {}

protected:
    void Change() override;
    void KeyDown(Word& key, TShiftState shift) override;

private:
    TvxLookupDlg* form_;
};

class TvxLookupDlg : public TForm {
    DUN_CLASS(TvxLookupDlg, TForm)
public:
    explicit TvxLookupDlg(TComponent* owner);
    void AfterConstruction() override;
    static void Publish(TPublisher<TvxLookupDlg>& p);

    void LayoutControls(bool widthsOnly);
    void ApplySortIndex();
    void SetSearchFieldFromGrid();
    void UpdateStatus();
    void ApplyIntlTexts();

    // Published handlers.
    void FormKeyDown(TObject* sender, Word& key, TShiftState shift);
    void FormKeyUp(TObject* sender, Word& key, TShiftState shift);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void vxKeyCombo1Change(TObject* sender);
    void vxKeyCombo1Enter(TObject* sender) {}
    void vxDBGrid1DblClick(TObject* sender);
    void vxDBGrid1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
    void vxDBGrid1ColumnMoved(TObject* sender, Integer fromIndex, Integer toIndex);
    void DataSource1DataChange(TObject* sender, TField* field);
    void UserButton1Click(TObject* sender);
    void UserButton2Click(TObject* sender);

    // Components of the form file.
    TLabel* SearchCharacterLabel = nullptr;
    TLabel* SortByLabel = nullptr;
    TvxIncrementalSearch* vxIncrementalSearch1 = nullptr;
    TvxDBGrid* vxDBGrid1 = nullptr;
    THeaderControl* StatusHeader = nullptr;
    TPanel* UserButtonPanel = nullptr;
    TButton* UserButton1 = nullptr;
    TButton* UserButton2 = nullptr;
    TvxDataSource* DataSource1 = nullptr;

    TvxUserButtonEvent OnUserButton1Click;
    TvxUserButtonEvent OnUserButton2Click;
    TvxOnInitDialogEvent OnInitDialog;
    TvxOnInitDialogEvent OnCloseDialog;
    TNotifyEvent OnSortChange;
    std::string InitialText;
    bool Recreated = false;
    Integer DefaultLeft = -1;
    bool Activated = false;
    bool PictureMaskFromField = false;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    Integer MaxWidth = 0;
    Integer MaxHeight = 360;
    TvxDBLookupDlgOptions Options;
    bool MemoClicked = false;
    TDataSet* DataSet = nullptr;
    TvxTempKeyCombo* KeyCombo = nullptr;

protected:
    void DoShow() override;
    void Activate() override;

private:
    void LimitMaxSizes();
    // The width the buttons, the index label and the status need.
    Integer MinimumWidth() const;
    // Moves the index fields to the front (fields or Selected lines); the first becomes the search field.
    void OrderByIndexFields(const std::vector<std::string>& indexFields);
    std::vector<std::string> IndexFields() const;
    bool ShowsStatus() const;
    Integer Scaled(Integer value) const;
};
