// A commit of another process reaches this client's next call, though a call learns that nothing changed without
// asking the system: the other process commits while this client reads on.
#include <gtest/gtest.h>

#include <cstring>

#include "requester/butil/RecordText.h"
#include "requester/tests/shell/ProcessRunner.h"
#include "requester/tests/shell/RequesterDll.h"
#include "requester/tests/shell/TestFiles.h"

namespace reqshell {
namespace {

constexpr int32_t kLoaded = 300;
constexpr DWORD kChildTimeoutMs = 60000;

int32_t IdOf(const std::vector<uint8_t>& record) {
  int32_t id = 0;
  std::memcpy(&id, record.data(), sizeof id);
  return id;
}

// Butil (by its path from this program's folder) loads records 2 to 1 + kLoaded into the file, one commit each,
// while this client reads the file's last record over and over: what it reads never goes back, and the call after
// the child ended reads the last record the child committed.
void ExpectCommitsOfChildSeen(const std::string& butil) {
  RequesterDll dll;
  ASSERT_TRUE(dll.Loaded());
  TempFolder folder;
  const std::string path = folder.File("shared.dat");
  DllFile file(dll);
  ASSERT_EQ(file.Create(path, AccountSpec()), 0);
  ASSERT_EQ(file.Open(path), 0);
  ASSERT_EQ(file.Insert(AccountRecord(1, "first")), 0);
  std::string lines;
  for (int32_t id = 2; id <= 1 + kLoaded; ++id) {
    const std::vector<uint8_t> record = AccountRecord(id, "loaded");
    lines += butil::RecordToHexLine(record.data(), record.size()) + "\n";
  }
  WriteTextFile(folder.File("records.txt"), lines);

  HANDLE child = StartProgram(butil, "-load \"" + folder.File("records.txt") + "\" \"" + path + "\"");
  ASSERT_NE(child, nullptr) << "cannot start " << butil;
  std::vector<uint8_t> record;
  int32_t seen = 1;
  int reads = 0;
  const DWORD started = GetTickCount();
  while (WaitForSingleObject(child, 0) == WAIT_TIMEOUT && GetTickCount() - started < kChildTimeoutMs) {
    ASSERT_EQ(file.Read(13, record), 0);  // get last
    ASSERT_GE(IdOf(record), seen);
    seen = IdOf(record);
    ++reads;
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(child, &exitCode);
  CloseHandle(child);
  ASSERT_EQ(exitCode, 0u);
  ASSERT_EQ(file.Read(13, record), 0);
  EXPECT_EQ(IdOf(record), 1 + kLoaded) << "after " << reads << " reads while the child loaded";
  EXPECT_EQ(file.Close(), 0);
  dll.stop();
}

TEST(CommitVisibility, ACommitOfAnotherProcessIsSeenByTheNextCall) {
  ASSERT_NO_FATAL_FAILURE(ExpectCommitsOfChildSeen("Butil.exe"));
}

TEST(CommitVisibility, ACommitOfAProcessOfTheOtherArchitectureIsSeenByTheNextCall) {
  const std::string peerButil = "..\\peer\\bin\\Butil.exe";
  if (GetFileAttributesA((ProgramFolder() + peerButil).c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no client of the other architecture was built: this machine runs one architecture only";
  }
  ASSERT_NO_FATAL_FAILURE(ExpectCommitsOfChildSeen(peerButil));
}

}  // namespace
}  // namespace reqshell
