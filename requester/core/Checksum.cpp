#include "requester/core/Checksum.h"

#include <cstring>

namespace reqcore {

namespace {

constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t Prime3 = 0x165667B19E3779F9ull;
constexpr uint64_t Prime4 = 0x85EBCA77C2B2AE63ull;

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
  uint64_t lanes[4] = {seed + Prime1 + Prime2, seed + Prime2, seed, seed - Prime1};
  size_t at = 0;
  for (; at + 32 <= size; at += 32)
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = Mix(lanes[lane], Word(data + at + 8 * lane));
  uint64_t h = Rotate(lanes[0], 1) + Rotate(lanes[1], 7) + Rotate(lanes[2], 12) + Rotate(lanes[3], 18);
  for (uint64_t lane : lanes) h = Merge(h, lane);
  h += size;
  for (; at + 8 <= size; at += 8) h = Rotate(h ^ Mix(0, Word(data + at)), 27) * Prime1 + Prime4;
  for (; at < size; ++at) h = Rotate(h ^ (uint8_t(data[at]) * Prime3), 11) * Prime1;
  h ^= h >> 33;
  h *= Prime2;
  h ^= h >> 29;
  h *= Prime3;
  return h ^ (h >> 32);
}

}  // namespace reqcore
