// Record files on a folder two PCs share, through the model of two PCs (two FUSE mounts of one backing folder, each
// with a cache of its own that mapped views are served from): no commit lost, no sound file answered damaged, each
// call sees the newest commit; also for the programs, duntrack on one PC beside the host on the other.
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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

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
// file opened as on a shared folder; skips where the model or FUSE is not available, or where unavailable (asked
// once the model is mounted) says why body cannot run.
void RunOnTwoPcs(const std::function<void(const TwoPcs&)>& body,
                 const std::function<std::string(const TwoPcs&)>& unavailable = nullptr) {
  if (!*TWOPC_PATH) GTEST_SKIP() << "the model of two PCs (shared/tools/twopc) was not beside the sources at build";
  CoreStop();  // the child must not inherit open files
  TempDir dir;
  const std::string skipReason = dir.File("skip");
  Child child([&](Child&) {
    TwoPcs pcs(dir.Path());
    std::string why = EnterOwnNamespace();
    if (why.empty()) why = pcs.Mount();
    ::setenv("REQUESTER_SHARED_FOLDERS", "1", 1);
    if (why.empty() && unavailable) why = unavailable(pcs);
    if (!why.empty()) {
      pcs.Unmount();
      WriteText(skipReason, why);
      ::_exit(SkipExit);
    }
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
    for (const Step& step : steps)
      EXPECT_EQ(step.answer, step.pc.Do(step.command, step.a, step.b)) << "step " << &step - steps;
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

// The id a writer logging to log starts from: the one after the last logged, or first.
int32_t NextId(const std::string& log, int32_t first) {
  std::vector<int32_t> ids = Logged(log);
  return ids.empty() ? first : ids.back() + 1;
}

// Writers on both PCs (start(pc) starts one), one of them killed and started again in turn, kills times at pauses of
// fewest to most milliseconds; then, once settled holds (a minute at most: a slow machine starts writers late), both
// killed.
void KillWritersInTurn(const std::function<std::unique_ptr<Child>(int)>& start, int kills, int fewest, int most,
                       const std::function<bool()>& settled = [] { return true; }) {
  std::unique_ptr<Child> writers[2] = {start(0), start(1)};
  std::mt19937 random(102);
  for (int kill = 0; kill < kills; ++kill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(fewest, most)(random)));
    writers[kill % 2]->Kill();
    writers[kill % 2] = start(kill % 2);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(most));
  for (int wait = 0; wait < 600 && !settled(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (auto& writer : writers) writer->Kill();
}

// The ids the two logs hold as committed; failures counts the failures logged instead.
std::set<int32_t> Committed(const std::string& log1, const std::string& log2, int& failures) {
  std::set<int32_t> committed;
  for (const std::string& log : {log1, log2})
    for (int32_t id : Logged(log)) id > 0 ? void(committed.insert(id)) : void(++failures);
  return committed;
}

struct ReadBack {
  int found = 0, lost = 0, doubled = 0;
};

// Reads the file back (its first 4 bytes an id): each committed id there once, the file sound, its keys 0 and 1
// counting alike.
ReadBack ReadBackCommitted(const std::string& path, const std::set<int32_t>& committed) {
  ReadBack back;
  TestFile f;
  EXPECT_EQ(0, f.Open(path));
  std::set<int32_t> found;
  int16_t status = f.Read(Op::GetFirst, 0);
  for (; status == 0; status = f.Read(Op::GetNext, 0)) {
    int32_t id;
    std::memcpy(&id, f.data.data(), 4);
    if (!found.insert(id).second) ++back.doubled;
  }
  EXPECT_EQ(Status::EndOfFile, status) << "the file read back is damaged";
  EXPECT_EQ(static_cast<int32_t>(found.size()) + back.doubled, Count(f, 1)) << "the keys disagree";
  for (int32_t id : committed) back.lost += found.count(id) == 0;
  back.found = static_cast<int>(found.size()) + back.doubled;
  EXPECT_GT(committed.size(), 0u);
  EXPECT_EQ(0, back.lost);
  EXPECT_EQ(0, back.doubled);
  return back;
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
      const int32_t start = NextId(log(pc), (pc + 1) * 10000000);
      return std::make_unique<Child>([&, pc, start](Child&) { Write(pcs.File(pc, name), log(pc), start); });
    };
    Child reader1([&](Child&) { Read(pcs.File(0, name), tally(0)); });
    Child reader2([&](Child&) { Read(pcs.File(1, name), tally(1)); });
    const int kills = RunSize(12, 400);
    KillWritersInTurn(writer, kills, 40, 200);
    reader1.Kill();
    reader2.Kill();

    int failures = 0;
    const std::set<int32_t> committed = Committed(log(0), log(1), failures);
    EXPECT_EQ(0, failures) << "writes answered with a failure";
    const ReadBack back = ReadBackCommitted(pcs.File(1, name), committed);
    int32_t reads[2][4] = {};
    for (int pc = 0; pc < 2; ++pc) {
      std::ifstream in(tally(pc), std::ios::binary);
      in.read(reinterpret_cast<char*>(reads[pc]), sizeof reads[pc]);
      EXPECT_GT(reads[pc][0], 0) << "the reader on PC " << pc + 1 << " counted nothing";
    }
    const int damageAnswers = reads[0][1] + reads[1][1], staleCounts = reads[0][3] + reads[1][3];
    EXPECT_EQ(0, damageAnswers) << "a sound file answered as damaged";
    EXPECT_EQ(0, reads[0][2] + reads[1][2]) << "reads answered with a failure";
    EXPECT_EQ(0, staleCounts) << "a count lower than the one before it";
    std::printf("two PCs, %d killed writers: %zu commits, %d lost, %d doubled, %d damage answers in %d counts, %d lower\n",
                kills, committed.size(), back.lost, back.doubled, damageAnswers, reads[0][0] + reads[1][0], staleCounts);
  });
}

// A PC's Wine: a prefix of its own copied from the build's, so a wineserver of its own (which holds the PC's
// byte-range locks), its drive S: the PC's mount, and the Windows programs of the tests run on it: one that runs the
// commands it is sent, others run to their end, and writers. Its windows go to the X display named, or to the one
// the test was given.
class WinePc {
 public:
  WinePc(const TwoPcs& pcs, int pc, std::string display = {})
      : prefix_(pcs.Dir() + "/wine" + std::to_string(pc + 1)),
        mount_(pcs.Folder(pc)),
        errors_(prefix_ + ".errors"),
        display_(std::move(display)) {}
  ~WinePc() {
    EndServed();
    const std::string server = std::filesystem::path(Setting("TWOPC_WINE_LOADER")).parent_path() / "wineserver";
    Child end([&](Child&) { Exec(server, {"-k"}); });
    end.Wait();
  }

  // Why the Windows programs named (in the Windows build's folder) cannot run here; empty when they can.
  static std::string Unavailable(const std::vector<std::string>& programs) {
    for (const char* name : {"TWOPC_WINE_LOADER", "TWOPC_WINDOWS_PROGRAMS", "TWOPC_WINE_PREFIX"})
      if (!Setting(name) || ::access(Setting(name), F_OK) != 0)
        return std::string("no Wine build beside this one (") + name + " names none; ctest of the Windows build does)";
    for (const std::string& program : programs)
      if (::access(ProgramPath(program).c_str(), F_OK) != 0) return "the Windows build has no " + ProgramPath(program);
    return {};
  }

  // Makes the prefix and starts the client; empty when it answers, otherwise why not.
  std::string Start() {
    if (std::string why = MakePrefix(); !why.empty()) return why;
    Serve(Client, {"serve"});
    // A file that is not there: the client runs, through the requester DLL.
    if (int answer = Do("open " + OnShare("none.dat")); answer != Status::FileNotFound)
      return "Wine does not run the client here (" + std::to_string(answer) + "): " + Text(errors_);
    return {};
  }

  // Makes the prefix; empty when done, otherwise why not.
  std::string MakePrefix() {
    namespace fs = std::filesystem;
    const fs::path from = Setting("TWOPC_WINE_PREFIX"), to = prefix_;
    std::error_code error;
    fs::create_directories(to, error);
    for (auto it = fs::recursive_directory_iterator(from, error); !error && it != fs::end(it); it.increment(error)) {
      const fs::path copy = to / it->path().lexically_relative(from);
      if (it->is_symlink())
        fs::copy_symlink(it->path(), copy, error);
      else if (it->is_directory())
        fs::create_directories(copy, error);
      else if (IsWinesOwn(it->path()))
        fs::create_hard_link(it->path(), copy, error);  // nothing writes them
      else
        fs::copy_file(it->path(), copy, error);
    }
    if (!error) fs::create_directory_symlink(mount_, to / "dosdevices" / "s:", error);
    if (error) return "the Wine prefix could not be copied: " + error.message();
    return {};
  }

  // Starts the program that runs the commands it is sent, each answered with a line.
  void Serve(const std::string& program, const std::vector<std::string>& arguments) {
    int commands[2], answers[2];
    // Closed at exec: no other child holds them, so that the program sees the end of its commands.
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
    std::vector<std::string> line{ProgramPath(program)};
    line.insert(line.end(), arguments.begin(), arguments.end());
    served_ = std::make_unique<Child>([&](Child&) {
      ::dup2(commands[0], 0);
      Quiet(answers[1]);
      Exec(Setting("TWOPC_WINE_LOADER"), line);
    });
    ::close(commands[0]);
    ::close(answers[1]);
    commands_ = commands[1];
    answers_ = ::fdopen(answers[0], "r");
  }

  // The served program's answer to the command line, without its line end; empty when it gave none.
  std::string Ask(const std::string& command) {
    const std::string line = command + "\n";
    char answer[1024];
    if (!answers_ || ::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        !std::fgets(answer, sizeof answer, answers_))
      return {};
    return std::string(answer, std::strcspn(answer, "\r\n"));
  }

  // The client's answer to the command line; INT32_MIN when it gave none.
  int32_t Do(const std::string& command) {
    const std::string answer = Ask(command);
    return answer.empty() ? INT32_MIN : std::atoi(answer.c_str());
  }

  // Runs the program with the arguments to its end: its exit code, or -1 when it did not end within the seconds.
  int Run(const std::string& program, const std::vector<std::string>& arguments, int seconds) {
    std::vector<std::string> line{ProgramPath(program)};
    line.insert(line.end(), arguments.begin(), arguments.end());
    Child run([&](Child&) {
      Quiet(-1);
      Exec(Setting("TWOPC_WINE_LOADER"), line);
    });
    for (int wait = 0; wait < seconds * 10; ++wait) {
      siginfo_t ended{};
      if (::waitid(P_PID, run.Pid(), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == run.Pid())
        return run.Wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.Kill();
    return -1;
  }

  // A writer of the file, left running: it logs each id it committed, from first on, to log.
  std::unique_ptr<Child> Writer(const std::string& file, const std::string& log, int32_t first) {
    std::string logName = log;
    std::replace(logName.begin(), logName.end(), '/', '\\');
    const std::vector<std::string> arguments{ProgramPath(Client), "write", file, "Z:" + logName, std::to_string(first)};
    return std::make_unique<Child>([this, arguments](Child&) {
      Quiet(-1);
      Exec(Setting("TWOPC_WINE_LOADER"), arguments);
    });
  }

  // A file of the share as the client names it.
  static std::string OnShare(const std::string& name) { return "S:\\" + name; }

  static constexpr const char* Client = "reqshell_twopc_client.exe";

 private:
  static const char* Setting(const char* name) { return std::getenv(name); }
  static std::string ProgramPath(const std::string& program) {
    return std::string(Setting("TWOPC_WINDOWS_PROGRAMS")) + "/" + program;
  }
  static bool IsWinesOwn(const std::filesystem::path& path) {
    const std::string text = path.string();
    for (const char* folder : {"/windows/system32/", "/windows/syswow64/", "/windows/winsxs/"})
      if (text.find(folder) != std::string::npos) return true;
    return false;
  }
  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The served program ends at the end of its commands.
  void EndServed() {
    if (!served_) return;
    ::close(commands_);
    std::fclose(answers_);
    served_->Wait();
    served_.reset();
  }

  // In a child: its output to out (nowhere when -1), what Wine and the program say besides into errors_.
  void Quiet(int out) {
    int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    ::dup2(out >= 0 ? out : ::open("/dev/null", O_WRONLY), 1);
    ::dup2(errors, 2);
  }

  // In a child: the program with the arguments under this PC's Wine.
  void Exec(const std::string& program, const std::vector<std::string>& arguments) {
    ::setenv("WINEPREFIX", prefix_.c_str(), 1);
    ::setenv("WINELOADER", Setting("TWOPC_WINE_LOADER"), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d", 1);
    if (!display_.empty()) ::setenv("DISPLAY", display_.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  std::string prefix_, mount_, errors_, display_;
  std::unique_ptr<Child> served_;
  int commands_ = -1;
  FILE* answers_ = nullptr;
};

TEST(TwoPcs, WineClientsOnBothPcsSeeAndKeepEveryCommit) {
  std::unique_ptr<WinePc> wine[2];
  auto startWine = [&](const TwoPcs& pcs) {
    if (std::string why = WinePc::Unavailable({WinePc::Client}); !why.empty()) return why;
    for (int pc = 0; pc < 2; ++pc) {
      wine[pc] = std::make_unique<WinePc>(pcs, pc);
      if (std::string why = wine[pc]->Start(); !why.empty()) return why;
    }
    return std::string();
  };
  RunOnTwoPcs(
      [&](const TwoPcs& pcs) {
        WinePc& one = *wine[0];
        WinePc& two = *wine[1];
        const std::string file = WinePc::OnShare("wine.dat");
        ASSERT_EQ(0, one.Do("create " + file));
        ASSERT_EQ(0, one.Do("insert 1 400"));  // a tree of more than one level
        ASSERT_EQ(0, two.Do("open " + file));
        const struct Step {
          WinePc& pc;
          std::string command;
          int32_t answer;
        } steps[] = {
            {two, "get 400", 0},     {two, "count 1", 400},   {two, "insert 401 800", 0}, {one, "get 800", 0},
            {one, "count 0", 800},   {one, "count 1", 800},   {one, "insert 801 1200", 0}, {two, "get 1", 0},
            {two, "get 1200", 0},    {two, "count 1", 1200},  {two, "insert 1201 1201", 0}, {one, "get 1201", 0},
            {one, "count 0", 1201},
        };
        for (const Step& step : steps) EXPECT_EQ(step.answer, step.pc.Do(step.command)) << "step " << &step - steps;

        // Writers on both PCs, killed in turn; every id they logged is in the file once.
        auto log = [&](int pc) { return pcs.Dir() + "/winewriter" + std::to_string(pc); };
        auto writer = [&](int pc) { return wine[pc]->Writer(file, log(pc), NextId(log(pc), (pc + 1) * 10000000)); };
        const int kills = RunSize(6, 60);
        auto bothCommitted = [&] { return !Logged(log(0)).empty() && !Logged(log(1)).empty(); };
        KillWritersInTurn(writer, kills, 500, 1500, bothCommitted);
        for (int pc = 0; pc < 2; ++pc) EXPECT_FALSE(Logged(log(pc)).empty()) << "PC " << pc + 1 << " committed nothing";
        int failures = 0;
        std::set<int32_t> committed = Committed(log(0), log(1), failures);
        EXPECT_EQ(0, failures) << "writes answered with a failure";
        for (int32_t id = 1; id <= 1201; ++id) committed.insert(id);
        const ReadBack back = ReadBackCommitted(pcs.File(0, "wine.dat"), committed);
        EXPECT_EQ(back.found, two.Do("count 0")) << "PC 2's client counts another number";
        std::printf("two PCs under Wine, %d killed writers: %zu commits, %d lost, %d doubled\n", kills,
                    committed.size(), back.lost, back.doubled);
        for (auto& pc : wine) pc.reset();
      },
      startWine);
}

// An X server of the test's own for the windows of a PC's programs, so that no other test's windows take their keys.
class XDisplay {
 public:
  // Empty when it serves; otherwise why not.
  std::string Start() {
    int number[2];
    if (::pipe2(number, O_CLOEXEC) != 0) return "no pipe for the X server's display number";
    server_ = std::make_unique<Child>([&](Child&) {
      const std::string told = std::to_string(::dup(number[1]));  // kept open at exec
      const int none = ::open("/dev/null", O_WRONLY);
      ::dup2(none, 1);
      ::dup2(none, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", told.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
      ::_exit(127);
    });
    ::close(number[1]);
    FILE* in = ::fdopen(number[0], "r");
    char text[16] = {};
    const bool told = std::fgets(text, sizeof text, in) != nullptr;
    std::fclose(in);
    if (!told) {
      server_.reset();
      return "no X server (Xvfb) to show duntrack's windows on";
    }
    name_ = ":" + std::string(text, std::strcspn(text, "\n"));
    return {};
  }

  void Stop() {
    if (!server_) return;
    ::kill(server_->Pid(), SIGTERM);
    server_->Wait();
    server_.reset();
  }

  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

// The notes of the account (client and case suffix, each of 7 characters) in the note file, in their order:
// "sequence:comment", the comment trimmed.
std::vector<std::string> NotesOf(const std::string& noteFile, const std::string& account) {
  TestFile f;
  EXPECT_EQ(0, f.Open(noteFile));
  std::vector<std::string> notes;
  int16_t status = f.Read(Op::GetFirst, 1);
  for (; status == 0; status = f.Read(Op::GetNext, 1)) {
    const std::string record = f.Record().substr(4);  // after the autoincrement field
    if (record.compare(0, account.size(), account) != 0) continue;
    std::string comment = record.substr(account.size() + 1);
    comment.erase(comment.find_last_not_of(' ') + 1);
    notes.push_back(record.substr(account.size(), 1) + ":" + comment);
  }
  EXPECT_EQ(Status::EndOfFile, status) << "the note file read back is damaged";
  return notes;
}

// PC 1 runs duntrack on ACME's case 1 of a data folder on the share; PC 2, the host beside it, saves three notes of
// that account; then PC 1's user adds one with real keys. Every note is in the file, numbered in turn, and duntrack
// tells its user (a box of information, no error) that notes saved elsewhere were kept with the one added.
TEST(TwoPcs, DuntrackOnOnePcAndTheHostOnTheOtherKeepEveryNote) {
  const std::string tracker = "duntrack_twopc_tracker.exe", host = "host_peer.exe";
  XDisplay display;
  std::unique_ptr<WinePc> wine[2];
  auto startPcs = [&](const TwoPcs& pcs) {
    if (std::string why = WinePc::Unavailable({tracker, host}); !why.empty()) return why;
    if (std::string why = display.Start(); !why.empty()) return why;
    for (int pc = 0; pc < 2; ++pc) {
      wine[pc] = std::make_unique<WinePc>(pcs, pc, display.Name());
      if (std::string why = wine[pc]->MakePrefix(); !why.empty()) return why;
    }
    wine[0]->Serve(tracker, {});
    return std::string();
  };
  RunOnTwoPcs(
      [&](const TwoPcs& pcs) {
        struct Ending {
          std::function<void()> end;
          ~Ending() { end(); }
        } ending{[&] {
          for (auto& pc : wine) pc.reset();
          display.Stop();
        }};
        ASSERT_EQ("shown", wine[0]->Ask("start " + WinePc::OnShare("data")));
        const std::vector<std::string> saved = {"3:host: called the debtor", "4:host: a cheque was promised",
                                                "5:host: the cheque came", "6:paid in full"};
        for (size_t note = 0; note < 3; ++note)
          ASSERT_EQ(0, wine[1]->Run(host, {"add", WinePc::OnShare("data"), "ACME", "1", saved[note].substr(0, 1),
                                           saved[note].substr(2)}, 60))
              << "PC 2 did not save note " << note + 1;
        EXPECT_EQ("box Information", wine[0]->Ask("add " + saved[3].substr(2)));
        const std::vector<std::string> notes = NotesOf(pcs.File(1, "data/note.qf"), "ACME   1      ");
        ASSERT_EQ(7u, notes.size()) << "the account's notes are not its three, PC 2's three and PC 1's";
        EXPECT_EQ(saved, std::vector<std::string>(notes.begin() + 3, notes.end()));
      },
      startPcs);
}

}  // namespace
}  // namespace twopcs
