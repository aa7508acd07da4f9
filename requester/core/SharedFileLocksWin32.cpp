// The kept write locks' thread on Windows: it holds a reference to the module that runs it, so that a program
// unloading the library meanwhile does not take the code from under it, and drops it as it ends.
#include "requester/core/SharedFileLocks.h"

#include "rtl/WinApi.h"

namespace reqcore {

namespace {

struct ThreadStart {
  void (*body)();
  HMODULE module;
};

DWORD WINAPI RunThread(void* parameter) {
  ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  start.body();
  FreeLibraryAndExitThread(start.module, 0);
}

}  // namespace

bool StartThread(void (*body)()) {
  auto* start = new ThreadStart{body, nullptr};
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const char*>(&RunThread),
                     &start->module);
  HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
    return true;
  }
  if (start->module) FreeLibrary(start->module);
  delete start;
  return false;
}

}  // namespace reqcore
