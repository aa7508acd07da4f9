// gapreport run as the host runs it: a program of its own under the system, started with the run date and the
// report-data identifier (and the parameter record, where the host passes it) on a data directory that the machine's
// alias names. It writes the screen report, starts the viewer (which here only logs its command line) from a program
// directory whose path holds a blank, and ends; a named text file or the printer take the other kinds of report; a
// request it cannot read ends it after its message; the host writing fees while it reads changes nothing it counted.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostdata/tests/ProgramWindows.h"
#include "hostdata/tests/SecondProcess.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/Registry.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"
#include "tools/mkdemo/HostDataDir.h"
#include "AliasForTheRun.h"
#include "GapReportData.h"

namespace {

using Texts = std::vector<std::string>;

Texts OutputFileLines(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    Texts lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string HexOf(const std::string& bytes)
{
    std::string hex;
    for (unsigned char c : bytes) hex += "0123456789ABCDEF"[c >> 4] + std::string(1, "0123456789ABCDEF"[c & 15]);
    return hex;
}

bool HasLineStartingWith(const Texts& lines, const std::string& start)
{
    for (const std::string& line : lines) {
        if (line.compare(0, start.size(), start) == 0) return true;
    }
    return false;
}

namespace fs = std::filesystem;

// A visible window of the process with an OK button (a message box), that button and the box's text (or its caption
// in brackets).
struct TBoxSearch {
    DWORD Process;
    HWND Button = nullptr;
    std::string Text;
};

BOOL CALLBACK NoteOKButton(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TBoxSearch*>(data);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpiA(name, "Static") == 0 && text[0]) search->Text = text;
    if (lstrcmpiA(name, "Button") == 0 && std::string(text) == "OK" && IsWindowVisible(window)) search->Button = window;
    return TRUE;
}

BOOL CALLBACK NoteBoxOfProcess(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TBoxSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->Process && IsWindowVisible(window) && !search->Button) {
        EnumChildWindows(window, NoteOKButton, data);
        // A box of the program's own draws its text: its caption stands for it.
        if (search->Button && search->Text.empty()) search->Text = "(" + WindowTextOf(window) + ")";
    }
    return !search->Button;
}

// The program on scratch data as the host starts it, from a program directory whose path holds a blank. The
// request: all timekeepers by month, January and February 2024, to the screen.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path temp = fs::temp_directory_path();
        const std::string id = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++runs_);
        programs_ = temp / ("gap programs " + id);
        data_ = temp / ("gapdata_" + id);
        fs::remove_all(programs_);
        fs::remove_all(data_);
        fs::create_directories(programs_);
        const fs::path bin = fs::path(ExtractFileDir(ParamStr(0)));
        for (const char* file : {"gapreport.exe", "Parvue.exe", "wbtrv32.dll", "boreac32.dll"}) {
            if (fs::exists(bin / file)) fs::copy_file(bin / file, programs_ / file);
        }
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(programs_, ignored);
        fs::remove_all(data_, ignored);
    }

    // AB's fees (timekeepers AB and CD, AB with time on 10 January 2024), the system options and the request: all
    // timekeepers by month, from the start date to 29 February 2024, to the screen (changed by the caller).
    void MakeData(const std::string& startDate = "440101",
                  const std::function<void(THostRecord&)>& changeRequest = nullptr, int fees = 1)
    {
        THostDataDir dir(data_.string());
        for (const char* file : {"Sysop.qc", "yempl.qf", "fee.qf", "hfee.qf", "RD000007.00"}) dir.MakeFile(file);
        dir.Insert("Sysop.qc", dir.NewRecord("Sysop.qc").Set("DateFmt", "M"));
        THostRecord employee = dir.NewRecord("yempl.qf");
        dir.Insert("yempl.qf", employee.Set("Employee Code", "AB").Set("Employee Last Name", "Baker"));
        dir.Insert("yempl.qf", employee.Set("Employee Code", "CD").Set("Employee Last Name", "Dunn"));
        THostRecord fee = dir.NewRecord("fee.qf");
        fee.Set("Client Code", "ACME").Set("Type", "F").Set("Employee Code", "AB").Set("Transaction Date", "440110");
        for (int i = 0; i < fees; ++i) dir.Insert("fee.qf", fee.SetDecimal("Actual Hours", 2.5));
        request_ = dir.NewRecord("RD000007.00");
        request_->Set("ReportCode", "MT").Set("FileNumberPP", "000").Set("PrintFileName", "RPT00123");
        request_->Set("PrintFileNameS", "NONE (PRINTING TO SCREEN)").Set("PrintSize", "W").Set("PageLength", " 66");
        request_->Set("ProdStatus", "N").Set("StartTranDate", startDate).Set("EndTranDate", "440229");
        request_->Set("StatusCodes", "M");
        if (changeRequest) changeRequest(*request_);
        dir.Insert("RD000007.00", *request_);
    }

    // Runs the program with the run date and the request's identifier to its end, answering each message box it shows
    // with a click on its OK button; the number of boxes (their texts in boxTexts_). The host passes the parameter
    // record as a second argument where it has one.
    int RunProgram(const std::string& runDate, const std::string& parameterRecord = "")
    {
        std::string arguments = "\"" + runDate + "  000007\"";
        if (!parameterRecord.empty()) arguments += " \"" + parameterRecord + "\"";
        return RunProgramWith(arguments);
    }

    int RunProgramWith(const std::string& arguments)
    {
        int boxes = 0;
        TAliasForTheRun alias(data_.string());
        SetEnvironmentVariableA("PARVUE_LOG", ViewerLog().c_str());
        std::string commandLine = "\"" + (programs_ / "gapreport.exe").string() + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                            nullptr, &startup, &info);
        SetEnvironmentVariableA("PARVUE_LOG", nullptr);
        EXPECT_TRUE(started) << commandLine;
        if (!started) return boxes;
        const DWORD begin = GetTickCount();
        while (WaitForSingleObject(info.hProcess, 200) == WAIT_TIMEOUT) {
            if (GetTickCount() - begin > 60000) {
                ADD_FAILURE() << "gapreport did not end by itself";
                TerminateProcess(info.hProcess, 1);
                WaitForSingleObject(info.hProcess, 10000);
                break;
            }
            TBoxSearch search{info.dwProcessId, nullptr, {}};
            EnumWindows(NoteBoxOfProcess, reinterpret_cast<LPARAM>(&search));
            if (!search.Button) continue;
            ++boxes;
            boxTexts_.push_back(search.Text);
            MouseClickWindow(search.Button);
            const DWORD clicked = GetTickCount();
            while (IsWindow(search.Button) && GetTickCount() - clicked < 5000) Sleep(100);
        }
        GetExitCodeProcess(info.hProcess, &exitCode_);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return boxes;
    }

    std::string ViewerLog() const { return (data_ / "viewer.log").string(); }
    Texts Report() const { return OutputFileLines((data_ / "RPT00123.23").string()); }

    static inline int runs_ = 0;
    fs::path programs_;
    fs::path data_;
    std::optional<THostRecord> request_;
    Texts boxTexts_;
    DWORD exitCode_ = STILL_ACTIVE;
};

TEST_F(ProgramRun, TheReportIsWrittenTheViewerStartedAndTheProgramEnds)
{
    MakeData();
    EXPECT_EQ(RunProgram("450215"), 0);
    EXPECT_EQ(exitCode_, 0u);

    const Texts report = Report();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "     ");
    EXPECT_TRUE(HasLineStartingWith(report, "                                 ORDAVANE   Employees' Missing Time"));
    EXPECT_TRUE(HasLineStartingWith(report, "                                 For All Employees"));
    EXPECT_TRUE(HasLineStartingWith(report, "     Jan 2024 "));
    EXPECT_TRUE(HasLineStartingWith(report, "     Feb 2024 "));
    EXPECT_TRUE(HasLineStartingWith(report, "         CD   Dunn"));
    const std::string viewer = "\"" + (programs_ / "Parvue").string() + "\" " + data_.string() + "\\ RPT00123.23 10 W";
    EXPECT_EQ(OutputFileLines(ViewerLog()), Texts{viewer});
    EXPECT_FALSE(fs::exists(data_ / "temp#$.bat"));
}

// A date the program cannot read is told with the date it uses instead, and the report is written all the same.
TEST_F(ProgramRun, AnUnreadableDateIsToldAndTheReportWrittenWithTheDateItNames)
{
    MakeData();
    EXPECT_EQ(RunProgram("45x215"), 1);
    EXPECT_EQ(exitCode_, 0u);
    EXPECT_TRUE(HasLineStartingWith(Report(), "     Feb 2024 "));

    fs::remove_all(data_);
    MakeData("441301");
    EXPECT_EQ(RunProgram("450215"), 1);
    EXPECT_EQ(exitCode_, 0u);
    const Texts report = Report();
    EXPECT_TRUE(HasLineStartingWith(report, "     Jan 1981 ")) << "the report starts at the date the box names";
    EXPECT_TRUE(HasLineStartingWith(report, "     Feb 2024 "));
}

// The other outputs and kinds the host asks for: days to a named text file, quarters by the parameter record on the
// command line to a named text file, years on the printer. None starts the viewer.
TEST_F(ProgramRun, EachKindGoesToTheTextFileOrThePrinterTheRequestNames)
{
    // A short name: the request holds 42 characters of it.
    const std::string file = "C:\\gapreport_" + std::to_string(GetCurrentProcessId()) + ".txt";
    const struct {
        const char* Kind;
        bool OnCommandLine;
        bool ToPrinter;
        const char* Row;  // a row line of the text file
    } cases[] = {{"D", false, false, "     Wed 01/10/24     2.50 "},
                 {"Q", true, false, "     Q1 24            2.50 "},
                 {"Y", false, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        fs::remove_all(data_);
        std::remove(file.c_str());
        std::remove(PrinterOutputFile().c_str());
        MakeData("440101", [&](THostRecord& request) {
            request.Set("StatusCodes", c.Kind).Set("PrintFileName", "");
            if (c.ToPrinter)
                request.Set("FileNumberPP", "255").Set("PrintFileNameS", "");
            else
                request.Set("PrintFileNameS", file);
        });
        EXPECT_EQ(RunProgram("450215", c.OnCommandLine ? CommandLineRecord(*request_) : ""), 0);
        EXPECT_EQ(exitCode_, 0u);
        EXPECT_FALSE(fs::exists(ViewerLog())) << "the viewer is only for the screen";
        if (c.ToPrinter) {
            EXPECT_EQ(PrintedPages(), 1);
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        const Texts report = OutputFileLines(file);
        EXPECT_TRUE(HasLineStartingWith(report, "                                 ORDAVANE   Employees' Missing Time"));
        EXPECT_TRUE(HasLineStartingWith(report, c.Row));
        EXPECT_FALSE(fs::exists(data_ / "RPT00123.23"));
    }
    std::remove(file.c_str());
}

// A request the program cannot read is told, and the program ends without a report and without the viewer: the
// request's file missing, a blank page length in it, a first parameter without the request's identifier, none at all
// (whose run date is told as unreadable first).
TEST_F(ProgramRun, ARequestThatCannotBeReadIsToldAndNoReportIsWritten)
{
    const struct {
        bool Missing;
        const char* PageLength;
        const char* Arguments;
        Texts Messages;
    } cases[] = {{true, " 66", "\"450215  000007\"", {"Unable to open RepDat"}},
                 {false, "   ", "\"450215  000007\"", {"Unable to read RepDat"}},
                 {false, " 66", "450215", {"Unable to open RepDat"}},
                 {false, " 66", "", {"(Error)", "Unable to open RepDat"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        fs::remove_all(data_);
        MakeData("440101", [&](THostRecord& request) { request.Set("PageLength", c.PageLength); });
        if (c.Missing) fs::remove(data_ / "RD000007.00");
        boxTexts_.clear();
        EXPECT_EQ(RunProgramWith(c.Arguments), int(c.Messages.size()));
        EXPECT_EQ(boxTexts_, c.Messages);
        EXPECT_EQ(exitCode_, 0u);
        EXPECT_FALSE(fs::exists(data_ / "RPT00123.23"));
        EXPECT_FALSE(fs::exists(ViewerLog()));
    }
}

// The host enters CD's fees, one after another, while the report reads AB's 800, and holds one of them and the
// record of EF (who has no time) locked: no error shows, every one of AB's hours is counted and EF is named.
TEST_F(ProgramRun, TheHostWritingAndHoldingRecordsWhileTheReportReadsChangesNothingItCounted)
{
    MakeData("440101", nullptr, 800);
    std::string fee;
    {
        THostDataDir dir(data_.string());
        dir.Insert("yempl.qf", dir.NewRecord("yempl.qf").Set("Employee Code", "EF").Set("Employee Last Name", "Fry"));
        THostRecord record = dir.NewRecord("fee.qf");
        record.Set("Client Code", "BOLT").Set("Type", "F").Set("Employee Code", "CD").Set("Transaction Date", "440112");
        fee = record.SetDecimal("Actual Hours", 1.0).Bytes().substr(4);
    }
    const auto heldFee = LockRecordElsewhere(data_.string(), "fee.qf", "ACME          F440110");
    const auto heldEmployee = LockRecordElsewhere(data_.string(), "yempl.qf", "EF  ");
    ASSERT_TRUE(heldFee && heldEmployee);
    TProcessSignal writing;
    TSecondProcess host("host_peer.exe", "fill \"" + data_.string() + "\" fee.qf " + HexOf(fee) + " " + writing.Name());
    ASSERT_TRUE(host.WaitForEvent(writing.Handle())) << "the host wrote no fee";
    EXPECT_EQ(RunProgram("450215"), 0) << (boxTexts_.empty() ? "" : boxTexts_[0]);
    host.Kill();
    EXPECT_EQ(exitCode_, 0u);
    const Texts report = Report();
    EXPECT_TRUE(HasLineStartingWith(report, "     Jan 2024     2,000.00 "));
    EXPECT_TRUE(HasLineStartingWith(report, std::string(18, ' ') + "2,000.00 ")) << "AB's total";
    EXPECT_TRUE(HasLineStartingWith(report, "         EF   Fry")) << "the held employee's name";
}

}  // namespace
