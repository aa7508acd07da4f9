/*
 * Times one piece of work in wall-clock seconds and in this process's processor seconds, and keeps
 * the fastest of repeated runs. It also wraps a benchmark's main so that an escaping exception
 * becomes a message on standard error and exit code 1.
 */
#include "requester/bench/BenchTiming.h"

#include <chrono>
#include <cstdio>
#include <exception>

#ifdef _WIN32
#include "rtl/WinApi.h"
#else
#include <ctime>
#endif

namespace bench {

namespace {

double CpuSeconds() {
#ifdef _WIN32
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto ticks = [](const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
  // FILETIME counts 100-nanosecond units, hence the factor 1e-7; kernel and user time are added
  // together.
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
#else
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

}  // namespace

Measure Timed(const std::function<size_t()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  const size_t delivered = work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), CpuSeconds() - cpuStart,
          delivered};
}

void KeepFaster(Measure& best, const Measure& measure) {
  // A best of zero seconds means nothing is kept yet, so the first run is always taken.
  if (best.seconds == 0 || measure.seconds < best.seconds) best = measure;
}

int RunReportingFailure(const char* program, int (*main)(int, char**), int argc, char** argv) {
  try {
    return main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  }
}

}  // namespace bench
