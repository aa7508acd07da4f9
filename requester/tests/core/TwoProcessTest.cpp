// Locks, open modes and transactions between two processes.
#include "CoreTestSupport.h"
#include "ProcessSupport.h"
#include "requester/core/SharedFileLocks.h"
#include "requester/core/Statuses.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace reqtest;

namespace {

// Builds an 8-byte record filled with tag whose first four bytes hold id in host byte order,
// matching the integer key at position 1 of length 4 that SetUp creates; Rec(2) is the bytes of 2
// followed by "aaaa".
std::string Rec(int32_t id, char tag = 'a') {
  std::string r(8, tag);
  std::memcpy(r.data(), &id, 4);
  return r;
}

// The same four id bytes as Rec, so a key built here finds the record Rec built for that id.
std::string KeyOf(int32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

class TwoProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreStop();
    path = dir.File("twoproc.dat");
    TestFile f;
    // Record length 8 and one key segment at position 1 of length 4, typed integer, so each test
    // starts from ids 1, 2 and 3.
    ASSERT_EQ(0, f.Create(path, CreateSpec(8, {{{1, 4, 0, KeyType::Integer}}})));
    ASSERT_EQ(0, f.Open(path));
    for (int id : {1, 2, 3}) ASSERT_EQ(0, f.Insert(Rec(id)));
    ASSERT_EQ(0, f.Close());
    CoreStop();  // a forked child must not inherit open files
  }
  void TearDown() override { CoreStop(); }

  static int32_t Count(TestFile& f) {
    int32_t count = 0;
    // Any nonzero status ends the walk, so a read error counts the same as reaching the end.
    for (int16_t s = f.Read(Op::GetFirst, 0); s == 0; s = f.Read(Op::GetNext, 0)) ++count;
    return count;
  }

  // In a child: tells the parent how its work went, then stays with what it holds until killed.
  static void ReportAndStay(Child& self, int16_t status) {
    self.Send(status);
    int32_t ignored;
    // The value is thrown away; the blocking wait is what keeps the child alive with its file,
    // locks or transaction.
    self.Receive(ignored);
  }
  // A failed ASSERT here leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  static void ExpectReportOk(Child& child) {
    int32_t status;
    ASSERT_TRUE(child.Receive(status));
    ASSERT_EQ(0, status);
  }

  int16_t LockingGet(TestFile& f, int32_t id) {
    f.SetKey(KeyOf(id).data(), 4);
    // The buffer is reset to 64 zero bytes before the call, room enough for the 8-byte record.
    f.data.assign(64, 0);
    // LockBias is added to GetEqual, so the read also takes a lock on the record it finds.
    return f.Call(Op::GetEqual + Op::LockBias);
  }

  TempDir dir;
  std::string path;
};

}  // namespace

TEST_F(TwoProcesses, RecordLockHoldsUntilTheHolderDies) {
  Child child([&](Child& self) {
    TestFile f;
    int16_t status = f.Open(path);
    if (status == 0) status = LockingGet(f, 2);
    ReportAndStay(self, status);
  });
  ASSERT_NO_FATAL_FAILURE(ExpectReportOk(child));
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  // The child's lock on record 2 refuses a second locking read, but the plain read below still
  // succeeds.
  EXPECT_EQ(Status::RecordLocked, LockingGet(f, 2));
  EXPECT_EQ(0, f.GetEqual(KeyOf(2)));
  EXPECT_EQ(Status::RecordLocked, f.Update(Rec(2, 'x')));
  // Delete works on the record the GetEqual above made current, id 2, and is refused like the
  // update.
  EXPECT_EQ(Status::RecordLocked, f.Call(Op::Delete));
  // Record 3 is free, so the child locks only the record it read, not the file.
  EXPECT_EQ(0, LockingGet(f, 3));
  child.Kill();
  // The child was killed without closing anything, and the lock is gone with it.
  EXPECT_EQ(0, LockingGet(f, 2));
  EXPECT_EQ(0, f.Update(Rec(2, 'x')));
}

TEST_F(TwoProcesses, TransactionOfAnotherProcess) {
  Child child([&](Child& self) {
    TestFile f;
    int16_t status = f.Open(path);
    if (status == 0) status = f.Call(Op::BeginTransaction);
    if (status == 0) status = f.Insert(Rec(100));
    self.Send(status);
    int32_t command;
    // If the parent ends without sending a command, the child returns with its transaction still
    // open.
    if (!self.Receive(command)) return;
    self.Send(f.Call(command == 1 ? Op::EndTransaction : Op::AbortTransaction));
    self.Receive(command);
  });
  int32_t status;
  ASSERT_TRUE(child.Receive(status));
  ASSERT_EQ(0, status);
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  // The child's insert is not committed yet, so this process cannot see id 100.
  EXPECT_EQ(Status::KeyNotFound, f.GetEqual(KeyOf(100)));
  // While another process has a transaction open, writes here are refused for the whole file, not
  // just for one record.
  EXPECT_EQ(Status::FileLocked, f.Insert(Rec(101)));
  ASSERT_EQ(0, f.GetEqual(KeyOf(1)));
  EXPECT_EQ(Status::FileLocked, f.Call(Op::Delete));
  // A 1 makes the child commit; any other value would abort.
  child.Send(1);
  ASSERT_TRUE(child.Receive(status));
  ASSERT_EQ(0, status);
  EXPECT_EQ(0, f.GetEqual(KeyOf(100)));
  EXPECT_EQ(0, f.Insert(Rec(101)));
}

TEST_F(TwoProcesses, DeadTransactionLeavesNothingBehind) {
  Child child([&](Child& self) {
    TestFile f;
    f.Open(path);
    f.Call(Op::BeginTransaction);
    f.Insert(Rec(200));
    f.GetEqual(KeyOf(1));
    f.Call(Op::Delete);
    // Every status above is ignored and 0 is always sent; the message only tells the parent that
    // the child got this far.
    self.Send(0);
    int32_t ignored;
    self.Receive(ignored);
  });
  int32_t status;
  ASSERT_TRUE(child.Receive(status));
  child.Kill();
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  // Killed mid-transaction, the child leaves neither its insert of 200 nor its delete of 1, and
  // the insert of 201 shows no lock is left.
  EXPECT_EQ(Status::KeyNotFound, f.GetEqual(KeyOf(200)));
  EXPECT_EQ(0, f.GetEqual(KeyOf(1)));
  EXPECT_EQ(0, f.Insert(Rec(201)));
}

TEST_F(TwoProcesses, ProcessThatEndsWithFilesOpenExitsCleanly) {
  Child child([&](Child&) {
    TestFile f;
    // On failure, _exit gives exit code 2 at once, so the Wait below fails; on success std::exit
    // ends the process with the file still open.
    if (f.Open(path) != 0 || f.Insert(Rec(300)) != 0) ::_exit(2);
    std::exit(0);  // with the file open: the core's state ends with the process's
  });
  EXPECT_EQ(0, child.Wait());
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  // The insert made outside any transaction is still there after the writer ended with its file
  // open.
  EXPECT_EQ(0, f.GetEqual(KeyOf(300)));
}

TEST_F(TwoProcesses, OpenModes) {
  Child exclusive([&](Child& self) {
    TestFile f;
    self.Send(f.Open(path, OpenMode::Exclusive));
    int32_t ignored;
    self.Receive(ignored);
  });
  int32_t status;
  ASSERT_TRUE(exclusive.Receive(status));
  ASSERT_EQ(0, status);
  // Forked before this process opens anything: a child must not inherit open files.
  Child late([&](Child& self) {
    int32_t go;
    self.Receive(go);
    TestFile g;
    self.Send(g.Open(path, OpenMode::Exclusive));
  });
  TestFile f;
  // While the other process holds the file exclusively, both a normal and an exclusive open are
  // refused as FileLocked.
  EXPECT_EQ(Status::FileLocked, f.Open(path));
  EXPECT_EQ(Status::FileLocked, f.Open(path, OpenMode::Exclusive));
  exclusive.Kill();
  ASSERT_EQ(0, f.Open(path));
  late.Send(1);
  ASSERT_TRUE(late.Receive(status));
  // Asking for exclusive use while this process has the file open gives IncompatibleMode rather
  // than FileLocked.
  EXPECT_EQ(Status::IncompatibleMode, status);
}

TEST_F(TwoProcesses, ConcurrentWritersSeeEachOtherAndKeepKeysUnique) {
  // Both processes insert the ids 1000..1999 at the same time: each id goes in exactly once.
  auto insertAll = [&](TestFile& f, int32_t& added) {
    added = 0;
    for (int32_t id = 1000; id < 2000; ++id) {
      int16_t status = f.Insert(Rec(id, 'p'));
      // DuplicateKey means the other process got that id first; any other failure stops the loop
      // and is returned.
      if (status == 0) ++added;
      else if (status != Status::DuplicateKey) return status;
    }
    return int16_t{0};
  };
  Child child([&](Child& self) {
    int32_t go;
    // The child starts inserting only after the parent has opened the file, so both loops run at
    // the same time.
    self.Receive(go);
    TestFile f;
    int32_t added = 0;
    int16_t status = f.Open(path);
    if (status == 0) status = insertAll(f, added);
    self.Send(status);
    self.Send(added);
  });
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  child.Send(1);
  int32_t added = 0;
  ASSERT_EQ(0, insertAll(f, added));
  int32_t childStatus, childAdded;
  ASSERT_TRUE(child.Receive(childStatus));
  ASSERT_TRUE(child.Receive(childAdded));
  ASSERT_EQ(0, childStatus);
  // Between them the two processes added each of the 1000 ids exactly once.
  EXPECT_EQ(1000, added + childAdded);
  std::vector<int32_t> ids;
  for (int16_t s = f.Read(Op::GetFirst, 0); s == 0; s = f.Read(Op::GetNext, 0)) {
    int32_t id;
    std::memcpy(&id, f.data.data(), 4);
    ids.push_back(id);
  }
  ASSERT_EQ(1003u, ids.size());
  // After ids 1 to 3 at indexes 0 to 2, index i must hold 997 + i: index 3 holds 1000 and index
  // 1002 holds 1999, so keys come in order with no gaps.
  for (size_t i = 3; i < ids.size(); ++i) EXPECT_EQ(static_cast<int32_t>(997 + i), ids[i]);
}

// A writer keeps the write lock after its commit. Idle, it lets go of it for another process's insert; committing
// on (with no idle release), it lets go when it sees that another process waits, and sees that process's record
// while it goes on.
TEST_F(TwoProcesses, AWriterKeepingTheWriteLockGivesWayWhenIdleOrWhenAnotherProcessWaits) {
  // Caps the commit loop so that a lock never given up ends the test instead of hanging it.
  constexpr int32_t Bound = 100000;
  Child child([&](Child& self) {
    TestFile f;
    int16_t status = f.Open(path);
    if (status == 0) status = f.Insert(Rec(100));
    self.Send(status);
    int32_t go;
    self.Receive(go);  // idle meanwhile
    // An hour of idle time keeps idle release out of the loop, so only seeing a waiting process
    // can free the lock.
    KeptWriteLocks::Process().SetIdleRelease(std::chrono::hours(1));
    int32_t commits = 0;
    bool seen = false;
    while (status == 0 && !seen && commits < Bound) {
      status = f.Insert(Rec(101 + commits++));
      // Reaching id 51, the parent's second insert, is the only normal way out of the loop.
      seen = f.GetEqual(KeyOf(51)) == 0;
      if (commits == 1) self.Send(status);
    }
    self.Send(status);
    self.Send(seen ? commits : -1);
  });
  int32_t childStatus;
  ASSERT_TRUE(child.Receive(childStatus));
  ASSERT_EQ(0, childStatus);
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  EXPECT_EQ(0, f.Insert(Rec(50)));
  child.Send(1);
  ASSERT_TRUE(child.Receive(childStatus));  // committing
  ASSERT_EQ(0, childStatus);
  // This insert must wait until the committing child sees it waiting and gives up the lock.
  EXPECT_EQ(0, f.Insert(Rec(51)));
  int32_t commits;
  ASSERT_TRUE(child.Receive(childStatus));
  ASSERT_TRUE(child.Receive(commits));
  EXPECT_EQ(0, childStatus);
  EXPECT_NE(-1, commits);
  EXPECT_EQ(0, child.Wait());
  // 3 initial records, then 100 and 50, then 51, then the child's commits: with 5 commits the
  // count is 3 + 2 + 1 + 5 = 11.
  EXPECT_EQ(3 + 2 + 1 + commits, Count(f));
}

// A writer killed while it keeps the write lock loses none of its commits, and the lock goes with it.
TEST_F(TwoProcesses, AWriterKilledWhileKeepingTheWriteLockLosesNothing) {
  Child child([&](Child& self) {
    // Set before any insert, so the child still keeps the write lock while it waits to be killed.
    KeptWriteLocks::Process().SetIdleRelease(std::chrono::hours(1));
    TestFile f;
    int16_t status = f.Open(path);
    for (int32_t id = 10; status == 0 && id < 60; ++id) status = f.Insert(Rec(id));
    ReportAndStay(self, status);
  });
  ASSERT_NO_FATAL_FAILURE(ExpectReportOk(child));
  child.Kill();
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  // 3 initial records plus ids 10 to 59 remain after the kill, and the insert of 60 shows the lock
  // is gone.
  EXPECT_EQ(3 + 50, Count(f));
  EXPECT_EQ(0, f.Insert(Rec(60)));
}

TEST_F(TwoProcesses, ThePositionNamesTheRecordReadAfterAnotherProcessChangedTheFile) {
  // The child starts before the file is opened here: it inherits no open file.
  Child child([&](Child& self) {
    int32_t go;
    self.Receive(go);
    TestFile g;
    int16_t status = g.Open(path);
    if (status == 0) status = g.Insert(Rec(0));
    if (status == 0) status = g.Insert(Rec(4));
    if (status == 0 && (status = g.GetEqual(KeyOf(3))) == 0) status = g.Call(Op::Delete);
    if (status == 0 && (status = g.GetEqual(KeyOf(2))) == 0) status = g.Update(Rec(2, 'b'));
    ReportAndStay(self, status);
  });
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  ASSERT_EQ(0, f.GetEqual(KeyOf(2)));
  const uint32_t read = f.Position();
  ASSERT_NE(0u, read);
  child.Send(1);
  ASSERT_NO_FATAL_FAILURE(ExpectReportOk(child));
  // Inserts, a delete and an update in the other process leave this process's position unchanged.
  EXPECT_EQ(read, f.Position());
  ASSERT_EQ(0, f.GetDirect(f.Position()));
  EXPECT_EQ(Rec(2, 'b'), f.Record());
  // Id 3 was deleted, so the record after 2 in key order is now 4.
  ASSERT_EQ(0, f.Read(Op::GetNext, 0));
  EXPECT_EQ(Rec(4), f.Record());
}
