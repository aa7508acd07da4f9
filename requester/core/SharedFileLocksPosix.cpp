// The kept write locks' thread on POSIX.
#include "requester/core/SharedFileLocks.h"

#include <system_error>
#include <thread>

namespace reqcore {

bool StartThread(void (*body)()) {
  try {
    std::thread(body).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace reqcore
