/*
 * Holds one record filter: an optional client callback and an optional expression tree in a byte
 * block of header, nodes and literals, copied on construction and checked once, then evaluated per
 * record against the table's field cache. The check walks every node, confirming supported
 * operators, offsets inside the block, children after their parents and depth under
 * FilterMaxDepth. Evaluation repeats the bounds checks and throws EFilterBounds for anything out
 * of range, which rejects the record. Values travel as TFilterValue (type, size, data area) and
 * are compared by type, as numbers or as text.
 */
#include "engine/core/BseFilt.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/BseError.h"
#include "rtl/DateFormat.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace {

constexpr size_t FilterTextMax = 255;

// Raised inside evaluation for what the block or the value area cannot hold; rejects the record.
class EFilterBounds : public std::exception {};

CANHdr Header(const std::vector<Byte>& block)
{
    CANHdr header;
    // Only used on blocks the constructor accepted, which are at least CANHdrSize bytes long.
    std::memcpy(&header, block.data(), sizeof header);
    return header;
}

Word First16(const TFilterValue& value)
{
    Word word;
    std::memcpy(&word, value.Data, sizeof word);
    return word;
}

bool SetTruth(TFilterValue& value, bool truth)
{
    // Truth is kept as a 16-bit 1 or 0 of type fldBOOL, which First16 reads back for Not, And and
    // Or.
    const Word word = truth ? 1 : 0;
    std::memcpy(value.Data, &word, sizeof word);
    value.Type = fldBOOL;
    value.Size = sizeof word;
    return truth;
}

void Clear(TFilterValue& value)
{
    std::memset(&value, 0, sizeof value);
}

bool IsBlankValue(const TFilterValue& value)
{
    // All bytes up to Size must be zero, so a numeric 0 or an empty string counts as blank, and so
    // does a value of Size 0.
    const size_t size = std::min<size_t>(value.Size, FilterValueDataSize);
    return std::all_of(value.Data, value.Data + size, [](Byte b) { return b == 0; });
}

bool IsComparison(TCanOperator op)
{
    // Relies on the six comparison operators lying contiguously from Equal to LessOrEqual.
    return op >= TCanOperator::Equal && op <= TCanOperator::LessOrEqual;
}

bool ComparisonHolds(TCanOperator op, Integer c)
{
    // c is the -1, 0 or 1 of CompareFilterValues; Greater with c = 1 holds, GreaterOrEqual with c
    // = -1 does not.
    switch (op) {
    case TCanOperator::Equal: return c == 0;
    case TCanOperator::NotEqual: return c != 0;
    case TCanOperator::Greater: return c > 0;
    case TCanOperator::Less: return c < 0;
    case TCanOperator::GreaterOrEqual: return c >= 0;
    case TCanOperator::LessOrEqual: return c <= 0;
    default: return false;
    }
}

template <typename T>
T DataAs(const TFilterValue& value)
{
    T result;
    std::memcpy(&result, value.Data, sizeof result);
    return result;
}

// The size of a field's value as read: numbers in their logical form (a 4-byte float or a money field reads as an
// 8-byte float), other values in the field's own length.
Word LogicalLength(const TFieldCacheItem* item)
{
    switch (item->FieldType()) {
    case fldINT16: case fldUINT16: return 2;
    case fldINT32: case fldUINT32: case fldDATE: case fldTIME: return 4;
    case fldFLOAT: case fldTIMESTAMP: case fldINT64: case fldUINT64: return 8;
    default: return item->FieldLength();
    }
}

bool IsNumberType(Word type)
{
    // Dates, times and timestamps are not numbers here, so mixed with another type they compare as
    // text.
    switch (type) {
    case fldINT16: case fldUINT16: case fldINT32: case fldUINT32: case fldFLOAT: case fldINT64: case fldUINT64:
        return true;
    default: return false;
    }
}

long double NumberOf(const TFilterValue& value)
{
    // Every other type, fldFLOAT among them, is read as an 8-byte double; widening to long double
    // lets a 64-bit integer and a double compare.
    switch (value.Type) {
    case fldINT16: return DataAs<int16_t>(value);
    case fldUINT16: return DataAs<uint16_t>(value);
    case fldINT32: return DataAs<int32_t>(value);
    case fldUINT32: return DataAs<uint32_t>(value);
    case fldINT64: return DataAs<int64_t>(value);
    case fldUINT64: return DataAs<uint64_t>(value);
    default: return DataAs<double>(value);
    }
}

[[noreturn]] void RaiseUnsupportedFilter()
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

}  // namespace

TFilterListItem::TFilterListItem(TBaseTable* table, uintptr_t clientData, Word priority, bool canAbort,
                                 const Byte* expression, TFilterCallback callback)
        : table_(table), clientData_(clientData), priority_(priority), canAbort_(canAbort), callback_(callback)
{
    // No expression, or a total size of 0, leaves a callback-only filter that passes whatever the
    // callback passes.
    if (!expression) return;
    Word totalSize;
    // The total size is read on its own first so that the length to copy is known before the block
    // is taken.
    std::memcpy(&totalSize, expression + offsetof(CANHdr, iTotalSize), sizeof totalSize);
    if (totalSize == 0) return;
    // A block shorter than its header is refused; an accepted one is copied, so later reads use
    // the filter's own bytes.
    CheckCondition(totalSize >= CANHdrSize, DBIERR_INVALIDPARAM);
    expression_.assign(expression, expression + totalSize);
    CheckExpression();
}

// ---- block access, every offset checked against the block

template <class T>
T TFilterListItem::Node(Word offset) const
{
    // Offsets count from iNodeStart: with iNodeStart 16 and offset 8 the node is read at byte 24,
    // and a node ending past the block throws instead of being read.
    const size_t at = size_t(Header(expression_).iNodeStart) + offset;
    if (at + sizeof(T) > expression_.size()) throw EFilterBounds();
    T node;
    std::memcpy(&node, expression_.data() + at, sizeof node);
    return node;
}

const Byte* TFilterListItem::Literal(Word offset, size_t size) const
{
    const size_t at = size_t(Header(expression_).iLiteralStart) + offset;
    if (at + size > expression_.size()) throw EFilterBounds();
    return expression_.data() + at;
}

std::string TFilterListItem::LiteralText(Word offset) const
{
    // A size of 0 checks only the start; the search for the terminator stays inside the block and
    // throws when none is found.
    const Byte* start = Literal(offset, 0);
    const Byte* end = expression_.data() + expression_.size();
    const Byte* terminator = std::find(start, end, Byte(0));
    if (terminator == end) throw EFilterBounds();
    return std::string(reinterpret_cast<const char*>(start), terminator - start);
}

// ---- checks when the filter is made

void TFilterListItem::CheckExpression() const
{
    const CANHdr header = Header(expression_);
    // Nodes must start after the header and inside the block; iLiteralStart may equal the block
    // size, leaving no literals.
    CheckCondition(header.iNodeStart >= CANHdrSize && header.iNodeStart < expression_.size() &&
                           header.iLiteralStart <= expression_.size(),
                   DBIERR_INVALIDPARAM);
    try {
        CheckNode(0, 0);
    } catch (const EFilterBounds&) {
        RaiseEngineError(DBIERR_INVALIDPARAM);
    }
}

void TFilterListItem::CheckNode(Word offset, Integer depth) const
{
    CheckCondition(depth < FilterMaxDepth, DBIERR_NOTSUPPORTED);
    const CANNode node = Node<CANNode>(offset);
    // Children follow their parent: a block cannot refer back into itself.
    auto child = [&](Word operand) {
        CheckCondition(operand > offset, DBIERR_INVALIDPARAM);
        CheckNode(operand, depth + 1);
    };
    switch (node.nodeClass) {
    case TCanNodeClass::Unary: {
        const TCanOperator op = node.canOp;
        if (op != TCanOperator::IsBlank && op != TCanOperator::NotBlank && op != TCanOperator::Not)
            RaiseUnsupportedFilter();
        child(Node<CANUnary>(offset).iOperand1);
        break;
    }
    case TCanNodeClass::Binary: {
        const TCanOperator op = node.canOp;
        // Binary nodes may hold comparisons as well as And and Or; EvaluateBinary hands those on
        // to EvaluateCompare.
        if (!IsComparison(op) && op != TCanOperator::And && op != TCanOperator::Or) RaiseUnsupportedFilter();
        const CANBinary binary = Node<CANBinary>(offset);
        child(binary.iOperand1);
        child(binary.iOperand2);
        break;
    }
    case TCanNodeClass::Compare: {
        if (!IsComparison(node.canOp)) RaiseUnsupportedFilter();
        const CANCompare compare = Node<CANCompare>(offset);
        child(compare.iOperand1);
        child(compare.iOperand2);
        break;
    }
    case TCanNodeClass::Field: CheckFieldNode(offset); break;
    case TCanNodeClass::Constant: {
        const CANConst constant = Node<CANConst>(offset);
        // A constant larger than the value area is unsupported, and Literal confirms its bytes lie
        // inside the block.
        CheckCondition(constant.iSize <= FilterValueDataSize, DBIERR_NOTSUPPORTED);
        Literal(constant.iOffset, constant.iSize);
        break;
    }
    // A continue node is only checked to fit in the block.
    case TCanNodeClass::Continue: Node<CANContinue>(offset); break;
    default: RaiseUnsupportedFilter();
    }
}

void TFilterListItem::CheckFieldNode(Word offset) const
{
    const std::string name = LiteralText(Node<CANField>(offset).iNameOffset);
    // Empty names and names not in the cache are left to evaluation, where an unknown name becomes
    // a text value; a known field must be shorter than the value area.
    if (!table_ || name.empty()) return;
    const Word number = table_->FieldCache()->FieldNumberByName(name);
    if (number == 0) return;
    CheckCondition(table_->FieldCache()->Field(number)->FieldLength() < FilterValueDataSize, DBIERR_NOTSUPPORTED);
}

// ---- evaluation

bool TFilterListItem::Evaluate(Byte* record)
{
    // An inactive filter rejects every record, and a callback answering 0 rejects it before the
    // expression is looked at.
    if (!active_) return false;
    currentRecord_ = record;
    if (callback_ && callback_(clientData_, record, 0) == 0) return false;
    if (expression_.empty()) return true;
    try {
        TFilterValue value;
        // The root node lies at offset 0, and its return value decides the record.
        return EvaluateNode(0, value, 0);
    } catch (...) {
        return false;
    }
}

bool TFilterListItem::EvaluateNode(Word offset, TFilterValue& value, Integer depth)
{
    if (depth >= FilterMaxDepth) throw EFilterBounds();
    // The value is zeroed first, so a node that fails or fills only part of it leaves zeros that
    // read as false or blank.
    Clear(value);
    switch (Node<CANNode>(offset).nodeClass) {
    case TCanNodeClass::Unary: return EvaluateUnary(offset, value, depth);
    case TCanNodeClass::Binary: return EvaluateBinary(offset, value, depth);
    case TCanNodeClass::Compare: {
        const CANCompare node = Node<CANCompare>(offset);
        return EvaluateCompare(node.canOp, node.iOperand1, node.iOperand2, node.iPartialLen,
                               node.bCaseInsensitive != 0, value, depth);
    }
    case TCanNodeClass::Field: return EvaluateField(offset, value);
    case TCanNodeClass::Constant: return EvaluateConstant(offset, value);
    // A continue node yields true when its operand is non-zero.
    case TCanNodeClass::Continue: return SetTruth(value, Node<CANContinue>(offset).iContOperand != 0);
    default: return false;
    }
}

bool TFilterListItem::EvaluateUnary(Word offset, TFilterValue& value, Integer depth)
{
    const CANUnary node = Node<CANUnary>(offset);
    TFilterValue operand;
    switch (node.canOp) {
    case TCanOperator::Not:
        // Not ignores whether the operand evaluated and flips its first 16 bits: a false operand
        // (word 0) gives true.
        EvaluateNode(node.iOperand1, operand, depth + 1);
        return SetTruth(value, First16(operand) == 0);
    case TCanOperator::IsBlank:
    case TCanOperator::NotBlank: {
        // An operand that cannot be evaluated, such as an empty field name, rejects instead of
        // giving a truth.
        if (!EvaluateNode(node.iOperand1, operand, depth + 1)) return false;
        const bool blank = IsBlankValue(operand);
        return SetTruth(value, node.canOp == TCanOperator::IsBlank ? blank : !blank);
    }
    default: return false;
    }
}

bool TFilterListItem::EvaluateBinary(Word offset, TFilterValue& value, Integer depth)
{
    const CANBinary node = Node<CANBinary>(offset);
    // A comparison held in a binary node uses the full length and is case-sensitive.
    if (node.canOp != TCanOperator::And && node.canOp != TCanOperator::Or)
        return EvaluateCompare(node.canOp, node.iOperand1, node.iOperand2, 0, false, value, depth);
    TFilterValue operand;
    EvaluateNode(node.iOperand1, operand, depth + 1);
    const bool first = First16(operand) != 0;
    // And stops at a false first operand and Or at a true one, so the second operand is then never
    // evaluated.
    if (node.canOp == TCanOperator::And && !first) return SetTruth(value, false);
    if (node.canOp == TCanOperator::Or && first) return SetTruth(value, true);
    EvaluateNode(node.iOperand2, operand, depth + 1);
    return SetTruth(value, First16(operand) != 0);
}

bool TFilterListItem::EvaluateCompare(TCanOperator op, Word operand1, Word operand2, Word partialLength,
                                      bool caseInsensitive, TFilterValue& value, Integer depth)
{
    TFilterValue a;
    TFilterValue b;
    // Both operands are evaluated before either result is looked at; a failure of either makes the
    // comparison false.
    const bool first = EvaluateNode(operand1, a, depth + 1);
    const bool second = EvaluateNode(operand2, b, depth + 1);
    if (!first || !second || !IsComparison(op)) return SetTruth(value, false);
    return SetTruth(value, ComparisonHolds(op, CompareFilterValues(a, b, partialLength, caseInsensitive)));
}

bool TFilterListItem::EvaluateField(Word offset, TFilterValue& value)
{
    const std::string name = LiteralText(Node<CANField>(offset).iNameOffset);
    if (name.empty()) return false;
    const Word number = table_->FieldCache()->FieldNumberByName(name);
    // An unknown name becomes a length-prefixed text of type fldNAMETEXT with double quotes
    // dropped: "ab" in quotes gives Data[0] = 2 followed by a and b.
    if (number == 0) {
        std::string text;
        for (char c : name) {
            if (c != '"') text += c;
        }
        // Capped at FilterTextMax so that the length fits in the single prefix byte.
        text.resize(std::min(text.size(), FilterTextMax));
        value.Type = fldNAMETEXT;
        value.Size = Word(text.size());
        value.Data[0] = Byte(text.size());
        std::memcpy(value.Data + 1, text.data(), text.size());
        return true;
    }
    TFieldCacheItem* item = table_->FieldCache()->Field(number);
    // A field too long for the value area throws, which rejects the record.
    if (item->FieldLength() >= FilterValueDataSize) throw EFilterBounds();
    value.Type = item->FieldType();
    value.Size = LogicalLength(item);
    bool blank = false;
    try {
        table_->ReadField(item, currentRecord_, blank, value.Data);
    } catch (const EBoreaEngineError&) {
        Clear(value);
        return SetTruth(value, false);
    }
    // A blank field is zeroed whole, so IsBlankValue sees it as blank and comparisons see zeros.
    if (blank) std::memset(value.Data, 0, sizeof value.Data);
    return true;
}

bool TFilterListItem::EvaluateConstant(Word offset, TFilterValue& value)
{
    const CANConst node = Node<CANConst>(offset);
    // The size is checked again because evaluation does not rely on the check made at
    // construction.
    if (node.iSize > FilterValueDataSize) throw EFilterBounds();
    std::memcpy(value.Data, Literal(node.iOffset, node.iSize), node.iSize);
    value.Type = node.iType;
    value.Size = node.iSize;
    return true;
}

Integer TFilterListItem::CompareFilterValues(const TFilterValue& a, const TFilterValue& b, Word partialLength,
                                             bool caseInsensitive) const
{
    if (a.Type == b.Type) {
        // Same types go to the table's own comparison over the partial length if given, else a's
        // size, capped at the value area; a partial length of 3 compares only the first three
        // bytes.
        const Word length = std::min(partialLength != 0 ? partialLength : a.Size, FilterValueDataSize);
        return table_->CompareValues(a.Type, nullptr, a.Data, b.Data, caseInsensitive, length);
    }
    if (IsNumberType(a.Type) && IsNumberType(b.Type)) {
        // Mixed number types compare by value: an int16 of 5 and a double of 5.0 give 0.
        const long double x = NumberOf(a), y = NumberOf(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Anything else compares as text, byte by byte, with the result brought down to -1, 0 or 1;
    // types with no text form give empty text and so compare equal.
    const std::string x = FilterValueToText(a, FilterTextMax);
    const std::string y = FilterValueToText(b, FilterTextMax);
    const Integer c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string FilterValueToText(const TFilterValue& value, size_t maxLength)
{
    const char* data = reinterpret_cast<const char*>(value.Data);
    std::string text;
    switch (value.Type) {
    case fldZSTRING: text.assign(data, strnlen(data, FilterValueDataSize)); break;
    // A date is a day count shifted by DateDelta to the TDateTime origin.
    case fldDATE: text = DateToStr(TDateTime(DataAs<Integer>(value) - DateDelta)); break;
    case fldBOOL: text = First16(value) != 0 ? "1" : "0"; break;
    // Zero-padded to a fixed width, so 42 becomes "00042".
    case fldINT16: text = Format("%5.5d", {DataAs<SmallInt>(value)}); break;
    case fldINT32: text = Format("%10.10d", {DataAs<Integer>(value)}); break;
    case fldFLOAT: text = Format("%f", {DataAs<double>(value)}); break;
    case fldBYTES: text.assign(data, std::min<size_t>(value.Size, FilterValueDataSize)); break;
    // A time is milliseconds since midnight: 43200000 divided by MSecsPerDay gives 0.5, which is
    // noon.
    case fldTIME: text = TimeToStr(TDateTime(DataAs<Integer>(value)) / MSecsPerDay); break;
    // The length comes from the prefix byte, limited to the data that follows it.
    case fldNAMETEXT: text.assign(data + 1, std::min<size_t>(value.Data[0], FilterValueDataSize - 1)); break;
    default: break;
    }
    if (text.size() > maxLength) text.resize(maxLength);
    return text;
}

void FillFilterInfo(const TFilterListItem* item, Word id, FILTERInfo& info)
{
    // Zeroed first; booleans are stored as 0xFFFF or 0, and the handle, callback and expression as
    // pointer-sized integers.
    std::memset(&info, 0, sizeof info);
    info.iFilterId = id;
    info.hFilter = reinterpret_cast<uintptr_t>(item);
    info.iClientData = item->ClientData();
    info.iPriority = item->Priority();
    info.bCanAbort = item->CanAbort() ? 0xFFFF : 0;
    info.pfFilter = reinterpret_cast<uintptr_t>(item->Callback());
    info.pCanExpr = reinterpret_cast<uintptr_t>(item->Expression());
    info.bActive = item->Active() ? 0xFFFF : 0;
}
