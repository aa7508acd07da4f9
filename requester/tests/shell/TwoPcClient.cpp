// Child program of the test of two PCs on one share: one client of an accounts file through the requester DLL, run
// under Wine on either PC.
//   serve                          runs the commands read one a line, answering each with a number on a line:
//                                  create <file>, open <file> (the status), insert <first> <last> (accounts first
//                                  to last, one commit each; the status), get <id> (the status, 1 for a record other
//                                  than insert wrote), count <key> (the accounts counted through key number key, or
//                                  the status negated)
//   write <file> <log> <first>     inserts accounts from first on until killed, appending each id committed to log
//                                  (4 bytes each; the status negated when an insert failed)
// Exit code: 0, or the status that ended write.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "requester/core/BtrCall.h"
#include "requester/core/Statuses.h"
#include "requester/tests/shell/RequesterDll.h"
#include "requester/tests/shell/TestFiles.h"

namespace {

using reqshell::AccountRecord;
using reqshell::DllFile;

std::string NameOf(int32_t id) { return "pc" + std::to_string(id % 13); }

int Insert(DllFile& file, int32_t first, int32_t last) {
  for (int32_t id = first; id <= last; ++id)
    if (int16_t status = file.Insert(AccountRecord(id, NameOf(id)))) return status;
  return 0;
}

int Get(DllFile& file, int32_t id) {
  std::vector<uint8_t> record;
  if (int16_t status = file.GetEqual(id, record)) return status;
  return record == AccountRecord(id, NameOf(id)) ? 0 : 1;
}

int Count(DllFile& file, int8_t key) {
  std::vector<uint8_t> record;
  int count = 0;
  int16_t status = file.Read(reqcore::Op::GetFirst, record, key);
  for (; status == 0; status = file.Read(reqcore::Op::GetNext, record, key)) ++count;
  return status == reqcore::Status::EndOfFile ? count : -status;
}

int Run(DllFile& file, const std::string& command, const std::string& argument, int32_t second) {
  if (command == "create") {
    if (int16_t status = file.Create(argument, reqshell::AccountSpec())) return status;
    return file.Open(argument);
  }
  if (command == "open") return file.Open(argument);
  if (command == "insert") return Insert(file, std::atoi(argument.c_str()), second);
  if (command == "get") return Get(file, std::atoi(argument.c_str()));
  if (command == "count") return Count(file, static_cast<int8_t>(std::atoi(argument.c_str())));
  return -1;
}

int Serve(DllFile& file) {
  char line[512], command[16], argument[400];
  while (std::fgets(line, sizeof line, stdin)) {
    int32_t second = 0;
    if (std::sscanf(line, "%15s %399s %d", command, argument, &second) < 2) return 1;
    std::printf("%d\n", Run(file, command, argument, second));
    std::fflush(stdout);
  }
  return 0;
}

int Write(DllFile& file, const std::string& log, int32_t first) {
  HANDLE out = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  for (int32_t id = first;; ++id) {
    int16_t status = file.Insert(AccountRecord(id, NameOf(id)));
    if (status == reqcore::Status::DuplicateKey) status = 0;  // committed by a writer killed before it logged it
    const int32_t logged = status == 0 ? id : -status;
    DWORD written = 0;
    if (!WriteFile(out, &logged, sizeof logged, &written, nullptr) || written != sizeof logged || status != 0)
      return status ? status : 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  reqshell::RequesterDll dll;
  if (!dll.Loaded()) return 20;
  DllFile file(dll);
  if (argc == 2 && std::string(argv[1]) == "serve") return Serve(file);
  if (argc != 5 || std::string(argv[1]) != "write") return 1;
  if (int16_t status = file.Open(argv[2])) return status;
  return Write(file, argv[3], std::atoi(argv[4]));
}
