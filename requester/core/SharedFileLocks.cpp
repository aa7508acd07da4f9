#include "requester/core/SharedFileLocks.h"

#include "requester/core/LockRegions.h"

#include <thread>

namespace reqcore {

namespace {
// The thread ends once no lock was kept for this long, and starts again at the next one kept.
constexpr auto ThreadLinger = std::chrono::seconds(1);
}  // namespace

KeptWriteLocks& KeptWriteLocks::Process() {
  static auto* locks = new KeptWriteLocks;
  return *locks;
}

void KeptWriteLocks::Keep(const void* owner, FileIo& io, uint64_t length) {
  std::lock_guard lock(mutex_);
  if (!running_) {
    stopping_ = false;
    running_ = StartThread([] { Process().Run(); });
    if (!running_) {
      io.Unlock(WriteRegion, length);  // nothing would let go of it
      return;
    }
  }
  kept_[owner] = Kept{&io, length, Clock::now(), false};
  // A notification costs a round trip to the server under Wine: only a thread that lingers needs it.
  if (lingering_) changed_.notify_all();
}

bool KeptWriteLocks::Claim(const void* owner, uint64_t& length) {
  std::lock_guard lock(mutex_);
  auto it = kept_.find(owner);
  if (it == kept_.end() || it->second.claimed) return false;
  length = it->second.length;
  it->second.claimed = true;
  return true;
}

void KeptWriteLocks::Unclaim(const void* owner) {
  std::lock_guard lock(mutex_);
  kept_.erase(owner);
}

void KeptWriteLocks::Forget(const void* owner) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (mutex_.try_lock()) {
      kept_.erase(owner);
      mutex_.unlock();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void KeptWriteLocks::ReleaseAll() {
  std::lock_guard lock(mutex_);
  ReleaseLocked(Clock::time_point::max());
}

void KeptWriteLocks::Stop() {
  std::unique_lock lock(mutex_);
  ReleaseLocked(Clock::time_point::max());
  stopping_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !running_; });
}

void KeptWriteLocks::SetIdleRelease(Clock::duration idle) {
  std::lock_guard lock(mutex_);
  idleRelease_ = idle;
  changed_.notify_all();
}

// Lets go of the locks last used before idleSince, but those claimed.
void KeptWriteLocks::ReleaseLocked(Clock::time_point idleSince) {
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (!it->second.claimed && it->second.lastUse < idleSince) {
      it->second.io->Unlock(WriteRegion, it->second.length);
      it = kept_.erase(it);
    } else {
      ++it;
    }
  }
}

void KeptWriteLocks::Run() {
  std::unique_lock lock(mutex_);
  auto idleFrom = Clock::now();
  while (!stopping_) {
    auto now = Clock::now();
    ReleaseLocked(now - idleRelease_);
    if (kept_.empty()) {
      if (now - idleFrom >= ThreadLinger) break;
      lingering_ = true;
      changed_.wait_until(lock, idleFrom + ThreadLinger);
      lingering_ = false;
      continue;
    }
    auto oldest = Clock::time_point::max();
    for (const auto& [owner, kept] : kept_) oldest = std::min(oldest, kept.claimed ? now : kept.lastUse);
    changed_.wait_until(lock, oldest + idleRelease_);
    idleFrom = Clock::now();
  }
  running_ = false;
  changed_.notify_all();
}

}  // namespace reqcore
