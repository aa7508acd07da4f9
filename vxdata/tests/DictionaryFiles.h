// Records of a data dictionary (FILE.DDF and FIELD.DDF) that describes record-manager files to the library's table.
#pragma once

#include <cstring>
#include <vector>

#include "engine/btrieve/BtrDict.h"

// Copies the record's sizeof bytes as they lie in memory, padding included, ready to be inserted
// raw.
template <class T>
std::vector<Byte> Bytes(const T& record)
{
    const auto* start = reinterpret_cast<const Byte*>(&record);
    return std::vector<Byte>(start, start + sizeof record);
}

// Name and Location are space-filled and the text is copied without a terminator; each text must
// fit its field, and every other member stays zero.
inline std::vector<Byte> FileEntry(Word id, const char* name, const char* location)
{
    TFileDDFRecord entry{};
    entry.FileId = id;
    std::memset(entry.Name, ' ', sizeof entry.Name);
    std::memcpy(entry.Name, name, std::strlen(name));
    std::memset(entry.Location, ' ', sizeof entry.Location);
    std::memcpy(entry.Location, location, std::strlen(location));
    return Bytes(entry);
}

// Fills the same way as FileEntry; the name is blank-padded and the type, offset and size are
// stored as given.
inline std::vector<Byte> FieldEntry(Word id, Word fileId, const char* name, Byte type, Word offset, Word size)
{
    TFieldDDFRecord entry{};
    entry.FieldId = id;
    entry.FileId = fileId;
    std::memset(entry.Name, ' ', sizeof entry.Name);
    std::memcpy(entry.Name, name, std::strlen(name));
    entry.DataType = type;
    entry.Offset = offset;
    entry.Size = size;
    return Bytes(entry);
}
