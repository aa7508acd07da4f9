#pragma once
// Integers in page bytes: little-endian for fields, big-endian where byte order must be numeric order (tree keys).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace reqcore {

namespace byteorder {

template <typename U>
U Swap(U value) {
  if constexpr (sizeof(U) == 1) return value;
  if constexpr (sizeof(U) == 2) return __builtin_bswap16(value);
  if constexpr (sizeof(U) == 4) return __builtin_bswap32(value);
  if constexpr (sizeof(U) == 8) return __builtin_bswap64(value);
}

// The host's integer in the byte order wanted (big or little-endian).
template <typename U>
U InOrder(U value, std::endian order) {
  return order == std::endian::native ? value : Swap(value);
}

template <typename T>
void Put(uint8_t* at, T value, std::endian order) {
  auto v = InOrder(static_cast<std::make_unsigned_t<T>>(value), order);
  std::memcpy(at, &v, sizeof v);
}

template <typename T>
T Get(const uint8_t* at, std::endian order) {
  std::make_unsigned_t<T> v;
  std::memcpy(&v, at, sizeof v);
  return static_cast<T>(InOrder(v, order));
}

}  // namespace byteorder

template <typename T>
void PutLittle(uint8_t* at, T value) {
  byteorder::Put(at, value, std::endian::little);
}

template <typename T>
T GetLittle(const uint8_t* at) {
  return byteorder::Get<T>(at, std::endian::little);
}

template <typename T>
void PutBig(uint8_t* at, T value) {
  byteorder::Put(at, value, std::endian::big);
}

template <typename T>
T GetBig(const uint8_t* at) {
  return byteorder::Get<T>(at, std::endian::big);
}

}  // namespace reqcore
