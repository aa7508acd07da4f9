#pragma once
// Fixed-size checksummed pages of a paged record file, and its two meta pages.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace reqcore {

constexpr size_t PageSize = 4096;
constexpr size_t PageHeaderSize = 24;  // checksum, commit, type, zeros
constexpr size_t PageBodySize = PageSize - PageHeaderSize;
// Files of format 5 keep the place among duplicates in every key's entries; files of format 6 only in those of keys
// that allow duplicates. Files of format 7, created from now on, pack their tree nodes (keys without the bytes they
// share with the entry before, short lengths) and their records' versions. Files of format 8, created from now on,
// are packed too and keep the pages of their free list that a commit does not change. Each is read and written in
// its own form.
constexpr char PagedMagics[4][8] = {{'D', 'U', 'N', 'R', 'E', 'C', '0', '5'},
                                    {'D', 'U', 'N', 'R', 'E', 'C', '0', '6'},
                                    {'D', 'U', 'N', 'R', 'E', 'C', '0', '7'},
                                    {'D', 'U', 'N', 'R', 'E', 'C', '0', '8'}};
constexpr uint8_t OldestPagedFormat = 5;
constexpr uint8_t NewestPagedFormat = 8;
constexpr uint8_t PackedFormat = 7;  // the first whose nodes and records are packed
constexpr uint8_t KeptFreeListFormat = 8;  // the first whose free list's pages are kept

enum class PageType : uint8_t { Node = 1, Chain = 2 };  // tree node (leaf or branch), chain

// A page as the commit that wrote it left it: number and commit name one content.
struct PageRef {
  uint32_t page = 0;
  uint64_t commit = 0;
  bool Null() const { return page == 0; }
  bool operator==(const PageRef&) const = default;
};

using PageBuffer = std::array<uint8_t, PageSize>;
using PagePtr = std::shared_ptr<const PageBuffer>;

// Fills in the header (commit, type) and the checksum of a page to be written at ref.page.
void SealPage(PageBuffer& page, PageRef ref, PageType type);
// Whether page, read at ref.page, checks, was written by ref.commit and is of the type.
bool PageChecks(const PageBuffer& page, PageRef ref, PageType type);
inline uint8_t* PageBody(PageBuffer& page) { return page.data() + PageHeaderSize; }
inline const uint8_t* PageBody(const PageBuffer& page) { return page.data() + PageHeaderSize; }

// A tree's root and the entries beneath it.
struct TreeRoot {
  PageRef ref;
  uint64_t count = 0;
  bool operator==(const TreeRoot&) const = default;
};

constexpr uint8_t NoHome = 0xFF;

// The state of a file as one commit left it.
struct Meta {
  uint8_t format = NewestPagedFormat;  // the magic's
  uint64_t counter = 0;
  uint64_t fileId = 0;        // chosen at create: tells apart files that reuse a name
  uint32_t pageCount = 2;     // pages 0 and 1 are the meta pages
  uint32_t nextPosition = 1;
  uint64_t nextSeq = 1;
  PageRef definition;         // chain of the file definition
  PageRef freeList;           // chain of free page numbers
  TreeRoot records;           // by position
  uint8_t home = NoHome;      // the key whose tree holds the records, or NoHome: the records tree holds them
  std::map<uint8_t, TreeRoot> keys;
  bool operator==(const Meta&) const = default;
};

// Whether a key's entries carry the place among duplicates in a file of the format.
inline bool EntriesHavePlaces(uint8_t format, bool duplicates) { return duplicates || format < 6; }

// The meta page that holds meta (page counter % 2).
uint32_t MetaPageOf(uint64_t counter);
PageBuffer EncodeMeta(const Meta& meta);

struct MetaState {
  enum class Kind { Good, NotRecordFile, OldFormat, Damaged };
  Kind kind = Kind::NotRecordFile;
  Meta meta;  // the newest, when Good
};
// What the first two pages (or fewer bytes, when the file is shorter) say. Either meta page that does not check
// is damage: the file never goes back silently to the other's older commit.
MetaState DecodeMetaPages(std::string_view head);
// Meta page number of head (0 or 1) when it checks on its own.
bool DecodeMetaPage(std::string_view head, uint32_t number, Meta& meta);

}  // namespace reqcore
