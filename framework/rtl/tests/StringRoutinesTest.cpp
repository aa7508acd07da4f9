/*
 * Checks the SysUtils string routines. Plain case conversion and comparison touch only ASCII and
 * compare bytes, while the Ansi versions follow the locale. Pos, Copy, Delete and Insert use
 * one-based positions that clamp out-of-range arguments. StringReplace and the quoting helpers are
 * covered last.
 */
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include "Outcomes.h"

namespace {

TEST(StringRoutinesTest, CaseConversion)
{
    EXPECT_EQ(UpperCase("abz\xE9"), "ABZ\xE9");
    EXPECT_EQ(LowerCase("ABZ\xC9"), "abz\xC9");
    EXPECT_EQ(AnsiUpperCase("abz\xE9\xFC"), "ABZ\xC9\xDC");
    EXPECT_EQ(AnsiLowerCase("ABZ\xC9\xDC"), "abz\xE9\xFC");
}

TEST(StringRoutinesTest, Comparisons)
{
    // CompareStr compares bytes, so 'a' (97) sorts after 'B' (66); CompareText folds case first
    // and reverses the result.
    EXPECT_EQ(Sign(CompareStr("a", "B")), 1);
    EXPECT_EQ(Sign(CompareText("a", "B")), -1);
    EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
    EXPECT_EQ(Sign(CompareText("abc", "ab")), 1);
    EXPECT_TRUE(SameText("STANDARD", "standard"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));
    // AnsiCompareStr follows locale order, where a lowercase letter precedes its uppercase form.
    EXPECT_EQ(Sign(AnsiCompareStr("a", "B")), -1);
    EXPECT_EQ(Sign(AnsiCompareStr("a", "A")), -1);
    EXPECT_EQ(AnsiCompareText("\xE9t\xE9", "\xC9T\xC9"), 0);
    EXPECT_EQ(Sign(AnsiCompareText("b", "A")), 1);
}

TEST(StringRoutinesTest, OneBasedPositions)
{
    EXPECT_EQ(Pos("=", "PATH=c:"), 5);
    EXPECT_EQ(Pos("x", "abc"), 0);
    // An empty needle is reported as not found.
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    // A start of 0 acts as 1 and a count past the end stops there; a start past the end or a
    // negative count yields an empty string.
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
    std::string s = "abcdef";
    Delete(s, 2, 2);
    EXPECT_EQ(s, "adef");
    // Delete past the end changes nothing, while Insert past the end appends.
    Delete(s, 9, 1);
    EXPECT_EQ(s, "adef");
    Insert("XY", s, 2);
    EXPECT_EQ(s, "aXYdef");
    Insert("!", s, 99);
    EXPECT_EQ(s, "aXYdef!");
    EXPECT_EQ(StringOfChar('*', 3), "***");
    EXPECT_EQ(StringOfChar('*', -1), "");
}

TEST(StringRoutinesTest, StringReplaceAndQuoting)
{
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", {}), "a+b-c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", {rfReplaceAll}), "a+b+c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "", {rfReplaceAll, rfIgnoreCase}), "abc");
    // Inserted text is not searched again, so "aaa" becomes six a's instead of looping.
    EXPECT_EQ(StringReplace("aaa", "a", "aa", {rfReplaceAll}), "aaaaaa");
    // An empty pattern leaves the source unchanged.
    EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");
    // Each embedded quote character is doubled and the result is wrapped in that character.
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
}

}  // namespace
