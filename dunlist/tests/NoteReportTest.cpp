// The note report on fixture files: its page model (account blocks and note lines in key order, the case count of
// client-level accounts, unknown clients, an empty file, runs repeated), its figures against the note editor's,
// and the Print command's set-up dialog, preview and printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "dunlist/OVWDatModU.h"
#include "dunlist/prnoteu.h"
#include "dunlist/tests/NoteViewerFixture.h"
#include "report/ReportPreview.h"
#include "rtl/StringRoutines.h"
#include "vcl/FilePrinterOutput.h"
#include "vcl/Printers.h"

namespace {

using Texts = std::vector<std::string>;

class NoteReport : public NoteViewerTest {
protected:
    TBandReport* Report() const { return PrNotef->QuickRep1; }

    const std::vector<TReportPage>& Run()
    {
        Report()->Prepare();
        return Report()->Pages();
    }

    // Per page: "client/case" for each account block, "  note" for each note line, in print order.
    static Texts Outline(const TReportPage& page)
    {
        Texts outline;
        for (const TReportText& text : page.Texts) {
            if (text.Item == "ClText") outline.push_back(Trim(text.Text) + "/");
            if (text.Item == "CaseText") outline.back() += Trim(text.Text);
            if (text.Item == "NoteText") outline.push_back("  " + text.Text);
        }
        return outline;
    }

    // The texts an item placed on the page, in print order.
    static Texts ItemTexts(const TReportPage& page, const std::string& item)
    {
        Texts texts;
        for (const TReportText& text : page.Texts)
            if (text.Item == item) texts.push_back(text.Text);
        return texts;
    }
};

}  // namespace

// ACME at client level (one note), ACME/1 (two notes), BOLT/7 (one note): each block once, before its notes.
TEST_F(NoteReport, PrintsEachAccountBlockOnceBeforeItsNotesInKeyOrder)
{
    const auto& pages = Run();
    ASSERT_EQ(pages.size(), 1u);
    const TReportPage& page = pages[0];
    EXPECT_EQ(page.Lines().front(), "Note Report 1");
    EXPECT_EQ(Outline(page), (Texts{"ACME/", "  acme client note", "ACME/1", "  case one first", "  case one second",
                                    "BOLT/7", "  bolt seven"}));
    EXPECT_EQ(ItemTexts(page, "QRClientNameLabel"), (Texts{"Acme, Ann", "Acme, Ann", "Bolt, Bob"}));
    EXPECT_EQ(ItemTexts(page, "QRCCALabel"), (Texts{"AB", "AB", "BC"}));
    EXPECT_EQ(ItemTexts(page, "QRPhoneLabel"), (Texts{"555-0101", "555-0101", "555-0202"}));
    EXPECT_EQ(ItemTexts(page, "QRNumberofCasesLabel"), (Texts{"2 cases", "", ""}))
        << "the case count only on the client-level account";
    EXPECT_EQ(ItemTexts(page, "QRARTotalAmtLabel"), (Texts{"0.00", "0.00", "0.00"}));
    EXPECT_TRUE(ShownTexts().empty());

    const std::vector<TReportPage> first = pages;
    EXPECT_EQ(Run(), first) << "a second run builds the same pages";
}

class NoteReportOnManyNotes : public NoteReport {
protected:
    std::vector<TNoteRow> Notes() const override
    {
        std::vector<TNoteRow> notes;
        for (Integer i = 0; i < 30; ++i)
            notes.push_back({"ACME", "1", NoteNumbers.substr(i, 1), "line " + std::to_string(i)});
        notes.push_back({"BOLT", "7", "0", "bolt seven"});
        return notes;
    }
};

// A note line that does not fit starts the next page with its header; the block is not repeated there.
TEST_F(NoteReportOnManyNotes, NotesGoOnOnTheNextPageBelowItsHeader)
{
    const auto& pages = Run();
    ASSERT_EQ(pages.size(), 2u);
    const Texts first = Outline(pages[0]), second = Outline(pages[1]);
    EXPECT_EQ(first.front(), "ACME/1");
    EXPECT_EQ(pages[1].Lines().front(), "Note Report 2");
    EXPECT_EQ(first.size() - 1 + second.size(), 32u);
    EXPECT_EQ(second[second.size() - 2], "BOLT/7");
    EXPECT_EQ(second.front(), "  line " + std::to_string(first.size() - 1));
}

class NoteReportOnEmptyFile : public NoteReport {
protected:
    std::vector<TNoteRow> Notes() const override { return {}; }
};

TEST_F(NoteReportOnEmptyFile, PrintsOnePageWithItsHeader)
{
    const auto& pages = Run();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Lines(), Texts{"Note Report 1"});
}

class NoteReportOnUnknownClient : public NoteReport {
protected:
    std::vector<TNoteRow> Notes() const override
    {
        return {{"ACMEX", "", "0", "nobody's note"}, {"BOLT", "7", "0", "bolt seven"}};
    }
};

// ACMEX is not on file: its name, CCA and phone stay empty (not those of the client before it).
TEST_F(NoteReportOnUnknownClient, LeavesNameCcaAndPhoneEmpty)
{
    const TReportPage page = Run().at(0);
    EXPECT_EQ(Outline(page), (Texts{"ACMEX/", "  nobody's note", "BOLT/7", "  bolt seven"}));
    EXPECT_EQ(ItemTexts(page, "QRClientNameLabel"), (Texts{"", "Bolt, Bob"}));
    EXPECT_EQ(ItemTexts(page, "QRCCALabel"), (Texts{"", "BC"}));
    EXPECT_EQ(ItemTexts(page, "QRPhoneLabel"), (Texts{"", "555-0202"}));
    EXPECT_EQ(ItemTexts(page, "QRNumberofCasesLabel"), (Texts{"0 case", ""}));
}

class NoteReportOnMarkedAccount : public NoteReport {
protected:
    std::vector<TNoteRow> Notes() const override
    {
        return {{"ACME", "1", "0", "case one first"}, {"BOLT", "7", " ", ""}, {"CRANE", "", "0", "crane note"}};
    }
};

// The tracking program's marker of an account without notes (note number blank, no text) is no note: the account's
// block prints, and no empty note line below it.
TEST_F(NoteReportOnMarkedAccount, PrintsTheMarkedAccountsBlockWithoutANoteLine)
{
    const TReportPage page = Run().at(0);
    EXPECT_EQ(Outline(page), (Texts{"ACME/1", "  case one first", "BOLT/7", "CRANE/", "  crane note"}));
    EXPECT_EQ(ItemTexts(page, "QRClientNameLabel"), (Texts{"Acme, Ann", "Bolt, Bob", "Crane, Cid"}));
}

// --- Figures and the account form

class NoteReportWithFigures : public NoteReport {
protected:
    void MakeFiles(THostDataDir& dir) override
    {
        AddFees(dir, "fee.qf", {{"ACME", Suffix("1"), "F", "", "460601", 0, 0, 0, 150, "00000001"},
                                {"ACME", Suffix("1"), "F", "", "460610", 0, 0, 0, 80},
                                {"ACME", Suffix("2"), "C", "D", "460610", 0, 0, 0, 25}});
        AddBills(dir, "bill.qf", {{"ACME", Suffix("1"), "B", "460601", "", "00000001", {150, 40}},
                                  {"ACME", Suffix("1"), "P", "460615", "", "00000001", {-100, -40}},
                                  {"BOLT", Suffix("7"), "B", "450101", "", "00000002", {70}}});
    }

    // The account form's figure labels by the report's names.
    Texts ScreenFigures() const
    {
        Texts texts;
        for (TLabel* label : ScreenLabels()) texts.push_back(Trim(label->Caption()));
        return texts;
    }
    static Texts PrintedFigures(const TReportPage& page, size_t block)
    {
        Texts texts;
        for (const char* item : PrintLabels) texts.push_back(Trim(ItemTexts(page, item).at(block)));
        return texts;
    }
    std::vector<TLabel*> ScreenLabels() const
    {
        TClientCaseLookF1* a = account_;
        return {a->CTDfdat, a->Wfeedat, a->CTDcdat, a->WCdat, a->FBildat, a->Cbildat, a->Fpaydat, a->Cpaydat,
                a->LPaydat, a->Lpayamt, a->ARDat1, a->ARDat2, a->ARDat3, a->ARDat4, a->ARDat5, a->TotARDat};
    }
    static constexpr const char* PrintLabels[] = {
        "QRFeeAmtLabel", "QRWIPFeeAmtLabel", "QRCostAmtLabel", "QRWIPCostAmtLabel", "QRFeeBillingAmtLabel",
        "QRCostBillingsAmtLabel", "QRFeePaymentsAmtLabel", "QRCostPaymentsAmtLabel", "QRLastPayDateLabel",
        "QRLastPaymentAmtLabel", "QRL30AmtLabel", "QR3160AmtLabel", "QR6190AmtLabel", "QR91120AmtLabel",
        "QRG120AmtLabel", "QRARTotalAmtLabel"};

    void ViewAccount(const std::string& client, const std::string& suffix)
    {
        account_->ClientCode->SetText(client);
        account_->CaseSuffix->SetText(suffix);
        account_->ViewButtonClick(account_);
        PumpMessages();
    }

    // What the account form shows, to compare before and after a run.
    Texts FormState() const
    {
        Texts state = ScreenFigures();
        for (TvxDBLookupCombo* combo :
             {account_->ClientCode, account_->ClientName, account_->CaseSuffix, account_->AlternateID})
            state.push_back(combo->Text());
        for (TLabel* label : {account_->Ccadat, account_->PhoneDat, account_->canumdat})
            state.push_back(label->Caption());
        for (const std::string& line : Lines()) state.push_back(line);
        return state;
    }
};

// Blocks: ACME (client level), ACME/1, BOLT/7; each printed as the note editor shows that account, and a run
// changes nothing on the form.
TEST_F(NoteReportWithFigures, PrintsTheFiguresTheNoteEditorShowsAndLeavesTheFormAsItWas)
{
    const struct {
        std::string Client, Case;
        size_t Block;
    } accounts[] = {{"ACME", "", 0}, {"ACME", "1", 1}, {"BOLT", "7", 2}};
    for (const auto& account : accounts) {
        ViewAccount(account.Client, account.Case);
        const Texts shown = ScreenFigures();
        const Texts before = FormState();
        const TReportPage page = Run().at(0);
        EXPECT_EQ(PrintedFigures(page, account.Block), shown) << account.Client << "/" << account.Case;
        EXPECT_EQ(FormState(), before) << account.Client << "/" << account.Case;
    }
    ViewAccount("ACME", "1");
    EXPECT_NE(ScreenFigures()[0], "0.00") << "the fixture gives figures";
    EXPECT_TRUE(ShownTexts().empty());
}

// --- The Print command

TEST_F(NoteReport, PrintShowsTheSetupDialogThenThePreviewWhichPrintsTheBuiltPages)
{
    TPrinterCapture capture;
    Printer()->SetCapture(&capture);
    dialogs_->AnswerNextCommonDialog(true);
    Texts seen;
    dialogs_->AnswerNextModalForm([&](TCustomForm* form) {
        auto* preview = dynamic_cast<TReportPreview*>(form);
        ASSERT_NE(preview, nullptr);
        PumpMessages();
        seen.push_back(preview->PageLabel->Caption());
        EXPECT_EQ(preview->Zoom(), 80);
        EXPECT_TRUE(SaveWindowToPng(preview->Handle(), "dunlist_note_report_preview.png"));
        MouseClick(preview->PrintButton, {30, 12});
        TypeKey(VK_ESCAPE);
    });
    frame_->Print1->Click();
    PumpMessages();
    EXPECT_EQ(seen, Texts{"Page 1 of 1"});
    Printer()->SetCapture(nullptr);

    ASSERT_TRUE(capture.Ended);
    EXPECT_EQ(capture.Title, "Note Report");
    ASSERT_EQ(capture.Pages.size(), 1u);
    const TReportPage& page = Report()->Pages()[0];
    const Texts printedLines = capture.Pages[0].Lines();
    EXPECT_EQ(printedLines, page.Lines());
    // Every left-aligned text at its place at the printer's resolution.
    HDC dc = Printer()->Handle();
    const Integer dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const Integer offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    size_t printed = 0;
    for (const TReportText& placed : page.Texts) {
        if (placed.Text.empty()) continue;
        ASSERT_LT(printed, capture.Pages[0].Texts.size());
        const TPrintedText& text = capture.Pages[0].Texts[printed++];
        EXPECT_EQ(text.Text, placed.Text);
        EXPECT_EQ(text.Y, MulDiv(placed.Top, dpi, ReportUnitsPerInch) - offsetY);
        if (placed.Alignment == taLeftJustify) {
            EXPECT_EQ(text.X, MulDiv(placed.Left, dpi, ReportUnitsPerInch) - offsetX);
        } else if (placed.Alignment == taRightJustify && placed.Item.empty()) {
            // A right-aligned caption starts at its left position too, within two units of the fonts' rounding.
            EXPECT_NEAR(text.X, MulDiv(placed.Left, dpi, ReportUnitsPerInch) - offsetX, 2 * dpi / ReportUnitsPerInch)
                << placed.Text;
        }
    }
}

TEST_F(NoteReport, PreviewFollowsACancelledSetup)
{
    dialogs_->AnswerNextCommonDialog(false);
    bool previewed = false;
    dialogs_->AnswerNextModalForm([&](TCustomForm* form) {
        previewed = dynamic_cast<TReportPreview*>(form) != nullptr;
        TypeKey(VK_ESCAPE);
    });
    frame_->Print1->Click();
    PumpMessages();
    EXPECT_TRUE(previewed);
}

// The default printer of the test prefix writes PostScript into the prefix: one page for the default notes, each text
// at its font's 10 points.
TEST_F(NoteReport, PrintsOnTheFilePrinter)
{
    const char* prefix = std::getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr);
    const std::string output = std::string("Z:") + prefix + "/printer-output.ps";
    std::remove(output.c_str());
    Report()->Print();
    std::ifstream file(output, std::ios::binary);
    ASSERT_TRUE(file) << output;
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("%%Page: 1"), std::string::npos);
    EXPECT_EQ(content.find("%%Page: 2"), std::string::npos);
    const std::vector<double> sizes = FilePrinterFontSizes();
    ASSERT_FALSE(sizes.empty());
    for (const double size : sizes) EXPECT_NEAR(size, 10, 0.1);
}
