/*
 * Converts between doubles and the numeric encodings of Btrieve record fields: packed decimal,
 * overpunched digit text, trailing-sign digit text, IEEE floats, MBF, a ten-byte decimal float and
 * 48-bit reals. Each Read/Write pair takes the field bytes and size, plus implied decimals for the
 * digit formats, and returns false instead of raising when the bytes or the value do not fit. The
 * digit writers round through ScaledDigits and widen through PadDigits; the digit readers collect
 * digits and turn them into a double through DigitsValue. The binary writers split the value into
 * mantissa and exponent, round the fraction and carry into the exponent.
 */
#include "engine/btrieve/BtrNumFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace BtrNum {

namespace {

// Implied decimals below zero or above 30 make every digit-format reader and writer fail.
constexpr int MaxDecimals = 30;

bool ValidDecimals(SmallInt decimals) { return decimals >= 0 && decimals <= MaxDecimals; }

// Rounds the integer digit text at count digits, a half away from zero; a carry may add a digit in front.
std::string RoundedDigits(const std::string& digits, int count)
{
    // A negative count keeps nothing and adds no carry: 0.001 at one decimal gives kept -1 in
    // ScaledDigits and is written as zero.
    if (count < 0) return "";
    std::string kept = digits.substr(0, size_t(count));
    // Rounding works on the magnitude. "1995" at 3 keeps "199", sees '5', turns the trailing 9s to
    // 0 and lifts the 1, giving "200". "999" at 2 becomes "00" and then gets a leading "1", giving
    // "100".
    if (size_t(count) < digits.size() && digits[size_t(count)] >= '5') {
        int i = count - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i >= 0) ++kept[size_t(i)];
        else kept.insert(kept.begin(), '1');
    }
    return kept;
}

// The magnitude's digits with decimals of them after the (removed) decimal point, rounded a half away from zero.
// The rounding works on the shortest decimal text that reads back as the value, so 0.145 rounds as the decimal
// 0.145 and not as the binary double just below it.
bool ScaledDigits(double value, SmallInt decimals, std::string& digits)
{
    // NaN, infinities, magnitudes at or above 1e300 and decimals out of range are refused before
    // any text is built.
    if (!std::isfinite(value) || !ValidDecimals(decimals) || std::fabs(value) >= 1e300) return false;
    char text[64];
    // This is the shortest scientific text that reads back as the same double. The sign is handled
    // by the callers through IsNegativeValue.
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    const std::string shortest(text, result.ptr);  // d[.ddd]e+xx
    const size_t e = shortest.find('e');
    std::string significant = shortest.substr(0, e);
    significant.erase(std::remove(significant.begin(), significant.end(), '.'), significant.end());
    // integerDigits counts the digits before the decimal point. 0.145 gives "1.45e-01", exponent
    // -1, so 0 integer digits; with 2 decimals kept is 2, and "145" rounds at 2 to "15".
    const int integerDigits = std::atoi(shortest.c_str() + e + 1) + 1;
    const int kept = integerDigits + decimals;
    // Too few significant digits are padded with zeros: 123.4 at 2 decimals has "1234" and kept 5,
    // so the digits become "12340".
    if (kept > int(significant.size())) significant.append(size_t(kept) - significant.size(), '0');
    digits = RoundedDigits(significant, kept);
    const size_t firstSignificant = digits.find_first_not_of('0');
    // Leading zeros are dropped, and a zero result leaves an empty string, which PadDigits later
    // fills with zeros.
    digits.erase(0, std::min(firstSignificant, digits.size()));
    return true;
}

// Digits left-padded with "0" to width; false when they do not fit.
bool PadDigits(std::string& digits, size_t width)
{
    // Digits wider than the field are an overflow. The writer then returns false and leaves the
    // destination untouched.
    if (digits.size() > width) return false;
    digits.insert(0, width - digits.size(), '0');
    return true;
}

bool IsNegativeValue(double value, const std::string& digits)
{
    // A negative value that rounds to all zeros is written with the positive sign, so -0.001 at 2
    // decimals stores zero, not minus zero.
    return value < 0 && digits.find_first_not_of('0') != std::string::npos;
}

// The value of a digit text with an implied decimal point before the last decimals digits.
// Up to 15 digits make an integer a double holds exactly, and 10 to the 22nd is the last exact power of ten: their
// quotient is then the nearest double to the value, as the text conversion gives, without building the text.
constexpr size_t ExactDigits = 15;
constexpr SmallInt ExactPowersOfTen = 22;

double DigitsValue(const std::string& digits, SmallInt decimals, bool negative)
{
    // In the fast path, "12345" with 2 decimals gives 12345 / 100 = 123.45, and an empty digit
    // string gives 0.
    if (digits.size() <= ExactDigits && decimals >= 0 && decimals <= ExactPowersOfTen) {
        int64_t whole = 0;
        for (const char digit : digits) whole = whole * 10 + (digit - '0');
        double scale = 1;
        for (SmallInt i = 0; i < decimals; ++i) scale *= 10;
        const double magnitude = double(whole) / scale;
        return negative ? -magnitude : magnitude;
    }
    // Longer texts go through strtod as the digits followed by "e-" and the decimals, for example
    // "1234567890123456e-3".
    std::string text = digits.empty() ? "0" : digits;
    text += "e-" + std::to_string(decimals);
    const double magnitude = std::strtod(text.c_str(), nullptr);
    return negative ? -magnitude : magnitude;
}

// Leading blanks, then digits only.
bool CollectDigits(const Byte* source, Word count, std::string& digits)
{
    // Only leading blanks are allowed. A blank after a digit, or any other non-digit, fails. An
    // all-blank source gives empty digits, which read as zero.
    Word i = 0;
    while (i < count && source[i] == ' ') ++i;
    for (; i < count; ++i) {
        if (source[i] < '0' || source[i] > '9') return false;
        digits += char(source[i]);
    }
    return true;
}

// Overpunched sign characters of a last digit.
constexpr char PositiveZero = '{';
constexpr char NegativeZero = '}';

// '{' and 'A'..'I' carry a positive 0..9, and '}' and 'J'..'R' carry a negative one, so 'L' is a
// negative 3. Plain digits read as positive.
bool DecodeOverpunch(char c, char& digit, bool& negative)
{
    negative = false;
    if (c >= '0' && c <= '9') digit = c;
    else if (c == PositiveZero) digit = '0';
    else if (c >= 'A' && c <= 'I') digit = char('1' + (c - 'A'));
    else if (c == NegativeZero) { digit = '0'; negative = true; }
    else if (c >= 'J' && c <= 'R') { digit = char('1' + (c - 'J')); negative = true; }
    else return false;
    return true;
}

char EncodeOverpunch(char digit, bool negative)
{
    // This is the inverse of DecodeOverpunch for the digits '0'..'9': a positive 3 becomes 'C' and
    // a negative 0 becomes '}'.
    if (digit == '0') return negative ? NegativeZero : PositiveZero;
    return char((negative ? 'J' : 'A') + (digit - '1'));
}

// value = mantissa x 2^exponent with mantissa in [1, 2).
void SplitBinary(double value, double& mantissa, int& exponent)
{
    int frexpExponent = 0;
    // 1.0 gives a frexp fraction of 0.5 with exponent 1; doubling gives mantissa 1 and exponent 0.
    const double fraction = std::frexp(std::fabs(value), &frexpExponent);  // [0.5, 1)
    mantissa = fraction * 2;
    exponent = frexpExponent - 1;
}

// Rounds mantissa in [1, 2) to bits fraction bits; carries into the exponent when it rounds up to 2.
uint64_t RoundedFraction(double mantissa, int bits, int& exponent)
{
    // mantissa-1 is scaled by 2^bits and rounded to nearest. A mantissa that rounds up to 2 sets
    // bit 'bits', which becomes a zero fraction and exponent+1.
    const long double scaled = std::ldexp((long double)(mantissa - 1.0), bits);
    uint64_t fraction = uint64_t(std::llround(scaled));
    if (fraction >> bits) {
        fraction = 0;
        ++exponent;
    }
    return fraction;
}

// The value rounded through its decimal text of that many significant digits.
bool ThroughText(double value, int significantDigits, double& rounded)
{
    if (!std::isfinite(value)) return false;
    char text[64];
    // %.*g rounds to that many significant digits, so the value stored is the one its decimal text
    // shows: 0.1 at 7 digits reads back as 0.1 before it is narrowed.
    std::snprintf(text, sizeof text, "%.*g", significantDigits, value);
    char* end = nullptr;
    rounded = std::strtod(text, &end);
    // This fails when nothing was parsed or when the rounded text overflows to infinity.
    return end != text && std::isfinite(rounded);
}

}  // namespace

bool ReadPacked(const Byte* source, Word size, SmallInt decimals, double& value)
{
    // Each byte holds two BCD digits, high nibble first, except the last byte, whose low nibble is
    // the sign: 3 bytes give 5 digits.
    if (size == 0 || !ValidDecimals(decimals)) return false;
    std::string digits;
    for (Word i = 0; i < size; ++i) {
        const int high = source[i] >> 4, low = source[i] & 0x0F;
        // A digit nibble above 9 fails. The sign nibble is not checked.
        if (high > 9 || (i + 1 < size && low > 9)) return false;
        digits += char('0' + high);
        if (i + 1 < size) digits += char('0' + low);
    }
    // Only a sign nibble of 0x0D reads as negative; any other sign nibble reads as positive.
    value = DigitsValue(digits, decimals, (source[size - 1] & 0x0F) == 0x0D);
    return true;
}

bool WritePacked(Byte* destination, Word size, SmallInt decimals, double value)
{
    std::string digits;
    // size bytes hold 2*size-1 digits plus the sign nibble, so 3 bytes at 2 decimals fit at most
    // 999.99.
    if (size == 0 || !ScaledDigits(value, decimals, digits) || !PadDigits(digits, size_t(size) * 2 - 1)) return false;
    digits += char(IsNegativeValue(value, digits) ? 0x0D : 0x0F);
    for (Word i = 0; i < size; ++i) {
        // The appended sign character already holds its nibble value, so only real digit
        // characters have '0' taken off.
        const int low = i + 1 < size ? digits[2 * i + 1] - '0' : digits[2 * i + 1];
        destination[i] = Byte(((digits[2 * i] - '0') << 4) | low);
    }
    return true;
}

bool ReadOverpunched(const Byte* source, Word size, SmallInt decimals, double& value)
{
    if (size == 0 || !ValidDecimals(decimals)) return false;
    std::string digits;
    char last = 0;
    bool negative = false;
    // All but the last byte are digits after optional leading blanks. The last byte is a digit
    // overpunched with the sign.
    if (!CollectDigits(source, Word(size - 1), digits) || !DecodeOverpunch(char(source[size - 1]), last, negative)) {
        return false;
    }
    value = DigitsValue(digits + last, decimals, negative);
    return true;
}

bool WriteOverpunched(Byte* destination, Word size, SmallInt decimals, double value)
{
    std::string digits;
    // The whole field is digits, padded to size, and the last digit is overpunched with the sign.
    if (size == 0 || !ScaledDigits(value, decimals, digits) || !PadDigits(digits, size)) return false;
    digits.back() = EncodeOverpunch(digits.back(), IsNegativeValue(value, digits));
    std::memcpy(destination, digits.data(), size);
    return true;
}

bool ReadTrailingSign(const Byte* source, Word size, SmallInt decimals, double& value)
{
    if (size < 2 || !ValidDecimals(decimals)) return false;
    std::string digits;
    if (!CollectDigits(source, Word(size - 1), digits)) return false;
    // The last byte is the sign: anything but '+' reads as negative, a blank included.
    value = DigitsValue(digits, decimals, source[size - 1] != '+');
    return true;
}

bool WriteTrailingSign(Byte* destination, Word size, SmallInt decimals, double value)
{
    std::string digits;
    // There are size-1 digit places followed by '+' or '-': 12.3 at 2 decimals in 6 bytes is
    // "01230+".
    if (size < 2 || !ScaledDigits(value, decimals, digits) || !PadDigits(digits, size_t(size) - 1)) return false;
    digits += IsNegativeValue(value, digits) ? '-' : '+';
    std::memcpy(destination, digits.data(), size);
    return true;
}

bool ReadIeee(const Byte* source, Word size, double& value)
{
    static_assert(sizeof(long double) >= 10, "80-bit extended floats");
    // Only 4, 8 and 10 bytes are accepted. The 10-byte form is copied into the low bytes of a long
    // double, which the static_assert requires to be large enough.
    if (size == 4) {
        float single;
        std::memcpy(&single, source, 4);
        value = single;
    } else if (size == 8) {
        std::memcpy(&value, source, 8);
    } else if (size == 10) {
        long double extended = 0;
        std::memcpy(&extended, source, 10);
        value = double(extended);
    } else {
        return false;
    }
    return true;
}

bool WriteIeee(Byte* destination, Word size, double value)
{
    if (size == 4) {
        double rounded = 0;
        // For 4 bytes the value is rounded to 7 significant digits first. A magnitude above that
        // bound is refused instead of being stored as an infinity.
        if (!ThroughText(value, 7, rounded) || std::fabs(rounded) > 3.4028234e38) return false;
        const float single = float(rounded);
        std::memcpy(destination, &single, 4);
    } else if (size == 8) {
        std::memcpy(destination, &value, 8);
    } else if (size == 10) {
        const long double extended = value;
        std::memcpy(destination, &extended, 10);
    } else {
        return false;
    }
    return true;
}

bool ReadMbf(const Byte* source, Word size, double& value)
{
    if (size != 4 && size != 8) return false;
    // The last byte is the biased exponent, and zero there means the value 0 whatever the other
    // bytes hold.
    const Byte exponent = source[size - 1];
    if (exponent == 0) {
        value = 0;
        return true;
    }
    // The byte before the exponent holds the sign in bit 7 and the top 7 fraction bits; earlier
    // bytes hold the rest, lowest first.
    const bool negative = source[size - 2] & 0x80;
    const int fractionBits = size == 4 ? 23 : 55;
    uint64_t fraction = source[size - 2] & 0x7F;
    for (int i = size - 3; i >= 0; --i) fraction = (fraction << 8) | source[i];
    const long double mantissa = 1.0L + std::ldexp((long double)fraction, -fractionBits);
    // The value is (1 + fraction/2^bits) x 2^(exponent-129), so an exponent byte of 129 with
    // fraction 0 is 1.0.
    const double magnitude = double(std::ldexp(mantissa, exponent - 129));
    value = negative ? -magnitude : magnitude;
    return true;
}

bool WriteMbf(Byte* destination, Word size, double value)
{
    if (size != 4 && size != 8) return false;
    double source = value;
    // Single-size MBF is first rounded through 7 significant digits, as WriteIeee does for 4
    // bytes.
    if (size == 4 && !ThroughText(value, 7, source)) return false;
    if (!std::isfinite(source)) return false;
    std::memset(destination, 0, size);
    if (source == 0) return true;
    double mantissa = 0;
    int exponent = 0;
    SplitBinary(source, mantissa, exponent);
    const int fractionBits = size == 4 ? 23 : 55;
    const uint64_t fraction = RoundedFraction(mantissa, fractionBits, exponent);
    // 1.0 gives mantissa 1, exponent 0 and biased 129. A biased exponent above 255 fails. One
    // below 1 underflows to the zero bytes already written.
    const int biased = exponent + 129;
    if (biased > 255) return false;
    if (biased < 1) return true;  // below the smallest value: zero
    // Fraction bits go out lowest byte first into every byte but the exponent, and bit 7 of the
    // top fraction byte is then replaced by the sign.
    for (int i = 0; i < size - 1; ++i) destination[i] = Byte(fraction >> (8 * i));
    destination[size - 2] = Byte((destination[size - 2] & 0x7F) | (source < 0 ? 0x80 : 0));
    destination[size - 1] = Byte(biased);
    return true;
}

bool ReadDecimalFloat(const Byte* source, double& value)
{
    std::string digits;
    // Bytes 9 down to 1 give 18 BCD digits, most significant in byte 9. Any nibble above 9 fails.
    for (int i = 9; i >= 1; --i) {
        const int high = source[i] >> 4, low = source[i] & 0x0F;
        if (high > 9 || low > 9) return false;
        digits += char('0' + high);
        digits += char('0' + low);
    }
    // Byte 0 holds the power of ten plus 64 in its low 7 bits and the sign in bit 7. The value is
    // 0.d1..d18 x 10^power.
    const int power = (source[0] & 0x7F) - 64;
    const std::string text = "0." + digits + "e" + std::to_string(power);
    const double magnitude = std::strtod(text.c_str(), nullptr);
    value = (source[0] & 0x80) ? -magnitude : magnitude;
    return true;
}

bool WriteDecimalFloat(Byte* destination, double value)
{
    if (!std::isfinite(value)) return false;
    std::memset(destination, 0, 10);
    // Magnitudes below 1e-16 are stored as ten zero bytes, which read back as 0.
    if (std::fabs(value) < 1e-16) return true;
    char text[64];
    std::snprintf(text, sizeof text, "%.17e", std::fabs(value));  // d.ddddddddddddddddde+xx
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 17);
    // 1.0 prints as "1.00000000000000000e+00". Its 18 digits are the leading "1" and the 17 after
    // the point, and power is 0+1=1 so the point sits before the first digit; byte 0 is then 65.
    const int power = std::atoi(std::strchr(text, 'e') + 1) + 1;
    // A power that lands outside 0..127 after adding 64 cannot fit the seven bits and fails.
    if (power + 64 < 0 || power + 64 > 127) return false;
    destination[0] = Byte((power + 64) | (value < 0 ? 0x80 : 0));
    for (int i = 0; i < 9; ++i) destination[9 - i] = Byte(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    return true;
}

bool ReadReal48(const Byte* source, double& value)
{
    // Byte 0 is the biased exponent, and 0 there means zero.
    if (source[0] == 0) {
        value = 0;
        return true;
    }
    // Bytes 1..5 hold 39 fraction bits, lowest first, with the sign in bit 7 of byte 5. The value
    // is (1 + fraction/2^39) x 2^(byte0-129).
    uint64_t fraction = source[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | source[i];
    const double magnitude = std::ldexp(1.0 + std::ldexp(double(fraction), -39), source[0] - 129);
    value = (source[5] & 0x80) ? -magnitude : magnitude;
    return true;
}

bool WriteReal48(Byte* destination, double value)
{
    double rounded = 0;
    // The value is rounded to 12 significant digits first. The split, rounding and bias then
    // follow WriteMbf, with the exponent in the first byte instead of the last.
    if (!ThroughText(value, 12, rounded)) return false;
    std::memset(destination, 0, 6);
    if (rounded == 0) return true;
    double mantissa = 0;
    int exponent = 0;
    SplitBinary(rounded, mantissa, exponent);
    const uint64_t fraction = RoundedFraction(mantissa, 39, exponent);
    const int biased = exponent + 129;
    if (biased > 255) return false;
    if (biased < 1) return true;
    destination[0] = Byte(biased);
    for (int i = 1; i <= 5; ++i) destination[i] = Byte(fraction >> (8 * (i - 1)));
    destination[5] = Byte((destination[5] & 0x7F) | (rounded < 0 ? 0x80 : 0));
    return true;
}

}  // namespace BtrNum
