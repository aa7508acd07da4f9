#include "requester/core/FreePages.h"

#include "requester/core/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace reqcore {

namespace {

// The pages a commit of one record frees, of its own and of the commit before: room for them is made at once.
constexpr size_t FewFreed = 32;

}  // namespace

FreePages::FreePages(std::vector<uint32_t> listed, uint32_t pageCount)
    : listed_(std::move(listed)), pageCount_(pageCount) {
  MakeRoomForFew();
}

FreePages::FreePages(FreeList list, uint32_t pageCount)
    : listed_(std::move(list.head)), pageCount_(pageCount), kept_(std::move(list.kept)) {
  for (const KeptListPage& page : kept_) keptCount_ += page.pages.size();
  MakeRoomForFew();
}

void FreePages::MakeRoomForFew() {
  reusable_.reserve(FewFreed);
  freed_.reserve(FewFreed);
}

// The first kept page's list joins the head; the page itself belongs to the commit before.
void FreePages::TakeKeptPage() {
  KeptListPage& page = kept_[keptFirst_++];
  keptCount_ -= page.pages.size();
  listed_.erase(listed_.begin(), listed_.begin() + static_cast<std::ptrdiff_t>(taken_));
  taken_ = 0;
  const auto middle = static_cast<std::ptrdiff_t>(listed_.size());
  listed_.insert(listed_.end(), page.pages.begin(), page.pages.end());
  std::inplace_merge(listed_.begin(), listed_.begin() + middle, listed_.end());
  freed_.push_back(page.ref.page);
}

void FreePages::EnsureHead(size_t count) {
  while (listed_.size() - taken_ + reusable_.size() < count && keptFirst_ < kept_.size()) TakeKeptPage();
}

std::vector<KeptListPage> FreePages::TakeKept() {
  kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(keptFirst_));
  keptFirst_ = 0;
  keptCount_ = 0;
  return std::move(kept_);
}

bool FreePages::ListedOnKeptPage(uint32_t page) const {
  for (size_t i = keptFirst_; i < kept_.size(); ++i) {
    const std::vector<uint32_t>& pages = kept_[i].pages;
    if (!pages.empty() && page >= pages.front() && page <= pages.back() &&
        std::binary_search(pages.begin(), pages.end(), page))
      return true;
  }
  return false;
}

// The lowest page ready.
uint32_t FreePages::Allocate() {
  EnsureHead(1);
  bool fromList = taken_ < listed_.size();
  if (!reusable_.empty() && (!fromList || reusable_.back() < listed_[taken_])) {
    uint32_t page = reusable_.back();
    reusable_.pop_back();
    return page;
  }
  return fromList ? listed_[taken_++] : pageCount_++;
}

namespace {

// The lowest page from first on where a run of count pages crosses no aligned block of block pages.
uint32_t WithinBlock(uint32_t first, size_t count, uint32_t block) {
  if (count > block || first % block + count <= block) return first;
  return first + (block - first % block);
}

// The first page of [from, end) not below page, looked for near from first: the pages one commit frees lie mostly
// few listed pages apart.
std::vector<uint32_t>::const_iterator FirstNotBelow(std::vector<uint32_t>::const_iterator from,
                                                    std::vector<uint32_t>::const_iterator end, uint32_t page) {
  std::ptrdiff_t step = 1;
  while (step <= end - from && *(from + step - 1) < page) {
    from += step;
    step *= 2;
  }
  return std::lower_bound(from, from + std::min(step, end - from), page);
}

}  // namespace

bool FreePages::TakeRun(size_t count, std::vector<uint32_t>& pages, uint32_t block) {
  const size_t end = listed_.size();
  size_t crossing = end;  // the lowest run long enough, where none stays within a block
  for (size_t first = taken_; count > 0 && first + count <= end;) {
    // The list ascends without repeats: count pages from first follow one another only when the last of them is
    // count - 1 above the first. Where they do not, no run starts before the last gap among them.
    if (listed_[first + count - 1] - listed_[first] != count - 1) {
      size_t gap = first + count - 1;
      while (listed_[gap] == listed_[gap - 1] + 1) --gap;
      first = gap;
      continue;
    }
    size_t last = first + count - 1;
    // The pages from first on that a run within a block needs.
    const size_t need = WithinBlock(listed_[first], count, block) - listed_[first] + count;
    while (last + 1 - first < need && last + 1 < end && listed_[last + 1] == listed_[last] + 1) ++last;
    if (last + 1 - first == need) {
      TakeListed(last + 1 - count, count, pages);
      return true;
    }
    crossing = std::min(crossing, first);
    first = last + 1;
  }
  if (crossing == end) return false;
  TakeListed(crossing, count, pages);
  return true;
}

void FreePages::TakeListed(size_t at, size_t count, std::vector<uint32_t>& pages) {
  // The pages listed before the run move up over it, the taken part growing by the run: the list's rest stays.
  const auto begin = listed_.begin() + static_cast<std::ptrdiff_t>(taken_);
  const auto from = listed_.begin() + static_cast<std::ptrdiff_t>(at);
  pages.assign(from, from + static_cast<std::ptrdiff_t>(count));
  std::move_backward(begin, from, from + static_cast<std::ptrdiff_t>(count));
  taken_ += count;
}

void FreePages::TakeEnd(size_t count, std::vector<uint32_t>& pages, uint32_t block) {
  const uint32_t first = WithinBlock(pageCount_, count, block);
  while (pageCount_ < first) AddReusable(pageCount_++);
  pages.resize(count);
  for (auto& page : pages) page = pageCount_++;
}

void FreePages::Free(uint32_t page, bool writtenByThisCommit) {
  if (writtenByThisCommit)
    AddReusable(page);
  else
    freed_.push_back(page);
}

void FreePages::AddReusable(uint32_t page) {
  const auto at = std::lower_bound(reusable_.begin(), reusable_.end(), page, std::greater<>());
  if (at == reusable_.end() || *at != page) reusable_.insert(at, page);
}

// The few pages freed go into the list where they belong, the runs of listed pages between them copied whole.
std::vector<uint32_t> FreePages::NextList(bool* distinct) {
  std::sort(freed_.begin(), freed_.end());
  std::vector<uint32_t> pages;
  pages.reserve(Count());
  auto from = listed_.cbegin() + static_cast<std::ptrdiff_t>(taken_);
  auto freed = freed_.begin();
  auto reused = reusable_.rbegin();  // ascending
  bool unique = true;
  uint64_t last = 0;  // the page freed before, plus one
  while (freed != freed_.end() || reused != reusable_.rend()) {
    const bool fromFreed = reused == reusable_.rend() || (freed != freed_.end() && *freed < *reused);
    const uint32_t page = fromFreed ? *freed++ : *reused++;
    auto at = FirstNotBelow(from, listed_.cend(), page);
    unique = unique && last != uint64_t{page} + 1 && (at == listed_.cend() || *at != page) && !ListedOnKeptPage(page);
    pages.insert(pages.end(), from, at);
    pages.push_back(page);
    from = at;
    last = uint64_t{page} + 1;
  }
  pages.insert(pages.end(), from, listed_.cend());
  if (distinct) *distinct = unique;
  return pages;
}

void FreePages::CutEnd() {
  std::vector<uint32_t> free = NextList();
  uint32_t end = pageCount_;
  for (auto page = free.rbegin(); page != free.rend() && *page + 1 == end; ++page) --end;
  listed_.erase(std::lower_bound(listed_.begin() + static_cast<std::ptrdiff_t>(taken_), listed_.end(), end),
                listed_.end());
  std::erase_if(reusable_, [end](uint32_t page) { return page >= end; });
  std::erase_if(freed_, [end](uint32_t page) { return page >= end; });
  pageCount_ = end;
}

std::string_view FreePages::Encode(const std::vector<uint32_t>& pages, std::string& room) {
  if constexpr (std::endian::native == std::endian::little) {
    return {reinterpret_cast<const char*>(pages.data()), pages.size() * 4};
  } else {
    room.assign(pages.size() * 4, '\0');
    auto* at = reinterpret_cast<uint8_t*>(room.data());
    for (uint32_t page : pages) PutLittle(at, page), at += 4;
    return room;
  }
}

bool FreePages::DecodeKept(std::string_view bytes, uint32_t pageCount, std::vector<bool>& seen,
                           std::vector<uint32_t>& pages) {
  if (!Decode(bytes, pageCount, pages)) return false;
  seen.resize(pageCount);
  for (uint32_t page : pages) {
    if (seen[page]) return false;
    seen[page] = true;
  }
  return true;
}

bool FreePages::Decode(std::string_view bytes, uint32_t pageCount, std::vector<uint32_t>& pages) {
  if (bytes.size() % 4 != 0) return false;
  pages.resize(bytes.size() / 4);
  if constexpr (std::endian::native == std::endian::little) {
    if (!bytes.empty()) std::memcpy(pages.data(), bytes.data(), bytes.size());
  } else {
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = GetLittle<uint32_t>(at + 4 * i);
  }
  // Written in ascending order from page 2 on: anything else is damage.
  uint32_t previous = 1;
  for (uint32_t page : pages) {
    if (page <= previous || page >= pageCount) return false;
    previous = page;
  }
  return true;
}

}  // namespace reqcore
