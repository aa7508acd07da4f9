// A writer killed at random moments leaves the file as after its last completed operation or transaction.
#include "CoreTestSupport.h"
#include "ProcessSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <map>
#include <random>

using namespace reqtest;

namespace {

// Record: id int32 (key 0, unique), group int16 (key 1, duplicates, modifiable), payload 6 bytes.
struct Write {
  enum Kind { Insert, Update, Delete } kind;
  // For a delete this holds the model's current copy of the record; only its first 4 bytes, the
  // id, are used to find it.
  std::string record;
};

// Writes of a transaction unit run between BeginTransaction and EndTransaction, so a kill leaves
// all of them or none; a unit outside a transaction holds a single write.
struct Unit {
  bool transaction = false;
  std::vector<Write> writes;
};

// A deterministic stream of units; the model holds the records (by id) after the units made so far.
class Workload {
 public:
  explicit Workload(uint32_t seed) : rng_(seed) {}

  // Writes are applied to the model as they are made, so after each call the model holds the
  // records as they stand once this unit is done.
  Unit Next() {
    Unit unit;
    // Pick(10) gives 0 to 9, so 3 units in 10 are transactions, of 2 + Pick(4), that is 2 to 5,
    // writes.
    unit.transaction = Pick(10) < 3;
    int count = unit.transaction ? 2 + Pick(4) : 1;
    for (int i = 0; i < count; ++i) unit.writes.push_back(NextWrite());
    return unit;
  }

  std::map<int32_t, std::string> model;

 private:
  // Uniform over 0 to n-1; n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Write NextWrite() {
    char tag = static_cast<char>('a' + Pick(26));
    // An empty model forces an insert, since updates and deletes need a record; otherwise half the
    // writes insert under a fresh id from nextId_, which only grows, so key 0 stays unique.
    if (model.empty() || Pick(2) == 0) {
      int32_t id = nextId_++;
      // Groups 0 to 4 give key 1 its duplicates.
      return Apply({Write::Insert, IdGroupRecord(id, static_cast<int16_t>(Pick(5)), tag)});
    }
    // A uniformly chosen existing record, the target of an update or a delete.
    auto it = std::next(model.begin(), Pick(static_cast<int>(model.size())));
    int32_t id = it->first;
    if (Pick(2) == 0) return Apply({Write::Update, IdGroupRecord(id, static_cast<int16_t>(Pick(5)), tag)});
    return Apply({Write::Delete, it->second});
  }

  // Keys the model by the record's first 4 bytes: a delete erases, an insert or update stores the
  // whole record.
  Write Apply(Write w) {
    int32_t id;
    std::memcpy(&id, w.record.data(), 4);
    if (w.kind == Write::Delete)
      model.erase(id);
    else
      model[id] = w.record;
    return w;
  }

  std::mt19937 rng_;
  int32_t nextId_ = 1;
};

// Updates and deletes act on the current record, so they first position by GetEqual on the id; a
// failing lookup's status is returned as is.
int16_t Perform(TestFile& f, const Write& w) {
  if (w.kind == Write::Insert) return f.Insert(w.record);
  if (int16_t status = f.GetEqual(w.record.substr(0, 4)); status != 0) return status;
  return w.kind == Write::Update ? f.Update(w.record) : f.Call(Op::Delete);
}

// Runs units until killed, reporting each finished unit.
void Writer(const std::string& path, uint32_t seed, Child& self) {
  TestFile f;
  // Exit codes 3 to 6 tell which step failed, so the parent's Wait sees them instead of the kill.
  if (f.Open(path) != 0) ::_exit(3);
  Workload work(seed);
  for (int32_t done = 1;; ++done) {
    Unit unit = work.Next();
    if (unit.transaction && f.Call(Op::BeginTransaction) != 0) ::_exit(4);
    for (const auto& w : unit.writes)
      if (Perform(f, w) != 0) ::_exit(5);
    if (unit.transaction && f.Call(Op::EndTransaction) != 0) ::_exit(6);
    // Sent only after the unit's last write or its EndTransaction returned, so done counts units
    // wholly finished.
    self.Send(done);
  }
}

// The same seed replays the same units, so this gives the records after the first units units.
std::map<int32_t, std::string> ModelAfter(uint32_t seed, int32_t units) {
  Workload work(seed);
  for (int32_t i = 0; i < units; ++i) work.Next();
  return work.model;
}

// Every record of the file by key 0, by key 1 and in physical order; false when the three disagree.
bool ReadAll(TestFile& f, std::map<int32_t, std::string>& records) {
  std::vector<std::string> byId, byGroup, physical;
  for (int16_t s = f.Read(Op::GetFirst, 0); s == 0; s = f.Read(Op::GetNext, 0)) byId.push_back(f.Record());
  for (int16_t s = f.Read(Op::GetFirst, 1); s == 0; s = f.Read(Op::GetNext, 1)) byGroup.push_back(f.Record());
  for (int16_t s = f.Read(Op::StepFirst, 0); s == 0; s = f.Read(Op::StepNext, 0)) physical.push_back(f.Record());
  // Key 1 order and physical order differ from key 0 order, so all three are sorted and compared
  // as sets of whole records.
  std::sort(byGroup.begin(), byGroup.end());
  std::sort(physical.begin(), physical.end());
  std::vector<std::string> sortedIds = byId;
  std::sort(sortedIds.begin(), sortedIds.end());
  if (sortedIds != byGroup || sortedIds != physical) return false;
  for (const auto& r : byId) {
    int32_t id;
    std::memcpy(&id, r.data(), 4);
    records[id] = r;
  }
  return true;
}

}  // namespace

TEST(Crash, KilledWriterLeavesLastCommittedState) {
  TempDir dir;
  std::mt19937 rng(12345);
  const auto rounds = static_cast<uint32_t>(RunSize(25, 1000));
  for (uint32_t round = 1; round <= rounds; ++round) {
    CoreStop();
    std::string path = dir.File("crash" + std::to_string(round) + ".dat");
    {
      TestFile maker;
      ASSERT_EQ(0, maker.Create(path, IdGroupSpec()));
    }
    CoreStop();
    // The writer is seeded with the round number, which ModelAfter reuses to rebuild its model.
    Child child([&](Child& self) { Writer(path, round, self); });
    // The kill lands while the writer works: at a random moment after its first unit.
    int32_t done = 0, value;
    ASSERT_TRUE(child.Receive(done)) << "the writer failed by itself in round " << round;
    ::usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    ::kill(child.Pid(), SIGKILL);
    // Only -1, the killed child, passes; an exit of its own fails the round.
    ASSERT_EQ(-1, child.Wait()) << "the writer failed by itself in round " << round;
    while (child.Receive(value)) done = value;

    TestFile f;
    ASSERT_EQ(0, f.Open(path)) << round;
    std::map<int32_t, std::string> records;
    ASSERT_TRUE(ReadAll(f, records)) << "keys disagree with records in round " << round;
    // The unit after the last reported one may have finished in the file before its report was
    // sent, so either state is accepted: with done 7, the file may hold 7 or 8 units.
    auto before = ModelAfter(round, done), after = ModelAfter(round, done + 1);
    EXPECT_TRUE(records == before || records == after) << "round " << round << " after " << done << " units";
    // The file takes new writes after the crash and keeps them.
    ASSERT_EQ(0, f.Insert(IdGroupRecord(1000000, 0, 'z'))) << round;
    // The inserted record is checked after a fresh open, so it must have reached the file.
    CoreStop();
    TestFile again;
    ASSERT_EQ(0, again.Open(path));
    ASSERT_EQ(0, again.GetEqual(IdGroupRecord(1000000, 0, 'z').substr(0, 4)));
  }
  CoreStop();
}

TEST(Crash, KilledWhileOpening) {
  TempDir dir;
  std::string master = dir.File("master.dat");
  std::vector<std::string> expected;
  MakeChurnedFile(master, expected);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::mt19937 rng(99);
  for (int round = 0; round < 12; ++round) {
    std::string path = dir.File("rewrite" + std::to_string(round) + ".dat");
    // Each round opens a fresh copy of the master, so whatever a killed open left behind stays in
    // its own round.
    std::filesystem::copy_file(master, path);
    Child child([&](Child&) {
      TestFile f;
      f.Open(path);
    });
    ::usleep(std::uniform_int_distribution<int>(0, 4000)(rng));
    child.Kill();
    TestFile f;
    ASSERT_EQ(0, f.Open(path)) << round;
    EXPECT_EQ(expected, Contents(f)) << round;
    CoreStop();
  }
}

TEST(Crash, OpenWhileAnotherProcessRewritesTheLog) {
  TempDir dir;
  std::string master = dir.File("master.dat");
  std::vector<std::string> expected;
  MakeChurnedFile(master, expected);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::mt19937 rng(7);
  for (int round = 0; round < 24; ++round) {
    std::string path = dir.File("shared" + std::to_string(round) + ".dat");
    std::filesystem::copy_file(master, path);
    Child child([&](Child& self) {
      // The first message marks the child's start, so the parent's sleep lands while the child
      // opens; the second carries the child's open status.
      self.Send(0);
      TestFile f;
      self.Send(f.Open(path));
    });
    int32_t status;
    ASSERT_TRUE(child.Receive(status));
    ::usleep(std::uniform_int_distribution<int>(0, 80000)(rng));  // while the child loads or rewrites
    TestFile f;
    ASSERT_EQ(0, f.Open(path)) << round;
    EXPECT_EQ(expected, Contents(f)) << round;
    ASSERT_TRUE(child.Receive(status));
    EXPECT_EQ(0, status);
    child.Wait();
    CoreStop();
  }
}

// A transaction larger than the writer's page cache waits in the file at pages no commit reaches: a reader of
// another process meanwhile, and after the writer is killed, sees the commit before it, whole.
TEST(Crash, KilledInTheMidstOfATransactionLargerThanItsCacheLeavesTheCommitBefore) {
  TempDir dir;
  std::string path = dir.File("big.dat");
  std::mt19937 rng(31);
  {
    TestFile maker;
    ASSERT_EQ(0, maker.Create(path, IdGroupSpec()));
    ASSERT_EQ(0, maker.Open(path));
    ASSERT_EQ(0, maker.Call(Op::BeginTransaction));
    // One transaction of 3000 records whose ids are multiples of 1000.
    for (int32_t id = 0; id < 3000; ++id)
      ASSERT_EQ(0, maker.Insert(IdGroupRecord(id * 1000, static_cast<int16_t>(rng() % 50), 'a')));
    ASSERT_EQ(0, maker.Call(Op::EndTransaction));
  }
  CoreStop();
  // Measured with the file closed, as the commit left it.
  const uintmax_t committedSize = std::filesystem::file_size(path);
  std::map<int32_t, std::string> before;
  {
    TestFile f;
    ASSERT_EQ(0, f.Open(path));
    ASSERT_TRUE(ReadAll(f, before));
  }
  CoreStop();
  Child child([&](Child& self) {
    // A cache of 16 pages is far smaller than the transaction, so its pages must go to the file
    // before any commit.
    SetPageCacheBytes(16 * PageSize);
    TestFile f;
    if (f.Open(path) != 0 || f.Call(Op::BeginTransaction) != 0) ::_exit(3);
    for (int32_t i = 1;; ++i) {  // ids spread over the file's, none taken twice
      // Every id is 1 more than a multiple of 1000, so none matches the maker's ids; i = 1 gives
      // 7919001.
      if (f.Insert(IdGroupRecord(i * 7919 % 2000000 * 1000 + 1, 7, 'b')) != 0) ::_exit(4);
      // One report per 100 inserts, none of them committed, as the transaction never ends.
      if (i % 100 == 0) self.Send(i);
    }
  });
  int32_t done = 0;
  // Waits until 4000 inserts are reported or the child's messages stop.
  while (done < 4000 && child.Receive(done)) {
  }
  ASSERT_GE(done, 4000) << "the writer failed by itself";
  EXPECT_GT(std::filesystem::file_size(path), committedSize);  // the transaction's pages wait in the file
  // Opens in this process, checks the records equal the last commit's, then stops the core so the
  // next check opens afresh.
  auto expectCommitBefore = [&] {
    TestFile f;
    ASSERT_EQ(0, f.Open(path));
    std::map<int32_t, std::string> records;
    ASSERT_TRUE(ReadAll(f, records));
    EXPECT_EQ(before, records);
    CoreStop();
  };
  // Checked once while the child's transaction is still in progress and once after the kill.
  expectCommitBefore();
  child.Kill();
  expectCommitBefore();
  {
    TestFile f;
    ASSERT_EQ(0, f.Open(path));
    // The file must still take a commit after the killed transaction.
    ASSERT_EQ(0, f.Insert(IdGroupRecord(-5, 1, 'c')));
  }
  CoreStop();
  TestFile again;
  ASSERT_EQ(0, again.Open(path));
  std::map<int32_t, std::string> records;
  ASSERT_TRUE(ReadAll(again, records));
  // The expected state is the earlier commit plus this one record.
  before[-5] = IdGroupRecord(-5, 1, 'c');
  EXPECT_EQ(before, records);
  CoreStop();
}
