// The printer set-up and the modal preview of a built report: the dialog's choices, stepping through the pages with
// the mouse and keys, zoom, and printing the built pages (to the printer capture and to the file printer).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "db/MemDataSet.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "vcl/TestHelpers.h"

namespace {

// Twenty numbered lines, each a detail band; eight fit a page below the header, so three pages.
class ReportPreviewTest : public ::testing::Test {
protected:
    // Builds twenty records and a report with a 32-unit page header, which holds a bold centred
    // title six inches wide (576 / 96), and a 110-unit detail band with one data-aware text per
    // record; no part has an owner, so TearDown frees them.
    void SetUp() override
    {
        lines = new TMemDataSet(nullptr);
        lines->FieldDefs()->Add("Line", ftString, 20);
        lines->Open();
        for (int i = 1; i <= 20; ++i) lines->AppendRecord({Variant("Line " + std::to_string(i))});

        report = new TBandReport(nullptr);
        report->DataSet = lines;
        // The preview opens at this zoom, and its button and keys step it by ten: 80 goes to 90,
        // then down to 70.
        report->Zoom = 80;
        report->ReportTitle = "Preview test";
        header = new TReportBand(nullptr);
        header->BandType = rbPageHeader;
        header->Height = 32;
        header->SetReport(report);
        title = new TReportLabel(nullptr);
        title->Caption = "Line Report";
        title->Left = 0;
        title->Top = 13;
        title->Width = 576;
        title->Alignment = taCenter;
        title->Font()->SetStyle({fsBold});
        title->SetBand(header);
        detail = new TReportBand(nullptr);
        detail->Height = 110;
        detail->SetReport(report);
        text = new TReportDBText(nullptr);
        text->DataSet = lines;
        text->DataField = "Line";
        text->Left = 13;
        text->Top = 13;
        text->Width = 200;
        text->SetBand(detail);
    }

    void TearDown() override
    {
        // The captures are locals of the tests, so the shared printer must stop pointing at one
        // when a test ends; the file-printer test prints with no capture.
        Printer()->SetCapture(nullptr);
        // Items go before their bands, bands before the report, and the dataset last.
        for (TComponent* part : std::initializer_list<TComponent*>{text, title, detail, header, report, lines})
            part->Free();
    }

    TMemDataSet* lines = nullptr;
    TBandReport* report = nullptr;
    TReportBand* header = nullptr;
    TReportBand* detail = nullptr;
    TReportLabel* title = nullptr;
    TReportDBText* text = nullptr;
};

TEST_F(ReportPreviewTest, PreviewStepsThroughTheBuiltPagesAndPrintsThem)
{
    TScriptedDialogs dialogs;
    TPrinterCapture capture;
    Printer()->SetCapture(&capture);
    std::vector<std::string> seen;
    // The answer runs while the preview is modal and ends with Escape, which closes it and lets
    // Preview return.
    dialogs.AnswerNextModalForm([&](TCustomForm* form) {
        auto* preview = dynamic_cast<TReportPreview*>(form);
        ASSERT_NE(preview, nullptr);
        PumpMessages();
        seen.push_back(preview->PageLabel->Caption());
        EXPECT_EQ(preview->Zoom(), 80);
        EXPECT_FALSE(preview->PriorButton->Enabled());
        EXPECT_TRUE(SaveWindowToPng(preview->Handle(), "report-preview.png"));
        // Next goes to page 2, Page Down to 3, Page Down again stays on 3, and Ctrl+Home goes back
        // to 1, giving the five captions checked after Preview.
        MouseClick(preview->NextButton, {25, 12});
        seen.push_back(preview->PageLabel->Caption());
        TypeKey(VK_NEXT);
        seen.push_back(preview->PageLabel->Caption());
        EXPECT_FALSE(preview->NextButton->Enabled());
        TypeKey(VK_NEXT);  // stays on the last page
        seen.push_back(preview->PageLabel->Caption());
        TypeKey(VK_HOME, {ssCtrl});
        seen.push_back(preview->PageLabel->Caption());
        MouseClick(preview->ZoomInButton, {30, 12});
        EXPECT_EQ(preview->Zoom(), 90);
        TypeKey(VK_SUBTRACT);
        TypeKey(VK_SUBTRACT);
        EXPECT_EQ(preview->Zoom(), 70);
        // Printing from the preview sends all three built pages to the capture.
        MouseClick(preview->PrintButton, {30, 12});
        TypeKey(VK_ESCAPE);
    });
    report->Preview();
    EXPECT_EQ(seen, (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Page 3 of 3",
                                               "Page 1 of 3"}));

    // The capture holds the built pages, each text at its place on the paper at the printer's resolution.
    ASSERT_TRUE(capture.Ended);
    EXPECT_EQ(capture.Title, "Preview test");
    ASSERT_EQ(capture.Pages.size(), 3u);
    EXPECT_EQ(capture.Pages[0].Lines().front(), "Line Report");
    EXPECT_EQ(capture.Pages[2].Lines().back(), "Line 20");
    HDC dc = Printer()->Handle();
    // The printer's origin is the corner of the printable area, the physical offset in from the
    // paper's corner, so a report position is scaled by dpi / 96 and then shifted; at 600 dpi a
    // text at Top 96 lands at 600 minus offsetY.
    const Integer dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const Integer offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    for (size_t i = 0; i < capture.Pages.size(); ++i) {
        // The report keeps its built pages after the preview closes, so the printed texts are
        // matched one for one with the placed ones.
        const TReportPage& page = report->Pages()[i];
        ASSERT_EQ(capture.Pages[i].Texts.size(), page.Texts.size());
        for (size_t j = 0; j < page.Texts.size(); ++j) {
            const TPrintedText& printed = capture.Pages[i].Texts[j];
            const TReportText& placed = page.Texts[j];
            EXPECT_EQ(printed.Text, placed.Text);
            EXPECT_EQ(printed.Y, MulDiv(placed.Top, dpi, ReportUnitsPerInch) - offsetY);
            EXPECT_EQ(printed.FontName, "Arial");
            // The items' 10 points at the printer's resolution, not their pixels at the screen's scaled up.
            EXPECT_EQ(printed.FontHeight, -MulDiv(10, dpi, 72));
            // Only left-justified texts are checked for X, because a centred or right-justified
            // text's X depends on its measured width.
            if (placed.Alignment == taLeftJustify) {
                EXPECT_EQ(printed.X, MulDiv(placed.Left, dpi, ReportUnitsPerInch) - offsetX);
            }
        }
    }
    // The centred title sits about the middle of its band.
    const TPrintedText& printedTitle = capture.Pages[0].Texts[0];
    EXPECT_TRUE(printedTitle.Bold);
    // The title's box starts at the left margin and is 576 wide, so its middle is 288 units in; a
    // centred text starts left of it by half its width, which may be up to an inch.
    const Integer bandMiddle = (report->Page.LeftMargin + 288) * dpi / ReportUnitsPerInch - offsetX;
    EXPECT_LT(printedTitle.X, bandMiddle);
    EXPECT_GT(printedTitle.X, bandMiddle - dpi);
}

// A run that its before-print event cancels builds no page: no preview opens.
TEST_F(ReportPreviewTest, NoPreviewWhenTheRunIsCancelled)
{
    TScriptedDialogs dialogs;
    bool previewed = false;
    dialogs.AnswerNextModalForm([&](TCustomForm*) {
        previewed = true;
        TypeKey(VK_ESCAPE);
    });
    // The run is cancelled before any band prints, so no page is built and Preview shows no form.
    report->OnBeforePrint = [](TBandReport*, bool& print) { print = false; };
    report->Preview();
    EXPECT_FALSE(previewed);
    EXPECT_TRUE(report->Pages().empty());
}

TEST_F(ReportPreviewTest, SetupDialogChoosesCopiesRangeAndOrientation)
{
    TScriptedDialogs dialogs;
    // The first argument is the dialog's outcome, here OK, returned after the answer has edited
    // the dialog.
    dialogs.AnswerNextCommonDialog(true, [](TCommonDialog* dialog) {
        auto* print = dynamic_cast<TPrintDialog*>(dialog);
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->MinPage, 1);
        EXPECT_EQ(print->FromPage, 1);
        EXPECT_EQ(print->PrintRange, prAllPages);
        print->Copies = 2;
        print->PrintRange = prPageNums;
        print->FromPage = 2;
        print->ToPage = 2;
        // The orientation is chosen on the printer while the dialog is open; PrinterSetup carries
        // it into the report's page.
        Printer()->SetOrientation(poLandscape);
    });
    ASSERT_TRUE(report->PrinterSetup());
    EXPECT_EQ(report->PrinterSettings.Copies, 2);
    EXPECT_EQ(report->Page.Orientation, poLandscape);

    TPrinterCapture capture;
    Printer()->SetCapture(&capture);
    report->Print();
    // Every test shares the printer, so its orientation is put back.
    Printer()->SetOrientation(poPortrait);
    // Landscape Letter is 11 inches wide: 11 times 96 is 1056.
    EXPECT_EQ(report->Pages()[0].Width, 1056);
    ASSERT_EQ(capture.Pages.size(), 1u);  // page 2 only
    EXPECT_EQ(capture.Pages[0].Lines().front(), "Line Report");
    // Page 1 holds the title and k record lines, so k + 1 texts, and page 2 starts with record k +
    // 1, which equals that count.
    EXPECT_EQ(capture.Pages[0].Lines()[1], "Line " + std::to_string(report->Pages()[0].Texts.size()));

    // A cancelled setup returns false and keeps the earlier settings: the range still starts at
    // page 2.
    dialogs.AnswerNextCommonDialog(false);
    report->Page.Orientation = poPortrait;
    EXPECT_FALSE(report->PrinterSetup());
    EXPECT_EQ(report->PrinterSettings.FirstPage, 2);
    EXPECT_EQ(report->Page.Orientation, poPortrait);

    // "All" chosen after a page range: every page again, whatever the page boxes still say.
    dialogs.AnswerNextCommonDialog(true, [](TCommonDialog* dialog) {
        auto* print = static_cast<TPrintDialog*>(dialog);
        EXPECT_EQ(print->PrintRange, prPageNums);
        print->PrintRange = prAllPages;
    });
    ASSERT_TRUE(report->PrinterSetup());
    // Choosing all pages resets the range to first page 1 and last page 0.
    EXPECT_EQ(report->PrinterSettings.FirstPage, 1);
    EXPECT_EQ(report->PrinterSettings.LastPage, 0);
}

TEST_F(ReportPreviewTest, PrintsOnTheFilePrinter)
{
    // The test runs under Wine, whose drive Z: maps the host's root, and the file printer writes
    // printer-output.ps into the prefix.
    const char* prefix = std::getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr);
    const std::string output = std::string("Z:") + prefix + "/printer-output.ps";
    // A file left by an earlier run is removed, so only this print can create it.
    std::remove(output.c_str());
    report->Print();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(output.c_str(), "rb"), &std::fclose);
    ASSERT_NE(file, nullptr) << output;
    std::string content;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) content.append(buffer, n);
    size_t pages = 0;
    // Each page of the PostScript output starts with a %%Page: comment; searching on from one past
    // each hit counts them, three for three pages.
    for (size_t at = content.find("%%Page: "); at != std::string::npos; at = content.find("%%Page: ", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3u);
}

}  // namespace
