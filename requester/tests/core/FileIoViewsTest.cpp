// The mapped windows of a file that grows, mapped as Windows maps them: never past the file's end.
#include "requester/core/FileIoViews.h"

#include "requester/core/FileIo.h"
#include "requester/core/Page.h"
#include "requester/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace reqcore;
using reqtest::TempDir;

namespace {

struct Mapping {
  uint64_t start;
  size_t length;
  bool operator==(const Mapping&) const = default;
};

// Views of no memory: their addresses only say where the file's bytes would be, and are never read.
const char* const Base = reinterpret_cast<const char*>(uintptr_t{1} << 28);

class FileOfSize {
 public:
  explicit FileOfSize(uint64_t size) : size(size) {}

  FileIoViews::MapFn Map() {
    return [this](uint64_t start, size_t& length) -> const char* {
      if (size <= start) return nullptr;
      if (length > size - start) length = static_cast<size_t>(size - start);
      maps.push_back({start, length});
      return Base + start;
    };
  }
  FileIoViews::UnmapFn Unmap() {
    return [this](const char* bytes, size_t length) {
      unmaps.push_back({static_cast<uint64_t>(bytes - Base), length});
    };
  }

  uint64_t size;
  std::vector<Mapping> maps, unmaps;
};

void ReadOften(FileIoViews& views, uint64_t offset) {
  for (uint64_t read = 0; read < FileIoViews::ReadsBeforeRemap; ++read) ASSERT_NE(views.At(offset, 4096), nullptr);
}

}  // namespace

TEST(FileIoViews, AWindowMappedShortIsFollowedByPiecesAsTheFileGrowsThenThePiecesAreMappedAgainAsOne) {
  constexpr uint64_t MiB = 1 << 20;
  FileOfSize file(MiB);
  FileIoViews views(file.Map(), file.Unmap());
  ASSERT_NE(views.At(4096, 4096), nullptr);
  ASSERT_EQ(file.maps, (std::vector<Mapping>{{0, MiB}}));

  file.size = 2 * MiB;
  EXPECT_EQ(views.At(MiB + 8192, 4096), nullptr) << "mapped again too soon after the window";
  ReadOften(views, 4096);
  const uint64_t grown = MiB + 70000;
  const char* bytes = views.At(grown, 4096);
  EXPECT_EQ(bytes, Base + grown);
  EXPECT_EQ(file.maps.back(), (Mapping{MiB + 65536, MiB - 65536})) << "a piece from the block of the bytes asked";
  EXPECT_TRUE(file.unmaps.empty()) << "the pages mapped before stay mapped";
  ASSERT_NE(views.At(4096, 4096), nullptr);
  EXPECT_EQ(file.maps.size(), 2u);

  for (size_t pieces = 2; pieces < FileIoViews::MaxPieces; ++pieces) {
    file.size += MiB;
    ReadOften(views, 4096);
    ASSERT_NE(views.At(file.size - 4096, 4096), nullptr);
  }
  EXPECT_EQ(file.maps.size(), FileIoViews::MaxPieces);
  EXPECT_TRUE(file.unmaps.empty());

  file.size += MiB;
  ReadOften(views, 4096);
  ASSERT_NE(views.At(file.size - 4096, 4096), nullptr);
  EXPECT_EQ(file.maps.back(), (Mapping{MiB + 65536, static_cast<size_t>(file.size - MiB - 65536)}))
      << "the pieces mapped again as one once there are as many as allowed";
  EXPECT_EQ(file.unmaps.size(), FileIoViews::MaxPieces - 1);
  for (const Mapping& unmapped : file.unmaps) EXPECT_NE(unmapped.start, 0u) << "the window that starts the span stays";
  EXPECT_EQ(views.At(4096, 4096), Base + 4096);
  EXPECT_EQ(views.At(MiB + 70000, 4096), Base + MiB + 70000);
  EXPECT_EQ(file.maps.size(), FileIoViews::MaxPieces + 1) << "both read where they are mapped";
  views.Clear();
  EXPECT_EQ(file.unmaps.size(), FileIoViews::MaxPieces + 1);
}

// A file its handle grows keeps that handle's views: a window held before is where a read after it looks.
TEST(FileIoViews, AFileGrownThroughItsHandleKeepsItsViews) {
  TempDir dir;
  const std::string path = dir.File("grown.dat");
  std::ofstream(path, std::ios::binary) << std::string(2 * PageSize, 'a');
  FileIo::OpenResult result;
  std::unique_ptr<FileIo> io = FileIo::OpenExisting(path, result);
  ASSERT_TRUE(io);
  const std::shared_ptr<const char> held = io->HoldMapped(PageSize, PageSize, nullptr, 0);
  ASSERT_TRUE(held);
  ASSERT_TRUE(io->Truncate(4 * PageSize));
  EXPECT_EQ(held.get(), io->HoldMapped(PageSize, PageSize, nullptr, 0).get());
}
