// The filter dialog's key range on the library's table over a client file (index 1 Client Code, case-sensitive;
// index 3 Client Last Name + First Name, case-insensitive), and the record filter inside it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "engine/bk/BkSession.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"
#include "vxdata/Vxfltdlg.h"
#include "vxdata/Vxfltdum.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/DictionaryFolderTest.h"
#include "vxdata/tests/FilterDialogTableFixture.h"

namespace {

namespace fs = std::filesystem;
using Codes = std::vector<std::string>;

// Checks how vxApplyIndexRange and vxApplyLocalFilter use key ranges on a table from
// FilterDialogTableFixture, whose five client codes in key order are listed in Everyone. Criterion
// and Range build TvxFieldInfo values, and SetCriteria replaces the dialog's criteria with copies
// of them before each call. The cases check which criterion, if any, becomes a range on the active
// index or, under fdUseAllIndexes, on another index of the field, and that RangeApplied reports
// it. A second fixture builds its own file with a descending integer key to check the order in
// which range bounds are applied.
TvxFieldInfo Criterion(const std::string& label, TvxFilterMatchType type, const std::string& value,
                       bool caseSensitive, bool nonMatching = false)
{
    TvxFieldInfo criterion;
    criterion.DisplayLabel = label;
    criterion.MatchType = type;
    criterion.Value = value;
    criterion.CaseSensitive = caseSensitive;
    criterion.NonMatching = nonMatching;
    return criterion;
}

// An empty MinValue or MaxValue leaves that side of the range open, as the "from" and "up to"
// cases show. Value stays empty because fdMatchRange reads only the bounds.
TvxFieldInfo Range(const std::string& label, const std::string& minValue, const std::string& maxValue,
                   bool caseSensitive)
{
    TvxFieldInfo criterion = Criterion(label, fdMatchRange, "", caseSensitive);
    criterion.MinValue = minValue;
    criterion.MaxValue = maxValue;
    return criterion;
}

class FilterOnClientTable : public FilterDialogTableFixture {
protected:
    // Clearing first stops criteria from an earlier case from surviving. Each criterion is copied
    // into its own unique_ptr, so the vector passed in may be a temporary.
    void SetCriteria(const std::vector<TvxFieldInfo>& criteria)
    {
        dialog_->Criteria().clear();
        for (const TvxFieldInfo& criterion : criteria)
            dialog_->Criteria().push_back(std::make_unique<TvxFieldInfo>(criterion));
    }
};

// These are the codes AllCodes returns with no range. Comparing a case's expected codes with this
// list at 234 tells whether that case should apply a range at all.
const Codes Everyone = {"ACME", "BAKER", "CARTER", "DELTA", "EVANS"};

TEST_F(FilterOnClientTable, ActiveIndexRangeFromTheFirstQualifyingCriterion)
{
    // Every case whose expected codes are Everyone expects no range: a criterion on a field that
    // is not indexed, a non-matching one, one whose case sensitivity differs from the index, or a
    // value holding the or word. An upper bound takes in keys that begin with it, so "up to B"
    // keeps BAKER and "B" to "D" keeps DELTA. "first only" passes over the Last Name criterion,
    // takes EVANS and ignores the later ACME.
    struct TCase {
        const char* Name;
        std::vector<TvxFieldInfo> Criteria;
        Codes InRange;
    } const cases[] = {
        {"exact", {Criterion("Client Code", fdMatchExact, "BAKER", true)}, {"BAKER"}},
        {"start", {Criterion("Client Code", fdMatchStart, "D", true)}, {"DELTA"}},
        {"both bounds", {Range("Client Code", "B", "D", true)}, {"BAKER", "CARTER", "DELTA"}},
        {"from", {Range("Client Code", "D", "", true)}, {"DELTA", "EVANS"}},
        {"up to", {Range("Client Code", "", "B", true)}, {"ACME", "BAKER"}},
        // a case-insensitive criterion on a case-sensitive index would hide "BAKER"
        {"other case", {Criterion("Client Code", fdMatchExact, "baker", false)}, Everyone},
        {"other field", {Criterion("Client Last Name", fdMatchExact, "Clark", true)}, Everyone},
        {"non-matching", {Criterion("Client Code", fdMatchExact, "BAKER", true, true)}, Everyone},
        {"operator word", {Criterion("Client Code", fdMatchExact, "ACME or BAKER", true)}, Everyone},
        {"first only",
         {Criterion("Client Last Name", fdMatchExact, "Zeta", true), Criterion("Client Code", fdMatchExact, "EVANS", true),
          Criterion("Client Code", fdMatchExact, "ACME", true)},
         {"EVANS"}},
    };
    // fdUseActiveIndex limits ranges to the index the table already uses, index 1 on Client Code,
    // which is case-sensitive.
    dialog_->SetFilterOptimization(fdUseActiveIndex);
    for (const TCase& c : cases) {
        SetCriteria(c.Criteria);
        // The table is not reset between cases, so each call has to replace the range the previous
        // case left.
        vxApplyIndexRange(dialog_);
        EXPECT_EQ(AllCodes(), c.InRange) << c.Name;
        // RangeApplied must be true exactly when the codes shown differ from the full list.
        EXPECT_EQ(dialog_->RangeApplied, c.InRange != Everyone) << c.Name;
    }
}

// Without an index of the criterion's case sensitivity, one of the other serves.
TEST_F(FilterOnClientTable, AllIndexesSwitchToAnIndexOnTheField)
{
    dialog_->SetFilterOptimization(fdUseAllIndexes);
    // The first criterion is non-matching and cannot give a range. The second, on Client Last
    // Name, moves the table to index 3 even though it asks for case sensitivity and that index
    // ignores case.
    SetCriteria({Criterion("Client Code", fdMatchStart, "x", true, true),
                 Criterion("Client Last Name", fdMatchStart, "Cl", true)});
    vxApplyIndexRange(dialog_);
    // After the switch, IndexName holds the index's full display text, including the leading space
    // and number.
    EXPECT_EQ(table_->IndexName(), " 3 - Client Last Name+Client First Name");
    EXPECT_TRUE(dialog_->RangeApplied);
    EXPECT_EQ(AllCodes(), Codes{"EVANS"});

    // The next run removes the range first.
    dialog_->SetFilterOptimization(fdNone);
    // With fdNone no range may be set, so the call only takes away the index-3 range and all five
    // records return.
    vxApplyIndexRange(dialog_);
    EXPECT_FALSE(dialog_->RangeApplied);
    EXPECT_EQ(AllCodes().size(), 5u);
}

TEST_F(FilterOnClientTable, TheRecordFilterRunsInsideTheRange)
{
    dialog_->SetFilterOptimization(fdUseActiveIndex);
    // The value holds the or word and asks for no case sensitivity, so no range qualifies; the
    // record filter alone keeps BAKER and DELTA.
    SetCriteria({Criterion("Client Code", fdMatchStart, "baker or delta", false)});
    vxApplyLocalFilter(dialog_);
    EXPECT_EQ(AllCodes(), (Codes{"BAKER", "DELTA"}));
    // The range B to C first narrows the table to BAKER and CARTER. The record filter then keeps
    // only the one whose last name contains "o" in either case, so range and filter work together.
    SetCriteria({Range("Client Code", "B", "C", true), Criterion("Client Last Name", fdMatchAny, "o", false)});
    vxApplyLocalFilter(dialog_);
    EXPECT_TRUE(dialog_->RangeApplied);
    EXPECT_EQ(AllCodes(), Codes{"BAKER"});
    // An empty criteria list removes both the range and the record filter.
    SetCriteria({});
    vxApplyLocalFilter(dialog_);
    EXPECT_EQ(AllCodes(), Everyone);
}

// A range on a descending index runs from its high bound down to its low one.
class FilterOnDescendingIndex : public DictionaryFolderTest {
protected:
    // Builds a one-file dictionary whose second key, on Cnt, allows duplicates and is descending.
    // The table opens on index 0, by Code, so fdUseAllIndexes at 290 is what lets a Cnt criterion
    // move to the descending key.
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        using namespace KeyFlag;
        constexpr Word Descending = 0x0040;
        MakeDictionary({FileEntry(1, "counts", "counts.dat")},
                       {FieldEntry(1, 1, "Code", BtrType::String, 0, 4), FieldEntry(2, 1, "Cnt", BtrType::Integer, 4, 2)});
        MakeFile("counts.dat", {6, {{1, 4, 0, BtrType::String}, {5, 2, Duplicates | Descending, BtrType::Integer}}});
        table_ = NewTable("counts", " 0 - Code");
        table_->Open();
        // Counts rise with the codes (A 5, B 10, C 20, D 30), so the descending key lists them D,
        // C, B, A. SmallInt matches the two-byte Cnt field.
        for (const auto& [code, count] : {std::pair{"A", 5}, std::pair{"B", 10}, std::pair{"C", 20}, std::pair{"D", 30}})
            table_->AppendRecord({Variant(code), Variant(SmallInt(count))});
        source_ = new TDataSource(nullptr);
        source_->SetDataSet(table_);
        dialog_ = new TvxFilterDialog(nullptr);
        dialog_->SetDataSource(source_);
        dialog_->SetFilterOptimization(fdUseAllIndexes);
    }

    void TearDown() override
    {
        // Objects are freed in reverse order of creation, because the dialog points at the source
        // and the source at the table.
        dialog_->Free();
        source_->Free();
        FreeTable(table_);
        DictionaryFolderTest::TearDown();
    }

    Codes Shown()
    {
        Codes codes;
        // Trim makes a code read from the four-character Code field compare as the bare letter.
        for (table_->First(); !table_->Eof(); table_->Next()) codes.push_back(Trim(table_->FieldByName("Code")->AsString()));
        return codes;
    }

    TvxTable* table_ = nullptr;
    TDataSource* source_ = nullptr;
    TvxFilterDialog* dialog_ = nullptr;
};

TEST_F(FilterOnDescendingIndex, TheRangeFollowsTheIndexsOrder)
{
    // On the descending key the upper bound is met first. Up to 15 keeps counts 10 and 5, shown as
    // B then A; 8 to 25 keeps 20 and 10, shown as C then B.
    const std::pair<TvxFieldInfo, Codes> cases[] = {
        {Range("Cnt", "", "15", true), {"B", "A"}},
        {Range("Cnt", "15", "", true), {"D", "C"}},
        {Range("Cnt", "8", "25", true), {"C", "B"}},
        {Criterion("Cnt", fdMatchExact, "20", true), {"C"}},
    };
    for (const auto& [criterion, shown] : cases) {
        dialog_->Criteria().clear();
        dialog_->Criteria().push_back(std::make_unique<TvxFieldInfo>(criterion));
        vxApplyIndexRange(dialog_);
        EXPECT_TRUE(dialog_->RangeApplied);
        // For the exact case both bounds are empty, so the message shows only "..".
        EXPECT_EQ(Shown(), shown) << criterion.MinValue << ".." << criterion.MaxValue;
    }
}

}  // namespace
