// The platform's engine datasets: the table, the cursor dataset on the default session, and the query and stored
// procedure that run a statement of their database with its parameters.
#include "engine/tables/DBTables.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "db/BinaryFields.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/NativeData.h"
#include "engine/bk/BkSession.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseFields.h"
#include "engine/core/BseSess.h"
#include "engine/core/BseSqlStmt.h"

namespace {

// Database flags of a statement: prepared, running without a result.
constexpr Integer dbfPrepared = 1;
// Raised for the duration of Run and cleared by EndRun.
constexpr Integer dbfExecSQL = 2;

const char* const SNoParameterValue = "No value for parameter '%s'";

// The Byte cast keeps the argument to isalpha and isalnum non-negative for characters above 127.
bool IsNameStart(char c) { return std::isalpha(Byte(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(Byte(c)) || c == '_'; }

// The parameter values in the engine's form: descriptors without names, their values laid end to end.
class TParamValues {
public:
    void Add(const TParam* param)
    {
        // An unbound parameter raises an error that names it, before any bytes are added.
        if (!param->Bound()) DatabaseErrorFmt(SNoParameterValue, {param->Name()});
        PutValue(param);
        if (param->IsNull() && descriptors_.back().iFldType != fldZSTRING) MarkLastBlank();
    }
    // The options point into the vectors, so they are valid only while this object lives
    // unchanged.
    TDatabaseOptions Options() const { return {Word(descriptors_.size()), descriptors_.data(), values_.data()}; }

private:
    void PutValue(const TParam* param)
    {
        // Word values are cut to 16 bits, currency and BCD travel as a double, and any other type
        // is sent as zero-terminated text.
        switch (param->DataType()) {
        case ftSmallint: Put<SmallInt>(fldINT16, SmallInt(param->AsInteger())); break;
        case ftInteger:
        case ftAutoInc: Put<Integer>(fldINT32, param->AsInteger()); break;
        case ftWord: Put<Word>(fldUINT16, Word(param->AsInteger())); break;
        case ftBoolean: Put<SmallInt>(fldBOOL, param->AsBoolean() ? 1 : 0); break;
        case ftFloat:
        case ftCurrency:
        case ftBCD: Put<double>(fldFLOAT, param->AsFloat()); break;
        case ftDate: Put<Integer>(fldDATE, DateTimeToNativeDate(param->AsDateTime())); break;
        case ftTime: Put<Integer>(fldTIME, DateTimeToNativeTime(param->AsDateTime())); break;
        case ftDateTime: Put<double>(fldTIMESTAMP, DateTimeToNativeDateTime(param->AsDateTime())); break;
        default: PutText(param->AsString()); break;
        }
    }
    // A null number, date or flag carries a blank indicator after its value, as a record's fields do, so that it
    // is sent as null and not as zero. A null text stays the empty text.
    void MarkLastBlank()
    {
        TFieldState state{};
        state.Blank = -1;
        // The indicator follows the value, so its offset is never 0; for example, a null first
        // int32 gets offset 4.
        descriptors_.back().iNullOffset = Word(values_.size());
        const Byte* bytes = reinterpret_cast<const Byte*>(&state);
        values_.insert(values_.end(), bytes, bytes + sizeof state);
    }
    template <class T>
    void Put(Word type, T value)
    {
        PutBytes(type, &value, sizeof value);
    }
    void PutText(const std::string& text) { PutBytes(fldZSTRING, text.c_str(), text.size() + 1); }
    void PutBytes(Word type, const void* data, size_t size)
    {
        FLDDesc descriptor{};
        // Field numbers start at 1.
        descriptor.iFldNum = Word(descriptors_.size() + 1);
        descriptor.iFldType = type;
        descriptor.iOffset = Word(values_.size());
        // For text the length includes the terminator, which TextValue's strnlen bound then
        // respects.
        descriptor.iLen = Word(size);
        descriptors_.push_back(descriptor);
        const Byte* bytes = static_cast<const Byte*>(data);
        values_.insert(values_.end(), bytes, bytes + size);
    }

    std::vector<FLDDesc> descriptors_;
    std::vector<Byte> values_;
};

}  // namespace

// Example: "SELECT * FROM T WHERE A = :Id AND B = ':x'" gives text "… A = ? AND B = ':x'" and
// names {"Id"}; a colon not followed by a letter or underscore stays as it is.
std::vector<std::string> ParseSQLParams(const std::string& sql, std::string& text)
{
    std::vector<std::string> names;
    text.clear();
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
            size_t end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end])) ++end;
            names.push_back(sql.substr(i + 1, end - i - 1));
            text += '?';
            // The loop's increment then resumes at the first character after the name.
            i = end - 1;
            continue;
        }
        text += c;
    }
    return names;
}

// ---- TDBDataSet ----

TDBDataSet::TDBDataSet(TComponent* owner) : TbqDBDataset(owner) { SetSessionList(); }

TVirtEng* TDBDataSet::Engine() const { return BkEngine(); }
void TDBDataSet::SetSessionList() { BindSessionList(BkSessionList()); }
TbqSession* TDBDataSet::DefaultSession() { return BkDefaultSession(); }

TStream* TDBDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    auto* blobField = dynamic_cast<TBlobField*>(field);
    // Only blob fields get a stream; any other field raises EInvalidCast.
    if (!blobField) throw EInvalidCast("Invalid class typecast");
    return new TbkBlobStream(blobField, mode);
}

// ---- TStatementDataSet ----

TStatementDataSet::TStatementDataSet(TComponent* owner)
    : TDBDataSet(owner), params_(std::make_unique<TParams>())
{
}

// Disconnect also frees the statement.
TStatementDataSet::~TStatementDataSet() { Disconnect(); }

void TStatementDataSet::Disconnect()
{
    TDBDataSet::Disconnect();
    SetPrepared(false);
}

void TStatementDataSet::SetPrepared(bool value)
{
    // An open dataset refuses the change; the reset below makes an explicit Prepare or Unprepare
    // cancel the automatic unprepare.
    if (Handle()) DatabaseError(dbconsts::SDataSetOpen, this);
    preparedForRun_ = false;
    if (value == Prepared()) return;
    if (!value) {
        FreeStatement();
        return;
    }
    // The flag is set before allocating and cleared again if AllocStatement raises.
    SetDBFlag(dbfPrepared, true);
    try {
        statement_ = AllocStatement();
    } catch (...) {
        SetDBFlag(dbfPrepared, false);
        throw;
    }
}

void TStatementDataSet::FreeStatement()
{
    // The statement pointer and flag are cleared even when there is no engine to free it.
    if (Engine()) Engine()->QFree(statement_);
    statement_ = nullptr;
    SetDBFlag(dbfPrepared, false);
}

void TStatementDataSet::BindParams()
{
    TParamValues values;
    for (const TParam* param : BoundParams()) values.Add(param);
    // With no bound parameters QSetParams is not called.
    if (values.Options().Count > 0) Check(Engine()->QSetParams(statement_, values.Options()));
}

TBaseTable* TStatementDataSet::Execute(bool wantCursor)
{
    if (!Prepared()) {
        // A statement prepared only to run is marked so that the run or cursor end unprepares it.
        Prepare();
        preparedForRun_ = true;
    }
    TBaseTable* cursor = nullptr;
    BindParams();
    Check(Engine()->QExec(statement_, wantCursor ? &cursor : nullptr));
    return cursor;
}

TBaseTable* TStatementDataSet::CreateHandle() { return Execute(true); }

void TStatementDataSet::CloseCursor()
{
    TDBDataSet::CloseCursor();
    // Only a statement that Execute prepared itself is unprepared.
    if (preparedForRun_) Unprepare();
}

void TStatementDataSet::Run()
{
    CheckInactive();
    // EndRun clears the flag and unprepares on both success and failure.
    SetDBFlag(dbfExecSQL, true);
    try {
        Execute(false);
    } catch (...) {
        EndRun();
        throw;
    }
    EndRun();
}

void TStatementDataSet::EndRun()
{
    if (preparedForRun_) Unprepare();
    SetDBFlag(dbfExecSQL, false);
}

// ---- TQuery ----

TQuery::TQuery(TComponent* owner) : TStatementDataSet(owner), sql_(std::make_unique<TStringList>())
{
    // Any change to the SQL lines closes, unprepares and reparses.
    sql_->OnChange = [this](TObject*) { QueryChanged(); };
}

// Detached so that destroying sql_ cannot call back into a query being destroyed.
TQuery::~TQuery() { sql_->OnChange = nullptr; }

void TQuery::Publish(TPublisher<TQuery>& p)
{
    p.Property("ParamCheck", &TQuery::ParamCheck).Default(true);
    p.Property("Params", &TQuery::Params, &TQuery::SetParams);
    p.Property("RequestLive", &TQuery::RequestLive).Default(false);
    p.Property("SQL", &TQuery::SQL, &TQuery::SetSQL);
}

void TQuery::QueryChanged()
{
    Close();
    Unprepare();
    std::string text;
    // paramOrder_ is kept even with ParamCheck off, so binding then needs Params holding every
    // name, or ParamByName raises.
    paramOrder_ = ParseSQLParams(sql_->Text(), text);
    if (!ParamCheck) return;
    TParams params;
    // A name used twice gets one parameter, which then keeps its old value through AssignValues.
    for (const std::string& name : paramOrder_)
        if (!params.FindParam(name)) params.CreateParam(ftUnknown, name, ptInput);
    params.AssignValues(Params());
    Params()->Assign(&params);
}

std::string TQuery::Text() const
{
    std::string text;
    ParseSQLParams(sql_->Text(), text);
    return text;
}

std::vector<const TParam*> TQuery::BoundParams() const
{
    std::vector<const TParam*> params;
    // A repeated name is bound once for each of its "?" marks.
    for (const std::string& name : paramOrder_) params.push_back(ParamByName(name));
    return params;
}

TSqlStmt* TQuery::AllocStatement()
{
    TSqlStmt* statement = nullptr;
    Check(Engine()->QAlloc(DBHandle(), qrylangSQL, statement));
    const Word result = Engine()->QPrepare(statement, Text());
    // A failed QPrepare frees the allocated statement before Check raises.
    if (result != 0) {
        Engine()->QFree(statement);
        Check(result);
    }
    return statement;
}

bool TQuery::GetCanModify() { return RequestLive && TStatementDataSet::GetCanModify(); }

// ---- TStoredProc ----

void TStoredProc::Publish(TPublisher<TStoredProc>& p)
{
    p.Property("Params", &TStoredProc::Params, &TStoredProc::SetParams);
    p.Property("StoredProcName", &TStoredProc::StoredProcName, &TStoredProc::SetStoredProcName);
}

void TStoredProc::SetStoredProcName(const std::string& value)
{
    // Setting the same name does nothing, so an open procedure stays open.
    if (value == storedProcName_) return;
    Close();
    Unprepare();
    storedProcName_ = value;
}

std::vector<const TParam*> TStoredProc::BoundParams() const
{
    std::vector<const TParam*> params;
    for (Integer i = 0; i < Params()->Count(); ++i) {
        const TParam* param = Params()->Items(i);
        // Output and result parameters are left out; all others are sent in their list order.
        if (param->ParamType() != ptOutput && param->ParamType() != ptResult) params.push_back(param);
    }
    return params;
}

TSqlStmt* TStoredProc::AllocStatement()
{
    TSqlStmt* statement = nullptr;
    Check(Engine()->QPrepareProc(DBHandle(), storedProcName_, statement));
    return statement;
}
