/*
 * Surveys a closed record file with SurveySpace and prints one row per tree, with leaf and branch
 * counts, how full they are and bytes per entry. Totals follow for the trees' pages, free pages
 * and other pages. If the survey returns a non-zero status, only that status is printed.
 */
#include "requester/bench/SpaceReport.h"

#include <cstdio>

#include "requester/core/SpaceSurvey.h"

namespace bench {

namespace {

// Each page counts as PageSize bytes: 256 pages of 4096 bytes give 1.0 MiB.
double MiB(uint64_t pages) { return static_cast<double>(pages) * reqcore::PageSize / (1 << 20); }

double Fill(uint64_t bytes, uint64_t pages) {
  // The percentage of the pages' body bytes in use, and 0 for no pages rather than dividing by
  // zero. Two pages holding one PageBodySize of bytes give 50%.
  return pages ? 100.0 * static_cast<double>(bytes) / static_cast<double>(pages * reqcore::PageBodySize) : 0;
}

std::string TreeName(const reqcore::TreeSpace& tree) {
  // A negative key number names the positions tree.
  if (tree.key < 0) return "positions";
  return "key " + std::to_string(tree.key) + (tree.home ? " (home)" : "");
}

}  // namespace

void PrintSpace(const std::string& path) {
  reqcore::FileSpace space;
  if (int16_t status = reqcore::SurveySpace(path, space); status != 0) {
    std::printf("  (the record file's space cannot be surveyed: status %d)\n", status);
    return;
  }
  std::printf("  our file's %u pages (%.1f MiB):\n", space.pageCount, MiB(space.pageCount));
  // Bytes per entry of the leaves: key, value, the key's leading bytes equal to the entry's before it in its leaf,
  // of those the bytes a packed leaf leaves out, and the entry's lengths, its offset and its share of the node's
  // header.
  std::printf("  %-14s %9s %6s %9s %6s %9s %9s %9s %9s %9s %9s\n", "tree", "leaves", "fill", "branches", "fill", "MiB",
              "key B", "value B", "shared B", "left out", "other B");
  uint64_t treePages = 0;
  for (const reqcore::TreeSpace& tree : space.trees) {
    const auto& p = tree.pages;
    treePages += p.leaves + p.branches;
    // An empty tree divides by 1 to avoid dividing by zero.
    const double entries = static_cast<double>(p.entries ? p.entries : 1);
    // The key bytes actually stored once the packed leaves leave some out.
    const uint64_t held = p.keyBytes - p.leftOutKeyBytes;
    // The last column is what remains of the leaf bytes after stored keys and values, per entry.
    std::printf("  %-14s %9llu %5.1f%% %9llu %5.1f%% %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", TreeName(tree).c_str(),
                static_cast<unsigned long long>(p.leaves), Fill(p.leafBytes, p.leaves),
                static_cast<unsigned long long>(p.branches), Fill(p.branchBytes, p.branches),
                MiB(p.leaves + p.branches), static_cast<double>(p.keyBytes) / entries,
                static_cast<double>(p.valueBytes) / entries, static_cast<double>(p.sharedKeyBytes) / entries,
                static_cast<double>(p.leftOutKeyBytes) / entries,
                static_cast<double>(p.leafBytes - held - p.valueBytes) / entries);
  }
  std::printf("  the trees' pages %.1f MiB\n", MiB(treePages));
  // The meta count is printed as a fixed 2, and chains come from otherPages.
  std::printf("  free pages %llu (%.1f MiB, %.1f%% of the file; %llu of them end the file), chains %llu, meta 2\n",
              static_cast<unsigned long long>(space.freePages), MiB(space.freePages),
              space.pageCount ? 100.0 * static_cast<double>(space.freePages) / space.pageCount : 0,
              static_cast<unsigned long long>(space.freeAtEnd), static_cast<unsigned long long>(space.otherPages));
}

}  // namespace bench
