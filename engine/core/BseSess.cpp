/*
 * Implements the base session: it holds a session name, a network directory and a private
 * directory, and it owns lists of databases, config records and list cursors. It answers property
 * and info requests, and it reports some figures by summing over its databases. OpenDatabase
 * resolves a name through GetDatabaseDesc and passes the resulting description to CreateDatabase,
 * which the base rejects as unsupported. GetDatabaseDesc builds a fixed PATH description for a
 * path, or otherwise scans the list cursor from OpenDatabaseList. Text conversion between the OEM
 * and ANSI code pages uses the platform routines, unless the ignore flags say to copy the bytes
 * unchanged.
 */
#include "engine/core/BseSess.h"

#include <cstring>

#include "engine/core/BseDb.h"
#include "engine/core/BseError.h"
#include "engine/core/BseUtil.h"
#include "rtl/CodePages.h"
#include "rtl/StringRoutines.h"

namespace {

// The constructor cuts the session name to this many characters, and the constructor and
// SetPrivateDir cut directories to DirectoryMax.
constexpr size_t SessionNameMax = 31;
constexpr size_t DirectoryMax = 260;

// Clears every byte of a plain record, so any field that is not filled afterwards reads as zero.
template <class T>
void ZeroRecord(T& record)
{
    std::memset(&record, 0, sizeof record);
}

// Frees a list cursor on every path.
class TListCursorScope {
public:
    // The cursor is taken as given and freed in the destructor, whether the scan returns or
    // throws.
    explicit TListCursorScope(TBaseTable* cursor) : cursor_(cursor) {}
    ~TListCursorScope() { cursor_->Free(); }
    // Copying is deleted so that only one scope frees a given cursor.
    TListCursorScope(const TListCursorScope&) = delete;
    TListCursorScope& operator=(const TListCursorScope&) = delete;

private:
    TBaseTable* cursor_;
};

}  // namespace

// An empty netDir leaves both directories empty. Otherwise the private directory starts equal to
// the network directory until SetPrivateDir replaces it.
TBaseSession::TBaseSession(TBapiListItem* owner, const std::string& netDir, const std::string& name,
                           TBoreaCollection* collection)
        : TBapiListItem(owner, collection), name_(name.substr(0, SessionNameMax))
{
    if (!netDir.empty()) {
        netDir_ = netDir.substr(0, DirectoryMax);
        privateDir_ = netDir_;
    }
}

TBaseSession::~TBaseSession()
{
    FreeObjects();
}

// Frees databases first, then config records, then list cursors.
void TBaseSession::FreeObjects()
{
    databases_.FreeAll();
    configRecords_.FreeAll();
    listCursors_.FreeAll();
}

// The base list-item setup runs before this class's AfterCreate hook, so the hook sees a fully
// constructed item.
void TBaseSession::AfterConstruction()
{
    TBapiListItem::AfterConstruction();
    AfterCreate();
}

void TBaseSession::SetPrivateDir(const std::string& directory)
{
    privateDir_ = directory.substr(0, DirectoryMax);
}

// sesCURRENTDIR returns the process's current directory with its terminating zero, and the length
// counts that zero: "C:\DATA" gives 8. The two value properties return the stored Cardinal as raw
// bytes. Any other property raises DBIERR_NOTSUPPORTED.
void TBaseSession::GetProp(Cardinal property, void* buffer, Word& length, Word maxLength)
{
    if (property == sesCURRENTDIR) {
        char directory[CurrentDirBufferSize] = {};
        GetCurrentDirectoryA(sizeof directory, directory);
        std::memcpy(buffer, directory, std::strlen(directory) + 1);
        length = Word(std::strlen(directory) + 1);
    } else if (property == sesPROPVALUE || property == sesPROPVALUE2) {
        std::memcpy(buffer, &propertyValue_, sizeof propertyValue_);
        length = sizeof propertyValue_;
    } else {
        RaiseEngineError(DBIERR_NOTSUPPORTED);
    }
}

void TBaseSession::SetProp(Cardinal property, uintptr_t value)
{
    // Only the two value properties are stored, narrowed to Cardinal. Unlike GetProp, any other
    // property is ignored without an error.
    if (property == sesPROPVALUE || property == sesPROPVALUE2) propertyValue_ = Cardinal(value);
}

void TBaseSession::FillSesInfo(SESInfo& information)
{
    ZeroRecord(information);
    information.iSession = Word(IndexInCollection());
    PutText(information.szName, name_);
    information.iDatabases = Word(databases_.Count());
    Integer cursors = 0;
    // iCursors is the sum of every database's CursorCount, narrowed to Word.
    for (Integer i = 0; i < databases_.Count(); ++i)
        cursors += static_cast<TBaseDatabase*>(databases_.At(i))->CursorCount();
    information.iCursors = Word(cursors);
    PutText(information.szNetDir, netDir_);
    PutText(information.szPrivDir, privateDir_);
}

void TBaseSession::FillDefaultDbType(bool keepType, DBDesc& description)
{
    // With keepType true, the type already in the description stays as it is.
    if (!keepType) PutText(description.szDbType, StandardDbType);
}

std::string TBaseSession::WithBackslash(const std::string& directory) const
{
    // Returns the input unchanged when NoTrailingBackslash is set, when it is empty, or when it
    // already ends in a backslash. Otherwise "C:\DATA" becomes "C:\DATA\".
    if (NoTrailingBackslash || directory.empty() || directory.back() == '\\') return directory;
    return directory + "\\";
}

void TBaseSession::GetDatabaseDesc(const std::string& name, DBDesc& description, bool keepType)
{
    // For a path, the description is built on the spot with name and text "PATH", the path with a
    // trailing backslash as its physical name, and the standard type.
    if (IsPathName(name, true)) {
        ZeroRecord(description);
        PutText(description.szName, "PATH");
        PutText(description.szText, "PATH");
        PutText(description.szPhyName, WithBackslash(name));
        FillDefaultDbType(false, description);
        return;
    }
    TBaseTable* list = OpenDatabaseList();
    // The list cursor is freed on every exit, including the error raised below.
    TListCursorScope scope(list);
    try {
        // Reads rows until one matches. The end of the list arrives as EBoreaEOFError and becomes
        // DBIERR_UNKNOWNDB carrying the requested name.
        for (;;) {
            DBDesc row{};
            list->GetNextRecord(dbiNOLOCK, reinterpret_cast<Byte*>(&row), nullptr);
            // Names are compared with SameText.
            if (!SameText(row.szName, name)) continue;
            description = row;
            FillDefaultDbType(keepType, description);
            return;
        }
    } catch (const EBoreaEOFError&) {
        RaiseEngineErrorText(DBIERR_UNKNOWNDB, name);
    }
}

void TBaseSession::GetDatabaseDescByName(const std::string& name, DBDesc& description)
{
    GetDatabaseDesc(name, description, false);
}

TBaseDatabase* TBaseSession::CreateDatabase(const DBDesc& description, const std::string& name, Integer openMode,
                                            Integer shareMode, const TDatabaseOptions& options)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

TBaseDatabase* TBaseSession::OpenDatabase(const char* name, const char* type, Integer openMode, Integer shareMode,
                                          const char* password, const TDatabaseOptions& options)
{
    // Passes keepType true, so a database type found in the list is kept rather than replaced by
    // the standard one.
    CheckParam(name);
    DBDesc description{};
    GetDatabaseDesc(name, description, true);
    return CreateDatabase(description, name, openMode, shareMode, options);
}

void TBaseSession::CloseList(TBaseTable*& cursor)
{
    // Resets the caller's pointer to null, so a second call on the same variable does nothing.
    if (cursor) cursor->Free();
    cursor = nullptr;
}

void TBaseSession::CountOpenTables(bool all, const std::string& name, Integer& count)
{
    count = 0;
    // With all false the count stays zero, and no database is asked.
    if (!all) return;
    for (Integer i = 0; i < databases_.Count(); ++i)
        count += static_cast<TBaseDatabase*>(databases_.At(i))->CountOpenTables(name);
}

void TBaseSession::NativeToAnsi(char* dest, bool& dataLoss, Word length, const char* source)
{
    // Both directions always report no data loss.
    dataLoss = false;
    if (IgnoreOemAnsi)
        std::memmove(dest, source, length);
    else
        OemToCharBuffer(source, dest, length);
}

void TBaseSession::AnsiToNative(char* dest, bool& dataLoss, Word length, const char* source)
{
    dataLoss = false;
    if (IgnoreAnsiOem)
        std::memmove(dest, source, length);
    else
        CharToOemBuffer(source, dest, length);
}

void TBaseSession::RegisterCallBack()
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseSession::GetSysVersion(SYSVersion& version)
{
    ZeroRecord(version);
}

void TBaseSession::GetClientInfo(CLIENTInfo& information)
{
    ZeroRecord(information);
    // The session count comes from the owning collection, and is zero when there is none.
    information.iSessions = Word(Collection() ? Collection()->Count() : 0);
    PutText(information.szWorkDir, netDir_);
}

void TBaseSession::GetSysInfo(SYSInfo& information)
{
    ZeroRecord(information);
    information.iSessions = Word(Collection() ? Collection()->Count() : 0);
}

void TBaseSession::GetSesInfo(SESInfo& information)
{
    FillSesInfo(information);
    information.iLockWait = LockWait;
}

void TBaseSession::GetNetUserName(std::string& dest)
{
    ::GetNetUserName(dest);
}

std::string TBaseSession::AliasKey(const std::string& name) const
{
    // Builds the alias key as registry path, backslash, AliasesKeyName, backslash, name.
    return registry_.Path + "\\" + AliasesKeyName + "\\" + name;
}
