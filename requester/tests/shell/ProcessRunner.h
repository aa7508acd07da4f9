#pragma once
// Starting the programs beside this test program.
#include <cstdint>
#include <string>

#include "rtl/WinApi.h"

namespace reqshell {

struct ProgramResult {
  DWORD exitCode = 0;
  std::string output;  // standard output and standard error together, lines ended by "\n"
};

// Runs a program of this program's folder with the arguments in the given current folder and waits for it.
ProgramResult RunProgram(const std::string& program, const std::string& arguments, const std::string& folder);

// Starts a program of this program's folder; the caller owns the returned process handle (nullptr on failure).
HANDLE StartProgram(const std::string& program, const std::string& arguments);

// Starts the lock holder program (by its path from this program's folder) on record id of the file at path and waits
// until it holds the lock. The caller owns the returned process handle; nullptr when the holder did not lock, its
// exit code then in exitCode.
HANDLE StartLockHolder(const std::string& holder, const std::string& path, int32_t id, DWORD& exitCode);

}  // namespace reqshell
