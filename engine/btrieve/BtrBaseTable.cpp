/*
 * Adapts the generic table to Btrieve records: it converts fields between the record's native
 * bytes and logical values, orders dates, times, length-prefixed strings and floats by their
 * Btrieve layouts, and ranks bookmarks by the record position stored at their start. A
 * memo-subtype field is served as a blob held in place inside the record. Its text is
 * zero-terminated and can never fill the last byte of the field. When the memo is the record's
 * last field, the write length is cut to end just after the text. MemoLastFromFields sets
 * memoLast_, which ApplyMemoWriteLength reads, so it has to run once the field cache is filled.
 */
#include "engine/btrieve/BtrBaseTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/btrieve/BtrConv.h"
#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrTblName.h"
#include "engine/core/BseError.h"
#include "rtl/StringRoutines.h"

namespace {

constexpr Word DBIERR_BLOBOFFSET = 0x270E;
constexpr Word DBIERR_NOTABLOB = 0x2A01;
constexpr Word BlankFloatSize = 8;
constexpr Word BlankBlobSize = 255;
constexpr size_t ValueScratchSize = 256;

// Folds any compare result to -1, 0 or 1, so callers can test the sign only.
Integer Sign(Integer c)
{
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Uses only operator<. With doubles, NaN against anything gives 0.
template <typename T>
Integer Order(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Reads the record position from the first sizeof(Cardinal) bytes of a bookmark. memcpy avoids any
// alignment need on the buffer.
Cardinal PositionOf(const void* bookmark)
{
    Cardinal position;
    std::memcpy(&position, bookmark, sizeof position);
    return position;
}

// Btrieve date: day, month, signed 16-bit year.
Integer CompareDates(const Byte* a, const Byte* b)
{
    // The year is the most significant part, then the month at byte 1, then the day at byte 0.
    SmallInt yearA, yearB;
    std::memcpy(&yearA, a + 2, sizeof yearA);
    std::memcpy(&yearB, b + 2, sizeof yearB);
    if (Integer c = Order(yearA, yearB)) return c;
    if (Integer c = Order(a[1], b[1])) return c;
    return Order(a[0], b[0]);
}

// Btrieve time: hundredths, seconds, minutes, hours.
Integer CompareTimes(const Byte* a, const Byte* b)
{
    // Starts at byte 3, the hours, and goes down to the hundredths.
    for (int i = 3; i >= 0; --i) {
        if (Integer c = Order(a[i], b[i])) return c;
    }
    return 0;
}

// The texts after the length bytes, each at most its own length and length - 1 characters.
Integer CompareLStrings(const Byte* a, const Byte* b, Word length, bool caseInsensitive)
{
    // With length 10, room is 9, so a length byte of 12 still reads only 9 characters. Length 0
    // reads none.
    const Word room = length > 0 ? Word(length - 1) : 0;
    std::string x(reinterpret_cast<const char*>(a + 1), std::min<Word>(a[0], room));
    std::string y(reinterpret_cast<const char*>(b + 1), std::min<Word>(b[0], room));
    if (caseInsensitive) {
        x = AnsiUpperCase(x);
        y = AnsiUpperCase(y);
    }
    return Sign(x.compare(y));
}

// Any conversion error counts as 0, so a bad value sorts with zero instead of aborting the
// compare.
double FloatOf(TFieldCacheItem* item, const void* value)
{
    double result = 0;
    try {
        bool blank = false;
        GetFieldValue(item->LocalType, item->LocalSize, item->FieldUnits2(), blank, &result, value);
    } catch (const EBtrieveEngineError&) {
        result = 0;
    }
    return result;
}

Word DeclaredSize(const TFieldCacheItem* item)
{
    return item->LocalSize;
}

}  // namespace

TBtrBaseTable::TBtrBaseTable(TBapiListItem* owner, TBoreaCollection* collection, const Byte* clientId,
                             const std::string& tableName, const std::string& openOptions, Integer openMode,
                             Integer shareMode)
        : TBaseTable(owner, collection, tableName, openOptions, openMode, shareMode), clientId_(clientId)
{
    // Parses the ';' options once more here, so the owner and resource are kept and the base table
    // stores only the bare name.
    SetTableName(tableName);
}

void TBtrBaseTable::SetTableName(const std::string& name)
{
    const TTableNameOptions options = ParseTableNameOptions(name);
    ownerName_ = options.HasOwner ? options.OwnerName : std::string();
    hasResource_ = options.HasResource;
    resourceName_ = options.HasResource ? options.ResourceName : std::string();
    // "orders;owner=x" is stored as "orders". A name with no ';' is kept whole.
    TBaseTable::SetTableName(name.substr(0, name.find(';')));
}

void TBtrBaseTable::ConvertToLogical(Word localType, Word localSize, SmallInt units2, Word fieldLength,
                                     const Byte* source, void* dest, bool& blank)
{
    GetFieldValue(localType, localSize, units2, blank, dest, source);
}

void TBtrBaseTable::ConvertToNative(Word localType, Word localSize, SmallInt units2, Word fieldLength,
                                    const void* value, Byte* dest)
{
    PutFieldValue(localType, localSize, units2, dest, value);
}

Integer TBtrBaseTable::CompareValues(Word logicalType, TFieldCacheItem* item, const void* value1,
                                     const void* value2, bool caseInsensitive, Word length)
{
    const auto* a = static_cast<const Byte*>(value1);
    const auto* b = static_cast<const Byte*>(value2);
    switch (logicalType) {
    case fldZSTRING:
        // Only LString fields get the length-byte compare. Other zero-terminated strings fall
        // through to the base compare.
        if (item && item->LocalType == BtrType::LString) return CompareLStrings(a, b, length, caseInsensitive);
        break;
    case fldDATE: return CompareDates(a, b);
    case fldTIME: return CompareTimes(a, b);
    case fldFLOAT: {
        // With a field item, both sides are decoded from the field's native float format. Without
        // one, they are read as raw doubles.
        if (item) return Order(FloatOf(item, a), FloatOf(item, b));
        double x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return Order(x, y);
    }
    }
    return TBaseTable::CompareValues(logicalType, item, value1, value2, caseInsensitive, length);
}

void TBtrBaseTable::ReadField(TFieldCacheItem* item, Byte* record, bool& blank, void* dest)
{
    CheckParam(record);
    item->SetAddresses(record);
    // A null dest still needs a buffer to learn blankness. It takes at least 256 bytes, or one
    // more than the logical size if that is larger.
    std::vector<Byte> scratch;
    void* value = dest;
    if (!value) {
        scratch.assign(std::max<size_t>(ValueScratchSize, LogicalValueSize(item->LocalType, item->LocalSize) + 1u), 0);
        value = scratch.data();
    }
    GetFieldValue(item->LocalType, item->LocalSize, item->FieldUnits2(), blank, value, item->FieldAddress);
    if (!blank || !dest) return;
    // A blank value is cleared over the logical width the caller expects: 8 bytes for floats, at
    // most 255 for blobs, otherwise the field length.
    Word size = item->FieldLength();
    if (item->FieldType() == fldFLOAT) size = BlankFloatSize;
    if (item->FieldType() == fldBLOB)
        size = std::min<Word>(BlankBlobSize, LogicalValueSize(item->LocalType, item->LocalSize));
    std::memset(dest, 0, size);
}

void TBtrBaseTable::WriteField(TFieldCacheItem* item, const void* value)
{
    if (value) {
        TBaseTable::WriteField(item, value);
        return;
    }
    // A null value means blank, which zeroes all of the native field at the address set by the
    // last SetAddresses.
    std::memset(CheckParam(item->FieldAddress), 0, item->LocalSize);
}

const Byte* TBtrBaseTable::BookmarkKey(const void* bookmark)
{
    return static_cast<const Byte*>(CheckParam(bookmark)) + BtrBookmarkKeyOffset;
}

void TBtrBaseTable::CompareBookMarks(const void* bookmark1, const void* bookmark2, Integer& result)
{
    const Cardinal position1 = PositionOf(CheckParam(bookmark1));
    const Cardinal position2 = PositionOf(CheckParam(bookmark2));
    // The same nonzero position is the same record, whatever the keys hold.
    if (position1 != 0 && position2 != 0 && position1 == position2) {
        result = 0;
        return;
    }
    TBaseTable::CompareBookMarks(bookmark1, bookmark2, result);
    // Equal keys in an index that is not unique are ordered by position. For example, positions 5
    // and 9 give -1.
    if (result == 0 && position1 != 0 && position2 != 0 && !CurrentIndexUnique())
        result = position1 < position2 ? -1 : 1;
}

// ---- memo field at the end of the record

void TBtrBaseTable::AdjustWriteLength(TFieldCacheItem* item, Word textLength)
{
    // With a 100-byte buffer, a 40-byte memo and 10 characters of text, the write length is 100 -
    // 40 + 10 = 70.
    SetWriteLength(Word(GetDataBufferSize() - DeclaredSize(item) + textLength));
}

void TBtrBaseTable::MemoLastFromFields()
{
    const Integer count = FieldCache()->Count();
    memoLast_ = count > 0 && FieldCache()->Item(count - 1)->Descriptor.iSubType == BtrSubType::Memo;
}

void TBtrBaseTable::ApplyMemoWriteLength(Byte* record)
{
    if (!memoLast_ || !record) return;
    // Field numbers start at 1, so Count() is the last field, the same one MemoLastFromFields
    // checked.
    TFieldCacheItem* item = FieldCache()->Field(FieldCache()->Count());
    Cardinal textLength = 0;
    GetBlobSize(record, item->FieldNumber(), textLength);
    AdjustWriteLength(item, Word(textLength));
}

void TBtrBaseTable::OpenBlob(Byte* record, Word field, Integer openMode)
{
    // Only checks the type; nothing is opened.
    CheckCondition(FieldCache()->Field(field)->FieldType() == fldBLOB, DBIERR_NOTABLOB);
}

TFieldCacheItem* TBtrBaseTable::MemoField(Word field)
{
    TFieldCacheItem* item = FieldCache()->Field(field);
    CheckCondition(item->FieldSubType() == BtrSubType::Memo && DeclaredSize(item) > 0, DBIERR_INVALIDPARAM);
    return item;
}

void TBtrBaseTable::GetBlobSize(Byte* record, Word field, Cardinal& size)
{
    TFieldCacheItem* item = MemoField(field);
    item->SetAddresses(CheckParam(record));
    const Word declared = DeclaredSize(item);
    auto* text = reinterpret_cast<char*>(item->FieldAddress);
    // Forces a terminator in the last byte, so the size is at most the declared size - 1.
    text[declared - 1] = '\0';
    size = Cardinal(strnlen(text, declared));
}

void TBtrBaseTable::GetBlob(Byte* record, Word field, Cardinal offset, Cardinal length, void* dest, Cardinal& read)
{
    read = 0;
    CheckCondition(length > 0, DBIERR_INVALIDPARAM);
    TFieldCacheItem* item = FieldCache()->Field(field);
    // The offset is checked before the memo check. A field that is not a memo then fails with
    // DBIERR_INVALIDPARAM only when the offset fits.
    CheckCondition(offset < DeclaredSize(item), DBIERR_BLOBOFFSET);
    MemoField(field);
    item->SetAddresses(CheckParam(record));
    CheckParam(dest);
    std::memset(dest, 0, length);
    const auto* text = reinterpret_cast<const char*>(item->FieldAddress) + offset;
    // Copies up to the terminator or length, whichever is shorter. The rest of dest stays zero
    // from the memset above.
    read = Cardinal(std::min<size_t>(strnlen(text, DeclaredSize(item) - offset), length));
    std::memcpy(dest, text, read);
    RaiseEngineError(DBIERR_ENDOFBLOB);
}

// A text longer than the memo holds is refused whole, never stored cut.
void TBtrBaseTable::PutBlob(Byte* record, Word field, Cardinal offset, Cardinal length, const void* source)
{
    Word declared = 0;
    try {
        declared = DeclaredSize(MemoField(field));
    } catch (const EBoreaEngineError&) {
        RaiseEngineError(DBIERR_INVALIDPARAM);
    }
    // A 20-byte memo takes at most 19 characters from offset 0. A length of 20 is refused whole.
    if (offset >= declared || length > Cardinal(declared - 1 - offset))
        RaiseEngineErrorText(DBIERR_INVALIDPARAM, "The text is longer than the " + std::to_string(declared - 1) +
                                                      " characters the field " + FieldCache()->Field(field)->FieldName() +
                                                      " holds");
    try {
        TFieldCacheItem* item = FieldCache()->Field(field);
        item->SetAddresses(CheckParam(record));
        Byte* at = item->FieldAddress + offset;
        if (source)
            std::memcpy(at, source, length);
        else
            std::memset(at, 0, length);
        // The range check above leaves room for this terminator, at the latest in the field's last
        // byte.
        at[length] = 0;
        // Only a last-field memo shortens the record. The length counts the terminator, and is 0
        // when nothing is written.
        if (item->FieldNumber() == FieldCache()->Count())
            AdjustWriteLength(item, Word(offset + length > 0 ? offset + length + 1 : 0));
    } catch (const EBoreaEngineError&) {
        RaiseEngineError(DBIERR_INVALIDPARAM);
    }
}
