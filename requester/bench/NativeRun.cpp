/*
 * Finds programs next to this executable, turns Windows paths into the names Wine gives them on
 * the system beneath, and starts such programs with their output sent to a file. Wine cannot wait
 * on a native child, so RunUnixProgram closes the process handles and instead polls a caller's
 * done predicate on the output file until it answers true or the timeout passes. RunNativeProgram
 * builds its path from ProgramFolder, checks the file exists, then hands it to RunUnixProgram.
 */
#include "requester/bench/NativeRun.h"

#include <stdexcept>

#include "rtl/WinApi.h"

namespace bench {

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, length);
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  // "C:\b\x.exe" gives "C:\b\".
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string UnixPath(const std::string& path) {
  using UnixNameFn = char*(__cdecl*)(const wchar_t*);
  // GetProcAddress returns null when kernel32 has no such export, which is what the next line
  // relies on outside Wine.
  auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) throw std::runtime_error("the native core runs beside this program only under Wine");
  // Each byte becomes one wide character unchanged.
  std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  if (!name) throw std::runtime_error("no native name for " + path);
  std::string unix(name);
  // The name returned is owned by the caller and freed from the process heap.
  HeapFree(GetProcessHeap(), 0, name);
  return unix;
}

void RunUnixProgram(const std::string& path, const std::string& arguments, const std::string& outputPath,
                    bool (*done)(const std::string& outputPath), unsigned long timeoutMs, unsigned long pollMs) {
  // Inheritable, so the child gets the handle through bInheritHandles TRUE below.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + outputPath);
  std::string commandLine = "\"" + path + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  // The child holds its own inherited copy; ours closes before the start check, so a failed start
  // leaks nothing.
  CloseHandle(output);
  if (!started) throw std::runtime_error("cannot start " + path);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The predicate is asked before each sleep: timeoutMs 3000 and pollMs 500 give up to six checks
  // before the throw.
  for (unsigned long waited = 0; waited < timeoutMs; waited += pollMs) {
    if (done(outputPath)) return;
    Sleep(pollMs);
  }
  throw std::runtime_error(path + " gave no result; see " + outputPath);
}

void RunNativeProgram(const std::string& program, const std::string& arguments, const std::string& outputPath,
               bool (*done)(const std::string& outputPath), unsigned long timeoutMs) {
  // Resolves to a native\bin folder beside this program's parent folder.
  const std::string path = ProgramFolder() + "..\\native\\bin\\" + program;
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw std::runtime_error("cannot start " + path + " (build the native side first)");
  RunUnixProgram(path, arguments, outputPath, done, timeoutMs);
}

}  // namespace bench
