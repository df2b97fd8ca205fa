#pragma once

#include <string>
#include <vector>

namespace tavisto {

// Runs program with arguments (each passed as one word, UTF-8), its standard output going to the
// file out and its error output to the file err; its exit code, or -1 when it did not end by
// itself. Each host has its own (RunProgramPosix.cpp, RunProgramWindows.cpp).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& out, const std::string& err);

}  // namespace tavisto
