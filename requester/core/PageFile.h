#pragma once
// The pages of one paged record file as one connection reads and writes them: meta pages, checked pages through
// the shared cache, chains, and the commit being built (its new pages in memory until they are written, then the
// meta page of the new counter).
#include "requester/core/FileIo.h"
#include "requester/core/FreePages.h"
#include "requester/core/Page.h"
#include "requester/core/PageCache.h"

#include <array>
#include <exception>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reqcore {

// A page that does not check: damage, or (for a reader behind the file's newest commit) a page reused since.
struct PageMismatch : std::exception {
  const char* what() const noexcept override { return "page does not check"; }
};

class PageFile {
 public:
  // The bytes a chain page holds.
  static constexpr size_t ChainBytes = PageBodySize - 12 - 2;

  PageFile(FileIo& io, std::string canonicalPath, PageCache& cache = PageCache::Shared());
  ~PageFile();
  PageFile(const PageFile&) = delete;

  // The meta pages as the file holds them now (valid until the next call).
  const MetaState& ReadMeta();
  // Tree nodes are read in place where a view of the file holds them. Such a page can change beneath the reader once
  // the file moved past the commit in use (a later commit may reuse it), so what a call read counts only when this,
  // asked after the bytes it hands back were copied out, says the meta pages are still those of that commit. When
  // they are not, the call runs again on copies of the pages.
  bool InPlaceReadsHold();
  // Whether the last call's check found the meta pages still those of the commit in use, and the next call's is
  // bound to look again: a read may then start on that commit without reading the meta pages, its check after the
  // copy telling whether the file moved on meanwhile.
  bool UsedCommitConfirmed() const { return confirmed_ && inPlace_ && usedPrintKnown_ && !Building(); }
  // Pages are read as those of the file meta names (its identifier keys the cache).
  void Use(const Meta& meta);
  // The cache's key of the file in use: a page reference names one content only within it.
  uint64_t FileKey() const { return fileKey_; }

  // A check of a page's contents beyond its checksum, made once when the page is read from the file.
  using ContentCheck = bool (*)(const PageBuffer& page, PageRef ref);
  PagePtr Read(PageRef ref, PageType type, ContentCheck check = nullptr);  // throws PageMismatch
  // The same without taking a share of the page: the reference is good until the next page of any file is read
  // from its file in this process (which may push it out of the cache).
  const PagePtr& Peek(PageRef ref, PageType type, ContentCheck check = nullptr);
  std::string ReadChain(PageRef first);      // throws PageMismatch
  // The free list meta names, as its pages hold it.
  FreeList ReadFreeList(const Meta& meta);  // throws PageMismatch

  // The commit after base: new pages live in memory until Commit writes them.
  void Begin(const Meta& base);  // throws PageMismatch (a damaged free list)
  bool Building() const { return free_.has_value(); }
  uint64_t BuildingCommit() const { return building_; }
  // The format of the file the commit is built on: its new pages are written in that form.
  uint8_t Format() const { return format_; }
  // A new page of the commit being built, zeroed, of the type.
  PageBuffer& NewPage(PageType type, PageRef& ref);
  // The same with its bytes not set, for a caller that writes the whole body (the header is set at commit).
  // rewrittenNext: the next commit is bound to write the page's node anew as well (it lies where keys are
  // appended): it goes at the head of the run the commit's roots and free list take, which the commit after
  // next finds free whole again.
  PageBuffer& NewPageToFill(PageType type, PageRef& ref, bool rewrittenNext = false);
  // The page ref names, writable, when this commit wrote it (nullptr otherwise).
  PageBuffer* OwnPage(PageRef ref);
  void Free(PageRef ref);
  PageRef WriteChain(std::string_view bytes);
  void FreeChain(PageRef first);  // throws PageMismatch
  // Frees the pages of the base's free list that the commit writes anew, or all of them when whole, and forgets the
  // list's reference.
  void FreeListPages(PageRef& list, bool whole);  // throws PageMismatch
  // The pages free in the commit being built: its base's list less those taken, and those it freed.
  size_t FreeCount() const { return free_->Count(); }
  // Takes the free pages that end the file off the commit being built (its page count drops below them): only for
  // a file nobody reads, since the pages this commit freed are those of the commit before it.
  void CutFreeEnd() { free_->CutEnd(); }
  // Writes the commit's pages held in memory to their places in the file when they are more than bytes, and lets
  // them go: a long transaction's memory stays bounded. No commit reaches them before this one is written; one read
  // or changed again is read back. A failed write keeps them (the commit reports it).
  void Spill(size_t bytes);
  size_t HeldBytes() const { return held_ * PageSize; }
  // Writes the new pages and the meta page of the next counter (set in meta, with the page count and free list).
  // 0, or 18/2 when a write failed (nothing of the commit counts then).
  int16_t Commit(Meta& meta);
  void Drop();
  // The file's size as read under the write lock before the commit being built: its commit need not read it again.
  void KnowSize(uint64_t bytes) { knownSize_ = bytes; }
  // Cuts off what the file holds past the page count of the commit in use, letting go of the pages read in place
  // first: only for a file nobody else has open, once that commit reached the disk. False when the system refused.
  bool CutToPageCount();

 private:
  struct NewPageEntry {
    PageType type;
    std::shared_ptr<PageBuffer> bytes;  // null: written to the file by Spill
    bool inFile = false;  // bytes are those Spill wrote at its place, read back and not changed since
  };

  // The ways of Peek but the cache: a page of the commit being built, and one the cache does not hold.
  PagePtr ReadOwn(PageRef ref, PageType type);
  PagePtr ReadFromFile(PageRef ref, PageType type, ContentCheck check);
  // Null where no view holds the page; otherwise the page among inPlacePages_, good until the next read in place.
  const PagePtr* ReadInPlace(PageRef ref, PageType type, ContentCheck check);
  void LetGoOfInPlacePages();
  bool MetaStillUsed();  // the meta pages read now are those of the commit in use
  void TakeUsedPrint();
  void Decode(const std::string& head);  // the meta pages' bytes, both of them
  void TakeOwnMeta(const PageBuffer& page, const Meta& meta);
  bool IsCheckedVersion(const PageBuffer& page, PageRef ref, PageType type);
  // The bytes a chain page holds, and the next page's reference.
  PageRef ReadChainPage(PageRef ref, PagePtr& page, std::string_view& bytes);
  // Writes bytes on pages, at most capacity of them each (each page full but the last, or but the first when
  // fromEnd), the last page going on to next.
  PageRef WriteChainInto(const std::vector<uint32_t>& pages, std::string_view bytes, size_t capacity = ChainBytes,
                         PageRef next = {}, bool fromEnd = false);
  // The free list's bytes a page holds.
  size_t ListPageBytes() const;
  size_t ListPages(size_t entries) const;
  // The list's pages as the next commit finds them: its first page's pages at the head, the others kept. Pages
  // after the first are full, so that the head the next commit writes is short.
  FreeList OwnList(const std::vector<uint32_t>& listPages, std::vector<uint32_t> list);
  using NewPages = std::unordered_map<uint32_t, NewPageEntry>;
  void Hold(uint32_t number, PageType type, std::shared_ptr<PageBuffer> bytes);
  // Keeps an entry taken out of new_ for a later page, its bytes let go, up to SpareEntries of them: a commit of a
  // few pages then allocates none.
  static constexpr size_t SpareEntries = 64;
  void Recycle(NewPages::node_type entry);
  std::shared_ptr<PageBuffer> ReadBack(PageRef ref, PageType type);
  // The pages of the new free list, and the roots of the meta moved beside them.
  std::vector<uint32_t> PlaceListAndRoots(Meta& meta);
  // Takes count pages that follow one another from the list, or at the file's end where the list has none and
  // the file is large, or its list long (longList) or kept on pages; false, taking none, otherwise.
  bool TakeRunOf(size_t count, std::vector<uint32_t>& run, bool longList);
  // A page for one rewrittenNext: the next of the run taken at the first of them, as long as the run the commit
  // before took.
  uint32_t AllocateAhead();
  // Gives back the pages of the run taken ahead from the first one unused on.
  void GiveBackAhead(size_t from);
  bool WritePages();
  bool Extend();
  // Empties new_ without zeroing the buckets a long transaction left it.
  void ForgetNewPages();

  FileIo& io_;
  std::string path_;
  PageCache& cache_;
  uint64_t fileKey_ = 0;
  uint32_t pageCount_ = 2;
  uint64_t building_ = 0;
  uint8_t format_ = NewestPagedFormat;
  std::optional<FreePages> free_;
  NewPages new_;
  std::vector<NewPages::node_type> spareEntries_;
  size_t held_ = 0;  // entries of new_ in memory
  uint64_t knownSize_ = 0;  // what the file reaches at least: its size read under the write lock, or its writes
  // The free list the last commit built here wrote, and where: the next commit built on that commit takes it as it
  // is instead of reading it back. Forgotten whenever a commit is dropped (and so whenever the view is lost).
  FreeList ownFreeList_;
  // The run of the commit being built taken at its first rewrittenNext page, and how many of them it asked for:
  // their pages lie at its head. The length of the last commit's run tells how long the next one takes.
  std::vector<uint32_t> ahead_;
  size_t aheadAsked_ = 0;
  size_t lastRunPages_ = 0;
  PageRef ownFreeListRef_;
  uint64_t ownFreeListFile_ = 0;
  PagePtr peeked_;  // the page Peek found last outside the cache
  // WritePages' pages in page order and the run it writes next, kept so that a commit allocates neither.
  std::vector<std::pair<uint32_t, const uint8_t*>> sealed_;
  std::vector<const uint8_t*> run_;
  // The pages read in place lately, by page number, for the commit in use: a later read of the same version copies
  // its header out again, which fails on a page cut away, but looks neither for its view nor among the versions
  // found sound. The upper levels of the trees, read by every search, are found here.
  struct InPlacePage {
    PageRef ref;
    PagePtr page;
  };
  static constexpr size_t InPlaceKept = 256;
  std::array<InPlacePage, InPlaceKept> inPlacePages_;
  std::vector<uint16_t> inPlaceFilled_;  // the slots of inPlacePages_ that hold a page
  // The checksums and counters of the meta pages last decoded, and what they said.
  std::string metaPrint_;
  MetaState metaState_;
  // The print of the meta pages of the commit in use, when it is the one read last.
  bool usedPrintKnown_ = false;
  std::array<char, 40> usedPrint_{};
  uint64_t usedCounter_ = 0;
  uint64_t usedFileId_ = 0;
  bool inPlace_ = true;  // off while a call runs again after its pages read in place changed beneath it
  bool confirmed_ = false;  // the last check compared the meta pages with the commit in use's, and they matched
};

}  // namespace reqcore
