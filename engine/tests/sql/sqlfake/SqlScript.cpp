/*
 * Provides a scripted SQL requester: each DLL exporting SqlFakeSetHook gets the static Hook, which
 * hands the entry name and raw argument slots to the singleton's Dispatch. Dispatch records every
 * call in Calls and keeps per-cursor state (compiled text, substituted values, current row) in
 * cursors_. It answers from Results, keyed by the statement text after @variables are replaced by
 * their values. Statuses overrides the final status of any entry by name, and tests fill Results,
 * LocalNames, RemoteNames and Major before the code under test runs. Install resets all of it.
 */
#include "engine/tests/sql/sqlfake/SqlScript.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/tests/sql/sqlfake/SqlFakeHook.h"

namespace {

// Shared by every result and untouched by Reset, so row ids stay distinct for the whole process
// and a position fetch can find a row by id.
Integer nextRowId = 1;

template <class T>
T* Arg(const intptr_t* args, int index)
{
    return reinterpret_cast<T*>(args[index]);
}

// A null argument yields an empty string, so a null login field shows as nothing between the bars.
std::string Text(const intptr_t* args, int index)
{
    const char* text = Arg<const char>(args, index);
    return text ? text : "";
}

bool IsVariableChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// xInsert, xUpdate and xRemove accept only this column list; any other gives SqlBadArgument.
bool IsAllColumns(const void* fields)
{
    static const Byte allColumns[4] = {4, '*', '.', '*'};
    return std::memcmp(fields, allColumns, 4) == 0;
}

}  // namespace

// Sums the column sizes in a Word, which wraps past 65535.
Word TSqlResult::DataSize() const
{
    Word size = 0;
    for (const TSqlColumn& column : Columns) size = Word(size + column.Size);
    return size;
}

// The data is padded with zeros or cut to DataSize; {'A','N','N'} for one 8-byte column gets five
// zero bytes. Each row takes the next shared id.
void TSqlResult::AddRow(const std::vector<Byte>& data)
{
    TSqlRow row{nextRowId++, data};
    row.Data.resize(DataSize());
    Rows.push_back(row);
}

// Function-local static, so the static Hook reaches the same instance as the tests.
TSqlScript& TSqlScript::Instance()
{
    static TSqlScript script;
    return script;
}

namespace {

void SetHook(HMODULE module, SqlFakeHook hook)
{
    const auto setHook =
        reinterpret_cast<SqlFakeSetHookProc>(reinterpret_cast<void*>(GetProcAddress(module, "SqlFakeSetHook")));
    // A module without the export is skipped; passing nullptr unhooks it.
    if (setHook) setHook(hook);
}

}  // namespace

// A library that fails to load is not kept, but Reset runs either way, so each Install wipes the
// script. Every loaded module is freed once by Uninstall.
void TSqlScript::Install(const char* dllName)
{
    const HMODULE module = LoadLibraryA(dllName);
    if (module) {
        SetHook(module, &TSqlScript::Hook);
        modules_.push_back(module);
    }
    Reset();
}

void TSqlScript::Uninstall()
{
    for (const HMODULE module : modules_) {
        SetHook(module, nullptr);
        FreeLibrary(module);
    }
    modules_.clear();
}

void TSqlScript::Reset()
{
    Major = 4;
    Statuses.clear();
    Results.clear();
    LocalNames.clear();
    RemoteNames.clear();
    Calls.clear();
    cursors_.clear();
    nextCursor_ = 1;
}

std::vector<std::string> TSqlScript::Entries() const
{
    std::vector<std::string> entries;
    for (const TSqlCall& call : Calls) entries.push_back(call.Entry);
    return entries;
}

Integer TSqlScript::CountOf(const std::string& entry) const
{
    return Integer(std::count_if(Calls.begin(), Calls.end(), [&](const TSqlCall& c) { return c.Entry == entry; }));
}

const TSqlCall* TSqlScript::Last(const std::string& entry) const
{
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it)
        if (it->Entry == entry) return &*it;
    return nullptr;
}

// operator[] creates an empty cursor entry for an unknown id.
TSqlResult& TSqlScript::ResultOf(Integer cursor)
{
    return ResultOf(cursors_[cursor]);
}

Integer TSqlScript::CurrentRow(Integer cursor) const
{
    const auto it = cursors_.find(cursor);
    return it == cursors_.end() ? -1 : it->second.Row;
}

TSqlResult& TSqlScript::ResultOf(TCursor& cursor)
{
    bool unresolved = false;
    // operator[] creates an empty result for an unknown statement text.
    return Results[Statement(cursor, unresolved)];
}

// Replaces each @name outside single quotes by its substituted value, a name being the run of
// letters, digits and underscores after "@". An unknown name is copied as written and sets
// unresolved. With Values {QVAR0000: "7"}, the text "A = @QVAR0000" gives "A = 7".
std::string TSqlScript::Statement(const TCursor& cursor, bool& unresolved)
{
    const std::string& text = cursor.Text;
    std::string statement;
    unresolved = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') quoted = !quoted;
        if (quoted || text[i] != '@') {
            statement += text[i];
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && IsVariableChar(text[end])) ++end;
        const auto value = cursor.Values.find(text.substr(i + 1, end - i - 1));
        if (value == cursor.Values.end()) {
            unresolved = true;
            statement += text.substr(i, end - i);
        } else {
            statement += value->second;
        }
        // Set to end-1 so the loop's ++i resumes at the first character after the name.
        i = end - 1;
    }
    return statement;
}

SmallInt TSqlScript::Compile(TCursor& cursor, const std::string& text)
{
    // Recompiling clears the cursor's values and row, so earlier substitutions do not carry over.
    cursor = TCursor{};
    cursor.Text = text;
    bool unresolved = false;
    const std::string statement = Statement(cursor, unresolved);
    if (unresolved) return SqlUnresolved;
    return Results.count(statement) ? SmallInt(0) : SqlUnscripted;
}

// Resolves again with the values substituted since compile. On success, the resolved text goes
// back to Dispatch as the recorded call text, and the row moves before the first.
SmallInt TSqlScript::Execute(TCursor& cursor, std::string& statement)
{
    bool unresolved = false;
    statement = Statement(cursor, unresolved);
    if (unresolved) return SqlUnresolved;
    if (!Results.count(statement)) return SqlUnscripted;
    cursor.Row = -1;
    return 0;
}

TSqlScript::TCursor* TSqlScript::CursorOf(Integer id)
{
    const auto it = cursors_.find(id);
    return it == cursors_.end() ? nullptr : &it->second;
}

int16_t TSqlScript::Hook(const char* entry, const intptr_t* args, int)
{
    return Instance().Dispatch(entry, args);
}

// The scripted status replaces the computed one only after the call's effects have run. A compile
// scripted to fail still records its text and compiles the cursor.
SmallInt TSqlScript::Answer(const std::string& entry, SmallInt status)
{
    const auto it = Statuses.find(entry);
    return it == Statuses.end() ? status : it->second;
}

SmallInt TSqlScript::Dispatch(const std::string& entry, const intptr_t* args)
{
    TSqlCall call;
    call.Entry = entry;
    // Every entry except these takes its cursor id in the first slot; any name starting with "SQL"
    // counts as having no cursor.
    const bool hasCursor = entry != "_XQLCursor" && entry.rfind("SQL", 0) != 0 && entry != "_XQLLogin" &&
                           entry != "_XQLLogout" && entry != "XQLVersion" && entry != "xReset";
    if (hasCursor) call.Cursor = Integer(SmallInt(args[0]));
    TCursor* cursor = hasCursor ? CursorOf(call.Cursor) : nullptr;
    SmallInt status = 0;

    if (hasCursor && !cursor) {
        // For an unknown cursor, the row-count out-argument of the write entries is zeroed; other
        // out-arguments are left untouched.
        if (entry == "xInsert" || entry == "xUpdate" || entry == "xRemove") *Arg<Integer>(args, 3) = 0;
        status = SqlNoCursor;
    } else if (entry == "_XQLCursor") {
        // Ids increase from 1 and are not reused until Reset.
        cursors_[nextCursor_] = TCursor{};
        *Arg<SmallInt>(args, 0) = SmallInt(nextCursor_++);
    } else if (entry == "_XQLCompile") {
        call.Text = Text(args, 2);
        status = Compile(*cursor, call.Text);
    } else if (entry == "_XQLFree") {
        cursors_.erase(call.Cursor);
    } else if (entry == "XQLSubst") {
        call.Option = Integer(args[1]);
        const std::string name(Arg<const char>(args, 3));
        // The value length comes from slot 4, so a value needs no terminating zero, as with the
        // 8-character text parameter.
        const std::string value(Arg<const char>(args, 5), size_t(SmallInt(args[4])));
        call.Text = name + "=" + value;
        cursor->Values[name] = value;
    } else if (entry == "XQLExec") {
        status = Execute(*cursor, call.Text);
    } else if (entry == "_XQLFetch") {
        call.Option = Integer(args[1]);
        status = Fetch(*cursor, SmallInt(args[1]), *Arg<Integer>(args, 2), Arg<Byte>(args, 3), *Arg<Integer>(args, 4));
    } else if (entry == "xFetch") {
        call.Option = Integer(args[2]);
        status = PositionFetch(*cursor, SmallInt(args[2]), Arg<Byte>(args, 5), *Arg<Integer>(args, 3));
    } else if (entry == "XQLDescribe") {
        call.Option = Integer(args[1]);
        status = Describe(*cursor, args);
    } else if (entry == "xInsert" || entry == "xUpdate" || entry == "xRemove") {
        call.Option = Integer(*Arg<Integer>(args, 3));
        // Records the leading length word of the first record buffer.
        if (entry != "xRemove") call.Text = std::to_string(*reinterpret_cast<const Word*>(args[4]));
        if (!IsAllColumns(Arg<const void>(args, 2))) status = SqlBadArgument;
        else if (entry == "xInsert") status = Insert(*cursor, *Arg<Integer>(args, 3), Arg<const Byte>(args, 4));
        else if (entry == "xUpdate") status = Update(*cursor, *Arg<Integer>(args, 3), Arg<const Byte>(args, 4));
        else status = Remove(*cursor, *Arg<Integer>(args, 3));
    } else if (entry == "_XQLLogin") {
        call.Option = Integer(args[5]);
        call.Text = Text(args, 0) + "|" + Text(args, 1) + "|" + Text(args, 2) + "|" + Text(args, 3);
    } else if (entry == "XQLVersion") {
        auto* version = Arg<Byte>(args, 0);
        call.Option = *reinterpret_cast<const Word*>(version + 4);
        call.Text.assign(reinterpret_cast<const char*>(version), 4);
        // Major is written at byte 12 only for an "XVER" request.
        if (std::memcmp(version, "XVER", 4) == 0) std::memcpy(version + 12, &Major, 2);
    } else if (entry == "SQLGetCountDatabaseNames") {
        *Arg<SmallInt>(args, 0) = SmallInt(LocalNames.size());
    } else if (entry == "SQLGetCountRemoteDatabaseNames") {
        *Arg<SmallInt>(args, 0) = SmallInt(RemoteNames.size());
    } else if (entry == "SQLGetDatabaseNames" || entry == "SQLGetRemoteDatabaseNames") {
        call.Option = Integer(SmallInt(args[0]));
        status = DatabaseName(entry == "SQLGetDatabaseNames" ? LocalNames : RemoteNames, call.Option,
                              Arg<char>(args, 1));
    }
    Calls.push_back(call);
    return Answer(entry, status);
}

// Writes the length word (2 + data size) and then the data; one 8-byte column gives length 10.
void TSqlScript::PutRow(const TSqlResult& result, const TSqlRow& row, Byte* dest) const
{
    const Word size = result.DataSize();
    const Word length = Word(2 + size);
    std::memcpy(dest, &length, 2);
    std::memcpy(dest + 2, row.Data.data(), size);
}

SmallInt TSqlScript::Fetch(TCursor& cursor, SmallInt option, Integer& length, Byte* buffer, Integer& count)
{
    TSqlResult& result = ResultOf(cursor);
    const Integer rows = Integer(result.Rows.size());
    // A requested count below 1 still fetches one row.
    const Integer wanted = std::max<Integer>(count, 1);
    const Word stride = result.RowStride();
    count = 0;
    const auto one = [&](Integer row) -> SmallInt {
        PutRow(result, result.Rows[size_t(row)], buffer);
        count = 1;
        length = stride;
        return 0;
    };
    // Option 0 re-reads the current row, giving count 0 and status 0 when off the rows. Option 3
    // steps back and 4 jumps to the last row. Option 1 restarts before the first row and then
    // reads forward like 2.
    switch (option & ~SqlLockOption) {
    case 0:
        return cursor.Row < 0 || cursor.Row >= rows ? SmallInt(0) : one(cursor.Row);
    case 3:
        if (cursor.Row <= 0) {
            cursor.Row = -1;
            return SqlNoMoreRows;
        }
        return one(--cursor.Row);
    case 4:
        cursor.Row = rows - 1;
        return rows == 0 ? SqlNoMoreRows : one(cursor.Row);
    case 1:
        cursor.Row = -1;
        [[fallthrough]];
    case 2:
        break;
    default:
        return SqlBadArgument;
    }
    // Rows are packed RowStride apart. With three rows, Row -1 and a count of 2, rows 0 and 1 are
    // read with status 0; the next call gets only row 2 and SqlNoMoreRows.
    while (count < wanted && cursor.Row + 1 < rows) {
        PutRow(result, result.Rows[size_t(++cursor.Row)], buffer + count * stride);
        ++count;
    }
    length = count * stride;
    if (count == wanted) return 0;
    // With nothing left, the row moves past the end, so a following option 3 returns the last row.
    if (count == 0) cursor.Row = rows;
    return SqlNoMoreRows;
}

SmallInt TSqlScript::PositionFetch(TCursor& cursor, SmallInt option, Byte* buffer, Integer& count)
{
    TSqlResult& result = ResultOf(cursor);
    count = 0;
    // Option 5 returns the current row's id as a 4-byte payload after a length word of 4.
    if (option == 5) {
        if (cursor.Row < 0 || cursor.Row >= Integer(result.Rows.size())) return 0;
        const Word length = 4;
        std::memcpy(buffer, &length, 2);
        std::memcpy(buffer + 2, &result.Rows[size_t(cursor.Row)].Id, 4);
        count = 1;
        return 0;
    }
    if ((option & ~SqlLockOption) != 256) return SqlBadArgument;
    Integer id = 0;
    // The wanted id is read from after the buffer's length word. An unknown id gives count 0 and
    // status 0 without moving the row.
    std::memcpy(&id, buffer + 2, 4);
    for (size_t i = 0; i < result.Rows.size(); ++i) {
        if (result.Rows[i].Id != id) continue;
        cursor.Row = Integer(i);
        PutRow(result, result.Rows[i], buffer);
        count = 1;
        return 0;
    }
    return 0;
}

SmallInt TSqlScript::Describe(TCursor& cursor, const intptr_t* args)
{
    TSqlResult& result = ResultOf(cursor);
    const Integer column = Integer(SmallInt(args[1]));
    // Columns are numbered from 1; a number outside that range answers 804.
    if (column < 1 || column > Integer(result.Columns.size())) return 804;
    const TSqlColumn& c = result.Columns[size_t(column - 1)];
    *Arg<SmallInt>(args, 2) = c.Type;
    *Arg<SmallInt>(args, 3) = c.Size;
    *Arg<SmallInt>(args, 4) = c.Decimals;
    *Arg<SmallInt>(args, 5) = c.Size;
    SmallInt& nameLength = *Arg<SmallInt>(args, 6);
    // The name is cut to the caller's nameLength, a negative length counting as 0, and gets no
    // terminating zero. nameLength returns the copied length.
    const size_t length = std::min<size_t>(c.Name.size(), size_t(std::max<SmallInt>(nameLength, 0)));
    std::memcpy(Arg<char>(args, 7), c.Name.data(), length);
    nameLength = SmallInt(length);
    return 0;
}

SmallInt TSqlScript::Insert(TCursor& cursor, Integer& count, const Byte* records)
{
    TSqlResult& result = ResultOf(cursor);
    const Integer wanted = count;
    // Each record goes right after the current row and becomes current, so a batch keeps its
    // order. Inserting two records into an empty result from Row -1 puts them at 0 and 1, leaving
    // Row at 1.
    for (count = 0; count < wanted; ++count) {
        const Byte* record = records + count * result.RowStride();
        TSqlRow row{nextRowId++, std::vector<Byte>(record + 2, record + 2 + result.DataSize())};
        const Integer at = std::clamp<Integer>(cursor.Row + 1, 0, Integer(result.Rows.size()));
        result.Rows.insert(result.Rows.begin() + at, row);
        cursor.Row = at;
    }
    return 0;
}

SmallInt TSqlScript::Update(TCursor& cursor, Integer& count, const Byte* records)
{
    TSqlResult& result = ResultOf(cursor);
    count = 0;
    // Only the current row can be updated; off the rows the count is 0 with SqlNoCurrentRow.
    if (cursor.Row < 0 || cursor.Row >= Integer(result.Rows.size())) return SqlNoCurrentRow;
    result.Rows[size_t(cursor.Row)].Data.assign(records + 2, records + 2 + result.DataSize());
    count = 1;
    return 0;
}

SmallInt TSqlScript::Remove(TCursor& cursor, Integer& count)
{
    TSqlResult& result = ResultOf(cursor);
    count = 0;
    if (cursor.Row < 0 || cursor.Row >= Integer(result.Rows.size())) return SqlNoCurrentRow;
    result.Rows.erase(result.Rows.begin() + cursor.Row);
    --cursor.Row;  // the next fetch gives the row after the removed one
    count = 1;
    return 0;
}

SmallInt TSqlScript::DatabaseName(const std::vector<std::string>& names, Integer index, char* name)
{
    if (index < 0 || index >= Integer(names.size())) return SqlBadArgument;
    // Fills exactly SqlNameLength bytes, padded with spaces and without a terminating zero; longer
    // names are cut.
    std::memset(name, ' ', SqlNameLength);
    std::memcpy(name, names[size_t(index)].data(), std::min<size_t>(names[size_t(index)].size(), SqlNameLength));
    return 0;
}
