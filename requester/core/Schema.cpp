/*
 * Describes a record file's keys and turns key values into byte strings whose plain byte
 * comparison gives key order. RawKey and CopyRawKey gather a key's segments from a record into
 * key-buffer form. NormalizeKey then walks the same segments in order, taking each segment's
 * length from the raw key, and converts each by its type. Integers become big-endian with the sign
 * flipped, floats get an order-preserving bit change, decimals become a sign byte and digits,
 * dates and times are put in greatest-first order, and strings are translated by a collating
 * sequence or upper-cased. A descending segment's output is then inverted.
 */
#include "requester/core/Schema.h"

#include "requester/core/BtrCall.h"

#include <cstring>

namespace reqcore {

// The first segment's flags stand for the whole key; a key without segments has neither flag.
bool KeyDef::Duplicates() const { return !segments.empty() && (segments[0].flags & KeyFlag::Duplicates); }

bool KeyDef::Modifiable() const { return !segments.empty() && (segments[0].flags & KeyFlag::Modifiable); }

uint16_t KeyDef::RawLength() const {
  uint16_t total = 0;
  for (const auto& s : segments) total += s.length;
  return total;
}

bool Schema::VariableLength() const { return fileFlags & FileFlag::VariableLength; }

const KeyDef* Schema::Key(int number) const {
  if (number < 0) return nullptr;
  auto it = keys.find(static_cast<uint8_t>(number));
  return it == keys.end() ? nullptr : &it->second;
}

size_t CopyRawKey(const KeyDef& key, std::string_view record, uint8_t* out) {
  size_t written = 0;
  for (const auto& s : key.segments) {
    // A segment cut by the record's end copies only the bytes present, so the total returned can
    // be short of RawLength.
    std::string_view piece = record.substr(s.offset, s.length);
    std::memcpy(out + written, piece.data(), piece.size());
    written += piece.size();
  }
  return written;
}

std::string RawKey(const KeyDef& key, std::string_view record) {
  std::string raw(key.RawLength(), '\0');
  // Trimmed to what was actually copied.
  raw.resize(CopyRawKey(key, record, reinterpret_cast<uint8_t*>(raw.data())));
  return raw;
}

namespace {

uint8_t UpperAnsi(uint8_t c) {
  // Example: 'q' becomes 'Q' and 0xE9 becomes 0xC9, while 0xF7 and 0xFF stay.
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return c - 32;
  return c;
}

// Little-endian bytes to big-endian, optionally flipping the sign bit.
void AppendBigEndian(std::string& out, std::string_view v, bool flipSign) {
  if (v.size() == 4 || v.size() == 8) {
    // The usual integer widths in one swap (of a little-endian host's word).
    uint64_t word = 0;
    if (v.size() == 4)
      std::memcpy(&word, v.data(), 4);
    else
      std::memcpy(&word, v.data(), 8);
    // The shift brings the swapped bytes to the low end, so the first v.size() bytes in memory are
    // the big-endian value.
    word = __builtin_bswap64(word) >> (64 - 8 * v.size());
    // Example: -2147483647 (01 00 00 80) comes out as 00 00 00 01, and 1 (01 00 00 00) as 80 00 00
    // 01, so negatives sort first.
    if (flipSign) word ^= 0x80;  // the first byte out
    out.append(reinterpret_cast<const char*>(&word), v.size());
    return;
  }
  size_t start = out.size();
  out.resize(start + v.size());
  // Other widths are reversed byte by byte.
  for (size_t i = 0; i < v.size(); ++i) out[start + i] = v[v.size() - 1 - i];
  if (flipSign && !v.empty()) out[start] = static_cast<char>(out[start] ^ 0x80);
}

void AppendFloat(std::string& out, std::string_view v) {
  size_t start = out.size();
  AppendBigEndian(out, v, false);
  if (v.empty()) return;
  // Negatives are inverted whole, so a greater magnitude sorts lower; for others only the sign bit
  // is set. Example: 1.0f (3F 80 00 00) becomes BF 80 00 00, and -1.0f (BF 80 00 00) becomes 40 7F
  // FF FF.
  bool negative = static_cast<uint8_t>(out[start]) & 0x80;
  for (size_t i = start; i < out.size(); ++i) {
    if (negative)
      out[i] = static_cast<char>(~out[i]);
    else if (i == start)
      out[i] = static_cast<char>(out[i] ^ 0x80);
  }
}

// Packed decimal: a sign byte, then one byte per digit (inverted for negative numbers).
void AppendDecimal(std::string& out, std::string_view v) {
  std::string digits;
  for (size_t i = 0; i < v.size(); ++i) {
    uint8_t b = v[i];
    digits.push_back(static_cast<char>(b >> 4));
    // The last byte's low nibble is the sign, not a digit.
    if (i + 1 < v.size()) digits.push_back(static_cast<char>(b & 0x0F));
  }
  uint8_t sign = v.empty() ? 0x0F : static_cast<uint8_t>(v.back()) & 0x0F;
  // Sign nibble B or D is negative, but all-zero digits count as positive, so -0 sorts with 0.
  // Example: 12 3D gives 00 08 07 06, and 12 3C gives 01 01 02 03.
  bool negative = (sign == 0x0D || sign == 0x0B) && digits.find_first_not_of('\0') != std::string::npos;
  out.push_back(negative ? 0 : 1);
  for (char d : digits) out.push_back(negative ? static_cast<char>(9 - d) : d);
}

void AppendString(std::string& out, const Schema& schema, const Segment& s, std::string_view v) {
  const CollatingSequence* acs = nullptr;
  // A collating index beyond the schema's sequences falls back to plain bytes or no-case.
  if ((s.flags & KeyFlag::AltCollating) && s.collating < schema.collating.size()) acs = &schema.collating[s.collating];
  for (uint8_t c : v) {
    if (acs)
      c = (*acs)[9 + c];
    else if (s.flags & KeyFlag::NoCase)
      c = UpperAnsi(c);
    out.push_back(static_cast<char>(c));
  }
}

void AppendSegment(std::string& out, const Schema& schema, const Segment& s, std::string_view v) {
  switch (s.type) {
    case KeyType::Integer:
    case KeyType::AutoIncrement:
      AppendBigEndian(out, v, true);
      break;
    case KeyType::Unsigned:
    case KeyType::Logical:
      AppendBigEndian(out, v, false);
      break;
    case KeyType::Float:
      AppendFloat(out, v);
      break;
    case KeyType::Date:  // day, month, year
      // Year first, then month and day, so the date compares as a whole.
      AppendBigEndian(out, v.substr(2, 2), false);
      out.push_back(v[1]);
      out.push_back(v[0]);
      break;
    case KeyType::Time:  // hundredths, second, minute, hour
      // Reversed, the hour comes first and the hundredths last.
      AppendBigEndian(out, v, false);
      break;
    case KeyType::Decimal:
    case KeyType::Money:
      AppendDecimal(out, v);
      break;
    case KeyType::LString: {
      size_t n = v.empty() ? 0 : static_cast<uint8_t>(v[0]);
      // The length byte is clamped to the bytes actually present.
      std::string_view text = v.substr(1, std::min(n, v.size() - 1));
      AppendString(out, schema, s, text);
      // Padded with zeros to the segment's full width, the length byte's slot included. Example:
      // 03 'a' 'b' 'c' 'x' gives "abc" followed by two zeros.
      out.append(v.size() - text.size(), '\0');
      break;
    }
    case KeyType::ZString: {
      // With no NUL, find gives npos and min keeps the whole value; bytes after a NUL become
      // zeros, so they cannot affect order.
      std::string_view text = v.substr(0, std::min(v.find('\0'), v.size()));
      AppendString(out, schema, s, text);
      out.append(v.size() - text.size(), '\0');
      break;
    }
    default:
      AppendString(out, schema, s, v);
      break;
  }
}

}  // namespace

std::string NormalizeKey(const Schema& schema, const KeyDef& key, std::string_view rawKey) {
  std::string out;
  out.reserve(rawKey.size() + 8);
  NormalizeKey(schema, key, rawKey, out);
  return out;
}

void NormalizeKey(const Schema& schema, const KeyDef& key, std::string_view rawKey, std::string& out) {
  out.clear();
  size_t at = 0;
  for (const auto& s : key.segments) {
    size_t start = out.size();
    AppendSegment(out, schema, s, rawKey.substr(at, s.length));
    // Inverts only this segment's bytes, so the other segments keep their own direction.
    if (s.flags & KeyFlag::Descending)
      for (size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
    at += s.length;
  }
}

}  // namespace reqcore
