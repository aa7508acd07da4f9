/*
 * Holds a data source, the Or/And/Null operator words and the current criteria, shows a filter
 * form built by a replaceable maker, and applies what the user chose either as a local filter or
 * by rewriting the dataset's SQL. Execute checks the dataset first. ShowForm then builds the form,
 * runs it modally and always frees it, and ApplyCriteria copies the criteria and picks the
 * filtering method. The field descriptions come from the dataset's fields or, in query-modify
 * mode, from the tables in the SQL FROM list or a client dataset's FieldInfo lines. The SQL
 * helpers either insert a Where block before the first clause keyword or join the new lines onto
 * an existing WHERE.
 */
#include "vxdata/Vxfltdlg.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "classes/TypInfo.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/FieldDefs.h"
#include "engine/tables/DBTables.h"
#include "rtl/IntConv.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxfltdum.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxquery.h"
#include "vxdata/Vxstr.h"

namespace {

// Form files name the dialog.
const bool registered = (RegisterClasses<TvxFilterDialog>(), true);

// A single maker is shared by every dialog in the process. It stays empty until
// vxSetFilterFormMaker fills it, and ShowForm throws while it is empty.
TvxFilterFormMaker& FilterFormMaker()
{
    static TvxFilterFormMaker maker;
    return maker;
}

std::string TrimBlanksAndTabs(const std::string& text)
{
    std::string trimmed = text;
    vxTrimLeftChars(trimmed, vxBlankSet());
    vxTrimRightChars(trimmed, vxBlankSet());
    return trimmed;
}

bool IsClientDataSet(TDataSet* dataSet) { return vxIsClassNamed(dataSet->ClassType(), "TvxClientDataSet"); }
// Accepts null. A dataset counts as SQL-based when it publishes a property named SQL.
bool PublishesSql(TDataSet* dataSet) { return dataSet && IsPublishedProp(dataSet, "SQL"); }

// Restores the screen cursor when it goes.
class TScreenCursorKeeper {
public:
    // The cursor is saved at construction. With no Screen object nothing is saved or restored.
    // Execute relies on this to undo the hour glass whether ShowForm returns or throws.
    TScreenCursorKeeper() : saved_(Screen ? Screen->Cursor() : crDefault) {}
    ~TScreenCursorKeeper()
    {
        if (Screen) Screen->SetCursor(saved_);
    }

private:
    TCursor saved_;
};

void ShowHourGlass()
{
    if (Screen) Screen->SetCursor(crHourGlass);
}

// The words of one line of SQL text, upper-cased, as the library's SQL word scanner cuts them.
std::vector<std::string> SqlWords(const std::string& line)
{
    // The line is upper-cased first, so comparisons with "FROM" and the clause keywords match any
    // case. Scanning stops at the first empty word.
    std::vector<std::string> words;
    const std::string text = UpperCase(line);
    Integer position = 1;
    for (std::string word;;) {
        vxScanSQLToken(text, position, word);
        if (word.empty()) return words;
        words.push_back(word);
    }
}

bool IsQuoted(const std::string& word)
{
    // Needs at least two characters with the same quote at both ends: 'ab' passes, while 'ab and a
    // lone ' fail.
    return word.size() >= 2 && (word.front() == '\'' || word.front() == '"') && word.back() == word.front();
}

}  // namespace

// Dereferences dataSet, so callers must pass a non-null dataset.
bool vxIsBDEDataSet(TDataSet* dataSet) { return vxIsClassNamed(dataSet->ClassType(), "TBDEDataSet"); }

bool vxIsQueryDataSet(TDataSet* dataSet)
{
    // A null dataset fails the cast and the && guard, so the result is false.
    return dynamic_cast<TvxQuery*>(dataSet) || (dataSet && vxIsClassNamed(dataSet->ClassType(), "TQuery"));
}

TStrings* vxGetSqlLines(TDataSet* dataSet)
{
    // Returns null for a null dataset, a dataset without SQL, or an SQL object that is not a
    // TStrings.
    if (!PublishesSql(dataSet)) return nullptr;
    return dynamic_cast<TStrings*>(GetObjectProp(dataSet, "SQL"));
}

// ---- SQL text ----

bool vxIsClauseKeyword(const std::string& word)
{
    // Matches upper-case words only; the scanning helpers upper-case each line before calling
    // this.
    for (const char* keyword : {"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR"})
        if (word == keyword) return true;
    return false;
}

std::vector<TvxSqlTable> vxReadFromTables(TStrings* sql)
{
    std::vector<std::string> words;
    bool fromFound = false;
    for (Integer i = 0; i < sql->Count(); ++i) {
        std::vector<std::string> lineWords = SqlWords(sql->Strings(i));
        auto from = std::find(lineWords.begin(), lineWords.end(), "FROM");
        // Lines before the first FROM are skipped. On the FROM line only the words after FROM are
        // kept, and every later line is kept whole.
        if (!fromFound && from == lineWords.end()) continue;
        words.insert(words.end(), fromFound ? lineWords.begin() : from + 1, lineWords.end());
        fromFound = true;
    }
    std::vector<TvxSqlTable> tables;
    size_t next = 0;
    // Each table word becomes both name and alias. A quoted name loses its quotes and takes the
    // next word as alias unless that word is a comma or a clause keyword. The list ends at the
    // first word after a table that is not a comma. Words ORDERS , 'CUST' C WHERE give {ORDERS,
    // ORDERS} and {CUST, C}. With ORDERS O WHERE the result is {ORDERS, ORDERS} only, because O is
    // not a comma.
    while (next < words.size()) {
        const std::string& word = words[next++];
        TvxSqlTable table{word, word};
        if (IsQuoted(word)) {
            table.Name = word.substr(1, word.size() - 2);
            table.Alias = table.Name;
            if (next < words.size() && words[next] != "," && !vxIsClauseKeyword(words[next]))
                table.Alias = words[next++];
        }
        tables.push_back(table);
        if (next >= words.size() || words[next] != ",") break;
        ++next;
    }
    return tables;
}

namespace {

// Where the scan for the first clause keyword on or after (line, position) begins and what it finds.
struct TKeywordAt {
    // Line stays -1 when no keyword is found, which callers test for.
    Integer Line = -1;
    Integer ScanStart = 0;  // 1-based: just after the word before the keyword
    Integer End = 0;        // 1-based: just after the keyword
    std::string Keyword;
};

TKeywordAt FindClauseKeyword(TStrings* sql, Integer fromLine, Integer fromPosition)
{
    // Only the starting line begins at fromPosition; later lines are scanned from 1. The first
    // clause keyword found wins.
    for (Integer line = fromLine; line < sql->Count(); ++line) {
        const std::string text = UpperCase(sql->Strings(line));
        Integer position = line == fromLine ? fromPosition : 1;
        for (std::string word;;) {
            const Integer scanStart = position;
            vxScanSQLToken(text, position, word);
            if (word.empty()) break;
            if (vxIsClauseKeyword(word)) return {line, scanStart, position, word};
        }
    }
    return {};
}

// Just after the last word of the line.
Integer EndOfLastWord(const std::string& line)
{
    const std::string text = UpperCase(line);
    Integer position = 1;
    Integer end = 1;
    for (std::string word;;) {
        vxScanSQLToken(text, position, word);
        // A line with no words yields 1.
        if (word.empty()) return end;
        end = position;
    }
}

// Splits the line at position (1-based): the text before it (when not blank), the block, the rest.
void SplitLineAround(TStrings* sql, Integer line, Integer position, TStrings* block)
{
    const std::string text = sql->Strings(line);
    // before keeps the original case. rest loses leading blanks, and a blank before removes the
    // line. For "select * from T order by 1" split just after T, the result is "select * from T",
    // then the block, then "order by 1".
    const std::string before = Copy(text, 1, position - 1);
    const std::string rest = TrimLeft(Copy(text, position, Integer(text.size())));
    Integer at = line;
    if (TrimBlanksAndTabs(before).empty()) {
        sql->Delete(line);
    } else {
        sql->SetStrings(line, before);
        ++at;
    }
    for (Integer i = 0; i < block->Count(); ++i) sql->Insert(at++, block->Strings(i));
    if (!rest.empty()) sql->Insert(at, rest);
}

// The existing condition ends where the next clause keyword's scan began (the scan starts five characters past
// WHERE), else after the last word: it is put in parentheses and the lines follow as "And (" ... ")".
void AppendToWhere(TStrings* sql, const TKeywordAt& where, TStrings* lines)
{
    const TKeywordAt next = FindClauseKeyword(sql, where.Line, where.End + 5);
    Integer endLine = next.Line;
    Integer endPosition = next.ScanStart;
    // With no later keyword, the condition runs to the last word of the SQL's last line.
    if (endLine < 0) {
        endLine = sql->Count() - 1;
        endPosition = EndOfLastWord(sql->Strings(endLine));
    }
    TStringList block;
    // Nothing follows WHERE, as in a final line "select * from T where". The new lines are then
    // placed right after WHERE without wrapping.
    if (endLine == where.Line && endPosition <= where.End) {
        block.AddStrings(lines);
        SplitLineAround(sql, endLine, where.End, &block);
        return;
    }
    // For "select * from T where a=1 order by b", the line is first cut to "... where a=1)". Then
    // "And (", the lines, ")" and " order by b" follow. Last, the WHERE line, re-read after that
    // cut, becomes "select * from T where (a=1)". Editing the WHERE line last keeps the cut made
    // on the same line.
    block.Add("And (");
    block.AddStrings(lines);
    block.Add(")");
    const std::string endText = sql->Strings(endLine);
    sql->SetStrings(endLine, Copy(endText, 1, endPosition - 1) + ")");
    Integer at = endLine + 1;
    for (Integer i = 0; i < block.Count(); ++i) sql->Insert(at++, block.Strings(i));
    const std::string rest = Copy(endText, endPosition, Integer(endText.size()));
    if (!TrimBlanksAndTabs(rest).empty()) sql->Insert(at, rest);
    const std::string whereText = sql->Strings(where.Line);
    sql->SetStrings(where.Line, Copy(whereText, 1, where.End - 1) + " (" +
                                    TrimLeft(Copy(whereText, where.End, Integer(whereText.size()))));
}

}  // namespace
void vxInsertWhereLines(TStrings* sql, TStrings* lines)
{
    // Does nothing when either list is empty. Without any clause keyword, "Where" and the lines
    // are appended at the end. An existing WHERE is joined with And. Any other keyword, such as
    // ORDER or GROUP, gets the Where block inserted just before it.
    if (sql->Count() == 0 || lines->Count() == 0) return;
    const TKeywordAt keyword = FindClauseKeyword(sql, 0, 1);
    TStringList block;
    block.Add("Where");
    block.AddStrings(lines);
    if (keyword.Line < 0) {
        sql->AddStrings(&block);
    } else if (keyword.Keyword == "WHERE") {
        AppendToWhere(sql, keyword, lines);
    } else {
        SplitLineAround(sql, keyword.Line, keyword.ScanStart, &block);
    }
}

// ---- criteria and the filter form ----

void vxCopyCriteria(TDataSet* dataSet, const TvxFieldInfoList& source, TvxFieldInfoList& target)
{
    // The copies are built in a local list and then moved in, so target is replaced whole. An
    // empty label first takes the field name, and FieldName is then looked up again from that
    // label, or left empty without a dataset.
    TvxFieldInfoList copies;
    for (const auto& criterion : source) {
        auto copy = std::make_unique<TvxFieldInfo>(*criterion);
        if (copy->DisplayLabel.empty()) copy->DisplayLabel = criterion->FieldName;
        copy->FieldName = dataSet ? vxFieldNameFromLabel(dataSet, copy->DisplayLabel) : std::string();
        copies.push_back(std::move(copy));
    }
    target = std::move(copies);
}

TvxFilterFormMaker vxSetFilterFormMaker(TvxFilterFormMaker maker)
{
    // Returns the maker it replaced so the caller can put it back later.
    TvxFilterFormMaker previous = std::move(FilterFormMaker());
    FilterFormMaker() = std::move(maker);
    return previous;
}

// ---- TvxFieldOperators ----

void TvxFieldOperators::Publish(TPublisher<TvxFieldOperators>& p)
{
    p.Property("OrChar", &TvxFieldOperators::OrChar, &TvxFieldOperators::SetOrChar);
    p.Property("AndChar", &TvxFieldOperators::AndChar, &TvxFieldOperators::SetAndChar);
    p.Property("NullChar", &TvxFieldOperators::NullChar, &TvxFieldOperators::SetNullChar);
}

void TvxFieldOperators::Assign(TPersistent* source)
{
    // Any source that is not a TvxFieldOperators goes to the base Assign.
    auto* other = dynamic_cast<TvxFieldOperators*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    orChar_ = other->orChar_;
    andChar_ = other->andChar_;
    nullChar_ = other->nullChar_;
}

void TvxFieldOperators::SetWord(std::string& word, const std::string& value)
{
    // Trims only when the value differs from the current word. If any two of the three words are
    // equal ignoring case, a warning is shown, but the new value is kept.
    if (value != word) word = TrimBlanksAndTabs(value);
    if (SameText(orChar_, andChar_) || SameText(orChar_, nullChar_) || SameText(andChar_, nullChar_))
        MessageDlg("Operators do not have a unique value.", mtWarning, {mbOK}, 0);
}

// ---- TvxFilterDataLink ----

void TvxFilterDataLink::ActiveChanged()
{
    // Runs after the base class has updated Active. dialog_ may be null, and then nothing is
    // forwarded.
    TDataLink::ActiveChanged();
    if (dialog_) dialog_->DataLinkActiveChanged(Active());
}

// ---- TvxFilterDialog ----

TvxFilterDialog::TvxFilterDialog(TComponent* owner)
    : TvxCustomDialog(owner),
      link_(std::make_unique<TvxFilterDataLink>(this)),
      selectedFields_(std::make_unique<TStringList>()),
      fieldOperators_(std::make_unique<TvxFieldOperators>()),
      savedSql_(std::make_unique<TStringList>()),
      memoBuffer_(size_t(vxGetFilterMemoSize()) + 1)
{
    // holder_ has no owner, points back at this dialog, and is freed in the destructor.
    holder_ = CreateObject<TvxDummyForm>(nullptr);
    holder_->Dialog = this;
}

TvxFilterDialog::~TvxFilterDialog()
{
    link_.reset();
    holder_->Free();
}

void TvxFilterDialog::Publish(TPublisher<TvxFilterDialog>& p)
{
    using D = TvxFilterDialog;
    p.Property("DataSource", &D::DataSource, &D::SetDataSource);
    p.Property("Options", &D::Options, &D::SetOptions)
        .Default(TvxFilterDialogOptions{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary, fdShowFieldOrder,
                                        fdShowValueRangeTab});
    p.Property("SortBy", &D::SortBy, &D::SetSortBy).Default(fdSortByFieldNo);
    p.Property("Caption", &D::Caption, &D::SetCaption);
    p.Property("FilterMethod", &D::FilterMethod, &D::SetFilterMethod).Default(fdByFilter);
    p.Property("DefaultMatchType", &D::DefaultMatchType, &D::SetDefaultMatchType).Default(fdMatchStart);
    p.Property("DefaultFilterBy", &D::DefaultFilterBy, &D::SetDefaultFilterBy).Default(fdSmartFilter);
    p.Property("DefaultField", &D::DefaultField, &D::SetDefaultField);
    p.Property("FieldOperators", &D::FieldOperators, &D::SetFieldOperators);
    p.Property("SelectedFields", &D::SelectedFields, &D::SetSelectedFields);
    p.Property("FilterOptimization", &D::FilterOptimization, &D::SetFilterOptimization).Default(fdNone);
    p.Property("UpperRangePadChar", &D::UpperRangePadChar, &D::SetUpperRangePadChar).Default(122);
    p.Property("DlgHeight", &D::DlgHeight, &D::SetDlgHeight).Default(267);
    p.Property("QueryFormatDateMode", &D::QueryFormatDateMode, &D::SetQueryFormatDateMode).Default(qfdMonthDayYear);
    p.Property("OnInitDialog", &D::OnInitDialog);
    p.Property("OnExecuteSQL", &D::OnExecuteSQL);
    p.Property("OnEncodeDateTime", &D::OnEncodeDateTime);
    p.Property("OnSelectField", &D::OnSelectField);
}

TDataSet* TvxFilterDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

void TvxFilterDialog::SetDataSource(TDataSource* value)
{
    // A TTable data source forces fdByFilter. FreeNotification lets Notification drop the source
    // when that component is destroyed.
    if (value && dynamic_cast<TTable*>(value->DataSet())) filterMethod_ = fdByFilter;
    link_->SetDataSource(value);
    if (value) value->FreeNotification(this);
}

void TvxFilterDialog::Notification(TComponent* component, TOperation operation)
{
    TvxCustomDialog::Notification(component, operation);
    // link_ is checked because the destructor resets it before the dialog is gone.
    if (operation == opRemove && link_ && component == link_->DataSource()) SetDataSource(nullptr);
}

void TvxFilterDialog::SetFilterMethod(TvxFilterMethod value)
{
    // Values past fdByQueryModify are ignored. Otherwise the value is accepted without a dataset,
    // for query or SQL datasets, or when it is fdByFilter; anything else shows a warning and keeps
    // the old method.
    if (value > fdByQueryModify) return;
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!dataSet || vxIsQueryDataSet(dataSet) || PublishesSql(dataSet) || value == fdByFilter) {
        filterMethod_ = value;
        return;
    }
    MessageDlg("Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset",
               mtWarning, {mbOK}, 0);
}

void TvxFilterDialog::SetDlgHeight(Integer value)
{
    // Heights of 267 or less are ignored.
    if (value > 267) dlgHeight_ = value;
}

void TvxFilterDialog::DataLinkActiveChanged(bool active)
{
    // Acts only when the link turns inactive in fdByFilter mode. For a BDE dataset that has
    // criteria it first disables the OnFilter hook, then clears the criteria.
    if (active || filterMethod_ != fdByFilter) return;
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!criteria_.empty() && dataSet && vxIsBDEDataSet(dataSet)) vxSetOnFilterEnabled(dataSet, false);
    ClearFilter();
}

void TvxFilterDialog::ClearFilter()
{
    criteria_.clear();
    TDataSet* dataSet = GetPrimaryDataSet();
    // The saved SQL is put back only in query-modify mode, for an SQL dataset that has a saved
    // copy. Clearing the copy afterwards keeps a second call from restoring it again.
    if (filterMethod_ != fdByQueryModify || !PublishesSql(dataSet) || savedSql_->Count() == 0) return;
    vxSetSQL(dataSet, savedSql_.get());
    savedSql_->Clear();
}

void TvxFilterDialog::DoInitDialog()
{
    if (OnInitDialog && form_) OnInitDialog(form_->Window());
}

void TvxFilterDialog::DoSelectField(const std::string& fieldName, std::string& pictureMask, TStrings* comboList)
{
    if (OnSelectField) OnSelectField(this, fieldName, pictureMask, comboList);
}

std::string TvxFilterDialog::PadUpperRange(Integer size, const std::string& value) const
{
    // With pad character c, size 5 and "AB", the result is "AB" followed by three c. A pad of 0,
    // or a value already at least size long, is returned unchanged.
    if (upperRangePadChar_ == 0 || Integer(value.size()) >= size) return value;
    return value + std::string(size_t(size) - value.size(), char(upperRangePadChar_));
}

// ---- value syntax ----

// A one-character operator word also ends a word.
TvxCharSet TvxFilterDialog::WordStops() const
{
    std::string stops;
    // Only single-character Or/And words count. Or "|" with And "AND" gives the set {|}.
    for (const std::string* word : {&fieldOperators_->OrChar(), &fieldOperators_->AndChar()})
        if (word->size() == 1) stops += *word;
    return vxCharSet(stops);
}

std::vector<std::string> TvxFilterDialog::ValueWords(const std::string& value) const
{
    const TvxCharSet stopChars = WordStops();
    std::vector<std::string> words;
    Integer position = 1;
    while (position <= Integer(value.size())) {
        std::string word;
        // Each call advances position, and empty words are dropped.
        vxScanWord(value, position, vxswSkipBlanks | vxswQuotedWords | vxswStripQuotes, stopChars, word);
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

bool TvxFilterDialog::IsOperatorWord(const std::string& word, const std::string& operatorWord) const
{
    // An empty operator word never matches, so an unset operator cannot split a value.
    return !operatorWord.empty() && SameText(word, operatorWord);
}

std::string TvxFilterDialog::ParseOperators(const std::string& value, bool& isOr) const
{
    isOr = false;
    const std::vector<std::string> words = ValueWords(value);
    // Starts at the second word. At each word Or is tested before And, and the first operator
    // found decides the result. With Or "or" and And "and", "a and b or c" returns the And word
    // with isOr false.
    for (size_t i = 1; i < words.size(); ++i) {
        if (IsOperatorWord(words[i], fieldOperators_->OrChar())) {
            isOr = true;
            return fieldOperators_->OrChar();
        }
        if (IsOperatorWord(words[i], fieldOperators_->AndChar())) return fieldOperators_->AndChar();
    }
    return std::string();
}

std::string TvxFilterDialog::NextSubValue(const std::string& value, const std::string& operatorWord,
                                          Integer& position) const
{
    const TvxCharSet stopChars = WordStops();
    std::string subValue;
    const Integer length = Integer(value.size());
    // Words are joined with single blanks up to the operator, and position is left after it for
    // the next call. At the end position becomes -1, which ends the caller's loop. With "a or b"
    // and "or", the first call gives "a" and the second gives "b" with position -1.
    while (position >= 1 && position <= length) {
        std::string word;
        const Integer start = position;
        vxScanWord(value, position, vxswSkipBlanks | vxswQuotedWords | vxswStripQuotes, stopChars, word);
        if (word.empty()) continue;
        // The first word of the value is never an operator.
        if (start > 1 && IsOperatorWord(word, operatorWord)) return subValue;
        subValue += (subValue.empty() ? "" : " ") + word;
    }
    position = -1;
    return subValue;
}

// ---- field descriptions ----

TvxDBFieldInfo* TvxFilterDialog::FindFieldInfo(const std::string& name)
{
    // Returns the first case-insensitive match, or null.
    for (TvxDBFieldInfo& info : fieldInfos_)
        if (SameText(info.FieldName, name)) return &info;
    return nullptr;
}

TvxDBFieldInfo& TvxFilterDialog::AddFieldInfo() { return fieldInfos_.emplace_back(); }

void TvxFilterDialog::LoadFieldInfo()
{
    // The list is emptied first. Without a dataset it stays empty; query-modify mode reads from
    // the SQL, and other methods read the dataset's fields.
    fieldInfos_.clear();
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!dataSet) return;
    if (filterMethod_ == fdByQueryModify)
        LoadSqlFieldInfo(dataSet);
    else
        LoadDataSetFieldInfo(dataSet);
}

void TvxFilterDialog::LoadDataSetFieldInfo(TDataSet* dataSet)
{
    for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()->Fields(i);
        TvxDBFieldInfo& info = AddFieldInfo();
        info.FieldName = info.ColumnName = field->FieldName();
        info.DataType = field->DataType();
        info.DisplayLabel = field->DisplayLabel();
        // The size is narrowed to Word.
        info.Size = Word(field->Size());
    }
}

void TvxFilterDialog::LoadSqlFieldInfo(TDataSet* dataSet)
{
    TStrings* sql = vxGetSqlLines(dataSet);
    // Without SQL lines nothing is loaded. A client dataset uses its FieldInfo lines instead of
    // the FROM tables.
    if (!sql) return;
    if (IsClientDataSet(dataSet)) {
        LoadClientFieldInfo(dataSet);
        return;
    }
    std::vector<std::string> seen;
    // seen is shared by all the tables, so a column name found in two tables is listed once, under
    // the first.
    for (const TvxSqlTable& table : vxReadFromTables(sql)) LoadTableFieldInfo(dataSet, table, seen);
}

// Each FieldInfo line: column;field name;table alias;display label;field type name;size.
void TvxFilterDialog::LoadClientFieldInfo(TDataSet* dataSet)
{
    auto* lines = dynamic_cast<TStrings*>(IsPublishedProp(dataSet, "FieldInfo") ? GetObjectProp(dataSet, "FieldInfo")
                                                                                  : nullptr);
    if (!lines) return;
    for (Integer i = 0; i < lines->Count(); ++i) {
        std::vector<std::string> parts;
        std::string rest = lines->Strings(i);
        // The line is cut at its first five semicolons and the sixth part takes the rest; missing
        // parts are empty. For "C1;NAME;T;Name;ftString;20", the type is found by its enum name
        // and the size is 20. An unknown type name gives ftUnknown and a non-numeric size gives 0.
        for (Integer part = 0; part < 5; ++part) {
            const size_t separator = rest.find(';');
            parts.push_back(rest.substr(0, separator));
            rest = separator == std::string::npos ? std::string() : rest.substr(separator + 1);
        }
        parts.push_back(rest);
        TvxDBFieldInfo& info = AddFieldInfo();
        info.ColumnName = parts[0];
        info.FieldName = parts[1];
        info.TableAlias = parts[2];
        info.DisplayLabel = parts[3];
        const Integer type = GetEnumValue(TypeInfo<TFieldType>(), parts[4]);
        info.DataType = type < 0 ? ftUnknown : TFieldType(type);
        info.Size = Word(StrToIntDef(Trim(parts[5]), 0));
    }
}

namespace {

struct TFreeDataSet {
    void operator()(TDataSet* dataSet) const { dataSet->Free(); }
};
using TDataSetPtr = std::unique_ptr<TDataSet, TFreeDataSet>;

// A dataset opened on the table alone: a read-only table for the platform's datasets, otherwise one of the
// dataset's own class on "Select * from" the table.
TDataSetPtr OpenTableColumns(TDataSet* dataSet, const std::string& tableName)
{
    TDataSetPtr columns;
    if (vxIsBDEDataSet(dataSet)) {
        auto* table = CreateObject<TTable>(nullptr);
        // The table is owned by columns before it is set up, so it is freed if a later call
        // throws.
        columns.reset(table);
        table->SetDatabaseName(vxGetDatabaseName(dataSet));
        table->SetSessionName(vxGetSessionName(dataSet));
        table->SetTableName(tableName);
        table->SetReadOnly(true);
    } else {
        columns.reset(dynamic_cast<TDataSet*>(CreateObjectByName(dataSet->ClassName(), nullptr)));
        // Returns null when no dataset of that class can be created; the caller then skips the
        // table.
        if (!columns) return columns;
        vxSetDatabaseName(columns.get(), vxGetDatabaseName(dataSet));
        TStringList sql;
        sql.Add("Select * from " + tableName);
        vxSetSQL(columns.get(), &sql);
    }
    // Open runs while columns owns the dataset, so the dataset is freed if Open throws.
    columns->Open();
    return columns;
}

}  // namespace

void TvxFilterDialog::LoadTableFieldInfo(TDataSet* dataSet, const TvxSqlTable& table, std::vector<std::string>& seen)
{
    TDataSetPtr columns = OpenTableColumns(dataSet, table.Name);
    if (!columns) return;
    for (Integer i = 0; i < columns->FieldDefs()->Count(); ++i) {
        const TFieldDef* def = columns->FieldDefs()->Items(i);
        // Duplicates are compared upper-cased. The label comes from the opened table's field, then
        // from the main dataset's field of that name, and otherwise is the column name.
        if (std::find(seen.begin(), seen.end(), UpperCase(def->Name)) != seen.end()) continue;
        seen.push_back(UpperCase(def->Name));
        TvxDBFieldInfo& info = AddFieldInfo();
        info.FieldName = info.ColumnName = def->Name;
        info.TableAlias = table.Alias;
        info.DataType = def->DataType;
        info.Size = Word(def->Size);
        if (TField* column = columns->FindField(def->Name))
            info.DisplayLabel = column->DisplayLabel();
        else if (TField* mainField = dataSet->FindField(def->Name))
            info.DisplayLabel = mainField->DisplayLabel();
        else
            info.DisplayLabel = def->Name;
    }
}

// ---- Execute ----

bool TvxFilterDialog::Execute()
{
    TDataSet* dataSet = GetPrimaryDataSet();
    // Returns false without a dataset. fdByFilter needs an active dataset, so an inactive one
    // shows an error and returns false. Equal Or and And words only warn.
    if (!dataSet) return false;
    if (!dataSet->Active() && filterMethod_ == fdByFilter) {
        MessageDlg("Dataset must be active to perform local filtering (FilterMethod=fdByFilter).", mtError, {mbOK},
                   0);
        return false;
    }
    if (fieldOperators_->OrChar() == fieldOperators_->AndChar())
        MessageDlg("And and Or Operators have the same value.", mtWarning, {mbOK}, 0);
    // The keeper restores the cursor once ShowForm returns or throws.
    TScreenCursorKeeper cursor;
    ShowHourGlass();
    return ShowForm(dataSet);
}

bool TvxFilterDialog::ShowForm(TDataSet* dataSet)
{
    if (!FilterFormMaker()) throw EInvalidOperation("The filter form is not available");
    form_ = FilterFormMaker()(this);
    // The guard frees the form's window and clears form_ on every exit, including cancel and
    // exceptions.
    struct TFormFree {
        TvxFilterDialog* Dialog;
        ~TFormFree()
        {
            Dialog->form_->Window()->Free();
            Dialog->form_ = nullptr;
        }
    } formFree{this};
    form_->Window()->SetCaption(caption_);
    form_->FillFieldList(true);
    const bool ok = form_->Window()->ShowModal() == mrOk;
    if (!ok) return false;
    // OK with unchanged criteria, while the OnFilter hook is already enabled, returns true without
    // applying again.
    if (!form_->CriteriaChanged() && (vxGetOnFilterOptions(dataSet) & vxofoEnabled) != 0) return true;
    return ApplyCriteria(dataSet, form_->Criteria());
}

bool TvxFilterDialog::ApplyCriteria(TDataSet* dataSet, const TvxFieldInfoList& criteria)
{
    vxCopyCriteria(dataSet, criteria, criteria_);
    vxSetOnFilterEnabled(dataSet, true);
    // The local filter is used for datasets that are neither TvxQuery nor SQL-publishing, and
    // whenever the method is fdByFilter. Otherwise the SQL is modified under the hour glass.
    if ((!dynamic_cast<TvxQuery*>(dataSet) && !PublishesSql(dataSet)) || filterMethod_ == fdByFilter) {
        vxApplyLocalFilter(this);
        return true;
    }
    ShowHourGlass();
    return vxApplyQueryModify(this);
}

void TvxFilterDialog::InsertWhereLines(TStrings* lines)
{
    TDataSet* dataSet = GetPrimaryDataSet();
    TStrings* sql = vxGetSqlLines(dataSet);
    // Does nothing without SQL lines or without lines to insert. ParamCheck is switched off while
    // the edited copy is assigned and restored on both success and exception. Editing a copy means
    // the dataset's SQL is set only once.
    if (!sql || sql->Count() == 0 || lines->Count() == 0) return;
    const bool paramCheck = vxGetParamCheck(dataSet);
    vxSetParamCheck(dataSet, false);
    try {
        TStringList text;
        text.Assign(sql);
        vxInsertWhereLines(&text, lines);
        vxSetSQL(dataSet, &text);
    } catch (...) {
        vxSetParamCheck(dataSet, paramCheck);
        throw;
    }
    vxSetParamCheck(dataSet, paramCheck);
}
