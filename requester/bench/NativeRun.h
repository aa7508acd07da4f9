#pragma once
// A benchmark under Wine starting a program of the native build beside it and awaiting its output (Windows only).
#include <string>

namespace bench {

// The folder of this program, with its separator.
std::string ProgramFolder();

// The path as a native program names it: Wine's name of the file on the system beneath.
std::string UnixPath(const std::string& path);

// Starts the native build's program (a name in its bin folder) with the arguments, its output into outputPath.
// Wine does not wait for a native child: done is asked of the output's text every half second until it answers
// true or timeoutMs pass (then std::runtime_error).
void RunNativeProgram(const std::string& program, const std::string& arguments, const std::string& outputPath,
               bool (*done)(const std::string& outputPath), unsigned long timeoutMs);

}  // namespace bench
