/*
 * Routes a database's transactions and statements either to the Btrieve base class or through the
 * SQL requester, depending on whether Login succeeded. RequireRequester loads the requester once,
 * and Login then calls XqlLogin with dictionary and data paths taken from the name or the physical
 * path. Every statement, whether query text, procedure call or internal transaction command, is
 * created into statements_, which is how HoldsObject recognises it. Credentials come from SetParam
 * or, when no options are passed, from the alias registry key. The destructor frees the statements
 * before it logs out.
 */
#include "engine/sql/BtrSqlDb.h"

#include "engine/btrieve/BtrError.h"
#include "engine/core/BseError.h"
#include "engine/core/BseRegistry.h"
#include "engine/sql/BtrSqlLoad.h"
#include "engine/sql/BtrSqlProc.h"
#include "engine/sql/BtrSqlSess.h"
#include "engine/sql/BtrSqlStmt.h"
#include "rtl/StringRoutines.h"

namespace {

// Physical names longer than this are cut to this many characters before they reach XqlLogin or an
// error text.
constexpr size_t PathMax = 260;
// Upper bound on the whole "EXEC name" text, the prefix included.
constexpr size_t ProcedureTextMax = 255;
// Kinds handed to new statements; TSSQLSqlStmt::Execute gives kind 1 an aggregate cursor table.
constexpr SmallInt StatementKind = 0;
constexpr SmallInt ProcedureKind = 1;

// True when any option descriptor is named Password, compared ignoring case.
bool HasPassword(const TDatabaseOptions& options)
{
    for (Word i = 0; i < options.Count; ++i)
        if (SameText(options.Descriptors[i].szName, "Password")) return true;
    return false;
}

}  // namespace

TBtrSqlDatabase::TBtrSqlDatabase(TBaseSession* owner, TBoreaCollection* collection, const Byte* clientId,
                                 const DBDesc* description, Integer openMode, Integer shareMode, const char* name,
                                 const TDatabaseOptions& options)
        : TBtrDatabase(owner, collection, clientId, description, openMode, shareMode, name, options)
{
    // The base construction could not reach this class's parameter names.
    SetParams(options);
    // Registry credentials are read only when no options were passed; the registry password is
    // taken unless a Password descriptor is present.
    if (options.Count == 0) ReadAliasLogin(HasPassword(options));
}

TBtrSqlDatabase::~TBtrSqlDatabase()
{
    // Statements go first, so each one releases its requester cursor while the login still stands.
    statements_.FreeAll();
    // Logout failures are swallowed so that destruction never lets an engine error escape.
    try {
        Logout();
    } catch (const EBoreaEngineError&) {
    }
}

bool TBtrSqlDatabase::IsNamedSqlDatabase() const
{
    // A "@" anywhere in the name, for example "ACCT@SRV", marks a named SQL database.
    return Name().find('@') != std::string::npos;
}

void TBtrSqlDatabase::ReadAliasLogin(bool passwordGiven)
{
    TRightsRegistry registry;
    registry.SetRootKey(Session()->RegistryLocation().Root);
    registry.SetAccess(KEY_READ);
    // The key is opened read-only; a missing alias key leaves the user name and password
    // unchanged.
    if (!registry.OpenKey(Session()->AliasKey(Name()), false)) return;
    TBaseDatabase::SetParam("USER NAME", registry.ReadString("User"));
    if (!passwordGiven) password_ = registry.ReadString("Password");
}

void TBtrSqlDatabase::SetParam(const std::string& name, const std::string& value)
{
    // Any other parameter name is ignored without an error.
    if (SameText(name, "User") || SameText(name, "USER NAME"))
        TBaseDatabase::SetParam("USER NAME", value);
    else if (SameText(name, "Password"))
        password_ = value;
}

TBaseTable* TBtrSqlDatabase::OpenTableList(bool extended, bool includeSystem, const std::string& pattern)
{
    // The type test compares the text exactly, so only the upper-case "BTRIEVE" is refused.
    if (IsNamedSqlDatabase() && std::string(Description().szDbType) == "BTRIEVE")
        RaiseSqlError(SqlStatus::SystemTables);
    return TBtrDatabase::OpenTableList(extended, includeSystem, pattern);
}

void TBtrSqlDatabase::BeginTran()
{
    // Checked before the login test, so Btrieve and SQL transactions share the one-at-a-time rule.
    CheckCondition(TranState != 1, DBIERR_ACTIVETRAN);
    if (!loggedIn_) {
        TBtrDatabase::BeginTran();
        return;
    }
    ExecuteText("START TRANSACTION");
    // Set only after the statement ran; if ExecuteText raises, TranState keeps its old value.
    TranState = 1;
}

void TBtrSqlDatabase::EndTran(Integer kind)
{
    if (!loggedIn_) {
        TBtrDatabase::EndTran(kind);
        return;
    }
    // TranState is not checked here; any kind other than xendABORT commits.
    ExecuteText(kind == xendABORT ? "ROLLBACK WORK" : "COMMIT WORK");
    TranState = 0;
}

void TBtrSqlDatabase::RequireRequester()
{
    // sqlLoaded_ caches success; a TBtrSqlSession shares one load across its databases, and
    // otherwise LoadSqlRequester returning 0 counts as loaded.
    if (sqlLoaded_) return;
    auto* session = dynamic_cast<TBtrSqlSession*>(Session());
    const bool loaded = session ? session->LoadSqlRequesterOnce() : LoadSqlRequester() == 0;
    if (!loaded) RaiseSqlError(SqlStatus::RequesterMissing);
    sqlLoaded_ = true;
}

void TBtrSqlDatabase::Login()
{
    if (loggedIn_) return;
    RequireRequester();
    const std::string physicalName = std::string(Description().szPhyName).substr(0, PathMax);
    // Named database: dictionary is the name and the data path is empty; directory: the physical
    // name serves as both.
    const std::string dictionaryPath = IsNamedSqlDatabase() ? Name() : physicalName;
    const std::string dataPath = IsNamedSqlDatabase() ? std::string() : physicalName;
    const SmallInt status =
        XqlLogin(UserName().c_str(), password_.c_str(), dictionaryPath.c_str(), dataPath.c_str(), "", 0);
    if (status == SqlStatus::Ok) loggedIn_ = true;
    // With OwnerInvalid, loggedIn_ stays false, so transactions keep using Btrieve and the next
    // Login tries again.
    if (status == SqlStatus::Ok || status == SqlStatus::OwnerInvalid) return;
    if (status == SqlStatus::PasswordInvalid) RaiseSqlErrorWithText(status, UserName());
    RaiseSqlErrorWithText(status, physicalName);
}

void TBtrSqlDatabase::Logout()
{
    if (!loggedIn_) return;
    // Cleared before the call, so a failing XqlLogout is not retried by a later Logout or by the
    // destructor.
    loggedIn_ = false;
    CheckSqlStatus(XqlLogout());
}

bool TBtrSqlDatabase::HoldsObject(const TBapiListItem* object) const
{
    // A null object gives false; const_cast only meets IndexOf's parameter type.
    return object && statements_.IndexOf(const_cast<TBapiListItem*>(object)) >= 0;
}

// Either the name holds "@", or the description's database type text starts with "@".
bool TBtrSqlDatabase::IsSqlDatabase() { return IsNamedSqlDatabase() || Description().szDbType[0] == '@'; }

TSqlStmt* TBtrSqlDatabase::AllocStatement(Word language)
{
    if (!IsSqlDatabase() || language != SqlQueryLanguage) return TBtrDatabase::AllocStatement(language);
    return CreateStatement();
}

TSqlStmt* TBtrSqlDatabase::AllocProcedure(const std::string& name)
{
    if (!IsSqlDatabase()) return TBtrDatabase::AllocProcedure(name);
    return PrepareProcedure(name);
}

TSqlStmt* TBtrSqlDatabase::CreateStatement()
{
    RequireRequester();
    // Unlike PrepareStatement, this does not log in; the statement has kind 0 and no text.
    return CreateObject<TSSQLSqlStmt>(this, StatementKind, nullptr, &statements_, ClientId());
}

void TBtrSqlDatabase::PrepareStatement(Word language, const std::string& text, TSqlStmt*& statement, SmallInt kind)
{
    if (language != SqlQueryLanguage) RaiseEngineError(DBIERR_NOTSUPPORTED);
    Login();
    // An existing statement only has its text replaced, which frees its compiled cursor.
    if (statement) {
        statement->SetText(text.c_str());
        return;
    }
    statement = CreateObject<TSSQLSqlStmt>(this, kind, text.c_str(), &statements_, ClientId());
}

TBaseTable* TBtrSqlDatabase::OpenProcedureList()
{
    auto* list = CreateObject<TBtrSqlProcTable>(this, Tables(), ClientId(), std::string(Description().szPhyName));
    try {
        // If Open raises, the list is freed so that no unopened table stays in Tables().
        list->Open();
    } catch (...) {
        list->Free();
        throw;
    }
    return list;
}

TSqlStmt* TBtrSqlDatabase::PrepareProcedure(const std::string& name)
{
    Login();
    const std::string text = ("EXEC " + name).substr(0, ProcedureTextMax);
    return CreateObject<TSSQLSqlStmt>(this, ProcedureKind, text.c_str(), &statements_, ClientId());
}

void TBtrSqlDatabase::ExecuteText(const std::string& text)
{
    // A temporary statement used for the transaction commands; it is freed whether Execute
    // succeeds or raises.
    TSqlStmt* statement = nullptr;
    PrepareStatement(SqlQueryLanguage, text, statement, StatementKind);
    try {
        statement->Execute(nullptr);
    } catch (...) {
        statement->Free();
        throw;
    }
    statement->Free();
}
