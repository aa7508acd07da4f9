/*
 * Holds one client's picture of a record file's commit: the decoded definition, the commit's roots
 * and counters, and a KeyIndex per key bound to the roots kept in meta_.keys. Load takes in a
 * commit from the file, and TakeOwnCommit takes in one made from a known base. Apply plays log
 * entries onto records and indexes. Changed turns the state back into a Meta to commit, writing a
 * new definition chain when it changed. Anything inconsistent read from the file throws
 * PageMismatch, as a page that did not check.
 */
#include "requester/core/TableState.h"

#include "requester/core/BtrCall.h"
#include "requester/core/SpecLayout.h"
#include "requester/core/Statuses.h"

#include <algorithm>

namespace reqcore {

namespace {

// Lets std::visit take one lambda per entry kind, the generic last one catching the rest.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Whether an entry of a definition read from the file fits the definition so far; one that does not is damage.
bool Fits(const Schema& schema, const LogEntry& entry) {
  // The file definition entry must come first, once, with a nonzero record length; collating
  // tables and keys only after it; any other entry kind in a definition is damage.
  bool defined = schema.recordLength != 0;
  return std::visit(Overloaded{
                        [&](const FileDefEntry& e) { return !defined && e.recordLength != 0; },
                        [&](const CollatingEntry& e) { return defined && e.table[0] == CollatingSignature; },
                        [&](const KeyAddEntry& e) {
                          return defined && e.key.number < KeyNumberLimit && !e.key.segments.empty() &&
                                 !schema.keys.count(e.key.number) && ValidateKey(e.key, schema) == Status::Ok;
                        },
                        [&](const auto&) { return false; },
                    },
                    entry);
}

// The key value of a record: a view into it when the key has one segment, otherwise put together in room.
std::string_view RawKeyIn(const KeyDef& key, std::string_view record, std::string& room) {
  // The single-segment view points into record, so it lives only as long as record; otherwise it
  // lives as long as room.
  if (key.segments.size() == 1) return record.substr(key.segments.front().offset, key.segments.front().length);
  room = RawKey(key, record);
  return room;
}

Schema DecodeDefinition(std::string_view bytes) {
  Schema schema;
  bool damaged = false;
  size_t used = DecodeEntries(
      bytes,
      [&](LogEntry&& entry) {
        if (!Fits(schema, entry)) return false;
        if (auto* e = std::get_if<FileDefEntry>(&entry)) {
          schema.recordLength = e->recordLength;
          schema.pageSize = e->pageSize;
          schema.fileFlags = e->fileFlags;
        } else if (auto* e = std::get_if<CollatingEntry>(&entry)) {
          schema.collating.push_back(e->table);
        } else if (auto* e = std::get_if<KeyAddEntry>(&entry)) {
          schema.keys[e->key.number] = e->key;
        }
        return true;
      },
      damaged);
  // A rejected entry, undecoded trailing bytes or no file definition entry all make the definition
  // damage.
  if (damaged || used != bytes.size() || schema.recordLength == 0) throw PageMismatch();
  return schema;
}

}  // namespace

std::string EncodeDefinition(const Schema& schema) {
  std::string bytes;
  // Written in the order Fits accepts on reading back: file definition, collating tables, then
  // keys by number.
  AppendEntry(bytes, FileDefEntry{schema.recordLength, schema.pageSize, schema.fileFlags});
  for (const auto& table : schema.collating) AppendEntry(bytes, CollatingEntry{table});
  for (const auto& [number, key] : schema.keys) AppendEntry(bytes, KeyAddEntry{key, 1});
  return bytes;
}

void TableState::Load(const Meta& meta, bool withDefinition) {
  file_.Use(meta);
  // The chain is read again when no definition is held, this client changed it, an earlier Load
  // skipped it, or the commit names another chain.
  bool reread = schema.recordLength == 0 || definitionChanged_ || definitionPending_ ||
                !(meta.definition == meta_.definition);
  // Only the counters are taken; bindings and indexes are dropped so nothing answers from the old
  // schema, and the pending flag forces the reread at the next Load with the definition.
  if (reread && !withDefinition) {
    TakeCounters(meta);
    definitionPending_ = true;
    ++KeyIndex::StateStamp();
    Unbind();
    indexes_.clear();
    records.SetHome(nullptr);
    return;
  }
  if (reread) {
    Unbind();
    schema = DecodeDefinition(file_.ReadChain(meta.definition));
  }
  // Runs before the counters are taken and Bind runs, so trees that disagree with the definition
  // throw first.
  CheckTrees(meta);
  TakeCounters(meta);
  definitionPending_ = false;
  Bind();
}

void TableState::CheckTrees(const Meta& meta) const {
  // Each key needs a tree, the home must be a key, and each key tree holds one entry per record: a
  // root count differing from the position tree's is damage.
  if (meta.keys.size() != schema.keys.size() || (meta.home != NoHome && !schema.keys.count(meta.home)))
    throw PageMismatch();
  for (const auto& [number, root] : meta.keys)
    if (!schema.keys.count(number) || root.count != meta.records.count) throw PageMismatch();
}

bool TableState::SameTrees(const Meta& meta) const {
  if (meta.home != meta_.home || meta.keys.size() != meta_.keys.size()) return false;
  // Both maps are sorted by key number, so a side-by-side walk compares the key sets.
  return std::equal(meta.keys.begin(), meta.keys.end(), meta_.keys.begin(),
                    [](const auto& a, const auto& b) { return a.first == b.first; });
}

void TableState::TakeOwnCommit(Meta meta, const Meta& base) {
  // The short path applies only when the definition and key set are unchanged from base; anything
  // else goes through a full Load.
  if (schema.recordLength == 0 || definitionPending_ || !(meta.definition == base.definition) || !SameTrees(meta))
    return Load(meta);
  CheckTrees(meta);
  file_.Use(meta);
  ++KeyIndex::StateStamp();
  // The indexes and the home tree point into the roots of meta_.keys: those stay, given the commit's roots.
  auto root = meta_.keys.begin();
  for (const auto& [number, taken] : meta.keys) (root++)->second = taken;
  std::map<uint8_t, TreeRoot> bound = std::move(meta_.keys);
  meta_ = std::move(meta);
  meta_.keys = std::move(bound);
  nextPosition = meta_.nextPosition;
  nextSeq = meta_.nextSeq;
}

void TableState::TakeCounters(const Meta& meta) {
  meta_ = meta;
  nextPosition = meta.nextPosition;
  nextSeq = meta.nextSeq;
  definitionChanged_ = false;
}

void TableState::Clear() {
  schema = Schema{};
  TakeCounters(Meta{});
  definitionPending_ = false;
  Bind();
}

TableState::BoundKey::Form TableState::BoundKey::FormOf(const KeyDef& key) {
  if (key.segments.size() != 1) return Form::General;
  const Segment& segment = key.segments.front();
  // Only a single ascending segment with plain collation gets a fast form; a 2-byte integer, say,
  // stays General.
  if (segment.flags & (KeyFlag::Descending | KeyFlag::NoCase | KeyFlag::AltCollating)) return Form::General;
  switch (segment.type) {
    case KeyType::String:
      return Form::Bytes;
    case KeyType::Integer:
    case KeyType::AutoIncrement:
      return segment.length == 4 || segment.length == 8 ? Form::SignedWord : Form::General;
    case KeyType::Unsigned:
    case KeyType::Logical:
    case KeyType::Time:
      return segment.length == 4 || segment.length == 8 ? Form::UnsignedWord : Form::General;
    default:
      return Form::General;
  }
}

void TableState::Bind() {
  ++KeyIndex::StateStamp();
  Unbind();
  indexes_.clear();
  for (const auto& [number, key] : schema.keys) {
    // The normalized length is measured on a zero-filled raw key and used as the key's fixed entry
    // length.
    size_t normLength = Normalize(key, std::string(key.RawLength(), '\0')).size();
    // operator[] adds an empty root for a key the commit lacks; the index and the home pointer
    // keep that map entry's address, which is why TakeOwnCommit updates roots in place.
    const KeyIndex& index = indexes_.emplace(number, KeyIndex(file_, meta_.keys[number], normLength,
                                                               EntriesHavePlaces(meta_.format, key.Duplicates())))
                                .first->second;
    if (number < KeyNumberLimit)
      bound_[number] = BoundKey{&key, &index, key.RawLength(), key.segments.size() == 1, BoundKey::FormOf(key)};
  }
  records.SetHome(meta_.home == NoHome ? nullptr : &meta_.keys.at(meta_.home));
}

// Leaves no slot pointing into a schema or index about to be replaced.
void TableState::Unbind() { bound_.fill(BoundKey{}); }

Meta TableState::Changed() {
  if (definitionChanged_) {
    // A changed definition goes to a new chain, the old freed, before the counters are copied in.
    if (!meta_.definition.Null()) file_.FreeChain(meta_.definition);
    meta_.definition = file_.WriteChain(EncodeDefinition(schema));
    definitionChanged_ = false;
  }
  meta_.nextPosition = nextPosition;
  meta_.nextSeq = nextSeq;
  return meta_;
}

void TableState::Apply(const LogEntry& entry) {
  ++KeyIndex::StateStamp();
  std::visit(Overloaded{
                 [&](const FileDefEntry& e) {
                   schema.recordLength = e.recordLength;
                   schema.pageSize = e.pageSize;
                   schema.fileFlags = e.fileFlags;
                   definitionChanged_ = true;
                 },
                 [&](const CollatingEntry& e) {
                   schema.collating.push_back(e.table);
                   definitionChanged_ = true;
                 },
                 [&](const KeyAddEntry& e) { AddKey(e); },
                 [&](const KeyDropEntry& e) { DropKey(e.number); },
                 [&](const PutEntry& e) { Put(e); },
                 [&](const DeleteEntry& e) { Delete(e.position); },
             },
             entry);
}

Record TableState::Get(uint32_t position) const {
  std::optional<Record> record = records.Find(position);
  // A missing record is treated as a page that did not check.
  if (!record) throw PageMismatch();
  return std::move(*record);
}

std::string TableState::Normalize(const KeyDef& key, std::string_view rawKey) const {
  return NormalizeKey(schema, key, rawKey);
}

IndexEntry TableState::EntryOf(const KeyDef& key, uint32_t position, std::string_view data, uint64_t seq) const {
  std::string entry;
  EntryKeyOf(key, data, seq, entry);
  return IndexEntry{std::move(entry), position};
}

void TableState::EntryKeyOf(const KeyDef& key, std::string_view data, uint64_t seq, std::string& entry) const {
  // Every record holds the record length: one read in place that is shorter was rewritten beneath the reader by a
  // later commit (or is damage), as a page that does not check.
  if (data.size() < schema.recordLength) throw PageMismatch();
  const KeyIndex& index = Index(key.number);
  std::string room;
  entry.reserve(index.NormLength() + sizeof seq);
  NormalizeKey(schema, key, RawKeyIn(key, data, room), entry);
  index.MakeEntryKey(entry, seq);
}

bool TableState::RecordAt(uint8_t key, const KeyIndex::Entry& entry, RecordView& view) const {
  // Without a home the record is looked up by position and may be missing; with one, a home entry
  // leads straight to it, another key's entry through referent and position, so the answer is
  // true.
  if (meta_.home == NoHome) return records.Look(entry.position, view);
  if (key == meta_.home)
    records.Read(entry.referent, view);
  else
    records.LookHome(entry.referent, entry.position, view);
  return true;
}

std::string TableState::HomeKeyOf(uint32_t position, const RecordParts& record) const {
  return meta_.home == NoHome ? std::string() : EntryOf(schema.keys.at(meta_.home), position, record).key;
}

uint32_t TableState::FindDuplicate(const KeyDef& key, const std::string& norm, uint32_t position) const {
  const KeyIndex& index = Index(key.number);
  // Without places a value has one entry at most: one search finds it.
  if (!index.HasPlaces()) {
    // A holder equal to position is the record itself, so 0 is returned.
    const uint32_t holder = index.PositionOf(norm);
    return holder != position ? holder : 0;
  }
  // One value's entries are ordered by sequence: the scan starts at sequence 0 and stops at the
  // first entry of another record.
  for (auto p = index.LowerBound(index.EntryKey(norm, 0)); !index.IsEnd(p) && index.Norm(p) == norm;
       p = index.Next(p))
    if (index.Position(p) != position) return index.Position(p);
  return 0;
}

// The home key's entries come and go with the records themselves.
void TableState::AddEntries(uint32_t position, const RecordParts& record, std::string_view homeKey) {
  std::string entry;
  for (const auto& [number, key] : schema.keys) {
    if (number == meta_.home) continue;
    EntryKeyOf(key, record.data, record.SeqOf(number), entry);
    indexes_.at(number).Insert(entry, position, homeKey);
  }
}

void TableState::RemoveEntries(uint32_t position, const RecordParts& record) {
  for (const auto& [number, key] : schema.keys)
    if (number != meta_.home) indexes_.at(number).Erase(EntryOf(key, position, record).key);
}

void TableState::AddKey(const KeyAddEntry& entry) {
  const KeyDef& key = schema.keys[entry.key.number] = entry.key;
  meta_.keys[key.number] = TreeRoot{};
  // A key added to a file that has neither a home key nor records becomes the home.
  if (meta_.home == NoHome && records.Size() == 0) meta_.home = key.number;
  definitionChanged_ = true;
  Bind();
  KeyIndex& index = indexes_.at(key.number);
  // Records are written back with their place among duplicates in the new key, in order of position.
  uint64_t seq = entry.baseSeq;
  // With baseSeq 50 and three records, they get 50, 51 and 52 in this key, in position order,
  // replacing any earlier number for it.
  for (uint32_t position = records.First(); position != 0; position = records.After(position)) {
    Record record = *records.Find(position);
    std::erase_if(record.seqs, [&](const auto& p) { return p.first == key.number; });
    record.seqs.emplace_back(key.number, seq++);
    const std::string homeKey = HomeKeyOf(position, record);
    records.Put(position, record, homeKey);
    index.Insert(EntryOf(key, position, record).key, position, homeKey);
  }
}

void TableState::DropKey(uint8_t number) {
  const bool wasHome = number == meta_.home;
  if (wasHome) {
    records.LeaveHome();
    meta_.home = NoHome;
  }
  auto it = meta_.keys.find(number);
  if (it != meta_.keys.end()) PageTree(file_, it->second).Clear();
  schema.keys.erase(number);
  meta_.keys.erase(number);
  definitionChanged_ = true;
  Bind();
  // The other keys' entries then name positions only.
  if (wasHome) {
    for (uint32_t position = records.First(); position != 0; position = records.After(position))
      AddEntries(position, Get(position), {});
  }
}

void TableState::Put(const PutEntry& entry) {
  // A new record is not looked up; an existing one loses its old entries first, since they derive
  // from its old data.
  std::optional<Record> old = entry.added ? std::nullopt : records.Find(entry.position);
  if (old) RemoveEntries(entry.position, *old);
  const RecordParts record{entry.version, entry.seqs, entry.data};
  const std::string homeKey = HomeKeyOf(entry.position, record);
  if (old)
    records.Put(entry.position, record, homeKey);
  else
    records.Insert(entry.position, record, homeKey);
  AddEntries(entry.position, record, homeKey);
  // Counters never go back: a put at position 7 with nextPosition 5 makes it 8; nextSeq moves past
  // the version.
  nextPosition = std::max(nextPosition, entry.position + 1);
  nextSeq = std::max(nextSeq, entry.version + 1);
}

void TableState::Delete(uint32_t position) {
  auto old = records.Find(position);
  // Deleting a position without a record does nothing.
  if (!old) return;
  RemoveEntries(position, *old);
  records.Erase(position);
}

}  // namespace reqcore
