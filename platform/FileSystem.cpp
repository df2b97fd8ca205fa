// What the file-system helpers do alike on every host; the host's calls are in
// FileSystemPosix.cpp and FileSystemWindows.cpp.

#include "platform/FileSystem.h"

namespace tavisto {

bool ForceDirectories(const std::string& name) {
    try {
        CreateFolders(name);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

}  // namespace tavisto
