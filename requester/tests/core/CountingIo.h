#pragma once
// A file that counts what a connection asks of it: reads, writes, flushes, size reads and requests of the write
// region. It has no views, as a file on a folder other machines share: every read is a request.
#include "requester/core/FileIo.h"
#include "requester/core/LockRegions.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace reqtest {

using namespace reqcore;

// A write asked of the file: where, and how many bytes.
struct Write {
  uint64_t offset = 0;
  size_t count = 0;
};

// What a connection asks of its file: reads and writes, and beside them flushes, size reads and requests of the
// write region.
struct Requests {
  int flushes = 0;
  int writeLocks = 0;  // requests of the write region
  int writeUnlocks = 0;
  int sizes = 0;
  int reads = 0;
  size_t readBytes = 0;
  std::vector<Write> writes;
};

// The real file, counting the requests.
class CountingIo : public FileIo {
 public:
  CountingIo(std::unique_ptr<FileIo> file, Requests& requests) : file_(std::move(file)), requests_(requests) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
    ++requests_.reads;
    requests_.readBytes += count;
    return file_->ReadAt(offset, buffer, count);
  }
  bool ReadHead(uint64_t offset, void* buffer, size_t count) override {
    ++requests_.reads;
    requests_.readBytes += count;
    return file_->ReadHead(offset, buffer, count);
  }
  bool ReadHeadPair(uint64_t offset, void* buffer, size_t count, uint64_t secondOffset, void* second,
                    size_t secondCount) override {
    ++requests_.reads;
    return file_->ReadHeadPair(offset, buffer, count, secondOffset, second, secondCount);
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    requests_.writes.push_back(Write{offset, count});
    return file_->WriteAt(offset, buffer, count);
  }
  bool Truncate(uint64_t size) override { return file_->Truncate(size); }
  bool Cut(uint64_t size) override { return file_->Cut(size); }
  uint64_t Size() override {
    ++requests_.sizes;
    return file_->Size();
  }
  bool Writable() const override { return file_->Writable(); }
  bool Lock(uint64_t offset, bool exclusive, bool wait, uint64_t length) override {
    if (offset == WriteRegion) ++requests_.writeLocks;
    return file_->Lock(offset, exclusive, wait, length);
  }
  void Unlock(uint64_t offset, uint64_t length) override {
    if (offset == WriteRegion) ++requests_.writeUnlocks;
    file_->Unlock(offset, length);
  }
  bool Flush() override {
    ++requests_.flushes;
    return file_->Flush();
  }

 private:
  std::unique_ptr<FileIo> file_;
  Requests& requests_;
};

}  // namespace reqtest
