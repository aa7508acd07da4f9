/*
 * TvxLocateDialog keeps the locate options between calls; each Execute creates a new TvxLocateDlg,
 * fills it with those options and the dataset's fields, shows it modally and reads the choices
 * back, even when showing throws. The form's First and Next buttons call vxLocateValue for the
 * field picked by its label, from the first record or after the current one. A match closes the
 * form with OK, which becomes Execute's result. Labels are compared with "~" read as a blank, both
 * when listed and when looked up.
 */
#include "vxdata/Vxlocdlg.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vxdata/Vxintl.h"

namespace {

// Registers TvxLocateDialog with the class registry during static initialisation; the constant
// exists only to run the call.
const bool registered = (RegisterClasses<TvxLocateDialog>(), true);

// The same replacement is applied to list items and to the chosen text, so FieldFromLabel finds
// the field its item came from.
std::string Blanked(std::string label)
{
    std::replace(label.begin(), label.end(), '~', ' ');
    return label;
}

bool IsCalculatedOrLookup(const TField* field)
{
    return field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup;
}

// Binary and picture fields are never listed; any other field is listed with fsAllFields, or when
// it is visible.
bool IsListedField(const TField* field, TvxFieldSelection selection)
{
    switch (field->DataType()) {
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return false;
    default:
        return selection == fsAllFields || field->Visible();
    }
}

}  // namespace

// ---- the component ----

TvxLocateDialog::TvxLocateDialog(TComponent* owner)
    : TvxCustomDialog(owner), dataLink_(std::make_unique<TDataLink>())
{
}

TvxLocateDialog::~TvxLocateDialog() = default;

void TvxLocateDialog::Publish(TPublisher<TvxLocateDialog>& p)
{
    using D = TvxLocateDialog;
    p.Property("Caption", &D::Caption, &D::SetCaption);
    p.Property("DataSource", &D::DataSource, &D::SetDataSource);
    p.Property("SearchField", &D::SearchField, &D::SetSearchField);
    // These defaults repeat the member initializers in the header; changing one means changing the
    // other.
    p.Property("MatchType", &D::MatchType, &D::SetMatchType).Default(mtPartialMatchStart);
    p.Property("CaseSensitive", &D::CaseSensitive, &D::SetCaseSensitive).Default(false);
    p.Property("SortFields", &D::SortFields, &D::SetSortFields).Default(fsSortByFieldName);
    p.Property("DefaultButton", &D::DefaultButton, &D::SetDefaultButton).Default(dbFindNext);
    p.Property("FieldSelection", &D::FieldSelection, &D::SetFieldSelection).Default(fsAllFields);
    p.Property("ShowMessages", &D::ShowMessages, &D::SetShowMessages);
    p.Property("OnInitDialog", &D::OnInitDialog);
}

TDataSource* TvxLocateDialog::DataSource() const { return dataLink_->DataSource(); }

void TvxLocateDialog::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    // Asks to be told when the source is destroyed, so Notification can drop the link.
    if (value) value->FreeNotification(this);
}

void TvxLocateDialog::Notification(TComponent* component, TOperation operation)
{
    TvxCustomDialog::Notification(component, operation);
    // Only the removal of this dialog's own data source clears the link.
    if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

TDataSet* TvxLocateDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

void TvxLocateDialog::DoInitDialog()
{
    if (OnInitDialog) OnInitDialog(Form);
}

bool TvxLocateDialog::Execute()
{
    // Owned by Application, but the guard below frees it on every exit, including the early return
    // and exceptions, and clears Form so it never points at a freed form.
    auto* form = CreateObject<TvxLocateDlg>(Application);
    struct TFormFree {
        TvxLocateDialog* Dialog;
        TvxLocateDlg* Form;
        ~TFormFree()
        {
            Dialog->Form = nullptr;
            Form->Free();
        }
    } formFree{this, form};
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!dataSet || !dataSet->Active()) {
        MessageDlg("DataSource does not reference an active DataSet", mtError, {mbOK}, 0);
        return false;
    }
    FillForm(form, dataSet);
    bool found = false;
    try {
        // The form closes with OK only after a search found a record, so the result tells whether
        // the cursor moved to a match.
        found = form->ShowModal() == mrOk;
    } catch (...) {
        // Choices are saved even when the modal loop throws, so the next Execute starts from them.
        ReadBack(form);
        throw;
    }
    ReadBack(form);
    return found;
}

void TvxLocateDialog::FillForm(TvxLocateDlg* form, TDataSet* dataSet)
{
    form->Dialog = this;
    TField* searchField = dataSet->FindField(searchField_);
    TComboBox* list = form->FieldNameComboBox;
    list->Items()->Clear();
    // Sorted by label unless fsSortByFieldNo keeps the dataset's order; equal labels both stay
    // because AfterConstruction sets dupAccept.
    list->SetSorted(sortFields_ != fsSortByFieldNo);
    TButton* defaultButton = defaultButton_ == dbFindNext ? form->NextButton : form->FirstButton;
    TButton* otherButton = defaultButton == form->NextButton ? form->FirstButton : form->NextButton;
    // The other button loses its default first, so only the chosen one is left as default.
    otherButton->SetDefault(false);
    defaultButton->SetDefault(true);
    for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()->Fields(i);
        if (IsListedField(field, fieldSelection_)) list->Items()->Add(Blanked(field->DisplayLabel()));
    }
    // The last value comes back only when the remembered field still exists; IndexOf gives -1 when
    // its label is not listed, leaving no item selected.
    if (searchField) {
        form->SearchValue->SetText(searchValue_);
        list->SetItemIndex(list->Items()->IndexOf(Blanked(searchField->DisplayLabel())));
    } else {
        form->SearchValue->SetText("");
    }
    form->DataSet = dataSet;
    form->CaseSensitiveCheckBox->SetChecked(caseSensitive_);
    TRadioButton* matchButtons[] = {form->ExactMatchBtn, form->PartialMatchStartBtn, form->PartialMatchAnyBtn};
    // Indexed by the match type, so the array must keep the enum's order: exact, start, any.
    matchButtons[matchType_]->SetChecked(true);
    form->SetCaption(caption_);
}

void TvxLocateDialog::ReadBack(TvxLocateDlg* form)
{
    matchType_ = form->ChosenMatchType();
    caseSensitive_ = form->CaseSensitiveCheckBox->Checked();
    searchValue_ = form->SearchValue->Text();
    TField* field = form->ChosenField();
    // A text that names no field empties the search field, so the next FillForm blanks the value.
    searchField_ = field ? field->FieldName() : std::string();
}

// ---- the form ----

TvxLocateDlg::TvxLocateDlg(TComponent* owner) : TForm(owner) {}

void TvxLocateDlg::AfterConstruction()
{
    TForm::AfterConstruction();
    // Two fields may show the same label; the sorted list keeps both.
    if (auto* items = dynamic_cast<TStringList*>(FieldNameComboBox->Items())) items->SetDuplicates(dupAccept);
    CancelButton = vxCreateDialogButton(this, vxbkCancel);
    CancelButton->SetTabOrder(5);
    // 72 by 27 pixels at 96 DPI, scaled to the screen, e.g. 90 by 34 at 120 DPI; the button sits
    // at the fields group's right edge, level with Next.
    const Integer width = MulDiv(72, Screen->PixelsPerInch(), 96);
    const Integer height = MulDiv(27, Screen->PixelsPerInch(), 96);
    CancelButton->SetBounds(FieldsGroup->Left() + FieldsGroup->Width() - width - 1, NextButton->Top(), width, height);
    CancelButton->SetVisible(true);
}

TField* TvxLocateDlg::FieldFromLabel(const std::string& label) const
{
    if (!DataSet) return nullptr;
    const std::string wanted = Blanked(label);
    TField* calculated = nullptr;
    for (Integer i = 0; i < DataSet->FieldCount(); ++i) {
        TField* field = DataSet->Fields()->Fields(i);
        if (Blanked(field->DisplayLabel()) != wanted) continue;
        // A data field wins over a calculated or lookup field with the same label; failing one,
        // the first calculated or lookup field is kept.
        if (!IsCalculatedOrLookup(field)) return field;
        if (!calculated) calculated = field;
    }
    return calculated;
}

TField* TvxLocateDlg::ChosenField() const { return FieldFromLabel(FieldNameComboBox->Text()); }

TvxLocateMatchType TvxLocateDlg::ChosenMatchType() const
{
    if (ExactMatchBtn->Checked()) return mtExactMatch;
    if (PartialMatchStartBtn->Checked()) return mtPartialMatchStart;
    // Any position is the answer when neither of the other two buttons is checked.
    return mtPartialMatchAny;
}

void TvxLocateDlg::Search(bool fromStart, const std::string& noMatchMessage)
{
    TField* field = ChosenField();
    // With no field chosen, both search buttons do nothing.
    if (!field) return;
    if (vxLocateValue(fromStart, DataSet, field->FieldName(), CaseSensitiveCheckBox->Checked(), ChosenMatchType(),
                      SearchValue->Text()))
        SetModalResult(mrOk);
    else
        MessageDlg(noMatchMessage, mtInformation, {mbOK}, 0);
}

void TvxLocateDlg::FindFirst(TObject*) { Search(true, vxIntl()->UserMessages()->LocateNoMatches); }

void TvxLocateDlg::FindNextBtnClick(TObject*) { Search(false, vxIntl()->UserMessages()->LocateNoMoreMatches); }

void TvxLocateDlg::BitBtn1KeyUp(TObject*, Word& key, TShiftState)
{
    if (key == VK_ESCAPE) SetModalResult(mrCancel);
}

void TvxLocateDlg::FieldNameComboBoxChange(TObject*)
{
    // The value belonged to the previous field; focus moves to it only once the list is closed.
    SearchValue->SetText("");
    if (!FieldNameComboBox->DroppedDown()) SearchValue->SetFocus();
}

// Return in the field list then does not press Next; leaving the list makes Next the default
// again, whatever DefaultButton chose.
void TvxLocateDlg::FieldNameComboBoxEnter(TObject*) { NextButton->SetDefault(false); }

void TvxLocateDlg::FieldNameComboBoxExit(TObject*) { NextButton->SetDefault(true); }

void TvxLocateDlg::FieldNameComboBoxKeyDown(TObject*, Word& key, TShiftState)
{
    // Return with the list open closes it and moves to the value instead of pressing a button.
    if (key != VK_RETURN || !FieldNameComboBox->DroppedDown()) return;
    FieldNameComboBox->SetDroppedDown(false);
    SearchValue->SetFocus();
}

void TvxLocateDlg::FormShow(TObject*)
{
    ApplyIntlTexts();
    // Dialog stays null when the form is shown without the component; otherwise Form is set before
    // OnInitDialog, so the handler can reach the form.
    if (!Dialog) return;
    Dialog->Form = this;
    Dialog->DoInitDialog();
}

void TvxLocateDlg::ApplyIntlTexts()
{
    const TvxIntl* intl = vxIntl();
    const TvxLocateDialogIntl* texts = intl->LocateDialog();
    Font()->SetStyle(intl->DialogFontStyle());
    FieldValueGroup->SetCaption(texts->FieldValueLabel);
    SearchTypeGroup->SetCaption(texts->SearchTypeLabel);
    CaseSensitiveCheckBox->SetCaption(texts->CaseSensitiveLabel);
    ExactMatchBtn->SetCaption(texts->MatchExactLabel);
    PartialMatchStartBtn->SetCaption(texts->MatchStartLabel);
    PartialMatchAnyBtn->SetCaption(texts->MatchAnyLabel);
    FieldsGroup->SetCaption(texts->FieldsLabel);
    FirstButton->SetCaption(texts->BtnFirst);
    NextButton->SetCaption(texts->BtnNext);
    // CancelButton exists here because AfterConstruction creates it before the form is shown.
    CancelButton->SetCaption(texts->BtnCancel);
    SearchValue->SetHint(texts->FieldValueHint);
    CaseSensitiveCheckBox->SetHint(texts->CaseSensitiveHint);
    ExactMatchBtn->SetHint(texts->MatchExactHint);
    PartialMatchStartBtn->SetHint(texts->MatchStartHint);
    PartialMatchAnyBtn->SetHint(texts->MatchAnyHint);
    FirstButton->SetHint(texts->BtnFirstHint);
    NextButton->SetHint(texts->BtnNextHint);
    FieldNameComboBox->SetHint(texts->FieldNameHint);
}

void TvxLocateDlg::Publish(TPublisher<TvxLocateDlg>& p)
{
// The stringified names must equal the component and handler names in the form file.
#define LOC_FIELD(name) p.Field(#name, &TvxLocateDlg::name)
#define LOC_METHOD(name) p.Method(#name, &TvxLocateDlg::name)
    LOC_FIELD(FieldValueGroup);
    LOC_FIELD(SearchValue);
    LOC_FIELD(SearchTypeGroup);
    LOC_FIELD(CaseSensitiveCheckBox);
    LOC_FIELD(Panel1);
    LOC_FIELD(ExactMatchBtn);
    LOC_FIELD(PartialMatchStartBtn);
    LOC_FIELD(PartialMatchAnyBtn);
    LOC_FIELD(FieldsGroup);
    LOC_FIELD(FieldNameComboBox);
    LOC_FIELD(FirstButton);
    LOC_FIELD(NextButton);
    LOC_METHOD(FindFirst);
    LOC_METHOD(FindNextBtnClick);
    LOC_METHOD(BitBtn1KeyUp);
    LOC_METHOD(FieldNameComboBoxChange);
    LOC_METHOD(FieldNameComboBoxEnter);
    LOC_METHOD(FieldNameComboBoxExit);
    LOC_METHOD(FieldNameComboBoxKeyDown);
    LOC_METHOD(FormShow);
#undef LOC_FIELD
#undef LOC_METHOD
}
