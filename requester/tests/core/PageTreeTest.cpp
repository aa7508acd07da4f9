// The copy-on-write B+-tree against an ordered map, through splits, merges and many commits, read back by
// another connection, with sparse and dense keys (searches start from a guess the dense ones make exact); a reader
// left behind by later commits gets its old contents or a mismatch, never others; a commit larger than its memory
// copies each page once.
#include "PagedTestSupport.h"
#include "requester/core/ByteOrder.h"
#include "requester/core/FreePages.h"
#include "requester/core/PageTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

using namespace reqtest;

namespace {

using Model = std::map<std::string, std::string>;

std::string TreeKeyOf(uint32_t n) {
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>(n >> (24 - 8 * i));
  return key + std::string(n % 13, 'k');  // lengths vary
}

// The numbers 0 to count - 1 in an order drawn from seed.
std::vector<uint32_t> ShuffledNumbers(uint32_t count, unsigned seed) {
  std::vector<uint32_t> numbers(count);
  for (uint32_t n = 0; n < count; ++n) numbers[n] = n;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
  return numbers;
}

std::string ValueOf(uint32_t n, int round) { return std::string(1 + (n * 7 + round) % 300, static_cast<char>('a' + round % 26)); }

void ExpectSame(const PageTree& tree, const Model& model) {
  ASSERT_EQ(model.size(), tree.Size());
  auto at = tree.First();
  uint64_t rank = 0;
  for (const auto& [key, value] : model) {
    ASSERT_FALSE(at.AtEnd());
    ASSERT_EQ(key, at.Key());
    ASSERT_EQ(value, at.Value());
    ASSERT_EQ(value, tree.Find(key).value);
    ASSERT_EQ(rank, tree.Rank(at));
    ASSERT_EQ(key, tree.AtRank(rank).Key());
    tree.Next(at);
    ++rank;
  }
  EXPECT_TRUE(at.AtEnd());
  EXPECT_TRUE(tree.AtRank(rank).AtEnd());
  auto back = tree.Last();
  for (auto it = model.rbegin(); it != model.rend(); ++it, tree.Prev(back)) ASSERT_EQ(it->first, back.Key());
  EXPECT_TRUE(back.AtEnd());
}

void ExpectBounds(const PageTree& tree, const Model& model, std::mt19937& rng) {
  for (int i = 0; i < 500; ++i) {
    std::string probe = TreeKeyOf(rng() % 30000);
    probe.resize(rng() % (probe.size() + 1));
    auto match = tree.Find(probe);
    auto found = model.find(probe);
    ASSERT_EQ(found != model.end(), match.page != nullptr) << probe;
    if (found != model.end()) {
      ASSERT_EQ(found->second, match.value);
    }
    for (bool above : {false, true}) {
      auto expected = above ? model.upper_bound(probe) : model.lower_bound(probe);
      auto at = above ? tree.UpperBound(probe) : tree.LowerBound(probe);
      ASSERT_EQ(expected == model.end(), at.AtEnd()) << probe;
      if (expected != model.end()) {
        ASSERT_EQ(expected->first, at.Key());
      }
      tree.Prev(at);
      ASSERT_EQ(expected == model.begin(), at.AtEnd());
      if (expected != model.begin()) {
        ASSERT_EQ(std::prev(expected)->first, at.Key());
      }
    }
  }
}

}  // namespace

TEST(PageTree, MatchesAnOrderedMapAcrossCommitsSplitsAndMerges) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  Model model;
  std::mt19937 rng(11);
  for (int round = 0; round < 12; ++round) {
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      bool growing = round < 6;
      for (int i = 0; i < 3000; ++i) {
        uint32_t n = rng() % 30000;
        if (growing || rng() % 4 == 0) {
          std::string value = ValueOf(n, round);
          EXPECT_EQ(model.count(TreeKeyOf(n)) == 0, tree.Put(TreeKeyOf(n), value));
          model[TreeKeyOf(n)] = value;
        } else {
          EXPECT_EQ(model.erase(TreeKeyOf(n)) == 1, tree.Erase(TreeKeyOf(n)));
        }
      }
      if (round == 10) {  // a dense range, emptying whole subtrees
        for (uint32_t n = 5000; n < 25000; ++n) EXPECT_EQ(model.erase(TreeKeyOf(n)) == 1, tree.Erase(TreeKeyOf(n)));
      }
    });
    auto reader = f.OpenReader();
    PageTree tree(*reader->file, reader->meta.records);
    ExpectSame(tree, model);
    if (HasFatalFailure()) return;
    ExpectBounds(tree, model, rng);
  }
}

namespace {

// Keys that test what a packed node leaves out: long ones near the longest a key gets, runs sharing all but their
// last byte, keys that are the one before with a byte more, keys sharing nothing with their neighbours, the empty key.
std::string AwkwardKey(std::mt19937& rng) {
  switch (rng() % 5) {
    case 0:  // long, mostly alike
      return std::string(240 + rng() % 23, 'L') + static_cast<char>(rng() % 4);
    case 1:  // a place among duplicates after a common value
      return "same value" + std::string(1, '\0') + static_cast<char>(rng() % 3) + std::string(1, static_cast<char>(rng() % 256));
    case 2:  // prefixes of each other
      return std::string(rng() % 12, 'p');
    case 3:  // nothing in common with the others, of any length
      return std::string(1, static_cast<char>(0x80 + rng() % 100)) + std::string(rng() % 6, static_cast<char>(rng()));
    default:
      return rng() % 50 == 0 ? std::string() : std::string(1 + rng() % 3, static_cast<char>(rng() % 256));
  }
}

}  // namespace

// Each layout (the plain one of older files, the packed one of files created now) against an ordered map, through
// puts of new keys and of values of another size or the same size, and erases that merge pages.
TEST(PageTree, EachLayoutMatchesAnOrderedMapWithKeysThatShareMuchOrNothing) {
  for (uint8_t format : {uint8_t{6}, NewestPagedFormat}) {
    SCOPED_TRACE(static_cast<int>(format));
    TempDir dir;
    PagedFixtureFile f(dir.File("tree.dat"), format);
    Model model;
    std::mt19937 rng(23);
    for (int round = 0; round < 8; ++round) {
      f.Commit([&](PageFile& file, Meta& meta) {
        PageTree tree(file, meta.records);
        for (int i = 0; i < 1500; ++i) {
          const std::string key = AwkwardKey(rng);
          if (round < 5 || rng() % 3 == 0) {
            auto existing = model.find(key);
            // Another value of the same size half the time: put where it stands.
            const size_t size = existing != model.end() && rng() % 2 ? existing->second.size() : 1 + rng() % 400;
            const std::string value(std::min<size_t>(size, PageTree::MaxEntryBytes - key.size()),
                                    static_cast<char>('a' + round));
            EXPECT_EQ(existing == model.end(), tree.Put(key, value));
            model[key] = value;
          } else {
            EXPECT_EQ(model.erase(key) == 1, tree.Erase(key));
          }
        }
      });
      auto reader = f.OpenReader();
      PageTree tree(*reader->file, reader->meta.records);
      ExpectSame(tree, model);
      if (HasFatalFailure()) return;
      for (int i = 0; i < 300; ++i) {
        const std::string probe = AwkwardKey(rng);
        auto found = model.find(probe);
        ASSERT_EQ(found != model.end(), tree.Find(probe).page != nullptr);
        for (bool above : {false, true}) {
          auto expected = above ? model.upper_bound(probe) : model.lower_bound(probe);
          auto at = above ? tree.UpperBound(probe) : tree.LowerBound(probe);
          ASSERT_EQ(expected == model.end(), at.AtEnd());
          if (expected != model.end()) {
            ASSERT_EQ(expected->first, at.Key());
          }
        }
      }
      PageTree::Survey survey;
      tree.AddTo(survey);
      // The packed layout leaves out what keys share (but in heads, which long entries all are); the plain one nothing.
      if (format < PackedFormat)
        EXPECT_EQ(0u, survey.leftOutKeyBytes);
      else
        EXPECT_GT(survey.leftOutKeyBytes, 0u);
    }
    EXPECT_GT(model.size(), 500u);
  }
}

// An entry shorter than its three lengths may take (an empty key, a value of a byte) written alone at its page's end
// starts no nearer that end than a reader reads lengths: the tree reads back, in each layout.
TEST(PageTree, AnEntryShorterThanItsLengthsMayTakeAloneInItsPageReadsBack) {
  for (uint8_t format : {uint8_t{6}, NewestPagedFormat}) {
    SCOPED_TRACE(static_cast<int>(format));
    TempDir dir;
    PagedFixtureFile f(dir.File("tree.dat"), format);
    f.Commit([&](PageFile& file, Meta& meta) { PageTree(file, meta.records).Put("", "a"); });
    auto reader = f.OpenReader();
    PageTree tree(*reader->file, reader->meta.records);
    EXPECT_EQ("a", tree.Find("").value);
    EXPECT_EQ(1u, tree.Size());
  }
}

TEST(PageTree, AppendsFillPagesAndChurnReusesThem) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  auto fill = [&](int round) {
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      for (uint32_t n = 0; n < 20000; ++n) tree.Put(TreeKeyOf(n).substr(0, 4), std::string(60, char('a' + round)));
    });
  };
  fill(0);
  // 20,000 entries of 70 bytes: about 340 pages when full.
  EXPECT_LT(f.meta.pageCount, 420u);
  uint32_t pageCount = f.meta.pageCount;
  for (int round = 1; round < 6; ++round) {
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      tree.Clear();
      EXPECT_EQ(0u, tree.Size());
    });
    fill(round);
  }
  EXPECT_LE(f.meta.pageCount, 2 * pageCount + 10);
  auto reader = f.OpenReader();
  PageTree tree(*reader->file, reader->meta.records);
  EXPECT_EQ(20000u, tree.Size());
  for (uint32_t n = 0; n < 20000; ++n) ASSERT_EQ(std::string(60, 'f'), tree.Find(TreeKeyOf(n).substr(0, 4)).value) << n;
  for (uint32_t n : {20000u, 20001u, 99999u}) EXPECT_EQ(nullptr, tree.Find(TreeKeyOf(n).substr(0, 4)).page) << n;
  EXPECT_EQ(std::string(60, 'f'), tree.LowerBound(TreeKeyOf(777).substr(0, 4)).Value());
  EXPECT_EQ(TreeKeyOf(778).substr(0, 4), tree.UpperBound(TreeKeyOf(777).substr(0, 4)).Key());
}

TEST(PageTree, EntriesPutInRandomOrderFillMostOfEachPage) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  const std::vector<uint32_t> order = ShuffledNumbers(20000, 5);
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (uint32_t n : order) tree.Put(TreeKeyOf(n).substr(0, 4), std::string(60, 'v'));
  });
  // About 345 pages when full, 385 nine tenths full; four fifths full would take 430, half full 690.
  EXPECT_LT(f.meta.pageCount, 400u);
  auto reader = f.OpenReader();
  PageTree tree(*reader->file, reader->meta.records);
  uint32_t expected = 0;
  for (auto at = tree.First(); !at.AtEnd(); tree.Next(at)) ASSERT_EQ(TreeKeyOf(expected++).substr(0, 4), at.Key());
  EXPECT_EQ(20000u, expected);
}

namespace {

// The pages of the file's newest commit that its tree reaches, and those its free list names.
struct PageBalance {
  uint64_t reached = 0;
  size_t free = 0;
};

PageBalance BalanceOf(PagedFixtureFile& f) {
  auto reader = f.OpenReader();
  PageTree::Survey survey;
  PageTree(*reader->file, reader->meta.records).AddTo(survey);
  std::vector<uint32_t> free;
  EXPECT_TRUE(FreePages::Decode(reader->file->ReadChain(reader->meta.freeList), reader->meta.pageCount, free));
  return {survey.leaves + survey.branches, free.size()};
}

}  // namespace

// A commit larger than the memory it may hold (its pages wait in the file) changes each page it wrote again where it
// is: it frees no more pages than the commit before reached, and those are reused only from the next commit on, so
// a reader of the commit before reads all of it afterwards.
TEST(PageTree, ABigCommitCopiesEachPageOnceAndLeavesTheCommitBeforeWhole) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  Model model;
  std::mt19937 rng(17);
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (int i = 0; i < 20000; ++i) {
      uint32_t n = rng() % 1000000;
      tree.Put(TreeKeyOf(n), model[TreeKeyOf(n)] = ValueOf(n, 0));
    }
  });
  const PageBalance before = BalanceOf(f);
  auto reader = f.OpenReader();
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (int i = 0; i < 40000; ++i) {
      uint32_t n = rng() % 1000000;
      tree.Put(TreeKeyOf(n), ValueOf(n, 1));
      file.Spill(64 * PageSize);
    }
  });
  const PageBalance after = BalanceOf(f);
  EXPECT_LE(after.free, before.reached + 2);  // and the free list the commit before wrote
  // Every other page is a meta page, the definition's or the free list's.
  EXPECT_LE(f.meta.pageCount, 2 + 1 + after.reached + after.free + (after.free * 4 / 4000 + 1));
  reader->cache.SetBudget(0);  // every page from the disk
  ExpectSame(PageTree(*reader->file, reader->meta.records), model);
}

TEST(PageTree, ReaderBehindLaterCommitsSeesItsOwnStateOrAMismatch) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  Model model;
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (uint32_t n = 0; n < 5000; ++n) tree.Put(TreeKeyOf(n), model[TreeKeyOf(n)] = ValueOf(n, 0));
  });
  auto reader = f.OpenReader();
  for (int round = 1; round <= 3; ++round) {
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      for (uint32_t n = 0; n < 5000; n += 2) tree.Put(TreeKeyOf(n), ValueOf(n, round));
    });
  }
  reader->cache.SetBudget(0);  // every page from the disk
  PageTree old(*reader->file, reader->meta.records);
  try {
    ExpectSame(old, model);
  } catch (const PageMismatch&) {
    SUCCEED();  // the caller reads the meta pages again and runs the call on the newer state
  }
}

// A packed node whose page checks but whose contents do not fit together is damage when it is first read.
TEST(PageTree, PackedNodesThatCheckButHoldNonsenseAreRefused) {
  TempDir dir;
  const std::string path = dir.File("tree.dat");
  PagedFixtureFile f(path);
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (int n = 0; n < 20; ++n) tree.Put("key-" + std::to_string(1000 + n), "v");
  });
  const PageRef leaf = f.meta.records.ref;
  const std::string written = ReadFileBytes(path);
  auto entryAt = [](const uint8_t* body, size_t i) { return GetLittle<uint16_t>(body + 5 + 2 * i) & 0x7FFF; };
  const struct {
    const char* name;
    std::function<void(uint8_t*)> spoil;
  } cases[] = {
      {"as written", [](uint8_t*) {}},
      {"an unknown kind", [](uint8_t* b) { b[0] = 6; }},
      {"the first entry not a head", [](uint8_t* b) { b[6] &= 0x7F; }},
      {"sharing more than the key before", [&](uint8_t* b) { b[entryAt(b, 1)] = 20; }},
      {"keys out of order", [](uint8_t* b) { std::swap(b[7], b[9]), std::swap(b[8], b[10]); }},
      {"a key past the page", [&](uint8_t* b) { b[entryAt(b, 3) + 1] = 0xFF, b[entryAt(b, 3) + 2] = 0xFF; }},
      {"the lowest entry misplaced", [](uint8_t* b) { ++b[3]; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageBuffer page;
    std::memcpy(page.data(), written.data() + leaf.page * PageSize, PageSize);
    ASSERT_EQ(2, PageBody(page)[0]) << "a packed leaf";
    c.spoil(PageBody(page));
    SealPage(page, leaf, PageType::Node);
    std::string bytes = written;
    std::memcpy(bytes.data() + leaf.page * PageSize, page.data(), PageSize);
    WriteFileBytes(path, bytes);
    auto reader = f.OpenReader();
    PageTree tree(*reader->file, reader->meta.records);
    if (std::string(c.name) == "as written")
      EXPECT_EQ("v", tree.Find("key-1005").value);
    else
      EXPECT_THROW(tree.Find("key-1005"), PageMismatch);
  }
}

namespace {

std::string GapKey(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "key-%06d", n);
  return key;
}

// The entries a full leaf of keys GapKey(0), GapKey(10), ... holds in a file of the format: appends fill one until
// it splits.
int EntriesOfAFullLeaf(uint8_t format, const std::string& value) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"), format);
  int full = 0;
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (PageTree::Survey survey; survey.leaves < 2; tree.AddTo(survey = {}), ++full)
      tree.Put(GapKey(10 * full), value);
  });
  return full - 1;
}

// The leaves of the tree of f's newest commit, read by another connection that finds it holds model.
uint64_t LeavesHolding(PagedFixtureFile& f, const Model& model) {
  auto reader = f.OpenReader();
  PageTree tree(*reader->file, reader->meta.records);
  ExpectSame(tree, model);
  PageTree::Survey survey;
  tree.AddTo(survey);
  return survey.leaves;
}

}  // namespace

// A packed leaf changed at each of its places: an entry put into a leaf with room (at a head, just after one, in a
// run), into a full leaf that is the tree's only one (it splits), into a full leaf between neighbours with room (it
// splits and shares with them), and each entry of that leaf erased (heads among them). Keys are appended ten apart,
// which leaves every leaf full; the neighbours then lose every third key. Each change is made to a new file.
TEST(PageTree, APackedLeafChangedAtEachPlaceMatchesAnOrderedMap) {
  const std::string value(40, 'v');
  // Between keys q - 1 and q, sharing more with the one before (all of it and a byte more) or with the one after (all
  // of it but its last byte); before the first, a prefix of every key.
  auto keyBefore = [](int q) {
    if (q == 0) return std::string("key-");
    return q % 2 ? GapKey(10 * (q - 1)) + "+" : GapKey(10 * q).substr(0, 9);
  };
  const int full = EntriesOfAFullLeaf(NewestPagedFormat, value);
  ASSERT_GT(full, 40);
  const struct {
    const char* name;
    int keys, from, to;  // keys appended, then a change at each place from..to
    bool erase;
  } cases[] = {
      {"put into a leaf with room", full - 12, 0, full - 12, false},
      {"put into a full leaf alone", full, 0, full, false},
      {"put into a full leaf between neighbours", 3 * full, full, 2 * full, false},
      {"erase from a full leaf between neighbours", 3 * full, full, 2 * full - 1, true},
  };
  for (const auto& c : cases) {
    for (int q = c.from; q <= c.to; ++q) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(q));
      TempDir dir;
      PagedFixtureFile f(dir.File("tree.dat"));
      Model model;
      f.Commit([&](PageFile& file, Meta& meta) {
        PageTree tree(file, meta.records);
        for (int n = 0; n < c.keys; ++n) tree.Put(GapKey(10 * n), model[GapKey(10 * n)] = value);
        for (int n = 0; c.keys > full && n < c.keys; n += 3)
          if (n < full || n >= 2 * full) tree.Erase(GapKey(10 * n)), model.erase(GapKey(10 * n));
      });
      const uint32_t pages = f.meta.pageCount;
      f.Commit([&](PageFile& file, Meta& meta) {
        PageTree tree(file, meta.records);
        if (c.erase) {
          EXPECT_TRUE(tree.Erase(GapKey(10 * q)));
          model.erase(GapKey(10 * q));
        } else {
          EXPECT_TRUE(tree.Put(keyBefore(q), model[keyBefore(q)] = std::string(30 + q % 20, 'w')));
        }
      });
      const uint64_t leaves = LeavesHolding(f, model);
      if (HasFatalFailure()) return;
      if (c.keys > full && !c.erase) {
        EXPECT_EQ(3u, leaves) << "the neighbours took the entries the leaf could not hold";
      }
      EXPECT_LE(f.meta.pageCount, pages + 8);
    }
  }
}

// A full leaf between a full neighbour and one with room, in each layout: the entries it cannot hold move into the
// neighbour with room, before or after it, as that neighbour stands after entries were put into it in place (runs
// between its heads of any length, a head added in its midst). Leaves of keys appended ten apart: [0, full),
// [full, 2 full), [2 full, 3 full); the neighbour with room loses every third key first.
TEST(PageTree, AFullLeafMovesEntriesIntoANeighbourChangedInPlace) {
  const std::string value(40, 'v');
  for (uint8_t format : {uint8_t{6}, NewestPagedFormat}) {
    const int full = EntriesOfAFullLeaf(format, value);
    for (bool roomBefore : {true, false}) {
      for (int put : {0, 1, 7, 20}) {  // entries put into the neighbour in place
        SCOPED_TRACE(std::to_string(format) + (roomBefore ? " room before, " : " room after, ") +
                     std::to_string(put) + " put in place");
        TempDir dir;
        PagedFixtureFile f(dir.File("tree.dat"), format);
        Model model;
        const int neighbour = roomBefore ? 0 : 2 * full;
        f.Commit([&](PageFile& file, Meta& meta) {
          PageTree tree(file, meta.records);
          for (int n = 0; n < 3 * full; ++n) tree.Put(GapKey(10 * n), model[GapKey(10 * n)] = value);
          for (int n = neighbour; n < neighbour + full; n += 3) tree.Erase(GapKey(10 * n)), model.erase(GapKey(10 * n));
        });
        f.Commit([&](PageFile& file, Meta& meta) {
          PageTree tree(file, meta.records);
          for (int k = 0; k < put; ++k) {
            const int at = neighbour + 1 + k % (full - 2);
            const std::string key = GapKey(10 * at) + std::string(1 + k / (full - 2), '+');
            EXPECT_TRUE(tree.Put(key, model[key] = std::string(30 + k % 7, 'p')));
          }
          for (int k = 0; k < 3; ++k) {
            const std::string key = GapKey(10 * (full + full / 2) + 1 + k);
            EXPECT_TRUE(tree.Put(key, model[key] = std::string(30 + k, 'w')));
          }
        });
        const uint64_t leaves = LeavesHolding(f, model);
        if (HasFatalFailure()) return;
        EXPECT_EQ(3u, leaves) << "the neighbour took the entries the leaf could not hold";
      }
    }
  }
}

namespace {

size_t ReadLength(const uint8_t* body, size_t& at) {
  const size_t n = body[at++];
  return n < 0x80 ? n : ((n & 0x7F) << 8) | body[at++];
}

// A packed leaf's entry as its page holds it: its whole key, the bytes it leaves out and whether it is a head.
struct HeldEntry {
  std::string key;
  size_t leftOut;
  bool head;
};

std::vector<HeldEntry> PackedEntries(const uint8_t* body) {
  std::vector<HeldEntry> entries;
  for (size_t i = 0; i < GetLittle<uint16_t>(body + 1); ++i) {
    const uint16_t offset = GetLittle<uint16_t>(body + 5 + 2 * i);
    size_t at = offset & 0x7FFF;
    const size_t leftOut = ReadLength(body, at), held = ReadLength(body, at);
    ReadLength(body, at);  // the value's
    std::string key = entries.empty() ? std::string() : entries.back().key.substr(0, leftOut);
    key.append(reinterpret_cast<const char*>(body + at), held);
    entries.push_back({key, leftOut, (offset & 0x8000) != 0});
  }
  return entries;
}

// Calls leaf with the body of each leaf beneath page, in file's bytes.
void ForEachLeaf(const std::string& file, uint32_t page, const std::function<void(const uint8_t*)>& leaf) {
  const uint8_t* body = reinterpret_cast<const uint8_t*>(file.data()) + page * PageSize + PageHeaderSize;
  if (!(body[0] & 1)) return leaf(body);
  for (size_t i = 0; i < GetLittle<uint16_t>(body + 1); ++i) {
    const uint8_t* entry = body + GetLittle<uint16_t>(body + 5 + 2 * i);
    ForEachLeaf(file, GetLittle<uint32_t>(entry + 4 + GetLittle<uint16_t>(entry)), leaf);
  }
}

}  // namespace

// Each entry of a packed leaf but a head leaves out all the leading bytes its key shares with the key before, and no
// more, as read back from the file: after appends, and after an entry put into a full leaf between full neighbours
// (it splits) or beside a neighbour with room (they share). One byte fewer would go unseen by every read: pages
// would only grow.
TEST(PageTree, EachPackedEntryLeavesOutExactlyTheBytesItSharesWithTheKeyBefore) {
  const std::string value(40, 'v');
  const int full = EntriesOfAFullLeaf(NewestPagedFormat, value);
  const struct {
    const char* name;
    int roomIn;  // the leaf of the three that loses every third key first, or -1
  } cases[] = {{"neighbours full", -1}, {"room before", 0}, {"room after", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("tree.dat");
    PagedFixtureFile f(path);
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      for (int n = 0; n < 3 * full; ++n) tree.Put(GapKey(10 * n), value);
      for (int n = c.roomIn * full; c.roomIn >= 0 && n < (c.roomIn + 1) * full; n += 3) tree.Erase(GapKey(10 * n));
    });
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      EXPECT_TRUE(tree.Put(GapKey(10 * (full + full / 2)) + "+", value));
    });
    const std::string bytes = ReadFileBytes(path);
    size_t leaves = 0, checked = 0;
    ForEachLeaf(bytes, f.meta.records.ref.page, [&](const uint8_t* body) {
      ++leaves;
      const std::vector<HeldEntry> entries = PackedEntries(body);
      for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].head) continue;
        const std::string &before = entries[i - 1].key, &key = entries[i].key;
        size_t common = 0;
        while (common < std::min(before.size(), key.size()) && before[common] == key[common]) ++common;
        EXPECT_EQ(common, entries[i].leftOut) << key;
        ++checked;
      }
    });
    EXPECT_GE(leaves, 3u);
    EXPECT_GT(checked, static_cast<size_t>(2 * full));
  }
}

// Entries put into full leaves at random move between leaves where they lie, leaves giving up entries at either
// end: every leaf read back from the file still holds its entries packed from its end without a gap or an overlap,
// its lowest offset where they start, and zeros between its offsets and its entries. In each layout.
TEST(PageTree, LeavesThatGaveUpEntriesHoldTheRestWithoutGapsAndZeroWhatTheyFreed) {
  for (uint8_t format : {uint8_t{6}, NewestPagedFormat}) {
    SCOPED_TRACE(static_cast<int>(format));
    TempDir dir;
    const std::string path = dir.File("tree.dat");
    PagedFixtureFile f(path, format);
    const std::vector<uint32_t> order = ShuffledNumbers(8000, 5);
    for (size_t from = 0; from < order.size(); from += 2000) {
      f.Commit([&](PageFile& file, Meta& meta) {
        PageTree tree(file, meta.records);
        for (size_t i = from; i < from + 2000; ++i) tree.Put(TreeKeyOf(order[i]), ValueOf(order[i], 0));
      });
    }
    const std::string bytes = ReadFileBytes(path);
    size_t leaves = 0;
    ForEachLeaf(bytes, f.meta.records.ref.page, [&](const uint8_t* body) {
      ++leaves;
      const bool packed = body[0] & 2;
      const size_t count = GetLittle<uint16_t>(body + 1), lowest = GetLittle<uint16_t>(body + 3);
      std::vector<std::pair<size_t, size_t>> spans;  // where each entry starts and ends
      for (size_t i = 0; i < count; ++i) {
        const size_t start = GetLittle<uint16_t>(body + 5 + 2 * i) & 0x7FFF;
        size_t at = start;
        if (packed) {
          ReadLength(body, at);
          const size_t held = ReadLength(body, at), value = ReadLength(body, at);
          at += held + value;
        } else {
          at += 4 + GetLittle<uint16_t>(body + at) + GetLittle<uint16_t>(body + at + 2);
        }
        spans.emplace_back(start, at);
      }
      std::sort(spans.begin(), spans.end());
      ASSERT_FALSE(spans.empty());
      EXPECT_EQ(lowest, spans.front().first);
      for (size_t k = 0; k + 1 < spans.size(); ++k) ASSERT_EQ(spans[k].second, spans[k + 1].first) << "entry " << k;
      EXPECT_EQ(PageBodySize, spans.back().second);
      for (size_t at = 5 + 2 * count; at < lowest; ++at) ASSERT_EQ(0, body[at]) << "byte " << at;
    });
    EXPECT_GT(leaves, 50u);
  }
}

// A tree searched between its own puts in the commit being built finds each key put so far: its root branch, a page
// of that commit, changes where it stands.
TEST(PageTree, ATreeSearchedBetweenItsOwnPutsFindsEveryKeyPutSoFar) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  const std::vector<uint32_t> order = ShuffledNumbers(6000, 8);
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (size_t i = 0; i < order.size(); ++i) {
      const std::string key = TreeKeyOf(order[i]), earlier = TreeKeyOf(order[i / 2]);
      tree.Put(key, ValueOf(order[i], 0));
      ASSERT_EQ(ValueOf(order[i], 0), tree.Find(key).value) << i;
      ASSERT_EQ(earlier, tree.LowerBound(earlier).Key()) << i;
    }
  });
}

namespace {

// A connection's tree of count keys kept while the file is written over by another of the same shape (its pages at
// the same places, by the same commits): once it uses the other's meta, it reads the other's keys and values.
void ExpectAKeptTreeReadsTheFileWrittenOverItsOwn(uint32_t count) {
  TempDir dir;
  auto fill = [&](const std::string& name, uint64_t fileId, char first) {
    auto f = std::make_unique<PagedFixtureFile>(dir.File(name), uint8_t{6});  // plain nodes: the same sizes
    f->meta.fileId = fileId;
    f->Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      for (uint32_t n = 0; n < count; ++n) tree.Put(first + TreeKeyOf(n).substr(0, 4), std::string(40, first));
    });
    f->Commit([](PageFile&, Meta&) {});  // both meta pages name the identifier
    return f;
  };
  auto older = fill("tree.dat", 42, 'a');
  auto newer = fill("other.dat", 43, 'b');
  ASSERT_EQ(older->meta.records, newer->meta.records);
  auto reader = older->OpenReader();
  PageTree tree(*reader->file, reader->meta.records);
  for (uint32_t n = count - 1; n < count; n -= 7)  // every seventh key from the last down
    ASSERT_EQ(std::string(40, 'a'), tree.Find('a' + TreeKeyOf(n).substr(0, 4)).value);
  WriteFileBytes(dir.File("tree.dat"), ReadFileBytes(dir.File("other.dat")));
  const MetaState state = reader->file->ReadMeta();
  ASSERT_EQ(43u, state.meta.fileId);
  reader->file->Use(state.meta);
  reader->meta = state.meta;
  for (uint32_t n = 0; n < count; n += 7) {
    const std::string key = 'b' + TreeKeyOf(n).substr(0, 4);
    ASSERT_EQ(std::string(40, 'b'), tree.Find(key).value) << n;
    ASSERT_EQ(key, tree.LowerBound(key).Key()) << n;
    ASSERT_EQ(std::string(40, 'b'), tree.LowerBound(key).Value()) << n;
  }
}

// A reader's tree kept while another connection commits new values beneath every branch under the root, then new
// keys that split leaves and branches: with the new meta it reads the new values and keys. Keys longer by pad bytes
// make a tree of more levels.
void ExpectAKeptTreeReadsWhatCommitsChangedBeneathEachBranch(size_t pad) {
  TempDir dir;
  PagedFixtureFile f(dir.File("tree.dat"));
  Model model;
  auto key = [&](uint32_t n) { return TreeKeyOf(n) + std::string(pad, 'p'); };
  auto put = [&](uint32_t from, uint32_t step, int round) {
    f.Commit([&](PageFile& file, Meta& meta) {
      PageTree tree(file, meta.records);
      for (uint32_t n = from; n < 40000; n += step) tree.Put(key(n), model[key(n)] = ValueOf(n, round));
    });
  };
  put(0, 2, 0);
  auto reader = f.OpenReader();
  PageTree tree(*reader->file, reader->meta.records);
  std::mt19937 rng(5);
  ExpectBounds(tree, model, rng);
  for (auto [from, step] : {std::pair{0u, 97u}, std::pair{1u, 6u}}) {
    put(from, step, static_cast<int>(step));
    reader->meta = reader->file->ReadMeta().meta;
    reader->file->Use(reader->meta);
    ExpectSame(tree, model);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectBounds(tree, model, rng);
  }
}

}  // namespace

// A connection's tree kept while the file is written over by another of the same shape (its root at the same page,
// by the same commit) reads the other's keys once it uses the other's meta.
TEST(PageTree, ATreeKeptAcrossAFileWrittenOverByAnotherOfTheSameShapeReadsTheNewKeys) {
  ExpectAKeptTreeReadsTheFileWrittenOverItsOwn(3000);
}

TEST(PageTree, ATreeOfThreeLevelsKeptAcrossCommitsReadsWhatTheyChangedBeneathEachBranch) {
  ExpectAKeptTreeReadsWhatCommitsChangedBeneathEachBranch(0);
}

// The same with four levels: beneath the kept branches, a level of branches read from the file.
TEST(PageTree, ATreeOfFourLevelsKeptAcrossCommitsReadsWhatTheyChangedBeneathEachBranch) {
  ExpectAKeptTreeReadsWhatCommitsChangedBeneathEachBranch(240);
}

// The same with three levels: the branches beneath the root are kept too.
TEST(PageTree, ATreeOfThreeLevelsKeptAcrossAFileWrittenOverByAnotherOfTheSameShapeReadsTheNewKeys) {
  ExpectAKeptTreeReadsTheFileWrittenOverItsOwn(20000);
}
