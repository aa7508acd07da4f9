// The data directory of the missing-time report's benchmark: the system options, 20 timekeepers (two inactive) and
// as many fee as history-fee records in the host's layouts, spread over three years by timekeeper and date in no
// order, with costs, trust entries, HNDR "R" records and records without hours among them.
#pragma once

#include <string>
#include <vector>

struct TBenchFees {
    std::string StartDate;  // the host dates the records span
    std::string EndDate;
    std::vector<std::string> Timekeepers;  // the employee file's codes in their order
    // The hours a report over the whole span sums: fee records ("F", not "R") of both files.
    double Hours = 0;
};

// What MakeBenchFees makes in any folder, without making it.
TBenchFees BenchFeesOf(int records);

// Makes the directory's files anew with records fee and records history-fee records, inserted in transactions.
void MakeBenchFees(const std::string& folder, int records);
