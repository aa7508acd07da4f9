// The filter-text compiler: blocks written for texts (node order, operators, constants of every field type), the
// refusals, and filters installed on the engine's in-memory table through the facade.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "db/Bcd.h"
#include "engine/core/BseCanExpr.h"
#include "engine/core/BseFilt.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "vcl/TestHelpers.h"
#include "vxdata/vxStacks.h"
#include "vxdata/vxfilter.h"

namespace {

using namespace filtertest;
using Names = std::vector<std::string>;

template <typename T>
T Load(const std::vector<Byte>& block, size_t at)
{
    // memcpy reads a T at any byte offset, aligned or not; the caller must keep at + sizeof(T)
    // inside the block.
    T value;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
}

template <typename T>
std::string HexText(T value)
{
    // Bytes are written in memory order, which on this little-endian platform makes the int32 5
    // read 05000000, the way Dump prints constants.
    std::string text;
    const auto* bytes = reinterpret_cast<const Byte*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) text += Format("%.2X", {Integer(bytes[i])});
    return text;
}

std::string HexOf(const std::vector<Byte>& block, size_t at, size_t size)
{
    std::string text;
    // at() throws on a range past the block's end instead of reading past it.
    for (size_t i = 0; i < size; ++i) text += Format("%.2X", {Integer(block.at(at + i))});
    return text;
}

const char* OperatorText(Cardinal op)
{
    // Only the operator codes the dumps use are named; any other prints "?" so an unexpected code
    // shows in the failure text.
    switch (op) {
    case 3: return "=";
    case 4: return "<>";
    case 5: return ">";
    case 6: return "<";
    case 7: return ">=";
    case 8: return "<=";
    case 10: return "AND";
    case 11: return "OR";
    case 16: return "+";
    case 17: return "-";
    case 18: return "*";
    case 19: return "/";
    default: return "?";
    }
}

const char* TypeText(Word type)
{
    switch (type) {
    case fldZSTRING: return "string";
    case fldDATE: return "date";
    case fldBOOL: return "bool";
    case fldINT16: return "int16";
    case fldINT32: return "int32";
    case fldFLOAT: return "float";
    case fldBCD: return "bcd";
    case fldTIME: return "time";
    case fldTIMESTAMP: return "stamp";
    case fldUINT16: return "uint16";
    default: return "?";
    }
}

// The block's nodes in slot order, "|"-separated: binary nodes as "op left right" (node offsets), field nodes as
// "field number name", constants as "type hex" (strings as "string 'text'"). The header, the zero filling of the
// slots and the literal pool's use are checked on the way.
std::string Dump(const std::vector<Byte>& block)
{
    // An empty block is how the compiler refuses a text, printed "nil".
    if (block.empty()) return "nil";
    const auto header = Load<CANHdr>(block, 0);
    const size_t nodes = header.iNodes;
    // The header must give version 1, the block's real size, node slots from byte 10 and the
    // literal pool right after 14 bytes per node; 3 nodes put literals at 10 + 42 = 52.
    EXPECT_EQ(header.iVer, 1);
    EXPECT_EQ(header.iTotalSize, block.size());
    EXPECT_EQ(header.iNodeStart, 10);
    EXPECT_EQ(header.iLiteralStart, 10 + 14 * nodes);
    size_t literalBytes = 0;
    std::string text;
    for (size_t slot = 0; slot < nodes; ++slot) {
        // Slot n starts at 10 + 14n, so the operand offsets in binary nodes, counted from the node
        // start, are 0, 14, 28 and so on.
        const size_t at = 10 + 14 * slot;
        const auto node = Load<CANNode>(block, at);
        // Bytes the node kind uses; the rest of its 14-byte slot must be zero.
        size_t used = 0;
        if (!text.empty()) text += " | ";
        if (node.nodeClass == TCanNodeClass::Binary) {
            const auto binary = Load<CANBinary>(block, at);
            text += Format("%s %d %d", {OperatorText(Cardinal(binary.canOp)), Integer(binary.iOperand1),
                                        Integer(binary.iOperand2)});
            used = sizeof binary;
        } else if (node.nodeClass == TCanNodeClass::Field) {
            const auto field = Load<CANField>(block, at);
            EXPECT_EQ(field.canOp, TCanOperator::Field);
            // A field name is a NUL-terminated string in the literal pool, counted with its
            // terminator.
            const char* name = reinterpret_cast<const char*>(block.data() + header.iLiteralStart + field.iNameOffset);
            text += Format("field %d %s", {Integer(field.iFieldNum), std::string(name)});
            literalBytes += std::strlen(name) + 1;
            used = sizeof field;
        } else if (node.nodeClass == TCanNodeClass::Constant) {
            const auto constant = Load<CANConst>(block, at);
            EXPECT_EQ(constant.canOp, TCanOperator::Constant);
            const size_t value = header.iLiteralStart + constant.iOffset;
            if (constant.iType == fldZSTRING) {
                const std::string s(reinterpret_cast<const char*>(block.data() + value));
                // A string constant's size includes its terminator, so "Smith" takes 6 bytes.
                EXPECT_EQ(constant.iSize, s.size() + 1);
                text += "string '" + s + "'";
            } else {
                text += std::string(TypeText(constant.iType)) + " " + HexOf(block, value, constant.iSize);
            }
            // Every name and constant adds its own bytes, so the check after the loop proves the
            // pool holds nothing else and no two nodes share literals; "Qty" and an int32 take 4 +
            // 4 = 8 = 60 - 52.
            literalBytes += constant.iSize;
            used = sizeof constant;
        } else if (node.nodeClass == TCanNodeClass::Continue) {
            const auto value = Load<CANContinue>(block, at);
            text += Format("continue %d", {Integer(value.iContOperand)});
            used = sizeof value;
        } else {
            text += "class " + std::to_string(Cardinal(node.nodeClass));
        }
        for (size_t i = used; i < 14; ++i) EXPECT_EQ(block[at + i], 0) << "slot " << slot << " byte " << i;
    }
    EXPECT_EQ(literalBytes, block.size() - header.iLiteralStart);
    return text;
}

class FilterCompiler : public TypesFixture {
protected:
    void SetUp() override
    {
        TypesFixture::SetUp();
        // Dates and decimals in the texts parse as m/d/yyyy with '/' and '.', whatever the
        // machine's settings; TearDown puts the saved values back.
        savedDateFormat_ = ShortDateFormat;
        savedDateSeparator_ = DateSeparator;
        savedDecimalSeparator_ = DecimalSeparator;
        ShortDateFormat = "m/d/yyyy";
        DateSeparator = '/';
        DecimalSeparator = '.';
    }
    void TearDown() override
    {
        ShortDateFormat = savedDateFormat_;
        DateSeparator = savedDateSeparator_;
        DecimalSeparator = savedDecimalSeparator_;
        TypesFixture::TearDown();
    }

    std::string Compiled(const std::string& text) { return Dump(vxCompileFilter(text, dataSet.get())); }

    // Installs the text through the facade and lists the records the table shows.
    Names Visible(const std::string& text)
    {
        // The filter is installed, the names read and the filter removed again, so each call
        // leaves the dataset unfiltered.
        TFilterListItem* filter = nullptr;
        EXPECT_TRUE(vxApplyTableFilter(text, dataSet.get(), filter, false)) << text;
        Names names = dataSet->Names();
        vxRemoveFilter(dataSet.get(), filter);
        return names;
    }

    void AddPeople()
    {
        // The values sit on both sides of the constants the selection tests compare with,
        // including negatives, fractions and one date outside March.
        Add("Ann", {{"Qty", "3"}, {"Amount", "-2.5"}, {"Day", "3/1/2024"}, {"Paid", "True"}, {"Total", "10.25"},
                    {"Hour", "08:30:00"}, {"Stamp", "3/1/2024 08:30:00"}, {"Small", "7"}, {"Count", "7"}});
        Add("Bob", {{"Qty", "12"}, {"Amount", "-2"}, {"Day", "3/2/2024"}, {"Paid", "False"}, {"Total", "99.5"},
                    {"Hour", "17:00:00"}, {"Stamp", "3/2/2024 17:00:00"}, {"Small", "-7"}, {"Count", "9"}});
        Add("Cy", {{"Qty", "7"}, {"Amount", "100.75"}, {"Day", "2/28/2024"}, {"Paid", "True"}, {"Total", "10.2"},
                   {"Hour", "12:00:00"}, {"Stamp", "3/1/2024 12:00:00"}, {"Small", "0"}, {"Count", "0"}});
    }

    std::string savedDateFormat_;
    char savedDateSeparator_ = '/';
    char savedDecimalSeparator_ = '.';
};

TEST(FilterStacks, PopGivesTheLastPushedAndNothingWhenEmpty)
{
    TStackStr symbols;
    symbols.Push("E");
    symbols.Push("=");
    EXPECT_EQ(symbols.Pop(), "=");
    EXPECT_EQ(symbols.Count(), 1);
    EXPECT_EQ(symbols.Pop(), "E");
    // Pop on an empty stack gives an empty string, and on the pointer stack nullptr, rather than
    // failing.
    EXPECT_EQ(symbols.Pop(), "");
    TStackPtr nodes;
    TNode a(nkOperand, "a"), b(nkOperand, "b");
    // The stack holds the nodes' addresses and owns none of them.
    nodes.Push(&a);
    nodes.Push(&b);
    EXPECT_EQ(nodes.Pop(), &b);
    EXPECT_EQ(nodes.Pop(), &a);
    EXPECT_EQ(nodes.Pop(), nullptr);
}

TEST_F(FilterCompiler, AComparisonIsWrittenPostOrderWithTheRootFirst)
{
    // 10 header bytes, 3 slots of 14 bytes and 8 literal bytes make 60.
    const std::vector<Byte> block = vxCompileFilter("Qty = 5", dataSet.get());
    const std::vector<Byte> expected = {
        1, 0, 60, 0, 3, 0, 10, 0, 52, 0,                     // header: version, size, nodes, node and literal start
        2, 0, 0, 0, 3, 0, 0, 0, 28, 0, 14, 0, 0, 0,          // 0: binary =, left at 28, right at 14
        5, 0, 0, 0, 14, 0, 0, 0, 6, 0, 4, 0, 4, 0,           // 14: constant int32, 4 bytes at 4
        4, 0, 0, 0, 13, 0, 0, 0, 1, 0, 0, 0, 0, 0,           // 28: field 1, name at 0
        'Q', 't', 'y', 0, 5, 0, 0, 0};                       // literals: "Qty", 5
    EXPECT_EQ(block, expected);
}

TEST_F(FilterCompiler, TextsCompileToTheirTrees)
{
    // The root fills slot 0, its right subtree comes next and its left after that, so "= 28 14"
    // has the field at 28 and the constant at 14. Fields are numbered 1, 2, 3 in the order they
    // appear in the text. Unquoted constants lose trailing blanks, quoted ones keep them, and
    // field names keep the text's case. In "(Qty) - (5) - (2)" only the inner minus has a field on
    // its left, so "(2)" becomes a field node named 2.
    const std::pair<const char*, std::string> cases[] = {
        {"Name = \"Smith\"", "= 28 14 | string 'Smith' | field 1 Name"},
        {"Name = Smith   ", "= 28 14 | string 'Smith' | field 1 Name"},
        {"name = \"Mc Smith \"", "= 28 14 | string 'Mc Smith ' | field 1 name"},
        {"Qty<>5", "<> 28 14 | int32 05000000 | field 1 Qty"},
        {"Qty <= 5", "<= 28 14 | int32 05000000 | field 1 Qty"},
        {"Qty >= 5", ">= 28 14 | int32 05000000 | field 1 Qty"},
        {"Qty < 5", "< 28 14 | int32 05000000 | field 1 Qty"},
        {"Qty > 5", "> 28 14 | int32 05000000 | field 1 Qty"},
        // AND and OR share one precedence and group from the left.
        {"Qty > 100 AND Name = X OR Qty < 5",
         "OR 56 14 | < 42 28 | int32 05000000 | field 3 Qty | AND 112 70 | = 98 84 | string 'X' | field 2 Name | "
         "> 140 126 | int32 64000000 | field 1 Qty"},
        {"Qty > 1 and (Name = X or Name = Y)",
         "AND 112 14 | OR 70 28 | = 56 42 | string 'Y' | field 3 Name | = 98 84 | string 'X' | field 2 Name | "
         "> 140 126 | int32 01000000 | field 1 Qty"},
        // A name right of an operator ends before a blank-delimited AND or OR, not at a word that starts so.
        {"Name = X OR Qty < 5", "OR 56 14 | < 42 28 | int32 05000000 | field 2 Qty | = 84 70 | string 'X' | field 1 Name"},
        {"Name = Oregon", "= 28 14 | string 'Oregon' | field 1 Name"},
        {"(Name) = Oregon", "= 28 14 | string 'Oregon' | field 1 Name"},
        {"Name = Tim ORDER", "= 28 14 | string 'Tim ORDER' | field 1 Name"},
        {"Name = (Ann OR Bob)", "= 28 14 | string 'Ann OR Bob' | field 1 Name"},
        // Arithmetic groups from the left; only a field on the left types the right side.
        {"(Qty) - (5) - (2)", "- 28 14 | field 2 2 | - 56 42 | int32 05000000 | field 1 Qty"},
        {"(Qty) / (5) / (2)", "/ 28 14 | field 2 2 | / 56 42 | int32 05000000 | field 1 Qty"},
        // A lone field accepts every record whose field can be read.
        {"Qty", "field 1 Qty"},
        {"(qty)", "field 1 qty"},
        // Where a logical operator may follow, a word starting with OR is one ("ORDER" gives OR DER).
        {"Qty = 5 ORDER", "OR 28 14 | field 2 DER | = 56 42 | int32 05000000 | field 1 Qty"},
        // A field of a type without constants: the right side is a field node named after the text.
        {"Id = 5", "= 28 14 | field 2 5 | field 1 Id"},
        // A minus sign before a digit reads a number.
        {"Amount > -2.5", "> 28 14 | float " + HexText(-2.5) + " | field 1 Amount"},
    };
    for (const auto& [text, tree] : cases) EXPECT_EQ(Compiled(text), tree) << text;
}

TEST_F(FilterCompiler, ConstantsTakeTheTypeOfTheFieldOnTheLeft)
{
    TBcd bcd;
    // Precision 32 with 2 decimals; the bcd constant must carry the same bytes as this conversion.
    ASSERT_TRUE(CurrToBCD(Currency(10.25), bcd, 32, 2));
    const std::string bcdHex = HexOf(std::vector<Byte>(reinterpret_cast<Byte*>(&bcd),
                                                       reinterpret_cast<Byte*>(&bcd) + sizeof bcd), 0, sizeof bcd);
    const TDateTime day = EncodeDate(2024, 3, 1);
    const TDateTime stamp = day + EncodeTime(8, 30, 0, 0);
    // 70000 is 0x11170, stored as 70 11 01 00. Hour is milliseconds since midnight, 8.5 x 3600000
    // = 30600000, and a date-only stamp is that day's midnight. Only true texts such as "True",
    // "t" or "\"True\"" give FFFF; "yes" gives 0000.
    const std::pair<const char*, std::string> cases[] = {
        {"Small = -7", "int16 F9FF"},
        {"Count = 65535", "uint16 FFFF"},
        {"Qty = 70000", "int32 70110100"},
        {"Amount = 2.5", "float " + HexText(2.5)},
        {"Price = 12", "float " + HexText(12.0)},
        {"Total = 10.25", "bcd " + bcdHex},
        {"Day = \"3/1/2024\"", "date " + HexText(DateTimeToTimeStamp(day).Date)},
        {"Hour = \"08:30:00\"", "time " + HexText(Integer(8.5 * 3600000))},
        {"Stamp = \"3/1/2024 08:30:00\"", "stamp " + HexText(TimeStampToMSecs(DateTimeToTimeStamp(stamp)))},
        {"Stamp = \"3/1/2024\"", "stamp " + HexText(TimeStampToMSecs(DateTimeToTimeStamp(day)))},
        {"Paid = True", "bool FFFF"},
        {"Paid = t", "bool FFFF"},
        {"Paid = \"True\"", "bool FFFF"},
        {"Paid = False", "bool 0000"},
        {"Paid = yes", "bool 0000"},
    };
    for (const auto& [text, constant] : cases) {
        const std::string tree = Compiled(text);
        // A comparison dumps as "op | constant | field", so the text between the first and last
        // separator is the constant alone.
        const size_t first = tree.find(" | ") + 3;
        EXPECT_EQ(tree.substr(first, tree.rfind(" | ") - first), constant) << text;
    }
}

TEST_F(FilterCompiler, ALeftSideThatIsNoFieldIsRefusedWithAWarning)
{
    TScriptedDialogs dialogs;
    EXPECT_EQ(Compiled("100 < Qty"), "nil");
    // One bad left side refuses the whole text, though its first term is valid.
    EXPECT_EQ(Compiled("Qty = 1 AND Nobody = 2"), "nil");
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    // The warning names the operand that is no field, followed by the fixed message, with an OK
    // button only.
    EXPECT_EQ(dialogs.Shown[0].Text, "100\rField not found in Table. ");
    EXPECT_EQ(dialogs.Shown[0].Type, mtWarning);
    EXPECT_EQ(dialogs.Shown[0].Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(dialogs.Shown[1].Text, "Nobody\rField not found in Table. ");
}

TEST_F(FilterCompiler, TextsThatDoNotParseGiveNoBlockAndNoMessage)
{
    TScriptedDialogs dialogs;
    for (const char* text : {"", "   ", "Qty =", "(Qty = 1", "Qty = 1 AND", "\"open"})
        EXPECT_EQ(Compiled(text), "nil") << text;
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(FilterCompiler, ParenthesesNestDeepAsTheEngineEvaluatesAndNoDeeper)
{
    auto nested = [](Integer depth) { return std::string(depth, '(') + "Qty = 1" + std::string(depth, ')'); };
    // 256 levels of parentheses still compile and 257 do not; far deeper text is refused too.
    EXPECT_EQ(Compiled(nested(256)), "= 28 14 | int32 01000000 | field 1 Qty");
    EXPECT_EQ(Compiled(nested(257)), "nil");
    EXPECT_EQ(Compiled(nested(100000)), "nil");
}

TEST_F(FilterCompiler, TextsNotReadWholeGiveNoBlock)
{
    TScriptedDialogs dialogs;
    // Text left after a complete expression, a relational symbol that is none of the six, a token longer than 64.
    for (const std::string& text : {std::string("Qty == 7"), std::string("Qty = 5 xyz"), std::string("Qty >< 7"),
                                    std::string(2000, 'x'), "Name = \"" + std::string(70, 'x') + "\""})
        EXPECT_EQ(Compiled(text), "nil") << text;
    EXPECT_TRUE(dialogs.Shown.empty());
    // A quoted constant of 62 characters still compiles, where 70 do not.
    EXPECT_EQ(Compiled("Name = \"" + std::string(62, 'x') + "\""),
              "= 28 14 | string '" + std::string(62, 'x') + "' | field 1 Name");

    // A lone operand that names no field is told as a left side is (without parentheses "Qty - 5 - 2" is one name).
    const char* const loners[] = {"=>", "=<", "><", "Qty ! 7", ")", "Qty - 5 - 2"};
    for (const char* text : loners) EXPECT_EQ(Compiled(text), "nil") << text;
    ASSERT_EQ(dialogs.Shown.size(), std::size(loners));
    // Each loner gives exactly one warning, in order, naming its whole text.
    for (size_t i = 0; i < std::size(loners); ++i)
        EXPECT_EQ(dialogs.Shown[i].Text, std::string(loners[i]) + "\rField not found in Table. ");
}

TEST_F(FilterCompiler, AnIntegerConstantOutsideItsFieldsRangeComparesAsTheNumberItIs)
{
    AddPeople();
    // Dee's Small 4464 is 70000 - 65536 and Count 65535 is -1 in 16 bits, so a constant wrapped to
    // the field's width would wrongly select Dee.
    Add("Dee", {{"Qty", "1"}, {"Small", "4464"}, {"Count", "65535"}});
    // Small takes -32768 to 32767, Count 0 to 65535, and Qty stays below 3000000000; values
    // outside become float constants.
    const std::pair<const char*, std::string> trees[] = {
        {"Small = 70000", "= 28 14 | float " + HexText(70000.0) + " | field 1 Small"},
        {"Small = -32769", "= 28 14 | float " + HexText(-32769.0) + " | field 1 Small"},
        {"Small = -32768", "= 28 14 | int16 0080 | field 1 Small"},
        {"Count = -1", "= 28 14 | float " + HexText(-1.0) + " | field 1 Count"},
        {"Count = 65536", "= 28 14 | float " + HexText(65536.0) + " | field 1 Count"},
        {"Count = 65535", "= 28 14 | uint16 FFFF | field 1 Count"},
        {"Qty < 3000000000", "< 28 14 | float " + HexText(3000000000.0) + " | field 1 Qty"},
    };
    for (const auto& [text, tree] : trees) EXPECT_EQ(Compiled(text), tree) << text;
    const Names everyone{"Ann", "Bob", "Cy", "Dee"};
    const std::pair<const char*, Names> cases[] = {
        {"Small = 70000", {}},
        {"Count = -1", {}},
        {"Count = 65536", {}},
        {"Small <> 70000", everyone},
        {"Small < 70000", everyone},
        {"Small > -40000", everyone},
        {"Count > -1", everyone},
        {"Qty < 3000000000", everyone},
        {"Small > 70000", {}},
        {"Small = 70000 OR Qty = 3", {"Ann"}},
        {"Small = 4464", {"Dee"}},
        {"Count = 65535", {"Dee"}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(Visible(text), names) << text;
}

TEST_F(FilterCompiler, AConstantThatDoesNotConvertRaisesTheConversionError)
{
    // A constant the left field's type cannot take throws EConvertError from the compiler: an
    // invalid date or hour, a number too large for the bcd, a word where a number belongs.
    for (const char* text : {"Qty = abc", "Qty > 1 OR Small = x", "Amount = x", "Total = 99999999999999999",
                             "Day = \"2/30/2024\"", "Hour = \"25:00\"", "Stamp = \"3/1/2024 x\""})
        EXPECT_THROW(vxCompileFilter(text, dataSet.get()), EConvertError) << text;
    TFilterListItem* filter = nullptr;
    EXPECT_THROW(vxApplyTableFilter("Qty = abc", dataSet.get(), filter, false), EConvertError);
    // The throw leaves the handle untouched at nullptr.
    EXPECT_EQ(filter, nullptr);
}

TEST_F(FilterCompiler, AFilterLargerThanTheBlockLayoutAllowsIsRefused)
{
    // Each term takes 3 nodes (42 bytes), "Name" and a constant of 40 characters (46 bytes): 88 bytes.
    auto terms = [](Integer count) {
        std::string text = "Name = \"" + std::string(40, 'x') + "\"";
        for (Integer i = 1; i < count; ++i) text += " OR Name = \"" + std::string(40, 'x') + "\"";
        return text;
    };
    // n terms and n - 1 OR nodes: 88n + 14(n - 1) + 10 bytes.
    const std::vector<Byte> fits = vxCompileFilter(terms(642), dataSet.get());
    ASSERT_FALSE(fits.empty());
    // 88 x 642 + 14 x 641 + 10 = 65480 bytes; 643 terms would need 65582, more than the two-byte
    // size fields of the header hold.
    EXPECT_EQ(fits.size(), 88u * 642 + 14 * 641 + 10);
    EXPECT_TRUE(vxCompileFilter(terms(643), dataSet.get()).empty());
    TFilterListItem* filter = nullptr;
    // The facade reports the refused block as failure and installs nothing.
    EXPECT_FALSE(vxApplyTableFilter(terms(700), dataSet.get(), filter, false));
    EXPECT_EQ(filter, nullptr);
}

TEST_F(FilterCompiler, CompiledFiltersSelectRecordsOnTheInMemoryTable)
{
    AddPeople();
    EXPECT_EQ(dataSet->Names(), (Names{"Ann", "Bob", "Cy"}));
    const std::pair<const char*, Names> cases[] = {
        {"Name = Bob", {"Bob"}},
        {"Name = \"Bob\"", {"Bob"}},
        {"Name <> Bob", {"Ann", "Cy"}},
        {"Qty > 5", {"Bob", "Cy"}},
        {"Qty >= 7 AND Qty <= 7", {"Cy"}},
        {"Qty = 3 OR Qty = 12", {"Ann", "Bob"}},
        {"Qty > 1 AND (Name = Ann OR Name = Cy)", {"Ann", "Cy"}},
        {"Name = Ann OR Qty > 5", {"Ann", "Bob", "Cy"}},
        {"Small < 0", {"Bob"}},
        {"Count = 9", {"Bob"}},
        {"Count < 9", {"Ann", "Cy"}},
        {"Amount > -2.5", {"Bob", "Cy"}},
        {"Amount < -2", {"Ann"}},
        {"Total = 10.25", {"Ann"}},
        {"Total > 10.2", {"Ann", "Bob"}},
        {"Day = \"3/1/2024\"", {"Ann"}},
        {"Day < \"3/1/2024\"", {"Cy"}},
        {"Hour > \"12:00:00\"", {"Bob"}},
        {"Stamp = \"3/1/2024 08:30:00\"", {"Ann"}},
        {"Stamp >= \"3/1/2024\" AND Stamp < \"3/2/2024\"", {"Ann", "Cy"}},
        {"Paid = True", {"Ann", "Cy"}},
        {"Paid = F", {"Bob"}},
    };
    for (const auto& [text, names] : cases) {
        Names visible;
        // A conversion error here would fail this case only, not stop the loop.
        EXPECT_NO_THROW(visible = Visible(text)) << text;
        EXPECT_EQ(visible, names) << text;
    }
}

TEST_F(FilterCompiler, InstallingAndRemovingFiltersThroughTheFacade)
{
    AddPeople();
    TFilterListItem* filter = nullptr;
    ASSERT_TRUE(vxApplyTableFilter("Qty > 5", dataSet.get(), filter, false));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->Active());
    // The table is refreshed, so its current record already passes the filter.
    EXPECT_GT(dataSet->FieldByName("Qty")->AsInteger(), 5) << "the table is refreshed";
    EXPECT_EQ(dataSet->Names(), (Names{"Bob", "Cy"}));

    ASSERT_TRUE(vxApplyTableFilter("Qty < 5", dataSet.get(), filter, false));
    EXPECT_EQ(dataSet->Names(), (Names{"Ann"})) << "the new filter replaces the old one";

    TScriptedDialogs dialogs;
    // The dialog recorder keeps the field warning from this failed text off the screen.
    TFilterListItem* const installed = filter;
    EXPECT_FALSE(vxApplyTableFilter("Nobody = 1", dataSet.get(), filter, false));
    EXPECT_EQ(filter, installed) << "a text that does not compile keeps the filter in place";
    EXPECT_EQ(dataSet->Names(), (Names{"Ann"}));

    EXPECT_FALSE(vxApplyTableFilter("(Qty) - (5) = 2", dataSet.get(), filter, false));
    EXPECT_EQ(filter, nullptr) << "the engine evaluates no arithmetic and refuses the filter";
    EXPECT_EQ(dataSet->Names(), (Names{"Ann", "Bob", "Cy"})) << "the previous filter was removed before";

    ASSERT_TRUE(vxApplyTableFilter("Qty < 5", dataSet.get(), filter, false));
    EXPECT_TRUE(vxApplyTableFilter("", dataSet.get(), filter, false));
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(dataSet->RecordCount(), 3) << "an empty text removes the filter and refreshes";
}

TEST_F(FilterCompiler, AClosedTableOnlyClearsTheHandleUnlessAskedToApply)
{
    AddPeople();
    // A non-null value that is no real filter, so the test sees the call overwrite it with
    // nullptr.
    TFilterListItem* filter = reinterpret_cast<TFilterListItem*>(1);
    dataSet->Close();
    EXPECT_TRUE(vxApplyTableFilter("Qty > 5", dataSet.get(), filter, false));
    EXPECT_EQ(filter, nullptr);
    TScriptedDialogs dialogs;
    // With apply set, a closed dataset makes the call fail and leaves the handle null.
    EXPECT_FALSE(vxApplyTableFilter("Qty > 5", dataSet.get(), filter, true)) << "no fields and no cursor";
    EXPECT_EQ(filter, nullptr);
}

// Accepts the records whose Name starts with A or C, reading them through the dataset given as client data.
Word __stdcall AOrC(uintptr_t clientData, void* record, Integer)
{
    auto* dataSet = reinterpret_cast<TTypesDataset*>(clientData);
    // The callback must run only while the dataset has an open cursor.
    EXPECT_NE(dataSet->Handle(), nullptr);
    // The record buffer begins with the Name field, so its first byte is the first letter.
    const char first = *static_cast<const char*>(record);
    return first == 'A' || first == 'C';
}

TEST_F(FilterCompiler, CallbackFiltersAreReplacedAndRemoved)
{
    AddPeople();
    TFilterListItem* filter = nullptr;
    ASSERT_TRUE(vxInstallCallbackFilter(AOrC, dataSet.get(), filter));
    ASSERT_NE(filter, nullptr);
    // The client data is the dataset pointer, which AOrC casts back.
    EXPECT_EQ(filter->ClientData(), reinterpret_cast<uintptr_t>(dataSet.get()));
    EXPECT_NE(dataSet->FieldByName("Name")->AsString(), "Bob") << "the dataset is resynchronised";
    EXPECT_EQ(dataSet->Names(), (Names{"Ann", "Cy"}));

    TFilterListItem* expression = nullptr;
    ASSERT_TRUE(vxApplyTableFilter("Qty > 5", dataSet.get(), expression, false));
    // The callback keeps Ann and Cy and Qty > 5 keeps Cy's 7, so only Cy passes both filters.
    EXPECT_EQ(dataSet->Names(), (Names{"Cy"})) << "both filters hold";
    vxRemoveFilter(dataSet.get(), expression);
    EXPECT_EQ(expression, nullptr);

    // A null callback removes the installed one, nulls the handle and shows all three records
    // again.
    EXPECT_TRUE(vxInstallCallbackFilter(nullptr, dataSet.get(), filter));
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(dataSet->RecordCount(), 3);

    dataSet->Close();
    EXPECT_FALSE(vxInstallCallbackFilter(AOrC, dataSet.get(), filter)) << "a closed dataset has no cursor";
    EXPECT_EQ(filter, nullptr);
}

}  // namespace
