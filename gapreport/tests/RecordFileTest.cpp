// The report's record-file units on a scratch data directory: the numbered file table and keyed reads by kind of
// the program's layer, the older layer with its own slots and texts, and the date-format letter.
#include <string>

#include <gtest/gtest.h>

#include "GapReportData.h"
#include "engine/btrieve/BtrLoad.h"
#include "gapreport/BFilesU.h"
#include "gapreport/ReportBinU.h"
#include "hostdata/BFilesU2.h"
#include "hostdata/tests/RecordFileTestSupport.h"
#include "vcl/TestHelpers.h"

namespace {

// Exercises the layer the report reads host files through: files opened by number into a table of
// slots, keyed reads of several kinds and first-to-next walks on a slot's structure, the
// date-format letter of the system options, and the older BFilesU layer, whose slots, record
// lengths and abort texts are its own. SetUp writes fresh report files with three employees and
// closes their handles before each test opens what it needs. Failing calls are checked through the
// text AbortText returns for them.
constexpr Byte EmployeeFile = 3;

// The four bytes from offset 4 of an employee record, where these tests find the code padded with
// blanks, as "CD  ".
std::string CodeOf(const TDynCharArr& record)
{
    return std::string(record.begin() + 4, record.begin() + 8);
}

class ReportRecordFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Day-first system options ("D"); AB and EF are active, CD is not.
        data_.MakeReportFiles("D");
        data_.AddEmployee("AB", "Ann", "Baker", true);
        data_.AddEmployee("CD", "Carl", "Dunn", false);
        data_.AddEmployee("EF", "Eve", "Fry", true);
        data_.Dir().CloseFiles();
    }

    TOVFileStructure& Employees()
    {
        // Opening number 3 again keeps the file already open, so each call returns the same
        // structure.
        OpenHostFileByNumber(EmployeeFile);
        return *HostFileSlot(EmployeeFile).Structure;
    }

    TScriptedDialogs dialogs_;
    TGapReportData data_;
};

TEST_F(ReportRecordFiles, KeyedReadsByKind)
{
    TOVFileStructure& employees = Employees();
    // With the keys AB, CD and EF, kind 0 finds the key itself, 1 the next key (CD gives EF), 2
    // the one before (CD gives AB), 3 the first at or after it (CC gives CD) and 4 the last at or
    // before it (CE gives CD); only a step past either end, as 1 from EF or 2 from AB, sets end of
    // file, and a kind-0 miss does not.
    const struct {
        const char* Key;
        int Kind;
        bool Found;
        const char* Code;
        bool EndOfFile;
    } cases[] = {
        {"CD  ", 0, true, "CD  ", false},  {"CC  ", 0, false, "", false},  {"CD  ", 1, true, "EF  ", false},
        {"CD  ", 2, true, "AB  ", false},  {"CC  ", 3, true, "CD  ", false}, {"CD  ", 3, true, "CD  ", false},
        {"CE  ", 4, true, "CD  ", false},  {"EF  ", 1, false, "", true},    {"AB  ", 2, false, "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(employees.GetByKey(c.Key, c.Kind), c.Found) << c.Key << " kind " << c.Kind;
        if (c.Found) {
            EXPECT_EQ(CodeOf(employees.GetBuffer()), c.Code) << c.Key << " kind " << c.Kind;
        }
        EXPECT_EQ(employees.GetEndOfFile(), c.EndOfFile) << c.Key << " kind " << c.Kind;
    }
}

TEST_F(ReportRecordFiles, AnUnknownKindReadsNothing)
{
    TOVFileStructure& employees = Employees();
    ASSERT_TRUE(employees.GetByKey("EF  ", 0));
    // Set by hand so the failing reads below are seen to leave the flag, like the buffer, as it
    // was.
    employees.EndOfFile = true;
    EXPECT_FALSE(employees.GetByKey("AB  ", 7));
    EXPECT_FALSE(employees.GetByKey("AB  ", -1));
    EXPECT_EQ(CodeOf(employees.GetBuffer()), "EF  ");
    EXPECT_TRUE(employees.GetEndOfFile());
}

TEST_F(ReportRecordFiles, ReadsThroughTheStructureFillItsOwnBuffer)
{
    TOVFileStructure& employees = Employees();
    TDynCharArr& buffer = employees.GetBuffer();
    // GetBuffer hands out the Buffer member itself, so this one reference sees every record the
    // walk reads, in key order.
    EXPECT_EQ(&buffer, &employees.Buffer);
    std::string codes;
    for (employees.GetFirst(); !employees.GetEndOfFile(); employees.GetNext()) codes += CodeOf(buffer) + "|";
    EXPECT_EQ(codes, "AB  |CD  |EF  |");
}

TEST_F(ReportRecordFiles, TheFileTableOpensOnceAndOnlyItsEntries)
{
    OpenHostFileByNumber(EmployeeFile);
    const TBtrFile& slot = HostFileSlot(EmployeeFile);
    // Number 3 is the employee file under the data folder, with 74-byte records and key 1 as its
    // current key.
    EXPECT_EQ(slot.Path, data_.Folder() + "\\YEmpl.qf");
    ASSERT_TRUE(slot.Structure);
    EXPECT_EQ(slot.Structure->Buffer.size(), 74u);
    EXPECT_EQ(slot.File->KeyNumber(), 1);
    const TWinBtr* file = slot.File.get();
    OpenHostFileByNumber(EmployeeFile);
    EXPECT_EQ(HostFileSlot(EmployeeFile).File.get(), file);

    OpenHostFileByNumber(9);
    EXPECT_EQ(HostFileSlot(9).Path, data_.Folder() + "\\Sysop.qc");
    EXPECT_EQ(HostFileSlot(9).File->KeyNumber(), 0);
    // Numbers outside the table's entries open nothing and show no dialog.
    for (Byte n : {0, 13, 16, 21, 99}) {
        OpenHostFileByNumber(n);
        EXPECT_FALSE(IsFileOpen(n)) << int(n);
    }
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(ReportRecordFiles, TheDateFormatLetterIsByte23OfTheSystemOptions)
{
    // The day-first options written in SetUp give "D"; the read leaves the older layer's slot 19
    // without a file.
    ReadSysopDateFormat();
    EXPECT_EQ(SysopDateFormat, "D");
    EXPECT_FALSE(BFilesU::HostFileSlot(19).File);

    data_.MakeReportFiles("M");
    data_.Dir().CloseFiles();
    ReadSysopDateFormat();
    EXPECT_EQ(SysopDateFormat, "M");

    data_.Dir().MakeFile("Sysop.qc");
    data_.Dir().CloseFiles();
    ReadSysopDateFormat();
    EXPECT_EQ(SysopDateFormat, "");
}

TEST_F(ReportRecordFiles, AMissingSystemOptionsFileFailsTheRead)
{
    std::filesystem::remove(data_.Path("Sysop.qc"));
    // The read names the file in lower case, whatever its name on disk, and the record manager's
    // status 12 ends the text.
    const std::string spec = data_.Folder() + "\\sysop.qc";
    EXPECT_EQ(AbortText([] { ReadSysopDateFormat(); }),
              "The file " + spec + " could not be opened.\r\r" + StatusLines(12) + ".");
    EXPECT_FALSE(BFilesU::HostFileSlot(19).File);
}

TEST_F(ReportRecordFiles, SystemOptionsOfAnotherLayoutFailTheRead)
{
    data_.Dir().CloseFiles();
    // The employee file copied over the options gives records of a length the options layout does
    // not have, and the text names that length.
    ASSERT_TRUE(CopyFileA(data_.Path("yempl.qf").c_str(), data_.Path("Sysop.qc").c_str(), FALSE));
    const std::string spec = data_.Folder() + "\\sysop.qc";
    const std::string text = AbortText([] { ReadSysopDateFormat(); });
    EXPECT_EQ(text.rfind("The file " + spec + " has records of ", 0), 0u) << text;
    EXPECT_NE(text.find(" bytes, not of its layout."), std::string::npos) << text;
    EXPECT_FALSE(BFilesU::HostFileSlot(19).File);
}

TEST_F(ReportRecordFiles, TheOlderLayerKeepsItsOwnSlotsAndTexts)
{
    const std::string sysop = data_.Path("Sysop.qc");
    // The newer table's slot 19 holds the employee file while the older layer opens the options
    // under the same number; the path checked below shows the two tables stay apart.
    OpenHostFile(19, data_.Path("yempl.qf"), 0);
    BFilesU::OpenHostFile(19, sysop, 0);
    EXPECT_EQ(BFilesU::GetRecordLength(19), 504);
    TDynCharArr record(504);
    bool endOfFile = true;
    BFilesU::GetFirstRecord(19, record, endOfFile, false);
    EXPECT_FALSE(endOfFile);
    EXPECT_EQ(record[22], 'D');
    EXPECT_EQ(HostFileSlot(19).Path, data_.Path("yempl.qf"));

    // The older layer rejects number 7, and opening a number it already holds aborts with that
    // path.
    EXPECT_EQ(AbortText([] { BFilesU::GetRecordLength(7); }), "Filenumber 7 is not valid!");
    EXPECT_EQ(AbortText([&] { BFilesU::OpenHostFile(19, sysop, 0); }), "File already opened as number 19:\r" + sysop);
    // No tags: the whole spec is the path.
    EXPECT_EQ(AbortText([&] { BFilesU::OpenHostFile(20, sysop + ";SO", 0); }),
              "The file " + sysop + ";SO could not be opened.\r\r" + StatusLines(12) + ".");
    EXPECT_FALSE(BFilesU::HostFileSlot(20).File);
    BFilesU::OpenHostFile(21, sysop, 0);
    EXPECT_EQ(BFilesU::HostFileSlot(21).Path, sysop);
    EXPECT_FALSE(BFilesU::HostFileSlot(21).Structure);
}

TEST_F(ReportRecordFiles, NeitherLayerStopsTheRecordManagerUnderTheOther)
{
    data_.ReleaseDir();
    BFilesU::OpenHostFile(19, data_.Path("Sysop.qc"), 0);
    TOVFileStructure& employees = Employees();
    // Shutting the older layer down leaves the record manager loaded for the newer layer's open
    // file, and the newer shutdown below likewise leaves the older layer reading.
    BFilesU::ShutdownHostFiles();
    ASSERT_TRUE(IsBtrieveRequesterLoaded());
    EXPECT_TRUE(employees.GetByKey("EF  ", 0));

    BFilesU::OpenHostFile(19, data_.Path("Sysop.qc"), 0);
    ShutdownHostFiles();
    TDynCharArr record(504);
    bool endOfFile = true;
    BFilesU::GetFirstRecord(19, record, endOfFile, false);
    EXPECT_EQ(record[22], 'D');
}

}  // namespace
