// What the files of the lookup list and the lookup combo share: the message of a duplicate source, name lists, key
// searches and scoped counters. Only the lookup family includes it.
#pragma once

#include <string>
#include <vector>

#include "engine/tables/DBTables.h"
#include "vxdata/Vxstr.h"
#include "vxdata/Vxtable.h"

namespace vxlookup {

inline constexpr const char* DuplicateSources = "Unable to use duplicate DataSource and LookupSource";

// The pieces of a ";"-separated list of names, up to the first empty one.
inline std::vector<std::string> SplitNames(const std::string& names)
{
    std::vector<std::string> result;
    Integer position = 1;
    std::string name;
    while (position > 0) {
        vxNextToken(names, ";", position, name);
        if (name.empty()) break;
        result.push_back(name);
    }
    return result;
}

inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

// Positions a library table on the texts of its leading index fields.
inline bool FindKeyTexts(TvxTable* table, const std::vector<std::string>& texts)
{
    const std::vector<TVarRec> values(texts.begin(), texts.end());
    return vxFindKeyValues(table, values, Integer(values.size()) - 1);
}

// A table opened read-only, into which a combo writes no key values.
inline bool IsReadOnlyTable(TDataSet* dataSet)
{
    auto* table = dynamic_cast<TTable*>(dataSet);
    return table && table->ReadOnly();
}

// Raises a counter for the lifetime of the object.
class TNesting {
public:
    explicit TNesting(Integer& counter) : counter_(counter) { ++counter_; }
    ~TNesting() { --counter_; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    Integer& counter_;
};

// Raises a library table's search counter for the lifetime of the object; other tables have none.
class TSearching {
public:
    explicit TSearching(TvxTable* table) : table_(table)
    {
        if (table_) ++table_->SearchDepth;
    }
    ~TSearching()
    {
        if (table_) --table_->SearchDepth;
    }
    TSearching(const TSearching&) = delete;
    TSearching& operator=(const TSearching&) = delete;

private:
    TvxTable* table_;
};

}  // namespace vxlookup
