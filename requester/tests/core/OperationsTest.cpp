/*
 * Tests the record-file core's operations through TestFile handles. Each CoreOps test stops the
 * core, creates and opens a fresh people.dat of 20-byte records in a temporary directory, and
 * stops the core again at teardown, so no open file or position carries over between tests. Key 0
 * is a unique integer id and key 1 is a ten-byte name that allows duplicates and may change. Calls
 * return a status, 0 on success, and a successful read leaves the record in f.Record() and the
 * key's value in f.key. The tests cover keyed and physical reads, updates and deletes,
 * percentages, the stat reply, refused creates, position blocks, file naming and core start and
 * stop.
 */
#include "CoreTestSupport.h"
#include "requester/core/FileIo.h"
#include "requester/core/Statuses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <process.h>
// ProcessNumber maps to the platform's process-id call, so the test below can name a work file as
// target.<pid>.new on Windows and POSIX alike.
#define ProcessNumber _getpid
#else
#include <unistd.h>
#define ProcessNumber getpid
#endif

using namespace reqtest;

namespace {

// Records of 20 bytes: id (int32, key 0, unique), name (10 bytes, key 1, duplicates, modifiable), filler.
std::string Rec(int32_t id, const std::string& name, const std::string& filler = "") {
  // The record starts zero-filled, so unused name and filler bytes are zero; Rec(7, "smith") holds
  // 7 in bytes 0-3 in host order, "smith" in bytes 4-8, and zeros after.
  std::string r(20, '\0');
  std::memcpy(r.data(), &id, 4);
  // A name longer than ten bytes is cut, so it cannot run into the filler at offset 14.
  std::memcpy(r.data() + 4, name.data(), std::min<size_t>(name.size(), 10));
  std::memcpy(r.data() + 14, filler.data(), std::min<size_t>(filler.size(), 6));
  return r;
}

int32_t IdOf(const std::string& record) {
  int32_t id;
  std::memcpy(&id, record.data(), 4);
  return id;
}

std::string Name(const std::string& n) {
  std::string k(10, '\0');
  std::memcpy(k.data(), n.data(), std::min<size_t>(n.size(), 10));
  return k;
}

std::string KeyOf(int32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

std::vector<uint8_t> PeopleSpec() {
  // Positions are 1-based: key 0 at position 1 covers bytes 0-3 and key 1 at position 5 covers
  // bytes 4-13, matching Rec's layout.
  return CreateSpec(20, {{{1, 4, 0, KeyType::Integer}},
                         {{5, 10, KeyFlag::Duplicates | KeyFlag::Modifiable}}});
}

class CoreOps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stopping first leaves the core uninitialised; the Create call that follows then starts it
    // implicitly, as CoreLifecycle shows.
    CoreStop();
    path = dir.File("people.dat");
    ASSERT_EQ(0, f.Create(path, PeopleSpec()));
    ASSERT_EQ(0, f.Open(path));
  }
  void TearDown() override { CoreStop(); }

  // Ids in the order of next calls on a key, starting with first.
  std::vector<int32_t> Walk(int8_t keyNum) {
    std::vector<int32_t> ids;
    // The loop stops on the first nonzero status, so an error ends the walk in the same way as the
    // end of the key.
    for (int16_t s = f.Read(Op::GetFirst, keyNum); s == 0; s = f.Read(Op::GetNext, keyNum))
      ids.push_back(IdOf(f.Record()));
    return ids;
  }

  TempDir dir;
  std::string path;
  TestFile f;
};

}  // namespace

TEST_F(CoreOps, InsertGetAndKeyBuffer) {
  ASSERT_EQ(0, f.Insert(Rec(7, "smith")));
  ASSERT_EQ(0, f.Insert(Rec(3, "jones")));
  ASSERT_EQ(0, f.GetEqual(KeyOf(7)));
  EXPECT_EQ(Rec(7, "smith"), f.Record());
  // returned is the count of record bytes copied out.
  EXPECT_EQ(20, f.returned);
  ASSERT_EQ(0, f.Read(Op::GetFirst, 1));
  // A key-1 read copies the name into f.key; "jones" sorts before "smith", so it comes first.
  EXPECT_EQ(Name("jones"), std::string(reinterpret_cast<char*>(f.key), 10));
  EXPECT_EQ(Status::KeyNotFound, f.GetEqual(KeyOf(5)));
  EXPECT_EQ(Status::DuplicateKey, f.Insert(Rec(3, "other")));
  // A 19-byte record is one byte shorter than the file's record length.
  EXPECT_EQ(Status::DataBufferTooShort, f.Insert(Rec(4, "short").substr(0, 19)));
  EXPECT_EQ(Status::InvalidKeyNumber, f.Read(Op::GetFirst, 5));
}

TEST_F(CoreOps, KeyedRangeOperations) {
  for (int id : {10, 20, 30}) ASSERT_EQ(0, f.Insert(Rec(id, "n")));
  struct Case {
    uint16_t op;
    int32_t key;
    int16_t status;
    int32_t id;
  } cases[] = {
      {Op::GetGreater, 20, 0, 30}, {Op::GetGreater, 30, 9, 0},        {Op::GetGreaterOrEqual, 20, 0, 20},
      {Op::GetGreaterOrEqual, 21, 0, 30}, {Op::GetLess, 20, 0, 10}, {Op::GetLess, 10, 9, 0},
      {Op::GetLessOrEqual, 20, 0, 20}, {Op::GetLessOrEqual, 19, 0, 10}, {Op::GetEqual, 19, 4, 0},
  };
  for (const auto& c : cases) {
    // The key buffer is reloaded before each read; the expected id is checked only when the status
    // is 0.
    f.SetKey(&c.key, 4);
    ASSERT_EQ(c.status, f.Read(c.op, 0)) << c.op << " " << c.key;
    if (c.status == 0) {
      EXPECT_EQ(c.id, IdOf(f.Record())) << c.op << " " << c.key;
    }
  }
  ASSERT_EQ(0, f.Read(Op::GetLast, 0));
  EXPECT_EQ(30, IdOf(f.Record()));
  EXPECT_EQ(Status::EndOfFile, f.Read(Op::GetNext, 0));
  ASSERT_EQ(0, f.Read(Op::GetPrevious, 0));
  EXPECT_EQ(20, IdOf(f.Record()));
  // GetNext on key 1 is refused while the position belongs to key 0.
  EXPECT_EQ(Status::DifferentKeyNumber, f.Read(Op::GetNext, 1));
}

TEST_F(CoreOps, FailedOperationKeepsPosition) {
  for (int id : {1, 2, 3}) ASSERT_EQ(0, f.Insert(Rec(id, "n")));
  ASSERT_EQ(0, f.GetEqual(KeyOf(2)));
  EXPECT_EQ(Status::KeyNotFound, f.GetEqual(KeyOf(9)));
  // The failing GetNext with a 10-byte buffer does not move off record 2, so the later GetNext
  // still returns 3.
  EXPECT_EQ(Status::DataBufferTooShort, f.Read(Op::GetNext, 0, 10));
  EXPECT_EQ(Status::DuplicateKey, f.Insert(Rec(1, "dup")));
  ASSERT_EQ(0, f.Read(Op::GetNext, 0));
  EXPECT_EQ(3, IdOf(f.Record()));
}

TEST_F(CoreOps, DuplicatesKeepInsertionOrderAndRekeyGoesToEnd) {
  ASSERT_EQ(0, f.Insert(Rec(1, "b")));
  ASSERT_EQ(0, f.Insert(Rec(2, "a")));
  ASSERT_EQ(0, f.Insert(Rec(3, "b")));
  ASSERT_EQ(0, f.Insert(Rec(4, "a")));
  // Key 1 orders "a" before "b", and within each run records keep insertion order: 2, 4, then 1,
  // 3.
  EXPECT_EQ((std::vector<int32_t>{2, 4, 1, 3}), Walk(1));
  // Re-key 2 from "a" to "b": it goes to the end of the run of "b" and next continues from there.
  ASSERT_EQ(0, f.GetEqual(Name("a"), 1));
  ASSERT_EQ(0, f.Update(Rec(2, "b")));
  EXPECT_EQ(Status::EndOfFile, f.Read(Op::GetNext, 1));
  EXPECT_EQ((std::vector<int32_t>{4, 1, 3, 2}), Walk(1));
  // A key that is not modifiable refuses a change.
  ASSERT_EQ(0, f.GetEqual(KeyOf(1)));
  // With the cursor on key 0, the update tries to change id 1 to 9, and key 0 was created without
  // Modifiable.
  f.cursorKey = 0;
  EXPECT_EQ(Status::KeyNotModifiable, f.Update(Rec(9, "b")));
}

TEST_F(CoreOps, NextAndPreviousAfterDeleteOfCurrent) {
  for (int id : {1, 2, 3}) ASSERT_EQ(0, f.Insert(Rec(id, "n")));
  ASSERT_EQ(0, f.GetEqual(KeyOf(2)));
  ASSERT_EQ(0, f.Call(Op::Delete));
  // After a delete there is no current record, yet GetNext still continues from where the deleted
  // record stood.
  EXPECT_EQ(Status::NoPosition, f.Call(Op::Delete));
  ASSERT_EQ(0, f.Read(Op::GetNext, 0));
  EXPECT_EQ(3, IdOf(f.Record()));
  ASSERT_EQ(0, f.GetEqual(KeyOf(3)));
  ASSERT_EQ(0, f.Call(Op::Delete));
  ASSERT_EQ(0, f.Read(Op::GetPrevious, 0));
  EXPECT_EQ(1, IdOf(f.Record()));
}

TEST_F(CoreOps, StepsPositionsAndDirect) {
  for (int id : {30, 10, 20}) ASSERT_EQ(0, f.Insert(Rec(id, "n")));
  std::vector<int32_t> physical;
  // Step operations follow physical order, here insertion order 30, 10, 20, not key order.
  for (int16_t s = f.Read(Op::StepFirst, 0); s == 0; s = f.Read(Op::StepNext, 0)) physical.push_back(IdOf(f.Record()));
  EXPECT_EQ((std::vector<int32_t>{30, 10, 20}), physical);
  ASSERT_EQ(0, f.Read(Op::StepLast, 0));
  ASSERT_EQ(0, f.Read(Op::StepPrevious, 0));
  EXPECT_EQ(10, IdOf(f.Record()));
  uint32_t p10 = f.Position();
  EXPECT_NE(0u, p10);
  ASSERT_EQ(0, f.GetEqual(KeyOf(30)));
  uint32_t p30 = f.Position();
  // Record 30 was inserted first, so its position is lower than that of 10.
  EXPECT_LT(p30, p10);
  // Get direct sets the position on the key given; next follows that key.
  ASSERT_EQ(0, f.GetDirect(p10, 0));
  EXPECT_EQ(10, IdOf(f.Record()));
  ASSERT_EQ(0, f.Read(Op::GetNext, 0));
  EXPECT_EQ(20, IdOf(f.Record()));
  EXPECT_EQ(Status::InvalidPosition, f.GetDirect(12345));
  // Positions are never reused.
  ASSERT_EQ(0, f.GetDirect(p30));
  ASSERT_EQ(0, f.Call(Op::Delete));
  ASSERT_EQ(0, f.Insert(Rec(30, "again")));
  // The re-inserted 30 gets a fresh position above p10 instead of taking back the freed p30.
  EXPECT_GT(f.Position(), p10);
}

TEST_F(CoreOps, Percentages) {
  for (int id = 0; id <= 100; ++id) ASSERT_EQ(0, f.Insert(Rec(id, "n")));
  auto byPercentage = [&](uint32_t pct, int8_t keyNum) {
    // The percentage is in hundredths of a percent in the first four bytes: 5000 is 50.00%, and
    // over ids 0 to 100 it lands on 50.
    f.data.assign(64, 0);
    std::memcpy(f.data.data(), &pct, 4);
    return f.Call(Op::GetByPercentage, keyNum);
  };
  ASSERT_EQ(0, byPercentage(5000, 0));
  EXPECT_EQ(50, IdOf(f.Record()));
  ASSERT_EQ(0, byPercentage(10000, 0));
  EXPECT_EQ(100, IdOf(f.Record()));
  // Values above 10000 are refused.
  EXPECT_EQ(Status::InvalidOperation, byPercentage(10001, 0));
  // PhysicalKey selects by physical order; records were inserted in id order, so 2500 reaches id
  // 25.
  ASSERT_EQ(0, byPercentage(2500, PhysicalKey));
  EXPECT_EQ(25, IdOf(f.Record()));
  int32_t id = 75;
  f.SetKey(&id, 4);
  f.data.assign(4, 0);
  ASSERT_EQ(0, f.Call(Op::FindPercentage, 0));
  uint32_t pct;
  std::memcpy(&pct, f.data.data(), 4);
  // 75 / 101 x 10000 is about 7425.7, so the reply must be 7426.
  EXPECT_EQ(7426u, pct);  // just above 75 of 101 records before it
}

// Sequence numbers as callers derive them: percentage := trunc(10000 / count x n) (10000 for the last) to go to
// record n; n := trunc(percentage / 10000 x count) + 1 from the percentage of a record.
TEST_F(CoreOps, PercentagesRoundTripSequenceNumbers) {
  int inserted = 0;
  for (int count : {1, 2, 3, 7, 200, 999}) {
    while (inserted < count) ASSERT_EQ(0, f.Insert(Rec(inserted++, "n")));
    for (int n = 1; n <= count; ++n) {
      // For count 3 and n 2, 10000.0 / 3 x 2 = 6666.67 truncates to 6666, which must reach id 1.
      uint32_t percentage = n < count ? static_cast<uint32_t>(10000.0 / count * n) : 10000;
      f.data.assign(64, 0);
      std::memcpy(f.data.data(), &percentage, 4);
      ASSERT_EQ(0, f.Call(Op::GetByPercentage, 0));
      ASSERT_EQ(n - 1, IdOf(f.Record())) << count << " " << n;
      f.data.assign(4, 0);
      ASSERT_EQ(0, f.Call(Op::FindPercentage, 0));
      std::memcpy(&percentage, f.data.data(), 4);
      // For count 3 and n 2, FindPercentage must return between 3334 and 6666 so that trunc(p /
      // 10000 x 3) is 1.
      ASSERT_EQ(n, std::min<int>(static_cast<int>(percentage / 10000.0 * count), count) + 1) << count << " " << n;
    }
  }
}

TEST_F(CoreOps, StatReplyLayout) {
  ASSERT_EQ(0, f.Insert(Rec(1, "a")));
  // The 0x5A fill shows that Stat leaves the key buffer untouched, which is checked after the
  // reply.
  memset(f.key, 0x5A, sizeof f.key);
  auto stat = f.Stat();
  // The reply is a 16-byte file header plus 16 bytes for each of the two keys.
  ASSERT_EQ(16u + 2 * 16, stat.size());
  // Fields are little-endian: record length 20 and page size 4096, then key count 2 in byte 4;
  // byte 6 is 1 after the one insert here and 0 for the empty file in the last test.
  EXPECT_EQ(20, stat[0] | stat[1] << 8);
  EXPECT_EQ(4096, stat[2] | stat[3] << 8);
  EXPECT_EQ(2, stat[4]);
  EXPECT_EQ(1, stat[6]);
  // Key 1's block starts at offset 32, after the header and key 0's block, and holds position 5,
  // length 10 and the flags.
  const uint8_t* k1 = stat.data() + 32;
  EXPECT_EQ(5, k1[0]);
  EXPECT_EQ(10, k1[2]);
  EXPECT_EQ(KeyFlag::Duplicates | KeyFlag::Modifiable, k1[4] | k1[5] << 8);
  EXPECT_EQ(1, k1[14]);
  EXPECT_EQ(0x5A, f.key[0]);
  f.data.assign(20, 0);
  // A 20-byte buffer cannot hold the 48-byte reply; returned still reads 20.
  EXPECT_EQ(Status::DataBufferTooShort, f.Call(Op::Stat));
  EXPECT_EQ(20, f.returned);
}

TEST_F(CoreOps, CreateRefusals) {
  struct Case {
    const char* what;
    std::vector<uint8_t> spec;
    int16_t status;
  } cases[] = {
      {"page size", CreateSpec(20, {}, 0, 100), Status::InvalidPageSize},
      {"record length", CreateSpec(0, {}), Status::InvalidRecordLength},
      {"key position", CreateSpec(20, {{{18, 4, 0, KeyType::Integer}}}), Status::InvalidKeyPosition},
      {"key length", CreateSpec(20, {{{1, 3, 0, KeyType::Integer}}}), Status::InvalidKeyLength},
      {"key type", CreateSpec(20, {{{1, 4, 0, 9}}}), Status::InvalidKeyType},
      {"collating", CreateSpec(20, {{{1, 4, KeyFlag::AltCollating}}}), Status::InvalidCollatingSequence},
      {"number of keys", CreateSpec(20, std::vector<std::vector<SegmentSpec>>(120, {{1, 4}})), Status::InvalidKeyCount},
  };
  // Each case reuses bad.dat because every create is expected to be refused. A key at position 18
  // of length 4 would end past byte 20, and 120 keys is too many.
  for (auto& c : cases) EXPECT_EQ(c.status, f.Create(dir.File("bad.dat"), c.spec)) << c.what;
  EXPECT_EQ(Status::FileExists, f.Create(path, PeopleSpec(), CreateMode::RefuseExisting));
  // The subdirectory "none" does not exist.
  EXPECT_EQ(Status::DirectoryError, f.Create(dir.File("none/x.dat"), PeopleSpec()));
}

TEST_F(CoreOps, AutoIncrementFillsZeroAndWritesBack) {
  TestFile a;
  std::string p = dir.File("auto.dat");
  ASSERT_EQ(0, a.Create(p, CreateSpec(8, {{{1, 4, 0, KeyType::AutoIncrement}}})));
  ASSERT_EQ(0, a.Open(p));
  std::string r(8, '\0');
  ASSERT_EQ(0, a.Insert(r));
  // A zero id is filled with 1 and written back into the data buffer; after an explicit 10, the
  // next zero gets 11.
  EXPECT_EQ(1, IdOf(std::string(a.data.begin(), a.data.end())));
  r[0] = 10;
  ASSERT_EQ(0, a.Insert(r));
  r[0] = 0;
  ASSERT_EQ(0, a.Insert(r));
  EXPECT_EQ(11, IdOf(std::string(a.data.begin(), a.data.end())));
}

// A handle's position block names its file for its own client only, and for nobody once the handle is closed,
// however often it was used just before.
TEST_F(CoreOps, APositionBlockNamesNoFileForAnotherClientOrOnceClosed) {
  ASSERT_EQ(0, f.Insert(Rec(1, "a")));
  ASSERT_EQ(0, f.Read(Op::GetFirst, 0));
  TestFile other(Client(2));
  // The bytes of f's position block, copied into another client's handle, reach no file.
  std::memcpy(other.posBlock, f.posBlock, sizeof f.posBlock);
  EXPECT_EQ(Status::FileNotOpen, other.Read(Op::GetFirst, 0));
  ASSERT_EQ(0, f.Read(Op::GetFirst, 0));
  TestFile copy;
  std::memcpy(copy.posBlock, f.posBlock, sizeof f.posBlock);
  ASSERT_EQ(0, copy.Read(Op::GetFirst, 0));
  // Closing f invalidates the copy held by the same client as well.
  ASSERT_EQ(0, f.Close());
  EXPECT_EQ(Status::FileNotOpen, copy.Read(Op::GetFirst, 0));
}

TEST_F(CoreOps, FileNamesIgnoreCaseAndDirectory) {
  ASSERT_EQ(0, f.Insert(Rec(1, "a")));
  TestFile g;
  EXPECT_EQ(0, g.Open(dir.File("PEOPLE.DAT")));
  TestFile h;
  // SetDirectory takes its path from the key buffer, and the relative Open that follows resolves
  // in that directory.
  h.SetKey(dir.Path());
  ASSERT_EQ(0, h.Call(Op::SetDirectory));
  ASSERT_EQ(0, h.Open("People.Dat"));
  // Zeroing first leaves a terminator after the path that GetDirectory writes, so it can be read
  // as a C string.
  std::memset(h.key, 0, sizeof h.key);
  ASSERT_EQ(0, h.Call(Op::GetDirectory));
  EXPECT_EQ(reqcore::Path::Absolute(dir.Path()), std::string(reinterpret_cast<char*>(h.key)));
  TestFile missing;
  EXPECT_EQ(Status::FileNotFound, missing.Open(dir.File("nothing.dat")));
  EXPECT_EQ(Status::FileNotOpen, missing.Read(Op::GetFirst, 0));
  std::ofstream(dir.File("junk.dat")) << "not a record file, but long enough to hold a header of some sort";
  EXPECT_EQ(Status::NotARecordFile, missing.Open(dir.File("junk.dat")));
  // A directory's path is reported as not found.
  EXPECT_EQ(Status::FileNotFound, missing.Open(dir.Path()));
}

TEST(CoreLifecycle, InitStopAndImplicitInit) {
  CoreStop();
  EXPECT_EQ(0, CoreInit(""));
  EXPECT_EQ(Status::AlreadyInitialised, CoreInit(""));
  EXPECT_EQ(0, CoreStop());
  EXPECT_EQ(0, CoreInit(nullptr));
  CoreStop();
  // A call before initialisation initialises.
  TestFile f;
  // The first call on a stopped core initialises it, so the next CoreInit reports
  // AlreadyInitialised; the handle has no file, so the read returns FileNotOpen.
  EXPECT_EQ(Status::FileNotOpen, f.Read(Op::GetFirst, 0));
  EXPECT_EQ(Status::AlreadyInitialised, CoreInit(""));
  // 99 is no operation.
  EXPECT_EQ(Status::InvalidOperation, f.Call(99));
  CoreStop();
}

// A client of the same process number on another machine is writing its new file of that name at the same time.
TEST_F(CoreOps, CreateLeavesTheWorkFileOfAnotherCreatorOfTheSameProcessNumberAlone) {
  const std::string target = dir.File("other.dat");
  // Create and Insert on other.dat must leave this pre-existing target.<pid>.new byte for byte as
  // written.
  const std::string theirs = target + "." + std::to_string(ProcessNumber()) + ".new";
  std::ofstream(theirs, std::ios::binary) << "their file, half written";
  TestFile other;
  ASSERT_EQ(0, other.Create(target, PeopleSpec()));
  ASSERT_EQ(0, other.Open(target));
  EXPECT_EQ(0, other.Insert(Rec(1, "a")));
  std::ifstream in(theirs, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "their file, half written");
}

TEST_F(CoreOps, CreateOverwritesAClosedFileButNotAnOpenOne) {
  ASSERT_EQ(0, f.Insert(Rec(1, "a")));
  TestFile other;
  // Create is refused while f holds the file open.
  EXPECT_EQ(Status::FileLocked, other.Create(path, PeopleSpec()));
  ASSERT_EQ(0, f.Close());
  // Another case of the same name overwrites the closed file with 30-byte records, no keys and no
  // records.
  ASSERT_EQ(0, other.Create(dir.File("PEOPLE.dat"), CreateSpec(30, {})));
  TestFile g;
  ASSERT_EQ(0, g.Open(path));
  auto stat = g.Stat();
  EXPECT_EQ(30, stat[0]);
  EXPECT_EQ(0, stat[6]);
}
