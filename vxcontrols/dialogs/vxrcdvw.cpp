// The record view dialog: its layout settings, companion controls and form, and the dialog that builds the form
// (its layout in vxrcdvwLayout), shows it, and handles its keys and closing.
#include "vxcontrols/dialogs/vxrcdvw.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vxcontrols/datagrid/Vxmemo.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/dialogs/vxrcdvwLayout.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"
#include "vxdata/vxDataSource.h"

namespace {

// Registers the dialog, its form and the companion controls with the class registry during static
// initialization. The comma expression gives true, so the call runs as the initializer of a
// constant that nothing reads.
const bool registered = (RegisterClasses<TvxRecordViewDialog, TvxRecordViewForm, TvxLabel, TvxDBCheckBox, TvxDBMemo,
                                         TvxMemoDialogPopup>(),
                         true);

// Why the form closes: its OK button, its Cancel button (or Esc), anything else.
constexpr Integer CloseByOK = 0;
// Set by CancelClick and by Esc in FormKeyDown, so that FormCloseQuery handles the close as a
// cancel.
constexpr Integer CloseByCancel = 1;
// Execute and FormCloseQuery reset the reason to this value, so a close from the window's own
// button or the system menu counts as "other".
constexpr Integer CloseByOther = 2;

// The navigator's default data buttons. The constructor and the published default both use this
// set, so they stay equal.
const TvxNavButtonStyles dataButtons{nbsFirst,  nbsPriorPage, nbsPrior,   nbsNext,        nbsNextPage,
                                     nbsLast,   nbsInsert,    nbsDelete,  nbsEdit,        nbsPost,
                                     nbsCancel, nbsRefresh,   nbsSaveBookmark, nbsRestoreBookmark};

// A warning box with a single OK button, used by CanExecute to explain why the dialog will not
// open.
void Refuse(const std::string& text) { MessageDlg(text, mtWarning, {mbOK}, 0); }

// Reaches the protected key handler of another control.
struct TKeyDownAccess : TWinControl {
    // Takes the address of KeyDown through this derived struct, where it is accessible, then calls
    // it on any window control. FormKeyDown uses this to let the active control see Esc first.
    static void KeyDownOf(TWinControl* control, Word& key, TShiftState shift)
    {
        (control->*&TKeyDownAccess::KeyDown)(key, shift);
    }
};

// True only when the control has a published enumeration property of this name whose ordinal is
// nonzero, which is how a true boolean reads. A null control or a missing property gives false.
bool PublishedFlag(TWinControl* control, const std::string& name)
{
    PPropInfo prop = control ? GetPropInfo(control, name) : nullptr;
    return prop && prop->PropType->Kind == tkEnumeration && GetOrdProp(control, prop) != 0;
}

// A published WantReturns property takes precedence. Otherwise only a TMemo's own WantReturns
// counts, and any other control gives false.
bool WantsReturns(TWinControl* control)
{
    if (IsPublishedProp(control, "WantReturns")) return PublishedFlag(control, "WantReturns");
    auto* memo = dynamic_cast<TMemo*>(control);
    return memo && memo->WantReturns();
}

}  // namespace

// Execute reaches this unit by its symbol, so every executable that links the library carries the record view.
extern "C" {
extern bool vxRecordViewLinked;
bool vxRecordViewLinked = true;
}

// ---- layout settings

void TvxMargin::Publish(TPublisher<TvxMargin>& p)
{
    // All four offsets have a declared default of 5.
    p.Property("BottomOffset", &TvxMargin::BottomOffset, &TvxMargin::SetBottomOffset).Default(5);
    p.Property("TopOffset", &TvxMargin::TopOffset, &TvxMargin::SetTopOffset).Default(5);
    p.Property("LeftOffset", &TvxMargin::LeftOffset, &TvxMargin::SetLeftOffset).Default(5);
    p.Property("RightOffset", &TvxMargin::RightOffset, &TvxMargin::SetRightOffset).Default(5);
}

// Copies the fields directly rather than through the setters. Any other kind of source is passed
// to the base class.
void TvxMargin::Assign(TPersistent* source)
{
    auto* margin = dynamic_cast<TvxMargin*>(source);
    if (!margin) return TPersistent::Assign(source);
    bottomOffset_ = margin->bottomOffset_;
    topOffset_ = margin->topOffset_;
    leftOffset_ = margin->leftOffset_;
    rightOffset_ = margin->rightOffset_;
}

void TvxHorzEditSpacing::Publish(TPublisher<TvxHorzEditSpacing>& p)
{
    using S = TvxHorzEditSpacing;
    p.Property("BetweenEditsInRow", &S::BetweenEditsInRow, &S::SetBetweenEditsInRow).Default(5);
    p.Property("BetweenLabelEdit", &S::BetweenLabelEdit, &S::SetBetweenLabelEdit).Default(1);
    p.Property("BetweenRow", &S::BetweenRow, &S::SetBetweenRow).Default(2);
    p.Property("LabelIndent", &S::LabelIndent, &S::SetLabelIndent).Default(1);
}

// Copies all four horizontal spacings; other sources go to the base class.
void TvxHorzEditSpacing::Assign(TPersistent* source)
{
    auto* spacing = dynamic_cast<TvxHorzEditSpacing*>(source);
    if (!spacing) return TPersistent::Assign(source);
    betweenEditsInRow_ = spacing->betweenEditsInRow_;
    betweenLabelEdit_ = spacing->betweenLabelEdit_;
    betweenRow_ = spacing->betweenRow_;
    labelIndent_ = spacing->labelIndent_;
}

void TvxVertEditSpacing::Publish(TPublisher<TvxVertEditSpacing>& p)
{
    using S = TvxVertEditSpacing;
    p.Property("BetweenLabelEdit", &S::BetweenLabelEdit, &S::SetBetweenLabelEdit).Default(5);
    p.Property("BetweenRow", &S::BetweenRow, &S::SetBetweenRow).Default(2);
}

// Copies the two vertical spacings; other sources go to the base class.
void TvxVertEditSpacing::Assign(TPersistent* source)
{
    auto* spacing = dynamic_cast<TvxVertEditSpacing*>(source);
    if (!spacing) return TPersistent::Assign(source);
    betweenLabelEdit_ = spacing->betweenLabelEdit_;
    betweenRow_ = spacing->betweenRow_;
}

// The container owns both sub-objects for its whole life. Setting or assigning copies values into
// them and never replaces them.
TvxEditSpacing::TvxEditSpacing()
        : horizontal_(std::make_unique<TvxHorzEditSpacing>()), vertical_(std::make_unique<TvxVertEditSpacing>())
{
}

void TvxEditSpacing::Publish(TPublisher<TvxEditSpacing>& p)
{
    p.Property("HorizontalView", &TvxEditSpacing::HorizontalView, &TvxEditSpacing::SetHorizontalView);
    p.Property("VerticalView", &TvxEditSpacing::VerticalView, &TvxEditSpacing::SetVerticalView);
}

void TvxEditSpacing::Assign(TPersistent* source)
{
    auto* spacing = dynamic_cast<TvxEditSpacing*>(source);
    if (!spacing) return TPersistent::Assign(source);
    // Copies values into the existing sub-objects instead of sharing the source's objects.
    horizontal_->Assign(spacing->horizontal_.get());
    vertical_->Assign(spacing->vertical_.get());
}

// ---- companion controls

void TvxLabel::Paint()
{
    // After the normal caption is drawn, a dotted gray frame marks the label whose FocusControl
    // has the focus. With a clear brush the frame does not cover the caption.
    TLabel::Paint();
    TWinControl* control = FocusControl();
    if (!control || !control->Focused()) return;
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(clGray);
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(ClientRect());
}

void TvxDBCheckBox::DoEnter()
{
    // Entering and leaving must repaint the labels linked to this check box, so that their focus
    // frame appears and disappears.
    TDBCheckBox::DoEnter();
    RepaintLabel();
}

void TvxDBCheckBox::DoExit()
{
    TDBCheckBox::DoExit();
    RepaintLabel();
}

// Scans the sibling controls for labels whose FocusControl is this check box. Without a parent
// there is nothing to repaint.
void TvxDBCheckBox::RepaintLabel()
{
    TWinControl* parent = Parent();
    for (Integer i = 0; parent && i < parent->ControlCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(parent->Controls(i));
        if (label && label->FocusControl() == this) label->Invalidate();
    }
}

// F2 opens the memo in a dialog; every other key goes to the base handler. If there is no dataset
// or no such field, F2 is dropped without reaching the base handler.
void TvxDBMemo::KeyDown(Word& key, TShiftState shift)
{
    if (key != VK_F2) return TDBMemo::KeyDown(key, shift);
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet || !dataSet->FindField(DataField())) return;
    EditInDialog();
    key = 0;
}

// Relies on KeyDown having checked that the data source, its dataset and the field exist. The memo
// owns the popup, so DoInitDialog can find the memo as its Owner. The unique_ptr frees the popup
// after Execute returns.
void TvxDBMemo::EditInDialog()
{
    TField* field = DataSource()->DataSet()->FindField(DataField());
    TDataSet* dataSet = field->DataSet();
    std::unique_ptr<TvxMemoDialogPopup> dialog(new TvxMemoDialogPopup(this));
    dialog->SetDataSource(DataSource());
    dialog->SetDataField(DataField());
    dialog->SetCaption(field->FieldName());
    // A table that cannot be modified makes the dialog view-only, just as a read-only field does.
    const bool readOnlyTable = vxIsClassNamed(dataSet->ClassType(), "TTable") && !dataSet->CanModify();
    if (field->ReadOnly() || readOnlyTable) {
        TvxMemoAttributes attributes = dialog->MemoAttributes();
        attributes.Include(mViewOnly);
        dialog->SetMemoAttributes(attributes);
    }
    // Text typed but not yet written is stored in the field first, so the dialog opens on what the
    // user sees.
    if (Modified()) field->SetAsString(Text());
    dialog->Execute();
}

// Carries the memo's caret position and font into the dialog's memo. The caption becomes the
// field's DisplayLabel in place of the FieldName that EditInDialog set.
void TvxMemoDialogPopup::DoInitDialog()
{
    auto* memo = dynamic_cast<TvxDBMemo*>(Owner());
    TvxMemoDlg* window = Window();
    if (!memo || !window) return;
    window->Memo->SetSelStart(memo->SelStart());
    window->Memo->Font()->Assign(memo->Font());
    if (TField* field = memo->Field()) window->SetCaption(field->DisplayLabel());
}

// ---- the form

void TvxRecordViewForm::Publish(TPublisher<TvxRecordViewForm>& p)
{
    // Publishes both handlers by name, so the form's events can be bound to them.
    p.Method("FormActivate", &TvxRecordViewForm::FormActivate);
    p.Method("FormDeactivate", &TvxRecordViewForm::FormDeactivate);
}

// Once the form is active again, the topmost state set on deactivation is dropped. MadeTopmost
// makes sure only that state is undone.
void TvxRecordViewForm::FormActivate(TObject*)
{
    if (!MadeTopmost) return;
    SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    MadeTopmost = false;
}

// With rvoStayOnTopForm, a form that loses activation is made topmost so it stays visible.
// SWP_NOACTIVATE leaves the focus in the other window. The active control is invalidated so that
// it redraws.
void TvxRecordViewForm::FormDeactivate(TObject*)
{
    if (!Dialog || !Dialog->Options().Contains(rvoStayOnTopForm)) return;
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (ActiveControl()) ActiveControl()->Invalidate();
    MadeTopmost = true;
}

// The base handler runs first; a key it sets to 0 is consumed and is not forwarded.
void TvxRecordViewForm::KeyDown(Word& key, TShiftState shift)
{
    TForm::KeyDown(key, shift);
    // A modeless form that closed waits to be freed: its dialog has let it go.
    if (Dialog && Dialog->Form() == this && key != 0) Dialog->FormKeyDown(key, shift);
}

// CM_FOCUSCHANGED carries the newly focused control in LParam. The dialog records it so
// RefocusField can return there later.
void TvxRecordViewForm::Dispatch(TMessage& message)
{
    if (message.Msg == CM_FOCUSCHANGED && Dialog && Dialog->Form() == this)
        Dialog->FocusChanged(reinterpret_cast<TWinControl*>(message.LParam));
    // WM_NEXTDLGCTL is posted by FormKeyDown and handled here in full, without reaching TForm. A
    // wParam of 0 moves forward.
    if (message.Msg != WM_NEXTDLGCTL) return TForm::Dispatch(message);
    // The key handler asks for the next (or, with wParam set, the previous) control.
    SelectNext(ActiveControl(), message.WParam == 0, true);
}

// ---- the dialog

TvxRecordViewDialog::TvxRecordViewDialog(TComponent* owner)
        : TvxCustomDialog(owner),
          dataLink_(std::make_unique<TDataLink>()),
          selected_(std::make_unique<TStringList>()),
          controlType_(std::make_unique<TStringList>()),
          formPosition_(std::make_unique<TvxFormPosition>()),
          margin_(std::make_unique<TvxMargin>()),
          editSpacing_(std::make_unique<TvxEditSpacing>()),
          font_(std::make_unique<TFont>()),
          labelFont_(std::make_unique<TFont>()),
          navigatorButtons_(dataButtons)
{
}

// An open form is freed with its borrowed controls put back. While the application itself is being
// destroyed, the form is left to the Application, which owns it.
TvxRecordViewDialog::~TvxRecordViewDialog()
{
    if (form_ && !Application->ComponentState().Contains(csDestroying)) DiscardForm(form_);
}

void TvxRecordViewDialog::Publish(TPublisher<TvxRecordViewDialog>& p)
{
    using D = TvxRecordViewDialog;
    p.Property("DataSource", &D::DataSource, &D::SetDataSource);
    p.Property("Selected", &D::Selected, &D::SetSelected);
    p.Property("ControlType", &D::ControlType, &D::SetControlType);
    p.Property("ControlInfoInDataset", &D::ControlInfoInDataset, &D::SetControlInfoInDataset).Default(true);
    p.Property("Style", &D::Style, &D::SetStyle).Default(rvsVertical);
    p.Property("Options", &D::Options, &D::SetOptions)
        .Default(TvxRecordViewOptions{rvoUseCustomControls, rvoShortenEditBox, rvoModalForm, rvoConfirmCancel,
                                      rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoUseDateTimePicker});
    p.Property("OKCancelOptions", &D::OKCancelOptions, &D::SetOKCancelOptions)
        .Default(TvxRecordViewOKCancelOptions{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec});
    p.Property("Caption", &D::Caption, &D::SetCaption);
    p.Property("BorderStyle", &D::BorderStyle, &D::SetBorderStyle).Default(bsSizeable);
    p.Property("FormPosition", &D::FormPosition, &D::SetFormPosition);
    p.Property("Margin", &D::Margin, &D::SetMargin);
    p.Property("EditSpacing", &D::EditSpacing, &D::SetEditSpacing);
    p.Property("Font", &D::Font, &D::SetFont);
    p.Property("LabelFont", &D::LabelFont, &D::SetLabelFont);
    p.Property("ReadOnlyColor", &D::ReadOnlyColor, &D::SetReadOnlyColor).Default(clInactiveCaptionText);
    p.Property("LinesPerMemoControl", &D::LinesPerMemoControl, &D::SetLinesPerMemoControl).Default(2);
    p.Property("Menu", &D::Menu, &D::SetMenu);
    p.Property("Navigator", &D::Navigator, &D::SetNavigator);
    p.Property("NavigatorButtons", &D::NavigatorButtons, &D::SetNavigatorButtons).Default(dataButtons);
    p.Property("NavigatorFlat", &D::NavigatorFlat, &D::SetNavigatorFlat).Default(false);
    // Not stored: this is a view of other settings.
    p.Property("NavigatorVisibleButtons", &D::NavigatorVisibleButtons, &D::SetNavigatorVisibleButtons).Stored(false);
    p.Property("OnBeforeCreateControl", &D::OnBeforeCreateControl);
    p.Property("OnAfterCreateControl", &D::OnAfterCreateControl);
    p.Property("OnInitDialog", &D::OnInitDialog);
    p.Property("OnCloseDialog", &D::OnCloseDialog);
    p.Property("OnCancelWarning", &D::OnCancelWarning);
}

// Null when there is no source or when the source is not a TvxDataSource.
TvxDataSource* TvxRecordViewDialog::DataSource() const { return dynamic_cast<TvxDataSource*>(dataLink_->DataSource()); }

// The free notification lets Notification clear the link when the source is freed.
void TvxRecordViewDialog::SetDataSource(TvxDataSource* value)
{
    dataLink_->SetDataSource(value);
    if (value) value->FreeNotification(this);
}

void TvxRecordViewDialog::SetMenu(TMainMenu* value)
{
    menu_ = value;
    if (value) value->FreeNotification(this);
}

// An external navigator stays hidden. It is shown only while it is lent to the form, and it is
// hidden again when ReturnNavigator gives it back.
void TvxRecordViewDialog::SetNavigator(TvxDBNavigator* value)
{
    navigator_ = value;
    if (!value) return;
    value->FreeNotification(this);
    value->Hide();
}

// Null when no data source is set or the source has no dataset.
TDataSet* TvxRecordViewDialog::GetPrimaryDataSet() { return dataLink_->DataSet(); }

// Only data-aware edits and date-time pickers count as single-line controls.
bool TvxRecordViewDialog::IsSingleLineControl(TControl* control)
{
    return dynamic_cast<TvxDBEdit*>(control) || dynamic_cast<TvxDBDateTimePicker*>(control);
}

// Each Do method calls its event only when the event is assigned.
void TvxRecordViewDialog::DoBeforeCreateControl(TvxRecordViewForm* form, TField* curField, bool& accept)
{
    if (OnBeforeCreateControl) OnBeforeCreateControl(form, curField, accept);
}

void TvxRecordViewDialog::DoAfterCreateControl(TvxRecordViewForm* form, TField* curField, TControl* control)
{
    if (OnAfterCreateControl) OnAfterCreateControl(form, curField, control);
}

void TvxRecordViewDialog::DoInitDialog(TvxRecordViewForm* form)
{
    if (OnInitDialog) OnInitDialog(form);
}

void TvxRecordViewDialog::DoCloseDialog(TvxRecordViewForm* form)
{
    if (OnCloseDialog) OnCloseDialog(form);
}

void TvxRecordViewDialog::DoCancelWarning(TForm* form, bool& canClose)
{
    if (OnCancelWarning) OnCancelWarning(form, canClose);
}

// The reason is recorded before Close, so FormCloseQuery knows OK was clicked rather than the
// window being closed.
void TvxRecordViewDialog::OKClick(TObject*)
{
    closeReason_ = CloseByOK;
    form_->SetModalResult(mrOk);
    form_->Close();
}

// The reason is recorded before Close, so FormCloseQuery runs the cancel checks.
void TvxRecordViewDialog::CancelClick(TObject*)
{
    closeReason_ = CloseByCancel;
    form_->SetModalResult(mrCancel);
    form_->Close();
}

// Clears every reference the dialog keeps to a component that is being freed.
void TvxRecordViewDialog::Notification(TComponent* component, TOperation operation)
{
    TvxCustomDialog::Notification(component, operation);
    if (operation != opRemove) return;
    if (dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
    if (component == menu_) {
        menu_ = nullptr;
        if (Owner()) Owner()->Notification(component, operation);
    }
    if (component == navigator_) {
        navigator_ = nullptr;
        navigatorLent_ = false;
    }
    // If the navigator's original parent is freed, the navigator returns to the dialog's owner
    // instead. When the owner is not a window control, that parent is null.
    if (component == navigatorParent_) navigatorParent_ = dynamic_cast<TWinControl*>(Owner());
    for (auto it = borrowed_.begin(); it != borrowed_.end();) {
        // Borrowed controls whose parent is freed go back to the owner instead. A borrowed control
        // that is freed itself is dropped from the list.
        if (it->Parent == component) it->Parent = dynamic_cast<TWinControl*>(Owner());
        if (it->Control == component) it = borrowed_.erase(it);
        else ++it;
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), component), controls_.end());
    if (component == focusedField_) focusedField_ = nullptr;
}

// ---- Execute

bool TvxRecordViewDialog::CanExecute()
{
    // Opening needs a data source with a dataset, and that dataset must be active; otherwise the
    // user is told why and nothing opens.
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!dataSet) {
        Refuse("DataSource or DataSource.DataSet not defined.");
        return false;
    }
    if (!dataSet->Active()) {
        Refuse("DataSet must be active.");
        return false;
    }
    return true;
}

bool TvxRecordViewDialog::Execute()
{
    if (!CanExecute()) return false;
    // Starts each showing with no close reason.
    closeReason_ = CloseByOther;
    // A modeless form that is still open is only brought forward, and the call reports false.
    if (form_) {
        form_->Show();
        return false;
    }
    TvxRecordViewForm* form = nullptr;
    try {
        form = BuildForm();
        // A modeless form returns true at once. ModalResult is preset to mrCancel, so a close by
        // other means under rvoCloseIsCancel counts as a cancel.
        if (!options_.Contains(rvoModalForm)) {
            form->Show();
            form->SetModalResult(mrCancel);
            return true;
        }
        // FormClose has already cleared form_ by the time ShowModal returns, but the modal form
        // still exists, so the local pointer is discarded.
        const bool confirmed = form->ShowModal() == mrOk;
        DiscardForm(form);
        return confirmed;
    } catch (...) {
        // On failure the dialog frees the local form, or, when BuildForm threw before returning
        // it, the form_ that BuildForm had made. The exception is then rethrown.
        if (TvxRecordViewForm* left = form ? form : form_) DiscardForm(left);
        throw;
    }
}

// Everything borrowed goes back before the form (and with it the scroll box and the panels) is freed.
void TvxRecordViewDialog::DiscardForm(TvxRecordViewForm* form)
{
    // Borrowed controls and a lent navigator must leave the form before it is deleted, or they
    // would be freed with it.
    ReturnBorrowed();
    ReturnNavigator();
    controls_.clear();
    focusedField_ = nullptr;
    form_ = nullptr;
    delete form;
}

TvxRecordViewForm* TvxRecordViewDialog::BuildForm()
{
    // The Application owns the form. The Dialog back-pointer lets the form pass focus changes and
    // keys on to the dialog.
    form_ = CreateObject<TvxRecordViewForm>(Application);
    form_->Dialog = this;
    form_->SetBorderStyle(borderStyle_);
    controls_.clear();
    form_->SetCaption(caption_);
    form_->Font()->Assign(font_.get());
    // KeyPreview sends keys to the form before its controls, so FormKeyDown can handle Enter, Tab
    // and Esc.
    form_->SetKeyPreview(true);
    form_->OnShow = [this](TObject* sender) { FormShow(sender); };
    form_->OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    form_->OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    // Panels are made in this order: the navigator at the top, the record panel filling the rest,
    // then the OK/Cancel panel at the bottom. After that the scroll box is placed in the record
    // panel.
    if (!options_.Contains(rvoHideNavigator)) CreateNavigatorPanel();
    CreateRecordPanel();
    if (okCancelOptions_.Contains(rvokShowOKCancel)) CreateOKCancel();
    form_->ScrollBox = new TScrollBox(form_);
    form_->ScrollBox->SetParent(form_->RecordPanel);
    form_->ScrollBox->SetBounds(6, 6, form_->ScrollBox->Width(), form_->ScrollBox->Height());
    form_->ScrollBox->SetAlign(alClient);
    form_->ScrollBox->SetAutoScroll(false);
    form_->ScrollBox->SetBorderStyle(bsNone);
    form_->ScrollBox->SetTabOrder(0);
    // The layout fills the scroll box and collects the field controls into controls_.
    TvxRecordViewLayout(this).Run();
    for (TControl* control : controls_)
        if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetModified(false);
    PlaceForm();
    if (form_->NavigatorPanel && form_->Navigator)
        form_->Navigator->SetWidth(form_->NavigatorPanel->Width() - 10);
    // OnResize is attached last, so resizes made while building and placing the form do not run
    // FormResize.
    form_->OnResize = [this](TObject* sender) { FormResize(sender); };
    return form_;
}

void TvxRecordViewDialog::CreateNavigatorPanel()
{
    auto* panel = new TPanel(form_);
    panel->SetParent(form_);
    panel->SetBounds(0, 0, panel->Width(), panel->Height());
    panel->SetAlign(alTop);
    panel->SetTabOrder(0);
    panel->SetCaption("");
    form_->NavigatorPanel = panel;
    TvxDBNavigator* navigator = CreateNavigator(panel);
    form_->Navigator = navigator;
    navigator->SetParent(panel);
    navigator->SetBounds(8, 8, navigator->Width(), 25);
    navigator->SetDataSource(DataSource());
    navigator->SetTabOrder(0);
    // A flat navigator sits one pixel from the top, and the panel shrinks to its height plus 2.
    if (navigator->Flat()) {
        navigator->SetTop(1);
        panel->SetHeight(navigator->Height() + 2);
    }
}

TvxDBNavigator* TvxRecordViewDialog::CreateNavigator(TPanel* panel)
{
    // An external navigator is lent rather than made. Its parent and bounds are kept for
    // ReturnNavigator, and the parent's free notification lets Notification redirect it.
    if (navigator_) {
        navigatorLent_ = true;
        navigatorParent_ = navigator_->Parent();
        if (navigatorParent_) navigatorParent_->FreeNotification(this);
        navigatorBounds_ = navigator_->BoundsRect();
        navigator_->Show();
        return navigator_;
    }
    auto* navigator = new TvxDBNavigator(panel);
    navigator->SetAutosizeStyle(asNone);
    navigator->SetShowHint(true);
    navigator->SetFlat(navigatorFlat_);
    navigator->SetDataButtonStyles(navigatorButtons_);
    // Wide enough for its buttons, so that the form that is made at least as wide shows them all.
    navigator->SetWidth(navigator->TotalButtonWidth());
    return navigator;
}

void TvxRecordViewDialog::ReturnNavigator()
{
    // The flag is cleared first. If the navigator was freed while lent, nothing is left to move.
    if (!navigatorLent_) return;
    navigatorLent_ = false;
    if (!navigator_) return;
    navigator_->Hide();
    navigator_->SetParent(navigatorParent_);
    navigator_->SetBoundsRect(navigatorBounds_);
    navigatorParent_ = nullptr;
}

void TvxRecordViewDialog::CreateRecordPanel()
{
    auto* panel = new TPanel(form_);
    panel->SetName("RecordPanel");
    panel->SetParent(form_);
    panel->SetBounds(0, 41, panel->Width(), panel->Height());
    panel->SetAlign(alClient);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(4);
    panel->SetCaption("");
    panel->SetTabOrder(1);
    form_->RecordPanel = panel;
}

// OK is the default button unless Enter moves to the next control. Cancel is not a Cancel button,
// so Esc goes through FormKeyDown, which checks for modified edits first. Neither button takes a
// tab stop.
void TvxRecordViewDialog::CreateOKCancel()
{
    auto* panel = new TPanel(form_);
    panel->SetName("UserPanel");
    panel->SetParent(form_);
    panel->SetAlign(alBottom);
    panel->SetCaption("");
    panel->SetTabOrder(0);
    form_->UserPanel = panel;
    okButton_ = vxCreateDialogButton(form_, vxbkOK);
    okButton_->SetDefault(!options_.Contains(rvoEnterToTab));
    cancelButton_ = vxCreateDialogButton(form_, vxbkCancel);
    cancelButton_->SetCancel(false);
    for (TButton* button : {okButton_, cancelButton_}) {
        button->SetParent(panel);
        button->SetTabStop(false);
        button->SetVisible(true);
    }
    okButton_->OnClick = [this](TObject* sender) { OKClick(sender); };
    cancelButton_->OnClick = [this](TObject* sender) { CancelClick(sender); };
    const Integer frame = GetSystemMetrics(SM_CYDLGFRAME);
    // The height uses the OK button's starting position before it is moved. For example, a frame
    // of 3 and a button at top 8, 25 high, give 6 + 10 + 8 + 25 = 49. The buttons then sit at 3 +
    // 5 = 8.
    panel->SetHeight(2 * frame + 10 + okButton_->Top() + okButton_->Height());
    okButton_->SetTop(frame + 5);
    cancelButton_->SetTop(frame + 5);
}

// Right-aligns the buttons, taking Cancel to be as wide as OK. For example, a form 400 wide with
// 75-wide buttons puts OK at 400 - 150 - 36 = 214 and Cancel at 400 - 75 - 23 = 302.
void TvxRecordViewDialog::PlaceOKCancel(Integer formWidth)
{
    if (!form_->UserPanel) return;
    const Integer okWidth = okButton_->Width();
    okButton_->SetLeft(formWidth - 2 * okWidth - 36);
    cancelButton_->SetLeft(formWidth - okWidth - 23);
}

void TvxRecordViewDialog::PlaceForm()
{
    TRect work;
    vxGetWorkArea(work);
    // A stored position of 1 or more is used as it is; 0 or less centres the form in the work
    // area. For example, a work area from 0 to 1024 and a form 400 wide give a left of 312.
    const Integer left = formPosition_->Left() >= 1
                             ? formPosition_->Left()
                             : work.left + (work.right - work.left - form_->Width()) / 2;
    const Integer top = formPosition_->Top() >= 1 ? formPosition_->Top()
                                                  : work.top + (work.bottom - work.top - form_->Height()) / 2;
    form_->SetBounds(left, top, form_->Width(), form_->Height());
}

// Records where the edit came from and whether it was visible, so PutBack can restore it. Free
// notifications on the edit and on its parent keep the record current. The edit then moves into
// the scroll box.
void TvxRecordViewDialog::Borrow(TCustomEdit* control)
{
    TBorrowed place;
    place.Control = control;
    place.Parent = control->Parent();
    place.Left = control->Left();
    place.Top = control->Top();
    place.Width = control->Width();
    place.Height = control->Height();
    place.Visible = control->Visible();
    borrowed_.push_back(place);
    control->FreeNotification(this);
    if (place.Parent) place.Parent->FreeNotification(this);
    control->SetParent(form_->ScrollBox);
    control->Show();
}

// Returns every borrowed edit and empties the list.
void TvxRecordViewDialog::ReturnBorrowed()
{
    for (const TBorrowed& place : borrowed_) PutBack(place);
    borrowed_.clear();
}

// Returns a single edit. An edit that was never borrowed is ignored.
void TvxRecordViewDialog::ReturnBorrowed(TCustomEdit* control)
{
    auto place = std::find_if(borrowed_.begin(), borrowed_.end(),
                              [control](const TBorrowed& borrowed) { return borrowed.Control == control; });
    if (place == borrowed_.end()) return;
    PutBack(*place);
    borrowed_.erase(place);
}

void TvxRecordViewDialog::PutBack(const TBorrowed& place)
{
    TCustomEdit* control = place.Control;
    // An edit is moved back only while it still sits in the current form's scroll box. Otherwise
    // it is left where it is.
    if (!form_ || control->Parent() != form_->ScrollBox) return;
    control->Hide();
    control->SetParent(place.Parent);
    control->SetBounds(place.Left, place.Top, place.Width, place.Height);
    // At run time, an edit going back into a TvxDBGrid loses its 3D look and border. Its
    // visibility is restored last, after it was hidden for the move.
    if (place.Parent && vxIsClassNamed(place.Parent->ClassType(), "TvxDBGrid") &&
        !ComponentState().Contains(csDesigning)) {
        control->SetCtl3D(false);
        control->SetBorderStyle(bsNone);
    }
    control->SetVisible(place.Visible);
}

// ---- form events

void TvxRecordViewDialog::FormShow(TObject*)
{
    // The init event runs once the form is showing; the cursor is then reset to the default.
    DoInitDialog(form_);
    Screen->SetCursor(crDefault);
}

// The reason holds for one close: after a refused or failed one, closing the window is a close by other means.
void TvxRecordViewDialog::FormCloseQuery(TObject*, bool& canClose)
{
    const Integer reason = closeReason_;
    closeReason_ = CloseByOther;
    // Without rvoCloseIsCancel, closing the window accepts like OK. With it, the ModalResult
    // already set stands. Only an OK result skips the cancel checks.
    if (reason == CloseByOther && !options_.Contains(rvoCloseIsCancel)) form_->SetModalResult(mrOk);
    if (reason == CloseByOK) form_->SetModalResult(mrOk);
    if (form_->ModalResult() == mrOk) return;
    canClose = CancelCanClose();
}

// A cancel closes at once unless there is something to lose and the user is to be asked.
bool TvxRecordViewDialog::CancelCanClose()
{
    // Something could be lost when an edit was modified, or when auto-cancel is on and the dataset
    // is not in dsBrowse. For example, a record in dsEdit with auto-cancel and rvoConfirmCancel
    // makes the dialog ask.
    TDataSet* dataSet = GetPrimaryDataSet();
    const bool anyModified = std::any_of(controls_.begin(), controls_.end(), [](TControl* control) {
        auto* edit = dynamic_cast<TCustomEdit*>(control);
        return edit && edit->Modified();
    });
    const bool recordKept = !okCancelOptions_.Contains(rvokAutoCancelRec) || !dataSet || dataSet->State() == dsBrowse;
    if ((!anyModified && recordKept) || !options_.Contains(rvoConfirmCancel)) {
        form_->SetModalResult(mrCancel);
        return true;
    }
    bool canClose = true;
    // An OnCancelWarning handler replaces the message box. It decides canClose and leaves the
    // ModalResult unchanged.
    if (OnCancelWarning) {
        DoCancelWarning(form_, canClose);
        return canClose;
    }
    const TModalResult answer = MessageDlg(vxIntl()->UserMessages()->RecordViewExitWarning, mtConfirmation,
                                           TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0);
    // Yes saves as OK and No discards as cancel. Cancel keeps the form open.
    if (answer == mrYes) form_->SetModalResult(mrOk);
    else if (answer == mrNo) form_->SetModalResult(mrCancel);
    return answer == mrYes || answer == mrNo;
}

void TvxRecordViewDialog::FormClose(TObject*, TCloseAction& action)
{
    // The close event runs before the record is finished, so the handler still sees the unposted
    // record.
    DoCloseDialog(form_);
    try {
        FinishRecord(form_->ModalResult());
    } catch (...) {
        // If finishing fails, the user is returned to the field last in use and the error is
        // rethrown.
        RefocusField();
        throw;
    }
    form_->SetMenu(nullptr);
    // A modeless form frees itself with caFree. Its navigator must be returned here, because
    // DiscardForm never runs for it.
    if (!options_.Contains(rvoModalForm)) {
        ReturnNavigator();
        action = caFree;
    }
    ReturnBorrowed();
    controls_.clear();
    focusedField_ = nullptr;
    // Once form_ is cleared, the form's KeyDown and Dispatch checks stop forwarding to this
    // dialog.
    form_ = nullptr;
}

void TvxRecordViewDialog::FocusChanged(TWinControl* control)
{
    // Only field controls are remembered, so clicking OK or Cancel does not replace the field last
    // in use.
    if (IsFieldControl(control)) focusedField_ = control;
}

bool TvxRecordViewDialog::IsFieldControl(TWinControl* control) const
{
    return control && std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

// A close that failed leaves the user in the field last in use (unless the failure focused a field itself), not on
// the button that was clicked.
void TvxRecordViewDialog::RefocusField()
{
    // If the failure has already focused a field, that focus is left alone.
    if (IsFieldControl(form_->ActiveControl())) return;
    if (focusedField_ && focusedField_->CanFocus()) focusedField_->SetFocus();
}

// Cancel throws the record's changes away; otherwise the active edit writes its value and OK posts.
void TvxRecordViewDialog::FinishRecord(TModalResult result)
{
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!dataSet) return;
    // With auto-cancel, a cancel only discards the record's changes.
    if (okCancelOptions_.Contains(rvokAutoCancelRec) && result == mrCancel) {
        dataSet->Cancel();
        return;
    }
    // The exit message makes the focused edit write its pending text to the field before anything
    // is posted.
    if (auto* edit = dynamic_cast<TCustomEdit*>(form_->ActiveControl())) edit->Perform(CM_EXIT, 0, 0);
    // CheckBrowseMode posts a record that is being edited or inserted.
    if (okCancelOptions_.Contains(rvokAutoPostRec) && result == mrOk) dataSet->CheckBrowseMode();
}

void TvxRecordViewDialog::FormResize(TObject*)
{
    if (!form_) return;
    const Integer formWidth = form_->Width();
    // Every field control gets the same width. For example, with a form 500 wide, an edit column
    // of 120 and a right offset of 5, the width is 500 - 120 - 5 - 20 = 355, less a scroll bar's
    // width when the form is shorter than formHeight_.
    if (style_ == rvsVertical && options_.Contains(rvoConsistentEditWidth)) {
        Integer width = formWidth - editColumn_ - margin_->RightOffset() - 20;
        if (form_->Height() < formHeight_) width -= GetSystemMetrics(SM_CXHTHUMB);
        for (TControl* control : controls_) control->SetWidth(width);
    }
    if (!form_->UserPanel) return;
    PlaceOKCancel(formWidth);
    const Integer okWidth = okButton_->Width();
    // On a form too narrow for both buttons, they are left-aligned instead. For example, with
    // 75-wide buttons, any form narrower than 191 puts OK at 5 and Cancel at 93.
    if (formWidth - 10 < okWidth + cancelButton_->Width() + 31) {
        okButton_->SetLeft(5);
        cancelButton_->SetLeft(okWidth + 18);
    }
}

void TvxRecordViewDialog::FormKeyDown(Word& key, TShiftState shift)
{
    // Alt combinations are left alone.
    if (shift.Contains(ssAlt)) return;
    TWinControl* active = form_->ActiveControl();
    const bool enterToTab = options_.Contains(rvoEnterToTab);
    // Ctrl+Enter accepts only in a modal form, and only while Enter is not moving to the next
    // control.
    if (key == VK_RETURN && shift.Contains(ssCtrl) && options_.Contains(rvoModalForm) && !enterToTab) {
        form_->SetModalResult(mrOk);
    } else if (key == VK_ESCAPE) {
        // The active control sees Esc first. If it changes the key, the form does nothing more.
        if (active) TKeyDownAccess::KeyDownOf(active, key, shift);
        if (key != VK_ESCAPE) return;
        key = 0;
        auto* edit = dynamic_cast<TCustomEdit*>(active);
        // An edit that is still modified only swallows Esc; otherwise Esc cancels the form.
        if (edit && edit->Modified()) return;
        closeReason_ = CloseByCancel;
        form_->SetModalResult(mrCancel);
    } else if ((key == VK_RETURN && enterToTab && !WantsReturns(active)) ||
               (key == VK_TAB && !PublishedFlag(active, "WantTabs"))) {
        // The move is posted rather than done at once, so it happens after this key has been
        // processed. Shift asks for the previous control.
        PostMessageA(form_->Handle(), WM_NEXTDLGCTL, shift.Contains(ssShift) ? 1 : 0, 0);
        key = 0;
    }
}
