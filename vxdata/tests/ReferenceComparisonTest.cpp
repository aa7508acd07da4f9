// The library against a reference database: random records with fixed seeds, written through the library's table
// to a record file and as rows of SQLite (the native sqlite3 program, started from under Wine), then random filters
// in both grammars, ranges, key searches and locates answered by both and compared record for record.
// DUN_REFERENCE_SEEDS=N runs N seeds in place of three.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/NativeData.h"
#include "requester/bench/NativeRun.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/FloatConv.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringRoutines.h"
#include "rtl/Strings.h"
#include "rtl/WinApi.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/DictionaryFolderTest.h"

namespace {

using Ids = std::vector<int>;

// ---- the records ----

enum TColumn { cName, cQty, cBig, cCnt, cAmount, cRate, cPrice, cDay, cAt, cFlag, cColumns };

struct TColumnInfo {
    const char* Name;
    bool Text;
};

const TColumnInfo Columns[cColumns] = {{"Name", true},  {"Qty", false},   {"Big", false}, {"Cnt", false},
                                       {"Amount", false}, {"Rate", false}, {"Price", false}, {"Day", false},
                                       {"At", false},     {"Flag", false}};

// A record as written: text (ANSI) or a number per column, nothing for a field left blank. Dates are native day
// numbers, times milliseconds after midnight, flags 0 or 1, 4-byte floats the float's value.
struct TRecord {
    int Id = 0;
    std::string Name;
    std::optional<double> Numbers[cColumns];
};

std::string CodeOf(int id)
{
    char code[8];
    std::snprintf(code, sizeof code, "R%05d", id);
    return code;
}

const char* const NamePool[] = {"Smith", "smith", "SMITH", "M\xFCller", "m\xFCller", "M\xDCLLER", "Zo\xEB Z",
                                "\xC6r\xF6", "\xD6""d\xF6n", "Jones", "jones", "van Dyke", "abc", "ABD", "Ab"};

// A 4-byte float field holds the value rounded to 7 significant digits.
double AsFourByteFloat(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return double(float(std::strtod(text, nullptr)));
}

class TRecordMaker {
public:
    explicit TRecordMaker(unsigned seed) : random_(seed) {}

    TRecord Make(int id)
    {
        TRecord r;
        r.Id = id;
        if (Chance(90)) r.Name = Chance(60) ? NamePool[Below(std::size(NamePool))] : Letters();
        Maybe(r, cQty, [&] { return Chance(10) ? Pick({-32768, 32767, -1, 1}) : double(Between(-32768, 32767)); });
        Maybe(r, cBig, [&] {
            return Chance(10) ? Pick({-2147483648.0, 2147483647.0}) : double(Between(-2147483647, 2147483647));
        });
        Maybe(r, cCnt, [&] { return double(Between(0, 65535)); });
        Maybe(r, cAmount, [&] { return Chance(20) ? Pick({0.5, 0.25, 10.0}) : Between(-99999999, 99999999) / 100.0; });
        Maybe(r, cRate, [&] { return AsFourByteFloat(Chance(50) ? Between(-8000, 8000) / 8.0 : Between(-99999, 99999) / 7.0); });
        Maybe(r, cPrice, [&] { return Between(-99999999, 99999999) / 100.0; });
        Maybe(r, cDay, [&] { return double(Between(FirstDay, LastDay)); });
        Maybe(r, cAt, [&] { return double(Between(0, 86399) * 1000); });
        Maybe(r, cFlag, [&] { return double(Below(2)); });
        return r;
    }

    bool Chance(size_t percent) { return Below(100) < percent; }
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    int64_t Between(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random_); }
    double Pick(std::initializer_list<double> values) { return *(values.begin() + Below(values.size())); }

    static inline const int FirstDay = DateTimeToNativeDate(EncodeDate(1753, 1, 1));
    static inline const int LastDay = DateTimeToNativeDate(EncodeDate(2099, 12, 31));

private:
    void Maybe(TRecord& r, TColumn column, const std::function<double()>& value)
    {
        if (Chance(85)) r.Numbers[column] = value();
    }

    std::string Letters()
    {
        std::string text;
        for (size_t i = 0, n = 1 + Below(8); i < n; ++i) text += char((Chance(50) ? 'a' : 'A') + Below(4));
        return text;
    }

    std::mt19937 random_;
};

// ---- the rules where the engine answers what SQL does not ----
//
// Stated once: each is how the engine's filters and keys read a record.
// - A blank field reads as 0 (text as empty text): it compares and orders as that value (keys so order blanks first).
// - A field whose value reads as 0 (an integer 0, a float 0, the first date, midnight, false) is blank: IS NULL holds.
// - A 4-byte float is written rounded to 7 significant digits and compares widened to 8 bytes.
// - Text compares in the database's native character set, byte by byte; a case-insensitive key folds a to z only.
// - Duplicates of a key follow in the order of insertion; a descending key orders from the highest.
// - A nearest key past the last one the filters pass leaves the table on the last record they pass.
// - The library's filter grammar joins AND and OR alike, from the left; the dataset's binds AND first, as SQL does.
// - The empty text is no key value: a text key is searched for a text (a blank field's key is not the empty text's).
const char* const ReferenceView =
    "CREATE VIEW r AS SELECT id, COALESCE(name, CAST(X'' AS TEXT)) AS name, COALESCE(qty, 0) AS qty, "
    "COALESCE(big, 0) AS big, COALESCE(cnt, 0) AS cnt, COALESCE(amount, 0) AS amount, COALESCE(rate, 0) AS rate, "
    "COALESCE(price, 0) AS price, COALESCE(day, 0) AS day, COALESCE(at, 0) AS at, COALESCE(flag, 0) AS flag FROM t;";

std::string BlankTest(TColumn column, bool blank)
{
    const std::string name = LowerCase(Columns[column].Name);
    if (Columns[column].Text) return name + (blank ? " = ''" : " <> ''");
    return name + (blank ? " = 0" : " <> 0");
}

// Text in the database's native character set, as an SQL text of those bytes.
std::string NativeSqlText(const std::string& ansi)
{
    std::string native(ansi.size(), '\0');
    if (!ansi.empty()) CharToOemBuffA(ansi.data(), native.data(), DWORD(ansi.size()));
    std::string hex = "CAST(X'";
    for (char c : native) hex += Format("%.2X", {Integer(Byte(c))});
    return hex + "' AS TEXT)";
}

// ---- conditions in three languages ----

enum TGrammar { gDataset, gLibrary };

struct TCondition {
    TColumn Column;
    std::string Op;       // = <> < > <= >=, or "IS NULL" / "IS NOT NULL"
    std::string Text;     // a text constant
    double Number = 0;    // a numeric constant (dates native days, times milliseconds)
};

std::string DateText(double nativeDay)
{
    std::string text;
    DateTimeToString(text, "mm/dd/yyyy", NativeDateToDateTime(Integer(nativeDay)));
    return text;
}

std::string TimeText(double milliseconds)
{
    std::string text;
    DateTimeToString(text, "hh:nn:ss", NativeTimeToDateTime(Integer(milliseconds)));
    return text;
}

// Every digit a double needs to read back as itself.
std::string NumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string ConstantText(const TCondition& c, TGrammar grammar)
{
    const char quote = grammar == gDataset ? '\'' : '"';
    switch (c.Column) {
    case cName: return quote + c.Text + quote;
    case cDay: return quote + DateText(c.Number) + quote;
    case cAt: return quote + TimeText(c.Number) + quote;
    case cFlag: return c.Number != 0 ? "True" : "False";
    default: return NumberText(c.Number);
    }
}

std::string ConditionText(const TCondition& c, TGrammar grammar)
{
    const std::string name = Columns[c.Column].Name;
    if (c.Op.starts_with("IS")) return name + " " + c.Op;
    return name + " " + c.Op + " " + ConstantText(c, grammar);
}

std::string SqlConstant(const TCondition& c)
{
    if (c.Column == cName) return NativeSqlText(c.Text);
    if (c.Column == cFlag) return c.Number != 0 ? "1" : "0";
    return NumberText(c.Number);
}

std::string ConditionSql(const TCondition& c)
{
    if (c.Op == "IS NULL") return BlankTest(c.Column, true);
    if (c.Op == "IS NOT NULL") return BlankTest(c.Column, false);
    return LowerCase(Columns[c.Column].Name) + " " + c.Op + " " + SqlConstant(c);
}

// A filter: conditions joined by one operator each, left to right, in parentheses as written.
struct TFilter {
    std::vector<TCondition> Conditions;
    std::vector<std::string> Joins;  // AND / OR between condition i and i + 1
    bool Grouped = false;            // the last two conditions in parentheses

    std::string Text(TGrammar grammar) const
    {
        return Render([&](const TCondition& c) { return ConditionText(c, grammar); }, false);
    }
    // As the grammar reads the text.
    std::string Sql(TGrammar grammar) const { return Render(ConditionSql, grammar == gLibrary); }

private:
    std::string Render(const std::function<std::string(const TCondition&)>& term, bool fromTheLeft) const
    {
        std::string text;
        const size_t n = Conditions.size();
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) text += " " + Joins[i - 1] + " ";
            if (Grouped && n > 1 && i == n - 2) text += "(";
            text += "(" + term(Conditions[i]) + ")";
            if (Grouped && n > 1 && i == n - 1) text += ")";
            if (fromTheLeft && i > 0 && !(Grouped && i == n - 2)) text = "(" + text + ")";
        }
        return text;
    }
};

// ---- the comparison ----

struct TQuestion {
    std::string Description;
    std::string Sql;      // the ids of the answer, in order
    Ids EngineAnswer;
    bool Exact = true;    // false: the engine's single answer need only be among SQL's
    std::string EngineError;
};

class ReferenceComparison : public DictionaryFolderTest {
protected:
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        savedDateFormat_ = ShortDateFormat;
        savedDecimal_ = DecimalSeparator;
        ShortDateFormat = "mm/dd/yyyy";
        DateSeparator = '/';
        TimeSeparator = ':';
        DecimalSeparator = '.';
    }

    void TearDown() override
    {
        FreeTable(table_);
        ShortDateFormat = savedDateFormat_;
        DecimalSeparator = savedDecimal_;
        DictionaryFolderTest::TearDown();
    }

    // rec: Code (key 0), Name (key 1, case ignored), Qty (key 2), Big (key 3), Cnt, Amount (money), Rate (4-byte
    // float), Price (key 4), Day (key 5, descending), At, Flag.
    void MakeFile(const std::string& name)
    {
        using namespace KeyFlag;
        constexpr Word NoCase = 0x0400, Descending = 0x0040;
        const Word dup = Duplicates | Modifiable;
        MakeDictionary({FileEntry(1, name.c_str(), (name + ".dat").c_str())},
                       {FieldEntry(1, 1, "Code", BtrType::String, 0, 6), FieldEntry(2, 1, "Name", BtrType::String, 6, 14),
                        FieldEntry(3, 1, "Qty", BtrType::Integer, 20, 2), FieldEntry(4, 1, "Big", BtrType::Integer, 22, 4),
                        FieldEntry(5, 1, "Cnt", BtrType::Unsigned, 26, 2), FieldEntry(6, 1, "Amount", BtrType::Money, 28, 6),
                        FieldEntry(7, 1, "Rate", BtrType::Float, 34, 4), FieldEntry(8, 1, "Price", BtrType::Float, 38, 8),
                        FieldEntry(9, 1, "Day", BtrType::Date, 46, 4), FieldEntry(10, 1, "At", BtrType::Time, 50, 4),
                        FieldEntry(11, 1, "Flag", BtrType::Logical, 54, 2)});
        RequesterFolderTest::MakeFile(name + ".dat", {56,
                                                      {{1, 6, 0, BtrType::String},
                                                       {7, 14, dup | NoCase, BtrType::String},
                                                       {21, 2, dup, BtrType::Integer},
                                                       {23, 4, dup, BtrType::Integer},
                                                       {39, 8, dup, BtrType::Float},
                                                       {47, 4, dup | Descending, BtrType::Date}}});
    }

    void Write(const std::vector<TRecord>& records)
    {
        for (const TRecord& r : records) {
            table_->Append();
            table_->FieldByName("Code")->SetAsString(CodeOf(r.Id));
            if (!r.Name.empty()) table_->FieldByName("Name")->SetAsString(r.Name);
            for (int c = cQty; c < cColumns; ++c) {
                if (!r.Numbers[c]) continue;
                TField* field = table_->FieldByName(Columns[c].Name);
                const double value = *r.Numbers[c];
                if (c == cDay)
                    field->SetAsDateTime(NativeDateToDateTime(Integer(value)));
                else if (c == cAt)
                    field->SetAsDateTime(NativeTimeToDateTime(Integer(value)));
                else if (c == cFlag)
                    field->SetAsBoolean(value != 0);
                else
                    field->SetAsFloat(value);
            }
            table_->Post();
        }
    }

    static std::string InsertSql(const std::vector<TRecord>& records)
    {
        std::string sql =
            "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, big INTEGER, cnt INTEGER, amount REAL, "
            "rate REAL, price REAL, day INTEGER, at INTEGER, flag INTEGER);\n";
        sql += ReferenceView;
        sql += "\nBEGIN;\n";
        for (const TRecord& r : records) {
            sql += "INSERT INTO t VALUES(" + std::to_string(r.Id) + "," + (r.Name.empty() ? "NULL" : NativeSqlText(r.Name));
            for (int c = cQty; c < cColumns; ++c)
                sql += "," + (r.Numbers[c] ? NumberText(*r.Numbers[c]) : std::string("NULL"));
            sql += ");\n";
        }
        return sql + "COMMIT;\n";
    }

    int CurrentId() { return std::atoi(table_->FieldByName("Code")->AsString().c_str() + 1); }

    Ids Shown()
    {
        Ids ids;
        for (table_->First(); !table_->Eof(); table_->Next()) ids.push_back(CurrentId());
        return ids;
    }

    std::string savedDateFormat_;
    char savedDecimal_ = '.';
    TvxTable* table_ = nullptr;
};

bool AnsweredWhole(const std::string& outputPath)
{
    std::ifstream text(outputPath, std::ios::binary);
    for (std::string line; std::getline(text, line);)
        if (line == "END") return true;
    return false;
}

// Runs the script in the native sqlite3 and gives the ids after each "Q<n>" line.
std::map<int, Ids> RunSqlite(const std::string& folder, const std::string& script)
{
    const std::string scriptPath = folder + "\\reference.sql";
    const std::string outputPath = folder + "\\reference.out";
    std::ofstream(scriptPath, std::ios::binary) << script << "SELECT 'END';\n";
    bench::RunUnixProgram("Z:\\usr\\bin\\sqlite3", "-batch -bail :memory: \".read " + bench::UnixPath(scriptPath) + "\"",
                          outputPath, AnsweredWhole, 60000, 50);
    std::ifstream text(outputPath, std::ios::binary);
    std::map<int, Ids> answers;
    int question = -1;
    for (std::string line; std::getline(text, line) && line != "END";) {
        if (line.starts_with("Q"))
            answers[question = std::atoi(line.c_str() + 1)];
        else if (!line.empty() && (std::isdigit(Byte(line[0])) || line[0] == '-') && question >= 0)
            answers[question].push_back(std::atoi(line.c_str()));
        else if (!line.empty())
            throw std::runtime_error("sqlite3: " + line);
    }
    return answers;
}

// ---- the questions ----

class TQuestionMaker {
public:
    TQuestionMaker(TRecordMaker& random, const std::vector<TRecord>& records) : random_(random), records_(records) {}

    TCondition Condition(bool libraryGrammar)
    {
        static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
        TCondition c;
        c.Column = TColumn(random_.Below(cColumns));
        if (!libraryGrammar && random_.Chance(12)) {
            c.Op = random_.Chance(50) ? "IS NULL" : "IS NOT NULL";
            return c;
        }
        c.Op = c.Column == cFlag ? (random_.Chance(50) ? "=" : "<>") : ops[random_.Below(std::size(ops))];
        Constant(c);
        return c;
    }

    TFilter Filter(bool libraryGrammar)
    {
        TFilter f;
        const size_t n = 1 + random_.Below(3);
        for (size_t i = 0; i < n; ++i) {
            f.Conditions.push_back(Condition(libraryGrammar));
            if (i > 0) f.Joins.push_back(random_.Chance(50) ? "AND" : "OR");
        }
        f.Grouped = n > 2 && random_.Chance(50);
        return f;
    }

    // A constant from a record (so that equality finds some) or made up, numbers beyond a field's range included.
    void Constant(TCondition& c)
    {
        const TRecord& r = records_[random_.Below(records_.size())];
        if (c.Column == cName) {
            c.Text = random_.Chance(70) ? r.Name : NamePool[random_.Below(std::size(NamePool))];
            if (c.Text.empty()) c.Text = "Smith";
            return;
        }
        if (random_.Chance(70) && r.Numbers[c.Column]) {
            c.Number = *r.Numbers[c.Column];
            return;
        }
        switch (c.Column) {
        case cQty: c.Number = random_.Pick({40000, -40000, 65536, 0, 100}); break;
        case cBig: c.Number = random_.Pick({3000000000.0, -3000000000.0, 0, 12345}); break;
        case cCnt: c.Number = random_.Pick({-1, 65536, 70000, 0, 30000}); break;
        case cDay: c.Number = double(random_.Between(TRecordMaker::FirstDay, TRecordMaker::LastDay)); break;
        case cAt: c.Number = double(random_.Between(0, 86399) * 1000); break;
        case cFlag: c.Number = double(random_.Below(2)); break;
        default: c.Number = random_.Between(-999999, 999999) / 8.0; break;
        }
    }

    const TRecord& SomeRecordWithName()
    {
        for (;;) {
            const TRecord& r = records_[random_.Below(records_.size())];
            if (!r.Name.empty()) return r;
        }
    }

private:
    TRecordMaker& random_;
    const std::vector<TRecord>& records_;
};

struct TKey {
    const char* IndexName;
    TColumn Column;
    bool Descending;
};

const TKey Keys[] = {{" 1 - Name", cName, false},
                     {" 2 - Qty", cQty, false},
                     {" 3 - Big", cBig, false},
                     {" 4 - Price", cPrice, false},
                     {" 5 - Day", cDay, true}};

// The SQL of a key's column as the key compares it, and its order.
std::string KeySql(const TKey& key)
{
    const std::string name = LowerCase(Columns[key.Column].Name);
    return key.Column == cName ? "upper(" + name + ")" : name;
}

std::string KeyOrder(const TKey& key, bool reversed = false)
{
    return KeySql(key) + (key.Descending != reversed ? " DESC" : "") + (reversed ? ", id DESC" : ", id");
}

std::string KeyConstantSql(const TKey& key, const TRecord& r)
{
    if (key.Column == cName) return "upper(" + NativeSqlText(r.Name) + ")";
    return NumberText(r.Numbers[key.Column].value_or(0));
}

// The text's bytes in the native character set with a to z folded, as a case-insensitive key compares them.
std::string FoldedNative(const std::string& ansi)
{
    std::string native(ansi.size(), '\0');
    if (!ansi.empty()) CharToOemBuffA(ansi.data(), native.data(), DWORD(ansi.size()));
    for (char& c : native)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return native;
}

// Whether record a's key comes after record b's in the index's order.
bool KeyAfter(const TKey& key, const TRecord& a, const TRecord& b)
{
    if (key.Column == cName) return FoldedNative(a.Name) > FoldedNative(b.Name);
    const double x = a.Numbers[key.Column].value_or(0), y = b.Numbers[key.Column].value_or(0);
    return key.Descending ? x < y : x > y;
}

// A key value as the table takes it.
TVarRec KeyValue(const TKey& key, const TRecord& r)
{
    const double value = r.Numbers[key.Column].value_or(0);
    switch (key.Column) {
    case cName: return TVarRec(r.Name);
    case cDay: return TVarRec(value == 0 ? std::string() : DateText(value));
    case cPrice: return TVarRec(value);
    default: return TVarRec(Integer(value));
    }
}

unsigned SeedCount()
{
    const char* text = std::getenv("DUN_REFERENCE_SEEDS");
    return text && std::atoi(text) > 0 ? unsigned(std::atoi(text)) : 3u;
}

TEST_F(ReferenceComparison, TheLibraryAnswersAsTheReferenceDatabase)
{
    constexpr int RecordCount = 800;
    constexpr int FilterCount = 120;
    constexpr int KeyQuestionCount = 60;
    for (unsigned seed = 1; seed <= SeedCount(); ++seed) {
        const std::string name = "rec" + std::to_string(seed);
        MakeFile(name);
        TRecordMaker random(seed);
        std::vector<TRecord> records;
        for (int id = 1; id <= RecordCount; ++id) records.push_back(random.Make(id));
        FreeTable(table_);
        table_ = NewTable(name, " 0 - Code");
        table_->Open();
        Write(records);

        TQuestionMaker maker(random, records);
        std::vector<TQuestion> questions;
        auto ask = [&](const std::string& description, const std::string& sql, const std::function<Ids()>& engine,
                       bool exact = true) {
            TQuestion q{description, sql, {}, exact, {}};
            try {
                q.EngineAnswer = engine();
            } catch (const std::exception& e) {
                q.EngineError = e.what();
            }
            questions.push_back(std::move(q));
        };

        // Filters in the dataset's grammar and in the library's.
        for (int i = 0; i < FilterCount; ++i) {
            const bool library = i % 3 == 2;
            const TFilter f = maker.Filter(library);
            const std::string text = f.Text(library ? gLibrary : gDataset);
            ask((library ? "library filter " : "filter ") + text,
                "SELECT id FROM r WHERE " + f.Sql(library ? gLibrary : gDataset) + " ORDER BY id;",
                [&] {
                    if (library) {
                        TStringList lines;
                        lines.Add(text);
                        table_->SetvxFilter(&lines);
                        const Ids shown = Shown();
                        lines.Clear();
                        table_->SetvxFilter(&lines);
                        return shown;
                    }
                    table_->SetFilter(text);
                    table_->SetFiltered(true);
                    const Ids shown = Shown();
                    table_->SetFiltered(false);
                    return shown;
                });
        }

        // Ranges, key searches and locates on each key, under a filter half the time.
        for (int i = 0; i < KeyQuestionCount; ++i) {
            const TKey& key = Keys[random.Below(std::size(Keys))];
            const TRecord& low = maker.SomeRecordWithName();
            const TRecord& high = maker.SomeRecordWithName();
            const std::optional<TFilter> filter = random.Chance(50) ? std::optional(maker.Filter(false)) : std::nullopt;
            const std::string where = filter ? " AND (" + filter->Sql(gDataset) + ")" : "";
            const std::string under = filter ? " under " + filter->Text(gDataset) : "";
            auto onKey = [&](const std::function<Ids()>& body) {
                return [&, body] {
                    table_->SetIndexName(key.IndexName);
                    if (filter) table_->SetFilter(filter->Text(gDataset));
                    table_->SetFiltered(filter.has_value());
                    const Ids answer = body();
                    table_->CancelRange();
                    table_->SetFiltered(false);
                    table_->SetIndexName(" 0 - Code");
                    return answer;
                };
            };
            // A range from the key before to the one after, in the index's order.
            const bool swapped = KeyAfter(key, low, high);
            const TRecord& start = swapped ? high : low;
            const TRecord& end = swapped ? low : high;
            const std::string lowSql = KeyConstantSql(key, low), highSql = KeyConstantSql(key, high);
            ask(std::string("range on") + key.IndexName + under,
                "SELECT id FROM r WHERE " + KeySql(key) + " BETWEEN min(" + lowSql + "," + highSql + ") AND max(" +
                    lowSql + "," + highSql + ")" + where + " ORDER BY " + KeyOrder(key) + ";",
                onKey([&] {
                    table_->SetRange({KeyValue(key, start)}, {KeyValue(key, end)});
                    return Shown();
                }));
            ask(std::string("FindKey on") + key.IndexName + under,
                "SELECT id FROM r WHERE " + KeySql(key) + " = " + lowSql + where + " ORDER BY " + KeyOrder(key) +
                    " LIMIT 1;",
                onKey([&] { return table_->FindKey({KeyValue(key, low)}) ? Ids{CurrentId()} : Ids{}; }));
            ask(std::string("FindNearest on") + key.IndexName + under,
                "SELECT id FROM (SELECT * FROM (SELECT id FROM r WHERE " + KeySql(key) +
                    (key.Descending ? " <= " : " >= ") + lowSql + where + " ORDER BY " + KeyOrder(key) +
                    " LIMIT 1) UNION ALL SELECT * FROM (SELECT id FROM r WHERE 1" + where + " ORDER BY " +
                    KeyOrder(key, true) + " LIMIT 1)) LIMIT 1;",
                onKey([&] {
                    table_->FindNearest({KeyValue(key, low)});
                    return table_->Eof() ? Ids{} : Ids{CurrentId()};
                }));
            // Locate by index (case ignored on Name) and by the filter path (Name with case, At, Rate).
            const TColumn column = std::vector<TColumn>{cName, cName, cAt, cRate, cQty}[random.Below(5)];
            const bool caseInsensitive = column == cName && random.Chance(50);
            const std::string columnSql = LowerCase(Columns[column].Name);
            const std::string locateSql =
                column == cName ? (caseInsensitive ? "upper(name) = upper(" + NativeSqlText(low.Name) + ")"
                                                   : "name = " + NativeSqlText(low.Name))
                                : columnSql + " = " + NumberText(low.Numbers[column].value_or(0));
            // Which of several matches Locate stands on depends on its path: any match will do.
            ask(std::string("Locate ") + Columns[column].Name + (caseInsensitive ? " ignoring case" : "") + " = record " +
                    std::to_string(low.Id) + under,
                "SELECT id FROM r WHERE " + locateSql + where + " ORDER BY id;", onKey([&] {
                    const double number = low.Numbers[column].value_or(0);
                    const Variant value = column == cName ? Variant(low.Name)
                                          : column == cAt ? Variant(NativeTimeToDateTime(Integer(number)))
                                          : column == cQty ? Variant(Integer(number))
                                                           : Variant(number);
                    const TLocateOptions options = caseInsensitive ? TLocateOptions{loCaseInsensitive} : TLocateOptions{};
                    return table_->Locate(Columns[column].Name, value, options) ? Ids{CurrentId()} : Ids{};
                }),
                false);
        }

        std::string script = InsertSql(records);
        for (size_t q = 0; q < questions.size(); ++q)
            script += "SELECT 'Q" + std::to_string(q) + "';\n" + questions[q].Sql + "\n";
        const std::map<int, Ids> answers = RunSqlite(Directory(), script);

        int differences = 0;
        for (size_t q = 0; q < questions.size(); ++q) {
            const TQuestion& question = questions[q];
            const Ids& expected = answers.at(int(q));
            const bool same = question.EngineError.empty() &&
                              (question.Exact ? question.EngineAnswer == expected
                                              : question.EngineAnswer.empty() == expected.empty() &&
                                                    (expected.empty() ||
                                                     std::count(expected.begin(), expected.end(), question.EngineAnswer[0])));
            if (same || ++differences > 20) continue;
            std::ostringstream ids;
            for (int id : question.EngineAnswer) ids << id << ' ';
            ids << "| reference: ";
            for (int id : expected) ids << id << ' ';
            ADD_FAILURE() << "seed " << seed << ": " << question.Description << "\n  engine: " << question.EngineError
                          << ids.str();
        }
        EXPECT_EQ(differences, 0) << "seed " << seed << " of " << questions.size() << " questions";
        FreeTable(table_);
    }
}

}  // namespace
