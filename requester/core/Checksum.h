#pragma once
// The checksum of definition entries and pages.
#include <cstdint>
#include <string_view>

namespace reqcore {

// Four independent lanes of eight bytes each, so that a page's words are mixed in parallel; each step is a
// bijection of its lane, so any change of a single word shows. seed tells apart equal bytes that belong in
// different places (a page's number).
uint64_t Checksum(std::string_view bytes, uint64_t seed = 0);

}  // namespace reqcore
