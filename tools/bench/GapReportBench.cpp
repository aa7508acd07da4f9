// gapreport_bench [records] [folder]: the missing-time report's read of the fee and history-fee files beside the same
// aggregate computed natively (gapreport_native_bench of the native build, started from here first: through the
// record manager's native core in the report's order, and by SQLite over the same rows with the same index) and
// beside plain reads of the same two files, timed in one run, with the ratios, the machine's cores and its load.
// The report runs as the program runs it, its form and its data pass through the record manager over every
// timekeeper by month, without the output and without the form's end (where Wine waits two seconds for a window
// manager that a bare X server lacks); the plain read reads both files from start to end in 1 MiB pieces through the
// system's cache (warm, as the report's reads are) and writes nothing. Wine reads through the cache even where a
// program asks it not to: the native side reads the files cold as well (O_DIRECT). Every way runs three rounds, the
// report's in turn with the plain read, each keeping its fastest; every cell of the report is checked against SQLite's.
// The data (default 1,000,000 records per file) is made once in the folder (default gapreport-bench in the temporary
// folder) and used again while it holds as many records. Run it under Wine with an X display, as the tests run (the
// record manager's DLL is beside it), on a Release build (BUILD_TYPE=Release ./run build) for figures:
//   export WINEPREFIX=$PWD/build/release-64/wineprefix
//   xvfb-run -a /usr/lib/wine/wine64 build/release-64/bin/gapreport_bench.exe
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bk/BkSession.h"
#include "gapreport/BFilesU.h"
#include "gapreport/MissingTimeu.h"
#include "hostdata/BFilesU2.h"
#include "requester/bench/BenchTiming.h"
#include "requester/bench/NativeRun.h"
#include "rtl/WinApi.h"
#include "tools/bench/BenchFees.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostFileDefs.h"
#include "tools/mkdemo/HostRecord.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"

namespace fs = std::filesystem;

// The report's form with its output left out: the run reads and sums as the program's does.
class TGapReportBenchForm : public TMissingTimef {
    DUN_CLASS(TGapReportBenchForm, TMissingTimef)
public:
    explicit TGapReportBenchForm(TComponent* owner) : TMissingTimef(owner) {}

    bool Reported = false;

    void PrintOut(TStringList*) override { Reported = true; }
};

namespace {

constexpr int DefaultRecords = 1000000;
constexpr DWORD PlainReadPiece = DWORD{1} << 20;
constexpr const char* MadeMark = "made.txt";
constexpr unsigned long NativeTimeoutMs = 3600 * 1000;
constexpr double HoursTolerance = 1e-6;

// Hours by timekeeper code and row key ("YYMM").
using TCells = std::map<std::pair<std::string, std::string>, double>;

// What the native side measured: its times by label, fastest of three, and SQLite's cells.
struct TNativeRun {
    std::vector<std::pair<std::string, bench::Measure>> Times;
    TCells Cells;
    bool Ended = false;
};


// A report of every timekeeper by month over the records' span, to the screen, as the host passes it on the command
// line (without the record's autoincrement field).
std::string ReportRequest(const TBenchFees& fees)
{
    THostRecord request(THostFileDefs::Builtin().Layout("REPORTDATA"));
    request.Set("ReportCode", "MT").Set("FileNumberPP", "000").Set("PrintFileName", "MISSTIME");
    request.Set("PrintFileNameS", "NONE (PRINTING TO SCREEN)").Set("PrintSize", "W").Set("PageLength", " 66");
    request.Set("ProdStatus", "N").Set("StartTranDate", fees.StartDate).Set("EndTranDate", fees.EndDate);
    request.Set("StatusCodes", "M");
    return request.Bytes().substr(4);
}

std::string MarkOf(int records)
{
    return std::to_string(records) + " records per file";
}

// Makes the data unless the folder holds that of the same size.
void MakeDataOnce(const std::string& folder, int records)
{
    std::string mark;
    std::getline(std::ifstream(fs::path(folder) / MadeMark), mark);
    if (mark == MarkOf(records)) return;
    std::printf("making %d fee and %d history-fee records in %s\n", records, records, folder.c_str());
    std::fflush(stdout);
    fs::remove_all(folder);
    const bench::Measure made = bench::Timed([&] {
        MakeBenchFees(folder, records);
        return size_t(2 * records);
    });
    std::ofstream(fs::path(folder) / MadeMark) << MarkOf(records) << "\n";
    std::printf("made in %.1f s\n", made.seconds);
}

// The report's run, timed from the form's making to the end of its data pass; the hours it summed, its cells.
double RunReport(const std::string& request, size_t records, bench::Measure& measure, TCells& cells)
{
    TScriptedDialogs dialogs;
    TGapReportBenchForm* form = nullptr;
    measure = bench::Timed([&] {
        form = CreateObject<TGapReportBenchForm>(nullptr);
        form->RunParameter = "440215  000001";
        form->ParameterRecord = request;
        form->FormShow(form);
        return records;
    });
    const bool reported = form->Reported;
    const double hours = form->Hours.GrandTotal();
    cells.clear();
    for (const std::string& code : form->Hours.ColumnNames()) {
        for (int row = 0; row < form->Rows.Count(); ++row) {
            const double cell = form->Hours.Cell(form->Hours.ColumnOf(code), row);
            if (cell != 0) cells[{code, form->Rows.Keys()[size_t(row)]}] = cell;
        }
    }
    form->Free();
    if (!dialogs.Shown.empty()) throw std::runtime_error("the report showed \"" + dialogs.Shown.front().Text + "\"");
    if (!reported) throw std::runtime_error("the report ended without its output");
    return hours;
}

// Reads the file from start to end; its length.
size_t ReadWhole(const std::string& path, std::vector<char>& piece)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    size_t total = 0;
    DWORD read = 0;
    while (ReadFile(file, piece.data(), DWORD(piece.size()), &read, nullptr) && read > 0) total += read;
    CloseHandle(file);
    return total;
}

// The system's load averages, where the system beneath Wine shows them.
std::string LoadText()
{
    std::string load;
    std::getline(std::ifstream("Z:\\proc\\loadavg"), load);
    return load.empty() ? "not known" : load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
}

// The native side's output: "time <label>: <seconds> <processor>", "cell <code> <key> <hours>", then "end".
TNativeRun ReadNativeRun(const std::string& outputPath)
{
    TNativeRun run;
    std::ifstream text(outputPath);
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "end") run.Ended = true;
        if (word == "time") {
            const size_t colon = line.find(':');
            bench::Measure measure;
            std::istringstream(line.substr(colon + 1)) >> measure.seconds >> measure.cpuSeconds;
            run.Times.emplace_back(line.substr(5, colon - 5), measure);
        }
        std::string code, key;
        double hours = 0;
        if (word == "cell" && fields >> code >> key >> hours) run.Cells[{code, key}] = hours;
    }
    return run;
}

bool NativeRunEnded(const std::string& outputPath)
{
    std::ifstream text(outputPath);
    for (std::string line; std::getline(text, line);) {
        if (line == "end" || line.rfind("gapreport_native_bench:", 0) == 0) return true;
    }
    return false;
}

// The fee fields the native side reads: offsets of the employee, date, type, HNDR and hours, the hours' length and
// decimals.
std::string FeeFieldsArgument()
{
    const Layoutc::TLayout& fees = THostFileDefs::Builtin().Layout("FEES");
    std::string text;
    for (const char* name : {"Employee Code", "Transaction Date", "Type", "HNDR"}) {
        text += std::to_string(FieldOf(fees, name).Offset) + ",";
    }
    const Layoutc::TField& hours = FieldOf(fees, "Actual Hours");
    return text + std::to_string(hours.Offset) + "," + std::to_string(hours.Length) + "," + std::to_string(hours.Decimals);
}

TNativeRun RunNativeSide(const std::string& folder, const TBenchFees& fees)
{
    std::string codes;
    for (const std::string& code : fees.Timekeepers) codes += (codes.empty() ? "" : ",") + code;
    const std::string arguments = "\"" + bench::UnixPath(folder) + "\" " + fees.StartDate + " " + fees.EndDate + " " +
                                  codes + " " + FeeFieldsArgument();
    const std::string outputPath = folder + "\\native.txt";
    std::printf("native side: the record manager's core and SQLite (loaded once from the files)\n");
    std::fflush(stdout);
    bench::RunNativeProgram("gapreport_native_bench", arguments, outputPath, NativeRunEnded, NativeTimeoutMs);
    TNativeRun run = ReadNativeRun(outputPath);
    if (!run.Ended) throw std::runtime_error("the native side failed; see " + outputPath);
    return run;
}

// The first cell where the report and SQLite differ; empty where every cell agrees.
std::string FirstDifference(const TCells& report, const TCells& sqlite)
{
    TCells all = report;
    for (const auto& [cell, hours] : sqlite) all.emplace(cell, 0);
    for (const auto& [cell, hours] : all) {
        const auto in = [&](const TCells& cells) { return cells.count(cell) ? cells.at(cell) : 0.0; };
        if (std::abs(in(report) - in(sqlite)) > HoursTolerance) {
            return cell.first + " " + cell.second + ": report " + std::to_string(in(report)) + ", SQLite " +
                   std::to_string(in(sqlite));
        }
    }
    return "";
}

void PrintRow(const std::string& label, const bench::Measure& measure, const bench::Measure& report)
{
    std::printf("%-44s %9.3f s %9.3f s %8.2f\n", label.c_str(), measure.seconds, measure.cpuSeconds,
                report.seconds / measure.seconds);
}

int Main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : DefaultRecords;
    const std::string folder = argc > 2 ? fs::absolute(argv[2]).string()
                                        : (fs::temp_directory_path() / "gapreport-bench").string();
    if (records <= 0) throw std::runtime_error("records: a positive number");
    MakeDataOnce(folder, records);

    TMachineRegistryOverride registry;
    WriteDemoRegistry(folder);
    ReadRunDirectories();
    HostDataDirectory = DataDirectory;
    const TBenchFees fees = BenchFeesOf(records);
    const std::string request = ReportRequest(fees);
    const std::vector<std::string> files = {folder + "\\fee.qf", folder + "\\hfee.qf"};

    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    std::printf("%d fee and %d history-fee records (%.1f and %.1f MiB); %lu cores, load %s\n", records, records,
                double(fs::file_size(files[0])) / (1 << 20), double(fs::file_size(files[1])) / (1 << 20),
                (unsigned long)system.dwNumberOfProcessors, LoadText().c_str());
    std::fflush(stdout);

    const TNativeRun native = RunNativeSide(folder, fees);
    std::vector<char> piece(PlainReadPiece);
    bench::Measure report, plain;
    double hours = 0;
    TCells cells;
    for (int round = 0; round < bench::kRounds; ++round) {
        bench::KeepFaster(plain, bench::Timed([&] { return ReadWhole(files[0], piece) + ReadWhole(files[1], piece); }));
        bench::Measure run;
        hours = RunReport(request, size_t(2 * records), run, cells);
        bench::KeepFaster(report, run);
    }
    BFilesU::ShutdownHostFiles();
    ShutdownHostFiles();
    BkDefaultSession()->SetActive(false);

    std::printf("%-44s %11s %11s %8s\n", "fastest of 3", "time", "processor", "report/");
    PrintRow("gapreport's data pass (Wine)", report, report);
    for (const auto& [label, measure] : native.Times) PrintRow(label, measure, report);
    PrintRow("warm plain read (Wine)", plain, report);
    const std::string difference = FirstDifference(cells, native.Cells);
    std::printf("hours summed %.2f of %.2f made; %zu cells, %s; load after %s\n", hours, fees.Hours, cells.size(),
                difference.empty() ? "each as SQLite's" : ("first differing " + difference).c_str(), LoadText().c_str());
    return hours == fees.Hours && difference.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunReportingFailure("gapreport_bench", Main, argc, argv);
}
