// The rich-text control's paragraph dialog: its texts, the paragraph's indents, alignment and spacing read into
// it, the typed measures checked, and the result applied to the control.
#include "vxcontrols/richtext/vxrchdlg.h"

#include <algorithm>
#include <cmath>

#include "classes/ClassRegistry.h"
#include "rtl/FloatConv.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxdata/Vxintl.h"

namespace {

// Runs the class registration during static initialisation; the bool exists only so the call has a
// place to run.
const bool registered = (RegisterClasses<TvxRichParagraphDialog>(), true);

// The line-spacing rules in the box's order.
enum TLineSpacingRule { lsSingle, lsOneAndHalf, lsDouble, lsAtLeast, lsExactly, lsMultiple };

// The first height offered for "At least" and "Exactly": a sixth of an inch, cut to hundredths.
double DefaultLineHeight(TvxMeasurementUnits units)
{
    // For inches, 1/6 is 0.1666…, so 100 times it truncates to 16 and the result is 0.16.
    // Centimetres are scaled by vxCentimetresPerInch first and cut the same way, always downward.
    const double value = units == muCentimeters ? 1.0 / 6 * vxCentimetresPerInch : 1.0 / 6;
    return std::trunc(100 * value) / 100;
}

}  // namespace

// Each string repeats its member's name so the publisher can bind the form's components and
// handlers by name. Renaming a member means renaming its string too.
void TvxRichParagraphDialog::Publish(TPublisher<TvxRichParagraphDialog>& p)
{
    using D = TvxRichParagraphDialog;
    p.Field("OKBtn", &D::OKBtn);
    p.Field("CancelBtn", &D::CancelBtn);
    p.Field("Panel1", &D::Panel1);
    p.Field("Label4", &D::Label4);
    p.Field("AlignmentCombo", &D::AlignmentCombo);
    p.Field("GroupBox1", &D::GroupBox1);
    p.Field("Bevel1", &D::Bevel1);
    p.Field("Label1", &D::Label1);
    p.Field("LeftEdit", &D::LeftEdit);
    p.Field("Label2", &D::Label2);
    p.Field("RightEdit", &D::RightEdit);
    p.Field("Label3", &D::Label3);
    p.Field("FirstLineEdit", &D::FirstLineEdit);
    p.Field("SpacingGroup", &D::SpacingGroup);
    p.Field("Bevel2", &D::Bevel2);
    p.Field("BeforeParagraphLabel", &D::BeforeParagraphLabel);
    p.Field("BeforeParagraphEdit", &D::BeforeParagraphEdit);
    p.Field("AfterParagraphLabel", &D::AfterParagraphLabel);
    p.Field("AfterParagraphEdit", &D::AfterParagraphEdit);
    p.Field("WithinParagraphLabel", &D::WithinParagraphLabel);
    p.Field("LineSpacingComboBox", &D::LineSpacingComboBox);
    p.Field("WithinParagraphAt", &D::WithinParagraphAt);
    p.Field("WithinParagraphEdit", &D::WithinParagraphEdit);
    p.Method("OKClick", &D::OKClick);
    p.Method("LineSpacingComboBoxClick", &D::LineSpacingComboBoxClick);
    p.Method("LineSpacingComboBoxChange", &D::LineSpacingComboBoxChange);
    p.Method("WithinParagraphEditKeyPress", &D::WithinParagraphEditKeyPress);
}

// The order matters. SetTexts fills the alignment list, and ReadParagraph then searches that list
// by text, so reading first would find no entry. RichEdit must be set before both, since each one
// uses it.
void TvxRichParagraphDialog::Prepare(TvxCustomRichEdit* richEdit)
{
    RichEdit = richEdit;
    SetTexts();
    ReadParagraph();
}

void TvxRichParagraphDialog::SetTexts()
{
    const TvxRichEditParagraphDlg* texts = vxIntl()->RichEdit()->ParagraphDialog();
    SetCaption(texts->ParagraphDlgCaption);
    OKBtn->SetCaption(vxIntl()->BtnOKCaption());
    CancelBtn->SetCaption(vxIntl()->BtnCancelCaption());
    GroupBox1->SetCaption(texts->IndentationGroupBoxCaption);
    Label1->SetCaption(texts->LeftEditCaption);
    Label2->SetCaption(texts->RightEditCaption);
    Label3->SetCaption(texts->FirstLineEditCaption);
    Label4->SetCaption(texts->AlignmentCaption);
    SpacingGroup->SetCaption(texts->SpacingGroupCaption);
    BeforeParagraphLabel->SetCaption(texts->BeforeParagraphCaption);
    AfterParagraphLabel->SetCaption(texts->AfterParagraphCaption);
    WithinParagraphLabel->SetCaption(texts->WithinParagraphCaption);
    WithinParagraphAt->SetCaption(texts->WithinParagraphAtCaption);
    // Hints are given only when the control's editor options include reoShowHints. Otherwise the
    // four controls keep whatever hint settings they already had.
    if (RichEdit->EditorOptions().Contains(reoShowHints)) {
        const std::pair<TControl*, std::string> hints[] = {{LeftEdit, texts->LeftEditHint},
                                                           {RightEdit, texts->RightEditHint},
                                                           {FirstLineEdit, texts->FirstLineEditHint},
                                                           {AlignmentCombo, texts->AlignmentHint}};
        for (const auto& [control, hint] : hints) {
            control->SetHint(hint);
            control->SetShowHint(true);
        }
    }
    // The list is emptied before the three entries are added, so a second Prepare does not
    // duplicate them. The entries stay in the order Left, Center, Right.
    TStrings* items = AlignmentCombo->Items();
    items->Clear();
    items->Add(texts->AlignLeft);
    items->Add(texts->AlignCenter);
    items->Add(texts->AlignRight);
}

void TvxRichParagraphDialog::ReadParagraph()
{
    const PARAFORMAT2 format = RichEdit->ParagraphFormat();
    // The record holds the first line's indent (dxStartIndent) and the other lines' offset from it
    // (dxOffset). The dialog shows the other lines' left indent, and the first line relative to
    // them. Example: start 720 and offset -360 twips show a left of 360 and a first line of 360.
    LeftEdit->SetText(RichEdit->FormatUnits(0, RichEdit->TwipsToUnits(format.dxStartIndent + format.dxOffset)));
    FirstLineEdit->SetText(RichEdit->FormatUnits(0, RichEdit->TwipsToUnits(-format.dxOffset)));
    RightEdit->SetText(RichEdit->FormatUnits(0, RichEdit->TwipsToUnits(format.dxRightIndent)));
    // The short record carries no spacing: the boxes then offer none.
    const bool extended = RichEdit->RichEditVersion() >= 2;
    // Only an extended record carries a rule. The clamp keeps any stored value inside the box's
    // six entries, so SetItemIndex always gets a valid position.
    const Integer rule = extended ? std::clamp<Integer>(format.bLineSpacingRule, lsSingle, lsMultiple) : lsSingle;
    BeforeParagraphEdit->SetText(RichEdit->FormatUnits(100, RichEdit->TwipsToUnits(extended ? format.dySpaceBefore : 0)));
    AfterParagraphEdit->SetText(RichEdit->FormatUnits(100, RichEdit->TwipsToUnits(extended ? format.dySpaceAfter : 0)));
    LineSpacingComboBox->SetItemIndex(rule);
    // For "Multiple" the spacing is held in twentieths of a line, so 30 shows as 1.5. "At least"
    // and "Exactly" hold a height in twips, shown in the unit. The three fixed rules take no
    // value, so the box is cleared.
    if (rule == lsMultiple)
        WithinParagraphEdit->SetText(FloatToStr(format.dyLineSpacing / 20.0));
    else if (rule == lsAtLeast || rule == lsExactly)
        WithinParagraphEdit->SetText(RichEdit->FormatUnits(100, RichEdit->TwipsToUnits(format.dyLineSpacing)));
    else
        WithinParagraphEdit->SetText("");
    const TvxRichEditParagraphDlg* texts = vxIntl()->RichEdit()->ParagraphDialog();
    // Any alignment other than right or centre, justified included, shows as Left.
    const std::string alignment = format.wAlignment == PFA_RIGHT    ? texts->AlignRight
                                  : format.wAlignment == PFA_CENTER ? texts->AlignCenter
                                                                    : texts->AlignLeft;
    // If the caption is not in the list, IndexOf gives -1 and the combo shows no entry.
    AlignmentCombo->SetItemIndex(AlignmentCombo->Items()->IndexOf(alignment));
}

TEdit* TvxRichParagraphDialog::FirstInvalidBox()
{
    const TvxMeasurementUnits units = RichEdit->MeasurementUnits();
    for (TEdit* box : {LeftEdit, FirstLineEdit, RightEdit, BeforeParagraphEdit, AfterParagraphEdit, WithinParagraphEdit}) {
        // An empty spacing box is allowed, because single, one-and-a-half and double take no
        // value. Every other box must hold a measure between minus and plus vxMeasureLimitTwips.
        if (box == WithinParagraphEdit && box->Text().empty()) continue;
        if (!vxIsMeasure(box->Text(), units, -vxMeasureLimitTwips, vxMeasureLimitTwips)) return box;
    }
    return nullptr;
}

void TvxRichParagraphDialog::OKClick(TObject*)
{
    // An invalid box gets the focus, and clearing the modal result keeps the dialog from closing
    // on this click.
    if (TEdit* box = FirstInvalidBox()) {
        box->SetFocus();
        SetModalResult(mrNone);
    }
}

Integer TvxRichParagraphDialog::LineSpacing()
{
    const std::string text = WithinParagraphEdit->Text();
    // Example: "1.5" parses to 1.5 and gives 30, while "1.57" gives 31 because the fraction of a
    // twentieth is cut off. Text that does not parse falls back to 20, one line.
    if (LineSpacingComboBox->ItemIndex() == lsMultiple) {
        double lines = 0;
        return TryStrToFloat(vxMeasureNumber(text), lines) ? Integer(std::trunc(lines * 20)) : 20;
    }
    // For the other rules, empty text gives 0; any other text is converted from the control's unit
    // to twips.
    return text.empty() ? 0 : RichEdit->UnitsToTwips(text);
}

void TvxRichParagraphDialog::ApplyToRichEdit()
{
    const Integer first = RichEdit->UnitsToTwips(FirstLineEdit->Text());
    const Integer left = RichEdit->UnitsToTwips(LeftEdit->Text());
    // This is the inverse of ReadParagraph. The offset is minus the first-line value, capped at
    // the left value, and first + left goes as the first line's start. With left 360 and first
    // 360, the offset is -360 and the start 720, the values read earlier.
    const Integer offset = std::min(-first, left);
    // With no rule chosen the index is -1, and single spacing is sent instead.
    const Integer rule = std::max<Integer>(LineSpacingComboBox->ItemIndex(), lsSingle);
    // An alignment box that names none of its entries (a search typed into the list found none) keeps the
    // paragraph's alignment rather than centring it: the mask's first bit, the alignment, is left out.
    const bool aligned = AlignmentCombo->Items()->IndexOf(AlignmentCombo->Text()) >= 0;
    const Word fields = aligned ? 477 : 477 & ~1;
    RichEdit->ApplyParagraphFormat(fields, AlignmentCombo->Text(), false, offset,
                                   RichEdit->UnitsToTwips(RightEdit->Text()), first + left, 0, nullptr,
                                   RichEdit->UnitsToTwips(BeforeParagraphEdit->Text()),
                                   RichEdit->UnitsToTwips(AfterParagraphEdit->Text()), LineSpacing(), Byte(rule));
}

// Clicking a rule empties the value box.
void TvxRichParagraphDialog::LineSpacingComboBoxClick(TObject*) { WithinParagraphEdit->SetText(""); }

void TvxRichParagraphDialog::LineSpacingComboBoxChange(TObject*)
{
    // "At least" and "Exactly" get the default height written in the unit, "Multiple" gets one
    // line, and the fixed rules get an empty box.
    switch (LineSpacingComboBox->ItemIndex()) {
    case lsAtLeast:
    case lsExactly: {
        // Before Prepare has set RichEdit, the default is given in inches.
        const TvxMeasurementUnits units = RichEdit ? RichEdit->MeasurementUnits() : muInches;
        WithinParagraphEdit->SetText(vxFormatUnitsPlain(DefaultLineHeight(units), units));
        break;
    }
    case lsMultiple:
        WithinParagraphEdit->SetText("1");
        break;
    default:
        WithinParagraphEdit->SetText("");
        break;
    }
}

void TvxRichParagraphDialog::WithinParagraphEditKeyPress(TObject*, char&)
{
    // Typing while a fixed rule (single, one-and-a-half or double) is chosen switches the box to
    // "Multiple", the rule that takes a number of lines. The key itself still goes into the edit.
    if (LineSpacingComboBox->ItemIndex() <= lsDouble) LineSpacingComboBox->SetItemIndex(lsMultiple);
}
