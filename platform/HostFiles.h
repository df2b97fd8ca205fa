#pragma once

// File names and the reading of files as the host has them. Names inside the system are UTF-8;
// on Windows every call takes their UTF-16 form, so that a name beyond the ANSI code page works.

#include <cstdio>
#include <filesystem>
#include <string>

namespace tavisto {

// The UTF-8 name as the host's path, and back.
std::filesystem::path HostPath(const std::string& name);
std::string Utf8Name(const std::filesystem::path& path);

// Opens name for reading bytes, sharing it for reading, writing and deletion: the program that
// writes it may go on appending to it, and may rotate or delete it, while it is read. Raises
// EInOutError "Cannot open file "name". " and the system's reason when it cannot be opened.
std::FILE* OpenForSharedReading(const std::string& name);

}  // namespace tavisto
