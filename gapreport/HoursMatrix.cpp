/*
 * Keeps a report's hours in per-timekeeper columns that are created as new codes arrive. Each
 * addition also updates that column's total and the grand total, while the total column is built
 * only when FillTotalColumn is called.
 */
#include "gapreport/HoursMatrix.h"

#include <algorithm>

int THoursMatrix::ColumnOf(const std::string& code) const
{
    const auto found = std::find(names_.begin(), names_.end(), code);
    // Columns are 1-based, so a code at index 2 of names_ is column 3, which leaves 0 free to mean
    // "no column".
    return found == names_.end() ? 0 : int(found - names_.begin()) + 1;
}

int THoursMatrix::AddHours(const std::string& code, int row, double hours)
{
    int column = ColumnOf(code);
    if (column == 0) {
        names_.push_back(code);
        totals_.push_back(0);
        // A new column gets a zeroed cell for every report row, so any row index below rowCount_
        // is valid for it.
        cells_.emplace_back(size_t(rowCount_), 0.0);
        column = int(names_.size());
    }
    AddToColumn(column, row, hours);
    return column;
}

void THoursMatrix::AddToColumn(int column, int row, double hours)
{
    if (row >= 0 && row < rowCount_) cells_[size_t(column - 1)][size_t(row)] += hours;
    totals_[size_t(column - 1)] += hours;
    grandTotal_ += hours;
}

double THoursMatrix::Cell(int column, int row) const
{
    if (row < 0 || row >= rowCount_) return 0;
    if (column >= 1 && column <= TimekeeperCount()) return cells_[size_t(column - 1)][size_t(row)];
    if (column == TimekeeperCount() + 1 && !totalColumn_.empty()) return totalColumn_[size_t(row)];
    return 0;
}

double THoursMatrix::TimekeeperTotal(int column) const
{
    return column >= 1 && column <= TimekeeperCount() ? totals_[size_t(column - 1)] : 0;
}

void THoursMatrix::FillTotalColumn()
{
    // The total column is rebuilt from scratch each time, so it covers only hours added before the
    // call.
    totalColumn_.assign(size_t(rowCount_), 0.0);
    for (const std::vector<double>& column : cells_) {
        for (int row = 0; row < rowCount_; ++row) totalColumn_[size_t(row)] += column[size_t(row)];
    }
}
