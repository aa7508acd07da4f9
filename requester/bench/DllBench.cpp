// The record manager's work of requester_bench (loads in transactions of 10,000, 10,000 more records one commit each,
// gets by key, scans of 10,000 keys)
// through the entry point of wbtrv32.dll beside this program, and the same work on the native core in the same run
// (requester_bench --record-manager of the native build, started from here), with the ratio of the two times.
// Usage: requester_dll_bench [folder] [records ...]; the default sizes are 100,000 and 1,000,000 records, each read
// by as many gets and 100 scans. Both sides run with the DLL's page cache bound and show their fastest of three
// rounds of gets and scans. Beneath the times, each side's processor time of the same work (Wine's process, not its
// server): on a machine other programs load, the steadier figure. Then the same on the folder read as one other
// machines share (the rows "shared folder:"). Built with the Windows programs; run it under Wine.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "requester/bench/BenchData.h"
#include "requester/bench/BenchTiming.h"
#include "requester/bench/NativeRun.h"
#include "requester/bench/RecordManagerStore.h"
#include "rtl/WinApi.h"

namespace bench {
namespace {

constexpr int kScans = 100;
constexpr int kSingleCommits = 10000;
constexpr size_t kDllCacheBytes = size_t{4} << 20;  // the record manager's default bound
constexpr DWORD kNativeTimeoutMs = 3600 * 1000;

struct WorkTimes {
  double load = 0, singles = 0, reads = 0, scans = 0;
};

struct SideTimes {
  WorkTimes elapsed, processor;
};

class RequesterDll {
 public:
  RequesterDll() : module_(LoadLibraryA((ProgramFolder() + "wbtrv32.dll").c_str())) {
    if (!module_) throw std::runtime_error("cannot load wbtrv32.dll beside this program");
    btrCall_ = reinterpret_cast<BtrCallFn>(reinterpret_cast<void*>(GetProcAddress(module_, "BTRCALL")));
    stop_ = reinterpret_cast<StopFn>(reinterpret_cast<void*>(GetProcAddress(module_, "WBTRVSTOP")));
    if (!btrCall_ || !stop_) throw std::runtime_error("wbtrv32.dll lacks BTRCALL or WBTRVSTOP");
  }
  ~RequesterDll() { FreeLibrary(module_); }
  RequesterDll(const RequesterDll&) = delete;

  EntryPoint Entry() const {
    return {[call = btrCall_](uint16_t operation, void* posBlock, void* data, uint16_t* length, void* key,
                              uint8_t keyLength, int8_t keyNumber) {
              return call(operation, posBlock, data, length, key, keyLength, keyNumber);
            },
            [stop = stop_] { stop(); }};
  }

 private:
  using BtrCallFn = int16_t(__stdcall*)(uint16_t, void*, void*, uint16_t*, void*, uint8_t, int8_t);
  using StopFn = int16_t(__stdcall*)();

  HMODULE module_;
  BtrCallFn btrCall_ = nullptr;
  StopFn stop_ = nullptr;
};

// The record manager's setting that has it read every folder as one other machines share, read at each open.
void ReadFoldersAsShared(bool shared) { _putenv_s("REQUESTER_SHARED_FOLDERS", shared ? "1" : "0"); }

// The work through the DLL: one load, the single commits, then three rounds of gets and scans, the fastest counting;
// on the folder read as shared, or not.
SideTimes RunThroughDll(const RequesterDll& dll, const std::string& folder, const BenchWork& work, bool shared) {
  ReadFoldersAsShared(shared);
  RecordManagerStore store(folder + "\\bench.dat", true, dll.Entry());
  ReadFoldersAsShared(false);
  Measure load = Timed([&] { return store.Load(work.records, kBatch); });
  Measure singles = Timed([&] { return store.CommitEach(work.singles); });
  Measure reads, scans;
  for (int round = 0; round < kRounds; ++round) {
    KeepFaster(reads, Timed([&] { return store.GetEqual(work.readIds); }));
    KeepFaster(scans, Timed([&] { return store.Scan(work.scanStarts, kScanLength); }));
  }
  return {{load.seconds, singles.seconds, reads.seconds, scans.seconds},
          {load.cpuSeconds, singles.cpuSeconds, reads.cpuSeconds, scans.cpuSeconds}};
}

// The native run's times and, on the line after them, its processor times.
bool ReadTimes(const std::string& outputPath, SideTimes& times) {
  std::ifstream text(outputPath);
  bool elapsed = false;
  for (std::string line; std::getline(text, line);) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    WorkTimes& into = word == "times" ? times.elapsed : times.processor;
    bool read = (word == "times" || word == "processor") &&
                static_cast<bool>(fields >> into.load >> into.singles >> into.reads >> into.scans);
    if (read && word == "times") elapsed = true;
    if (read && word == "processor" && elapsed) return true;
  }
  return false;
}

// Whether the native run's times and, on the line after them, its processor times are in the output.
bool HasTimes(const std::string& outputPath) {
  SideTimes times;
  return ReadTimes(outputPath, times);
}

// The native build's requester_bench on the same work; its output goes to a file in the folder.
SideTimes RunNative(const std::string& folder, int records, bool shared) {
  const std::string outputPath = folder + "\\native.txt";
  const std::string arguments = "--record-manager \"" + UnixPath(folder) + "\" " + std::to_string(records) + " " +
                                std::to_string(records) + " " + std::to_string(kScans) + " " +
                                std::to_string(kSingleCommits) + " " + std::to_string(kDllCacheBytes) +
                                (shared ? " shared" : "");
  RunNativeProgram("requester_bench", arguments, outputPath, HasTimes, kNativeTimeoutMs);
  SideTimes times;
  ReadTimes(outputPath, times);
  return times;
}

std::string Ratio(double wine, double native) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", native > 0 ? wine / native : 0.0);
  return text;
}

// The table's own handle on the standard output, made before any native run: under Wine the process's standard
// output handle is closed by the time a program of the system beneath, started with handles of its own, has run, and
// every row written to it after was lost.
FILE* OpenTableOutput() {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return stdout;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_TEXT);
  FILE* table = descriptor >= 0 ? _fdopen(descriptor, "w") : nullptr;
  return table ? table : stdout;
}

void PrintRow(FILE* table, const std::string& label, double wine, double native) {
  std::fprintf(table, "%-52s %10.3f s %10.3f s %10s\n", label.c_str(), wine, native, Ratio(wine, native).c_str());
}

void PrintRows(FILE* table, int records, const std::string& prefix, const WorkTimes& wine, const WorkTimes& native) {
  const std::string count = std::to_string(records);
  PrintRow(table, prefix + "load " + count, wine.load, native.load);
  PrintRow(table, prefix + "one-record commits " + std::to_string(kSingleCommits), wine.singles, native.singles);
  PrintRow(table, prefix + "get equal " + count, wine.reads, native.reads);
  PrintRow(table, prefix + "scan " + std::to_string(kScans) + " x " + std::to_string(kScanLength) + " of " + count,
           wine.scans, native.scans);
}

int Main(int argc, char** argv) {
  char temporary[MAX_PATH];
  GetTempPathA(sizeof temporary, temporary);
  const std::string folder = argc > 1 ? argv[1] : std::string(temporary) + "requester-dll-bench";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  FILE* table = OpenTableOutput();
  std::fprintf(table, "Records of %d bytes, 3 keys; inserts in transactions of %zu, then %d more one commit each, as many\n"
              "gets by key as records, %d scans of %d keys; page cache %zu MiB on both sides; fastest of %d rounds\n"
              "of gets and scans.\n",
              kRecordLength, kBatch, kSingleCommits, kScans, kScanLength, kDllCacheBytes >> 20, kRounds);
  std::fprintf(table, "%-52s %12s %12s %10s\n", "", "DLL (Wine)", "native", "Wine/native");
  std::fflush(table);
  const RequesterDll dll;
  for (const int records : sizes) {
    const BenchWork work = MakeWork(records, records, kScans, kSingleCommits, kWorkSeed);
    for (const bool shared : {false, true}) {
      const SideTimes wine = RunThroughDll(dll, folder, work, shared);
      const SideTimes native = RunNative(folder, records, shared);
      const std::string prefix = shared ? "shared folder: " : "";
      PrintRows(table, records, prefix, wine.elapsed, native.elapsed);
      PrintRows(table, records, prefix + "processor: ", wine.processor, native.processor);
    }
    std::fflush(table);
  }
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::RunReportingFailure("requester_dll_bench", bench::Main, argc, argv); }
