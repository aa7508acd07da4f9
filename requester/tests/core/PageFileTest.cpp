// The page file: commits written and read back by another connection, chains, and when freed pages are reused.
#include "CountingIo.h"
#include "PagedTestSupport.h"
#include "requester/core/ByteOrder.h"
#include "requester/core/PageTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using namespace reqtest;

TEST(PageFile, CommitIsReadBackByAnotherConnection) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  std::string longBytes(10000, '\0');
  for (size_t i = 0; i < longBytes.size(); ++i) longBytes[i] = static_cast<char>(i * 31);
  PageRef chain, node;
  f.Commit([&](PageFile& file, Meta& meta) {
    chain = file.WriteChain(longBytes);
    PageBody(file.NewPage(PageType::Node, node))[0] = 0x5A;
    meta.nextPosition = 12;
    meta.records = {node, 1};
  });
  auto reader = f.OpenReader();
  EXPECT_EQ(f.meta, reader->meta);
  EXPECT_EQ(longBytes, reader->file->ReadChain(chain));
  EXPECT_EQ("definition", reader->file->ReadChain(reader->meta.definition));
  EXPECT_EQ(0x5A, PageBody(*reader->file->Read(node, PageType::Node))[0]);
  struct {
    PageRef ref;
    PageType type;
  } refused[] = {
      {{node.page, node.commit + 1}, PageType::Node},  // another commit's
      {node, PageType::Chain},                         // another type
      {{f.meta.pageCount, node.commit}, PageType::Node},  // beyond the file
      {{0, 1}, PageType::Node},                           // a meta page
  };
  for (const auto& r : refused) EXPECT_THROW(reader->file->Read(r.ref, r.type), PageMismatch) << r.ref.page;
}

TEST(PageFile, FreedPagesAreReusedFromTheNextCommitOnAndTheFileStopsGrowing) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  std::vector<PageRef> pages(5);
  f.Commit([&](PageFile& file, Meta&) {
    for (auto& ref : pages) file.NewPage(PageType::Node, ref);
  });
  std::vector<PageRef> second(5);
  f.Commit([&](PageFile& file, Meta&) {
    for (auto& ref : pages) file.Free(ref);
    for (auto& ref : second) file.NewPage(PageType::Node, ref);
  });
  for (const auto& ref : second)
    for (const auto& old : pages) EXPECT_NE(old.page, ref.page) << "reused by the commit that freed it";
  uint32_t pageCount = f.meta.pageCount;
  for (int round = 0; round < 20; ++round) {
    f.Commit([&](PageFile& file, Meta&) {
      for (auto& ref : second) {
        file.Free(ref);
        file.NewPage(PageType::Node, ref);
      }
    });
  }
  EXPECT_LE(f.meta.pageCount, pageCount + 6);
  auto reader = f.OpenReader();
  for (const auto& ref : second) EXPECT_NO_THROW(reader->file->Read(ref, PageType::Node));
}

TEST(PageFile, ACommitBuildsOnItsOwnFreeListButReadsAnotherConnectionsFromTheFile) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  std::vector<PageRef> pages(4);
  f.Commit([&](PageFile& file, Meta&) {
    for (auto& ref : pages) PageBody(file.NewPage(PageType::Node, ref))[0] = 1;
  });
  f.Commit([&](PageFile& file, Meta&) {
    file.Free(pages[0]);
    file.Free(pages[1]);
  });
  // The meta pages as this connection knows them after its commit are those the file holds.
  EXPECT_EQ(f.OpenReader()->meta, f.File().ReadMeta().meta);
  PageRef own;
  f.Commit([&](PageFile& file, Meta&) { PageBody(file.NewPage(PageType::Node, own))[0] = 2; });
  EXPECT_EQ(pages[0].page, own.page);
  EXPECT_EQ(f.OpenReader()->meta, f.File().ReadMeta().meta);

  // Another connection takes the last free page; the first then builds on that commit.
  auto other = f.OpenReader();
  Meta next = other->meta;
  other->file->Begin(other->meta);
  PageRef theirs;
  PageBody(other->file->NewPage(PageType::Node, theirs))[0] = 3;
  ASSERT_EQ(0, other->file->Commit(next));
  f.meta = f.File().ReadMeta().meta;
  ASSERT_EQ(next, f.meta);
  PageRef after;
  f.Commit([&](PageFile& file, Meta&) { PageBody(file.NewPage(PageType::Node, after))[0] = 4; });
  EXPECT_NE(theirs.page, after.page);
  auto reader = f.OpenReader();
  for (const auto& [ref, tag] : std::vector<std::pair<PageRef, int>>{{own, 2}, {theirs, 3}, {after, 4}})
    EXPECT_EQ(tag, PageBody(*reader->file->Read(ref, PageType::Node))[0]) << ref.page;
}

TEST(PageFile, ACommitPutsTheRootsItBuiltAndTheFreeListInOneRunOfPagesFromTheListOrTheFileEnd) {
  // Pages freed one in two, the roots built in the lowest of them; then a run above them, or none in a small file
  // with a list of one page (the roots stay where they were built), or none in a longer list, written whole or with
  // pages kept, or in a file of many pages (the file's end gives the run).
  enum class Place { Run, Built, End };
  struct Case {
    Place place;
    size_t pages;
    uint8_t format;
  } cases[] = {{Place::Run, 12, NewestPagedFormat}, {Place::Built, 12, NewestPagedFormat}, {Place::End, 2200, 7},
               {Place::End, 2200, NewestPagedFormat}, {Place::End, 1100, NewestPagedFormat}};
  for (const Case& c : cases) {
    TempDir dir;
    PagedFixtureFile f(dir.File("pages.dat"), c.format);
    std::vector<PageRef> pages(c.pages);
    f.Commit([&](PageFile& file, Meta&) {
      for (auto& ref : pages) file.NewPage(PageType::Node, ref);
    });
    f.Commit([&](PageFile& file, Meta&) {
      for (size_t i = 0; i < pages.size(); ++i)
        if (i % 2 == 0 || (c.place == Place::Run && i >= 6)) file.Free(pages[i]);
    });
    const uint32_t end = f.meta.pageCount;
    PageRef records, key;
    f.Commit([&](PageFile& file, Meta& meta) {
      PageBody(file.NewPage(PageType::Node, records))[0] = 1;
      PageBody(file.NewPage(PageType::Node, key))[0] = 2;
      meta.records = {records, 1};
      meta.keys[0] = {key, 1};
    });
    const PageRef placed[] = {f.meta.records.ref, f.meta.keys[0].ref, f.meta.freeList};
    const size_t at = static_cast<size_t>(c.place);
    if (c.place == Place::Built) {
      EXPECT_EQ(records, placed[0]);
      EXPECT_EQ(key, placed[1]);
    } else {
      // The file's end gives the run, or the next block of 16 pages where the run would cross into it.
      if (c.place == Place::Run)
        EXPECT_EQ(pages[6].page, placed[0].page) << at;
      else
        EXPECT_TRUE(placed[0].page == end || (placed[0].page % 16 == 0 && placed[0].page - end < 16))
            << at << ": " << placed[0].page << " at the end " << end;
      EXPECT_EQ(placed[0].page + 1, placed[1].page) << at;
      EXPECT_EQ(placed[1].page + 1, placed[2].page) << at;
    }
    auto reader = f.OpenReader();
    EXPECT_EQ(f.meta, reader->meta);
    EXPECT_EQ(1, PageBody(*reader->file->Read(placed[0], PageType::Node))[0]) << at;
    EXPECT_EQ(2, PageBody(*reader->file->Read(placed[1], PageType::Node))[0]) << at;
  }
}

namespace {

// Frees the records' and key 0's roots, where there are any, and builds new ones; the records' root holds round.
void ReplaceRoots(PageFile& file, Meta& meta, int round) {
  if (!meta.records.ref.Null()) file.Free(meta.records.ref);
  if (!meta.keys[0].ref.Null()) file.Free(meta.keys[0].ref);
  PageRef records, key;
  PageBody(file.NewPage(PageType::Node, records))[0] = static_cast<uint8_t>(round);
  file.NewPage(PageType::Node, key);
  meta.records = {records, 1};
  meta.keys[0] = {key, 1};
}

}  // namespace

TEST(PageFile, InAFileOfManyPagesEachCommitWritesItsRootsAndListInOneRunAndTheFileGrowsByTwoRunsOnly) {
  // Pages freed one in two leave no run; the commits after take two runs at the end in turn.
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  std::vector<PageRef> pages(1100);
  f.Commit([&](PageFile& file, Meta&) {
    for (auto& ref : pages) file.NewPage(PageType::Node, ref);
  });
  f.Commit([&](PageFile& file, Meta&) {
    for (size_t i = 0; i < pages.size(); i += 2) file.Free(pages[i]);
  });
  const uint32_t end = f.meta.pageCount;
  for (int round = 0; round < 8; ++round) {
    f.Commit([&](PageFile& file, Meta& meta) { ReplaceRoots(file, meta, round); });
    EXPECT_EQ(f.meta.records.ref.page + 1, f.meta.keys[0].ref.page) << round;
    EXPECT_EQ(f.meta.keys[0].ref.page + 1, f.meta.freeList.page) << round;
  }
  EXPECT_EQ(end + 6, f.meta.pageCount);
  auto reader = f.OpenReader();
  EXPECT_EQ(7, PageBody(*reader->file->Read(reader->meta.records.ref, PageType::Node))[0]);
}

namespace {

// A connection to the file at path whose requests are counted, and the meta it found.
struct CountedConnection {
  explicit CountedConnection(const std::string& path) : path(path) {}

  std::string path;
  FileIo::OpenResult result;
  Requests requests;
  CountingIo io{FileIo::OpenExisting(path, result), requests};
  PageCache cache;
  PageFile file{io, path, cache};
  Meta meta = file.ReadMeta().meta;
};

// A fixture file opened with its requests counted, a commit begun on it.
class CountedCommit : public ::testing::Test {
 protected:
  void SetUp() override { file.Begin(meta); }

  TempDir dir;
  const std::string path = dir.File("pages.dat");
  PagedFixtureFile f{path};
  CountedConnection counted{path};
  Requests& requests = counted.requests;
  PageFile& file = counted.file;
  Meta& meta = counted.meta;
};

}  // namespace

TEST_F(CountedCommit, ACommitGathersConsecutivePagesInWritesThatCrossNoBlockOfSixteenPages) {
  // The system caches a file in pieces as large as the writes that made them: a later write of one page pays for
  // the whole piece.
  std::vector<PageRef> pages(40);
  for (size_t i = 0; i < pages.size(); ++i)
    PageBody(file.NewPage(PageType::Node, pages[i]))[0] = static_cast<uint8_t>(i);
  ASSERT_EQ(0, file.Commit(meta));
  constexpr uint64_t Block = 16 * PageSize;
  size_t gathered = 0;
  for (const Write& write : requests.writes) {
    EXPECT_EQ(write.offset / Block, (write.offset + write.count - 1) / Block) << write.offset << " " << write.count;
    gathered = std::max(gathered, write.count / PageSize);
  }
  EXPECT_EQ(16u, gathered);
  auto reader = f.OpenReader();
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(i, PageBody(*reader->file->Read(pages[i], PageType::Node))[0]) << i;
}

namespace {

// The pages of the chain that starts at first.
std::vector<PageRef> ChainRefs(PageFile& file, PageRef first) {
  std::vector<PageRef> refs;
  for (PageRef ref = first; !ref.Null();) {
    refs.push_back(ref);
    const uint8_t* body = PageBody(*file.Read(ref, PageType::Chain));
    ref = PageRef{GetLittle<uint32_t>(body), GetLittle<uint64_t>(body + 4)};
  }
  return refs;
}

// Makes a file of pages nodes, then frees those the index of which freed picks: its list takes several pages.
std::vector<PageRef> SpreadFreePages(PagedFixtureFile& f, size_t pages, const std::function<bool(size_t)>& freed) {
  std::vector<PageRef> made(pages), live;
  f.Commit([&](PageFile& file, Meta&) {
    for (auto& ref : made) file.NewPage(PageType::Node, ref);
  });
  f.Commit([&](PageFile& file, Meta&) {
    for (size_t i = 0; i < made.size(); ++i) freed(i) ? file.Free(made[i]) : live.push_back(made[i]);
  });
  return live;
}

}  // namespace

TEST(PageFile, EachCommitWritesItsRootsAndListInOneRequestWhicheverPageTheFileEndsAt) {
  // A large file whose list has no run takes two runs at its end in turn: each stays within a block of 16 pages,
  // which a write does not cross, so that the commit makes two writes, the run and the meta page.
  for (size_t made = 1100; made < 1100 + 16; ++made) {
    TempDir dir;
    const std::string path = dir.File("pages.dat");
    {
      PagedFixtureFile f(path);
      SpreadFreePages(f, made, [](size_t i) { return i % 2 == 0; });
    }
    CountedConnection c(path);
    for (int round = 0; round < 4; ++round) {
      c.file.Begin(c.meta);
      ReplaceRoots(c.file, c.meta, round);
      c.requests.writes.clear();
      ASSERT_EQ(0, c.file.Commit(c.meta));
      EXPECT_EQ(2u, c.requests.writes.size()) << "file of " << made << " pages made, commit " << round;
    }
  }
}

namespace {

std::string AppendedKey(uint32_t n) {
  std::string key(4, '\0');
  PutBig(reinterpret_cast<uint8_t*>(key.data()), n);
  return key;
}

}  // namespace

TEST(PageFile, EachCommitThatAppendsAKeyWritesItsLeafAndBranchesWithTheRootAndListInOneRequest) {
  // A large file whose list has no run, a tree of three levels over it; then one key appended a commit: the leaf
  // and the branch on its way, written anew by every such commit, lie in the run of the root and the list.
  constexpr uint32_t Loaded = 8000, Appends = 16;
  const std::string value(100, 'v');
  TempDir dir;
  const std::string path = dir.File("pages.dat");
  PagedFixtureFile f(path);
  SpreadFreePages(f, 1100, [](size_t i) { return i % 2 == 0; });
  f.Commit([&](PageFile& file, Meta& meta) {
    PageTree tree(file, meta.records);
    for (uint32_t n = 0; n < Loaded; ++n) tree.Put(AppendedKey(n), value);
  });
  CountedConnection c(path);
  const uint32_t pagesBefore = c.meta.pageCount;
  uint32_t inOneRequest = 0;
  for (uint32_t n = Loaded; n < Loaded + Appends; ++n) {
    c.file.Begin(c.meta);
    PageTree(c.file, c.meta.records).Put(AppendedKey(n), value);
    c.requests.writes.clear();
    ASSERT_EQ(0, c.file.Commit(c.meta));
    size_t pages = 0;
    for (const Write& write : c.requests.writes) pages += write.count / PageSize;
    // Leaf, branch, root, list and meta page; a commit that splits the leaf writes more.
    if (pages == 5 && c.requests.writes.size() == 2) ++inOneRequest;
  }
  EXPECT_GE(inOneRequest, Appends - 3);
  // The runs taken at the file's end come back free whole: the file grows by a few of them only.
  EXPECT_LE(c.meta.pageCount, pagesBefore + 3 * 16);
  auto reader = f.OpenReader();
  PageTree tree(*reader->file, reader->meta.records);
  ASSERT_EQ(Loaded + Appends, tree.Size());
  uint32_t n = 0;
  for (auto at = tree.First(); !at.AtEnd(); tree.Next(at), ++n) ASSERT_EQ(AppendedKey(n), at.Key());
  EXPECT_EQ(Loaded + Appends, n);
}

// A commit that frees a page and takes one writes a free list of several pages anew in a file of format 7; a file
// that keeps its list's pages writes only the first, the others staying as the commit before wrote them.
TEST(PageFile, ACommitWritesOnlyTheFirstPageOfAFreeListWhosePagesAreKept) {
  for (uint8_t format : {uint8_t{7}, NewestPagedFormat}) {
    TempDir dir;
    PagedFixtureFile f(dir.File("pages.dat"), format);
    std::vector<PageRef> live = SpreadFreePages(f, 3000, [](size_t i) { return i % 10 != 0; });
    const std::vector<PageRef> before = ChainRefs(*f.OpenReader()->file, f.meta.freeList);
    ASSERT_EQ(3u, before.size());
    f.Commit([&](PageFile& file, Meta&) {
      file.Free(live[0]);
      file.NewPage(PageType::Node, live[0]);
    });
    const std::vector<PageRef> after = ChainRefs(*f.OpenReader()->file, f.meta.freeList);
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(f.meta.counter, after[0].commit);
    for (size_t i = 1; i < after.size(); ++i)
      EXPECT_EQ(format == NewestPagedFormat ? before[i].commit : after[0].commit, after[i].commit) << int{format};
  }
}

// Every page of the file is one thing: a meta page, the definition's, one of the free list's, a node in use, or
// listed free once. Commits that free and take pages at random, every third by another connection (which reads the
// list from the file), keep it so in a file of either format, and the file stops growing.
TEST(PageFile, EveryPageIsInUseOrListedFreeOnceThroughCommitsThatFreeAndTakeAtRandom) {
  for (uint8_t format : {uint8_t{7}, NewestPagedFormat}) {
    TempDir dir;
    PagedFixtureFile f(dir.File("pages.dat"), format);
    std::mt19937 random(format);
    std::vector<PageRef> live = SpreadFreePages(f, 4000, [&](size_t) { return random() % 4 != 0; });
    auto change = [&](PageFile& file, Meta&) {
      for (size_t frees = random() % 40; frees > 0 && !live.empty(); --frees) {
        std::swap(live[random() % live.size()], live.back());
        file.Free(live.back());
        live.pop_back();
      }
      for (size_t takes = random() % 80; takes > 0; --takes) file.NewPage(PageType::Node, live.emplace_back());
    };
    for (int round = 0; round < 90; ++round) {
      if (round % 3 == 2) {
        auto other = f.OpenReader();
        Meta next = other->meta;
        other->file->Begin(other->meta);
        change(*other->file, next);
        ASSERT_EQ(0, other->file->Commit(next));
        f.meta = next;
      } else {
        f.Commit(change);
      }
      auto reader = f.OpenReader();
      ASSERT_EQ(f.meta, reader->meta);
      std::vector<int> uses(reader->meta.pageCount);
      uses[0] = uses[1] = 1;
      ++uses[reader->meta.definition.page];
      for (PageRef ref : ChainRefs(*reader->file, reader->meta.freeList)) ++uses[ref.page];
      const FreeList list = reader->file->ReadFreeList(reader->meta);
      for (uint32_t page : list.head) ++uses[page];
      for (const KeptListPage& kept : list.kept)
        for (uint32_t page : kept.pages) ++uses[page];
      for (PageRef ref : live) {
        ++uses[ref.page];
        ASSERT_NO_THROW(reader->file->Read(ref, PageType::Node)) << ref.page;
      }
      for (uint32_t page = 0; page < uses.size(); ++page)
        ASSERT_EQ(1, uses[page]) << "page " << page << ", round " << round << ", format " << int{format};
    }
    EXPECT_LT(f.meta.pageCount, 4100u);
  }
}

TEST(PageFile, DroppedCommitLeavesTheFileAsItWas) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  Meta before = f.meta;
  f.File().Begin(f.meta);
  PageRef ref;
  f.File().NewPage(PageType::Node, ref);
  f.File().Drop();
  EXPECT_EQ(before, f.OpenReader()->meta);
}

TEST(PageFile, PagesOfALongCommitWaitInTheFileAndAreReadBackAndChangedThere) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  constexpr size_t Bound = 4 * PageSize;
  std::vector<PageRef> pages(40);
  f.Commit([&](PageFile& file, Meta& meta) {
    for (size_t i = 0; i < pages.size(); ++i) {
      PageBody(file.NewPage(PageType::Node, pages[i]))[0] = static_cast<uint8_t>(i);
      file.Spill(Bound);
      EXPECT_LE(file.HeldBytes(), Bound);
    }
    // A page let go is read back as it was, and changed where it is.
    EXPECT_EQ(3, PageBody(*file.Read(pages[3], PageType::Node))[0]);
    PageBody(*file.OwnPage(pages[5]))[1] = 0x77;
    file.Free(pages[7]);
    pages.erase(pages.begin() + 7);
    meta.records = {pages[0], 1};
  });
  auto reader = f.OpenReader();
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(i < 7 ? i : i + 1, PageBody(*reader->file->Read(pages[i], PageType::Node))[0]) << i;
  EXPECT_EQ(0x77, PageBody(*reader->file->Read(pages[5], PageType::Node))[1]);
}

// A page a long commit let wait in the file and read back unchanged is in the file as the commit leaves it: the
// commit does not write it again. One changed after its read is written.
TEST_F(CountedCommit, PagesOfALongCommitReadBackUnchangedAreNotWrittenAgain) {
  std::vector<PageRef> pages(4);
  for (size_t i = 0; i < pages.size(); ++i)
    PageBody(file.NewPage(PageType::Node, pages[i]))[0] = static_cast<uint8_t>(i);
  file.Spill(0);
  for (const PageRef& ref : pages) file.Read(ref, PageType::Node);
  PageBody(*file.OwnPage(pages[2]))[1] = 0x77;
  requests.writes.clear();
  ASSERT_EQ(0, file.Commit(meta));
  for (size_t i = 0; i < pages.size(); ++i) {
    const uint64_t at = uint64_t{pages[i].page} * PageSize;
    const bool written = std::any_of(requests.writes.begin(), requests.writes.end(), [&](const Write& write) {
      return write.offset <= at && at < write.offset + write.count;
    });
    EXPECT_EQ(i == 2, written) << "page " << i;
  }
  auto reader = f.OpenReader();
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(i, PageBody(*reader->file->Read(pages[i], PageType::Node))[0]) << i;
  EXPECT_EQ(0x77, PageBody(*reader->file->Read(pages[2], PageType::Node))[1]);
}

TEST(PageFile, APageALongCommitLetWaitInTheFileIsRefusedWhenReadBackDamaged) {
  TempDir dir;
  const std::string path = dir.File("pages.dat");
  PagedFixtureFile f(path);
  f.File().Begin(f.meta);
  PageRef ref;
  PageBody(f.File().NewPage(PageType::Node, ref))[0] = 1;
  f.File().Spill(0);
  std::string bytes = ReadFileBytes(path);
  bytes[ref.page * PageSize + PageSize - 1] ^= 0x10;
  WriteFileBytes(path, bytes);
  EXPECT_THROW(f.File().Read(ref, PageType::Node), PageMismatch);
  EXPECT_THROW(f.File().OwnPage(ref), PageMismatch);
  f.File().Drop();
}

namespace {

// A node page of the commit being built whose body starts with tag.
PageRef NewTaggedPage(PageFile& file, uint8_t tag) {
  PageRef ref;
  PageBody(file.NewPage(PageType::Node, ref))[0] = tag;
  return ref;
}

int contentChecks = 0;
bool CountedCheck(const PageBuffer&, PageRef) {
  ++contentChecks;
  return true;
}

// Two node pages of one commit, tagged 1 and 2.
std::pair<PageRef, PageRef> CommitTwoPages(PagedFixtureFile& f) {
  std::pair<PageRef, PageRef> refs;
  f.Commit([&](PageFile& file, Meta&) {
    refs.first = NewTaggedPage(file, 1);
    refs.second = NewTaggedPage(file, 2);
  });
  return refs;
}

// A reader whose cache holds one page: each read of another page comes from the file's view.
std::unique_ptr<PagedConnection> OpenOnePageReader(const PagedFixtureFile& f) {
  auto reader = f.OpenReader();
  reader->cache.SetBudget(PageSize);
  return reader;
}

void ReadThroughView(PagedConnection& reader, const std::vector<PageRef>& refs) {
  for (const PageRef& ref : refs) reader.file->Read(ref, PageType::Node, CountedCheck);
}

}  // namespace

TEST(PageFile, AVersionReadThroughTheViewIsCheckedOnceAndANewVersionAgain) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  auto [a, b] = CommitTwoPages(f);
  auto reader = OpenOnePageReader(f);
  contentChecks = 0;
  ReadThroughView(*reader, {a, b, a, b, a});
  EXPECT_EQ(2, contentChecks);

  // Another connection changes a: the new version is read, and checked, once the reader takes the new commit.
  PageRef changed;
  f.Commit([&](PageFile& file, Meta&) {
    file.Free(a);
    changed = NewTaggedPage(file, 3);
  });
  const MetaState& state = reader->file->ReadMeta();
  reader->file->Use(state.meta);
  ReadThroughView(*reader, {changed, b, changed});
  EXPECT_EQ(3, contentChecks);
  EXPECT_EQ(3, PageBody(*reader->file->Read(changed, PageType::Node))[0]);
}

// The pages a long commit wrote to the file before its end are its own, as those it held: its writer reads them
// back while the commit lasts, and afterwards, without checking more than their checksums.
TEST(PageFile, PagesALongCommitLetWaitInTheFileAreNotCheckedAgainByItsWriter) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  std::vector<PageRef> pages(8);
  f.Commit([&](PageFile& file, Meta&) {
    for (size_t i = 0; i < pages.size(); ++i) {
      pages[i] = NewTaggedPage(file, static_cast<uint8_t>(i));
      file.Spill(2 * PageSize);
    }
    contentChecks = 0;
    EXPECT_EQ(1, PageBody(*file.Read(pages[1], PageType::Node, CountedCheck))[0]);
    EXPECT_EQ(0, contentChecks);
  });
  f.File().Use(f.File().ReadMeta().meta);
  contentChecks = 0;
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(i, PageBody(*f.File().Read(pages[i], PageType::Node, CountedCheck))[0]) << i;
  EXPECT_EQ(0, contentChecks);
}

TEST(PageFile, APageAnotherConnectionReusedIsRefusedToAReaderOfTheOlderCommit) {
  TempDir dir;
  PagedFixtureFile f(dir.File("pages.dat"));
  auto [old, other] = CommitTwoPages(f);
  auto reader = OpenOnePageReader(f);
  ReadThroughView(*reader, {old, other});  // old checked, then pushed out of the cache

  // The page is freed by one commit and taken again by the next, under the same number.
  f.Commit([&](PageFile& file, Meta&) { file.Free(old); });
  PageRef reused;
  f.Commit([&](PageFile& file, Meta&) { reused = NewTaggedPage(file, 9); });
  ASSERT_EQ(old.page, reused.page);
  EXPECT_THROW(reader->file->Read(old, PageType::Node), PageMismatch);
  const MetaState& state = reader->file->ReadMeta();
  reader->file->Use(state.meta);
  EXPECT_EQ(9, PageBody(*reader->file->Read(reused, PageType::Node))[0]);
}

// Two node pages committed, and a connection to the file through a CountingIo (no views, as on a folder other
// machines share) whose cache holds one page: it read both, the first found sound and then pushed out of the cache,
// and its call's check found the commit still the file's.
class NodesWithoutViews : public ::testing::Test {
 protected:
  void SetUp() override {
    std::tie(a, b) = CommitTwoPages(f);
    file.Use(file.ReadMeta().meta);
    for (PageRef ref : {a, b}) file.Read(ref, PageType::Node);
    ASSERT_TRUE(file.InPlaceReadsHold());
    requests = Requests{};
  }

  TempDir dir;
  const std::string path = dir.File("pages.dat");
  PagedFixtureFile f{path};
  PageRef a, b;
  FileIo::OpenResult result;
  Requests requests;
  CountingIo io{FileIo::OpenExisting(path, result), requests};
  PageCache cache{PageSize};
  PageFile file{io, path, cache};
};

// A node version found sound before and pushed out of the cache is read again with one read of the file: the check
// at the call's end tells whether the file moved on meanwhile, as for a node read in place.
TEST_F(NodesWithoutViews, ANodeReadAgainCostsOneReadAndTheCallsCheck) {
  EXPECT_EQ(1, PageBody(*file.Read(a, PageType::Node))[0]);
  EXPECT_EQ(1, requests.reads) << "the page, and nothing else before the call's end";
  EXPECT_TRUE(file.InPlaceReadsHold());
  EXPECT_EQ(2, requests.reads);
}

// A later commit freed the page and another is writing over it: what the copy holds beneath the page's header is
// not that version. The copy is refused, at once or by the check at the call's end; the call then runs again on
// the newer commit.
TEST_F(NodesWithoutViews, ANodeCopiedWhileAnotherConnectionWritesOverItIsRefused) {
  f.Commit([&](PageFile& writer, Meta&) { writer.Free(a); });
  std::string bytes = ReadFileBytes(path);
  bytes[a.page * PageSize + PageHeaderSize] = 9;  // the body being written, the header not yet
  WriteFileBytes(path, bytes);

  try {
    file.Read(a, PageType::Node);
  } catch (const PageMismatch&) {
  }
  EXPECT_FALSE(file.InPlaceReadsHold());
  file.Use(file.ReadMeta().meta);
  EXPECT_EQ(2, PageBody(*file.Read(b, PageType::Node))[0]);
}

TEST(PageFile, ADamagedPageIsRefusedWhenReadThroughTheView) {
  TempDir dir;
  const std::string path = dir.File("pages.dat");
  PagedFixtureFile f(path);
  PageRef ref;
  f.Commit([&](PageFile& file, Meta&) { ref = NewTaggedPage(file, 1); });
  // One byte of each part of the page: its checksum, its commit, its body.
  for (const size_t at : {size_t{0}, size_t{8}, size_t{PageHeaderSize}, PageSize - 1}) {
    std::string bytes = ReadFileBytes(path);
    bytes[ref.page * PageSize + at] ^= 0x10;
    WriteFileBytes(path, bytes);
    auto reader = f.OpenReader();
    EXPECT_THROW(reader->file->Read(ref, PageType::Node), PageMismatch) << "byte " << at;
    bytes[ref.page * PageSize + at] ^= 0x10;
    WriteFileBytes(path, bytes);
    EXPECT_EQ(1, PageBody(*f.OpenReader()->file->Read(ref, PageType::Node))[0]) << "byte " << at;
  }
}
