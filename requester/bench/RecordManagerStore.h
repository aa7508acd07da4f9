#pragma once
// The benchmark on the record manager, through an entry point of its shape: the core's own, called directly as the
// DLL would, or the DLL's.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "requester/bench/BenchStore.h"
#include "requester/core/BtrCall.h"

namespace bench {

struct EntryPoint {
  std::function<int16_t(uint16_t operation, void* posBlock, void* data, uint16_t* length, void* key,
                        uint8_t keyLength, int8_t keyNumber)>
      call;
  std::function<void()> stop;  // ends every client of the record manager
};

class RecordManagerStore : public BenchStore {
 public:
  // Creates (overwrites) the record file at path, or not, and opens it.
  RecordManagerStore(const std::string& path, bool create, EntryPoint entry);
  ~RecordManagerStore() override;

  std::string Name() const override { return "record manager"; }
  size_t Load(const std::vector<BenchRecord>& records, size_t batch) override;
  size_t CommitEach(const std::vector<BenchRecord>& records) override;
  size_t GetEqual(const std::vector<int32_t>& ids) override;
  size_t Scan(const std::vector<std::string>& starts, int count) override;

 private:
  int16_t Call(uint16_t operation, void* data, uint16_t& length, int8_t keyNumber);
  // Calls and throws std::runtime_error naming the operation when the status is not 0.
  void Check(uint16_t operation, void* data, uint16_t& length, int8_t keyNumber);

  EntryPoint entry_;
  std::array<uint8_t, reqcore::PosBlockSize> positionBlock_{};
  std::array<uint8_t, reqcore::KeyBufferSize> keyBuffer_{};
  std::array<uint8_t, kRecordLength> record_{};
};

}  // namespace bench
