// Runs the same work on the record manager, SQLite and LMDB and prints the times and their ratios from one run.
// Usage: requester_bench [folder] [records] [reads] [scans] [single commits]; scans read 10,000 keys each. Each store
// loads once, then inserts the single commits' records one commit each; reads and scans run in rounds, the stores in turn, and the fastest round of each counts. The open row opens each
// store in a process of its own and counts the memory that process gains by the open and by a full scan (and, of the
// latter, what is not pages of a mapped file, which the system pages in and out). The record file's size is broken
// down beneath the file size row. Build it
// optimised in a native build: cmake -S . -B build/bench -G Ninja -DDUN_NATIVE=ON -DCMAKE_BUILD_TYPE=Release, then
// cmake --build build/bench --target requester_bench; it needs SQLite's and LMDB's development files.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "requester/bench/BenchData.h"
#include "requester/bench/BenchTiming.h"
#include "requester/bench/LmdbStore.h"
#include "requester/bench/RecordManagerStore.h"
#include "requester/bench/SpaceReport.h"
#include "requester/bench/SqliteStore.h"

namespace bench {
namespace {

struct Settings {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "requester-bench";
  int records = 1000000;
  int reads = 1000000;
  int scans = 100;
  int singles = 10000;
};

// Opening a store that holds the records, in a fresh process: the time the open takes and the memory the process
// gains by it and by a full scan of the name key afterwards.
struct OpenCost {
  double seconds = 0;
  double openMiB = 0;
  double scanMiB = 0;
  double scanOwnMiB = 0;  // of scanMiB, the process's own memory: not pages of a mapped file
  size_t scanned = 0;
};

struct Results {
  Measure load, singles, reads, scans;
  double fileMiB = 0;  // the store's files after the work, closed
  Measure readsInOneTransaction;  // LMDB only
  OpenCost open;
};

using StoreMaker = std::function<std::unique_ptr<BenchStore>(bool create)>;

std::filesystem::path StorePath(const std::filesystem::path& folder, const std::string& kind) {
  return folder / ("bench." + kind);
}

// The bytes a closed store keeps: its file (and SQLite's log beside it), or the files of LMDB's folder.
double StoreMiB(const std::filesystem::path& path) {
  uintmax_t bytes = 0;
  if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::directory_iterator(path))
      if (entry.is_regular_file()) bytes += entry.file_size();
  } else {
    for (const char* suffix : {"", "-wal"})
      if (std::filesystem::exists(path.string() + suffix)) bytes += std::filesystem::file_size(path.string() + suffix);
  }
  return static_cast<double>(bytes) / (1 << 20);
}

// A count of at least least, or a failure naming what it counts.
int CountOf(const char* text, int least, const char* what) {
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || count < least || count > 100000000)
    throw std::invalid_argument(std::string("not a count of ") + what + ": \"" + text + "\"");
  return static_cast<int>(count);
}

Settings ReadSettings(int argc, char** argv) {
  Settings settings;
  if (argc > 1 && argv[1][0] == '-') throw std::invalid_argument(std::string("unknown option or arguments: ") + argv[1]);
  if (argc > 1) settings.folder = argv[1];
  if (argc > 2) settings.records = CountOf(argv[2], 1, "records");
  if (argc > 3) settings.reads = CountOf(argv[3], 0, "reads");
  if (argc > 4) settings.scans = CountOf(argv[4], 0, "scans");
  if (argc > 5) settings.singles = CountOf(argv[5], 0, "single commits");
  return settings;
}

double ResidentMiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The resident memory that is the process's own, not pages of a mapped file, which the system pages in and out.
double OwnResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string field;
  double kib = 0;
  while (status >> field)
    if (field == "RssAnon:" && status >> kib) break;
  return kib / 1024;
}

// In the process started by MeasureOpen: opens the store and writes its OpenCost to standard output.
int ReportOpen(const StoreMaker& make, int records) {
  OpenCost cost;
  const double before = ResidentMiB(), ownBefore = OwnResidentMiB();
  std::unique_ptr<BenchStore> store;
  cost.seconds = Timed([&] {
                   store = make(false);
                   return size_t{0};
                 }).seconds;
  cost.openMiB = ResidentMiB() - before;
  cost.scanned = store->Scan({std::string(kNameLength, '\0')}, records);
  cost.scanMiB = ResidentMiB() - before;
  cost.scanOwnMiB = OwnResidentMiB() - ownBefore;
  std::printf("%.6f %.3f %.3f %.3f %zu\n", cost.seconds, cost.openMiB, cost.scanMiB, cost.scanOwnMiB, cost.scanned);
  return 0;
}

// Runs this program again as "--open <store> <folder> <records>", so that nothing of this process counts.
OpenCost MeasureOpen(const std::string& store, const Settings& settings) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --open " + store + " '" + settings.folder.string() + "' " +
                              std::to_string(settings.records);
  FILE* child = popen(command.c_str(), "r");
  if (!child) throw std::runtime_error("cannot start " + command);
  OpenCost cost;
  const int read = std::fscanf(child, "%lf %lf %lf %lf %zu", &cost.seconds, &cost.openMiB, &cost.scanMiB,
                               &cost.scanOwnMiB, &cost.scanned);
  if (pclose(child) != 0 || read != 5) throw std::runtime_error("the open measurement failed: " + command);
  return cost;
}

std::string Ratio(double ours, double theirs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours > 0 ? theirs / ours : 0.0);
  return text;
}

// One row: our figure, SQLite's and LMDB's, then how many times ours theirs are (above 1: ours is smaller).
void PrintRow(const std::string& label, const char* format, double ours, double sqlite, double lmdb) {
  char cells[3][32];
  std::snprintf(cells[0], sizeof cells[0], format, ours);
  std::snprintf(cells[1], sizeof cells[1], format, sqlite);
  std::snprintf(cells[2], sizeof cells[2], format, lmdb);
  std::printf("%-30s %12s %12s %12s %10s %10s\n", label.c_str(), cells[0], cells[1], cells[2],
              Ratio(ours, sqlite).c_str(), Ratio(ours, lmdb).c_str());
}

void PrintTimes(const std::string& label, const Measure& ours, const Measure& sqlite, const Measure& lmdb) {
  PrintRow(label, "%.3f s", ours.seconds, sqlite.seconds, lmdb.seconds);
  PrintRow("  processor time", "%.3f s", ours.cpuSeconds, sqlite.cpuSeconds, lmdb.cpuSeconds);
  if (ours.delivered != sqlite.delivered || ours.delivered != lmdb.delivered)
    std::printf("  (different results: %zu / %zu / %zu records)\n", ours.delivered, sqlite.delivered, lmdb.delivered);
}

// Ours on the folder read as shared, and how many times the local time it takes.
void PrintShared(const Measure& local, const Measure& shared) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3f s", shared.seconds);
  std::printf("%-30s %12s %12s %12s %10s x local\n", "  on a shared folder", time, "", "",
              Ratio(local.seconds, shared.seconds).c_str());
  if (shared.delivered != local.delivered)
    std::printf("  (different results: %zu / %zu records)\n", shared.delivered, local.delivered);
}

// The core's own entry point, with a page cache of the bytes given.
EntryPoint CoreEntry(size_t cacheBytes) {
  reqcore::SetPageCacheBytes(cacheBytes);
  return {[](uint16_t operation, void* posBlock, void* data, uint16_t* length, void* key, uint8_t keyLength,
             int8_t keyNumber) {
            return reqcore::CoreCall(reqcore::ClientKey::Default(), operation, posBlock, data, length, key, keyLength,
                                     keyNumber);
          },
          [] { reqcore::CoreStop(); }};
}

// The record manager on the same folder read as one other machines share (the setting a firm gives it for such a
// folder, read at the open): no mapped view, every meta page read from the file.
std::unique_ptr<BenchStore> OpenAsShared(const std::string& path, bool create, size_t cacheBytes) {
  setenv("REQUESTER_SHARED_FOLDERS", "1", 1);
  auto store = std::make_unique<RecordManagerStore>(path, create, CoreEntry(cacheBytes));
  unsetenv("REQUESTER_SHARED_FOLDERS");
  return store;
}

StoreMaker Maker(const std::string& kind, const std::filesystem::path& folder, size_t cacheBytes) {
  const std::string path = StorePath(folder, kind).string();
  return [kind, path, cacheBytes](bool create) -> std::unique_ptr<BenchStore> {
    if (kind == "sqlite") return std::make_unique<SqliteStore>(path, create, cacheBytes);
    if (kind == "lmdb") return std::make_unique<LmdbStore>(path, create);
    if (kind == "shared") return OpenAsShared(path, create, cacheBytes);
    return std::make_unique<RecordManagerStore>(path, create, CoreEntry(cacheBytes));
  };
}

// One store under test: it is loaded once and then reads and scans in turn with the others.
struct Contender {
  std::string kind;
  std::unique_ptr<BenchStore> store;
  Results results;
};

void Report(const std::string& what) {
  std::printf("  %s\n", what.c_str());
  std::fflush(stdout);
}

// Every store is loaded, then reads and scans run in rounds, the stores in turn within each, so that a change of
// the machine's speed falls on all of them alike; each keeps its fastest round.
void RunWork(std::span<Contender> contenders, const Settings& settings, const BenchWork& work, size_t cacheBytes) {
  for (Contender& c : contenders) {
    c.store = Maker(c.kind, settings.folder, cacheBytes)(true);
    c.results.load = Timed([&] { return c.store->Load(work.records, kBatch); });
    c.results.singles = Timed([&] { return c.store->CommitEach(work.singles); });
    Report(c.store->Name() + " loaded");
  }
  for (int round = 1; round <= kRounds; ++round) {
    for (Contender& c : contenders) {
      KeepFaster(c.results.reads, Timed([&] { return c.store->GetEqual(work.readIds); }));
      if (auto* lmdb = dynamic_cast<LmdbStore*>(c.store.get()))
        KeepFaster(c.results.readsInOneTransaction,
                   Timed([&] { return lmdb->GetEqualInOneTransaction(work.readIds); }));
    }
    for (Contender& c : contenders)
      KeepFaster(c.results.scans, Timed([&] { return c.store->Scan(work.scanStarts, kScanLength); }));
    Report("round " + std::to_string(round) + " of " + std::to_string(kRounds) + " done");
  }
  for (Contender& c : contenders) {
    c.store.reset();
    c.results.fileMiB = StoreMiB(StorePath(settings.folder, c.kind));
  }
}

// The record manager alone, for the benchmark of its DLL: the work's four times in seconds on one line, and the
// process's processor time of each on the next; with "shared" after the arguments, on the folder read as shared.
// Usage: requester_bench --record-manager <folder> <records> <reads> <scans> <single commits> <page cache bytes>
// [shared].
int ReportRecordManager(int argc, char** argv) {
  const Settings settings = ReadSettings(6, argv + 1);
  std::filesystem::create_directories(settings.folder);
  const bool shared = argc == 9 && std::string(argv[8]) == "shared";
  std::array<Contender, 1> contenders{Contender{shared ? "shared" : "dat", nullptr, {}}};
  RunWork(contenders, settings,
          MakeWork(settings.records, settings.reads, settings.scans, settings.singles, kWorkSeed),
          std::strtoull(argv[7], nullptr, 10));
  const Results& ours = contenders[0].results;
  std::printf("times %.6f %.6f %.6f %.6f\n", ours.load.seconds, ours.singles.seconds, ours.reads.seconds,
              ours.scans.seconds);
  std::printf("processor %.6f %.6f %.6f %.6f\n", ours.load.cpuSeconds, ours.singles.cpuSeconds,
              ours.reads.cpuSeconds, ours.scans.cpuSeconds);
  return 0;
}

int Main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--open")
    return ReportOpen(Maker(argv[2], argv[3], kOpenCacheBytes), std::atoi(argv[4]));
  if ((argc == 8 || argc == 9) && std::string(argv[1]) == "--record-manager") return ReportRecordManager(argc, argv);
  const Settings settings = ReadSettings(argc, argv);
  std::filesystem::create_directories(settings.folder);
  std::printf("%d records of %d bytes, 3 keys; inserts in transactions of %zu. Every transaction reaches the disk\n"
              "before it ends: record manager: flush at transaction end; SQLite: WAL, synchronous=FULL; LMDB: synced\n"
              "commits. Then %d records more, one commit each, each reaching the system at once and the disk soon\n"
              "after: record manager: flush at most 200 ms after; SQLite: synchronous=NORMAL; LMDB: unsynced\n"
              "commits, synced at most 200 ms after. Page cache of the record manager and of SQLite: %zu MiB each\n"
              "(%zu MiB for the open and the full scan after it); LMDB: the system's. Each get sees the newest\n"
              "commit: a call of the record manager, a statement of SQLite, a renewed read transaction of LMDB. A\n"
              "scan of SQLite or LMDB reads one commit, each call of ours the newest. Reads and scans run in %d\n"
              "rounds, the stores in turn in each; each shows its fastest round. Ours runs the work again on a file\n"
              "read as on a folder other machines share (REQUESTER_SHARED_FOLDERS): its rows are beneath ours.\n",
              settings.records, kRecordLength, kBatch, settings.singles, kCacheBytes >> 20, kOpenCacheBytes >> 20,
              kRounds);
  const BenchWork work = MakeWork(settings.records, settings.reads, settings.scans, settings.singles, kWorkSeed);
  std::array<Contender, 4> contenders{Contender{"dat", nullptr, {}}, Contender{"sqlite", nullptr, {}},
                                      Contender{"lmdb", nullptr, {}}, Contender{"shared", nullptr, {}}};
  RunWork(contenders, settings, work, kCacheBytes);
  for (Contender& c : contenders) c.results.open = MeasureOpen(c.kind, settings);
  const Results& ours = contenders[0].results;
  const Results& sqlite = contenders[1].results;
  const Results& lmdb = contenders[2].results;
  const Results& shared = contenders[3].results;
  std::printf("%-30s %12s %12s %12s %10s %10s\n", "", "ours", "SQLite", "LMDB", "SQLite/ours", "LMDB/ours");
  PrintTimes("load " + std::to_string(settings.records), ours.load, sqlite.load, lmdb.load);
  PrintShared(ours.load, shared.load);
  PrintTimes("one-record commits " + std::to_string(settings.singles), ours.singles, sqlite.singles, lmdb.singles);
  PrintShared(ours.singles, shared.singles);
  PrintTimes("get equal " + std::to_string(settings.reads), ours.reads, sqlite.reads, lmdb.reads);
  PrintShared(ours.reads, shared.reads);
  const double oneTransaction = lmdb.readsInOneTransaction.seconds;
  std::printf("  LMDB, every get in one read transaction: %.3f s (LMDB/ours %s)\n", oneTransaction,
              Ratio(ours.reads.seconds, oneTransaction).c_str());
  PrintTimes("scan " + std::to_string(settings.scans) + " x " + std::to_string(kScanLength), ours.scans,
             sqlite.scans, lmdb.scans);
  PrintShared(ours.scans, shared.scans);
  PrintRow("file size", "%.1f MiB", ours.fileMiB, sqlite.fileMiB, lmdb.fileMiB);
  PrintSpace(StorePath(settings.folder, "dat").string());
  PrintRow("open", "%.4f s", ours.open.seconds, sqlite.open.seconds, lmdb.open.seconds);
  std::printf("  on a shared folder: %.4f s\n", shared.open.seconds);
  PrintRow("memory after open", "%.1f MiB", ours.open.openMiB, sqlite.open.openMiB, lmdb.open.openMiB);
  PrintRow("memory after a full scan", "%.1f MiB", ours.open.scanMiB, sqlite.open.scanMiB, lmdb.open.scanMiB);
  PrintRow("  of it not mapped file pages", "%.1f MiB", ours.open.scanOwnMiB, sqlite.open.scanOwnMiB,
           lmdb.open.scanOwnMiB);
  if (ours.open.scanned != sqlite.open.scanned || ours.open.scanned != lmdb.open.scanned)
    std::printf("  (full scans differ: %zu / %zu / %zu records)\n", ours.open.scanned, sqlite.open.scanned,
                lmdb.open.scanned);
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::RunReportingFailure("requester_bench", bench::Main, argc, argv); }
