// The file I/O of a record file on a folder other machines may share: every read goes to the file, none to a view.
#include "requester/core/FileIo.h"

#include <cstdlib>
#include <cstring>

namespace reqcore {

namespace {

// Forwards every call but those served from views, which fall back to reads of the file.
class UnmappedFile : public FileIo {
 public:
  explicit UnmappedFile(std::unique_ptr<FileIo> io) : io_(std::move(io)) {}

  bool ReadAt(uint64_t offset, void* buffer, size_t count) override { return io_->ReadAt(offset, buffer, count); }
  bool ReadHead(uint64_t offset, void* buffer, size_t count) override { return io_->ReadAt(offset, buffer, count); }
  // One request from the first run's start to the second's end: a round trip to the server, not two.
  bool ReadHeadPair(uint64_t offset, void* buffer, size_t count, uint64_t secondOffset, void* second,
                    size_t secondCount) override {
    const uint64_t end = secondOffset + secondCount;
    if (secondOffset < offset + count || end - offset > sizeof span_)
      return FileIo::ReadHeadPair(offset, buffer, count, secondOffset, second, secondCount);
    if (!io_->ReadAt(offset, span_, static_cast<size_t>(end - offset))) return false;
    std::memcpy(buffer, span_, count);
    std::memcpy(second, span_ + (secondOffset - offset), secondCount);
    return true;
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    return io_->WriteAt(offset, buffer, count);
  }
  bool WriteRun(uint64_t offset, const std::vector<const uint8_t*>& pieces, size_t size) override {
    return io_->WriteRun(offset, pieces, size);
  }
  bool Truncate(uint64_t size) override { return io_->Truncate(size); }
  bool Cut(uint64_t size) override { return io_->Cut(size); }
  uint64_t Size() override { return io_->Size(); }
  bool Writable() const override { return io_->Writable(); }
  bool Lock(uint64_t offset, bool exclusive, bool wait, uint64_t length) override {
    return io_->Lock(offset, exclusive, wait, length);
  }
  void Unlock(uint64_t offset, uint64_t length) override { io_->Unlock(offset, length); }
  bool Flush() override { return io_->Flush(); }

 private:
  std::unique_ptr<FileIo> io_;
  char span_[8192];  // the meta pages
};

bool SharedFoldersForced() {
  const char* setting = std::getenv("REQUESTER_SHARED_FOLDERS");
  return setting && *setting && std::strcmp(setting, "0") != 0;
}

}  // namespace

std::unique_ptr<FileIo> OpenedFile(std::unique_ptr<FileIo> io, bool remote) {
  if (!remote && !SharedFoldersForced()) return io;
  return std::make_unique<UnmappedFile>(std::move(io));
}

}  // namespace reqcore
