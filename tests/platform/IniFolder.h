/*
 * Each IniFolder makes a unique folder when constructed and removes it with everything in it when
 * destroyed; copying is deleted so only one object removes it. Path joins a name to the folder
 * with a slash, and Write replaces tavisto.ini in binary mode and returns its path.
 */
#pragma once

// A folder of its own for a test's settings file, removed afterwards.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/UniqueFolder.h"

namespace tavisto {

class IniFolder {
public:
    IniFolder() : folder_(MakeUniqueFolder("tavisto-ini")) {}
    ~IniFolder() { std::filesystem::remove_all(HostPath(folder_)); }
    IniFolder(const IniFolder&) = delete;
    IniFolder& operator=(const IniFolder&) = delete;

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string Write(const std::string& content) const {
        const std::string name = Path("tavisto.ini");
        std::ofstream(HostPath(name), std::ios::binary) << content;
        return name;
    }

private:
    std::string folder_;
};

}  // namespace tavisto
