// The report's text output compared whole, file by file, for each period kind and layout; screen output with the
// viewer (and its batch-file fallback); printer output; the failures inside the report.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AliasForTheRun.h"
#include "GapReportData.h"
#include "hostdata/DateFmtu.h"
#include "gapreport/MissingTimeu.h"
#include "gapreport/ReportViewer.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/IntConv.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/parvue/ParvueForm.h"
#include "vcl/Printers.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"

namespace {

using Texts = std::vector<std::string>;

// The run date and the request's identifier, two blanks apart, the form the host passes as its
// first argument.
const std::string ReportRunParameter = "450215  000007";
// A path with a blank, so the viewer's command line has to quote the program's path, as the
// expected commands show.
const std::string ViewerDirectory = R"(C:\Host Programs\Ordavane)";

// The settings the expected files are written in: US dates and numbers, English day names.
class TUsFormats {
public:
    // Saves the global date, number and day-name settings and puts in the ones the expected files
    // are written in; ShortDayNames runs from 1 for Sunday, which is why 28 January 2024 comes out
    // as "Sun 01/28/24".
    TUsFormats()
            : shortDate_(ShortDateFormat), dateSeparator_(DateSeparator), decimal_(DecimalSeparator),
              thousands_(ThousandSeparator), days_(ShortDayNames), update_(UpdateFormatSettings)
    {
        UpdateFormatSettings = false;
        ShortDateFormat = "M/d/yyyy";
        DateSeparator = '/';
        DecimalSeparator = '.';
        ThousandSeparator = ',';
        const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        for (int day = 1; day <= 7; ++day) ShortDayNames[day] = names[day - 1];
    }
    // Puts back every saved setting, the update flag included, so later tests see the settings as
    // they found them.
    ~TUsFormats()
    {
        ShortDateFormat = shortDate_;
        DateSeparator = dateSeparator_;
        DecimalSeparator = decimal_;
        ThousandSeparator = thousands_;
        ShortDayNames = days_;
        UpdateFormatSettings = update_;
    }

private:
    std::string shortDate_;
    char dateSeparator_, decimal_, thousands_;
    NameTable<7> days_;
    bool update_;
};

Texts FileLines(const std::string& file)
{
    // Splits on CR LF only: a bare LF stays inside its line, and a last piece with no line end
    // gets "<no line end>" appended, so a missing final break fails the comparison where it can be
    // seen; an empty file gives no lines.
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    Texts lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

// The lines as they would be written in a test, for reading a difference.
std::string Listing(const Texts& lines)
{
    // Each line quoted, indented and followed by a comma, so a written file reads as an expected
    // list.
    std::string listing;
    for (const std::string& line : lines) listing += "        \"" + line + "\",\n";
    return listing;
}

// Runs the report form directly in this process, with dialogs and process starts recorded by the
// scripted members and the printer captured where a test attaches a capture.
class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Report files under default options; the clock is fixed at 15 February 2025, 14:05, which
        // every heading prints as "Run on 02/15/2025 at 2:05 PM".
        data_.MakeReportFiles();
        SetClock([] { return EncodeDate(2025, 2, 15) + EncodeTime(14, 5, 0, 0); });
        savedProgramDirectory_ = ProgramDirectory;
        // The viewer is started from this directory; the saved value goes back in TearDown.
        ProgramDirectory = ViewerDirectory;
    }

    void TearDown() override
    {
        if (form_) form_->Free();
        ResetClock();
        ProgramDirectory = savedProgramDirectory_;
    }

    // The report of a request given on the command line, as the host starts it.
    void Run(const THostRecord& request) { Run(ReportRunParameter, CommandLineRecord(request)); }

    void Run(const std::string& runParameter, const std::string& parameterRecord)
    {
        if (form_) form_->Free();
        data_.Dir().CloseFiles();
        form_ = CreateObject<TMissingTimef>(nullptr);
        form_->RunParameter = runParameter;
        form_->ParameterRecord = parameterRecord;
        form_->OnClose = [this](TObject*, TCloseAction& action) {
            ++closed_;
            action = caNone;
        };
        form_->FormShow(form_);
    }

    // A request to the screen, wide, 66 lines.
    THostRecord Request(const std::string& start, const std::string& end, const std::string& kind)
    {
        // The print file name RPT00123 sends the report to the screen file RPT00123.23 in the data
        // directory.
        THostRecord request = data_.ReportRequest(start, end, kind);
        request.Set("PrintFileName", "RPT00123");
        return request;
    }

    // A request to the file named (relative to the data directory, made current), narrow or wide.
    THostRecord FileRequest(const std::string& start, const std::string& end, const std::string& kind, bool narrow)
    {
        // An empty PrintFileName with PrintFileNameS set names the output file; "R" is the narrow
        // size and "W" the wide one, which in the expected files start the heading after 20 and 33
        // blanks.
        THostRecord request = data_.ReportRequest(start, end, kind);
        request.Set("PrintFileName", "").Set("PrintFileNameS", "missing.txt").Set("PrintSize", narrow ? "R" : "W");
        return request;
    }

    std::string ScreenFile() const { return data_.Path("RPT00123.23"); }

    void ExpectFile(const std::string& file, const Texts& expected)
    {
        // Compares the whole line lists and prints the written lines in the Listing form on any
        // difference.
        const Texts lines = FileLines(file);
        EXPECT_EQ(lines, expected) << "written:\n" << Listing(lines);
    }

    void AddTimekeepers(const Texts& codes)
    {
        // Each code becomes an active employee named First<code> Last<code>.
        for (const std::string& code : codes) data_.AddEmployee(code, "First" + code, "Last" + code, true);
    }

    // Declared first so it is built before and destroyed after the other members, keeping the US
    // settings around the form's whole life.
    TUsFormats formats_;
    // The scripted members record what the report shows and starts, and let a test fail the next
    // process start; the tests read their Shown and Requests lists.
    TScriptedDialogs dialogs_;
    TScriptedProcesses processes_;
    TGapReportData data_;
    TMissingTimef* form_ = nullptr;
    // Counts the form's requests to close; every test here that checks it sees one per run, on
    // success and on failure alike.
    int closed_ = 0;
    std::string savedProgramDirectory_;
};

// Makes the data directory current for the requests that name their file relatively.
class TCurrentDirectory {
public:
    // Requests name their file relative to the current directory, so this switches to the data
    // directory and the destructor switches back.
    explicit TCurrentDirectory(const std::string& directory)
    {
        char previous[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, previous);
        previous_ = previous;
        SetCurrentDirectoryA(directory.c_str());
    }
    ~TCurrentDirectory() { SetCurrentDirectoryA(previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(ReportOutput, MonthsWithThreeTimekeepersAreAppendedToTheNamedFile)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddEmployee("CD", "Carl", "Dunn", true);
    data_.AddEmployee("EF", "Eve", "Fry", true);
    data_.AddEmployee("GH", "Gus", "Hart", true);
    // IJ is not active and KL has no first name: neither has a fee, yet only KL is listed at the
    // end, as "KL   Lowe".
    data_.AddEmployee("IJ", "Ian", "Jones", false);
    data_.AddEmployee("KL", "", "Lowe", true);
    data_.AddFee("fee.qf", "AB", "F", "441105", 1.5);
    data_.AddFee("fee.qf", "AB", "F", "441210", 2.0);
    // Fees in hfee.qf count as fee.qf's do: AB's 3.25 of 15 January 2025 fills its January 2025
    // cell.
    data_.AddFee("hfee.qf", "AB", "F", "450115", 3.25);
    data_.AddFee("fee.qf", "CD", "F", "441120", 4.0);
    data_.AddFee("fee.qf", "CD", "F", "450210", 1234.5);
    data_.AddFee("fee.qf", "EF", "F", "450201", 0.75);
    data_.AddFee("fee.qf", "EF", "F", "441201", 8.0);
    // The earlier content stays and the report is appended after it.
    std::ofstream(data_.Path("missing.txt"), std::ios::binary) << "earlier report\r\n";
    TCurrentDirectory current(data_.Folder());
    // As the expected heading shows, the host date 441101 prints as 11/01/24 and 450228 as
    // 02/28/25.
    Run(FileRequest("441101", "450228", "M", true));
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    EXPECT_EQ(processes_.Requests.size(), 0u);
    EXPECT_EQ(closed_, 1);
    // Each year's months are followed by a Tot row between dashed lines, then come the column
    // totals, the grand total over the period and the active timekeepers without time; 1,254.00 is
    // 15.50 for 2024 plus 1,238.50 for 2025, and 1234.5 shows the thousands separator TUsFormats
    // sets.
    ExpectFile(data_.Path("missing.txt"), {
        "earlier report",
        "     ",
        " ",
        " ",
        " ",
        "                    ORDAVANE   Employees' Missing Time Report",
        "                    From 11/01/24 to 02/28/25    Run on 02/15/2025 at 2:05 PM",
        "                    For All Employees",
        " ",
        "                      AB        CD        EF       Total",
        " ",
        "     Nov 2024         1.50      4.00      0.00      5.50 ",
        "     Dec 2024         2.00      0.00      8.00     10.00 ",
        "                 --------- --------- --------- --------- ",
        "     Tot 2024         3.50      4.00      8.00     15.50",
        "                 --------- --------- --------- --------- ",
        "     Jan 2025         3.25      0.00      0.00      3.25 ",
        "     Feb 2025         0.00  1,234.50      0.75  1,235.25 ",
        "                 --------- --------- --------- --------- ",
        "     Tot 2025         3.25  1,234.50      0.75  1,238.50",
        "                 --------- --------- --------- --------- ",
        "                 --------- --------- --------- ",
        "                      6.75  1,238.50      8.75 ",
        "                 --------- --------- --------- --------- ",
        "     ",
        "                       Total for all employees  1,254.00",
        "                       (11/01/24 - 02/28/25)   =========",
        "     ",
        "     The following active timekeepers had no time within the date range specified:",
        " ",
        "         GH   Gus Hart",
        "         KL   Lowe",
    });
}

// One timekeeper given, by day across a month end, to the screen: no total column and no grand total; every other
// active employee is listed; the host's file is renamed into the report and the viewer started on it.
TEST_F(ReportOutput, DaysAcrossAMonthEndForOneTimekeeperGoToTheViewer)
{
    data_.AddEmployee("AB", "Ann", "Baker", true);
    data_.AddEmployee("CD", "Carl", "Dunn", true);
    data_.AddEmployee("EF", "Eve", "Fry", false);
    data_.AddFee("fee.qf", "AB", "F", "440128", 1.0);
    data_.AddFee("fee.qf", "AB", "F", "440130", 2.5);
    data_.AddFee("hfee.qf", "AB", "F", "440201", 4.0);
    data_.AddFee("fee.qf", "AB", "F", "440203", 0.5);
    data_.AddFee("fee.qf", "CD", "F", "440129", 6.0);
    // Its line leads the screen report.
    std::ofstream(data_.Path("RPT00123"), std::ios::binary) << "(from the host)\r\n";
    THostRecord request = Request("440128", "440203", "D");
    // RA1 limits the report to AB, so CD's 6.00 of 29 January is left out and Mon 01/29/24 shows
    // 0.00, while CD, active, is listed as without time and EF, inactive, is not.
    request.Set("RA1", "AB").Set("ProdStatus", "Y");
    Run(request);
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(std::filesystem::exists(data_.Path("RPT00123")));
    // Days with no fee still get a row and each month closes with a Tot row: January 1.00 + 2.50 =
    // 3.50, February 4.00 + 0.50 = 4.50, 8.00 in all.
    ExpectFile(ScreenFile(), {
        "(from the host)",
        "     ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report",
        "                                 From 01/28/24 to 02/03/24    Run on 02/15/2025 at 2:05 PM",
        "                                 For Employee AB",
        " ",
        "                      AB  ",
        " ",
        "     Sun 01/28/24     1.00 ",
        " ",
        "     Mon 01/29/24     0.00 ",
        "     Tue 01/30/24     2.50 ",
        "     Wed 01/31/24     0.00 ",
        "                 --------- ",
        "     Tot Jan 2024     3.50 ",
        "                 --------- ",
        "     Thu 02/01/24     4.00 ",
        "     Fri 02/02/24     0.00 ",
        "     Sat 02/03/24     0.50 ",
        "                 --------- ",
        "     Tot Feb 2024     4.50 ",
        "                 --------- ",
        "                 --------- ",
        "                      8.00 ",
        "                 --------- ",
        "     ",
        "     The following active timekeepers had no time within the date range specified:",
        " ",
        "         CD   Carl Dunn",
    });
    ASSERT_EQ(processes_.Requests.size(), 1u);
    EXPECT_EQ(processes_.Requests[0].Kind, "CreateProcess");
    // The quoted program path with Parvue appended, then the data folder with its trailing
    // backslash, the report's name, 10 and the print size.
    EXPECT_EQ(processes_.Requests[0].CommandLine,
              "\"" + ViewerDirectory + "\\Parvue\" " + data_.Folder() + "\\ RPT00123.23 10 W");
    EXPECT_EQ(processes_.Requests[0].ShowWindow, SW_SHOWNORMAL);
}

// Exactly two timekeepers: the year totals carry no total-column cell; the grand total stands under that column.
TEST_F(ReportOutput, QuartersOfTwoTimekeepers)
{
    AddTimekeepers({"AB", "CD"});
    // Both ends of the range count: the fees of 15 November 2024 and 15 August 2025 fall on its
    // first and last days.
    data_.AddFee("fee.qf", "AB", "F", "441115", 1.0);
    data_.AddFee("fee.qf", "AB", "F", "450301", 2.0);
    data_.AddFee("fee.qf", "CD", "F", "450402", 3.0);
    data_.AddFee("fee.qf", "CD", "F", "450815", 4.5);
    TCurrentDirectory current(data_.Folder());
    Run(FileRequest("441115", "450815", "Q", false));
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    // Quarters print as Q<n> <yy>; the grand total 10.50 is AB's 3.00 plus CD's 7.50.
    ExpectFile(data_.Path("missing.txt"), {
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report",
        "                                 From 11/15/24 to 08/15/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      AB        CD       Total",
        " ",
        "     Q4 24            1.00      0.00      1.00 ",
        "                 --------- --------- --------- ",
        "     Tot 2024         1.00      0.00 ",
        "                 --------- --------- --------- ",
        "     Q1 25            2.00      0.00      2.00 ",
        "     Q2 25            0.00      3.00      3.00 ",
        "     Q3 25            0.00      4.50      4.50 ",
        "                 --------- --------- --------- ",
        "     Tot 2025         2.00      7.50 ",
        "                 --------- --------- --------- ",
        "                 --------- --------- ",
        "                      3.00      7.50 ",
        "                 --------- --------- --------- ",
        "     ",
        "             Total for all employees     10.50",
        "             (11/15/24 - 08/15/25)   =========",
    });
}

TEST_F(ReportOutput, TwelveYearsAreSpacedInFives)
{
    AddTimekeepers({"AB", "CD"});
    // Years 34 to 45 print as 2014 to 2025, each year's fee as many hours as its two digits, odd
    // years to AB and even to CD: AB 35 + 37 + ... + 45 = 240, CD 34 + 36 + ... + 44 = 234, 474 in
    // all.
    for (int year = 34; year <= 45; ++year) data_.AddFee("fee.qf", year % 2 ? "AB" : "CD", "F", IntToStr(year) + "0601", year);
    TCurrentDirectory current(data_.Folder());
    Run(FileRequest("340101", "451231", "Y", true));
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    // Year rows get no Tot rows, and a line of blanks follows every fifth year.
    ExpectFile(data_.Path("missing.txt"), {
        "     ",
        " ",
        " ",
        " ",
        "                    ORDAVANE   Employees' Missing Time Report",
        "                    From 01/01/14 to 12/31/25    Run on 02/15/2025 at 2:05 PM",
        "                    For All Employees",
        " ",
        "                      AB        CD       Total",
        " ",
        "     2014             0.00     34.00     34.00 ",
        "     2015            35.00      0.00     35.00 ",
        "     2016             0.00     36.00     36.00 ",
        "     2017            37.00      0.00     37.00 ",
        "     2018             0.00     38.00     38.00 ",
        "      ",
        "     2019            39.00      0.00     39.00 ",
        "     2020             0.00     40.00     40.00 ",
        "     2021            41.00      0.00     41.00 ",
        "     2022             0.00     42.00     42.00 ",
        "     2023            43.00      0.00     43.00 ",
        "      ",
        "     2024             0.00     44.00     44.00 ",
        "     2025            45.00      0.00     45.00 ",
        "                 --------- --------- ",
        "                    240.00    234.00 ",
        "                 --------- --------- --------- ",
        "     ",
        "             Total for all employees    474.00",
        "             (01/01/14 - 12/31/25)   =========",
    });
}

// Ten timekeepers on a wide file: two column groups, the second with the tenth timekeeper and the total column,
// whose year-total cells add up both groups; short pages break inside the year blocks.
TEST_F(ReportOutput, TwoColumnGroupsOnShortPages)
{
    // Ten codes are one more than the nine timekeeper columns a wide group holds here, and ZZ,
    // active without fees, ends the report on a page of its own.
    const Texts codes = {"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09", "T10"};
    AddTimekeepers(codes);
    data_.AddEmployee("ZZ", "Zoe", "Zeller", true);
    const char* months[] = {"441015", "441115", "441215", "450115", "450215", "450315"};
    // The code at index i (from 0) gets i + 1 hours in month i mod 6 and 0.25 in month (i + 3) mod
    // 6: T10 has 10.00 in January 2025 and 0.25 in October 2024.
    for (size_t i = 0; i < codes.size(); ++i) {
        data_.AddFee("fee.qf", codes[i], "F", months[i % 6], double(i + 1));
        data_.AddFee("fee.qf", codes[i], "F", months[(i + 3) % 6], 0.25);
    }
    THostRecord request = FileRequest("441001", "450331", "M", false);
    // An 18-line page repeats the heading with "pg n" at its right after a few body lines;
    // numbering runs on through the second group, which starts at pg 5.
    request.Set("PageLength", " 18");
    TCurrentDirectory current(data_.Folder());
    Run(request);
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    // The first group's rows, year totals and column totals all come before the second group
    // starts; the total column's Oct 2024 cell 8.50 is T01 1.00 + T04 0.25 + T07 7.00 + T10 0.25,
    // its Tot 2024 cell 31.00 is 8.50 + 10.25 + 12.25, and 57.50 is 1 + 2 + ... + 10 plus ten
    // times 0.25.
    ExpectFile(data_.Path("missing.txt"), {
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T01       T02       T03       T04       T05       T06       T07       T08       T09 ",
        " ",
        "     Oct 2024         1.00      0.00      0.00      0.25      0.00      0.00      7.00      0.00      0.00 ",
        "     Nov 2024         0.00      2.00      0.00      0.00      0.25      0.00      0.00      8.00      0.00 ",
        "     Dec 2024         0.00      0.00      3.00      0.00      0.00      0.25      0.00      0.00      9.00 ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 2",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T01       T02       T03       T04       T05       T06       T07       T08       T09 ",
        " ",
        "                 --------- --------- --------- --------- --------- --------- --------- --------- --------- ",
        "     Tot 2024         1.00      2.00      3.00      0.25      0.25      0.25      7.00      8.00      9.00 ",
        "                 --------- --------- --------- --------- --------- --------- --------- --------- --------- ",
        "     Jan 2025         0.25      0.00      0.00      4.00      0.00      0.00      0.25      0.00      0.00 ",
        "     Feb 2025         0.00      0.25      0.00      0.00      5.00      0.00      0.00      0.25      0.00 ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 3",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T01       T02       T03       T04       T05       T06       T07       T08       T09 ",
        " ",
        "     Mar 2025         0.00      0.00      0.25      0.00      0.00      6.00      0.00      0.00      0.25 ",
        "                 --------- --------- --------- --------- --------- --------- --------- --------- --------- ",
        "     Tot 2025         0.25      0.25      0.25      4.00      5.00      6.00      0.25      0.25      0.25 ",
        "                 --------- --------- --------- --------- --------- --------- --------- --------- --------- ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 4",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T01       T02       T03       T04       T05       T06       T07       T08       T09 ",
        " ",
        "                 --------- --------- --------- --------- --------- --------- --------- --------- --------- ",
        "                      1.25      2.25      3.25      4.25      5.25      6.25      7.25      8.25      9.25 ",
        "                 --------- --------- --------- --------- --------- --------- --------- --------- --------- ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 5",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "     Oct 2024         0.25      8.50 ",
        "     Nov 2024         0.00     10.25 ",
        "     Dec 2024         0.00     12.25 ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 6",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "                 --------- --------- ",
        "     Tot 2024         0.25     31.00",
        "                 --------- --------- ",
        "     Jan 2025        10.00     14.50 ",
        "     Feb 2025         0.00      5.50 ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 7",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "     Mar 2025         0.00      6.50 ",
        "                 --------- --------- ",
        "     Tot 2025        10.00     26.50",
        "                 --------- --------- ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 8",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "                 --------- ",
        "                     10.25 ",
        "                 --------- --------- ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 9",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "     ",
        "     Total for all employees     57.50",
        "     (10/01/24 - 03/31/25)   =========",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 10",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "     ",
        "     The following active timekeepers had no time within the date range specified:",
        " ",
        "     ",
        " ",
        " ",
        " ",
        "                                 ORDAVANE   Employees' Missing Time Report                      pg 11",
        "                                 From 10/01/24 to 03/31/25    Run on 02/15/2025 at 2:05 PM",
        "                                 For All Employees",
        " ",
        "                      T10      Total",
        " ",
        "         ZZ   Zoe Zeller",
    });
}

// Six timekeepers on a narrow file fill the first group: the total column alone makes the second, its head over
// its cells as any first column's.
TEST_F(ReportOutput, ATotalColumnThatStartsAGroupStandsOverItsCells)
{
    const Texts codes = {"AB", "CD", "EF", "GH", "IJ", "KL"};
    AddTimekeepers(codes);
    // The code at index i (from 0) has i + 1 hours in January 2024, so the total column holds
    // 21.00.
    for (size_t i = 0; i < codes.size(); ++i) data_.AddFee("fee.qf", codes[i], "F", "440115", double(i + 1));
    TCurrentDirectory current(data_.Folder());
    Run(FileRequest("440101", "440131", "M", true));
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    const Texts lines = FileLines(data_.Path("missing.txt"));
    const auto secondPage = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // The title line of page 2 ends in "pg 2"; its column head comes four lines later, after
        // the From, For and blank lines, and the size check keeps the seven-line slice inside the
        // file.
        return line.size() > 4 && line.compare(line.size() - 4, 4, "pg 2") == 0;
    });
    ASSERT_GE(lines.end() - secondPage, 11) << Listing(lines);
    EXPECT_EQ(Texts(secondPage + 4, secondPage + 11), (Texts{
        "                     Total",
        " ",
        "     Jan 2024        21.00 ",
        "                 --------- ",
        "     Tot 2024        21.00",
        "                 --------- ",
        "                 ",
    })) << Listing(lines);
}

// Day rows with the host's day-first dates; three timekeepers give the month blocks their total cell.
TEST_F(ReportOutput, DayFirstDatesAndMonthBlocksOfThreeTimekeepers)
{
    // Day-first options change only the row dates: the heading keeps From 02/28/24 to 03/01/24.
    data_.MakeReportFiles("D");
    AddTimekeepers({"AB", "CD", "EF"});
    data_.AddFee("fee.qf", "AB", "F", "440228", 1.0);
    data_.AddFee("fee.qf", "CD", "F", "440229", 2.0);
    // 2024 is a leap year, so 29 February gets its own row.
    data_.AddFee("fee.qf", "EF", "F", "440301", 3.0);
    TCurrentDirectory current(data_.Folder());
    Run(FileRequest("440228", "440301", "D", true));
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    ExpectFile(data_.Path("missing.txt"), {
        "     ",
        " ",
        " ",
        " ",
        "                    ORDAVANE   Employees' Missing Time Report",
        "                    From 02/28/24 to 03/01/24    Run on 02/15/2025 at 2:05 PM",
        "                    For All Employees",
        " ",
        "                      AB        CD        EF       Total",
        " ",
        "     Wed 28/02/24     1.00      0.00      0.00      1.00 ",
        "     Thu 29/02/24     0.00      2.00      0.00      2.00 ",
        "                 --------- --------- --------- --------- ",
        "     Tot Feb 2024     1.00      2.00      0.00      3.00",
        "                 --------- --------- --------- --------- ",
        "     Fri 01/03/24     0.00      0.00      3.00      3.00 ",
        "                 --------- --------- --------- --------- ",
        "     Tot Mar 2024     0.00      0.00      3.00      3.00",
        "                 --------- --------- --------- --------- ",
        "                 --------- --------- --------- ",
        "                      1.00      2.00      3.00 ",
        "                 --------- --------- --------- --------- ",
        "     ",
        "                       Total for all employees      6.00",
        "                       (02/28/24 - 03/01/24)   =========",
    });
}

TEST_F(ReportOutput, WithoutTheViewerTheBatchFileRunsThroughTheShell)
{
    AddTimekeepers({"AB"});
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    // The command the viewer is started with, which the batch file then holds as its only line.
    const std::string command = "\"" + ViewerDirectory + "\\Parvue\" " + data_.Folder() + "\\ RPT00123.23 10 W";
    const std::string failure = "The Ordavane Report Viewer cannot be accessed at this time. \r\r"
                                "The command to launch the required program was: \r\r" +
                                command + "\r\rand the error returned was ";
    const struct {
        Cardinal ShellError;  // 0: the shell runs the file
        std::string Reason;
    } cases[] = {{0, ""},
                 {2, "The specified file was not found."},
                 {3, "The specified path was not found."},
                 {31, "Unknown error."}};
    for (const auto& c : cases) {
        dialogs_.Shown.clear();
        processes_.Requests.clear();
        // Starts fail in the order scripted: the first makes the viewer's CreateProcess fail,
        // which leads the report to write the command into temp#$.bat and open that through the
        // shell; the second, where given, fails the shell with its code.
        processes_.FailNextStart(ERROR_FILE_NOT_FOUND);
        if (c.ShellError) processes_.FailNextStart(c.ShellError);
        Run(Request("440128", "440203", "D"));
        ASSERT_EQ(processes_.Requests.size(), 2u) << c.ShellError;
        // The first start tried is the viewer's own command line.
        EXPECT_EQ(processes_.Requests[0].CommandLine, command);
        const auto& shell = processes_.Requests[1];
        EXPECT_EQ(shell.Kind, "ShellExecute");
        // The batch file lies in the data directory, is opened with no parameters and runs hidden.
        EXPECT_EQ(shell.ApplicationName, data_.Path("temp#$.bat"));
        EXPECT_EQ(shell.Verb, "open");
        EXPECT_EQ(shell.CommandLine, "");
        EXPECT_EQ(shell.ShowWindow, SW_HIDE);
        // FileLines splits on CR LF, so this single expected line also proves the command ends
        // with a line break.
        EXPECT_EQ(FileLines(data_.Path("temp#$.bat")), Texts{command});
        if (c.ShellError) {
            ASSERT_EQ(dialogs_.Shown.size(), 1u) << c.ShellError;
            // Codes 2 and 3 have their own reasons and 31 falls to "Unknown error."; the support
            // line ends the text.
            EXPECT_EQ(dialogs_.Shown[0].Text, failure + c.Reason + "\r\rPlease email this image to KDV, Inc.");
            EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
        } else {
            // When the shell runs the batch file, no message is shown.
            EXPECT_EQ(dialogs_.Shown.size(), 0u);
        }
    }
}

TEST_F(ReportOutput, AFailureInsideTheReportIsToldAndTheViewerStillStarts)
{
    AddTimekeepers({"AB", "CD"});
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    data_.AddFee("fee.qf", "CD", "F", "440130", 2.0);
    data_.Dir().CloseFiles();
    // The employee file's number holds a file of longer records: the list of timekeepers without time cannot be read.
    OpenHostFile(3, data_.Path("Sysop.qc") + ";EM", 0);
    // A monthly screen report: the figures are written before the list of timekeepers without time
    // fails.
    Run(Request("440128", "440203", "M"));
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    const std::string& text = dialogs_.Shown[0].Text;
    // The fixed lead-in takes exactly the first 100 characters; the record manager's text follows
    // and a line asking for assistance ends the message.
    EXPECT_EQ(text.substr(0, 100), "Ordavane was unable to complete the printing of your report.\r\r"
                                  "The following error was encountered:\r\r");
    EXPECT_NE(text.find("Databuffer is invalid!"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 39), "\r\rPlease call KDV, Inc. for assistance.");
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    // Number 3 is closed after the failure, the report stops at the grand total's period line, and
    // its file is closed too, since removing it succeeds.
    EXPECT_FALSE(IsFileOpen(3));
    const Texts lines = FileLines(ScreenFile());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "             (01/28/24 - 02/03/24)   =========");
    EXPECT_TRUE(std::filesystem::remove(ScreenFile())) << "the report is closed";
    ASSERT_EQ(processes_.Requests.size(), 1u);
    // The viewer still starts on what was written.
    EXPECT_EQ(processes_.Requests[0].Kind, "CreateProcess");
    EXPECT_EQ(closed_, 1);
}

TEST_F(ReportOutput, AFileThatCannotBeOpenedEndsTheRunWithoutAReport)
{
    AddTimekeepers({"AB"});
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    THostRecord request = FileRequest("440128", "440203", "D", true);
    // A folder that does not exist makes the file impossible to open: one error is shown, nothing
    // is started and the form still asks to close once.
    request.Set("PrintFileNameS", "no folder\\missing.txt");
    TCurrentDirectory current(data_.Folder());
    Run(request);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Text, "Ordavane was unable to access the file no folder\\missing.txt.\r"
                                      "You may retry your operation by printing to the printer.\r\r"
                                      "Please call KDV, Inc. for assistance.");
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    // No process is started for a run that never wrote its file.
    EXPECT_EQ(processes_.Requests.size(), 0u);
    EXPECT_EQ(closed_, 1);
}

// The named printer (its name cut before " on "), or the default one, in the print size's orientation and font:
// landscape 8 points holds nine timekeepers and the total column in one group, portrait 12 points does not.
TEST_F(ReportOutput, ThePrinterPrintsEveryLineInCourierNew)
{
    const Texts codes = {"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09"};
    AddTimekeepers(codes);
    // The code at index i (from 0) has i + 1 hours on 29 January 2024.
    for (size_t i = 0; i < codes.size(); ++i) data_.AddFee("fee.qf", codes[i], "F", "440129", double(i + 1));
    data_.ReleaseRegistry();
    TAliasForTheRun alias(data_.Folder());
    // Two printers, the second the default; "Laser" matches "Laser on LPT1:" by the part before "
    // on ", and "Nowhere", matching neither, falls to the default at index 1.
    TScriptedPrinters printers({"Laser on LPT1:", "Plotter"}, "Plotter");
    const struct {
        const char* Printer;
        const char* PrintSize;
        Integer Index;
        TPrinterOrientation Orientation;
        Integer Points;
        int Groups;
        const char* PageLength;  // none: the line height is the font's
    } cases[] = {{"Laser", "W", 0, poLandscape, 8, 1, " 66"},
                 {"Nowhere", "R", 1, poPortrait, 12, 2, " 66"},
                 {"Laser", "W", 0, poLandscape, 8, 1, "000"}};
    for (const auto& c : cases) {
        THostRecord request = Request("440128", "440203", "M");
        // File number 255 sends the report to the printer that PrintFileName names.
        request.Set("FileNumberPP", "255").Set("PrintFileName", c.Printer).Set("PrintFileNameS", "");
        request.Set("PrintSize", c.PrintSize).Set("PageLength", c.PageLength);
        TPrinterCapture capture;
        // The capture takes the printed pages of this run only and is detached before the next
        // case.
        Printer()->SetCapture(&capture);
        Run(request);
        Printer()->SetCapture(nullptr);
        EXPECT_EQ(dialogs_.Shown.size(), 0u) << (dialogs_.Shown.empty() ? "" : dialogs_.Shown[0].Text);
        EXPECT_TRUE(capture.Ended);
        EXPECT_EQ(Printer()->PrinterIndex(), c.Index) << c.Printer;
        EXPECT_EQ(Printer()->Orientation(), c.Orientation) << c.Printer;
        // Each column group is one page here, the rows of one month fitting on it.
        ASSERT_EQ(int(capture.Pages.size()), c.Groups) << c.Printer;
        // The font height in device pixels, rounded by MulDiv: at 300 dots per inch 8 points is
        // 300 × 8 / 72 = 33; with a page length the line height is the larger of that and the page
        // height divided by the length, without one it is the font height.
        const Integer height = MulDiv(GetDeviceCaps(Printer()->Handle(), LOGPIXELSY), c.Points, 72);
        const Integer pageLength = std::stoi(c.PageLength);
        const Integer lineHeight = pageLength ? std::max(height, Printer()->PageHeight() / pageLength) : height;
        for (const TPrintedPage& page : capture.Pages) {
            ASSERT_GE(page.Texts.size(), 6u);
            // An empty line, three lines left free, the title.
            EXPECT_EQ(page.Texts[0].Text, "     ");
            EXPECT_EQ(page.Texts[0].Y, 0);
            EXPECT_EQ(page.Texts[1].Y, 4 * lineHeight);
            EXPECT_NE(page.Texts[1].Text.find("ORDAVANE   Employees' Missing Time Report"), std::string::npos);
            for (const TPrintedText& text : page.Texts) {
                EXPECT_EQ(text.X, 0);
                EXPECT_EQ(text.FontName, "Courier New");
                EXPECT_EQ(text.FontHeight, height);
            }
        }
        const Texts first = capture.Pages[0].Lines();
        EXPECT_NE(first[3].find("For All Employees"), std::string::npos);
        // The column head starts with T01 after the row labels' width; "Total" appears on it only
        // when everything fits in one group.
        EXPECT_EQ(first[4].substr(0, 27), "                      T01  ");
        EXPECT_EQ(first[4].find("Total") != std::string::npos, c.Groups == 1) << first[4];
        // The last page ends with the grand total's period line.
        EXPECT_NE(capture.Pages.back().Lines().back().find(")   ========="), std::string::npos);
    }
}

// The prefix's file printer writes its jobs to printer-output.ps there: a folder of that name fails the job's end.
TEST_F(ReportOutput, AJobThePrinterCannotEndIsToldAsAPrintingFailure)
{
    AddTimekeepers({"AB"});
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    char prefix[MAX_PATH] = {};
    // WINEPREFIX gives the prefix path; Z: in front of it, with slashes turned to backslashes,
    // reaches printer-output.ps under the prefix.
    ASSERT_GT(GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix), 0u);
    std::string output = std::string("Z:") + prefix + "/printer-output.ps";
    std::replace(output.begin(), output.end(), '/', '\\');
    std::filesystem::remove(output);
    // A directory in place of the output file is what makes the job's end fail; it is removed
    // again right after the run.
    ASSERT_TRUE(std::filesystem::create_directory(output));
    THostRecord request = Request("440128", "440203", "M");
    request.Set("FileNumberPP", "255").Set("PrintFileName", "").Set("PrintFileNameS", "");
    Run(request);
    std::filesystem::remove(output);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    const std::string& text = dialogs_.Shown[0].Text;
    EXPECT_EQ(text.substr(0, 100), "Ordavane was unable to complete the printing of your report.\r\r"
                                  "The following error was encountered:\r\r") << text;
    // The system's "Invalid handle" text appears in the message, and the printer is no longer
    // printing afterwards.
    EXPECT_NE(text.find("Invalid handle"), std::string::npos) << text;
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_EQ(closed_, 1);
}

TEST_F(ReportOutput, WithoutAPrinterTheRunEndsWithoutAReport)
{
    AddTimekeepers({"AB"});
    data_.AddFee("fee.qf", "AB", "F", "440129", 1.0);
    THostRecord request = Request("440128", "440203", "D");
    request.Set("FileNumberPP", "255").Set("PrintFileName", "Laser");
    TScriptedPrinters none({});
    TPrinterCapture capture;
    Printer()->SetCapture(&capture);
    Run(request);
    Printer()->SetCapture(nullptr);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    // Kind "MessageBox" marks a plain message box, unlike the typed error dialogs of the other
    // failures; nothing reaches the capture.
    EXPECT_EQ(dialogs_.Shown[0].Kind, "MessageBox");
    EXPECT_EQ(dialogs_.Shown[0].Text, "You have no windows printers!\r\r"
                                      "You must have at least one windows printer in order to print ORDAVANE "
                                      "reports.");
    EXPECT_TRUE(capture.Pages.empty());
    EXPECT_EQ(closed_, 1);
}

// The demo's request as its user sees it: the screen report in the viewer's window.
TEST_F(ReportOutput, TheDemoReportInTheViewer)
{
    // Demo data dated by Date() and a run parameter built from the same date with identifier
    // 000001 and no parameter record.
    MakeDemoData(data_.Dir(), Date());
    Run(DateToHostDate(true, Date()) + "  000001", "");
    EXPECT_EQ(dialogs_.Shown.size(), 0u);
    ASSERT_EQ(processes_.Requests.size(), 1u);
    const std::string report = data_.Path("MISSTIME.ME");
    // The demo's request names the screen file MISSTIME.ME, which the viewer is started on.
    EXPECT_NE(processes_.Requests[0].CommandLine.find(data_.Folder() + "\\ MISSTIME.ME 10 W"), std::string::npos);

    auto* viewer = CreateObject<TParvueForm>(nullptr);
    ASSERT_TRUE(viewer->LoadReport(report));
    viewer->Show();
    ActivateForm(viewer);
    PumpMessages();
    // The viewer holds exactly the file's CR LF lines; the saved window image is for looking at,
    // and its path is printed to the output.
    EXPECT_EQ(viewer->Report->Lines()->Count(), Integer(FileLines(report).size()));
    const std::string shot = (std::filesystem::temp_directory_path() / "gapreport-viewer.png").string();
    EXPECT_TRUE(SaveWindowToPng(viewer->Handle(), shot));
    std::printf("report in the viewer: %s\n", shot.c_str());
    viewer->Free();
}

}  // namespace
