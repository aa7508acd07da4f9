#pragma once
// The breakdown of a record file's size: pages by kind, how full they are, free pages.
#include <string>

namespace bench {

// Prints the breakdown of the closed record file at path.
void PrintSpace(const std::string& path);

}  // namespace bench
