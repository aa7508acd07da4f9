// Reading a host file's identity through its name.
#include "hostdata/HostFileIdentity.h"

#include "rtl/WinApi.h"

THostFileIdentity HostFileIdentity(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!read) return {};
    return {true, information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

std::string TableFilePath(const std::string& tableName) { return tableName.substr(0, tableName.find(';')); }
