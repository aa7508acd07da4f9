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

// Grows the file by a MiB, reads often enough that a piece may be mapped, then reads its new last page.
void GrowAndReadTheEnd(FileOfSize& file, FileIoViews& views) {
  constexpr uint64_t MiB = 1 << 20;
  file.size += MiB;
  ReadOften(views, 4096);
  ASSERT_NE(views.At(file.size - 4096, 4096), nullptr);
}

}  // namespace

TEST(FileIoViews, AWindowMappedShortIsFollowedByPiecesAsTheFileGrows) {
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
}

// Pieces as many as allowed are mapped again as one from the last back, each window kept while those after it reach
// no farther than it: first the last piece alone, then every piece after the window that starts the span, and the
// span whole only once they reach farther than that window.
TEST(FileIoViews, PiecesAreMappedAgainFromTheLastBackWhileTheyReachNoFartherThanTheWindowBefore) {
  constexpr uint64_t MiB = 1 << 20;
  constexpr uint64_t FirstWindow = 8 * MiB, Piece = 65536;  // a read past the end maps the block it lies in
  FileOfSize file(FirstWindow);
  FileIoViews views(file.Map(), file.Unmap());
  ASSERT_NE(views.At(4096, 4096), nullptr);
  for (size_t pieces = 1; pieces < FileIoViews::MaxPieces; ++pieces) GrowAndReadTheEnd(file, views);
  ASSERT_EQ(file.maps.size(), FileIoViews::MaxPieces);
  ASSERT_TRUE(file.unmaps.empty());
  const Mapping lastPiece = file.maps.back();
  ASSERT_EQ(lastPiece, (Mapping{file.size - Piece, Piece}));

  GrowAndReadTheEnd(file, views);
  EXPECT_EQ(file.unmaps, (std::vector<Mapping>{lastPiece})) << "only the last piece, no longer than the one before";
  EXPECT_EQ(file.maps.back(), (Mapping{lastPiece.start, static_cast<size_t>(file.size - lastPiece.start)}));

  GrowAndReadTheEnd(file, views);
  const uint64_t firstPiece = FirstWindow + MiB - Piece;
  EXPECT_EQ(file.maps.back(), (Mapping{firstPiece, static_cast<size_t>(file.size - firstPiece)}))
      << "every piece after the first window, which they reach no farther than";
  EXPECT_EQ(file.unmaps.size(), FileIoViews::MaxPieces);
  for (const Mapping& unmapped : file.unmaps) EXPECT_NE(unmapped.start, 0u) << "the window that starts the span stays";
  EXPECT_EQ(views.At(4096, 4096), Base + 4096);
  EXPECT_EQ(views.At(firstPiece + 4096, 4096), Base + firstPiece + 4096);
  EXPECT_EQ(file.maps.size(), FileIoViews::MaxPieces + 2) << "both read where they are mapped";

  while (file.maps.back().start != 0) {
    ASSERT_LT(file.size, 8 * FirstWindow) << "never mapped whole again";
    GrowAndReadTheEnd(file, views);
  }
  EXPECT_GT(file.size, 2 * FirstWindow) << "mapped whole once the pieces reach farther than the first window";
  EXPECT_EQ(file.maps.back(), (Mapping{0, static_cast<size_t>(file.size)}));
  views.Clear();
  EXPECT_EQ(file.unmaps.size(), file.maps.size());
}

// A file that grows by a few pages between pieces, as by commits, has few of its mapped bytes mapped again.
TEST(FileIoViews, AFileGrowingSlowlyHasFewBytesMappedAgain) {
  constexpr uint64_t MiB = 1 << 20;
  FileOfSize file(8 * MiB);
  FileIoViews views(file.Map(), file.Unmap());
  ASSERT_NE(views.At(4096, 4096), nullptr);
  GrowAndReadTheEnd(file, views);  // a piece past the first window, as a load leaves it
  const uint64_t before = file.size;
  for (int step = 0; step < 64; ++step) {
    file.size += 16 * PageSize;
    ReadOften(views, 4096);
    ASSERT_NE(views.At(file.size - 4096, 4096), nullptr);
  }
  uint64_t again = 0;
  for (const Mapping& unmapped : file.unmaps) again += unmapped.length;
  EXPECT_LE(again, 4 * (file.size - before)) << "bytes mapped again, against the bytes the file grew by";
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
