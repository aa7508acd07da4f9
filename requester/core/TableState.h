#pragma once
// The records and key indexes of one record file as one client sees them: the trees of one commit of the file,
// read through its pages, and changed (in a commit being built) by applying change entries.
#include "requester/core/FileFormat.h"
#include "requester/core/KeyIndex.h"
#include "requester/core/RecordStore.h"
#include "requester/core/Schema.h"
#include "requester/core/SpecLayout.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace reqcore {

// One key value of a record: the index entry form (normalized value, place among duplicates) and its position.
struct IndexEntry {
  std::string key;
  uint32_t position = 0;
};

// The file definition as it is kept in its chain: the entries that define the file, key and collating sequences.
std::string EncodeDefinition(const Schema& schema);

class TableState {
 public:
  // A key of the definition with its index and raw length, found by number without a search.
  struct BoundKey {
    // How a value of the key is put into its comparable form: the common one-segment kinds without a walk over the
    // segments, the others as NormalizeKey puts them.
    enum class Form : uint8_t { General, Bytes, SignedWord, UnsignedWord };
    static Form FormOf(const KeyDef& key);

    const KeyDef* def = nullptr;
    const KeyIndex* index = nullptr;
    uint16_t rawLength = 0;
    bool oneSegment = false;
    Form form = Form::General;

    // NormalizeKey's value of rawKey, written over out.
    void Normalize(const Schema& schema, std::string_view rawKey, std::string& out) const {
      const size_t length = rawKey.size();
      if (form == Form::Bytes) {
        out.assign(rawKey);
      } else if (form != Form::General && length == 4) {
        const uint32_t word = __builtin_bswap32(LoadWord<uint32_t>(rawKey)) ^ (form == Form::SignedWord ? 0x80 : 0);
        out.assign(reinterpret_cast<const char*>(&word), 4);
      } else if (form != Form::General && length == 8) {
        const uint64_t word = __builtin_bswap64(LoadWord<uint64_t>(rawKey)) ^ (form == Form::SignedWord ? 0x80 : 0);
        out.assign(reinterpret_cast<const char*>(&word), 8);
      } else {
        NormalizeKey(schema, *def, rawKey, out);
      }
    }

    // The key's value in record written to out (room for rawLength); one segment the record holds whole is copied
    // without a walk over the segments.
    void CopyRaw(std::string_view record, uint8_t* out) const {
      if (oneSegment && record.size() >= size_t{def->segments.front().offset} + rawLength)
        std::memcpy(out, record.data() + def->segments.front().offset, rawLength);
      else
        CopyRawKey(*def, record, out);
    }

   private:
    template <class Word>
    static Word LoadWord(std::string_view bytes) {
      Word word;
      std::memcpy(&word, bytes.data(), sizeof word);
      return word;
    }
  };

  explicit TableState(PageFile& file) : file_(file), records(file, meta_.records) {}
  TableState(const TableState&) = delete;

  Schema schema;
  uint32_t nextPosition = 1;
  uint64_t nextSeq = 1;

  // Takes the commit meta names, reading the definition again when it changed; without withDefinition (an open)
  // that read waits for the next Load with it, and nothing but the meta is to be used meanwhile. Throws
  // PageMismatch.
  void Load(const Meta& meta, bool withDefinition = true);
  // Takes the commit this client built on base and wrote (meta as Changed gave it, set by the commit): the trees
  // bound stay, their roots where the commit put them, unless the commit changed the definition or the keys (then
  // as Load). Throws PageMismatch.
  void TakeOwnCommit(Meta meta, const Meta& base);
  bool DefinitionPending() const { return definitionPending_; }
  void Clear();
  // In a commit being built (every read throws PageMismatch on a page that does not check).
  void Apply(const LogEntry& entry);
  // The meta of the state as changed: a changed definition is written to a new chain.
  Meta Changed();

  std::optional<Record> Find(uint32_t position) const { return records.Find(position); }
  // A record an index names: its absence is damage.
  Record Get(uint32_t position) const;
  const KeyIndex& Index(uint8_t key) const { return indexes_.at(key); }
  // Null when the definition in use has no key of that number (or is not read yet).
  const BoundKey* Key(int number) const {
    if (number < 0 || number >= KeyNumberLimit || !bound_[number].def) return nullptr;
    return &bound_[number];
  }
  // Fills view with the record an entry of key's index names; false when there is none.
  bool RecordAt(uint8_t key, const KeyIndex::Entry& entry, RecordView& view) const;
  std::string Normalize(const KeyDef& key, std::string_view rawKey) const;
  // The index entry of a record in key.
  IndexEntry EntryOf(const KeyDef& key, uint32_t position, const RecordParts& record) const {
    return EntryOf(key, position, record.data, record.SeqOf(key.number));
  }
  IndexEntry EntryOf(const KeyDef& key, uint32_t position, std::string_view data, uint64_t seq) const;
  // The key of that entry, made in entry (its room reused).
  void EntryKeyOf(const KeyDef& key, std::string_view data, uint64_t seq, std::string& entry) const;
  // A record other than position whose value of key normalizes to norm; 0 when none.
  uint32_t FindDuplicate(const KeyDef& key, const std::string& norm, uint32_t position) const;

 private:
  PageFile& file_;
  Meta meta_;

 public:
  RecordStore records;

 private:
  void Bind();
  // Throws PageMismatch unless meta has a tree for every key of the definition, each with one entry per record.
  void CheckTrees(const Meta& meta) const;
  // Whether meta has the trees of the keys bound now, and the same home.
  bool SameTrees(const Meta& meta) const;
  // Forgets the keys bound, before the definition or the indexes they point into go.
  void Unbind();
  void TakeCounters(const Meta& meta);
  // The record's entry in the home key; empty without one.
  std::string HomeKeyOf(uint32_t position, const RecordParts& record) const;
  // homeKey: the record's entry in the home key (empty without one).
  void AddEntries(uint32_t position, const RecordParts& record, std::string_view homeKey);
  void RemoveEntries(uint32_t position, const RecordParts& record);
  void AddKey(const KeyAddEntry& entry);
  void DropKey(uint8_t number);
  void Put(const PutEntry& entry);
  void Delete(uint32_t position);

  std::map<uint8_t, KeyIndex> indexes_;
  std::array<BoundKey, KeyNumberLimit> bound_{};
  bool definitionChanged_ = false;
  bool definitionPending_ = false;
};

}  // namespace reqcore
