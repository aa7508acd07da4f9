// The coarse clock on POSIX: the monotonic clock as of the last tick, read without a call to the system.
#include "requester/core/CoarseClock.h"

#include <time.h>

namespace reqcore {

CoarseClock::time_point CoarseClock::now() {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &at);
  return time_point(duration(rep{at.tv_sec} * 1000 + at.tv_nsec / 1000000));
}

}  // namespace reqcore
