/*
 * Opens and manages Btrieve tables for a database whose directory is its physical name. A table is
 * opened from a stored resource layout when it has one; otherwise its file record is found in the
 * dictionary. Its field descriptions are then copied from an open table of the same name or loaded
 * from the field dictionary. The file record found by LookUpDictionary travels in the cursor's
 * driver block to OpenFieldList, so the field list does not look it up again. Deleting and
 * renaming a table edit the dictionary files directly through TDictionaryFile and
 * FindDictionaryEntry; transactions go through a scratch TWinBtr for the client id.
 */
#include "engine/btrieve/BtrDbase.h"

#include <cstddef>
#include <cstring>

#include "engine/btrieve/BtrDict.h"
#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrTable.h"
#include "engine/btrieve/BtrTblRes.h"
#include "engine/btrieve/BtrWObj.h"
#include "engine/core/BseError.h"
#include "engine/core/BseSess.h"
#include "engine/core/BseUtil.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/StringRoutines.h"

namespace {

// Bytes given to GetDirectory for the current directory.
constexpr size_t DirectorySize = 261;

std::string BareName(const std::string& name)
{
    // Drops the options after the first ';', so "CUSTOMER;RES:X" gives "CUSTOMER"; a name without
    // ';' is kept whole.
    return name.substr(0, name.find(';'));
}

std::string FilePart(const std::string& path)
{
    // Both a backslash and a drive colon end the directory, so "C:\DB\A.DAT" and "C:A.DAT" both
    // give "A.DAT".
    const size_t slash = path.find_last_of("\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\:");
    // Keeps the separator so the result can be put straight in front of a file part; empty for a
    // bare file name.
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path)
{
    // A drive colon anywhere or a leading backslash counts as absolute; any other path is taken
    // relative to the database directory.
    return path.find(':') != std::string::npos || (!path.empty() && path[0] == '\\');
}

constexpr ShortInt NormalMode = 0;
// The dictionary's Name holds 20 characters; 19 leaves at least one zero byte after the name.
constexpr size_t NewNameMax = 19;

// A dictionary file opened with the dictionary owner, closed again on every path.
class TDictionaryFile {
public:
    TDictionaryFile(const Byte* clientId, const std::string& path) : file_(clientId)
    {
        file_.Open(path, DictionaryOwner, NormalMode);
    }
    // Close errors are swallowed because the destructor also runs while another exception unwinds,
    // and a destructor throwing there would end the program.
    ~TDictionaryFile()
    {
        try {
            file_.Close();
        } catch (const EBoreaEngineError&) {
        }
    }
    TDictionaryFile(const TDictionaryFile&) = delete;
    TDictionaryFile& operator=(const TDictionaryFile&) = delete;

    TWinBtr& File() { return file_; }

    // Reads the next record in physical order into the file's own buffer; false at the end.
    bool Step(bool first)
    {
        // The buffer is reset on each step so the record always lands in OwnBuffer, where callers
        // read it.
        file_.SetDataBuffer(file_.OwnBuffer());
        try {
            first ? file_.GetFirst() : file_.GetNext();
        } catch (const EBoreaEOFError&) {
            return false;
        }
        return true;
    }

private:
    TWinBtr file_;
};

}  // namespace

TBtrDatabase::TBtrDatabase(TBaseSession* owner, TBoreaCollection* collection, const Byte* clientId,
                           const DBDesc* description, Integer openMode, Integer shareMode, const char* name,
                           const TDatabaseOptions& options)
        : TBaseDatabase(owner, collection, description, openMode, shareMode, name, options), clientId_(clientId)
{
}

std::string TBtrDatabase::Directory()
{
    std::string directory;
    AddBackslash(Description().szPhyName, directory);
    return directory;
}

void TBtrDatabase::SetDirectory(const std::string& directory)
{
    TWinBtr scratch(clientId_);
    scratch.SetDirectory(directory);
}

std::string TBtrDatabase::GetDirectory()
{
    TWinBtr scratch(clientId_);
    char directory[DirectorySize] = {};
    scratch.GetDirectory(directory, sizeof directory);
    return directory;
}

std::string TBtrDatabase::ResourceFilePath(const std::string& name)
{
    const std::string bare = BareName(name);
    const std::string directory = DirectoryPart(bare);
    return (directory.empty() ? Directory() : directory) + FilePart(bare);
}

TBaseTable* TBtrDatabase::OpenTable(const std::string& name, const std::string& indexName, Word indexId,
                                    Integer openMode, Integer shareMode)
{
    // The cursor is freed if preparing it throws; once returned, it belongs to the caller.
    auto* cursor = CreateObject<TBtrTable>(this, Tables(), clientId_, name, "", openMode, shareMode);
    try {
        PrepareCursor(cursor, name, indexName, indexId);
    } catch (...) {
        cursor->Free();
        throw;
    }
    return cursor;
}

void TBtrDatabase::PrepareCursor(TBtrTable* cursor, const std::string& name, const std::string& indexName,
                                 Word indexId)
{
    // A resource layout counts only if it is read and gives at least one field. A path-like name
    // with a layout is opened straight from its file. Otherwise the dictionary supplies both the
    // path and the file record, which is kept in the driver block for LoadFields.
    const bool fileName = IsPathName(BareName(name), true);
    bool hasLayout = false;
    if (cursor->HasResource()) {
        TTblResReader reader(cursor);
        hasLayout = reader.Read(cursor->ResourceName()) && cursor->FieldCache()->Count() > 0;
    }
    std::string path;
    if (hasLayout && fileName) {
        path = ResourceFilePath(name);
    } else {
        TFileDDFRecord record{};
        path = LookUpDictionary(name, record);
        std::memcpy(cursor->DriverBlock(), &record, sizeof record);
    }
    cursor->SetPhysicalName(path);
    cursor->Open();
    // Fields come from the dictionary only when the resource supplied none, and only after Open,
    // because CheckLayoutFits compares them with the open file's record length.
    if (!hasLayout) LoadFields(cursor, name);
    if (!indexName.empty()) {
        cursor->SwitchToIndex(indexName, false);
    } else if (indexId == NoIndexId) {
        cursor->SelectPhysicalOrder();
    } else {
        IDXDesc descriptor{};
        cursor->GetIndexDesc(0, descriptor);
    }
}

std::string TBtrDatabase::LookUpDictionary(const std::string& name, TFileDDFRecord& record)
{
    std::memset(&record, 0, sizeof record);
    const std::string bare = BareName(name);
    try {
        // An already open table of that name supplies its path and dictionary record without a
        // scan. A failed search raises an engine error, which is caught here to fall back to the
        // scan.
        TBaseTable* open = FindOpenTable(bare);
        if (open->DriverBlock()) std::memcpy(&record, open->DriverBlock(), sizeof record);
        return open->GetPhysicalName();
    } catch (const EBoreaEngineError&) {
    }
    const bool fileName = IsPathName(bare, true);
    auto* list = CreateObject<TBtrTblListTable>(this, Tables(), clientId_, Directory(), false, true);
    std::string location;
    bool found = false;
    try {
        list->Open();
        // The scan ends on a match or when the list raises its boundary error at the end. A path
        // is matched by its file part, a plain name by its dictionary name.
        while (!found) {
            list->ReadNextEntry(record);
            location = DictionaryEntryLocation(record);
            found = fileName ? SameText(FilePart(location), FilePart(bare))
                             : SameText(DictionaryEntryName(record), bare);
        }
    } catch (const EBoreaBoundryError&) {
    } catch (...) {
        list->Free();
        // The record is cleared on failure, so callers never see a partial entry.
        std::memset(&record, 0, sizeof record);
        throw;
    }
    list->Free();
    if (!found) {
        std::memset(&record, 0, sizeof record);
        throw EBtrieveEngineError(BtrStatusNotInDictionary, bare);
    }
    // A name with a drive is used as given. Otherwise a relative location is joined to the
    // database directory: "SUB\A.DAT" in "C:\DB\" gives "C:\DB\SUB\A.DAT".
    if (bare.find(':') != std::string::npos) return bare;
    return IsAbsolute(location) ? location : Directory() + location;
}

void TBtrDatabase::LoadFields(TBtrTable* cursor, const std::string& name)
{
    TBaseTable* other = nullptr;
    try {
        other = FindOpenTableByName(name);
    } catch (const EBoreaEngineError&) {
    }
    // Another open cursor for the same name already holds the fields, so they are copied, and the
    // layout check is not run on this path.
    if (other && other != cursor) {
        CopyFields(other, cursor);
        cursor->MemoLastFromFields();
        return;
    }
    auto* list = static_cast<TBtrFieldListTable*>(OpenFieldList(BareName(name), cursor->DriverBlock()));
    try {
        cursor->FieldCache()->Clear();
        // Field numbers start at 1 and follow the order of the dictionary entries; the list's
        // boundary error ends the loop.
        for (Word number = 1;; ++number) {
            TFieldDDFRecord entry{};
            try {
                list->ReadNextEntry(entry);
            } catch (const EBoreaBoundryError&) {
                break;
            }
            auto* item = new TFieldCacheItem(cursor->FieldCache());
            cursor->GetFieldDesc(number, &entry, item->LocalSize, item->LocalType, item->Descriptor);
        }
    } catch (...) {
        list->Free();
        throw;
    }
    list->Free();
    CheckLayoutFits(cursor, name);
}

// Fields beyond the file's records would be dropped by every write: such a layout is refused. A memo at the end
// reaches into the records' variable part.
void TBtrDatabase::CheckLayoutFits(TBtrTable* cursor, const std::string& name)
{
    Word fieldCount = 0;
    Word layoutSize = 0;
    cursor->GetRecordSize(fieldCount, layoutSize);
    const Word recordLength = cursor->File()->GetRecordLength();
    // For example, fields taking 120 bytes in 100-byte records are refused, unless the last field
    // is a memo.
    if (layoutSize <= recordLength || cursor->MemoLast()) return;
    RaiseEngineErrorText(DBIERR_INVALIDRECSTRUCT, Format("Table: %s: its fields take %d bytes, its records hold %d",
                                                         {name, Integer(layoutSize), Integer(recordLength)}));
}

void TBtrDatabase::CopyFields(TBaseTable* from, TBaseTable* to)
{
    to->FieldCache()->Clear();
    for (Integer i = 0; i < from->FieldCache()->Count(); ++i) {
        const TFieldCacheItem* source = from->FieldCache()->Item(i);
        auto* item = new TFieldCacheItem(to->FieldCache());
        item->Descriptor = source->Descriptor;
        item->LocalType = source->LocalType;
        item->LocalSize = source->LocalSize;
    }
}

TBaseTable* TBtrDatabase::CloneTable(TBaseTable* cursor)
{
    // Cursors that are not Btrieve tables are cloned by the base database.
    const auto* btrieve = dynamic_cast<TBtrBaseTable*>(cursor);
    if (!btrieve) return TBaseDatabase::CloneTable(cursor);
    std::string name = cursor->GetTableName();
    // The resource and owner are added back as name options so OpenTable finds the same layout;
    // BareName strips them again for the dictionary lookup.
    if (btrieve->HasResource()) name += ";RES:" + btrieve->ResourceName();
    if (!btrieve->OwnerName().empty()) name += ";OWNER:" + btrieve->OwnerName();
    return OpenTable(name, "", DefaultIndexId, cursor->OpenMode(), cursor->ShareMode());
}

TBaseTable* TBtrDatabase::OpenTableList(bool extended, bool includeSystem, const std::string& pattern)
{
    auto* list = CreateObject<TBtrTblListTable>(this, Tables(), clientId_, Directory(), extended, includeSystem);
    try {
        list->Open();
    } catch (...) {
        list->Free();
        throw;
    }
    return list;
}

TBaseTable* TBtrDatabase::OpenFieldList(const std::string& tableName, const void* fileRecord)
{
    // A name with a resource option tries the resource's field list first, and falls back to the
    // dictionary if opening it raises an engine error.
    if (UpperCase(tableName).find(";RES:") != std::string::npos) {
        auto* resourceList = CreateObject<TResFieldListTable>(this, Tables(), tableName);
        try {
            resourceList->Open();
            return resourceList;
        } catch (const EBoreaEngineError&) {
            resourceList->Free();
        }
    }
    TFileDDFRecord record{};
    // When a driver block record is given, it spares a second dictionary lookup.
    if (fileRecord)
        std::memcpy(&record, fileRecord, sizeof record);
    else
        LookUpDictionary(tableName, record);
    auto* list = CreateObject<TBtrFieldListTable>(this, Tables(), clientId_, Directory(), record);
    try {
        list->Open();
    } catch (...) {
        list->Free();
        throw;
    }
    return list;
}

void TBtrDatabase::BeginTran()
{
    // A second BeginTran while one is active is refused. The state is set only after Btrieve has
    // begun the transaction, so a failure leaves it at 0.
    CheckCondition(TranState != 1, DBIERR_ACTIVETRAN);
    TWinBtr scratch(clientId_);
    scratch.BeginTransaction(false);
    TranState = 1;
}

void TBtrDatabase::EndTran(Integer kind)
{
    TWinBtr scratch(clientId_);
    // The state is cleared before ending, so even a failed end or abort leaves the database
    // outside the transaction.
    TranState = 0;
    if (kind == xendABORT)
        scratch.AbortTransaction();
    else
        scratch.EndTransaction();
}

Word TBtrDatabase::FindDictionaryEntry(TWinBtr& fileDictionary, const std::string& name)
{
    // Scans the file dictionary in physical order and returns with the file positioned on the
    // matching record, which the callers' Delete and GetPosition act on. Reaching the end of the
    // file raises not-in-dictionary.
    fileDictionary.SetDataBuffer(fileDictionary.OwnBuffer());
    for (bool first = true;; first = false) {
        try {
            first ? fileDictionary.GetFirst() : fileDictionary.GetNext();
        } catch (const EBoreaEOFError&) {
            throw EBtrieveEngineError(BtrStatusNotInDictionary, name);
        }
        const auto* entry = reinterpret_cast<const TFileDDFRecord*>(fileDictionary.OwnBuffer());
        if (SameText(DictionaryEntryName(*entry), name)) return entry->FileId;
    }
}

void TBtrDatabase::DeleteDictionaryRecords(const std::string& file, size_t fileIdOffset, Word fileId)
{
    // A missing dictionary file has nothing to delete.
    if (!FileExists(Directory() + file)) return;
    TDictionaryFile dictionary(clientId_, Directory() + file);
    bool deleted = true;
    // Each delete restarts the scan from the first record, and the loop ends after a pass that
    // deletes nothing. fileIdOffset is where each dictionary's record keeps the file id, which is
    // 0 for the index dictionary.
    while (deleted) {
        deleted = false;
        for (bool first = true; !deleted && dictionary.Step(first); first = false) {
            Word recordFileId = 0;
            std::memcpy(&recordFileId, dictionary.File().OwnBuffer() + fileIdOffset, sizeof recordFileId);
            if (recordFileId != fileId) continue;
            dictionary.File().Delete();
            deleted = true;
        }
    }
}

void TBtrDatabase::DeleteTable(const std::string& name)
{
    Word fileId = 0;
    {
        TDictionaryFile files(clientId_, Directory() + FileDictionary);
        fileId = FindDictionaryEntry(files.File(), name);
        files.File().Delete();
    }
    DeleteDictionaryRecords(FieldDictionary, offsetof(TFieldDDFRecord, FileId), fileId);
    DeleteDictionaryRecords(IndexDictionary, 0, fileId);
    DeleteDictionaryRecords(FieldExtDictionary, offsetof(TFieldExtDDFRecord, FileId), fileId);
}

void TBtrDatabase::RenameTable(const std::string& oldName, const std::string& newName)
{
    TDictionaryFile files(clientId_, Directory() + FileDictionary);
    TWinBtr& file = files.File();
    FindDictionaryEntry(file, oldName);
    // The matching record is read again at its position with a single no-wait lock before Update
    // changes it.
    const Cardinal position = file.GetPosition();
    file.SetDataBuffer(file.OwnBuffer());
    file.SetLockBias(TWinBtr::SingleNoWaitLockBias);
    file.GetDirect(position);
    auto* entry = reinterpret_cast<TFileDDFRecord*>(file.OwnBuffer());
    // The old name is cleared so a shorter new name leaves no trailing characters; a 25-character
    // new name keeps only its first 19.
    std::memset(entry->Name, 0, sizeof entry->Name);
    const std::string name = newName.substr(0, NewNameMax);
    std::memcpy(entry->Name, name.data(), name.size());
    file.Update();
}
