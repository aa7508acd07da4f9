/*
 * Runs each client call of the process against the record files. CoreCall holds one process-wide
 * mutex, turns lock-biased reads and the concurrent begin into their base operations, and Dispatch
 * routes the Call to its Do handler. The Engine keeps three things: per-client state (directory,
 * transaction flag, files written), handles found through a tag and an id in the caller's position
 * block, and shared files keyed by client and canonical path through weak pointers. When a page
 * fails its check on a file that has moved on to a newer commit, the call is run again, the last
 * time with other writers held off.
 */
#include "requester/core/Engine.h"

#include "requester/core/PageCache.h"
#include "requester/core/SharedFileLocks.h"
#include "requester/core/Statuses.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace reqcore {

namespace {

constexpr uint8_t PosBlockTag[4] = {'R', 'Q', 'P', 'B'};
// A plain run that fails a page check is retried until attempt reaches this count, so up to nine
// plain runs happen before the final run with writers held off.
constexpr int MismatchRetries = 8;

// The trailing hasId byte keeps the default client apart from every named client in the files map
// key.
std::vector<uint8_t> ClientBytes(const ClientKey& key) {
  std::vector<uint8_t> bytes(key.id.begin(), key.id.end());
  bytes.push_back(key.hasId);
  return bytes;
}

// CoreInit, SetPageCacheBytes, CoreStop and CoreCall all lock this mutex, so engine state is only
// touched by one call at a time.
std::mutex& CoreMutex() {
  static std::mutex mutex;
  return mutex;
}

// Also used by CoreCall to decide whether an op minus LockBias is a lockable read, and whether a
// call may have its final run with writers held off.
bool IsRead(uint16_t op) {
  switch (op) {
    case Op::GetEqual: case Op::GetNext: case Op::GetPrevious: case Op::GetGreater: case Op::GetGreaterOrEqual:
    case Op::GetLess: case Op::GetLessOrEqual: case Op::GetFirst: case Op::GetLast: case Op::GetPosition:
    case Op::GetDirect: case Op::StepNext: case Op::StepFirst: case Op::StepLast: case Op::StepPrevious:
    case Op::GetByPercentage: case Op::FindPercentage:
      return true;
    default:
      return false;
  }
}

int16_t Dispatch(Engine& engine, const Call& call) {
  if (IsRead(call.op)) return DoRead(engine, call);
  switch (call.op) {
    case Op::Open: return DoOpen(engine, call);
    case Op::Close: return DoClose(engine, call);
    case Op::Insert: return DoInsert(engine, call);
    case Op::Update: return DoUpdate(engine, call);
    case Op::Delete: return DoDelete(engine, call);
    case Op::Create: return DoCreate(engine, call);
    case Op::Stat: return DoStat(engine, call);
    case Op::SetDirectory: return DoSetDirectory(engine, call);
    case Op::GetDirectory: return DoGetDirectory(engine, call);
    case Op::BeginTransaction: case Op::EndTransaction: case Op::AbortTransaction:
      return DoTransaction(engine, call);
    // Stop ends only the calling client; CoreStop ends them all.
    case Op::Stop:
      engine.StopClient(call.client);
      return Status::Ok;
    case Op::Unlock: return DoUnlock(engine, call);
    case Op::CreateIndex: return DoCreateIndex(engine, call);
    case Op::DropIndex: return DoDropIndex(engine, call);
    default: return Status::InvalidOperation;
  }
}

}  // namespace

// Copies exactly ClientIdSize bytes, so clientId must point at that many.
ClientKey ClientKey::FromId(const void* clientId) {
  ClientKey key;
  key.hasId = true;
  std::memcpy(key.id.data(), clientId, key.id.size());
  return key;
}

namespace {

// The page cache is made before the engine, so that it outlives the engine's open files when the process ends.
Engine& EngineAfterPageCache() {
  PageCache::Shared();
  static Engine engine;
  return engine;
}

}  // namespace

Engine& Engine::Instance() {
  // The static reference makes EngineAfterPageCache run once, on the first call.
  static Engine& engine = EngineAfterPageCache();
  return engine;
}

// Searches linearly and adds an empty state for a client it has not seen, so even a GetDirectory
// call registers the client.
ClientState& Engine::Client(const ClientKey& key) {
  for (auto& [k, state] : clients)
    if (k == key) return state;
  return clients.emplace_back(key, ClientState{}).second;
}

// The position block must start with the tag, with the handle id in bytes 4 to 7. lastHandle_
// skips the map lookup when the same handle is used again. A handle that belongs to a different
// client yields null, just as an unknown id does.
Handle* Engine::HandleOf(const Call& call) {
  if (!call.posBlock || std::memcmp(call.posBlock, PosBlockTag, 4) != 0) return nullptr;
  uint32_t id;
  std::memcpy(&id, call.posBlock + 4, 4);
  if (!lastHandle_ || lastHandle_->id != id) {
    auto it = handles.find(id);
    if (it == handles.end()) return nullptr;
    lastHandle_ = &it->second;
  }
  return lastHandle_->client == call.client ? lastHandle_ : nullptr;
}

std::string Engine::ResolvePath(const Call& call, const std::string& name) {
  if (Path::IsAbsolute(name)) return name;
  const std::string& directory = Client(call.client).directory;
  return Path::Join(directory.empty() ? Path::CurrentDirectory() : directory, name);
}

std::shared_ptr<SharedFile> Engine::Connect(const ClientKey& client, const std::string& path, int16_t& status) {
  std::string canonical = Path::Canonical(path);
  // Entries whose files every handle has let go of are pruned on each connect.
  std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
  auto key = std::make_pair(ClientBytes(client), canonical);
  // The key includes the client, so two clients opening one path get separate SharedFile objects
  // and conflict as two processes would. A miss default-constructs an empty weak pointer, whose
  // lock gives null. An existing file is brought up to date with Sync(false), and its status is
  // passed back.
  if (auto existing = files[key].lock()) {
    status = existing->Sync(false);
    return existing;
  }
  FileIo::OpenResult result;
  auto io = FileIo::OpenExisting(path, result);
  if (!io) {
    status = FileIo::StatusOf(result);
    return nullptr;
  }
  auto file = std::make_shared<SharedFile>(std::move(io), canonical);
  files[key] = file;
  status = Status::Ok;
  return file;
}

// An unknown id is ignored. The record lock is released first, then lastHandle_ is cleared so it
// never points at the erased handle. RemoveOpen runs only after the handle, and with it its
// cursor, is gone.
void Engine::CloseHandle(uint32_t id) {
  auto it = handles.find(id);
  if (it == handles.end()) return;
  ReleaseLock(it->second);
  // The handle's cursor lets go of its pages first: the last close may cut the file short beneath them.
  std::shared_ptr<SharedFile> file = std::move(it->second.file);
  bool exclusive = it->second.exclusive;
  if (lastHandle_ == &it->second) lastHandle_ = nullptr;
  handles.erase(it);
  file->RemoveOpen(exclusive);
}

// Aborts the transaction on every file the client wrote, closes its handles and forgets its state.
// The ids are gathered first because CloseHandle erases from handles.
void Engine::StopClient(const ClientKey& client) {
  ClientState& state = Client(client);
  for (auto& file : state.written) file->AbortTransaction();
  state.written.clear();
  state.inTransaction = false;
  std::vector<uint32_t> ids;
  for (auto& [id, handle] : handles)
    if (handle.client == client) ids.push_back(id);
  for (uint32_t id : ids) CloseHandle(id);
  std::erase_if(clients, [&](const auto& entry) { return entry.first == client; });
}

// Releases a lock on position held by any handle of the same client on the same file, not only by
// writer itself.
void Engine::ReleaseRecordLock(const Handle& writer, uint32_t position) {
  for (auto& [id, handle] : handles)
    if (handle.client == writer.client && handle.file == writer.file && handle.lockedPosition == position)
      ReleaseLock(handle);
}

// keys may list a client twice; a second StopClient finds no handles and recreates and erases an
// empty state. Clearing initialised lets a later CoreInit return 0 again.
void Engine::StopAll() {
  std::vector<ClientKey> keys;
  for (auto& [key, state] : clients) keys.push_back(key);
  for (auto& [id, handle] : handles) keys.push_back(handle.client);  // clients that only opened and read
  for (const auto& key : keys) StopClient(key);
  clients.clear();
  files.clear();
  initialised = false;
}

// Reads at most KeyBufferSize bytes up to a NUL and trims trailing blanks, so "DATA.DAT  " becomes
// "DATA.DAT".
std::string NameFromKeyBuffer(const Call& call) {
  if (!call.key) return {};
  const char* text = reinterpret_cast<const char*>(call.key);
  std::string name(text, strnlen(text, KeyBufferSize));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// A write on a read-only handle is refused before any sync; otherwise the file is synced and its
// status returned.
int16_t Prepare(Handle& handle, bool write) {
  if (write && handle.readOnly) return Status::AccessDenied;
  return handle.file->Sync();
}

// Inside a transaction, the file is added to the client's written list once, so EndTransaction,
// AbortTransaction and StopClient reach it.
int16_t BeginWrite(Engine& engine, Handle& handle) {
  if (handle.readOnly) return Status::AccessDenied;
  ClientState& client = engine.Client(handle.client);
  int16_t status = handle.file->BeginWrite(client.inTransaction);
  if (status == Status::Ok && client.inTransaction &&
      std::find(client.written.begin(), client.written.end(), handle.file) == client.written.end())
    client.written.push_back(handle.file);
  return status;
}

// A lockedPosition of 0 means the handle holds no record lock.
void ReleaseLock(Handle& handle) {
  if (handle.lockedPosition == 0) return;
  handle.file->UnlockRecord(handle.lockedPosition);
  handle.lockedPosition = 0;
}

int16_t DoOpen(Engine& engine, const Call& call) {
  std::string name = NameFromKeyBuffer(call);
  if (name.empty() || !call.posBlock) return Status::InvalidFileName;
  std::string path = Path::FindExisting(engine.ResolvePath(call, name));
  if (path.empty()) return Status::FileNotFound;
  int16_t status;
  auto file = engine.Connect(call.client, path, status);
  if (!file) return status;
  // Connect can return a file together with a failed sync status; the open fails with that status.
  if (status != Status::Ok) return status;
  bool exclusive = call.keyNum == OpenMode::Exclusive;
  // first is taken before AddOpen, so a file's first reader loads it only once the open lock is
  // held.
  bool first = !file->Loaded();
  // The open lock comes first: a file is never read while another client rewrites it.
  status = file->AddOpen(exclusive);
  if (status != Status::Ok) return status;
  if (first) {
    status = file->Sync(false);
    if (status != Status::Ok) {
      file->RemoveOpen(exclusive);
      return status;
    }
  }
  Handle handle;
  handle.id = engine.nextHandleId++;
  handle.client = call.client;
  handle.file = file;
  handle.exclusive = exclusive;
  handle.readOnly = call.keyNum == OpenMode::ReadOnly || !file->Writable();
  // The block is zeroed, and only the tag and the id are written into it.
  std::memset(call.posBlock, 0, PosBlockSize);
  std::memcpy(call.posBlock, PosBlockTag, 4);
  std::memcpy(call.posBlock + 4, &handle.id, 4);
  engine.handles.emplace(handle.id, std::move(handle));
  return Status::Ok;
}

int16_t DoClose(Engine& engine, const Call& call) {
  Handle* handle = engine.HandleOf(call);
  if (!handle) return Status::FileNotOpen;
  engine.CloseHandle(handle->id);
  // Zeroing the tag and the id makes HandleOf reject this position block from now on.
  std::memset(call.posBlock, 0, 8);
  return Status::Ok;
}

int16_t DoSetDirectory(Engine& engine, const Call& call) {
  std::string name = NameFromKeyBuffer(call);
  if (name.empty()) return Status::DirectoryError;
  std::string path = Path::FindExisting(engine.ResolvePath(call, name));
  if (path.empty() || !Path::IsDirectory(path)) return Status::DirectoryError;
  engine.Client(call.client).directory = Path::Absolute(path);
  return Status::Ok;
}

int16_t DoGetDirectory(Engine& engine, const Call& call) {
  const std::string& own = engine.Client(call.client).directory;
  std::string directory = own.empty() ? Path::CurrentDirectory() : own;
  if (!call.key || directory.size() + 1 > std::min<size_t>(KeyBufferSize, call.keyLen + 1u))
    return Status::KeyBufferTooShort;
  std::memcpy(call.key, directory.c_str(), directory.size() + 1);
  return Status::Ok;
}

// Begin only sets the flag, and files join the transaction on their first write through
// BeginWrite. End ends every written file even after one fails, and it returns the first failure.
// Abort ignores the files' statuses.
int16_t DoTransaction(Engine& engine, const Call& call) {
  ClientState& client = engine.Client(call.client);
  if (call.op == Op::BeginTransaction) {
    if (client.inTransaction) return Status::TransactionActive;
    client.inTransaction = true;
    return Status::Ok;
  }
  if (!client.inTransaction) return Status::NoTransaction;
  int16_t status = Status::Ok;
  for (auto& file : client.written) {
    if (call.op == Op::AbortTransaction) {
      file->AbortTransaction();
    } else {
      int16_t s = file->EndTransaction();
      if (status == Status::Ok) status = s;
    }
  }
  client.written.clear();
  client.inTransaction = false;
  return status;
}

// An optional 4-byte position in the data buffer names the lock to release; 0 or no position means
// whatever lock the handle holds, and any other value must match it.
int16_t DoUnlock(Engine& engine, const Call& call) {
  Handle* handle = engine.HandleOf(call);
  if (!handle) return Status::FileNotOpen;
  uint32_t position = 0;
  if (call.data && call.Offered() >= 4) std::memcpy(&position, call.data, 4);
  if (handle->lockedPosition == 0 || (position != 0 && position != handle->lockedPosition))
    return Status::UnlockError;
  ReleaseLock(*handle);
  return Status::Ok;
}

// The options are not read. CoreCall also sets initialised, so CoreInit after any call returns
// AlreadyInitialised.
int16_t CoreInit(const char*) {
  std::lock_guard guard(CoreMutex());
  Engine& engine = Engine::Instance();
  if (engine.initialised) return Status::AlreadyInitialised;
  engine.initialised = true;
  return Status::Ok;
}

void SetPageCacheBytes(size_t bytes) {
  std::lock_guard guard(CoreMutex());
  PageCache::Shared().SetBudget(bytes);
}

int16_t CoreStop() {
  std::lock_guard guard(CoreMutex());
  Engine::Instance().StopAll();
  KeptWriteLocks::Process().Stop();
  return Status::Ok;
}

namespace {

// The last run of a call whose pages other clients' commits kept changing beneath it: with their commits held off,
// the pages it reads stay as they are.
int16_t DispatchWithWritersHeldOff(Engine& engine, const Call& call, SharedFile& file) {
  // If writers cannot be held off, the call fails with an I/O error without running.
  if (!file.HoldOffWriters()) return Status::IoError;
  int16_t status = Status::IoError;
  try {
    status = Dispatch(engine, call);
  } catch (const PageMismatch&) {
    // A page that fails its check even with writers held off marks the file lost, and the status
    // stays IoError.
    file.Lost(Status::IoError);
  } catch (...) {
    // Writers must be let back on before any other exception reaches CoreCall's outer catch.
    file.LetWritersOn();
    throw;
  }
  file.LetWritersOn();
  return status;
}

}  // namespace

int16_t CoreCall(const ClientKey& client, uint16_t op, void* posBlock, void* dataBuf, uint16_t* dataLen, void* keyBuf,
                 uint8_t keyLen, int8_t keyNum) {
  std::lock_guard guard(CoreMutex());
  Engine& engine = Engine::Instance();
  // A call made before CoreInit initialises the core implicitly.
  engine.initialised = true;
  Call call;
  call.client = client;
  call.op = op;
  if (op == Op::BeginTransaction + Op::ConcurrentTransaction) call.op = Op::BeginTransaction;
  // Only 200 to 399 with a read as the base op count as locking reads: 205 becomes GetEqual with a
  // lock, while 202 is left as is and Dispatch answers InvalidOperation.
  if (op >= Op::LockBias && op < 2 * Op::LockBias && IsRead(op - Op::LockBias)) {
    call.op = op - Op::LockBias;
    call.lock = true;
  }
  call.posBlock = static_cast<uint8_t*>(posBlock);
  call.data = static_cast<uint8_t*>(dataBuf);
  call.dataLen = dataLen;
  call.key = static_cast<uint8_t*>(keyBuf);
  call.keyLen = keyLen;
  call.keyNum = keyNum;
  // Nothing escapes to the caller: a failure no status names (no memory, say) is an I/O error. A page that does
  // not check is damage unless the file moved on to a newer commit, on which the call runs again; the last time
  // with other clients' commits held off, so that a slow reader beside a busy writer is answered all the same.
  try {
    for (int attempt = 0;; ++attempt) {
      try {
        return Dispatch(engine, call);
      } catch (const PageMismatch&) {
        // The handle is looked up again. A call with no open handle behind it, or a file that did
        // not move on, treats the mismatch as damage.
        Handle* handle = engine.HandleOf(call);
        if (!handle || !handle->file->MovedOnAfterMismatch()) return Status::IoError;
        if (attempt == MismatchRetries) {
          // Only reads get the final run with writers held off; a write that keeps meeting changed
          // pages fails.
          if (!IsRead(call.op)) return Status::IoError;
          std::shared_ptr<SharedFile> file = handle->file;
          return DispatchWithWritersHeldOff(engine, call, *file);
        }
      }
    }
  } catch (...) {
    // Any other exception, such as a failed allocation, is reported as an I/O error.
    return Status::IoError;
  }
}

}  // namespace reqcore
