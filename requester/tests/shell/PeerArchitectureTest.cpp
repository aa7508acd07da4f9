// Record files and the requester DLL shared by the two architectures: a file either one writes, the other reads
// with the same records in the same key order, and both DLLs export the same entry points by the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "requester/butil/RecordText.h"
#include "requester/tests/shell/ProcessRunner.h"
#include "requester/tests/shell/RequesterDll.h"
#include "requester/tests/shell/TestFiles.h"

namespace reqshell {
namespace {

// Where the other architecture's build lies, relative to this program's folder; every peer path in
// this file starts from it.
const std::string kPeerBin = "..\\peer\\bin\\";
constexpr uint16_t kStepNext = 6, kStepFirst = 12;
constexpr int kSharedRecords = 300;

// Only the peer Butil.exe is looked for; its absence skips every PeerArchitecture test through
// SetUp.
bool PeerBuilt() {
  return GetFileAttributesA((ProgramFolder() + kPeerBin + "Butil.exe").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Ids 1 to kSharedRecords under seven names, so that the name key has duplicates.
std::vector<std::vector<uint8_t>> SharedRecords() {
  std::vector<std::vector<uint8_t>> records;
  // id % 7 cycles the names, so ids 7, 14, ... share NAME0 and ids 1, 8, ... share NAME1, giving
  // key 1 its duplicates.
  for (int32_t id = 1; id <= kSharedRecords; ++id) records.push_back(AccountRecord(id, "NAME" + std::to_string(id % 7)));
  return records;
}

// The records in the order of key 1 (the name, duplicates in insertion order) when inserted by ascending id.
std::vector<std::vector<uint8_t>> InNameOrder(std::vector<std::vector<uint8_t>> records) {
  // Bytes 4 to 13 hold the space-padded name; stable_sort keeps equal names in their incoming id
  // order, so the result starts 7, 14, 21 (NAME0), then 1, 8, 15 (NAME1).
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.data() + 4, b.data() + 4, 10) < 0;
  });
  return records;
}

std::vector<std::vector<uint8_t>> ReadAllByKey(DllFile& file, int8_t key) {
  std::vector<std::vector<uint8_t>> records;
  std::vector<uint8_t> record;
  // The walk ends at the first nonzero status, end of file or any error alike, so a failed read
  // shows up as a shorter list in the comparison.
  for (int16_t status = file.Read(kStepFirst, record, key); status == 0; status = file.Read(kStepNext, record, key)) {
    records.push_back(record);
  }
  return records;
}

// The records as the maintenance tool's text, a line each, in their order.
std::string HexLines(const std::vector<std::vector<uint8_t>>& records) {
  std::string text;
  for (const auto& record : records) text += butil::RecordToHexLine(record.data(), record.size()) + "\n";
  return text;
}

// The names a DLL exports, read from its export directory (either architecture's file).
std::set<std::string> ExportedNames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads past the end of the image give 0, so a missing file, read as an empty image, yields an
  // empty set.
  auto read32 = [&](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= image.size()) std::memcpy(&value, image.data() + at, 4);
    return value;
  };
  auto read16 = [&](size_t at) { return static_cast<uint16_t>(read32(at) & 0xFFFF); };
  // Offset 0x3C holds where the PE headers start; the optional header follows the four-byte
  // signature and the twenty-byte file header, hence the 24.
  const size_t headers = read32(0x3C);
  const size_t optional = headers + 24;
  // Magic 0x20B marks a PE32+ image, whose optional header is longer before its data directories,
  // so the export entry sits at 112 instead of 96.
  const bool pe32plus = read16(optional) == 0x20B;
  const uint32_t exportRva = read32(optional + (pe32plus ? 112 : 96));
  const size_t sections = optional + read16(headers + 20);
  // Maps an RVA to a file offset through the section whose virtual range holds it; an RVA in no
  // section maps to image.size(), which the reads treat as out of range.
  auto fileOffset = [&](uint32_t rva) -> size_t {
    for (size_t i = 0, count = read16(headers + 6); i < count; ++i) {
      const size_t section = sections + i * 40;
      const uint32_t start = read32(section + 12), size = read32(section + 8), raw = read32(section + 20);
      if (rva >= start && rva < start + size) return raw + (rva - start);
    }
    return image.size();
  };
  std::set<std::string> names;
  const size_t directory = fileOffset(exportRva);
  // Only the name table is read, so an export by ordinal alone would not appear in the set.
  const uint32_t count = read32(directory + 24);
  const size_t namePointers = fileOffset(read32(directory + 32));
  for (uint32_t i = 0; i < count; ++i) {
    const size_t name = fileOffset(read32(namePointers + 4 * i));
    if (name < image.size()) names.insert(std::string(image.data() + name, strnlen(image.data() + name, image.size() - name)));
  }
  return names;
}

class PeerArchitecture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PeerBuilt()) GTEST_SKIP() << "no client of the other architecture was built: this machine runs one only";
    WriteTextFile(folder_.File("accounts.des"), kAccountDescription);
  }

  ProgramResult PeerButil(const std::string& arguments) {
    return RunProgram(kPeerBin + "Butil.exe", arguments, folder_.Path());
  }

  TempFolder folder_;
};

TEST_F(PeerArchitecture, AFileTheOtherArchitectureLoadedReadsTheSameRecordsByEveryKey) {
  const auto records = SharedRecords();
  WriteTextFile(folder_.File("records.txt"), HexLines(records));
  const ProgramResult create = PeerButil("-create shared.dat accounts.des");
  ASSERT_EQ(create.exitCode, 0u) << create.output;
  const ProgramResult load = PeerButil("-load records.txt shared.dat");
  ASSERT_EQ(load.exitCode, 0u) << load.output;

  RequesterDll dll;
  ASSERT_TRUE(dll.Loaded());
  DllFile file(dll);
  ASSERT_EQ(file.Open(folder_.File("shared.dat")), 0);
  EXPECT_EQ(ReadAllByKey(file, 0), records);
  EXPECT_EQ(ReadAllByKey(file, 1), InNameOrder(records));
  EXPECT_EQ(file.Close(), 0);
  dll.stop();
}

TEST_F(PeerArchitecture, AFileThisArchitectureWroteIsSavedAndDescribedAlikeByTheOther) {
  auto records = SharedRecords();
  {
    RequesterDll dll;
    ASSERT_TRUE(dll.Loaded());
    DllFile file(dll);
    ASSERT_EQ(file.Create(folder_.File("shared.dat"), AccountSpec()), 0);
    ASSERT_EQ(file.Open(folder_.File("shared.dat")), 0);
    for (size_t i = 0; i < records.size(); ++i) {  // in a scrambled order
      // 97 shares no factor with 300, so (i * 97) % 300 visits every index once: 0, 97, 194, 291,
      // 88, ...
      ASSERT_EQ(file.Insert(records[(i * 97) % records.size()]), 0);
    }
    ASSERT_EQ(file.Close(), 0);
    dll.stop();
  }
  const ProgramResult save = PeerButil("-save shared.dat saved.txt");
  ASSERT_EQ(save.exitCode, 0u) << save.output;
  // Both sides are sorted, so the check does not depend on the order in which the peer saves
  // records.
  EXPECT_EQ(Sorted(Lines(ReadTextFile(folder_.File("saved.txt")))), Sorted(Lines(HexLines(records))));

  const ProgramResult peerStat = PeerButil("-stat shared.dat");
  const ProgramResult ownStat = RunProgram("Butil.exe", "-stat shared.dat", folder_.Path());
  ASSERT_EQ(peerStat.exitCode, 0u) << peerStat.output;
  EXPECT_EQ(peerStat.output, ownStat.output);
}

TEST_F(PeerArchitecture, BothRequesterDllsExportTheFourEntryPointsByTheirPlainNames) {
  const std::set<std::string> expected = {"BTRCALL", "BTRCALLID", "WBTRVINIT", "WBTRVSTOP"};
  // The DLLs are read as plain files, not loaded, which lets this process inspect the other
  // architecture's DLL.
  EXPECT_EQ(ExportedNames(ProgramFolder() + "wbtrv32.dll"), expected);
  EXPECT_EQ(ExportedNames(ProgramFolder() + kPeerBin + "wbtrv32.dll"), expected);
}

}  // namespace
}  // namespace reqshell
