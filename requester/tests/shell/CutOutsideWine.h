// For tests: a file cut short by a program of the system beneath Wine, as a person or a failing disk cuts it while a
// program has it open (Wine itself refuses to cut a file short beneath a view, as Windows does).
#pragma once

#include <cstdint>
#include <string>

#include "rtl/WinApi.h"

// The name of path on the system beneath Wine; empty where there is none.
inline std::string UnixName(const std::string& path)
{
    using UnixNameFn = char*(__cdecl*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixNameFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    if (!name) return {};
    std::string unix(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

// Cuts the file to length with the system's own truncate program; Wine does not wait for a program of the system,
// so its work is awaited in the file's size. False when it was not cut within the time.
inline bool CutFromOutsideWine(const std::string& path, uint64_t length, DWORD timeoutMs = 30000)
{
    std::string commandLine = "Z:\\usr\\bin\\truncate -s " + std::to_string(length) + " \"" + UnixName(path) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
            ((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow) == length)
            return true;
        Sleep(20);
    }
    return false;
}
