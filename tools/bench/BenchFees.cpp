/*
 * Writes the benchmark's host data files and, separately, works out what they hold without writing
 * them. FeeOf builds record i of a fee file from i and the file number alone, so MakeBenchFees and
 * BenchFeesOf see the same records as long as both pass the same file numbers. MakeBenchFees makes
 * the options, employee and two fee files, then inserts the fees in transactions of bench::kBatch
 * records.
 */
#include "tools/bench/BenchFees.h"

#include <cstdint>

#include "engine/btrieve/BtrWObj.h"
#include "requester/bench/BenchTiming.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/HostRecord.h"

namespace {

constexpr int Timekeepers = 20;
constexpr int FirstYear = 2023;
constexpr int Years = 3;

struct TFee {
    std::string Employee;
    std::string Date;
    std::string Type;
    std::string Hndr;
    double Hours = 0;
    int Client = 0;
};

std::string EmployeeCode(int n)
{
    // Pads to two digits: 7 gives "E07", 12 gives "E12".
    return "E" + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// Record i of a file: the dates come from a fixed scramble of i, so keys arrive in no order and every run makes
// the same records.
TFee FeeOf(int file, int i)
{
    // The file number changes the scramble, so the fee and history-fee files hold different dates
    // and clients for the same i.
    const uint32_t mixed = (uint32_t(i) * 2654435761u) ^ (uint32_t(file) * 40503u);
    TFee fee;
    fee.Employee = EmployeeCode(1 + i % Timekeepers);
    const int year = FirstYear + int(mixed % Years);
    // Days stop at 28, so every month is valid. For mixed = 100: year index 1, month 1 + 33 % 12 =
    // 10, day 1 + 2 = 3.
    fee.Date = HostDateOf(year, 1 + int(mixed / Years % 12), 1 + int(mixed / 36 % 28));
    // The cost test comes first, so i = 99 gives "C", not "T".
    fee.Type = i % 10 == 9 ? "C" : i % 25 == 24 ? "T" : "F";
    fee.Hndr = i % 40 == 7 ? "R" : "";
    // Hours run from 0.25 to 8 in quarters; every fiftieth record, from i = 3, has none.
    fee.Hours = i % 50 == 3 ? 0 : 0.25 * (1 + i % 32);
    fee.Client = int(mixed % 997);
    return fee;
}

bool Counts(const TFee& fee)
{
    return fee.Type == "F" && fee.Hndr != "R";
}

void MakeOptionsAndEmployees(THostDataDir& dir)
{
    for (const char* file : {"Sysop.qc", "yempl.qf", "fee.qf", "hfee.qf"}) dir.MakeFile(file);
    THostRecord options = dir.NewRecord("Sysop.qc");
    options.Set("DateFmt", "M");
    dir.Insert("Sysop.qc", options);
    for (int n = 1; n <= Timekeepers; ++n) {
        THostRecord employee = dir.NewRecord("yempl.qf");
        employee.Set("Employee Code", EmployeeCode(n)).Set("Employee Last Name", "Keeper " + std::to_string(n));
        // Marks employees 9 and 18 unassigned.
        employee.Set("Unassigned", n % 9 == 0 ? "N" : "");
        dir.Insert("yempl.qf", employee);
    }
}

void InsertFees(THostDataDir& dir, const std::string& fileName, int file, int records)
{
    TWinBtr transaction(nullptr);
    for (int i = 0; i < records; ++i) {
        if (size_t(i) % bench::kBatch == 0) transaction.BeginTransaction(false);
        const TFee fee = FeeOf(file, i);
        THostRecord record = dir.NewRecord(fileName);
        record.Set("Client Code", "C" + std::to_string(fee.Client));
        record.Set("Case Suffix", RightJustified(std::to_string(1 + fee.Client % 7), 7)).Set("Type", fee.Type);
        record.Set("Transaction Date", fee.Date).Set("Employee Code", fee.Employee).Set("HNDR", fee.Hndr);
        record.SetDecimal("Actual Hours", fee.Hours);
        dir.Insert(fileName, record);
        // Closing on the last record commits a part batch; with no records no transaction starts.
        if (size_t(i) % bench::kBatch == bench::kBatch - 1 || i == records - 1) transaction.EndTransaction();
    }
}

}  // namespace

TBenchFees BenchFeesOf(int records)
{
    TBenchFees fees;
    fees.StartDate = HostDateOf(FirstYear, 1, 1);
    fees.EndDate = HostDateOf(FirstYear + Years - 1, 12, 31);
    for (int n = 1; n <= Timekeepers; ++n) fees.Timekeepers.push_back(EmployeeCode(n));
    // These file numbers must match those MakeBenchFees passes.
    for (int file = 0; file < 2; ++file) {
        for (int i = 0; i < records; ++i) {
            const TFee fee = FeeOf(file, i);
            if (Counts(fee)) fees.Hours += fee.Hours;
        }
    }
    return fees;
}

void MakeBenchFees(const std::string& folder, int records)
{
    THostDataDir dir(folder);
    MakeOptionsAndEmployees(dir);
    InsertFees(dir, "fee.qf", 0, records);
    InsertFees(dir, "hfee.qf", 1, records);
}
