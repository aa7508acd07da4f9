/*
 * Builds and reads the entries of one key's page tree. An entry key is the normalized value,
 * followed by the 8 bytes of its place where places are kept. A value is a 4-byte little-endian
 * position followed by the referent. Insert and Erase bump the shared stamp, and the cursor steps
 * pass straight to the tree.
 */
#include "requester/core/KeyIndex.h"

#include "requester/core/ByteOrder.h"

namespace reqcore {

std::string KeyIndex::EntryKey(std::string_view norm, uint64_t seq) const {
  std::string key(norm);
  MakeEntryKey(key, seq);
  return key;
}

void KeyIndex::MakeEntryKey(std::string& norm, uint64_t seq) const {
  // Without places the entry key is the normalized value itself.
  if (placeLength_ == 0) return;
  const size_t length = norm.size();
  norm.resize(length + placeLength_);
  PutBig(reinterpret_cast<uint8_t*>(norm.data() + length), seq);
}

std::string KeyIndex::EntryValue(uint32_t position, std::string_view referent) {
  std::string value;
  value.reserve(4 + referent.size());
  value.resize(4);
  PutLittle(reinterpret_cast<uint8_t*>(value.data()), position);
  value.append(referent);
  return value;
}

uint32_t KeyIndex::PositionIn(std::string_view value) {
  // A value too short to hold a position is treated as damage rather than read past its end.
  if (value.size() < 4) throw PageMismatch();
  return GetLittle<uint32_t>(reinterpret_cast<const uint8_t*>(value.data()));
}

void KeyIndex::Insert(std::string_view key, uint32_t position, std::string_view homeKey) {
  tree_.Put(key, EntryValue(position, homeKey));
  ++StateStamp();
}

void KeyIndex::Erase(std::string_view key) {
  tree_.Erase(key);
  ++StateStamp();
}

uint32_t KeyIndex::PositionOf(std::string_view key) const {
  const PageTree::Match match = tree_.Find(key);
  return match.page ? PositionIn(match.value) : 0;
}

KeyIndex::Pos KeyIndex::Next(Pos p) const {
  tree_.Next(p);
  return p;
}

KeyIndex::Pos KeyIndex::Prev(Pos p) const {
  tree_.Prev(p);
  return p;
}

KeyIndex::Entry KeyIndex::EntryAt(const Pos& p) const {
  const std::string_view key = p.Key(), value = p.Value();
  // With normLength 10 and places, only 18-byte keys pass.
  if (key.size() != normLength_ + placeLength_ || value.size() < 4) throw PageMismatch();
  return {key, GetLittle<uint32_t>(reinterpret_cast<const uint8_t*>(value.data())), value.substr(4)};
}

}  // namespace reqcore
