// Checksummed pages and meta pages: what checks, what does not, and which meta page is the file's state.
#include "requester/core/Page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace reqcore;

namespace {

// Builds a page sealed for ref and type. The body gets a varied byte pattern (i * 7, truncated to
// a byte), and the header bytes are left zero for SealPage to fill in.
PageBuffer SealedPage(PageRef ref, PageType type) {
  PageBuffer page{};
  for (size_t i = PageHeaderSize; i < PageSize; ++i) page[i] = static_cast<uint8_t>(i * 7);
  SealPage(page, ref, type);
  return page;
}

// Refs taking counter as their second field stay no newer than the meta itself. The cases below
// show that a free list from commit 8 under counter 7 is damage, as is records at page 40 when
// pageCount is 40. home names keys[118], which is set.
Meta SampleMeta(uint64_t counter) {
  Meta meta;
  meta.counter = counter;
  meta.fileId = 0x1234;
  meta.pageCount = 40;
  meta.nextPosition = 77;
  meta.nextSeq = 99;
  meta.definition = {2, 1};
  meta.freeList = {9, counter};
  meta.records = {{5, counter}, 1000};
  meta.keys[0] = {{6, counter}, 1000};
  meta.keys[118] = {{7, 1}, 3};
  meta.home = 118;
  return meta;
}

// Writes each meta into the two-page head at the page MetaPageOf picks for its counter. Counters 6
// and 7 land on different pages, since a flipped byte in either page is damage below.
std::string Head(const Meta& a, const Meta& b) {
  PageBuffer pa = EncodeMeta(a), pb = EncodeMeta(b);
  std::string head(2 * PageSize, '\0');
  std::memcpy(head.data() + MetaPageOf(a.counter) * PageSize, pa.data(), PageSize);
  std::memcpy(head.data() + MetaPageOf(b.counter) * PageSize, pb.data(), PageSize);
  return head;
}

}  // namespace

TEST(Page, ChecksOnlyAtItsPlaceFromItsCommitWithItsType) {
  PageRef ref{12, 5};
  PageBuffer page = SealedPage(ref, PageType::Node);
  EXPECT_TRUE(PageChecks(page, ref, PageType::Node));
  EXPECT_FALSE(PageChecks(page, PageRef{13, 5}, PageType::Node)) << "another place";
  EXPECT_FALSE(PageChecks(page, PageRef{12, 4}, PageType::Node)) << "another commit";
  EXPECT_FALSE(PageChecks(page, ref, PageType::Chain)) << "another type";
  // Offsets inside the header and at the first and last body bytes: a single flipped bit anywhere
  // must fail the check.
  for (size_t at : {size_t{0}, size_t{9}, size_t{16}, PageHeaderSize, PageSize - 1}) {
    PageBuffer flipped = page;
    flipped[at] ^= 0x10;
    EXPECT_FALSE(PageChecks(flipped, ref, PageType::Node)) << at;
  }
  // An all-zero, never-written page must not check, even against commit 0.
  PageBuffer zero{};
  EXPECT_FALSE(PageChecks(zero, PageRef{12, 0}, PageType::Node));
}

TEST(Page, NewestMetaPageIsTheStateAndEitherDamagedIsDamage) {
  Meta older = SampleMeta(6), newer = SampleMeta(7);
  // Only newer has nextPosition 78, so comparing equal proves the higher counter was chosen.
  newer.nextPosition = 78;
  std::string head = Head(older, newer);
  MetaState state = DecodeMetaPages(head);
  ASSERT_EQ(MetaState::Kind::Good, state.kind);
  EXPECT_EQ(newer, state.meta);
  // A file of the format before this one's is read as it is.
  Meta older5 = older, newer5 = newer;
  older5.format = newer5.format = 5;
  EXPECT_EQ(newer5, DecodeMetaPages(Head(older5, newer5)).meta);
  // Damage in either meta page, older or newer, reports Damaged rather than falling back to the
  // other page.
  for (size_t at : {size_t{20}, PageSize + 20, size_t{8}, PageSize + 500, PageSize - 1}) {
    std::string damaged = head;
    damaged[at] ^= 1;
    EXPECT_EQ(MetaState::Kind::Damaged, DecodeMetaPages(damaged).kind) << at;
  }
  // Heads too short or with a foreign tag are not record files, and tags 01 to 04 are old formats.
  // A cut-off second page, a foreign fileId, refs out of range or from later commits, a home
  // without a key, or mixed formats are damage.
  struct {
    std::string head;
    MetaState::Kind kind;
  } cases[] = {
      {"", MetaState::Kind::NotRecordFile},
      {"DUNREC0", MetaState::Kind::NotRecordFile},
      {std::string("DUNREC01") + std::string(600, '\0'), MetaState::Kind::OldFormat},
      {std::string("DUNREC02") + std::string(600, '\0'), MetaState::Kind::OldFormat},
      {std::string("DUNREC03") + std::string(600, '\0'), MetaState::Kind::OldFormat},
      {std::string("DUNREC04") + std::string(600, '\0'), MetaState::Kind::OldFormat},
      {std::string("NOTOURS!") + head.substr(8), MetaState::Kind::NotRecordFile},
      {head.substr(0, PageSize + 100), MetaState::Kind::Damaged},
      {Head(older, [&] { Meta m = newer; m.fileId = 9; return m; }()), MetaState::Kind::Damaged},
      {Head(older, [&] { Meta m = newer; m.records.ref = {40, 7}; return m; }()), MetaState::Kind::Damaged},
      {Head(older, [&] { Meta m = newer; m.freeList = {3, 8}; return m; }()), MetaState::Kind::Damaged},
      {Head(older, [&] { Meta m = newer; m.home = 7; return m; }()), MetaState::Kind::Damaged},  // no such key
      {Head(older, [&] { Meta m = newer; m.format = 5; return m; }()), MetaState::Kind::Damaged},  // two formats
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind, DecodeMetaPages(c.head).kind) << c.head.substr(0, 8);
}
