#pragma once

// A new folder of a test's own below the system's folder for temporary files.

#include <filesystem>
#include <random>
#include <string>

#include "platform/HostFiles.h"

namespace tavisto {

// Creates the folder prefix-<random digits> and gives its UTF-8 name; raises
// std::filesystem::filesystem_error when no such folder can be created.
inline std::string MakeUniqueFolder(const std::string& prefix) {
    std::random_device seed;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (;;) {
        const std::filesystem::path folder =
            temporary / HostPath(prefix + "-" + std::to_string(seed()) + std::to_string(seed()));
        if (std::filesystem::create_directory(folder)) return Utf8Name(folder);
    }
}

}  // namespace tavisto
