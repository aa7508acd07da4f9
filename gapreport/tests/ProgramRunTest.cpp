// gapreport run as the host runs it: a program of its own under the system, started with the run date and the
// report-data identifier on a data directory that the machine's alias names. It writes the screen report, starts the
// viewer (which here only logs its command line) from a program directory whose path holds a blank, and ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/Registry.h"
#include "rtl/WinApi.h"
#include "vcl/TestHelpers.h"
#include "tools/mkdemo/HostDataDir.h"
#include "AliasForTheRun.h"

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

bool HasLineStartingWith(const Texts& lines, const std::string& start)
{
    for (const std::string& line : lines) {
        if (line.compare(0, start.size(), start) == 0) return true;
    }
    return false;
}

namespace fs = std::filesystem;

// A visible window of the process with an OK button (a message box), and that button.
struct TBoxSearch {
    DWORD Process;
    HWND Button = nullptr;
};

BOOL CALLBACK NoteOKButton(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TBoxSearch*>(data);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    char text[16] = {};
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpiA(name, "Button") == 0 && std::string(text) == "OK" && IsWindowVisible(window)) search->Button = window;
    return !search->Button;
}

BOOL CALLBACK NoteBoxOfProcess(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TBoxSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->Process && IsWindowVisible(window)) EnumChildWindows(window, NoteOKButton, data);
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

    void MakeData(const std::string& startDate = "440101")
    {
        THostDataDir dir(data_.string());
        for (const char* file : {"Sysop.qc", "yempl.qf", "fee.qf", "hfee.qf", "RD000007.00"}) dir.MakeFile(file);
        dir.Insert("Sysop.qc", dir.NewRecord("Sysop.qc").Set("DateFmt", "M"));
        THostRecord employee = dir.NewRecord("yempl.qf");
        dir.Insert("yempl.qf", employee.Set("Employee Code", "AB").Set("Employee Last Name", "Baker"));
        dir.Insert("yempl.qf", employee.Set("Employee Code", "CD").Set("Employee Last Name", "Dunn"));
        THostRecord fee = dir.NewRecord("fee.qf");
        fee.Set("Client Code", "ACME").Set("Type", "F").Set("Employee Code", "AB").Set("Transaction Date", "440110");
        dir.Insert("fee.qf", fee.SetDecimal("Actual Hours", 2.5));
        THostRecord request = dir.NewRecord("RD000007.00");
        request.Set("ReportCode", "MT").Set("FileNumberPP", "000").Set("PrintFileName", "RPT00123");
        request.Set("PrintFileNameS", "NONE (PRINTING TO SCREEN)").Set("PrintSize", "W").Set("PageLength", " 66");
        request.Set("ProdStatus", "N").Set("StartTranDate", startDate).Set("EndTranDate", "440229");
        dir.Insert("RD000007.00", request.Set("StatusCodes", "M"));
    }

    // Runs the program to its end, answering each message box it shows with a click on its OK button; the number of
    // boxes.
    int RunProgram(const std::string& runDate)
    {
        int boxes = 0;
        TAliasForTheRun alias(data_.string());
        SetEnvironmentVariableA("PARVUE_LOG", ViewerLog().c_str());
        std::string commandLine = "\"" + (programs_ / "gapreport.exe").string() + "\" \"" + runDate + "  000007\"";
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
            TBoxSearch search{info.dwProcessId};
            EnumWindows(NoteBoxOfProcess, reinterpret_cast<LPARAM>(&search));
            if (!search.Button) continue;
            ++boxes;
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

}  // namespace
