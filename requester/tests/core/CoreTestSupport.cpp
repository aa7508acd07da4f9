#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

namespace reqtest {


TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("reqcore" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> Contents(TestFile& f) {
  std::vector<std::string> out;
  for (int16_t s = f.Read(Op::GetFirst, 1); s == 0; s = f.Read(Op::GetNext, 1)) out.push_back(f.Record());
  for (int16_t s = f.Read(Op::StepFirst, 0); s == 0; s = f.Read(Op::StepNext, 0)) {
    std::string record = f.Record();
    out.push_back(std::to_string(f.Position()) + ":" + record);
  }
  return out;
}

void MakeChurnedFile(const std::string& path, std::vector<std::string>& contents) {
  {
    TestFile f;
    ASSERT_EQ(0, f.Create(path, IdGroupSpec()));
    ASSERT_EQ(0, f.Open(path));
    ASSERT_EQ(0, f.Call(Op::BeginTransaction));
    for (int32_t id = 0; id < 2000; ++id) ASSERT_EQ(0, f.Insert(IdGroupRecord(id, static_cast<int16_t>(id % 5), 'a')));
    for (int round = 0; round < 15; ++round) {
      for (int32_t id = 0; id < 2000; ++id) {
        ASSERT_EQ(0, f.GetEqual(std::string(reinterpret_cast<char*>(&id), 4)));
        std::string record = IdGroupRecord(id, static_cast<int16_t>((id + round) % 5), static_cast<char>('b' + round));
        ASSERT_EQ(0, f.Update(record));
      }
    }
    ASSERT_EQ(0, f.Call(Op::EndTransaction));
  }
  CoreStop();
  {
    // A copy of a closed file is a complete file.
    std::string copy = path + ".copy";
    std::filesystem::copy_file(path, copy);
    TestFile f;
    ASSERT_EQ(0, f.Open(copy, OpenMode::ReadOnly));
    contents = Contents(f);
  }
  CoreStop();
}

void MakeSpreadFile(const std::string& path, int records, SpreadFile& made) {
  // Built beside it while a second client keeps it open, so that no last close compacts it, and copied.
  const std::string building = path + ".building";
  TestFile f, keeper(Client(9));
  ASSERT_EQ(0, f.Create(building, IdGroupSpec()));
  ASSERT_EQ(0, keeper.Open(building));
  ASSERT_EQ(0, f.Open(building));
  std::vector<int32_t> ids(static_cast<size_t>(records));
  std::iota(ids.begin(), ids.end(), 0);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(84));
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i % 2000 == 0) {
      ASSERT_EQ(0, f.Call(Op::BeginTransaction));
    }
    ASSERT_EQ(0, f.Insert(IdGroupRecord(ids[i], static_cast<int16_t>(ids[i] % 50), 'a' + ids[i] % 26)));
    if (i % 2000 == 1999 || i + 1 == ids.size()) {
      ASSERT_EQ(0, f.Call(Op::EndTransaction));
    }
  }
  made.contents = Contents(f);
  ASSERT_EQ(0, f.Close());
  std::filesystem::copy_file(building, path, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(0, keeper.Close());
  CoreStop();
  std::filesystem::remove(building);
  ASSERT_EQ(0, SurveySpace(path, made.space));
  ASSERT_GT(made.space.freePages * 4, made.space.pageCount);
}

}  // namespace reqtest
