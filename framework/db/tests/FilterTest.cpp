/*
 * Tests the filter parser and TFilterExpr against a fixed field table. A few cases check the block
 * byte for byte; the rest go through TBlockReader, which decodes the layout independently and
 * renders the block as tree text such as EQ(Qty#3,i:5). A layout change in the writer therefore
 * shows up as a different rendering or as a failed header check. Other tests cover date and BCD
 * constants, lookup-style comparisons, text conversion, nesting limits and error messages.
 */
#include <algorithm>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "db/DBErrors.h"
#include "db/ExprParser.h"
#include "rtl/StringRoutines.h"
#include "rtl/SysUtils.h"

namespace {

// Distinct FieldNos show in the renderings which field was found. Size is the length of the string
// fields and the decimals of Price, and Memo has a type filters cannot use.
const TFilterField kFields[] = {
    {"Name", 1, ftString, 20},   {"Amount", 2, ftFloat, 0},      {"Qty", 3, ftInteger, 0},
    {"Active", 4, ftBoolean, 0}, {"Born", 5, ftDate, 0},         {"Code", 6, ftSmallint, 0},
    {"Price", 7, ftBCD, 2},      {"Client Code", 8, ftString, 7}, {"Memo", 9, ftMemo, 0},
    {"Count", 10, ftWord, 0},    {"At", 11, ftTime, 0},          {"Stamp", 12, ftDateTime, 0},
};

// Names are matched without regard to case, as the parser expects of a lookup.
std::optional<TFilterField> FindTestField(const std::string& name)
{
    for (const TFilterField& f : kFields)
        if (SameText(f.FieldName, name)) return f;
    return std::nullopt;
}

std::vector<Byte> Compile(const std::string& text, TFilterOptions options = {})
{
    return TExprParser(FindTestField, text, options).FilterData();
}

// Reads a block back as text, following the layout independently of the writer.
class TBlockReader {
public:
    explicit TBlockReader(const std::vector<Byte>& block) : b_(block) {}

    // A little-endian 16-bit read; at() throws on an offset past the block, so a bad reference
    // fails the test instead of reading beyond it.
    Word W(size_t at) const { return Word(b_.at(at) | (b_.at(at + 1) << 8)); }
    Integer I(size_t at) const { return Integer(W(at) | (uint32_t(W(at + 2)) << 16)); }

    std::string Render() const
    {
        // Header checks: version 1, a total size equal to the block's length, and a node area
        // starting right after the 10 header bytes.
        EXPECT_EQ(W(0), 1);
        EXPECT_EQ(W(2), b_.size());
        EXPECT_EQ(W(6), 10);
        return Node(0);
    }

    size_t NodeCount() const { return W(4); }

private:
    std::string Node(size_t offset) const
    {
        static const std::map<Integer, std::string> ops = {
            {1, "ISBLANK"}, {2, "NOTBLANK"}, {3, "EQ"}, {4, "NE"}, {5, "GT"},  {6, "LT"},
            {7, "GE"},      {8, "LE"},       {9, "NOT"}, {10, "AND"}, {11, "OR"}};
        // Node offsets are relative to the node area, so the header's node start is added; child
        // offsets recurse the same way.
        const size_t at = W(6) + offset;
        const Integer cls = I(at);
        const Integer op = I(at + 4);
        switch (cls) {
        case 1: return ops.at(op) + "(" + Node(W(at + 8)) + ")";
        case 2: return ops.at(op) + "(" + Node(W(at + 8)) + "," + Node(W(at + 10)) + ")";
        case 3:
            // The case flag renders as ci and a nonzero partial length as p plus the length, e.g.
            // EQ[cip2].
            return ops.at(op) + "[" + (W(at + 8) ? "ci" : "") + (W(at + 10) ? "p" + std::to_string(W(at + 10)) : "") +
                   "](" + Node(W(at + 12)) + "," + Node(W(at + 14)) + ")";
        case 4:
            EXPECT_EQ(op, 13);
            return Literal(W(at + 10)) + "#" + std::to_string(W(at + 8));
        // W(8) is the pool start, so adding it turns the pool-relative offset into a block offset.
        case 5: EXPECT_EQ(op, 14); return Constant(W(at + 8), W(at + 10), W(8) + W(at + 12));
        case 7: return W(at + 8) ? "TRUE" : "FALSE";
        default: return "?";
        }
    }

    std::string Literal(size_t offset) const { return reinterpret_cast<const char*>(b_.data() + W(8) + offset); }

    std::string Constant(Word type, Word size, size_t at) const
    {
        // The stored size must match the C++ type that is read, so a constant of the wrong width
        // fails.
        auto raw = [&](auto value) {
            EXPECT_EQ(size, sizeof value);
            std::memcpy(&value, b_.data() + at, sizeof value);
            return value;
        };
        switch (type) {
        // A string's stored size must count exactly one terminating NUL.
        case 1: EXPECT_EQ(size, Literal(at - W(8)).size() + 1); return "'" + Literal(at - W(8)) + "'";
        case 2: return "d:" + std::to_string(raw(int32_t()));
        case 4: return "b:" + std::to_string(raw(uint16_t()));
        case 5: return "s:" + std::to_string(raw(int16_t()));
        case 6: return "i:" + std::to_string(raw(int32_t()));
        case 7: return "f:" + FloatToStr(raw(double()));
        // BCD constants are 34 bytes, and only the first two are shown; for Price these are
        // precision 32 and 2 decimals.
        case 8: EXPECT_EQ(size, 34); return "bcd:" + std::to_string(b_[at]) + "/" + std::to_string(b_[at + 1]);
        case 10: return "t:" + std::to_string(raw(int32_t()));
        case 11: return "ts:" + FloatToStr(raw(double()));
        case 12: return "u:" + std::to_string(raw(uint16_t()));
        default: return "?";
        }
    }

    const std::vector<Byte>& b_;
};

std::string Render(const std::string& text, TFilterOptions options = {})
{
    const std::vector<Byte> block = Compile(text, options);
    return TBlockReader(block).Render();
}

// Two hex digits per byte, with spaces skipped so the expected blocks can be grouped by node.
std::vector<Byte> Hex(const std::string& hex)
{
    std::vector<Byte> bytes;
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') { ++i; continue; }
        bytes.push_back(Byte(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

TEST(FilterBlock, ComparisonIsWrittenByteForByte)
{
    // Header: 56 bytes, 3 nodes, pool at 48. The binary node has children at 12 and 24; field 3's
    // name is at pool 0; the 4-byte INT32 constant is at pool 4.
    EXPECT_EQ(Compile("Qty = 5"), Hex("0100 3800 0300 0A00 3000"
                                      "02000000 03000000 0C00 1800"
                                      "04000000 0D000000 0300 0000"
                                      "05000000 0E000000 0600 0400 0400"
                                      "51747900 05000000"));
}

TEST(FilterBlock, PartialStringCompareIsACompareNode)
{
    // A 16-byte compare node with case flag 0, partial length 2, and children at 16 and 28. The
    // constant is "Sm\0", 3 bytes at pool 5; the * is not written.
    EXPECT_EQ(Compile("Name = 'Sm*'"), Hex("0100 3C00 0300 0A00 3400"
                                           "03000000 03000000 0000 0200 1000 1C00"
                                           "04000000 0D000000 0100 0000"
                                           "05000000 0E000000 0100 0300 0500"
                                           "4E616D6500 536D00"));
}

TEST(FilterBlock, NotOverBooleanField)
{
    // A 10-byte NOT node with its child at 10; a lone Boolean field is written with no comparison.
    EXPECT_EQ(Compile("not Active"), Hex("0100 2700 0200 0A00 2000"
                                         "01000000 09000000 0A00"
                                         "04000000 0D000000 0400 0000"
                                         "41637469766500"));
}

TEST(FilterBlock, TextsCompileToTheirTrees)
{
    // Unquoted constants take the type of the field they are compared with, so 7 is f:7 for a
    // float field and -3 is s:-3 for a smallint. With GT the * stays part of the constant.
    const struct {
        const char* Text;
        TFilterOptions Options;
        const char* Tree;
    } cases[] = {
        {"Qty = 5", {}, "EQ(Qty#3,i:5)"},
        {"[Client Code] = 'ab''c'", {}, "EQ(Client Code#8,'ab'c')"},
        {"\"Client Code\" <> 'x'", {}, "NE(Client Code#8,'x')"},
        {"Name = 'Sm*'", {foCaseInsensitive}, "EQ[cip2](Name#1,'Sm')"},
        {"Name = 'Sm*'", {foNoPartialCompare}, "EQ(Name#1,'Sm*')"},
        {"Name > 'Sm*'", {}, "GT(Name#1,'Sm*')"},
        {"Name <> 'x'", {foCaseInsensitive}, "NE[ci](Name#1,'x')"},
        {"Name = '*'", {}, "TRUE"},
        {"Name <> '*'", {}, "FALSE"},
        {"Qty > 1 AND Qty < 9 OR Name = 'a'", {}, "OR(AND(GT(Qty#3,i:1),LT(Qty#3,i:9)),EQ(Name#1,'a'))"},
        {"Qty > 1 or Qty < 9 and Name = 'a'", {}, "OR(GT(Qty#3,i:1),AND(LT(Qty#3,i:9),EQ(Name#1,'a')))"},
        {"(Qty > 1 OR Qty < 9) AND Name = 'a'", {}, "AND(OR(GT(Qty#3,i:1),LT(Qty#3,i:9)),EQ(Name#1,'a'))"},
        {"NOT (Qty = 1) AND NOT Active", {}, "AND(NOT(EQ(Qty#3,i:1)),NOT(Active#4))"},
        {"Name IS NULL", {}, "ISBLANK(Name#1)"},
        {"[Name] is not null", {}, "NOTBLANK(Name#1)"},
        {"Amount >= 2.5", {}, "GE(Amount#2,f:2.5)"},
        {"Amount < 7", {}, "LT(Amount#2,f:7)"},
        {"Code <= -3", {}, "LE(Code#6,s:-3)"},
        {"Count = 65535", {}, "EQ(Count#10,u:65535)"},
        {"5 < Qty", {}, "LT(i:5,Qty#3)"},
        {"Qty = Code", {}, "EQ(Qty#3,Code#6)"},
        {"Active = True", {}, "EQ(Active#4,b:65535)"},
        {"Active <> false", {}, "NE(Active#4,b:0)"},
        {"Price = 12.345", {}, "EQ(Price#7,bcd:32/2)"},
        {"(Qty) = 5", {}, "EQ(Qty#3,i:5)"},
        // A number its integer field cannot hold is compared as the number it is.
        {"Code < 40000", {}, "LT(Code#6,f:40000)"},
        {"Count = 65536", {}, "EQ(Count#10,f:65536)"},
        {"Count > -1", {}, "GT(Count#10,f:-1)"},
        {"Qty <> 3000000000", {}, "NE(Qty#3,f:3000000000)"},
        {"Code = -32768", {}, "EQ(Code#6,s:-32768)"},
        // A list joined by one operator is a balanced tree.
        {"Qty = 1 OR Qty = 2 OR Qty = 3 OR Qty = 4 OR Qty = 5", {},
         "OR(OR(EQ(Qty#3,i:1),EQ(Qty#3,i:2)),OR(EQ(Qty#3,i:3),OR(EQ(Qty#3,i:4),EQ(Qty#3,i:5))))"},
    };
    for (const auto& c : cases) EXPECT_EQ(Render(c.Text, c.Options), c.Tree) << c.Text;
}

TEST(FilterBlock, DateAndTimeConstantsFollowTheDateFormat)
{
    ShortDateFormat = "mm/dd/yyyy";
    DateSeparator = '/';
    TimeSeparator = ':';
    // A time is milliseconds: 13*3600000 + 5*60000 = 47100000. The timestamp is days times
    // 86400000 plus that: 729828*86400000 + 47100000 = 63057186300000.
    EXPECT_EQ(Render("Born >= '03/15/1999'"), "GE(Born#5,d:729828)");
    EXPECT_EQ(Render("At < '13:05'"), "LT(At#11,t:47100000)");
    EXPECT_EQ(Render("Stamp = '03/15/1999 13:05'"), "EQ(Stamp#12,ts:63057186300000)");
    // 15 is not a month under mm/dd/yyyy, and the conversion error comes through unchanged.
    EXPECT_THROW(Compile("Born = '15/03/1999'"), EConvertError);
}

TEST(FilterBlock, BcdConstantHasTheFieldsDecimals)
{
    const std::vector<Byte> block = Compile("Price = -12.345");
    // The pool holds the 6 bytes of "Price\0" first, so the constant starts right after them.
    const size_t constant = TBlockReader(block).W(8) + 6;  // after "Price\0"
    EXPECT_EQ(block[constant], 32);
    // The sign bit of a negative value is combined with the 2 decimals; -12.345 is stored as
    // 12.35.
    EXPECT_EQ(block[constant + 1], 0x80 | 2);
    // 32 digits, 2 after the point: ...0001235 -> the last three bytes hold 00 12 35.
    EXPECT_EQ(block[constant + 2 + 13], 0x00);
    EXPECT_EQ(block[constant + 2 + 14], 0x12);
    EXPECT_EQ(block[constant + 2 + 15], 0x35);
}

TEST(FilterBlock, LookupCriteriaBuildEqualityComparisons)
{
    // foNoPartialCompare does not override the partial flag passed to NewFieldCompare, so the Name
    // comparison still gets length 2.
    TFilterExpr expr(FindTestField, {foCaseInsensitive, foNoPartialCompare});
    TExprNode* root = expr.NewBinaryNode(coAND, expr.NewFieldCompare("Qty", Variant(7), false),
                                         expr.NewFieldCompare("Name", Variant("Sm"), true));
    EXPECT_EQ(TBlockReader(expr.GetFilterData(root)).Render(), "AND(EQ(Qty#3,i:7),EQ[cip2](Name#1,'Sm'))");
    TExprNode* blank = expr.NewFieldCompare("Amount", Null(), false);
    EXPECT_EQ(TBlockReader(expr.GetFilterData(blank)).Render(), "ISBLANK(Amount#2)");
    TExprNode* amount = expr.NewFieldCompare("Amount", Variant(0.1), false);
    EXPECT_EQ(TBlockReader(expr.GetFilterData(amount)).Render(), "EQ(Amount#2,f:0.1)");
    // Numbers an integer field cannot hold stay the numbers they are.
    EXPECT_EQ(TBlockReader(expr.GetFilterData(expr.NewFieldCompare("Code", Variant(70000), false))).Render(),
              "EQ(Code#6,f:70000)");
    EXPECT_EQ(TBlockReader(expr.GetFilterData(expr.NewFieldCompare("Qty", Variant(2.5), false))).Render(),
              "EQ(Qty#3,f:2.5)");
}

TEST(FilterBlock, TextConstantsAreWrittenInTheRecordsCharacterSet)
{
    auto upper = [](const std::string& text) { return UpperCase(text); };
    // The conversion reaches constants only; field names and the partial length of 'ab' stay as
    // written.
    EXPECT_EQ(TBlockReader(TExprParser(FindTestField, "Name = 'ab*' AND Qty = 1", {}, upper).FilterData()).Render(),
              "AND(EQ[p2](Name#1,'AB'),EQ(Qty#3,i:1))");
    TFilterExpr expr(FindTestField, {}, upper);
    EXPECT_EQ(TBlockReader(expr.GetFilterData(expr.NewFieldCompare("Name", Variant("zo"), false))).Render(),
              "EQ(Name#1,'ZO')");
}

TEST(FilterBlock, DeepNestingIsRefusedAndALongListIsNot)
{
    auto depthOf = [](const std::string& tree) {
        size_t depth = 0, deepest = 0;
        for (char c : tree) {
            if (c == '(') deepest = std::max(deepest, ++depth);
            if (c == ')') --depth;
        }
        return deepest;
    };
    // 5000 balanced parentheses, 5000 opening ones with none closed, and 5000 NOTs must each raise
    // the depth error; any other exception escapes and fails the test.
    for (const std::string& text : {std::string(5000, '(') + "Qty = 1" + std::string(5000, ')'),
                                    std::string(5000, '(') + "Qty = 1", [] {
                                        std::string nots;
                                        for (int i = 0; i < 5000; ++i) nots += "NOT ";
                                        return nots + "Active";
                                    }()}) {
        try {
            Compile(text);
            ADD_FAILURE() << text.substr(0, 20);
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Filter expression nested too deeply");
        }
    }
    // Parentheses add no nodes, so 100 of them leave a single comparison.
    EXPECT_EQ(Render(std::string(100, '(') + "Qty = 1" + std::string(100, ')')), "EQ(Qty#3,i:1)");
    std::string list = "Qty = 0";
    for (int i = 1; i < 500; ++i) list += " OR Qty = " + std::to_string(i);
    // 500 ORed comparisons form a balanced tree: 9 OR levels plus the comparisons give 10, far
    // below the depth limit.
    EXPECT_EQ(depthOf(Render(list)), 10u);
}

TEST(FilterBlock, InvalidTextsRaiseAClearError)
{
    // A bare word on the right is read as a field name, so maybe is reported as an unknown field.
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"", "Expression expected but nothing found"},
        {"Qty = ", "Expression expected but nothing found"},
        {"Qty = 5 AND", "Expression expected but nothing found"},
        {"Name = 'abc", "Unterminated string constant"},
        {"[Name = 'a'", "Unterminated field name"},
        {"Qty = 5 5", "Filter expression incorrectly terminated"},
        {"(Qty = 5", "')' expected but nothing found"},
        {"Nope = 1", "Field 'Nope' not found"},
        {"1 = 2", "Relational operators require a field and a constant"},
        {"Memo = 'x'", "Field 'Memo' cannot be used in a filter expression"},
        {"Qty", "Field 'Qty' is not of type Boolean"},
        {"5", "Incorrectly formed filter expression"},
        {"'a' IS NULL", "Incorrectly formed filter expression"},
        {"Qty IS 5", "Expression expected but '5' found"},
        {"Qty ! 5", "Invalid filter expression character: '!'"},
        {"Active = maybe", "Field 'maybe' not found"},
    };
    for (const auto& c : cases) {
        try {
            Compile(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Text;
        }
    }
    // A constant that does not convert to the field's type raises the conversion error, not
    // EDatabaseError.
    EXPECT_THROW(Compile("Qty = 'abc'"), EConvertError);
}

}  // namespace
