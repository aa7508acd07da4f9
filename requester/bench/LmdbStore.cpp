/*
 * Runs the benchmark's operations on LMDB: one environment holds records keyed by id, plus name
 * and amount indexes whose duplicate-sorted entries map each key to ids. Put writes all three
 * databases in the caller's transaction, and Get copies a record by id. Scan walks the name index
 * with a cursor and fetches each record by id. Every write and read goes through the member buffer
 * record_, which holds only the last record touched.
 */
#include "requester/bench/LmdbStore.h"

#include <lmdb.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace bench {

namespace {

void Check(int result, const char* what) {
  if (result != MDB_SUCCESS) throw std::runtime_error(std::string(what) + ": " + mdb_strerror(result));
}

MDB_val Value(const void* data, size_t size) { return MDB_val{size, const_cast<void*>(data)}; }

// The amount as bytes whose plain order is the numbers' order.
std::array<uint8_t, 8> AmountKey(int64_t amount) {
  // Flipping the sign bit and writing the result big-endian makes byte order follow signed order:
  // -1 becomes 7F FF … FF and 0 becomes 80 00 … 00, so -1 sorts first.
  const uint64_t biased = static_cast<uint64_t>(amount) ^ (uint64_t{1} << 63);
  std::array<uint8_t, 8> key{};
  for (int index = 0; index < 8; ++index) key[index] = static_cast<uint8_t>(biased >> (56 - 8 * index));
  return key;
}

// A read-only transaction that ends with its scope.
struct ReadTransaction {
  MDB_txn* handle = nullptr;
  explicit ReadTransaction(MDB_env* env) { Check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &handle), "begin"); }
  ~ReadTransaction() { mdb_txn_abort(handle); }
};

}  // namespace

LmdbStore::LmdbStore(const std::string& path, bool create) {
  if (create) {
    // Creating starts from an empty folder, removing any environment already at the path.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  Check(mdb_env_create(&env_), "create");
  Check(mdb_env_set_maxdbs(env_, 3), "maxdbs");
  // 32 << 30 is 32 GiB, the most this environment's map can grow to.
  Check(mdb_env_set_mapsize(env_, size_t{32} << 30), "mapsize");
  Check(mdb_env_open(env_, path.c_str(), 0, 0664), "open");
  MDB_txn* txn = nullptr;
  Check(mdb_txn_begin(env_, nullptr, 0, &txn), "begin");
  const unsigned createFlag = create ? MDB_CREATE : 0;
  // Ids are native 4-byte integers, hence MDB_INTEGERKEY; the indexes keep each key's ids as
  // sorted fixed-size integer duplicates.
  Check(mdb_dbi_open(txn, "records", createFlag | MDB_INTEGERKEY, &records_), "records");
  Check(mdb_dbi_open(txn, "names", createFlag | MDB_DUPSORT | MDB_DUPFIXED | MDB_INTEGERDUP, &names_), "names");
  Check(mdb_dbi_open(txn, "amounts", createFlag | MDB_DUPSORT | MDB_DUPFIXED | MDB_INTEGERDUP, &amounts_), "amounts");
  Check(mdb_txn_commit(txn), "commit");
}

LmdbStore::~LmdbStore() { mdb_env_close(env_); }

size_t LmdbStore::Load(const std::vector<BenchRecord>& records, size_t batch) {
  MDB_txn* txn = nullptr;
  for (size_t index = 0; index < records.size(); ++index) {
    // A transaction opens at each multiple of batch and commits after the batch's last record or
    // the final record. For example, 25,000 records in batches of 10,000 commit after 10,000,
    // 20,000 and 25,000.
    if (index % batch == 0) Check(mdb_txn_begin(env_, nullptr, 0, &txn), "begin");
    Put(txn, records[index]);
    if ((index + 1) % batch == 0 || index + 1 == records.size()) Check(mdb_txn_commit(txn), "commit");
  }
  return records.size();
}

// Commits unsynced, each written to the operating system at once, and the environment synced at the first commit
// 200 ms or more after the last sync, as the record manager flushes.
size_t LmdbStore::CommitEach(const std::vector<BenchRecord>& records) {
  Check(mdb_env_set_flags(env_, MDB_NOSYNC, 1), "no sync");
  auto synced = std::chrono::steady_clock::now();
  for (const BenchRecord& record : records) {
    MDB_txn* txn = nullptr;
    Check(mdb_txn_begin(env_, nullptr, 0, &txn), "begin");
    Put(txn, record);
    Check(mdb_txn_commit(txn), "commit");
    if (std::chrono::steady_clock::now() - synced >= std::chrono::milliseconds(200)) {
      Check(mdb_env_sync(env_, 1), "sync");
      synced = std::chrono::steady_clock::now();
    }
  }
  // Sync is restored and forced before returning, so later work runs with durable commits.
  Check(mdb_env_set_flags(env_, MDB_NOSYNC, 0), "sync again");
  Check(mdb_env_sync(env_, 1), "sync");
  return records.size();
}

void LmdbStore::Put(MDB_txn* txn, const BenchRecord& record) {
  record_ = RecordBytes(record);
  MDB_val id = Value(&record.id, sizeof record.id), bytes = Value(record_.data(), record_.size());
  // A repeated id makes this put fail, and Check turns that failure into an exception.
  Check(mdb_put(txn, records_, &id, &bytes, MDB_NOOVERWRITE), "put record");
  MDB_val name = Value(record.name.data(), kNameLength);
  Check(mdb_put(txn, names_, &name, &id, 0), "put name");
  const auto amountKey = AmountKey(record.amount);
  MDB_val amount = Value(amountKey.data(), amountKey.size());
  Check(mdb_put(txn, amounts_, &amount, &id, 0), "put amount");
}

size_t LmdbStore::GetEqual(const std::vector<int32_t>& ids) {
  // Each get sees the newest commit, as a call of the record manager and a statement of SQLite do: the read
  // transaction is renewed for it (LMDB's way of repeating read-only transactions).
  ReadTransaction txn(env_);
  size_t found = 0;
  for (const int32_t id : ids) {
    mdb_txn_reset(txn.handle);
    Check(mdb_txn_renew(txn.handle), "renew");
    found += Get(txn.handle, id);
  }
  return found;
}

// A single snapshot serves every get here, unlike GetEqual, which renews its transaction for each
// id.
size_t LmdbStore::GetEqualInOneTransaction(const std::vector<int32_t>& ids) {
  ReadTransaction txn(env_);
  size_t found = 0;
  for (const int32_t id : ids) found += Get(txn.handle, id);
  return found;
}

bool LmdbStore::Get(MDB_txn* txn, int32_t id) {
  MDB_val key = Value(&id, sizeof id), data;
  // A missing id counts as not found rather than as an error.
  if (mdb_get(txn, records_, &key, &data) != MDB_SUCCESS) return false;
  std::memcpy(record_.data(), data.mv_data, record_.size());
  return true;
}

size_t LmdbStore::Scan(const std::vector<std::string>& starts, int count) {
  ReadTransaction txn(env_);
  MDB_cursor* cursor = nullptr;
  Check(mdb_cursor_open(txn.handle, names_, &cursor), "cursor");
  size_t found = 0;
  for (const std::string& start : starts) {
    MDB_val name = Value(start.data(), kNameLength), id;
    // MDB_SET_RANGE places the cursor at the first name not below the start. MDB_NEXT then steps
    // through duplicates and later names alike, so up to count records are read across names.
    int result = mdb_cursor_get(cursor, &name, &id, MDB_SET_RANGE);
    for (int read = 0; read < count && result == MDB_SUCCESS; ++read) {
      MDB_val data;
      // The index holds only ids, so each step looks up the full record in the same transaction.
      Check(mdb_get(txn.handle, records_, &id, &data), "get record");
      std::memcpy(record_.data(), data.mv_data, record_.size());
      ++found;
      result = mdb_cursor_get(cursor, &name, &id, MDB_NEXT);
    }
  }
  mdb_cursor_close(cursor);
  return found;
}

}  // namespace bench
