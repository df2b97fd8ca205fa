/*
 * Expands the given paths into logs: a path that is no folder stays a file, and a folder gives the
 * logs found below it. Each log is kept once, at its first mention.
 */
#include "app/sources/LogFiles.h"

#include <algorithm>

#include "csv/CsvSourceMerge.h"
#include "platform/FileSystem.h"

namespace tavisto {

TLogFiles FindLogFiles(const std::vector<std::string>& given) {
    TLogFiles found;
    const auto add = [&found](const std::string& path) {
        const bool taken =
            std::any_of(found.files.begin(), found.files.end(),
                        [&path](const std::string& other) { return SameFileName(other, path); });
        if (!taken) found.files.push_back(path);
    };
    for (const std::string& name : given) {
        if (!DirectoryExists(name)) {
            add(name);
            continue;
        }
        const std::vector<std::string> below = LogFilesBelow(name);
        // Only a folder with nothing below it is reported; one whose logs were all given already
        // is not.
        if (below.empty()) found.emptyFolders.push_back(name);
        for (const std::string& path : below) add(path);
    }
    return found;
}

}  // namespace tavisto
