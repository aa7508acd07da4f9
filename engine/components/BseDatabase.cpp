/*
 * Holds one engine database connection for a session and tracks the datasets opened through it.
 * After construction it joins the session that owns it, or else the default session. The
 * properties that shape the connection change only while it is closed; at design time, changing
 * them closes the database instead of raising. Open checks the name and activates the session,
 * then either reuses a shared handle or, under the session lock, resolves the alias, obtains a
 * password, adds a private alias when Params override the alias, and opens the engine database.
 * Close first closes the registered datasets, then lets the session release the handle unless it
 * came from SetHandle; ForgetConnection then resets the state and deletes any alias that was
 * added.
 */
#include "engine/components/BseDatabase.h"

#include <algorithm>

#include "db/DBErrors.h"
#include "db/DBLoginDialogs.h"
#include "db/DataSet.h"
#include "engine/components/BseDBDataSet.h"
#include "engine/components/BseMainErr.h"
#include "engine/components/BseMainText.h"
#include "engine/components/BseSession.h"
#include "engine/core/BseDb.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseSess.h"
#include "rtl/StringRoutines.h"

namespace {

constexpr const char* SDatabaseOpen = "Cannot perform this operation on an open database";
constexpr const char* SDatabaseNameMissing = "Database name missing";
constexpr const char* SDuplicateDatabaseName = "Duplicate database name '%s'";
constexpr const char* SLoginError = "Cannot connect to database '%s'";
constexpr const char* SDatabaseHandleSet = "Database handle owned by a different session";
constexpr const char* SDatabaseClosed = "Cannot perform this operation on a closed database";

constexpr const char* szUSERNAME = "USER NAME";
constexpr const char* szPASSWORD = "PASSWORD";
// The configuration mode an alias of a database's own is added in.
constexpr Integer cfgModeDatabaseAlias = 4;
// GetProp is given one byte less than this size, so the type text always keeps a terminating zero.
constexpr Word DatabaseTypeBufferSize = 32;

}  // namespace

TbqDatabase::TbqDatabase(TComponent* owner) : TComponent(owner), params_(std::make_unique<TStringList>())
{
    // Any change to Params goes through CheckInactive: while connected it raises at run time and
    // closes the database at design time.
    params_->OnChanging = [this](TObject* sender) { ParamsChanging(sender); };
}

TbqDatabase::~TbqDatabase() = default;

void TbqDatabase::AfterConstruction()
{
    TComponent::AfterConstruction();
    JoinSession();
}

void TbqDatabase::JoinSession()
{
    if (joined_) return;
    joined_ = true;
    SetSessionList();
    // An owner that is a session wins over the default session; after that, every session among
    // the owner's components may apply its auto-session settings.
    auto* ownerSession = dynamic_cast<TbqSession*>(Owner());
    session_ = ownerSession ? ownerSession : DefaultSession();
    if (session_) {
        sessionName_ = session_->SessionName();
        session_->AddDatabase(this);
    }
    loginPrompt_ = LoginPromptDefault();
    keepConnection_ = true;
    if (Owner())
        for (Integer i = 0; i < Owner()->ComponentCount(); ++i)
            if (auto* session = dynamic_cast<TbqSession*>(Owner()->Components(i))) session->ApplyAutoSession(this);
}

void TbqDatabase::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    // Close runs before the database leaves its session, because closing still needs session_ to
    // release the handle and delete an added alias.
    Close();
    if (session_) session_->RemoveDatabase(this);
}

void TbqDatabase::Publish(TPublisher<TbqDatabase>& p)
{
    p.Property("AliasName", &TbqDatabase::AliasName, &TbqDatabase::SetAliasName);
    p.Property("Connected", &TbqDatabase::Connected, &TbqDatabase::SetConnected).Default(false);
    p.Property("DatabaseName", &TbqDatabase::DatabaseName, &TbqDatabase::SetDatabaseName);
    p.Property("Exclusive", &TbqDatabase::Exclusive, &TbqDatabase::SetExclusive).Default(false);
    p.Property("HandleShared", &TbqDatabase::HandleShared, &TbqDatabase::SetHandleShared).Default(false);
    p.Property("KeepConnection", &TbqDatabase::KeepConnection, &TbqDatabase::SetKeepConnection).Default(true);
    p.Property("LoginPrompt", &TbqDatabase::LoginPrompt, &TbqDatabase::SetLoginPrompt);
    p.Property("Params", &TbqDatabase::Params, &TbqDatabase::SetParams);
    p.Property("ReadOnly", &TbqDatabase::ReadOnly, &TbqDatabase::SetReadOnly).Default(false);
    p.Property("SessionName", &TbqDatabase::SessionName, &TbqDatabase::SetSessionName);
    p.Property("OnLogin", &TbqDatabase::OnLogin);
}

// ---- checks ----

void TbqDatabase::CheckInactive()
{
    if (!Connected()) return;
    // At design time the open database is closed quietly instead of raising.
    if (!state_.Contains(csDesigning)) DatabaseError(SDatabaseOpen, this);
    Close();
}

void TbqDatabase::CheckDatabaseName()
{
    if (databaseName_.empty() && !temporary_) DatabaseError(SDatabaseNameMissing, this);
}

void TbqDatabase::CheckSessionName(bool required)
{
    TbqSession* session = required ? sessionList_->GetSession(sessionName_) : sessionList_->FindSession(sessionName_);
    if (session && session != session_) MoveToSession(session);
    if (required && session_) session_->SetActive(true);
}

// The name is checked again in the new session; on a duplicate the name is cleared and the error
// propagates, with the database already moved.
void TbqDatabase::MoveToSession(TbqSession* session)
{
    if (session_) session_->RemoveDatabase(this);
    session_ = session;
    session_->AddDatabase(this);
    session_->FreeNotification(this);
    try {
        ValidateName(databaseName_);
    } catch (...) {
        databaseName_.clear();
        throw;
    }
}

void TbqDatabase::ValidateName(const std::string& name)
{
    if (name.empty() || !session_) return;
    for (Integer i = 0; i < session_->DatabaseCount(); ++i) {
        TbqDatabase* other = session_->Databases(i);
        // Another database of the session with the same name, compared without regard to case,
        // conflicts unless both share handles. A non-temporary or still referenced one raises
        // SDuplicateDatabaseName; an unreferenced temporary one is freed so this database takes
        // the name. The search ends at the first conflict.
        if (other == this || AnsiCompareText(other->DatabaseName(), name) != 0) continue;
        if (other->DatabaseName().empty() && !other->Temporary()) continue;
        if (other->HandleShared() && handleShared_) continue;
        if (!other->Temporary() || other->RefCount() > 0) DatabaseErrorFmt(SDuplicateDatabaseName, {name}, this);
        other->Free();
        return;
    }
}

void TbqDatabase::ParamsChanging(TObject*)
{
    CheckInactive();
}

// ---- property writers ----

void TbqDatabase::SetAliasName(const std::string& value)
{
    CheckInactive();
    aliasName_ = value;
    aliasNameSet_ = true;
}

void TbqDatabase::SetConnected(bool value)
{
    // While streaming, the value is only stored, and Loaded opens the database afterwards.
    if (state_.Contains(csReading))
        streamedConnected_ = value;
    else if (value)
        Open();
    else
        Close();
}

void TbqDatabase::SetDatabaseName(const std::string& value)
{
    if (state_.Contains(csReading)) {
        databaseName_ = value;
        return;
    }
    if (value == databaseName_) return;
    CheckInactive();
    ValidateName(value);
    databaseName_ = value;
}

void TbqDatabase::SetExclusive(bool value)
{
    CheckInactive();
    exclusive_ = value;
}

void TbqDatabase::SetKeepConnection(bool value)
{
    if (value == keepConnection_) return;
    keepConnection_ = value;
    // Turning KeepConnection off closes the database at once when no dataset holds a reference.
    if (!value && refCount_ == 0) Close();
}

void TbqDatabase::SetParams(TStrings* value)
{
    CheckInactive();
    params_->Assign(value);
}

void TbqDatabase::SetReadOnly(bool value)
{
    CheckInactive();
    readOnly_ = value;
}

void TbqDatabase::SetSessionName(const std::string& value)
{
    CheckInactive();
    if (value == sessionName_) return;
    sessionName_ = value;
    CheckSessionName(false);
}

// ---- component ----

void TbqDatabase::Loaded()
{
    TComponent::Loaded();
    try {
        // At design time a failure to open or to find the session is reported through
        // ApplicationHandleException so loading goes on; at run time it propagates.
        if (streamedConnected_)
            Open();
        else
            CheckSessionName(false);
    } catch (...) {
        if (!state_.Contains(csDesigning)) throw;
        if (ApplicationHandleException) ApplicationHandleException(this);
    }
}

void TbqDatabase::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == session_ && session_ != DefaultSession()) session_ = nullptr;
}

// ---- datasets ----

void TbqDatabase::AddDataSet(TDataSet* dataset)
{
    datasets_.push_back(dataset);
}

void TbqDatabase::RemoveDataSet(TDataSet* dataset)
{
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), dataset), datasets_.end());
}

void TbqDatabase::CloseDataSets()
{
    while (!datasets_.empty()) {
        TDataSet* dataset = datasets_.back();
        // A dataset of the database also lets go of what it prepared on it (a statement dataset unprepares).
        if (auto* dbDataset = dynamic_cast<TbqDBDataset*>(dataset))
            dbDataset->Disconnect();
        else
            dataset->Close();
        // A dataset that kept its place (its close did not release the database) leaves the list here.
        if (!datasets_.empty() && datasets_.back() == dataset) datasets_.pop_back();
    }
}

// ---- open and close ----

void TbqDatabase::Login(TStrings* loginParams)
{
    // An OnLogin handler fills the login values itself. Otherwise the dialog starts with the
    // stored user name, and cancelling it raises SLoginError.
    if (OnLogin) {
        OnLogin(this, loginParams);
        return;
    }
    std::string userName = loginParams->Values(szUSERNAME);
    std::string password;
    if (!LoginDialogEx(databaseName_, userName, password, false)) DatabaseErrorFmt(SLoginError, {databaseName_}, this);
    loginParams->SetValues(szUSERNAME, userName);
    loginParams->SetValues(szPASSWORD, password);
}

void TbqDatabase::SetHandle(TBaseDatabase* handle)
{
    if (Connected()) Close();
    if (!handle) return;
    TBapiListItem* sessionHandle = nullptr;
    // An adopted handle must belong to this database's session: the engine reports its session
    // object, which must equal the session's handle. acquiredHandle_ then tells Close not to let
    // the session release it.
    CheckEngineResult(Engine(), Engine()->GetObjFromObj(handle, objSESSION, sessionHandle));
    CheckDatabaseName();
    CheckSessionName(true);
    if (static_cast<TBapiListItem*>(session_->Handle()) != sessionHandle) DatabaseError(SDatabaseHandleSet, this);
    handle_ = handle;
    ReadDatabaseType();
    acquiredHandle_ = true;
}

bool TbqDatabase::OpenFromExistingDB()
{
    SetHandle(session_->FindDatabaseHandle(databaseName_));
    // A handle found through the session is shared, so acquiredHandle_ is cleared and Close hands
    // it back to the session. When none is found, SetHandle stops early and Open goes on to open
    // its own.
    acquiredHandle_ = false;
    return Connected();
}

void TbqDatabase::Open()
{
    if (Connected()) return;
    CheckDatabaseName();
    CheckSessionName(true);
    if (handleShared_ && OpenFromExistingDB()) return;
    TbqSession* session = session_;
    session->LockSession();
    // The session's configuration mode is saved before the alias and open steps; the mode and the
    // lock are restored on the failing path as well.
    const Integer savedMode = session->GetConfigMode();
    try {
        std::string password;
        CheckDatabaseAlias(password);
        OpenEngineDatabase(password);
    } catch (...) {
        session->SetConfigModeRaw(savedMode);
        session->UnlockSession();
        throw;
    }
    session->SetConfigModeRaw(savedMode);
    session->UnlockSession();
}

void TbqDatabase::StartTransaction()
{
    if (!handle_) DatabaseError(SDatabaseClosed, this);
    CheckEngineResult(Engine(), Engine()->BeginTran(handle_));
}

void TbqDatabase::Commit()
{
    if (!handle_) DatabaseError(SDatabaseClosed, this);
    CheckEngineResult(Engine(), Engine()->EndTran(handle_, xendCOMMIT));
}

void TbqDatabase::Rollback()
{
    // Rollback on a closed database does nothing, and it ignores the engine's result, unlike
    // StartTransaction and Commit, which raise.
    if (handle_) Engine()->EndTran(handle_, xendABORT);
}

void TbqDatabase::OpenEngineDatabase(const std::string& password)
{
    const std::string name = AnsiToOem(databaseName_);
    const std::string nativePassword = AnsiToOem(password);
    try {
        TBaseDatabase* handle = nullptr;
        CheckEngineResult(Engine(), Engine()->OpenDatabase(name.c_str(), nullptr, readOnly_ ? 1 : 0,
                                                           exclusive_ ? 1 : 0, nativePassword.c_str(), 0, nullptr,
                                                           nullptr, handle));
        handle_ = handle;
        if (name.empty()) CheckEngineResult(Engine(), Engine()->SetDirectory(handle_, name));
        // Each newly opened handle gets these three boolean properties set to true.
        for (Cardinal property : {dbPROP40005, dbPROP40004, dbPROP4040011})
            SetBoolProp(Engine(), handle_, property, true);
        ReadDatabaseType();
        if (sqlBased_) Engine()->SetProp(handle_, dbPROP4040007, 0);
    } catch (...) {
        // A failed open leaves the database closed.
        if (handle_) Engine()->CloseDatabase(handle_);
        handle_ = nullptr;
        sqlBased_ = false;
        if (aliasAdded_) {
            session_->DeleteAlias(databaseName_);
            aliasAdded_ = false;
        }
        throw;
    }
}

void TbqDatabase::ReadDatabaseType()
{
    char type[DatabaseTypeBufferSize] = {};
    Word length = 0;
    CheckEngineResult(Engine(), Engine()->GetProp(handle_, dbDATABASETYPE, type, sizeof type - 1, length));
    // Any database type other than STANDARD, in any letter case, counts as SQL-based.
    sqlBased_ = CompareText(type, "STANDARD") != 0;
}

void TbqDatabase::CheckDatabaseAlias(std::string& password)
{
    aliasAdded_ = false;
    password.clear();
    const std::string alias = aliasNameSet_ ? aliasName_ : databaseName_;
    TStringList aliasParams;
    session_->GetAliasParams(alias, &aliasParams);
    // A password is obtained only when the alias parameters carry a USER NAME entry.
    if (aliasParams.IndexOfName(szUSERNAME) >= 0) password = LoginPassword(&aliasParams);
    // The bitwise | evaluates MergeParams even when an alias name of its own is set, so Params
    // overrides always reach aliasParams. A private alias named after the database is added when
    // either part holds.
    const bool ownAlias = (aliasNameSet_ && aliasName_ != databaseName_) | MergeParams(&aliasParams);
    if (!ownAlias) return;
    session_->InternalAddAlias(databaseName_, "", &aliasParams, cfgModeDatabaseAlias, false);
    aliasAdded_ = true;
}

std::string TbqDatabase::LoginPassword(TStrings* aliasParams)
{
    // Without a login prompt the password comes straight from Params. With one, an empty user name
    // is first taken from the alias, the login result's user name is written back to Params, and
    // the password is returned without being stored.
    if (!loginPrompt_) return params_->Values(szPASSWORD);
    if (params_->Values(szUSERNAME).empty()) params_->SetValues(szUSERNAME, aliasParams->Values(szUSERNAME));
    TStringList loginParams;
    loginParams.SetValues(szUSERNAME, params_->Values(szUSERNAME));
    Login(&loginParams);
    params_->SetValues(szUSERNAME, loginParams.Values(szUSERNAME));
    return loginParams.Values(szPASSWORD);
}

// Copies the values of Params that the alias has with another value; whether any was copied.
bool TbqDatabase::MergeParams(TStrings* aliasParams)
{
    bool changed = false;
    for (Integer i = 0; i < params_->Count(); ++i) {
        const std::string name = params_->Names(i);
        if (name.empty() || CompareText(name, szPASSWORD) == 0) continue;
        // Only values that override an existing alias key are copied: with SERVER=a in the alias,
        // Params SERVER=b is copied and counts as a change; an identical line, or a ROLE that the
        // alias lacks, is skipped. PASSWORD is never copied.
        if (aliasParams->IndexOf(params_->Strings(i)) >= 0 || aliasParams->IndexOfName(name) < 0) continue;
        aliasParams->SetValues(name, params_->ValueFromIndex(i));
        changed = true;
    }
    return changed;
}

void TbqDatabase::Close()
{
    // closing_ makes calls that arrive while the datasets are being closed return at once.
    if (!Connected() || closing_) return;
    closing_ = true;
    try {
        CloseDataSets();
    } catch (...) {
        closing_ = false;
        throw;
    }
    try {
        // A handle given through SetHandle is left alone; any other handle is released by the
        // session. Even when that fails, the database forgets the connection before the error
        // propagates.
        if (!acquiredHandle_) session_->CloseDatabaseHandle(this);
    } catch (...) {
        ForgetConnection();
        throw;
    }
    ForgetConnection();
}

// The state of a closed database, also after a failed close.
void TbqDatabase::ForgetConnection()
{
    sqlBased_ = false;
    acquiredHandle_ = false;
    handle_ = nullptr;
    refCount_ = 0;
    if (aliasAdded_) {
        session_->DeleteAlias(databaseName_);
        aliasAdded_ = false;
    }
    closing_ = false;
}
