#pragma once
// The process's one cache of file pages, shared by every client of every file and bounded in bytes. A page is
// found by its file and number and is a hit only when the commit that wrote it is the one asked for. Pages leave
// in clock order: a page used since the clock hand last passed it stays for another round. A page handed out
// stays alive with its holder (it is shared, never copied).
#include "requester/core/Page.h"

#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace reqcore {

class PageCache {
 public:
  static constexpr size_t DefaultBytes = 4u << 20;

  static PageCache& Shared();
  explicit PageCache(size_t budgetBytes = DefaultBytes);

  // Files are told apart by name and the identifier chosen at their creation; a file no connection holds gets a new
  // key when it is used again (what was known of its pages may have changed while nobody had it open).
  uint64_t FileKey(const std::string& canonicalPath, uint64_t fileId);
  // The connections reading a file: when the last lets go, the file's pages leave the cache (what happens to a
  // file nobody has open is not seen).
  void Attach(uint64_t file);
  void Detach(uint64_t file);

  PagePtr Find(uint64_t file, PageRef ref);
  // The same without taking a share: good until the next Put (nullptr when not held).
  const PagePtr* Peek(uint64_t file, PageRef ref);
  void Put(uint64_t file, PageRef ref, PagePtr page);
  // Whether the page version ref of file was read and found sound (checksum and contents) since the file was
  // attached: a version is one content, so a copy of it need not be checked again. The record is bounded (a
  // version pushed out of it is checked again when read).
  bool Checked(uint64_t file, PageRef ref) const;
  void MarkChecked(uint64_t file, PageRef ref);
  void SetBudget(size_t bytes);
  size_t Budget() const { return budget_; }
  size_t Bytes() const { return used_ * PageSize; }

 private:
  struct Id {
    uint64_t file = 0;
    uint32_t page = 0;
    bool operator==(const Id&) const = default;
  };
  // A page held, found in one probe: the index is open addressing over cells, at most half full.
  struct Cell {
    uint64_t file = 0;
    uint64_t commit = 0;
    PagePtr page;  // null: the cell is empty
    uint32_t number = 0;
    bool used = false;  // looked up since the clock hand passed
    Id IdOf() const { return Id{file, number}; }
  };

  // A version found sound; the record is direct-mapped, a version taking the place of whichever held its slot.
  struct CheckedVersion {
    uint64_t commit = 0;
    uint32_t file = 0;
    uint32_t page = 0;
  };
  // 2 MiB at the default bound, for 512 MiB of pages; at most 16 MiB.
  static constexpr size_t CheckedPerCachedPage = 128;
  static constexpr size_t MostChecked = size_t{1} << 20;
  // The versions looked up last, in a table small enough to stay in the processor's cache: the upper levels of the
  // trees, read by every search, are found there.
  static constexpr size_t RecentChecked = 1024;

  size_t Home(const Id& id) const;
  size_t CheckedSlot(uint64_t file, uint32_t page) const;  // its index in checked_ (in recent_, masked)
  Cell& CellOf(const Id& id);  // the cell holding id, or the empty one where it would go
  void Unindex(const Id& id);
  void Evict(uint32_t slot);
  uint32_t FreeSlot();
  void Rebuild(size_t slots);
  void Reindex(size_t cells);

  size_t budget_;
  size_t capacity_ = 0;  // pages the budget holds; slots and cells grow up to it as pages come
  size_t used_ = 0;
  std::vector<Cell> cells_;
  // The pages held in clock order (file 0: a free slot).
  std::vector<Id> slots_;
  uint32_t hand_ = 0;
  std::vector<CheckedVersion> checked_;
  mutable std::vector<CheckedVersion> recent_;
  std::unordered_map<std::string, uint64_t> files_;
  uint64_t lastFileKey_ = 0;
  std::unordered_map<uint64_t, int> readers_;
};

// The pages of a file take slots one after the other from where the file starts (the top bits of its key times the
// golden ratio, which sets the files first met far apart): a file's pages have slots of their own while they are no
// more than the slots, and a search's pages, near one another in the file, lie near one another in the record.
inline size_t PageCache::CheckedSlot(uint64_t file, uint32_t page) const {
  const size_t start = static_cast<size_t>((file * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(checked_.size())));
  return (start + page) & (checked_.size() - 1);
}

// Inline: a read in place asks it for every page it takes anew.
inline bool PageCache::Checked(uint64_t file, PageRef ref) const {
  if (checked_.empty()) return false;
  const size_t at = CheckedSlot(file, ref.page);
  const CheckedVersion wanted{ref.commit, static_cast<uint32_t>(file), ref.page};
  auto same = [&](const CheckedVersion& v) { return v.file == file && v.page == ref.page && v.commit == ref.commit; };
  CheckedVersion& recent = recent_[at & (RecentChecked - 1)];
  if (same(recent)) return true;
  if (!same(checked_[at])) return false;
  recent = wanted;
  return true;
}

}  // namespace reqcore
