/*
 * Drives the record manager through the EntryPoint's call, reusing member buffers for the position
 * block, key and record. The constructor carries the path in the key buffer, creates the file from
 * CreateSpec's three keys when asked, then opens it. Load groups inserts into transactions of
 * batch records. GetEqual looks up key 0 by id, and Scan walks key 1 from a name. Check throws on
 * any non-zero status, while GetEqual and Scan count Ok statuses instead.
 */
#include "requester/bench/RecordManagerStore.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "requester/core/Statuses.h"

namespace bench {

namespace {

namespace Op = reqcore::Op;
namespace KeyFlag = reqcore::KeyFlag;

// One key segment: position, length and flags go at entry bytes 0, 2 and 4, and the type at byte
// 10.
struct SegmentSpec {
  uint16_t position;
  uint16_t length;
  uint16_t flags;
  uint8_t type;
};

// Key 0: id, unique; key 1: name, duplicates; key 2: amount, duplicates.
std::vector<uint8_t> CreateSpec() {
  // Positions count from 1: the id is bytes 1 to 4, the name starts at 5 and the amount at 25.
  const SegmentSpec segments[] = {
      {1, 4, KeyFlag::ExtendedType, reqcore::KeyType::Integer},
      {5, kNameLength, KeyFlag::ExtendedType | KeyFlag::Duplicates, reqcore::KeyType::String},
      {25, 8, KeyFlag::ExtendedType | KeyFlag::Duplicates, reqcore::KeyType::Integer},
  };
  // The file spec followed by one entry per segment, zero-filled so unwritten entry bytes stay 0.
  std::vector<uint8_t> spec(reqcore::FileSpecSize + std::size(segments) * reqcore::KeySpecSize);
  const uint16_t fileSpec[] = {kRecordLength, 4096, static_cast<uint16_t>(std::size(segments))};
  std::memcpy(spec.data(), fileSpec, sizeof fileSpec);
  uint8_t* entry = spec.data() + reqcore::FileSpecSize;
  for (const SegmentSpec& segment : segments) {
    // Copied in the machine's own byte order.
    std::memcpy(entry, &segment.position, 2);
    std::memcpy(entry + 2, &segment.length, 2);
    std::memcpy(entry + 4, &segment.flags, 2);
    entry[10] = segment.type;
    entry += reqcore::KeySpecSize;
  }
  return spec;
}

}  // namespace

RecordManagerStore::RecordManagerStore(const std::string& path, bool create, EntryPoint entry)
    : entry_(std::move(entry)) {
  // The path and its terminating null must both fit, hence >=.
  if (path.size() >= keyBuffer_.size()) throw std::runtime_error("path too long: " + path);
  std::memcpy(keyBuffer_.data(), path.c_str(), path.size() + 1);
  uint16_t length = 0;
  if (create) {
    std::vector<uint8_t> spec = CreateSpec();
    length = static_cast<uint16_t>(spec.size());
    // Create reads the spec as its data buffer; length is in and out, so it is reset to 0 before
    // Open.
    Check(Op::Create, spec.data(), length, reqcore::CreateMode::Overwrite);
    length = 0;
  }
  Check(Op::Open, record_.data(), length, reqcore::OpenMode::Normal);
}

RecordManagerStore::~RecordManagerStore() {
  uint16_t length = 0;
  // The status is ignored because a destructor cannot report it; stop then ends the record
  // manager's clients.
  Call(Op::Close, record_.data(), length, 0);
  entry_.stop();
}

size_t RecordManagerStore::Load(const std::vector<BenchRecord>& records, size_t batch) {
  uint16_t none = 0;
  for (size_t index = 0; index < records.size(); ++index) {
    // With batch 1000 and 2500 records, transactions begin at 0, 1000 and 2000 and end after 999,
    // 1999 and the last record, 2499.
    if (index % batch == 0) Check(Op::BeginTransaction, record_.data(), none, 0);
    record_ = RecordBytes(records[index]);
    // Reset on every call, since the call may rewrite it.
    uint16_t length = kRecordLength;
    Check(Op::Insert, record_.data(), length, 0);
    if ((index + 1) % batch == 0 || index + 1 == records.size()) Check(Op::EndTransaction, record_.data(), none, 0);
  }
  return records.size();
}

// Outside a transaction each insert is a commit, flushed to the disk at most 200 ms after it.
size_t RecordManagerStore::CommitEach(const std::vector<BenchRecord>& records) {
  for (const BenchRecord& record : records) {
    record_ = RecordBytes(record);
    uint16_t length = kRecordLength;
    Check(Op::Insert, record_.data(), length, 0);
  }
  return records.size();
}

size_t RecordManagerStore::GetEqual(const std::vector<int32_t>& ids) {
  size_t found = 0;
  for (const int32_t id : ids) {
    // The id fills the key buffer's first bytes for key 0.
    std::memcpy(keyBuffer_.data(), &id, sizeof id);
    uint16_t length = kRecordLength;
    // Any other status, such as not found, counts as a miss rather than throwing.
    if (Call(Op::GetEqual, record_.data(), length, 0) == reqcore::Status::Ok) ++found;
  }
  return found;
}

size_t RecordManagerStore::Scan(const std::vector<std::string>& starts, int count) {
  size_t found = 0;
  for (const std::string& start : starts) {
    // Copies exactly kNameLength bytes, so each start needs at least that many.
    std::memcpy(keyBuffer_.data(), start.data(), kNameLength);
    uint16_t length = kRecordLength;
    int16_t status = Call(Op::GetGreaterOrEqual, record_.data(), length, 1);
    for (int read = 0; read < count && status == reqcore::Status::Ok; ++read) {
      ++found;
      length = kRecordLength;
      // GetNext runs only when another record is still wanted: count 3 makes one GetGreaterOrEqual
      // and two GetNext calls. Any non-Ok status, such as the key's end, stops the scan early.
      if (read + 1 < count) status = Call(Op::GetNext, record_.data(), length, 1);
    }
  }
  return found;
}

int16_t RecordManagerStore::Call(uint16_t operation, void* data, uint16_t& length, int8_t keyNumber) {
  // The key length passed is one less than the buffer and must fit in a uint8_t.
  return entry_.call(operation, positionBlock_.data(), data, &length, keyBuffer_.data(), reqcore::KeyBufferSize - 1,
                     keyNumber);
}

void RecordManagerStore::Check(uint16_t operation, void* data, uint16_t& length, int8_t keyNumber) {
  const int16_t status = Call(operation, data, length, keyNumber);
  if (status != reqcore::Status::Ok) {
    throw std::runtime_error("record manager operation " + std::to_string(operation) + ": status " +
                             std::to_string(status));
  }
}

}  // namespace bench
