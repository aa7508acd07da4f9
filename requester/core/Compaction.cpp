#include "requester/core/Compaction.h"

#include "requester/core/PageTree.h"
#include "requester/core/Statuses.h"

namespace reqcore {

namespace {

// Fewer free pages than this are not worth a commit, whatever their share of the file.
constexpr size_t LeastFreePages = 64;
// The pages a compaction holds in memory before it writes them to their places (each tree's at the least).
constexpr size_t HeldBytes = size_t{64} << 20;

bool Worth(uint32_t pageCount, size_t freePages) {
  return freePages >= LeastFreePages && freePages * 4 > pageCount;
}

// Where the commit's pages should end: after the pages in use, with room for the branches copied above the nodes
// moved (trees hold a branch to every sixty or more nodes) and for the free list.
uint32_t Limit(uint32_t pageCount, size_t freePages) {
  uint32_t used = pageCount - static_cast<uint32_t>(freePages);
  return used + used / 48 + 16;
}

// Copies the pages of the commit at limit or above into lower free pages; a chain of a long record stays where it
// is (the leaf entries naming it are the record store's), and so the file ends after it.
void MoveBelow(PageFile& file, Meta& meta, uint32_t limit) {
  // The whole list is written anew, its pages all given lowest first.
  file.FreeListPages(meta.freeList, true);
  if (!meta.definition.Null()) {
    std::string definition = file.ReadChain(meta.definition);
    file.FreeChain(meta.definition);
    meta.definition = file.WriteChain(definition);
  }
  PageTree(file, meta.records).MoveBelow(limit);
  for (auto& [number, root] : meta.keys) {
    file.Spill(HeldBytes);
    PageTree(file, root).MoveBelow(limit);
  }
}

}  // namespace

bool WorthCompacting(PageFile& file, const Meta& meta) {
  file.Begin(meta);
  bool worth = Worth(meta.pageCount, file.FreeCount());
  file.Drop();
  return worth;
}

int16_t Compact(PageFile& file, Meta& meta) {
  Meta next = meta;
  try {
    file.Begin(meta);
    if (!Worth(meta.pageCount, file.FreeCount())) {
      file.Drop();
      return Status::Ok;
    }
    MoveBelow(file, next, Limit(meta.pageCount, file.FreeCount()));
    file.CutFreeEnd();
  } catch (const PageMismatch&) {
    file.Drop();
    return Status::IoError;
  }
  int16_t status = file.Commit(next);
  if (status == Status::Ok) meta = next;
  return status;
}

}  // namespace reqcore
