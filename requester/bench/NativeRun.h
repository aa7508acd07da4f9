#pragma once
// A program under Wine starting a program of the system beneath (the native build's beside it, or another) and
// awaiting its output (Windows only).
#include <string>

namespace bench {

// The folder of this program, with its separator.
std::string ProgramFolder();

// The path as a native program names it: Wine's name of the file on the system beneath.
std::string UnixPath(const std::string& path);

// Starts the program (a path Wine knows, such as Z:\usr\bin\name) with the arguments, its output into
// outputPath. Wine does not wait for a native child: done is asked of the output's text every pollMs until it
// answers true or timeoutMs pass (then std::runtime_error).
void RunUnixProgram(const std::string& path, const std::string& arguments, const std::string& outputPath,
                    bool (*done)(const std::string& outputPath), unsigned long timeoutMs, unsigned long pollMs = 500);

// The same for the native build's program (a name in its bin folder).
void RunNativeProgram(const std::string& program, const std::string& arguments, const std::string& outputPath,
               bool (*done)(const std::string& outputPath), unsigned long timeoutMs);

}  // namespace bench
