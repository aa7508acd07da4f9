// gapreport_bench [records] [folder]: the missing-time report's read of the fee and history-fee files beside a plain
// read of the same two files, timed in one run, with their ratio, the machine's cores and its load.
// The report runs as the program runs it, its form and its data pass through the record manager over every
// timekeeper by month, without the output; the plain read reads both files from start to end in 1 MiB pieces and
// writes nothing, once through the system's cache (warm, as the report's reads are) and once bypassing it (each piece
// from the disk, unbuffered). Wine does not pass the unbuffered flag on to the system beneath: there both rows read
// the cache, and a read from the disk is timed outside Wine (dd iflag=direct of=/dev/null bs=1M, each file). Both run in three rounds, in turn, each keeping its fastest.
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

// The report's run; the hours it summed.
double RunReport(const std::string& request)
{
    TScriptedDialogs dialogs;
    TGapReportBenchForm* form = CreateObject<TGapReportBenchForm>(nullptr);
    form->RunParameter = "440215  000001";
    form->ParameterRecord = request;
    form->FormShow(form);
    const bool reported = form->Reported;
    const double hours = form->Hours.GrandTotal();
    form->Free();
    if (!dialogs.Shown.empty()) throw std::runtime_error("the report showed \"" + dialogs.Shown.front().Text + "\"");
    if (!reported) throw std::runtime_error("the report ended without its output");
    return hours;
}

// Reads the file from start to end, through the system's cache or bypassing it; its length. Unbuffered reads need
// a buffer and lengths that are whole sectors: the piece is page-aligned and a whole number of pages.
size_t ReadWhole(const std::string& path, char* piece, bool unbuffered)
{
    const DWORD flags = unbuffered ? FILE_FLAG_NO_BUFFERING : FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    size_t total = 0;
    DWORD read = 0;
    while (ReadFile(file, piece, PlainReadPiece, &read, nullptr) && read > 0) total += read;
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

    char* piece = static_cast<char*>(VirtualAlloc(nullptr, PlainReadPiece, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!piece) throw std::runtime_error("no memory for the plain read");
    bench::Measure report, plain, unbuffered;
    double hours = 0;
    for (int round = 0; round < bench::kRounds; ++round) {
        bench::KeepFaster(plain, bench::Timed([&] {
            return ReadWhole(files[0], piece, false) + ReadWhole(files[1], piece, false);
        }));
        bench::KeepFaster(unbuffered, bench::Timed([&] {
            return ReadWhole(files[0], piece, true) + ReadWhole(files[1], piece, true);
        }));
        bench::KeepFaster(report, bench::Timed([&] {
            hours = RunReport(request);
            return size_t(2 * records);
        }));
    }
    BFilesU::ShutdownHostFiles();
    ShutdownHostFiles();
    BkDefaultSession()->SetActive(false);

    std::printf("%-40s %11s %11s\n", "fastest of 3", "time", "processor");
    PrintRow("gapreport's read of both files", report);
    PrintRow("plain read of both files", plain);
    PrintRow("plain read, unbuffered", unbuffered);
    VirtualFree(piece, 0, MEM_RELEASE);
    std::printf("ratio %.2f to the plain read, %.2f to the unbuffered one; hours summed %.2f of %.2f made; load after "
                "%s\n",
                report.seconds / plain.seconds, report.seconds / unbuffered.seconds, hours, fees.Hours,
                LoadText().c_str());
    return hours == fees.Hours ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunReportingFailure("gapreport_bench", Main, argc, argv);
}
