#pragma once
// A steady clock read from the system's tick: coarse (a few milliseconds; a Windows tick is about 16) and cheap
// enough to read at every call, for intervals of a tenth of a second and more. One implementation per platform.
#include <chrono>

namespace reqcore {

struct CoarseClock {
  using duration = std::chrono::milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now();
};

}  // namespace reqcore
