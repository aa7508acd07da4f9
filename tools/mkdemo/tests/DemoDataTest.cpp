// The demo data directory read back through the record manager, the files made beside the programs, and the demo
// registry values.
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/btrieve/BtrWObj.h"
#include "engine/core/BseError.h"
#include "rtl/DateTime.h"
#include "rtl/Registry.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"

namespace {

namespace fs = std::filesystem;

// Every record of a file, as THostRecord-shaped byte strings read in the order of key 0.
std::vector<std::string> ReadAll(const std::string& path)
{
    // The handle is local, so the file is closed again when reading ends.
    TWinBtr file(nullptr);
    file.Open(path, nullptr, 0);
    std::vector<std::string> records;
    try {
        // The loop has no condition: the EBoreaEOFError thrown by GetFirst or GetNext ends the
        // reading, and any other exception escapes to the test.
        for (file.GetFirst();; file.GetNext()) {
            // Each record is copied out of the handle's own buffer, using the size BufferSize
            // reports after the read.
            records.emplace_back(reinterpret_cast<const char*>(file.OwnBuffer()), file.BufferSize());
        }
    } catch (const EBoreaEOFError&) {
    }
    return records;
}

// The packed decimal at the field, unscaled.
double Decimal(const std::string& record, const Layoutc::TField& field)
{
    // Each byte holds two digits, high nibble first, and the low nibble of the last byte is the
    // sign. For example, bytes 0x12 0x3F with 2 decimals give 1, then 12, then 123; the sign
    // nibble F keeps the value positive, and 123 / 100 = 1.23.
    double value = 0;
    const std::string bytes = record.substr(size_t(field.Offset), size_t(field.Length));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = uint8_t(bytes[i]);
        value = value * 10 + (byte >> 4);
        if (i + 1 < bytes.size()) value = value * 10 + (byte & 15);
    }
    // Any low nibble other than F in the last byte makes the value negative; with the 0x3D ending
    // in the example above, the result is -1.23.
    if ((uint8_t(bytes.back()) & 15) != 0x0F) value = -value;
    return value / std::pow(10.0, field.Decimals);
}

class DemoData : public ::testing::Test {
protected:
    // The data is made once per suite, in a folder named by the process id; remove_all first
    // clears anything a previous run left there.
    static void SetUpTestSuite()
    {
        folder_ = (fs::temp_directory_path() / ("mkdemo_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        // The maker is scoped, so its destructor closes the files before any test opens them.
        THostDataDir dir(folder_);
        MakeDemoData(dir, Today());
    }
    static void TearDownTestSuite()
    {
        // The error_code overload keeps a failed removal from throwing out of teardown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Each test gets its own THostDataDir for PathOf and for the remake test; constructing it on
    // the existing folder creates nothing.
    void SetUp() override { dir_ = std::make_unique<THostDataDir>(folder_); }

    // A fixed date, so invoice ages and months of time do not depend on the clock.
    static TDateTime Today() { return EncodeDate(2026, 6, 15); }

    std::vector<std::string> Records(const std::string& file) const { return ReadAll(dir_->PathOf(file)); }
    // Returns the raw field bytes with their blank padding, so the expectations compare padded
    // strings.
    static std::string Text(const std::string& record, const std::string& layout, const std::string& field)
    {
        const Layoutc::TField& f = FieldOf(THostFileDefs::Builtin().Layout(layout), field);
        return record.substr(size_t(f.Offset), size_t(f.Length));
    }
    static double Amount(const std::string& record, const std::string& field)
    {
        return Decimal(record, FieldOf(THostFileDefs::Builtin().Layout("BILLS"), field));
    }

    static std::string folder_;
    std::unique_ptr<THostDataDir> dir_;
};

std::string DemoData::folder_;

TEST_F(DemoData, EveryHostFileIsThereWithItsRecords)
{
    // A count of zero means the file was made but holds no records; the files in the second list
    // only need more than three records.
    const std::pair<std::string, size_t> exact[] = {
        {"Sysop.qc", 1}, {"yempl.qf", 6}, {"yclient.qf", 9}, {"ycase.qf", 13},
        {"casesave.qf", 0}, {"ClntSave.qf", 0}, {DemoReportDataFile, 1},
    };
    for (const auto& [file, count] : exact) EXPECT_EQ(Records(file).size(), count) << file;
    for (const char* file : {"fee.qf", "hfee.qf", "bill.qf", "hbill.qf", "note.qf", "ytable.qf"}) {
        EXPECT_GT(Records(file).size(), 3u) << file;
    }
    TWinBtr cases(nullptr);
    cases.Open(dir_->PathOf("ycase.qf"), nullptr, 0);
    EXPECT_EQ(cases.GetKeyCount(), 6);
    const std::string key = "ACME   " + std::string("     10");
    // The key is the client code padded to seven characters, followed by the suffix
    // right-justified in seven.
    cases.GetEqual(key.data(), Byte(key.size()), 1);
    EXPECT_EQ(Text(std::string(reinterpret_cast<char*>(cases.OwnBuffer()), 439), "YCASE", "Alternate ID"),
              "PAT-4471            ");
}

TEST_F(DemoData, ClientsAndCasesFollowTheValueConventions)
{
    std::set<std::string> unassigned;
    for (const std::string& client : Records("yclient.qf")) unassigned.insert(Text(client, "YCLIENT", "Unassigned"));
    // Across all clients, Unassigned takes exactly these two values.
    EXPECT_EQ(unassigned, (std::set<std::string>{"000000", "800000"}));

    bool withAlternateId = false, withoutAlternateId = false;
    for (const std::string& c : Records("ycase.qf")) {
        const std::string client = Text(c, "YCASE", "Client Code");
        const std::string rightJustified = Text(c, "YCASE", "Case Suffix");
        const std::string leftJustified = Text(c, "YCASE", "LeftJustCaseSuffix");
        // The left-justified suffix ends at its first blank. For example, "10" must appear
        // right-justified as five blanks followed by "10", seven characters wide.
        const std::string suffix = leftJustified.substr(0, leftJustified.find(' '));
        EXPECT_EQ(rightJustified, std::string(7 - suffix.size(), ' ') + suffix);
        // Both composite fields are the suffix followed by the client code, one for each
        // justification.
        EXPECT_EQ(Text(c, "YCASE", "CaseClient"), leftJustified + client);
        EXPECT_EQ(Text(c, "YCASE", "RJCaseClient"), rightJustified + client);
        (Text(c, "YCASE", "Alternate ID")[0] == ' ' ? withoutAlternateId : withAlternateId) = true;
    }
    // The data must include a case with a blank Alternate ID and a case with a filled one.
    EXPECT_TRUE(withAlternateId && withoutAlternateId);
}

TEST_F(DemoData, OpenInvoicesAgeIntoEveryBucket)
{
    std::map<std::string, double> balance;
    std::map<std::string, std::string> billed;
    for (const std::string& bill : Records("bill.qf")) {
        const std::string invoice = Text(bill, "BILLS", "Invoice Number");
        // Rows with a blank invoice are skipped. Balance sums six amounts per invoice over rows of
        // every type, and billed keeps the date of the invoice's B row.
        if (invoice[0] == ' ') continue;
        for (const char* field : {"Fees", "Direct Costs", "Indirect Costs", "Finance Charges", "Sales Tax", "Retainer"}) {
            balance[invoice] += Amount(bill, field);
        }
        if (Text(bill, "BILLS", "Type") == "B") billed[invoice] = Text(bill, "BILLS", "Transaction Date");
    }
    std::set<int> buckets;
    for (const auto& [invoice, date] : billed) {
        if (balance[invoice] <= 0) continue;
        // The year is the first two digits counted from 1980, then the month and the day. For
        // example, "460515" is 2026-05-15, which is 31 days before Today().
        const int year = 1980 + std::stoi(date.substr(0, 2));
        const int days = int(Today() - EncodeDate(Word(year), Word(std::stoi(date.substr(2, 2))),
                                                  Word(std::stoi(date.substr(4, 2)))));
        // Buckets are 30-day spans rounded up and clamped to 1..5: 0 days gives 1, 31 days gives
        // (31+29)/30 = 2, and 121 days or more give 5.
        buckets.insert(std::min(5, std::max(1, (days + 29) / 30)));
    }
    EXPECT_EQ(buckets, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(DemoData, PaymentsAndRetainersAreNegativeAndBillsPositive)
{
    bool retainer = false;
    for (const char* file : {"bill.qf", "hbill.qf"}) {
        for (const std::string& bill : Records(file)) {
            const std::string type = Text(bill, "BILLS", "Type");
            // The sign is checked on Fees + Direct Costs + Retainer; rows of other types are not
            // checked.
            const double total = Amount(bill, "Fees") + Amount(bill, "Direct Costs") + Amount(bill, "Retainer");
            if (type == "B") {
                EXPECT_GT(total, 0);
            } else if (type == "P") {
                EXPECT_LT(total, 0);
            }
            // At least one retainer is needed: a P row with a negative Retainer and a blank
            // invoice.
            retainer = retainer || (type == "P" && Amount(bill, "Retainer") < 0 &&
                                    Text(bill, "BILLS", "Invoice Number")[0] == ' ');
        }
    }
    EXPECT_TRUE(retainer);
}

TEST_F(DemoData, TheAccountPathsFindTheirRecords)
{
    std::set<std::string> types, statuses, billedInvoices;
    for (const char* file : {"bill.qf", "hbill.qf"}) {
        for (const std::string& bill : Records(file)) {
            const std::string type = Text(bill, "BILLS", "Type");
            types.insert(type);
            if (type == "B") {
                statuses.insert(Text(bill, "BILLS", "Status").substr(0, 1));
                billedInvoices.insert(Text(bill, "BILLS", "Invoice Number"));
            }
        }
    }
    // Only B rows contribute to statuses, and only the first character of each status is compared.
    EXPECT_EQ(types, (std::set<std::string>{"A", "B", "P", "R"}));
    EXPECT_EQ(statuses, (std::set<std::string>{"B", "H", "P"}));

    const Layoutc::TLayout& fees = THostFileDefs::Builtin().Layout("FEES");
    bool writtenUp = false, writtenDown = false;
    size_t invoiced = 0;
    // Every history fee must name the invoice of some B row, and at least one fee must be billed
    // above its actual amount and one below it.
    for (const std::string& fee : Records("hfee.qf")) {
        const double actual = Decimal(fee, FieldOf(fees, "Actual $"));
        const double billable = Decimal(fee, FieldOf(fees, "Billable $"));
        writtenUp = writtenUp || billable > actual;
        writtenDown = writtenDown || billable < actual;
        const std::string invoice = Text(fee, "FEES", "Invoice Number");
        EXPECT_EQ(billedInvoices.count(invoice), 1u) << "history fee invoice " << invoice;
        ++invoiced;
    }
    EXPECT_GT(invoiced, 0u);
    EXPECT_TRUE(writtenUp && writtenDown);

    // Exactly one client has no case.
    std::set<std::string> clientsWithCases;
    for (const std::string& c : Records("ycase.qf")) clientsWithCases.insert(Text(c, "YCASE", "Client Code"));
    size_t withoutCases = 0;
    for (const std::string& client : Records("yclient.qf"))
        withoutCases += clientsWithCases.count(Text(client, "YCLIENT", "Client Code")) == 0;
    EXPECT_EQ(withoutCases, 1u);
}

TEST_F(DemoData, TimekeepersWithAndWithoutTimeAcrossMonths)
{
    std::set<std::string> withTime;
    std::set<std::string> months;
    for (const char* file : {"fee.qf", "hfee.qf"}) {
        for (const std::string& fee : Records(file)) {
            // Only type F rows count as time, and the first four date characters (year and month)
            // identify the month.
            if (Text(fee, "FEES", "Type") != "F") continue;
            withTime.insert(Text(fee, "FEES", "Employee Code"));
            months.insert(Text(fee, "FEES", "Transaction Date").substr(0, 4));
        }
    }
    EXPECT_GE(withTime.size(), 3u);
    EXPECT_GE(months.size(), 6u);
    bool activeWithoutTime = false, inactive = false;
    for (const std::string& employee : Records("yempl.qf")) {
        const std::string code = Text(employee, "EMP", "Employee Code");
        // An employee whose Unassigned starts with N counts as inactive; the data needs both an
        // inactive employee and an active one with no time.
        const bool active = Text(employee, "EMP", "Unassigned")[0] != 'N';
        activeWithoutTime = activeWithoutTime || (active && !withTime.count(code));
        inactive = inactive || !active;
    }
    EXPECT_TRUE(activeWithoutTime && inactive);
}

TEST_F(DemoData, NotesWithAndWithoutMarkers)
{
    std::map<std::string, std::string> sequences;  // account -> its sequence characters
    for (const std::string& note : Records("note.qf")) {
        // A client-level note has a blank case suffix. The NoteNumber characters are concatenated
        // in read order, so each string shows the account's sequence.
        const std::string account = Text(note, "NOTES", "ClientCode") + Text(note, "NOTES", "CaseSuffix");
        sequences[account] += Text(note, "NOTES", "NoteNumber");
    }
    // The keys are the client code padded to seven characters plus the suffix padded to seven.
    EXPECT_EQ(sequences["ACME   1      "], "012");
    EXPECT_EQ(sequences["BARR          "], "01") << "a client-level account";
    EXPECT_EQ(sequences["CASTLE 3      "], " ") << "a marker only";
    EXPECT_EQ(sequences.count("HALE   1      "), 0u);
}

TEST_F(DemoData, ASecondRunRemakesTheFiles)
{
    const size_t fees = Records("fee.qf").size();
    // Remaking over existing files must give the same counts, because each file is removed and
    // created again rather than appended to.
    MakeDemoData(*dir_, Today());
    EXPECT_EQ(Records("fee.qf").size(), fees);
    EXPECT_EQ(Records("yclient.qf").size(), 9u);
}

// Test programs on Wine servers of their own share the program folder and may have one process number: the files
// are made while other makers of that number hold open their scratch files, one named by the number, one in the
// first folder named by it.
TEST(ProgramDirectoryFiles, AreMadeBesideOtherMakersWithTheSameProcessNumber)
{
    // Two scratch files are held open exclusively: one named by the process id, and one inside the
    // first folder named by it. The make must succeed and must leave both files untouched.
    const fs::path folder = fs::temp_directory_path() / ("programdir_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    const std::string numbered = "Yclient.clo." + std::to_string(GetCurrentProcessId());
    fs::create_directories(folder / (numbered + ".0"));
    std::vector<HANDLE> others;
    for (const fs::path& scratch : {folder / numbered, folder / (numbered + ".0") / "made"}) {
        // Share mode 0 blocks any other open of the file until its handle closes, and CREATE_NEW
        // fails if the name already exists.
        others.push_back(CreateFileA(scratch.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_NE(others.back(), INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(others.back(), "half", 4, &written, nullptr);
    }
    THostDataDir programDir(folder.string());
    EXPECT_NO_THROW(MakeProgramDirectoryFiles(programDir));
    // The handles close only after the make, so the make runs while both files are held.
    for (HANDLE other : others) CloseHandle(other);

    EXPECT_TRUE(ReadAll(programDir.PathOf("Yclient.clo")).empty()) << "an empty record file";
    EXPECT_GT(fs::file_size(folder / "ycase.des"), 0u);
    EXPECT_EQ(fs::file_size(folder / numbered), 4u) << "the other makers' files are left alone";
    EXPECT_EQ(fs::file_size(folder / (numbered + ".0") / "made"), 4u);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    // Apart from the two made files and the two held scratch entries, the folder must be empty.
    EXPECT_EQ(names, (std::set<std::string>{"Yclient.clo", "ycase.des", numbered, numbered + ".0"}));
    fs::remove_all(folder);
}

TEST(DemoRegistry, AliasIsRewrittenAndHostSettingsKept)
{
    TMachineRegistryOverride machine;
    WriteDemoRegistry("C:\\demo");
    // A host setting is changed between the two runs; the second run must rewrite the alias path
    // and keep that changed setting.
    machine.SetString("\\Software\\KDV\\Ordavane\\Host", "EntryMode", "N");
    WriteDemoRegistry("D:\\demo2");
    const std::string alias = "\\Software\\Borea\\Btrieve\\Aliases\\VAVUZ";
    const std::string host = "\\Software\\KDV\\Ordavane\\Host";
    EXPECT_EQ(machine.ReadString(alias, "PhysicalName"), "D:\\demo2");
    EXPECT_EQ(machine.ReadString(alias, "Description"), "Demo data");
    EXPECT_EQ(machine.ReadString(host, "EntryMode"), "N");
    EXPECT_EQ(machine.ReadString(host, "NumericOrder"), "Y");
    EXPECT_EQ(machine.ReadString(host, "HideClosedCasesInAcctStat"), "N");
    EXPECT_EQ(machine.ReadString(host, "HideInactiveClientsInAcctStat"), "N");
}

}  // namespace
