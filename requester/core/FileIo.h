#pragma once
// The file-I/O seam of the core: positioned reads and writes, copies out of mapped views of the file (a view cut
// short beneath gives a failed copy, never a fault) and bytes of them held in place, byte-range locks owned by one open handle (they
// conflict with every other handle, in this process or another, and vanish when the process dies), and the few
// path operations the core needs. One implementation for POSIX, one for Win32.
#include "requester/core/Statuses.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace reqcore {

class FileIo {
 public:
  enum class OpenResult { Ok, NotFound, Denied, Exists, Error };

  // Opens an existing file for reading and writing (or reading only when it cannot be written).
  static std::unique_ptr<FileIo> OpenExisting(const std::string& path, OpenResult& result);
  // Creates (or truncates) a file for reading and writing.
  static std::unique_ptr<FileIo> CreateNew(const std::string& path, OpenResult& result);
  // Creates a file that does not exist yet (Exists when it does) for reading and writing.
  static std::unique_ptr<FileIo> CreateFresh(const std::string& path, OpenResult& result);

  // The status for a file that could not be opened.
  static int16_t StatusOf(OpenResult result) {
    return result == OpenResult::NotFound ? Status::FileNotFound
           : result == OpenResult::Denied ? Status::AccessDenied
                                          : Status::IoError;
  }

  virtual ~FileIo() = default;
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) = 0;  // false unless count bytes were read
  // Reads bytes of the file's first pages, called at every operation: a platform may serve it from a mapping.
  virtual bool ReadHead(uint64_t offset, void* buffer, size_t count) { return ReadAt(offset, buffer, count); }
  // Reads two runs of bytes of the file's first pages, the second after the first: as two ReadHead, or in one request
  // where there is no mapping.
  virtual bool ReadHeadPair(uint64_t offset, void* buffer, size_t count, uint64_t secondOffset, void* second,
                            size_t secondCount) {
    return ReadHead(offset, buffer, count) && ReadHead(secondOffset, second, secondCount);
  }
  // Copies count bytes at offset out of a mapped view of the file, without a call to the system once the view is
  // there. False when no view serves them (the file does not reach them, or was cut short beneath the view).
  virtual bool ReadMapped(uint64_t offset, void* buffer, size_t count) { return false; }
  // The bytes [offset, offset + count) in place in a mapped view, which stays mapped while the pointer is held; the
  // first headBytes of them are copied to head first. Null where no view serves them or the copy fails (the file
  // was cut short beneath the view).
  virtual std::shared_ptr<const char> HoldMapped(uint64_t offset, size_t count, void* head, size_t headBytes) {
    return nullptr;
  }
  // Copies count bytes out of bytes HoldMapped gave; false when the file was cut short beneath them.
  virtual bool CopyHeld(const char* held, void* to, size_t count) { return false; }
  virtual bool WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
  // Writes pieces of size bytes each, one after another from offset: a platform may gather them in one call.
  virtual bool WriteRun(uint64_t offset, const std::vector<const uint8_t*>& pieces, size_t size) {
    std::vector<uint8_t> run;
    return WriteGathered(offset, pieces, size, run);
  }
  // Sets the file's size; this handle's views stay (Windows refuses it where that cuts beneath one: see Cut).
  virtual bool Truncate(uint64_t size) = 0;
  // Cuts the file to size after letting go of this handle's views of it (those still held stay mapped). Windows
  // refuses it while a view of the file, of any handle or process, is mapped.
  virtual bool Cut(uint64_t size) = 0;
  virtual uint64_t Size() = 0;
  virtual bool Writable() const = 0;
  // A lock of length bytes at offset. Without wait it fails at once when another handle holds a conflicting lock.
  virtual bool Lock(uint64_t offset, bool exclusive, bool wait, uint64_t length = 1) = 0;
  // Ends the lock taken at offset with the same length.
  virtual void Unlock(uint64_t offset, uint64_t length = 1) = 0;
  // Waits until what was written reaches the disk.
  virtual bool Flush() = 0;

 protected:
  // Writes the pieces put together in run, one write.
  bool WriteGathered(uint64_t offset, const std::vector<const uint8_t*>& pieces, size_t size,
                     std::vector<uint8_t>& run) {
    run.resize(pieces.size() * size);
    for (size_t i = 0; i < pieces.size(); ++i) std::memcpy(run.data() + i * size, pieces[i], size);
    return WriteAt(offset, run.data(), run.size());
  }
};

// What an open gives back: io as it is on a local folder; on a folder other machines may share (the file is remote, or
// REQUESTER_SHARED_FOLDERS is set, to anything but 0, for every folder), the same file read without any mapped view,
// since a view of a file on a share does not follow other machines' writes.
std::unique_ptr<FileIo> OpenedFile(std::unique_ptr<FileIo> io, bool remote);

namespace Path {
// The existing file or directory whose name matches path without regard to case; empty when there is none.
std::string FindExisting(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsAbsolute(const std::string& path);
// Whether path is on another machine: on Windows by its name (a UNC path; a drive is asked of the file once open),
// elsewhere by its file system (a network share).
bool IsRemote(const std::string& path);
std::string Join(const std::string& directory, const std::string& name);
std::string Parent(const std::string& path);
std::string CurrentDirectory();
// The absolute form of path, as spelled.
std::string Absolute(const std::string& path);
// A name that identifies the file whatever the spelling of path.
std::string Canonical(const std::string& path);
// Replaces target by source in one step.
bool Replace(const std::string& source, const std::string& target);
void Remove(const std::string& path);
}  // namespace Path

}  // namespace reqcore
