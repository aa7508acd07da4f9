#pragma once
// Where the pages of a record file go, as its newest commit holds them: each tree's leaves and branches with the
// bytes they use, the free pages and the chains.
#include "requester/core/PageTree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reqcore {

struct TreeSpace {
  int key = -1;  // -1: the position tree
  bool home = false;
  PageTree::Survey pages;
};

struct FileSpace {
  uint32_t pageCount = 0;
  std::vector<TreeSpace> trees;  // the position tree, then each key's
  uint64_t freePages = 0;
  uint64_t freeAtEnd = 0;  // of those, the run the file ends with
  uint64_t otherPages = 0;  // chains: the definition, the free list, long records
};

// 0 with the file's space, or the status of a file that cannot be read (2 for damage).
int16_t SurveySpace(const std::string& path, FileSpace& space);

}  // namespace reqcore
