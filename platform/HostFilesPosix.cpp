#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/HostFiles.h"
#include "platform/SystemError.h"

namespace tavisto {

std::filesystem::path HostPath(const std::string& name) {
    return name;
}

std::string Utf8Name(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* OpenForSharedReading(const std::string& name) {
    // A POSIX open never keeps others from writing, renaming or deleting the file.
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        const std::string reason = SystemErrorText(errno);
        throw EInOutError("Cannot open file \"" + name + "\". " + reason, reason);
    }
    return file;
}

}  // namespace tavisto
