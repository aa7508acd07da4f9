// The identity of a host file on its volume, read through its name: a table kept open across reads is used again
// only while its name still leads to the file it has open.
#pragma once

#include <cstdint>
#include <string>

struct THostFileIdentity {
    bool Found = false;       // false when the name led to no file that could be opened
    uint64_t FileNumber = 0;  // unique on the file's volume while the file exists

    bool operator==(const THostFileIdentity&) const = default;
};

// The identity of the file the path names now; not Found when it is missing, being deleted or cannot be opened.
THostFileIdentity HostFileIdentity(const std::string& path);

// The file part of a table name ("path;RES:LAYOUT").
std::string TableFilePath(const std::string& tableName);
