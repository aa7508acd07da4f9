/*
 * Writes and checks the header of every page and the two meta pages that hold a commit's state. A
 * page's checksum covers everything from byte 8 on and is seeded by the page's number, so the same
 * bytes read at another number do not check. A meta page's checksum covers its body only, and its
 * magic is compared apart. Commits alternate between meta pages 0 and 1 by counter parity, and
 * decoding takes the newer of the two only when both check.
 */
#include "requester/core/Page.h"

#include "requester/core/ByteOrder.h"
#include "requester/core/Checksum.h"

#include <algorithm>
#include <cstring>

namespace reqcore {

namespace {

// The log formats, the paged format of the earlier checksum and the one with records apart from the keys.
constexpr char OldMagics[4][8] = {{'D', 'U', 'N', 'R', 'E', 'C', '0', '1'},
                                  {'D', 'U', 'N', 'R', 'E', 'C', '0', '2'},
                                  {'D', 'U', 'N', 'R', 'E', 'C', '0', '3'},
                                  {'D', 'U', 'N', 'R', 'E', 'C', '0', '4'}};

// Meta page layout.
constexpr size_t MetaChecksumAt = 8;
// The magic is in bytes 0 to 7 and the checksum in 8 to 15; the checksummed body starts here.
constexpr size_t MetaBodyAt = 16;
constexpr size_t RefSize = 12;
// A root is a 12-byte reference (4-byte page, 8-byte commit) and an 8-byte count, 20 bytes in all;
// a key's root adds its number, making 21.
constexpr size_t RootSize = RefSize + 8;
constexpr size_t KeyRootSize = 1 + RootSize;

uint64_t PageSum(const uint8_t* page, size_t from, uint32_t number) {
  // The seed is number + 1: page 0 is summed with seed 1, page 1 with 2.
  return Checksum(std::string_view(reinterpret_cast<const char*>(page) + from, PageSize - from), number + 1ull);
}

void PutRef(uint8_t*& at, PageRef ref) {
  PutLittle(at, ref.page);
  PutLittle(at + 4, ref.commit);
  at += RefSize;
}

PageRef GetRef(const uint8_t*& at) {
  PageRef ref{GetLittle<uint32_t>(at), GetLittle<uint64_t>(at + 4)};
  at += RefSize;
  return ref;
}

void PutRoot(uint8_t*& at, const TreeRoot& root) {
  PutRef(at, root.ref);
  PutLittle(at, root.count);
  at += 8;
}

TreeRoot GetRoot(const uint8_t*& at) {
  TreeRoot root;
  root.ref = GetRef(at);
  root.count = GetLittle<uint64_t>(at);
  at += 8;
  return root;
}

// A reference the meta page may hold: null or a page within the file written by a commit up to the meta's own.
bool Plausible(PageRef ref, const Meta& meta) {
  // Pages 0 and 1 are the meta pages, so no reference may point at them.
  return ref.Null() || (ref.page >= 2 && ref.page < meta.pageCount && ref.commit >= 1 && ref.commit <= meta.counter);
}

// The paged format whose magic the page starts with; 0 for none.
uint8_t PagedFormat(const void* page) {
  for (uint8_t format = OldestPagedFormat; format <= NewestPagedFormat; ++format)
    if (std::memcmp(page, PagedMagics[format - OldestPagedFormat], sizeof PagedMagics[0]) == 0) return format;
  return 0;
}

}  // namespace

void SealPage(PageBuffer& page, PageRef ref, PageType type) {
  PutLittle(page.data() + 8, ref.commit);
  page[16] = static_cast<uint8_t>(type);
  // Bytes 17 to 23 are zeroed before the sum, which covers them.
  std::fill(page.begin() + 17, page.begin() + PageHeaderSize, uint8_t{0});
  // The sum is written last, as it covers the commit and type just placed.
  PutLittle(page.data(), PageSum(page.data(), 8, ref.page));
}

bool PageChecks(const PageBuffer& page, PageRef ref, PageType type) {
  return GetLittle<uint64_t>(page.data() + 8) == ref.commit && page[16] == static_cast<uint8_t>(type) &&
         GetLittle<uint64_t>(page.data()) == PageSum(page.data(), 8, ref.page);
}

// Counter 7 goes to page 1 and 8 to page 0, so each commit overwrites the older meta and leaves
// the newer one readable.
uint32_t MetaPageOf(uint64_t counter) { return static_cast<uint32_t>(counter % 2); }

PageBuffer EncodeMeta(const Meta& meta) {
  PageBuffer page{};
  std::memcpy(page.data(), PagedMagics[meta.format - OldestPagedFormat], sizeof PagedMagics[0]);
  uint8_t* at = page.data() + MetaBodyAt;
  PutLittle(at, meta.counter);
  PutLittle(at + 8, meta.fileId);
  PutLittle(at + 16, meta.pageCount);
  PutLittle(at + 20, meta.nextPosition);
  PutLittle(at + 24, meta.nextSeq);
  at += 32;
  PutRef(at, meta.definition);
  PutRef(at, meta.freeList);
  PutRoot(at, meta.records);
  *at++ = meta.home;
  *at++ = static_cast<uint8_t>(meta.keys.size());
  for (const auto& [number, root] : meta.keys) {
    *at++ = number;
    PutRoot(at, root);
  }
  PutLittle(page.data() + MetaChecksumAt, PageSum(page.data(), MetaBodyAt, MetaPageOf(meta.counter)));
  return page;
}

bool DecodeMetaPage(std::string_view head, uint32_t number, Meta& meta) {
  if (head.size() < (number + 1) * PageSize) return false;
  const auto* page = reinterpret_cast<const uint8_t*>(head.data()) + number * PageSize;
  const uint8_t format = PagedFormat(page);
  if (!format || GetLittle<uint64_t>(page + MetaChecksumAt) != PageSum(page, MetaBodyAt, number)) return false;
  const uint8_t* at = page + MetaBodyAt;
  meta = Meta{};
  meta.format = format;
  meta.counter = GetLittle<uint64_t>(at);
  meta.fileId = GetLittle<uint64_t>(at + 8);
  meta.pageCount = GetLittle<uint32_t>(at + 16);
  meta.nextPosition = GetLittle<uint32_t>(at + 20);
  meta.nextSeq = GetLittle<uint64_t>(at + 24);
  at += 32;
  meta.definition = GetRef(at);
  meta.freeList = GetRef(at);
  meta.records = GetRoot(at);
  meta.home = *at++;
  size_t keys = *at++;
  // The key count must fit the rest of the page: keys start at byte 94, leaving 4002 bytes, which
  // is room for 190 roots of 21.
  if (keys * KeyRootSize > size_t(page + PageSize - at)) return false;
  for (size_t i = 0; i < keys; ++i) {
    uint8_t key = *at++;
    meta.keys[key] = GetRoot(at);
  }
  // A key number listed twice collapses in the map and fails the size test; a counter whose parity
  // does not match its page also fails.
  bool plausible = meta.counter != 0 && MetaPageOf(meta.counter) == number && meta.keys.size() == keys &&
                   !meta.definition.Null() && Plausible(meta.definition, meta) && Plausible(meta.freeList, meta) &&
                   Plausible(meta.records.ref, meta) && (meta.home == NoHome || meta.keys.count(meta.home));
  for (const auto& [key, root] : meta.keys) plausible = plausible && Plausible(root.ref, meta);
  return plausible;
}

MetaState DecodeMetaPages(std::string_view head) {
  using Kind = MetaState::Kind;
  if (head.size() < sizeof PagedMagics[0]) return {Kind::NotRecordFile, {}};
  for (const auto& magic : OldMagics)
    if (std::memcmp(head.data(), magic, sizeof magic) == 0) return {Kind::OldFormat, {}};
  if (!PagedFormat(head.data())) return {Kind::NotRecordFile, {}};
  Meta a, b;
  // Both meta pages must check and agree on file id and format; otherwise the file is damaged,
  // never rolled back to the older commit.
  if (!DecodeMetaPage(head, 0, a) || !DecodeMetaPage(head, 1, b) || a.fileId != b.fileId || a.format != b.format)
    return {Kind::Damaged, {}};
  // The parity test keeps the two counters distinct, so one is always newer.
  return {Kind::Good, a.counter > b.counter ? a : b};
}

}  // namespace reqcore
