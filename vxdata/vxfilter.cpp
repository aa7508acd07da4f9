/*
 * Turns a filter text into the engine's filter-expression block and installs it, or a record
 * callback, on a dataset's cursor. TFilterCompiler lexes and parses the text by recursive descent.
 * It builds TNode trees on one stack while a second stack of grammar symbols tracks each rule's
 * reduction. Each operator node checks that its left operand names a field and types its right
 * constant from that field. TBlockWriter then walks the finished tree post-order, filling
 * fixed-size node slots and a literal pool behind a header. vxApplyTableFilter and
 * vxInstallCallbackFilter drop the previous filter through vxRemoveFilter before adding and
 * activating the new one, then refresh an open dataset.
 */
#include "vxdata/vxfilter.h"

#include <cmath>
#include <cstring>

#include "db/Bcd.h"
#include "db/Field.h"
#include "db/NumericFields.h"
#include "engine/components/BseBDEDataset.h"
#include "engine/components/BseBqTable.h"
#include "engine/components/BseMainText.h"
#include "engine/core/BseCanExpr.h"
#include "engine/core/BseEng.h"
#include "rtl/DateParse.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatConv.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/IntConv.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vxdata/vxStacks.h"

namespace {

// A longer token is cut to this length and sets tokenCut_, so Compile then returns no block.
constexpr size_t MaxTokenLength = 64;
// Limit passed to AnsiToNative; AddNativeText's buffer has one more byte for the terminator.
constexpr size_t MaxNameLength = 255;
// Every node takes one slot of this size whatever its record type; PutSlot asserts at compile time
// that each record fits.
constexpr size_t NodeSlotSize = 14;
// Deeper parentheses fail the parse (the engine evaluates no deeper trees), before they exhaust the stack.
constexpr Integer MaxNesting = 256;
// Priority given to the engine's AddFilter for both text and callback filters.
constexpr Word FilterPriority = 1;

// Operand types: the kind of constant written right of an operator, by the type of the field on its left.
// Word fields have their own unsigned type.
enum TOperandType : Byte {
    // The order must match the table in ValueTypeOf, which is indexed by these values.
    otField = 0, otString, otFloat, otDateTime, otDate, otTime, otBoolean, otInteger, otBCD, otSmallint, otWord
};

// Field types without a case map to otField, so the right side of such a comparison is written as
// a field reference, not a constant.
TOperandType OperandTypeOf(TFieldType type)
{
    switch (type) {
    case ftString: return otString;
    case ftFloat:
    case ftCurrency: return otFloat;
    case ftDateTime: return otDateTime;
    case ftDate: return otDate;
    case ftTime: return otTime;
    case ftBoolean: return otBoolean;
    case ftInteger: return otInteger;
    case ftBCD: return otBCD;
    case ftSmallint: return otSmallint;
    case ftWord: return otWord;
    default: return otField;
    }
}

// operandType must be an otField to otWord value; entry 0 is never used for a constant because
// field operands go through WriteField.
Word ValueTypeOf(Byte operandType)
{
    static const Word types[] = {0, fldZSTRING, fldFLOAT, fldTIMESTAMP, fldDATE, fldTIME, fldBOOL, fldINT32, fldBCD,
                                 fldINT16, fldUINT16};
    return types[operandType];
}

// ---- characters of the lexer ----

bool IsRelationalChar(char c) { return c == '<' || c == '=' || c == '>'; }

// Compares as unsigned bytes, so characters above 127 count as high values rather than negative
// chars.
bool InRange(char c, char low, char high) { return Byte(c) >= Byte(low) && Byte(c) <= Byte(high); }

bool IsLetterLike(char c) { return InRange(c, '@', 'Z') || InRange(c, '_', 'z') || Byte(c) >= 146; }

// The NUL test is needed because strchr also finds the set's own terminator, so '\0' would match
// every set.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool IsNameStart(char c) { return IsOneOf(c, "!#$*+-/") || IsLetterLike(c); }

// Continuation also allows the blank, '/' and digits, so "Order No " reads as one name until a
// character such as '>' stops it; NextToken trims the trailing blank.
bool IsNameChar(char c) { return IsOneOf(c, " !#$*+-") || InRange(c, '/', '9') || IsLetterLike(c); }

bool IsDigit(char c) { return InRange(c, '0', '9'); }

// Case-insensitive, so "and" and "Or" also join comparisons.
bool IsLogicalOperator(const std::string& token)
{
    return SameText(token, "AND") || SameText(token, "OR");
}

// A pair such as "==" is still read as one two-character token, but it is not relational here, so
// it stays unread and Compile returns no block.
bool IsRelationalOperator(const std::string& token)
{
    for (const char* op : {"<", "<>", "<=", ">=", "=", ">"})
        if (token == op) return true;
    return false;
}

// Case-insensitive lookup on the node's text alone; the node kind plays no part, and any other
// text gives NotDefined.
TCanOperator OperatorOf(const TNode& node)
{
    static const std::pair<const char*, TCanOperator> operators[] = {
        {"<", TCanOperator::Less}, {">", TCanOperator::Greater}, {"<=", TCanOperator::LessOrEqual},
        {">=", TCanOperator::GreaterOrEqual}, {"=", TCanOperator::Equal}, {"<>", TCanOperator::NotEqual},
        {"AND", TCanOperator::And}, {"OR", TCanOperator::Or}, {"+", TCanOperator::Add},
        {"-", TCanOperator::Subtract}, {"*", TCanOperator::Multiply}, {"/", TCanOperator::Divide}};
    for (const auto& [text, op] : operators)
        if (SameText(node.Text, text)) return op;
    return TCanOperator::NotDefined;
}

// Gives the node area's slot count: one per node, so the writer's countdown ends exactly at slot
// 0.
size_t CountNodes(const TNode* node)
{
    return node ? 1 + CountNodes(node->Left.get()) + CountNodes(node->Right.get()) : 0;
}

// The value's raw in-memory bytes, in the machine's byte order, as the literal pool holds
// constants.
template <typename T>
std::string BytesOf(T value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// A quoted constant without its quotes, any other without trailing blanks.
std::string ConstantText(const std::string& text)
{
    // A lone quote gives empty text. An all-blank text also gives empty, because npos + 1 wraps to
    // 0.
    if (!text.empty() && text[0] == '"') return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string BcdBytes(const std::string& text, Word decimals)
{
    // Goes through double and Currency into a BCD of precision 32 with the field's decimals; the
    // negated comparison also rejects NaN.
    const double value = StrToFloat(text);
    TBcd bcd;
    if (!(std::fabs(value) < 9.2e14) || !CurrToBCD(Currency(value), bcd, 32, decimals))
        throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
    return std::string(reinterpret_cast<const char*>(&bcd), sizeof bcd);
}

// The constant's bytes, except strings (which go through the engine's character set).
std::string ConstantBytes(const TNode& node)
{
    const std::string& text = node.Text;
    switch (node.OperandType) {
    case otFloat: return BytesOf(StrToFloat(text));
    case otDateTime: {
        const std::string value = ConstantText(text);
        // A blank in the text selects date-and-time parsing, otherwise date only; the result is
        // stored as TimeStampToMSecs's milliseconds.
        const TDateTime dateTime = value.find(' ') != std::string::npos ? StrToDateTime(value) : StrToDate(value);
        return BytesOf(TimeStampToMSecs(DateTimeToTimeStamp(dateTime)));
    }
    // Any time part is truncated away, and only the time stamp's Date count is stored, as 32 bits.
    case otDate: return BytesOf(Integer(DateTimeToTimeStamp(std::trunc(StrToDate(ConstantText(text)))).Date));
    case otTime: return BytesOf(Integer(DateTimeToTimeStamp(StrToTime(ConstantText(text))).Time));
    case otBoolean: {
        const std::string value = ConstantText(text);
        // A text starting with T or t is true (0xFFFF); anything else, empty included, is false.
        return BytesOf(Word(!value.empty() && (value[0] == 'T' || value[0] == 't') ? 0xFFFF : 0));
    }
    // The narrowing casts here never see out-of-range values, because WriteConstant sends those
    // through IsOutOfFieldRange first.
    case otInteger: return BytesOf(int32_t(StrToInt(text)));
    case otBCD: return BcdBytes(text, node.Decimals);
    case otSmallint: return BytesOf(int16_t(StrToInt(text)));
    case otWord: return BytesOf(uint16_t(StrToInt(text)));
    // otField and otString give no bytes; string constants are appended by WriteConstant itself.
    default: return std::string();
    }
}

// An integer constant its field cannot hold: it is compared with the field's values as the number it is.
bool IsOutOfFieldRange(const TNode& node)
{
    if (node.OperandType != otSmallint && node.OperandType != otWord && node.OperandType != otInteger) return false;
    // Parsing at 64 bits lets a value wider than the field be detected. For example, Qty > 40000
    // on a Smallint field exceeds 32767 and is written as the double 40000.0.
    const Int64 value = StrToInt64(node.Text);
    switch (node.OperandType) {
    case otSmallint: return value < -32768 || value > 32767;
    case otWord: return value < 0 || value > 65535;
    // The 32-bit minimum is written as an expression, since 2147483648 alone is not an int
    // literal.
    default: return value < -2147483647 - 1 || value > 2147483647;
    }
}

// ---- writing the block ----

// Writes a tree post-order into 14-byte node slots, the root last at offset 0, and its names and constants into
// the literal pool.
class TBlockWriter {
public:
    // The zero-filled node area leaves a slot's unused bytes zero. nodesLeft_ counts down from
    // nodeCount as nodes are written.
    TBlockWriter(TVirtEng* engine, size_t nodeCount)
        : engine_(engine), nodeCount_(nodeCount), nodesLeft_(nodeCount), nodeArea_(nodeCount * NodeSlotSize, 0)
    {
    }

    // Children are written first, so their Offsets are set before the parent's WriteBinary reads
    // them. For "A = 1" (3 nodes), A gets offset 28, 1 gets 14 and = gets 0.
    void Write(TNode* node)
    {
        if (node->Left) Write(node->Left.get());
        if (node->Right) Write(node->Right.get());
        // The countdown comes before use, so the last node written, the root, lands at offset 0.
        --nodesLeft_;
        node->Offset = Cardinal(nodesLeft_ * NodeSlotSize);
        if (node->Kind != nkOperand)
            WriteBinary(*node);
        else if (node->OperandType == otField)
            WriteField(*node);
        else
            WriteConstant(*node);
    }

    // Empty when the block would not fit the 16-bit sizes and offsets of its layout.
    std::vector<Byte> Block() const
    {
        // The layout is header, node area, then literal pool; offsets stored in node records count
        // from the pool's start.
        const size_t literalStart = CANHdrSize + nodeArea_.size();
        const size_t total = literalStart + literals_.size();
        if (total > 0xFFFF) return {};
        // The header is filled with the version, total size, node count, node-area start and
        // literal start, in that order.
        const CANHdr header{CANExprVersion, Word(total), Word(nodeCount_), CANHdrSize, Word(literalStart)};
        std::vector<Byte> block(total);
        std::memcpy(block.data(), &header, sizeof header);
        std::memcpy(block.data() + CANHdrSize, nodeArea_.data(), nodeArea_.size());
        std::memcpy(block.data() + literalStart, literals_.data(), literals_.size());
        return block;
    }

private:
    template <typename T>
    void PutSlot(const TNode& node, const T& record)
    {
        static_assert(sizeof(T) <= NodeSlotSize);
        // A record smaller than the slot leaves the slot's tail zero.
        std::memcpy(nodeArea_.data() + node.Offset, &record, sizeof record);
    }

    void WriteBinary(const TNode& node)
    {
        CANBinary binary{};
        binary.nodeClass = TCanNodeClass::Binary;
        binary.canOp = OperatorOf(node);
        binary.iOperand1 = Word(node.Left->Offset);
        binary.iOperand2 = Word(node.Right->Offset);
        PutSlot(node, binary);
    }

    void WriteField(const TNode& node)
    {
        CANField field{};
        field.nodeClass = TCanNodeClass::Field;
        field.canOp = TCanOperator::Field;
        // Fields are numbered 1, 2, … in post-order write order; each field's name follows in the
        // pool at iNameOffset.
        field.iFieldNum = ++fieldNumber_;
        field.iNameOffset = Word(literals_.size());
        PutSlot(node, field);
        AddNativeText(node.Text);
    }

    void WriteConstant(const TNode& node)
    {
        CANConst constant{};
        constant.nodeClass = TCanNodeClass::Constant;
        constant.canOp = TCanOperator::Constant;
        constant.iType = ValueTypeOf(node.OperandType);
        // The offset is taken before appending, so iSize below is exactly the appended byte count,
        // including the NUL for strings.
        constant.iOffset = Word(literals_.size());
        if (node.OperandType == otString) {
            AddNativeText(ConstantText(node.Text));
        } else if (IsOutOfFieldRange(node)) {
            constant.iType = fldFLOAT;
            literals_ += BytesOf(double(StrToInt64(node.Text)));
        } else {
            literals_ += ConstantBytes(node);
        }
        constant.iSize = Word(literals_.size() - constant.iOffset);
        PutSlot(node, constant);
    }

    // In the database's character set, NUL-terminated.
    void AddNativeText(const std::string& text)
    {
        char native[MaxNameLength + 1];
        AnsiToNative(engine_, text, Integer(MaxNameLength), native);
        // strlen + 1 keeps the terminating NUL in the pool.
        literals_.append(native, std::strlen(native) + 1);
    }

    TVirtEng* engine_;
    size_t nodeCount_;
    size_t nodesLeft_;
    Word fieldNumber_ = 0;
    std::vector<Byte> nodeArea_;
    std::string literals_;
};

// ---- parsing ----

// A recursive-descent parser over the text: it keeps the rules' symbols on one stack and builds the tree on the
// other.
class TFilterCompiler {
public:
    // rest_ is a copy that is consumed from the front as tokens are matched.
    TFilterCompiler(const std::string& text, TbqBDEDataset* table) : rest_(text), table_(table) {}

    // Nodes still on the stack after a failed parse are freed here; each owns its subtree through
    // Left and Right.
    ~TFilterCompiler()
    {
        while (TNode* node = nodes_.Pop()) delete node;
    }

    // Text left after the parse, or a token longer than the lexer reads, is not read whole: no block. A lone operand
    // must name a field, as the left side of an operator must.
    std::vector<Byte> Compile()
    {
        // A failed parse may leave nodes on the stack; the destructor frees them.
        if (!ParseL() || TextLeft() || tokenCut_) return {};
        std::unique_ptr<TNode> root(nodes_.Pop());
        // The root is owned here, so the tree is freed when Compile returns. A lone operand such
        // as "Amount" is accepted only if the table has that field.
        if (!root || (root->Kind == nkOperand && !FindLeftField(*root))) return {};
        // Engine() is known to be non-null, because vxCompileFilter checked it.
        TBlockWriter writer(table_->Engine(), CountNodes(root.get()));
        writer.Write(root.get());
        return writer.Block();
    }

private:
    // ---- lexer ----

    // The next token, without consuming it; leading blanks and tabs are dropped from the text.
    std::string NextToken()
    {
        const size_t start = rest_.find_first_not_of(" \t");
        // If only blanks remain, the whole rest is erased, so TextLeft then reports nothing left.
        rest_.erase(0, start == std::string::npos ? rest_.size() : start);
        const size_t length = TokenLength();
        if (length > MaxTokenLength) tokenCut_ = true;
        std::string token = rest_.substr(0, std::min(length, MaxTokenLength));
        // Trailing blanks are dropped because the blank is a name character and a name's scan
        // takes them in.
        return token.substr(0, token.find_last_not_of(' ') + 1);
    }

    // Something other than blanks follows.
    bool TextLeft()
    {
        NextToken();
        return !rest_.empty();
    }

    size_t TokenLength() const
    {
        if (rest_.empty()) return 0;
        const char c = rest_[0];
        if (c == '(' || c == ')') return 1;
        // Two relational characters always form one token, so "<=" is never split.
        if (IsRelationalChar(c)) return rest_.size() > 1 && IsRelationalChar(rest_[1]) ? 2 : 1;
        // AND and OR are read as operators only right after a complete comparison, so a name such
        // as ORDERNO at the start of an operand stays a name.
        if (logicalExpected_) {
            if (StartsWithWord(0, "AND")) return 3;
            if (StartsWithWord(0, "OR")) return 2;
        }
        // This test comes before the name check, since '-' also starts names; "-5" is then read as
        // a number.
        if (c == '-' && rest_.size() > 1 && IsDigit(rest_[1])) return NumberLength();
        if (IsNameStart(c)) return NameLength();
        if (IsDigit(c)) return NumberLength();
        if (c == '"') {
            const size_t close = rest_.find('"', 1);
            // An unclosed quote gives length 0, so the empty token fails Match and the parse.
            return close == std::string::npos ? 0 : close + 1;
        }
        return 0;
    }

    bool StartsWithWord(size_t at, const char* word) const
    {
        return SameText(rest_.substr(at, std::strlen(word)), word);
    }

    // AND or OR at the position, standing on its own (a blank or a character that cannot continue a name follows).
    bool LogicalWordAt(size_t at) const
    {
        for (const char* word : {"AND", "OR"}) {
            const size_t end = at + std::strlen(word);
            if (StartsWithWord(at, word) && (end >= rest_.size() || rest_[end] == ' ' || !IsNameChar(rest_[end])))
                return true;
        }
        return false;
    }

    size_t NameLength() const
    {
        size_t length = 1;
        while (length < rest_.size() && IsNameChar(rest_[length])) {
            // Only right of a relational operator: in "Name = Smith AND Qty > 1" the scan stops at
            // the blank before AND, giving "Smith".
            if (rightOfRelational_ && rest_[length] == ' ' && LogicalWordAt(length + 1)) break;
            ++length;
        }
        return length;
    }

    size_t NumberLength() const
    {
        size_t length = rest_[0] == '-' ? 1 : 0;
        const size_t digits = length;
        while (length < rest_.size() && IsDigit(rest_[length])) ++length;
        // No digits gives length 0. "-12.5" with '.' as separator gives 5, and "12." gives 3.
        if (length == digits) return 0;
        if (length < rest_.size() && rest_[length] == DecimalSeparator) {
            ++length;
            while (length < rest_.size() && IsDigit(rest_[length])) ++length;
        }
        return length;
    }

    // Consumes the token from the text onto the symbol stack.
    bool Match(const std::string& token)
    {
        // The token was trimmed of trailing blanks, so it matches as a prefix; the blanks after it
        // are dropped by the next NextToken.
        if (token.empty() || rest_.compare(0, token.size(), token) != 0) return false;
        rest_.erase(0, token.size());
        symbols_.Push(token);
        return true;
    }

    // Pops count symbols and pushes the rule's letter. For "A = 1", P→T→E on each side, then E = E
    // reduces to R and R to L, leaving one L.
    bool Reduce(Integer count, const char* letter)
    {
        if (symbols_.Count() < count) return false;
        for (Integer i = 0; i < count; ++i) symbols_.Pop();
        symbols_.Push(letter);
        return true;
    }

    // ---- grammar ----

    bool ParseL()
    {
        if (!ParseR() || !Reduce(1, "L")) return false;
        // Set only while the next token may be AND or OR; cleared around each ParseR so operand
        // names are not split.
        logicalExpected_ = true;
        for (std::string token = NextToken(); IsLogicalOperator(token); token = NextToken()) {
            logicalExpected_ = false;
            Match(token);
            if (!ParseR() || !MakeOperatorNode(nkLogical, token) || !Reduce(3, "L")) return false;
            logicalExpected_ = true;
        }
        logicalExpected_ = false;
        return true;
    }

    bool ParseR()
    {
        if (!ParseE()) return false;
        const std::string token = NextToken();
        if (!IsRelationalOperator(token)) return Reduce(1, "R");
        Match(token);
        // Saved and restored because ParseP clears it inside parentheses and the enclosing context
        // must resume afterwards.
        const bool outer = rightOfRelational_;
        rightOfRelational_ = true;
        const bool parsed = ParseE();
        rightOfRelational_ = outer;
        return parsed && MakeOperatorNode(nkRelational, token) && Reduce(3, "R");
    }

    bool ParseE() { return ParseChain(&TFilterCompiler::ParseT, "+", "-", "E"); }

    bool ParseT() { return ParseChain(&TFilterCompiler::ParseP, "*", "/", "T"); }

    // operand { (op1 | op2) operand }, grouping from the left.
    bool ParseChain(bool (TFilterCompiler::*operand)(), const char* op1, const char* op2, const char* letter)
    {
        // MakeOperatorNode joins the two top nodes after each operand, so "A - B - C" groups as (A
        // - B) - C.
        if (!(this->*operand)() || !Reduce(1, letter)) return false;
        for (std::string token = NextToken(); token == op1 || token == op2; token = NextToken()) {
            Match(token);
            if (!(this->*operand)() || !MakeOperatorNode(nkArithmetic, token) || !Reduce(3, letter)) return false;
        }
        return true;
    }

    bool ParseP()
    {
        const std::string token = NextToken();
        if (token == "(") {
            // The depth is checked before "(" is consumed.
            if (nesting_ == MaxNesting) return false;
            Match(token);
            const bool outer = rightOfRelational_;
            rightOfRelational_ = false;
            ++nesting_;
            const bool parsed = ParseL();
            --nesting_;
            rightOfRelational_ = outer;
            // The matching ")" must be the very next token; Reduce(3, "P") pops "(", L and ")".
            return parsed && NextToken() == ")" && Match(")") && Reduce(3, "P");
        }
        // Any other token, a number or quoted constant included, becomes an operand node; an empty
        // token fails here.
        if (!Match(token)) return false;
        nodes_.Push(new TNode(nkOperand, token));
        return Reduce(1, "P");
    }

    // Joins the two top nodes under an operator; the left one, when an operand, must be a field of the table.
    bool MakeOperatorNode(Byte kind, const std::string& text)
    {
        // The right node is popped first because it was pushed last.
        std::unique_ptr<TNode> right(nodes_.Pop());
        std::unique_ptr<TNode> left(nodes_.Pop());
        if (!left || !right) return false;
        // A left side that is itself an operator node is not checked, and its right side's
        // OperandType stays 0.
        if (left->Kind == nkOperand) {
            TField* field = FindLeftField(*left);
            if (!field) return false;
            right->OperandType = OperandTypeOf(field->DataType());
            // A BCD field's Size is used as the constant's decimals.
            if (dynamic_cast<TBCDField*>(field)) right->Decimals = Word(field->Size());
        }
        auto node = std::make_unique<TNode>(kind, text);
        node->Left = std::move(left);
        node->Right = std::move(right);
        nodes_.Push(node.release());
        return true;
    }

    // The field an operand names; none is told in a warning.
    TField* FindLeftField(const TNode& operand)
    {
        TField* field = table_->FindField(operand.Text);
        // The warning appears during parsing, before it is known whether the rest of the text
        // parses.
        if (!field) MessageDlg(operand.Text + "\rField not found in Table. ", mtWarning, {mbOK}, 0);
        return field;
    }

    std::string rest_;
    TbqBDEDataset* table_;
    bool tokenCut_ = false;
    bool logicalExpected_ = false;
    bool rightOfRelational_ = false;
    Integer nesting_ = 0;
    TStackStr symbols_;
    TStackPtr nodes_;
};

// Shows the records the changed callback filter lets through.
void RefreshFiltered(TbqBDEDataset* dataSet)
{
    auto* table = dynamic_cast<TbqTable*>(dataSet);
    // Tables with index fields are refreshed; other datasets have their cursor position updated
    // and are resynced.
    if (table && table->IndexFieldCount() > 0) {
        table->Refresh();
    } else {
        dataSet->UpdateCursorPos();
        dataSet->Resync({});
    }
}

}  // namespace

std::vector<Byte> vxCompileFilter(const std::string& text, TbqBDEDataset* table)
{
    // Without a table or engine there is no block.
    if (!table || !table->Engine()) return {};
    return TFilterCompiler(text, table).Compile();
}

bool vxApplyTableFilter(const std::string& text, TbqBDEDataset* table, TFilterListItem*& filter,
                        bool applyWhenClosed)
{
    // A closed table with applyWhenClosed false only has its handle cleared; nothing is asked of
    // the engine.
    if (!table->Active() && !applyWhenClosed) {
        filter = nullptr;
        return true;
    }
    if (text.empty()) {
        vxRemoveFilter(table, filter);
        if (table->Active()) table->Refresh();
        return true;
    }
    const std::vector<Byte> block = vxCompileFilter(text, table);
    // A text that fails to compile returns here, before the previous filter is removed, so that
    // filter stays active.
    if (block.empty()) return false;
    vxRemoveFilter(table, filter);
    // A nonzero result is failure; the old filter was already dropped, so the handle ends null.
    if (table->Engine()->AddFilter(table->Handle(), 0, FilterPriority, false, block.data(), nullptr, filter) != 0) {
        filter = nullptr;
        return false;
    }
    table->Engine()->ActivateFilter(table->Handle(), filter);
    if (table->Active()) table->Refresh();
    return true;
}

void vxRemoveFilter(TbqBDEDataset* dataSet, TFilterListItem*& filter)
{
    // A null handle is a no-op, so removing twice does nothing.
    if (!filter) return;
    dataSet->Engine()->DeactivateFilter(dataSet->Handle(), filter);
    dataSet->Engine()->DropFilter(dataSet->Handle(), filter);
    filter = nullptr;
}

bool vxInstallCallbackFilter(TFilterCallback callback, TbqBDEDataset* dataSet, TFilterListItem*& filter)
{
    vxRemoveFilter(dataSet, filter);
    if (!callback) {
        if (dataSet->Active()) RefreshFiltered(dataSet);
        return true;
    }
    // Returning here leaves the previous filter already removed.
    if (!dataSet->Handle()) return false;
    // The dataset pointer is the client data and no block is given; the engine calls the callback
    // instead.
    if (dataSet->Engine()->AddFilter(dataSet->Handle(), reinterpret_cast<uintptr_t>(dataSet), FilterPriority, false,
                                     nullptr, callback, filter) != 0) {
        filter = nullptr;
        return false;
    }
    dataSet->Engine()->ActivateFilter(dataSet->Handle(), filter);
    if (dataSet->Active()) RefreshFiltered(dataSet);
    return true;
}
