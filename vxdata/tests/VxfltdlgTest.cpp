// The filter dialog component: value syntax and operator words, its settings' rules, the field descriptions from
// a dataset or from the tables of a query's FROM list, Execute with a scripted form, and clearing the filter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/DBTables.h"
#include "vxdata/tests/FilterDialogSupport.h"

namespace {

using namespace filterdialog;
using Texts = std::vector<std::string>;

// Checks TvxFilterDialog everywhere except the application of a filter: how ParseOperators and
// NextSubValue split a value on the or and and words, and the rules enforced by the operator
// setters, SetFilterMethod, SetDataSource, SetDlgHeight and PadUpperRange. It also checks how
// LoadFieldInfo fills FieldInfos from dataset fields, from the FROM list read by vxReadFromTables,
// or from a client dataset's field-info lines. Finally it checks how Execute, ClearFilter and
// closing the dataset affect criteria and SQL. DialogFixture supplies dialog, source, data and
// boxes, which records message boxes; TScriptedFilterForms stands in for the filter form with
// queued answers, one for each Execute.
std::unique_ptr<TStringList> Lines(const Texts& texts)
{
    auto lines = std::make_unique<TStringList>();
    for (const std::string& text : texts) lines->Add(text);
    return lines;
}

// Reads entries 0 to Count()-1 through Strings, keeping their order.
Texts TextsOf(TStrings* lines)
{
    Texts texts;
    for (Integer i = 0; i < lines->Count(); ++i) texts.push_back(lines->Strings(i));
    return texts;
}

// ---- value syntax ----

struct TSyntaxCase {
    // The or and and settings may be whole words or single characters such as "+" and "&", as the
    // cases at 391 use.
    std::string OrChar;
    std::string AndChar;
    std::string Value;
    std::string Operator;  // the word ParseOperators finds
    bool IsOr;
    Texts SubValues;
};

// Each TSyntaxCase runs on a new DialogFixture, so operator words set by one case never reach the
// next.
class ValueSyntax : public DialogFixture, public ::testing::WithParamInterface<TSyntaxCase> {};

TEST_P(ValueSyntax, SplitsIntoSubValues)
{
    const TSyntaxCase& c = GetParam();
    dialog->FieldOperators()->SetOrChar(c.OrChar);
    dialog->FieldOperators()->SetAndChar(c.AndChar);
    // Starting isOr at the opposite of the expected answer makes the check at 382 fail unless
    // ParseOperators writes the flag.
    bool isOr = !c.IsOr;
    const std::string word = dialog->ParseOperators(c.Value, isOr);
    EXPECT_EQ(word, c.Operator);
    EXPECT_EQ(isOr, c.IsOr);
    Texts subValues;
    // NextSubValue moves position forward from 1 and sets it to -1 after the last sub-value; for
    // "Smith or Jones" the first call returns Smith and the second returns Jones and ends the
    // loop. The size guard stops a loop that never reaches -1.
    for (Integer position = 1; position != -1;) {
        subValues.push_back(dialog->NextSubValue(c.Value, word, position));
        ASSERT_LE(subValues.size(), 10u) << "no end";
    }
    EXPECT_EQ(subValues, c.SubValues);
}

// The first operator word found decides the split, so "a and b or c" splits only on and and keeps
// "b or c" whole. Words match in any case. A word at the very start, or standing alone, is no
// operator, and a quoted word is text. Doubled words leave an empty sub-value between them. Runs
// of spaces shrink to one. Single-character words need no spaces: "b+c" comes back as "b + c" when
// "+" is the or word but not the one splitting.
INSTANTIATE_TEST_SUITE_P(
    Words, ValueSyntax,
    ::testing::Values(TSyntaxCase{"or", "and", "Smith or Jones", "or", true, {"Smith", "Jones"}},
                      TSyntaxCase{"or", "and", "New   York", "", false, {"New York"}},
                      TSyntaxCase{"or", "and", "a and b or c", "and", false, {"a", "b or c"}},
                      TSyntaxCase{"or", "and", "a OR b", "or", true, {"a", "b"}},
                      TSyntaxCase{"or", "and", "or", "", false, {"or"}},
                      TSyntaxCase{"or", "and", "or a", "", false, {"or a"}},
                      TSyntaxCase{"or", "and", "\"x or y\" or z", "or", true, {"x or y", "z"}},
                      TSyntaxCase{"or", "and", "a or or b", "or", true, {"a", "", "b"}},
                      TSyntaxCase{"or", "and", "a+b", "", false, {"a+b"}},
                      TSyntaxCase{"+", "&", "a+b", "+", true, {"a", "b"}},
                      TSyntaxCase{"+", "&", "a & b+c", "&", false, {"a", "b + c"}},
                      TSyntaxCase{"ou", "et", "a ou b", "ou", true, {"a", "b"}},
                      // an operator word that trims to nothing is no operator
                      TSyntaxCase{" \t ", "and", "a  b", "", false, {"a b"}},
                      TSyntaxCase{" \t ", "and", "a and b", "and", false, {"a", "b"}}));

// Spaces and tabs are trimmed from both ends, so only "|" is kept; the first set shows no box.
TEST_F(DialogFixture, OperatorWordsAreTrimmedAndMustDiffer)
{
    TvxFieldOperators* words = dialog->FieldOperators();
    words->SetOrChar(" \t| ");
    EXPECT_EQ(words->OrChar(), "|");
    EXPECT_TRUE(boxes.Shown.empty());

    words->SetAndChar("NULL");
    // The and word is stored as "NULL" even though a warning box is shown: the warning never
    // refuses the value.
    EXPECT_EQ(words->AndChar(), "NULL");
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "Operators do not have a unique value.");
    EXPECT_EQ(boxes.Shown[0].Type, mtWarning);
    // The warning comes with every set while two words are equal, changed or not.
    words->SetOrChar("|");
    EXPECT_EQ(boxes.Shown.size(), 2u);
    words->SetAndChar("and");
    words->SetOrChar("or");
    // Once the words are set back to distinct plain words, no further box appears, so the count
    // stays at 2.
    EXPECT_EQ(boxes.Shown.size(), 2u);
}

// ---- settings ----

TEST_F(DialogFixture, FilterMethodNeedsADatasetWithSql)
{
    // A TMemDataSet has no SQL. The dataset is freed at 458 only after the source has been pointed
    // back at data.
    auto* plain = new TMemDataSet(nullptr);
    struct TCase {
        TDataSet* DataSet;
        TvxFilterMethod Wanted;
        TvxFilterMethod Result;
        bool Warned;
    };
    // With no dataset, fdByQueryModify is kept without a warning. The plain dataset refuses it
    // with a warning box and falls back to fdByFilter. fdByQueryParams on the SQL dataset falls
    // back to fdByFilter silently.
    const TCase cases[] = {{nullptr, fdByQueryModify, fdByQueryModify, false},
                           {data, fdByQueryModify, fdByQueryModify, false},
                           {plain, fdByQueryModify, fdByFilter, true},
                           {plain, fdByFilter, fdByFilter, false},
                           {data, fdByQueryParams, fdByFilter, false}};
    for (const TCase& c : cases) {
        // Resetting the method and clearing the boxes before changing the dataset makes every case
        // start the same way; the dataset is set before the method because the check depends on
        // it.
        dialog->SetFilterMethod(fdByFilter);
        boxes.Shown.clear();
        source->SetDataSet(c.DataSet);
        dialog->SetFilterMethod(c.Wanted);
        EXPECT_EQ(dialog->FilterMethod(), c.Result) << c.Wanted;
        ASSERT_EQ(boxes.Shown.size(), c.Warned ? 1u : 0u);
        if (c.Warned) {
            EXPECT_EQ(boxes.Shown[0].Text,
                      "Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset");
        }
    }
    source->SetDataSet(data);
    plain->Free();
}

TEST_F(DialogFixture, ASourceOnATableForcesTheRecordFilter)
{
    dialog->SetDataSource(nullptr);
    dialog->SetFilterMethod(fdByQueryModify);
    auto* table = new TTable(nullptr);
    TDataSource tableSource(nullptr);
    tableSource.SetDataSet(table);
    // The method set while no source was attached is checked again when a source on a TTable
    // arrives, so SetDataSource enforces the rule as well as SetFilterMethod.
    dialog->SetDataSource(&tableSource);
    EXPECT_EQ(dialog->FilterMethod(), fdByFilter);
    // The source is detached before the table is freed. tableSource is a stack object that is
    // destroyed at the end of the test.
    dialog->SetDataSource(nullptr);
    table->Free();
}

TEST_F(DialogFixture, DlgHeightBelowTheDesignHeightIsIgnored)
{
    // 100 is ignored and 267 is kept, so 267 itself is accepted as the lowest height.
    for (Integer height : {100, 267}) dialog->SetDlgHeight(height);
    EXPECT_EQ(dialog->DlgHeight(), 267);
    dialog->SetDlgHeight(268);
    EXPECT_EQ(dialog->DlgHeight(), 268);
}

TEST_F(DialogFixture, PadUpperRangeFillsToTheSize)
{
    struct TCase {
        Word Pad;
        Integer Size;
        std::string Value;
        std::string Padded;
    } const cases[] = {{'z', 10, "D", "Dzzzzzzzzz"}, {'z', 4, "abcd", "abcd"}, {'z', 3, "abcd", "abcd"},
                       {'~', 3, "", "~~~"},           {0, 5, "ab", "ab"},       {'z', 0, "ab", "ab"}};
    for (const TCase& c : cases) {
        dialog->SetUpperRangePadChar(c.Pad);
        EXPECT_EQ(dialog->PadUpperRange(c.Size, c.Value), c.Padded) << c.Value << " to " << c.Size;
    }
}

// ---- field descriptions ----

struct TFromCase {
    Texts Sql;
    std::vector<std::pair<std::string, std::string>> Tables;  // name, alias
};

class FromList : public ::testing::TestWithParam<TFromCase> {};

// Names and aliases come back upper-cased with their single or double quotes removed, and the FROM
// list may run over several SQL lines.
TEST_P(FromList, ReadsTablesAndAliases)
{
    std::vector<std::pair<std::string, std::string>> tables;
    for (const TvxSqlTable& table : vxReadFromTables(Lines(GetParam().Sql).get())) tables.emplace_back(table.Name, table.Alias);
    EXPECT_EQ(tables, GetParam().Tables);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FromList,
    ::testing::Values(
        // an unquoted table is its own alias, and a word other than "," ends the list
        TFromCase{{"select * from customer c, orders o"}, {{"CUSTOMER", "CUSTOMER"}}},
        TFromCase{{"select * from 'customer.db' c, 'orders.db' o"}, {{"CUSTOMER.DB", "C"}, {"ORDERS.DB", "O"}}},
        TFromCase{{"select * from t, u where t.a = u.a"}, {{"T", "T"}, {"U", "U"}}},
        TFromCase{{"SELECT *", "FROM \"x\" y,", "  'z'"}, {{"X", "Y"}, {"Z", "Z"}}},
        // a quoted table before a clause keyword, a comma or the end is its own alias
        TFromCase{{"select * from \"cust\" where a = 1"}, {{"CUST", "CUST"}}},
        TFromCase{{"select * from 'a', 'b' order by x"}, {{"A", "A"}, {"B", "B"}}},
        TFromCase{{"select * from 'a'"}, {{"A", "A"}}},
        // "FROM" at the end of the text
        TFromCase{{"select a, b from"}, {}},
        TFromCase{{"select 1"}, {}}));

// Without a FROM list the descriptions come from the five dataset fields, in field order and with
// no table alias. FindFieldInfo ignores case ("qty" finds Qty) and returns a pointer into
// FieldInfos, or nullptr for an unknown name.
TEST_F(DialogFixture, FieldDescriptionsFromTheDatasetFields)
{
    data->FieldByName("Qty")->SetDisplayLabel("Quantity");
    dialog->LoadFieldInfo();
    ASSERT_EQ(dialog->FieldInfos().size(), 5u);
    const TvxDBFieldInfo& name = dialog->FieldInfos()[0];
    EXPECT_EQ(name.FieldName, "Name");
    EXPECT_EQ(name.ColumnName, "Name");
    EXPECT_EQ(name.TableAlias, "");
    EXPECT_EQ(name.DataType, ftString);
    EXPECT_EQ(name.Size, 10);
    EXPECT_EQ(dialog->FieldInfos()[1].DisplayLabel, "Quantity");
    EXPECT_EQ(dialog->FindFieldInfo("qty"), &dialog->FieldInfos()[1]);
    EXPECT_EQ(dialog->FindFieldInfo("Missing"), nullptr);
}

// The columns of each FROM table are read from the catalogue in order. ORDERS.CUSTNO is left out
// because CustNo, equal when case is ignored, was already taken from CUSTOMER, so four
// descriptions remain. Non-string columns report size 0, and the unaliased table uses its own name
// as its alias.
TEST_F(DialogFixture, FieldDescriptionsFromTheTablesOfTheQuery)
{
    TSqlMemDataSet::Catalogue = {{"CUSTOMER", {{"CustNo", ftInteger}, {"LastName", ftString, 20}}},
                                 {"ORDERS", {{"OrderNo", ftInteger}, {"CUSTNO", ftInteger}, {"Amount", ftFloat}}}};
    data->SetSQL(Lines({"select * from 'customer' c, 'orders'", "order by 1"}).get());
    dialog->SetFilterMethod(fdByQueryModify);
    dialog->LoadFieldInfo();
    struct TExpected {
        std::string Name, Alias;
        TFieldType Type;
        Word Size;
        std::string Label;
    };
    const std::vector<TExpected> expected = {{"CustNo", "C", ftInteger, 0, "CustNo"},
                                             {"LastName", "C", ftString, 20, "LastName"},
                                             {"OrderNo", "ORDERS", ftInteger, 0, "OrderNo"},
                                             {"Amount", "ORDERS", ftFloat, 0, "Amount"}};
    ASSERT_EQ(dialog->FieldInfos().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TvxDBFieldInfo& info = dialog->FieldInfos()[i];
        EXPECT_EQ(info.FieldName, expected[i].Name);
        EXPECT_EQ(info.ColumnName, expected[i].Name);
        EXPECT_EQ(info.TableAlias, expected[i].Alias) << info.FieldName;
        EXPECT_EQ(info.DataType, expected[i].Type) << info.FieldName;
        EXPECT_EQ(info.Size, expected[i].Size) << info.FieldName;
        EXPECT_EQ(info.DisplayLabel, expected[i].Label) << info.FieldName;
    }
}

// The field-info lines alone give the descriptions; the tables a and b in the SQL are not read.
// Each line holds, separated by semicolons, the column name, field name, alias, display label,
// type and size, in the order the checks below map them.
TEST(FilterDialogClient, FieldDescriptionsFromTheFieldInfoLinesOnce)
{
    auto* client = new TvxClientDataSet(nullptr);
    client->SetSQL(Lines({"select * from a, b"}).get());
    client->SetFieldInfo(Lines({"CUST_NO;CustNo;C;Customer number;ftInteger;4", "NAME;Name;C;Name;ftString;30"}).get());
    TDataSource source(nullptr);
    source.SetDataSet(client);
    // The dialog and the client have no owner and are freed by hand, dialog first, because the
    // dialog refers to the client through source.
    auto* dialog = new TvxFilterDialog(nullptr);
    dialog->SetDataSource(&source);
    dialog->SetFilterMethod(fdByQueryModify);
    dialog->LoadFieldInfo();
    ASSERT_EQ(dialog->FieldInfos().size(), 2u);
    const TvxDBFieldInfo& first = dialog->FieldInfos()[0];
    EXPECT_EQ(first.ColumnName, "CUST_NO");
    EXPECT_EQ(first.FieldName, "CustNo");
    EXPECT_EQ(first.TableAlias, "C");
    EXPECT_EQ(first.DisplayLabel, "Customer number");
    EXPECT_EQ(first.DataType, ftInteger);
    EXPECT_EQ(first.Size, 4);
    EXPECT_EQ(dialog->FieldInfos()[1].Size, 30);
    dialog->Free();
    client->Free();
}

// ---- Execute ----

TEST_F(DialogFixture, ExecuteWithoutDatasetOrOnAClosedOneShowsNoForm)
{
    TScriptedFilterForms forms(boxes);
    dialog->SetDataSource(nullptr);
    // With no source, Execute returns false without any message box.
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(boxes.Shown.empty());

    dialog->SetDataSource(source);
    data->Close();
    // A closed dataset under the default fdByFilter makes Execute refuse with an error box, and in
    // neither case is a form made.
    EXPECT_FALSE(dialog->Execute());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "Dataset must be active to perform local filtering (FilterMethod=fdByFilter).");
    EXPECT_EQ(boxes.Shown[0].Type, mtError);
    EXPECT_EQ(forms.Made, 0);
}

TEST_F(DialogFixture, ExecuteAppliesTheFormsCriteria)
{
    Add("Smith");
    Add("Jones");
    TScriptedFilterForms forms(boxes);
    dialog->SetCaption("Find clients");
    // The queued answer is OK with a single start criterion "smi", which keeps Smith and drops
    // Jones.
    forms.Answer(mrOk, true, {Value("Name", fdMatchStart, "smi")});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(forms.SeenCaption, "Find clients");
    EXPECT_NE(forms.SeenForm, nullptr);
    // The form exists only during Execute: the script saw it, but the dialog no longer holds it.
    // The screen cursor is set back to the default afterwards.
    EXPECT_EQ(dialog->Form(), nullptr);
    ASSERT_EQ(dialog->Criteria().size(), 1u);
    EXPECT_EQ(dialog->Criteria()[0]->FieldName, "Name");
    EXPECT_EQ(Names(), Texts{"Smith"});
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(DialogFixture, CancelChangesNothing)
{
    Add("Smith");
    Add("Jones");
    TScriptedFilterForms forms(boxes);
    forms.Answer(mrOk, true, {Value("Name", fdMatchExact, "Jones")});
    // Answers are used in queue order. The second Execute is cancelled and returns false, leaving
    // the criteria and filter from the first run in place, although a second form was still made.
    forms.Answer(mrCancel, true, {Value("Name", fdMatchExact, "Smith")});
    ASSERT_TRUE(dialog->Execute());
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->Criteria()[0]->Value, "Jones");
    EXPECT_EQ(Names(), Texts{"Jones"});
    EXPECT_EQ(forms.Made, 2);
}

TEST(FilterDialogClient, OkWithoutChangeIsNotAppliedAgainWhileTheFilterIsOn)
{
    TScriptedDialogs boxes;
    auto* client = new TvxClientDataSet(nullptr);
    client->FieldDefs()->Add("Name", ftString, 10);
    client->Open();
    for (const char* name : {"Smith", "Jones"}) client->AppendRecord({Variant(std::string(name))});
    TDataSource source(nullptr);
    source.SetDataSet(client);
    auto* dialog = new TvxFilterDialog(nullptr);
    dialog->SetDataSource(&source);
    TScriptedFilterForms forms(boxes);
    forms.Answer(mrOk, true, {Value("Name", fdMatchExact, "Smith")});
    forms.Answer(mrOk, false, {Value("Name", fdMatchExact, "Jones")});
    forms.Answer(mrOk, false, {Value("Name", fdMatchExact, "Jones")});
    ASSERT_TRUE(dialog->Execute());
    EXPECT_TRUE(client->Filtered());
    // The second Execute returns true but keeps the Smith criterion: its Jones answer is not
    // applied while the client is still filtered.
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->Criteria()[0]->Value, "Smith");
    client->First();
    EXPECT_EQ(client->FieldByName("Name")->AsString(), "Smith");
    // With the filter switched off the same unchanged OK applies.
    client->SetFiltered(false);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->Criteria()[0]->Value, "Jones");
    dialog->Free();
    client->Free();
}

TEST_F(DialogFixture, SameOrAndWordsWarnButExecuteGoesOn)
{
    TScriptedFilterForms forms(boxes);
    forms.Answer(mrCancel, false);
    // Setting both words to "x" already shows warnings, which the clear at 682 removes, so only
    // the box shown by Execute itself is counted.
    dialog->FieldOperators()->SetAndChar("x");
    dialog->FieldOperators()->SetOrChar("x");
    boxes.Shown.clear();
    EXPECT_FALSE(dialog->Execute());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "And and Or Operators have the same value.");
    // The warning does not stop Execute: the form is still made, and Execute returns false only
    // because of the queued Cancel.
    EXPECT_EQ(forms.Made, 1);
}

TEST_F(DialogFixture, AClosedQueryMayBeModified)
{
    TSqlMemDataSet::Catalogue = {{"T", {{"Name", ftString, 10}}}};
    data->SetSQL(Lines({"select * from t"}).get());
    dialog->SetFilterMethod(fdByQueryModify);
    // Under fdByQueryModify, closing keeps the criteria, unlike the fdByFilter case at 708.
    // Execute then reopens the query on the modified text.
    data->Close();
    TScriptedFilterForms forms(boxes);
    forms.Answer(mrOk, true, {Value("Name", fdMatchExact, "x", true)});
    // The form reloads the field descriptions when it is made.
    dialog->LoadFieldInfo();
    EXPECT_TRUE(dialog->Execute());
    EXPECT_TRUE(data->Active());
    // The unaliased table t gives the alias T, and the condition goes on its own lines after a new
    // "Where" line.
    EXPECT_EQ(TextsOf(data->SQL()), (Texts{"select * from t", "Where", "(T.\"Name\"='x')"}));
}

// ---- clearing ----

TEST_F(DialogFixture, ClosingTheDatasetClearsTheCriteria)
{
    // Under the default fdByFilter, closing the dataset empties the criteria.
    SetCriteria(dialog, {Value("Name", fdMatchStart, "a")});
    data->Close();
    EXPECT_TRUE(dialog->Criteria().empty());
}

TEST_F(DialogFixture, ClearFilterPutsTheSavedSqlBack)
{
    data->SetSQL(Lines({"select * from t"}).get());
    dialog->SetFilterMethod(fdByQueryModify);
    // SavedSql holds the text from before the modification. ClearFilter puts it back into data's
    // SQL, empties SavedSql and clears the criteria.
    dialog->SavedSql()->Assign(data->SQL());
    data->SetSQL(Lines({"select * from t", "Where", "(x)"}).get());
    SetCriteria(dialog, {Value("Name", fdMatchStart, "a")});
    data->Close();  // not under fdByQueryModify: the criteria stay
    EXPECT_EQ(dialog->Criteria().size(), 1u);
    dialog->ClearFilter();
    EXPECT_TRUE(dialog->Criteria().empty());
    EXPECT_EQ(TextsOf(data->SQL()), Texts{"select * from t"});
    EXPECT_EQ(dialog->SavedSql()->Count(), 0);
}

}  // namespace
