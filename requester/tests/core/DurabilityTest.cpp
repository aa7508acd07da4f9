// What a connection asks of the system around its commits: when it flushes them to the disk (at the end of a
// transaction, at the first commit 200 ms or more after the last flush, and when the last open of a file that was
// written since closes), and the lock requests and size reads of its commits.
#include "CoreTestSupport.h"
#include "CountingIo.h"
#include "requester/core/LockRegions.h"
#include "requester/core/SharedFile.h"
#include "requester/core/SharedFileLocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace reqtest;

namespace {

class Durability : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreStop();
    KeptWriteLocks::Process().SetIdleRelease(std::chrono::hours(1));
    path = dir.File("durable.dat");
    TestFile maker;
    ASSERT_EQ(0, maker.Create(path, CreateSpec(8, {})));
    FileIo::OpenResult result;
    file = std::make_unique<SharedFile>(std::make_unique<CountingIo>(FileIo::OpenExisting(path, result), requests));
    ASSERT_EQ(0, file->AddOpen(false));
    ASSERT_EQ(0, file->Sync());
  }

  void TearDown() override {
    file.reset();
    KeptWriteLocks::Process().SetIdleRelease(KeptWriteLocks::DefaultIdleRelease);
  }

  // The file opened as on a folder other machines share, its requests to the server counted.
  void OpenOnSharedFolder() {
    FileIo::OpenResult result;
    auto counted = std::make_unique<CountingIo>(FileIo::OpenExisting(path, result), requests);
    setenv("REQUESTER_SHARED_FOLDERS", "1", 1);
    file = std::make_unique<SharedFile>(OpenedFile(std::move(counted), false));
    unsetenv("REQUESTER_SHARED_FOLDERS");
    ASSERT_EQ(0, file->AddOpen(false));
    ASSERT_EQ(0, file->Sync());
  }

  int16_t Write(bool inTransaction) {
    if (int16_t status = file->BeginWrite(inTransaction); status != 0) return status;
    return file->CommitWrite({PutEntry{file->TakePosition(), file->TakeSeq(), {}, std::string(8, 'r')}});
  }

  TempDir dir;
  std::string path;
  Requests requests;
  int& flushes = requests.flushes;
  std::unique_ptr<SharedFile> file;
};

}  // namespace

TEST_F(Durability, OutsideTransactionsAtMostEvery200Milliseconds) {
  ASSERT_EQ(0, Write(false));
  ASSERT_EQ(0, Write(false));
  EXPECT_EQ(0, flushes);
  std::this_thread::sleep_for(std::chrono::milliseconds(220));
  ASSERT_EQ(0, Write(false));
  EXPECT_EQ(1, flushes);
  ASSERT_EQ(0, Write(false));
  EXPECT_EQ(1, flushes);
  file->RemoveOpen(false);
  EXPECT_EQ(2, flushes);
}

TEST_F(Durability, AtTheEndOfEachTransaction) {
  for (int transaction = 1; transaction <= 2; ++transaction) {
    ASSERT_EQ(0, Write(true));
    ASSERT_EQ(0, Write(true));
    EXPECT_EQ(transaction - 1, flushes);
    ASSERT_EQ(0, file->EndTransaction());
    EXPECT_EQ(transaction, flushes);
  }
  file->RemoveOpen(false);
  EXPECT_EQ(2, flushes);  // nothing written since the last flush
}

// Each lock request is a round trip to the server under Wine: consecutive commits that meet no other writer make one
// lock request in all (the write lock is kept from one to the next, and let go when the file closes), and read the
// file's size once each (to refuse a file cut short).
TEST_F(Durability, CommitsOutsideTransactionsKeepTheWriteLockBetweenThem) {
  requests = Requests{};
  for (int commit = 0; commit < 3; ++commit) ASSERT_EQ(0, Write(false));
  EXPECT_EQ(1, requests.writeLocks);
  EXPECT_EQ(0, requests.writeUnlocks);
  EXPECT_EQ(3, requests.sizes);
  file->RemoveOpen(false);
  EXPECT_EQ(1, requests.writeUnlocks);
}

// On a folder other machines share every read is a round trip to the server: consecutive commits that meet no other
// writer read the meta pages once each (their checksums and counters, in one request) and nothing else.
TEST_F(Durability, CommitsOnASharedFolderReadOnlyTheMetaPagesPrint) {
  OpenOnSharedFolder();
  ASSERT_EQ(0, Write(false));
  requests.reads = 0;
  for (int commit = 0; commit < 3; ++commit) ASSERT_EQ(0, Write(false));
  EXPECT_EQ(3, requests.reads);
}

// A call there reads whether the file moved on from the commit in use: the print of the meta page the next commit
// writes, a few bytes in one request; another client's commit is seen by the next call, whichever page it wrote.
TEST_F(Durability, CallsOnASharedFolderReadTheNextCommitsMetaPagePrint) {
  OpenOnSharedFolder();
  TestFile other;
  ASSERT_EQ(0, other.Open(path));
  auto call = [&] {
    ASSERT_EQ(0, file->SyncForRead());
    file->CheckPagesRead();
  };
  for (int commit = 0; commit < 2; ++commit) {
    call();
    call();  // the call after a mismatch ran on copies: this one confirms the commit in use
    requests = Requests{};
    for (int calls = 0; calls < 3; ++calls) call();
    EXPECT_EQ(3, requests.reads);
    EXPECT_LE(requests.readBytes, 3 * 24u);
    ASSERT_EQ(0, other.Insert(std::string(8, 'o')));
    ASSERT_EQ(0, file->SyncForRead());
    EXPECT_THROW(file->CheckPagesRead(), PageMismatch) << "commit " << commit;
    ASSERT_EQ(0, file->Sync());
  }
}
