// Each key type and flag orders its values as the type means them.
#include "CoreTestSupport.h"
#include "requester/core/TableState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace reqtest;

namespace {

template <typename T>
std::string Bytes(T v) {
  // The value's bytes in native memory order, not normalized for comparison.
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string Date(int day, int month, int year) {
  // Day byte, month byte, then the year as two bytes in native order.
  return std::string{char(day), char(month)} + Bytes<uint16_t>(static_cast<uint16_t>(year));
}

std::string Time(int hour, int minute, int second, int hundredths) {
  // Least significant field first, so comparing bytes from the front would not order times.
  return std::string{char(hundredths), char(second), char(minute), char(hour)};
}

std::string Padded(const std::string& s, size_t n) {
  std::string out(n, '\0');
  // Truncates or zero-pads to n bytes: Padded("ab", 1) is "a" and Padded("", 2) is two zero bytes.
  std::memcpy(out.data(), s.data(), std::min(n, s.size()));
  return out;
}

template <size_t N>
std::string Raw(const char (&s)[N]) {
  // Drops only the literal's terminating zero and keeps embedded ones: Raw("\x00\x5D") is two
  // bytes.
  return std::string(s, N - 1);
}

// A length byte, then the text, padded to n: LString("a", 2) is 01 'a'.
std::string LString(const std::string& s, size_t n) { return Padded(std::string(1, char(s.size())) + s, n); }

struct TypeCase {
  const char* name;
  uint8_t type;
  uint16_t flags;
  std::vector<std::string> ascending;  // values of the key, in key order
};

// A 265-byte table: a signature byte, an 8-byte name, then one output byte for each of the 256
// input bytes.
std::vector<std::vector<uint8_t>> UpperFirstCollating() {
  // A collating sequence that sorts every letter ignoring case, lower case after upper case.
  std::vector<uint8_t> t(265, 0);
  t[0] = CollatingSignature;
  std::memcpy(t.data() + 1, "UPPERFST", 8);
  for (int c = 0; c < 256; ++c) t[9 + c] = static_cast<uint8_t>(c);
  // Overwriting 'a'..'z' with 'A'..'Z' after the identity fill makes letters compare without
  // regard to case.
  for (int c = 'a'; c <= 'z'; ++c) t[9 + c] = static_cast<uint8_t>(c - 32);
  return {t};
}

// Unsigned 0x80000000 and 0xFFFFFFFF would sort first if read as signed. Padded("a\0z", 2) stops
// at the embedded zero, giving "a\0", which sorts before "ab". Under the collating table "AB" <
// "ac" < "Ad" < "b_".
const TypeCase kCases[] = {
    {"signed integer", KeyType::Integer, 0, {Bytes<int16_t>(-300), Bytes<int16_t>(-5), Bytes<int16_t>(0),
                                             Bytes<int16_t>(3), Bytes<int16_t>(300)}},
    {"signed integer of 4 bytes", KeyType::Integer, 0, {Bytes<int32_t>(INT32_MIN), Bytes<int32_t>(-70000),
                                                       Bytes<int32_t>(-1), Bytes<int32_t>(0), Bytes<int32_t>(256),
                                                       Bytes<int32_t>(70000), Bytes<int32_t>(INT32_MAX)}},
    {"signed integer of 8 bytes", KeyType::Integer, 0, {Bytes<int64_t>(INT64_MIN), Bytes<int64_t>(-(int64_t{1} << 40)),
                                                       Bytes<int64_t>(-1), Bytes<int64_t>(0), Bytes<int64_t>(255),
                                                       Bytes<int64_t>(int64_t{1} << 40), Bytes<int64_t>(INT64_MAX)}},
    {"unsigned", KeyType::Unsigned, 0, {Bytes<uint16_t>(1), Bytes<uint16_t>(255), Bytes<uint16_t>(256),
                                        Bytes<uint16_t>(65535)}},
    {"unsigned of 4 bytes", KeyType::Unsigned, 0, {Bytes<uint32_t>(0), Bytes<uint32_t>(255), Bytes<uint32_t>(256),
                                                   Bytes<uint32_t>(0x7FFFFFFF), Bytes<uint32_t>(0x80000000),
                                                   Bytes<uint32_t>(0xFFFFFFFF)}},
    {"float of 4 bytes", KeyType::Float, 0, {Bytes(-1e10f), Bytes(-1.5f), Bytes(0.0f), Bytes(0.25f), Bytes(3e9f)}},
    {"float", KeyType::Float, 0, {Bytes(-1e10), Bytes(-1.5), Bytes(-0.25), Bytes(0.0), Bytes(2.0), Bytes(100.0)}},
    {"date", KeyType::Date, 0, {Date(31, 12, 1999), Date(1, 1, 2000), Date(2, 1, 2000), Date(1, 2, 2000)}},
    {"time", KeyType::Time, 0, {Time(0, 0, 0, 99), Time(0, 0, 1, 0), Time(0, 1, 0, 0), Time(9, 0, 0, 0),
                                Time(23, 59, 59, 99)}},
    {"decimal", KeyType::Decimal, 0, {Raw("\x01\x2D"), Raw("\x00\x5D"), Raw("\x00\x0C"), Raw("\x00\x1C"),
                                     Raw("\x00\x9F"), Raw("\x12\x3C")}},
    {"money", KeyType::Money, 0, {Raw("\x00\x5B"), Raw("\x00\x0F"), Raw("\x05\x0F")}},
    {"zero-terminated", KeyType::ZString, 0, {Padded("", 2), Padded("a\0z", 2), Padded("ab", 2), Padded("b", 2)}},
    {"length-prefixed", KeyType::LString, 0, {LString("", 2), LString("a", 2), LString("b", 2)}},
    {"descending", KeyType::Integer, KeyFlag::Descending, {Bytes<int16_t>(9), Bytes<int16_t>(2), Bytes<int16_t>(-1)}},
    {"case-insensitive", KeyType::String, KeyFlag::NoCase, {"ab", "AC", "b\xe0", "B\xe1"}},
    {"collating", KeyType::String, KeyFlag::AltCollating, {"AB", "ac", "Ad", "b_"}},
};

}  // namespace

TEST(KeyTypes, ValuesComeBackInKeyOrder) {
  TempDir dir;
  for (const auto& c : kCases) {
    CoreStop();
    uint16_t length = static_cast<uint16_t>(c.ascending[0].size());
    // The name carries type, flags and width, so cases sharing a type at different widths get
    // separate files.
    std::string path = dir.File(std::string("t") + std::to_string(c.type) + "_" + std::to_string(c.flags) + "_" +
                                std::to_string(length) + ".dat");
    TestFile f;
    auto acs = (c.flags & KeyFlag::AltCollating) ? UpperFirstCollating() : std::vector<std::vector<uint8_t>>{};
    // The single key spans the whole record, which is exactly length bytes, so each record read
    // back is the value itself.
    ASSERT_EQ(0, f.Create(path, CreateSpec(length, {{{1, length, c.flags, c.type}}}, 0, 4096, acs))) << c.name;
    ASSERT_EQ(0, f.Open(path)) << c.name;
    std::vector<std::string> shuffled(c.ascending.rbegin(), c.ascending.rend());
    // Reversing and then rotating by half mixes the order: a..e becomes e d c b a, then c b a e d.
    std::rotate(shuffled.begin(), shuffled.begin() + shuffled.size() / 2, shuffled.end());
    for (const auto& v : shuffled) ASSERT_EQ(0, f.Insert(v)) << c.name;
    std::vector<std::string> walked;
    // The walk stops at the first non-zero status, which is normally end of file.
    for (int16_t s = f.Read(Op::GetFirst, 0); s == 0; s = f.Read(Op::GetNext, 0)) walked.push_back(f.Record());
    EXPECT_EQ(c.ascending, walked) << c.name;
    // The key value comes back in key-buffer form and finds its record again.
    ASSERT_EQ(0, f.Read(Op::GetLast, 0));
    // After GetLast the key buffer holds the value as written, not its comparable form.
    EXPECT_EQ(c.ascending.back(), std::string(reinterpret_cast<char*>(f.key), length)) << c.name;
    // GetEqual reuses the key buffer that GetLast left, so that form must find the record again.
    ASSERT_EQ(0, f.Read(Op::GetEqual, 0)) << c.name;
    EXPECT_EQ(c.ascending.back(), f.Record()) << c.name;
  }
  CoreStop();
}

// A read puts the key it is given into its comparable form by the key's bound form: for every type and width it is
// the form the entries were written in.
TEST(KeyTypes, BoundFormNormalizesAsTheEntriesAre) {
  using Form = TableState::BoundKey::Form;
  std::vector<TypeCase> cases(std::begin(kCases), std::end(kCases));
  // These extra cases only check normalization and are never written to a file.
  cases.push_back({"plain string", KeyType::String, 0, {Raw("\x00\x00\x00"), Raw("a\x00b"), Raw("\xff\x80\x7f")}});
  cases.push_back({"unsigned of 8 bytes", KeyType::Unsigned, 0,
                   {Bytes<uint64_t>(0), Bytes<uint64_t>(0x80), Bytes<uint64_t>(uint64_t{1} << 63),
                    Bytes<uint64_t>(~0ull)}});
  cases.push_back({"autoincrement", KeyType::AutoIncrement, 0, {Bytes<int32_t>(1), Bytes<int32_t>(0x01020380)}});
  cases.push_back({"logical of 4 bytes", KeyType::Logical, 0, {Bytes<uint32_t>(0x80), Bytes<uint32_t>(0x80000000)}});
  cases.push_back({"time of 4 bytes", KeyType::Time, 0, {Time(23, 59, 59, 99)}});
  Schema schema;
  for (const auto& table : UpperFirstCollating()) {
    CollatingSequence sequence;
    std::copy(table.begin(), table.end(), sequence.begin());
    // The schema gets the same table the file test passes, so AltCollating normalizes alike.
    schema.collating.push_back(sequence);
  }
  for (const auto& c : cases) {
    const uint16_t length = static_cast<uint16_t>(c.ascending[0].size());
    KeyDef def;
    def.segments.push_back(Segment{0, length, c.flags, c.type});
    TableState::BoundKey key{&def, nullptr, length, true, TableState::BoundKey::FormOf(def)};
    // A quick form is expected only without order-changing flags, for a string or a width of 4 or
    // 8, excluding float, date, decimal and money. A 2-byte integer stays General, while both
    // 4-byte time cases and autoincrement are quick.
    const bool quick = !(c.flags & (KeyFlag::NoCase | KeyFlag::AltCollating | KeyFlag::Descending)) &&
                       (c.type == KeyType::String || length == 4 || length == 8) && c.type != KeyType::Float &&
                       c.type != KeyType::Date && c.type != KeyType::Decimal && c.type != KeyType::Money;
    EXPECT_EQ(quick, key.form != Form::General) << c.name;
    for (const auto& value : c.ascending) {
      // The buffer starts longer than any key and filled with 'x', so any stale tail would fail
      // the comparison.
      std::string out(40, 'x');  // room left from a longer key
      key.Normalize(schema, value, out);
      // NormalizeKey works over the whole definition, so each quick form must produce the same
      // bytes it does.
      EXPECT_EQ(NormalizeKey(schema, def, value), out) << c.name;
    }
  }
}

TEST(KeyTypes, SegmentedKeyAndCaseInsensitiveEquality) {
  TempDir dir;
  CoreStop();
  TestFile f;
  std::string path = dir.File("seg.dat");
  // Key 0: name (case-insensitive) then number descending.
  ASSERT_EQ(0, f.Create(path, CreateSpec(6, {{{1, 4, KeyFlag::NoCase | KeyFlag::Duplicates},
                                              {5, 2, KeyFlag::Descending, KeyType::Integer}}})));
  ASSERT_EQ(0, f.Open(path));
  for (auto r : {std::string("abcd") + Bytes<int16_t>(1), std::string("ABCD") + Bytes<int16_t>(5),
                 std::string("abce") + Bytes<int16_t>(0)})
    ASSERT_EQ(0, f.Insert(r));
  std::vector<std::string> walked;
  for (int16_t s = f.Read(Op::GetFirst, 0); s == 0; s = f.Read(Op::GetNext, 0)) walked.push_back(f.Record());
  // "ABCD" and "abcd" tie on the case-insensitive name, so the descending number puts 5 before 1.
  EXPECT_EQ((std::vector<std::string>{std::string("ABCD") + Bytes<int16_t>(5), std::string("abcd") + Bytes<int16_t>(1),
                                      std::string("abce") + Bytes<int16_t>(0)}),
            walked);
  // Mixed case still matches on the name, but the number must be equal to find the record.
  f.SetKey(std::string("AbCd") + Bytes<int16_t>(1));
  ASSERT_EQ(0, f.Read(Op::GetEqual, 0));
  EXPECT_EQ(std::string("abcd") + Bytes<int16_t>(1), f.Record());
  CoreStop();
}
