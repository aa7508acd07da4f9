#pragma once
// What the benchmarks share beside the data: the work's sizes and the timing of one piece of work.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace bench {

constexpr size_t kBatch = 10000;  // inserts per transaction
constexpr int kScanLength = 10000;
constexpr int kRounds = 3;
constexpr uint32_t kWorkSeed = 20261210;

struct Measure {
  double seconds = 0;
  double cpuSeconds = 0;  // of this process: what the work costs where other programs share the processors
  size_t delivered = 0;
};

// Runs work, which returns how many records it delivered, and measures it.
Measure Timed(const std::function<size_t()>& work);

// Keeps the faster of two runs of one work.
void KeepFaster(Measure& best, const Measure& measure);

// Runs a benchmark's main; a failure is told on standard error after the program's name, and exits with 1.
int RunReportingFailure(const char* program, int (*main)(int, char**), int argc, char** argv);

}  // namespace bench
