/*
 * Rebuilds the arguments from the process's UTF-16 command line rather than argv, converting each
 * one after the program name to UTF-8, and puts stdout and stderr in binary mode.
 */
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "platform/CommandLine.h"
#include "platform/WideText.h"

namespace tavisto {

namespace {

struct LocalMemoryFree {
    void operator()(wchar_t** words) const { LocalFree(words); }
};

}  // namespace

std::vector<std::string> ProgramArguments(int, char*[]) {
    int count = 0;
    // LocalFree releases the split array on every return path.
    const std::unique_ptr<wchar_t*, LocalMemoryFree> words(
        CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    // A null array from a failed split gives no arguments; index 0, the program's own name, is
    // skipped.
    for (int i = 1; words && i < count; ++i) arguments.push_back(Utf8FromWide(words.get()[i]));
    return arguments;
}

void WriteStandardStreamsAsBytes() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tavisto
