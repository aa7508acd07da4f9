#pragma once
// The write locks that connections keep between their commits outside transactions: each lock request is a round
// trip to the server under Wine, so a client that commits again soon finds the lock still its own. A thread of the
// process lets go of a lock kept unused for the idle release time (10 ms unless set); a client that waits for the write region first takes the
// wait region, which tells the keeper to let go at its next commit (it looks every WaitCheckInterval).
#include "requester/core/FileIo.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace reqcore {

class KeptWriteLocks {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto DefaultIdleRelease = std::chrono::milliseconds(10);
  static constexpr auto WaitCheckInterval = std::chrono::milliseconds(20);

  // The process's one (never destroyed, so that its thread may outlive the statics).
  static KeptWriteLocks& Process();

  // Keeps the write lock that owner's io holds (length bytes at the write region) until claimed or let go.
  void Keep(const void* owner, FileIo& io, uint64_t length);
  // Takes back the lock owner kept: true, with its length, when it still held it. The lock stays listed, claimed:
  // nothing lets go of it until owner keeps it again, and the thread, finding a lock listed, sleeps on without being
  // woken at each commit.
  bool Claim(const void* owner, uint64_t& length);
  // Forgets the lock owner claimed, which owner let go of itself.
  void Unclaim(const void* owner);
  // Forgets the lock owner kept, before its handle closes (which ends the lock). Called as the process ends too,
  // when Windows has ended the thread already, perhaps holding the mutex: then it gives up after a while.
  void Forget(const void* owner);
  // Lets go of every kept lock: a client of this process about to wait for the write region would otherwise wait
  // for a lock that only this process's own calls could end.
  void ReleaseAll();
  // Lets go of every kept lock and waits until the thread has ended.
  void Stop();
  void SetIdleRelease(Clock::duration idle);

 private:
  struct Kept {
    FileIo* io;
    uint64_t length;
    Clock::time_point lastUse;
    bool claimed = false;
  };

  KeptWriteLocks() = default;
  void Run();
  void ReleaseLocked(Clock::time_point idleSince);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<const void*, Kept> kept_;
  Clock::duration idleRelease_ = DefaultIdleRelease;
  bool running_ = false;
  bool lingering_ = false;  // the thread waits for a lock to be kept
  bool stopping_ = false;
};

// Runs body on a thread of its own that keeps the module holding this code loaded until body returns; false when
// no thread could be made.
bool StartThread(void (*body)());

}  // namespace reqcore
