/*
 * The engine's call surface: each call takes handles, checks that they are live, runs the action
 * and turns an engine exception into a returned error code. Run catches EBoreaEngineError,
 * replaces the error stack's contents with it and returns its code. OnCursor, OnDatabase,
 * OnSession and OnStatement first check the handle and then call Run. A handle is live when it can
 * be reached from sessions_: through each session, its cursor list, its databases, their Tables
 * and the objects a database claims through HoldsObject. The engine keeps a current session, which
 * session-level calls use; the constructor creates the first one.
 */
#include "engine/core/BseEng.h"

#include <cstring>
#include <vector>

#include "engine/core/BseDb.h"
#include "engine/core/BseError.h"
#include "engine/core/BseMemTable.h"
#include "engine/core/BseSess.h"
#include "engine/core/BseSqlStmt.h"
#include "engine/core/BseTable.h"
#include "rtl/StringRoutines.h"

namespace {

// GetErrorString scans the error stack from index 1 up to and including this index.
constexpr Word ErrorStringEntries = 20;

// False for a null item, so no collection is ever searched for null; otherwise true when IndexOf
// finds the item.
bool Lists(TBoreaCollection* collection, TObject* item)
{
    return item && collection->IndexOf(item) >= 0;
}

// The "PATH" option's value, prepared in place; nullptr when there is none.
char* PathOption(Word count, const FLDDesc* descriptors, Byte* values)
{
    // No descriptors or no values buffer means there are no options to search.
    if (!descriptors || !values) return nullptr;
    for (Word i = 0; i < count; ++i) {
        // The first field named PATH, as SameText compares it, is taken; later ones are ignored.
        if (!SameText(descriptors[i].szName, "PATH")) continue;
        char* value = reinterpret_cast<char*>(values) + descriptors[i].iOffset;
        // PrepareDatabaseName only removes characters, so the prepared text plus its terminator is
        // never longer than the original. It is written back over the caller's buffer, which means
        // the caller's option values change.
        const std::string prepared = PrepareDatabaseName(value);
        std::memcpy(value, prepared.c_str(), prepared.size() + 1);
        return value;
    }
    return nullptr;
}

// The fields of a configuration list: one configuration descriptor a row.
std::vector<FLDDesc> ConfigListFields()
{
    // One entry for each column of a configuration list, in column order.
    struct TField {
        const char* Name;
        Word Type;
        SmallInt Units1;
    };
    static const TField fields[] = {{"szNodeName", fldZSTRING, 31},
                                    {"szDescription", fldZSTRING, 127},
                                    {"iDataType", fldUINT16, 0},
                                    {"szValue", fldZSTRING, 127},
                                    {"bHasSubNodes", fldBOOL, 0}};
    std::vector<FLDDesc> descriptors;
    for (const TField& field : fields) {
        FLDDesc descriptor{};
        // Field numbers start at 1 and follow the table's order, so szNodeName is field 1 and
        // bHasSubNodes is field 5.
        descriptor.iFldNum = Word(descriptors.size() + 1);
        PutText(descriptor.szName, field.Name);
        descriptor.iFldType = field.Type;
        descriptor.iUnits1 = field.Units1;
        descriptors.push_back(descriptor);
    }
    return descriptors;
}

}  // namespace

// Removes the first bracketed part together with the one character after its ']'. For "[opt] db",
// open is 0 and close is 4, so six characters are erased and "db" is left. For "a[x]" the erase is
// clipped to the string's end, leaving "a". The name is returned unchanged when it has no '[' or
// no ']' after that bracket.
std::string PrepareDatabaseName(const std::string& name)
{
    const size_t open = name.find('[');
    if (open == std::string::npos) return name;
    const size_t close = name.find(']', open + 1);
    if (close == std::string::npos) return name;
    std::string prepared = name;
    prepared.erase(open, std::min(close + 2, name.size()) - open);
    return prepared;
}

// The constructor creates a session with an empty name and network directory, and that session
// becomes current. The call is not wrapped in Run, so an exception from the session factory leaves
// the constructor.
TVirtEng::TVirtEng(TSessionClass sessionClass, TBapiListItem* owner, TBoreaCollection* collection)
        : TBapiListItem(owner, collection),
          sessionClass_(sessionClass),
          errorStack_(std::make_unique<TErrorStack>(ErrorStackCapacity))
{
    currentSession_ = NewSession("", "");
}

TVirtEng::~TVirtEng()
{
    // The current session is cleared before FreeAll so that the pointer never refers to a freed
    // session.
    currentSession_ = nullptr;
    sessions_.FreeAll();
}

// Only EBoreaEngineError is converted; any other exception passes through to the caller. The stack
// is cleared first, so after a failure it holds just that error. A successful call leaves the
// stack as it was.
template <class Action>
Word TVirtEng::Run(Action action)
{
    try {
        action();
        return DBIERR_NONE;
    } catch (const EBoreaEngineError& error) {
        errorStack_->Clear();
        errorStack_->PushException(error);
        return error.Code();
    }
}

template <class Action>
Word TVirtEng::OnCursor(TBaseTable* cursor, Action action)
{
    // A handle that fails the check raises DBIERR_INVALIDHNDL inside Run, so it is reported and
    // stacked like any other engine error.
    return Run([&] {
        CheckCondition(IsCursor(cursor), DBIERR_INVALIDHNDL);
        action(cursor);
    });
}

// StepToRecord returns the end of travel rather than throwing, so end carries it out of the
// lambda. A handle error or exception leaves end at DBIERR_NONE, and result is returned.
Word TVirtEng::StepOnCursor(TBaseTable* cursor, Integer lock, Byte* record, RECProps* properties, bool forward)
{
    Word end = DBIERR_NONE;
    const Word result = OnCursor(cursor, [&](TBaseTable* target) {
        end = target->StepToRecord(lock, record, properties, forward);
    });
    // On an ordinary step nothing extra is recorded. Otherwise the stack is replaced with an EOF
    // error when end is DBIERR_EOF, and the end code itself is returned instead of result.
    if (end == DBIERR_NONE) return result;
    errorStack_->Clear();
    if (end == DBIERR_EOF)
        errorStack_->PushException(EBoreaEOFError());
    else
        errorStack_->PushException(EBoreaBOFError());
    return end;
}

template <class Action>
Word TVirtEng::OnDatabase(TBaseDatabase* database, Action action)
{
    return Run([&] {
        // A database counts only when some live session lists it.
        CheckCondition(IsDatabase(database), DBIERR_INVALIDHNDL);
        action(database);
    });
}

template <class Action>
Word TVirtEng::OnSession(Action action)
{
    return Run([&] {
        // Session-level calls act on the current session rather than on a passed handle. With no
        // current session they report DBIERR_INVALIDHNDL.
        CheckCondition(currentSession_ != nullptr, DBIERR_INVALIDHNDL);
        action(currentSession_);
    });
}

template <class Action>
Word TVirtEng::OnStatement(TSqlStmt* statement, Action action)
{
    return Run([&] {
        // Statements are checked with IsObject because a database may hold them outside its
        // Tables, as HoldsObject reports.
        CheckCondition(IsObject(statement), DBIERR_INVALIDHNDL);
        action(statement);
    });
}

bool TVirtEng::IsSession(TBaseSession* session) const
{
    // Lists takes a non-const collection, so the const engine casts its own list.
    return Lists(const_cast<TBoreaCollection*>(&sessions_), session);
}

bool TVirtEng::IsDatabase(TBaseDatabase* database) const
{
    if (!database) return false;
    // Searches every session's databases, so the cost grows with the number of sessions times
    // their databases.
    for (Integer i = 0; i < sessions_.Count(); ++i) {
        if (Lists(static_cast<TBaseSession*>(sessions_.At(i))->Databases(), database)) return true;
    }
    return false;
}

bool TVirtEng::IsCursor(TBaseTable* cursor) const
{
    if (!cursor) return false;
    for (Integer i = 0; i < sessions_.Count(); ++i) {
        auto* session = static_cast<TBaseSession*>(sessions_.At(i));
        // A cursor counts when a session lists it directly, as it does for configuration lists, or
        // when any database lists it in Tables.
        if (Lists(session->ListCursors(), cursor)) return true;
        TBoreaCollection* databases = session->Databases();
        for (Integer j = 0; j < databases->Count(); ++j) {
            if (Lists(static_cast<TBaseDatabase*>(databases->At(j))->Tables(), cursor)) return true;
        }
    }
    return false;
}

bool TVirtEng::IsObject(TBapiListItem* object) const
{
    if (!object) return false;
    // The engine itself is a valid object handle, so the property calls can be aimed at it.
    if (object == this) return true;
    for (Integer i = 0; i < sessions_.Count(); ++i) {
        auto* session = static_cast<TBaseSession*>(sessions_.At(i));
        if (object == session || Lists(session->ListCursors(), object)) return true;
        TBoreaCollection* databases = session->Databases();
        for (Integer j = 0; j < databases->Count(); ++j) {
            auto* database = static_cast<TBaseDatabase*>(databases->At(j));
            // A database may vouch for objects it keeps in lists of its own, such as a driver's
            // statements.
            if (object == database || Lists(database->Tables(), object) || database->HoldsObject(object))
                return true;
        }
    }
    return false;
}

void TVirtEng::GetProp(Cardinal property, void* buffer, Word& length, Word maxLength)
{
    // Only engPROPVALUE is answered; any other property raises DBIERR_NOTSUPPORTED. length is set
    // to the size of engineValue_.
    CheckCondition(property == engPROPVALUE, DBIERR_NOTSUPPORTED);
    std::memcpy(buffer, &engineValue_, sizeof engineValue_);
    length = sizeof engineValue_;
}

void TVirtEng::SetProp(Cardinal property, uintptr_t value)
{
    // Other properties are ignored without an error. The value is narrowed to Cardinal.
    if (property == engPROPVALUE) engineValue_ = Cardinal(value);
}

TBaseSession* TVirtEng::NewSession(const std::string& name, const std::string& netDir)
{
    // The factory receives sessions_ as the new session's collection, and that list is what
    // IsSession and the other handle checks search.
    return sessionClass_(this, netDir, name, &sessions_);
}

Word TVirtEng::StartSession(const std::string& name, TBaseSession*& session, const std::string& netDir)
{
    // session is nulled before Run, so it stays null when creation fails.
    session = nullptr;
    return Run([&] {
        session = NewSession(name, netDir);
        // A newly started session always becomes current.
        currentSession_ = session;
    });
}

Word TVirtEng::CloseSession(TBaseSession* session)
{
    return Run([&] {
        CheckCondition(IsSession(session), DBIERR_INVALIDHNDL);
        // After the free, the current session becomes the first remaining one, even when the
        // closed session was not current. Closing the last session frees it and then reports
        // DBIERR_INVALIDHNDL, because no current session is left.
        session->Free();
        currentSession_ = sessions_.Count() > 0 ? static_cast<TBaseSession*>(sessions_.At(0)) : nullptr;
        CheckCondition(currentSession_ != nullptr, DBIERR_INVALIDHNDL);
    });
}

Word TVirtEng::SetCurrSession(TBaseSession* session)
{
    return Run([&] {
        CheckCondition(IsSession(session), DBIERR_INVALIDHNDL);
        currentSession_ = session;
    });
}

Word TVirtEng::GetCurrSession(TBaseSession*& session)
{
    // No check is made, so this returns null when there is no current session.
    session = currentSession_;
    return DBIERR_NONE;
}

Word TVirtEng::GetSesInfo(SESInfo& information)
{
    return OnSession([&](TBaseSession* session) { session->GetSesInfo(information); });
}

Word TVirtEng::SetPrivateDir(const std::string& directory)
{
    // Without a current session nothing happens, and DBIERR_NONE is still returned.
    if (currentSession_) currentSession_->SetPrivateDir(directory);
    return DBIERR_NONE;
}

Word TVirtEng::NativeToAnsi(char* dest, bool& dataLoss, Word length, const char* source)
{
    return OnSession([&](TBaseSession* session) { session->NativeToAnsi(dest, dataLoss, length, source); });
}

Word TVirtEng::AnsiToNative(char* dest, bool& dataLoss, Word length, const char* source)
{
    return OnSession([&](TBaseSession* session) { session->AnsiToNative(dest, dataLoss, length, source); });
}

Word TVirtEng::RegisterCallBack()
{
    return OnSession([&](TBaseSession* session) { session->RegisterCallBack(); });
}

Word TVirtEng::AddAlias(bool persistent, const std::string& name, const std::string& driverType,
                        const std::string& parameters)
{
    return OnSession([&](TBaseSession* session) { session->AddAlias(persistent, name, driverType, parameters); });
}

Word TVirtEng::DeleteAlias(const std::string& name)
{
    return OnSession([&](TBaseSession* session) { session->DeleteAlias(name); });
}

Word TVirtEng::OpenCfgInfoList(const std::string& path, TBaseTable*& cursor)
{
    cursor = nullptr;
    return OnSession([&](TBaseSession* session) {
        // The field descriptors live in a local vector that stays alive until the in-memory table
        // has been created from them.
        const std::vector<FLDDesc> fields = ConfigListFields();
        // The list's name is the prepared path. It is listed in the session's cursor list, which
        // is how IsCursor later accepts it.
        TBaseTable* list = CreateObject<TMemTable>(session, nullptr, fields.data(), 0, Word(fields.size()),
                                                   PrepareDatabaseName(path), session->ListCursors());
        try {
            session->FillConfigList(list);
        } catch (...) {
            list->Free();
            throw;
        }
        // The state is set and the handle handed out only after a successful fill.
        list->SetState(curNone);
        cursor = list;
    });
}

Word TVirtEng::OpenDatabase(const char* name, const char* type, Integer openMode, Integer shareMode,
                            const char* password, Word optionCount, const FLDDesc* descriptors, Byte* values,
                            TBaseDatabase*& database)
{
    database = nullptr;
    std::string prepared;
    // An explicit name wins. With neither a name nor a type, the PATH option is used, and it is
    // rewritten in the caller's values buffer. With a type and no name, an empty name is passed.
    if (name) {
        prepared = PrepareDatabaseName(name);
    } else if (!type) {
        const char* path = PathOption(optionCount, descriptors, values);
        if (path) prepared = path;
    }
    // The option arrays are passed through as given; only the PATH value may have been changed in
    // place.
    const TDatabaseOptions options{optionCount, descriptors, values};
    return OnSession([&](TBaseSession* session) {
        database = session->OpenDatabase(prepared.c_str(), type, openMode, shareMode, password, options);
    });
}

Word TVirtEng::CloseDatabase(TBaseDatabase*& database)
{
    return OnDatabase(database, [&](TBaseDatabase* target) {
        target->Free();
        // The caller's handle is cleared only after the database has been freed without error.
        database = nullptr;
    });
}

Word TVirtEng::OpenTable(TBaseDatabase* database, const std::string& name, const std::string& indexName,
                         Word indexId, Integer openMode, Integer shareMode, TBaseTable*& cursor)
{
    // The output is nulled first, so it stays null when the handle is bad or the open fails.
    cursor = nullptr;
    return OnDatabase(database, [&](TBaseDatabase* target) {
        cursor = target->OpenTable(name, indexName, indexId, openMode, shareMode);
    });
}

Word TVirtEng::OpenFieldList(TBaseDatabase* database, const std::string& tableName, TBaseTable*& cursor)
{
    cursor = nullptr;
    // No driver file record is available at this level, so none is passed.
    return OnDatabase(database, [&](TBaseDatabase* target) { cursor = target->OpenFieldList(tableName, nullptr); });
}

Word TVirtEng::OpenIndexList(TBaseDatabase* database, const std::string& tableName, TBaseTable*& cursor)
{
    cursor = nullptr;
    return OnDatabase(database, [&](TBaseDatabase* target) { cursor = target->OpenIndexList(tableName); });
}

Word TVirtEng::OpenVchkList(TBaseDatabase* database, const std::string& tableName, TBaseTable*& cursor)
{
    cursor = nullptr;
    return OnDatabase(database, [&](TBaseDatabase* target) { cursor = target->OpenVchkList(tableName); });
}

Word TVirtEng::SetDirectory(TBaseDatabase* database, const std::string& directory)
{
    return OnDatabase(database, [&](TBaseDatabase* target) { target->SetDirectory(directory); });
}

Word TVirtEng::BeginTran(TBaseDatabase* database)
{
    return OnDatabase(database, [&](TBaseDatabase* target) { target->BeginTran(); });
}

Word TVirtEng::EndTran(TBaseDatabase* database, Integer kind)
{
    return OnDatabase(database, [&](TBaseDatabase* target) { target->EndTran(kind); });
}

Word TVirtEng::QAlloc(TBaseDatabase* database, Word language, TSqlStmt*& statement)
{
    statement = nullptr;
    return OnDatabase(database, [&](TBaseDatabase* target) {
        // The language is stamped on the statement after allocation, whatever the database did.
        // The base database raises DBIERR_NOTSUPPORTED, which leaves statement null.
        statement = target->AllocStatement(language);
        statement->SetLanguage(language);
    });
}

Word TVirtEng::QPrepare(TSqlStmt* statement, const std::string& text)
{
    return OnStatement(statement, [&](TSqlStmt* target) {
        // The statement's owner is taken to be its database, and its stored language and kind are
        // passed along with the new text.
        auto* database = static_cast<TBaseDatabase*>(target->Owner());
        database->PrepareStatement(target->Language(), text, target, target->Kind());
    });
}

Word TVirtEng::QPrepareProc(TBaseDatabase* database, const std::string& name, TSqlStmt*& statement)
{
    statement = nullptr;
    return OnDatabase(database, [&](TBaseDatabase* target) { statement = target->AllocProcedure(name); });
}

Word TVirtEng::QSetParams(TSqlStmt* statement, const TDatabaseOptions& parameters)
{
    return OnStatement(statement, [&](TSqlStmt* target) { target->SetParams(parameters); });
}

Word TVirtEng::QExec(TSqlStmt* statement, TBaseTable** cursor)
{
    // The result cursor is optional; when one is asked for, it starts out null.
    if (cursor) *cursor = nullptr;
    return OnStatement(statement, [&](TSqlStmt* target) { target->Execute(cursor); });
}

Word TVirtEng::QFree(TSqlStmt*& statement)
{
    return OnStatement(statement, [&](TSqlStmt* target) {
        // The caller's handle is cleared before Free, so it is null even if freeing throws.
        statement = nullptr;
        target->Free();
    });
}

Word TVirtEng::CloseCursor(TBaseTable*& cursor)
{
    return OnCursor(cursor, [&](TBaseTable* target) {
        // The handle is cleared first. If Close throws, the cursor is still freed before the error
        // goes to Run, so a failed close never leaves a live, unreachable cursor.
        cursor = nullptr;
        try {
            target->Close();
        } catch (...) {
            target->Free();
            throw;
        }
        target->Free();
    });
}

Word TVirtEng::CloneCursor(TBaseTable* cursor, TBaseTable*& clone)
{
    clone = nullptr;
    return OnCursor(cursor, [&](TBaseTable* target) {
        // Only cursors owned by a database can be cloned; any other owner gives
        // DBIERR_INVALIDPARAM.
        auto* database = dynamic_cast<TBaseDatabase*>(target->Owner());
        CheckCondition(database != nullptr, DBIERR_INVALIDPARAM);
        clone = database->CloneTable(target);
    });
}

Word TVirtEng::SetToBegin(TBaseTable* cursor)
{
    // The handle check runs outside OnCursor, but an invalid handle is still routed through Run so
    // that it is stacked like other errors.
    if (!IsCursor(cursor)) return Run([] { RaiseEngineError(DBIERR_INVALIDHNDL); });
    cursor->SetToBegin();
    return DBIERR_NONE;
}

Word TVirtEng::SetToEnd(TBaseTable* cursor)
{
    if (!IsCursor(cursor)) return Run([] { RaiseEngineError(DBIERR_INVALIDHNDL); });
    cursor->SetToEnd();
    return DBIERR_NONE;
}

Word TVirtEng::SetToCursor(TBaseTable* destination, TBaseTable* source)
{
    // Both handles must be live. The source's position is copied onto the destination.
    return OnCursor(source, [&](TBaseTable* target) {
        CheckCondition(IsCursor(destination), DBIERR_INVALIDHNDL);
        target->CopyPositionTo(destination);
    });
}

Word TVirtEng::GetBookMark(TBaseTable* cursor, void* bookmark)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetBookMark(bookmark); });
}

Word TVirtEng::SetToBookMark(TBaseTable* cursor, const void* bookmark)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->SetToBookMark(bookmark); });
}

Word TVirtEng::CompareBookMarks(TBaseTable* cursor, const void* bookmark1, const void* bookmark2, Integer& result)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->CompareBookMarks(bookmark1, bookmark2, result); });
}

Word TVirtEng::GetRecord(TBaseTable* cursor, Integer lock, Byte* record, RECProps* properties)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetRecord(lock, record, properties); });
}

Word TVirtEng::GetNextRecord(TBaseTable* cursor, Integer lock, Byte* record, RECProps* properties)
{
    return StepOnCursor(cursor, lock, record, properties, true);
}

Word TVirtEng::GetPriorRecord(TBaseTable* cursor, Integer lock, Byte* record, RECProps* properties)
{
    const Word result = StepOnCursor(cursor, lock, record, properties, false);
    // Stepping backward past the start is reported as DBIERR_BOF. For example, a StepOnCursor
    // result of DBIERR_EOF becomes DBIERR_BOF, while DBIERR_NONE and handle errors pass unchanged.
    return result == DBIERR_EOF ? DBIERR_BOF : result;
}

Word TVirtEng::GetRecordForKey(TBaseTable* cursor, bool keyItself, Word fieldCount, Word length, const Byte* key,
                               Byte* record)
{
    return OnCursor(cursor, [&](TBaseTable* target) {
        // The table method takes record before key and length last, in a different order from this
        // call.
        target->GetRecordForKey(keyItself, fieldCount, record, key, length);
    });
}

Word TVirtEng::GetVchkDesc(TBaseTable* cursor, Word number, VCHKDesc& descriptor)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetVchkDesc(number, descriptor); });
}

Word TVirtEng::RelRecordLock(TBaseTable* cursor, bool all)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->RelRecordLock(all); });
}

Word TVirtEng::InitRecord(TBaseTable* cursor, Byte* record)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->InitRecord(record); });
}

Word TVirtEng::InsertRecord(TBaseTable* cursor, Integer lock, Byte* record)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->InsertRecord(lock, record); });
}

Word TVirtEng::AppendRecord(TBaseTable* cursor, Byte* record)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->AppendRecord(record); });
}

Word TVirtEng::ModifyRecord(TBaseTable* cursor, Byte* record, bool freeLock)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ModifyRecord(record, freeLock); });
}

Word TVirtEng::DeleteRecord(TBaseTable* cursor, Byte* record)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->DeleteRecord(record); });
}

Word TVirtEng::ReadBlock(TBaseTable* cursor, Integer& count, Byte* buffer)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ReadBlock(count, buffer); });
}

Word TVirtEng::SetToSeqNo(TBaseTable* cursor, Integer number)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->SetToSeqNo(number); });
}

Word TVirtEng::GetField(TBaseTable* cursor, Word fieldNumber, Byte* record, void* dest, bool& blank)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetField(fieldNumber, record, blank, dest); });
}

Word TVirtEng::PutField(TBaseTable* cursor, Word fieldNumber, Byte* record, const void* value)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->PutField(fieldNumber, record, value); });
}

Word TVirtEng::VerifyField(TBaseTable* cursor, Word fieldNumber, const void* value, bool& blank)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->VerifyField(fieldNumber, value, blank); });
}

Word TVirtEng::OpenBlob(TBaseTable* cursor, Byte* record, Word field, Integer openMode)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->OpenBlob(record, field, openMode); });
}

Word TVirtEng::GetBlobSize(TBaseTable* cursor, Byte* record, Word field, Cardinal& size)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetBlobSize(record, field, size); });
}

Word TVirtEng::GetBlob(TBaseTable* cursor, Byte* record, Word field, Cardinal offset, Cardinal length, void* dest,
                       Cardinal& read)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetBlob(record, field, offset, length, dest, read); });
}

Word TVirtEng::PutBlob(TBaseTable* cursor, Byte* record, Word field, Cardinal offset, Cardinal length,
                       const void* source)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->PutBlob(record, field, offset, length, source); });
}

Word TVirtEng::TruncateBlob(TBaseTable* cursor, Byte* record, Word field, Cardinal length)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->TruncateBlob(record, field, length); });
}

Word TVirtEng::FreeBlob(TBaseTable* cursor, Byte* record, Word field)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->FreeBlob(record, field); });
}

Word TVirtEng::GetCursorProps(TBaseTable* cursor, CURProps& properties)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetCursorProps(properties); });
}

Word TVirtEng::GetFieldDescs(TBaseTable* cursor, FLDDesc* descriptors)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetFieldDescs(descriptors); });
}

Word TVirtEng::GetRecordCount(TBaseTable* cursor, Integer& count)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetRecordCount(count); });
}

Word TVirtEng::GetExactRecordCount(TBaseTable* cursor, Integer& count)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetExactRecordCount(count); });
}

Word TVirtEng::ForceReread(TBaseTable* cursor)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ForceReread(); });
}

Word TVirtEng::ForceRecordReread(TBaseTable* cursor, Byte* record)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ForceRecordReread(record); });
}

Word TVirtEng::SetRange(TBaseTable* cursor, bool keyItself, Word fieldCount1, Word length1, const Byte* key1,
                        bool inclusive1, Word fieldCount2, Word length2, const Byte* key2, bool inclusive2)
{
    return OnCursor(cursor, [&](TBaseTable* target) {
        target->SetRange(keyItself, fieldCount1, length1, key1, inclusive1, fieldCount2, length2, key2, inclusive2);
    });
}

Word TVirtEng::ResetRange(TBaseTable* cursor)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ResetRange(); });
}

Word TVirtEng::SwitchToIndex(TBaseTable* cursor, const std::string& indexName, bool keepPosition)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->SwitchToIndex(indexName, keepPosition); });
}

Word TVirtEng::SetToKey(TBaseTable* cursor, Word condition, bool keyItself, Word fieldCount, Word length,
                        const Byte* key)
{
    return OnCursor(cursor, [&](TBaseTable* target) {
        target->SetToKey(condition, keyItself, fieldCount, length, key);
    });
}

Word TVirtEng::ExtractKey(TBaseTable* cursor, const Byte* record, Byte* key)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ExtractKey(record, key); });
}

Word TVirtEng::GetIndexDesc(TBaseTable* cursor, Word number, IDXDesc& descriptor)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetIndexDesc(number, descriptor); });
}

Word TVirtEng::GetIndexDescs(TBaseTable* cursor, IDXDesc* descriptors)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->GetIndexDescs(descriptors); });
}

Word TVirtEng::AddFilter(TBaseTable* cursor, uintptr_t clientData, Word priority, bool canAbort,
                         const Byte* expression, TFilterCallback callback, TFilterListItem*& filter)
{
    filter = nullptr;
    return OnCursor(cursor, [&](TBaseTable* target) {
        // The filter output stays null unless the cursor accepts the filter.
        filter = target->AddFilter(clientData, priority, canAbort, expression, callback);
    });
}

Word TVirtEng::DropFilter(TBaseTable* cursor, TFilterListItem* filter)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->DropFilter(filter); });
}

Word TVirtEng::ActivateFilter(TBaseTable* cursor, TFilterListItem* filter)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->ActivateFilter(filter); });
}

Word TVirtEng::DeactivateFilter(TBaseTable* cursor, TFilterListItem* filter)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->DeactivateFilter(filter); });
}

Word TVirtEng::BeginDelayedUpdates(TBaseTable*& cursor)
{
    // The handle is passed by reference, so the table may replace the caller's cursor handle.
    return OnCursor(cursor, [&](TBaseTable* target) { target->BeginDelayedUpdates(cursor); });
}

Word TVirtEng::EndDelayedUpdates(TBaseTable*& cursor)
{
    return OnCursor(cursor, [&](TBaseTable* target) { target->EndDelayedUpdates(cursor); });
}

Word TVirtEng::GetProp(TBapiListItem* object, Cardinal property, void* buffer, Word maxLength, Word& length)
{
    // length is zeroed first. A null object gives DBIERR_INVALIDPARAM without going through Run,
    // so the error stack is left untouched; a non-null object that is not live is stacked as
    // DBIERR_INVALIDHNDL.
    length = 0;
    if (!object) return DBIERR_INVALIDPARAM;
    return Run([&] {
        CheckCondition(IsObject(object), DBIERR_INVALIDHNDL);
        object->GetProp(property, buffer, length, maxLength);
    });
}

Word TVirtEng::SetProp(TBapiListItem* object, Cardinal property, uintptr_t value)
{
    if (!object) return DBIERR_INVALIDPARAM;
    return Run([&] {
        CheckCondition(IsObject(object), DBIERR_INVALIDHNDL);
        object->SetProp(property, value);
    });
}

Word TVirtEng::GetObjFromObj(TBapiListItem* object, Word kind, TBapiListItem*& result)
{
    result = nullptr;
    // Only objSESSION is accepted. A wrong kind or a null object returns DBIERR_INVALIDPARAM
    // without touching the stack.
    if (kind != objSESSION || !object) return DBIERR_INVALIDPARAM;
    if (!IsObject(object)) return Run([] { RaiseEngineError(DBIERR_INVALIDHNDL); });
    // The result is the object's direct owner.
    result = object->Owner();
    return DBIERR_NONE;
}

Word TVirtEng::GetErrorEntry(Word index, Integer& nativeCode, std::string& text)
{
    TErrorEntry entry{};
    // When there is no entry at index, DBIERR_NONE is returned and nativeCode and text are left as
    // they were.
    if (!errorStack_->GetEntry(index, entry)) return DBIERR_NONE;
    nativeCode = entry.NativeCode;
    // The code returned is whatever reading the entry's text returns.
    return errorStack_->GetEntryText(index, text);
}

Word TVirtEng::GetErrorString(Word code, std::string& text)
{
    // Looks for the first of entries 1 through 20 whose code equals code. A match fills text and
    // returns DBIERR_NONE; with no match, text is emptied and code itself is returned.
    for (Word index = 1; index <= ErrorStringEntries; ++index) {
        TErrorEntry entry{};
        if (!errorStack_->GetEntry(index, entry) || entry.Code != code) continue;
        errorStack_->GetEntryText(index, text);
        return DBIERR_NONE;
    }
    text.clear();
    return code;
}

Word TVirtEng::RegisterConstraintCallBack()
{
    // Constraint callbacks are not available in this engine; both calls always return DBIERR_NA.
    return DBIERR_NA;
}

Word TVirtEng::UnregisterConstraintCallBack()
{
    return DBIERR_NA;
}
