#pragma once
// The entries of one key in key order: a page tree whose keys are fixed-width entries (normalized key value, then
// the 8-byte place among duplicates where the key has one) and whose values are the records' positions, each followed by the record's
// entry in the home key when the file has one (or by the record itself, in the home key's own tree).
#include "requester/core/PageTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reqcore {

class KeyIndex {
 public:
  using Pos = PageTree::Cursor;

  // places: whether entries carry the place among duplicates (a key without duplicates needs none in a file of
  // format 6).
  KeyIndex(PageFile& file, TreeRoot& root, size_t normLength, bool places)
      : tree_(file, root), normLength_(normLength), placeLength_(places ? 8 : 0) {}

  // The entry form of a normalized key value and its place among duplicates.
  std::string EntryKey(std::string_view norm, uint64_t seq) const;
  // The same made of norm in place.
  void MakeEntryKey(std::string& norm, uint64_t seq) const;
  // An entry's value: the position (4 bytes, little-endian), then what the entry refers to. PositionIn throws
  // PageMismatch for a value too short to hold one.
  static std::string EntryValue(uint32_t position, std::string_view referent);
  static uint32_t PositionIn(std::string_view value);
  size_t NormLength() const { return normLength_; }
  // Whether entries carry the place among duplicates after the normalized value.
  bool HasPlaces() const { return placeLength_ != 0; }
  size_t Size() const { return static_cast<size_t>(tree_.Size()); }
  bool Empty() const { return tree_.Size() == 0; }

  void Insert(std::string_view key, uint32_t position, std::string_view homeKey = {});
  void Erase(std::string_view key);
  // Changes with every change of any index and every new commit taken: a Pos stays valid while it is unchanged.
  uint64_t Stamp() const { return StateStamp(); }
  static uint64_t& StateStamp() {
    static uint64_t stamp = 1;  // inline: every step looks at it
    return stamp;
  }

  Pos LowerBound(std::string_view key) const { return tree_.LowerBound(key); }  // first entry not below key
  Pos UpperBound(std::string_view key) const { return tree_.UpperBound(key); }  // first entry above key
  // Moves p to the first entry not below key (above it, with above), in p's memory.
  void Seek(std::string_view key, bool above, Pos& p) const { tree_.Seek(key, above, p); }
  Pos Begin() const { return tree_.First(); }
  Pos End() const { return Pos{}; }
  Pos Last() const { return tree_.Last(); }
  Pos Next(Pos p) const;
  Pos Prev(Pos p) const;  // End when there is none; from End the last
  // The same in place.
  void ToNext(Pos& p) const { tree_.Next(p); }
  void ToPrev(Pos& p) const { tree_.Prev(p); }
  bool IsEnd(const Pos& p) const { return p.AtEnd(); }

  std::string_view Key(const Pos& p) const { return p.Key(); }
  std::string_view Norm(const Pos& p) const { return Key(p).substr(0, NormLength()); }
  // The entry at p: its key, the position its value starts with and what follows it there, each looked at once (a
  // page read in place can change beneath the reader, its lengths too). Throws PageMismatch for an entry of another
  // form.
  struct Entry {
    std::string_view key;
    uint32_t position;
    std::string_view referent;
  };
  Entry EntryAt(const Pos& p) const;
  uint32_t Position(const Pos& p) const { return EntryAt(p).position; }
  // The position of the entry whose key is key; 0 when there is none.
  uint32_t PositionOf(std::string_view key) const;
  size_t Rank(const Pos& p) const { return static_cast<size_t>(tree_.Rank(p)); }
  Pos AtRank(size_t rank) const { return tree_.AtRank(rank); }

 private:
  PageTree tree_;
  size_t normLength_;
  size_t placeLength_;
};

}  // namespace reqcore
