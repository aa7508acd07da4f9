/*
 * Opens a record file on its own, with a page cache of its own, and sorts the pages of its newest
 * commit into the position tree, each key's tree, the free pages and the rest. Loading a
 * TableState first checks the definition against the tree roots. A page that does not check gives
 * the damage status, as damaged meta pages do.
 */
#include "requester/core/SpaceSurvey.h"

#include "requester/core/FileIo.h"
#include "requester/core/TableState.h"

#include <algorithm>

namespace reqcore {

namespace {

void SurveyTrees(PageFile& file, const Meta& meta, FileSpace& space) {
  TableState state(file);
  state.Load(meta);
  Meta roots = meta;
  TreeSpace positions;
  PageTree(file, roots.records).AddTo(positions.pages);
  space.trees.push_back(positions);
  for (auto& [number, root] : roots.keys) {
    TreeSpace key{number, number == meta.home, {}};
    PageTree(file, root).AddTo(key.pages);
    space.trees.push_back(key);
  }
}

void SurveyFree(PageFile& file, const Meta& meta, FileSpace& space) {
  std::vector<uint32_t> free;
  if (!meta.freeList.Null()) {
    FreeList list = file.ReadFreeList(meta);
    free = std::move(list.head);
    for (const KeptListPage& page : list.kept) free.insert(free.end(), page.pages.begin(), page.pages.end());
    std::sort(free.begin(), free.end());
  }
  space.freePages = free.size();
  // Walks the sorted free pages from the highest down while each is the next page back from the
  // file's end: with 10 pages and free pages 3, 8 and 9, pages 9 and 8 match, 3 does not, and
  // freeAtEnd is 2.
  for (auto page = free.rbegin(); page != free.rend() && *page == meta.pageCount - 1 - space.freeAtEnd; ++page)
    ++space.freeAtEnd;
}

}  // namespace

int16_t SurveySpace(const std::string& path, FileSpace& space) {
  FileIo::OpenResult result;
  auto io = FileIo::OpenExisting(path, result);
  if (!io) return FileIo::StatusOf(result);
  PageCache cache(0);
  PageFile file(*io, Path::Canonical(path), cache);
  const MetaState& state = file.ReadMeta();
  if (state.kind != MetaState::Kind::Good) return state.kind == MetaState::Kind::Damaged ? Status::IoError
                                                                                         : Status::NotARecordFile;
  const Meta meta = state.meta;
  // space is reset only once the meta pages read good, so a failed open leaves it as it was, while
  // a later PageMismatch leaves it partly filled.
  space = FileSpace{};
  space.pageCount = meta.pageCount;
  try {
    file.Use(meta);
    SurveyTrees(file, meta, space);
    SurveyFree(file, meta, space);
  } catch (const PageMismatch&) {
    return Status::IoError;
  }
  // Pages neither free nor in a tree count as other: 100 pages with 5 free and trees of 63 give
  // 100 - 2 - 5 - 63 = 30.
  uint64_t counted = 2 + space.freePages;
  for (const TreeSpace& tree : space.trees) counted += tree.pages.leaves + tree.pages.branches;
  space.otherPages = meta.pageCount - counted;
  return Status::Ok;
}

}  // namespace reqcore
