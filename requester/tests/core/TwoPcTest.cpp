// Record files on a folder two PCs share, through the model of two PCs (two FUSE mounts of one backing folder, each
// with a cache of its own that mapped views are served from): no commit lost, no sound file answered damaged, each
// call sees the newest commit.
#include "CoreTestSupport.h"
#include "ProcessSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

using namespace reqtest;

namespace twopcs {
namespace {

constexpr long FuseMagic = 0x65735546;
constexpr int SkipExit = 77;

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// Makes the calling process root of a user namespace of its own, with a mount namespace whose mounts stay in it.
// Empty when done; otherwise why not.
std::string EnterOwnNamespace() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return std::string("no user and mount namespace of its own: ") + std::strerror(errno);
  if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return "the namespace's user map could not be written";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts could not be made private: ") + std::strerror(errno);
  return {};
}

// The model mounted twice over one backing folder: two PCs. Each mount is served by a twopc process of its own.
class TwoPcs {
 public:
  explicit TwoPcs(const std::string& dir) : dir_(dir) {}

  // Empty when both mounts serve; otherwise why not.
  std::string Mount() {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse to use";
    ::mkdir((dir_ + "/share").c_str(), 0777);
    for (int pc = 0; pc < 2; ++pc) {
      ::mkdir(Folder(pc).c_str(), 0777);
      if (std::string why = Serve(pc); !why.empty()) return why;
    }
    return {};
  }

  void Unmount() {
    for (pid_t& server : servers_) {
      if (server <= 0) continue;
      ::kill(server, SIGTERM);  // it unmounts
      ::waitpid(server, nullptr, 0);
      server = -1;
    }
  }

  std::string Folder(int pc) const { return dir_ + "/pc" + std::to_string(pc + 1); }
  std::string File(int pc, const std::string& name) const { return Folder(pc) + "/" + name; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string Serve(int pc) {
    const std::string share = dir_ + "/share", mountpoint = Folder(pc);
    pid_t server = ::fork();
    if (server == 0) {
      ::execl(TWOPC_PATH, "twopc", "-q", "-m", "views", share.c_str(), mountpoint.c_str(), nullptr);
      ::_exit(127);
    }
    servers_[pc] = server;
    for (int wait = 0; wait < 500; ++wait) {
      struct statfs fs {};
      if (::statfs(mountpoint.c_str(), &fs) == 0 && fs.f_type == FuseMagic) return {};
      if (::waitpid(server, nullptr, WNOHANG) == server) {
        servers_[pc] = -1;
        return "the model could not mount a FUSE file system here";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "the model did not mount within 5 s";
  }

  std::string dir_;
  pid_t servers_[2] = {-1, -1};
};

// What the record manager relies on, checked on the mounts: a byte-range lock through one holds off the other, and
// a mapping through one keeps what it showed after a write through the other, which a read sees.
void ExpectModelPremises(const TwoPcs& pcs) {
  int one = ::open(pcs.File(0, "premise").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(one, 0);
  int two = ::open(pcs.File(1, "premise").c_str(), O_RDWR);
  ASSERT_GE(two, 0);
  ASSERT_EQ(0, ::ftruncate(one, 4096));
  ASSERT_EQ(1, ::pwrite(one, "A", 1, 0));

  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 1ll << 40;
  lock.l_len = 1;
  ASSERT_EQ(0, ::fcntl(one, F_OFD_SETLK, &lock));
  EXPECT_NE(0, ::fcntl(two, F_OFD_SETLK, &lock)) << "a lock through one mount does not hold off the other";

  auto* view = static_cast<const char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, one, 0));
  ASSERT_NE(MAP_FAILED, static_cast<const void*>(view));
  EXPECT_EQ('A', view[0]);
  ASSERT_EQ(1, ::pwrite(two, "B", 1, 0));
  char read = 0;
  ASSERT_EQ(1, ::pread(one, &read, 1, 0));
  EXPECT_EQ('B', read) << "a read does not see the other mount's write";
  EXPECT_EQ('A', view[0]) << "a mapping follows the other mount's write: the model is not stale";
  ::munmap(const_cast<char*>(view), 4096);
  ::close(two);
  ::close(one);
}

// Runs body in a child process in a namespace of its own, the model mounted and its premises checked, every record
// file opened as on a shared folder; skips where the model or FUSE is not available.
void RunOnTwoPcs(const std::function<void(const TwoPcs&)>& body) {
  if (!*TWOPC_PATH) GTEST_SKIP() << "the model of two PCs (shared/tools/twopc) was not beside the sources at build";
  CoreStop();  // the child must not inherit open files
  TempDir dir;
  const std::string skipReason = dir.File("skip");
  Child child([&](Child&) {
    TwoPcs pcs(dir.Path());
    std::string why = EnterOwnNamespace();
    if (why.empty()) why = pcs.Mount();
    if (!why.empty()) {
      pcs.Unmount();
      WriteText(skipReason, why);
      ::_exit(SkipExit);
    }
    ::setenv("REQUESTER_SHARED_FOLDERS", "1", 1);
    ExpectModelPremises(pcs);
    if (!::testing::Test::HasFailure()) body(pcs);
    CoreStop();
    pcs.Unmount();
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  int code = child.Wait();
  if (code == SkipExit) {
    std::ifstream in(skipReason);
    std::string why((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(0, code) << "the run on two PCs failed (its failures are above)";
}

std::string KeyOf(int32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

// The records counted through key number key, or minus the status that ended the walk before its end.
int32_t Count(TestFile& f, int8_t key) {
  int32_t count = 0;
  int16_t status = f.Read(Op::GetFirst, key);
  for (; status == 0; status = f.Read(Op::GetNext, key)) ++count;
  return status == Status::EndOfFile ? count : -status;
}

// A client on one PC in a process of its own: runs the commands it is sent, each answered with a status or count.
class Pc {
 public:
  enum Command : int32_t { Create, Open, Insert, Get, CountBy, Close };

  explicit Pc(const std::string& path) : child_([path](Child& self) { Serve(self, path); }) {}

  int32_t Do(Command command, int32_t a = 0, int32_t b = 0) {
    child_.Send(command);
    child_.Send(a);
    child_.Send(b);
    int32_t answer = -1;
    return child_.Receive(answer) ? answer : -1;
  }

 private:
  static void Serve(Child& self, const std::string& path) {
    TestFile f;
    int32_t command, a, b;
    while (self.Receive(command) && self.Receive(a) && self.Receive(b)) self.Send(Run(f, path, command, a, b));
  }

  static int32_t Run(TestFile& f, const std::string& path, int32_t command, int32_t a, int32_t b) {
    switch (command) {
      case Create:
        if (int16_t status = f.Create(path, IdGroupSpec())) return status;
        return f.Open(path);
      case Open:
        return f.Open(path);
      case Insert:
        for (int32_t id = a; id <= b; ++id)
          if (int16_t status = f.Insert(IdGroupRecord(id, static_cast<int16_t>(id % 7), 'p'))) return status;
        return 0;
      case Get:
        if (int16_t status = f.GetEqual(KeyOf(a))) return status;
        return f.Record() == IdGroupRecord(a, static_cast<int16_t>(a % 7), 'p') ? 0 : -1;
      case CountBy:
        return Count(f, static_cast<int8_t>(a));
      default:
        return f.Close();
    }
  }

  Child child_;
};

TEST(TwoPcs, EachCallOfEitherPcSeesEveryCommitOfTheOther) {
  RunOnTwoPcs([](const TwoPcs& pcs) {
    Pc one(pcs.File(0, "rec.dat")), two(pcs.File(1, "rec.dat"));
    ASSERT_EQ(0, one.Do(Pc::Create));
    ASSERT_EQ(0, one.Do(Pc::Insert, 1, 600));  // a tree of more than one level
    ASSERT_EQ(0, two.Do(Pc::Open));
    struct Step {
      Pc& pc;
      Pc::Command command;
      int32_t a, b, answer;
    } steps[] = {
        {two, Pc::Get, 600, 0, 0},       {two, Pc::CountBy, 0, 0, 600},   {two, Pc::Insert, 601, 1200, 0},
        {one, Pc::Get, 1200, 0, 0},      {one, Pc::CountBy, 0, 0, 1200},  {one, Pc::CountBy, 1, 0, 1200},
        {one, Pc::Insert, 1201, 1800, 0}, {two, Pc::Get, 1, 0, 0},         {two, Pc::Get, 1800, 0, 0},
        {two, Pc::CountBy, 1, 0, 1800},  {two, Pc::Insert, 1801, 2400, 0}, {one, Pc::CountBy, 0, 0, 2400},
        {one, Pc::Insert, 2401, 2401, 0}, {two, Pc::Get, 2401, 0, 0},      {two, Pc::CountBy, 0, 0, 2401},
    };
    int number = 0;
    for (const Step& step : steps)
      EXPECT_EQ(step.answer, step.pc.Do(step.command, step.a, step.b)) << "step " << number++;
    EXPECT_EQ(0, one.Do(Pc::Close));
    EXPECT_EQ(0, two.Do(Pc::Close));
    Pc again(pcs.File(0, "rec.dat"));
    ASSERT_EQ(0, again.Do(Pc::Open));
    EXPECT_EQ(2401, again.Do(Pc::CountBy, 0));
    EXPECT_EQ(2401, again.Do(Pc::CountBy, 1));
  });
}

// Inserts from start on until killed, appending each id committed to the log (an id found there already was
// committed by a writer killed before it logged it).
void Write(const std::string& path, const std::string& log, int32_t start) {
  TestFile f;
  int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
  int16_t status = f.Open(path);
  for (int32_t id = start; status == 0; ++id) {
    status = f.Insert(IdGroupRecord(id, static_cast<int16_t>(id % 7), 'w'));
    if (status == Status::DuplicateKey) status = 0;
    int32_t logged = status == 0 ? id : -status;
    if (::write(fd, &logged, sizeof logged) != sizeof logged) return;
  }
}

// Counts the records again and again until killed, keeping its tally in the file: scans, damage answers, other
// failures, and counts lower than the one before (a commit not seen, or lost).
void Read(const std::string& path, const std::string& tallyFile) {
  TestFile f;
  int fd = ::open(tallyFile.c_str(), O_WRONLY | O_CREAT, 0666);
  int32_t tally[4] = {0, 0, 0, 0}, last = 0;
  if (f.Open(path) != 0) tally[2] = 1;
  for (;;) {
    int32_t count = Count(f, 0);
    ++tally[0];
    if (count == -Status::IoError) ++tally[1];
    else if (count < 0) ++tally[2];
    else if (count < last) ++tally[3];
    else last = count;
    if (::pwrite(fd, tally, sizeof tally, 0) != sizeof tally) return;
  }
}

std::vector<int32_t> Logged(const std::string& log) {
  std::ifstream in(log, std::ios::binary);
  std::vector<int32_t> ids;
  for (int32_t id; in.read(reinterpret_cast<char*>(&id), sizeof id);) ids.push_back(id);
  return ids;
}

TEST(TwoPcs, WritersKilledOnBothPcsLoseNoCommit) {
  RunOnTwoPcs([](const TwoPcs& pcs) {
    const std::string name = "race.dat";
    {
      Pc maker(pcs.File(0, name));
      ASSERT_EQ(0, maker.Do(Pc::Create));
    }
    auto log = [&](int pc) { return pcs.Dir() + "/writer" + std::to_string(pc); };
    auto tally = [&](int pc) { return pcs.Dir() + "/reader" + std::to_string(pc); };
    auto writer = [&](int pc) {
      std::vector<int32_t> ids = Logged(log(pc));
      int32_t start = ids.empty() ? (pc + 1) * 10000000 : ids.back() + 1;
      return std::make_unique<Child>([&, pc, start](Child&) { Write(pcs.File(pc, name), log(pc), start); });
    };
    std::unique_ptr<Child> writers[2] = {writer(0), writer(1)};
    Child reader1([&](Child&) { Read(pcs.File(0, name), tally(0)); });
    Child reader2([&](Child&) { Read(pcs.File(1, name), tally(1)); });
    std::mt19937 random(102);
    const int kills = RunSize(12, 400);
    for (int kill = 0; kill < kills; ++kill) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(40, 200)(random)));
      writers[kill % 2]->Kill();
      writers[kill % 2] = writer(kill % 2);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& w : writers) w->Kill();
    reader1.Kill();
    reader2.Kill();

    std::set<int32_t> committed;
    int failures = 0;
    for (int pc = 0; pc < 2; ++pc)
      for (int32_t id : Logged(log(pc))) id > 0 ? void(committed.insert(id)) : void(++failures);
    EXPECT_EQ(0, failures) << "writes answered with a failure";
    TestFile f;
    ASSERT_EQ(0, f.Open(pcs.File(1, name)));
    std::set<int32_t> found;
    int doubled = 0, lost = 0;
    int16_t status = f.Read(Op::GetFirst, 0);
    for (; status == 0; status = f.Read(Op::GetNext, 0)) {
      int32_t id;
      std::memcpy(&id, f.data.data(), 4);
      if (!found.insert(id).second) ++doubled;
    }
    EXPECT_EQ(Status::EndOfFile, status) << "the file read back is damaged";
    EXPECT_EQ(static_cast<int32_t>(found.size()) + doubled, Count(f, 1)) << "the keys disagree";
    for (int32_t id : committed) lost += found.count(id) == 0;
    int32_t reads[2][4] = {};
    for (int pc = 0; pc < 2; ++pc) {
      std::ifstream in(tally(pc), std::ios::binary);
      in.read(reinterpret_cast<char*>(reads[pc]), sizeof reads[pc]);
      EXPECT_GT(reads[pc][0], 0) << "the reader on PC " << pc + 1 << " counted nothing";
    }
    const int damageAnswers = reads[0][1] + reads[1][1], staleCounts = reads[0][3] + reads[1][3];
    EXPECT_GT(committed.size(), 0u);
    EXPECT_EQ(0, lost);
    EXPECT_EQ(0, doubled);
    EXPECT_EQ(0, damageAnswers) << "a sound file answered as damaged";
    EXPECT_EQ(0, reads[0][2] + reads[1][2]) << "reads answered with a failure";
    EXPECT_EQ(0, staleCounts) << "a count lower than the one before it";
    std::printf("two PCs, %d killed writers: %zu commits, %d lost, %d doubled, %d damage answers in %d counts, %d lower\n",
                kills, committed.size(), lost, doubled, damageAnswers, reads[0][0] + reads[1][0], staleCounts);
  });
}

}  // namespace
}  // namespace twopcs
