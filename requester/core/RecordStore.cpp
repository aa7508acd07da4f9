/*
 * Keeps records in a page tree keyed by their 4-byte big-endian position, each stored as a form
 * byte, a version, a one-byte count of 9-byte key/place entries, then the record bytes. A form
 * longer than the tree's entry room goes to a page chain, and a 13-byte reference stands in its
 * place. With a home tree set, the position tree's value is the home key, and the home entry holds
 * the position followed by the stored form; HomeEntry checks that position before each read, free
 * or copy. Reads decode into a RecordView without copying, writes all go through Write, and
 * navigation walks only the position tree, with 0 for none.
 */
#include "requester/core/RecordStore.h"

#include "requester/core/ByteOrder.h"
#include "requester/core/KeyIndex.h"

#include <algorithm>

namespace reqcore {

namespace {

// A record's value: its form and the record inline, or 1 and the reference of the chain holding it. Inline, the
// version is 8 bytes, or (files of the packed format) 7 bits a byte, low bits first, the top bit set before the last.
enum : uint8_t { Inline = 0, Chained = 1, InlineShortVersion = 2 };
// The form byte, a 4-byte page and an 8-byte commit, at offsets 0, 1 and 5, as AppendStored writes
// them and ChainOf reads them.
constexpr size_t ChainedSize = 1 + 12;
// Ten groups of 7 bits cover 70 bits, enough for any 64-bit version; GetVersion gives up after
// that many.
constexpr size_t MostVersionBytes = 10;

// Big-endian, so the tree's byte order is numeric order: 258 becomes 00 00 01 02 and sorts after
// 255 (00 00 00 FF).
std::string KeyOf(uint32_t position) {
  std::string key(4, '\0');
  PutBig(reinterpret_cast<uint8_t*>(key.data()), position);
  return key;
}

void PutVersion(std::string& bytes, uint64_t version, bool shortVersion) {
  if (!shortVersion) {
    bytes.resize(bytes.size() + 8);
    PutLittle(reinterpret_cast<uint8_t*>(bytes.data() + bytes.size() - 8), version);
    return;
  }
  // Example: 300 is written as 0xAC (low 7 bits 0x2C with the top bit set), then 0x02.
  for (; version >= 0x80; version >>= 7) bytes.push_back(static_cast<char>(0x80 | (version & 0x7F)));
  bytes.push_back(static_cast<char>(version));
}

// The version at the start of bytes and the bytes it takes (0: none there).
std::pair<uint64_t, size_t> GetVersion(std::string_view bytes, bool shortVersion) {
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!shortVersion) return bytes.size() < 8 ? std::pair<uint64_t, size_t>{0, 0} : std::pair{GetLittle<uint64_t>(at), size_t{8}};
  uint64_t version = 0;
  // No byte without the top bit within ten bytes, or before the end, gives {0, 0}, which Decode
  // treats as damage.
  for (size_t i = 0; i < std::min(bytes.size(), MostVersionBytes); ++i) {
    version |= uint64_t{at[i] & 0x7Fu} << (7 * i);
    if (!(at[i] & 0x80)) return {version, i + 1};
  }
  return {0, 0};
}

// Appended to bytes. A place equal to the version is left out: it is what SeqOf gives for a key without one.
void Encode(const RecordParts& record, bool shortVersion, std::string& bytes) {
  size_t places = 0;
  // Counts only the places that will be written, since the count goes ahead of them.
  for (const auto& [key, seq] : record.seqs) places += seq != record.version;
  bytes.reserve(bytes.size() + 1 + 8 + 1 + 9 * places + record.data.size());
  bytes.push_back(static_cast<char>(shortVersion ? InlineShortVersion : Inline));
  PutVersion(bytes, record.version, shortVersion);
  bytes.push_back(static_cast<char>(places));
  for (const auto& [key, seq] : record.seqs) {
    // Example: version 7 with places {(0,7),(2,3)} writes only key 2 with 3; SeqOf(0) on the
    // result gives 7 again.
    if (seq == record.version) continue;
    bytes.push_back(static_cast<char>(key));
    bytes.resize(bytes.size() + 8);
    PutLittle(reinterpret_cast<uint8_t*>(bytes.data() + bytes.size() - 8), seq);
  }
  bytes.append(record.data);
}

PageRef ChainOf(std::string_view value) {
  const auto* at = reinterpret_cast<const uint8_t*>(value.data());
  return PageRef{GetLittle<uint32_t>(at + 1), GetLittle<uint64_t>(at + 5)};
}

// The place among duplicates at byte at of a record's places: the key number, then the place.
std::pair<uint8_t, uint64_t> PlaceAt(std::string_view seqs, size_t at) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(seqs.data() + at);
  return {bytes[0], GetLittle<uint64_t>(bytes + 1)};
}

}  // namespace

// Mirrors the leaving out done by Encode: a key not listed takes the version.
uint64_t RecordParts::SeqOf(uint8_t key) const {
  for (const auto& [k, seq] : seqs)
    if (k == key) return seq;
  return version;
}

uint64_t RecordView::SeqOf(uint8_t key) const {
  // Steps over entries of a key number byte and an 8-byte place.
  for (size_t at = 0; at + 9 <= seqs.size(); at += 9)
    if (auto [number, seq] = PlaceAt(seqs, at); number == key) return seq;
  return version;
}

// Only the places that were stored come back; SeqOf still gives the version for the rest.
Record RecordView::ToRecord() const {
  Record record;
  record.version = version;
  record.seqs.reserve(seqs.size() / 9);
  for (size_t at = 0; at + 9 <= seqs.size(); at += 9) record.seqs.push_back(PlaceAt(seqs, at));
  record.data.assign(data);
  return record;
}

uint32_t RecordStore::PositionOf(const PageTree::Cursor& at) {
  // Every key this store writes is 4 bytes, so any other length is damage.
  if (at.Key().size() != 4) throw PageMismatch();
  return GetBig<uint32_t>(reinterpret_cast<const uint8_t*>(at.Key().data()));
}

void RecordStore::Decode(std::string_view value, RecordView& view) const {
  if (!value.empty() && value[0] == Chained) {
    if (value.size() != ChainedSize) throw PageMismatch();
    // The chain's bytes are kept in the view so that seqs and data can point into them after this
    // returns.
    view.chained = file_->ReadChain(ChainOf(value));
    value = view.chained;
  }
  if (value.empty() || (value[0] != Inline && value[0] != InlineShortVersion)) throw PageMismatch();
  auto [version, versionBytes] = GetVersion(value.substr(1), value[0] == InlineShortVersion);
  const size_t placesAt = 1 + versionBytes;
  // Example: short version 300 gives [2, 0xAC, 0x02, count, ...], so placesAt is 3 and the count
  // must be at index 3.
  if (versionBytes == 0 || value.size() <= placesAt) throw PageMismatch();
  // A count of 2 means 18 bytes of places; the data is whatever follows them.
  const size_t places = 9u * static_cast<uint8_t>(value[placesAt]);
  if (value.size() < placesAt + 1 + places) throw PageMismatch();
  view.version = version;
  view.seqs = value.substr(placesAt + 1, places);
  view.data = value.substr(placesAt + 1 + places);
}

void RecordStore::SetHome(TreeRoot* home) {
  // The home tree lives on the same page file as the position tree.
  if (home)
    home_.emplace(*file_, *home);
  else
    home_.reset();
}

PageTree::Match RecordStore::HomeEntry(std::string_view homeKey, uint32_t position) const {
  PageTree::Match match = home_->Find(homeKey);
  // A home entry whose leading position is not this record's means the two trees disagree, which
  // is damage.
  if (!match.page || KeyIndex::PositionIn(match.value) != position) throw PageMismatch();
  // Strips the position, leaving the stored form.
  match.value.remove_prefix(4);
  return match;
}

void RecordStore::LeaveHome() {
  for (uint32_t position = First(); position != 0; position = After(position)) {
    // The stored form moves as it is: a chain stays the record's.
    const std::string stored(HomeEntry(tree_.Find(KeyOf(position)).value, position).value);
    tree_.Put(KeyOf(position), stored);
  }
  // Dropping the home tree afterwards sends later calls down the position-tree-only paths.
  home_->Clear();
  home_.reset();
}

bool RecordStore::Look(uint32_t position, RecordView& view) const {
  PageTree::Match match = tree_.Find(KeyOf(position));
  if (!match.page) return false;
  if (home_) match = HomeEntry(match.value, position);
  // The view keeps the page so its seqs and data views stay valid after match goes away.
  view.page = std::move(match.page);
  Decode(match.value, view);
  return true;
}

void RecordStore::LookHome(std::string_view homeKey, uint32_t position, RecordView& view) const {
  PageTree::Match match = HomeEntry(homeKey, position);
  view.page = std::move(match.page);
  Decode(match.value, view);
}

std::optional<Record> RecordStore::Find(uint32_t position) const {
  RecordView view;
  if (!Look(position, view)) return std::nullopt;
  return view.ToRecord();
}

void RecordStore::FreeChainIn(std::string_view stored) {
  if (!stored.empty() && stored[0] == Chained) file_->FreeChain(ChainOf(stored));
}

void RecordStore::AppendStored(const RecordParts& record, size_t limit, std::string& value) {
  const size_t start = value.size();
  // Packed-format files take the 7-bits-a-byte version.
  Encode(record, file_->Format() >= PackedFormat, value);
  if (value.size() - start <= limit) return;
  // The whole encoded form goes to the chain. Example: with limit 100 and 150 bytes encoded, value
  // grows by 13 bytes instead.
  PageRef chain = file_->WriteChain(std::string_view(value).substr(start));
  value.resize(start + ChainedSize);
  auto* at = reinterpret_cast<uint8_t*>(value.data() + start);
  at[0] = Chained;
  PutLittle(at + 1, chain.page);
  PutLittle(at + 5, chain.commit);
}

void RecordStore::Put(uint32_t position, const RecordParts& record, std::string_view homeKey) {
  // A record whose home entry changes moves; otherwise its entries are written over.
  PageTree::Match entry = tree_.Find(KeyOf(position));
  // A changed home key means the old home entry must go; Erase also frees its chain.
  if (home_ && entry.page && entry.value != homeKey) {
    Erase(position);
  } else if (entry.page) {
    // Same home key: only the old chain needs freeing, as Write overwrites both entries.
    FreeChainIn(home_ ? HomeEntry(entry.value, position).value : entry.value);
  }
  Write(position, record, homeKey);
}

void RecordStore::Insert(uint32_t position, const RecordParts& record, std::string_view homeKey) {
  // A record where none should stand is damage.
  if (!Write(position, record, homeKey)) throw PageMismatch();
}

bool RecordStore::Write(uint32_t position, const RecordParts& record, std::string_view homeKey) {
  const std::string key = KeyOf(position);
  // Reuses the buffer's room across writes.
  std::string& value = written_;
  if (!home_) {
    value.clear();
    AppendStored(record, PageTree::MaxEntryBytes - key.size(), value);
    return tree_.Put(key, value);
  }
  // The position prefix that HomeEntry later checks.
  value.assign(KeyIndex::EntryValue(position, {}));
  // The room left after the home key and the position prefix.
  AppendStored(record, PageTree::MaxEntryBytes - homeKey.size() - value.size(), value);
  home_->Put(homeKey, value);
  // The result comes from the position tree, so it tells whether the position was new.
  return tree_.Put(key, homeKey);
}

void RecordStore::Erase(uint32_t position) {
  const std::string key = KeyOf(position);
  PageTree::Match entry = tree_.Find(key);
  if (!entry.page) return;
  if (home_) {
    // Copied so the key no longer rests on entry's page while the home tree changes.
    const std::string homeKey(entry.value);
    FreeChainIn(HomeEntry(homeKey, position).value);
    home_->Erase(homeKey);
  } else {
    FreeChainIn(entry.value);
  }
  // The position entry goes last, after what it pointed to.
  tree_.Erase(key);
}

uint32_t RecordStore::After(uint32_t position) const {
  auto at = tree_.UpperBound(KeyOf(position));
  return at.AtEnd() ? 0 : PositionOf(at);
}

uint32_t RecordStore::Before(uint32_t position) const {
  // The first entry not below position; the step back gives the last one before it.
  auto at = tree_.LowerBound(KeyOf(position));
  tree_.Prev(at);
  return at.AtEnd() ? 0 : PositionOf(at);
}

uint32_t RecordStore::Last() const {
  auto at = tree_.Last();
  return at.AtEnd() ? 0 : PositionOf(at);
}

size_t RecordStore::Rank(uint32_t position) const {
  // Example: with positions 5, 9 and 12, Rank(9) is 1 and Rank(10) is 2.
  return static_cast<size_t>(tree_.Rank(tree_.LowerBound(KeyOf(position))));
}

uint32_t RecordStore::AtRank(size_t rank) const {
  auto at = tree_.AtRank(rank);
  return at.AtEnd() ? 0 : PositionOf(at);
}

}  // namespace reqcore
