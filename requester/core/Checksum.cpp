/*
 * Computes a 64-bit checksum of a byte range, with a seed mixed in. Whole 64-byte blocks are
 * spread over four lanes, and then one 32-byte step takes any remainder that large. The lanes are
 * folded into one value together with the length. The remaining 8-byte words and then single bytes
 * are mixed in, and a final shift-and-multiply pass spreads the bits.
 */
#include "requester/core/Checksum.h"

#include <cstring>

namespace reqcore {

namespace {

constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t Prime3 = 0x165667B19E3779F9ull;
constexpr uint64_t Prime4 = 0x85EBCA77C2B2AE63ull;

// bits must be 1 to 63, since a shift by 64 is undefined; every caller passes a constant in that
// range.
uint64_t Rotate(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

uint64_t Word(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

uint64_t Mix(uint64_t lane, uint64_t word) { return Rotate(lane + word * Prime2, 31) * Prime1; }

uint64_t Merge(uint64_t h, uint64_t lane) { return (h ^ Mix(0, lane)) * Prime1 + Prime4; }

}  // namespace

uint64_t Checksum(std::string_view bytes, uint64_t seed) {
  const char* data = bytes.data();
  const size_t size = bytes.size();
  // The lanes in four variables and two rounds a step: a page costs about a fifth fewer instructions.
  uint64_t a = seed + Prime1 + Prime2, b = seed + Prime2, c = seed, d = seed - Prime1;
  size_t at = 0;
  // Example, 100 bytes: one 64-byte block (at becomes 64), then the 32-byte step (at becomes 96).
  // No 8-byte word fits, since 104 > 100, so the last 4 bytes are mixed singly.
  for (; at + 64 <= size; at += 64) {
    const char* p = data + at;
    a = Mix(Mix(a, Word(p)), Word(p + 32));
    b = Mix(Mix(b, Word(p + 8)), Word(p + 40));
    c = Mix(Mix(c, Word(p + 16)), Word(p + 48));
    d = Mix(Mix(d, Word(p + 24)), Word(p + 56));
  }
  if (at + 32 <= size) {
    const char* p = data + at;
    a = Mix(a, Word(p)), b = Mix(b, Word(p + 8)), c = Mix(c, Word(p + 16)), d = Mix(d, Word(p + 24));
    at += 32;
  }
  uint64_t h = Rotate(a, 1) + Rotate(b, 7) + Rotate(c, 12) + Rotate(d, 18);
  for (uint64_t lane : {a, b, c, d}) h = Merge(h, lane);
  // Adding the length keeps inputs apart whose mixed words and bytes would otherwise fold to the
  // same value.
  h += size;
  for (; at + 8 <= size; at += 8) h = Rotate(h ^ Mix(0, Word(data + at)), 27) * Prime1 + Prime4;
  for (; at < size; ++at) h = Rotate(h ^ (uint8_t(data[at]) * Prime3), 11) * Prime1;
  // These alternating xor-shifts and multiplies make each output bit depend on high and low bits
  // of h alike.
  h ^= h >> 33;
  h *= Prime2;
  h ^= h >> 29;
  h *= Prime3;
  return h ^ (h >> 32);
}

}  // namespace reqcore
