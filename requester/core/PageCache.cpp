/*
 * Holds recently read page versions for every open file within one budget of whole pages. slots_
 * lists the held pages in clock order. cells_ is an open-addressed table of at least twice as many
 * cells, holding each page with its commit and used bit, and a lookup hits only for the same
 * commit. When the cache is full, the clock hand evicts the first page not used since it last
 * passed. Files are numbered by path and file id, and a file's pages go when its last reader
 * detaches.
 */
#include "requester/core/PageCache.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace reqcore {

PageCache& PageCache::Shared() {
  static PageCache cache;
  return cache;
}

PageCache::PageCache(size_t budgetBytes) : budget_(budgetBytes) { Rebuild(budget_ / PageSize); }

uint64_t PageCache::FileKey(const std::string& canonicalPath, uint64_t fileId) {
  std::string name = canonicalPath + '\0' + std::to_string(fileId);
  // Each new name takes the key after lastFileKey_; the same path and file id give back the key
  // they already have.
  auto [it, added] = files_.try_emplace(name, lastFileKey_ + 1);
  if (added) ++lastFileKey_;
  return it->second;
}

void PageCache::Attach(uint64_t file) { ++readers_[file]; }

void PageCache::Detach(uint64_t file) {
  if (--readers_[file] > 0) return;
  readers_.erase(file);
  for (uint32_t slot = 0; slot < slots_.size(); ++slot)
    if (slots_[slot].file == file) Evict(slot);
  std::erase_if(files_, [file](const auto& named) { return named.second == file; });
}

void PageCache::MarkChecked(uint64_t file, PageRef ref) {
  // Checked versions keep the file key in 32 bits, so larger keys are not recorded.
  if (capacity_ == 0 || file > UINT32_MAX) return;
  // Made at the first version checked: a process that only opens files needs none.
  if (checked_.empty()) {
    checked_.assign(std::bit_ceil(std::min(capacity_ * CheckedPerCachedPage, MostChecked)), {});
    recent_.assign(RecentChecked, {});
  }
  const size_t at = CheckedSlot(file, ref.page);
  // The mask picks a recent_ entry correctly only when RecentChecked is a power of two.
  checked_[at] = recent_[at & (RecentChecked - 1)] = CheckedVersion{ref.commit, static_cast<uint32_t>(file), ref.page};
}

size_t PageCache::Home(const Id& id) const {
  uint64_t h = (id.file * 0x9E3779B97F4A7C15ull) ^ (id.page * 0xC2B2AE3D27D4EB4Full);
  return static_cast<size_t>(h ^ (h >> 29)) & (cells_.size() - 1);
}

PageCache::Cell& PageCache::CellOf(const Id& id) {
  // Probing ends at the match or the first empty cell; the table is never more than half full, so
  // an empty cell exists.
  for (size_t at = Home(id);; at = (at + 1) & (cells_.size() - 1)) {
    Cell& cell = cells_[at];
    if (!cell.page || (cell.number == id.page && cell.file == id.file)) return cell;
  }
}

void PageCache::Unindex(const Id& id) {
  size_t mask = cells_.size() - 1;
  size_t hole = static_cast<size_t>(&CellOf(id) - cells_.data());
  cells_[hole] = Cell{};
  // Cells after the hole that would no longer be found move into it.
  for (size_t at = (hole + 1) & mask; cells_[at].page; at = (at + 1) & mask) {
    size_t home = Home(cells_[at].IdOf());
    // Moves the cell when the hole lies on its probe path. With mask 15 and hole 3, a cell at 5
    // with home 2 moves (3 ≥ 2), while one with home 4 stays (1 < 2).
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      cells_[hole] = std::move(cells_[at]);
      cells_[at] = Cell{};
      hole = at;
    }
  }
}

void PageCache::Evict(uint32_t slot) {
  Unindex(slots_[slot]);
  slots_[slot] = Id{};
  --used_;
}

const PagePtr* PageCache::Peek(uint64_t file, PageRef ref) {
  if (slots_.empty()) return nullptr;
  Cell& cell = CellOf(Id{file, ref.page});
  // An older commit's version misses, and a hit marks the page used for the clock.
  if (!cell.page || cell.commit != ref.commit) return nullptr;
  cell.used = true;
  return &cell.page;
}

PagePtr PageCache::Find(uint64_t file, PageRef ref) {
  const PagePtr* page = Peek(file, ref);
  return page ? *page : nullptr;
}

// A free slot: a new one while the budget allows, otherwise one made by the clock hand.
uint32_t PageCache::FreeSlot() {
  if (slots_.size() < capacity_) {
    slots_.emplace_back();
    // The ninth slot in 16 cells doubles the table to 32.
    if (2 * slots_.size() > cells_.size()) Reindex(2 * cells_.size());
    return static_cast<uint32_t>(slots_.size() - 1);
  }
  for (;;) {
    uint32_t slot = hand_;
    hand_ = (hand_ + 1) % static_cast<uint32_t>(slots_.size());
    if (slots_[slot].file == 0) return slot;
    Cell& cell = CellOf(slots_[slot]);
    if (!cell.used) {
      Evict(slot);
      return slot;
    }
    // A used page gets a second chance and is evicted on the next lap unless used again.
    cell.used = false;
  }
}

void PageCache::Put(uint64_t file, PageRef ref, PagePtr page) {
  if (capacity_ == 0 || !page) return;
  Id id{file, ref.page};
  Cell* cell = &CellOf(id);
  if (!cell->page) {
    uint32_t slot = FreeSlot();
    slots_[slot] = id;
    ++used_;
    cell = &CellOf(id);  // the eviction or growth may have moved cells
    cell->file = file;
    cell->number = ref.page;
  }
  cell->commit = ref.commit;
  cell->page = std::move(page);
  cell->used = false;
}

void PageCache::SetBudget(size_t bytes) {
  budget_ = bytes;
  Rebuild(budget_ / PageSize);
}

// Room for slots pages, keeping as many of the pages held as fit, the ones used since the hand passed first.
void PageCache::Rebuild(size_t slots) {
  // Two passes keep pages used since the hand passed first, then the rest, until slots are filled;
  // the checked tables are dropped and made again on the next MarkChecked.
  std::vector<Cell> kept;
  for (int pass = 0; pass < 2; ++pass)
    for (const Id& id : slots_)
      if (id.file != 0 && kept.size() < slots) {
        Cell& cell = CellOf(id);
        if (cell.used == (pass == 0)) kept.push_back(cell);
      }
  capacity_ = slots;
  hand_ = 0;
  checked_ = {};
  recent_ = {};
  size_t cells = 16;
  while (cells < 2 * kept.size()) cells *= 2;
  cells_.assign(cells, Cell{});
  slots_.clear();
  for (Cell& cell : kept) {
    slots_.push_back(cell.IdOf());
    CellOf(cell.IdOf()) = std::move(cell);
  }
  used_ = kept.size();
}

void PageCache::Reindex(size_t cells) {
  std::vector<Cell> old(cells, Cell{});
  old.swap(cells_);
  for (Cell& cell : old)
    if (cell.page) CellOf(cell.IdOf()) = std::move(cell);
}

}  // namespace reqcore
