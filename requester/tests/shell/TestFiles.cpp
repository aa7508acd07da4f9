/*
 * Helpers the shell tests share: a temporary folder per object, removed with its contents on
 * destruction, and an account file whose description puts an integer key 0 at byte 0 and a
 * ten-byte string key 1, with duplicates, at byte 4. AccountRecord builds records in that layout,
 * and the remaining functions read and write files as raw bytes for comparisons.
 */
#include "requester/tests/shell/TestFiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "requester/butil/DescriptionParser.h"
#include "requester/butil/SpecLayout.h"
#include "rtl/WinApi.h"

namespace reqshell {

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // Process id and counter keep folders apart between objects and between test processes;
  // GetTempPathA's path ends in a backslash.
  path_ = std::string(temp) + "reqshell-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) +
          "\\";
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

const char kAccountDescription[] =
    "record length 32\n"
    "page size 4096\n"
    "key 0\n"
    "  segment position 1 length 4 type integer\n"
    "key 1 duplicates modifiable\n"
    "  segment position 5 length 10 type string\n";

std::vector<uint8_t> AccountSpec() {
  return butil::EncodeCreateSpec(butil::ParseDescription(kAccountDescription));
}

std::vector<uint8_t> AccountRecord(int32_t id, const std::string& name) {
  std::vector<uint8_t> record(kAccountRecordLength);
  std::memcpy(record.data(), &id, sizeof id);
  std::memset(record.data() + 4, ' ', 10);
  // Names longer than ten bytes are cut; shorter ones keep the space padding.
  std::memcpy(record.data() + 4, name.data(), std::min<size_t>(name.size(), 10));
  // Bytes after the name depend on id, so records differ beyond their keys: for id 1 byte 14 is
  // 21.
  for (size_t index = 14; index < record.size(); ++index) record[index] = static_cast<uint8_t>(id * 7 + index);
  return record;
}

uint64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // UINT64_MAX marks a file whose attributes cannot be read.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return UINT64_MAX;
  return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // A final newline adds no empty line: "a\nb\n" gives {"a", "b"}.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace reqshell
