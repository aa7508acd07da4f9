// The custom types through the field-conversion DLL, and binding the DLL's entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/btrieve/BtrConv.h"
#include "engine/btrieve/BtrConvDll.h"
#include "engine/btrieve/BtrError.h"
#include "engine/tests/support/RecordedBoxes.h"
#include "rtl/DateTime.h"
#include "rtl/WinApi.h"

namespace {

using Bytes = std::vector<Byte>;

// Tests the types converted through the external conversion DLL with the same PutFieldValue and
// GetFieldValue calls used for built-in types, and tests the TConversionFunctions loader that
// binds the DLL's entry points by name. Writes start from a field filled with 0xAA, and reads go
// into a zeroed 16-byte buffer copied into the requested type. Tests that replace the process-wide
// conversion functions or field settings restore both before they end, because later tests share
// that state.
Integer DllDayNumber(Word year, Word month, Word day) { return Integer(EncodeDate(year, month, day)) + DateDelta; }

// Copies the four bytes in host byte order, which is what the DLL types are compared against.
Bytes Int32Bytes(Integer value)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes DllChars(const std::string& text) { return Bytes(text.begin(), text.end()); }

template <class T>
Bytes DllWrite(Word type, Word size, T value, SmallInt decimals = 0)
{
    // The 0xAA fill shows any byte the conversion did not write.
    Bytes field(size, 0xAA);
    PutFieldValue(type, size, decimals, field.data(), &value);
    return field;
}

template <class T>
T DllRead(Word type, const Bytes& field, bool& blank, SmallInt decimals = 0)
{
    // Sixteen zeroed bytes hold every value read here, the largest being an 8-byte double.
    Byte value[16] = {};
    GetFieldValue(type, Word(field.size()), decimals, blank, value, field.data());
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

template <class T>
T DllRead(Word type, const Bytes& field, SmallInt decimals = 0)
{
    bool blank = false;
    return DllRead<T>(type, field, blank, decimals);
}

TEST(BtrConvDllTest, DateTypesStoreTheirFormatAndReadBack)
{
    const Integer date = DllDayNumber(1999, 12, 31);
    struct TCase {
        Word Type;
        Bytes Stored;
    };
    const TCase cases[] = {
        {228, Int32Bytes(19991231)},
        {233, Int32Bytes(date - 693593)},
        {241, Int32Bytes(date - 367)},
        {242, Bytes({99, 12, 31})},
        {243, DllChars("991231")},
        {244, DllChars("19991231")},
        {245, Bytes({0xAC, 0x8E})},  // day 36524 counted from 1 Jan 1900
        {234, Int32Bytes(946598400)},
    };
    // Each type is written, compared byte for byte with its expected form, read back to the same
    // day number, and then read from an all-zero field of the same size.
    for (const TCase& c : cases) {
        const Bytes stored = DllWrite<Integer>(c.Type, Word(c.Stored.size()), date);
        EXPECT_EQ(stored, c.Stored) << c.Type;
        bool blank = true;
        EXPECT_EQ(DllRead<Integer>(c.Type, stored, blank), date) << c.Type;
        EXPECT_FALSE(blank);
        // An all-zero field must report blank for every one of these types.
        DllRead<Integer>(c.Type, Bytes(c.Stored.size(), 0), blank);
        EXPECT_TRUE(blank) << c.Type;
    }
}

TEST(BtrConvDllTest, TimeTypesStoreTheirFormatAndReadBack)
{
    // 13:45:30.120 gives (825 × 60 + 30) × 1000 + 120 = 49,530,120 milliseconds.
    const Integer msecs = ((13 * 60 + 45) * 60 + 30) * 1000 + 120;
    // Type 236 keeps hundredths: 49,530,120 / 10 = 4,953,012.
    EXPECT_EQ(DllWrite<Integer>(236, 4, msecs), Int32Bytes(msecs / 10));
    EXPECT_EQ(DllRead<Integer>(236, Int32Bytes(msecs / 10)), msecs);
    EXPECT_EQ(DllWrite<Integer>(240, 4, msecs), Int32Bytes(msecs / 1000));
    // Type 240 keeps whole seconds (49,530), so the read returns 49,530,000, which loses the 120
    // ms.
    EXPECT_EQ(DllRead<Integer>(240, Int32Bytes(msecs / 1000)), msecs - 120);
    // 86,400 seconds is a full day, which is out of range for a time of day.
    EXPECT_THROW(DllRead<Integer>(240, Int32Bytes(86400)), EBtrieveEngineError);
}

TEST(BtrConvDllTest, NumberTypesStoreTheirFormatAndReadBack)
{
    struct TCase {
        Word Type;
        SmallInt Decimals;
        double Value;
        Bytes Stored;
    };
    const TCase cases[] = {
        {229, 2, -12.34, Int32Bytes(-1234)},
        {230, 0, 258, Bytes({1, 2})},
        {231, 1, 25.8, Bytes({2, 1})},
        {235, 0, 12.34, Int32Bytes(1234)},
        {239, 0, -0.5, Bytes({0xCE, 0xFF})},
        {237, 2, -1.5, DllChars("   -1.50")},
        {246, 0, 42, DllChars("  42")},
        {247, 2, 1234.56, Bytes({0x12, 0x34, 0x56})},
        {254, 0, 1.2345, Bytes({0x39, 0x30, 0, 0, 0, 0, 0, 0})},
    };
    // Each number is written with its case's decimals, read back equal, and read as 0.0 from
    // zeroed bytes.
    for (const TCase& c : cases) {
        const Bytes stored = DllWrite<double>(c.Type, Word(c.Stored.size()), c.Value, c.Decimals);
        EXPECT_EQ(stored, c.Stored) << c.Type;
        EXPECT_DOUBLE_EQ(DllRead<double>(c.Type, stored, c.Decimals), c.Value) << c.Type;
        EXPECT_EQ(DllRead<double>(c.Type, Bytes(c.Stored.size(), 0), c.Decimals), 0.0) << c.Type;
    }
}

TEST(BtrConvDllTest, ValuesTheFormatCannotHoldAreRefused)
{
    const Integer date = DllDayNumber(2060, 1, 1);
    // Each write asks for a value too large or of the wrong sign for its format, and each must
    // raise the engine error.
    EXPECT_THROW(DllWrite<Integer>(243, 6, date), EBtrieveEngineError);
    EXPECT_THROW(DllWrite<double>(230, 2, 70000.0), EBtrieveEngineError);
    EXPECT_THROW(DllWrite<double>(231, 2, -1.0), EBtrieveEngineError);
    EXPECT_THROW(DllWrite<double>(237, 3, 1234.0), EBtrieveEngineError);
    EXPECT_THROW(DllWrite<double>(247, 2, -1.0), EBtrieveEngineError);
    EXPECT_THROW(DllRead<Integer>(244, DllChars("19991340")), EBtrieveEngineError);
}

TEST(BtrConvDllTest, TheDllIsBoundByItsEntryPointNames)
{
    TConversionFunctions functions;
    // The default constructor loads ConversionDll. Binding a second time through Load returns
    // false.
    EXPECT_TRUE(functions.Loaded());
    EXPECT_NE(functions.Get_YYYYMMDD, nullptr);
    EXPECT_NE(functions.Set_BtrieveTime, nullptr);
    EXPECT_FALSE(functions.Load(ConversionDll)) << "a second load";
    EXPECT_TRUE(ConversionFunctionsAvailable());

    // A list holding only a missing name leaves nothing loaded.
    TConversionFunctions missing({"nosuchconv.dll"});
    EXPECT_FALSE(missing.Loaded());
}

TEST(BtrConvDllTest, TheAlternativeNameIsLoadedWhenTheFirstIsMissing)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string alternative = std::string(folder) + ConversionDllAlternative;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string conversionDll = self;
    // The DLL is taken from the test executable's folder and copied to the temporary folder under
    // the alternative name.
    conversionDll = conversionDll.substr(0, conversionDll.find_last_of('\\') + 1) + ConversionDll;
    ASSERT_TRUE(CopyFileA(conversionDll.c_str(), alternative.c_str(), FALSE));
    {
        TConversionFunctions functions({"nosuchconv.dll", alternative});
        EXPECT_TRUE(functions.Loaded());
        EXPECT_NE(functions.Get_YYYYMMDD, nullptr);
    }
    DeleteFileA(alternative.c_str());
}

TEST(BtrConvDllTest, WithoutTheDllItsTypesAreUnconvertible)
{
    const TBtrFieldSettings saved = BtrFieldSettings();
    // Replacing the functions with a loader that found nothing makes the DLL types unconvertible,
    // with status 2999.
    SetConversionFunctions(std::make_unique<TConversionFunctions>(std::initializer_list<std::string>{"nosuchconv.dll"}));
    EXPECT_FALSE(ConversionFunctionsAvailable());
    try {
        DllRead<Integer>(244, DllChars("19991231"));
        FAIL();
    } catch (const EBtrieveEngineError& error) {
        EXPECT_EQ(error.Status(), 2999);
    }
    EXPECT_THROW(DllWrite<Integer>(244, 8, DllDayNumber(1999, 12, 31)), EBtrieveEngineError);
    bool blank = false;
    DllRead<Integer>(244, Bytes(8, 0), blank);
    EXPECT_TRUE(blank) << "an empty field needs no DLL";
    // With the Read setting on, an unconvertible read gives zero instead of raising.
    BtrFieldSettings().Read = true;
    EXPECT_EQ(DllRead<Integer>(244, DllChars("19991231")), 0);
    BtrFieldSettings() = saved;
    // Passing null restores available conversion functions for later tests.
    SetConversionFunctions(nullptr);
    EXPECT_TRUE(ConversionFunctionsAvailable());
}

TEST(BtrConvDllTest, AMissingEntryPointIsReportedAndLeftUnbound)
{
    // TRecordedBoxes captures the message boxes shown while it exists.
    TRecordedBoxes boxes;
    TConversionFunctions functions({"fakebtrv.dll"});
    EXPECT_TRUE(functions.Loaded());
    EXPECT_EQ(functions.Get_LongYMD, nullptr);
    EXPECT_EQ(functions.Set_BtrieveTime, nullptr);
    const std::vector<TRecordedBoxes::TBox> shown = boxes.Shown();
    // One box is shown for each entry point that could not be bound, and the first and last are
    // checked by name.
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(shown[0].Text, "Error Loading Dynamic Function Get_LongYMD from fakebtrv.dll");
    EXPECT_EQ(shown[31].Text, "Error Loading Dynamic Function Set_BtrieveTime from fakebtrv.dll");
    EXPECT_TRUE(shown[0].Flags & 0x10) << "error icon";
    EXPECT_TRUE(TRecordedBoxes::TakeQuitRequest()) << "the program is asked to end";
}

}  // namespace
