// A file shrinks at its last close through the DLL under Wine: another process holding it open keeps it whole, and
// once that process is gone the last close moves its pages down and cuts it, every view of it let go first (Wine,
// as Windows, refuses to cut a file beneath a view).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "requester/tests/shell/ProcessRunner.h"
#include "requester/tests/shell/RequesterDll.h"
#include "requester/tests/shell/TestFiles.h"

namespace reqshell {
namespace shrink {
namespace {

constexpr int16_t kOk = 0;
constexpr uint16_t kBeginTransaction = 19;
constexpr uint16_t kEndTransaction = 20;
constexpr uint16_t kGetNext = 6;
constexpr uint16_t kGetFirst = 12;
constexpr DWORD kHolderTimeoutMs = 30000;
constexpr int32_t kRecords = 12000;

int32_t CountByKey(DllFile& file, int8_t key) {
  std::vector<uint8_t> record;
  int32_t count = 0;
  for (int16_t s = file.Read(kGetFirst, record, key); s == kOk; s = file.Read(kGetNext, record, key)) ++count;
  return count;
}

// Records put in random order, two thousand to a transaction: each transaction copies most pages of the trees, so
// about a third of the file is left free.
void InsertSpread(DllFile& file, int32_t from, int32_t to) {
  std::vector<int32_t> ids(static_cast<size_t>(to - from));
  std::iota(ids.begin(), ids.end(), from);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(84));
  uint16_t none = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i % 2000 == 0) {
      ASSERT_EQ(file.Call(kBeginTransaction, nullptr, none, 0), kOk);
    }
    ASSERT_EQ(file.Insert(AccountRecord(ids[i], "N" + std::to_string(ids[i] % 300))), kOk);
    if (i % 2000 == 1999 || i + 1 == ids.size()) {
      ASSERT_EQ(file.Call(kEndTransaction, nullptr, none, 0), kOk);
    }
  }
}

TEST(Shrink, AnotherProcessKeepsTheFileWholeUntilTheLastCloseCutsIt) {
  RequesterDll dll;
  ASSERT_TRUE(dll.Loaded());
  TempFolder folder;
  const std::string path = folder.File("spread.dat");
  DllFile file(dll);
  ASSERT_EQ(file.Create(path, AccountSpec()), kOk);
  ASSERT_EQ(file.Open(path), kOk);
  ASSERT_EQ(file.Insert(AccountRecord(1, "HELD")), kOk);

  DWORD holderExit = 0;
  HANDLE holder = StartLockHolder("reqshell_lock_holder.exe", path, 1, holderExit);
  ASSERT_NE(holder, nullptr) << "the holder did not open the file; its exit code: " << holderExit;

  ASSERT_NO_FATAL_FAILURE(InsertSpread(file, 2, kRecords + 1));
  ASSERT_EQ(file.Close(), kOk);
  const uint64_t spread = FileSize(path);
  EXPECT_EQ(file.Open(path), kOk);
  EXPECT_EQ(file.Close(), kOk);
  EXPECT_EQ(FileSize(path), spread);

  TerminateProcess(holder, 1);
  WaitForSingleObject(holder, kHolderTimeoutMs);
  CloseHandle(holder);
  ASSERT_EQ(file.Open(path), kOk);
  EXPECT_EQ(CountByKey(file, 0), kRecords);
  ASSERT_EQ(file.Close(), kOk);
  const uint64_t shrunk = FileSize(path);
  EXPECT_LT(shrunk, spread * 3 / 4);
  EXPECT_EQ(shrunk % 4096, 0u);

  ASSERT_EQ(file.Open(path), kOk);
  EXPECT_EQ(CountByKey(file, 0), kRecords);
  EXPECT_EQ(CountByKey(file, 1), kRecords);
  EXPECT_EQ(file.Close(), kOk);
  EXPECT_EQ(FileSize(path), shrunk);
  dll.stop();
}

}  // namespace
}  // namespace shrink
}  // namespace reqshell
