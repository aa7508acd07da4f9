// The coarse clock on Windows: the tick count.
#include "requester/core/CoarseClock.h"

#include "rtl/WinApi.h"

namespace reqcore {

CoarseClock::time_point CoarseClock::now() { return time_point(duration(static_cast<rep>(GetTickCount64()))); }

}  // namespace reqcore
