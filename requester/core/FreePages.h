#pragma once
// The free pages of the commit being built. Pages the last commit listed as free are taken first (lowest first),
// then pages at the file's end. A page freed by this commit is still part of the commit before it (the file's
// state should this one never be written), so it is listed for the next commit and not reused now; a page written
// by this commit and freed again was never part of a commit and is reused at once.
//
// In files that keep their list's pages, only the list's first page is written anew by each commit: it holds the
// pages freed since, and the pages after it stay as earlier commits wrote them until their pages are needed.
#include "requester/core/Page.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reqcore {

// A page of the free list kept as an earlier commit wrote it, and the free pages it lists (ascending).
struct KeptListPage {
  PageRef ref;
  std::vector<uint32_t> pages;
};

// The free pages a commit left: those its list's first page holds (ascending), and the list's pages after it.
struct FreeList {
  std::vector<uint32_t> head;
  std::vector<KeptListPage> kept;
};

class FreePages {
 public:
  // listed: in ascending order, as Decode gives it.
  FreePages(std::vector<uint32_t> listed, uint32_t pageCount);
  // The pages listed on the kept pages are taken once those of the head are gone, a kept page at a time: the list's
  // page is then freed by this commit.
  FreePages(FreeList list, uint32_t pageCount);

  uint32_t Allocate();
  // Takes the lowest run of count listed pages that follow one another into pages, the lowest that stays within an
  // aligned block of block pages where the list has one; false, taking none, where the list has no such run.
  bool TakeRun(size_t count, std::vector<uint32_t>& pages, uint32_t block);
  // Takes count pages at the file's end into pages, from the next aligned block of block pages on where they would
  // cross into it: the pages passed over are free for this commit and the next.
  void TakeEnd(size_t count, std::vector<uint32_t>& pages, uint32_t block);
  void Free(uint32_t page, bool writtenByThisCommit);
  uint32_t PageCount() const { return pageCount_; }
  // What the next commit may reuse, but the pages listed on kept pages: the pages still free now and those freed by
  // this commit, in ascending order. distinct, when given, tells whether no page is in it or a kept page twice (a
  // page freed while listed, or freed twice, is damage that the list then shows).
  std::vector<uint32_t> NextList(bool* distinct = nullptr);
  size_t Count() const { return HeadCount() + keptCount_; }
  // The pages NextList holds.
  size_t HeadCount() const { return listed_.size() - taken_ + reusable_.size() + freed_.size(); }
  // Takes kept pages' lists into the head until it holds count pages to take, or no kept page is left.
  void EnsureHead(size_t count);
  // The list's pages still kept, the first of them first; the next list goes on from it.
  PageRef KeptRef() const { return keptFirst_ < kept_.size() ? kept_[keptFirst_].ref : PageRef{}; }
  std::vector<KeptListPage> TakeKept();
  // Takes the run of those pages that ends the file off it: the page count drops to the run's first. Pages this
  // commit freed belong to the commit before it, which must then never be read again.
  void CutEnd();

  // The list's bytes: the numbers' own memory on a little-endian host, otherwise written into room.
  static std::string_view Encode(const std::vector<uint32_t>& pages, std::string& room);
  // False when the bytes are not a list of distinct page numbers from 2 below pageCount.
  static bool Decode(std::string_view bytes, uint32_t pageCount, std::vector<uint32_t>& pages);
  // The same for one page of a list whose pages are kept: ascending on the page; taken, a page at a time, in seen
  // (a bit for each page of the file), so that one listed twice on any of them is found.
  static bool DecodeKept(std::string_view bytes, uint32_t pageCount, std::vector<bool>& seen,
                         std::vector<uint32_t>& pages);

 private:
  // A commit of one record takes a few pages of a list that may hold thousands: the list stays as it came, taken from
  // its front, and is merged with the few pages freed when the next list is made.
  std::vector<uint32_t> listed_;
  size_t taken_ = 0;             // listed_ before it are allocated
  // Written by this commit and freed again, descending without repeats: the lowest is taken from the back. A commit
  // frees few of its own pages, so a sorted vector costs less than a tree of nodes.
  std::vector<uint32_t> reusable_;
  std::vector<uint32_t> freed_;  // in the order freed, but ascending after NextList
  uint32_t pageCount_;
  std::vector<KeptListPage> kept_;
  size_t keptFirst_ = 0;   // kept_ before it were taken into the head
  size_t keptCount_ = 0;   // the pages listed on kept_ from keptFirst_ on

  void TakeKeptPage();
  // Takes count listed pages from listed_[at] on.
  void TakeListed(size_t at, size_t count, std::vector<uint32_t>& pages);
  bool ListedOnKeptPage(uint32_t page) const;
  void AddReusable(uint32_t page);
  void MakeRoomForFew();
};

}  // namespace reqcore
