#pragma once
// A paged file on disk for the page units' tests, of the newest format or one before: an empty first commit, and
// commits made with a callback; its bytes read and written over as another program would; connections to it that read
// what the disk holds.
#include "CoreTestSupport.h"
#include "requester/core/PageFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace reqtest {

// A connection to the paged file at path, with a cache of its own: it reads what the disk holds. No file where the
// path opens none.
struct PagedConnection {
  explicit PagedConnection(const std::string& path, size_t cacheBytes = PageCache::DefaultBytes) : cache(cacheBytes) {
    FileIo::OpenResult result;
    io = FileIo::OpenExisting(path, result);
    if (io) file = std::make_unique<PageFile>(*io, path, cache);
  }

  std::unique_ptr<FileIo> io;
  PageCache cache;
  std::unique_ptr<PageFile> file;
  Meta meta;
};

class PagedFixtureFile {
 public:
  explicit PagedFixtureFile(const std::string& path, uint8_t format = NewestPagedFormat) : path_(path) {
    FileIo::OpenResult result;
    io_ = FileIo::CreateNew(path, result);
    file_ = std::make_unique<PageFile>(*io_, path, cache_);
    meta.fileId = 42;
    meta.format = format;
    // Both meta pages are written from the start.
    Commit([](PageFile& file, Meta& meta) { meta.definition = file.WriteChain("definition"); });
    Commit([](PageFile&, Meta&) {});
  }

  // Builds one commit on the newest meta; the meta it names is this object's afterwards.
  void Commit(const std::function<void(PageFile&, Meta&)>& change) {
    file_->Begin(meta);
    Meta next = meta;
    change(*file_, next);
    ASSERT_EQ(0, file_->Commit(next));
    meta = next;
  }

  // Another connection to the file, its meta read and in use.
  std::unique_ptr<PagedConnection> OpenReader() const {
    auto reader = std::make_unique<PagedConnection>(path_);
    MetaState state = reader->file->ReadMeta();
    EXPECT_EQ(MetaState::Kind::Good, state.kind);
    reader->meta = state.meta;
    reader->file->Use(state.meta);
    return reader;
  }

  PageFile& File() { return *file_; }
  Meta meta;

 private:
  std::string path_;
  std::unique_ptr<FileIo> io_;
  PageCache cache_;
  std::unique_ptr<PageFile> file_;
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes over the file's bytes in place, as another program would.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
}

}  // namespace reqtest
