#pragma once
// One client's connection to one record file: its own OS handle (so its locks conflict with every other
// client's), its view of the file's last commit read through the shared page cache, the open-mode and record
// locks it holds, and the commit its write or open transaction builds. Every call first reads the meta pages and
// takes a newer commit; a damaged or cut-short file gives status 2 (not a record file: 30) and leaves the view
// empty, so nothing is answered from it.
#include "requester/core/CoarseClock.h"
#include "requester/core/FileIo.h"
#include "requester/core/PageFile.h"
#include "requester/core/TableState.h"

#include <chrono>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace reqcore {

class SharedFile {
 public:
  // canonicalPath names the file's pages in the process's cache.
  explicit SharedFile(std::unique_ptr<FileIo> io, std::string canonicalPath = {});
  ~SharedFile();

  TableState& State() { return state_; }
  bool Writable() const { return io_->Writable(); }

  // Reads the meta pages and takes what other clients committed since the last call; with withDefinition also
  // the file definition (an open reads the meta pages and nothing else).
  int16_t Sync(bool withDefinition = true);
  // Sync for a read that ends with CheckPagesRead on every answer: while the last call's check found the commit in
  // use still the file's, the read starts on it without reading the meta pages (its check tells whether the file
  // moved on since, and the read then runs again on the newer commit); the size is looked at as by Sync.
  int16_t SyncForRead();
  // Stops the view at damage: empties it and returns status.
  int16_t Lost(int16_t status);
  bool Loaded() const { return known_.counter != 0; }
  // After a page that did not check: true when the file moved on to a newer commit (taken; the call may run
  // again), false when the page is damaged (the view is lost, a write under way ends).
  bool MovedOnAfterMismatch();
  // Throws PageMismatch when a page this call read in place may have changed beneath it (the file moved on): what
  // the call copied out of its pages counts only after this.
  void CheckPagesRead() {
    if (!pages_.InPlaceReadsHold()) throw PageMismatch();
  }
  // For a reader that lost to other clients' commits call after call: keeps writers out until LetWritersOn, so that
  // the call reads one commit. False when this client writes itself or the lock cannot be had.
  bool HoldOffWriters();
  void LetWritersOn();

  // Open modes held by this client's handles.
  int16_t AddOpen(bool exclusive);
  void RemoveOpen(bool exclusive);
  bool HasOpens() const { return normalOpens_ + exclusiveOpens_ > 0; }

  // Single-record locks of this client (counted over its handles).
  bool LockRecord(uint32_t position);
  void UnlockRecord(uint32_t position);
  bool LockedByOther(uint32_t position);

  // Writes. Begin takes the file's write lock, syncs and starts a commit (85 when another client's transaction
  // wrote the file); inside a transaction it takes the transaction lock instead and the commit lasts until its end.
  int16_t BeginWrite(bool inTransaction);
  // Applies the entries to the view and commits them (or keeps them for the transaction); ends the write.
  int16_t CommitWrite(std::span<const LogEntry> entries);
  int16_t CommitWrite(const LogEntry& entry) { return CommitWrite({&entry, 1}); }
  void CancelWrite();

  int16_t EndTransaction();
  void AbortTransaction();

  // Sequence numbers and positions handed out by writes.
  uint64_t TakeSeq() { return state_.nextSeq++; }
  uint32_t TakePosition() { return state_.nextPosition++; }

 private:
  const MetaState& ReadMeta();  // valid until the next call
  int16_t Take(const Meta& meta, bool withDefinition = true);
  // Whether the file is shorter than the commit's pages (it was cut short behind the clients' backs).
  bool CutShort(const Meta& meta);
  int16_t StartCommit();
  int16_t FinishCommit();
  void Restore();
  bool LockOpenShared();
  // Trades the shared open region for an exclusive one: true when no other client has the file open (the region is
  // then held exclusively; otherwise not at all).
  bool LockOpenAlone();
  // Whether the file, as the last client closes it, has pages past its committed ones or free pages worth a
  // compaction.
  bool ShrinkWanted();
  // Alone with the file: compacts it when that is worth it, and cuts off what lies past its committed pages once the
  // commit is on disk (where the system refuses the cut, the file stays as long and whole).
  void Shrink();
  // Waits for the write region (shared or exclusive) behind a hold of the wait region, which tells a client
  // keeping the write region to let go.
  bool WaitForWriteRegion(bool exclusive);
  bool LockWrite();
  int16_t LockWriteOutsideTransaction();
  int16_t LockWriteQueued();
  // The write lock this client kept since its last commit, taken back when it still held it.
  bool TakeKeptWrite();
  bool OtherClientWaits();
  void KeepWrite();
  void UnlockWrite();
  // Commits reach the disk at the end of a transaction, and outside one when the last flush is older than
  // FlushInterval or the connection's last open closes.
  void FlushSoon();
  void FlushNow();

  std::unique_ptr<FileIo> io_;
  PageFile pages_;
  TableState state_;
  Meta known_;
  int normalOpens_ = 0;
  int exclusiveOpens_ = 0;
  std::map<uint32_t, int> recordLocks_;
  bool writing_ = false;
  bool writeLocked_ = false;
  uint64_t writeLockLength_ = 1;  // with the transaction region when 2
  std::chrono::steady_clock::time_point waitersCheckedAt_;
  bool everSynced_ = false;  // a file that was a record file and no longer is, is damaged
  bool unflushed_ = false;
  std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
  CoarseClock::time_point sizeCheckedAt_;  // read at every call: a coarse clock serves
  bool writeInTransaction_ = false;
  bool holdsTransaction_ = false;
};

}  // namespace reqcore
