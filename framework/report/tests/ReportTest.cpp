// The pages a banded report builds: band order, child bands, cleared print flags, page breaks with the header
// first, the header and footer options, an empty report, a report fed by its need-data event, and a page the
// printer refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/MemDataSet.h"
#include "report/Report.h"

namespace {

// One record to append: its account code and its note.
struct TNote {
    std::string Account;
    std::string Note;
};

// A header with a centred title and the page number, an account band printed once per account, and a note line
// in its child band.
class ReportTest : public ::testing::Test {
protected:
    // A record takes 60 units of account band plus 32 of note band when its account is new, and
    // only 32 when it repeats; the header is 32, and items sit 13 into their band.
    void SetUp() override
    {
        notes = new TMemDataSet(nullptr);
        notes->FieldDefs()->Add("Account", ftString, 7);
        notes->FieldDefs()->Add("Note", ftString, 78);
        notes->Open();

        report = new TBandReport(nullptr);
        report->DataSet = notes;
        header = AddBand(rbPageHeader, 32);
        Label(header, "Note Report", 0, 13, 576)->Alignment = taCenter;
        TReportLabel* pageLabel = Label(header, "", 472, 13, 90);
        pageLabel->Alignment = taRightJustify;
        // The event sets the label just before the header is placed, so each page shows its own
        // number, on one line with the title since both sit at top 13.
        header->OnBeforePrint = [this, pageLabel](TReportBand*, bool&) {
            pageLabel->Caption = std::to_string(report->PageNumber());
        };

        account = AddBand(rbDetail, 60);
        DBText(account, "Account", 13, 13);
        // The account band prints only for the first record of a run of equal accounts;
        // lastAccount is updated even when the band is skipped.
        account->OnBeforePrint = [this](TReportBand*, bool& print) {
            const std::string current = notes->FieldByName("Account")->AsString();
            print = current != lastAccount;
            lastAccount = current;
        };
        noteBand = AddBand(rbChild, 32);
        noteBand->SetParentBand(account);
        DBText(noteBand, "Note", 26, 13);
        // Each run starts with no account seen; otherwise a second Prepare would skip the first
        // account band when it matches the previous run's last record.
        report->OnBeforePrint = [this](TBandReport*, bool&) { lastAccount.clear(); };
    }

    void TearDown() override
    {
        report->Free();
        notes->Free();
        for (TComponent* part : parts) part->Free();
    }

    TReportBand* AddBand(TReportBandType type, Integer height)
    {
        auto* band = new TReportBand(nullptr);
        band->BandType = type;
        band->Height = height;
        band->SetReport(report);
        parts.push_back(band);
        return band;
    }

    TReportLabel* Label(TReportBand* band, const std::string& caption, Integer left, Integer top, Integer width = 65)
    {
        auto* label = new TReportLabel(nullptr);
        label->Caption = caption;
        Place(label, band, left, top, width);
        return label;
    }

    TReportDBText* DBText(TReportBand* band, const std::string& field, Integer left, Integer top)
    {
        auto* text = new TReportDBText(nullptr);
        text->DataSet = notes;
        text->DataField = field;
        Place(text, band, left, top, 400);
        return text;
    }

    void Place(TReportItem* item, TReportBand* band, Integer left, Integer top, Integer width)
    {
        item->Left = left;
        item->Top = top;
        item->Width = width;
        item->SetBand(band);
        parts.insert(parts.begin(), item);  // freed before their bands
    }

    void AddNotes(const std::vector<TNote>& rows)
    {
        for (const TNote& row : rows) notes->AppendRecord({Variant(row.Account), Variant(row.Note)});
    }

    std::vector<std::string> AllLines()
    {
        std::vector<std::string> lines;
        for (const TReportPage& page : report->Pages())
            for (const std::string& line : page.Lines()) lines.push_back(line);
        return lines;
    }

    TMemDataSet* notes = nullptr;
    TBandReport* report = nullptr;
    TReportBand* header = nullptr;
    TReportBand* account = nullptr;
    TReportBand* noteBand = nullptr;
    // Shared by the account band's event and the report's event, which clears it at the start of
    // each run.
    std::string lastAccount;
    std::vector<TComponent*> parts;
};

TEST_F(ReportTest, ChildBandPrintsForEveryRecordAlsoWhenItsParentIsNot)
{
    // Three notes for A and one for B, so the account band prints only for the first A and for B.
    AddNotes({{"A", "first of A"}, {"A", "second of A"}, {"A", "third of A"}, {"B", "only of B"}});
    report->Prepare();
    ASSERT_EQ(report->Pages().size(), 1u);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"Note Report 1", "A", "first of A", "second of A", "third of A",
                                                    "B", "only of B"}));
    // A band whose print flag was cleared takes no room: the note lines follow one another.
    const TReportPage& page = report->Pages()[0];
    // Tops add band heights from the top margin: header 32, account 60, each note 32, and 13 into
    // the band; B's account band follows three notes, at 32 + 60 + 96 + 13.
    const Integer top = report->Page.TopMargin;
    EXPECT_EQ(page.TextsAt(top + 32 + 13), (std::vector<std::string>{"A"}));
    EXPECT_EQ(page.TextsAt(top + 32 + 60 + 13), (std::vector<std::string>{"first of A"}));
    EXPECT_EQ(page.TextsAt(top + 32 + 60 + 32 + 13), (std::vector<std::string>{"second of A"}));
    EXPECT_EQ(page.TextsAt(top + 32 + 60 + 64 + 13), (std::vector<std::string>{"third of A"}));
    EXPECT_EQ(page.TextsAt(top + 32 + 60 + 96 + 13), (std::vector<std::string>{"B"}));
    // Items sit at the left margin plus their place on the band, with their font and alignment.
    const TReportText& title = page.Texts[0];
    EXPECT_EQ(title.Text, "Note Report");
    EXPECT_EQ(title.Left, report->Page.LeftMargin);
    EXPECT_EQ(title.Width, 576);
    EXPECT_EQ(title.Alignment, taCenter);
    EXPECT_EQ(title.FontName, "Arial");
    EXPECT_EQ(title.FontSize, 10);
}

TEST_F(ReportTest, BandThatDoesNotFitStartsANewPageHeaderFirst)
{
    std::vector<TNote> rows;
    // Thirty distinct accounts print both bands for every record, 92 units each and 2760 in all,
    // more than two Letter pages of 1056, so at least three pages.
    for (int i = 0; i < 30; ++i) rows.push_back({"C" + std::to_string(i), "note " + std::to_string(i)});
    AddNotes(rows);
    report->Prepare();
    const auto& pages = report->Pages();
    ASSERT_GE(pages.size(), 3u);
    const Integer bottom = report->Page.PaperHeight() - report->Page.BottomMargin;
    size_t notesSeen = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto lines = pages[i].Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Note Report " + std::to_string(i + 1));
        for (const TReportText& text : pages[i].Texts) {
            EXPECT_LE(text.Top + text.Height, bottom) << text.Text;
            if (text.Text.starts_with("note ")) {
                // Notes come in record order across page breaks, none lost or repeated, and all
                // thirty are counted.
                EXPECT_EQ(text.Text, "note " + std::to_string(notesSeen++));
            }
        }
        // Each account band is followed on its own page by its note line.
        EXPECT_EQ(lines.size() % 2, 1u) << "page " << i + 1;
    }
    EXPECT_EQ(notesSeen, 30u);
}

// Ends the printer's job behind its back, as a spooler that drops it, once a job prints.
void CALLBACK DropThePrintingJob(HWND, UINT, UINT_PTR, DWORD)
{
    // Does nothing until a job is printing, then ends the document behind the printer object,
    // which still holds the job as printing.
    if (Printer()->Printing()) ::EndDoc(Printer()->Handle());
}

// A page the printer refuses while the job prints (here the job is dropped as the first page spools) raises, and the
// job is aborted: the printer is free for the next one.
TEST_F(ReportTest, APageThePrinterRefusesRaisesAndAbortsTheJob)
{
    std::vector<TNote> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({"C" + std::to_string(i), "note " + std::to_string(i)});
    AddNotes(rows);
    // A timer with no window; its 5 ms callback fires whenever messages are dispatched.
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, DropThePrintingJob);  // runs in the abort procedure's loop
    EXPECT_THROW(report->Print(), EPrinter);
    // Killed at once so that it cannot end a later test's job.
    KillTimer(nullptr, timer);
    EXPECT_FALSE(Printer()->Printing());
    // The refused page leaves the printer idle and marked aborted, not stuck mid-job.
    EXPECT_TRUE(Printer()->Aborted());
}

TEST_F(ReportTest, HeaderAndFooterOptions)
{
    TReportBand* footer = AddBand(rbPageFooter, 30);
    Label(footer, "End of page", 0, 5);
    std::vector<TNote> rows;
    // Twelve new accounts take 12 times 92, 1104 units, more than one 1056-unit page, so at least
    // two pages.
    for (int i = 0; i < 12; ++i) rows.push_back({"C" + std::to_string(i), "n"});
    AddNotes(rows);
    struct TCase {
        TReportOptions Options;
        bool FirstHasHeader, LastHasFooter;
    };
    // The first page shows the header only with roFirstPageHeader, and the last page the footer
    // only with roLastPageFooter.
    for (const TCase& c : std::vector<TCase>{{{roFirstPageHeader, roLastPageFooter}, true, true},
                                             {{}, false, false},
                                             {{roLastPageFooter}, false, true}}) {
        report->Options = c.Options;
        report->Prepare();
        const auto& pages = report->Pages();
        ASSERT_GE(pages.size(), 2u);
        auto has = [](const TReportPage& page, const std::string& text) {
            for (const TReportText& t : page.Texts)
                if (t.Text == text) return true;
            return false;
        };
        EXPECT_EQ(has(pages.front(), "Note Report"), c.FirstHasHeader);
        // With two or more pages, the second always has the header, and the first, not being the
        // last, always has the footer.
        EXPECT_TRUE(has(pages[1], "Note Report"));
        EXPECT_TRUE(has(pages.front(), "End of page"));
        EXPECT_EQ(has(pages.back(), "End of page"), c.LastHasFooter);
        // The footer band sits against the bottom margin; with a margin of 96 its label top would
        // be 1056 - 96 - 30 + 5 = 935.
        const Integer footerTop = report->Page.PaperHeight() - report->Page.BottomMargin - 30 + 5;
        EXPECT_EQ(pages.front().TextsAt(footerTop), (std::vector<std::string>{"End of page"}));
    }
}

TEST_F(ReportTest, EmptyDataGivesOnePageWithItsHeaderWhenPrintedEmpty)
{
    // With no records the run still builds one page holding only the header, since PrintIfEmpty is
    // not cleared yet.
    report->Prepare();
    ASSERT_EQ(report->Pages().size(), 1u);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"Note Report 1"}));
    report->PrintIfEmpty = false;
    report->Prepare();
    EXPECT_TRUE(report->Pages().empty());
}

TEST_F(ReportTest, ReportWithoutDatasetAsksForEachRecordAndRunsTwiceAlike)
{
    AddNotes({{"A", "a1"}, {"A", "a2"}, {"B", "b1"}});
    // With no dataset the report calls OnNeedData for each record until the event clears more.
    report->DataSet = nullptr;
    Integer counter = 0;
    Integer needDataCalls = 0;
    // Rewinds the data and the counters at each run start, so a second Prepare builds the same
    // pages.
    report->OnBeforePrint = [&](TBandReport*, bool&) {
        notes->First();
        counter = 0;
        lastAccount.clear();
    };
    // The first call stays on the current record and later calls step on: calls 1 to 3 give a1, a2
    // and b1, and call 4 reaches Eof and ends the run.
    report->OnNeedData = [&](TObject*, bool& more) {
        ++needDataCalls;
        if (counter > 0) notes->Next();
        ++counter;
        more = !notes->Eof();
    };
    report->Prepare();
    const std::vector<TReportPage> first = report->Pages();
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"Note Report 1", "A", "a1", "a2", "B", "b1"}));
    EXPECT_EQ(needDataCalls, 4);  // three records, then no more
    report->Prepare();
    // Pages compare field by field, text by text, through their defaulted equality.
    EXPECT_EQ(report->Pages(), first);
}

TEST_F(ReportTest, ReportBeforePrintMayCancelTheRun)
{
    AddNotes({{"A", "a1"}});
    // Unlike empty data, a cancelled run builds no page even when there are records.
    report->OnBeforePrint = [](TBandReport*, bool& print) { print = false; };
    report->Prepare();
    EXPECT_TRUE(report->Pages().empty());
}

TEST(ReportPageSetup, LetterPaperHoldsASixInchBandBetweenTheMargins)
{
    TReportPageSetup page;
    // Letter is 8.5 by 11 inches, 816 by 1056 report units at 96 per inch; landscape swaps them.
    EXPECT_EQ(page.PaperWidth(), 816);
    EXPECT_EQ(page.PaperHeight(), 1056);
    EXPECT_LE(page.LeftMargin + 576 + page.RightMargin, page.PaperWidth());
    page.Orientation = poLandscape;
    EXPECT_EQ(page.PaperWidth(), 1056);
    EXPECT_EQ(page.PaperHeight(), 816);
}

}  // namespace
