// The abstract cursor's fields, value and key comparison, index names, properties and filter bookkeeping.
#include <algorithm>
#include <cstring>

#include "engine/core/BseError.h"
#include "engine/core/BseFilt.h"
#include "engine/core/BseTable.h"
#include "engine/core/BseUtil.h"
#include "rtl/FlagRaised.h"
#include "rtl/StrBuf.h"

namespace {

// Property numbers are matched against the low 16 bits of the property argument only.
constexpr Word PropertyCursorKind = 0;
constexpr Word PropertyCursorName = 1;
constexpr Word PropertyCursorFlags = 5;
constexpr Word PropertyMakeCrack = 20;
constexpr Word CursorKindValue = 20;
// Minimum size of the scratch buffer GetField converts into when the caller passes no destination.
constexpr Word FieldScratchSize = 256;

template <typename T>
T Load(const void* p)
{
    T value;
    // Copying through memcpy reads values from record and key bytes at any alignment.
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
Integer Order(T a, T b)
{
    // Uses only operator<, so values neither of which is below the other, such as a NaN double
    // against anything, compare as 0.
    return a < b ? -1 : b < a ? 1 : 0;
}

template <typename T>
Integer OrderLoaded(const void* a, const void* b)
{
    return Order(Load<T>(a), Load<T>(b));
}

Integer Sign(Integer c)
{
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool Truth(const void* value, Word length, bool& known)
{
    // Only 1-, 2- and 4-byte booleans are read; any other length marks the value unknown.
    known = true;
    switch (length) {
    case 1: return Load<Byte>(value) != 0;
    case 2: return Load<Word>(value) != 0;
    case 4: return Load<Cardinal>(value) != 0;
    default: known = false; return false;
    }
}

Integer CompareBooleans(const void* a, const void* b, Word length)
{
    bool knownA = false;
    bool knownB = false;
    const bool truthA = Truth(a, length, knownA);
    const bool truthB = Truth(b, length, knownB);
    // A boolean of an unreadable length compares equal to anything.
    if (!knownA || !knownB) return 0;
    // Equal truth gives 0 and differing truth gives 1 whichever side is true.
    return truthA == truthB ? 0 : 1;
}

// A BCD value as its sign and its digits before and after the point, without insignificant zeros.
struct TBcdDigits {
    bool Negative = false;
    std::string Whole;
    std::string Fraction;
};

TBcdDigits DecodeBcd(const Byte* bcd)
{
    // Byte 0 is the digit count, capped at 64; the low six bits of byte 1 are the decimal places,
    // capped at the digit count.
    const Byte precision = std::min<Byte>(bcd[0], 64);
    const Byte places = std::min<Byte>(bcd[1] & 0x3F, precision);
    std::string digits;
    for (Byte i = 0; i < precision; ++i) {
        // Digits are packed two per byte from byte 2, high nibble first; a nibble above 9 reads as
        // 9.
        const Byte nibble = (bcd[2 + i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0x0F;
        digits += char('0' + std::min<Byte>(nibble, 9));
    }
    TBcdDigits value;
    // Example: 5 digits "01230" with 2 places give Whole "012" and Fraction "30", trimmed below to
    // "12" and "3".
    value.Whole = digits.substr(0, precision - places);
    value.Fraction = digits.substr(precision - places);
    // For an all-zero whole part find_first_not_of answers npos; the min erases it entirely.
    value.Whole.erase(0, std::min(value.Whole.find_first_not_of('0'), value.Whole.size()));
    const size_t lastDigit = value.Fraction.find_last_not_of('0');
    value.Fraction.resize(lastDigit == std::string::npos ? 0 : lastDigit + 1);
    // Bit 0x80 of byte 1 is the sign; a zero value is never negative, so -0 equals 0.
    value.Negative = (bcd[1] & 0x80) != 0 && !(value.Whole.empty() && value.Fraction.empty());
    return value;
}

Integer CompareBcd(const void* a, const void* b)
{
    const TBcdDigits x = DecodeBcd(static_cast<const Byte*>(a));
    const TBcdDigits y = DecodeBcd(static_cast<const Byte*>(b));
    // Different signs decide at once; otherwise magnitudes compare and the result flips for two
    // negatives.
    if (x.Negative != y.Negative) return x.Negative ? -1 : 1;
    // With leading zeros gone, a longer whole part is the larger magnitude: 12.3 against 9.99
    // gives 1 on sizes 2 and 1 alone.
    Integer magnitude = Order(x.Whole.size(), y.Whole.size());
    if (magnitude == 0) magnitude = Sign(x.Whole.compare(y.Whole));
    // With trailing zeros gone, plain string order ranks fractions: "3" against "31" gives -1.
    if (magnitude == 0) magnitude = Sign(x.Fraction.compare(y.Fraction));
    return x.Negative ? -magnitude : magnitude;
}

Integer CompareStrings(const void* a, const void* b, Word length, bool caseInsensitive)
{
    const auto* x = static_cast<const char*>(a);
    const auto* y = static_cast<const char*>(b);
    return Sign(caseInsensitive ? StrLIComp(x, y, length) : StrLComp(x, y, length));
}

// The descriptor a caller is given: the cached one with the local size in its last word.
FLDDesc ExportedDescriptor(const TFieldCacheItem* item)
{
    FLDDesc descriptor = item->Descriptor;
    descriptor.iUnUsed[1] = item->LocalSize;
    return descriptor;
}

}  // namespace

// ---- properties

void TBaseTable::PutPropValue(void* buffer, Word& length, Word maxLength, const void* value, Word size)
{
    // buffer must be given and maxLength must hold size bytes, else DBIERR_INVALIDPARAM; length
    // then reports the bytes written.
    CheckParam(buffer);
    CheckCondition(maxLength >= size, DBIERR_INVALIDPARAM);
    std::memcpy(buffer, value, size);
    length = size;
}

void TBaseTable::GetProp(Cardinal property, void* buffer, Word& length, Word maxLength)
{
    switch (Word(property)) {
    case PropertyCursorKind: PutPropValue(buffer, length, maxLength, &CursorKindValue, sizeof(Word)); break;
    // The name property answers an empty value: length 0 and the buffer untouched.
    case PropertyCursorName: length = 0; break;
    case PropertyCursorFlags: {
        const Integer none = 0;
        PutPropValue(buffer, length, maxLength, &none, sizeof none);
        break;
    }
    default: RaiseEngineError(DBIERR_NOTSUPPORTED);
    }
}

void TBaseTable::SetProp(Cardinal property, uintptr_t value)
{
    // Only the crack property is recognised, putting the cursor in curCrack whatever value holds;
    // other properties are ignored without error.
    if (Word(property) == PropertyMakeCrack) state_ = curCrack;
}

void TBaseTable::CheckProp(Cardinal property, bool flag)
{
    const Word low = Word(property);
    // With flag false the kind and name properties raise; every other combination passes.
    if (!flag && (low == PropertyCursorKind || low == PropertyCursorName)) RaiseEngineError(DBIERR_NOTSUPPORTED);
}

// ---- record and field descriptions

Word TBaseTable::GetRecordBufferSize()
{
    Word size = GetRecordLength();
    // Field states add one TFieldState per cached field plus one byte: 3 fields add 3 *
    // sizeof(TFieldState) + 1.
    if (HasFieldStates()) size = Word(size + sizeof(TFieldState) * fieldCache_->Count() + 1);
    return size;
}

void TBaseTable::GetRecordSize(Word& fieldCount, Word& recordSize)
{
    fieldCount = Word(fieldCache_->Count());
    // A cache without fields raises before any size is cached.
    CheckCondition(fieldCount > 0, DBIERR_INVALIDRECSTRUCT);
    // 0 means not yet computed; the size is the highest offset + length over all fields, computed
    // once and kept. Fields at offset 0 length 10 and offset 10 length 4 give 14.
    if (maxRecordSize_ == 0) {
        for (Integer i = 0; i < fieldCache_->Count(); ++i) {
            const FLDDesc& d = fieldCache_->Item(i)->Descriptor;
            maxRecordSize_ = std::max<Word>(maxRecordSize_, Word(d.iOffset + d.iLen));
        }
    }
    recordSize = maxRecordSize_;
}

void TBaseTable::GetFieldDesc(Word number, const void* source, Word& localSize, Word& localType,
                              FLDDesc& descriptor)
{
    RaiseEngineError(DBIERR_NOTSUPPORTED);
}

void TBaseTable::GetFieldDescByOffset(Word position, Word length, FLDDesc& descriptor)
{
    const TFieldCacheItem* found = nullptr;
    for (Integer i = 0; i < fieldCache_->Count(); ++i) {
        const TFieldCacheItem* item = fieldCache_->Item(i);
        // position is 1-based: a field at iOffset 4 matches position 5.
        if (item->Descriptor.iOffset + 1 != position) continue;
        found = item;
        // An exact length stops the search; otherwise the last field at that position is kept.
        // With lengths 2 and 8 at one position, length 8 and length 3 both find the second.
        if (item->FieldLength() == length) break;
    }
    if (!found) RaiseEngineErrorText(DBIERR_INVALIDRECSTRUCT, "Table: " + GetTableName());
    descriptor = ExportedDescriptor(found);
}

void TBaseTable::GetFieldDescs(FLDDesc* descriptors)
{
    CheckParam(descriptors);
    // descriptors must have room for one entry per cached field.
    for (Integer i = 0; i < fieldCache_->Count(); ++i) descriptors[i] = ExportedDescriptor(fieldCache_->Item(i));
}

void TBaseTable::GetCursorProps(CURProps& properties)
{
    // Zeroed first, so every property not set below, iIndexes among them, reads 0.
    std::memset(&properties, 0, sizeof properties);
    Word fieldCount = 0;
    Word recordSize = 0;
    GetRecordSize(fieldCount, recordSize);
    properties.iFields = fieldCount;
    properties.iRecSize = recordSize;
    properties.iRecBufSize = HasFieldStates() ? GetRecordBufferSize() : recordSize;
    properties.iKeySize = KeyLength;
    properties.iBookMarkSize = GetBookmarkSize();
    // Bookmarks are reported stable only when the share mode is 1 (ShareExclusive).
    properties.bBookMarkStable = shareMode_ == 1 ? -1 : 0;
    properties.eOpenMode = openMode_;
    properties.eShareMode = shareMode_;
    properties.iSeqNums = -1;
    properties.exltMode = 0;
    properties.bUniDirectional = -1;
    properties.eprvRights = 255;
    properties.iFilters = Word(filters_->Count());
}

void TBaseTable::GetIndexDesc(Word number, IDXDesc& descriptor)
{
    // The descriptor is cleared before the base raises DBIERR_INVALIDHNDL for every index number.
    std::memset(&descriptor, 0, sizeof descriptor);
    RaiseEngineError(DBIERR_INVALIDHNDL);
}

void TBaseTable::GetIndexDescs(IDXDesc* descriptors)
{
    CheckParam(descriptors);
    CURProps properties{};
    GetCursorProps(properties);
    // listingIndexes_ is raised while descriptors are fetched, so a driver's GetIndexDesc can tell
    // a listing through ListingIndexes(); descriptors must hold iIndexes entries, which the base's
    // GetCursorProps reports as 0.
    const TFlagRaised listing(listingIndexes_);
    for (Word i = 0; i < properties.iIndexes; ++i) {
        std::memset(&descriptors[i], 0, sizeof(IDXDesc));
        GetIndexDesc(i, descriptors[i]);
    }
}

// ---- field values

void TBaseTable::ConvertToLogical(Word localType, Word localSize, SmallInt units2, Word fieldLength,
                                  const Byte* source, void* dest, bool& blank)
{
    // The base converts nothing: dest is left as it was and the value is reported non-blank.
    blank = false;
}

void TBaseTable::ReadField(TFieldCacheItem* item, Byte* record, bool& blank, void* dest)
{
    CheckParam(record);
    // Points the item's addresses into this record before the indicator is read.
    item->SetAddresses(record);
    blank = item->IsBlankByIndicator();
    // A blank field or a nullptr dest skips conversion; the conversion itself may still report
    // blank.
    if (blank || !dest) return;
    ConvertToLogical(item->LocalType, item->LocalSize, item->FieldUnits2(), item->FieldLength(), item->FieldAddress,
                     dest, blank);
}

void TBaseTable::WriteField(TFieldCacheItem* item, const void* value)
{
    // Writes at item->FieldAddress, so SetAddresses must already point the item at the target
    // record, as PutField does.
    ConvertToNative(item->LocalType, item->LocalSize, item->FieldUnits2(), item->FieldLength(), value,
                    item->FieldAddress);
}

void TBaseTable::GetField(Word fieldNumber, Byte* record, bool& blank, void* dest)
{
    CheckParam(record);
    TFieldCacheItem* item = fieldCache_->Field(fieldNumber);
    item->SetAddresses(record);
    if (dest) {
        ReadField(item, record, blank, dest);
    } else if (HasFieldStates()) {
        blank = item->IsBlankByIndicator();
        return;
    } else {
        // Otherwise the value is converted into scratch only to learn whether it is blank: at
        // least 256 bytes, or 301 for a 300-byte field.
        std::vector<Byte> scratch(std::max<size_t>(FieldScratchSize, item->FieldLength() + 1u));
        ReadField(item, record, blank, scratch.data());
    }
    item->SetBlankIndicator(blank);
}

void TBaseTable::PutField(Word fieldNumber, Byte* record, const void* value)
{
    CheckParam(record);
    TFieldCacheItem* item = fieldCache_->Field(fieldNumber);
    item->SetAddresses(record);
    // WriteField runs even for a nullptr value, so a driver's ConvertToNative receives nullptr
    // when a field is made blank.
    WriteField(item, value);
    item->SetChanged(true);
    item->SetBlankIndicator(value == nullptr);
}

void TBaseTable::VerifyField(Word fieldNumber, const void* value, bool& blank)
{
    TFieldCacheItem* item = fieldCache_->Field(fieldNumber);
    blank = true;
    if (!value) return;
    std::vector<Byte> native(std::max<size_t>(item->LocalSize, 1));
    std::vector<Byte> logical(std::max<size_t>(FieldScratchSize, item->FieldLength() + 1u));
    // A round trip to native and back to logical in scratch buffers; an error from either
    // conversion propagates and no record is touched.
    ConvertToNative(item->LocalType, item->LocalSize, item->FieldUnits2(), item->FieldLength(), value,
                    native.data());
    // Reset so that only ConvertToLogical can report the value blank.
    blank = false;
    ConvertToLogical(item->LocalType, item->LocalSize, item->FieldUnits2(), item->FieldLength(), native.data(),
                     logical.data(), blank);
}

void TBaseTable::InitRecord(Byte* record)
{
    CheckParam(record);
    // Zeroes the whole buffer size, the field-state area included.
    std::memset(record, 0, GetRecordBufferSize());
    if (HasFieldStates()) fieldCache_->SetRecordAddresses(record);
    SetLastInitRecord(record);
}

// ---- comparison

Integer TBaseTable::CompareValues(Word logicalType, TFieldCacheItem* item, const void* value1, const void* value2,
                                  bool caseInsensitive, Word length)
{
    switch (logicalType) {
    case fldZSTRING: return CompareStrings(value1, value2, length, caseInsensitive);
    case fldBOOL: return CompareBooleans(value1, value2, length);
    case fldINT16:
        // 16-bit integer types also take 1-byte values; any other length compares equal.
        if (length == 1) return OrderLoaded<int8_t>(value1, value2);
        return length == 2 ? OrderLoaded<int16_t>(value1, value2) : 0;
    case fldUINT16:
        if (length == 1) return OrderLoaded<uint8_t>(value1, value2);
        return length == 2 ? OrderLoaded<uint16_t>(value1, value2) : 0;
    case fldINT32:
    // Dates and times compare as signed 32-bit numbers, timestamps as doubles.
    case fldDATE:
    case fldTIME: return OrderLoaded<int32_t>(value1, value2);
    case fldUINT32: return OrderLoaded<uint32_t>(value1, value2);
    case fldFLOAT:
    case fldTIMESTAMP: return OrderLoaded<double>(value1, value2);
    case fldINT64: return OrderLoaded<int64_t>(value1, value2);
    case fldUINT64: return OrderLoaded<uint64_t>(value1, value2);
    case fldBCD: return CompareBcd(value1, value2);
    default: return CompareBytes(value1, value2, length);
    }
}

Integer TBaseTable::CompareKeyField(Word keyIndex, TFieldCacheItem* item, const Byte* key1, const Byte* key2,
                                    Word size, bool ownType)
{
    const TKeySegment& segment = KeySegments[keyIndex];
    const Word localType = item->LocalType;
    // The segment's own type stands in for the item's LocalType during the comparison and is
    // restored on both the normal and the exception path, leaving the cached item unchanged.
    if (ownType) item->LocalType = Word(segment.SegmentType);
    Integer result = 0;
    try {
        result = CompareValues(item->FieldType(), item, key1, key2, segment.CaseInsensitive != 0, size);
    } catch (...) {
        item->LocalType = localType;
        throw;
    }
    item->LocalType = localType;
    // A descending segment reverses a non-zero result: 1 becomes -1.
    return segment.Descending && result != 0 ? (result > 0 ? -1 : 1) : result;
}

void TBaseTable::CompareKeys(const Byte* key1, const Byte* key2, Integer& result, Word length, Word fieldCount)
{
    // Set before the checks, so a raised check or an index without key fields leaves 0.
    result = 0;
    CheckParam(key1);
    if (!key2) key2 = CheckParam(recordBuffer_);
    // A field count wins; else a length alone compares one field; else all key fields; then capped
    // at KeyFieldCount and MaxKeySegments.
    Word count = fieldCount != 0 ? fieldCount : length != 0 ? 1 : KeyFieldCount;
    count = std::min<Word>(count, std::min<Word>(KeyFieldCount, MaxKeySegments));
    size_t offset = 0;
    for (Word i = 0; i < count && result == 0; ++i) {
        // Only the last compared field is partial, and only with a length; a partial field ignores
        // the segment's own type and size.
        const bool partial = i + 1 == count && length != 0;
        const bool ownType = !partial && KeySegments[i].HasOwnType != 0;
        TFieldCacheItem* item = fieldCache_->Field(KeyFields[i]);
        Word size = 0;
        if (partial)
            size = length;
        else if (ownType)
            size = Word(KeySegments[i].SegmentSize);
        else
            size = item->LocalSize;
        // Segments sit back to back and may not pass MaxKeyLength bytes. Key fields of 4 and 10
        // bytes with field count 2 and length 3 compare 4 bytes at 0, then 3 bytes at 4.
        CheckCondition(offset + size <= MaxKeyLength, DBIERR_INVALIDPARAM);
        result = CompareKeyField(i, item, key1 + offset, key2 + offset, size, ownType);
        offset += size;
    }
}

void TBaseTable::ExtractKey(const Byte* record, Byte* key)
{
    Word keyLength = 0;
    // Field count and length 0 ask for the whole key; the length built is dropped.
    BuildKey(record, key, keyLength, 0, 0);
}

void TBaseTable::SeekKey(Word condition, bool keyItself, Byte* record, const Byte* key, Word length,
                         Word fieldCount)
{
    RaiseEngineError(DBIERR_NA);
}

Word TBaseTable::SeekKeyOrEnd(Word condition, bool keyItself, Byte* record, const Byte* key, Word length,
                              Word fieldCount)
{
    SeekKey(condition, keyItself, record, key, length, fieldCount);
    return DBIERR_NONE;
}

void TBaseTable::BuildKey(const Byte* record, Byte* key, Word& keyLength, Word length, Word fieldCount)
{
    RaiseEngineError(DBIERR_NA);
}

void TBaseTable::IndexNumberFromName(const std::string& name, Word& number, std::string* nameDest)
{
    // A name without '@' is copied up to DBIMAXNAMELEN characters and number is left unchanged.
    if (name.find('@') == std::string::npos) {
        if (nameDest) *nameDest = name.substr(0, DBIMAXNAMELEN);
        return;
    }
    std::vector<Word> fields;
    // Each field name sits in its own pair of '@': "@A@@B@" gives A then B, while "@A@B@" gives
    // only A; text after an unmatched '@' is ignored.
    for (size_t open = name.find('@'); open != std::string::npos;) {
        const size_t close = name.find('@', open + 1);
        if (close == std::string::npos) break;
        fields.push_back(fieldCache_->FieldNumberByName(name.substr(open + 1, close - open - 1)));
        open = name.find('@', close + 1);
    }
    CheckCondition(!fields.empty(), DBIERR_INVALIDINDEXNAME);
    // The keys are walked in order, as a listing does: key numbers may have gaps.
    for (Word index = 0;; ++index) {
        IDXDesc descriptor{};
        {
            const TFlagRaised listing(listingIndexes_);
            GetIndexDesc(index, descriptor);
        }
        // Field count and order must both match: an index on B, A does not answer "@A@@B@".
        if (descriptor.iFldsInKey != fields.size()) continue;
        if (!std::equal(fields.begin(), fields.end(), descriptor.aiKeyFld)) continue;
        // szName is read up to DBIMAXNAMELEN characters, terminated or not.
        if (nameDest) *nameDest = std::string(descriptor.szName, strnlen(descriptor.szName, DBIMAXNAMELEN));
        // The index id is reported, not the walk position.
        number = descriptor.iIndexId;
        return;
    }
}

// ---- filters

void TBaseTable::UpdateFiltersActive()
{
    // Recomputed after every filter change: true when at least one filter is active.
    filtersActive_ = false;
    for (Integer i = 0; i < filters_->Count(); ++i) {
        if (static_cast<TFilterListItem*>(filters_->Items(i))->Active()) filtersActive_ = true;
    }
}

TFilterListItem* TBaseTable::AddFilter(uintptr_t clientData, Word priority, bool canAbort, const Byte* expression,
                                       TFilterCallback callback)
{
    // Made with this cursor as owner and held by the collection, from which DropFilter frees it.
    auto* filter = new TFilterListItem(this, clientData, priority, canAbort, expression, callback);
    filters_->Insert(filter);
    UpdateFiltersActive();
    return filter;
}

void TBaseTable::DropFilter(TFilterListItem* filter)
{
    if (!filter) {
        filters_->FreeAll();
    } else if (filters_->IndexOf(filter) >= 0) {
        filters_->Delete(filter);
        filter->Free();
    }
    UpdateFiltersActive();
}

void TBaseTable::ActivateFilter(TFilterListItem* filter)
{
    if (filter) {
        CheckCondition(filters_->IndexOf(filter) >= 0, DBIERR_NOSUCHFILTER);
        filter->SetActive(true);
    } else {
        for (Integer i = 0; i < filters_->Count(); ++i)
            static_cast<TFilterListItem*>(filters_->Items(i))->SetActive(true);
    }
    UpdateFiltersActive();
}

void TBaseTable::DeactivateFilter(TFilterListItem* filter)
{
    if (filter) {
        CheckCondition(filters_->IndexOf(filter) >= 0, DBIERR_NOSUCHFILTER);
        filter->SetActive(false);
    } else {
        for (Integer i = 0; i < filters_->Count(); ++i)
            static_cast<TFilterListItem*>(filters_->Items(i))->SetActive(false);
    }
    UpdateFiltersActive();
}

void TBaseTable::GetFilterInfo(TFilterListItem* filter, FILTERInfo& info)
{
    if (!filter) {
        // With no filters info stays all zeros; otherwise the first filter is described at index
        // 0.
        std::memset(&info, 0, sizeof info);
        if (filters_->Count() > 0)
            FillFilterInfo(static_cast<TFilterListItem*>(filters_->Items(0)), 0, info);
        return;
    }
    const Integer index = filters_->IndexOf(filter);
    CheckCondition(index >= 0, DBIERR_NOSUCHFILTER);
    // A given filter is described with its position in the collection.
    FillFilterInfo(filter, Word(index), info);
}
