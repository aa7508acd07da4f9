// The rich-text control's tab dialog: the paragraph's tab stops read into its list, set and cleared by its
// buttons, and applied to the control on OK.
#include "vxcontrols/richtext/vxrichtb.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "rtl/FloatConv.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxdata/Vxintl.h"

namespace {

// Runs the class registration once, during static initialisation; the bool exists only so that the
// call has a place to run.
const bool registered = (RegisterClasses<TvxRichTabDialog>(), true);

// A tab stop's position without its alignment and leader bits.
constexpr Integer TabPositionMask = 0x00FFFFFF;

}  // namespace

// Each text found in listedStops gets back the stop that was read, with its upper bits. Any other
// text goes through toTwips. Texts past MAX_TAB_STOPS are dropped.
std::vector<Integer> vxTabStopsFromTexts(const std::vector<std::string>& texts,
                                         const std::map<std::string, Integer>& listedStops,
                                         const std::function<Integer(const std::string&)>& toTwips)
{
    std::vector<Integer> stops;
    for (const std::string& text : texts) {
        if (Integer(stops.size()) == MAX_TAB_STOPS) break;
        const auto listed = listedStops.find(text);
        stops.push_back(listed != listedStops.end() ? listed->second : toTwips(text));
    }
    // Sorting compares positions only. Example: a read stop 0x010005A0 (position 1440 with a high
    // bit set) comes before an added 2880, although its whole value is larger. The stable sort
    // keeps list order for equal positions.
    std::stable_sort(stops.begin(), stops.end(),
                     [](Integer a, Integer b) { return (a & TabPositionMask) < (b & TabPositionMask); });
    return stops;
}

void TvxRichTabDialog::Publish(TPublisher<TvxRichTabDialog>& p)
{
    using D = TvxRichTabDialog;
    p.Field("GroupBox1", &D::GroupBox1);
    p.Field("Edit1", &D::Edit1);
    p.Field("ListBox1", &D::ListBox1);
    p.Field("Button1", &D::Button1);
    p.Field("Button2", &D::Button2);
    p.Field("OKButton", &D::OKButton);
    p.Field("Button3", &D::Button3);
    p.Field("Button4", &D::Button4);
    p.Method("Edit1Enter", &D::Edit1Enter);
    p.Method("Edit1Exit", &D::Edit1Exit);
    p.Method("Edit1KeyPress", &D::Edit1KeyPress);
    p.Method("SetButtonClick", &D::SetButtonClick);
    p.Method("Button2Click", &D::Button2Click);
    p.Method("Button4Click", &D::Button4Click);
    p.Method("OKButtonClick", &D::OKButtonClick);
}

// RichEdit must be set first, because SetTexts reads its editor options and ReadTabs its
// paragraph.
void TvxRichTabDialog::Prepare(TvxCustomRichEdit* richEdit)
{
    RichEdit = richEdit;
    SetTexts();
    ReadTabs();
}

void TvxRichTabDialog::SetTexts()
{
    const TvxRichEditTabDlg* texts = vxIntl()->RichEdit()->TabDialog();
    SetCaption(texts->TabDlgCaption);
    GroupBox1->SetCaption(texts->TabGroupBoxCaption);
    Button1->SetCaption(texts->SetTabButtonCaption);
    Button2->SetCaption(texts->ClearTabButtonCaption);
    Button4->SetCaption(texts->ClearAllButtonCaption);
    OKButton->SetCaption(vxIntl()->BtnOKCaption());
    Button3->SetCaption(vxIntl()->BtnCancelCaption());
    // Hints are only set when the control shows hints; otherwise the dialog's controls keep their
    // defaults.
    if (!RichEdit->EditorOptions().Contains(reoShowHints)) return;
    const std::pair<TControl*, std::string> hints[] = {{Edit1, texts->TabPositionEditHint},
                                                       {ListBox1, texts->ListBoxHint},
                                                       {Button1, texts->SetButtonHint},
                                                       {Button2, texts->ClearButtonHint},
                                                       {Button4, texts->ClearAllButtonHint}};
    for (const auto& [control, hint] : hints) {
        control->SetHint(hint);
        control->SetShowHint(true);
    }
}

// Each stop is listed by its position, formatted in the control's units. The formatted text is the
// key that lets ApplyToRichEdit recover the stop's full value. When two stops format to the same
// text, only the first is kept and listed.
void TvxRichTabDialog::ReadTabs()
{
    const PARAFORMAT2 format = RichEdit->ParagraphFormat();
    for (Integer i = 0; i < std::min<Integer>(format.cTabCount, MAX_TAB_STOPS); ++i) {
        const Integer stop = format.rgxTabs[i];
        const std::string text = RichEdit->FormatUnitsPlain(RichEdit->TwipsToUnits(stop & TabPositionMask));
        if (listedStops_.emplace(text, stop).second) ListBox1->Items()->Add(text);
    }
}

// Stops are applied in sorted position order, whatever the order of the list box.
void TvxRichTabDialog::ApplyToRichEdit()
{
    std::vector<std::string> texts;
    for (Integer i = 0; i < ListBox1->Items()->Count(); ++i) texts.push_back(ListBox1->Items()->Strings(i));
    const std::vector<Integer> stops = vxTabStopsFromTexts(
        texts, listedStops_, [this](const std::string& text) { return RichEdit->UnitsToTwips(text); });
    RichEdit->ApplyParagraphFormat(1 << 5, "", false, 0, 0, 0, Integer(stops.size()), stops.data(), 0, 0, 0, 0);
}

// Enter belongs to the edit while it has the focus.
void TvxRichTabDialog::Edit1Enter(TObject*) { OKButton->SetDefault(false); }

void TvxRichTabDialog::Edit1Exit(TObject*) { OKButton->SetDefault(true); }

// Enter is swallowed here. With an empty edit it closes the dialog as OK; otherwise it adds the
// typed stop as Set would.
void TvxRichTabDialog::Edit1KeyPress(TObject*, char& key)
{
    if (key != '\r') return;
    key = 0;
    if (Edit1->Text().empty())
        SetModalResult(mrOk);
    else
        SetButtonClick(Button1);
}

// A stop between 0 and 22 inches is listed once; the list holds no more stops than a paragraph takes.
void TvxRichTabDialog::SetButtonClick(TObject*)
{
    const std::string text = Edit1->Text();
    if (text.empty()) return;
    // Text that is not a measure within the limits is ignored silently and stays in the edit.
    if (!vxIsMeasure(text, RichEdit->MeasurementUnits(), 0, vxMeasureLimitTwips)) return;
    // The number is formatted the same way ReadTabs formats stops, so "1" and "1.00" match the
    // same list entry.
    const std::string listed = RichEdit->FormatUnitsPlain(StrToFloat(vxMeasureNumber(text)));
    if (ListBox1->Items()->IndexOf(listed) < 0) {
        // When the list is full, the control beeps and the typed text stays in the edit.
        if (ListBox1->Items()->Count() >= MAX_TAB_STOPS) {
            MessageBeep(0);
            return;
        }
        ListBox1->Items()->Add(listed);
    }
    Edit1->SetText("");
}

// Deleting from the end keeps the indexes of the items not yet visited valid.
void TvxRichTabDialog::Button2Click(TObject*)
{
    for (Integer i = ListBox1->Items()->Count() - 1; i >= 0; --i)
        if (ListBox1->Selected(i)) ListBox1->Items()->Delete(i);
}

void TvxRichTabDialog::Button4Click(TObject*) { ListBox1->Items()->Clear(); }

void TvxRichTabDialog::OKButtonClick(TObject*)
{
    // With an empty edit the button's own modal result closes the dialog.
    if (Edit1->Text().empty()) return;
    if (vxIsMeasure(Edit1->Text(), RichEdit->MeasurementUnits(), -vxMeasureLimitTwips, vxMeasureLimitTwips)) {
        SetButtonClick(Button1);
    } else {
        // mrNone keeps the modal dialog open so the text can be corrected.
        Edit1->SetFocus();
        SetModalResult(mrNone);
    }
}
