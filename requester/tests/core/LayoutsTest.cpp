// Supplemental indexes, variable-length records, files without keys, and the create/stat layouts.
#include "CoreTestSupport.h"
#include "requester/core/SpaceSurvey.h"
#include "requester/core/Statuses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <random>

using namespace reqtest;

namespace {

std::string Rec(int32_t id, const std::string& name) {
  std::string r(16, '\0');
  std::memcpy(r.data(), &id, 4);
  std::memcpy(r.data() + 4, name.data(), std::min<size_t>(name.size(), 12));
  return r;
}

int32_t IdOf(const std::string& r) {
  int32_t id;
  std::memcpy(&id, r.data(), 4);
  return id;
}

std::vector<uint8_t> SegmentSpecs(const std::vector<SegmentSpec>& segments) {
  auto spec = CreateSpec(16, {segments});
  return std::vector<uint8_t>(spec.begin() + 16, spec.end());
}

class Layouts : public ::testing::Test {
 protected:
  void SetUp() override { CoreStop(); }
  void TearDown() override { CoreStop(); }

  std::vector<int32_t> Walk(TestFile& f, int8_t keyNum, size_t capacity = 1024) {
    std::vector<int32_t> ids;
    for (int16_t s = f.Read(Op::GetFirst, keyNum, capacity); s == 0; s = f.Read(Op::GetNext, keyNum, capacity))
      ids.push_back(IdOf(f.Record()));
    return ids;
  }

  TempDir dir;
};

}  // namespace

TEST_F(Layouts, SupplementalIndexOverExistingRecordsAndDrop) {
  TestFile f;
  std::string path = dir.File("supp.dat");
  ASSERT_EQ(0, f.Create(path, CreateSpec(16, {{{1, 4, 0, KeyType::Integer}}})));
  ASSERT_EQ(0, f.Open(path));
  for (auto [id, name] : std::vector<std::pair<int, std::string>>{{5, "b"}, {1, "a"}, {4, "b"}, {2, "a"}})
    ASSERT_EQ(0, f.Insert(Rec(id, name)));
  // A unique index over duplicate values is refused.
  f.data = SegmentSpecs({{5, 12}});
  EXPECT_EQ(Status::DuplicateKey, f.Call(Op::CreateIndex, 0));
  // Duplicates of an index built later stand in physical order; later inserts go after them.
  f.data = SegmentSpecs({{5, 12, KeyFlag::Duplicates}});
  ASSERT_EQ(0, f.Call(Op::CreateIndex, 0));
  ASSERT_EQ(0, f.Insert(Rec(0, "a")));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 0, 5, 4}), Walk(f, 1));
  auto stat = f.Stat();
  ASSERT_EQ(16u + 2 * 16, stat.size());
  EXPECT_EQ(2, stat[4]);
  EXPECT_EQ(5, stat[6]);
  EXPECT_TRUE((stat[32 + 4] | stat[32 + 5] << 8) & KeyFlag::Supplemental);
  EXPECT_EQ(1, stat[32 + 14]);
  // An exact key number, a taken one, one beyond what create allows, and the index surviving a reopen.
  for (uint8_t refused : {1, 119, 127}) {
    f.data = SegmentSpecs({{1, 4, KeyFlag::Descending, KeyType::Integer}});
    EXPECT_EQ(Status::InvalidKeyNumber, f.Call(Op::CreateIndex, static_cast<int8_t>(ExactKeyNumber | refused)))
        << int(refused);
  }
  f.data = SegmentSpecs({{1, 4, KeyFlag::Descending, KeyType::Integer}});
  ASSERT_EQ(0, f.Call(Op::CreateIndex, static_cast<int8_t>(ExactKeyNumber | 5)));
  CoreStop();
  TestFile g;
  ASSERT_EQ(0, g.Open(path));
  EXPECT_EQ((std::vector<int32_t>{5, 4, 2, 1, 0}), Walk(g, 5));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 0, 5, 4}), Walk(g, 1));
  ASSERT_EQ(0, g.Call(Op::DropIndex, 1));
  EXPECT_EQ(Status::InvalidKeyNumber, g.Read(Op::GetFirst, 1));
  EXPECT_EQ(Status::InvalidKeyNumber, g.Call(Op::DropIndex, 1));
  EXPECT_EQ((std::vector<int32_t>{5, 4, 2, 1, 0}), Walk(g, 5));
  ASSERT_EQ(0, g.Call(Op::BeginTransaction));
  EXPECT_EQ(Status::OperationNotAllowed, g.Call(Op::DropIndex, 5));
}

// A key dropped and made anew under its number by another client is read as made anew at the next call, and a
// position block opened on another file reads that file's keys.
TEST_F(Layouts, KeysRedefinedByAnotherClientAreReadAsRedefined) {
  const std::string path = dir.File("redefined.dat"), other = dir.File("other.dat");
  TestFile maker;
  ASSERT_EQ(0, maker.Create(path, CreateSpec(16, {{{1, 4, 0, KeyType::Integer}}})));
  ASSERT_EQ(0, maker.Create(other, CreateSpec(16, {{{5, 12}}})));
  TestFile f{Client(1)}, g{Client(2)};
  ASSERT_EQ(0, f.Open(path));
  ASSERT_EQ(0, g.Open(path));
  for (auto [id, name] : std::vector<std::pair<int, std::string>>{{2, "a"}, {1, "b"}, {3, "c"}})
    ASSERT_EQ(0, f.Insert(Rec(id, name)));
  const auto makeKeyOne = [&](const SegmentSpec& segment) {
    f.data = SegmentSpecs({segment});
    return f.Call(Op::CreateIndex, static_cast<int8_t>(ExactKeyNumber | 1));
  };
  ASSERT_EQ(0, makeKeyOne({5, 12}));
  EXPECT_EQ((std::vector<int32_t>{2, 1, 3}), Walk(g, 1));
  ASSERT_EQ(0, f.Call(Op::DropIndex, 1));
  EXPECT_EQ(Status::InvalidKeyNumber, g.Read(Op::GetFirst, 1));
  ASSERT_EQ(0, makeKeyOne({1, 4, KeyFlag::Descending, KeyType::Integer}));
  EXPECT_EQ((std::vector<int32_t>{3, 2, 1}), Walk(g, 1));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Walk(g, 0));
  ASSERT_EQ(0, g.Close());
  ASSERT_EQ(0, g.Open(other));
  EXPECT_EQ(Status::InvalidKeyNumber, g.Read(Op::GetFirst, 1));
  EXPECT_EQ(Status::EndOfFile, g.Read(Op::GetFirst, 0));
}

// The records live in the first key's tree; dropping that key moves them, long ones included, without loss.
TEST_F(Layouts, DroppingTheFirstKeyKeepsEveryRecord) {
  TestFile f;
  std::string path = dir.File("first.dat");
  ASSERT_EQ(0, f.Create(path, CreateSpec(16, {{{1, 4, 0, KeyType::Integer}}, {{5, 12, KeyFlag::Duplicates}}},
                                         FileFlag::VariableLength)));
  ASSERT_EQ(0, f.Open(path));
  const std::string longRecord = Rec(3, "long") + std::string(3000, 'x');
  for (const std::string& r : {Rec(5, "b"), Rec(1, "a"), longRecord, Rec(4, "b"), Rec(2, "a")}) ASSERT_EQ(0, f.Insert(r));
  ASSERT_EQ(0, f.GetEqual(std::string("\4\0\0\0", 4)));
  const uint32_t position = f.Position();
  ASSERT_EQ(0, f.Read(Op::GetFirst, 0));
  ASSERT_EQ(0, f.Call(Op::Delete));
  ASSERT_EQ(0, f.Call(Op::DropIndex, 0));
  auto expectRecords = [&](TestFile& t) {
    EXPECT_EQ((std::vector<int32_t>{2, 5, 4, 3}), Walk(t, 1, 4000));
    std::vector<int32_t> physical;
    for (int16_t s = t.Read(Op::StepFirst, 0, 4000); s == 0; s = t.Read(Op::StepNext, 0, 4000))
      physical.push_back(IdOf(t.Record()));
    EXPECT_EQ((std::vector<int32_t>{5, 3, 4, 2}), physical);
    ASSERT_EQ(0, t.GetDirect(position, 1));
    EXPECT_EQ(Rec(4, "b"), t.Record());
    t.SetKey(std::string("long") + std::string(8, '\0'));
    ASSERT_EQ(0, t.Read(Op::GetEqual, 1, 4000));
    EXPECT_EQ(longRecord, t.Record());
  };
  expectRecords(f);
  CoreStop();
  TestFile g;
  ASSERT_EQ(0, g.Open(path));
  expectRecords(g);
  // Writes and a new index over the moved records.
  ASSERT_EQ(0, g.Insert(Rec(7, "c"), 1));
  g.data = SegmentSpecs({{1, 4, 0, KeyType::Integer}});
  ASSERT_EQ(0, g.Call(Op::CreateIndex, 0));
  EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 5, 7}), Walk(g, 0, 4000));
  EXPECT_EQ((std::vector<int32_t>{2, 5, 4, 7, 3}), Walk(g, 1, 4000));
}

TEST_F(Layouts, VariableLengthRecords) {
  TestFile f;
  std::string path = dir.File("var.dat");
  ASSERT_EQ(0, f.Create(path, CreateSpec(8, {{{1, 4, 0, KeyType::Integer}}}, FileFlag::VariableLength)));
  ASSERT_EQ(0, f.Open(path));
  std::string longRecord = Rec(1, "fixed").substr(0, 8) + std::string(300, 'm');
  ASSERT_EQ(0, f.Insert(longRecord));
  ASSERT_EQ(0, f.Insert(Rec(2, "x").substr(0, 8)));
  EXPECT_EQ(Status::DataBufferTooShort, f.Insert(Rec(3, "x").substr(0, 7)));
  ASSERT_EQ(0, f.Read(Op::GetFirst, 0, 400));
  EXPECT_EQ(longRecord, f.Record());
  EXPECT_EQ(Status::DataBufferTooShort, f.Read(Op::GetFirst, 0, 100));
  ASSERT_EQ(0, f.Read(Op::GetLast, 0, 400));
  EXPECT_EQ(8, f.returned);
  ASSERT_EQ(0, f.Update(Rec(2, "y").substr(0, 8) + "tail"));
  ASSERT_EQ(0, f.Read(Op::GetLast, 0, 400));
  EXPECT_EQ(12, f.returned);
  auto stat = f.Stat();
  EXPECT_EQ(FileFlag::VariableLength, stat[10] | stat[11] << 8);
}

TEST_F(Layouts, FileWithoutKeysUsesSteps) {
  TestFile f;
  std::string path = dir.File("nokeys.dat");
  ASSERT_EQ(0, f.Create(path, CreateSpec(16, {})));
  ASSERT_EQ(0, f.Open(path));
  for (int id : {3, 1, 2}) ASSERT_EQ(0, f.Insert(Rec(id, "n")));
  EXPECT_EQ(Status::InvalidKeyNumber, f.Read(Op::GetFirst, 0));
  std::vector<int32_t> ids;
  for (int16_t s = f.Read(Op::StepLast, 0); s == 0; s = f.Read(Op::StepPrevious, 0)) ids.push_back(IdOf(f.Record()));
  EXPECT_EQ((std::vector<int32_t>{2, 1, 3}), ids);
  EXPECT_EQ(0, f.Stat()[4]);
}

TEST_F(Layouts, KeyNumbersGivenAndCollatingSequenceInStat) {
  std::vector<uint8_t> table(265, 0);
  table[0] = CollatingSignature;
  std::memcpy(table.data() + 1, "REVERSED", 8);
  for (int c = 0; c < 256; ++c) table[9 + c] = static_cast<uint8_t>(255 - c);
  TestFile f;
  std::string path = dir.File("acs.dat");
  auto spec = CreateSpec(16,
                         {{{1, 4, 0, KeyType::Integer, 0, 3}},
                          {{5, 2, KeyFlag::AltCollating | KeyFlag::Duplicates, KeyType::String, 0, 7},
                           {7, 2, KeyFlag::AltCollating | KeyFlag::Duplicates, KeyType::String, 0, 7}}},
                         FileFlag::KeyNumbersGiven, 4096, {table});
  ASSERT_EQ(0, f.Create(path, spec));
  ASSERT_EQ(0, f.Open(path));
  for (auto [id, name] : std::vector<std::pair<int, std::string>>{{1, "aaaa"}, {2, "aabb"}, {3, "bbaa"}})
    ASSERT_EQ(0, f.Insert(Rec(id, name), 3));
  EXPECT_EQ((std::vector<int32_t>{3, 2, 1}), Walk(f, 7));
  EXPECT_EQ(Status::InvalidKeyNumber, f.Read(Op::GetFirst, 0));
  auto stat = f.Stat();
  ASSERT_EQ(16u + 3 * 16 + 265, stat.size());
  EXPECT_EQ(3, stat[16 + 14]);
  EXPECT_EQ(7, stat[32 + 14]);
  EXPECT_EQ(7, stat[48 + 14]);
  EXPECT_TRUE((stat[32 + 4] | stat[32 + 5] << 8) & KeyFlag::Segmented);
  EXPECT_FALSE((stat[48 + 4] | stat[48 + 5] << 8) & KeyFlag::Segmented);
  EXPECT_EQ(table, std::vector<uint8_t>(stat.begin() + 64, stat.end()));
  // A short buffer gets as much as fits, with status 22: the file and key specifications without the table.
  f.data.assign(64, 0);
  EXPECT_EQ(Status::DataBufferTooShort, f.Call(Op::Stat));
  EXPECT_EQ(64, f.returned);
  EXPECT_EQ(16, f.data[0]);
}

TEST_F(Layouts, LogLargerThanOneReadIsLoadedWhole) {
  TestFile f;
  std::string path = dir.File("large.dat");
  ASSERT_EQ(0, f.Create(path, CreateSpec(8, {{{1, 4, 0, KeyType::Integer}}}, FileFlag::VariableLength)));
  ASSERT_EQ(0, f.Open(path));
  ASSERT_EQ(0, f.Call(Op::BeginTransaction));
  auto record = [](int32_t id) {
    std::string r = Rec(id, "").substr(0, 8) + std::string(1000 + id % 37, static_cast<char>('a' + id % 26));
    return r;
  };
  for (int32_t id = 0; id < 6000; ++id) ASSERT_EQ(0, f.Insert(record(id)));
  ASSERT_EQ(0, f.Call(Op::EndTransaction));
  CoreStop();
  TestFile g;
  ASSERT_EQ(0, g.Open(path));
  EXPECT_EQ(6000, g.Stat()[6] | g.Stat()[7] << 8);
  for (int32_t id : {0, 2999, 4242, 5999}) {
    g.SetKey(&id, 4);
    ASSERT_EQ(0, g.Read(Op::GetEqual, 0, 2000)) << id;
    EXPECT_EQ(record(id), g.Record()) << id;
  }
}

// Entries of a key without duplicates carry no place among duplicates from format 6 on; format 7, created now, packs
// its nodes (keys without the bytes they share with the key before) and its records' versions. A file of an earlier
// format is read and written in its own form, through splits of its pages.
TEST_F(Layouts, FilesOfEachFormatAreReadAndWrittenInTheirOwnForm) {
  auto key = [](int32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); };
  std::map<std::string, uint64_t> homeValueBytes;
  for (const std::string magic : {"DUNREC07", "DUNREC06", "DUNREC05"}) {
    SCOPED_TRACE(magic);
    const std::string path = dir.File(magic + ".dat");
    TestFile f;
    ASSERT_EQ(0, f.Create(path, CreateSpec(16, {{{1, 4, KeyFlag::Modifiable, KeyType::Integer}},
                                                {{5, 12, KeyFlag::Duplicates}}})));
    // Without records, a file of a format before differs from one of now in its magic alone.
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(magic.data(), 8)
        .seekp(PageSize)
        .write(magic.data(), 8);
    ASSERT_EQ(0, f.Open(path));
    for (auto [id, name] : std::vector<std::pair<int, std::string>>{{5, "b"}, {1, "a"}, {4, "b"}, {2, "a"}, {3, "c"}})
      ASSERT_EQ(0, f.Insert(Rec(id, name)));
    EXPECT_EQ(Status::DuplicateKey, f.Insert(Rec(4, "z")));
    ASSERT_EQ(0, f.GetEqual(key(4)));
    ASSERT_EQ(0, f.Update(Rec(6, "b")));
    ASSERT_EQ(0, f.GetEqual(key(2)));
    ASSERT_EQ(0, f.Call(Op::Delete));
    EXPECT_EQ(Status::DuplicateKey, f.Insert(Rec(6, "q")));
    f.SetKey(key(3).data(), 4);
    ASSERT_EQ(0, f.Read(Op::GetGreater, 0));
    EXPECT_EQ(5, IdOf(f.Record()));
    ASSERT_EQ(0, f.Read(Op::GetLess, 0));
    EXPECT_EQ(3, IdOf(f.Record()));
    EXPECT_EQ(Status::KeyNotFound, f.GetEqual(key(4)));
    ASSERT_EQ(0, f.Close());
    CoreStop();
    char written[8];
    std::ifstream(path, std::ios::binary).read(written, 8);
    EXPECT_EQ(magic, std::string(written, 8));
    FileSpace space;
    ASSERT_EQ(0, SurveySpace(path, space));
    ASSERT_EQ(3u, space.trees.size());
    const size_t place = magic == "DUNREC05" ? 8 : 0;
    EXPECT_EQ((4 + place) * 4, space.trees[1].pages.keyBytes);
    EXPECT_EQ((12 + 8) * 4, space.trees[2].pages.keyBytes);
    // The ids 1, 3, 5 and 6 share their last three bytes (as keys) with the id before.
    EXPECT_EQ(magic == "DUNREC07" ? 3u * 3 : 0u, space.trees[1].pages.leftOutKeyBytes);
    homeValueBytes[magic] = space.trees[1].pages.valueBytes;
    TestFile g;
    ASSERT_EQ(0, g.Open(path));
    EXPECT_EQ((std::vector<int32_t>{1, 3, 5, 6}), Walk(g, 0));
    EXPECT_EQ((std::vector<int32_t>{1, 5, 6, 3}), Walk(g, 1));
    // Enough more for pages to split, with names alike.
    ASSERT_EQ(0, g.Call(Op::BeginTransaction));
    for (int32_t id = 700; id >= 100; --id) ASSERT_EQ(0, g.Insert(Rec(id, "name " + std::to_string(id % 50))));
    ASSERT_EQ(0, g.Call(Op::EndTransaction));
    ASSERT_EQ(0, g.Close());
    CoreStop();
    ASSERT_EQ(0, SurveySpace(path, space));
    EXPECT_GT(space.trees[1].pages.branches, 0u);
    EXPECT_EQ(magic == "DUNREC07", space.trees[2].pages.leftOutKeyBytes > 0);
    std::ifstream(path, std::ios::binary).read(written, 8);
    EXPECT_EQ(magic, std::string(written, 8));
    TestFile h;
    ASSERT_EQ(0, h.Open(path));
    std::vector<int32_t> ids = Walk(h, 0);
    ASSERT_EQ(605u, ids.size());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    std::vector<int32_t> byName = Walk(h, 1);
    ASSERT_EQ(605u, byName.size());
    EXPECT_EQ(1, byName[0]);
    h.SetKey(key(450).data(), 4);
    ASSERT_EQ(0, h.Read(Op::GetEqual, 0));
    EXPECT_EQ(Rec(450, "name 0"), h.Record());
  }
  // A record's version, 8 bytes before, is one byte while it is under 128.
  EXPECT_EQ(homeValueBytes["DUNREC05"], homeValueBytes["DUNREC06"]);
  EXPECT_EQ(homeValueBytes["DUNREC06"] - 4 * 7, homeValueBytes["DUNREC07"]);
}

// Records of 80 bytes with three keys (a unique number, a name of 20 characters and an amount of 8 bytes, both with
// duplicates) put in random order take no more than 1.3 times what SQLite takes for the same records (140 bytes a
// record, table and two indexes): the packed format's trees, not the free pages a transaction leaves.
TEST_F(Layouts, PackedFilesOfKnownRecordsStayWithinTheirSizeBound) {
  constexpr int32_t Records = 20000;
  constexpr double BoundPerRecord = 1.3 * 140;
  std::map<std::string, double> bytesPerRecord;
  for (const std::string magic : {"DUNREC07", "DUNREC06"}) {
    const std::string path = dir.File(magic + ".dat");
    TestFile f;
    ASSERT_EQ(0, f.Create(path, CreateSpec(80, {{{1, 4, 0, KeyType::Integer}},
                                                {{5, 20, KeyFlag::Duplicates}},
                                                {{25, 8, KeyFlag::Duplicates, KeyType::Integer}}})));
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(magic.data(), 8)
        .seekp(PageSize)
        .write(magic.data(), 8);
    ASSERT_EQ(0, f.Open(path));
    std::vector<int32_t> ids(Records);
    std::iota(ids.begin(), ids.end(), 1);
    std::mt19937 random(3);
    std::shuffle(ids.begin(), ids.end(), random);
    ASSERT_EQ(0, f.Call(Op::BeginTransaction));
    for (int32_t id : ids) {
      std::string record(80, '\0');
      std::memcpy(record.data(), &id, 4);
      char name[21];
      std::snprintf(name, sizeof name, "N%09u%10s", static_cast<unsigned>(random() % (Records * 3 / 4)), "");
      std::memcpy(record.data() + 4, name, 20);
      const int64_t amount = static_cast<int64_t>(random() % 2000000000) - 1000000000;
      std::memcpy(record.data() + 24, &amount, 8);
      for (size_t at = 32; at < 80; ++at) record[at] = static_cast<char>(random());
      ASSERT_EQ(0, f.Insert(record));
    }
    ASSERT_EQ(0, f.Call(Op::EndTransaction));
    ASSERT_EQ(0, f.Close());
    CoreStop();
    FileSpace space;
    ASSERT_EQ(0, SurveySpace(path, space));
    uint64_t pages = 0;
    for (const TreeSpace& tree : space.trees) pages += tree.pages.leaves + tree.pages.branches;
    bytesPerRecord[magic] = static_cast<double>(pages * PageSize) / Records;
  }
  EXPECT_LE(bytesPerRecord["DUNREC07"], BoundPerRecord);
  // The format before takes more: the bound tells them apart.
  EXPECT_GT(bytesPerRecord["DUNREC06"], BoundPerRecord);
}
