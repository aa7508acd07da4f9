// Create, stat, and supplemental indexes.
#include "requester/core/Engine.h"
#include "requester/core/LockRegions.h"
#include "requester/core/PageFile.h"
#include "requester/core/SpecLayout.h"
#include "requester/core/Statuses.h"

#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>

#ifdef _WIN32
#include <process.h>
// The process number names this create's work file; both platforms supply it under one name, so
// CreateWorkFile needs no branch.
#define CurrentProcessId _getpid
#else
#include <unistd.h>
#define CurrentProcessId getpid
#endif

namespace reqcore {

namespace {

// A new file: its definition and empty trees, committed twice so that both meta pages hold a commit.
bool WriteEmptyFile(FileIo& io, const std::string& path, const Schema& schema) {
  PageCache cache(0);
  PageFile file(io, path, cache);
  Meta meta;
  std::random_device random;
  // Two 32-bit draws make the 64-bit id: the first fills the high half, and the second is xored
  // into the low half.
  meta.fileId = (uint64_t{random()} << 32) ^ random();
  for (const auto& [number, key] : schema.keys) meta.keys[number] = TreeRoot{};
  if (!schema.keys.empty()) meta.home = schema.keys.begin()->first;  // the records live in the first key's tree
  for (int commit = 0; commit < 2; ++commit) {
    file.Begin(meta);
    // The definition chain is written only in the first commit, but meta keeps its reference, so
    // the second commit stores the same definition in the other meta page.
    if (commit == 0) meta.definition = file.WriteChain(EncodeDefinition(schema));
    // A failed commit makes WriteNewFile answer DiskFull and remove the work file.
    if (file.Commit(meta) != Status::Ok) return false;
  }
  return true;
}

// 85 when another client has the file open (its open lock conflicts with ours).
bool OpenElsewhere(const std::string& path) {
  FileIo::OpenResult result;
  auto io = FileIo::OpenExisting(path, result);
  // A file that cannot be opened at all counts as not open elsewhere.
  if (!io) return false;
  // The lock is exclusive and does not wait, so any other holder of the open region makes it fail
  // at once. When it is won, it is given back straight away, because this handle closes on return.
  if (!io->Lock(OpenRegion, true, false)) return true;
  io->Unlock(OpenRegion);
  return false;
}

constexpr int WorkFileAttempts = 64;

// A work file of this create's own beside the target, named after the process: clients of the same process number
// (on other machines) may be creating the same file at once, and a killed create may have left its work file.
std::unique_ptr<FileIo> CreateWorkFile(const std::string& path, std::string& name, FileIo::OpenResult& result) {
  const std::string stem = path + "." + std::to_string(CurrentProcessId());
  // The names tried are stem.new, then stem.1.new and so on up to stem.63.new. Only Exists moves
  // to the next name; any other failure is returned with its result. After the last attempt,
  // result is still Exists, so WriteNewFile answers IoError.
  for (int attempt = 0; attempt < WorkFileAttempts; ++attempt) {
    name = stem;
    if (attempt) name.append(".").append(std::to_string(attempt));
    name.append(".new");
    auto io = FileIo::CreateFresh(name, result);
    if (io || result != FileIo::OpenResult::Exists) return io;
  }
  return nullptr;
}

int16_t WriteNewFile(const std::string& path, const Schema& schema) {
  std::string temporary;
  FileIo::OpenResult result;
  auto io = CreateWorkFile(path, temporary, result);
  // NotFound from a create means a folder on the path is missing.
  if (!io) return result == FileIo::OpenResult::NotFound ? Status::DirectoryError : Status::IoError;
  bool written = WriteEmptyFile(*io, temporary, schema);
  // The work file is closed before it is moved over the target or removed.
  io.reset();
  if (!written || !Path::Replace(temporary, path)) {
    Path::Remove(temporary);
    // If the empty file was written but the move failed, the answer is IoError; if writing failed,
    // it is DiskFull.
    return written ? Status::IoError : Status::DiskFull;
  }
  return Status::Ok;
}

}  // namespace

int16_t DoCreate(Engine& engine, const Call& call) {
  std::string name = NameFromKeyBuffer(call);
  if (name.empty()) return Status::InvalidFileName;
  Schema schema;
  if (int16_t status = ParseCreate(call.data, call.Offered(), schema); status != Status::Ok) return status;
  std::string path = engine.ResolvePath(call, name);
  std::string parent = Path::Parent(path);
  if (!parent.empty()) {
    std::string existingParent = Path::FindExisting(parent);
    if (existingParent.empty() || !Path::IsDirectory(existingParent)) return Status::DirectoryError;
  }
  if (std::string existing = Path::FindExisting(path); !existing.empty()) {
    // For a create, keyNum carries the create mode.
    if (call.keyNum == CreateMode::RefuseExisting) return Status::FileExists;
    if (Path::IsDirectory(existing)) return Status::InvalidFileName;
    if (OpenElsewhere(existing)) return Status::FileLocked;
    path = existing;
  } else if (!parent.empty()) {
    // The path is rebuilt from its parent and its last name, skipping the separator unless the
    // parent already ends in one. For example, parent C:\data (7 characters) and C:\data\f.dat
    // keep f.dat from index 8.
    path = Path::Join(Path::FindExisting(parent), path.substr(parent.size() + (parent.back() == '/' || parent.back() == '\\' ? 0 : 1)));
  }
  // An existing file is replaced only by moving the finished work file over it.
  return WriteNewFile(path, schema);
}

int16_t DoStat(Engine& engine, const Call& call) {
  Handle* handle = engine.HandleOf(call);
  if (!handle) return Status::FileNotOpen;
  if (int16_t status = Prepare(*handle, false); status != Status::Ok) return status;
  const TableState& state = handle->file->State();
  std::string reply = BuildStat(state.schema, static_cast<uint32_t>(state.records.Size()));
  // As much of the reply as fits is copied, and a null buffer takes nothing. For example, a
  // 200-byte reply and 100 offered bytes copy 100 and answer DataBufferTooShort.
  size_t fits = std::min<size_t>(reply.size(), call.data ? call.Offered() : 0);
  if (fits) std::memcpy(call.data, reply.data(), fits);
  call.Returned(static_cast<uint16_t>(fits));
  return fits < reply.size() ? Status::DataBufferTooShort : Status::Ok;
}

namespace {

// This gives the lowest unused key number: with keys 0, 1 and 3 it answers 2.
int NextFreeKeyNumber(const Schema& schema) {
  int number = 0;
  while (schema.keys.count(static_cast<uint8_t>(number))) ++number;
  return number;
}

// Reads the key of a create-index call; a collating sequence may follow its specifications.
int16_t KeyFromCall(const Call& call, const Schema& schema, KeyDef& key, std::optional<CollatingSequence>& acs) {
  size_t available = call.data ? call.Offered() / KeySpecSize : 0;
  size_t used = 0;
  if (int16_t status = ParseKey(call.data, available, schema, key, used); status != Status::Ok) return status;
  // These are the bytes left after the whole key specifications that ParseKey used.
  size_t rest = call.Offered() - used * KeySpecSize;
  const uint8_t* tail = call.data + used * KeySpecSize;
  if (rest >= CollatingSpecSize && tail[0] == CollatingSignature) {
    acs.emplace();
    std::memcpy(acs->data(), tail, CollatingSpecSize);
    // Each segment flagged for the alternate sequence takes the index the new sequence will have,
    // schema.collating.size(), which is the index the push_back below gives it.
    for (auto& s : key.segments)
      if (s.flags & KeyFlag::AltCollating) s.collating = static_cast<uint8_t>(schema.collating.size());
  }
  uint8_t requested = static_cast<uint8_t>(call.keyNum);
  // With the ExactKeyNumber bit set, the caller names the number, and a number already in use is
  // refused.
  if (requested & ExactKeyNumber) {
    key.number = requested & ~ExactKeyNumber;
    if (schema.keys.count(key.number)) return Status::InvalidKeyNumber;
  } else {
    key.number = static_cast<uint8_t>(NextFreeKeyNumber(schema));
  }
  // This check covers both branches, so an automatically chosen number is limited too.
  if (key.number >= KeyNumberLimit) return Status::InvalidKeyNumber;
  key.supplemental = true;
  // The key is validated against a copy that holds the new sequence, so its segment index
  // resolves; the file's schema is not changed until the commit.
  Schema withAcs = schema;
  if (acs) withAcs.collating.push_back(*acs);
  return ValidateKey(key, withAcs);
}

// 5 when a unique key would hold the same value twice.
int16_t CheckNewKeyUnique(const TableState& state, const KeyDef& key, const std::optional<CollatingSequence>& acs) {
  if (key.Duplicates()) return Status::Ok;
  Schema schema = state.schema;
  if (acs) schema.collating.push_back(*acs);
  std::set<std::string> seen;
  // Every record's normalized key goes into a set, and the first one the set already holds fails
  // the index.
  for (uint32_t p = state.records.First(); p != 0; p = state.records.After(p))
    if (!seen.insert(NormalizeKey(schema, key, RawKey(key, state.Get(p).data))).second) return Status::DuplicateKey;
  return Status::Ok;
}

}  // namespace

int16_t DoCreateIndex(Engine& engine, const Call& call) {
  Handle* handle = engine.HandleOf(call);
  if (!handle) return Status::FileNotOpen;
  if (engine.Client(call.client).inTransaction) return Status::OperationNotAllowed;
  if (int16_t status = BeginWrite(engine, *handle); status != Status::Ok) return status;
  SharedFile& file = *handle->file;
  KeyDef key;
  std::optional<CollatingSequence> acs;
  int16_t status = KeyFromCall(call, file.State().schema, key, acs);
  if (status == Status::Ok) status = CheckNewKeyUnique(file.State(), key, acs);
  // Every failure after BeginWrite must cancel the write.
  if (status != Status::Ok) {
    file.CancelWrite();
    return status;
  }
  std::vector<LogEntry> entries;
  // The collating entry comes before the key entry, because the key's segments refer to it.
  if (acs) entries.push_back(CollatingEntry{*acs});
  // The new index takes one sequence number per record, starting at the current next one. For
  // example, nextSeq 100 with 40 records gives the entry base 100 and leaves nextSeq at 140.
  uint64_t baseSeq = file.State().nextSeq;
  file.State().nextSeq += file.State().records.Size();
  entries.push_back(KeyAddEntry{key, baseSeq});
  return file.CommitWrite(entries);
}

int16_t DoDropIndex(Engine& engine, const Call& call) {
  Handle* handle = engine.HandleOf(call);
  if (!handle) return Status::FileNotOpen;
  if (engine.Client(call.client).inTransaction) return Status::OperationNotAllowed;
  if (int16_t status = BeginWrite(engine, *handle); status != Status::Ok) return status;
  SharedFile& file = *handle->file;
  // The ExactKeyNumber bit is stripped, so either form of the number names the key.
  uint8_t number = static_cast<uint8_t>(call.keyNum) & ~ExactKeyNumber;
  if (!file.State().schema.Key(number)) {
    file.CancelWrite();
    return Status::InvalidKeyNumber;
  }
  // A cursor that walked the dropped key falls back to physical order.
  if (handle->cursor.kind == Cursor::Kind::Keyed && handle->cursor.keyNum == number)
    handle->cursor.kind = Cursor::Kind::Physical;
  return file.CommitWrite(KeyDropEntry{number});
}

}  // namespace reqcore
