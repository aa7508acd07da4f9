#include "requester/core/FileIo.h"
#include "requester/core/FileIoViews.h"

#include "rtl/WinApi.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace reqcore {

namespace {

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

// Reads and writes at an offset go to the system's own calls without a completion context: ReadFile and WriteFile
// with an OVERLAPPED name one, and Wine reports it to its server, a round trip per page. They go through a second
// handle of the file opened for overlapped transfers, which has no file position: on the first handle Wine moves
// the position after each transfer, a second call to the system.
using NtTransferFn = LONG(NTAPI*)(HANDLE file, HANDLE event, void* apc, void* apcContext, IO_STATUS_BLOCK* status,
                                  void* buffer, ULONG length, LARGE_INTEGER* offset, ULONG* key);

NtTransferFn NtFunction(const char* name) {
  return reinterpret_cast<NtTransferFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// A view faults once the file is cut short beneath it (by a program of the system below Wine, or another machine): a
// copy out of a view turns that fault into a failed copy. The copy is written in assembly so that the state at the
// fault is known on either architecture: it touches no stack, and the fault handler moves the thread from its move
// instruction to the exit that answers 0, the stack as it was. Faults of other code go on to the handlers after it.
extern "C" int ViewCopy(void* to, const void* from, size_t count) __asm__("reqcore_view_copy");
extern "C" const char ViewCopyMove[] __asm__("reqcore_view_copy_move");
extern "C" const char ViewCopyFailed[] __asm__("reqcore_view_copy_failed");

#if defined(__x86_64__)
// Windows x64: to in rcx, from in rdx, count in r8; rdi and rsi belong to the caller and wait in r9 and r10.
__asm__(
    ".text\n"
    ".p2align 4\n"
    "reqcore_view_copy:\n"
    "  movq %rdi, %r9\n"
    "  movq %rsi, %r10\n"
    "  movq %rcx, %rdi\n"
    "  movq %rdx, %rsi\n"
    "  movq %r8, %rcx\n"
    "  movl $1, %eax\n"
    "reqcore_view_copy_move:\n"
    "  rep movsb\n"
    "  movq %r9, %rdi\n"
    "  movq %r10, %rsi\n"
    "  ret\n"
    "reqcore_view_copy_failed:\n"
    "  xorl %eax, %eax\n"
    "  movq %r9, %rdi\n"
    "  movq %r10, %rsi\n"
    "  ret\n");
#elif defined(__i386__)
// cdecl: to, from and count on the stack; edi and esi belong to the caller and wait in edx and eax.
__asm__(
    ".text\n"
    ".p2align 4\n"
    "reqcore_view_copy:\n"
    "  movl %edi, %edx\n"
    "  movl %esi, %eax\n"
    "  movl 4(%esp), %edi\n"
    "  movl 8(%esp), %esi\n"
    "  movl 12(%esp), %ecx\n"
    "reqcore_view_copy_move:\n"
    "  rep movsb\n"
    "  movl %edx, %edi\n"
    "  movl %eax, %esi\n"
    "  movl $1, %eax\n"
    "  ret\n"
    "reqcore_view_copy_failed:\n"
    "  movl %edx, %edi\n"
    "  movl %eax, %esi\n"
    "  xorl %eax, %eax\n"
    "  ret\n");
#else
#error "the copy out of a view is written for x86 and x86-64"
#endif

LONG CALLBACK LeaveFaultedCopy(EXCEPTION_POINTERS* info) {
  // Wine names a fault of a view past the file's end after the trap the system beneath reports: an access violation
  // or an in-page error, and under 32-bit emulation an illegal instruction.
  DWORD code = info->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_IN_PAGE_ERROR && code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_DATATYPE_MISALIGNMENT &&
      code != EXCEPTION_ILLEGAL_INSTRUCTION)
    return EXCEPTION_CONTINUE_SEARCH;
#if defined(__x86_64__)
  auto& at = info->ContextRecord->Rip;
#else
  auto& at = info->ContextRecord->Eip;
#endif
  if (at != reinterpret_cast<uintptr_t>(ViewCopyMove)) return EXCEPTION_CONTINUE_SEARCH;
  at = reinterpret_cast<uintptr_t>(ViewCopyFailed);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// The handler is removed when this module unloads: one left behind in an unloaded DLL would take every later
// exception of the process, a C++ exception too, into freed code.
class ViewFaultCatcher {
 public:
  ViewFaultCatcher() : handler_(AddVectoredExceptionHandler(1, LeaveFaultedCopy)) {}
  ~ViewFaultCatcher() {
    if (handler_) RemoveVectoredExceptionHandler(handler_);
  }
  ViewFaultCatcher(const ViewFaultCatcher&) = delete;
  ViewFaultCatcher& operator=(const ViewFaultCatcher&) = delete;

 private:
  void* handler_;
};

void CatchViewFaults() { static const ViewFaultCatcher catcher; }

bool CopyFromView(void* to, const void* from, size_t count) { return ViewCopy(to, from, count) != 0; }

// Moves up to count bytes at offset; how many, or 0 on failure. On a handle opened for overlapped transfers the
// call may answer before the transfer is done: it is then waited for (the core makes one call at a time).
DWORD Transfer(NtTransferFn transfer, HANDLE handle, uint64_t offset, void* buffer, DWORD count) {
  OVERLAPPED done{};  // its first two fields are the transfer's status block
  done.Internal = STATUS_PENDING;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  LONG status =
      transfer(handle, nullptr, nullptr, nullptr, reinterpret_cast<IO_STATUS_BLOCK*>(&done), buffer, count, &at, nullptr);
  if (status < 0) return 0;
  DWORD moved = 0;
  if (status == static_cast<LONG>(STATUS_PENDING)) return GetOverlappedResult(handle, &done, &moved, TRUE) ? moved : 0;
  return static_cast<DWORD>(done.InternalHigh);
}

// A handle of the file behind handle for overlapped transfers, or handle itself where none can be had.
HANDLE TransferHandle(HANDLE handle, bool writable) {
  DWORD access = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
  HANDLE reopened =
      ReOpenFile(handle, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OVERLAPPED);
  return reopened != INVALID_HANDLE_VALUE ? reopened : handle;
}

class Win32File : public FileIo {
 public:
  static constexpr size_t MappedHead = 8192;  // the two meta pages

  Win32File(HANDLE handle, bool writable)
      : handle_(handle),
        transfers_(TransferHandle(handle, writable)),
        writable_(writable),
        views_([this](uint64_t start, size_t& length) { return MapWindow(start, length); },
               [](const char* bytes, size_t) { UnmapViewOfFile(bytes); }) {}
  ~Win32File() override {
    views_.Clear();
    if (head_) UnmapViewOfFile(head_);
    if (transfers_ != handle_) CloseHandle(transfers_);
    CloseHandle(handle_);
  }

  // Served from a view of the file's start, which follows every write of any process without a call to the system.
  // A file shorter than the view is read; one cut short beneath it gives a failed read.
  bool ReadHead(uint64_t offset, void* buffer, size_t count) override {
    if (!head_ && offset + count <= MappedHead) MapHead();
    if (!head_ || offset + count > MappedHead) return ReadAt(offset, buffer, count);
    return CopyFromView(buffer, head_ + offset, count);
  }

  bool ReadMapped(uint64_t offset, void* buffer, size_t count) override {
    const char* at = views_.At(offset, count);
    return at && CopyFromView(buffer, at, count);
  }

  std::shared_ptr<const char> HoldMapped(uint64_t offset, size_t count, void* head, size_t headBytes) override {
    std::shared_ptr<const char> held = views_.Hold(offset, count);
    return held && CopyFromView(head, held.get(), headBytes) ? held : nullptr;
  }

  bool CopyHeld(const char* held, void* to, size_t count) override { return CopyFromView(to, held, count); }

  bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
      DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
      DWORD done = Transfer(ntRead_, transfers_, offset, p, chunk);
      if (done == 0) return false;
      p += done, offset += done, count -= done;
    }
    return true;
  }

  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
      DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
      DWORD done = Transfer(ntWrite_, transfers_, offset, const_cast<char*>(p), chunk);
      if (done == 0) return false;
      p += done, offset += done, count -= done;
    }
    return true;
  }

  // A run of one piece, the most common in a commit of a few records, is written from where it lies; longer runs are
  // put together in a buffer kept for the next, since a large block of Wine's heap costs more than the copy.
  bool WriteRun(uint64_t offset, const std::vector<const uint8_t*>& pieces, size_t size) override {
    if (pieces.size() == 1) return WriteAt(offset, pieces.front(), size);
    return WriteGathered(offset, pieces, size, run_);
  }

  bool Flush() override { return FlushFileBuffers(handle_) != 0; }

  // The views stay, and the pages they have mapped: Windows grows a file beneath its views.
  bool Truncate(uint64_t size) override {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_);
  }

  // A file is not cut short beneath a view of this handle: the views go first, the view of the file's start too (a
  // later read maps them again).
  bool Cut(uint64_t size) override {
    views_.Clear();
    if (head_) UnmapViewOfFile(head_);
    head_ = nullptr;
    return Truncate(size);
  }

  uint64_t Size() override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }

  bool Writable() const override { return writable_; }

  bool Lock(uint64_t offset, bool exclusive, bool wait, uint64_t length) override {
    OVERLAPPED ov = At(offset);
    DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(handle_, flags, 0, static_cast<DWORD>(length), 0, &ov) != 0;
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    OVERLAPPED ov = At(offset);
    UnlockFileEx(handle_, 0, static_cast<DWORD>(length), 0, &ov);
  }

 private:
  void MapHead() {
    CatchViewFaults();
    HANDLE mapping = CreateFileMappingA(handle_, nullptr, PAGE_READONLY, 0, MappedHead, nullptr);
    if (!mapping) return;  // shorter than the view
    head_ = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, MappedHead));
    CloseHandle(mapping);  // the view keeps the mapping
  }

  // A read-only view of the file from start, no longer than the file.
  const char* MapWindow(uint64_t start, size_t& length) {
    uint64_t size = Size();
    if (size <= start) return nullptr;
    if (length > size - start) length = static_cast<size_t>(size - start);
    CatchViewFaults();
    HANDLE mapping = CreateFileMappingA(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return nullptr;
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                                                        static_cast<DWORD>(start), length));
    CloseHandle(mapping);  // the view keeps the mapping
    return view;
  }

  HANDLE handle_;     // locks, size, views and flushes
  HANDLE transfers_;  // reads and writes at an offset
  bool writable_;
  FileIoViews views_;
  const char* head_ = nullptr;
  NtTransferFn ntRead_ = NtFunction("NtReadFile");
  NtTransferFn ntWrite_ = NtFunction("NtWriteFile");
  std::vector<uint8_t> run_;  // the last run put together (runs stay within one block of pages), kept for the next
};

FileIo::OpenResult ResultOf(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
    return FileIo::OpenResult::NotFound;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_WRITE_PROTECT)
    return FileIo::OpenResult::Denied;
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return FileIo::OpenResult::Exists;
  return FileIo::OpenResult::Error;
}

HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the system reports the open file on another machine: asked of the handle, which needs no walk of the path
// nor a question to the mount manager, and cannot go stale while the file is open.
bool OnRemoteDevice(HANDLE handle) {
  using QueryVolumeFn = LONG(NTAPI*)(HANDLE file, IO_STATUS_BLOCK* status, void* info, ULONG length, int infoClass);
  static const auto query = reinterpret_cast<QueryVolumeFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryVolumeInformationFile")));
  constexpr int DeviceInformation = 4;
  constexpr ULONG NetworkFileSystem = 0x14, RemoteDevice = 0x10;
  struct {
    ULONG deviceType;
    ULONG characteristics;
  } device{};
  IO_STATUS_BLOCK status{};
  if (!query || query(handle, &status, &device, sizeof device, DeviceInformation) < 0) return false;
  return device.deviceType == NetworkFileSystem || (device.characteristics & RemoteDevice);
}

// The file behind handle, opened at path, read as its place needs.
std::unique_ptr<FileIo> Opened(HANDLE handle, bool writable, const std::string& path) {
  return OpenedFile(std::make_unique<Win32File>(handle, writable), Path::IsRemote(path) || OnRemoteDevice(handle));
}

// The absolute form of path, found without a question to the file system.
std::string FullPath(const std::string& path) {
  std::vector<char> buffer(MAX_PATH * 2);
  DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  return n > 0 && n < buffer.size() ? std::string(buffer.data(), n) : path;
}

// The long form of an absolute path, one look-up of each folder on it; path itself when it is not there.
std::string LongPath(const std::string& full) {
  std::vector<char> longName(MAX_PATH * 2);
  DWORD n = GetLongPathNameA(full.c_str(), longName.data(), static_cast<DWORD>(longName.size()));
  return n > 0 && n < longName.size() ? std::string(longName.data(), n) : full;
}

}  // namespace

std::unique_ptr<FileIo> FileIo::OpenExisting(const std::string& path, OpenResult& result) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result = OpenResult::NotFound;
    return nullptr;
  }
  bool writable = true;
  HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    writable = false;
    handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    result = ResultOf(GetLastError());
    return nullptr;
  }
  result = OpenResult::Ok;
  return Opened(handle, writable, path);
}

namespace {

std::unique_ptr<FileIo> Create(const std::string& path, DWORD disposition, FileIo::OpenResult& result) {
  HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, disposition);
  if (handle == INVALID_HANDLE_VALUE) {
    result = ResultOf(GetLastError());
    return nullptr;
  }
  result = FileIo::OpenResult::Ok;
  return Opened(handle, true, path);
}

}  // namespace

std::unique_ptr<FileIo> FileIo::CreateNew(const std::string& path, OpenResult& result) {
  return Create(path, CREATE_ALWAYS, result);
}

std::unique_ptr<FileIo> FileIo::CreateFresh(const std::string& path, OpenResult& result) {
  return Create(path, CREATE_NEW, result);
}

namespace Path {

std::string FindExisting(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? path : std::string();
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

// A UNC path (\\server\share, \\?\UNC\server\share).
bool IsRemote(const std::string& path) {
  std::string full = FullPath(path);
  std::replace(full.begin(), full.end(), '/', '\\');
  if (full.rfind("\\\\?\\UNC\\", 0) == 0) return true;
  return full.rfind("\\\\", 0) == 0 && full.rfind("\\\\?\\", 0) != 0 && full.rfind("\\\\.\\", 0) != 0;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (IsSeparator(directory.back())) return directory + name;
  return directory + "\\" + name;
}

std::string Parent(const std::string& path) {
  auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  return n > 0 && n < buffer.size() ? std::string(buffer.data(), n) : std::string();
}

std::string Absolute(const std::string& path) { return LongPath(FullPath(path)); }

// Only a path with a '~' may hold a short name the system made for a folder or file: any other is its long form
// already, and needs no look-up of the folders on it.
std::string Canonical(const std::string& path) {
  std::string full = FullPath(path);
  if (full.find('~') != std::string::npos) full = LongPath(full);
  CharUpperBuffA(full.data(), static_cast<DWORD>(full.size()));
  return full;
}

bool Replace(const std::string& source, const std::string& target) {
  return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void Remove(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace Path

}  // namespace reqcore
