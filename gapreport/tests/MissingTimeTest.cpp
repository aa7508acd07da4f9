// The report's run on scratch data directories: parameters from the command line or the report-data file, the
// timekeeper selections, the fee filter, the hours matrix, the no-time list and the runs that end without a report.
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GapReportData.h"
#include "MatrixCells.h"
#include "engine/btrieve/BtrWObj.h"
#include "gapreport/MissingTimeu.h"
#include "hostdata/DateFmtu.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "tools/mkdemo/DemoData.h"
#include "vcl/TestHelpers.h"

// Stands in for the output. It counts the runs that get as far as PrintOut and copies the no-time
// list it is handed, so the tests can check what the output would receive. WhilePrinting runs at
// that same moment, while the form is still up.
class TMissingTimeProbe : public TMissingTimef {
    DUN_CLASS(TMissingTimeProbe, TMissingTimef)
public:
    explicit TMissingTimeProbe(TComponent* owner) : TMissingTimef(owner) {}

    int Printed = 0;
    std::vector<std::string> PrintedNoTime;
    std::function<void()> WhilePrinting;

    void PrintOut(TStringList* noTimeList) override
    {
        ++Printed;
        for (Integer i = 0; i < noTimeList->Count(); ++i) PrintedNoTime.push_back(noTimeList->Strings(i));
        if (WhilePrinting) WhilePrinting();
    }
};

namespace {

using Texts = std::vector<std::string>;

// Run date 440215 sits in columns 1 to 6 and report-data identifier 000007 in columns 9 to 14,
// where TakeRunParameter copies them from. The identifier names the file RD000007.00 below.
const std::string RunParameter = "440215  000007";
const std::string ReportDataFile = "RD000007.00";

// Every test starts from fresh report files and frees its form at the end. Run makes a new probe
// form on each call, so one test may run several reports.
class MissingTimeRun : public ::testing::Test {
protected:
    void SetUp() override { data_.MakeReportFiles(); }

    void TearDown() override { FreeForm(); }

    void FreeForm()
    {
        // The close count and the shown dialogs are cleared with the form, so the checks after
        // each run see only that run's.
        if (form_) form_->Free();
        form_ = nullptr;
        closed_ = 0;
        dialogs_.Shown.clear();
    }

    TMissingTimeProbe* Run(const std::string& parameterRecord, const std::function<void(TMissingTimeProbe*)>& before = {})
    {
        FreeForm();
        data_.Dir().CloseFiles();
        form_ = CreateObject<TMissingTimeProbe>(nullptr);
        form_->RunParameter = RunParameter;
        form_->ParameterRecord = parameterRecord;
        // Counted; the form is not hidden, which would wait for the X server as well.
        form_->OnClose = [this](TObject*, TCloseAction& action) {
            ++closed_;
            // caNone keeps the form alive after the Close at the end of FormShow, so its fields
            // can still be read once the run is over.
            action = caNone;
        };
        // The hook may change the command-line strings or add callbacks after they are set and
        // before the form shows.
        if (before) before(form_);
        // Through the window's showing, or the handler alone: a window that has been on screen costs its test a
        // wait for the X server when it goes.
        if (showForm_) {
            form_->Show();
        } else {
            form_->FormShow(form_);
        }
        return form_;
    }

    // The request goes in as command-line text longer than a hundred characters, so the parameters
    // come from the record text and no report-data file is read.
    TMissingTimeProbe* RunWithRecord(const THostRecord& request) { return Run(CommandLineRecord(request)); }

    // The request is written into RD000007.00 and the second parameter is left empty, so the
    // report-data file is read.
    TMissingTimeProbe* RunWithFile(const THostRecord& request)
    {
        data_.WriteReportData(ReportDataFile, request);
        return Run("");
    }

    // Dates 440128 to 440203 with the given period kind. For kind D the first test finds seven
    // rows, one for each day.
    THostRecord Request(const std::string& kind = "D") { return data_.ReportRequest("440128", "440203", kind); }

    Texts ShownTexts() const
    {
        Texts texts;
        for (const auto& box : dialogs_.Shown) texts.push_back(box.Text);
        return texts;
    }

    TScriptedDialogs dialogs_;
    TGapReportData data_;
    TMissingTimeProbe* form_ = nullptr;
    int closed_ = 0;
    bool showForm_ = false;
};

TEST_F(MissingTimeRun, TheMatrixHoldsTheFeeHoursOfEachTimekeeperByDay)
{
    // The last argument marks the employee active; CD is inactive, as IsEmployeeActive confirms in
    // a later test.
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddEmployee("CD", "Carl", "Dunn", false);
    data_.AddEmployee("EF", "Eve", "Fry", true);
    data_.AddEmployee("GH", "Gus", "Hart", true);
    data_.AddFee("fee.qf", "EF", "F", "440201", 4.0);
    data_.AddFee("fee.qf", "AB", "F", "440128", 1.5);
    data_.AddFee("fee.qf", "AB", "F", "440203", 2.25);
    // AB counts only its F records that lack HNDR R and fall from 440128 to 440203. That gives 1.5
    // + 2.25 + 0.75 from history + the 1.0 of 4401AB = 5.5. The R, C and T records and the two
    // dates outside the range are left out.
    data_.AddFee("fee.qf", "AB", "F", "440128", 7.5, "R");
    data_.AddFee("fee.qf", "AB", "C", "440130", 3.0);
    data_.AddFee("fee.qf", "AB", "T", "440130", 3.0);
    data_.AddFee("fee.qf", "AB", "F", "440127", 5.0);
    data_.AddFee("fee.qf", "AB", "F", "440204", 5.0);
    data_.AddFee("fee.qf", "AB", "F", "4401AB", 1.0);  // within the key range, in no row
    data_.AddFee("hfee.qf", "AB", "F", "440131", 0.75);
    // An HNDR other than R (here H) counts: GH gets its 1.0.
    data_.AddFee("hfee.qf", "GH", "F", "440128", 1.0, "H");
    // A zero-hours record in the fee file lists CD even though CD is inactive. The code is padded
    // to four characters, as SumTimekeeper formats it.
    data_.AddFee("fee.qf", "CD", "F", "440129", 0.0);

    showForm_ = true;
    TMissingTimeProbe* form = RunWithFile(Request("D"));

    EXPECT_EQ(ShownTexts(), Texts{});
    EXPECT_EQ(form->Printed, 1);
    EXPECT_EQ(closed_, 1);
    const THoursMatrix& hours = form->Hours;
    EXPECT_EQ(hours.ColumnNames(), Texts({"AB", "EF", "GH"}));
    ASSERT_EQ(hours.RowCount(), 7);
    // There is one list per timekeeper column and a last one for the total column, each with a
    // value per day. The 4401AB hour is in AB's total but in no row, so the total list sums to 9.5
    // while the grand total is 10.5.
    EXPECT_EQ(CellsOf(hours), TCells({{1.5, 0, 0, 0.75, 0, 0, 2.25},
                                      {0, 0, 0, 0, 4.0, 0, 0},
                                      {1.0, 0, 0, 0, 0, 0, 0},
                                      {2.5, 0, 0, 0.75, 4.0, 0, 2.25}}));
    EXPECT_DOUBLE_EQ(hours.TimekeeperTotal(1), 5.5);
    EXPECT_DOUBLE_EQ(hours.TimekeeperTotal(2), 4.0);
    EXPECT_DOUBLE_EQ(hours.TimekeeperTotal(3), 1.0);
    EXPECT_DOUBLE_EQ(hours.GrandTotal(), 10.5);
    EXPECT_EQ(form->PrintedNoTime, Texts{"CD  "});
    // (timekeepers + 1) * (rows - 1) = 4 * 6 = 24.
    EXPECT_EQ(form->ProgressBar1->Max(), (3 + 1) * (7 - 1));

    // Day rows set MonthTotals. A selector other than 255 means no printer.
    EXPECT_TRUE(form->MonthTotals);
    EXPECT_FALSE(form->ToPrinter);
    EXPECT_EQ(form->EmployeeHeading, "For All Employees");
    EXPECT_EQ(form->StartDateText, HostDateToShortDisplayDate("440128", true));
    EXPECT_EQ(form->EndDateText, HostDateToShortDisplayDate("440203", true));
    EXPECT_EQ(form->RunDateText, HostDateToDisplayDate("440215", true));
    EXPECT_EQ(form->ReportDataFileName, data_.Folder() + "\\RD000007.00");
    EXPECT_EQ(form->Height(), 100);
}

TEST_F(MissingTimeRun, TheSelectionModesTakeTheirTimekeepers)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddEmployee("CD", "Carl", "Dunn", false);
    data_.AddEmployee("EF", "Eve", "Fry", true);
    data_.AddFee("fee.qf", "ZZ", "F", "440131", 3.0);
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    data_.AddFee("hfee.qf", "EF", "F", "440130", 2.0);
    data_.AddFee("fee.qf", "CD", "F", "440201", 0.0);
    // A blank timekeeper without production takes every employee file code. With production it
    // takes every fee-file code, so ZZ appears even without an employee record. A named timekeeper
    // with production is summed as given, and its column keeps the four-column padded code.
    // Without production, a named timekeeper is summed only if the employee file holds it. Only
    // the blank selections collect the no-time list, so CD, which has only zero hours, yields
    // nothing when named.
    const struct {
        const char* Timekeeper;
        const char* Production;
        Texts Columns;
        Texts NoTime;
    } cases[] = {
        {"", "N", {"AB", "EF"}, {"CD  "}}, {"", "Y", {"AB", "EF", "ZZ"}, {"CD  "}}, {"EF", "Y", {"EF  "}, {}},
        {"EF", "N", {"EF"}, {}},           {"ZZ", "Y", {"ZZ  "}, {}},               {"ZZ", "N", {}, {}},
        {"CD", "N", {}, {}},               {"CD", "Y", {}, {}},
    };
    for (const auto& c : cases) {
        THostRecord request = Request();
        request.Set("RA1", c.Timekeeper).Set("ProdStatus", c.Production);
        TMissingTimeProbe* form = RunWithRecord(request);
        const std::string label = std::string(c.Timekeeper) + "/" + c.Production;
        EXPECT_EQ(form->Hours.ColumnNames(), c.Columns) << label;
        EXPECT_EQ(form->PrintedNoTime, c.NoTime) << label;
        // With no column there is no output, only the information box.
        EXPECT_EQ(form->Printed, c.Columns.empty() ? 0 : 1) << label;
        EXPECT_EQ(ShownTexts(), c.Columns.empty()
                                        ? Texts{"There were no timekeepers who had time within the parameters "
                                                "specified."}
                                        : Texts{})
                << label;
        // The heading uses the trimmed parameter, so the padded EF still reads "For Employee EF".
        EXPECT_EQ(form->EmployeeHeading, *c.Timekeeper ? "For Employee " + std::string(c.Timekeeper)
                                                       : std::string("For All Employees"))
                << label;
        EXPECT_EQ(closed_, 1) << label;
    }
}

// A timekeeper's range longer than the reads' blocks counts every record, and the next range starts at its own.
TEST_F(MissingTimeRun, EveryRecordOfALongRangeCounts)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddEmployee("CD", "Carl", "Dunn", true);
    data_.AddEmployee("EF", "Eve", "Fry", true);
    TWinBtr transaction(nullptr);
    transaction.BeginTransaction(false);
    // Every fiftieth record (i = 49, 99, …) has an odd i and so falls on 440202, and it is type C.
    // That leaves 500 quarter hours on 440129 (125) and 480 on 440202 (120). January gets the
    // history hour too, making 126, and 440204 lies past the end date. The 1000 records span
    // several 256-record read blocks.
    for (int i = 0; i < 1000; ++i) {
        data_.AddFee("fee.qf", "AB", i % 50 == 49 ? "C" : "F", i % 2 == 0 ? "440129" : "440202", 0.25);
    }
    transaction.EndTransaction();
    data_.AddFee("fee.qf", "AB", "F", "440204", 5.0);
    data_.AddFee("hfee.qf", "AB", "F", "440130", 1.0);
    data_.AddFee("fee.qf", "CD", "F", "440131", 0.0);
    data_.AddFee("fee.qf", "EF", "F", "440128", 2.0);

    // Month rows: 4401 and 4402.
    TMissingTimeProbe* form = RunWithRecord(Request("M"));

    EXPECT_EQ(form->Hours.ColumnNames(), Texts({"AB", "EF"}));
    EXPECT_EQ(CellsOf(form->Hours), TCells({{126.0, 120.0}, {2.0, 0}, {128.0, 120.0}}));
    EXPECT_EQ(form->PrintedNoTime, Texts{"CD  "});
}

// Records without hours: in the fee file they put a timekeeper on the list, in the history file only an active
// one (the last such record decides).
TEST_F(MissingTimeRun, TimekeepersWithoutHoursAreListedByTheirRecords)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddEmployee("CD", "Carl", "Dunn", false);
    data_.AddEmployee("EF", "Eve", "Fry", true);
    data_.AddEmployee("IJ", "Ian", "Jones", false);
    data_.AddEmployee("KL", "Kim", "Lowe", true);
    // AB has a zero in the fee file and is listed. CD's history zero is ignored because CD is
    // inactive. EF has a history zero, is active and is listed. IJ's history zero after its fee
    // zero clears noTime. KL has hours, so it gets a column and no list entry. MN's only record is
    // HNDR R and is skipped.
    data_.AddFee("fee.qf", "AB", "F", "440129", 0.0);
    data_.AddFee("hfee.qf", "CD", "F", "440129", 0.0);
    data_.AddFee("hfee.qf", "EF", "F", "440130", 0.0);
    data_.AddFee("fee.qf", "IJ", "F", "440130", 0.0);
    data_.AddFee("hfee.qf", "IJ", "F", "440131", 0.0);
    data_.AddFee("fee.qf", "KL", "F", "440131", 0.0);
    data_.AddFee("fee.qf", "KL", "F", "440201", 2.0);
    data_.AddFee("fee.qf", "MN", "F", "440201", 0.0, "R");
    // Production also brings in MN from the fee files. Since MN's record is skipped, both modes
    // end alike.
    for (const char* production : {"N", "Y"}) {
        THostRecord request = Request();
        request.Set("ProdStatus", production);
        TMissingTimeProbe* form = RunWithRecord(request);
        EXPECT_EQ(form->Hours.ColumnNames(), Texts{"KL"}) << production;
        EXPECT_EQ(form->PrintedNoTime, Texts({"AB  ", "EF  "})) << production;
        EXPECT_EQ(form->IsEmployeeActive("CD"), false);
        EXPECT_EQ(form->IsEmployeeActive("EF"), true);
        // A code without an employee record counts as active.
        EXPECT_EQ(form->IsEmployeeActive("QQ"), true);
        // Opened once for the run's reads, closed with the form.
        EXPECT_TRUE(IsFileOpen(3));
    }
    FreeForm();
    EXPECT_FALSE(IsFileOpen(3));
}

TEST_F(MissingTimeRun, ParametersComeFromTheCommandLineWhenLongerThanAHundredCharacters)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    THostRecord request = Request("M");
    // A blank page length falls back to 66.
    request.Set("PageLength", "").Set("PrintFileName", "RPT00123").Set("PrintSize", "R");
    TMissingTimeProbe* form = RunWithRecord(request);
    EXPECT_EQ(form->Printed, 1);
    EXPECT_EQ(form->ReportDataFileName, "");
    EXPECT_EQ(form->Parameters.PageLength, 66);
    EXPECT_EQ(form->Parameters.PeriodKind, "M");
    EXPECT_EQ(form->Parameters.PrintSize, "R");
    // From the command line, the file name is taken from columns 39 to 122, which also cover the
    // screen marker from column 81. So only the start is compared.
    EXPECT_EQ(form->Parameters.FileName.substr(0, 8), "RPT00123");
    EXPECT_EQ(form->Rows.Keys(), Texts({"4401", "4402"}));
    EXPECT_FALSE(form->MonthTotals);

    // Exactly 100 characters are no parameter record: the report-data file is read.
    request.Set("PageLength", " 55");
    data_.WriteReportData(ReportDataFile, request);
    form = Run(std::string(100, ' '));
    EXPECT_EQ(form->Printed, 1);
    EXPECT_EQ(form->Parameters.PageLength, 55);
    EXPECT_EQ(form->Parameters.FileName, "RPT00123");
    // From the file, the printer name is the trimmed file name, whatever the selector.
    EXPECT_EQ(form->Parameters.PrinterName, "RPT00123");
    EXPECT_EQ(form->ReportDataFileName, data_.Folder() + "\\RD000007.00");
}

TEST_F(MissingTimeRun, AReportDataFileThatCannotBeReadEndsTheRun)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    THostRecord request = Request();
    // StrToInt rejects an empty page length, so the record read fails.
    request.Set("PageLength", "");
    RunWithFile(request);
    EXPECT_EQ(ShownTexts(), Texts{"Unable to read RepDat"});
    // This is ShowMessage's box, not EndRun's error dialog.
    EXPECT_EQ(dialogs_.Shown[0].Kind, "MessageBox");

    FreeForm();
    // A file without a record gives the same read message.
    data_.Dir().MakeFile(ReportDataFile);
    Run("");
    EXPECT_EQ(ShownTexts(), Texts{"Unable to read RepDat"});

    FreeForm();
    // Without any file, the open itself fails.
    std::filesystem::remove(data_.Path(ReportDataFile));
    Run("");
    EXPECT_EQ(ShownTexts(), Texts{"Unable to open RepDat"});
    EXPECT_EQ(form_->Printed, 0);
    // The form still closes after the abort.
    EXPECT_EQ(closed_, 1);
}

// The message names the date used instead, and the report goes on with it: a start date of 1981 takes in every
// fee up to the end date.
TEST_F(MissingTimeRun, AnUnreadableDateIsToldAndTheReportGoesOnWithTheFallbackDate)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    const std::pair<const char*, std::string> cases[] = {
        {"441301", "Invalid OV file date  441301Date 01/01/1981 will be used. "},
        {"4401", "Invalid date - must be 6 integers. (4401  ) Date 01/01/1981 will be used. "}};
    for (const auto& [start, message] : cases) {
        // Only the start date is unreadable: a thirteenth month, or four characters.
        TMissingTimeProbe* form = RunWithRecord(data_.ReportRequest(start, "440203", "M"));
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << start;
        EXPECT_EQ(dialogs_.Shown[0].Text, message + "\r\rPlease call KDV, Inc. for assistance.") << start;
        EXPECT_EQ(form->Printed, 1) << start;
        // StartDate is the fallback date. So is the host-date parameter, which is why the fee
        // range from 1981 takes in the fee of 440129.
        EXPECT_EQ(form->StartDate, FallbackDate) << start;
        EXPECT_EQ(form->StartDateText, "01/01/81") << start;
        EXPECT_EQ(form->Hours.GrandTotal(), 1.0) << start << ": the fee of 29 January 2024 is counted";
        EXPECT_EQ(closed_, 1) << start;
    }
}

TEST_F(MissingTimeRun, MissingFilesEndTheRunAfterTheirMessage)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    data_.Dir().CloseFiles();
    const struct {
        const char* Label;
        std::function<void(THostRecord&)> Request;
        const char* MissingFile;
        std::string Message;
    } cases[] = {
        {"employees", {}, "yempl.qf", "Unable to open Employee file"},
        {"fees", {}, "fee.qf", "Unable to open Fee file"},
        {"history fees", {}, "hfee.qf", "Unable to open HFee file"},
        {"system options", {}, "Sysop.qc", "The file " + data_.Folder() + "\\sysop.qc could not be opened."},
    };
    for (const auto& c : cases) {
        FreeForm();
        // Each case rebuilds the files and then removes the one named.
        data_.MakeReportFiles();
        data_.AddEmployee("AB", "Ann", "Baker", true);
        data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
        data_.Dir().CloseFiles();
        if (*c.MissingFile) std::filesystem::remove(data_.Path(c.MissingFile));
        THostRecord request = Request();
        if (c.Request) c.Request(request);
        TMissingTimeProbe* form = RunWithRecord(request);
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << c.Label;
        // Only the start of the text is compared.
        EXPECT_EQ(dialogs_.Shown[0].Text.substr(0, c.Message.size()), c.Message) << c.Label;
        // Every case ends through EndRun's error box. The sysop failure gets there through
        // ReadDateFormat, which passes its exception message on.
        EXPECT_EQ(dialogs_.Shown[0].Type, mtError) << c.Label;
        EXPECT_EQ(form->Printed, 0) << c.Label;
        EXPECT_EQ(closed_, 1) << c.Label;
    }
}

TEST_F(MissingTimeRun, TheDemoRequestReportsTheDemoTimekeepersByMonth)
{
    const TDateTime today = Date();
    MakeDemoData(data_.Dir(), today);
    showForm_ = true;
    std::string shot;
    bool visible = false;
    Run("", [&](TMissingTimeProbe* form) {
        // The run date is today and the report-data identifier is 000001, so with an empty second
        // parameter the demo's RD000001.00 is read.
        form->RunParameter = DateToHostDate(true, today) + "  000001";
        // This runs inside PrintOut, after HandOverReport has shown and painted the window, so the
        // window counts as visible and its picture can be saved.
        form->WhilePrinting = [&, form] {
            visible = IsWindowVisible(form->Handle());
            char path[MAX_PATH];
            GetTempPathA(MAX_PATH, path);
            shot = std::string(path) + "gapreport-form.png";
            SaveWindowToPng(form->Handle(), shot);
        };
    });
    EXPECT_EQ(ShownTexts(), Texts{});
    EXPECT_EQ(form_->Printed, 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(form_->Parameters.PeriodKind, "M");
    EXPECT_EQ(form_->Rows.Count(), 3);
    const Texts& columns = form_->Hours.ColumnNames();
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(Texts(columns.begin(), columns.begin() + 3), Texts({"ABW", "JRS", "MKL"}));
    // DNC and TLP have no hours and get no column.
    for (const char* idle : {"DNC", "TLP"}) EXPECT_EQ(form_->Hours.ColumnOf(idle), 0) << idle;
    double totals = 0, cells = 0;
    for (int column = 1; column <= form_->Hours.TimekeeperCount(); ++column) totals += form_->Hours.TimekeeperTotal(column);
    // Column TimekeeperCount + 1 is the total column filled by FillTotalColumn. Its rows match the
    // timekeeper totals only when every counted fee falls in a row, unlike 4401AB in the first
    // test.
    for (int row = 0; row < 3; ++row) cells += form_->Hours.Cell(form_->Hours.TimekeeperCount() + 1, row);
    EXPECT_GT(totals, 0);
    EXPECT_NEAR(form_->Hours.GrandTotal(), totals, 1e-9);
    EXPECT_NEAR(cells, totals, 1e-9);
    std::printf("form image: %s\n", shot.c_str());
}

}  // namespace
