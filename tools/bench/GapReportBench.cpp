// gapreport_bench [records] [folder]: the missing-time report's read of the fee and history-fee files beside a plain
// read of the same two files, timed in one run, with their ratio, the machine's cores and its load.
// The report runs as the program runs it, its form and its data pass through the record manager over every
// timekeeper by month, without the output and without the form's end (where Wine waits two seconds for a window
// manager that a bare X server lacks); the plain read reads both files from start to end in 1 MiB pieces through the
// system's cache (warm, as the report's reads are) and writes nothing. Wine reads through the cache even where a
// program asks it not to: a read from the disk is timed outside Wine (dd iflag=direct of=/dev/null bs=1M, each file).
// Both run in three rounds, in turn, each keeping its fastest.
// The data (default 1,000,000 records per file) is made once in the folder (default gapreport-bench in the temporary
// folder) and used again while it holds as many records. Run it under Wine with an X display, as the tests run (the
// record manager's DLL is beside it), on a Release build (BUILD_TYPE=Release ./run build) for figures:
//   export WINEPREFIX=$PWD/build/release-64/wineprefix
//   xvfb-run -a /usr/lib/wine/wine64 build/release-64/bin/gapreport_bench.exe
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bk/BkSession.h"
#include "gapreport/BFilesU.h"
#include "gapreport/MissingTimeu.h"
#include "hostdata/BFilesU2.h"
#include "requester/bench/BenchTiming.h"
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

// The report's run, timed from the form's making to the end of its data pass; the hours it summed.
double RunReport(const std::string& request, size_t records, bench::Measure& measure)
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

void PrintRow(const char* label, const bench::Measure& measure)
{
    std::printf("%-40s %9.3f s %9.3f s\n", label, measure.seconds, measure.cpuSeconds);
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

    std::vector<char> piece(PlainReadPiece);
    bench::Measure report, plain;
    double hours = 0;
    for (int round = 0; round < bench::kRounds; ++round) {
        bench::KeepFaster(plain, bench::Timed([&] { return ReadWhole(files[0], piece) + ReadWhole(files[1], piece); }));
        bench::Measure run;
        hours = RunReport(request, size_t(2 * records), run);
        bench::KeepFaster(report, run);
    }
    BFilesU::ShutdownHostFiles();
    ShutdownHostFiles();
    BkDefaultSession()->SetActive(false);

    std::printf("%-40s %11s %11s\n", "fastest of 3", "time", "processor");
    PrintRow("gapreport's read of both files", report);
    PrintRow("plain read of both files", plain);
    std::printf("ratio %.2f; hours summed %.2f of %.2f made; load after %s\n", report.seconds / plain.seconds, hours,
                fees.Hours, LoadText().c_str());
    return hours == fees.Hours ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunReportingFailure("gapreport_bench", Main, argc, argv);
}
