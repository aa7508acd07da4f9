#pragma once
// A copy-on-write B+-tree of byte-string keys and values over pages of a file, in plain byte order of the keys.
// Leaves and branches share one page layout: entry count, offset of the lowest entry, 2-byte offsets in key order,
// entries packed from the page's end: (key length, value length, key, value), or in leaves of files of the packed
// format (bytes shared with the key before, key bytes held, value length, key bytes, value) with every eighth key
// whole. A branch's value is its child's reference and the number of
// entries beneath it, its key the lowest key the child may hold (unused for the first child). A change copies the
// pages from the leaf to the root into the commit being built; a node that outgrows its page splits, and its parts
// share with neighbours while they have room; one that falls under a quarter merges with a neighbour.
#include "requester/core/PageFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reqcore {

struct TopBranch;

class PageTree {
 public:
  // Key and value together: every page holds at least four entries.
  static constexpr size_t MaxEntryBytes = 990;

  // Reads through file; writes need a commit being built and change root.
  PageTree(PageFile& file, TreeRoot& root) : file_(file), root_(root) {}

  // A place in the tree: a path of pages from the root with the slot taken in each. Empty at the end.
  class Cursor {
   public:
    bool AtEnd() const { return path_.empty(); }
    // A key put together from a packed node lies in the cursor's room: good until the cursor (or the cursor it is
    // moved to) asks for the key of another entry, or ends.
    std::string_view Key() const;
    std::string_view Value() const;

   private:
    friend class PageTree;
    static constexpr size_t TypicalDepth = 6;  // room kept for the path at once
    std::array<char, MaxEntryBytes>& RoomBytes() const;  // where packed keys are put together, made at first use
    // The room holds the key of the entry the cursor stands at, of length bytes; its value lies at valueAt of the
    // page's body.
    void KeepKey(size_t length, size_t valueAt, size_t valueLength);
    // The path's step at depth is slot of page (a step that stays on its page keeps its share of it).
    void Stand(size_t depth, const PagePtr& page, size_t slot);
    // The path ends after depth steps.
    void StandOnly(size_t depth);
    struct Step {
      PagePtr page;
      uint16_t slot;
    };
    // Where keys of packed nodes are put together, with the page and slot of the key it holds; a copy of the cursor
    // has its own.
    struct Room {
      Room() {}
      Room(const Room&) {}
      Room(Room&&) = default;
      Room& operator=(const Room&) { return *this; }
      Room& operator=(Room&&) = default;
      std::unique_ptr<std::array<char, MaxEntryBytes>> bytes;
      PagePtr page;
      uint16_t slot = 0;
      size_t length = 0;
      // The value of the entry whose key it holds, as its lengths were read when the key was put together: for the
      // next look at the value.
      bool valueKnown = false;
      size_t valueAt = 0, valueLength = 0;
    };
    std::vector<Step> path_;
    mutable Room room_;
  };

  // The value stored under key, in its page (held by the caller while the value is used); no page when absent.
  struct Match {
    PagePtr page;
    std::string_view value;
  };

  uint64_t Size() const { return root_.count; }
  Match Find(std::string_view key) const;
  Cursor First() const;
  Cursor Last() const;
  Cursor LowerBound(std::string_view key) const;  // first entry not below key
  Cursor UpperBound(std::string_view key) const;  // first entry above key
  // Moves at to the first entry not below key (above it, with above), in at's memory: the pages of its path that
  // stay are not taken again.
  void Seek(std::string_view key, bool above, Cursor& at) const;
  void Next(Cursor& at) const;
  void Prev(Cursor& at) const;  // from the end: the last entry
  uint64_t Rank(const Cursor& at) const;  // entries before at
  Cursor AtRank(uint64_t rank) const;

  // True when key was added, false when its value was replaced.
  bool Put(std::string_view key, std::string_view value);
  bool Erase(std::string_view key);
  // Frees every page of the tree and leaves it empty.
  void Clear();
  // Copies each node at page limit or above into the commit being built, and the nodes above it that take its new
  // reference: the copies take the commit's lowest free pages. Only the branches and the nodes copied are read.
  void MoveBelow(uint32_t limit);

  // What the tree's pages hold: pages and the bytes used in them (of PageBodySize each), by kind.
  struct Survey {
    uint64_t leaves = 0, branches = 0;
    uint64_t leafBytes = 0, branchBytes = 0;
    uint64_t entries = 0, keyBytes = 0, valueBytes = 0;  // of the leaves
    uint64_t sharedKeyBytes = 0;  // leading key bytes equal to the entry's before it in the same leaf
    uint64_t leftOutKeyBytes = 0;  // of those, the bytes packed leaves do not hold
  };
  void AddTo(Survey& survey) const;

 private:
  struct Node;
  struct Piece;
  struct Changed;

  // Whether new nodes are written in the packed layout (the file's format).
  bool Packing() const { return file_.Format() >= PackedFormat; }
  // The numbers of the lowest and highest key the root page spans, reckoned once per root page.
  std::pair<uint64_t, uint64_t> RootSpan(const PagePtr& root) const;
  // The root when it is a branch a commit made, taken apart once per version from its second pass on; null
  // otherwise.
  const TopBranch* Top() const;
  // Child child of top (at ref) when it is a branch, taken apart once per version from its second pass on; null
  // otherwise.
  const TopBranch* TopChild(const TopBranch& top, size_t child, PageRef ref) const;
  // The first page a descent for key reads below the kept top branches (the root when there are none), span set to
  // that page's; stand(page, child) is told each kept branch passed.
  template <class Key, class Span, class Stand>
  const PagePtr& DescendTop(const Key& key, Span& span, Stand stand) const;
  void DescendEdge(Cursor& at, bool last) const;
  void Settle(Cursor& at) const;
  PagePtr ReadNode(PageRef ref) const;
  const PagePtr& PeekNode(PageRef ref) const;  // good until the next page is read (see PageFile::Peek)
  // commons, when given, receives the leading bytes each entry's key shares with the key before it.
  Node Load(PageRef ref, std::vector<uint16_t>* commons = nullptr) const;
  Node Load(PageRef ref, PagePtr page, std::vector<uint16_t>* commons = nullptr) const;  // page: ref's, read
  // commons: the bytes each entry's key shares with the key before it, when known; knownBytes, with them, what
  // the entries take in a node of their own, when known.
  std::vector<Piece> Store(Node& node, PageRef old, bool fillLeft, std::vector<uint16_t> commons = {},
                           size_t knownBytes = 0);
  // The page of ref (read as page) in the commit being built, writable: itself when the commit wrote it, otherwise
  // a copy, ref then naming the copy (the old page freed).
  // rewrittenNext: see PageFile::NewPageToFill.
  PageBuffer& OwnCopy(PageRef& ref, const PagePtr& page, bool rewrittenNext = false);
  // Whether the node at, on the way of appended keys (rightmost) and below the root, is bound to be written anew by
  // the next commit as well: the commit before wrote it.
  bool RewrittenNext(const TreeRoot& at, bool rightmost) const;
  bool PutInPlace(PageBuffer& own, std::string_view key, std::string_view value, bool last, bool& added,
                  size_t* noRoomAt = nullptr);
  // rightmost: at is the tree's last node at its depth, where appended keys go.
  Changed Change(const TreeRoot& at, std::string_view key, std::string_view* value, bool rightmost, bool& changed,
                 bool& added);
  std::vector<Piece> Stored(Changed changed);
  // A leaf kept whole with no room for its new entry taken apart, the entry put in; any other change left as it is.
  void TakeApartLeaf(Changed& changed);
  void Rebalance(Node& branch, size_t i);
  bool Share(const PagePtr& page, size_t i, Changed& split, size_t& first, size_t& count, std::vector<Piece>& pieces);
  Changed Merge(const PagePtr& page, size_t first, size_t count, size_t i, Changed& split);
  std::vector<Piece> Recut(const PagePtr& page, size_t first, size_t count, size_t i, Changed& split);
  std::vector<Piece> RecutIntoFarEnd(const PagePtr& page, size_t first, size_t count, size_t i, Changed& split);
  bool MoveToNeighbour(const PagePtr& page, size_t neighbourAt, bool left, size_t share, Changed& split,
                       std::vector<Piece>& pieces);
  bool MoveOutInPlace(const PagePtr& page, size_t first, size_t count, size_t i, Changed& split,
                      std::vector<Piece>& pieces);
  bool ReplaceInPage(const TreeRoot& at, const PagePtr& page, size_t first, size_t count,
                     std::span<const Piece> pieces, Piece& stored, bool rewrittenNext = false);
  void ReplaceChildren(Node& branch, size_t first, size_t count, std::span<const Piece> pieces);
  void SetRoot(std::vector<Piece> pieces);
  void FreeBeneath(const TreeRoot& at);
  // True when at now names a copy (levels: of branches beneath at).
  bool MoveBeneath(TreeRoot& at, size_t levels, uint32_t limit);
  void SurveyBeneath(const TreeRoot& at, Survey& survey) const;

  PageFile& file_;
  TreeRoot& root_;
  mutable PageRef spanOf_;  // the root page whose span is kept
  mutable std::pair<uint64_t, uint64_t> rootSpan_;
  mutable std::shared_ptr<const TopBranch> top_;
  // The root version passed last while not taken apart.
  mutable PageRef passedRoot_;
  mutable uint64_t passedRootFile_ = 0;
};

}  // namespace reqcore
