// The last close shrinks a file across processes: another process holding the file open keeps it whole until its own
// close shrinks it, and a process killed in the midst of the compaction leaves a file that opens whole.
#include "CoreTestSupport.h"
#include "ProcessSupport.h"
#include "SpreadFileTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace reqtest;

namespace {

class ShrinkAcrossProcesses : public SpreadFileTest {
 protected:
  // In a child: opens file, says so, closes it when told and says so, then waits to be let go.
  static void OpenAndCloseWhenTold(const std::string& file, Child& self) {
    TestFile f;
    self.Send(f.Open(file));
    int32_t go;
    self.Receive(go);
    self.Send(f.Close());
    self.Receive(go);
  }
  // A second process's read of every record of file: 0 when it is contents.
  int32_t ReadInAnotherProcess(const std::string& file) {
    CoreStop();  // a forked child must not inherit open files
    Child reader([&](Child& self) {
      TestFile f;
      self.Send(f.Open(file) == 0 && Contents(f) == spread.contents ? 0 : 1);
    });
    int32_t answer = -1;
    reader.Receive(answer);
    return answer;
  }
};

}  // namespace

TEST_F(ShrinkAcrossProcesses, AnotherProcessHoldingTheFileKeepsItWholeUntilItsLastClose) {
  const uintmax_t size = std::filesystem::file_size(path);
  Child holder([&](Child& self) { OpenAndCloseWhenTold(path, self); });
  int32_t status = -1;
  ASSERT_TRUE(holder.Receive(status));
  ASSERT_EQ(0, status);
  TestFile f;
  ASSERT_EQ(0, f.Open(path));
  EXPECT_EQ(spread.contents, Contents(f));
  ASSERT_EQ(0, f.Close());
  EXPECT_EQ(size, std::filesystem::file_size(path));

  holder.Send(1);
  ASSERT_TRUE(holder.Receive(status));
  EXPECT_EQ(0, status);
  EXPECT_LE(std::filesystem::file_size(path), spread.ShrunkBound());
  EXPECT_EQ(0, ReadInAnotherProcess(path));
}

TEST_F(ShrinkAcrossProcesses, AProcessKilledInTheMidstOfTheCompactionLeavesAWholeFile) {
  const std::string victim = dir.File("victim.dat");
  auto closeTimed = [&](bool kill, std::chrono::nanoseconds after) {
    CoreStop();  // a forked child must not inherit open files
    std::filesystem::copy_file(path, victim, std::filesystem::copy_options::overwrite_existing);
    Child closer([&](Child& self) { OpenAndCloseWhenTold(victim, self); });
    int32_t status = -1;
    EXPECT_TRUE(closer.Receive(status));
    auto start = std::chrono::steady_clock::now();
    closer.Send(1);
    if (kill) {
      std::this_thread::sleep_for(after);
      closer.Kill();
    } else {
      EXPECT_TRUE(closer.Receive(status));
    }
    return std::chrono::steady_clock::now() - start;
  };
  // How long a close with its compaction takes (with the time to tell it and hear back); kills are spread over twice
  // that.
  const auto whole = closeTimed(false, {});
  ASSERT_LE(std::filesystem::file_size(victim), spread.ShrunkBound());
  constexpr int Kills = 16;
  int cut = 0;
  for (int k = 0; k < Kills; ++k) {
    SCOPED_TRACE("killed after " + std::to_string(k) + "/8 of a close");
    closeTimed(true, whole * k / 8);
    cut += std::filesystem::file_size(victim) <= spread.ShrunkBound();
    ASSERT_EQ(0, ReadInAnotherProcess(victim));
    // The next last close finishes the work.
    CoreStop();
    TestFile f;
    ASSERT_EQ(0, f.Open(victim));
    ASSERT_EQ(0, f.Close());
    EXPECT_LE(std::filesystem::file_size(victim), spread.ShrunkBound());
  }
  EXPECT_GT(Kills, cut) << "no kill came before the cut";
}
