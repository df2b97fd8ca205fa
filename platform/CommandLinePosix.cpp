/*
 * Passes argv after the program's name on unchanged; the standard streams need no change here.
 */
#include "platform/CommandLine.h"

namespace tavisto {

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    return argc < 1 ? std::vector<std::string>{} : std::vector<std::string>(argv + 1, argv + argc);
}

void WriteStandardStreamsAsBytes() {}

}  // namespace tavisto
