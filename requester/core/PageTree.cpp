#include "requester/core/PageTree.h"

#include "requester/core/ByteOrder.h"
#include "requester/core/PagePool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace reqcore {

namespace {

// Node body: kind (0 leaf, 1 branch), entry count, offset of the lowest entry, offsets in key order, then entries
// packed from the end.
constexpr size_t NodeHeader = 5;
constexpr size_t LowestAt = 3;
constexpr size_t EntryHeader = 4;
constexpr size_t ChildValueSize = 12 + 8;
// Deeper than any tree of 4-entry nodes gets: a path that goes on is a loop of pages changed beneath the reader.
constexpr size_t MostDepth = 32;
// A child grown past its page is cut again with up to MostShared - 2 of the nodes beside it (see Share).
constexpr size_t MostShared = 5;

// Plain byte order, eight bytes at a time: tree keys are short, and a call to the library per comparison costs
// more than the comparison.
inline int CompareKeys(std::string_view a, std::string_view b) {
  const auto* x = reinterpret_cast<const uint8_t*>(a.data());
  const auto* y = reinterpret_cast<const uint8_t*>(b.data());
  size_t common = std::min(a.size(), b.size()), i = 0;
  for (; i + 8 <= common; i += 8) {
    uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    if (u != v) return __builtin_bswap64(u) < __builtin_bswap64(v) ? -1 : 1;  // words of a little-endian host
  }
  if (i + 4 <= common) {
    uint32_t u, v;
    std::memcpy(&u, x + i, 4);
    std::memcpy(&v, y + i, 4);
    if (u != v) return __builtin_bswap32(u) < __builtin_bswap32(v) ? -1 : 1;
    i += 4;
  }
  for (; i < common; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The first eight bytes of a key as a big-endian number (zeros after a shorter key): keys in order have numbers in
// order.
inline uint64_t KeyNumber(std::string_view key) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
  if (key.size() >= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
  }
  uint64_t n = 0;
  size_t i = 0;
  if (key.size() >= 4) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    n = uint64_t{__builtin_bswap32(word)} << 32;
    i = 4;
  }
  for (; i < key.size(); ++i) n |= uint64_t{bytes[i]} << (56 - 8 * i);
  return n;
}

// A key searched for, with its number: keys whose numbers differ compare as their numbers do, so most probes of a
// search compare two numbers.
struct Sought {
  explicit Sought(std::string_view k) : key(k), number(KeyNumber(k)) {}
  std::string_view key;
  uint64_t number;

  int CompareWith(std::string_view entry) const {
    uint64_t n = KeyNumber(entry);
    if (n != number) return n < number ? -1 : 1;
    return CompareKeys(entry, key);
  }
};

// The numbers of a node's lowest possible key and of the lowest key of the node after it, as the branches above say.
// The keys of a node lie spread over its span, mostly about evenly (record positions, counters, random names), so
// a search starts where the key would lie if they were.
struct Span {
  uint64_t low = 0, high = 0;  // equal: not known

  std::optional<size_t> Guess(uint64_t number, size_t count) const {
    if (high <= low || number < low || number >= high || count == 0) return std::nullopt;
    // In floating point, as no wider integer is there on every target; for dense keys the quotient is exact. Signed
    // conversions are the cheap ones: a span of 2^62 and more is narrowed to keep them in range.
    uint64_t offset = number - low, width = high - low;
    if (width >> 62) offset >>= 2, width >>= 2;
    double at = static_cast<double>(static_cast<int64_t>(offset)) * static_cast<double>(static_cast<int64_t>(count)) /
                static_cast<double>(static_cast<int64_t>(width));
    return std::min(count - 1, static_cast<size_t>(static_cast<int64_t>(at)));
  }
};

// Packed nodes (the leaves of files of the packed format) have PackedKind in their kind. An offset's top bit marks a
// head, an entry that holds its whole key; every other entry holds its key without the leading bytes it shares with
// the entry before it. An entry is three lengths (bytes shared, key bytes held, value bytes), each one byte under 128 and two
// otherwise, then the key bytes held and the value. Heads come every HeadEvery entries or HeadBytes bytes (a change
// in place keeps a run between two heads about that short), so a search halves among the heads and then walks a
// short run, putting each key together from the one before.
constexpr uint8_t PackedKind = 2;
constexpr uint16_t HeadFlag = 0x8000;
constexpr size_t HeadEvery = 8;
constexpr size_t HeadBytes = 256;  // nor more bytes than this between two heads, so a walk touches few cache lines
constexpr size_t PackedEntryHeader = 6;  // the most its three lengths take
// A key put together is never longer: a garbage page cannot lead past it.
constexpr size_t MostKeyBytes = PageTree::MaxEntryBytes;

constexpr size_t LengthSize(size_t n) { return n < 0x80 ? 1 : 2; }

// The leading bytes a and b share, eight at a time.
[[gnu::always_inline]] inline size_t SharedPrefix(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    uint64_t u, v;
    std::memcpy(&u, a.data() + i, 8);
    std::memcpy(&v, b.data() + i, 8);
    if (u != v) return i + (static_cast<size_t>(__builtin_ctzll(u ^ v)) >> 3);  // the first byte is the lowest
  }
  if (i + 4 <= common) {
    uint32_t u, v;
    std::memcpy(&u, a.data() + i, 4);
    std::memcpy(&v, b.data() + i, 4);
    if (u != v) return i + (static_cast<size_t>(__builtin_ctz(u ^ v)) >> 3);
    i += 4;
  }
  while (i < common && a[i] == b[i]) ++i;
  return i;
}

uint8_t* PutLength(uint8_t* at, size_t n) {
  if (n < 0x80) {
    *at = static_cast<uint8_t>(n);
    return at + 1;
  }
  at[0] = static_cast<uint8_t>(0x80 | (n >> 8));
  at[1] = static_cast<uint8_t>(n);
  return at + 2;
}

// The length at body[at] (at most two bytes), at moved past it.
[[gnu::always_inline]] inline size_t GetLength(const uint8_t* body, size_t& at) {
  size_t n = body[at++];
  return n < 0x80 ? n : ((n & 0x7F) << 8) | body[at++];
}

// The bytes an entry takes in the layout (its offset aside); a packed one holds its key less the shared bytes.
size_t EntrySize(bool packed, size_t shared, size_t keyLength, size_t valueLength) {
  if (!packed) return EntryHeader + keyLength + valueLength;
  const size_t held = keyLength - shared;
  if ((keyLength | valueLength) < 0x80) return 3 + held + valueLength;  // most keys and values: each length in a byte
  return LengthSize(shared) + LengthSize(held) + LengthSize(valueLength) + held + valueLength;
}

// Copies count bytes to to, writing none past them, in words that may overlap rather than by a call to the
// library, as keys and values are short: up to 16 in two words, more in words of 16 and a last one that ends with
// them.
inline void CopyShort(uint8_t* to, const char* from, size_t count) {
  if (count > 16) {
    uint64_t words[2];
    for (size_t i = 0; i + 16 < count; i += 16) {
      std::memcpy(words, from + i, 16);
      std::memcpy(to + i, words, 16);
    }
    std::memcpy(words, from + count - 16, 16);
    std::memcpy(to + count - 16, words, 16);
  } else if (count >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4 && count < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(from[i]);
  }
}

// Writes an entry at at, in the layout.
[[gnu::always_inline]] inline void WriteEntry(uint8_t* at, bool packed, size_t shared, std::string_view key,
                                              std::string_view value) {
  if (packed) {
    const size_t held = key.size() - shared;
    if ((key.size() | value.size()) < 0x80) {  // most entries: each length in a byte
      at[0] = static_cast<uint8_t>(shared), at[1] = static_cast<uint8_t>(held);
      at[2] = static_cast<uint8_t>(value.size());
      at += 3;
    } else {
      at = PutLength(PutLength(PutLength(at, shared), held), value.size());
    }
    CopyShort(at, key.data() + shared, held);
    CopyShort(at + held, value.data(), value.size());
    return;
  }
  PutLittle(at, static_cast<uint16_t>(key.size()));
  PutLittle(at + 2, static_cast<uint16_t>(value.size()));
  std::memcpy(at + EntryHeader, key.data(), key.size());
  std::memcpy(at + EntryHeader + key.size(), value.data(), value.size());
}

// The bytes an entry of need bytes takes at the end of a page: a packed one starts no nearer that end than the most
// its three lengths take, where a reader reads them (the bytes after it left zero).
size_t TopEntryRoom(bool packed, size_t need) { return packed ? std::max(need, PackedEntryHeader) : need; }
// The most bytes a move of entries between nodes where they stand plans to fill of a page: closing a node up may
// leave a few bytes at the page's end (TopEntryRoom).
constexpr size_t MostFilledInPlace = PageBodySize - PackedEntryHeader;

// Puts an entry as entry i of the node whose body has room for it (its offset and need bytes below its lowest, or
// TopEntryRoom in an empty node, a leaf whose entries all moved elsewhere).
void InsertEntry(uint8_t* body, size_t i, size_t need, bool packed, bool head, size_t shared, std::string_view key,
                 std::string_view value) {
  const size_t count = GetLittle<uint16_t>(body + 1);
  const size_t at = GetLittle<uint16_t>(body + LowestAt) - (count == 0 ? TopEntryRoom(packed, need) : need);
  uint16_t offset = static_cast<uint16_t>(at);
  if (packed && head) offset |= HeadFlag;
  WriteEntry(body + at, packed, shared, key, value);
  uint8_t* offsets = body + NodeHeader;
  std::memmove(offsets + 2 * (i + 1), offsets + 2 * i, 2 * (count - i));
  PutLittle(offsets + 2 * i, offset);
  PutLittle(body + 1, static_cast<uint16_t>(count + 1));
  PutLittle(body + LowestAt, static_cast<uint16_t>(at));
}

// Puts an entry as entry i where layout (its shared bytes, and HeadFlag for a head) says how it lies there.
void InsertLaidOut(uint8_t* body, size_t i, bool packed, uint16_t layout, std::string_view key,
                   std::string_view value) {
  const size_t shared = layout & ~HeadFlag;
  InsertEntry(body, i, EntrySize(packed, shared, key.size(), value.size()), packed, (layout & HeadFlag) != 0, shared,
              key, value);
}

// Room for a key put together from a packed node.
using KeyRoom = std::array<char, MostKeyBytes>;

// A node's entries as its page holds them. Every offset, count and length is kept inside the page whatever the page
// holds: a page read in place can change beneath the reader (it is then read again), and must not lead it outside.
struct View {
  static constexpr size_t MostEntries = (PageBodySize - NodeHeader) / 2;

  // A packed entry's parts.
  struct Parts {
    size_t shared, keyAt, keyLength, valueAt, valueLength;
  };

  const uint8_t* body;
  bool Branch() const { return body[0] & 1; }
  bool Packed() const { return body[0] & PackedKind; }
  uint16_t Count() const { return static_cast<uint16_t>(std::min<size_t>(GetLittle<uint16_t>(body + 1), MostEntries)); }
  bool IsHead(size_t i) const { return !Packed() || (Offset(i) & HeadFlag); }
  size_t HeadAtOrBefore(size_t i) const {
    while (i > 0 && !IsHead(i)) --i;
    return i;
  }
  size_t HeadAfter(size_t i, size_t limit) const {
    while (i < limit && !IsHead(i)) ++i;
    return i;
  }
  uint16_t Offset(size_t i) const { return GetLittle<uint16_t>(body + NodeHeader + 2 * i); }
  // EntryStart of a packed node's entry.
  static size_t PackedEntryStart(uint16_t offset) {
    return std::min<size_t>(offset & 0x7FFF, PageBodySize - PackedEntryHeader);
  }
  // Where an entry whose offset word is offset starts.
  size_t EntryStart(uint16_t offset) const {
    return Packed() ? PackedEntryStart(offset) : std::min<size_t>(offset & 0x7FFF, PageBodySize - EntryHeader);
  }
  size_t EntryAt(size_t i) const { return EntryStart(Offset(i)); }
  // Read by every step of a search's walk: kept inline, so that the parts a caller leaves unused are not read. Most
  // entries' lengths take a byte each.
  [[gnu::always_inline]] Parts PackedParts(size_t i) const { return PackedPartsOfShort(PackedEntryStart(Offset(i))); }
  [[gnu::always_inline]] Parts PackedPartsAt(size_t at) const {
    Parts p;
    p.shared = GetLength(body, at);
    size_t keyLength = GetLength(body, at), valueLength = GetLength(body, at);
    p.keyAt = at;
    p.keyLength = std::min(keyLength, PageBodySize - at);
    p.valueAt = at + p.keyLength;
    p.valueLength = std::min(valueLength, PageBodySize - p.valueAt);
    return p;
  }
  // The same where most entries' lengths take a byte each, as in leaves: one test for the three.
  [[gnu::always_inline]] Parts PackedPartsOfShort(size_t at) const {
    const uint8_t lengths[3] = {body[at], body[at + 1], body[at + 2]};
    if ((lengths[0] | lengths[1] | lengths[2]) & 0x80) return PackedPartsAt(at);
    const size_t keyAt = at + 3, keyLength = std::min<size_t>(lengths[1], PageBodySize - keyAt);
    return Parts{lengths[0], keyAt, keyLength, keyAt + keyLength,
                 std::min<size_t>(lengths[2], PageBodySize - keyAt - keyLength)};
  }
  // The key of entry i of a plain node.
  std::string_view PlainKey(size_t i) const {
    size_t at = EntryAt(i);
    return {Chars(at + EntryHeader), KeyLength(at)};
  }
  // The key of entry i: in the page, or put together in room (needed only for a packed entry not a head).
  std::string_view Key(size_t i, KeyRoom* room) const {
    if (!Packed()) return PlainKey(i);
    if (HeadAtOrBefore(i) == i) return HeadKey(i);
    return {room->data(), KeyInto(i, *room)};
  }
  // Puts the key of packed entry i together in room and gives its length; previousLength, when given, is that of
  // the key of entry i - 1, which room holds. parts, when given, receives entry i's.
  size_t KeyInto(size_t i, KeyRoom& room, std::optional<size_t> previousLength = std::nullopt,
                 Parts* parts = nullptr) const {
    if (previousLength && i > 0 && !IsHead(i)) {
      const Parts p = PackedParts(i);
      if (parts) *parts = p;
      return Follow(room, *previousLength, p);
    }
    const size_t head = HeadAtOrBefore(i);
    size_t length = HeadInto(room, head);
    for (size_t j = head + 1; j <= i; ++j) length = Follow(room, length, PackedParts(j));
    if (parts) *parts = PackedParts(i);
    return length;
  }
  // Calls f(i, key) for every entry in order, a packed key put together in room from the one before.
  template <typename F>
  void EachKey(KeyRoom& room, F&& f) const {
    size_t length = 0;
    for (size_t i = 0; i < Count(); ++i) {
      if (!Packed()) {
        f(i, PlainKey(i));
        continue;
      }
      length = i == 0 || IsHead(i) ? HeadInto(room, i) : Follow(room, length, PackedParts(i));
      f(i, std::string_view(room.data(), length));
    }
  }
  std::string_view Value(size_t i) const {
    if (Packed()) {
      Parts p = PackedParts(i);
      return {Chars(p.valueAt), p.valueLength};
    }
    size_t at = EntryAt(i), keyLength = KeyLength(at);
    size_t length = std::min<size_t>(GetLittle<uint16_t>(body + at + 2), PageBodySize - at - EntryHeader - keyLength);
    return {Chars(at + EntryHeader + keyLength), length};
  }
  TreeRoot Child(size_t i) const {
    return ChildAt(static_cast<size_t>(Value(i).data() - reinterpret_cast<const char*>(body)));
  }
  // Entry i of a plain node: its key's number and the child its value names, read in one pass over the entry.
  std::pair<uint64_t, TreeRoot> PlainNumberAndChild(size_t i) const {
    const size_t at = EntryAt(i), keyLength = KeyLength(at);
    return {KeyNumber({Chars(at + EntryHeader), keyLength}), ChildAt(at + EntryHeader + keyLength)};
  }
  // The bytes entry i takes in the layout, its offset aside.
  size_t EntryBytes(size_t i) const {
    const std::string_view value = Value(i);
    return static_cast<size_t>(value.data() + value.size() - Chars(EntryAt(i)));
  }
  size_t Lowest() const { return std::min<size_t>(GetLittle<uint16_t>(body + LowestAt), PageBodySize); }
  // Entries are packed from the page's end without gaps.
  size_t Used() const { return NodeHeader + 2 * Count() + (PageBodySize - Lowest()); }
  // The key of a packed entry a search put together on its way: room holds it when slot is the entry's.
  struct Assembled {
    KeyRoom* room = nullptr;
    size_t slot = SIZE_MAX;
    size_t length = 0;
    size_t valueAt = 0, valueLength = 0;  // where the entry's value lies
  };
  // First entry whose key is above key (above) or not below it; equal, when given, tells whether it is key.
  [[gnu::always_inline]] size_t Search(const Sought& key, bool above, Span span = {}, bool* equal = nullptr,
                                       Assembled* assembled = nullptr) const {
    std::optional<size_t> guess = span.Guess(key.number, Count());
    return Packed() ? SearchPacked(key, above, 0, Count(), guess, equal, assembled)
                    : SearchFrom(key, above, 0, Count(), guess, equal);
  }
  // Where key goes in a packed node: the first entry not below it, whether that entry is key, the bytes key shares
  // with the entry before it, and the heads around that entry (head at or before the entry before, next after).
  struct Place {
    size_t at = 0;
    bool found = false;
    size_t shared = 0;
    size_t head = 0, next = 0;
  };
  // Halves among the heads, then walks the run after the last head below key without putting keys together: an
  // entry that shares more with the key before than key does lies below key still; any other has the bytes it holds
  // compared with key's past those it shares (which may be fewer than the keys have in common).
  // In the last leaf of a tree (last), where keys above all it holds mostly go, the last head is probed first.
  Place PackedPlace(const Sought& key, bool last) const {
    const size_t count = Count();
    if (count == 0) return {};
    size_t l = 0, r = count;
    bool lKnown = false;
    // Narrows [l, r) to the side of head where key lies; true when head is key.
    auto probe = [&](size_t head) {
      const int c = key.CompareWith(HeadKey(head));
      (c < 0 ? l : r) = head;
      lKnown |= c < 0;
      return c == 0;
    };
    if (last) {
      const size_t head = HeadAtOrBefore(count - 1);
      if (head > 0 && probe(head)) return {head, true, 0, head, head};
    }
    for (;;) {
      size_t mid = l + (r - l) / 2, head = HeadAtOrBefore(mid);
      if (head <= l) head = HeadAfter(mid + 1, r);
      if (head >= r) break;
      if (probe(head)) return {head, true, 0, head, head};
    }
    if (!lKnown) {
      const int c = key.CompareWith(HeadKey(0));
      if (c >= 0) return {0, c == 0, 0, 0, r};
    }
    const std::string_view first = HeadKey(l);
    size_t matched = SharedPrefix(first, key.key), length = first.size();
    for (size_t i = l + 1; i < r; ++i) {
      const Parts p = PackedParts(i);
      const size_t shared = std::min(p.shared, length), held = std::min(p.keyLength, MostKeyBytes - shared);
      length = shared + held;
      if (shared > matched) continue;
      const std::string_view own{Chars(p.keyAt), held}, rest = key.key.substr(shared);
      const size_t same = SharedPrefix(own, rest);
      if (same == rest.size() || (same < held && uint8_t(own[same]) > uint8_t(rest[same])))
        return {i, same == rest.size() && same == held, matched, l, r};
      matched = shared + same;
    }
    return {r, false, matched, l, r};
  }
  // The numbers of the keys of the entries a search compared nearest to where it ends, on either side.
  struct Probed {
    struct Near {
      size_t at = SIZE_MAX;
      uint64_t number = 0;
    };
    Near before, after;
  };
  // The child whose keys may include key: the last whose lowest key is not above it. Its span is that of its keys.
  size_t ChildFor(const Sought& key, Span span = {}, Span* childSpan = nullptr) const {
    std::optional<size_t> guess = span.Guess(key.number, Count());
    if (guess) ++*guess;
    // Branches are written plain; a packed one is met only in a page changed beneath the reader.
    Probed probed;
    size_t child = (Packed() ? SearchPacked(key, true, 1, Count(), guess, nullptr)
                             : SearchFrom(key, true, 1, Count(), guess, nullptr, childSpan ? &probed : nullptr)) - 1;
    if (childSpan) {
      KeyRoom room;
      auto keyNumber = [&](size_t i) {
        if (probed.before.at == i) return probed.before.number;
        if (probed.after.at == i) return probed.after.number;
        return KeyNumber(Packed() ? Key(i, &room) : PlainKey(i));
      };
      childSpan->low = child == 0 ? span.low : keyNumber(child);
      childSpan->high = child + 1 == Count() ? span.high : keyNumber(child + 1);
    }
    return child;
  }

 private:
  const char* Chars(size_t at) const { return reinterpret_cast<const char*>(body + at); }
  // The child a value at at names. A value too short for a child's (only in a page changed beneath the reader) is
  // read where one would fit.
  TreeRoot ChildAt(size_t at) const {
    const uint8_t* v = body + std::min(at, PageBodySize - ChildValueSize);
    return TreeRoot{PageRef{GetLittle<uint32_t>(v), GetLittle<uint64_t>(v + 4)}, GetLittle<uint64_t>(v + 12)};
  }
  size_t KeyLength(size_t at) const {
    return std::min<size_t>(GetLittle<uint16_t>(body + at), PageBodySize - at - EntryHeader);
  }
  [[gnu::always_inline]] std::string_view HeadKey(size_t head) const {
    Parts p = PackedParts(head);
    return {Chars(p.keyAt), std::min(p.keyLength, MostKeyBytes)};
  }
  // Puts the whole key of head into room and gives its length.
  [[gnu::always_inline]] size_t HeadInto(KeyRoom& room, size_t head) const {
    const Parts p = PackedParts(head);
    const size_t length = std::min(p.keyLength, MostKeyBytes);
    CopyKeyBytes(room, 0, p.keyAt, length);
    return length;
  }
  // The key of the entry p after the key of length in room.
  size_t Follow(KeyRoom& room, size_t length, const Parts& p) const {
    size_t shared = std::min(p.shared, length), held = std::min(p.keyLength, MostKeyBytes - shared);
    CopyKeyBytes(room, shared, p.keyAt, held);
    return shared + held;
  }
  // Copies count key bytes from body[at] to room[offset] (count within both). Keys are short: where the page and the
  // room reach 16 bytes further, they move as two words rather than by a call to the library.
  void CopyKeyBytes(KeyRoom& room, size_t offset, size_t at, size_t count) const {
    if (count <= 16 && at + 16 <= PageBodySize && offset + 16 <= room.size()) {
      uint64_t words[2];
      std::memcpy(words, body + at, 16);
      std::memcpy(room.data() + offset, words, 16);
      return;
    }
    std::memcpy(room.data() + offset, body + at, count);
  }

  static size_t Hit(size_t at, bool above, bool* equal) {
    if (equal) *equal = !above;
    return above ? at + 1 : at;
  }

  // The first entry of [lo, hi) at or above key (above it, with above). With a guess, it probes the guess, then
  // steps away from it towards key by 1, 2, 4... entries until it passes key, then halves what is left: a guess off
  // by d entries costs about 2 log d probes. Keys are unique: a probe that meets key ends it.
  // Compares entry at with key as Sought::CompareWith does; probed, when given, keeps its key's number as the
  // nearest one before or after where the search ends (probes close in on it).
  int Probe(const Sought& key, bool above, size_t at, Probed* probed) const {
    const std::string_view entry = PlainKey(at);
    if (!probed) return key.CompareWith(entry);
    const uint64_t n = KeyNumber(entry);
    const int c = n != key.number ? (n < key.number ? -1 : 1) : CompareKeys(entry, key.key);
    (c < 0 || (c == 0 && above) ? probed->before : probed->after) = {at, n};
    return c;
  }

  size_t SearchFrom(const Sought& key, bool above, size_t lo, size_t hi, std::optional<size_t> guess,
                    bool* equal, Probed* probed = nullptr) const {
    if (equal) *equal = false;
    if (guess && lo < hi) {
      size_t at = std::clamp(*guess, lo, hi - 1);
      int c = Probe(key, above, at, probed);
      if (c == 0) return Hit(at, above, equal);
      if (c < 0) {  // key lies above at: step up
        for (size_t step = 1;; step *= 2) {
          lo = at + 1;
          if (lo >= hi) break;
          at = std::min(hi - 1, at + step);
          c = Probe(key, above, at, probed);
          if (c == 0) return Hit(at, above, equal);
          if (c > 0) {
            hi = at;
            break;
          }
        }
      } else {  // key lies below at: step down
        hi = at;
        for (size_t step = 1; lo < hi; step *= 2) {
          at = at - lo >= step ? at - step : lo;
          c = Probe(key, above, at, probed);
          if (c == 0) return Hit(at, above, equal);
          if (c < 0) {
            lo = at + 1;
            break;
          }
          hi = at;
        }
      }
    }
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      int c = Probe(key, above, mid, probed);
      if (c == 0) return Hit(mid, above, equal);
      if (c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // The same in a packed node: the head at the guess and a walk on from it first, then halves among the heads and a
  // walk from the last head before key. Entries before lo (a branch's first) count as before key.
  size_t SearchPacked(const Sought& key, bool above, size_t lo, size_t hi, std::optional<size_t> guess,
                      bool* equal, Assembled* assembled = nullptr) const {
    if (equal) *equal = false;
    if (hi <= lo) return lo;
    // l: a head (entry 0 is one), known to be before key once lKnown; r: the first entry known not to be (hi at
    // first), atR its comparison.
    size_t l = 0, r = hi;
    bool lKnown = false;
    int atR = 1;
    auto before = [&](int c) { return above ? c <= 0 : c < 0; };
    auto probe = [&](size_t head) {
      std::string_view whole = HeadKey(head);
      int c = key.CompareWith(whole);
      const bool isBefore = before(c);
      (isBefore ? l : r) = head;
      if (isBefore)
        lKnown = true;
      else
        atR = c;
      return isBefore;
    };
    // From l up to limit, each key put together from the one before (a head's holds it whole): r becomes the first
    // entry not before key, if one is met; l the last head passed.
    KeyRoom ownRoom;
    KeyRoom& room = assembled && assembled->room ? *assembled->room : ownRoom;
    auto walk = [&](size_t limit) {
      size_t length = HeadInto(room, l);
      for (size_t i = l + 1; i < limit; ++i) {
        const Parts p = PackedParts(i);
        length = Follow(room, length, p);
        if (int c = key.CompareWith({room.data(), length}); !before(c)) {
          r = i, atR = c;
          if (assembled) *assembled = Assembled{assembled->room, i, length, p.valueAt, p.valueLength};
          return true;
        }
        if (IsHead(i)) l = i;
      }
      return limit == r;
    };
    auto done = [&]() { return Result(r, lo, hi, atR, equal); };
    // The guessed place: most often key lies in the run that starts at the head there, or the one after it.
    if (guess && *guess < r) {
      const size_t head = HeadAtOrBefore(*guess);
      if (probe(head)) {
        if (walk(std::min(r, head + 2 * HeadEvery))) return done();
      } else if (atR == 0 && head >= lo) {
        return done();  // the key itself: keys are unique
      } else if (head > 0) {
        probe(HeadAtOrBefore(head - 1));
      }
    }
    for (;;) {
      size_t mid = l + (r - l) / 2, head = HeadAtOrBefore(mid);
      if (head <= l) head = HeadAfter(mid + 1, r);
      if (head >= r) break;
      probe(head);
    }
    if (!lKnown && !probe(0)) return done();
    walk(r);
    return done();
  }

  static size_t Result(size_t at, size_t lo, size_t hi, int comparison, bool* equal) {
    if (at < lo) return lo;
    if (equal) *equal = at < hi && comparison == 0;
    return at;
  }
};

View ViewOf(const PagePtr& page) { return View{PageBody(*page)}; }

// Reads a node's keys one after the other from entry first on, each packed one put together from the one before.
class KeyReader {
 public:
  KeyReader(View v, size_t first) : v_(v), next_(first) {}
  // The next entry's key: good until the next call.
  std::string_view Next() {
    if (!v_.Packed()) return v_.PlainKey(next_++);
    length_ = started_ ? v_.KeyInto(next_, room_, length_) : v_.KeyInto(next_, room_);
    started_ = true;
    ++next_;
    return {room_.data(), length_};
  }

 private:
  View v_;
  size_t next_;
  KeyRoom room_;
  size_t length_ = 0;
  bool started_ = false;
};

// Takes entries [first, end) out of a node's body, closing up the bytes and the offsets they took (those freed are
// zeroed). Taken from the front of a packed node, the entry left first is for the caller to make a head. A packed
// entry closed up to the page's end that would start nearer it than TopEntryRoom allows moves down with all the
// others, the bytes after it left zero.
void CutEntries(uint8_t* body, size_t first, size_t end) {
  const View v{body};
  const size_t count = v.Count(), lowest = v.Lowest();
  if (first >= end || end > count) return;
  struct Cut {
    size_t at, size;
  };
  std::vector<Cut> cuts(end - first);
  for (size_t j = first; j < end; ++j) cuts[j - first] = {v.EntryAt(j), v.EntryBytes(j)};
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.at > b.at; });
  // Entries written one after the other lie together: cut as one, fewer cuts to pass.
  size_t joined = 0;
  for (size_t k = 1; k < cuts.size(); ++k) {
    if (cuts[k].at + cuts[k].size == cuts[joined].at)
      cuts[joined] = {cuts[k].at, cuts[k].size + cuts[joined].size};
    else
      cuts[++joined] = cuts[k];
  }
  cuts.resize(joined + 1);
  // Each stretch below a cut moves up by the bytes cut above it, the highest stretch first.
  size_t shift = 0;
  for (size_t k = 0; k < cuts.size(); ++k) {
    shift += cuts[k].size;
    const size_t below = k + 1 < cuts.size() ? cuts[k + 1].at + cuts[k + 1].size : lowest;
    std::memmove(body + below + shift, body + below, cuts[k].at - below);
  }
  auto movedUp = [&](size_t at) {
    if (at > cuts.front().at) return size_t{0};
    if (at < cuts.back().at) return shift;
    size_t up = 0;
    for (size_t k = 0; k < cuts.size() && cuts[k].at > at; ++k) up += cuts[k].size;
    return up;
  };
  uint8_t* offsets = body + NodeHeader;
  size_t kept = 0, top = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i == first) i = end;
    if (i == count) break;
    const uint16_t offset = GetLittle<uint16_t>(offsets + 2 * i);
    const size_t at = offset & 0x7FFF, closed = at + movedUp(at);
    top = std::max(top, closed);
    PutLittle(offsets + 2 * kept++, static_cast<uint16_t>((offset & HeadFlag) | closed));
  }
  std::memset(offsets + 2 * kept, 0, 2 * (count - kept));
  std::memset(body + lowest, 0, shift);
  size_t closedLowest = lowest + shift;
  const size_t highest = PageBodySize - PackedEntryHeader;
  if (v.Packed() && top > highest) {
    const size_t down = top - highest;
    std::memmove(body + closedLowest - down, body + closedLowest, PageBodySize - closedLowest);
    std::memset(body + PageBodySize - down, 0, down);
    for (size_t i = 0; i < kept; ++i)
      PutLittle(offsets + 2 * i, static_cast<uint16_t>(GetLittle<uint16_t>(offsets + 2 * i) - down));
    closedLowest -= down;
  }
  PutLittle(body + 1, static_cast<uint16_t>(kept));
  PutLittle(body + LowestAt, static_cast<uint16_t>(closedLowest));
}

// A root has no fences above it: its span is reckoned from its own keys (a branch's first key is unused) as if they
// lay evenly, widened by one entry's share at each end.
Span OwnSpan(View v) {
  size_t first = v.Branch() ? 1 : 0, count = v.Count();
  if (count < first + 2) return {};
  KeyRoom room;
  uint64_t low = KeyNumber(v.Key(first, &room)), high = KeyNumber(v.Key(count - 1, &room));
  if (high <= low) return {};
  uint64_t share = (high - low) / (count - 1 - first);
  if (v.Branch()) low = low >= share ? low - share : 0;
  return Span{low, high <= UINT64_MAX - share ? high + share : UINT64_MAX};
}

// A search for key in a node reads its entry count and then the offset of its guess. A leaf's entry count is the
// count beneath it in its parent, so the offset is fetched along with the count.
void PrefetchGuess(const PagePtr& page, const TreeRoot& child, const Sought& key, Span span) {
  constexpr size_t MaxEntries = (PageBodySize - NodeHeader) / (2 + EntryHeader);
  if (std::optional<size_t> guess = span.Guess(key.number, child.count); guess && *guess < MaxEntries)
    __builtin_prefetch(PageBody(*page) + NodeHeader + 2 * *guess);
}

void PutChild(uint8_t* at, const TreeRoot& child) {
  PutLittle(at, child.ref.page);
  PutLittle(at + 4, child.ref.commit);
  PutLittle(at + 12, child.count);
}

std::string ChildValue(const TreeRoot& child) {
  std::string v(ChildValueSize, '\0');
  PutChild(reinterpret_cast<uint8_t*>(v.data()), child);
  return v;
}

TreeRoot ChildOf(std::string_view value) {
  const auto* v = reinterpret_cast<const uint8_t*>(value.data());
  return TreeRoot{PageRef{GetLittle<uint32_t>(v), GetLittle<uint64_t>(v + 4)}, GetLittle<uint64_t>(v + 12)};
}

// Copies count bytes in words of CopyWord bytes, at least one, reading and writing up to a word past count (from
// reaches that far, to has room and holds nothing there yet): short keys move without a call to the library, and
// most in one word without a test.
constexpr size_t CopyWord = 16;
inline void CopyAhead(char* to, const char* from, size_t count) {
  size_t i = 0;
  do {
    uint64_t words[2];
    std::memcpy(words, from + i, CopyWord);
    std::memcpy(to + i, words, CopyWord);
    i += CopyWord;
  } while (i < count);
}

using Entry = std::pair<std::string_view, std::string_view>;

// Points the keys of the first count entries, which lie in from, at the same bytes copied to to.
void RebaseKeys(std::vector<Entry>& entries, size_t count, const char* from, const char* to) {
  for (size_t i = 0; i < count; ++i)
    entries[i].first = std::string_view(to + (entries[i].first.data() - from), entries[i].first.size());
}

// The bytes entries take in a node (with their offsets), added in order: a packed entry holds its key without the
// bytes it shares with the one before (common: their leading bytes alike), but for heads.
struct Sizer {
  explicit Sizer(bool packedLayout) : packed(packedLayout) {}
  bool packed;
  bool head = true;  // whether the next entry is one
  size_t run = 0, runBytes = 0;  // entries and bytes from the last head on

  size_t Shared(size_t common) const { return packed && !head ? common : 0; }
  // What e takes as the next entry.
  size_t Bytes(const Entry& e, size_t common) const {
    return 2 + EntrySize(packed, Shared(common), e.first.size(), e.second.size());
  }
  // Counts in an entry of bytes (as Bytes gave) as the next.
  void Take(size_t bytes) {
    if (head) run = 0, runBytes = 0;
    ++run;
    runBytes += bytes;
    head = run >= HeadEvery || runBytes >= HeadBytes;
  }
  // Takes e in as the next (common: the leading bytes it shares with the entry before it), adding what it takes to
  // bytes; gives how it lies (for InsertLaidOut).
  uint16_t Lay(const Entry& e, size_t common, size_t& bytes) {
    const size_t taken = Bytes(e, common);
    const uint16_t layout = static_cast<uint16_t>(Shared(common) | (packed && head ? HeadFlag : 0));
    Take(taken);
    bytes += taken;
    return layout;
  }
};

// A Sizer that has taken in the last run of node v, for entries put after its last.
Sizer SizerAfterLast(const View& v) {
  Sizer sizer{v.Packed()};
  if (v.Packed() && v.Count() > 0)
    for (size_t j = v.HeadAtOrBefore(v.Count() - 1); j < v.Count(); ++j) sizer.Take(2 + v.EntryBytes(j));
  return sizer;
}

// An entry to go in among a node's entries, at its place there.
struct AddedEntry {
  std::string_view key, value;
  size_t at;
};

// Entries moving from a leaf (the donor) into the leaf beside it (the receiver) at their facing edges, planned
// against both as they stand: a receiver before the donor (toLeft) takes the donor's first entries after its last,
// in the run that ends it; one after takes the donor's last entries before its first, as a run from a new head.
struct EdgeMove {
  struct Moving {
    std::string_view key, value;  // the key kept in keyBytes, from keyAt
    size_t keyAt;
    uint16_t layout;  // its shared bytes in the receiver, and HeadFlag for a head
  };
  std::vector<Moving> moving;  // in order
  std::string keyBytes;
  size_t cutFrom = 0, cutTo = 0;  // the donor's own entries that leave
  bool addedMoves = false;  // whether the donor's added entry goes with them
  // The donor's first entry left, when the front leaves and it is no head: rewritten as one.
  bool newHead = false;
  std::string headKey, headValue;
  std::string low;  // the lowest key of the right one of the two after: the donor's first left, or the first moved
  size_t donorUsed = 0, receiverUsed = 0;  // the bytes each takes after, the added entry as a head where it stays
};

// Plans the receiver's taking entries until it holds target bytes (at least one entry; the donor keeps one). The
// receiver takes receiverUsed bytes before (it may have given its own entries up to receiverCutTo away first);
// added, when given, is an entry going into the donor. False when the layout cannot be reckoned so.
bool PlanEdgeMove(const View& donor, const View& receiver, size_t receiverUsed, size_t receiverCutTo, bool toLeft,
                  size_t target, const AddedEntry* added, EdgeMove& move) {
  const bool packed = donor.Packed();
  const size_t n = donor.Count(), count = receiver.Count(), at = added ? added->at : SIZE_MAX;
  const size_t all = n + (added ? 1 : 0);  // the donor's entries with the added one, v
  if (receiver.Branch() || donor.Branch() || receiver.Packed() != packed || count == 0 || all < 2 ||
      (added && at > n))
    return false;
  auto entryOf = [&](size_t v, KeyReader& reader) -> Entry {
    if (v == at) return {added->key, added->value};
    return {reader.Next(), donor.Value(v < at ? v : v - 1)};
  };
  auto donorIndex = [&](size_t v) { return v <= at ? v : v - 1; };  // of the donor's first own entry from v on
  // Room for as many as mostly move.
  move.moving.reserve(32);
  move.keyBytes.reserve(1024);
  auto lastMoved = [&]() {
    return std::string_view(move.keyBytes).substr(move.moving.back().keyAt, move.moving.back().key.size());
  };
  auto commonWith = [&](std::string_view before, const Entry& e) {
    return packed && !before.empty() ? SharedPrefix(before, e.first) : size_t{0};
  };
  size_t from = 0, to = 0, bytesMoved = 0;
  auto take = [&](const Entry& e, Sizer& sizer, size_t common) {
    // Its key pointed at keyBytes once all are in.
    move.moving.push_back({e.first, e.second, move.keyBytes.size(), sizer.Lay(e, common, bytesMoved)});
    move.keyBytes.append(e.first);
  };
  if (toLeft) {
    // The run that ends the receiver must be as it stands.
    if (receiverCutTo > receiver.HeadAtOrBefore(count - 1)) return false;
    Sizer sizer = SizerAfterLast(receiver);
    KeyRoom room;
    std::string_view before = receiver.Key(count - 1, &room);
    KeyReader reader(donor, 0);
    for (;; ++to) {
      const Entry e = entryOf(to, reader);
      const size_t common = commonWith(before, e);
      if (to + 1 == all || (to > 0 && receiverUsed + bytesMoved + sizer.Bytes(e, common) > target)) {
        move.low = e.first;
        break;
      }
      take(e, sizer, common);
      before = lastMoved();
    }
  } else {
    // Reckoned from the last entry back by the bytes each takes in the donor, then laid out from the first.
    from = all;
    for (size_t bytes = 0; from > 1; --from, bytesMoved += bytes) {
      const size_t v = from - 1;
      bytes = 2 + (v == at ? EntrySize(packed, 0, added->key.size(), added->value.size())
                           : donor.EntryBytes(v < at ? v : v - 1));
      if (from < all && receiverUsed + bytesMoved + bytes > target) break;
    }
    to = all, bytesMoved = 0;
    Sizer sizer{packed};
    KeyReader reader(donor, donorIndex(from));
    for (size_t v = from; v < to; ++v) {
      const Entry e = entryOf(v, reader);
      take(e, sizer, commonWith(v > from ? lastMoved() : std::string_view(), e));
    }
  }
  for (EdgeMove::Moving& m : move.moving) m.key = std::string_view(move.keyBytes).substr(m.keyAt, m.key.size());
  if (!toLeft) move.low = move.moving.front().key;
  move.addedMoves = added && at >= from && at < to;
  move.cutFrom = toLeft ? 0 : donorIndex(from);
  move.cutTo = toLeft ? donorIndex(to) : n;
  move.donorUsed =
      donor.Used() + (added && !move.addedMoves ? 2 + EntrySize(packed, 0, added->key.size(), added->value.size()) : 0);
  for (size_t j = move.cutFrom; j < move.cutTo; ++j) move.donorUsed -= 2 + donor.EntryBytes(j);
  move.newHead = toLeft && packed && move.cutTo < n && !donor.IsHead(move.cutTo);
  if (move.newHead) {
    KeyRoom room;
    move.headKey = donor.Key(move.cutTo, &room), move.headValue = donor.Value(move.cutTo);
    move.donorUsed += EntrySize(packed, 0, move.headKey.size(), move.headValue.size()) - donor.EntryBytes(move.cutTo);
  }
  move.receiverUsed = receiverUsed + bytesMoved;
  return true;
}

// Carries out a planned move: the entries put into the receiver's body, then cut from the donor's.
void CarryOut(const EdgeMove& move, bool toLeft, uint8_t* receiver, uint8_t* donor) {
  const bool packed = View{donor}.Packed();
  const size_t count = View{receiver}.Count();
  for (size_t k = 0; k < move.moving.size(); ++k) {
    const EdgeMove::Moving& m = move.moving[k];
    InsertLaidOut(receiver, toLeft ? count + k : k, packed, m.layout, m.key, m.value);
  }
  CutEntries(donor, move.cutFrom, move.newHead ? move.cutTo + 1 : move.cutTo);
  if (move.newHead) InsertLaidOut(donor, 0, packed, HeadFlag, move.headKey, move.headValue);
}

}  // namespace

// A node taken apart: its entries are views into the pages it was read from (copies of the commit's own) and into
// bytes it keeps.
struct PageTree::Node {
  using Entry = reqcore::Entry;
  bool branch = false;
  bool packed = false;  // written in the packed layout
  std::vector<Entry> entries;
  // The page it was read from and the keys put together from it, when packed; those of the nodes it took over.
  PagePtr page;
  std::unique_ptr<char[]> keys;
  std::vector<PagePtr> pages;
  std::list<std::string> kept;
  std::vector<std::unique_ptr<char[]>> keyBytes;

  std::string_view Keep(std::string bytes) { return kept.emplace_back(std::move(bytes)); }
  // Takes over the bytes other's entries lie in.
  void Adopt(Node& other) {
    if (other.page) pages.push_back(std::move(other.page));
    pages.insert(pages.end(), other.pages.begin(), other.pages.end());
    kept.splice(kept.end(), other.kept);
    if (other.keys) keyBytes.push_back(std::move(other.keys));
    for (auto& bytes : other.keyBytes) keyBytes.push_back(std::move(bytes));
    other.keyBytes.clear();
  }

  // The leading bytes each entry's key shares with the key before it: none in the plain layout, nor for the first.
  std::vector<uint16_t> Commons() const {
    std::vector<uint16_t> commons(entries.size());
    if (packed)
      for (size_t i = 1; i < entries.size(); ++i)
        commons[i] = static_cast<uint16_t>(SharedPrefix(entries[i - 1].first, entries[i].first));
    return commons;
  }
  size_t Bytes() const { return Bytes(Commons(), 0, entries.size()); }
  // Puts entry e in as entry at, its own and the next entry's commons reckoned (commons as Commons gives them).
  void InsertAt(size_t at, Entry e, std::vector<uint16_t>& commons) {
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), e);
    commons.insert(commons.begin() + static_cast<std::ptrdiff_t>(at),
                   packed && at > 0 ? static_cast<uint16_t>(SharedPrefix(entries[at - 1].first, e.first)) : 0);
    if (packed && at + 1 < entries.size())
      commons[at + 1] = static_cast<uint16_t>(SharedPrefix(e.first, entries[at + 1].first));
  }
  // The bytes of entries [first, end) in a node of their own, each key as it stands.
  size_t Bytes(const std::vector<uint16_t>& commons, size_t first, size_t end) const {
    size_t bytes = NodeHeader;
    Sizer sizer{packed};
    for (size_t i = first; i < end; ++i) {
      const size_t entry = sizer.Bytes(entries[i], commons[i]);
      sizer.Take(entry);
      bytes += entry;
    }
    return bytes;
  }
  uint64_t Count(size_t first, size_t end) const {
    if (!branch) return end - first;
    uint64_t count = 0;
    for (size_t i = first; i < end; ++i) count += ChildOf(entries[i].second).count;
    return count;
  }
};

namespace {

// Writes a node into a page entry by entry, in key order: each entry below the one before, from the page's end down,
// and its offset after the one before.
class NodeWriter {
 public:
  NodeWriter(PageBuffer& page, bool branch, bool packed) : body_(PageBody(page)), branch_(branch), packed_(packed) {
    body_[0] = static_cast<uint8_t>((branch ? 1 : 0) | (packed ? PackedKind : 0));
  }
  // Writes entries from first on (common: the leading bytes each shares with the key before it) while the node
  // takes no more than limit bytes, the first entry whatever it takes, and gives the end. Heads and shared bytes
  // are reckoned anew from first; a branch's first key is not held, though counted.
  size_t Fill(const Entry* entries, const uint16_t* common, size_t first, size_t count, size_t limit) {
    return packed_ ? FillAs<true>(entries, common, first, count, limit)
                   : FillAs<false>(entries, common, first, count, limit);
  }
  size_t Bytes() const { return bytes_; }
  void Finish() {
    PutLittle(body_ + 1, static_cast<uint16_t>(count_));
    PutLittle(body_ + LowestAt, static_cast<uint16_t>(at_));
    std::memset(body_ + NodeHeader + 2 * count_, 0, at_ - NodeHeader - 2 * count_);
  }

 private:
  // The loop keeps its state in locals: the page's bytes it writes could otherwise change them.
  template <bool Packed>
  size_t FillAs(const Entry* entries, const uint16_t* common, size_t first, size_t count, size_t limit) {
    uint8_t* const body = body_;
    size_t at = PageBodySize, n = 0, bytes = NodeHeader, run = 0, runBytes = 0, i = first;
    bool head = true;
    if (branch_ && i < count) {  // its first key left out
      const std::string_view value = entries[i].second;
      const size_t size = EntrySize(false, 0, entries[i].first.size(), value.size());
      bytes += 2 + size;
      at -= EntrySize(false, 0, 0, value.size());
      WriteEntry(body + at, false, 0, {}, value);
      PutLittle(body + NodeHeader + 2 * n++, static_cast<uint16_t>(at));
      ++i;
    }
    for (; i < count; ++i) {
      const std::string_view key = entries[i].first, value = entries[i].second;
      const size_t shared = Packed && !head ? common[i] : 0;
      const size_t size = EntrySize(Packed, shared, key.size(), value.size());
      if (i > first && bytes + 2 + size > limit) break;
      const size_t room = n == 0 ? TopEntryRoom(Packed, size) : size;
      bytes += 2 + room;
      at -= room;
      if (room > size) std::memset(body + at + size, 0, room - size);
      WriteEntry(body + at, Packed, shared, key, value);
      PutLittle(body + NodeHeader + 2 * n++, static_cast<uint16_t>(at | (Packed && head ? HeadFlag : 0)));
      if (head) run = 0, runBytes = 0;
      ++run;
      runBytes += 2 + size;
      head = run >= HeadEvery || runBytes >= HeadBytes;
    }
    at_ = at, count_ = n, bytes_ = bytes;
    return i;
  }

  uint8_t* body_;
  bool branch_, packed_;
  size_t count_ = 0, at_ = PageBodySize, bytes_ = NodeHeader;
};

}  // namespace

// A node as stored: its lowest key (its fence in the parent) and where it lies.
struct PageTree::Piece {
  std::string low;
  TreeRoot root;
  size_t bytes;
};

std::string_view PageTree::Cursor::Key() const {
  const Step& step = path_.back();
  View v = ViewOf(step.page);
  if (!v.Packed()) return v.Key(step.slot, nullptr);
  // A packed key is kept with its page and slot: asked again it is there, and the next slot's is put together from it.
  Room& room = room_;
  KeyRoom& bytes = RoomBytes();
  const bool samePage = room.page == step.page;
  if (!samePage || room.slot != step.slot) {
    const bool follows = samePage && room.slot + 1 == step.slot;
    View::Parts parts;
    room.length = v.KeyInto(step.slot, bytes, follows ? std::optional<size_t>(room.length) : std::nullopt, &parts);
    if (!samePage) room.page = step.page;
    room.slot = step.slot;
    room.valueAt = parts.valueAt;
    room.valueLength = parts.valueLength;
    room.valueKnown = true;
  }
  return {bytes.data(), room.length};
}

std::array<char, PageTree::MaxEntryBytes>& PageTree::Cursor::RoomBytes() const {
  if (!room_.bytes) room_.bytes = std::make_unique<std::array<char, MaxEntryBytes>>();
  return *room_.bytes;
}

[[gnu::always_inline]] inline void PageTree::Cursor::Stand(size_t depth, const PagePtr& page, size_t slot) {
  if (depth == path_.size()) {
    path_.push_back({page, static_cast<uint16_t>(slot)});
    return;
  }
  Step& step = path_[depth];
  if (step.page != page) step.page = page;
  step.slot = static_cast<uint16_t>(slot);
}

[[gnu::always_inline]] inline void PageTree::Cursor::StandOnly(size_t depth) {
  path_.erase(path_.begin() + static_cast<std::ptrdiff_t>(std::min(depth, path_.size())), path_.end());
}

void PageTree::Cursor::KeepKey(size_t length, size_t valueAt, size_t valueLength) {
  room_.page = path_.back().page;
  room_.slot = path_.back().slot;
  room_.length = length;
  room_.valueAt = valueAt;
  room_.valueLength = valueLength;
  room_.valueKnown = true;
}

std::string_view PageTree::Cursor::Value() const {
  const Step& step = path_.back();
  // The lengths read with the key serve once: a page read in place can change beneath the reader, and a later look
  // reads them again.
  if (room_.valueKnown && room_.page == step.page && room_.slot == step.slot) {
    room_.valueKnown = false;
    return {reinterpret_cast<const char*>(PageBody(*step.page)) + room_.valueAt, room_.valueLength};
  }
  return ViewOf(step.page).Value(step.slot);
}

namespace {

// Offsets, lengths and order used as they stand: a page that checks but holds nonsense is damage all the same.
// One pass over the entries, each compared with the one before (a branch's first key is unused).
// A child's reference names a commit up to the one that wrote its branch.
bool ChildIsSound(const uint8_t* value, size_t length, PageRef ref) {
  return length == ChildValueSize && GetLittle<uint64_t>(value + 4) <= ref.commit;
}

// The same for a packed node: each length read inside the page, the first entry a head, heads whole, every other
// key sharing no more than the key before it has.
bool PackedNodeIsSound(const uint8_t* body, PageRef ref) {
  size_t count = GetLittle<uint16_t>(body + 1);
  bool branch = body[0] & 1;
  if (body[0] > (PackedKind | 1) || NodeHeader + 2 * count > PageBodySize || (branch && count == 0)) return false;
  KeyRoom keys[2];
  size_t lengths[2] = {0, 0}, lowest = PageBodySize;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t offset = GetLittle<uint16_t>(body + NodeHeader + 2 * i);
    const bool head = offset & HeadFlag;
    size_t at = offset & 0x7FFF, shared = 0, held = 0, valueLength = 0;
    if (at < NodeHeader + 2 * count || at + PackedEntryHeader > PageBodySize || (i == 0 && !head)) return false;
    lowest = std::min(lowest, at);
    shared = GetLength(body, at);
    held = GetLength(body, at);
    valueLength = GetLength(body, at);
    const KeyRoom& previous = keys[(i + 1) % 2];
    KeyRoom& key = keys[i % 2];
    if (at + held + valueLength > PageBodySize || (head ? shared != 0 : shared > lengths[(i + 1) % 2]) ||
        shared + held > MostKeyBytes)
      return false;
    std::memcpy(key.data(), previous.data(), shared);
    std::memcpy(key.data() + shared, body + at, held);
    lengths[i % 2] = shared + held;
    if (branch && !ChildIsSound(body + at + held, valueLength, ref)) return false;
    if (i > 0 && (i > 1 || !branch) &&
        CompareKeys({previous.data(), lengths[(i + 1) % 2]}, {key.data(), lengths[i % 2]}) >= 0)
      return false;
  }
  return GetLittle<uint16_t>(body + LowestAt) == lowest;
}

bool NodeIsSound(const PageBuffer& page, PageRef ref) {
  const uint8_t* body = PageBody(page);
  if (body[0] & PackedKind) return PackedNodeIsSound(body, ref);
  size_t count = GetLittle<uint16_t>(body + 1);
  bool branch = body[0] == 1;
  if (body[0] > 1 || NodeHeader + 2 * count > PageBodySize || (branch && count == 0)) return false;
  std::string_view previous;
  size_t lowest = PageBodySize;
  for (size_t i = 0; i < count; ++i) {
    size_t at = GetLittle<uint16_t>(body + NodeHeader + 2 * i);
    if (at < NodeHeader + 2 * count || at + EntryHeader > PageBodySize) return false;
    lowest = std::min(lowest, at);
    size_t keyLength = GetLittle<uint16_t>(body + at), valueLength = GetLittle<uint16_t>(body + at + 2);
    if (at + EntryHeader + keyLength + valueLength > PageBodySize) return false;
    std::string_view key(reinterpret_cast<const char*>(body + at + EntryHeader), keyLength);
    if (branch && !ChildIsSound(body + at + EntryHeader + keyLength, valueLength, ref)) return false;
    if (i > 0 && (i > 1 || !branch) && CompareKeys(previous, key) >= 0) return false;
    previous = key;
  }
  return GetLittle<uint16_t>(body + LowestAt) == lowest;
}

}  // namespace

// A branch of a version near the root (the root, or a child of it), copied with the numbers of its children's
// lowest keys (the first unused): a descent compares numbers here rather than reading and searching the page. The
// copy stays that version's whole: were the page changed beneath the copy, a later commit freed it, and no commit
// the reader moves on to reaches it again.
struct TopBranch {
  PageRef ref;
  uint64_t file = 0;
  PagePtr page;  // null: the node is no plain branch
  std::vector<uint64_t> numbers;
  std::vector<TreeRoot> childRoots;
  uint64_t low = 0, high = 0;  // the root's span
  // False for a version passed once and not taken apart: it is taken apart when passed again.
  bool takenApart = true;
  // The root's children as they were passed (null: not yet), each by its own reference.
  mutable std::vector<std::shared_ptr<const TopBranch>> children;
};

namespace {

// The first of [first, end), in order, above number (end when none): from where span (theirs) would place it, a
// few steps either way, then halving without branches.
const uint64_t* FirstAbove(const uint64_t* first, const uint64_t* end, uint64_t number, Span span) {
  constexpr int Steps = 4;
  if (std::optional<size_t> guess = span.Guess(number, static_cast<size_t>(end - first))) {
    const uint64_t* at = first + *guess;
    if (*at <= number) {
      for (int step = 0; step < Steps; ++step)
        if (++at == end || *at > number) return at;
      first = at;
    } else {
      for (int step = 0; step < Steps && at != first; ++step, --at)
        if (at[-1] <= number) return at;
      if (at == first || at[-1] <= number) return at;
      end = at;
    }
  }
  size_t count = static_cast<size_t>(end - first);
  if (count == 0) return end;
  for (; count > 1; count -= count / 2) first = first[count / 2] <= number ? first + count / 2 : first;
  return first + (*first <= number);
}

// The child of top whose keys may include key, as View::ChildFor finds it: the numbers decide, and the keys among
// children whose lowest keys have key's number. span, top's, becomes the child's. Inline: every descent takes it
// twice.
[[gnu::always_inline]] inline size_t TopChildFor(const TopBranch& top, const Sought& key, Span& span) {
  const uint64_t* numbers = top.numbers.data();
  const uint64_t *first = numbers + 1, *end = numbers + top.numbers.size();
  const uint64_t* above = FirstAbove(first, end, key.number, span);
  if (above != first && above[-1] == key.number) {
    const View v = ViewOf(top.page);
    above = std::partition_point(std::lower_bound(first, above, key.number), above, [&](const uint64_t& number) {
      return CompareKeys(v.PlainKey(static_cast<size_t>(&number - numbers)), key.key) <= 0;  // taken apart: plain
    });
  }
  const size_t child = static_cast<size_t>(above - numbers) - 1;
  if (child > 0) span.low = numbers[child];
  if (above != end) span.high = *above;
  return child;
}

// A branch copied and taken apart as ref's version; the copy's page null when the node is no plain branch.
std::shared_ptr<TopBranch> TakeApart(PageRef ref, uint64_t file, const PageBuffer& node) {
  auto taken = std::make_shared<TopBranch>();
  taken->ref = ref;
  taken->file = file;
  // Looked at only as copied: a page read in place can change beneath the reader.
  std::shared_ptr<PageBuffer> copy = NewPageBuffer();
  *copy = node;
  if (const View own{PageBody(*copy)}; own.Branch() && !own.Packed() && own.Count() > 0) {
    taken->page = std::move(copy);
    const size_t count = own.Count();
    taken->numbers.resize(count);
    taken->childRoots.resize(count);
    for (size_t i = 0; i < count; ++i)
      std::tie(taken->numbers[i], taken->childRoots[i]) = own.PlainNumberAndChild(i);
    taken->numbers[0] = 0;
  }
  return taken;
}

// A version passed once: a commit's search passes the branches it then changes only once, so a branch is taken apart
// only when it is passed again.
std::shared_ptr<TopBranch> PassedOnce(PageRef ref, uint64_t file) {
  auto passed = std::make_shared<TopBranch>();
  passed->ref = ref;
  passed->file = file;
  passed->takenApart = false;
  return passed;
}

// Gives top the children of before (the root of an earlier version of the same file) it still has: those of the
// same reference, found by the numbers of their lowest keys, which stay as they were.
void KeepChildren(TopBranch& top, const TopBranch& before) {
  top.children.resize(top.numbers.size());
  for (size_t i = 0, j = 0; i < top.numbers.size(); ++i) {
    while (j < before.numbers.size() && before.numbers[j] < top.numbers[i]) ++j;
    if (j < before.children.size() && before.children[j] && before.children[j]->ref == top.childRoots[i].ref)
      top.children[i] = before.children[j];
  }
}

}  // namespace

// Inline, as TopChild: every descent takes both.
[[gnu::always_inline]] inline const TopBranch* PageTree::Top() const {
  const PageRef ref = root_.ref;
  if (file_.Building() && ref.commit == file_.BuildingCommit()) return nullptr;  // changed in place
  if (top_ && top_->ref == ref && top_->file == file_.FileKey()) return top_->page ? top_.get() : nullptr;
  if (!(passedRoot_ == ref && passedRootFile_ == file_.FileKey())) {
    passedRoot_ = ref, passedRootFile_ = file_.FileKey();
    return nullptr;
  }
  std::shared_ptr<TopBranch> top = TakeApart(ref, file_.FileKey(), *PeekNode(ref));
  if (top->page) {
    const Span span = OwnSpan(ViewOf(top->page));
    top->low = span.low, top->high = span.high;
    if (top_ && top_->page && top_->file == top->file)
      KeepChildren(*top, *top_);
    else
      top->children.resize(top->numbers.size());
  }
  top_ = std::move(top);
  return top_->page ? top_.get() : nullptr;
}

// A child of the root is a page of the version the root is (the commit being built changes none when it keeps the
// root).
[[gnu::always_inline]] inline const TopBranch* PageTree::TopChild(const TopBranch& top, size_t child,
                                                                  PageRef ref) const {
  std::shared_ptr<const TopBranch>& taken = top.children[child];
  if (!taken)
    taken = PassedOnce(ref, top.file);
  else if (!taken->takenApart)
    taken = TakeApart(ref, top.file, *PeekNode(ref));
  return taken->page ? taken.get() : nullptr;
}

PagePtr PageTree::ReadNode(PageRef ref) const { return file_.Read(ref, PageType::Node, NodeIsSound); }

template <class Key, class Span, class Stand>
const PagePtr& PageTree::DescendTop(const Key& key, Span& span, Stand stand) const {
  const TopBranch* top = Top();
  if (!top) {
    const PagePtr& root = PeekNode(root_.ref);
    auto [low, high] = RootSpan(root);
    span = Span{low, high};
    return root;
  }
  span = Span{top->low, top->high};
  size_t child = TopChildFor(*top, key, span);
  TreeRoot next = top->childRoots[child];
  stand(top->page, child);
  if (const TopBranch* below = TopChild(*top, child, next.ref)) {
    child = TopChildFor(*below, key, span);
    next = below->childRoots[child];
    stand(below->page, child);
  }
  const PagePtr& page = PeekNode(next.ref);
  PrefetchGuess(page, next, key, span);
  return page;
}

const PagePtr& PageTree::PeekNode(PageRef ref) const { return file_.Peek(ref, PageType::Node, NodeIsSound); }

PageTree::Node PageTree::Load(PageRef ref, std::vector<uint16_t>* commons) const {
  return Load(ref, ReadNode(ref), commons);
}

PageTree::Node PageTree::Load(PageRef ref, PagePtr page, std::vector<uint16_t>* commons) const {
  // The commit's own page may be written over or let go while the node is in use: it is copied. Any other stays as
  // it is until the commit ends.
  if (ref.commit == file_.BuildingCommit()) {
    std::shared_ptr<PageBuffer> copy = NewPageBuffer();
    *copy = *page;
    page = std::move(copy);
  }
  View v = ViewOf(page);
  Node node;
  node.branch = v.Branch();
  node.packed = Packing() && !node.branch;
  node.entries.reserve(v.Count() + 1);
  if (!v.Packed()) {
    for (size_t i = 0; i < v.Count(); ++i) node.entries.emplace_back(v.Key(i, nullptr), v.Value(i));
    if (commons) *commons = node.Commons();
  } else {
    // The keys are put together one after the other in one buffer, each from the one before it there.
    const size_t count = v.Count();
    // Room for keys as long as the first, as most are (those of a key's index are all as long), and for the words a
    // copy writes ahead.
    size_t room = count > 0 ? count * v.PackedParts(0).keyLength + CopyWord : 0;
    std::unique_ptr<char[]> keys = std::make_unique_for_overwrite<char[]>(room);
    node.entries.resize(count);
    if (commons) commons->assign(count, 0);
    // Once with the commons asked for and once without, so that the loop asks no more. What the loop reads is held
    // in locals: the bytes it writes could otherwise change them.
    auto takeApart = [&](auto withCommons) {
      const uint8_t* body = v.body;
      Entry* entries = node.entries.data();
      uint16_t* common = withCommons ? commons->data() : nullptr;
      char* base = keys.get();
      for (size_t i = 0, at = 0, length = 0; i < count; ++i) {
        const uint16_t offset = GetLittle<uint16_t>(body + NodeHeader + 2 * i);
        const View::Parts p = v.PackedPartsOfShort(View::PackedEntryStart(offset));
        const size_t shared = i == 0 || (offset & HeadFlag) ? 0 : std::min(p.shared, length);
        const size_t held = std::min(p.keyLength, MostKeyBytes - shared);
        if (at + shared + held + CopyWord > room) {
          const size_t grown = 2 * (at + shared + held + CopyWord);
          std::unique_ptr<char[]> more = std::make_unique_for_overwrite<char[]>(grown);
          std::memcpy(more.get(), base, at);
          RebaseKeys(node.entries, i, base, more.get());
          keys = std::move(more), room = grown, base = keys.get();
        }
        char* key = base + at;
        CopyAhead(key, key - length, shared);
        const char* bytes = reinterpret_cast<const char*>(body) + p.keyAt;
        if (p.keyAt + held + CopyWord <= PageBodySize)
          CopyAhead(key + shared, bytes, held);
        else
          std::memcpy(key + shared, bytes, held);
        entries[i] = {std::string_view(key, shared + held),
                      std::string_view(reinterpret_cast<const char*>(body) + p.valueAt, p.valueLength)};
        // A key shares with the one before at least the bytes it leaves out; more only when an entry put in before
        // it since shares more, or a head.
        if constexpr (withCommons) {
          if (i > 0) {
            size_t same = shared;
            const char* before = key - length;
            if (same < std::min(length, shared + held) && before[same] == key[same])
              same += SharedPrefix({before + same, length - same}, {key + same, shared + held - same});
            common[i] = static_cast<uint16_t>(same);
          }
        }
        length = shared + held;
        at += length;
      }
    };
    if (commons && node.packed)
      takeApart(std::true_type{});
    else
      takeApart(std::false_type{});
    node.keys = std::move(keys);
  }
  node.page = std::move(page);
  return node;
}

void PageTree::DescendEdge(Cursor& at, bool last) const {
  for (;;) {
    View v = ViewOf(at.path_.back().page);
    if (!v.Branch()) return;
    if (at.path_.size() >= MostDepth) throw PageMismatch();
    PagePtr child = ReadNode(v.Child(at.path_.back().slot).ref);
    uint16_t count = ViewOf(child).Count();
    at.path_.push_back({child, static_cast<uint16_t>(last && count > 0 ? count - 1 : 0)});
  }
}

// Moves a cursor that stands past its leaf's last entry to the next leaf's first; to the end when there is none.
void PageTree::Settle(Cursor& at) const {
  while (!at.path_.empty() && at.path_.back().slot >= ViewOf(at.path_.back().page).Count()) {
    at.path_.pop_back();
    if (at.path_.empty()) return;
    ++at.path_.back().slot;
    if (at.path_.back().slot < ViewOf(at.path_.back().page).Count()) DescendEdge(at, false);
  }
}

PageTree::Cursor PageTree::First() const {
  Cursor at;
  at.path_.reserve(Cursor::TypicalDepth);
  if (root_.ref.Null()) return at;
  at.path_.push_back({ReadNode(root_.ref), 0});
  DescendEdge(at, false);
  Settle(at);
  return at;
}

PageTree::Cursor PageTree::Last() const {
  Cursor at;
  at.path_.reserve(Cursor::TypicalDepth);
  if (root_.ref.Null()) return at;
  PagePtr root = ReadNode(root_.ref);
  uint16_t count = ViewOf(root).Count();
  if (count == 0) return at;
  at.path_.push_back({root, static_cast<uint16_t>(count - 1)});
  DescendEdge(at, true);
  return at;
}

std::pair<uint64_t, uint64_t> PageTree::RootSpan(const PagePtr& root) const {
  // A root changed in place by the commit being built keeps its reference: its span, only a guess, stays as it was.
  if (!(spanOf_ == root_.ref)) {
    Span span = OwnSpan(ViewOf(root));
    rootSpan_ = {span.low, span.high};
    spanOf_ = root_.ref;
  }
  return rootSpan_;
}

void PageTree::Seek(std::string_view wanted, bool above, Cursor& at) const {
  Sought key(wanted);
  at.room_.page.reset();  // the page it kept a key of may have changed since (a page of the commit being built)
  at.path_.reserve(Cursor::TypicalDepth);
  size_t depth = 0;
  if (root_.ref.Null()) {
    at.StandOnly(depth);
    return;
  }
  // Each page is shared by the path before the next is read, which may push it out of the cache.
  Span span;
  const PagePtr* page =
      &DescendTop(key, span, [&](const PagePtr& branch, size_t child) { at.Stand(depth++, branch, child); });
  for (View v = ViewOf(*page); v.Branch(); v = ViewOf(*page)) {
    size_t child = v.ChildFor(key, span, &span);
    TreeRoot next = v.Child(child);
    if (depth >= MostDepth) throw PageMismatch();
    at.Stand(depth++, *page, child);
    page = &PeekNode(next.ref);
    PrefetchGuess(*page, next, key, span);
  }
  // A packed leaf's search puts keys together on its way: the one it ends at is kept for the cursor's Key.
  const View leaf = ViewOf(*page);
  View::Assembled assembled{leaf.Packed() ? &at.RoomBytes() : nullptr};
  const size_t slot = leaf.Search(key, above, span, nullptr, assembled.room ? &assembled : nullptr);
  at.Stand(depth++, *page, slot);
  at.StandOnly(depth);
  if (assembled.slot == slot) at.KeepKey(assembled.length, assembled.valueAt, assembled.valueLength);
  Settle(at);
}

PageTree::Match PageTree::Find(std::string_view wanted) const {
  if (root_.ref.Null()) return {};
  Sought key(wanted);
  // Pages are looked at without a share, the leaf found taken: a page read from the file may push the one before
  // it out of the cache, which is no longer used then.
  Span span;
  const PagePtr* page = &DescendTop(key, span, [](const PagePtr&, size_t) {});
  size_t depth = 0;
  for (View v = ViewOf(*page); v.Branch(); v = ViewOf(*page)) {
    if (++depth >= MostDepth) throw PageMismatch();
    TreeRoot next = v.Child(v.ChildFor(key, span, &span));
    page = &PeekNode(next.ref);
    PrefetchGuess(*page, next, key, span);
  }
  // A packed leaf's search that walks to the key reads where its value lies on the way.
  View leaf = ViewOf(*page);
  KeyRoom room;
  View::Assembled assembled{leaf.Packed() ? &room : nullptr};
  bool found = false;
  size_t i = leaf.Search(key, false, span, &found, assembled.room ? &assembled : nullptr);
  if (!found) return {};
  if (assembled.slot == i)
    return {*page, {reinterpret_cast<const char*>(leaf.body) + assembled.valueAt, assembled.valueLength}};
  return {*page, leaf.Value(i)};
}

PageTree::Cursor PageTree::LowerBound(std::string_view key) const {
  Cursor at;
  Seek(key, false, at);
  return at;
}

PageTree::Cursor PageTree::UpperBound(std::string_view key) const {
  Cursor at;
  Seek(key, true, at);
  return at;
}

void PageTree::Next(Cursor& at) const {
  if (at.AtEnd()) return;
  ++at.path_.back().slot;
  Settle(at);
}

void PageTree::Prev(Cursor& at) const {
  if (at.AtEnd()) {
    at = Last();
    return;
  }
  while (!at.path_.empty() && at.path_.back().slot == 0) at.path_.pop_back();
  if (at.path_.empty()) return;
  --at.path_.back().slot;
  DescendEdge(at, true);
}

uint64_t PageTree::Rank(const Cursor& at) const {
  if (at.AtEnd()) return root_.count;
  uint64_t rank = 0;
  for (const auto& step : at.path_) {
    View v = ViewOf(step.page);
    if (!v.Branch()) return rank + step.slot;
    for (size_t i = 0; i < step.slot; ++i) rank += v.Child(i).count;
  }
  return rank;
}

PageTree::Cursor PageTree::AtRank(uint64_t rank) const {
  Cursor at;
  at.path_.reserve(Cursor::TypicalDepth);
  if (rank >= root_.count) return at;
  PagePtr page = ReadNode(root_.ref);
  for (View v = ViewOf(page); v.Branch(); v = ViewOf(page)) {
    size_t i = 0;
    while (i + 1 < v.Count() && rank >= v.Child(i).count) rank -= v.Child(i++).count;
    if (at.path_.size() >= MostDepth) throw PageMismatch();
    at.path_.push_back({page, static_cast<uint16_t>(i)});
    page = ReadNode(v.Child(i).ref);
  }
  if (rank >= ViewOf(page).Count()) throw PageMismatch();  // counts that disagree with the leaves
  at.path_.push_back({page, static_cast<uint16_t>(rank)});
  return at;
}

std::vector<PageTree::Piece> PageTree::Store(Node& node, PageRef old, bool fillLeft, std::vector<uint16_t> commons,
                                             size_t knownBytes) {
  // Cut into pieces that fit a page: as full as possible on the left when entries are being appended, otherwise
  // about even. Each entry is written as the cut reaches it.
  if (commons.size() != node.entries.size()) commons = node.Commons();
  // Filled from the left, a piece takes what fits: the total is not needed.
  const size_t total = fillLeft ? 0 : knownBytes != 0 ? knownBytes : node.Bytes(commons, 0, node.entries.size());
  const size_t pieces = fillLeft ? 1 : (total + PageBodySize - NodeHeader - 1) / (PageBodySize - NodeHeader);
  const size_t target =
      fillLeft ? PageBodySize : NodeHeader + (total - NodeHeader + pieces - 1) / std::max<size_t>(pieces, 1);
  std::vector<Piece> out;
  out.reserve(pieces + 1);
  // Read through copies the writes into pages cannot change. The last piece takes what is left, so that no sliver
  // of a few entries is cut off after it.
  const Entry* entries = node.entries.data();
  const size_t count = node.entries.size();
  for (size_t i = 0; i < count;) {
    Piece& piece = out.emplace_back(Piece{std::string(entries[i].first), {old, 0}, NodeHeader});
    PageBuffer* page = out.size() == 1 ? file_.OwnPage(old) : nullptr;
    if (!page) page = &file_.NewPageToFill(PageType::Node, piece.root.ref);
    NodeWriter writer(*page, node.branch, node.packed);
    const size_t end = writer.Fill(entries, commons.data(), i, count, out.size() < pieces ? target : PageBodySize);
    writer.Finish();
    piece.root.count = node.Count(i, end);
    piece.bytes = writer.Bytes();
    i = end;
  }
  if (!old.Null() && (out.empty() || !(out.front().root.ref == old))) file_.Free(old);
  return out;
}

// Puts an entry into a leaf of the commit being built where it stands, when it fits and no value changes size. last:
// the leaf is the tree's last. noRoomAt, when given, receives the place of a new entry that does not fit.
bool PageTree::PutInPlace(PageBuffer& own, std::string_view key, std::string_view value, bool last, bool& added,
                          size_t* noRoomAt) {
  uint8_t* body = PageBody(own);
  View v{body};
  View::Place place;
  if (v.Packed())
    place = v.PackedPlace(Sought(key), last);
  else
    place.at = v.Search(Sought(key), false, {}, &place.found);
  const size_t i = place.at;
  if (place.found) {
    if (v.Value(i).size() != value.size()) return false;
    std::memcpy(const_cast<char*>(v.Value(i).data()), value.data(), value.size());
    return true;
  }
  // A packed entry holds what differs from the key before; the entry after it stays as it is, since every key
  // between two keys shares their common leading bytes. It is a head where its run between two heads would grow
  // to HeadEvery entries or (reckoned in entries of its size) HeadBytes.
  size_t count = v.Count(), shared = 0;
  bool head = true;
  if (v.Packed() && i > 0) {
    const size_t run = place.next - place.head;
    head = run >= HeadEvery || (run + 1) * (key.size() + value.size()) >= HeadBytes;
    if (!head) shared = place.shared;
  }
  const size_t lowest = v.Lowest(), need = EntrySize(v.Packed(), shared, key.size(), value.size());
  if (NodeHeader + 2 * (count + 1) + (count == 0 ? TopEntryRoom(v.Packed(), need) : need) > lowest) {
    if (noRoomAt) *noRoomAt = i;
    return false;
  }
  InsertEntry(body, i, need, v.Packed(), head, shared, key, value);
  added = true;
  return true;
}

PageBuffer& PageTree::OwnCopy(PageRef& ref, const PagePtr& page, bool rewrittenNext) {
  if (PageBuffer* own = file_.OwnPage(ref)) return *own;
  PageRef copy;
  PageBuffer& copied = file_.NewPageToFill(PageType::Node, copy, rewrittenNext);
  std::memcpy(PageBody(copied), PageBody(*page), PageBodySize);
  file_.Free(ref);
  ref = copy;
  return copied;
}

bool PageTree::RewrittenNext(const TreeRoot& at, bool rightmost) const {
  return rightmost && &at != &root_ && at.ref.commit + 1 == file_.BuildingCommit();
}

// A node changed: stored as pieces, or (when it was written anew) taken apart still, for the caller to store, who
// may first put it together with neighbours; or a leaf kept whole with no room for its new entry (Full).
struct PageTree::Changed {
  // Stored in one piece at root, of bytes: its lowest key is never used, as its parent keeps the fence it had.
  static Changed InOne(TreeRoot root, size_t bytes) {
    Changed changed;
    changed.piece.emplace();
    changed.piece->root = root;
    changed.piece->bytes = bytes;
    return changed;
  }
  static Changed TakenApart(Node node, PageRef ref, bool fillLeft) {
    Changed changed;
    changed.node = std::move(node);
    changed.ref = ref;
    changed.fillLeft = fillLeft;
    return changed;
  }
  // A leaf with no room for a new entry, kept as it stands in the commit (at ref) until its parent finds the entry
  // a place (or takes it apart: TakeApartLeaf); bytes: about what it takes with the entry.
  struct FullLeaf {
    PagePtr page;  // as read before it was copied into the commit
    PageRef original;
    std::string_view key, value;
    size_t at;  // the entry's place among the leaf's
    bool packed;
  };
  static Changed Full(FullLeaf full, PageRef ref, size_t bytes) {
    Changed changed;
    changed.full = std::move(full);
    changed.ref = ref;
    changed.bytes = bytes;
    return changed;
  }
  bool Packed() const { return full ? full->packed : node && node->packed; }

  std::optional<Piece> piece;
  std::optional<Node> node;
  std::optional<FullLeaf> full;
  PageRef ref;  // where the node lay
  bool fillLeft = false;
  std::vector<uint16_t> commons;  // the node's, when its parent asked its bytes
  size_t bytes = 0;
};

void PageTree::TakeApartLeaf(Changed& changed) {
  if (!changed.full) return;
  const Changed::FullLeaf full = *std::exchange(changed.full, std::nullopt);
  std::vector<uint16_t> commons;
  Node node = Load(full.original, full.page, &commons);
  node.InsertAt(full.at, {full.key, full.value}, commons);
  changed.bytes = node.Bytes(commons, 0, node.entries.size());
  changed.node = std::move(node);
  changed.commons = std::move(commons);
}

std::vector<PageTree::Piece> PageTree::Stored(Changed changed) {
  TakeApartLeaf(changed);
  if (changed.node)
    return Store(*changed.node, changed.ref, changed.fillLeft, std::move(changed.commons), changed.bytes);
  std::vector<Piece> pieces;
  if (changed.piece) pieces.push_back(std::move(*changed.piece));
  return pieces;
}

PageTree::Changed PageTree::Change(const TreeRoot& at, std::string_view key, std::string_view* value, bool rightmost,
                                   bool& changed, bool& added) {
  PageRef ref = at.ref;
  PagePtr page = ReadNode(ref);
  View v = ViewOf(page);
  if (!v.Branch() && value) {
    // Copied as it is into the commit being built, then the entry put in where it fits.
    PageBuffer& own = OwnCopy(ref, page, RewrittenNext(at, rightmost));
    size_t noRoomAt = SIZE_MAX;
    if (PutInPlace(own, key, *value, rightmost, added, &noRoomAt)) {
      changed = true;
      View put{PageBody(own)};
      return Changed::InOne(TreeRoot{ref, put.Count()}, put.Used());
    }
    // A new entry with no room in a leaf but the last (where appended keys go): the leaf is kept as it stands for
    // its parent, who may move entries out of it into a neighbour where they stand.
    if (noRoomAt != SIZE_MAX && !rightmost) {
      changed = added = true;
      const size_t bytes = View{PageBody(own)}.Used() + 2 + EntrySize(v.Packed(), 0, key.size(), value->size());
      return Changed::Full({page, at.ref, key, *value, noRoomAt, v.Packed()}, ref, bytes);
    }
  }
  if (!v.Branch()) {
    std::vector<uint16_t> commons;  // of a leaf an entry is put into
    // As the copy in the commit holds it, when one was made.
    Node node = Load(at.ref, page, value ? &commons : nullptr);
    auto it = std::lower_bound(node.entries.begin(), node.entries.end(), key,
                               [](const auto& e, std::string_view k) { return e.first < k; });
    bool found = it != node.entries.end() && it->first == key;
    const bool atEnd = rightmost && it == node.entries.end();
    if (value && found) {
      it->second = *value;
    } else if (value) {
      node.InsertAt(static_cast<size_t>(it - node.entries.begin()), {key, *value}, commons);
      added = true;
    } else if (found) {
      node.entries.erase(it);
    } else {
      return {};
    }
    changed = true;
    Changed taken = Changed::TakenApart(std::move(node), ref, atEnd && value);
    taken.commons = std::move(commons);
    return taken;
  }
  size_t i = v.ChildFor(Sought(key));
  TreeRoot child = v.Child(i);
  Changed below = Change(child, key, value, rightmost && i + 1 == v.Count(), changed, added);
  if (!changed) return {};
  // A child that grew past its page into two is cut with its neighbours (Share); any other is stored now.
  if (below.node && added) {
    if (below.commons.size() != below.node->entries.size()) below.commons = below.node->Commons();
    below.bytes = below.node->Bytes(below.commons, 0, below.node->entries.size());
  }
  // A leaf that fits again once written anew, but with no room for two more such entries, is cut with its
  // neighbours all the same: otherwise it is written anew now and again at the next entry or two.
  const bool grownLeaf = value && (below.full || (below.node && !below.node->branch));
  const size_t fullAt =
      PageBodySize - NodeHeader -
      (grownLeaf ? 2 * (2 + EntrySize(below.Packed(), 0, key.size(), value->size())) : 0);
  const bool split = (below.node || below.full) && added && below.bytes > fullAt &&
                     below.bytes <= 2 * (PageBodySize - NodeHeader);
  // The pieces that take the place of the children [first, first + count).
  size_t first = i, count = 1;
  std::vector<Piece> pieces;
  std::span<const Piece> cut;
  const bool atEnd = rightmost && i + 1 == v.Count();
  if (split && !atEnd && Share(page, i, below, first, count, pieces))
    cut = pieces;
  else if (below.piece)
    cut = {&*below.piece, 1};
  else
    cut = pieces = Stored(std::move(below));
  // A small child merges with a neighbour when it shrank, not when an entry was added to it (the last leaf of
  // appended keys grows from one).
  const bool shrank = cut.size() == 1 && cut[0].bytes < PageBodySize / 4 && !added;
  Piece stored{};
  if (!shrank && ReplaceInPage(at, page, first, count, cut, stored, RewrittenNext(at, rightmost)))
    return Changed::InOne(stored.root, stored.bytes);
  Node node = Load(ref, page);
  ReplaceChildren(node, first, count, cut);
  if (shrank) Rebalance(node, i);
  changed = true;
  return Changed::TakenApart(std::move(node), ref, atEnd && value);
}

// Merges the small child i of branch with a neighbour, cut again into pieces that fit.
void PageTree::Rebalance(Node& branch, size_t i) {
  if (branch.entries.size() < 2) return;
  size_t left = i + 1 < branch.entries.size() ? i : i - 1;
  TreeRoot leftRoot = ChildOf(branch.entries[left].second), rightRoot = ChildOf(branch.entries[left + 1].second);
  Node merged = Load(leftRoot.ref);
  Node right = Load(rightRoot.ref);
  if (right.branch) right.entries.front().first = branch.entries[left + 1].first;
  if (merged.Bytes() + right.Bytes() > PageBodySize) return;
  merged.entries.insert(merged.entries.end(), right.entries.begin(), right.entries.end());
  merged.Adopt(right);
  file_.Free(rightRoot.ref);
  std::vector<Piece> pieces = Store(merged, leftRoot.ref, false);
  ReplaceChildren(branch, left, 2, pieces);
}

// Puts pieces in the place of count children of branch from first; the first keeps its fence.
void PageTree::ReplaceChildren(Node& branch, size_t first, size_t count, std::span<const Piece> pieces) {
  std::string_view fence = branch.entries[first].first;
  auto at = branch.entries.begin() + static_cast<std::ptrdiff_t>(first);
  branch.entries.erase(at, at + static_cast<std::ptrdiff_t>(count));
  for (size_t p = 0; p < pieces.size(); ++p)
    branch.entries.insert(branch.entries.begin() + static_cast<std::ptrdiff_t>(first + p),
                          {p == 0 ? fence : branch.Keep(pieces[p].low), branch.Keep(ChildValue(pieces[p].root))});
}

// A child grown past its page by an entry put in its midst (child i of the branch on page, split: taken apart, or a
// leaf kept whole with its entry still to go in): it would split in two, so it and up to MostShared - 2 neighbours
// are cut again into as many pieces as they were, when they fit with room to spare, the fewest pages first and of
// those the fewest bytes. With random keys, pages then stay about nine tenths full.
// False when none fit so; otherwise pieces take the place of the children [first, first + count).
bool PageTree::Share(const PagePtr& page, size_t i, Changed& split, size_t& first, size_t& count,
                     std::vector<Piece>& pieces) {
  constexpr size_t Room = PageBodySize - PageBodySize / 32;
  const View branch = ViewOf(page);
  const size_t from = i >= MostShared - 2 ? i - (MostShared - 2) : 0;
  const size_t to = std::min<size_t>(branch.Count(), i + MostShared - 1);
  // Each child's bytes in a merged node, measured on its page when a cut first takes it in (the narrow cuts, tried
  // first, read fewer pages): a branch's first key there is its fence.
  struct Measure {
    bool known = false;
    size_t bytes = 0, fence = 0;
  };
  std::array<Measure, 2 * MostShared - 3> measures;  // [from, to)
  KeyRoom room;
  auto measured = [&](size_t k) -> const Measure& {
    Measure& m = measures[k - from];
    if (!m.known) {
      bool isBranch = split.node && split.node->branch;
      size_t bytes = split.bytes;
      if (k != i) {
        View v = ViewOf(ReadNode(branch.Child(k).ref));
        isBranch = v.Branch(), bytes = v.Used();
      }
      m = Measure{true, bytes - NodeHeader, isBranch ? branch.Key(k, &room).size() : 0};
    }
    return m;
  };
  // width: the pieces the children [first, first + width - 1) make with the split one in two.
  for (size_t width = 3; width <= MostShared; ++width) {
    size_t least = SIZE_MAX;
    for (size_t low = std::max(from, i + 2 > width ? i + 2 - width : 0); low <= i && low + width - 1 <= to; ++low) {
      size_t total = NodeHeader;
      for (size_t k = low; k < low + width - 1; ++k) total += measured(k).bytes + (k > low ? measured(k).fence : 0);
      if (total <= (width - 1) * Room && total < least) least = total, first = low;
    }
    if (least != SIZE_MAX) {
      count = width - 1;
      if (split.full && MoveOutInPlace(page, first, count, i, split, pieces)) return true;
      TakeApartLeaf(split);
      const bool atEdge = i == first || i == first + count - 1;
      if (split.node->branch || !atEdge)
        pieces = Recut(page, first, count, i, split);
      else if (count > 2)
        pieces = RecutIntoFarEnd(page, first, count, i, split);
      else if (!MoveToNeighbour(page, first < i ? first : i + 1, first < i, 2, split, pieces))
        pieces = Recut(page, first, count, i, split);
      return true;
    }
  }
  return false;
}

// A leaf grown past its page (split taken apart: one child of the branch on page, or several put together) and the
// child neighbour beside it, before it (left) or after: the leaf's entries nearest the neighbour move into the
// neighbour's page as it stands, about a share-th of the whole, and the leaf's others are stored in share - 1 pages.
// The neighbour is neither read whole nor written anew. False, with nothing changed, when they do not fit so.
bool PageTree::MoveToNeighbour(const PagePtr& page, size_t neighbourAt, bool left, size_t share, Changed& split,
                               std::vector<Piece>& pieces) {
  Node& leaf = *split.node;
  PageRef ref = ViewOf(page).Child(neighbourAt).ref;
  const PagePtr neighbourPage = ReadNode(ref);
  const View neighbour = ViewOf(neighbourPage);
  const size_t n = leaf.entries.size(), count = neighbour.Count();
  if (neighbour.Branch() || neighbour.Packed() != leaf.packed || count == 0 || n < 2) return false;
  std::vector<uint16_t>& commons = split.commons;
  // The entries that move, [from, to) of the leaf, and each one's layout in the neighbour: after its last key, as
  // a run from its last head goes on, or before its first, as a run from a new head.
  KeyRoom room;
  Sizer sizer = left ? SizerAfterLast(neighbour) : Sizer{leaf.packed};
  if (left) commons[0] = static_cast<uint16_t>(SharedPrefix(neighbour.Key(count - 1, &room), leaf.entries[0].first));
  // About even, each entry reckoned as it takes after the one before it: the leaf's first entries, or its last.
  const size_t used = neighbour.Used(), target = (used + split.bytes) / share;
  size_t from = left ? 0 : n, to = from, added = 0;
  while (to - from < n - 1) {
    const Entry& e = leaf.entries[left ? to : from - 1];
    const size_t bytes = 2 + EntrySize(leaf.packed, commons[left ? to : from - 1], e.first.size(), e.second.size());
    if (to > from && used + added + bytes > target) break;
    added += bytes;
    if (left)
      ++to;
    else
      --from;
  }
  std::vector<uint16_t> layout(to - from);
  size_t bytes = used;
  for (size_t j = from; j < to; ++j) layout[j - from] = sizer.Lay(leaf.entries[j], commons[j], bytes);
  const size_t rest = left ? leaf.Bytes(commons, to, n) : leaf.Bytes(commons, 0, from);
  if (bytes > PageBodySize || rest > (share - 1) * (PageBodySize - NodeHeader)) return false;

  uint8_t* body = PageBody(OwnCopy(ref, neighbourPage));
  for (size_t j = from; j < to; ++j)
    InsertLaidOut(body, left ? count + (j - from) : j - from, leaf.packed, layout[j - from], leaf.entries[j].first,
                  leaf.entries[j].second);
  const View moved{body};
  Piece neighbourPiece{left ? std::string() : std::string(leaf.entries[from].first), TreeRoot{ref, moved.Count()},
                       moved.Used()};
  auto at = leaf.entries.begin();
  leaf.entries.erase(at + static_cast<std::ptrdiff_t>(from), at + static_cast<std::ptrdiff_t>(to));
  commons.erase(commons.begin() + static_cast<std::ptrdiff_t>(from), commons.begin() + static_cast<std::ptrdiff_t>(to));
  pieces = Store(leaf, split.ref, false, std::move(commons), rest);
  if (left)
    pieces.insert(pieces.begin(), std::move(neighbourPiece));
  else
    pieces.push_back(std::move(neighbourPiece));
  return true;
}

// The leaf with no room for its new entry (split, kept whole: child i of the branch on page) at one end of the
// children [first, first + count): entries move from leaf to leaf towards the far end, each taking from the one
// beside it at their facing edges until it holds about a count-th of the whole, and the new entry is put in where
// it stands or moves with those about it. No leaf is taken apart or written anew. False, with nothing changed, when
// they do not fit so.
bool PageTree::MoveOutInPlace(const PagePtr& page, size_t first, size_t count, size_t i, Changed& split,
                              std::vector<Piece>& pieces) {
  const View branch = ViewOf(page);
  const Changed::FullLeaf& full = *split.full;
  const bool toLeft = i != first;  // the far end lies before the leaf
  if (count < 2 || count > MostShared - 1 || (i != first && i != first + count - 1)) return false;
  // The children in key order.
  std::array<PageRef, MostShared - 1> refs;
  std::array<PagePtr, MostShared - 1> pages;
  size_t total = split.bytes;
  for (size_t k = 0; k < count; ++k) {
    refs[k] = first + k == i ? split.ref : branch.Child(first + k).ref;
    pages[k] = first + k == i ? full.page : ReadNode(refs[k]);
    if (first + k != i) total += ViewOf(pages[k]).Used();
  }
  PageBuffer& own = *file_.OwnPage(split.ref);
  auto viewAt = [&](size_t k) { return first + k == i ? View{PageBody(own)} : ViewOf(pages[k]); };
  // Step s: the leaf s from the far end takes from the one after it, the last step from the full leaf.
  auto receiverAt = [&](size_t s) { return toLeft ? s : count - 1 - s; };
  auto donorAt = [&](size_t s) { return toLeft ? s + 1 : count - 2 - s; };
  const AddedEntry added{full.key, full.value, full.at};
  std::array<EdgeMove, MostShared - 2> moves;
  for (size_t s = 0; s + 1 < count; ++s) {
    const size_t receiverUsed = s == 0 ? viewAt(receiverAt(s)).Used() : moves[s - 1].donorUsed;
    const size_t receiverCutTo = s == 0 ? 0 : moves[s - 1].cutTo;
    if (!PlanEdgeMove(viewAt(donorAt(s)), viewAt(receiverAt(s)), receiverUsed, toLeft ? receiverCutTo : 0, toLeft,
                      total / count, s + 2 == count ? &added : nullptr, moves[s]) ||
        moves[s].receiverUsed > MostFilledInPlace)
      return false;
  }
  if (moves[count - 2].donorUsed > MostFilledInPlace) return false;

  for (size_t s = 0; s + 1 < count; ++s) {
    uint8_t* receiver = PageBody(OwnCopy(refs[receiverAt(s)], pages[receiverAt(s)]));
    CarryOut(moves[s], toLeft, receiver, PageBody(OwnCopy(refs[donorAt(s)], pages[donorAt(s)])));
  }
  bool put = false;
  if (!moves[count - 2].addedMoves && !PutInPlace(own, full.key, full.value, false, put))
    throw std::logic_error("an entry reckoned to fit a leaf did not");
  pieces.clear();
  pieces.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const View v{PageBody(*file_.OwnPage(refs[k]))};
    // The lowest key of leaf k > 0 came from the move between it and the one before.
    std::string low = k == 0 ? std::string() : std::move(moves[toLeft ? k - 1 : count - 1 - k].low);
    pieces.push_back(Piece{std::move(low), TreeRoot{refs[k], v.Count()}, v.Used()});
  }
  return true;
}

// The count children of the branch on page from first (child i the split node) put together, where the first lay.
PageTree::Changed PageTree::Merge(const PagePtr& page, size_t first, size_t count, size_t i, Changed& split) {
  const View branch = ViewOf(page);
  Node merged;
  merged.pages.reserve(count + 1);
  merged.keyBytes.reserve(count);
  merged.pages.push_back(page);  // the fences taken from it
  std::vector<PageRef> refs;
  refs.reserve(count);
  // Room for about as many entries in each child as the split one holds.
  std::vector<uint16_t> commons, childCommons;
  const size_t room = count * (split.node->entries.size() + 1);
  merged.entries.reserve(room);
  commons.reserve(room);
  for (size_t k = first; k < first + count; ++k) {
    const PageRef ref = k == i ? split.ref : branch.Child(k).ref;
    Node child = k == i ? std::move(*split.node) : Load(ref, &childCommons);
    if (k == i) childCommons = std::move(split.commons);
    if (childCommons.size() != child.entries.size()) childCommons = child.Commons();
    if (child.branch && k > first) child.entries.front().first = branch.Key(k, nullptr);
    // Each child's first key follows the last of the child before it.
    if (!childCommons.empty())
      childCommons[0] = child.packed && !merged.entries.empty()
                            ? static_cast<uint16_t>(SharedPrefix(merged.entries.back().first, child.entries[0].first))
                            : 0;
    merged.branch = child.branch;
    merged.packed = child.packed;
    merged.entries.insert(merged.entries.end(), child.entries.begin(), child.entries.end());
    commons.insert(commons.end(), childCommons.begin(), childCommons.end());
    merged.Adopt(child);
    refs.push_back(ref);
  }
  for (size_t k = 1; k < refs.size(); ++k) file_.Free(refs[k]);
  Changed changed = Changed::TakenApart(std::move(merged), refs[0], false);
  changed.commons = std::move(commons);
  return changed;
}

// Puts the count children of the branch on page from first together (child i the split node) and cuts them again
// into pieces about even.
std::vector<PageTree::Piece> PageTree::Recut(const PagePtr& page, size_t first, size_t count, size_t i,
                                             Changed& split) {
  return Stored(Merge(page, first, count, i, split));
}

// Leaves [first, first + count), three or more, the split one (child i) at one end: those but the far end are put
// together, and about a count-th of the whole moves into the far end's page as it stands (MoveToNeighbour), so that
// the far end is neither read whole nor written anew. Where that does not fit, the far end stays as it is and the
// others are stored in as many pieces as they take.
std::vector<PageTree::Piece> PageTree::RecutIntoFarEnd(const PagePtr& page, size_t first, size_t count, size_t i,
                                                       Changed& split) {
  const View branch = ViewOf(page);
  const bool farLeft = i != first;
  const size_t far = farLeft ? first : first + count - 1, from = farLeft ? first + 1 : first;
  // The share moved is reckoned from the bytes the pages put together hold as they stand (each child's first key
  // whole): no more is needed to say where the move stops.
  size_t bytes = split.bytes;
  for (size_t k = from; k < from + count - 1; ++k)
    if (k != i) bytes += ViewOf(ReadNode(branch.Child(k).ref)).Used() - NodeHeader;
  Changed merged = Merge(page, from, count - 1, i, split);
  merged.bytes = bytes;
  std::vector<Piece> pieces;
  if (MoveToNeighbour(page, far, farLeft, count, merged, pieces)) return pieces;
  merged.bytes = 0;  // reckoned by the cut
  pieces = Stored(std::move(merged));
  Piece kept{farLeft ? std::string() : std::string(branch.Key(far, nullptr)), branch.Child(far),
             ViewOf(ReadNode(branch.Child(far).ref)).Used()};
  pieces.insert(farLeft ? pieces.begin() : pieces.end(), std::move(kept));
  return pieces;
}

// Puts pieces in the place of the children of the branch at (read as page) from first, as many or one fewer, in its
// page: their references, counts and fences change, and a piece more is put in after them. False, with nothing
// changed, when a fence would change its length or the piece more finds no room.
bool PageTree::ReplaceInPage(const TreeRoot& at, const PagePtr& page, size_t first, size_t count,
                             std::span<const Piece> pieces, Piece& stored, bool rewrittenNext) {
  const View branch = ViewOf(page);
  if (branch.Packed() || pieces.size() < count || pieces.size() > count + 1) return false;
  const size_t need = EntryHeader + pieces.back().low.size() + ChildValueSize;
  if (pieces.size() > count && NodeHeader + 2 * (branch.Count() + 1) + need > branch.Lowest()) return false;
  uint64_t entries = at.count;
  for (size_t p = 0; p < pieces.size(); ++p) {
    if (p < count) entries -= branch.Child(first + p).count;
    if (p > 0 && p < count && branch.Key(first + p, nullptr).size() != pieces[p].low.size()) return false;
    entries += pieces[p].root.count;
  }
  PageRef ref = at.ref;
  PageBuffer& own = OwnCopy(ref, page, rewrittenNext);
  const View put{PageBody(own)};
  for (size_t p = 0; p < count; ++p) {
    if (p > 0) {
      const std::string_view fence = put.Key(first + p, nullptr);
      std::memcpy(const_cast<char*>(fence.data()), pieces[p].low.data(), fence.size());
    }
    PutChild(reinterpret_cast<uint8_t*>(const_cast<char*>(put.Value(first + p).data())), pieces[p].root);
  }
  if (pieces.size() > count)
    InsertEntry(PageBody(own), first + count, need, false, false, 0, pieces.back().low, ChildValue(pieces.back().root));
  stored.root = TreeRoot{ref, entries};
  stored.bytes = put.Used();
  return true;
}

void PageTree::SetRoot(std::vector<Piece> pieces) {
  while (pieces.size() > 1) {
    Node branch;
    branch.branch = true;
    for (size_t p = 0; p < pieces.size(); ++p)
      branch.entries.emplace_back(p == 0 ? std::string_view() : branch.Keep(pieces[p].low),
                                  branch.Keep(ChildValue(pieces[p].root)));
    pieces = Store(branch, PageRef{}, false);
  }
  root_ = pieces.empty() ? TreeRoot{} : pieces.front().root;
  // A root branch with one child gives way to the child.
  while (!root_.ref.Null()) {
    PagePtr page = ReadNode(root_.ref);
    View v = ViewOf(page);
    if (!v.Branch() || v.Count() != 1) break;
    file_.Free(root_.ref);
    root_ = v.Child(0);
  }
}

bool PageTree::Put(std::string_view key, std::string_view value) {
  if (root_.ref.Null()) {
    Node leaf;
    leaf.packed = Packing();
    leaf.entries.emplace_back(key, value);
    SetRoot(Store(leaf, PageRef{}, false));
    return true;
  }
  bool changed = false, added = false;
  Changed change = Change(root_, key, &value, true, changed, added);
  // A root changed where it stands keeps its children.
  if (change.piece)
    root_ = change.piece->root;
  else
    SetRoot(Stored(std::move(change)));
  return added;
}

bool PageTree::Erase(std::string_view key) {
  if (root_.ref.Null()) return false;
  bool changed = false, added = false;
  Changed change = Change(root_, key, nullptr, true, changed, added);
  if (changed) SetRoot(Stored(std::move(change)));
  return changed;
}

void PageTree::FreeBeneath(const TreeRoot& at) {
  PagePtr page = ReadNode(at.ref);
  View v = ViewOf(page);
  if (v.Branch())
    for (size_t i = 0; i < v.Count(); ++i) FreeBeneath(v.Child(i));
  file_.Free(at.ref);
}

bool PageTree::MoveBeneath(TreeRoot& at, size_t levels, uint32_t limit) {
  std::vector<std::pair<size_t, TreeRoot>> moved;
  PagePtr page;
  if (levels > 0) {
    page = ReadNode(at.ref);
    View v = ViewOf(page);
    if (!v.Branch()) throw PageMismatch();  // leaves lie at one depth
    for (size_t i = 0; i < v.Count(); ++i)
      if (TreeRoot child = v.Child(i); MoveBeneath(child, levels - 1, limit)) moved.emplace_back(i, child);
  }
  if (moved.empty() && at.ref.page < limit) return false;
  if (!page) page = ReadNode(at.ref);
  View own{PageBody(OwnCopy(at.ref, page))};
  for (const auto& [i, child] : moved)
    PutChild(reinterpret_cast<uint8_t*>(const_cast<char*>(own.Value(i).data())), child);
  return true;
}

void PageTree::MoveBelow(uint32_t limit) {
  if (root_.ref.Null()) return;
  size_t levels = 0;
  for (PagePtr node = ReadNode(root_.ref); ViewOf(node).Branch(); ++levels) {
    if (levels >= MostDepth) throw PageMismatch();
    node = ReadNode(ViewOf(node).Child(0).ref);
  }
  MoveBeneath(root_, levels, limit);
}

void PageTree::SurveyBeneath(const TreeRoot& at, Survey& survey) const {
  PagePtr page = ReadNode(at.ref);
  View v = ViewOf(page);
  if (v.Branch()) {
    ++survey.branches;
    survey.branchBytes += v.Used();
    for (size_t i = 0; i < v.Count(); ++i) SurveyBeneath(v.Child(i), survey);
    return;
  }
  ++survey.leaves;
  survey.leafBytes += v.Used();
  survey.entries += v.Count();
  KeyRoom room;
  std::string previous;
  v.EachKey(room, [&](size_t i, std::string_view key) {
    survey.keyBytes += key.size();
    survey.valueBytes += v.Value(i).size();
    if (i > 0) survey.sharedKeyBytes += SharedPrefix(previous, key);
    if (v.Packed() && !v.IsHead(i)) survey.leftOutKeyBytes += std::min(v.PackedParts(i).shared, previous.size());
    previous.assign(key);
  });
}

void PageTree::AddTo(Survey& survey) const {
  if (!root_.ref.Null()) SurveyBeneath(root_, survey);
}

void PageTree::Clear() {
  if (!root_.ref.Null()) FreeBeneath(root_);
  root_ = TreeRoot{};
}

}  // namespace reqcore
