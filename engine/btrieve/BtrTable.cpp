/*
 * Implements the record cursor over a Btrieve file: moves, key seeks, bookmarks, locks, writes,
 * counts and index descriptions all go through one TWinBtr file object created in AfterCreate and
 * released in BeforeDestroy. Reads land in the file's own buffer and are copied to the caller's
 * record or to the cursor's record buffer. DescribeKey, run for the current key by SwitchToIndex,
 * loads KeyFieldCount, KeyLength, KeyFields, KeySegments and segmentTypes_, which BuildKey,
 * FillKey, ComposeKey and CheckSeekResult then rely on. A bookmark holds a physical position and
 * the key buffer. When the position no longer reads, the cursor lands by key, and positionInexact_
 * blocks locked reads, updates and deletes until an exact read clears it.
 */
#include "engine/btrieve/BtrTable.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/btrieve/BtrConv.h"
#include "engine/btrieve/BtrCustomTypes.h"
#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"
#include "engine/core/BseError.h"
#include "rtl/StringRoutines.h"

namespace {

namespace Op {
// These are the get operation codes handed to the file object; SeekOperation maps the cursor's
// seek conditions onto them.
constexpr Word GetEqual = 5;
constexpr Word GetGreater = 8;
constexpr Word GetGreaterOrEqual = 9;
constexpr Word GetLess = 10;
constexpr Word GetLessOrEqual = 11;
}  // namespace Op

namespace SegmentFlag {
// These are bits of a key segment's flag word, as read from a statistics reply and as written by
// AddIndex.
constexpr Word Duplicates = 0x0001;
constexpr Word Modifiable = 0x0002;
constexpr Word Descending = 0x0040;
constexpr Word ExtendedType = 0x0100;
constexpr Word NoCase = 0x0400;
}  // namespace SegmentFlag

// Open modes of the record manager.
constexpr ShortInt BtrOpenNormal = 0;
constexpr ShortInt BtrOpenReadOnly = -2;
constexpr ShortInt BtrOpenExclusive = -4;
// This is the percentage scale used with FindPercentage and GetByPercentage. SetToSeqNo asks for
// FullPercentage at or past the last record.
constexpr Integer FullPercentage = 10000;
// These are byte offsets inside one segment entry of a statistics reply: the key number and the
// extended type.
constexpr int SegmentKeyNumberByte = 14;
constexpr int SegmentTypeByte = 10;
constexpr size_t ValueScratchSize = 256;
// A key segment's logical value: a string segment's value and its terminator.
constexpr size_t KeyValueScratchSize = std::max<size_t>(ValueScratchSize, MaxKeyLength + 1);

// Words in statistics replies and segment specs sit at unaligned offsets, so they are copied byte
// by byte.
Word ReadWord(const Byte* at)
{
    Word value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteWord(Byte* at, Word value)
{
    std::memcpy(at, &value, sizeof value);
}

Word SeekOperation(Word condition)
{
    switch (condition) {
    case skGreaterOrEqual: return Op::GetGreaterOrEqual;
    case skGreater: return Op::GetGreater;
    case skLess: return Op::GetLess;
    case skLessOrEqual: return Op::GetLessOrEqual;
    // Any condition not listed here, skEqual included, reads with GetEqual.
    default: return Op::GetEqual;
    }
}

template <typename T>
void Store(Byte* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// The highest or lowest value of a key segment of that Btrieve type, in the requester's key order.
void WriteExtreme(Byte* at, Word btrType, Word size, bool highest)
{
    // A zero-size segment writes nothing.
    if (size == 0) return;
    switch (btrType) {
    case BtrType::Integer:
    case BtrType::AutoInc:
    case BtrType::Currency:
        std::memset(at, highest ? 0xFF : 0x00, size);
        // Read as signed little-endian numbers, all 0xFF ending in 0x7F is the largest and all
        // 0x00 ending in 0x80 the smallest: 2 bytes give FF 7F and 00 80.
        at[size - 1] = highest ? 0x7F : 0x80;
        return;
    case BtrType::Float:
        if (size == sizeof(float)) return Store(at, highest ? FLT_MAX : -FLT_MAX);
        if (size == sizeof(double)) return Store(at, highest ? DBL_MAX : -DBL_MAX);
        // Float sizes other than 4 or 8 bytes fall through to the plain byte fill below.
        break;
    case BtrType::Decimal:
    case BtrType::Money:
        // Every digit 9, the last nibble the sign: 0xF positive, 0xD negative.
        std::memset(at, 0x99, size);
        at[size - 1] = highest ? 0x9F : 0x9D;
        return;
    }
    // Every other type, and any float size without its own case, gets all 0xFF for highest and all
    // 0x00 for lowest.
    std::memset(at, highest ? 0xFF : 0x00, size);
}

}  // namespace

TBtrTable::TBtrTable(TBapiListItem* owner, TBoreaCollection* collection, const Byte* clientId,
                     const std::string& tableName, const std::string& openOptions, Integer openMode,
                     Integer shareMode)
        : TBtrBaseTable(owner, collection, clientId, tableName, openOptions, openMode, shareMode)
{
}

void TBtrTable::AfterCreate()
{
    // Every other method uses file_ without a null check, so the file object must exist from here
    // until BeforeDestroy.
    file_ = std::make_unique<TWinBtr>(ClientId());
}

void TBtrTable::BeforeDestroy()
{
    if (!file_) return;
    // A close failure is swallowed so that destruction always reaches the reset.
    if (file_->IsOpen()) {
        try {
            file_->Close();
        } catch (const EBoreaEngineError&) {
        }
    }
    file_.reset();
}

// ---- buffers

Byte* TBtrTable::GetRecordBuffer()
{
    return file_->OwnBuffer();
}

Word TBtrTable::GetRecordLength()
{
    // The buffer is grown to the field layout first, so the length covers a trailing memo.
    FitBufferToLayout();
    return file_->BufferSize();
}

// A layout longer than the file's fixed records (a memo at the end) needs the longer buffer.
void TBtrTable::FitBufferToLayout()
{
    // There is nothing to fit while the file is closed or before the field cache has fields.
    if (!file_->IsOpen() || FieldCache()->Count() == 0) return;
    Word fieldCount = 0;
    Word layoutSize = 0;
    GetRecordSize(fieldCount, layoutSize);
    // The buffer only grows here; a layout shorter than the file's records keeps the larger
    // buffer.
    if (layoutSize > file_->BufferSize()) file_->SetBufferSize(layoutSize);
}

Word TBtrTable::GetDataBufferSize()
{
    return file_->BufferSize();
}

void TBtrTable::SetWriteLength(Word length)
{
    file_->SetDataLength(length);
}

Byte* TBtrTable::DataBufferFor(Byte* record)
{
    // A null record means the write comes from the file's own buffer.
    return record ? record : file_->OwnBuffer();
}

// Reads go to the file's own buffer, which the file object completes after a short (variable-length) record, and
// are copied from there.
template <class F>
void TBtrTable::ReadInto(Byte* record, F call)
{
    // The data buffer is pointed back at the own buffer first, because writes may have left it on
    // a caller's record.
    file_->SetDataBuffer(file_->OwnBuffer());
    call();
    CopyRead(record);
}

void TBtrTable::CopyRead(Byte* record)
{
    // The whole buffer size is copied, so a caller's record must be at least GetRecordLength()
    // bytes. Reading into the own buffer itself copies nothing.
    if (record && record != file_->OwnBuffer()) std::memcpy(record, file_->OwnBuffer(), file_->BufferSize());
}

// ---- open and close

void TBtrTable::Open()
{
    // The base table opens first. The file then opens under the physical name and the owner name,
    // with an empty owner passed as none.
    TBtrBaseTable::Open();
    ShortInt mode = BtrOpenNormal;
    if (ShareMode() == ShareExclusive)
        mode = BtrOpenExclusive;
    else if (OpenMode() == OpenReadOnly)
        mode = BtrOpenReadOnly;
    // The state stays closed while the file opens, so a failed open leaves a closed cursor. Only a
    // successful open clears the inexact-position and table-lock flags and moves to curNone.
    SetState(curClosed);
    file_->Open(GetPhysicalName(), OwnerName().empty() ? nullptr : OwnerName().c_str(), mode);
    positionInexact_ = false;
    tableLocked_ = false;
    SetState(curNone);
}

void TBtrTable::Close()
{
    // The base closes first. A file that is already not open is no error; any other status is
    // rethrown.
    TBtrBaseTable::Close();
    try {
        file_->Close();
    } catch (const EBtrieveEngineError& e) {
        if (e.Status() != BtrStatus::FileNotOpen) throw;
    }
}

void TBtrTable::GetFieldDesc(Word number, const void* source, Word& localSize, Word& localType,
                             FLDDesc& descriptor)
{
    // Without a source the base describes the field. Otherwise source is a FIELD.DDF record, whose
    // size and type become the field's local size and type.
    if (!source) {
        TBtrBaseTable::GetFieldDesc(number, source, localSize, localType, descriptor);
        return;
    }
    const auto& record = *static_cast<const TFieldDDFRecord*>(source);
    FieldDescFromDictionary(record, number, descriptor);
    localSize = record.Size;
    localType = record.DataType;
    // Each described field overwrites the memo-last flag with whether that field is a memo.
    SetMemoLast(descriptor.iSubType == BtrSubType::Memo);
}

void TBtrTable::GetCursorProps(CURProps& properties)
{
    TBtrBaseTable::GetCursorProps(properties);
    // The cursor name is cut to DBIMAXTBLNAMELEN characters.
    const std::string name = GetTableName().substr(0, DBIMAXTBLNAMELEN);
    std::memcpy(properties.szName, name.data(), name.size());
    Word fieldCount = 0;
    Word layoutSize = 0;
    GetRecordSize(fieldCount, layoutSize);
    FitBufferToLayout();
    // The record size is the larger of the file's fixed record length and the layout size: a fixed
    // 100 bytes with a 120-byte layout ending in a memo reports 120, and RecordSize is set to
    // match.
    const Word size = std::max(file_->GetRecordLength(), layoutSize);
    RecordSize = SmallInt(size);
    properties.iFields = fieldCount;
    properties.iRecSize = size;
    properties.iRecBufSize = size;
    properties.iIndexes = Word(file_->KeyCount());
    properties.iBlockSize = file_->GetPageSize();
}

// ---- moves

void TBtrTable::MoveFirst()
{
    // Each move raises EOF when MoveOrEnd reports the file's end; MoveOrEnd itself returns
    // DBIERR_EOF instead of raising.
    if (MoveOrEnd(TMove::First)) RaiseEOF();
}

void TBtrTable::MoveLast()
{
    if (MoveOrEnd(TMove::Last)) RaiseEOF();
}

void TBtrTable::MoveNext()
{
    if (MoveOrEnd(TMove::Next)) RaiseEOF();
}

void TBtrTable::MovePrior()
{
    if (MoveOrEnd(TMove::Prior)) RaiseEOF();
}

namespace {

TWinBtr::TMove FileMove(TBaseTable::TMove move)
{
    switch (move) {
    case TBaseTable::TMove::First: return TWinBtr::TMove::First;
    case TBaseTable::TMove::Last: return TWinBtr::TMove::Last;
    case TBaseTable::TMove::Next: return TWinBtr::TMove::Next;
    case TBaseTable::TMove::Prior: break;
    }
    // Prior, and any value outside the switch, maps to a backward move.
    return TWinBtr::TMove::Prior;
}

}  // namespace

// The file's end leaves the record buffer as it was.
Word TBtrTable::MoveOrEnd(TMove move)
{
    file_->SetDataBuffer(file_->OwnBuffer());
    // At the end nothing is copied, so the cursor's record buffer keeps the last record read.
    if (!file_->MoveOrEnd(FileMove(move))) return DBIERR_EOF;
    CopyRead(TBtrBaseTable::GetRecordBuffer());
    // A successful move is an exact position and clears any bookmark fallback.
    positionInexact_ = false;
    return DBIERR_NONE;
}

// ---- values

Integer TBtrTable::CompareValues(Word logicalType, TFieldCacheItem* item, const void* value1, const void* value2,
                                 bool caseInsensitive, Word length)
{
    // The collating sequence applies only to string fields under a key with an alternate collating
    // sequence; every other comparison goes straight to the base.
    if (!collatingKey_ || !item || logicalType != fldZSTRING)
        return TBtrBaseTable::CompareValues(logicalType, item, value1, value2, caseInsensitive, length);
    // The translation table is the last 256 bytes of the sequence that SelectKey loaded.
    const Byte* table = collatingSequence_ + TWinBtr::CollatingSequenceSize - 256;
    // An LString's first byte is its length and stays untranslated.
    const size_t first = item->LocalType == BtrType::LString ? 1 : 0;
    // Both values are translated in copies, so the callers' buffers are untouched.
    std::vector<Byte> a(static_cast<const Byte*>(value1), static_cast<const Byte*>(value1) + length);
    std::vector<Byte> b(static_cast<const Byte*>(value2), static_cast<const Byte*>(value2) + length);
    for (size_t i = first; i < length; ++i) {
        a[i] = table[a[i]];
        b[i] = table[b[i]];
    }
    return TBtrBaseTable::CompareValues(logicalType, item, a.data(), b.data(), caseInsensitive, length);
}

// ---- keys

Word TBtrTable::KeyFieldsOf(Word fieldCount, Word length) const
{
    // An explicit field count is capped at the key's fields. No count with a length means a
    // partial first field, and no count with no length means the whole key. With 3 key fields,
    // (5,0) gives 3, (0,4) gives 1 and (0,0) gives 3.
    if (fieldCount != 0) return std::min(fieldCount, KeyFieldCount);
    return length != 0 ? std::min<Word>(1, KeyFieldCount) : KeyFieldCount;
}

void TBtrTable::FillKey(Byte* key, Word fromField, TKeyFill fill)
{
    size_t offset = 0;
    // Offsets advance over every segment, so filled segments sit where BuildKey puts them. A
    // descending segment takes the opposite extreme, so a low fill still sorts first in key order.
    for (Word i = 0; i < KeyFieldCount && i < MaxKeySegments; ++i) {
        const Word size = Word(KeySegments[i].SegmentSize);
        // A segment reaching past MaxKeyLength ends the fill.
        if (offset + size > MaxKeyLength) break;
        if (i >= fromField) {
            const bool lowest = fill == TKeyFill::Low;
            WriteExtreme(key + offset, segmentTypes_[i], size, KeySegments[i].Descending ? lowest : !lowest);
        }
        offset += size;
    }
}

void TBtrTable::BuildKey(const Byte* record, Byte* key, Word& keyLength, Word length, Word fieldCount)
{
    CheckParam(record);
    CheckParam(key);
    keyLength = 0;
    const Word count = KeyFieldsOf(fieldCount, length);
    size_t offset = 0;
    for (Word i = 0; i < count; ++i) {
        const Word size = Word(KeySegments[i].SegmentSize);
        // Only the last of the count segments may be cut to length. Segments of 4 and 10 bytes
        // with length 3 and fieldCount 2 copy 4 and then 3 bytes; keyLength is 7 and the second
        // part starts at offset 4.
        const Word part = i + 1 == count && length != 0 ? std::min(length, size) : size;
        // Unlike FillKey and ComposeKey, an over-long key raises DBIERR_INVALIDPARAM rather than
        // stopping.
        CheckCondition(offset + size <= MaxKeyLength, DBIERR_INVALIDPARAM);
        // HasOwnType holds the segment's position, counted from 1, when DescribeKey found that the
        // segment's bytes differ from its field's. Those bytes are copied straight from the record
        // at position-1.
        if (KeySegments[i].HasOwnType != 0)
            std::memcpy(key + offset, record + KeySegments[i].HasOwnType - 1, part);
        else
            std::memcpy(key + offset, KeyPartOf(i, FieldCache()->Field(KeyFields[i]), record), part);
        offset += size;
        keyLength = Word(keyLength + part);
    }
}

// A segment is at most a whole key: its field's value fits a buffer on the stack. A custom type's conversion is the
// field-conversion DLL's and always runs.
const Byte* TBtrTable::KeyPartOf(Word segment, TFieldCacheItem* item, const Byte* record)
{
    // Each segment keeps the inputs of its last conversion. The same type, size, units, field
    // settings and field bytes return the stored native value without converting again.
    if (keyParts_.size() <= segment) keyParts_.resize(segment + 1);
    TKeyPart& part = keyParts_[segment];
    item->SetAddresses(const_cast<Byte*>(record));
    const bool sameInputs = part.Known && part.Type == item->LocalType && part.Size == item->LocalSize &&
                            part.Units == item->FieldUnits2() && part.Settings == BtrFieldSettings() &&
                            std::memcmp(part.Field, item->FieldAddress, part.Size) == 0;
    if (sameInputs) return part.Native;
    // The part is marked unknown first, so a conversion that throws leaves it unknown.
    part.Known = false;
    Byte value[KeyValueScratchSize] = {};
    std::memset(part.Native, 0, sizeof part.Native);
    try {
        bool blank = false;
        ReadField(item, const_cast<Byte*>(record), blank, value);
        // A blank field leaves the native value all zeros.
        if (!blank) PutFieldValue(item->LocalType, item->LocalSize, item->FieldUnits2(), part.Native, value);
    } catch (const EBtrieveEngineError&) {
        std::memset(part.Native, 0, sizeof part.Native);
    }
    // Only fields within MaxKeyLength are cached, since part.Field holds at most that many bytes.
    // Custom types are never cached, so their conversion runs every time.
    part.Known = item->LocalSize <= MaxKeyLength && !BtrCustom::IsCustomType(item->LocalType);
    if (!part.Known) return part.Native;
    part.Type = item->LocalType;
    part.Size = item->LocalSize;
    part.Units = item->FieldUnits2();
    part.Settings = BtrFieldSettings();
    std::memcpy(part.Field, item->FieldAddress, part.Size);
    return part.Native;
}

void TBtrTable::ComposeKey(Byte* key, bool keyItself, const Byte* source, Word length, Word fieldCount,
                           TKeyFill fill)
{
    CheckParam(source);
    // The key starts zeroed and filled with each segment's extreme, and the given segments then
    // overwrite the front. Segments not given keep the extreme, so a partial key brackets every
    // record that shares its given part.
    std::memset(key, 0, MaxKeyLength);
    FillKey(key, 0, fill);
    // A record source is converted through BuildKey.
    if (!keyItself) {
        Word keyLength = 0;
        BuildKey(source, key, keyLength, length, fieldCount);
        return;
    }
    const Word count = KeyFieldsOf(fieldCount, length);
    size_t offset = 0;
    for (Word i = 0; i < count; ++i) {
        const Word size = Word(KeySegments[i].SegmentSize);
        const Word part = i + 1 == count && length != 0 ? std::min(length, size) : size;
        // keyItself means source already has the key layout: each segment is copied from the same
        // offset, with the last one cut to length.
        if (offset + size > MaxKeyLength) break;
        std::memcpy(key + offset, source + offset, part);
        offset += size;
    }
}

void TBtrTable::SeekKey(Word condition, bool keyItself, Byte* record, const Byte* key, Word length,
                        Word fieldCount)
{
    if (SeekKeyOrEnd(condition, keyItself, record, key, length, fieldCount)) RaiseEOF();
}

// No record found leaves the record buffer and the state as they were.
Word TBtrTable::SeekKeyOrEnd(Word condition, bool keyItself, Byte* record, const Byte* key, Word length,
                             Word fieldCount)
{
    Byte wanted[MaxKeyLength];
    // Forward conditions fill the missing segments with the lowest values and backward ones with
    // the highest, so greater-or-equal on a prefix finds the first record with that prefix and
    // less-or-equal finds the last.
    const bool low = condition == skGreaterOrEqual || condition == skGreater;
    ComposeKey(wanted, keyItself, keyItself ? key : record, length, fieldCount, low ? TKeyFill::Low : TKeyFill::High);
    file_->SetDataBuffer(file_->OwnBuffer());
    // The key length is passed as a byte and capped at 255.
    file_->ClearKey(KeyLength);
    if (!file_->GetByKeyOrEnd(SeekOperation(condition), wanted, file_->KeyNumber(),
                              Byte(std::min<Word>(KeyLength, 255))))
        return DBIERR_EOF;
    // A null record reads into the cursor's record buffer.
    CopyRead(record ? record : TBtrBaseTable::GetRecordBuffer());
    positionInexact_ = false;
    SetState(curOnRecord);
    return DBIERR_NONE;
}

void TBtrTable::GetRecordForKey(bool keyItself, Word fieldCount, Byte* record, const Byte* key, Word length)
{
    Byte wanted[MaxKeyLength];
    ComposeKey(wanted, keyItself, keyItself ? key : record, length, fieldCount, TKeyFill::Low);
    // Fewer fields than the key, or a partial length, makes the search greater-or-equal, which
    // CheckSeekResult checks afterwards; a full key asks for an exact match.
    const bool partial = (fieldCount >= 1 && fieldCount < KeyFieldCount) || length != 0;
    const Word operation = partial ? Op::GetGreaterOrEqual : Op::GetEqual;
    // Without a record, a scratch buffer of record length receives the read.
    std::vector<Byte> scratch(record ? 0 : GetRecordLength());
    Byte* target = record ? record : scratch.data();
    Byte* saved = TBtrBaseTable::GetRecordBuffer();
    // The cursor's record buffer points at the target while reading and checking, since the filter
    // checks in CheckSeekResult read the cursor's record. It is restored on success and on every
    // exception.
    TBtrBaseTable::SetRecordBuffer(target);
    try {
        try {
            ReadInto(target, [&] {
                file_->ClearKey(KeyLength);
                file_->GetByKey(operation, wanted, file_->KeyNumber(), Byte(std::min<Word>(KeyLength, 255)));
            });
        } catch (const EBoreaEOFError&) {
            // No record at or after the key is reported as key-not-found rather than end of file.
            RaiseBtrieveError(BtrStatus::KeyNotFound);
        }
        positionInexact_ = false;
        SetState(curOnRecord);
        CheckSeekResult(operation, fieldCount, wanted, length);
    } catch (...) {
        TBtrBaseTable::SetRecordBuffer(saved);
        throw;
    }
    TBtrBaseTable::SetRecordBuffer(saved);
}

void TBtrTable::CheckSeekResult(Word operation, Word fieldCount, const Byte* key, Word length)
{
    // Only a greater-or-equal search with a field count or a length is partial and needs its key
    // checked; an exact GetEqual has already matched.
    const bool partial = operation == Op::GetGreaterOrEqual && (fieldCount != 0 || length != 0);
    if (partial) {
        // A partial length never reaches past its segment.
        const Word count = KeyFieldsOf(fieldCount, length);
        // A length of 20 on a last segment of 8 bytes compares 8 bytes.
        if (count > 0) length = std::min(length, Word(KeySegments[count - 1].SegmentSize));
    }
    auto checkKey = [&] {
        Integer result = 0;
        // The file's key buffer holds the found record's key, which is compared with the wanted
        // one over length and fieldCount; any difference is key-not-found.
        CompareKeys(file_->KeyBuffer(), key, result, length, fieldCount);
        if (result != 0) RaiseBtrieveError(BtrStatus::KeyNotFound);
    };
    if (partial) checkKey();
    // Filters are checked moving forward, the direction the greater-or-equal search took.
    SetDirection(1);
    // Past records the filters reject only while the key holds: a record with another key is no answer.
    Accept(checkKey);
}

// ---- bookmarks

void TBtrTable::GetBookMark(void* bookmark)
{
    auto* mark = static_cast<Byte*>(CheckParam(bookmark));
    // The bookmark holds the physical position in its first bytes and the file's key buffer at
    // BtrBookmarkKeyOffset, with zeros elsewhere.
    std::memset(mark, 0, BookmarkSize);
    std::memcpy(mark + BtrBookmarkKeyOffset, file_->KeyBuffer(), TWinBtr::KeyBufferSize);
    const Cardinal position = file_->GetPosition();
    std::memcpy(mark, &position, sizeof position);
    // With a reread pending, the record at that position is read again.
    if (RereadPending()) file_->GotoPosition(position);
}

// Seeks into a buffer of its own: the cursor's record buffer may belong to a read long finished.
void TBtrTable::SeekBookmarkKey(const Byte* key)
{
    // Ranges and filters are checked only when any is active; without them, the first seek that
    // lands is the answer.
    const bool checks = LowRange().Active || HighRange().Active || FiltersActive();
    Byte* saved = TBtrBaseTable::GetRecordBuffer();
    std::vector<Byte> scratch(GetRecordLength(), 0);
    TBtrBaseTable::SetRecordBuffer(scratch.data());
    auto seek = [&](Word condition) {
        SeekKey(condition, true, scratch.data(), key, 0, 0);
        if (!checks) return;
        SetDirection(1);
        Accept();
    };
    try {
        try {
            // The seek tries greater-or-equal first and, past the end, less-or-equal. If neither
            // lands, the cursor goes to the beginning.
            seek(skGreaterOrEqual);
        } catch (const EBoreaBoundryError&) {
            try {
                seek(skLessOrEqual);
            } catch (const EBoreaBoundryError&) {
                SetToBegin();
            }
        }
    } catch (...) {
        // The cursor's own record buffer comes back on every exit.
        TBtrBaseTable::SetRecordBuffer(saved);
        throw;
    }
    TBtrBaseTable::SetRecordBuffer(saved);
}

void TBtrTable::SetToBookMark(const void* bookmark)
{
    const auto* mark = static_cast<const Byte*>(CheckParam(bookmark));
    Cardinal position;
    std::memcpy(&position, mark, sizeof position);
    // A position of 0 in a bookmark skips the direct read and goes to the key.
    if (position != 0) {
        try {
            ReadInto(nullptr, [&] { file_->GotoPosition(position); });
            positionInexact_ = false;
            SetState(curOnRecord);
            return;
        } catch (const EBtrieveEngineError&) {
            // The record is gone: the nearest key stands in for reading, never for writing.
        }
    }
    SeekBookmarkKey(mark + BtrBookmarkKeyOffset);
    // Once the cursor has landed by key, locked reads, updates and deletes raise key-not-found
    // until an exact read.
    positionInexact_ = true;
}

void TBtrTable::CheckExactPosition()
{
    if (positionInexact_) RaiseBtrieveError(BtrStatus::KeyNotFound);
}

void TBtrTable::ReadAtBookmark(const void* bookmark, Byte* record, Integer lock)
{
    const auto* mark = static_cast<const Byte*>(CheckParam(bookmark));
    // A locked read needs an exact position; an unlocked one may use a key fallback.
    if (lock != dbiNOLOCK) CheckExactPosition();
    Cardinal position;
    std::memcpy(&position, mark, sizeof position);
    SetReadLock(lock);
    try {
        ReadInto(record, [&] { file_->GetDirect(position); });
    } catch (const EBtrieveEngineError&) {
        // The lock bias is cleared after any failed read, so the reads that follow are unlocked.
        file_->SetLockBias(0);
        if (lock != dbiNOLOCK) {
            // The caller sees the lock failure with fresh data.
            ReadInto(record, [&] { file_->GetDirect(position); });
            throw;
        }
        // An unlocked read of a vanished record lands by greater-or-equal key and marks the
        // position inexact.
        std::vector<Byte> scratch(record ? 0 : GetRecordLength());
        SeekKey(skGreaterOrEqual, true, record ? record : scratch.data(), mark + BtrBookmarkKeyOffset, 0, 0);
        positionInexact_ = true;
        return;
    }
    positionInexact_ = false;
    SetState(curOnRecord);
}

// ---- locks and writes

void TBtrTable::AcqTableLock(Integer lock)
{
    // A table lock is a transaction on the file. A second lock while one is held fails with
    // file-locked, and a release without a held lock does nothing.
    if (lock == dbiNOLOCK) return;
    if (tableLocked_) RaiseBtrieveError(BtrStatus::FileLocked);
    file_->BeginTransaction(false);
    tableLocked_ = true;
}

void TBtrTable::RelTableLock(Integer lock)
{
    if (lock == dbiNOLOCK || !tableLocked_) return;
    file_->EndTransaction();
    tableLocked_ = false;
}

void TBtrTable::UnlockRecords()
{
    file_->Unlock();
}

void TBtrTable::SetReadLock(Integer lock)
{
    // Only a write lock sets a lock bias; other lock kinds read without one.
    if (lock == dbiWRITELOCK) file_->SetLockBias(TWinBtr::SingleNoWaitLockBias);
}

void TBtrTable::InsertRecord(Integer lock, Byte* record)
{
    file_->SetDataBuffer(DataBufferFor(record));
    // The memo write length is set before inserting. A write-locked insert then reads the new
    // record back under a write lock.
    ApplyMemoWriteLength(record);
    file_->Insert();
    positionInexact_ = false;
    SetState(curOnRecord);
    if (lock == dbiWRITELOCK) GetRecord(dbiWRITELOCK, nullptr, nullptr);
}

void TBtrTable::ModifyRecord(Byte* record, bool freeLock)
{
    // An update needs an exact position, not a bookmark fallback. Unless the lock is freed, the
    // record is read back with a write lock.
    CheckExactPosition();
    file_->SetDataBuffer(DataBufferFor(record));
    ApplyMemoWriteLength(record);
    file_->Update();
    if (!freeLock) GetRecord(dbiWRITELOCK, nullptr, nullptr);
}

void TBtrTable::DeleteRecord(Byte* record)
{
    CheckExactPosition();
    file_->SetDataBuffer(DataBufferFor(record));
    file_->Delete();
    // After a delete the cursor sits on a crack, not on a record.
    SetState(curCrack);
}

// ---- counts and positions

void TBtrTable::GetRecordCount(Integer& count)
{
    count = file_->RecordCount();
}

void TBtrTable::GetSeqNo(Integer& number)
{
    const Integer percentage = file_->FindPercentage(true);
    Integer count = 0;
    GetRecordCount(count);
    // A position of 2500 of 10000 in 40 records gives place 10 and sequence number 11. At 10000,
    // place equals the count and the result is count+1.
    const auto place = Integer(double(percentage) / FullPercentage * count);
    number = std::min(place, count) + 1;
}

void TBtrTable::SetToSeqNo(Integer number)
{
    Integer count = 0;
    GetRecordCount(count);
    // An empty table has no sequence numbers and raises EOF.
    if (count <= 0) RaiseEOF();
    // 40 records and number 10 ask for 2500; any number at or past the count asks for
    // FullPercentage.
    const Integer percentage = number < count ? Integer(double(FullPercentage) / count * number) : FullPercentage;
    ReadInto(nullptr, [&] { file_->GetByPercentage(true, percentage); });
    positionInexact_ = false;
    SetState(curOnRecord);
}

void TBtrTable::GetRecordPosition(Cardinal& position)
{
    position = file_->GetPosition();
}

void TBtrTable::SetToRecordPosition(Cardinal position)
{
    ReadInto(nullptr, [&] { file_->GotoPosition(position); });
    positionInexact_ = false;
    SetState(curOnRecord);
}

// ---- indexes

void TBtrTable::IndexNumberFromName(const std::string& name, Word& number, std::string* nameDest)
{
    // Names with '@' go to the base. Other names must start with one or two digits, the form
    // DescribeKey builds: " 3 - NAME" trims to "3", which is key 3.
    if (name.find('@') != std::string::npos) {
        TBtrBaseTable::IndexNumberFromName(name, number, nameDest);
        return;
    }
    const std::string digits = Trim(name.substr(0, 2));
    const bool numeric = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    CheckCondition(numeric, DBIERR_INVALIDINDEXNAME);
    number = Word(std::stoi(digits));
    // nameDest gets at most DBIMAXNAMELEN characters of the name.
    if (nameDest) *nameDest = name.substr(0, DBIMAXNAMELEN);
}

void TBtrTable::SelectKey(Word number)
{
    // The number must be one that the statistics reply lists; key numbers can have gaps.
    if (!HasKey(number)) RaiseBtrieveErrorWithText(BtrStatus::InvalidKeyNumber, std::to_string(number));
    file_->SetKeyNumber(ShortInt(number));
    collatingKey_ = file_->IsAcsKey();
    // An ACS key's sequence is loaded for CompareValues.
    if (collatingKey_) file_->GetAcs(collatingSequence_);
}

void TBtrTable::SwitchToIndex(const std::string& name, bool keepPosition)
{
    Word number = 0;
    IndexNumberFromName(name, number, nullptr);
    std::vector<Byte> bookmark(BookmarkSize);
    // The bookmark is taken on the old key before anything changes; without a current record this
    // raises DBIERR_NOCURRREC.
    if (keepPosition) {
        try {
            GetBookMark(bookmark.data());
        } catch (const EBtrieveEngineError&) {
            RaiseEngineError(DBIERR_NOCURRREC);
        }
    }
    // Ranges belong to the old key and are dropped.
    ResetRange();
    SelectKey(number);
    IDXDesc descriptor{};
    // Describing the key as current loads the key state that the key builders use.
    DescribeKey(number, descriptor, true);
    // The cursor is repositioned through the bookmark's physical position.
    if (keepPosition) SetToBookMark(bookmark.data());
}

void TBtrTable::SelectPhysicalOrder()
{
    // Physical order has no key fields, so KeyFieldsOf gives 0 and built keys are empty.
    file_->SetKeyNumber(TWinBtr::PhysicalKeyNumber);
    collatingKey_ = false;
    currentIndexUnique_ = false;
    KeyFieldCount = 0;
    KeyLength = 0;
}

// While listing, number counts the keys in order; otherwise it is a key number (0: the current key). Key
// numbers may have gaps.
void TBtrTable::GetIndexDesc(Word number, IDXDesc& descriptor)
{
    // Outside listing, asking for the current index in physical order, where the key number is
    // negative, raises no-such-index with a zeroed descriptor.
    if (!ListingIndexes() && number == 0 && file_->KeyNumber() < 0) {
        std::memset(&descriptor, 0, sizeof descriptor);
        RaiseEngineError(DBIERR_NOSUCHINDEX);
    }
    // A negative key number counts as 0 when deciding whether the described key is the current
    // one.
    const Word current = Word(std::max<ShortInt>(file_->KeyNumber(), 0));
    // While listing, KeyNumberAt maps the ordinal, so keys 0 and 2 list as ordinals 0 and 1.
    const Word key = ListingIndexes() ? KeyNumberAt(number) : number == 0 ? current : number;
    DescribeKey(key, descriptor, key == current);
}

namespace {

// One segment entry of a statistics reply: its position counted from 1, its length, flags, Btrieve
// type and key number.
struct TStatSegment {
    Word Position;
    Word Length;
    Word Flags;
    Byte Type;
    Byte KeyNumber;
};

// Every key segment of a statistics reply, keys in order; each segment carries its key's number.
std::vector<TStatSegment> StatSegments(const Byte* stat)
{
    // The key count is the word at offset 4 of the reply. Segment entries follow the file spec,
    // SegmentSpecSize bytes each.
    const Word keys = ReadWord(stat + 4);
    std::vector<TStatSegment> segments;
    Word ordinal = 0;
    for (int i = 0; i < TWinBtr::MaxStatSegments && ordinal < keys; ++i) {
        const Byte* entry = stat + TWinBtr::FileSpecSize + i * TWinBtr::SegmentSpecSize;
        const Word flags = ReadWord(entry + 4);
        // Without the extended-type flag the segment is a string.
        const Byte type = flags & SegmentFlag::ExtendedType ? entry[SegmentTypeByte] : Byte(BtrType::String);
        segments.push_back({ReadWord(entry), ReadWord(entry + 2), flags, type, entry[SegmentKeyNumberByte]});
        // A key ends at a segment without the continue flag: with 2 keys and flags continue, end,
        // end, three segments are read.
        if (!(flags & TWinBtr::SegmentContinues)) ++ordinal;
    }
    return segments;
}

// The segments of the key numbered keyNumber.
std::vector<TStatSegment> SegmentsOfKey(const Byte* stat, Word keyNumber)
{
    std::vector<TStatSegment> segments = StatSegments(stat);
    std::erase_if(segments, [&](const TStatSegment& segment) { return segment.KeyNumber != keyNumber; });
    return segments;
}

}  // namespace

std::vector<Byte> TBtrTable::KeyNumbers()
{
    if (!file_->IsOpen()) RaiseBtrieveErrorWithText(BtrStatus::FileNotOpen, GetTableName());
    Byte stat[TWinBtr::StatBufferSize] = {};
    file_->GetStat(stat);
    std::vector<Byte> numbers;
    for (const TStatSegment& segment : StatSegments(stat))
        if (numbers.empty() || numbers.back() != segment.KeyNumber) numbers.push_back(segment.KeyNumber);
    return numbers;
}

bool TBtrTable::HasKey(Word number)
{
    const std::vector<Byte> numbers = KeyNumbers();
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

Word TBtrTable::KeyNumberAt(Word ordinal)
{
    const std::vector<Byte> numbers = KeyNumbers();
    // An ordinal past the last key raises no-such-index.
    CheckCondition(ordinal < numbers.size(), DBIERR_NOSUCHINDEX);
    return numbers[ordinal];
}

void TBtrTable::DescribeKey(Word keyNumber, IDXDesc& descriptor, bool current)
{
    if (!file_->IsOpen()) RaiseBtrieveErrorWithText(BtrStatus::FileNotOpen, GetTableName());
    Byte stat[TWinBtr::StatBufferSize] = {};
    file_->GetStat(stat);
    const std::vector<TStatSegment> segments = SegmentsOfKey(stat, keyNumber);
    // A key with no segments, or with more than MaxKeySegments, raises no-such-index.
    CheckCondition(!segments.empty() && segments.size() <= MaxKeySegments, DBIERR_NOSUCHINDEX);
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.iIndexId = keyNumber;
    descriptor.bPrimary = keyNumber == 0 ? 1 : 0;
    descriptor.bMaintained = 1;
    // The index's descending flag follows its first segment.
    descriptor.bDescending = segments[0].Flags & SegmentFlag::Descending ? 1 : 0;
    std::string name;
    Word keyLength = 0;
    TKeySegment keySegments[MaxKeySegments] = {};
    Word keyFields[MaxKeySegments] = {};
    for (size_t i = 0; i < segments.size(); ++i) {
        const TStatSegment& segment = segments[i];
        FLDDesc field{};
        bool matched = true;
        try {
            // The field is looked up at the segment's position and then one byte further. If both
            // fail, the holder is the last cached field starting before the segment, and its name
            // is marked with '>'.
            GetFieldDescByOffset(segment.Position, segment.Length, field);
        } catch (const EBoreaEngineError&) {
            try {
                GetFieldDescByOffset(Word(segment.Position + 1), segment.Length, field);
            } catch (const EBoreaEngineError&) {
                matched = false;
            }
        }
        if (!matched) {
            TBoreaFieldCache* cache = FieldCache();
            // With no cached fields there is nothing to hold the segment.
            if (cache->Count() == 0) RaiseEngineErrorText(DBIERR_INVALIDIDXDESC, "Table: " + GetTableName());
            const TFieldCacheItem* holder = cache->Item(0);
            for (Integer f = 0; f < cache->Count(); ++f) {
                if (cache->Item(f)->Descriptor.iOffset + 1 < segment.Position) holder = cache->Item(f);
            }
            field = holder->Descriptor;
        }
        const TFieldCacheItem* item = FieldCache()->Field(field.iFldNum);
        // A segment whose start or size differs from its field's is its own bytes: HasOwnType
        // keeps its position, and it compares as its own Btrieve type.
        const bool ownBytes = field.iOffset + 1 != segment.Position || item->LocalSize != segment.Length;
        const std::string fieldName = (matched ? "" : ">") + item->FieldName();
        if (i == 0) {
            char number[16];
            // Names read " 3 - NAME+CITY" for key 3 over two fields; IndexNumberFromName reads the
            // number back from this form.
            std::snprintf(number, sizeof number, "%2d - ", segment.KeyNumber);
            name = number + fieldName;
        } else {
            name += "+" + fieldName;
        }
        // Segments past DBIMAXFLDSINKEY still count in the key but get no descriptor slot.
        if (i < DBIMAXFLDSINKEY) {
            descriptor.aiKeyFld[i] = field.iFldNum;
            descriptor.abDescending[i] = segment.Flags & SegmentFlag::Descending ? 1 : 0;
        }
        // Any segment without the duplicates flag makes the index unique, and any no-case segment
        // makes it case-insensitive.
        if (!(segment.Flags & SegmentFlag::Duplicates)) descriptor.bUnique = 1;
        if (segment.Flags & SegmentFlag::NoCase) descriptor.bCaseInsensitive = 1;
        keyFields[i] = field.iFldNum;
        keySegments[i].Descending = segment.Flags & SegmentFlag::Descending ? 1 : 0;
        keySegments[i].SegmentSize = SmallInt(segment.Length);
        // The base compares an own-bytes segment as its Btrieve type over its own size.
        keySegments[i].SegmentType = ownBytes ? SmallInt(segment.Type) : SmallInt(item->FieldType());
        keySegments[i].HasOwnType = ownBytes ? SmallInt(segment.Position) : 0;
        keySegments[i].CaseInsensitive = segment.Flags & SegmentFlag::NoCase ? 1 : 0;
        keyLength = Word(keyLength + segment.Length);
    }
    descriptor.iFldsInKey = Word(segments.size());
    descriptor.iKeyLen = keyLength;
    // The name is cut to DBIMAXTBLNAMELEN characters.
    std::memcpy(descriptor.szName, name.data(), std::min(name.size(), DBIMAXTBLNAMELEN));
    // Only the current key's description changes the cursor's key state.
    if (!current) return;
    KeyFieldCount = Word(segments.size());
    KeyLength = keyLength;
    for (size_t i = 0; i < segments.size(); ++i) {
        KeyFields[i] = keyFields[i];
        KeySegments[i] = keySegments[i];
        segmentTypes_[i] = segments[i].Type;
    }
    currentIndexUnique_ = descriptor.bUnique != 0;
}

void TBtrTable::AddIndex(const IDXDesc& descriptor)
{
    Byte specs[TWinBtr::StatBufferSize] = {};
    // At most DBIMAXFLDSINKEY fields become segments.
    const Word count = std::min<Word>(descriptor.iFldsInKey, DBIMAXFLDSINKEY);
    for (Word i = 0; i < count; ++i) {
        TFieldCacheItem* item = FieldCache()->Field(descriptor.aiKeyFld[i]);
        Byte* spec = specs + i * TWinBtr::SegmentSpecSize;
        // Every segment is modifiable with an extended type, and each one but the last continues
        // the key. The index's unique, descending and case settings apply to every segment.
        Word flags = SegmentFlag::Modifiable | SegmentFlag::ExtendedType;
        if (i + 1 < count) flags |= TWinBtr::SegmentContinues;
        if (!descriptor.bUnique) flags |= SegmentFlag::Duplicates;
        if (descriptor.bDescending) flags |= SegmentFlag::Descending;
        if (descriptor.bCaseInsensitive) flags |= SegmentFlag::NoCase;
        // The position is written counted from 1, as the field's offset plus one, followed by the
        // field's local size, the flags and the local type.
        WriteWord(spec, Word(item->Descriptor.iOffset + 1));
        WriteWord(spec + 2, item->LocalSize);
        WriteWord(spec + 4, flags);
        spec[SegmentTypeByte] = Byte(item->LocalType);
    }
    file_->CreateIndex(specs, count, ShortInt(descriptor.iIndexId));
}

void TBtrTable::DeleteIndex(const std::string& name)
{
    Word number = 0;
    // The index name is parsed as in SwitchToIndex, so it must carry the key number.
    IndexNumberFromName(name, number, nullptr);
    file_->DropIndex(ShortInt(number));
}
