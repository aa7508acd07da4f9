/*
 * Checks the null-terminated buffer routines on one fixed 16-byte buffer, then their comparison,
 * search and case helpers. Comparison results pass through Sign, so only their order is checked.
 */
#include "rtl/StrBuf.h"

#include <gtest/gtest.h>

#include "Outcomes.h"

namespace {

TEST(StrBufTest, CopyAndConcatenateWithinLimits)
{
    // The buffer starts full of 'z' so each check shows that a copy wrote its own terminator
    // instead of finding a zero already there.
    char buffer[16] = "zzzzzzzzzzzzzzz";
    EXPECT_EQ(StrLCopy(buffer, "abcdef", 3), buffer);
    EXPECT_STREQ(buffer, "abc");
    StrPCopy(buffer, std::string("hello"));
    EXPECT_EQ(StrLen(buffer), 5u);
    StrPLCopy(buffer, "hello world", 7);
    EXPECT_STREQ(buffer, "hello w");
    StrCat(buffer, "!");
    EXPECT_STREQ(buffer, "hello w!");
    // StrLCat's limit counts the whole result: "hello w!" already holds 8 chars, so only 2 of
    // "12345" fit under the limit of 10.
    StrLCat(buffer, "12345", 10);
    EXPECT_STREQ(buffer, "hello w!12");
    // StrECopy returns the address of the terminator it wrote, here buffer + 2 after copying "ab",
    // which StrEnd then confirms.
    EXPECT_EQ(StrECopy(buffer, "ab"), buffer + 2);
    EXPECT_EQ(StrEnd(buffer), buffer + 2);
    EXPECT_EQ(StrPas(buffer), "ab");
    EXPECT_EQ(StrPas(nullptr), "");
}

TEST(StrBufTest, ComparisonsAndSearches)
{
    EXPECT_EQ(StrComp("abc", "abc"), 0);
    EXPECT_EQ(Sign(StrComp("abc", "abd")), -1);
    EXPECT_EQ(Sign(StrComp("abc", "ab")), 1);
    EXPECT_EQ(StrIComp("STANDARD", "standard"), 0);
    // StrIComp folds only ASCII letters, so these two high bytes stay different.
    EXPECT_NE(StrIComp("\xC9", "\xE9"), 0);
    EXPECT_EQ(StrLComp("abcX", "abcY", 3), 0);
    EXPECT_EQ(StrLIComp("ABCx", "abcy", 3), 0);
    EXPECT_EQ(Sign(StrLIComp("ab", "abc", 5)), -1);
    const char* s = "a=b=c";
    EXPECT_EQ(StrScan(s, '='), s + 1);
    EXPECT_EQ(StrRScan(s, '='), s + 3);
    EXPECT_EQ(StrScan(s, 'x'), nullptr);
    EXPECT_EQ(StrPos(s, "b=c"), s + 2);
    EXPECT_EQ(StrPos(s, "x"), nullptr);
    // StrUpper and StrLower change the buffer in place and return it; the high byte passes through
    // both unchanged.
    char upper[] = "ab\xE9";
    EXPECT_STREQ(StrUpper(upper), "AB\xE9");
    EXPECT_STREQ(StrLower(upper), "ab\xE9");
}

}  // namespace
