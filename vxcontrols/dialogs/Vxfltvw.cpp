// The filter form's summary: the modal view that lists the criteria in a grid, one row per criterion.
#include "vxcontrols/dialogs/Vxfltvw.h"

#include "rtl/StringRoutines.h"
#include "vxdata/Vxintl.h"

namespace {

// Strips every "&" from a caption, so an accelerator marker such as "&Exact" shows as "Exact" in a
// grid cell.
std::string WithoutAccelerator(const std::string& caption) { return StringReplace(caption, "&", "", {rfReplaceAll}); }

// Scales a size laid out at 96 pixels per inch; at 144 ppi, 464 becomes 696.
Integer ScaledBy(Integer value, Integer pixelsPerInch) { return MulDiv(value, pixelsPerInch, 96); }

// Text for the second column; any match type other than start, any or exact gets the range
// caption.
std::string MatchTypeText(TvxFilterMatchType matchType, const TvxFilterDialogIntl* texts)
{
    switch (matchType) {
    case fdMatchStart: return WithoutAccelerator(texts->MatchStartLabel);
    case fdMatchAny: return WithoutAccelerator(texts->MatchAnyLabel);
    case fdMatchExact: return WithoutAccelerator(texts->MatchExactLabel);
    default: return WithoutAccelerator(texts->ByRangeLabel);
    }
}

// Text for the third column, built from the bounds or the value.
std::string ValueText(TvxFilterDialog* dialog, const TvxFieldInfo& criterion, const TvxFilterDialogIntl* texts)
{
    if (criterion.MatchType == fdMatchRange) {
        // With bounds "B" and "D" the text is ">=B, <=D"; a single bound shows alone, and no
        // bounds give an empty text.
        std::string text;
        if (!criterion.MinValue.empty()) text = ">=" + criterion.MinValue;
        if (!criterion.MinValue.empty() && !criterion.MaxValue.empty()) text += ", ";
        if (!criterion.MaxValue.empty()) text += "<=" + criterion.MaxValue;
        return text;
    }
    if (!criterion.NonMatching) return criterion.Value;
    // Serves only as ParseOperators' out-argument; its value is not read here.
    bool isOr = false;
    // A non-matching value that ParseOperators finds operators in is wrapped in parentheses after
    // the negation text.
    if (!dialog->ParseOperators(criterion.Value, isOr).empty())
        return texts->ViewSummaryNotText + " (" + criterion.Value + ")";
    return texts->ViewSummaryNotText + " " + criterion.Value;
}

}  // namespace

void TvxFilterDialogView::AfterConstruction()
{
    TForm::AfterConstruction();
    // Widths are scaled from the form's own ppi; the columns 120 + 140 + 197 = 457 fit inside the
    // grid's 464.
    const Integer ppi = PixelsPerInch();
    SetWidth(ScaledBy(489, ppi));
    StringGrid1->SetWidth(ScaledBy(464, ppi));
    StringGrid1->SetColWidths(0, ScaledBy(120, ppi));
    StringGrid1->SetColWidths(1, ScaledBy(140, ppi));
    StringGrid1->SetColWidths(2, ScaledBy(197, ppi));
    // The draw handler is set here rather than published; it paints data rows black on white.
    StringGrid1->OnDrawCell = [this](TObject* sender, Integer col, Integer row, TRect rect, TGridDrawState state) {
        StringGrid1DrawCell(sender, col, row, rect, state);
    };
    // Centres OK horizontally and places it 9 scaled pixels below the grid, as the default button.
    OKButton = vxCreateDialogButton(this, vxbkOK);
    OKButton->SetTabOrder(0);
    OKButton->SetLeft((ClientWidth() - OKButton->Width()) / 2);
    OKButton->SetTop(StringGrid1->Top() + StringGrid1->Height() + ScaledBy(9, Screen->PixelsPerInch()));
    OKButton->SetDefault(true);
    OKButton->SetVisible(true);
}

void TvxFilterDialogView::FormCreate(TObject*)
{
    const TvxFilterDialogIntl* texts = vxIntl()->FilterDialog();
    // Header captions for row 0, which the draw handler leaves to the grid.
    StringGrid1->SetCells(0, 0, texts->SummaryFieldLabel);
    StringGrid1->SetCells(1, 0, texts->SummarySearchLabel);
    StringGrid1->SetCells(2, 0, texts->SummaryValueLabel);
}

void TvxFilterDialogView::FormShow(TObject*) { Font()->SetStyle(vxIntl()->DialogFontStyle()); }

void TvxFilterDialogView::StringGrid1DrawCell(TObject*, Integer col, Integer row, TRect rect, TGridDrawState)
{
    if (row == 0) return;
    TCanvas* canvas = StringGrid1->Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->Font()->SetColor(clBlack);
    canvas->TextRect(rect, rect.left + 2, rect.top + 2, StringGrid1->Cells(col, row));
}

void TvxFilterDialogView::StringGrid1Enter(TObject*)
{
    // Makes the in-place editor read-only, when one exists, so cells can be entered but not
    // edited.
    if (TInplaceEdit* editor = StringGrid1->InplaceEditor()) editor->SetReadOnly(true);
}

void TvxFilterDialogView::Publish(TPublisher<TvxFilterDialogView>& p)
{
    p.Field("StringGrid1", &TvxFilterDialogView::StringGrid1);
    p.Method("FormCreate", &TvxFilterDialogView::FormCreate);
    p.Method("FormShow", &TvxFilterDialogView::FormShow);
    p.Method("StringGrid1Enter", &TvxFilterDialogView::StringGrid1Enter);
}

std::vector<std::string> vxFilterSummaryRow(TvxFilterDialog* dialog, const TvxFieldInfo& criterion)
{
    const TvxFilterDialogIntl* texts = vxIntl()->FilterDialog();
    return {criterion.DisplayLabel, MatchTypeText(criterion.MatchType, texts), ValueText(dialog, criterion, texts)};
}

void vxShowFilterSummary(TvxFilterDialog* dialog, const TvxFieldInfoList& criteria)
{
    // The unique_ptr frees the view once ShowModal returns.
    std::unique_ptr<TvxFilterDialogView> view(CreateObject<TvxFilterDialogView>(Application));
    TStringGrid* grid = view->StringGrid1;
    // One header row plus one row per criterion; an empty list leaves only the header.
    grid->SetRowCount(Integer(criteria.size()) + 1);
    for (size_t i = 0; i < criteria.size(); ++i) {
        const std::vector<std::string> row = vxFilterSummaryRow(dialog, *criteria[i]);
        // Each summary row holds exactly three texts, one per column.
        for (Integer col = 0; col < 3; ++col) grid->SetCells(col, Integer(i) + 1, row[col]);
    }
    // Rows beyond the grid's height scroll; rows that fit leave the layout as it is.
    if (grid->VisibleRowCount() + grid->FixedRows() < grid->RowCount()) grid->SetScrollBars(ssVertical);
    view->ShowModal();
}
