#include "requester/core/FreePages.h"

#include "requester/core/ByteOrder.h"

#include <algorithm>
#include <iterator>

namespace reqcore {

FreePages::FreePages(std::vector<uint32_t> listed, uint32_t pageCount)
    : listed_(std::move(listed)), pageCount_(pageCount) {}

// The lowest page ready.
uint32_t FreePages::Allocate() {
  bool fromList = taken_ < listed_.size();
  if (!reusable_.empty() && (!fromList || *reusable_.begin() < listed_[taken_])) {
    uint32_t page = *reusable_.begin();
    reusable_.erase(reusable_.begin());
    return page;
  }
  return fromList ? listed_[taken_++] : pageCount_++;
}

void FreePages::Free(uint32_t page, bool writtenByThisCommit) {
  if (writtenByThisCommit)
    reusable_.insert(page);
  else
    freed_.push_back(page);
}

std::vector<uint32_t> FreePages::NextList() const {
  std::vector<uint32_t> freed(freed_.begin(), freed_.end());
  freed.insert(freed.end(), reusable_.begin(), reusable_.end());
  std::sort(freed.begin(), freed.end());
  std::vector<uint32_t> pages;
  pages.reserve(listed_.size() - taken_ + freed.size());
  std::merge(listed_.begin() + static_cast<std::ptrdiff_t>(taken_), listed_.end(), freed.begin(), freed.end(),
             std::back_inserter(pages));
  return pages;
}

void FreePages::CutEnd() {
  std::vector<uint32_t> free = NextList();
  uint32_t end = pageCount_;
  for (auto page = free.rbegin(); page != free.rend() && *page + 1 == end; ++page) --end;
  listed_.erase(std::lower_bound(listed_.begin() + static_cast<std::ptrdiff_t>(taken_), listed_.end(), end),
                listed_.end());
  reusable_.erase(reusable_.lower_bound(end), reusable_.end());
  std::erase_if(freed_, [end](uint32_t page) { return page >= end; });
  pageCount_ = end;
}

std::string FreePages::Encode(const std::vector<uint32_t>& pages) {
  std::string bytes(pages.size() * 4, '\0');
  auto* at = reinterpret_cast<uint8_t*>(bytes.data());
  for (uint32_t page : pages) PutLittle(at, page), at += 4;
  return bytes;
}

bool FreePages::Decode(std::string_view bytes, uint32_t pageCount, std::vector<uint32_t>& pages) {
  if (bytes.size() % 4 != 0) return false;
  pages.clear();
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < bytes.size() / 4; ++i) {
    uint32_t page = GetLittle<uint32_t>(at + 4 * i);
    // Written in ascending order: anything else is damage.
    if (page < 2 || page >= pageCount || (!pages.empty() && page <= pages.back())) return false;
    pages.push_back(page);
  }
  return true;
}

}  // namespace reqcore
