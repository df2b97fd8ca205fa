// What the file-system helpers do alike on every host; the host's calls are in
// FileSystemPosix.cpp and FileSystemWindows.cpp.

#include "platform/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/HostFiles.h"

namespace tavisto {

bool ForceDirectories(const std::string& name) {
    try {
        CreateFolders(name);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

std::vector<std::string> FindFilesNamed(const std::string& folder, const std::string& fileName,
                                        int depth) {
    namespace fs = std::filesystem;
    const fs::path root = HostPath(folder);
    std::vector<fs::path> found;
    std::error_code error;
    fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied,
                                           error);
    // A folder that vanishes or fails halfway ends the search with what was found.
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_directory(ignored)) {
            if (entry.depth() >= depth) entry.disable_recursion_pending();
        } else if (SameFileName(Utf8Name(entry->path().filename()), fileName) &&
                   entry->is_regular_file(ignored)) {
            found.push_back(entry->path());
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const fs::path& path : found) names.push_back(Utf8Name(path));
    return names;
}

}  // namespace tavisto
