// Reading a host file's identity through its name.
#include "hostdata/HostFileIdentity.h"

#include "rtl/WinApi.h"

#include <winternl.h>

namespace {

// What the system answers for FileInternalInformation.
struct TFileInternalInformation {
    LARGE_INTEGER IndexNumber;
};

}  // namespace

THostFileIdentity HostFileIdentity(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    // The file's number on its volume alone: the path names the volume, and a question about the volume itself
    // would go to the mount manager at every check.
    TFileInternalInformation information{};
    IO_STATUS_BLOCK status{};
    const bool read = NT_SUCCESS(
            NtQueryInformationFile(file, &status, &information, sizeof information, FileInternalInformation));
    CloseHandle(file);
    if (!read) return {};
    return {true, uint64_t(information.IndexNumber.QuadPart)};
}

std::string TableFilePath(const std::string& tableName) { return tableName.substr(0, tableName.find(';')); }
