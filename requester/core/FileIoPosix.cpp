/*
 * The POSIX side of FileIo: descriptors read and written with pread/pwrite (pwritev for runs), the
 * first 8192 bytes mapped once for ReadHead, and larger windows mapped through FileIoViews for
 * ReadMapped and HoldMapped. Every copy out of a mapping goes through MappedCopy, so a file cut
 * short beneath a view yields false rather than a crash. CatchBusErrors runs before each mmap, so
 * the handler is in place before any mapped byte is touched. Locks are open-file-description
 * locks, and each open result is passed through OpenedFile, which drops the views on shared
 * folders.
 */
#include "requester/core/FileIo.h"
#include "requester/core/FileIoViews.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace reqcore {

namespace {

// A mapped page faults (SIGBUS) once the file is cut short before it; a copy out of a mapping turns that fault
// into a failed copy. The copy is written in assembly so that the state at the fault is known: it touches no stack,
// and the handler moves the thread from its move instruction to the exit that answers 0. Faults elsewhere go to the
// handler that was there before.
extern "C" int MappedCopy(void* to, const void* from, size_t count) __asm__("reqcore_mapped_copy");
// The two labels are exported so that OnBusError can compare the faulting instruction address with
// the copy's move and redirect it to the exit that returns 0.
extern "C" const char MappedCopyMove[] __asm__("reqcore_mapped_copy_move");
extern "C" const char MappedCopyFailed[] __asm__("reqcore_mapped_copy_failed");

#if defined(__x86_64__)
// to in rdi, from in rsi, count in rdx: all three the callee's to change.
__asm__(
    ".text\n"
    ".p2align 4\n"
    "reqcore_mapped_copy:\n"
    "  movq %rdx, %rcx\n"
    "  movl $1, %eax\n"
    "reqcore_mapped_copy_move:\n"
    "  rep movsb\n"
    "  ret\n"
    "reqcore_mapped_copy_failed:\n"
    "  xorl %eax, %eax\n"
    "  ret\n");
#else
#error "the copy out of a mapping is written for x86-64"
#endif

// Filled by the single sigaction call in CatchBusErrors, and put back for any fault that is not
// the copy's.
struct sigaction previousBusAction;

void OnBusError(int, siginfo_t*, void* context) {
  auto& at = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP];
  // A faulting rep movsb leaves RIP on the instruction itself, so an exact match means the fault
  // arose inside MappedCopy; returning with RIP at the failed label sets eax to 0 and returns to
  // the caller.
  if (at == reinterpret_cast<greg_t>(MappedCopyMove)) {
    at = reinterpret_cast<greg_t>(MappedCopyFailed);
    return;
  }
  sigaction(SIGBUS, &previousBusAction, nullptr);  // the faulting access runs again under that handler
}

void CatchBusErrors() {
  static std::once_flag installed;
  // Installed once per process, on the first mapping. SA_NODEFER leaves SIGBUS unblocked while the
  // handler runs, so the re-raised fault after the previous action is restored is delivered at
  // once.
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
  });
}

// eax is set to 1 before the move and only the failed label clears it, so nonzero means all count
// bytes were copied.
bool CopyFromMapping(void* to, const void* from, size_t count) { return MappedCopy(to, from, count) != 0; }

class PosixFile : public FileIo {
 public:
  // 8192 bytes, matching the span_ buffer of the shared-folder wrapper.
  static constexpr size_t MappedHead = 8192;  // the two meta pages

  // The views map through MapWindow and unmap with the length that window was mapped with.
  PosixFile(int fd, bool writable)
      : fd_(fd),
        writable_(writable),
        views_([this](uint64_t start, size_t& length) { return MapWindow(start, length); },
               [](const char* bytes, size_t length) { ::munmap(const_cast<char*>(bytes), length); }) {}
  // Views are let go before the descriptor closes; windows still held elsewhere stay mapped, since
  // a mapping outlives its descriptor.
  ~PosixFile() override {
    views_.Clear();
    if (map_) ::munmap(map_, mapSize_);
    ::close(fd_);
  }

  // Served from a mapping of the file's start, which follows every write without a call to the system.
  bool ReadHead(uint64_t offset, void* buffer, size_t count) override {
    // Mapped lazily, on the first ReadHead that fits in the head, even when the file is shorter:
    // pages past the end fault and the copy fails. With offset 4096 and count 100, the read ends
    // at 4196 ≤ 8192 and is mapped; offset 8000 and count 500 end at 8500, so that read uses
    // pread.
    if (!map_ && offset + count <= MappedHead) {
      CatchBusErrors();
      void* view = ::mmap(nullptr, MappedHead, PROT_READ, MAP_SHARED, fd_, 0);
      // When mmap fails, map_ stays null and the next ReadHead that fits tries again.
      if (view != MAP_FAILED) map_ = view, mapSize_ = MappedHead;
    }
    if (!map_ || offset + count > mapSize_) return ReadAt(offset, buffer, count);
    return CopyFromMapping(buffer, static_cast<const char*>(map_) + offset, count);
  }

  bool ReadMapped(uint64_t offset, void* buffer, size_t count) override {
    // Null from At means no view serves these bytes; the caller then reads them some other way.
    const char* at = views_.At(offset, count);
    return at && CopyFromMapping(buffer, at, count);
  }

  std::shared_ptr<const char> HoldMapped(uint64_t offset, size_t count, void* head, size_t headBytes) override {
    std::shared_ptr<const char> held = views_.Hold(offset, count);
    // When the head copy faults, dropping held lets go of this hold on the window, and the caller
    // gets null.
    if (held && !CopyFromMapping(head, held.get(), headBytes)) held.reset();
    return held;
  }

  bool CopyHeld(const char* held, void* to, size_t count) override { return CopyFromMapping(to, held, count); }

  bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
      ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      // A return of 0 is end of file, so a read that ends short of count fails even after partial
      // progress.
      if (n <= 0) return false;
      p += n, offset += n, count -= n;
    }
    return true;
  }

  // Gathered from the pieces in place, IOV_MAX at a time; a write cut short goes on from where it stopped.
  bool WriteRun(uint64_t offset, const std::vector<const uint8_t*>& pieces, size_t size) override {
    // parts_ is reused so that repeated runs do not allocate once it has grown.
    std::vector<iovec>& parts = parts_;
    for (size_t first = 0; first < pieces.size();) {
      parts.clear();
      for (size_t i = first; i < pieces.size() && parts.size() < IOV_MAX; ++i)
        parts.push_back({const_cast<uint8_t*>(pieces[i]), size});
      ssize_t n = ::pwritev(fd_, parts.data(), static_cast<int>(parts.size()), static_cast<off_t>(offset + first * size));
      // first has not moved, so an interrupted call resends the same batch.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      // With size 4096 and n = 10000, whole is 2 and part is 1808: WriteAt sends the last 2288
      // bytes of piece 2, and first advances by 3.
      size_t whole = static_cast<size_t>(n) / size, part = static_cast<size_t>(n) % size;
      if (part && !WriteAt(offset + (first + whole) * size + part, pieces[first + whole] + part, size - part))
        return false;
      first += whole + (part ? 1 : 0);
    }
    return true;
  }

  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
      ssize_t n = ::pwrite(fd_, p, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n, offset += n, count -= n;
    }
    return true;
  }

  // fdatasync waits for the data and for any metadata needed to read it back, such as the size.
  bool Flush() override { return ::fdatasync(fd_) == 0; }

  bool Truncate(uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

  // Views are let go first, so none of this handle's windows is left mapped over the cut, apart
  // from those still held.
  bool Cut(uint64_t size) override {
    views_.Clear();
    return Truncate(size);
  }

  uint64_t Size() override {
    struct stat st {};
    // A failed fstat reports 0, the same as an empty file.
    return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  bool Writable() const override { return writable_; }

  // Open-file-description locks: owned by this handle, so two handles of one process conflict.
  bool Lock(uint64_t offset, bool exclusive, bool wait, uint64_t length) override {
    struct flock fl = Range(offset, length, exclusive ? F_WRLCK : F_RDLCK);
    int rc;
    // F_OFD_SETLKW blocks until the lock is granted; EINTR is retried, so a signal never cuts a
    // wait short.
    do rc = ::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
  }

  // The result of the unlock is ignored.
  void Unlock(uint64_t offset, uint64_t length) override {
    struct flock fl = Range(offset, length, F_UNLCK);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
  }

 private:
  static struct flock Range(uint64_t offset, uint64_t length, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    // Lengths default to 1; an l_len of 0 would lock to end of file and beyond.
    fl.l_len = static_cast<off_t>(length);
    return fl;
  }

  // A window of the whole length asked: pages past the file's end fault until the file grows over them.
  const char* MapWindow(uint64_t start, size_t& length) {
    CatchBusErrors();
    // The starts FileIoViews asks for are multiples of its window size or of 64 KiB, which keeps
    // the mmap offset page-aligned.
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    return view == MAP_FAILED ? nullptr : static_cast<const char*>(view);
  }

  int fd_;
  bool writable_;
  FileIoViews views_;
  void* map_ = nullptr;
  size_t mapSize_ = 0;
  std::vector<iovec> parts_;  // WriteRun's pieces, kept for the next run
};

FileIo::OpenResult ResultOf(int error) {
  // ENOTDIR and EISDIR count as not found: the path does not name a file.
  if (error == ENOENT || error == ENOTDIR || error == EISDIR) return FileIo::OpenResult::NotFound;
  if (error == EACCES || error == EPERM || error == EROFS) return FileIo::OpenResult::Denied;
  if (error == EEXIST) return FileIo::OpenResult::Exists;
  return FileIo::OpenResult::Error;
}

}  // namespace

std::unique_ptr<FileIo> FileIo::OpenExisting(const std::string& path, OpenResult& result) {
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Only a permission or read-only file system refusal is retried read-only; any other error fails
  // the open.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    result = ResultOf(errno);
    return nullptr;
  }
  struct stat st {};
  // Anything other than a regular file, such as a FIFO or device, is reported as not found and its
  // descriptor closed.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result = OpenResult::NotFound;
    return nullptr;
  }
  result = OpenResult::Ok;
  return OpenedFile(std::make_unique<PosixFile>(fd, writable), Path::IsRemote(path));
}

namespace {

std::unique_ptr<FileIo> Create(const std::string& path, int flags, FileIo::OpenResult& result) {
  // The permissions are 0666 before the process umask; O_TRUNC empties an existing file, while
  // O_EXCL fails with EEXIST (Exists).
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    result = ResultOf(errno);
    return nullptr;
  }
  result = FileIo::OpenResult::Ok;
  return OpenedFile(std::make_unique<PosixFile>(fd, true), Path::IsRemote(path));
}

}  // namespace

std::unique_ptr<FileIo> FileIo::CreateNew(const std::string& path, OpenResult& result) {
  return Create(path, O_TRUNC, result);
}

std::unique_ptr<FileIo> FileIo::CreateFresh(const std::string& path, OpenResult& result) {
  return Create(path, O_EXCL, result);
}

namespace Path {

namespace {
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of directory whose name equals name without regard to case; empty when none.
std::string MatchInDirectory(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.empty() ? "/" : directory.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    // When several entries differ only by case, the first that readdir returns wins.
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}
}  // namespace

std::string FindExisting(const std::string& path) {
  if (path.empty()) return {};
  // The spelling as given wins when it exists. For data/Cust.DAT where only data/cust.dat exists,
  // data is resolved recursively and then matched, giving data/cust.dat.
  if (Exists(path)) return path;
  std::string parent = Parent(path);
  std::string name = path.substr(parent.size() + (parent.empty() || parent == "/" ? 0 : 1));
  if (parent == "/") name = path.substr(1);
  // A bare name is searched in the current directory and returned without a directory part.
  std::string existingParent = parent.empty() ? std::string(".") : FindExisting(parent);
  if (existingParent.empty() || name.empty()) return {};
  std::string match = MatchInDirectory(existingParent, name);
  if (match.empty()) return {};
  return parent.empty() ? match : Join(existingParent, match);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The file systems of network shares: NFS, SMB, CIFS and SMB2.
bool IsRemote(const std::string& path) {
  struct statfs fs {};
  // A path that does not exist yet (a file about to be created) is judged by its parent; when both
  // calls fail it counts as local.
  if (::statfs(path.c_str(), &fs) != 0 && ::statfs(Parent(path).empty() ? "." : Parent(path).c_str(), &fs) != 0)
    return false;
  const auto type = static_cast<uint64_t>(fs.f_type);
  return type == 0x6969 || type == 0x517B || type == 0xFF534D42 || type == 0xFE534D42;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string Parent(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // A path directly under the root, such as /x, has / as its parent rather than an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  // An empty string means getcwd failed.
  return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

// Absolute resolves symbolic links like Canonical; a path realpath cannot resolve, such as one
// that does not exist, comes back as spelled, possibly relative.
std::string Absolute(const std::string& path) { return Canonical(path); }

std::string Canonical(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool Replace(const std::string& source, const std::string& target) {
  // rename replaces target atomically when both are on one file system.
  return ::rename(source.c_str(), target.c_str()) == 0;
}

// Errors from unlink are ignored.
void Remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace Path

}  // namespace reqcore
