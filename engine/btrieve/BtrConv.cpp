/*
 * Converts Btrieve field bytes to and from the engine's logical value forms, and maps Btrieve
 * types to logical types and field descriptors. GetFieldValue and PutFieldValue go through
 * ReadAnyType and WriteAnyType, which send custom types to BtrCustom and every other type to
 * ReadValue or WriteValue. These dispatch by type to the text, integer, boolean, float, date and
 * time helpers. Each helper returns false for a size or value it cannot convert, and the two
 * public entry points then raise or fall back according to the process-wide BtrFieldSettings.
 * Converted bytes are copied into the field only when the conversion succeeds.
 */
#include "engine/btrieve/BtrConv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/btrieve/BtrCustomTypes.h"
#include "engine/btrieve/BtrDateTime.h"
#include "engine/btrieve/BtrError.h"
#include "engine/btrieve/BtrLoad.h"
#include "engine/btrieve/BtrNumFormats.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"

namespace {

// Notes are tested and read only through their first 255 bytes, whatever their declared size.
constexpr Word MaxNoteSize = 255;
// Room for the longest fixed-size custom format around a shorter field.
constexpr size_t CustomScratchSize = 16;

// Bias and DaylightBias are minutes as the Windows API reports them; their sum is the offset that
// time stamps are converted with.
Integer ReadLocalTimeOffset()
{
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    return Integer(zone.Bias + zone.DaylightBias);
}

// Read once when this translation unit is initialized, so a time zone change while the program
// runs is not seen.
const Integer localTimeOffset = ReadLocalTimeOffset();

// A zero-size range counts as all zero.
bool AllZero(const Byte* bytes, size_t size)
{
    return std::all_of(bytes, bytes + size, [](Byte b) { return b == 0; });
}

// memcpy does not need the address to be aligned for T, and record fields can sit at any offset.
template <class T>
T Load(const void* source)
{
    T value;
    std::memcpy(&value, source, sizeof value);
    return value;
}

template <class T>
void Store(void* destination, T value)
{
    std::memcpy(destination, &value, sizeof value);
}

// ---- strings

// Up to count characters, ending at the first zero byte.
std::string CharactersUpToZero(const Byte* source, size_t count)
{
    // strnlen stops at count, so a field with no zero byte gives exactly count characters.
    const auto* text = reinterpret_cast<const char*>(source);
    return std::string(text, strnlen(text, count));
}

void StoreText(void* destination, const std::string& text)
{
    // Copies the terminating zero too, so the destination needs text.size() + 1 bytes;
    // LogicalValueSize gives field size + 1 for text types.
    std::memcpy(destination, text.c_str(), text.size() + 1);
}

std::string LogicalText(const void* value) { return static_cast<const char*>(value); }

void WriteString(Byte* destination, Word size, const std::string& text)
{
    // Text longer than the field is cut to its size. With the padding setting off, the rest stays
    // as PutFieldValue zeroed it, so a shorter text ends with a zero byte.
    const size_t length = std::min<size_t>(text.size(), size);
    std::memcpy(destination, text.data(), length);
    if (BtrFieldSettings().StringPaddedSpaces) std::memset(destination + length, ' ', size - length);
}

void WriteLString(Byte* destination, Word size, const std::string& text)
{
    if (size == 0) return;
    // The first byte holds the length, so at most size - 1 characters fit, and never more than
    // 255. For example, size 10 and 20 characters store length 9 and 9 characters.
    const size_t length = std::min<size_t>({text.size(), size_t(size - 1), 255});
    destination[0] = Byte(length);
    std::memcpy(destination + 1, text.data(), length);
}

void WriteZString(Byte* destination, Word size, const std::string& text)
{
    // One byte is kept free for the terminating zero, which comes from the zeroing done by
    // PutFieldValue; size 0 writes nothing.
    const size_t length = std::min<size_t>(text.size(), size > 0 ? size - 1 : 0);
    std::memcpy(destination, text.data(), length);
}

// ---- integers

bool IntegerIsBlank(Int64 value) { return value == 0 && !BtrFieldSettings().IntegersShowAsZero; }

bool ReadSignedInteger(Word btrType, Word size, const Byte* source, bool& blank, void* destination)
{
    Int64 value = 0;
    switch (size) {
    case 1:
        // With SmallIntAsByte, a 1-byte integer is unsigned and widened to a 16-bit Word, so byte
        // 0xFF reads as 255. Otherwise it is sign-extended, so 0xFF reads as -1.
        if (btrType == BtrType::Integer && BtrFieldSettings().SmallIntAsByte) {
            value = source[0];
            Store<Word>(destination, Word(value));
        } else {
            value = ShortInt(source[0]);
            Store<SmallInt>(destination, SmallInt(value));
        }
        break;
    case 2: value = Load<SmallInt>(source); Store<SmallInt>(destination, SmallInt(value)); break;
    case 4: value = Load<Integer>(source); Store<Integer>(destination, Integer(value)); break;
    case 8: value = Load<Int64>(source); Store<Int64>(destination, value); break;
    // Any other size, such as a 6-byte AutoInc, is unconvertible.
    default: return false;
    }
    // Blank is judged on the widened value, so zero is blank unless IntegersShowAsZero is on.
    blank = IntegerIsBlank(value);
    return true;
}

// The 1-byte case range-checks the 16-bit logical value: 0..255 when unsigned, -128..127 when
// signed. So 300 or -129 are unconvertible.
bool WriteSignedInteger(Word btrType, Word size, Byte* destination, const void* value)
{
    switch (size) {
    case 1: {
        if (btrType == BtrType::Integer && BtrFieldSettings().SmallIntAsByte) {
            const Word number = Load<Word>(value);
            if (number > 0xFF) return false;
            destination[0] = Byte(number);
        } else {
            const SmallInt number = Load<SmallInt>(value);
            if (number < -128 || number > 127) return false;
            destination[0] = Byte(number);
        }
        return true;
    }
    case 2: std::memcpy(destination, value, 2); return true;
    case 4: std::memcpy(destination, value, 4); return true;
    default: return false;
    }
}

// Sizes 1 and 2 widen to a 16-bit Word and size 4 to 32 bits; sizes 6 and 8 are copied raw,
// matching the bytes and 64-bit logical forms that MapBtrieveType gives them.
bool ReadUnsigned(Word size, const Byte* source, void* destination)
{
    switch (size) {
    case 1: Store<Word>(destination, source[0]); return true;
    case 2: Store<Word>(destination, Load<Word>(source)); return true;
    case 4: Store<Cardinal>(destination, Load<Cardinal>(source)); return true;
    case 6: case 8: std::memcpy(destination, source, size); return true;
    default: return false;
    }
}

bool WriteUnsigned(Word size, Byte* destination, const void* value)
{
    switch (size) {
    case 1: {
        const Word number = Load<Word>(value);
        if (number > 0xFF) return false;
        destination[0] = Byte(number);
        return true;
    }
    case 2: case 4: case 6: case 8: std::memcpy(destination, value, size); return true;
    default: return false;
    }
}

// ---- booleans

SmallInt LogicalBool(bool value) { return value ? -1 : 0; }

bool ReadBit(SmallInt bit, const Byte* source, void* destination)
{
    // Bit numbers outside 0..7 read as false rather than failing.
    const bool set = bit >= 0 && bit <= 7 && (source[0] >> bit) & 1;
    Store<SmallInt>(destination, LogicalBool(set));
    return true;
}

bool WriteBit(SmallInt bit, Byte* destination, const void* value)
{
    if (bit < 0 || bit > 7) return false;
    const Byte mask = Byte(1 << bit);
    // Only the chosen bit changes, so several bit fields can share one byte; PutFieldValue does
    // not zero the byte for this type. For example, bit 2 set on 0x01 gives 0x05.
    destination[0] = Load<SmallInt>(value) != 0 ? Byte(destination[0] | mask) : Byte(destination[0] & ~mask);
    return true;
}

bool WriteLogical(Word size, Byte* destination, const void* value)
{
    if (size != 1 && size != 2 && size != 4) return false;
    // Any non-zero logical value stores 1 in the first byte; the remaining bytes keep the zeros
    // PutFieldValue wrote.
    destination[0] = Load<SmallInt>(value) != 0 ? 1 : 0;
    return true;
}

// ---- numbers as 64-bit floats

bool ReadCurrency(Word size, const Byte* source, double& value)
{
    if (size != 8) return false;
    // Currency is a 64-bit integer scaled by 10000, so a stored 123457 reads as 12.3457.
    value = double(Load<Int64>(source)) / 10000.0;
    return true;
}

bool WriteCurrency(Word size, Byte* destination, double value)
{
    if (size != 8 || !std::isfinite(value)) return false;
    // Rounds to the nearest ten-thousandth and rejects results outside the Int64 range before
    // casting. For example, 12.34567 becomes 123457.
    const double scaled = std::nearbyint(value * 10000.0);
    if (scaled < -9.2233720368547758e18 || scaled >= 9.2233720368547758e18) return false;
    Store<Int64>(destination, Int64(scaled));
    return true;
}

// The Btrieve types read as a 64-bit float; false for a type that is not one.
bool IsFloatType(Word btrType)
{
    switch (btrType) {
    case BtrType::Float: case BtrType::Decimal: case BtrType::Money: case BtrType::Numeric: case BtrType::BFloat:
    case BtrType::NumericSts: case BtrType::NumericSa: case BtrType::Currency:
        return true;
    default:
        return false;
    }
}

bool ReadFloat(Word btrType, Word size, SmallInt decimals, const Byte* source, double& value)
{
    // For the encoded types, an all-zero field reads as 0 without calling their decoders; IEEE
    // floats and currency go straight to their readers.
    if (btrType != BtrType::Float && btrType != BtrType::Currency && AllZero(source, size)) {
        value = 0;
        return true;
    }
    switch (btrType) {
    case BtrType::Float: return BtrNum::ReadIeee(source, size, value);
    case BtrType::Decimal: return BtrNum::ReadPacked(source, size, decimals, value);
    // Money is packed decimal with a fixed two decimal places; the field's own decimals are
    // ignored.
    case BtrType::Money: return BtrNum::ReadPacked(source, size, 2, value);
    case BtrType::Numeric: case BtrType::NumericSa: return BtrNum::ReadOverpunched(source, size, decimals, value);
    case BtrType::BFloat: return BtrNum::ReadMbf(source, size, value);
    case BtrType::NumericSts: return BtrNum::ReadTrailingSign(source, size, decimals, value);
    case BtrType::Currency: return ReadCurrency(size, source, value);
    default: return false;
    }
}

bool WriteFloat(Word btrType, Word size, SmallInt decimals, Byte* destination, double value)
{
    switch (btrType) {
    case BtrType::Float: return BtrNum::WriteIeee(destination, size, value);
    case BtrType::Decimal: return BtrNum::WritePacked(destination, size, decimals, value);
    case BtrType::Money: return BtrNum::WritePacked(destination, size, 2, value);
    case BtrType::Numeric: case BtrType::NumericSa: return BtrNum::WriteOverpunched(destination, size, decimals, value);
    case BtrType::BFloat: return BtrNum::WriteMbf(destination, size, value);
    case BtrType::NumericSts: return BtrNum::WriteTrailingSign(destination, size, decimals, value);
    case BtrType::Currency: return WriteCurrency(size, destination, value);
    default: return false;
    }
}

// ---- reading and writing by type; false: unconvertible

bool ReadText(Word btrType, Word size, const Byte* source, bool& blank, void* destination)
{
    // A note is tested for blankness only over its first 255 bytes.
    const Word examined = btrType == BtrType::Note ? std::min(size, MaxNoteSize) : size;
    blank = AllZero(source, examined);
    if (blank) return true;
    switch (btrType) {
    case BtrType::String:
        // Blank padding is trimmed from the right, and a zero byte ends the text early.
        StoreText(destination, TrimRight(CharactersUpToZero(source, size)));
        return true;
    case BtrType::LString:
        // The length byte is capped at size - 1, so reading stays inside the field: length 200 in
        // a 10-byte field gives 9 characters.
        StoreText(destination, std::string(reinterpret_cast<const char*>(source) + 1,
                                           std::min<size_t>(source[0], size > 0 ? size - 1 : 0)));
        return true;
    case BtrType::ZString:
        // The last byte is kept for the terminator, so a ZString of size 1 reads as empty text.
        StoreText(destination, CharactersUpToZero(source, size > 0 ? size - 1 : 0));
        return true;
    default:  // note
        // At most 254 characters are read, leaving room within the 255-byte cap for the zero that
        // StoreText adds.
        StoreText(destination, CharactersUpToZero(source, std::min<Word>(examined, MaxNoteSize - 1)));
        return true;
    }
}

bool ReadValue(Word btrType, Word size, SmallInt decimals, bool& blank, void* destination, const Byte* source)
{
    // Float types never set blank; it keeps the value the caller gave it.
    if (IsFloatType(btrType)) {
        double value = 0;
        if (!ReadFloat(btrType, size, decimals, source, value)) return false;
        Store<double>(destination, value);
        return true;
    }
    switch (btrType) {
    case BtrType::String: case BtrType::LString: case BtrType::ZString: case BtrType::Note:
        return ReadText(btrType, size, source, blank, destination);
    case BtrType::Integer: case BtrType::AutoInc:
        return ReadSignedInteger(btrType, size, source, blank, destination);
    case BtrType::Unsigned:
        return ReadUnsigned(size, source, destination);
    case BtrType::Date:
        if (size != 4) return false;
        blank = AllZero(source, 4);
        if (!blank) Store<Integer>(destination, BtrDateTime::ReadDate(source));
        return true;
    case BtrType::Time:
        if (size != 4) return false;
        blank = AllZero(source, 4);
        if (!blank) Store<Integer>(destination, BtrDateTime::ReadTime(source));
        return true;
    case BtrType::Logical:
        // This type's logical form is 32 bits wide: any non-zero byte gives -1.
        Store<Integer>(destination, AllZero(source, size) ? 0 : -1);
        return true;
    case BtrType::VarLength:
        // Copied raw, size bytes, which matches the logical size of the bytes type.
        std::memcpy(destination, source, size);
        return true;
    case BtrType::Bit:
        // For the bit type, decimals carries the bit number.
        return size > 0 && ReadBit(decimals, source, destination);
    case BtrType::TimeStamp:
        if (size != 8) return false;
        // Time stamps are not tested for blankness.
        Store<double>(destination, BtrDateTime::ReadTimeStamp(source, LocalTimeOffset()));
        return true;
    default:
        return true;  // types without a logical form: nothing to read
    }
}

bool WriteValue(Word btrType, Word size, SmallInt decimals, Byte* destination, const void* value)
{
    if (IsFloatType(btrType)) return WriteFloat(btrType, size, decimals, destination, Load<double>(value));
    switch (btrType) {
    case BtrType::String: WriteString(destination, size, LogicalText(value)); return true;
    case BtrType::LString: WriteLString(destination, size, LogicalText(value)); return true;
    case BtrType::ZString: WriteZString(destination, size, LogicalText(value)); return true;
    // Notes are read-only here: a write is unconvertible.
    case BtrType::Note: return false;
    case BtrType::Integer: case BtrType::AutoInc: return WriteSignedInteger(btrType, size, destination, value);
    case BtrType::Unsigned: return WriteUnsigned(size, destination, value);
    case BtrType::Date: return size == 4 && BtrDateTime::WriteDate(destination, Load<Integer>(value));
    case BtrType::Time: return size == 4 && BtrDateTime::WriteTime(destination, Load<Integer>(value));
    case BtrType::Logical: return WriteLogical(size, destination, value);
    case BtrType::VarLength: std::memcpy(destination, value, size); return true;
    case BtrType::Bit: return size > 0 && WriteBit(decimals, destination, value);
    case BtrType::TimeStamp:
        return size == 8 && BtrDateTime::WriteTimeStamp(destination, Load<double>(value), LocalTimeOffset());
    default:
        return true;  // types without a logical form: nothing to write
    }
}

[[noreturn]] void RaiseUnconvertible()
{
    throw EBtrieveEngineError(BtrStatus::ConversionFailed);
}

// Custom formats may be longer than a field declared too short: they work on a padded copy, kept on the stack
// unless the field is long (this runs for every field of every record read).
class TPaddedCopy {
public:
    // Fields up to 64 bytes use the zero-filled array on the stack; longer ones get a zeroed
    // vector of exactly size bytes. A null source leaves all zeros.
    TPaddedCopy(const void* source, Word size)
    {
        if (size > sizeof small_) {
            large_.assign(size, 0);
            data_ = large_.data();
        }
        if (source) std::memcpy(data_, source, size);
    }
    TPaddedCopy(const TPaddedCopy&) = delete;
    TPaddedCopy& operator=(const TPaddedCopy&) = delete;

    Byte* Data() { return data_; }

private:
    static constexpr size_t SmallSize = 64;
    // Every field shorter than the longest custom format uses the zero-filled array, so a custom
    // format that reads or writes past size only touches zeros inside the buffer.
    static_assert(SmallSize >= CustomScratchSize);
    Byte small_[SmallSize] = {};
    std::vector<Byte> large_;
    // Points at small_ unless the constructor switched it to large_. Copying is deleted because a
    // copy's pointer would refer to the other object's array.
    Byte* data_ = small_;
};

bool ReadAnyType(Word btrType, Word size, SmallInt decimals, bool& blank, void* destination, const void* source)
{
    if (BtrCustom::IsCustomType(btrType)) {
        // Custom formats work on the padded copy; built-in types read the source in place.
        TPaddedCopy padded(source, size);
        return BtrCustom::Read(btrType, size, decimals, blank, destination, padded.Data());
    }
    return ReadValue(btrType, size, decimals, blank, destination, static_cast<const Byte*>(source));
}

bool WriteAnyType(Word btrType, Word size, SmallInt decimals, Byte* field, const void* value)
{
    // Both kinds write into a copy of the field, and the field is overwritten only when the
    // conversion succeeds. A refused value leaves whatever PutFieldValue left there.
    TPaddedCopy scratch(field, size);
    const bool written = BtrCustom::IsCustomType(btrType)
            ? BtrCustom::Write(btrType, size, decimals, scratch.Data(), value)
            : WriteValue(btrType, size, decimals, scratch.Data(), value);
    if (written) std::memcpy(field, scratch.Data(), size);
    return written;
}

}  // namespace

TBtrFieldSettings& BtrFieldSettings()
{
    // A function-local static, so the settings exist on first use, even from another translation
    // unit's static initialization.
    static TBtrFieldSettings settings;
    return settings;
}

Integer LocalTimeOffset() { return localTimeOffset; }

// A size that a type does not handle keeps fldUNKNOWN, with units1 still equal to size. Memo types
// get units1 set to their text capacity: a 300-byte String maps to a memo of 299, and a 100-byte
// VarLength to 96, which is size minus 4.
void MapBtrieveType(Word btrType, Word size, Word& logicalType, SmallInt& units1, Word& subType)
{
    logicalType = fldUNKNOWN;
    subType = 0;
    units1 = SmallInt(size);
    auto memo = [&](Word units) {
        logicalType = fldBLOB;
        subType = BtrSubType::Memo;
        units1 = SmallInt(units);
    };
    // A 1-byte integer is widened to a 16-bit logical type, unsigned when byteAsUnsigned. units1
    // becomes the logical width, except for size 4, which already equals it.
    auto integer = [&](bool byteAsUnsigned) {
        switch (size) {
        case 1: logicalType = byteAsUnsigned ? fldUINT16 : fldINT16; units1 = 2; break;
        case 2: logicalType = fldINT16; units1 = 2; break;
        case 4: logicalType = fldINT32; break;
        case 8: logicalType = fldINT64; units1 = 8; break;
        }
    };
    switch (btrType) {
    case BtrType::String:
        // Strings up to 255 bytes are plain text; longer ones become memos.
        if (size <= 255) logicalType = fldZSTRING;
        else memo(size - 1);
        break;
    case BtrType::Integer: integer(BtrFieldSettings().SmallIntAsByte); break;
    case BtrType::Float: case BtrType::Decimal: case BtrType::Numeric: case BtrType::BFloat:
    case BtrType::NumericSts: case BtrType::NumericSa:
        logicalType = fldFLOAT;
        break;
    case BtrType::Date: logicalType = fldDATE; break;
    case BtrType::Time: logicalType = fldTIME; break;
    case BtrType::Money: case BtrType::Currency: logicalType = fldFLOAT; subType = BtrSubType::Money; break;
    case BtrType::Logical: logicalType = fldBOOL; units1 = 4; break;
    // The length byte is not part of the text, so units1 is size - 1.
    case BtrType::LString: logicalType = fldZSTRING; units1 = SmallInt(size - 1); break;
    case BtrType::ZString:
        // ZStrings lose one byte to the terminator: size 256 gives 255 characters, and size 1
        // holds none and maps to bytes.
        if (size == 1) logicalType = fldBYTES;
        else if (size <= 256) { logicalType = fldZSTRING; units1 = SmallInt(size - 1); }
        else memo(size - 1);
        break;
    case BtrType::Note:
        if (size == 1) logicalType = fldBYTES;
        else memo(size - 1);
        break;
    case BtrType::VarLength:
        if (size < 4) logicalType = fldBYTES;
        else memo(size - 4);
        break;
    case BtrType::Unsigned:
        switch (size) {
        case 1: logicalType = fldUINT16; units1 = 2; break;
        case 2: logicalType = fldUINT16; break;
        case 4: logicalType = fldUINT32; break;
        case 6: logicalType = fldBYTES; break;
        case 8: logicalType = fldUINT64; break;
        }
        break;
    case BtrType::AutoInc:
        integer(false);
        // A 6-byte AutoInc has no integer width, so it maps to bytes while keeping the AutoInc
        // subtype.
        if (size == 6) logicalType = fldBYTES;
        subType = BtrSubType::AutoInc;
        break;
    case BtrType::Bit: logicalType = fldBOOL; break;
    // Numeric codes without names map by group to time stamp, date, float, time and money.
    case BtrType::TimeStamp: case 253: logicalType = fldTIMESTAMP; break;
    case 228: case 233: case 234: case 241: case 242: case 243: case 244: case 245: logicalType = fldDATE; break;
    case 229: case 230: case 231: case 232: case 235: case 237: case 238: case 239: case 246: case 247: case 255:
        logicalType = fldFLOAT;
        break;
    case 236: case 240: logicalType = fldTIME; break;
    case 254: logicalType = fldFLOAT; subType = BtrSubType::Money; break;
    }
}

// Derived from the logical type. Text and memo need size + 1 for the terminator that StoreText
// writes; the logical type's boolean is 32-bit and the bit type's 16-bit; bytes keep the field
// size. For example, a 20-byte ZString needs 21 bytes and a 1-byte Integer needs 2.
Word LogicalValueSize(Word btrType, Word size)
{
    Word logicalType = 0, subType = 0;
    SmallInt units1 = 0;
    MapBtrieveType(btrType, size, logicalType, units1, subType);
    switch (logicalType) {
    case fldZSTRING: case fldBLOB: return Word(size + 1);
    case fldBOOL: return btrType == BtrType::Logical ? 4 : 2;
    case fldINT16: case fldUINT16: return 2;
    case fldDATE: case fldTIME: case fldINT32: case fldUINT32: return 4;
    case fldFLOAT: case fldTIMESTAMP: case fldINT64: case fldUINT64: return 8;
    case fldBYTES: return size;
    default: return 0;
    }
}

void FieldDescFromDictionary(const TFieldDDFRecord& record, Word fieldNumber, FLDDesc& descriptor)
{
    // Zeroed first, so unset members and the bytes after a shorter name are zero.
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.iFldNum = fieldNumber;
    // A name that fills all 20 characters has no zero byte, so strnlen bounds it before trimming.
    const std::string name = Trim(std::string(record.Name, strnlen(record.Name, sizeof record.Name)));
    std::memcpy(descriptor.szName, name.data(), std::min(name.size(), DBIMAXNAMELEN));
    Word logicalType = 0, subType = 0;
    SmallInt units1 = 0;
    MapBtrieveType(record.DataType, record.Size, logicalType, units1, subType);
    descriptor.iFldType = logicalType;
    descriptor.iSubType = subType;
    descriptor.iUnits1 = units1;
    // A memo keeps its text capacity in iUnits1 unless its name contains one of the two marker
    // strings. These select the graphic or binary subtype and leave iUnits1 at 0.
    if (logicalType == fldBLOB) {
        descriptor.iUnits1 = 0;
        if (name.find("111") != std::string::npos) descriptor.iSubType = BtrSubType::Graphic;
        else if (name.find("222") != std::string::npos) descriptor.iSubType = BtrSubType::Binary;
        else descriptor.iUnits1 = units1;
    }
    // iLen is the Btrieve byte size, not the logical size.
    descriptor.iLen = record.Size;
    descriptor.iUnits2 = record.Decimals;
    descriptor.iOffset = record.Offset;
    descriptor.efldvVchk = 2;
    descriptor.efldrRights = 3;
}

void GetFieldValue(Word btrType, Word size, SmallInt decimals, bool& blank, void* destination, const void* source)
{
    // Reset before reading, because several readers set blank only for some types.
    blank = false;
    if (ReadAnyType(btrType, size, decimals, blank, destination, source)) return;
    if (!BtrFieldSettings().Read) RaiseUnconvertible();
    // The fallback hands back a zeroed logical value of LogicalValueSize bytes, and it is never
    // blank.
    blank = false;
    std::memset(destination, 0, LogicalValueSize(btrType, size));
}

void PutFieldValue(Word btrType, Word size, SmallInt decimals, void* destination, const void* value)
{
    auto* field = static_cast<Byte*>(destination);
    // Zeroed before writing, so bytes a converter leaves alone are 0. The bit type is skipped so
    // the other bits of its byte survive.
    if (btrType != BtrType::Bit) std::memset(field, 0, size);
    if (!WriteAnyType(btrType, size, decimals, field, value) && !BtrFieldSettings().Write) RaiseUnconvertible();
}
