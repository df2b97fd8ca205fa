// csvtable: reads a table file exactly as the Tavisto log viewer's table does, or several logs
// as one, and prints what the grid would show, the number of records or the stored lines; saves
// it under another name, prunes old entries or appends one. See kUsage.

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "tools/csvtableOptions.h"
#include "tools/csvtableRun.h"

int main(int argc, char* argv[]) {
    using namespace tavisto::csvtable;
    tavisto::WriteStandardStreamsAsBytes();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments = tavisto::ProgramArguments(argc, argv);
    if (arguments.empty()) {
        std::cerr << kSynopsis << kHelpPointer;
        return 2;
    }
    Options options;
    try {
        options = ParseArguments(arguments);
    } catch (const UsageError& error) {
        std::cerr << "csvtable: " << error.what() << '\n' << kHelpPointer;
        return 2;
    }
    if (options.Action == Command::Help) {
        std::cout << kUsage;
        return 0;
    }
    try {
        RunCommand(options, std::cout, std::cerr);
    } catch (const UsageError& error) {
        std::cerr << "csvtable: " << error.what() << '\n' << kHelpPointer;
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << "Out of memory\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
