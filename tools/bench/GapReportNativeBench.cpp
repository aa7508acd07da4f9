// gapreport_native_bench: the missing-time report's aggregate (hours per timekeeper per month) over the fee and
// history-fee files, computed natively beside gapreport_bench, which starts it under Wine and prints its times:
// through the record manager's native core in the report's order (each timekeeper's range of the employee and date
// key), by SQLite over the same rows with the same index, and a warm and a cold plain read of both files.
// Usage: gapreport_native_bench folder start end codes fields
//   start, end  the report's host dates; codes  the timekeepers, comma-separated, in the report's order
//   fields      employee,date,type,hndr,hours: the offsets of those fee fields, then the hours' length and decimals
// The SQLite database (fees.sqlite in the folder) is loaded once from the record files and kept while they stay.
// Prints "time <label> <seconds> <processor seconds>" per way (the fastest of three rounds), then "cell <code> <YYMM>
// <hours>" per cell SQLite summed, then "end"; exits 1 when any way's cells differ from the others'.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "requester/bench/BenchTiming.h"
#include "requester/core/BtrCall.h"

namespace fs = std::filesystem;

namespace {

namespace Op = reqcore::Op;

constexpr int8_t EmployeeDateKey = 6;
constexpr size_t EmployeeCodeLength = 4;
constexpr size_t DateLength = 6;
constexpr size_t MonthLength = 4;
constexpr size_t RecordRoom = 4096;
constexpr size_t PlainReadPiece = size_t{1} << 20;
constexpr size_t DirectAlignment = 4096;
constexpr const char* FeeFiles[] = {"fee", "hfee"};

// Where the report's fields lie in a fee record.
struct TFeeFields {
  size_t employee = 0, date = 0, type = 0, hndr = 0, hours = 0, hoursLength = 0;
  int hoursDecimals = 0;
};

struct TRequest {
  std::string folder, start, end;
  std::vector<std::string> codes;
  TFeeFields fields;
};

// Hours by timekeeper code and month ("YYMM").
using TCells = std::map<std::pair<std::string, std::string>, double>;

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

TRequest RequestOf(int argc, char** argv) {
  if (argc != 6) throw std::runtime_error("usage: gapreport_native_bench folder start end codes fields");
  TRequest request{argv[1], argv[2], argv[3], Split(argv[4]), {}};
  const std::vector<std::string> numbers = Split(argv[5]);
  if (numbers.size() != 7) throw std::runtime_error("fields: employee,date,type,hndr,hours,length,decimals");
  size_t values[7];
  for (size_t i = 0; i < 7; ++i) values[i] = std::stoul(numbers[i]);
  request.fields = {values[0], values[1], values[2], values[3], values[4], values[5], int(values[6])};
  return request;
}

// A packed decimal: 2n-1 digits high nibble first, the last low nibble the sign (0x0D negative).
double Packed(const uint8_t* bytes, size_t length, int decimals) {
  int64_t digits = 0;
  for (size_t nibble = 0; nibble + 1 < 2 * length; ++nibble) {
    const uint8_t byte = bytes[nibble / 2];
    digits = digits * 10 + (nibble % 2 == 0 ? byte >> 4 : byte & 0x0F);
  }
  const double value = double(digits) / std::pow(10.0, decimals);
  return (bytes[length - 1] & 0x0F) == 0x0D ? -value : value;
}

std::string Text(const uint8_t* bytes, size_t length) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
  return text;
}

std::string Padded(const std::string& text, size_t length) {
  return text.size() >= length ? text.substr(0, length) : text + std::string(length - text.size(), ' ');
}

// The report's test of a record: a fee ("F", not HNDR "R") with hours.
bool Counts(const std::string& type, const std::string& hndr, double hours) {
  return type == "F" && hndr != "R" && hours != 0;
}

// ---- the record manager's native core

class TCoreFile {
 public:
  explicit TCoreFile(const std::string& path) {
    std::memcpy(key_, path.c_str(), std::min(path.size() + 1, sizeof key_ - 1));
    uint16_t length = 0;
    if (Call(Op::Open, length, reqcore::OpenMode::ReadOnly) != 0) throw std::runtime_error("cannot open " + path);
  }
  ~TCoreFile() {
    uint16_t length = 0;
    Call(Op::Close, length, 0);
  }
  TCoreFile(const TCoreFile&) = delete;
  TCoreFile& operator=(const TCoreFile&) = delete;

  // The first record at or after the key on the employee and date key; false at the end.
  bool AtOrAfter(const std::string& key) {
    std::memcpy(key_, key.data(), key.size());
    uint16_t length = RecordRoom;
    return Call(Op::GetGreaterOrEqual, length, EmployeeDateKey) == 0;
  }
  bool Next() {
    uint16_t length = RecordRoom;
    return Call(Op::GetNext, length, EmployeeDateKey) == 0;
  }
  // The next record in the file's own order (the first when first).
  bool Step(bool first) {
    length_ = RecordRoom;
    return Call(first ? Op::StepFirst : Op::StepNext, length_, 0) == 0;
  }
  const uint8_t* Record() const { return record_; }
  // Of the record Step read.
  uint16_t Length() const { return length_; }

 private:
  int16_t Call(uint16_t operation, uint16_t& length, int8_t key) {
    return reqcore::CoreCall(reqcore::ClientKey::Default(), operation, position_, record_, &length, key_,
                             uint8_t(sizeof key_ - 1), key);
  }

  uint8_t position_[reqcore::PosBlockSize]{};
  uint8_t record_[RecordRoom]{};
  uint8_t key_[reqcore::KeyBufferSize]{};
  uint16_t length_ = 0;
};

// The report's read: each timekeeper's range of the employee and date key, in both files.
TCells CoreCells(const TRequest& request, size_t& records) {
  const TFeeFields& f = request.fields;
  TCells cells;
  records = 0;
  for (const char* name : FeeFiles) {
    TCoreFile file(request.folder + "/" + name + ".qf");
    for (const std::string& code : request.codes) {
      const std::string employee = Padded(code, EmployeeCodeLength);
      const std::string last = employee + request.end;
      for (bool found = file.AtOrAfter(employee + request.start); found; found = file.Next()) {
        const uint8_t* record = file.Record();
        if (std::memcmp(record + f.employee, employee.data(), EmployeeCodeLength) != 0 ||
            std::memcmp(record + f.date, request.end.data(), DateLength) > 0)
          break;
        ++records;
        const double hours = Packed(record + f.hours, f.hoursLength, f.hoursDecimals);
        if (!Counts(Text(record + f.type, 1), Text(record + f.hndr, 1), hours)) continue;
        cells[{code, Text(record + f.date, MonthLength)}] += hours;
      }
    }
  }
  return cells;
}

// ---- SQLite

class TSqlite {
 public:
  explicit TSqlite(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  }
  ~TSqlite() { sqlite3_close(db_); }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;

  void Run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error("SQLite: " + message);
    }
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    return statement;
  }

 private:
  sqlite3* db_ = nullptr;
};

using TStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

void BindText(sqlite3_stmt* statement, int at, const std::string& text) {
  sqlite3_bind_text(statement, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Each file's records as a table of the report's fields beside the whole record, with the employee and date index;
// the timekeepers' table.
void LoadSqlite(TSqlite& db, const TRequest& request) {
  const TFeeFields& f = request.fields;
  db.Run("PRAGMA journal_mode = WAL");
  db.Run("CREATE TABLE employee (code TEXT PRIMARY KEY)");
  for (const std::string& code : request.codes) db.Run("INSERT INTO employee VALUES ('" + code + "')");
  for (const char* name : FeeFiles) {
    const std::string table = name;
    db.Run("CREATE TABLE " + table +
           " (id INTEGER PRIMARY KEY, employee TEXT, date TEXT, type TEXT, hndr TEXT, hours REAL, record BLOB)");
    db.Run("BEGIN");
    TStatement insert(db.Prepare("INSERT INTO " + table + " (employee, date, type, hndr, hours, record) VALUES (?, ?, "
                                 "?, ?, ?, ?)"),
                      sqlite3_finalize);
    TCoreFile file(request.folder + "/" + table + ".qf");
    for (bool found = file.Step(true); found; found = file.Step(false)) {
      const uint8_t* record = file.Record();
      BindText(insert.get(), 1, Text(record + f.employee, EmployeeCodeLength));
      BindText(insert.get(), 2, Text(record + f.date, DateLength));
      BindText(insert.get(), 3, Text(record + f.type, 1));
      BindText(insert.get(), 4, Text(record + f.hndr, 1));
      sqlite3_bind_double(insert.get(), 5, Packed(record + f.hours, f.hoursLength, f.hoursDecimals));
      sqlite3_bind_blob(insert.get(), 6, record, file.Length(), SQLITE_TRANSIENT);
      if (sqlite3_step(insert.get()) != SQLITE_DONE) throw std::runtime_error("SQLite: insert failed");
      sqlite3_reset(insert.get());
    }
    db.Run("COMMIT");
    db.Run("CREATE INDEX " + table + "_employee_date ON " + table + " (employee, date)");
  }
  db.Run("ANALYZE");
}

// The database made from the files unless it is newer than both.
std::string SqlitePath(const TRequest& request) {
  const fs::path path = fs::path(request.folder) / "fees.sqlite";
  bool current = fs::exists(path);
  for (const char* name : FeeFiles)
    current = current && fs::last_write_time(path) > fs::last_write_time(fs::path(request.folder) / (std::string(name) + ".qf"));
  if (!current) {
    fs::remove(path);
    fs::remove(path.string() + "-wal");
    fs::remove(path.string() + "-shm");
    TSqlite db(path.string());
    LoadSqlite(db, request);
  }
  return path.string();
}

TCells StatementCells(sqlite3_stmt* statement, int codeColumn, const std::string& code) {
  TCells cells;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto column = [&](int at) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, at))); };
    cells[{codeColumn < 0 ? code : column(codeColumn), column(codeColumn < 0 ? 0 : 1)}] +=
        sqlite3_column_double(statement, codeColumn < 0 ? 1 : 2);
  }
  sqlite3_reset(statement);
  return cells;
}

// The SQL a user would write for the whole report: one statement, SQLite's own plan.
constexpr const char* OneStatement =
    "SELECT employee, substr(date, 1, 4) AS month, sum(hours) FROM ("
    " SELECT employee, date, hours FROM fee WHERE type = 'F' AND hndr <> 'R' AND hours <> 0"
    " UNION ALL SELECT employee, date, hours FROM hfee WHERE type = 'F' AND hndr <> 'R' AND hours <> 0)"
    " WHERE employee IN (SELECT code FROM employee) AND date BETWEEN ?1 AND ?2 GROUP BY employee, month";

// The report's way in SQL: per timekeeper, its range of the employee and date index in each table.
std::string PerTimekeeper(const std::string& table) {
  return "SELECT substr(date, 1, 4) AS month, sum(hours) FROM " + table + " INDEXED BY " + table +
         "_employee_date WHERE employee = ?3 AND date BETWEEN ?1 AND ?2 AND type = 'F' AND hndr <> 'R' AND hours <> 0"
         " GROUP BY month";
}

TCells SqliteOneStatement(TSqlite& db, const TRequest& request) {
  TStatement statement(db.Prepare(OneStatement), sqlite3_finalize);
  BindText(statement.get(), 1, request.start);
  BindText(statement.get(), 2, request.end);
  return StatementCells(statement.get(), 0, "");
}

TCells SqlitePerTimekeeper(TSqlite& db, const TRequest& request) {
  TCells cells;
  for (const char* table : FeeFiles) {
    TStatement statement(db.Prepare(PerTimekeeper(table)), sqlite3_finalize);
    BindText(statement.get(), 1, request.start);
    BindText(statement.get(), 2, request.end);
    for (const std::string& code : request.codes) {
      BindText(statement.get(), 3, code);
      for (const auto& [cell, hours] : StatementCells(statement.get(), -1, code)) cells[cell] += hours;
    }
  }
  return cells;
}

// ---- plain reads

size_t ReadWhole(const std::string& path, bool direct) {
  const int file = open(path.c_str(), O_RDONLY | (direct ? O_DIRECT : 0));
  if (file < 0) throw std::runtime_error("cannot open " + path);
  void* piece = nullptr;
  if (posix_memalign(&piece, DirectAlignment, PlainReadPiece) != 0) throw std::bad_alloc();
  size_t total = 0;
  for (ssize_t read = 0; (read = ::read(file, piece, PlainReadPiece)) > 0;) total += size_t(read);
  std::free(piece);
  close(file);
  return total;
}

size_t ReadBoth(const TRequest& request, bool direct) {
  size_t total = 0;
  for (const char* name : FeeFiles) total += ReadWhole(request.folder + "/" + name + ".qf", direct);
  return total;
}

// ---- the run

bool SameCells(const TCells& a, const TCells& b) {
  if (a.size() != b.size()) return false;
  for (auto ai = a.begin(), bi = b.begin(); ai != a.end(); ++ai, ++bi)
    if (ai->first != bi->first || std::fabs(ai->second - bi->second) > 1e-6) return false;
  return true;
}

struct TWay {
  const char* label;
  std::function<TCells()> cells;
  bench::Measure fastest;
  TCells result;
};

int Main(int argc, char** argv) {
  const TRequest request = RequestOf(argc, argv);
  TSqlite db(SqlitePath(request));
  size_t coreRecords = 0;
  std::vector<TWay> ways = {
      {"native core, the report's order", [&] { return CoreCells(request, coreRecords); }, {}, {}},
      {"SQLite, one statement", [&] { return SqliteOneStatement(db, request); }, {}, {}},
      {"SQLite, per timekeeper by the index", [&] { return SqlitePerTimekeeper(db, request); }, {}, {}},
  };
  bench::Measure warm, cold;
  for (int round = 0; round < bench::kRounds; ++round) {
    bench::KeepFaster(cold, bench::Timed([&] { return ReadBoth(request, true); }));
    bench::KeepFaster(warm, bench::Timed([&] { return ReadBoth(request, false); }));
    for (TWay& way : ways) bench::KeepFaster(way.fastest, bench::Timed([&] {
                                               way.result = way.cells();
                                               return way.result.size();
                                             }));
  }
  for (const TWay& way : ways) std::printf("time %s: %.6f %.6f\n", way.label, way.fastest.seconds, way.fastest.cpuSeconds);
  std::printf("time warm plain read: %.6f %.6f\n", warm.seconds, warm.cpuSeconds);
  std::printf("time cold plain read: %.6f %.6f\n", cold.seconds, cold.cpuSeconds);
  for (const auto& [cell, hours] : ways[1].result)
    std::printf("cell %s %s %.4f\n", cell.first.c_str(), cell.second.c_str(), hours);
  std::printf("records %zu\nend\n", coreRecords);
  bool same = true;
  for (const TWay& way : ways) same = same && SameCells(way.result, ways[0].result);
  if (!same) std::printf("the ways' cells differ\n");
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return bench::RunReportingFailure("gapreport_native_bench", Main, argc, argv); }
