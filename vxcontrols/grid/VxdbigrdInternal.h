// Helpers that several of the grid core's source files share: the parts of a Selected line and keeping a data
// row active while it is drawn. Only the grid family includes it.
#pragma once

#include <string>
#include <vector>

#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxdata/Vxstr.h"

namespace vxgrid {

// The TAB-separated parts of a Selected line (name, display width, label, read-only flag).
inline std::vector<std::string> SelectedParts(const std::string& line)
{
    std::vector<std::string> parts;
    Integer position = 1;
    std::string piece;
    while (position > 0) {
        vxNextToken(line, "\t", position, piece);
        parts.push_back(piece);
    }
    return parts;
}

// Makes a data row the link's active record for as long as it lives, also when an exception passes.
class TActiveRecordKeeper {
public:
    TActiveRecordKeeper(TvxGridDataLink* link, Integer dataRow) : link_(link), active_(link->ActiveRecord())
    {
        link_->SetActiveRecord(dataRow);
    }
    ~TActiveRecordKeeper() { link_->SetActiveRecord(active_); }
    TActiveRecordKeeper(const TActiveRecordKeeper&) = delete;
    TActiveRecordKeeper& operator=(const TActiveRecordKeeper&) = delete;

private:
    TvxGridDataLink* link_;
    const Integer active_;
};

}  // namespace vxgrid
