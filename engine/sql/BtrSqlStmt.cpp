/*
 * Maps the engine's statement calls onto the SQL requester, with one requester cursor per
 * statement. Text set on a statement has its parameter marks rewritten into requester substitution
 * names. Prepare allocates a cursor with XqlCursor and compiles the text into it. SetParams turns
 * each unnamed parameter value into text and substitutes it under the matching QVAR name. Execute
 * either runs the cursor or hands it to a new cursor table. A cursorId_ of -1 means no cursor:
 * FreeCursor returns to that state after a text change, and PrepareWhenNeeded compiles again
 * lazily.
 */
#include "engine/sql/BtrSqlStmt.h"

#include <cstdio>
#include <cstring>

#include "engine/btrieve/BtrError.h"
#include "engine/core/BseDb.h"
#include "engine/core/BseError.h"
#include "engine/core/BseFields.h"
#include "engine/core/BseSess.h"
#include "engine/sql/BtrSqlAgg.h"
#include "engine/sql/BtrSqlLoad.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/FloatConv.h"

namespace {

constexpr SmallInt ProcedureKind = 1;

std::string VariableName(Integer number)
{
    char name[16];
    // The width 4.4 zero-pads, so 7 gives "QVAR0007"; numbers above 9999 simply grow longer within
    // the 16-byte buffer.
    std::snprintf(name, sizeof name, "QVAR%4.4d", int(number));
    return name;
}

template <class T>
T ValueAt(const Byte* value)
{
    T result{};
    // Copies byte-wise, because values in the packed parameter buffer need not be aligned for T.
    std::memcpy(&result, value, sizeof result);
    return result;
}

// A text parameter ends at its zero or, when the descriptor gives a length, within it.
std::string TextValue(const Byte* value, Word length)
{
    const auto* text = reinterpret_cast<const char*>(value);
    // A zero length means the descriptor gives no bound, so the text runs to its terminator;
    // otherwise strnlen stops within length.
    return length > 0 ? std::string(text, strnlen(text, length)) : std::string(text);
}

// A date-time as the requester reads one: the date text, a blank and the time text (also at midnight).
std::string DateTimeText(TDateTime value) { return DateToStr(value) + " " + TimeToStr(value); }

// A parameter whose descriptor points at a blank indicator is null.
bool IsNullParameter(const FLDDesc& descriptor, const Byte* values)
{
    // An iNullOffset of 0 means the parameter carries no indicator.
    return descriptor.iNullOffset != 0 && ValueAt<TFieldState>(values + descriptor.iNullOffset).Blank == -1;
}

// A parameter value of the descriptor's logical type as the text the requester substitutes.
std::string ParameterText(const FLDDesc& descriptor, const Byte* value)
{
    switch (descriptor.iFldType) {
    case fldZSTRING: return TextValue(value, descriptor.iLen);
    // The stored Integer is a day number; subtracting DateDelta gives the TDateTime day.
    case fldDATE: return DateToStr(TDateTime(ValueAt<Integer>(value) - DateDelta));
    case fldBOOL: return ValueAt<SmallInt>(value) != 0 ? "TRUE" : "FALSE";
    case fldINT16: return std::to_string(ValueAt<SmallInt>(value));
    case fldINT32: return std::to_string(ValueAt<Integer>(value));
    case fldUINT16: return std::to_string(ValueAt<Word>(value));
    case fldUINT32: return std::to_string(ValueAt<Cardinal>(value));
    case fldINT64: return std::to_string(ValueAt<int64_t>(value));
    case fldUINT64: return std::to_string(ValueAt<uint64_t>(value));
    case fldFLOAT:
    case fldBCD:
    // BCD and both float types are read as one double.
    case fldFLOATIEEE: return FloatToStr(ValueAt<double>(value));
    // Milliseconds since midnight divided by MSecsPerDay give the fraction of a day.
    case fldTIME: return TimeToStr(TDateTime(double(ValueAt<Integer>(value)) / MSecsPerDay));
    case fldTIMESTAMP: return DateTimeText(TimeStampToDateTime(MSecsToTimeStamp(ValueAt<double>(value))));
    // Other types are substituted as empty text.
    default: return "";
    }
}

}  // namespace

// Example: "a = ? AND b = :x AND c = '?'" becomes "a = @QVAR0000 AND b = @x AND c = '?'" with
// count 1; marks inside quotes are kept.
std::string SubstituteSqlParameters(const std::string& text, Integer& count)
{
    std::string result;
    result.reserve(text.size());
    count = 0;
    bool quoted = false;
    for (const char c : text) {
        // Toggled before the test, so both quote characters themselves are copied unchanged.
        if (c == '\'') quoted = !quoted;
        if (quoted || (c != ':' && c != '?'))
            result += c;
        else if (c == ':')
            result += '@';
        else
            result += "@" + VariableName(count++);
    }
    return result;
}

TSSQLSqlStmt::TSSQLSqlStmt(TBaseDatabase* owner, SmallInt kind, const char* text, TBoreaCollection* collection,
                           const Byte* clientId)
        : TSqlStmt(owner, kind, text, collection), clientId_(clientId)
{
}

void TSSQLSqlStmt::SetText(const char* text)
{
    FreeCursor();
    if (!text) {
        TSqlStmt::SetText(nullptr);
        return;
    }
    Integer count = 0;
    // The count is not needed here; SetParams numbers the variables itself, in the same order.
    TSqlStmt::SetText(SubstituteSqlParameters(text, count).c_str());
}

void TSSQLSqlStmt::AfterCreate()
{
    Prepare();
}

void TSSQLSqlStmt::BeforeDestroy()
{
    FreeCursor();
}

void TSSQLSqlStmt::FreeCursor()
{
    if (cursorId_ < 0) return;
    XqlFree(cursorId_);
    cursorId_ = -1;
}

void TSSQLSqlStmt::Prepare()
{
    FreeCursor();
    // Without text the statement keeps no cursor.
    if (!HasText()) return;
    SmallInt cursorId = -1;
    // A local id is used so that cursorId_ stays -1 when XqlCursor fails.
    CheckSqlStatus(XqlCursor(cursorId));
    cursorId_ = cursorId;
    std::string text = Text();
    SmallInt length = SmallInt(text.size());
    const SmallInt status = XqlCompile(cursorId_, length, text.c_str());
    // An unresolved substitution is accepted because the @QVAR values arrive later through
    // SetParams.
    if (status != SqlStatus::UnresolvedSubstitution) CheckSqlStatus(status);
}

void TSSQLSqlStmt::PrepareWhenNeeded()
{
    // Recompiles after SetText has freed the cursor.
    if (cursorId_ < 0) Prepare();
}

void TSSQLSqlStmt::SetParams(const TDatabaseOptions& parameters)
{
    PrepareWhenNeeded();
    Integer number = 0;
    for (Word i = 0; i < parameters.Count; ++i) {
        const FLDDesc& descriptor = parameters.Descriptors[i];
        // Named descriptors are skipped; the unnamed ones are numbered from 0, matching the "?"
        // marks numbered by SubstituteSqlParameters.
        if (descriptor.szName[0] != '\0') continue;
        const std::string value = IsNullParameter(descriptor, parameters.Values)
                ? std::string("NULL")
                : ParameterText(descriptor, parameters.Values + descriptor.iOffset);
        const std::string name = VariableName(number++);
        // The name's length counts its terminator, while the value's length does not.
        CheckSqlStatus(XqlSubst(cursorId_, 1, SmallInt(name.size() + 1), name.c_str(), SmallInt(value.size()),
                                value.c_str()));
    }
}

void TSSQLSqlStmt::Execute(TBaseTable** result)
{
    PrepareWhenNeeded();
    if (!result) {
        CheckSqlStatus(XqlExec(cursorId_));
        return;
    }
    auto* database = static_cast<TBaseDatabase*>(Owner());
    // Both cursor tables join the owner database's Tables() and share this statement's cursor; if
    // Open raises, the table is freed and the error rethrown.
    TBtrSqlBaseTable* cursor =
        Kind() == ProcedureKind
            ? CreateObject<TBtrSqlAggTable>(database, database->Tables(), clientId_, cursorId_)
            : CreateObject<TBtrSqlBaseTable>(database, database->Tables(), clientId_, cursorId_);
    try {
        cursor->Open();
    } catch (...) {
        cursor->Free();
        throw;
    }
    *result = cursor;
}
