#pragma once
// The records of a file by physical position: a page tree keyed by the position (big-endian). Its value is the record
// (its version, 8 bytes or in files of the packed format 7 bits a byte, its place among duplicates per key and its
// bytes, in a chain of pages when they are long), or, when
// the records are kept in the tree of a key (their home), the record's entry there: the home tree's value is then
// the position and the record, so that a read by that key reaches the record in one search.
#include "requester/core/PageTree.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reqcore {

// A record's parts where another object holds them.
struct RecordParts {
  uint64_t version = 0;
  std::span<const std::pair<uint8_t, uint64_t>> seqs;
  std::string_view data;

  uint64_t SeqOf(uint8_t key) const;
};

struct Record {
  uint64_t version = 0;  // sequence number of the write that made this form of the record
  std::vector<std::pair<uint8_t, uint64_t>> seqs;  // per key number: the place among duplicates
  std::string data;

  uint64_t SeqOf(uint8_t key) const { return RecordParts(*this).SeqOf(key); }
  operator RecordParts() const { return {version, seqs, data}; }
};

// A record as its page holds it, read without copying: views into the page it holds (or, for a record kept in a
// chain, into the chain's bytes). Filled in place, never moved.
struct RecordView {
  RecordView() = default;
  RecordView(const RecordView&) = delete;

  PagePtr page;
  std::string chained;
  uint64_t version = 0;
  std::string_view seqs;  // per key: its number and place (8 bytes, little-endian)
  std::string_view data;

  uint64_t SeqOf(uint8_t key) const;
  Record ToRecord() const;
};

class RecordStore {
 public:
  RecordStore(PageFile& file, TreeRoot& root) : file_(&file), tree_(file, root) {}

  // The tree of the key that holds the records; null when the position tree holds them.
  void SetHome(TreeRoot* home);
  // Moves every record from the home tree into the position tree and empties the home tree.
  void LeaveHome();

  std::optional<Record> Find(uint32_t position) const;  // throws PageMismatch, as every read here
  // Fills view with the record at position; false when there is none.
  bool Look(uint32_t position, RecordView& view) const;
  // Fills view with the record of a home entry, as its value holds it after the position.
  void Read(std::string_view stored, RecordView& view) const { Decode(stored, view); }
  // Fills view with the record whose home entry is homeKey, which must be the record at position.
  void LookHome(std::string_view homeKey, uint32_t position, RecordView& view) const;
  // homeKey: the record's entry in the home tree (unused without one).
  void Put(uint32_t position, const RecordParts& record, std::string_view homeKey = {});
  // Where there is no record: one there is damage.
  void Insert(uint32_t position, const RecordParts& record, std::string_view homeKey = {});
  void Erase(uint32_t position);
  size_t Size() const { return static_cast<size_t>(tree_.Size()); }

  // Physical order; 0 when there is no such record.
  uint32_t First() const { return After(0); }
  uint32_t Last() const;
  uint32_t After(uint32_t position) const;
  uint32_t Before(uint32_t position) const;
  size_t Rank(uint32_t position) const;  // records before position
  uint32_t AtRank(size_t rank) const;

  template <typename F>
  void ForEach(F&& f) const {
    for (auto at = tree_.First(); !at.AtEnd(); tree_.Next(at)) {
      RecordView view;
      if (home_)
        LookHome(at.Value(), PositionOf(at), view);
      else
        Decode(at.Value(), view);
      f(PositionOf(at), view.ToRecord());
    }
  }

 private:
  static uint32_t PositionOf(const PageTree::Cursor& at);
  void Decode(std::string_view value, RecordView& view) const;
  // Appends the stored form of a record to value: in a chain when it is longer than limit.
  void AppendStored(const RecordParts& record, size_t limit, std::string& value);
  // The stored form of the record at position in its home entry (homeKey), checked to be that record's.
  PageTree::Match HomeEntry(std::string_view homeKey, uint32_t position) const;
  void FreeChainIn(std::string_view stored);
  // Puts the record's entries in; true when the position had none.
  bool Write(uint32_t position, const RecordParts& record, std::string_view homeKey);

  PageFile* file_;
  PageTree tree_;
  std::optional<PageTree> home_;
  std::string written_;  // the value a write stores, its room kept for the next
};

}  // namespace reqcore
