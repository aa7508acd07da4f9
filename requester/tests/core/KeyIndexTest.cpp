// The key index and the record store against ordered standard containers, across many leaves and pages.
#include "PagedTestSupport.h"
#include "requester/core/KeyIndex.h"
#include "requester/core/RecordStore.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace reqtest;

namespace {

// A 4-byte key value at place 0 among duplicates.
std::string EntryKeyOf(uint32_t value) {
  // Four bytes of the value with the most significant byte first, so byte order matches numeric
  // order (258 gives 00 00 01 02), then eight zero bytes, which makes every key 12 bytes long.
  return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)} + std::string(8, '\0');
}

// Walks the index with Next while walking the map in sorted order. At each step it checks the key,
// the stored position, the rank, and that AtRank maps the rank back to the same key. Ending at
// IsEnd shows the index holds no extra entries beyond the map's.
void ExpectSameOrder(const KeyIndex& index, const std::map<std::string, uint32_t>& reference) {
  ASSERT_EQ(reference.size(), index.Size());
  auto p = index.Begin();
  size_t rank = 0;
  for (const auto& [key, position] : reference) {
    ASSERT_FALSE(index.IsEnd(p));
    ASSERT_EQ(key, index.Key(p));
    ASSERT_EQ(position, index.Position(p));
    ASSERT_EQ(rank, index.Rank(p));
    ASSERT_EQ(key, index.Key(index.AtRank(rank)));
    p = index.Next(p);
    ++rank;
  }
  EXPECT_TRUE(index.IsEnd(p));
}

}  // namespace

TEST(KeyIndex, MatchesAnOrderedMapThroughSplitsAndEmptiedLeaves) {
  TempDir dir;
  PagedFixtureFile f(dir.File("index.dat"));
  f.File().Begin(f.meta);
  KeyIndex index(f.File(), f.meta.records, 4, true);
  std::map<std::string, uint32_t> reference;
  std::mt19937 rng(7);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 6000; ++i) {
      // Values fall in 0..19999. The index only receives a key that the map did not already hold,
      // so it never sees a duplicate; the stored position is v + 1.
      uint32_t v = rng() % 20000;
      if (reference.emplace(EntryKeyOf(v), v + 1).second) index.Insert(EntryKeyOf(v), v + 1);
    }
    ExpectSameOrder(index, reference);
    // Erase a dense range, emptying whole leaves, and some scattered keys.
    for (uint32_t v = 3000 + 5000u * round; v < 7000 + 5000u * round; ++v) {
      index.Erase(EntryKeyOf(v));
      reference.erase(EntryKeyOf(v));
    }
    for (int i = 0; i < 1000; ++i) {
      uint32_t v = rng() % 20000;
      // Random erases often miss, so Erase must leave the index unchanged for an absent key.
      index.Erase(EntryKeyOf(v));
      reference.erase(EntryKeyOf(v));
    }
    ExpectSameOrder(index, reference);
  }
  for (int i = 0; i < 2000; ++i) {
    // Probes reach 20999, above the largest stored 19999, so some lower bounds fall at the end.
    uint32_t v = rng() % 21000;
    std::string probe = EntryKeyOf(v);
    auto lower = reference.lower_bound(probe);
    auto upper = reference.upper_bound(probe);
    auto p = index.LowerBound(probe);
    ASSERT_EQ(lower == reference.end(), index.IsEnd(p));
    if (lower != reference.end()) {
      ASSERT_EQ(lower->first, index.Key(p));
    }
    auto q = index.UpperBound(probe);
    ASSERT_EQ(upper == reference.end(), index.IsEnd(q));
    if (upper != reference.end()) {
      ASSERT_EQ(upper->first, index.Key(q));
    }
    // When p is at the end and the map is not empty, Prev must give the last entry. Prev of the
    // first entry must give the end.
    auto before = index.Prev(p);
    ASSERT_EQ(lower == reference.begin(), index.IsEnd(before));
    if (lower != reference.begin()) {
      ASSERT_EQ(std::prev(lower)->first, index.Key(before));
    }
  }
  // The reference is still non-empty here, since no round erases more than a fraction of the 20000
  // values.
  EXPECT_EQ(reference.rbegin()->first, index.Key(index.Last()));
}

TEST(KeyIndex, OutOfOrderInsertsAndEmptying) {
  TempDir dir;
  PagedFixtureFile f(dir.File("index.dat"));
  std::map<std::string, uint32_t> reference;
  // Inserts run inside a commit, and the later check uses a separate reader, so it sees what
  // reached the file.
  f.Commit([&](PageFile& file, Meta& meta) {
    KeyIndex index(file, meta.records, 4, true);
    for (uint32_t i = 0; i < 5000; i += 3) {
      // The values jump around: i = 0, 3, 6 give 0, 3745, 2487.
      uint32_t v = (i * 7919) % 5003;  // out of order
      index.Insert(EntryKeyOf(v), v);
      reference[EntryKeyOf(v)] = v;
    }
  });
  auto reader = f.OpenReader();
  ExpectSameOrder(KeyIndex(*reader->file, reader->meta.records, 4, true), reference);
  f.Commit([&](PageFile& file, Meta& meta) {
    KeyIndex index(file, meta.records, 4, true);
    // Every key is erased in a single commit, after which Begin and Last are both at the end.
    for (const auto& [key, position] : reference) index.Erase(key);
    EXPECT_TRUE(index.IsEnd(index.Begin()));
    EXPECT_TRUE(index.IsEnd(index.Last()));
  });
  // An emptied tree leaves a null root reference in the committed meta.
  EXPECT_TRUE(f.meta.records.ref.Null());
}

TEST(RecordStore, PhysicalOrderAcrossPages) {
  TempDir dir;
  PagedFixtureFile f(dir.File("records.dat"));
  f.File().Begin(f.meta);
  RecordStore store(f.File(), f.meta.records);
  std::set<uint32_t> reference;
  std::mt19937 rng(3);
  for (int i = 0; i < 5000; ++i) {
    // Positions start at 1 because 0 ends the walks with First, After, Last and Before.
    uint32_t p = 1 + rng() % 50000;
    // A repeated position replaces its record, and the set likewise keeps one entry, so the sizes
    // compare.
    store.Put(p, Record{p, {}, "r"});
    reference.insert(p);
  }
  for (int i = 0; i < 3000; ++i) {
    uint32_t p = 1 + rng() % 50000;
    store.Erase(p);
    reference.erase(p);
  }
  ASSERT_EQ(reference.size(), store.Size());
  std::vector<uint32_t> forward, backward;
  for (uint32_t p = store.First(); p; p = store.After(p)) forward.push_back(p);
  // Inserting at the front turns the backward walk into ascending order for comparison with
  // forward.
  for (uint32_t p = store.Last(); p; p = store.Before(p)) backward.insert(backward.begin(), p);
  std::vector<uint32_t> expected(reference.begin(), reference.end());
  EXPECT_EQ(expected, forward);
  EXPECT_EQ(expected, backward);
  for (size_t rank : {size_t(0), expected.size() / 2, expected.size() - 1}) {
    EXPECT_EQ(expected[rank], store.AtRank(rank));
    EXPECT_EQ(rank, store.Rank(expected[rank]));
  }
  // A rank one past the last entry yields 0.
  EXPECT_EQ(0u, store.AtRank(expected.size()));
}

TEST(RecordStore, LongRecordsInChainsReadBackAndReplaced) {
  TempDir dir;
  PagedFixtureFile f(dir.File("records.dat"));
  Record longRecord{7, {{0, 3}, {2, 9}}, std::string(9000, 'x')};
  // Filling with i % 251 gives each chained page different bytes, so a misordered chain shows up.
  for (size_t i = 0; i < longRecord.data.size(); ++i) longRecord.data[i] = static_cast<char>(i % 251);
  f.Commit([&](PageFile& file, Meta& meta) {
    RecordStore store(file, meta.records);
    for (uint32_t p = 1; p <= 20; ++p) store.Put(p, longRecord);
  });
  uint32_t pageCount = 0;
  for (int round = 0; round < 5; ++round) {
    f.Commit([&](PageFile& file, Meta& meta) {
      RecordStore store(file, meta.records);
      // Odd positions keep the long record; even ones are rewritten as a short record each round.
      for (uint32_t p = 1; p <= 20; ++p) store.Put(p, p % 2 ? longRecord : Record{8, {}, "short"});
    });
    if (round == 1) pageCount = f.meta.pageCount;
  }
  // From round 1 on, three more rounds of replacing long records may add at most 4 pages.
  EXPECT_LE(f.meta.pageCount, pageCount + 4) << "chains of replaced records are reused";
  auto reader = f.OpenReader();
  RecordStore store(*reader->file, reader->meta.records);
  for (uint32_t p = 1; p <= 20; ++p) {
    std::optional<Record> record = store.Find(p);
    ASSERT_TRUE(record);
    EXPECT_EQ(p % 2 ? longRecord.data : "short", record->data);
    EXPECT_EQ(p % 2 ? longRecord.seqs : decltype(longRecord.seqs){}, record->seqs);
  }
}
