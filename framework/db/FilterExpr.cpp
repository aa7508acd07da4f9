/*
 * Builds filter trees from fields, constants and operators and writes them into the engine's
 * filter block. TFilterExpr's factory methods own every node they make and turn constant text or
 * values into the byte form of the compared field's type. GetFilterData hands a root to a fresh
 * TBlockWriter, which lays the nodes out root first in one area and puts names and constant bytes
 * in a separate literal pool. Block then puts a header in front that tells where each area starts.
 * Node pointers live as long as the TFilterExpr that made them.
 */
#include "db/FilterExpr.h"

#include <cmath>
#include <cstring>

#include "db/Bcd.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/NativeData.h"
#include "rtl/SysUtils.h"

namespace {

// The value's raw bytes in host byte order, sized by the type: 4 for an int32_t, 8 for a double.
template <typename T>
std::string BytesOf(T value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString;
}

// The engine's Boolean constant is a 16-bit word. The text is matched without regard to case, and
// any text but True or False raises SInvalidBoolValue naming the field.
Word BooleanConstant(const TFilterField& field, const std::string& text)
{
    if (SameText(text, "True")) return 0xFFFF;
    if (SameText(text, "False")) return 0;
    DatabaseErrorFmt(dbconsts::SInvalidBoolValue, {text, field.FieldName});
}

// The text goes through float and Currency and is packed as a BCD of precision 32, with the
// field's Size as its decimals; the whole TBcd is returned as bytes.
std::string BcdConstant(const TFilterField& field, const std::string& text)
{
    TBcd bcd;
    if (!CurrToBCD(Currency(StrToFloat(text)), bcd, 32, field.Size))
        DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {text, field.FieldName});
    return std::string(reinterpret_cast<const char*>(&bcd), sizeof bcd);
}

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftWord || type == ftInteger || type == ftAutoInc;
}

// The constant's bytes as the engine compares them with values of the field.
std::string ConstantBytes(const TFilterField& field, const std::string& text)
{
    // String constants get a trailing NUL. Integer texts are cut to the field's width, which
    // NewConstNode reaches only after checking the range. A type with no case here, such as memo,
    // raises SExprBadField.
    switch (field.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return text + '\0';
    case ftSmallint: return BytesOf(int16_t(StrToInt(text)));
    case ftWord: return BytesOf(uint16_t(StrToInt(text)));
    case ftInteger:
    case ftAutoInc: return BytesOf(int32_t(StrToInt(text)));
    case ftBoolean: return BytesOf(BooleanConstant(field, text));
    case ftFloat:
    case ftCurrency: return BytesOf(StrToFloat(text));
    case ftBCD: return BcdConstant(field, text);
    case ftDate: return BytesOf(DateTimeToNativeDate(StrToDate(text)));
    case ftTime: return BytesOf(DateTimeToNativeTime(StrToTime(text)));
    case ftDateTime: return BytesOf(DateTimeToNativeDateTime(StrToDateTime(text)));
    default: DatabaseErrorFmt(dbconsts::SExprBadField, {field.FieldName});
    }
}

// The constant's bytes from a value, converted to the field's type.
std::string ConstantBytes(const TFilterField& field, const Variant& value)
{
    // Values are converted directly, with no detour through text; string and unsupported types
    // fall to the text overload, which adds the NUL or raises.
    switch (field.DataType) {
    case ftSmallint: return BytesOf(int16_t(value.ToInteger()));
    case ftWord: return BytesOf(uint16_t(value.ToInteger()));
    case ftInteger:
    case ftAutoInc: return BytesOf(int32_t(value.ToInteger()));
    case ftBoolean: return BytesOf(Word(value.ToBoolean() ? 0xFFFF : 0));
    case ftFloat:
    case ftCurrency: return BytesOf(value.ToDouble());
    case ftBCD: {
        TBcd bcd;
        if (!CurrToBCD(value.ToCurrency(), bcd, 32, field.Size))
            DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {VarToStr(value), field.FieldName});
        return std::string(reinterpret_cast<const char*>(&bcd), sizeof bcd);
    }
    case ftDate: return BytesOf(DateTimeToNativeDate(value.ToDateTime()));
    case ftTime: return BytesOf(DateTimeToNativeTime(value.ToDateTime()));
    case ftDateTime: return BytesOf(DateTimeToNativeDateTime(value.ToDateTime()));
    default: return ConstantBytes(field, value.ToString());
    }
}

// Writes a tree into two growing byte areas, with child and literal references as 16-bit offsets
// into them. For "Qty = 5" there is a 12-byte binary node at 0, the field node at 12 and a 14-byte
// constant at 24, so the node area is 38 bytes; the pool holds "Qty\0" at 0 and the 4 bytes of 5
// at 4.
class TBlockWriter {
public:
    void Write(const TExprNode* root) { WriteNode(root, 0); }

    std::vector<Byte> Block() const
    {
        // The pool starts right after the 10-byte header and the node area: 48 for "Qty = 5",
        // which makes the total 56. Every offset and the total must fit in 16 bits, or
        // SExprIncorrect is raised.
        const size_t literalStart = FilterExprHeaderSize + nodes_.size();
        const size_t total = literalStart + literals_.size();
        if (total > 0xFFFF) DatabaseError(dbconsts::SExprIncorrect);
        std::vector<Byte> block;
        block.reserve(total);
        // Header words in order: version, total size, node count, node-area start, pool start,
        // each written low byte first.
        for (Word w : {FilterExprVersion, Word(total), Word(count_), FilterExprHeaderSize, Word(literalStart)}) {
            block.push_back(Byte(w));
            block.push_back(Byte(w >> 8));
        }
        block.insert(block.end(), nodes_.begin(), nodes_.end());
        block.insert(block.end(), literals_.begin(), literals_.end());
        return block;
    }

private:
    // The root is at depth 0, so a tree with more than FilterExprMaxDepth levels raises
    // SExprTooDeep. The returned offset is where this node begins, and the parent patches it into
    // its reserved slot.
    size_t WriteNode(const TExprNode* node, Integer depth)
    {
        if (depth >= FilterExprMaxDepth) DatabaseError(dbconsts::SExprTooDeep);
        const size_t offset = nodes_.size();
        ++count_;
        PutInteger(node->Class);
        PutInteger(node->Operator);
        switch (node->Class) {
        case nodeUNARY: {
            // The slot is reserved before recursing because the child is appended after it, and
            // its offset is known only once it has been written.
            const size_t operand = Reserve();
            Patch(operand, WriteNode(node->Left, depth + 1));
            break;
        }
        case nodeBINARY: WriteOperands(node, depth); break;
        case nodeCOMPARE:
            // Compare layout: class, operator, case flag, partial length, then both child offsets;
            // 16 bytes, against 12 for a binary node.
            PutWord(node->CaseInsensitive ? 1 : 0);
            PutWord(node->PartialLength);
            WriteOperands(node, depth);
            break;
        case nodeFIELD:
            // Each field node adds its own NUL-terminated copy of the name to the pool, even a
            // repeated one.
            PutWord(Word(node->Field.FieldNo));
            PutWord(AddLiteral(node->Field.FieldName + '\0'));
            break;
        case nodeCONST:
            PutWord(node->ValueType);
            PutWord(Word(node->ValueBytes.size()));
            PutWord(AddLiteral(node->ValueBytes));
            break;
        case nodeCONTINUE: PutWord(node->Truth ? 1 : 0); break;
        default: break;
        }
        return offset;
    }

    // Both slots are reserved first so the two offsets sit side by side; the left subtree is then
    // written completely before the right one.
    void WriteOperands(const TExprNode* node, Integer depth)
    {
        const size_t left = Reserve();
        const size_t right = Reserve();
        Patch(left, WriteNode(node->Left, depth + 1));
        Patch(right, WriteNode(node->Right, depth + 1));
    }

    void PutInteger(Integer value)
    {
        PutWord(Word(value));
        PutWord(Word(uint32_t(value) >> 16));
    }
    void PutWord(size_t value)
    {
        if (value > 0xFFFF) DatabaseError(dbconsts::SExprIncorrect);
        nodes_.push_back(Byte(value));
        nodes_.push_back(Byte(value >> 8));
    }
    size_t Reserve()
    {
        PutWord(0);
        return nodes_.size() - 2;
    }
    void Patch(size_t at, size_t value)
    {
        if (value > 0xFFFF) DatabaseError(dbconsts::SExprIncorrect);
        nodes_[at] = Byte(value);
        nodes_[at + 1] = Byte(value >> 8);
    }
    size_t AddLiteral(const std::string& bytes)
    {
        const size_t offset = literals_.size();
        literals_.insert(literals_.end(), bytes.begin(), bytes.end());
        return offset;
    }

    std::vector<Byte> nodes_;
    std::vector<Byte> literals_;
    size_t count_ = 0;
};

}  // namespace

// A fractional value, or one outside -32768..32767 for smallint, 0..65535 for word or the 32-bit
// signed range otherwise, gives false, and the caller then writes a float constant.
bool IntegerFieldHolds(TFieldType type, double value)
{
    if (!IsIntegerType(type)) return true;
    if (value != std::trunc(value)) return false;
    switch (type) {
    case ftSmallint: return value >= -32768 && value <= 32767;
    case ftWord: return value >= 0 && value <= 65535;
    default: return value >= -2147483648.0 && value <= 2147483647.0;
    }
}

TFilterExpr::TFilterExpr(TFilterFieldLookup lookup, TFilterOptions options, TFilterTextToNative toNative)
        : lookup_(std::move(lookup)), options_(options), toNative_(std::move(toNative))
{
}

Word TFilterExpr::ValueTypeOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return fldZSTRING;
    case ftSmallint: return fldINT16;
    case ftWord: return fldUINT16;
    case ftInteger:
    case ftAutoInc: return fldINT32;
    case ftBoolean: return fldBOOL;
    case ftFloat:
    case ftCurrency: return fldFLOAT;
    case ftBCD: return fldBCD;
    case ftDate: return fldDATE;
    case ftTime: return fldTIME;
    case ftDateTime: return fldTIMESTAMP;
    default: return 0;
    }
}

TExprNode* TFilterExpr::NewNode(TNodeClass nodeClass, TCANOperator op)
{
    // The node lives in a unique_ptr, so the raw pointer stays valid when nodes_ grows.
    nodes_.push_back(std::make_unique<TExprNode>());
    TExprNode* node = nodes_.back().get();
    node->Class = nodeClass;
    node->Operator = op;
    return node;
}

TExprNode* TFilterExpr::NewFieldNode(const std::string& name)
{
    std::optional<TFilterField> field = lookup_ ? lookup_(name) : std::nullopt;
    if (!field) DatabaseErrorFmt(dbconsts::SFieldNotFound, {name});
    TExprNode* node = NewNode(nodeFIELD, coFIELD);
    node->Field = *field;
    return node;
}

TExprNode* TFilterExpr::NewConstNode(const TFilterField& field, const std::string& text)
{
    const Word type = ValueTypeOf(field.DataType);
    if (type == 0) DatabaseErrorFmt(dbconsts::SExprBadField, {field.FieldName});
    // Parsing as 64-bit makes an out-of-range value detectable. "Code < 40000" on a smallint gives
    // float 40000, and "Count > -1" on a word gives float -1.
    if (IsIntegerType(field.DataType)) {
        const double number = double(StrToInt64(text));
        if (!IntegerFieldHolds(field.DataType, number)) return NewFloatNode(number);
    }
    TExprNode* node = NewNode(nodeCONST, coCONST);
    node->ValueType = type;
    // Only text constants go through toNative; numbers and dates are parsed as given.
    node->ValueBytes = ConstantBytes(field, IsStringType(field.DataType) && toNative_ ? toNative_(text) : text);
    return node;
}

TExprNode* TFilterExpr::NewConstNode(const TFilterField& field, const Variant& value)
{
    if (IsStringType(field.DataType)) return NewConstNode(field, value.ToString());
    const Word type = ValueTypeOf(field.DataType);
    if (type == 0) DatabaseErrorFmt(dbconsts::SExprBadField, {field.FieldName});
    if (IsIntegerType(field.DataType)) {
        // The range check works on a double, so Variant(2.5) against an integer field becomes a
        // float constant and is not truncated.
        const double number = value.ToDouble();
        if (!IntegerFieldHolds(field.DataType, number)) return NewFloatNode(number);
    }
    TExprNode* node = NewNode(nodeCONST, coCONST);
    node->ValueType = type;
    node->ValueBytes = ConstantBytes(field, value);
    return node;
}

TExprNode* TFilterExpr::NewFloatNode(double value)
{
    TExprNode* node = NewNode(nodeCONST, coCONST);
    node->ValueType = fldFLOAT;
    node->ValueBytes = BytesOf(value);
    return node;
}

TExprNode* TFilterExpr::NewContinueNode(bool truth)
{
    TExprNode* node = NewNode(nodeCONTINUE, coNOTDEFINED);
    node->Truth = truth;
    return node;
}

TExprNode* TFilterExpr::NewUnaryNode(TCANOperator op, TExprNode* operand)
{
    TExprNode* node = NewNode(nodeUNARY, op);
    node->Left = operand;
    return node;
}

TExprNode* TFilterExpr::NewBinaryNode(TCANOperator op, TExprNode* left, TExprNode* right)
{
    TExprNode* node = NewNode(nodeBINARY, op);
    node->Left = left;
    node->Right = right;
    return node;
}

TExprNode* TFilterExpr::NewCompareNode(TCANOperator op, TExprNode* left, TExprNode* right, bool caseInsensitive,
                                       Word partialLength)
{
    // Without either flag a plain 12-byte binary node is written instead of a 16-byte compare
    // node.
    if (!caseInsensitive && partialLength == 0) return NewBinaryNode(op, left, right);
    TExprNode* node = NewNode(nodeCOMPARE, op);
    node->Left = left;
    node->Right = right;
    node->CaseInsensitive = caseInsensitive;
    node->PartialLength = partialLength;
    return node;
}

TExprNode* TFilterExpr::NewFieldCompare(const std::string& fieldName, const std::string& valueText, bool partial)
{
    TExprNode* field = NewFieldNode(fieldName);
    if (IsStringType(field->Field.DataType)) return NewFieldCompareText(field, valueText, partial);
    return NewCompareNode(coEQ, field, NewConstNode(field->Field, valueText), false, 0);
}

TExprNode* TFilterExpr::NewFieldCompareText(TExprNode* field, const std::string& text, bool partial)
{
    // The partial length is the byte count of the text as passed, before toNative converts it, and
    // the text is written as the prefix as it stands; "Sm" with partial set gives 2.
    const Word partialLength = partial ? Word(text.size()) : 0;
    return NewCompareNode(coEQ, field, NewConstNode(field->Field, text), options_.Contains(foCaseInsensitive),
                          partialLength);
}

TExprNode* TFilterExpr::NewFieldCompare(const std::string& fieldName, const Variant& value, bool partial)
{
    // Both Null and Empty become an ISBLANK test instead of a comparison.
    if (VarIsNull(value) || VarIsEmpty(value)) return NewUnaryNode(coISBLANK, NewFieldNode(fieldName));
    TExprNode* field = NewFieldNode(fieldName);
    const bool text = IsStringType(field->Field.DataType);
    if (text) return NewFieldCompareText(field, value.ToString(), partial);
    return NewCompareNode(coEQ, field, NewConstNode(field->Field, value), false, 0);
}

std::vector<Byte> TFilterExpr::GetFilterData(const TExprNode* root) const
{
    // A fresh writer on each call, so the same tree can be written again and this object stays
    // unchanged.
    TBlockWriter writer;
    writer.Write(root);
    return writer.Block();
}
