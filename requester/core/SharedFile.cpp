#include "requester/core/SharedFile.h"

#include "requester/core/Compaction.h"
#include "requester/core/LockRegions.h"
#include "requester/core/SharedFileLocks.h"
#include "requester/core/Statuses.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace reqcore {

namespace {
constexpr auto FlushInterval = std::chrono::milliseconds(200);
constexpr auto SizeCheckInterval = std::chrono::milliseconds(100);
}  // namespace

SharedFile::SharedFile(std::unique_ptr<FileIo> io, std::string canonicalPath)
    : io_(std::move(io)), pages_(*io_, std::move(canonicalPath)), state_(pages_) {}

SharedFile::~SharedFile() { KeptWriteLocks::Process().Forget(this); }

const MetaState& SharedFile::ReadMeta() {
  const MetaState& state = pages_.ReadMeta();
  if (state.kind == MetaState::Kind::Damaged && !writeLocked_ && WaitForWriteRegion(false)) {
    // A meta page that another client is writing can read torn: look again once its commit is done.
    pages_.ReadMeta();
    io_->Unlock(WriteRegion);
  }
  return state;
}

int16_t SharedFile::Lost(int16_t status) {
  pages_.Drop();
  state_.Clear();
  known_ = Meta{};
  return status;
}

int16_t SharedFile::Sync(bool withDefinition) {
  using Kind = MetaState::Kind;
  const MetaState& now = ReadMeta();
  if (now.kind == Kind::NotRecordFile || now.kind == Kind::OldFormat)
    return Lost(everSynced_ ? Status::IoError : Status::NotARecordFile);
  if (now.kind == Kind::Damaged || CutShort(now.meta)) return Lost(Status::IoError);
  // A transaction's own commit is the view until it ends; no other client commits meanwhile.
  bool current = now.meta.counter == known_.counter && !(withDefinition && state_.DefinitionPending());
  if (current || pages_.Building()) return Status::Ok;
  Meta newer = now.meta;  // the meta pages are read again should the commit move on meanwhile
  return Take(newer, withDefinition);
}

int16_t SharedFile::SyncForRead() {
  // The file's size is still looked at as often: a page past a cut end must not be read in place.
  if (pages_.UsedCommitConfirmed() && !writeLocked_ && Loaded() && !state_.DefinitionPending())
    return CutShort(known_) ? Lost(Status::IoError) : Status::Ok;
  return Sync();
}

int16_t SharedFile::Take(const Meta& meta, bool withDefinition) {
  try {
    state_.Load(meta, withDefinition);
  } catch (const PageMismatch&) {
    // The definition may have been reused by commits made since the meta pages were read.
    const MetaState& again = ReadMeta();
    if (again.kind == MetaState::Kind::Good && again.meta.counter != meta.counter) return Sync(withDefinition);
    return Lost(Status::IoError);
  }
  known_ = meta;
  everSynced_ = true;
  return Status::Ok;
}

bool SharedFile::MovedOnAfterMismatch() {
  if (!pages_.Building()) {
    const MetaState& now = ReadMeta();
    if (now.kind == MetaState::Kind::Good && now.meta.counter != known_.counter) return Sync() == Status::Ok;
  }
  bool ownWrite = writing_ && !writeInTransaction_;
  Lost(Status::IoError);
  if (ownWrite) CancelWrite();
  return false;
}

bool SharedFile::HoldOffWriters() {
  if (writeLocked_ || pages_.Building()) return false;
  return WaitForWriteRegion(false);
}
void SharedFile::LetWritersOn() { io_->Unlock(WriteRegion); }

bool SharedFile::CutShort(const Meta& meta) {
  // The size costs a call to the system: it is read before every write and every new commit, and for reads
  // at most every SizeCheckInterval.
  const auto now = CoarseClock::now();
  if (!writeLocked_ && meta.counter == known_.counter && now - sizeCheckedAt_ < SizeCheckInterval) return false;
  sizeCheckedAt_ = now;
  uint64_t size = io_->Size();
  if (writeLocked_) pages_.KnowSize(size);  // no other client's commit can change it before this one's
  return size < uint64_t{meta.pageCount} * PageSize;
}

bool SharedFile::WaitForWriteRegion(bool exclusive) {
  KeptWriteLocks::Process().ReleaseAll();  // one kept in this process would be waited for in vain
  bool queued = io_->Lock(WaitRegion, true, true);
  bool locked = io_->Lock(WriteRegion, exclusive, true);
  if (queued) io_->Unlock(WaitRegion);
  return locked;
}
bool SharedFile::LockWrite() {
  writeLocked_ = WaitForWriteRegion(true);
  writeLockLength_ = 1;
  return writeLocked_;
}
// The lock kept since the last commit; otherwise the write and transaction regions in one request; when another
// client holds either, the write region behind the wait region and then a look at the transaction region. 85 when
// another client's transaction wrote the file.
int16_t SharedFile::LockWriteOutsideTransaction() {
  if (TakeKeptWrite()) return OtherClientWaits() ? LockWriteQueued() : Status::Ok;  // behind the waiting client
  if (io_->Lock(WriteAndTransactionRegions, true, false, 2)) {
    writeLocked_ = true;
    writeLockLength_ = 2;
    waitersCheckedAt_ = std::chrono::steady_clock::now();
    return Status::Ok;
  }
  return LockWriteQueued();
}
int16_t SharedFile::LockWriteQueued() {
  UnlockWrite();
  if (!LockWrite()) return Status::IoError;
  waitersCheckedAt_ = std::chrono::steady_clock::now();
  if (!io_->Lock(TransactionRegion, false, false)) return Status::FileLocked;
  io_->Unlock(TransactionRegion);
  return Status::Ok;
}
bool SharedFile::TakeKeptWrite() {
  if (!KeptWriteLocks::Process().Claim(this, writeLockLength_)) return false;
  writeLocked_ = true;
  return true;
}
// Looked at every WaitCheckInterval while the lock is kept: one request and its release.
bool SharedFile::OtherClientWaits() {
  auto now = std::chrono::steady_clock::now();
  if (now - waitersCheckedAt_ < KeptWriteLocks::WaitCheckInterval) return false;
  if (!io_->Lock(WaitRegion, true, false)) return true;
  io_->Unlock(WaitRegion);
  waitersCheckedAt_ = now;
  return false;
}
void SharedFile::KeepWrite() {
  if (writeLocked_) KeptWriteLocks::Process().Keep(this, *io_, writeLockLength_);
  writeLocked_ = false;
}
void SharedFile::UnlockWrite() {
  if (writeLocked_) {
    KeptWriteLocks::Process().Unclaim(this);
    io_->Unlock(WriteRegion, writeLockLength_);
  }
  writeLocked_ = false;
}
void SharedFile::FlushNow() {
  io_->Flush();
  unflushed_ = false;
  lastFlush_ = std::chrono::steady_clock::now();
}
void SharedFile::FlushSoon() {
  if (std::chrono::steady_clock::now() - lastFlush_ >= FlushInterval)
    FlushNow();
  else
    unflushed_ = true;
}
int16_t SharedFile::AddOpen(bool exclusive) {
  if (exclusive && exclusiveOpens_ == 0) {
    if (!io_->Lock(ExclusiveRegion, true, false)) return Status::FileLocked;
    if (normalOpens_ > 0) io_->Unlock(OpenRegion);
    if (!io_->Lock(OpenRegion, true, false)) {
      if (normalOpens_ > 0) io_->Lock(OpenRegion, false, false);
      io_->Unlock(ExclusiveRegion);
      return Status::IncompatibleMode;
    }
  } else if (!exclusive && !HasOpens()) {
    if (!LockOpenShared()) return Status::FileLocked;
  }
  ++(exclusive ? exclusiveOpens_ : normalOpens_);
  return Status::Ok;
}
bool SharedFile::LockOpenShared() {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + seconds(5);
  while (!io_->Lock(OpenRegion, false, false)) {
    // Held exclusively without the exclusive-open mark: a short rewrite of the file, worth waiting for.
    if (!io_->Lock(ExclusiveRegion, false, false)) return false;
    io_->Unlock(ExclusiveRegion);
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}
void SharedFile::RemoveOpen(bool exclusive) {
  --(exclusive ? exclusiveOpens_ : normalOpens_);
  if (!HasOpens()) {
    if (TakeKeptWrite()) UnlockWrite();
    if (unflushed_) FlushNow();
    // The last client anywhere shrinks the file: an exclusive opener holds the open region alone already.
    if (ShrinkWanted() && (exclusive || LockOpenAlone())) Shrink();
    io_->Unlock(OpenRegion);
    if (exclusive) io_->Unlock(ExclusiveRegion);
  } else if (exclusive && exclusiveOpens_ == 0) {
    io_->Unlock(OpenRegion);
    io_->Unlock(ExclusiveRegion);
    io_->Lock(OpenRegion, false, false);
  }
}
bool SharedFile::LockOpenAlone() {
  io_->Unlock(OpenRegion);
  return io_->Lock(OpenRegion, true, false);
}
bool SharedFile::ShrinkWanted() {
  if (!io_->Writable() || holdsTransaction_ || pages_.Building() || Sync(false) != Status::Ok) return false;
  try {
    return io_->Size() > uint64_t{known_.pageCount} * PageSize || WorthCompacting(pages_, known_);
  } catch (...) {  // a free list that does not check, or no memory: the file stays as it is
    pages_.Drop();
    return false;
  }
}
void SharedFile::Shrink() {
  // Nobody else can commit now; a commit made since the look above is taken first.
  if (Sync(false) != Status::Ok) return;
  Meta meta = known_;
  try {
    if (Compact(pages_, meta) != Status::Ok) return;
  } catch (...) {  // no memory for the pages moved: the file stays as it is
    pages_.Drop();
    return;
  }
  if (meta.counter != known_.counter && Take(meta, false) != Status::Ok) return;
  // The commit that no longer reaches the pages cut off reaches the disk before they go.
  FlushNow();
  if (io_->Size() > uint64_t{known_.pageCount} * PageSize) pages_.CutToPageCount();
}
bool SharedFile::LockRecord(uint32_t position) {
  auto [it, added] = recordLocks_.try_emplace(position, 0);
  if (added && !io_->Lock(RecordRegion(position), true, false)) {
    recordLocks_.erase(it);
    return false;
  }
  ++it->second;
  return true;
}
void SharedFile::UnlockRecord(uint32_t position) {
  auto it = recordLocks_.find(position);
  if (it == recordLocks_.end() || --it->second > 0) return;
  recordLocks_.erase(it);
  io_->Unlock(RecordRegion(position));
}
bool SharedFile::LockedByOther(uint32_t position) {
  if (recordLocks_.count(position)) return false;
  if (!io_->Lock(RecordRegion(position), true, false)) return true;
  io_->Unlock(RecordRegion(position));
  return false;
}
int16_t SharedFile::StartCommit() {
  if (!Loaded()) return Status::IoError;  // the view was lost to damage: never write from it
  try {
    pages_.Begin(known_);
  } catch (const PageMismatch&) {
    return Lost(Status::IoError);
  }
  return Status::Ok;
}

int16_t SharedFile::FinishCommit() {
  if (!pages_.Building()) return Status::IoError;
  Meta meta = state_.Changed();
  int16_t status = pages_.Commit(meta);
  if (status != Status::Ok) {
    Restore();
    return status;
  }
  const Meta base = std::exchange(known_, meta);
  state_.TakeOwnCommit(std::move(meta), base);
  return Status::Ok;
}

// Back to the last commit taken, dropping what was built.
void SharedFile::Restore() {
  pages_.Drop();
  if (Loaded()) Take(known_);
}

int16_t SharedFile::BeginWrite(bool inTransaction) {
  if (!io_->Writable()) return Status::AccessDenied;
  writing_ = true;
  writeInTransaction_ = inTransaction;
  if (inTransaction && holdsTransaction_) return Status::Ok;
  int16_t status = Status::Ok;
  if (inTransaction) {
    if (!LockWrite()) return writing_ = false, Status::IoError;
    status = Sync();
    if (status == Status::Ok) {
      if (io_->Lock(TransactionRegion, true, false))
        holdsTransaction_ = true;
      else
        status = Status::FileLocked;
    }
    UnlockWrite();
  } else {
    status = LockWriteOutsideTransaction();
    if (status == Status::Ok) status = Sync();
  }
  if (status == Status::Ok) status = StartCommit();
  if (status != Status::Ok) {
    if (holdsTransaction_) {
      io_->Unlock(TransactionRegion);
      holdsTransaction_ = false;
    }
    UnlockWrite();
    writing_ = false;
  }
  return status;
}

void SharedFile::CancelWrite() {
  if (writing_ && !writeInTransaction_) {
    Restore();
    UnlockWrite();
  }
  writing_ = false;
}

int16_t SharedFile::CommitWrite(std::span<const LogEntry> entries) {
  for (const auto& entry : entries) state_.Apply(entry);
  if (writeInTransaction_) {
    // A transaction's pages beyond the cache's bound wait in the file.
    pages_.Spill(PageCache::Shared().Budget());
    writing_ = false;
    return Status::Ok;
  }
  int16_t status = FinishCommit();
  if (status == Status::Ok) FlushSoon();
  writing_ = false;
  // Kept for the next commit: another client that waits for it gets it within WaitCheckInterval.
  if (status == Status::Ok)
    KeepWrite();
  else
    UnlockWrite();
  return status;
}

int16_t SharedFile::EndTransaction() {
  if (!holdsTransaction_) return Status::Ok;
  int16_t status = LockWrite() ? FinishCommit() : Status::IoError;
  UnlockWrite();
  if (status != Status::Ok) {
    AbortTransaction();
    return status;
  }
  FlushNow();
  io_->Unlock(TransactionRegion);
  holdsTransaction_ = false;
  return Status::Ok;
}

void SharedFile::AbortTransaction() {
  if (!holdsTransaction_) return;
  uint32_t nextPosition = state_.nextPosition;
  uint64_t nextSeq = state_.nextSeq;
  Restore();
  // Positions given to the aborted inserts stay used.
  if (Loaded() && (nextPosition != known_.nextPosition || nextSeq != known_.nextSeq) && LockWrite() &&
      StartCommit() == Status::Ok) {
    state_.nextPosition = nextPosition;
    state_.nextSeq = nextSeq;
    FinishCommit();
  }
  UnlockWrite();
  io_->Unlock(TransactionRegion);
  holdsTransaction_ = false;
}

}  // namespace reqcore
