/*
 * Starts programs from this test program's folder in three ways that share Start. RunProgram sends
 * the child's standard output and error into a file in a temporary folder, waits up to a minute,
 * kills the child on timeout and returns its exit code with the text. StartProgram returns the
 * running child's handle to the caller. StartLockHolder names a fresh event, passes its name to
 * the holder and returns only once the holder signals it, so the caller knows the lock is taken.
 */
#include "requester/tests/shell/ProcessRunner.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "requester/tests/shell/RequesterDll.h"
#include "requester/tests/shell/TestFiles.h"

namespace reqshell {

namespace {

constexpr DWORD kProgramTimeoutMs = 60000;
constexpr DWORD kHolderTimeoutMs = 30000;

HANDLE Start(const std::string& program, const std::string& arguments, const char* folder, HANDLE output) {
  std::string commandLine = "\"" + ProgramFolder() + program + "\" " + arguments;
  // CreateProcessA may write into its command line, so it gets a writable, zero-ended copy.
  std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION process{};
  // Handles are inherited only when output is redirected, so the output file reaches the child.
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, output != nullptr, 0, nullptr, folder, &startup,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::string& arguments, const std::string& folder) {
  TempFolder outputFolder;
  const std::string outputPath = outputFolder.File("output.txt");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Kept as is when the program cannot start; on timeout the exit code stays -1.
  ProgramResult result{static_cast<DWORD>(-1), "cannot start " + program};
  HANDLE process = Start(program, arguments, folder.c_str(), output);
  // The child holds its own inherited copy, so closing this one before the wait leaves the child's
  // writes working.
  CloseHandle(output);
  if (!process) return result;
  const bool finished = WaitForSingleObject(process, kProgramTimeoutMs) == WAIT_OBJECT_0;
  if (finished) {
    GetExitCodeProcess(process, &result.exitCode);
  } else {
    TerminateProcess(process, 1);
  }
  CloseHandle(process);
  // The TempFolder holding the output is removed when this returns, so the text is read first.
  result.output = (finished ? "" : program + " timed out\n") + WithoutCarriageReturns(ReadTextFile(outputPath));
  return result;
}

HANDLE StartProgram(const std::string& program, const std::string& arguments) {
  return Start(program, arguments, nullptr, nullptr);
}

HANDLE StartLockHolder(const std::string& holder, const std::string& path, int32_t id, DWORD& exitCode) {
  static std::atomic<int> started{0};
  // The process id plus a per-call count keeps event names apart across calls and across test
  // processes.
  const std::string eventName =
      "reqshell-lock-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++started);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  HANDLE process = ready ? StartProgram(holder, "\"" + path + "\" " + std::to_string(id) + " " + eventName) : nullptr;
  exitCode = static_cast<DWORD>(-1);
  if (process) {
    const HANDLE waits[] = {ready, process};
    // Any result but the event first (the holder exited, the time ran out or the wait failed)
    // counts as no lock; the exit code is taken before the kill.
    if (WaitForMultipleObjects(2, waits, FALSE, kHolderTimeoutMs) != WAIT_OBJECT_0) {
      GetExitCodeProcess(process, &exitCode);
      TerminateProcess(process, 1);
      CloseHandle(process);
      process = nullptr;
    }
  }
  if (ready) CloseHandle(ready);
  return process;
}

}  // namespace reqshell
