/*
 * Shared helpers for fuzz targets. A per-process scratch folder is created lazily on first use and
 * removed at exit. Fail reports and aborts. Printable escapes bytes for messages. WriteScratchFile
 * and ReadWholeFile move whole files of raw bytes.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavisto::fuzz {
namespace {

namespace fs = std::filesystem;

class ScratchFolderOwner {
public:
    ScratchFolderOwner()
        : path_(
              (fs::temp_directory_path() / ("tavisto-fuzz-" + std::to_string(getpid()))).string()) {
        fs::create_directories(path_);
    }
    ~ScratchFolderOwner() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing at exit.
        fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

void Fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "FUZZ FAILURE: %.*s\n  %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    // Flushed because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

std::string Printable(std::string_view bytes) {
    constexpr std::size_t kShown = 300;
    std::string text;
    for (const char c : bytes.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        // Backslash is escaped as well, so every \x in the output is an escape; "a\b" prints as
        // a\x5Cb.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            // Room for backslash, x, two hex digits and the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    // Only the first 300 bytes are shown, followed by the full length.
    if (bytes.size() > kShown) text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

const std::string& ScratchFolder() {
    // The folder is made on the first call and removed when static objects are destroyed.
    static const ScratchFolderOwner folder;
    return folder.Path();
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
    const std::string path = ScratchFolder() + "/" + std::string(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both abort.
    if (!file) Fail("cannot write the scratch file", path);
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace tavisto::fuzz
