/*
 * Builds the benchmark's work from one seed and fixed counts, so the same inputs always give the
 * same work. Shuffled ids 1..recordCount become records with a random name, a random amount and
 * random trailing bytes. The read ids, the scan start names and the single-commit records are then
 * drawn from the same generator in that order. RecordBytes lays a record out as the bytes that are
 * stored.
 */
#include "requester/bench/BenchData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

namespace bench {

namespace {

// A name of kNameLength characters; names are drawn from three quarters as many values as records, so some repeat.
std::string NameOf(uint32_t value) {
  char name[kNameLength + 1];
  // "N", nine digits and ten spaces make 20 characters: 42 gives "N000000042" followed by ten
  // spaces. The buffer has one more byte for the terminator, which the returned string leaves out.
  std::snprintf(name, sizeof name, "N%09u%10s", value, "");
  return std::string(name, kNameLength);
}

BenchRecord MakeRecord(int32_t id, std::uniform_int_distribution<uint32_t>& names,
                       std::uniform_int_distribution<int64_t>& amounts, std::mt19937& random) {
  BenchRecord record{id, NameOf(names(random)), amounts(random), {}};
  for (size_t index = 0; index < record.rest.size(); ++index) record.rest[index] = static_cast<uint8_t>(random());
  return record;
}

}  // namespace

BenchWork MakeWork(int recordCount, int readCount, int scanCount, int singleCount, uint32_t seed) {
  std::mt19937 random(seed);
  BenchWork work;
  std::vector<int32_t> ids(recordCount);
  std::iota(ids.begin(), ids.end(), 1);
  std::shuffle(ids.begin(), ids.end(), random);
  // The range is inclusive, so 100,000 records draw from 75,001 names, and some names repeat.
  std::uniform_int_distribution<uint32_t> names(0, static_cast<uint32_t>(recordCount) * 3 / 4);
  std::uniform_int_distribution<int64_t> amounts(-1000000000, 1000000000);
  work.records.reserve(recordCount);
  for (const int32_t id : ids) work.records.push_back(MakeRecord(id, names, amounts, random));
  std::uniform_int_distribution<int32_t> readIds(1, recordCount);
  for (int index = 0; index < readCount; ++index) work.readIds.push_back(readIds(random));
  for (int index = 0; index < scanCount; ++index) work.scanStarts.push_back(NameOf(names(random)));
  std::vector<int32_t> singleIds(singleCount);
  // Single ids start right after the loaded ones: with 100,000 records they are 100,001 upward, so
  // they never collide with a loaded id.
  std::iota(singleIds.begin(), singleIds.end(), recordCount + 1);
  std::shuffle(singleIds.begin(), singleIds.end(), random);
  for (const int32_t id : singleIds) work.singles.push_back(MakeRecord(id, names, amounts, random));
  return work;
}

std::array<uint8_t, kRecordLength> RecordBytes(const BenchRecord& record) {
  std::array<uint8_t, kRecordLength> bytes{};
  // Offsets 0, 4, 24 and 32 follow the header's layout, and the integers are copied in the host's
  // byte order.
  std::memcpy(bytes.data(), &record.id, 4);
  std::memcpy(bytes.data() + 4, record.name.data(), kNameLength);
  std::memcpy(bytes.data() + 24, &record.amount, 8);
  std::memcpy(bytes.data() + 32, record.rest.data(), kRestLength);
  return bytes;
}

}  // namespace bench
