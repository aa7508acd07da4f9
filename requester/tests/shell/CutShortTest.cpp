// A file cut short while a client has it open, by a program of the system beneath Wine (Wine itself refuses to cut
// a file short beneath a view, as Windows does): the client's reads and writes answer status 2, never a fault.
#include <gtest/gtest.h>

#include <vector>

#include "requester/tests/shell/CutOutsideWine.h"
#include "requester/tests/shell/RequesterDll.h"
#include "requester/tests/shell/TestFiles.h"

namespace reqshell {
namespace cutshort {
namespace {

constexpr int16_t kOk = 0;
constexpr int16_t kIoError = 2;
constexpr uint16_t kGetNext = 6;
constexpr uint16_t kGetFirst = 12;
constexpr uint16_t kStepFirst = 33;

TEST(CutShort, AFileCutShortWhileOpenAnswersStatusTwo) {
  if (UnixName("C:\\").empty()) GTEST_SKIP() << "the file is cut by a program of the system beneath Wine";
  for (const uint64_t length : {uint64_t{0}, uint64_t{300}, uint64_t{3 * 4096}}) {
    SCOPED_TRACE("cut to " + std::to_string(length));
    RequesterDll dll;
    ASSERT_TRUE(dll.Loaded());
    TempFolder folder;
    const std::string path = folder.File("cut.dat");
    DllFile reader(dll);
    ASSERT_EQ(reader.Create(path, AccountSpec()), kOk);
    ASSERT_EQ(reader.Open(path), kOk);
    for (int32_t id = 1; id <= 400; ++id) ASSERT_EQ(reader.Insert(AccountRecord(id, "N" + std::to_string(id))), kOk);
    std::vector<uint8_t> record;
    ASSERT_EQ(reader.Read(kGetFirst, record), kOk);
    ASSERT_GT(FileSize(path), 4 * 4096u);

    ASSERT_TRUE(CutFromOutsideWine(path, length));
    Sleep(150);  // reads look at the size at least every 100 ms; the meta pages' view faults at once
    EXPECT_EQ(reader.Read(kGetNext, record), kIoError);
    EXPECT_EQ(reader.Read(kStepFirst, record), kIoError);
    EXPECT_EQ(reader.Insert(AccountRecord(1000, "AFTER")), kIoError);
    EXPECT_EQ(reader.Close(), kOk);
    EXPECT_EQ(FileSize(path), length);
    dll.stop();
  }
}

}  // namespace
}  // namespace cutshort
}  // namespace reqshell
