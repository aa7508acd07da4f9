/*
 * Lays a banded report out into page records and prints them. SetReport and SetBand keep each band
 * in its report's list and each item in its band's list, and the destructors clear those back
 * pointers. Prepare rewinds the dataset and, for each record from the dataset or OnNeedData,
 * places the detail band and its child bands, starting a new page when a band would reach the
 * footer area. StartPage and EndPage add the page header and footer as Options allow. PrintPages
 * prints only pages already built, so Prepare must run first, as it does in Print and Preview.
 */
#include "report/Report.h"

#include <algorithm>

#include "db/DataSet.h"
#include "db/Field.h"
#include "report/ReportPreview.h"
#include "vcl/Dialogs.h"

namespace {

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item)
{
    // Removes every occurrence of item; the list is unchanged when item is absent.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TReportItem::TReportItem(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>())
{
    font_->SetName("Arial");
    font_->SetSize(10);
}

// Leaving the band here keeps its item list from holding a pointer to a destroyed item.
TReportItem::~TReportItem() { SetBand(nullptr); }

// The item leaves its old band before joining the new one, so setting the same band again moves it
// to the end of that band's print order.
void TReportItem::SetBand(TReportBand* band)
{
    if (band_) RemoveFrom(band_->items_, this);
    band_ = band;
    if (band_) band_->items_.push_back(this);
}

// Measured at a multiple of the report's resolution, where the font's pixel height rounds off less than at 96 dpi.
Integer TReportItem::TextWidth(const std::string& text) const
{
    // With R report units per inch, a 10-point font gets a height of -MulDiv(10, 8R, 72) pixels,
    // its size at 8R dpi; the width measured there is divided by 8 with MulDiv rounding. A
    // negative height selects character height in GDI.
    constexpr Integer measureScale = 8, pointsPerInch = 72;
    TBitmap measure;
    TFont* font = measure.Canvas()->Font();
    font->Assign(Font());
    font->SetHeight(-MulDiv(Font()->Size(), ReportUnitsPerInch * measureScale, pointsPerInch));
    return MulDiv(measure.Canvas()->TextWidth(text), 1, measureScale);
}

std::string TReportDBText::PrintText() const
{
    // Returns empty when there is no dataset, the dataset is closed, or no field is named.
    if (!DataSet || !DataSet->Active() || DataField.empty()) return "";
    return DataSet->FieldByName(DataField)->AsString();
}

TReportBand::TReportBand(TComponent* owner) : TComponent(owner) {}

TReportBand::~TReportBand()
{
    // Items and child bands are detached, not freed; the parent links are cleared while report_ is
    // still set, before SetReport(nullptr) drops it.
    for (TReportItem* item : items_) item->band_ = nullptr;
    if (report_)
        for (TReportBand* band : report_->bands_)
            if (band->parentBand_ == this) band->parentBand_ = nullptr;
    SetReport(nullptr);
}

void TReportBand::SetReport(TBandReport* report)
{
    if (report_) RemoveFrom(report_->bands_, this);
    report_ = report;
    if (report_) report_->bands_.push_back(this);
}

// Setting a parent turns the band into a child; clearing it leaves BandType as it was.
void TReportBand::SetParentBand(TReportBand* parent)
{
    parentBand_ = parent;
    if (parent) BandType = rbChild;
}

Integer TReportPageSetup::PaperWidth() const
{
    // Letter paper is 8.5 by 11 inches; multiplying before halving keeps the half unit for even R.
    // Landscape swaps the two sides.
    const Integer width = ReportUnitsPerInch * 17 / 2;
    return Orientation == poPortrait ? width : ReportUnitsPerInch * 11;
}

Integer TReportPageSetup::PaperHeight() const
{
    const Integer height = ReportUnitsPerInch * 11;
    return Orientation == poPortrait ? height : ReportUnitsPerInch * 17 / 2;
}

TBandReport::TBandReport(TComponent* owner) : TComponent(owner) {}

TBandReport::~TBandReport()
{
    // Bands outlive the report; they only lose their pointer to it.
    for (TReportBand* band : bands_) band->report_ = nullptr;
}

void TBandReport::Prepare()
{
    pages_.clear();
    bool printReport = true;
    // The handler can cancel, which leaves no pages at all.
    if (OnBeforePrint) OnBeforePrint(this, printReport);
    if (!printReport) return;
    if (DataSet && DataSet->Active()) DataSet->First();
    StartPage();
    Integer recordCount = 0;
    // BandOf returns the first detail band in list order, so only that one prints per record.
    TReportBand* detail = BandOf(rbDetail);
    while (NextRecord(recordCount)) PrintDetail(detail);
    // With no records and PrintIfEmpty off, even the started page is discarded and no footer is
    // placed.
    if (recordCount == 0 && !PrintIfEmpty) {
        pages_.clear();
        return;
    }
    EndPage(true);
}

bool TBandReport::NextRecord(Integer& recordCount)
{
    bool more = false;
    if (DataSet) {
        // First already sits on the first record, so Next runs only from the second call onward.
        if (recordCount > 0) DataSet->Next();
        more = DataSet->Active() && !DataSet->Eof();
    } else if (OnNeedData) {
        OnNeedData(this, more);
    }
    if (more) ++recordCount;
    return more;
}

void TBandReport::PrintDetail(TReportBand* detail)
{
    if (!detail) return;
    PrintBand(detail, true);
    // Each child is placed even when the detail band's handler suppressed it, because PrintBand
    // only skips that one band.
    for (TReportBand* band : bands_)
        if (band->BandType == rbChild && band->ParentBand() == detail) PrintBand(band, true);
}

void TBandReport::PrintBand(TReportBand* band, bool checkFit)
{
    bool printBand = true;
    if (band->OnBeforePrint) band->OnBeforePrint(band, printBand);
    if (!printBand) return;
    // A page breaks only if it already holds a body band, so a band taller than the page is still
    // placed on a fresh page and no endless run of new pages results.
    if (checkFit && bandTop_ + band->Height > ContentBottom() && pageHasBody_) {
        EndPage(false);
        StartPage();
    }
    PlaceBand(band);
}

void TBandReport::PlaceBand(TReportBand* band)
{
    TReportPage& page = pages_.back();
    for (TReportItem* item : band->Items()) {
        TReportText text;
        // Item positions are relative to the band; the left margin and current band top make them
        // page positions.
        text.Left = Page.LeftMargin + item->Left;
        text.Top = bandTop_ + item->Top;
        text.Width = item->Width;
        text.Height = item->Height;
        text.Alignment = item->Alignment;
        text.Text = item->PrintText();
        text.FontName = item->Font()->Name();
        text.FontSize = item->Font()->Size();
        text.Bold = item->Font()->Style().Contains(fsBold);
        text.Item = item->Name();
        page.Texts.push_back(text);
    }
    bandTop_ += band->Height;
    // The header does not count as body, so a page holding only the header still takes the first
    // band without a break.
    if (band->BandType != rbPageHeader) pageHasBody_ = true;
}

void TBandReport::StartPage()
{
    TReportPage page;
    page.Width = Page.PaperWidth();
    page.Height = Page.PaperHeight();
    pages_.push_back(page);
    bandTop_ = Page.TopMargin;
    pageHasBody_ = false;
    TReportBand* header = BandOf(rbPageHeader);
    // pages_ already holds the new page, so a size above 1 means page 2 or later, which always
    // gets the header; page 1 needs roFirstPageHeader.
    if (header && (pages_.size() > 1 || Options.Contains(roFirstPageHeader))) PrintBand(header, false);
}

void TBandReport::EndPage(bool last)
{
    TReportBand* footer = BandOf(rbPageFooter);
    // The last page gets a footer only with roLastPageFooter.
    if (!footer || (last && !Options.Contains(roLastPageFooter))) return;
    // The footer sits at the bottom of the content area, paper height minus bottom margin minus
    // its own height, wherever the last band ended.
    bandTop_ = Page.PaperHeight() - Page.BottomMargin - footer->Height;
    PrintBand(footer, false);
}

TReportBand* TBandReport::BandOf(TReportBandType type) const
{
    for (TReportBand* band : bands_)
        if (band->BandType == type) return band;
    return nullptr;
}

Integer TBandReport::ContentBottom() const
{
    TReportBand* footer = BandOf(rbPageFooter);
    // The footer's height is reserved even on a last page that will not print it.
    return Page.PaperHeight() - Page.BottomMargin - (footer ? footer->Height : 0);
}

bool TBandReport::PrinterSetup()
{
    TPrintDialog dialog(this);
    dialog.Copies = PrinterSettings.Copies;
    dialog.MinPage = 1;
    dialog.MaxPage = MaxPrintPage;
    dialog.FromPage = PrinterSettings.FirstPage;
    // LastPage 0 means to the end and is shown as MaxPrintPage; a range other than 1 to the end
    // selects page numbers.
    dialog.ToPage = PrinterSettings.LastPage > 0 ? PrinterSettings.LastPage : MaxPrintPage;
    dialog.PrintRange = PrinterSettings.FirstPage > 1 || PrinterSettings.LastPage > 0 ? prPageNums : prAllPages;
    if (!dialog.Execute()) return false;
    const bool allPages = dialog.PrintRange != prPageNums;
    PrinterSettings.Copies = std::max(dialog.Copies, 1);
    PrinterSettings.FirstPage = allPages ? 1 : std::max(dialog.FromPage, 1);
    // A chosen range of 3 to 9999 is stored as FirstPage 3 and LastPage 0; all pages reset the
    // settings to 1 and 0.
    PrinterSettings.LastPage = allPages || dialog.ToPage >= MaxPrintPage ? 0 : dialog.ToPage;
    Page.Orientation = Printer()->Orientation();
    return true;
}

void TBandReport::Preview()
{
    Prepare();
    if (pages_.empty()) return;
    std::unique_ptr<TReportPreview> preview(CreateObject<TReportPreview>(nullptr, this));
    preview->ShowModal();
}

void TBandReport::PrintPages()
{
    TPrinter* printer = Printer();
    printer->SetOrientation(Page.Orientation);
    printer->SetCopies(PrinterSettings.Copies);
    printer->SetTitle(ReportTitle);
    const Integer count = Integer(pages_.size());
    const Integer first = std::max(PrinterSettings.FirstPage, 1);
    // The range is clamped to the built pages: LastPage 5 with 3 pages prints 1 to 3, and
    // FirstPage 4 with 3 pages starts no print job.
    const Integer last = PrinterSettings.LastPage > 0 ? std::min(PrinterSettings.LastPage, count) : count;
    if (first > last) return;
    printer->BeginDoc();
    try {
        PrintRange(printer, first, last);
    } catch (...) {
        if (printer->Printing()) printer->Abort();  // a refused page leaves no job half done
        throw;
    }
    printer->EndDoc();
}

void TBandReport::PrintRange(TPrinter* printer, Integer first, Integer last)
{
    // The physical offsets are negated as the origin, because printer coordinates start at the
    // printable area while page positions count from the paper's edge.
    const Integer dpiX = GetDeviceCaps(printer->Handle(), LOGPIXELSX);
    const Integer dpiY = GetDeviceCaps(printer->Handle(), LOGPIXELSY);
    const Integer offsetX = GetDeviceCaps(printer->Handle(), PHYSICALOFFSETX);
    const Integer offsetY = GetDeviceCaps(printer->Handle(), PHYSICALOFFSETY);
    for (Integer number = first; number <= last; ++number) {
        if (number > first) printer->NewPage();
        // Page numbers start at 1, hence the index number - 1.
        DrawReportPage(printer->Canvas(), pages_[number - 1], dpiX, dpiY, -offsetX, -offsetY);
    }
}

void TBandReport::Print()
{
    Prepare();
    PrintPages();
}
