#include "requester/bench/SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

// Parameters 1 to 4 are bound in this order by Insert.
constexpr char kInsert[] = "INSERT INTO records(id, name, amount, rest) VALUES(?, ?, ?, ?)";

// Finalises a statement when it goes out of scope.
struct Statement {
  sqlite3_stmt* handle;
  ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

SqliteStore::SqliteStore(const std::string& path, bool create, size_t cacheBytes) {
  if (create)
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  if (sqlite3_open(path.c_str(), &database_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  Execute("PRAGMA journal_mode=WAL");
  Execute("PRAGMA synchronous=FULL");
  Execute(("PRAGMA cache_size=-" + std::to_string(cacheBytes >> 10)).c_str());  // in KiB
  // An existing database already has the table and its indexes.
  if (!create) return;
  Execute("CREATE TABLE records(id INTEGER PRIMARY KEY, name BLOB NOT NULL, amount INTEGER NOT NULL, "
          "rest BLOB NOT NULL)");
  Execute("CREATE INDEX records_name ON records(name)");
  Execute("CREATE INDEX records_amount ON records(amount)");
}

SqliteStore::~SqliteStore() {
  sqlite3_close(database_);
}

// Groups the inserts into transactions of batch rows. Example, 10 records with batch 4: BEGIN runs
// before rows 0, 4 and 8, and COMMIT runs after rows 3 and 7 and after row 9, the last, so a short
// final batch is still committed.
size_t SqliteStore::Load(const std::vector<BenchRecord>& records, size_t batch) {
  Statement insert{Prepare(kInsert)};
  for (size_t index = 0; index < records.size(); ++index) {
    if (index % batch == 0) Execute("BEGIN");
    Insert(insert.handle, records[index]);
    if ((index + 1) % batch == 0 || index + 1 == records.size()) Execute("COMMIT");
  }
  return records.size();
}

// Each statement its own transaction; in WAL mode with synchronous=NORMAL a commit reaches the operating system at
// once and the disk at the next checkpoint.
size_t SqliteStore::CommitEach(const std::vector<BenchRecord>& records) {
  // There is no BEGIN here, so each sqlite3_step in Insert commits by itself.
  Execute("PRAGMA synchronous=NORMAL");
  Statement insert{Prepare(kInsert)};
  for (const BenchRecord& record : records) Insert(insert.handle, record);
  // Setting FULL again keeps later Load calls syncing every commit.
  Execute("PRAGMA synchronous=FULL");
  return records.size();
}

// The blobs are bound with SQLITE_STATIC and fixed lengths, so record's name and rest must hold at
// least kNameLength and kRestLength bytes and stay unchanged until the step returns. The reset
// lets the same statement run again for the next record.
void SqliteStore::Insert(sqlite3_stmt* insert, const BenchRecord& record) {
  sqlite3_bind_int(insert, 1, record.id);
  sqlite3_bind_blob(insert, 2, record.name.data(), kNameLength, SQLITE_STATIC);
  sqlite3_bind_int64(insert, 3, record.amount);
  sqlite3_bind_blob(insert, 4, record.rest.data(), kRestLength, SQLITE_STATIC);
  if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(database_));
  sqlite3_reset(insert);
}

// Counts how many of the ids exist. id is the primary key, so each id yields at most one row. The
// id is written into bytes 0 to 3 because the select returns only the other columns.
size_t SqliteStore::GetEqual(const std::vector<int32_t>& ids) {
  Statement select{Prepare("SELECT name, amount, rest FROM records WHERE id = ?")};
  size_t found = 0;
  for (const int32_t id : ids) {
    sqlite3_bind_int(select.handle, 1, id);
    if (sqlite3_step(select.handle) == SQLITE_ROW) {
      std::memcpy(record_.data(), &id, sizeof id);
      CopyRow(select.handle, 0);
      ++found;
    }
    sqlite3_reset(select.handle);
  }
  return found;
}

size_t SqliteStore::Scan(const std::vector<std::string>& starts, int count) {
  Statement select{Prepare("SELECT id, name, amount, rest FROM records WHERE name >= ? ORDER BY name LIMIT ?")};
  size_t found = 0;
  for (const std::string& start : starts) {
    // start must hold at least kNameLength bytes. Binding it as a blob makes the >= comparison
    // byte-wise, matching the stored blob names and their index.
    sqlite3_bind_blob(select.handle, 1, start.data(), kNameLength, SQLITE_STATIC);
    sqlite3_bind_int(select.handle, 2, count);
    // Each start yields up to count rows in name order, and found sums them over all starts.
    while (sqlite3_step(select.handle) == SQLITE_ROW) {
      const int32_t id = sqlite3_column_int(select.handle, 0);
      std::memcpy(record_.data(), &id, sizeof id);
      CopyRow(select.handle, 1);
      ++found;
    }
    sqlite3_reset(select.handle);
  }
  return found;
}

void SqliteStore::Execute(const char* sql) {
  char* error = nullptr;
  // sqlite3_exec allocates the error text, which is copied into the exception message and then
  // released with sqlite3_free.
  if (sqlite3_exec(database_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = std::string(sql) + ": " + (error ? error : "failed");
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // A length of -1 makes SQLite read sql up to its terminating NUL.
  if (sqlite3_prepare_v2(database_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(database_));
  }
  return statement;
}

void SqliteStore::CopyRow(sqlite3_stmt* statement, int firstColumn) {
  std::memcpy(record_.data() + 4, sqlite3_column_blob(statement, firstColumn), kNameLength);
  const int64_t amount = sqlite3_column_int64(statement, firstColumn + 1);
  std::memcpy(record_.data() + 24, &amount, sizeof amount);
  std::memcpy(record_.data() + 32, sqlite3_column_blob(statement, firstColumn + 2), kRestLength);
}

}  // namespace bench
