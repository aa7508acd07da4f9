#include "requester/core/PageFile.h"

#include "requester/core/ByteOrder.h"
#include "requester/core/PagePool.h"
#include "requester/core/Statuses.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace reqcore {

namespace {

// A chain page: the next page's reference, the bytes used, the bytes.
constexpr size_t ChainHeader = 12 + 2;
constexpr size_t ChainCapacity = PageFile::ChainBytes;

// A file from this many pages on takes a run for the roots and the free list at its end where none is free: the
// pages it grows by are few beside it, and each commit then writes them in one request.
constexpr uint32_t RunAtEndFrom = 1024;

// The pages one write request reaches at most, aligned: see WritePages.
constexpr uint32_t WriteBlockPages = 16;

// What tells whether the meta pages changed: the first page's magic, checksum and counter, the second's checksum
// and counter.
constexpr size_t MetaPrintSize = 24 + 16;

size_t ChainPages(size_t bytes) { return (bytes + ChainCapacity - 1) / ChainCapacity; }

// Where the bytes page i of count holds start, and how many: filled from the start, each page full but the last; or
// from the end, each full but the first.
std::pair<size_t, size_t> ChainSlice(size_t i, size_t count, size_t size, size_t capacity, bool fromEnd) {
  if (!fromEnd) {
    const size_t from = std::min(size, i * capacity);
    return {from, std::min(size - from, capacity)};
  }
  const size_t behind = (count - 1 - i) * capacity;
  const size_t end = size > behind ? size - behind : 0;
  const size_t from = end > capacity ? end - capacity : 0;
  return {from, end - from};
}

}  // namespace

PageFile::PageFile(FileIo& io, std::string canonicalPath, PageCache& cache)
    : io_(io), path_(std::move(canonicalPath)), cache_(cache) {}

const MetaState& PageFile::ReadMeta() {
  // Meta pages whose magic, checksums and counters are those decoded last time say what they said then.
  char print[MetaPrintSize];
  if (!metaPrint_.empty() && io_.ReadHeadPair(0, print, 24, PageSize + 8, print + 24, 16) &&
      metaPrint_.compare(0, std::string::npos, print, MetaPrintSize) == 0)
    return metaState_;
  std::string head(2 * PageSize, '\0');
  if (!io_.ReadHead(0, head.data(), head.size())) {
    // Shorter than two pages: what there is decides between foreign and damaged.
    head.resize(static_cast<size_t>(std::min<uint64_t>(io_.Size(), head.size())));
    if (!io_.ReadAt(0, head.data(), head.size())) {
      metaPrint_.clear();
      return metaState_ = {MetaState::Kind::Damaged, {}};
    }
  }
  Decode(head);
  return metaState_;
}

void PageFile::Decode(const std::string& head) {
  metaState_ = DecodeMetaPages(head);
  metaPrint_.clear();
  if (metaState_.kind == MetaState::Kind::Good) metaPrint_ = head.substr(0, 24) + head.substr(PageSize + 8, 16);
  TakeUsedPrint();
}

// After this connection's commit, the meta pages are its own and the other as read last before it (under the write
// lock): they need not be read and decoded again.
void PageFile::TakeOwnMeta(const PageBuffer& page, const Meta& meta) {
  if (metaPrint_.size() != MetaPrintSize || metaState_.kind != MetaState::Kind::Good ||
      metaState_.meta.counter + 1 != meta.counter || metaState_.meta.fileId != meta.fileId) {
    metaPrint_.clear();
    return;
  }
  const char* bytes = reinterpret_cast<const char*>(page.data());
  if (MetaPageOf(meta.counter) == 0)
    metaPrint_.replace(0, 24, bytes, 24);
  else
    metaPrint_.replace(24, 16, bytes + 8, 16);
  metaState_.meta = meta;
}

// Meta pages read last that name the commit in use give its print: its pages are whole while the file shows it.
void PageFile::TakeUsedPrint() {
  if (metaState_.kind != MetaState::Kind::Good || metaState_.meta.counter != usedCounter_ ||
      metaState_.meta.fileId != usedFileId_ || metaPrint_.size() != usedPrint_.size())
    return;
  metaPrint_.copy(usedPrint_.data(), usedPrint_.size());
  usedPrintKnown_ = true;
}

PageFile::~PageFile() {
  if (fileKey_) cache_.Detach(fileKey_);
}

void PageFile::Use(const Meta& meta) {
  // The key of the file held stays its own while this connection holds it: only another file needs a look-up.
  const uint64_t key = fileKey_ && meta.fileId == usedFileId_ ? fileKey_ : cache_.FileKey(path_, meta.fileId);
  if (key != fileKey_) {
    if (fileKey_) cache_.Detach(fileKey_);
    cache_.Attach(key);
    fileKey_ = key;
  }
  LetGoOfInPlacePages();
  pageCount_ = meta.pageCount;
  usedCounter_ = meta.counter;
  usedFileId_ = meta.fileId;
  usedPrintKnown_ = false;
  confirmed_ = false;
  TakeUsedPrint();
}

PagePtr PageFile::Read(PageRef ref, PageType type, ContentCheck check) { return Peek(ref, type, check); }

const PagePtr& PageFile::Peek(PageRef ref, PageType type, ContentCheck check) {
  if (Building() && ref.commit == building_) return peeked_ = ReadOwn(ref, type);
  if (type == PageType::Node && inPlace_ && usedPrintKnown_)
    if (const PagePtr* page = ReadInPlace(ref, type, check)) return *page;
  if (const PagePtr* cached = cache_.Peek(fileKey_, ref)) {
    if ((**cached)[16] != static_cast<uint8_t>(type)) throw PageMismatch();
    return *cached;
  }
  return peeked_ = ReadFromFile(ref, type, check);
}

PagePtr PageFile::ReadOwn(PageRef ref, PageType type) {
  auto it = new_.find(ref.page);
  if (it == new_.end() || it->second.type != type) throw PageMismatch();
  // A page let go by Spill comes back into memory: the commit keeps one copy of each of its pages. Its checksum
  // shows it is the page this commit built, which no content check looks at while it is held.
  if (!it->second.bytes) {
    it->second.bytes = ReadBack(ref, type);
    it->second.inFile = true;
    ++held_;
  }
  return it->second.bytes;
}

// Pages are copied out of a view of the file (read where no view serves them); a copy of a version found sound
// before is not checked again.
PagePtr PageFile::ReadFromFile(PageRef ref, PageType type, ContentCheck check) {
  if (ref.page < 2 || ref.page >= pageCount_) throw PageMismatch();
  auto page = NewPageBuffer();  // read over at once
  uint64_t offset = uint64_t{ref.page} * PageSize;
  if (!io_.ReadMapped(offset, page->data(), PageSize) && !io_.ReadAt(offset, page->data(), PageSize))
    throw PageMismatch();
  if (!IsCheckedVersion(*page, ref, type)) {
    if (!PageChecks(*page, ref, type) || (check && !check(*page, ref))) throw PageMismatch();
    cache_.MarkChecked(fileKey_, ref);
  }
  cache_.Put(fileKey_, ref, page);
  return page;
}

// Bytes of the page are not copied: the page's view stays mapped while the page is held. Its header is copied first
// (a page kept from before: only its commit and type), which a file cut short beneath the view fails. Inline in
// Peek, its one caller, which every descent takes at each level below the kept branches.
[[gnu::always_inline]] inline const PagePtr* PageFile::ReadInPlace(PageRef ref, PageType type, ContentCheck check) {
  if (ref.page < 2 || ref.page >= pageCount_) throw PageMismatch();
  constexpr size_t CommitAt = 8, TypeAt = 16, HeadBytes = TypeAt + 1;
  uint8_t head[HeadBytes];
  const uint16_t slot = static_cast<uint16_t>(ref.page % InPlaceKept);
  InPlacePage& kept = inPlacePages_[slot];
  const bool again = kept.ref == ref && kept.page &&
                     io_.CopyHeld(reinterpret_cast<const char*>(kept.page->data()) + CommitAt, head + CommitAt,
                                  HeadBytes - CommitAt);
  std::shared_ptr<const char> bytes;
  if (!again && !(bytes = io_.HoldMapped(uint64_t{ref.page} * PageSize, PageSize, head, HeadBytes))) return nullptr;
  if (GetLittle<uint64_t>(head + CommitAt) != ref.commit || head[TypeAt] != static_cast<uint8_t>(type))
    throw PageMismatch();
  if (again) return &kept.page;
  const auto* buffer = reinterpret_cast<const PageBuffer*>(bytes.get());
  PagePtr page(std::move(bytes), buffer);
  if (!cache_.Checked(fileKey_, ref)) {
    if (!PageChecks(*page, ref, type) || (check && !check(*page, ref))) throw PageMismatch();
    cache_.MarkChecked(fileKey_, ref);
  }
  if (!kept.page) inPlaceFilled_.push_back(slot);
  kept = InPlacePage{ref, std::move(page)};
  return &kept.page;
}

void PageFile::LetGoOfInPlacePages() {
  for (uint16_t slot : inPlaceFilled_) inPlacePages_[slot] = InPlacePage{};
  inPlaceFilled_.clear();
}

bool PageFile::InPlaceReadsHold() {
  confirmed_ = false;
  if (!inPlace_) return inPlace_ = true;  // the call ran on copies
  // Pages are read in place only while the meta pages known are those of the commit in use.
  if (!usedPrintKnown_) return true;
  return inPlace_ = confirmed_ = MetaStillUsed();
}

// Pages the commit in use reaches change only after a later commit freed them, that is after its meta page was
// written (a commit writes only pages its own base does not reach). The next commit's meta page tells: the file
// moves on from the commit in use only by writing it, and the one after that only once it is written.
bool PageFile::MetaStillUsed() {
  // The meta pages are read after the pages: an order of loads alone, which a fence for acquire keeps (on x86 no
  // instruction at all, where a full fence stalls the call).
  std::atomic_thread_fence(std::memory_order_acquire);
  static_assert(sizeof usedPrint_ == MetaPrintSize);
  char print[24];
  if (MetaPageOf(usedCounter_ + 1) == 0)
    return io_.ReadHead(0, print, 24) && std::memcmp(usedPrint_.data(), print, 24) == 0;
  return io_.ReadHead(PageSize + 8, print, 16) && std::memcmp(usedPrint_.data() + 24, print, 16) == 0;
}

// A copy that names a version found sound before is that version, whole, when the meta pages are still those of
// the commit in use after the copy: pages that commit reaches change only after a later commit freed them, that
// is after its meta page was written (a commit writes only pages its own base does not reach). The references read
// are those the commit in use reaches. A tree node copied while nodes are read in place (from a file without views,
// or past them) counts as one read in place does: the check at the call's end looks at the meta pages, and the call
// runs again on copies checked one by one when the file moved on; a node read again costs one read of the file.
bool PageFile::IsCheckedVersion(const PageBuffer& page, PageRef ref, PageType type) {
  return usedPrintKnown_ && GetLittle<uint64_t>(page.data() + 8) == ref.commit &&
         page[16] == static_cast<uint8_t>(type) && cache_.Checked(fileKey_, ref) &&
         ((type == PageType::Node && inPlace_) || MetaStillUsed());
}

PageRef PageFile::ReadChainPage(PageRef ref, PagePtr& page, std::string_view& bytes) {
  page = Read(ref, PageType::Chain);
  const uint8_t* body = PageBody(*page);
  PageRef next{GetLittle<uint32_t>(body), GetLittle<uint64_t>(body + 4)};
  uint16_t used = GetLittle<uint16_t>(body + 12);
  if (used > ChainCapacity || next.commit > ref.commit) throw PageMismatch();
  bytes = {reinterpret_cast<const char*>(body + ChainHeader), used};
  return next;
}

std::string PageFile::ReadChain(PageRef first) {
  std::string bytes;
  size_t pages = 0;
  for (PageRef ref = first; !ref.Null(); ++pages) {
    if (pages >= pageCount_) throw PageMismatch();  // a loop
    PagePtr page;
    std::string_view piece;
    ref = ReadChainPage(ref, page, piece);
    bytes.append(piece);
  }
  return bytes;
}

// In a file that keeps its list's pages, each page lists pages of its own, and no page is listed twice on any.
FreeList PageFile::ReadFreeList(const Meta& meta) {
  FreeList list;
  if (meta.format < KeptFreeListFormat) {
    if (!FreePages::Decode(ReadChain(meta.freeList), meta.pageCount, list.head)) throw PageMismatch();
    return list;
  }
  std::vector<bool> seen;
  size_t pages = 0;
  for (PageRef ref = meta.freeList; !ref.Null(); ++pages) {
    if (pages >= pageCount_) throw PageMismatch();  // a loop
    PagePtr page;
    std::string_view bytes;
    const PageRef next = ReadChainPage(ref, page, bytes);
    std::vector<uint32_t>& listed = pages == 0 ? list.head : list.kept.emplace_back(KeptListPage{ref, {}}).pages;
    if (!FreePages::DecodeKept(bytes, meta.pageCount, seen, listed)) throw PageMismatch();
    ref = next;
  }
  return list;
}

void PageFile::Begin(const Meta& base) {
  Use(base);
  FreeList listed;
  if (!base.freeList.Null() && base.freeList == ownFreeListRef_ && fileKey_ == ownFreeListFile_)
    listed = std::move(ownFreeList_);
  else if (!base.freeList.Null())
    listed = ReadFreeList(base);
  ownFreeListRef_ = {};
  building_ = base.counter + 1;
  format_ = base.format;
  free_.emplace(std::move(listed), base.pageCount);
  ahead_.clear();
  aheadAsked_ = 0;
  ForgetNewPages();
  held_ = 0;
}

void PageFile::Hold(uint32_t number, PageType type, std::shared_ptr<PageBuffer> bytes) {
  NewPageEntry entry{type, std::move(bytes)};
  ++held_;
  if (spareEntries_.empty()) {
    new_[number] = std::move(entry);
    return;
  }
  NewPages::node_type node = std::move(spareEntries_.back());
  spareEntries_.pop_back();
  node.key() = number;
  node.mapped() = std::move(entry);
  auto placed = new_.insert(std::move(node));
  if (placed.inserted) return;
  placed.position->second = std::move(placed.node.mapped());
  Recycle(std::move(placed.node));
}

void PageFile::Recycle(NewPages::node_type entry) {
  if (spareEntries_.size() >= SpareEntries) return;
  entry.mapped().bytes.reset();
  spareEntries_.push_back(std::move(entry));
}

std::shared_ptr<PageBuffer> PageFile::ReadBack(PageRef ref, PageType type) {
  auto page = NewPageBuffer();  // read over at once
  if (!io_.ReadAt(uint64_t{ref.page} * PageSize, page->data(), PageSize) || !PageChecks(*page, ref, type))
    throw PageMismatch();
  return page;
}

PageBuffer& PageFile::NewPage(PageType type, PageRef& ref) {
  PageBuffer& page = NewPageToFill(type, ref);
  page.fill(0);
  return page;
}

PageBuffer& PageFile::NewPageToFill(PageType type, PageRef& ref, bool rewrittenNext) {
  ref = PageRef{rewrittenNext ? AllocateAhead() : free_->Allocate(), building_};
  auto bytes = NewPageBuffer();
  PageBuffer& page = *bytes;
  Hold(ref.page, type, std::move(bytes));
  return page;
}

PageBuffer* PageFile::OwnPage(PageRef ref) {
  if (ref.commit != building_) return nullptr;
  auto it = new_.find(ref.page);
  if (it == new_.end()) return nullptr;
  if (!it->second.bytes) {
    it->second.bytes = ReadBack(ref, it->second.type);
    ++held_;
  }
  it->second.inFile = false;  // handed out to be changed
  return it->second.bytes.get();
}

void PageFile::Free(PageRef ref) {
  bool own = ref.commit == building_;
  if (own) {
    auto it = new_.find(ref.page);
    if (it != new_.end() && it->second.bytes) --held_;
    if (it != new_.end()) Recycle(new_.extract(it));
  }
  free_->Free(ref.page, own);
}

void PageFile::Spill(size_t bytes) {
  if (!Building() || HeldBytes() <= bytes || !WritePages()) return;
  for (auto& [number, entry] : new_) entry.bytes.reset();
  held_ = 0;
}

PageRef PageFile::WriteChainInto(const std::vector<uint32_t>& pages, std::string_view bytes, size_t capacity,
                                 PageRef next, bool fromEnd) {
  for (size_t i = pages.size(); i-- > 0;) {
    auto page = NewPageBuffer();
    uint8_t* body = PageBody(*page);
    const auto [from, used] = ChainSlice(i, pages.size(), bytes.size(), capacity, fromEnd);
    PutLittle(body, next.page);
    PutLittle(body + 4, next.commit);
    PutLittle(body + 12, static_cast<uint16_t>(used));
    std::memcpy(body + ChainHeader, bytes.data() + from, used);
    std::memset(body + ChainHeader + used, 0, ChainCapacity - used);  // the buffer's memory may hold another page
    Hold(pages[i], PageType::Chain, std::move(page));
    next = PageRef{pages[i], building_};
  }
  return next;
}

PageRef PageFile::WriteChain(std::string_view bytes) {
  std::vector<uint32_t> pages(std::max<size_t>(1, ChainPages(bytes.size())));
  for (auto& page : pages) page = free_->Allocate();
  return WriteChainInto(pages, bytes);
}

void PageFile::FreeListPages(PageRef& list, bool whole) {
  if (format_ < KeptFreeListFormat) {
    if (!list.Null()) FreeChain(list);
  } else {
    if (whole) free_->EnsureHead(SIZE_MAX);
    if (!list.Null()) Free(list);
  }
  list = {};
}

size_t PageFile::ListPageBytes() const {
  // A page of a list whose pages are kept holds whole page numbers.
  return format_ < KeptFreeListFormat ? ChainCapacity : ChainCapacity / 4 * 4;
}

size_t PageFile::ListPages(size_t entries) const {
  return (entries * 4 + ListPageBytes() - 1) / ListPageBytes();
}

FreeList PageFile::OwnList(const std::vector<uint32_t>& listPages, std::vector<uint32_t> list) {
  FreeList own;
  if (format_ < KeptFreeListFormat) {
    own.head = std::move(list);
    return own;
  }
  for (size_t i = 0; i < listPages.size(); ++i) {
    const auto [at, bytes] = ChainSlice(i, listPages.size(), list.size() * 4, ListPageBytes(), true);
    const auto from = list.begin() + static_cast<std::ptrdiff_t>(at / 4);
    const auto to = from + static_cast<std::ptrdiff_t>(bytes / 4);
    if (listPages.size() == 1)  // the page holds the whole list
      own.head = std::move(list);
    else if (i == 0)
      own.head.assign(from, to);
    else
      own.kept.push_back(KeptListPage{PageRef{listPages[i], building_}, std::vector<uint32_t>(from, to)});
  }
  for (KeptListPage& page : free_->TakeKept()) own.kept.push_back(std::move(page));
  if (listPages.empty() && !own.kept.empty()) {  // the list starts at its first kept page
    own.head = std::move(own.kept.front().pages);
    own.kept.erase(own.kept.begin());
  }
  return own;
}

void PageFile::FreeChain(PageRef first) {
  std::vector<PageRef> refs;
  for (PageRef ref = first; !ref.Null();) {
    if (refs.size() >= pageCount_ + new_.size()) throw PageMismatch();
    refs.push_back(ref);
    const uint8_t* body = PageBody(*Read(ref, PageType::Chain));
    ref = PageRef{GetLittle<uint32_t>(body), GetLittle<uint64_t>(body + 4)};
  }
  for (PageRef ref : refs) Free(ref);
}

int16_t PageFile::Commit(Meta& meta) {
  // The old free list's pages are freed by this commit (but those kept); the new list is written to pages taken
  // before it is made, so it does not list them.
  FreeListPages(meta.freeList, false);
  std::vector<uint32_t> listPages = PlaceListAndRoots(meta);
  bool distinct = false;
  std::vector<uint32_t> list = free_->NextList(&distinct);
  // Pages taken for the list may bring a kept page's into it.
  while (ListPages(list.size()) > listPages.size()) {
    listPages.push_back(free_->Allocate());
    list = free_->NextList(&distinct);
  }
  std::string room;
  const PageRef kept = free_->KeptRef();
  meta.freeList = listPages.empty() ? kept
                                    : WriteChainInto(listPages, FreePages::Encode(list, room), ListPageBytes(), kept,
                                                     format_ >= KeptFreeListFormat);
  meta.counter = building_;
  meta.pageCount = free_->PageCount();
  pageCount_ = meta.pageCount;
  PageBuffer metaPage = EncodeMeta(meta);
  bool written = WritePages() && Extend() &&
                 io_.WriteAt(uint64_t{MetaPageOf(meta.counter)} * PageSize, metaPage.data(), PageSize);
  if (written) TakeOwnMeta(metaPage, meta);
  // Built here, those held and those that waited in the file alike: the file's copy of each is that page. The
  // commit's pages go to the cache, which holds them from now on.
  if (written)
    for (auto& [number, entry] : new_) {
      cache_.MarkChecked(fileKey_, PageRef{number, building_});
      cache_.Put(fileKey_, PageRef{number, building_}, std::move(entry.bytes));
    }
  // A list that holds a page twice is damage the next commit reads and refuses.
  FreeList own = written && distinct ? OwnList(listPages, std::move(list)) : FreeList{};
  Drop();
  if (written && distinct) {
    ownFreeList_ = std::move(own);
    ownFreeListRef_ = meta.freeList;
    ownFreeListFile_ = fileKey_;
  }
  return written ? Status::Ok : Status::DiskFull;
}

// A commit rewrites the free list and the root of every tree it changed, and the next commit frees them all again:
// they take one run of pages that follow one another, so that they are written in one request and come back free
// together as a run the commit after takes. The roots built here move there from the pages they were given, after
// the nodes where keys are appended, which the commit took at the run's head when it took the run ahead. A list
// of more than one page (kept pages count), or a file of RunAtEndFrom pages or more, that has no such run (pages
// freed one by one, as by a load) takes one at the file's end: two such runs, taken in turn, then serve every commit.
std::vector<uint32_t> PageFile::PlaceListAndRoots(Meta& meta) {
  std::vector<PageRef*> roots;
  roots.reserve(meta.keys.size() + 1);
  auto movable = [&](PageRef& ref) {
    auto it = ref.commit == building_ ? new_.find(ref.page) : new_.end();
    if (it != new_.end() && it->second.bytes) roots.push_back(&ref);
  };
  movable(meta.records.ref);
  for (auto& [number, root] : meta.keys) movable(root.ref);
  // Each root moved frees the page it leaves, which the list then holds. Where the list's pages are kept, only its
  // head is written.
  auto listed = [&] { return format_ >= KeptFreeListFormat ? free_->HeadCount() : free_->Count(); };
  const size_t chainPages = ListPages(listed() + roots.size());
  const size_t need = roots.size() + chainPages;
  lastRunPages_ = aheadAsked_ + need;
  // The pages rewrittenNext took lie at the head of the run taken ahead: the rest goes on from them where it is
  // long enough.
  const size_t ahead = std::min(aheadAsked_, ahead_.size());
  std::vector<uint32_t> run;
  if (ahead > 0 && ahead_.size() - ahead >= need) {
    run.assign(ahead_.begin() + static_cast<std::ptrdiff_t>(ahead),
               ahead_.begin() + static_cast<std::ptrdiff_t>(ahead + need));
    GiveBackAhead(ahead + need);
  } else {
    GiveBackAhead(ahead);
    if (!TakeRunOf(need, run, chainPages > 1)) {
      run.resize(ListPages(listed()));
      for (auto& page : run) page = free_->Allocate();
      return run;
    }
  }
  for (size_t i = 0; i < roots.size(); ++i) {
    auto entry = new_.extract(roots[i]->page);
    free_->Free(roots[i]->page, true);
    entry.key() = roots[i]->page = run[i];
    entry.mapped().inFile = false;  // its new place holds nothing of it
    new_.insert(std::move(entry));
  }
  run.erase(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(roots.size()));
  return run;
}

bool PageFile::TakeRunOf(size_t count, std::vector<uint32_t>& run, bool longList) {
  if (free_->TakeRun(count, run, WriteBlockPages)) return true;
  if (!longList && free_->KeptRef().Null() && free_->PageCount() < RunAtEndFrom) return false;
  free_->TakeEnd(count, run, WriteBlockPages);
  return true;
}

// A commit where keys are appended writes the nodes on their way anew, and the next commit those again: taken at
// the head of the run, they come back free with it. The run is as long as the last commit's was, where that fits
// one write (a first one is not placed ahead).
uint32_t PageFile::AllocateAhead() {
  if (aheadAsked_++ == 0 && lastRunPages_ > 0 && lastRunPages_ <= WriteBlockPages)
    TakeRunOf(lastRunPages_, ahead_, false);
  return aheadAsked_ <= ahead_.size() ? ahead_[aheadAsked_ - 1] : free_->Allocate();
}

void PageFile::GiveBackAhead(size_t from) {
  for (size_t i = from; i < ahead_.size(); ++i) free_->Free(ahead_[i], true);
  ahead_.resize(std::min(from, ahead_.size()));
}

bool PageFile::WritePages() {
  // In page order, consecutive pages in one write, but none across a block of WriteBlockPages: the system caches a
  // file in pieces as large as the writes that made them, and every later write of a page pays for the whole piece.
  sealed_.clear();
  for (auto& [number, entry] : new_) {
    if (!entry.bytes || entry.inFile) continue;  // spilled: written already
    SealPage(*entry.bytes, PageRef{number, building_}, entry.type);
    sealed_.push_back({number, entry.bytes->data()});
  }
  std::sort(sealed_.begin(), sealed_.end());
  run_.clear();
  for (size_t i = 0; i < sealed_.size(); ++i) {
    const uint32_t number = sealed_[i].first;
    run_.push_back(sealed_[i].second);
    if (i + 1 == sealed_.size() || sealed_[i + 1].first != number + 1 || (number + 1) % WriteBlockPages == 0) {
      const uint32_t runStart = number + 1 - static_cast<uint32_t>(run_.size());
      if (!io_.WriteRun(uint64_t{runStart} * PageSize, run_, PageSize)) return false;
      knownSize_ = std::max(knownSize_, uint64_t{number + 1} * PageSize);
      run_.clear();
    }
  }
  return true;
}

bool PageFile::Extend() {
  // Pages taken at the end and freed again by the same commit are never written: the file still reaches them. The
  // size known from before the commit, or from its writes, mostly tells without asking.
  uint64_t size = uint64_t{pageCount_} * PageSize;
  return knownSize_ >= size || io_.Size() >= size || io_.Truncate(size);
}

bool PageFile::CutToPageCount() {
  peeked_.reset();
  LetGoOfInPlacePages();
  return io_.Cut(uint64_t{pageCount_} * PageSize);
}

void PageFile::Drop() {
  confirmed_ = false;
  knownSize_ = 0;
  free_.reset();
  ahead_.clear();
  aheadAsked_ = 0;
  ForgetNewPages();
  held_ = 0;
  building_ = 0;
  ownFreeListRef_ = {};
  ownFreeList_ = FreeList{};
}

void PageFile::ForgetNewPages() {
  while (!new_.empty() && spareEntries_.size() < SpareEntries) Recycle(new_.extract(new_.begin()));
  // Clearing zeroes every bucket: a table grown by a long transaction is let go instead.
  constexpr size_t SmallTable = 64;
  if (new_.bucket_count() > SmallTable)
    new_ = decltype(new_)();
  else
    new_.clear();
}

}  // namespace reqcore
