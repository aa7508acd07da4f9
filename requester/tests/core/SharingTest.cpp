// Two clients of one process: locks, open modes and transactions conflict as between processes.
#include "CoreTestSupport.h"
#include "requester/core/FileIo.h"
#include "requester/core/LockRegions.h"
#include "requester/core/PageCache.h"
#include "requester/core/SharedFileLocks.h"
#include "requester/core/Statuses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace reqtest;

namespace {

std::string SharedRec(int32_t id, char tag = 'a') {
  std::string r(8, tag);
  std::memcpy(r.data(), &id, 4);
  return r;
}

int32_t SharedIdOf(const std::string& r) {
  int32_t id;
  std::memcpy(&id, r.data(), 4);
  return id;
}

std::string SharedKeyOf(int32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

class Sharing : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreStop();
    path = dir.File("shared.dat");
    TestFile maker;
    ASSERT_EQ(0, maker.Create(path, CreateSpec(8, {{{1, 4, 0, KeyType::Integer}}})));
    ASSERT_EQ(0, a.Open(path));
    ASSERT_EQ(0, b.Open(path));
    for (int id : {1, 2, 3}) ASSERT_EQ(0, a.Insert(SharedRec(id)));
  }
  void TearDown() override { CoreStop(); }

  TempDir dir;
  std::string path;
  TestFile a{Client(1)};
  TestFile b{Client(2)};
};

}  // namespace

TEST_F(Sharing, RecordLockBlocksOtherClientsLockingReadsAndWrites) {
  ASSERT_EQ(0, a.GetEqual(SharedKeyOf(2)));
  a.data.assign(64, 0);
  a.SetKey(SharedKeyOf(2).data(), 4);
  ASSERT_EQ(0, a.Call(Op::GetEqual + Op::LockBias));
  EXPECT_EQ(0, b.GetEqual(SharedKeyOf(2)));  // plain read passes
  b.SetKey(SharedKeyOf(2).data(), 4);
  b.data.assign(64, 0);
  EXPECT_EQ(Status::RecordLocked, b.Call(Op::GetEqual + Op::LockBias));
  EXPECT_EQ(std::string(64, '\0'), std::string(b.data.begin(), b.data.end())) << "a refused lock hands back no record";
  EXPECT_EQ(Status::RecordLocked, b.Update(SharedRec(2, 'b')));
  EXPECT_EQ(Status::RecordLocked, b.Call(Op::Delete));
  // The lock holder's own plain read keeps the lock; its update releases it.
  ASSERT_EQ(0, a.GetEqual(SharedKeyOf(2)));
  EXPECT_EQ(Status::RecordLocked, b.Call(Op::GetEqual + Op::LockBias));
  ASSERT_EQ(0, a.Update(SharedRec(2, 'c')));
  EXPECT_EQ(Status::RecordChanged, b.Update(SharedRec(2, 'b')));  // b read the record before a changed it
  ASSERT_EQ(0, b.GetEqual(SharedKeyOf(2)));
  EXPECT_EQ(SharedRec(2, 'c'), b.Record());
  EXPECT_EQ(0, b.Update(SharedRec(2, 'b')));
}

TEST_F(Sharing, UnlockAndNextLockingReadReleaseTheLock) {
  a.SetKey(SharedKeyOf(1).data(), 4);
  a.data.assign(64, 0);
  ASSERT_EQ(0, a.Call(Op::GetEqual + Op::LockBias));
  uint32_t locked = a.Position();
  a.data.assign(64, 0);
  ASSERT_EQ(0, a.Call(Op::GetNext + Op::LockBias));  // moves the lock to record 2
  b.SetKey(SharedKeyOf(1).data(), 4);
  b.data.assign(64, 0);
  EXPECT_EQ(0, b.Call(Op::GetEqual + Op::LockBias));
  b.data.assign(4, 0);
  std::memcpy(b.data.data(), &locked, 4);
  EXPECT_EQ(0, b.Call(Op::Unlock));
  EXPECT_EQ(Status::UnlockError, b.Call(Op::Unlock));
  uint32_t second = a.Position();
  a.data.assign(4, 0);
  std::memcpy(a.data.data(), &second, 4);
  EXPECT_EQ(0, a.Call(Op::Unlock));
  b.SetKey(SharedKeyOf(2).data(), 4);
  b.data.assign(64, 0);
  EXPECT_EQ(0, b.Call(Op::GetEqual + Op::LockBias));
}

TEST_F(Sharing, CloseAndStopDropLocks) {
  a.SetKey(SharedKeyOf(1).data(), 4);
  a.data.assign(64, 0);
  ASSERT_EQ(0, a.Call(Op::GetEqual + Op::LockBias));
  ASSERT_EQ(0, a.Call(Op::Stop));
  EXPECT_EQ(Status::FileNotOpen, a.Read(Op::GetFirst, 0));
  b.SetKey(SharedKeyOf(1).data(), 4);
  b.data.assign(64, 0);
  EXPECT_EQ(0, b.Call(Op::GetEqual + Op::LockBias));
}

TEST_F(Sharing, TransactionIsolatesAndLocksOutOtherWriters) {
  ASSERT_EQ(0, a.Call(Op::BeginTransaction));
  EXPECT_EQ(Status::TransactionActive, a.Call(Op::BeginTransaction + Op::ConcurrentTransaction));
  ASSERT_EQ(0, a.Insert(SharedRec(10)));
  ASSERT_EQ(0, a.GetEqual(SharedKeyOf(10)));  // the writer sees its own change
  EXPECT_EQ(Status::KeyNotFound, b.GetEqual(SharedKeyOf(10)));  // others see only committed data
  EXPECT_EQ(Status::FileLocked, b.Insert(SharedRec(11)));
  ASSERT_EQ(0, a.Call(Op::EndTransaction));
  EXPECT_EQ(0, b.GetEqual(SharedKeyOf(10)));
  EXPECT_EQ(0, b.Insert(SharedRec(11)));
  EXPECT_EQ(Status::NoTransaction, a.Call(Op::EndTransaction));
}

TEST_F(Sharing, TransactionLargerThanTheCacheCommitsOrAbortsWhole) {
  // Its pages beyond the cache's bound wait in the file until the end.
  SetPageCacheBytes(8 * 4096);
  for (bool commit : {false, true}) {
    ASSERT_EQ(0, a.Call(Op::BeginTransaction));
    for (int32_t id = 100; id < 3000; ++id) ASSERT_EQ(0, a.Insert(SharedRec((id * 7919) % 2900 + 100, 'c')));
    ASSERT_EQ(0, a.Call(commit ? Op::EndTransaction : Op::AbortTransaction));
    int count = 0;
    int32_t previous = 0;
    for (int16_t s = b.Read(Op::GetFirst, 0); s == 0; s = b.Read(Op::GetNext, 0), ++count) {
      EXPECT_LT(previous, SharedIdOf(b.Record()));
      previous = SharedIdOf(b.Record());
    }
    EXPECT_EQ(commit ? 2903 : 3, count) << commit;
  }
  SetPageCacheBytes(PageCache::DefaultBytes);
}

TEST_F(Sharing, AbortUndoesEveryChangeButKeepsPositionsUsed) {
  ASSERT_EQ(0, a.GetEqual(SharedKeyOf(3)));
  uint32_t last = a.Position();
  ASSERT_EQ(0, a.Call(Op::BeginTransaction));
  ASSERT_EQ(0, a.Insert(SharedRec(20)));
  ASSERT_EQ(0, a.GetEqual(SharedKeyOf(1)));
  ASSERT_EQ(0, a.Call(Op::Delete));
  ASSERT_EQ(0, a.GetEqual(SharedKeyOf(2)));
  ASSERT_EQ(0, a.Update(SharedRec(2, 'z')));
  ASSERT_EQ(0, a.Call(Op::AbortTransaction));
  std::vector<std::string> records;
  for (int16_t s = a.Read(Op::GetFirst, 0); s == 0; s = a.Read(Op::GetNext, 0)) records.push_back(a.Record());
  EXPECT_EQ((std::vector<std::string>{SharedRec(1), SharedRec(2), SharedRec(3)}), records);
  ASSERT_EQ(0, b.Insert(SharedRec(21)));
  EXPECT_GT(b.Position(), last + 1);
  // A fresh connection agrees.
  CoreStop();
  TestFile c;
  ASSERT_EQ(0, c.Open(path));
  ASSERT_EQ(0, c.Read(Op::GetLast, 0));
  EXPECT_EQ(21, SharedIdOf(c.Record()));
  EXPECT_GT(c.Position(), last + 1);
}

TEST_F(Sharing, OpenModes) {
  TestFile x{Client(3)};
  EXPECT_EQ(Status::IncompatibleMode, x.Open(path, OpenMode::Exclusive));
  ASSERT_EQ(0, a.Close());
  ASSERT_EQ(0, b.Close());
  ASSERT_EQ(0, x.Open(path, OpenMode::Exclusive));
  TestFile y{Client(4)};
  EXPECT_EQ(Status::FileLocked, y.Open(path));
  EXPECT_EQ(Status::FileLocked, y.Open(path, OpenMode::Exclusive));
  ASSERT_EQ(0, x.Close());
  ASSERT_EQ(0, y.Open(path, OpenMode::ReadOnly));
  EXPECT_EQ(Status::AccessDenied, y.Insert(SharedRec(9)));
  ASSERT_EQ(0, y.GetEqual(SharedKeyOf(1)));
  EXPECT_EQ(Status::AccessDenied, y.Call(Op::Delete));
}

TEST_F(Sharing, NextAfterOtherClientDeletesOrRekeysCurrent) {
  TestFile m;
  std::string p = dir.File("modifiable.dat");
  ASSERT_EQ(0, m.Create(p, CreateSpec(8, {{{1, 4, KeyFlag::Modifiable, KeyType::Integer}}})));
  TestFile r{Client(5)}, w{Client(6)};
  ASSERT_EQ(0, r.Open(p));
  ASSERT_EQ(0, w.Open(p));
  for (int id : {1, 2, 3, 4}) ASSERT_EQ(0, w.Insert(SharedRec(id)));
  ASSERT_EQ(0, r.GetEqual(SharedKeyOf(2)));
  ASSERT_EQ(0, w.GetEqual(SharedKeyOf(2)));
  ASSERT_EQ(0, w.Call(Op::Delete));
  ASSERT_EQ(0, r.Read(Op::GetNext, 0));
  EXPECT_EQ(3, SharedIdOf(r.Record()));
  ASSERT_EQ(0, w.GetEqual(SharedKeyOf(3)));
  ASSERT_EQ(0, w.Update(SharedRec(9)));
  ASSERT_EQ(0, r.Read(Op::GetNext, 0));
  EXPECT_EQ(4, SharedIdOf(r.Record()));
  ASSERT_EQ(0, r.Read(Op::GetPrevious, 0));
  EXPECT_EQ(1, SharedIdOf(r.Record()));
}

// A step by a second key finds its record in the home tree, first in the leaf it reached last: a commit between two
// steps, another client's or the stepping client's own through another position block, shows in the next record,
// written over in its leaf or moved by splits.
TEST_F(Sharing, AStepByASecondKeyReadsItsRecordAsTheLastCommitLeftIt) {
  TestFile maker;
  std::string p = dir.File("second key.dat");
  ASSERT_EQ(0, maker.Create(p, CreateSpec(12, {{{1, 4, 0, KeyType::Integer}},
                                               {{5, 4, KeyFlag::Modifiable, KeyType::Integer}}})));
  // Home key id, second key as given, then a tag.
  auto record = [](int32_t id, int32_t second, char tag) {
    std::string r(12, tag);
    std::memcpy(r.data(), &id, 4);
    std::memcpy(r.data() + 4, &second, 4);
    return r;
  };
  TestFile reader{Client(7)}, other{Client(8)}, own{Client(7)};
  for (TestFile* f : {&reader, &other, &own}) ASSERT_EQ(0, f->Open(p));
  // The second key runs in home order: each step's record lies in the home leaf of the step before, or the next.
  for (int32_t id = 1000; id <= 300000; id += 1000) ASSERT_EQ(0, other.Insert(record(id, id, 'a')));
  ASSERT_EQ(0, reader.GetEqual(SharedKeyOf(100000), 1));
  int32_t next = 101000;
  for (TestFile* writer : {&other, &own}) {
    ASSERT_EQ(0, writer->GetEqual(SharedKeyOf(next)));
    ASSERT_EQ(0, writer->Update(record(next, next, 'b')));
    ASSERT_EQ(0, reader.Read(Op::GetNext, 1));
    EXPECT_EQ(record(next, next, 'b'), reader.Record());
    next += 1000;
    // Records put in before the next one split its leaf; the second key puts them out of the reader's way.
    for (int32_t id = next - 400; id < next; ++id) ASSERT_EQ(0, writer->Insert(record(id, id + 10000000, 'c')));
    ASSERT_EQ(0, writer->GetEqual(SharedKeyOf(next)));
    ASSERT_EQ(0, writer->Update(record(next, next, 'd')));
    ASSERT_EQ(0, reader.Read(Op::GetNext, 1));
    EXPECT_EQ(record(next, next, 'd'), reader.Record());
    next += 1000;
  }
  // The same block reopened on the file made anew by the same writes but for the tags: its trees stand on the same
  // pages as before.
  for (TestFile* f : {&reader, &other, &own}) ASSERT_EQ(0, f->Close());
  ASSERT_EQ(0, maker.Create(p, CreateSpec(12, {{{1, 4, 0, KeyType::Integer}},
                                               {{5, 4, KeyFlag::Modifiable, KeyType::Integer}}})));
  ASSERT_EQ(0, other.Open(p));
  for (int32_t id = 1000; id <= 300000; id += 1000) ASSERT_EQ(0, other.Insert(record(id, id, 'e')));
  ASSERT_EQ(0, reader.Open(p));
  ASSERT_EQ(0, reader.GetEqual(SharedKeyOf(100000), 1));
  ASSERT_EQ(0, reader.Read(Op::GetNext, 1));
  EXPECT_EQ(record(101000, 101000, 'e'), reader.Record());
}

// A writer keeps what it built for its next commit: each step between two of its commits (another client's commit, a
// key added, a transaction aborted) must show in what both clients, and a fresh connection, find by either key. The
// file is large enough that every commit moves the roots it wrote beside its free list.
TEST_F(Sharing, AWritersCommitsStayWholeWithOthersCommitsAKeyAddedAndAnAbortBetween) {
  const std::string big = dir.File("big.dat");
  TestFile x{Client(7)}, y{Client(8)};
  ASSERT_EQ(0, x.Create(big, CreateSpec(1000, {{{1, 4, 0, KeyType::Integer}}})));
  ASSERT_EQ(0, x.Open(big));
  ASSERT_EQ(0, y.Open(big));
  std::vector<int32_t> ids;
  auto insert = [&](TestFile& f, int32_t from, int32_t to) {
    // Tags in descending order: the second key's entries go in at its front while the first key's are appended.
    for (int32_t id = from; id < to; ++id) {
      std::string record(1000, static_cast<char>('z' - id % 26));
      std::memcpy(record.data(), &id, 4);
      ASSERT_EQ(0, f.Insert(record)) << id;
      ids.push_back(id);
    }
  };
  bool secondKey = false;
  auto walk = [](TestFile& f, int8_t key) {
    std::vector<int32_t> found;
    for (int16_t s = f.Read(Op::GetFirst, key, 1000); s == 0; s = f.Read(Op::GetNext, key, 1000))
      found.push_back(SharedIdOf(f.Record()));
    std::sort(found.begin(), found.end());
    return found;
  };
  auto expectWhole = [&](TestFile& f, const char* who) {
    EXPECT_EQ(ids, walk(f, 0)) << who;
    if (secondKey) EXPECT_EQ(ids, walk(f, 1)) << who;
  };
  ASSERT_EQ(0, x.Call(Op::BeginTransaction));
  insert(x, 0, 4500);
  ASSERT_EQ(0, x.Call(Op::EndTransaction));
  for (int32_t round = 0; round < 4; ++round) {
    insert(y, 4500 + 20 * round, 4510 + 20 * round);
    insert(x, 4510 + 20 * round, 4520 + 20 * round);
    expectWhole(x, "after the other's commit");
  }
  x.data = std::vector<uint8_t>(16, 0);
  x.data[0] = 5, x.data[2] = 4, x.data[4] = KeyFlag::Duplicates;
  ASSERT_EQ(0, x.Call(Op::CreateIndex, 0));
  secondKey = true;
  insert(x, 4600, 4650);
  expectWhole(x, "after the key added");
  ASSERT_EQ(0, x.Call(Op::BeginTransaction));
  insert(x, 9000, 9001);
  ids.pop_back();
  ASSERT_EQ(0, x.Call(Op::AbortTransaction));
  insert(x, 4700, 4750);
  expectWhole(x, "writer");
  expectWhole(y, "other client");
  CoreStop();
  TestFile fresh;
  ASSERT_EQ(0, fresh.Open(big));
  expectWhole(fresh, "fresh connection");
}

// A client keeps the write lock after its commit (here for as long as it is not asked for): another client of the
// process that writes, in a transaction or not, gets it, and so does the first again.
TEST_F(Sharing, AWriteLockKeptByOneClientGivesWayToAnother) {
  KeptWriteLocks::Process().SetIdleRelease(std::chrono::hours(1));
  ASSERT_EQ(0, a.Insert(SharedRec(10)));
  EXPECT_EQ(0, b.Insert(SharedRec(11)));
  EXPECT_EQ(0, a.Insert(SharedRec(12)));
  ASSERT_EQ(0, b.Call(Op::BeginTransaction));
  EXPECT_EQ(0, b.Insert(SharedRec(13)));
  EXPECT_EQ(0, b.Call(Op::EndTransaction));
  EXPECT_EQ(0, a.Insert(SharedRec(14)));
  ASSERT_EQ(0, a.Close());
  EXPECT_EQ(0, b.Insert(SharedRec(15)));
  for (int32_t id : {10, 11, 12, 13, 14, 15}) EXPECT_EQ(0, b.GetEqual(SharedKeyOf(id))) << id;
  KeptWriteLocks::Process().SetIdleRelease(KeptWriteLocks::DefaultIdleRelease);
}

// A lock claimed back for a commit is its owner's until kept again: no release, by the thread when idle or before
// another client's wait, lets go of it, and it is not claimed twice; one its owner let go of itself is forgotten.
TEST(KeptWriteLocks, AClaimedLockIsItsOwnersUntilKeptAgainOrForgotten) {
  TempDir dir;
  FileIo::OpenResult result;
  auto io = FileIo::CreateNew(dir.File("kept.dat"), result);
  auto other = FileIo::OpenExisting(dir.File("kept.dat"), result);
  ASSERT_TRUE(io && other);
  auto held = [&] {
    if (!other->Lock(WriteRegion, true, false)) return true;
    other->Unlock(WriteRegion, 1);
    return false;
  };
  KeptWriteLocks& locks = KeptWriteLocks::Process();
  const int owner = 0;
  uint64_t length = 0;
  ASSERT_TRUE(io->Lock(WriteRegion, true, false));
  locks.Keep(&owner, *io, 1);
  ASSERT_TRUE(locks.Claim(&owner, length));
  EXPECT_EQ(1u, length);
  EXPECT_FALSE(locks.Claim(&owner, length));
  locks.SetIdleRelease(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  locks.ReleaseAll();
  EXPECT_TRUE(held());
  locks.SetIdleRelease(std::chrono::hours(1));
  locks.Keep(&owner, *io, 1);
  locks.ReleaseAll();
  EXPECT_FALSE(held());
  EXPECT_FALSE(locks.Claim(&owner, length));

  ASSERT_TRUE(io->Lock(WriteRegion, true, false));
  locks.Keep(&owner, *io, 1);
  ASSERT_TRUE(locks.Claim(&owner, length));
  locks.Unclaim(&owner);
  io->Unlock(WriteRegion, 1);
  EXPECT_FALSE(locks.Claim(&owner, length));
  locks.SetIdleRelease(KeptWriteLocks::DefaultIdleRelease);
}

// Files on another machine are read as on a shared folder: a UNC path, or a drive the system reports remote.
TEST(SharedFolders, RemotePathsAreKnownLocalFoldersAreNot) {
  TempDir dir;
  EXPECT_FALSE(Path::IsRemote(dir.File("local.dat")));
#ifdef _WIN32
  for (const char* remote : {R"(\\server\share\data\file.dat)", R"(\\?\UNC\server\share\file.dat)", "//server/share/f.dat"})
    EXPECT_TRUE(Path::IsRemote(remote)) << remote;
  EXPECT_FALSE(Path::IsRemote(R"(\\?\C:\file.dat)"));
#endif
}

#ifdef _WIN32
// A file has one name in the process's tables however it is reached: through the short name the system made for a
// folder, in another case, or through "..".
TEST(SharedFolders, EverySpellingOfAFileNamesItAlike) {
  TempDir dir;
  const std::string folder = dir.File("a folder with a long name");
  std::filesystem::create_directory(folder);
  const std::string file = folder + "\\records.dat";
  std::ofstream(file) << "x";
  char shortFolder[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(folder.c_str(), shortFolder, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortFolder).find('~'), std::string::npos) << shortFolder;
  const std::string canonical = Path::Canonical(file);
  for (const std::string& spelling : {std::string(shortFolder) + "\\records.dat", std::string(shortFolder) + "\\RECORDS.DAT",
                                      dir.File("A FOLDER WITH A LONG NAME\\records.dat"),
                                      std::string(shortFolder) + "\\..\\a folder with a long name\\Records.dat"})
    EXPECT_EQ(canonical, Path::Canonical(spelling)) << spelling;
}
#endif
