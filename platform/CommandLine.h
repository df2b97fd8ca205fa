#pragma once

#include <string>
#include <vector>

namespace tavisto {

// The arguments a program was started with, after its own name, as UTF-8. On Windows they come
// from the UTF-16 command line, so that a name beyond the ANSI code page arrives whole.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// Standard output and error pass the bytes written as they are: on Windows no LF becomes CR LF,
// so that a program prints the same bytes on every host.
void WriteStandardStreamsAsBytes();

}  // namespace tavisto
