// TvxRecordViewDialog: shows the current record of a dataset on a form built at run time (form file
// TVXRECORDVIEWFORM): a navigator on top, one label and one control per field in a scrolling area, stacked in a
// column or flowed into rows, and OK/Cancel at the bottom. Fields come from the Selected lines or the dataset;
// ControlType lines add check boxes and controls borrowed from the owner form, which go back when the form closes.
// The companions: the layout settings, the label with a focus frame, the check box and memo the form creates and
// the memo dialog F2 opens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/edits/DBCheckBox.h"
#include "vxcontrols/edits/DBMemo.h"
#include "vxcontrols/navigator/NavigateBtn.h"
#include "vxcontrols/navigator/vxDBNavigator.h"
#include "vxdata/vxDialog.h"
#include "vxdata/vxFormPosition.h"

class TCustomEdit;
class TDataLink;
class TField;
class TMainMenu;
class TScrollBox;
class TvxDataSource;
class TvxRecordViewDialog;
class TvxRecordViewForm;

enum TvxRecordViewStyle { rvsVertical, rvsHorizontal };
DUN_ENUM(TvxRecordViewStyle, "rvsVertical", "rvsHorizontal");

enum TvxRecordViewOption {
    rvoHideReadOnly, rvoHideCalculated, rvoHideNavigator, rvoUseCustomControls, rvoShortenEditBox, rvoModalForm,
    rvoStayOnTopForm, rvoConsistentEditWidth, rvoEnterToTab, rvoConfirmCancel, rvoCloseIsCancel,
    rvoMaximizeMemoWidth, rvoSetControlMinWidth, rvoUseDateTimePicker
};
DUN_ENUM(TvxRecordViewOption, "rvoHideReadOnly", "rvoHideCalculated", "rvoHideNavigator", "rvoUseCustomControls",
         "rvoShortenEditBox", "rvoModalForm", "rvoStayOnTopForm", "rvoConsistentEditWidth", "rvoEnterToTab",
         "rvoConfirmCancel", "rvoCloseIsCancel", "rvoMaximizeMemoWidth", "rvoSetControlMinWidth",
         "rvoUseDateTimePicker");
using TvxRecordViewOptions = Set<TvxRecordViewOption>;

enum TvxRecordViewOKCancelOption { rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec };
DUN_ENUM(TvxRecordViewOKCancelOption, "rvokShowOKCancel", "rvokAutoPostRec", "rvokAutoCancelRec");
using TvxRecordViewOKCancelOptions = Set<TvxRecordViewOKCancelOption>;

using TvxBeforeCreateControlEvent = std::function<void(TvxRecordViewForm* form, TField* curField, bool& accept)>;
using TvxAfterCreateControlEvent = std::function<void(TvxRecordViewForm* form, TField* curField, TControl* control)>;
using TvxOnInitFormEvent = std::function<void(TvxRecordViewForm* form)>;
using TvxCancelEvent = std::function<void(TForm* form, bool& canClose)>;

// Space between the scrolling area's edges and the content.
class TvxMargin : public TPersistent {
    DUN_CLASS(TvxMargin, TPersistent)
public:
    TvxMargin() = default;
    static void Publish(TPublisher<TvxMargin>& p);
    void Assign(TPersistent* source) override;

    Integer BottomOffset() const { return bottomOffset_; }
    void SetBottomOffset(Integer value) { bottomOffset_ = value; }
    Integer TopOffset() const { return topOffset_; }
    void SetTopOffset(Integer value) { topOffset_ = value; }
    Integer LeftOffset() const { return leftOffset_; }
    void SetLeftOffset(Integer value) { leftOffset_ = value; }
    Integer RightOffset() const { return rightOffset_; }
    void SetRightOffset(Integer value) { rightOffset_ = value; }

private:
    Integer bottomOffset_ = 5, topOffset_ = 5, leftOffset_ = 5, rightOffset_ = 5;
};

// Gaps of the horizontal layout: labels above their controls, fields flowing into rows.
class TvxHorzEditSpacing : public TPersistent {
    DUN_CLASS(TvxHorzEditSpacing, TPersistent)
public:
    TvxHorzEditSpacing() = default;
    static void Publish(TPublisher<TvxHorzEditSpacing>& p);
    void Assign(TPersistent* source) override;

    Integer BetweenEditsInRow() const { return betweenEditsInRow_; }
    void SetBetweenEditsInRow(Integer value) { betweenEditsInRow_ = value; }
    Integer BetweenLabelEdit() const { return betweenLabelEdit_; }
    void SetBetweenLabelEdit(Integer value) { betweenLabelEdit_ = value; }
    Integer BetweenRow() const { return betweenRow_; }
    void SetBetweenRow(Integer value) { betweenRow_ = value; }
    Integer LabelIndent() const { return labelIndent_; }
    void SetLabelIndent(Integer value) { labelIndent_ = value; }

private:
    Integer betweenEditsInRow_ = 5, betweenLabelEdit_ = 1, betweenRow_ = 2, labelIndent_ = 1;
};

// Gaps of the vertical layout: a label column and a control column.
class TvxVertEditSpacing : public TPersistent {
    DUN_CLASS(TvxVertEditSpacing, TPersistent)
public:
    TvxVertEditSpacing() = default;
    static void Publish(TPublisher<TvxVertEditSpacing>& p);
    void Assign(TPersistent* source) override;

    Integer BetweenLabelEdit() const { return betweenLabelEdit_; }
    void SetBetweenLabelEdit(Integer value) { betweenLabelEdit_ = value; }
    Integer BetweenRow() const { return betweenRow_; }
    void SetBetweenRow(Integer value) { betweenRow_ = value; }

private:
    Integer betweenLabelEdit_ = 5, betweenRow_ = 2;
};

class TvxEditSpacing : public TPersistent {
    DUN_CLASS(TvxEditSpacing, TPersistent)
public:
    TvxEditSpacing();
    static void Publish(TPublisher<TvxEditSpacing>& p);
    void Assign(TPersistent* source) override;

    TvxHorzEditSpacing* HorizontalView() const { return horizontal_.get(); }
    void SetHorizontalView(TvxHorzEditSpacing* value) { horizontal_->Assign(value); }
    TvxVertEditSpacing* VerticalView() const { return vertical_.get(); }
    void SetVerticalView(TvxVertEditSpacing* value) { vertical_->Assign(value); }

private:
    std::unique_ptr<TvxHorzEditSpacing> horizontal_;
    std::unique_ptr<TvxVertEditSpacing> vertical_;
};

// A label that frames itself with a dotted gray line while its focus control has the focus.
class TvxLabel : public TLabel {
    DUN_CLASS(TvxLabel, TLabel)
public:
    explicit TvxLabel(TComponent* owner) : TLabel(owner) {}

protected:
    void Paint() override;
};

// The record view's check box: entering and leaving repaint the label that names it.
class TvxDBCheckBox : public TDBCheckBox {
    DUN_CLASS(TvxDBCheckBox, TDBCheckBox)
public:
    explicit TvxDBCheckBox(TComponent* owner) : TDBCheckBox(owner) {}

protected:
    void DoEnter() override;
    void DoExit() override;

private:
    void RepaintLabel();
};

// The record view's memo: F2 opens the memo dialog over its field.
class TvxDBMemo : public TDBMemo {
    DUN_CLASS(TvxDBMemo, TDBMemo)
public:
    explicit TvxDBMemo(TComponent* owner) : TDBMemo(owner) {}

protected:
    void KeyDown(Word& key, TShiftState shift) override;

private:
    void EditInDialog();
};

// The memo dialog F2 opens: its memo takes the record-view memo's caret and font, its caption the field's label.
class TvxMemoDialogPopup : public TvxMemoDialog {
    DUN_CLASS(TvxMemoDialogPopup, TvxMemoDialog)
public:
    explicit TvxMemoDialogPopup(TComponent* owner) : TvxMemoDialog(owner) {}
    void DoInitDialog() override;
};

class TvxRecordViewForm : public TForm {
    DUN_CLASS(TvxRecordViewForm, TForm)
public:
    explicit TvxRecordViewForm(TComponent* owner) : TForm(owner) {}
    static void Publish(TPublisher<TvxRecordViewForm>& p);

    TvxRecordViewDialog* Dialog = nullptr;
    TPanel* NavigatorPanel = nullptr;
    TvxDBNavigator* Navigator = nullptr;
    TPanel* RecordPanel = nullptr;
    TPanel* UserPanel = nullptr;
    TScrollBox* ScrollBox = nullptr;
    bool MadeTopmost = false;

    // Published handlers.
    void FormActivate(TObject* sender);
    void FormDeactivate(TObject* sender);
    void Dispatch(TMessage& message) override;

protected:
    void KeyDown(Word& key, TShiftState shift) override;
};

class TvxRecordViewDialog : public TvxCustomDialog {
    DUN_CLASS(TvxRecordViewDialog, TvxCustomDialog)
public:
    explicit TvxRecordViewDialog(TComponent* owner);
    ~TvxRecordViewDialog() override;
    static void Publish(TPublisher<TvxRecordViewDialog>& p);

    TvxDataSource* DataSource() const;
    void SetDataSource(TvxDataSource* value);
    TStrings* Selected() const { return selected_.get(); }
    void SetSelected(TStrings* value) { selected_->Assign(value); }
    TStrings* ControlType() const { return controlType_.get(); }
    void SetControlType(TStrings* value) { controlType_->Assign(value); }
    bool ControlInfoInDataset() const { return controlInfoInDataset_; }
    void SetControlInfoInDataset(bool value) { controlInfoInDataset_ = value; }
    TvxRecordViewStyle Style() const { return style_; }
    void SetStyle(TvxRecordViewStyle value) { style_ = value; }
    TvxRecordViewOptions Options() const { return options_; }
    void SetOptions(TvxRecordViewOptions value) { options_ = value; }
    TvxRecordViewOKCancelOptions OKCancelOptions() const { return okCancelOptions_; }
    void SetOKCancelOptions(TvxRecordViewOKCancelOptions value) { okCancelOptions_ = value; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value) { caption_ = value; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value) { borderStyle_ = value; }
    TvxFormPosition* FormPosition() const { return formPosition_.get(); }
    void SetFormPosition(TvxFormPosition* value) { formPosition_->Assign(value); }
    TvxMargin* Margin() const { return margin_.get(); }
    void SetMargin(TvxMargin* value) { margin_->Assign(value); }
    TvxEditSpacing* EditSpacing() const { return editSpacing_.get(); }
    void SetEditSpacing(TvxEditSpacing* value) { editSpacing_->Assign(value); }
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value) { font_->Assign(value); }
    TFont* LabelFont() const { return labelFont_.get(); }
    void SetLabelFont(TFont* value) { labelFont_->Assign(value); }
    TColor ReadOnlyColor() const { return readOnlyColor_; }
    void SetReadOnlyColor(TColor value) { readOnlyColor_ = value; }
    Integer LinesPerMemoControl() const { return linesPerMemoControl_; }
    void SetLinesPerMemoControl(Integer value) { linesPerMemoControl_ = value; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* value);
    TvxDBNavigator* Navigator() const { return navigator_; }
    void SetNavigator(TvxDBNavigator* value);
    TvxNavButtonStyles NavigatorButtons() const { return navigatorButtons_; }
    void SetNavigatorButtons(TvxNavButtonStyles value) { navigatorButtons_ = value; }
    bool NavigatorFlat() const { return navigatorFlat_; }
    void SetNavigatorFlat(bool value) { navigatorFlat_ = value; }
    // Kept for form files written for the platform's navigator: assigning it has no effect.
    void SetNavigatorVisibleButtons(TButtonSet) {}
    TButtonSet NavigatorVisibleButtons() const { return {}; }

    // Use every field of the dataset even when Selected has lines.
    bool IgnoreSelected = false;
    // The form while it exists.
    TvxRecordViewForm* Form() const { return form_; }

    bool Execute() override;
    TDataSet* GetPrimaryDataSet() override;
    virtual bool IsSingleLineControl(TControl* control);
    virtual void DoBeforeCreateControl(TvxRecordViewForm* form, TField* curField, bool& accept);
    virtual void DoAfterCreateControl(TvxRecordViewForm* form, TField* curField, TControl* control);
    virtual void DoInitDialog(TvxRecordViewForm* form);
    virtual void DoCloseDialog(TvxRecordViewForm* form);
    virtual void DoCancelWarning(TForm* form, bool& canClose);
    virtual void OKClick(TObject* sender);
    virtual void CancelClick(TObject* sender);

    TvxBeforeCreateControlEvent OnBeforeCreateControl;
    TvxAfterCreateControlEvent OnAfterCreateControl;
    TvxOnInitFormEvent OnInitDialog;
    TvxOnInitFormEvent OnCloseDialog;
    TvxCancelEvent OnCancelWarning;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TvxRecordViewForm;
    friend class TvxRecordViewLayout;

    // A control borrowed from the owner form and where it came from.
    struct TBorrowed {
        TCustomEdit* Control = nullptr;
        TWinControl* Parent = nullptr;
        Integer Left = 0, Top = 0, Width = 0, Height = 0;
        bool Visible = false;
    };

    bool CanExecute();
    TvxRecordViewForm* BuildForm();
    void CreateNavigatorPanel();
    TvxDBNavigator* CreateNavigator(TPanel* panel);
    void CreateRecordPanel();
    void CreateOKCancel();
    void PlaceForm();
    void DiscardForm(TvxRecordViewForm* form);
    void ReturnNavigator();
    // Moves an owner form's control into the scroll box, recording where it came from.
    void Borrow(TCustomEdit* control);
    void ReturnBorrowed();
    // Returns the one control, as when it cannot take its field.
    void ReturnBorrowed(TCustomEdit* control);
    void PutBack(const TBorrowed& place);
    void PlaceOKCancel(Integer formWidth);

    // Form events.
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormResize(TObject* sender);
    void FormKeyDown(Word& key, TShiftState shift);
    bool CancelCanClose();
    void FinishRecord(TModalResult result);
    // The form's focus moved to the control.
    void FocusChanged(TWinControl* control);
    bool IsFieldControl(TWinControl* control) const;
    void RefocusField();

    std::unique_ptr<TDataLink> dataLink_;
    std::unique_ptr<TStringList> selected_;
    std::unique_ptr<TStringList> controlType_;
    bool controlInfoInDataset_ = true;
    TvxRecordViewStyle style_ = rvsVertical;
    TvxRecordViewOptions options_{rvoUseCustomControls, rvoShortenEditBox, rvoModalForm, rvoConfirmCancel,
                                  rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoUseDateTimePicker};
    TvxRecordViewOKCancelOptions okCancelOptions_{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec};
    std::string caption_ = "Record View";
    TFormBorderStyle borderStyle_ = bsSizeable;
    std::unique_ptr<TvxFormPosition> formPosition_;
    std::unique_ptr<TvxMargin> margin_;
    std::unique_ptr<TvxEditSpacing> editSpacing_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TFont> labelFont_;
    TColor readOnlyColor_ = clInactiveCaptionText;
    Integer linesPerMemoControl_ = 2;
    TMainMenu* menu_ = nullptr;
    TvxDBNavigator* navigator_ = nullptr;
    TvxNavButtonStyles navigatorButtons_;
    bool navigatorFlat_ = true;

    TvxRecordViewForm* form_ = nullptr;
    std::vector<TControl*> controls_;
    TWinControl* focusedField_ = nullptr;  // the field's control that had the focus last
    std::vector<TBorrowed> borrowed_;
    bool navigatorLent_ = false;
    TWinControl* navigatorParent_ = nullptr;
    TRect navigatorBounds_{};
    TButton* okButton_ = nullptr;
    TButton* cancelButton_ = nullptr;
    Integer closeReason_ = 2;
    Integer editColumn_ = 0;
    Integer formHeight_ = 0;
};
