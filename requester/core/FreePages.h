#pragma once
// The free pages of the commit being built. Pages the last commit listed as free are taken first (lowest first),
// then pages at the file's end. A page freed by this commit is still part of the commit before it (the file's
// state should this one never be written), so it is listed for the next commit and not reused now; a page written
// by this commit and freed again was never part of a commit and is reused at once.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace reqcore {

class FreePages {
 public:
  // listed: in ascending order, as Decode gives it.
  FreePages(std::vector<uint32_t> listed, uint32_t pageCount);

  uint32_t Allocate();
  // Takes the lowest run of count listed pages that follow one another into pages; false, taking none, where the
  // list has no such run.
  bool TakeRun(size_t count, std::vector<uint32_t>& pages);
  // Takes count pages at the file's end into pages.
  void TakeEnd(size_t count, std::vector<uint32_t>& pages);
  void Free(uint32_t page, bool writtenByThisCommit);
  uint32_t PageCount() const { return pageCount_; }
  // What the next commit may reuse: the pages still free now and those freed by this commit, in ascending order.
  // distinct, when given, tells whether no page is in it twice (a page freed while listed, or freed twice, is
  // damage that the list then shows).
  std::vector<uint32_t> NextList(bool* distinct = nullptr) const;
  size_t Count() const { return listed_.size() - taken_ + reusable_.size() + freed_.size(); }
  // Takes the run of those pages that ends the file off it: the page count drops to the run's first. Pages this
  // commit freed belong to the commit before it, which must then never be read again.
  void CutEnd();

  // The list's bytes: the numbers' own memory on a little-endian host, otherwise written into room.
  static std::string_view Encode(const std::vector<uint32_t>& pages, std::string& room);
  // False when the bytes are not a list of distinct page numbers from 2 below pageCount.
  static bool Decode(std::string_view bytes, uint32_t pageCount, std::vector<uint32_t>& pages);

 private:
  // A commit of one record takes a few pages of a list that may hold thousands: the list stays as it came, taken from
  // its front, and is merged with the few pages freed when the next list is made.
  std::vector<uint32_t> listed_;
  size_t taken_ = 0;             // listed_ before it are allocated
  std::set<uint32_t> reusable_;  // written by this commit and freed again
  std::vector<uint32_t> freed_;
  uint32_t pageCount_;
};

}  // namespace reqcore
