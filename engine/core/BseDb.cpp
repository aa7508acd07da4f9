/*
 * Base engine database: it keeps the description, open and share modes and the user name taken
 * from the open options, and owns the list of cursors opened through it (tables_). Open cursors
 * are looked up by table or physical name. The index list, table-exists test, emptying and index
 * changes are built on OpenTable and OpenTableList, opening a temporary cursor when the caller
 * passes none. Renaming, deleting, transactions and SQL statements raise DBIERR_NOTSUPPORTED here.
 * TBaseListTable serves a fixed block of rows copied into memory, one per GetNextRecord.
 */
#include "engine/core/BseDb.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/BseError.h"
#include "engine/core/BseMemTable.h"
#include "engine/core/BseSess.h"
#include "engine/core/BseUtil.h"
#include "rtl/StringRoutines.h"

namespace {

// User names from the options are cut to this many characters.
constexpr size_t UserNameMax = 31;
// CountOpenTables compares only the first this many characters of the name and of each cursor's
// table name.
constexpr size_t CountNameMax = 31;

// Values is one block of NUL-terminated strings, and each descriptor's iOffset is the byte offset
// of its value in it; with an offset of 10 the value runs from byte 10 to the next NUL. Without a
// Values block every option reads as empty.
std::string OptionValue(const TDatabaseOptions& options, Word index)
{
    if (!options.Values) return "";
    return reinterpret_cast<const char*>(options.Values) + options.Descriptors[index].iOffset;
}

}  // namespace

// A null description keeps the default description_, and a null name leaves name_ empty; a longer
// name is cut to DBIMAXNAMELEN characters.
TBaseDatabase::TBaseDatabase(TBaseSession* owner, TBoreaCollection* collection, const DBDesc* description,
                             Integer openMode, Integer shareMode, const char* name, const TDatabaseOptions& options)
        : TBapiListItem(owner, collection)
{
    SetParams(options);
    if (description) description_ = *description;
    if (name) name_ = std::string(name).substr(0, DBIMAXNAMELEN);
    SetModes(openMode, shareMode);
}

// The cursors opened through the database are freed before ResetPending runs.
TBaseDatabase::~TBaseDatabase()
{
    tables_.FreeAll();
    ResetPending();
}

// The owner is the session passed to the constructor, which is why the downcast holds.
TBaseSession* TBaseDatabase::Session() const
{
    return static_cast<TBaseSession*>(Owner());
}

// Only the low 16 bits select the property; anything other than the version and the database type
// raises DBIERR_NOTSUPPORTED.
void TBaseDatabase::GetProp(Cardinal property, void* buffer, Word& length, Word maxLength)
{
    switch (Word(property)) {
    case dbPROPVERSION: {
        const Word version = DatabasePropVersion;
        std::memcpy(buffer, &version, sizeof version);
        length = sizeof version;
        return;
    }
    case dbPROPDBTYPE: {
        // The type is cut to maxLength - 1 characters so that the terminating NUL fits: with
        // maxLength 8 at most 7 characters are copied and length becomes 8.
        const std::string type = GetDbType().substr(0, maxLength > 0 ? maxLength - 1 : 0);
        std::memcpy(buffer, type.c_str(), type.size() + 1);
        length = Word(type.size() + 1);
        return;
    }
    default:
        RaiseEngineError(DBIERR_NOTSUPPORTED);
    }
}

// Properties 1 and 2 are refused only when the flag is set; every other property, and either of
// them with the flag clear, passes.
void TBaseDatabase::CheckProp(Cardinal property, bool flag)
{
    const Word number = Word(property);
    if ((number == 1 || number == 2) && flag) RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseDatabase::SetModes(Integer openMode, Integer shareMode)
{
    openMode_ = openMode;
    shareMode_ = shareMode;
}

// The name is matched without regard to case, and every other parameter is ignored.
void TBaseDatabase::SetParam(const std::string& name, const std::string& value)
{
    if (SameText(name, "USER NAME")) userName_ = value.substr(0, UserNameMax);
}

// Without descriptors no option is read at all.
void TBaseDatabase::SetParams(const TDatabaseOptions& options)
{
    if (!options.Descriptors) return;
    for (Word i = 0; i < options.Count; ++i) SetParam(options.Descriptors[i].szName, OptionValue(options, i));
}

// A name that is a path is compared with each cursor's physical name, any other name with its
// table name. A cursor with an empty physical name never matches, and DBIERR_NOSUCHTABLE is raised
// when nothing matches.
TBaseTable* TBaseDatabase::FindOpenTable(const std::string& name)
{
    const bool byPath = IsPathName(name, true);
    for (Integer i = 0; i < tables_.Count(); ++i) {
        auto* cursor = static_cast<TBaseTable*>(tables_.At(i));
        const std::string candidate = byPath ? cursor->GetPhysicalName() : cursor->GetTableName();
        if (SameText(candidate, name) && !cursor->GetPhysicalName().empty()) return cursor;
    }
    RaiseEngineErrorText(DBIERR_NOSUCHTABLE, name);
}

// Everything from the first ';' on is dropped, so "orders;x" is looked up as "orders"; a name
// without ';' is used whole.
TBaseTable* TBaseDatabase::FindOpenTableByName(const std::string& name)
{
    return FindOpenTable(name.substr(0, name.find(';')));
}

// The directory is kept as the description's physical name, which GetDirectory reads back.
void TBaseDatabase::SetDirectory(const std::string& directory)
{
    PutText(description_.szPhyName, directory);
}

std::string TBaseDatabase::GetDirectory()
{
    return description_.szPhyName;
}

// The result is a new cursor on the same table, opened with the source cursor's modes and the
// default index. No position is carried over.
TBaseTable* TBaseDatabase::CloneTable(TBaseTable* cursor)
{
    return OpenTable(cursor->GetTableName(), "", DefaultIndexId, cursor->OpenMode(), cursor->ShareMode());
}

void TBaseDatabase::RenameTable(const std::string& oldName, const std::string& newName)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseDatabase::DeleteTable(const std::string& name)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

// A failed lookup is swallowed. When no open cursor is found, or the one found is closed, a
// read-only shared cursor is opened for the call and freed on success and on failure alike. The
// returned list holds its own copy of the index descriptors, so it outlives that cursor. A table
// without indexes raises DBIERR_NOTINDEXED.
TBaseTable* TBaseDatabase::OpenIndexList(const std::string& tableName)
{
    TBaseTable* open = nullptr;
    try {
        open = FindOpenTableByName(tableName);
    } catch (const EBoreaEngineError&) {
    }
    TBaseTable* own = nullptr;
    if (!open || open->State() == curClosed)
        open = own = OpenTable(tableName, "", DefaultIndexId, OpenReadOnly, ShareShared);
    try {
        CURProps properties{};
        open->GetCursorProps(properties);
        CheckCondition(properties.iIndexes > 0, DBIERR_NOTINDEXED);
        std::vector<IDXDesc> indexes(properties.iIndexes);
        open->GetIndexDescs(indexes.data());
        auto* list = CreateObject<TIndexListTable>(this, &tables_);
        list->SetRows(properties.iIndexes, reinterpret_cast<const Byte*>(indexes.data()));
        if (own) own->Free();
        return list;
    } catch (...) {
        if (own) own->Free();
        throw;
    }
}

TBaseTable* TBaseDatabase::OpenVchkList(const std::string& tableName)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

// The table list is read row by row until it runs out, which ends the loop through the boundary
// error. Each row's first bytes are compared as a NUL-terminated name. The buffer is one byte
// longer than a record and zeroed, so a name filling the whole record still ends in NUL. The list
// cursor is freed on every path.
bool TBaseDatabase::TableExists(const std::string& name)
{
    TBaseTable* list = OpenTableList(false, true, "");
    const std::string wanted = UpperCase(name);
    bool exists = false;
    try {
        std::vector<Byte> row(list->GetRecordBufferSize() + 1, 0);
        for (;;) {
            list->GetNextRecord(dbiNOLOCK, row.data(), nullptr);
            if (SameText(reinterpret_cast<const char*>(row.data()), wanted)) {
                exists = true;
                break;
            }
        }
    } catch (const EBoreaBoundryError&) {
    } catch (...) {
        list->Free();
        throw;
    }
    list->Free();
    return exists;
}

// Prefixes are compared without regard to case. A count of zero raises DBIERR_NOSUCHTABLE, so a
// returned count is at least 1.
Integer TBaseDatabase::CountOpenTables(const std::string& name)
{
    Integer count = 0;
    const std::string wanted = name.substr(0, CountNameMax);
    for (Integer i = 0; i < tables_.Count(); ++i) {
        if (SameText(static_cast<TBaseTable*>(tables_.At(i))->GetTableName().substr(0, CountNameMax), wanted))
            ++count;
    }
    if (count == 0) RaiseEngineErrorText(DBIERR_NOSUCHTABLE, name);
    return count;
}

// A given cursor is used as it is and left open. Otherwise a read-write shared cursor is opened on
// tableName for the action and freed whether the action returns or throws.
template <class Action>
void TBaseDatabase::WithCursor(TBaseTable* cursor, const std::string& tableName, Action action)
{
    if (cursor) {
        action(cursor);
        return;
    }
    TBaseTable* own = OpenTable(tableName, "", DefaultIndexId, OpenReadWrite, ShareShared);
    try {
        action(own);
    } catch (...) {
        own->Free();
        throw;
    }
    own->Free();
}

void TBaseDatabase::EmptyTable(TBaseTable* cursor, const std::string& tableName)
{
    WithCursor(cursor, tableName, [](TBaseTable* table) { table->EmptyTable(); });
}

// Null descriptors or zero fields are refused before anything is built. An engine error while
// building the table is raised again as DBIERR_INVALIDTABLECREATE with the name, and other
// exceptions pass through unchanged.
TBaseTable* TBaseDatabase::CreateInMemTable(const std::string& name, Word fieldCount, const FLDDesc* descriptors)
{
    if (!descriptors || fieldCount == 0) RaiseEngineErrorText(DBIERR_INVALIDPARAM, name);
    try {
        return CreateObject<TMemTable>(this, nullptr, descriptors, 0, fieldCount, name, &tables_);
    } catch (const EBoreaEngineError&) {
        RaiseEngineErrorText(DBIERR_INVALIDTABLECREATE, name);
    }
}

void TBaseDatabase::AddIndex(TBaseTable* cursor, const std::string& tableName, const IDXDesc& descriptor)
{
    WithCursor(cursor, tableName, [&](TBaseTable* table) { table->AddIndex(descriptor); });
}

void TBaseDatabase::DeleteIndex(TBaseTable* cursor, const std::string& tableName, const std::string& indexName)
{
    WithCursor(cursor, tableName, [&](TBaseTable* table) { table->DeleteIndex(indexName); });
}

void TBaseDatabase::BeginTran()
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseDatabase::EndTran(Integer kind)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

TSqlStmt* TBaseDatabase::AllocStatement(Word)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseDatabase::PrepareStatement(Word, const std::string&, TSqlStmt*&, SmallInt)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

TSqlStmt* TBaseDatabase::AllocProcedure(const std::string&)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

// The structure is zeroed first, so every field but the state and the isolation level reads as
// zero.
void TBaseDatabase::GetTranInfo(XInfo& information)
{
    std::memset(&information, 0, sizeof information);
    information.exState = TranState;
    information.eXIL = IsolationLevel;
}

TBaseListTable::TBaseListTable(TBaseDatabase* database, TBoreaCollection* collection)
        : TBaseTable(database, collection, "", "", OpenReadOnly, ShareShared)
{
}

// The buffer holds rowCount records of GetRecordBufferSize bytes each, zeroed. With null rows
// every row stays blank. Reading starts again from the first row.
void TBaseListTable::SetRows(Word rowCount, const Byte* rows)
{
    rowCount_ = rowCount;
    rows_.assign(size_t(rowCount) * GetRecordBufferSize(), 0);
    if (rows) std::memcpy(rows_.data(), rows, rows_.size());
    position_ = 0;
}

// With 3 rows, a call at position 3 raises EOF. A null record only advances the position, and
// neither lock nor properties is used.
void TBaseListTable::GetNextRecord(Integer lock, Byte* record, RECProps* properties)
{
    if (position_ >= rowCount_) RaiseEOF();
    const size_t size = GetRecordBufferSize();
    if (record) std::memcpy(record, rows_.data() + position_ * size, size);
    ++position_;
}
