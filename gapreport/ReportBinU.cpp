/*
 * Reads the host's date-format letter from the system-options file into SysopDateFormat. The file
 * is opened, its first record is checked against its tag length and read, and the file is closed
 * before the letter is stored. When the read throws, the close is still tried, a failing close is
 * ignored, and the first error goes on to the caller.
 */
#include "gapreport/ReportBinU.h"

#include "gapreport/BFilesU.h"
#include "hostdata/BFilesU2.h"
#include "rtl/Exceptions.h"

std::string SysopDateFormat;

namespace {

constexpr Byte SysopFile = 19;
constexpr size_t DateFormatOffset = 22;

std::string ReadDateFormatLetter(const std::string& spec)
{
    const Word length = BFilesU::GetRecordLength(SysopFile);
    CheckTagRecordLength(spec, length, HostFileTag::SO);
    TDynCharArr record(length);
    bool endOfFile = false;
    BFilesU::GetFirstRecord(SysopFile, record, endOfFile, false);
    // An empty file, or a record too short to reach the offset, gives an empty letter.
    if (endOfFile || record.size() <= DateFormatOffset) return "";
    return std::string(1, record[DateFormatOffset]);
}

}  // namespace

void ReadSysopDateFormat()
{
    const std::string spec = HostDataDirectory + "\\sysop.qc";
    BFilesU::OpenHostFile(SysopFile, spec, 0);
    std::string letter;
    try {
        letter = ReadDateFormatLetter(spec);
    } catch (const Exception&) {
        try {
            BFilesU::CloseHostFile(SysopFile);
        } catch (const Exception&) {
        }
        throw;
    }
    BFilesU::CloseHostFile(SysopFile);
    SysopDateFormat = letter;
}
