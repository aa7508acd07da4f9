// Free pages: listed pages first, then the file's end; pages freed by a commit wait for the next one; the free pages
// that end the file can be cut off it.
#include "requester/core/FreePages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace reqcore;

TEST(FreePages, ListedFirstThenTheEndAndFreedPagesWaitForTheNextCommit) {
  FreePages free({4, 9}, 12);
  EXPECT_EQ(4u, free.Allocate());
  free.Free(3, false);  // part of the last commit
  EXPECT_EQ(9u, free.Allocate());
  EXPECT_EQ(12u, free.Allocate());
  free.Free(12, true);  // never committed: reused at once
  EXPECT_EQ(12u, free.Allocate());
  EXPECT_EQ(13u, free.Allocate());
  EXPECT_EQ(14u, free.PageCount());
  free.Free(13, true);
  EXPECT_EQ((std::vector<uint32_t>{3, 13}), free.NextList());
}

TEST(FreePages, PagesWrittenAndFreedByTheCommitComeBackLowestFirstAmongTheListedAndOnceEach) {
  FreePages free({6, 20}, 32);
  for (uint32_t page : {31u, 15u, 3u, 15u, 25u}) free.Free(page, true);  // 15 freed twice
  EXPECT_EQ((std::vector<uint32_t>{3, 6, 15, 20, 25, 31}), free.NextList());
  std::vector<uint32_t> taken;
  for (int i = 0; i < 7; ++i) taken.push_back(free.Allocate());
  EXPECT_EQ((std::vector<uint32_t>{3, 6, 15, 20, 25, 31, 32}), taken);
}

TEST(FreePages, TheNextListTellsAPageFreedWhileListedOrFreedTwice) {
  struct Case {
    const char* what;
    std::vector<uint32_t> freed;
    bool distinct;
    std::vector<uint32_t> list;
  } cases[] = {
      {"freed between, before and after the listed", {2, 7, 20}, true, {2, 5, 7, 9, 12, 20}},
      {"freed while listed", {9}, false, {5, 9, 9, 12}},
      {"freed twice", {7, 7}, false, {5, 7, 7, 9, 12}},
  };
  for (const Case& c : cases) {
    FreePages free({4, 5, 9, 12}, 30);
    EXPECT_EQ(4u, free.Allocate());
    for (uint32_t page : c.freed) free.Free(page, false);
    bool distinct = !c.distinct;
    EXPECT_EQ(c.list, free.NextList(&distinct)) << c.what;
    EXPECT_EQ(c.distinct, distinct) << c.what;
  }
}

// Pages freed in any order, of the commit before and its own, near listed pages and far from them in a long list:
// the next list is every page in its place; a page freed twice (once of each kind) or while listed is told.
TEST(FreePages, TheNextListOfALongListHoldsEveryPageFreedInItsPlace) {
  std::vector<uint32_t> listed;
  for (uint32_t page = 10; page < 5000; page += 2) listed.push_back(page);
  struct Case {
    const char* what;
    std::vector<uint32_t> alsoFreed;  // of the commit before
    bool distinct;
  } cases[] = {
      {"each once", {}, true},
      {"freed twice", {3333}, false},
      {"listed next to a page freed", {12}, false},
      {"listed far from the pages freed", {2500}, false},
  };
  for (const Case& c : cases) {
    FreePages free(listed, 6000);
    EXPECT_EQ(10u, free.Allocate());
    std::vector<uint32_t> expected(listed.begin() + 1, listed.end());
    const std::vector<uint32_t> before{4999, 11, 13, 2501, 3, 17, 4001, 5500}, own{15, 3333, 10, 5999};
    for (uint32_t page : before) free.Free(page, false);
    for (uint32_t page : own) free.Free(page, true);
    for (uint32_t page : c.alsoFreed) free.Free(page, false);
    for (const auto* pages : {&before, &own, &c.alsoFreed})
      expected.insert(expected.end(), pages->begin(), pages->end());
    std::sort(expected.begin(), expected.end());
    bool distinct = !c.distinct;
    EXPECT_EQ(expected, free.NextList(&distinct)) << c.what;
    EXPECT_EQ(c.distinct, distinct) << c.what;
  }
}

TEST(FreePages, ARunOfPagesThatFollowOneAnotherIsTakenFromTheLowestThatHoldsItOrFromTheEnd) {
  struct Case {
    const char* what;
    std::vector<uint32_t> listed;
    size_t count;
    std::vector<uint32_t> run;  // empty: none taken
    std::vector<uint32_t> next;
  } cases[] = {
      {"the lowest long enough", {3, 4, 5, 7, 8, 9, 10, 12}, 3, {7, 8, 9}, {4, 5, 10, 12}},
      {"a longer one's first pages", {3, 5, 6, 7, 8, 12}, 2, {5, 6}, {7, 8, 12}},
      {"none long enough", {3, 5, 7, 9}, 2, {}, {5, 7, 9}},
      {"one after a gap among the pages looked at first", {3, 5, 6, 8, 9, 10, 11}, 4, {8, 9, 10, 11}, {5, 6}},
      {"the one that ends the file", {3, 5, 6, 13, 14, 15}, 3, {13, 14, 15}, {5, 6}},
  };
  for (const Case& c : cases) {
    FreePages free(c.listed, 16);
    EXPECT_EQ(3u, free.Allocate()) << c.what;
    std::vector<uint32_t> run;
    EXPECT_EQ(!c.run.empty(), free.TakeRun(c.count, run, 16)) << c.what;
    EXPECT_EQ(c.run, run) << c.what;
    if (c.run.empty()) {  // the file's end gives them
      free.TakeEnd(c.count, run, 16);
      EXPECT_EQ((std::vector<uint32_t>{16, 17}), run) << c.what;
      EXPECT_EQ(18u, free.PageCount()) << c.what;
    }
    EXPECT_EQ(c.next, free.NextList()) << c.what;
    EXPECT_EQ(c.next.size(), free.Count()) << c.what;
    EXPECT_EQ(c.next.front(), free.Allocate()) << c.what;
  }
}

TEST(FreePages, ARunIsTakenWithinAnAlignedBlockOfPagesWhereTheListOrTheEndAllowsIt) {
  // Blocks of 16 pages: a run that crosses into the next block is taken only where no run stays within one.
  struct Case {
    const char* what;
    std::vector<uint32_t> listed;
    uint32_t pageCount;
    size_t count;
    std::vector<uint32_t> run;
    std::vector<uint32_t> next;
  } cases[] = {
      {"the block after a crossing one's first pages", {2, 13, 14, 15, 16, 17, 18, 19}, 40, 4, {16, 17, 18, 19},
       {2, 13, 14, 15}},
      {"a higher one within a block", {13, 14, 15, 16, 33, 34, 35, 36}, 40, 4, {33, 34, 35, 36}, {13, 14, 15, 16}},
      {"the lowest crossing one where none is within a block", {13, 14, 15, 16, 17, 29, 30, 31, 32}, 40, 4,
       {13, 14, 15, 16}, {17, 29, 30, 31, 32}},
      {"more than a block", {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 40, 17,
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, {}},
      {"the end's next block, the pages passed over free", {5, 7}, 30, 4, {32, 33, 34, 35}, {5, 7, 30, 31}},
      {"the end where the block holds the run", {5, 7}, 28, 4, {28, 29, 30, 31}, {5, 7}},
  };
  for (const Case& c : cases) {
    FreePages free(c.listed, c.pageCount);
    std::vector<uint32_t> run;
    if (!free.TakeRun(c.count, run, 16)) free.TakeEnd(c.count, run, 16);
    EXPECT_EQ(c.run, run) << c.what;
    EXPECT_EQ(c.next, free.NextList()) << c.what;
    EXPECT_EQ(std::max(c.pageCount, run.back() + 1), free.PageCount()) << c.what;
    if (!c.next.empty()) {
      EXPECT_EQ(c.next.front(), free.Allocate()) << c.what;
    }
  }
}

TEST(FreePages, ListRoundTripsAndRefusesWhatCannotBeFree) {
  std::vector<uint32_t> pages{2, 5, 6, 100}, decoded;
  std::string room;
  ASSERT_TRUE(FreePages::Decode(FreePages::Encode(pages, room), 101, decoded));
  EXPECT_EQ(pages, decoded);
  for (const auto& bad : std::vector<std::vector<uint32_t>>{{1}, {0, 5}, {5, 5}, {6, 5}, {101}}) {
    EXPECT_FALSE(FreePages::Decode(FreePages::Encode(bad, room), 101, decoded)) << bad.front();
  }
  EXPECT_FALSE(FreePages::Decode("abc", 101, decoded));
}

// The pages of a list whose pages are kept are read one at a time: each ascending, and none listed twice on any.
TEST(FreePages, KeptListPagesRefuseAPageListedTwiceOnAnyOfThem) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint32_t>> pages;
    bool good;
  } cases[] = {
      {"distinct, each ascending", {{5, 9, 40}, {2, 7, 100}}, true},
      {"twice on two pages", {{5, 9, 40}, {2, 9}}, false},
      {"twice on one page", {{5, 5}}, false},
      {"descending on a page", {{9, 5}}, false},
      {"beyond the file", {{5}, {101}}, false},
  };
  for (const Case& c : cases) {
    std::vector<bool> seen;
    std::string room;
    bool good = true;
    for (const auto& page : c.pages) {
      std::vector<uint32_t> decoded;
      good = good && FreePages::DecodeKept(FreePages::Encode(page, room), 101, seen, decoded);
      if (good) {
        EXPECT_EQ(page, decoded) << c.what;
      }
    }
    EXPECT_EQ(c.good, good) << c.what;
  }
}

// A kept page's pages join the head once the head has none left to give; the kept page itself is freed by the
// commit, and a page freed that a kept page lists is damage the next list shows.
TEST(FreePages, AKeptPagesListJoinsTheHeadWhenTheHeadRunsOut) {
  FreeList list{{4}, {KeptListPage{{20, 3}, {6, 7}}, KeptListPage{{21, 3}, {9}}}};
  FreePages free(list, 30);
  EXPECT_EQ(4u, free.Count());
  EXPECT_EQ(1u, free.HeadCount());
  EXPECT_EQ(4u, free.Allocate());
  EXPECT_EQ((PageRef{20, 3}), free.KeptRef());
  EXPECT_EQ(6u, free.Allocate());
  EXPECT_EQ((PageRef{21, 3}), free.KeptRef());
  bool distinct = false;
  EXPECT_EQ((std::vector<uint32_t>{7, 20}), free.NextList(&distinct));
  EXPECT_TRUE(distinct);
  free.Free(9, false);
  EXPECT_EQ((std::vector<uint32_t>{7, 9, 20}), free.NextList(&distinct));
  EXPECT_FALSE(distinct);
}

TEST(FreePages, CuttingTheEndTakesTheRunOfFreePagesThatEndsTheFile) {
  // Listed, freed by this commit and written and freed by it: all count for the run; a page in use stops it.
  FreePages free({3, 5, 8, 11}, 12);
  EXPECT_EQ(3u, free.Allocate());
  EXPECT_EQ(5u, free.Allocate());
  free.Free(5, true);
  free.Free(10, false);
  free.Free(9, false);
  free.CutEnd();
  EXPECT_EQ(8u, free.PageCount());
  EXPECT_EQ((std::vector<uint32_t>{5}), free.NextList());
  EXPECT_EQ(5u, free.Allocate());
  EXPECT_EQ(8u, free.Allocate());

  FreePages inUse({4}, 12);
  inUse.CutEnd();
  EXPECT_EQ(12u, inUse.PageCount());
  EXPECT_EQ((std::vector<uint32_t>{4}), inUse.NextList());
}
