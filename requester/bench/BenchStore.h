#pragma once
// One side of the benchmark. Each operation returns how many records it delivered, so that both sides can be
// checked to have done the same work.
#include <cstddef>
#include <string>

#include "requester/bench/BenchData.h"

namespace bench {

// The page cache of the record manager and of SQLite: the same bound for both. The work runs with room for the
// whole file; the open and the full scan after it with the record manager's default, so that what a client holds
// shows against a small bound.
constexpr size_t kCacheBytes = size_t{2} << 30;
constexpr size_t kOpenCacheBytes = size_t{4} << 20;

class BenchStore {
 public:
  virtual ~BenchStore() = default;
  virtual std::string Name() const = 0;
  // Inserts every record, committing every batch of records.
  virtual size_t Load(const std::vector<BenchRecord>& records, size_t batch) = 0;
  // Inserts every record in a commit of its own, which reaches the operating system at once (a killed process loses
  // none) and the disk soon after.
  virtual size_t CommitEach(const std::vector<BenchRecord>& records) = 0;
  // Reads each id by its unique key.
  virtual size_t GetEqual(const std::vector<int32_t>& ids) = 0;
  // From each start name, reads up to count records in name order.
  virtual size_t Scan(const std::vector<std::string>& starts, int count) = 0;
};

}  // namespace bench
