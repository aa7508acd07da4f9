// The filter dialog's form: the field list, the working criteria by value or range, the checks of what was
// typed, and its pages, controls and buttons.
#include "vxcontrols/dialogs/Vxfltdlg.h"

#include <algorithm>

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "engine/tables/DBTables.h"
#include "rtl/StringRoutines.h"
#include "rtl/SysUtils.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Notebook.h"
#include "vcl/StdCtrls.h"
#include "vcl/Tabs.h"
#include "vxcontrols/dates/vxdbdatetimepicker.h"
#include "vxcontrols/dialogs/Vxfltvw.h"
#include "vxcontrols/edits/vxdbedit.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxstr.h"
#include "vxdata/vxSystem.h"

namespace {

// SelectNotebook's page numbers; ShowPage gives ValueRangeTabSet the same number as its tab index,
// so the value tab and page are both 0 and the range tab and page both 1.
constexpr Integer ValuePage = 0;
constexpr Integer RangePage = 1;
// FieldTabSet's tabs: every searchable field, or only the fields that have a criterion.
constexpr Integer AllTab = 0;
constexpr Integer SearchedTab = 1;

// Turns every '~' into a blank, so "First~Name" becomes "First Name". The list shows labels in
// this form, and label comparisons blank both sides, so a criterion stored as "First~Name" still
// matches the list entry "First Name".
std::string Blanked(std::string label)
{
    std::replace(label.begin(), label.end(), '~', ' ');
    return label;
}

std::string TrimBlanksAndTabs(const std::string& text)
{
    // Works on a copy and strips the characters of vxBlankSet from both ends; the caller's text is
    // unchanged.
    std::string trimmed = text;
    vxTrimLeftChars(trimmed, vxBlankSet());
    vxTrimRightChars(trimmed, vxBlankSet());
    return trimmed;
}

// Radio items of the match types: exact, start, anywhere.
TvxFilterMatchType MatchTypeOfItem(Integer item)
{
    // Any other item gives a start match, including -1 when no radio item is checked.
    if (item == 0) return fdMatchExact;
    if (item == 2) return fdMatchAny;
    return fdMatchStart;
}

Integer ItemOfMatchType(TvxFilterMatchType matchType)
{
    // Range and none types both map to the middle item, the start match.
    if (matchType == fdMatchExact) return 0;
    if (matchType == fdMatchAny) return 2;
    return 1;
}

bool IsOneOf(TFieldType type, std::initializer_list<TFieldType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The pieces of a value between OrChar: a one-character word anywhere, a longer one as a blank-delimited word.
std::vector<std::string> OrPieces(const std::string& text, const std::string& orWord)
{
    // Always returns at least one piece, and separators are dropped. With a one-character OrChar
    // of "|", the text "1|2||3" gives "1", "2", "" and "3": empty pieces are kept. An empty orWord
    // never matches, so the whole text comes back as one piece.
    std::vector<std::string> pieces;
    if (orWord.size() == 1) {
        std::string piece;
        for (char c : text) {
            if (AnsiCompareText(std::string(1, c), orWord) == 0) {
                pieces.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        pieces.push_back(piece);
        return pieces;
    }
    // For "a or b" with "or": "a" is kept and pos moves to 1. Then "or" matches, so " " is added,
    // "a " is pushed and pos moves to 4. Then " b" is added and pushed at the end. Blanks stay in
    // the pieces, and callers trim them.
    std::string piece;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t wordStart = text.find_first_not_of(" \t", pos);
        // Only blanks remain after pos, so they join the last piece.
        if (wordStart == std::string::npos) {
            piece += text.substr(pos);
            break;
        }
        // When no blank follows the word, the npos that find_first_of returns is capped at the
        // text's length, and the word runs to the end.
        const size_t wordEnd = std::min(text.find_first_of(" \t", wordStart), text.size());
        const std::string word = text.substr(wordStart, wordEnd - wordStart);
        if (!orWord.empty() && AnsiCompareText(word, orWord) == 0) {
            piece += text.substr(pos, wordStart - pos);
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += text.substr(pos, wordEnd - pos);
        }
        pos = wordEnd;
    }
    pieces.push_back(piece);
    return pieces;
}

// The texts a Boolean value is written in.
bool IsBooleanText(const std::string& text)
{
    // The comparison ignores case, so "true" and "FALSE" pass; no other spelling does.
    return AnsiCompareText(text, "True") == 0 || AnsiCompareText(text, "False") == 0;
}

}  // namespace

// Execute shows this form. The library's users are linked with this symbol asked for, so every executable that
// links the library carries the unit.
extern "C" {
extern bool vxFilterFormLinked;
// Registers the maker while static variables are initialised. The comma expression runs the
// registration and then stores true. Each form the maker builds is owned by Application and bound
// to the dialog it is given.
bool vxFilterFormLinked = (vxSetFilterFormMaker([](TvxFilterDialog* dialog) -> IvxFilterForm* {
                                          return CreateObject<TvxFilterDlg>(Application, dialog);
                                      }),
                                      true);
}

// Only the dialog is kept here; everything that reads the form's controls waits for
// AfterConstruction.
TvxFilterDlg::TvxFilterDlg(TComponent* owner, TvxFilterDialog* dialog) : TForm(owner), Dialog(dialog) {}

TvxFilterDlg::~TvxFilterDlg() = default;

void TvxFilterDlg::AfterConstruction()
{
    // The base runs first, because the code below reads FieldCriteria's position and MinValueEdit,
    // so those controls must exist by then.
    TForm::AfterConstruction();
    DataSet = Dialog->GetPrimaryDataSet();
    // Edits go to the working copy criteria_; nothing here writes to the dialog's own criteria.
    vxCopyCriteria(DataSet, Dialog->Criteria(), criteria_);
    Dialog->LoadFieldInfo();
    // Both buttons sit 7 scaled pixels right of FieldCriteria. OK starts disabled, and
    // FilterValueComboChange enables it on the first edit.
    const Integer buttonLeft = FieldCriteria->Left() + FieldCriteria->Width() + Scaled(7);
    OKButton = vxCreateDialogButton(this, vxbkOK);
    OKButton->SetTabOrder(2);
    OKButton->SetBounds(buttonLeft, Scaled(22), OKButton->Width(), OKButton->Height());
    OKButton->SetDefault(true);
    OKButton->SetEnabled(false);
    OKButton->SetVisible(true);
    CancelButton = vxCreateDialogButton(this, vxbkCancel);
    CancelButton->SetTabOrder(3);
    CancelButton->SetBounds(buttonLeft, Scaled(62), CancelButton->Width(), CancelButton->Height());
    CancelButton->SetVisible(true);
    // The range bounds default to plain edits; ChooseRangeControls swaps in the date pickers for
    // date fields.
    MinControl = MinValueEdit;
    MaxControl = MaxValueEdit;
}

// Layout numbers are given for 96 dpi. At 120 dpi, Scaled(7) is MulDiv(7, 120, 96), which rounds
// 8.75 to 9.
Integer TvxFilterDlg::Scaled(Integer value) const { return MulDiv(value, PixelsPerInch(), 96); }

// ---- the field list and the working criteria ----

void TvxFilterDlg::FillFieldList(bool all)
{
    // With all false, only labels that have a criterion are added. The list sorts when
    // FieldOrder's first item is chosen, and a label that is already shown is not added twice.
    TStrings* items = FieldsListBox->Items();
    items->Clear();
    FieldsListBox->SetSorted(FieldOrder->ItemIndex() == 0);
    auto add = [&](const std::string& label) {
        if (!all && !FindCriterion(label)) return;
        const std::string shown = Blanked(label);
        if (items->IndexOf(shown) < 0) items->Add(shown);
    };
    // Each line is "name;label", and a line without a semicolon is taken whole as the name. A
    // non-empty label overwrites the field info's DisplayLabel itself. Lines that name no known
    // field are skipped, and the searchable-type test applies only when no fields are selected.
    TStrings* selected = Dialog->SelectedFields();
    if (selected->Count() > 0) {
        for (Integer i = 0; i < selected->Count(); ++i) {
            const std::string line = selected->Strings(i);
            const size_t semicolon = line.find(';');
            TvxDBFieldInfo* info = Dialog->FindFieldInfo(line.substr(0, semicolon));
            if (!info) continue;
            const std::string label = semicolon == std::string::npos ? std::string() : line.substr(semicolon + 1);
            if (!label.empty()) info->DisplayLabel = label;
            add(info->DisplayLabel);
        }
        return;
    }
    for (const TvxDBFieldInfo& info : Dialog->FieldInfos())
        if (vxIsSearchableFieldType(info.DataType)) add(info.DisplayLabel);
}

TvxFieldInfo* TvxFilterDlg::FindCriterion(const std::string& label)
{
    for (auto& criterion : criteria_)
        if (AnsiCompareText(Blanked(criterion->DisplayLabel), Blanked(label)) == 0) return criterion.get();
    return nullptr;
}

// A range needs a bound and a value match a value: a criterion with neither is removed, or not made.
void TvxFilterDlg::StoreCriterion(const std::string& label, TvxFilterMatchType matchType, bool nonMatching,
                                  bool caseSensitive, const std::string& maxValue, const std::string& minValue,
                                  const std::string& value)
{
    const bool isRange = matchType == fdMatchRange;
    // A range counts as empty only when both bounds are empty. DeleteSearchedCriterion relies on
    // this: an empty non-range value removes the criterion.
    const bool empty = isRange ? minValue.empty() && maxValue.empty() : value.empty();
    auto found = std::find_if(criteria_.begin(), criteria_.end(), [&](const auto& criterion) {
        return AnsiCompareText(Blanked(criterion->DisplayLabel), Blanked(label)) == 0;
    });
    if (found == criteria_.end()) {
        if (empty) return;
        auto criterion = std::make_unique<TvxFieldInfo>();
        criterion->DisplayLabel = label;
        criterion->MatchType = matchType;
        // Only the members of the chosen kind are filled; a new range criterion keeps the defaults
        // of the value members.
        if (isRange) {
            criterion->MinValue = minValue;
            criterion->MaxValue = maxValue;
        } else {
            criterion->Value = value;
            criterion->CaseSensitive = caseSensitive;
            criterion->NonMatching = nonMatching;
        }
        criteria_.push_back(std::move(criterion));
        Changed = true;
        return;
    }
    if (empty) {
        criteria_.erase(found);
        Changed = true;
        return;
    }
    TvxFieldInfo& criterion = **found;
    // Changed goes true only when a member really differs, so storing the same values twice leaves
    // it as it was.
    auto update = [this](auto& member, const auto& newValue) {
        if (member != newValue) Changed = true;
        member = newValue;
    };
    update(criterion.MatchType, matchType);
    // The other kind's members are left as they were, so a criterion switched from value to range
    // keeps its old Value.
    if (isRange) {
        update(criterion.MinValue, minValue);
        update(criterion.MaxValue, maxValue);
    } else {
        update(criterion.Value, value);
        update(criterion.CaseSensitive, caseSensitive);
        update(criterion.NonMatching, nonMatching);
    }
}

TFieldType TvxFilterDlg::GetFieldType(const std::string& label)
{
    // Looked up in order: the dataset field named by the label (or the label taken as a name),
    // then the field info by label, then a SelectedFields line whose label part equals the label
    // exactly. If none of these is found the result is ftUnknown.
    if (DataSet) {
        std::string name = vxFieldNameFromLabel(DataSet, label);
        if (name.empty()) name = label;
        if (TField* field = DataSet->FindField(name)) return field->DataType();
    }
    if (TvxDBFieldInfo* info = Dialog->FindFieldInfo(label)) return info->DataType;
    TStrings* selected = Dialog->SelectedFields();
    for (Integer i = 0; i < selected->Count(); ++i) {
        const std::string line = selected->Strings(i);
        const size_t semicolon = line.find(';');
        if (semicolon == std::string::npos || line.substr(semicolon + 1) != label) continue;
        TvxDBFieldInfo* info = Dialog->FindFieldInfo(line.substr(0, semicolon));
        return info ? info->DataType : ftUnknown;
    }
    return ftUnknown;
}

bool TvxFilterDlg::IsRangeField(const std::string& label)
{
    const TFieldType type = GetFieldType(label);
    // Time fields count as ranges only when the filter modifies a query. Boolean is listed, but
    // ChoosePage keeps Boolean fields off the range page under the smart filter.
    if (type == ftTime) return Dialog->FilterMethod() == fdByQueryModify;
    return IsOneOf(type, {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftDateTime,
                          ftAutoInc});
}

// ---- value checks ----

// A Boolean is one of its literals; other types as their fields take text.
bool TvxFilterDlg::IsValidText(TFieldType fieldType, const std::string& text) const
{
    // Only Boolean text is trimmed here; text of other types goes to vxIsValidTypeText as it was
    // typed.
    if (fieldType == ftBoolean) return IsBooleanText(TrimBlanksAndTabs(text));
    return vxIsValidTypeText(fieldType, text);
}

bool TvxFilterDlg::IsValidFilterValue(const std::string& text)
{
    // Empty text, or no field being edited, always passes.
    if (text.empty() || CurrentIndex < 0) return true;
    const TFieldType type = GetFieldType(FieldsListBox->Items()->Strings(CurrentIndex));
    // Each OR piece must be valid on its own. If OrChar were "|", then "1 | x" on an integer field
    // fails on "x". A piece equal to NullChar, compared without case, is always accepted.
    for (const std::string& rawPiece : OrPieces(text, Operators()->OrChar())) {
        const std::string piece = TrimBlanksAndTabs(rawPiece);
        if (AnsiCompareText(piece, Operators()->NullChar()) == 0) continue;
        if (!IsValidText(type, piece)) return false;
    }
    return true;
}

// The field's type decides; a query column that is no field of the dataset by its own type.
bool TvxFilterDlg::IsValidRangeValue(const std::string& text)
{
    if (text.empty() || CurrentIndex < 0) return true;
    // Range bounds are never split on OrChar; the whole text must fit the type.
    return IsValidText(GetFieldType(FieldsListBox->Items()->Strings(CurrentIndex)), text);
}

// ---- pages and controls ----

void TvxFilterDlg::ShowPage(Integer page)
{
    SelectNotebook->SetPageIndex(page);
    // With OnChange detached, any change event that SetTabIndex raises reaches no handler. Without
    // this, ValueRangeTabSetChange would run ApplyFieldChange again. The handler is put back
    // afterwards.
    TTabChangeEvent handler = std::move(ValueRangeTabSet->OnChange);
    ValueRangeTabSet->OnChange = nullptr;
    ValueRangeTabSet->SetTabIndex(page);
    ValueRangeTabSet->OnChange = std::move(handler);
}

bool TvxFilterDlg::OnRangePage() const { return SelectNotebook->PageIndex() == RangePage; }

std::string TvxFilterDlg::SelectedLabel()
{
    const Integer index = FieldsListBox->ItemIndex();
    // Empty when nothing is selected.
    return index >= 0 ? FieldsListBox->Items()->Strings(index) : std::string();
}

void TvxFilterDlg::SelectLabel(const std::string& label)
{
    // A label that is not in the list gives index -1, which clears the selection.
    FieldsListBox->SetItemIndex(FieldsListBox->Items()->IndexOf(label));
}

// A picker's text is its date as short date text.
std::string TvxFilterDlg::RangeText(TCustomEdit* control) const
{
    auto* picker = dynamic_cast<TvxDBDateTimePicker*>(control);
    // Plain edits give their text as typed.
    if (!picker) return control->Text();
    // A picker with empty text counts as no bound, whatever Date still holds.
    return picker->Text().empty() ? std::string() : DateToStr(picker->Date());
}

void TvxFilterDlg::SetRangeText(TCustomEdit* control, const std::string& text)
{
    auto* picker = dynamic_cast<TvxDBDateTimePicker*>(control);
    if (!picker) {
        control->SetText(text);
    } else if (text.empty()) {
        ClearControl(picker);
    } else {
        // The cleared flag is dropped before the date is set, so the picker shows it.
        picker->SetCleared(false);
        picker->SetDate(StrToDate(text));
    }
}

void TvxFilterDlg::ClearControl(TCustomEdit* control)
{
    // Pickers are also marked cleared and set to 0; other controls only lose their text.
    if (auto* picker = dynamic_cast<TvxDBDateTimePicker*>(control)) {
        picker->SetCleared(true);
        picker->SetValue(0);
    }
    control->SetText("");
}

// Invalid input: its page shown, its text selected and focused, the list back on the edited field.
bool TvxFilterDlg::RefuseValue(Integer page, TCustomEdit* control)
{
    // Returns false so callers can return the result directly. The list goes back to CurrentIndex
    // because the click that started the change has already moved the list's selection.
    ShowPage(page);
    control->SelectAll();
    if (control->CanFocus()) control->SetFocus();
    FieldsListBox->SetItemIndex(CurrentIndex);
    return false;
}

void TvxFilterDlg::StoreEditedCriterion(const std::string& label)
{
    // The range page always stores a range; otherwise the radio item decides.
    const TvxFilterMatchType matchType = OnRangePage() ? fdMatchRange : MatchTypeOfItem(MatchTypeGroup->ItemIndex());
    StoreCriterion(label, matchType, Nonmatching->Checked(), CaseSensitive->Checked(), RangeText(MaxControl),
                   RangeText(MinControl), ValueControl->Text());
}

bool TvxFilterDlg::ApplyFieldChange(bool reload)
{
    // Before any field has been loaded, the plain edit stands in as the value control.
    if (!ValueControl) ValueControl = FilterValueEdit;
    // First the field being left, at CurrentIndex, is checked and stored; then the selected field
    // is loaded. On a refusal CurrentIndex keeps its value and nothing is loaded, so typing "abc"
    // into an integer field and clicking another field leaves the list on the integer field.
    if (CurrentIndex >= 0) {
        const std::string label = FieldsListBox->Items()->Strings(CurrentIndex);
        // Only range-type fields have their value checked; any text is accepted for other fields.
        if (IsRangeField(label) && !IsValidFilterValue(ValueControl->Text())) return RefuseValue(ValuePage, ValueControl);
        if (!IsValidRangeValue(RangeText(MinControl))) return RefuseValue(RangePage, MinControl);
        if (!IsValidRangeValue(RangeText(MaxControl))) return RefuseValue(RangePage, MaxControl);
        // Nothing is stored until the form has been activated, so the call made while showing only
        // loads.
        if (Activated) StoreEditedCriterion(label);
        ClearSearchButton->SetEnabled(!criteria_.empty());
    }
    if (FieldsListBox->ItemIndex() >= 0) {
        CurrentIndex = FieldsListBox->ItemIndex();
        LoadCriterion(FieldsListBox->Items()->Strings(CurrentIndex), reload);
    }
    return true;
}

void TvxFilterDlg::ChooseRangeControls(TFieldType fieldType)
{
    // Date and date-time fields get the pickers, set to the same kind as the field.
    const bool dates = fieldType == ftDate || fieldType == ftDateTime;
    if (dates) {
        const TvxDTEditDataType kind = fieldType == ftDate ? vxDTEdtDate : vxDTEdtDateTime;
        MinDateEdit->SetUnboundDataType(kind);
        MaxDateEdit->SetUnboundDataType(kind);
        MinControl = MinDateEdit;
        MaxControl = MaxDateEdit;
    } else {
        MinControl = MinValueEdit;
        MaxControl = MaxValueEdit;
    }
    MinDateEdit->SetVisible(dates);
    MaxDateEdit->SetVisible(dates);
    MinValueEdit->SetVisible(!dates);
    MaxValueEdit->SetVisible(!dates);
    // The labels follow the controls in use, so their accelerators focus the visible bound.
    StartingRangeLbl->SetFocusControl(MinControl);
    EndingRangeLbl->SetFocusControl(MaxControl);
}

// The handler's picture mask goes to both value controls; a list it fills makes the combo a drop-down.
void TvxFilterDlg::AskSelectField(const std::string& label)
{
    if (!Dialog->OnSelectField) return;
    // The handler receives the dataset field name when the label maps to one, and otherwise the
    // label itself.
    std::string fieldName = DataSet ? vxFieldNameFromLabel(DataSet, label) : std::string();
    if (fieldName.empty()) fieldName = label;
    std::string pictureMask;
    TStringList comboList;
    Dialog->DoSelectField(fieldName, pictureMask, &comboList);
    FilterValueEdit->GetPicture()->SetPictureMask(pictureMask);
    FilterValueCombo->GetPicture()->SetPictureMask(pictureMask);
    // The combo's items are cleared on every call, so a field whose handler fills no list leaves
    // the combo empty, and ChooseValueControl then picks the plain edit.
    FilterValueCombo->Items()->Clear();
    if (comboList.Count() == 0) return;
    FilterValueCombo->Items()->Assign(&comboList);
    FilterValueCombo->SetShowButton(true);
    FilterValueCombo->SetShowMatchText(true);
}

void TvxFilterDlg::EnableMatchControls(const std::string& label)
{
    // On a TTable, or for a field that is not range-type, the match type stays free.
    const bool isTable = dynamic_cast<TTable*>(DataSet) != nullptr;
    if (isTable || !IsRangeField(label)) {
        // A memo column of a query or SQL dataset being modified forces a case-sensitive match and
        // hides the value/range tabs.
        const bool sqlMemo = Dialog->FilterMethod() == fdByQueryModify &&
                             (vxIsQueryDataSet(DataSet) || vxGetSqlLines(DataSet)) && GetFieldType(label) == ftMemo;
        if (sqlMemo) {
            CaseSensitive->SetChecked(true);
            CaseSensitive->SetEnabled(false);
            MatchTypeGroup->SetEnabled(true);
            ValueRangeTabSet->SetVisible(false);
        } else {
            MatchTypeGroup->SetEnabled(true);
            CaseSensitive->SetEnabled(true);
        }
        return;
    }
    // For range-type fields of other datasets, only an exact match is offered.
    MatchTypeGroup->SetItemIndex(0);
    MatchTypeGroup->SetEnabled(false);
    CaseSensitive->SetEnabled(false);
}

void TvxFilterDlg::LoadCriterion(const std::string& label, bool reload)
{
    // Runs first so that MinControl and MaxControl point at the right controls before their texts
    // are set.
    ChooseRangeControls(GetFieldType(label));
    TvxFilterMatchType matchType = fdMatchNone;
    if (TvxFieldInfo* criterion = FindCriterion(label)) {
        matchType = criterion->MatchType;
        CaseSensitive->SetChecked(criterion->CaseSensitive);
        Nonmatching->SetChecked(criterion->NonMatching);
        if (matchType == fdMatchRange) {
            SetRangeText(MinControl, criterion->MinValue);
            SetRangeText(MaxControl, criterion->MaxValue);
            if (reload) ClearControl(ValueControl);
        } else {
            // The text goes into the value control now in use; if ChooseValueControl swaps
            // controls below, it copies the text across.
            ValueControl->SetText(criterion->Value);
            if (reload) {
                ClearControl(MinControl);
                ClearControl(MaxControl);
            }
        }
    } else {
        // Without a criterion, case sensitivity follows the dialog's option and every input is
        // emptied.
        CaseSensitive->SetChecked(HasOption(fdCaseSensitive));
        Nonmatching->SetChecked(false);
        ClearControl(ValueControl);
        ClearControl(MinControl);
        ClearControl(MaxControl);
    }
    // The handler runs before ChooseValueControl because the combo's item count decides which
    // value control is shown.
    if (reload) AskSelectField(label);
    ChooseValueControl();
    const bool known = matchType == fdMatchExact || matchType == fdMatchStart || matchType == fdMatchAny;
    // A stored value criterion keeps its match type; a range or a new criterion shows the dialog's
    // default, and a range default maps to the start item.
    MatchTypeGroup->SetItemIndex(ItemOfMatchType(known ? matchType : Dialog->DefaultMatchType()));
    FieldCriteria->SetCaption(label);
    // Shown again on each load because EnableMatchControls may hide the tabs for a memo column.
    ValueRangeTabSet->SetVisible(HasOption(fdShowValueRangeTab));
    EnableMatchControls(label);
}

void TvxFilterDlg::ChoosePage()
{
    if (FieldsListBox->Items()->Count() == 0) return;
    if (!HasOption(fdShowValueRangeTab))
        ShowPage(Dialog->DefaultFilterBy() == fdFilterByRange ? RangePage : ValuePage);
    // Makes sure a field is selected, so SelectedLabel is not empty.
    if (FieldsListBox->ItemIndex() < 0) FieldsListBox->SetItemIndex(0);
    const std::string label = SelectedLabel();
    Integer page = ValuePage;
    // A stored criterion decides the page first. Without one, a range default gives the range
    // page, and under the smart filter an integer field gets the range page while a Boolean field
    // stays on the value page.
    if (TvxFieldInfo* criterion = FindCriterion(label))
        page = criterion->MatchType == fdMatchRange ? RangePage : ValuePage;
    else if (Dialog->DefaultFilterBy() == fdFilterByRange)
        page = RangePage;
    else if (Dialog->DefaultFilterBy() == fdSmartFilter && IsRangeField(label) && GetFieldType(label) != ftBoolean)
        page = RangePage;
    ShowPage(page);
}

void TvxFilterDlg::ChooseValueControl()
{
    // The combo is used only when it has items and the match is not "anywhere" (item 2). On a swap
    // the typed text moves across, and picture masks apply only when the match is not "anywhere".
    const bool anywhere = MatchTypeGroup->ItemIndex() == 2;
    TvxDBCustomEdit* wanted = !anywhere && FilterValueCombo->Items()->Count() > 0
                                  ? static_cast<TvxDBCustomEdit*>(FilterValueCombo)
                                  : static_cast<TvxDBCustomEdit*>(FilterValueEdit);
    if (ValueControl && ValueControl != wanted) wanted->SetText(ValueControl->Text());
    ValueControl = wanted;
    FilterValueCombo->SetVisible(wanted == FilterValueCombo);
    FilterValueEdit->SetVisible(wanted == FilterValueEdit);
    FilterValueEdit->SetUsePictureMask(!anywhere);
    FilterValueCombo->SetUsePictureMask(!anywhere);
    FieldValueLbl->SetFocusControl(ValueControl);
}

void TvxFilterDlg::FocusValue()
{
    if (!ValueControl) ValueControl = FilterValueEdit;
    // On the range page the lower bound takes the focus.
    TCustomEdit* control = OnRangePage() ? MinControl : ValueControl;
    if (!control->CanFocus()) return;
    control->SetFocus();
    control->SelectAll();
}

void TvxFilterDlg::UpdateButtons()
{
    // Reads the raw text of each control, so an edit counts as soon as it has any text.
    const bool hasValue = !ValueControl->Text().empty();
    const bool hasMin = !MinControl->Text().empty();
    const bool hasMax = !MaxControl->Text().empty();
    FilterValueClearButton->SetEnabled(hasValue);
    MinValueClearButton->SetEnabled(hasMin);
    MaxValueClearButton->SetEnabled(hasMax);
    ClearSearchButton->SetEnabled(!criteria_.empty() || hasValue || hasMin || hasMax);
}

void TvxFilterDlg::ApplyIntlTexts()
{
    const TvxIntl* intl = vxIntl();
    const TvxFilterDialogIntl* texts = intl->FilterDialog();
    // The tab sets take the form's font style, which follows the international texts.
    Font()->SetStyle(intl->DialogFontStyle());
    FieldTabSet->Font()->SetStyle(Font()->Style());
    ValueRangeTabSet->Font()->SetStyle(Font()->Style());
    // An empty caption keeps the caption the control already has; the hint is always replaced,
    // even by an empty one.
    auto set = [](TControl* control, const std::string& caption, const std::string& hint) {
        if (!caption.empty()) control->SetCaption(caption);
        control->SetHint(hint);
    };
    // Replaces the existing items in order and adds none, so each list needs as many items as
    // texts are given.
    auto setItems = [](TStrings* items, std::initializer_list<std::string> texts) {
        Integer i = 0;
        for (const std::string& text : texts) items->SetStrings(i++, text);
    };
    set(ViewButton, texts->BtnViewSummary, texts->BtnViewSummaryHint);
    set(ClearSearchButton, texts->BtnNewSearch, texts->BtnNewSearchHint);
    set(FieldOrder, texts->FieldOrderLabel, texts->FieldOrderHint);
    setItems(FieldOrder->Items(), {texts->AlphabeticLabel, texts->LogicalLabel});
    FieldTabSet->SetHint(texts->AllSearchedTabHint);
    setItems(FieldTabSet->Tabs(), {texts->AllFieldsLabel, texts->SearchedFieldsLabel});
    StartingRangeLbl->SetCaption(texts->StartingRangeLabel);
    EndingRangeLbl->SetCaption(texts->EndingRangeLabel);
    MinValueEdit->SetHint(texts->StartingRangeHint);
    MinDateEdit->SetHint(texts->StartingRangeHint);
    MaxValueEdit->SetHint(texts->EndingRangeHint);
    MaxDateEdit->SetHint(texts->EndingRangeHint);
    set(MinValueClearButton, texts->BtnClearMin, texts->BtnClearMinHint);
    set(MaxValueClearButton, texts->BtnClearMax, texts->BtnClearMaxHint);
    set(FilterValueClearButton, texts->BtnClearFilterValue, texts->BtnClearFilterValueHint);
    ValueRangeTabSet->SetHint(texts->ValueRangeTabHint);
    setItems(ValueRangeTabSet->Tabs(), {texts->ByValueLabel, texts->ByRangeLabel});
    FieldValueLbl->SetCaption(texts->FieldValueLabel);
    FilterValueEdit->SetHint(texts->FieldValueHint);
    FilterValueCombo->SetHint(texts->FieldValueHint);
    set(MatchTypeGroup, texts->SearchTypeLabel, texts->SearchTypeHint);
    setItems(MatchTypeGroup->Items(), {texts->MatchExactLabel, texts->MatchStartLabel, texts->MatchAnyLabel});
    set(CaseSensitive, texts->CaseSensitiveLabel, texts->CaseSensitiveHint);
    set(Nonmatching, texts->NonMatchingLabel, texts->NonMatchingHint);
    FieldsLbl->SetCaption(texts->FieldsLabel);
}

// ---- showing ----

void TvxFilterDlg::ApplyOptionsToLayout()
{
    if (!HasOption(fdShowOKCancel)) {
        // Without OK/Cancel, the buttons are moved below the form's visible area and the form
        // narrows by one button width plus 8 unscaled pixels.
        OKButton->SetTop(1000);
        CancelButton->SetTop(1000);
        SetWidth(Width() - OKButton->Width() - 8);
    }
    if (!HasOption(fdShowFieldOrder)) FieldOrder->SetVisible(false);
    if (!HasOption(fdShowViewSummary)) {
        ViewButton->SetVisible(false);
        // The new-search button takes the hidden view button's place.
        ClearSearchButton->SetLeft(ViewButton->Left());
    }
    if (!HasOption(fdShowValueRangeTab)) ValueRangeTabSet->SetVisible(false);
    if (!HasOption(fdShowCaseSensitive)) CaseSensitive->SetVisible(false);
    // Panel1 is 41 scaled pixels high with both check boxes and 26 with one, and it is hidden when
    // neither is shown; Nonmatching moves up when it is alone.
    if (!HasOption(fdShowNonMatching)) {
        Nonmatching->SetVisible(false);
        if (HasOption(fdShowCaseSensitive))
            Panel1->SetHeight(Scaled(26));
        else
            Panel1->SetVisible(false);
    } else if (HasOption(fdShowCaseSensitive)) {
        Panel1->SetHeight(Scaled(41));
    } else {
        Panel1->SetHeight(Scaled(26));
        Nonmatching->SetTop(Scaled(5));
    }
    // Sorting by field name picks the first item, so the list is sorted.
    FieldOrder->SetItemIndex(Dialog->SortBy() == fdSortByFieldName ? 0 : 1);
}

void TvxFilterDlg::SelectFirstField()
{
    // With criteria, the form opens on the searched tab with the first list entry that has a
    // criterion selected.
    if (!criteria_.empty()) {
        FieldTabSet->SetTabIndex(SearchedTab);
        for (Integer i = 0; i < FieldsListBox->Items()->Count(); ++i)
            if (FindCriterion(FieldsListBox->Items()->Strings(i))) {
                FieldsListBox->SetItemIndex(i);
                break;
            }
        return;
    }
    // The default field's dataset label is used when there is one; a label not in the list gives
    // -1, which max turns into the first entry.
    std::string label = Dialog->DefaultField();
    if (DataSet)
        if (TField* field = DataSet->FindField(Dialog->DefaultField())) label = Blanked(field->DisplayLabel());
    const Integer index = FieldsListBox->Items()->IndexOf(label);
    if (FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(std::max(index, 0));
}

void TvxFilterDlg::ApplyDlgHeight()
{
    const Integer dlgHeight = Dialog->DlgHeight();
    const bool withOrder = HasOption(fdShowFieldOrder);
    // With DlgHeight 300 at 96 dpi and the field order shown, the list is 193 pixels high; without
    // the order it is 230.
    FieldsListBox->SetHeight(Scaled(dlgHeight - (withOrder ? 107 : 70)));
    const Integer listBottom = FieldsListBox->Top() + FieldsListBox->Height();
    // The tab set overlaps the list's bottom edge by one pixel.
    FieldTabSet->SetTop(listBottom - 1);
    Integer clearTop;
    if (withOrder) {
        FieldOrder->SetTop(FieldTabSet->Top() + FieldTabSet->Height() + Scaled(5));
        clearTop = FieldOrder->Top() + Scaled(8);
    } else {
        clearTop = listBottom - ClearSearchButton->Height();
    }
    // The new-search button never sits above 209 scaled pixels, and the view button is lined up
    // with it.
    ClearSearchButton->SetTop(std::max(clearTop, Scaled(209)));
    SetHeight(Scaled(dlgHeight));
    ViewButton->SetTop(ClearSearchButton->Top());
}

void TvxFilterDlg::FormShow(TObject*)
{
    // Layout and the first field come before ApplyFieldChange loads that field, and the page is
    // chosen after the controls are filled. Activated is still false, so nothing is stored.
    ApplyOptionsToLayout();
    SelectFirstField();
    ApplyFieldChange(true);
    ChoosePage();
    FocusValue();
    ApplyDlgHeight();
    if (Screen) Screen->SetCursor(crDefault);
    ApplyIntlTexts();
    Dialog->DoInitDialog();
    // Changed is reset here: true only when there is a dataset and it is closed, whatever the
    // loading before this line set.
    Changed = DataSet && !DataSet->Active();
}

// From now on ApplyFieldChange stores edits.
void TvxFilterDlg::FormActivate(TObject*) { Activated = true; }

void TvxFilterDlg::FormCloseQuery(TObject*, bool& canClose)
{
    // On OK the field being edited is checked and stored; invalid input keeps the form open.
    if (ModalResult() == mrOk && !ApplyFieldChange(true)) canClose = false;
}

// ---- keys ----

// Up, Down, PageUp and PageDown move the list's selection from another control.
bool TvxFilterDlg::MovesSelection(Word key, TShiftState shift)
{
    const bool upDown = key == VK_UP || key == VK_DOWN;
    if (!upDown && key != VK_PRIOR && key != VK_NEXT) return false;
    // Alt with Up or Down is left to the focused control.
    if (upDown && shift.Contains(ssAlt)) return false;
    auto* picker = dynamic_cast<TvxDBDateTimePicker*>(ActiveControl());
    // A picker that shows a date keeps Up and Down for itself.
    if (upDown && picker && !picker->Text().empty()) return false;
    const Integer count = FieldsListBox->Items()->Count();
    if (count == 0) return false;
    // A page is as many whole items as the list shows, at least 1. With ClientHeight 160 and
    // ItemHeight 16 that is 10, so PageDown from item 3 of 25 goes to 13, and from item 20 it
    // stops at 24.
    const Integer page = std::max(1, FieldsListBox->ClientHeight() / std::max(1, FieldsListBox->ItemHeight()));
    const Integer step = upDown ? 1 : page;
    const Integer current = FieldsListBox->ItemIndex();
    const bool back = key == VK_UP || key == VK_PRIOR;
    const Integer wanted = std::clamp(back ? current - step : current + step, 0, count - 1);
    // At either end nothing moves and the key goes on to the control.
    if (wanted == current) return false;
    FieldsListBox->SetItemIndex(wanted);
    // The key is consumed even when the change is refused; the list then goes back to the field
    // being edited.
    if (ApplyFieldChange(true)) {
        ChoosePage();
        FocusValue();
    }
    return true;
}

void TvxFilterDlg::DeleteSearchedCriterion()
{
    // A non-range criterion with an empty value is removed by StoreCriterion.
    StoreCriterion(SelectedLabel(), fdMatchNone, false, false, "", "", "");
    FillFieldList(false);
    // With CurrentIndex at -1, ApplyFieldChange does not check or store the deleted field; it only
    // loads the new first entry.
    CurrentIndex = -1;
    if (FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(0);
    ApplyFieldChange(true);
    ChoosePage();
    FieldsListBox->SetFocus();
}

void TvxFilterDlg::FormKeyDown(TObject*, Word& key, TShiftState shift)
{
    // The list handles its own keys; only other controls pass keys to MovesSelection, and key 0
    // consumes a key that was used.
    if (ActiveControl() != FieldsListBox) {
        if (MovesSelection(key, shift)) key = 0;
    } else if (FieldTabSet->TabIndex() == SearchedTab && key == VK_DELETE && FieldsListBox->ItemIndex() >= 0) {
        DeleteSearchedCriterion();
        key = 0;
    }
}

// ---- other handlers ----

void TvxFilterDlg::FieldsListBoxClick(TObject*)
{
    // On a refusal the focus stays on the invalid input that RefuseValue selected.
    if (!ApplyFieldChange(true)) return;
    ChoosePage();
    FieldsListBox->SetFocus();
}

void TvxFilterDlg::FieldOrderClick(TObject*)
{
    const std::string label = SelectedLabel();
    FillFieldList(FieldTabSet->TabIndex() == AllTab);
    // The selection is kept by label, and CurrentIndex follows its new position, because
    // CurrentIndex is an index into the refilled list.
    SelectLabel(label);
    if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
    CurrentIndex = FieldsListBox->ItemIndex();
}

void TvxFilterDlg::FieldTabSetChange(TObject*, Integer newTab, bool& allowChange)
{
    // The field being left is stored without reloading before the list changes.
    if (!ApplyFieldChange(false)) {
        allowChange = false;
        return;
    }
    // The searched tab is refused, with a message, when there are no criteria to show.
    if (newTab == SearchedTab && criteria_.empty()) {
        MessageDlg(vxIntl()->UserMessages()->FilterDlgNoCriteria, mtInformation, {mbOK}, 0);
        allowChange = false;
        return;
    }
    const std::string label = SelectedLabel();
    FillFieldList(newTab == AllTab);
    SelectLabel(label);
    // The old index no longer matches the refilled list, so ApplyFieldChange below only loads the
    // selected field.
    CurrentIndex = -1;
    ChoosePage();
    ApplyFieldChange(true);
    if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
}

void TvxFilterDlg::ValueRangeTabSetChange(TObject*, Integer newTab, bool& allowChange)
{
    // The page switches before the check, so the criterion is stored as the new tab's kind: a
    // range from the bounds on the range tab, or the value and match type on the value tab.
    SelectNotebook->SetPageIndex(newTab);
    if (!ApplyFieldChange(false)) {
        allowChange = false;
        return;
    }
    FocusValue();
}

void TvxFilterDlg::MatchTypeGroupClick(TObject*) { ChooseValueControl(); }

void TvxFilterDlg::FilterValueComboChange(TObject*)
{
    // UpdateButtons reads ValueControl's text, so nothing runs before a value control exists.
    if (!ValueControl) return;
    UpdateButtons();
    // Once any input changes, OK stays enabled.
    OKButton->SetEnabled(true);
}

void TvxFilterDlg::MinValueEditChange(TObject* sender) { FilterValueComboChange(sender); }

void TvxFilterDlg::MaxValueEditChange(TObject* sender) { FilterValueComboChange(sender); }

void TvxFilterDlg::FilterValueClearButtonClick(TObject*)
{
    ClearControl(ValueControl);
    FilterValueClearButton->SetEnabled(false);
}

void TvxFilterDlg::MinValueClearButtonClick(TObject*)
{
    ClearControl(MinControl);
    MinValueClearButton->SetEnabled(false);
}

void TvxFilterDlg::MaxValueClearButtonClick(TObject*)
{
    ClearControl(MaxControl);
    MaxValueClearButton->SetEnabled(false);
}

void TvxFilterDlg::ClearSearchButtonClick(TObject*)
{
    // Every criterion is dropped, the inputs are emptied, the match type goes back to a start
    // match and the list returns to all fields.
    criteria_.clear();
    Changed = true;
    ClearControl(ValueControl);
    ClearControl(MinControl);
    ClearControl(MaxControl);
    ClearSearchButton->SetEnabled(false);
    MatchTypeGroup->SetItemIndex(1);
    FieldTabSet->SetTabIndex(AllTab);
}

void TvxFilterDlg::ViewButtonClick(TObject*)
{
    // The field being edited is stored first so the summary includes it.
    ApplyFieldChange(false);
    if (criteria_.empty()) {
        MessageDlg(vxIntl()->UserMessages()->FilterDlgNoCriteria, mtInformation, {mbOK}, 0);
        return;
    }
    vxShowFilterSummary(Dialog, criteria_);
    // Afterwards the focus returns to the input of the page shown.
    TCustomEdit* control = OnRangePage() ? MinControl : ValueControl;
    if (control->CanFocus()) control->SetFocus();
}

void TvxFilterDlg::Publish(TPublisher<TvxFilterDlg>& p)
{
// Registers each control and handler under its own name, made by stringizing the member name.
#define FLT_FIELD(name) p.Field(#name, &TvxFilterDlg::name)
#define FLT_METHOD(name) p.Method(#name, &TvxFilterDlg::name)
    FLT_FIELD(FieldsLbl);
    FLT_FIELD(FieldsListBox);
    FLT_FIELD(FieldTabSet);
    FLT_FIELD(FieldOrder);
    FLT_FIELD(FieldCriteria);
    FLT_FIELD(SelectNotebook);
    FLT_FIELD(FieldValueLbl);
    FLT_FIELD(FilterValueCombo);
    FLT_FIELD(FilterValueEdit);
    FLT_FIELD(FilterValueClearButton);
    FLT_FIELD(MatchTypeGroup);
    FLT_FIELD(Panel1);
    FLT_FIELD(CaseSensitive);
    FLT_FIELD(Nonmatching);
    FLT_FIELD(StartingRangeLbl);
    FLT_FIELD(EndingRangeLbl);
    FLT_FIELD(MinValueEdit);
    FLT_FIELD(MaxValueEdit);
    FLT_FIELD(MinDateEdit);
    FLT_FIELD(MaxDateEdit);
    FLT_FIELD(MinValueClearButton);
    FLT_FIELD(MaxValueClearButton);
    FLT_FIELD(ValueRangeTabSet);
    FLT_FIELD(ViewButton);
    FLT_FIELD(ClearSearchButton);
    FLT_METHOD(FormShow);
    FLT_METHOD(FormActivate);
    FLT_METHOD(FormCloseQuery);
    FLT_METHOD(FormKeyDown);
    FLT_METHOD(FieldsListBoxClick);
    FLT_METHOD(FieldOrderClick);
    FLT_METHOD(FieldTabSetChange);
    FLT_METHOD(ValueRangeTabSetChange);
    FLT_METHOD(MatchTypeGroupClick);
    FLT_METHOD(FilterValueComboChange);
    FLT_METHOD(MinValueEditChange);
    FLT_METHOD(MaxValueEditChange);
    FLT_METHOD(FilterValueClearButtonClick);
    FLT_METHOD(MinValueClearButtonClick);
    FLT_METHOD(MaxValueClearButtonClick);
    FLT_METHOD(ClearSearchButtonClick);
    FLT_METHOD(ViewButtonClick);
#undef FLT_FIELD
#undef FLT_METHOD
}
