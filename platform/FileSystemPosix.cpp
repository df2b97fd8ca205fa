/*
 * Implements the file-system helpers on POSIX hosts with std::filesystem and direct stat, lstat
 * and readlink calls. Names that are empty or hold a zero byte are treated as absent before any
 * host call. FollowLinks resolves a chain of symbolic links one step at a time. Its failures, like
 * those of CreateFolders, raise EInOutError carrying the system's reason.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/PosixStamp.h"

namespace tavisto {

namespace fs = std::filesystem;

namespace {

// The host's calls stop at a zero byte, so such a name would name some other file.
bool IsUsableName(const std::string& name) {
    // Refusing the empty name keeps FileExists("") false and FileStampOf("") non-existing.
    return !name.empty() && name.find('\0') == std::string::npos;
}

fs::file_status StatusOf(const std::string& name) {
    if (!IsUsableName(name)) return fs::file_status(fs::file_type::not_found);
    std::error_code error;
    // The error_code overload does not throw; a failed lookup gives a status that is neither
    // regular, folder nor device, so the callers answer false.
    return fs::status(name, error);
}

// Links followed before the name counts as a loop, as the system itself counts them.
constexpr int kMostLinks = 40;

[[noreturn]] void FailOn(const std::string& name, int error) {
    const std::string reason = std::generic_category().message(error);
    throw EInOutError("Cannot open file \"" + name + "\". " + reason, reason);
}

}  // namespace

bool FileExists(const std::string& name) {
    return fs::is_regular_file(StatusOf(name));
}

bool DirectoryExists(const std::string& name) {
    return fs::is_directory(StatusOf(name));
}

bool SameFileName(const std::string& left, const std::string& right) {
    return left == right;
}

bool DeviceExists(const std::string& name) {
    const fs::file_status status = StatusOf(name);
    // Character and block devices both count, so /dev/null is a device.
    return fs::is_character_file(status) || fs::is_block_file(status);
}

std::string CurrentDirectory() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error) throw EInOutError("Cannot determine the current directory: " + error.message());
    return current.string();
}

std::string ExpandFileName(const std::string& name) {
    if (name.empty()) return {};
    fs::path path(name);
    // lexically_normal removes "." and ".." without touching the disk: "a/../b" under /home gives
    // /home/b, even when a is a link.
    if (path.is_relative()) path = fs::path(CurrentDirectory()) / path;
    return path.lexically_normal().string();
}

TFileStamp FileStampOf(const std::string& name) {
    struct stat status {};
    // stat follows links, so the stamp describes the target; a missing or dangling name gives the
    // default, non-existing stamp.
    if (!IsUsableName(name) || ::stat(name.c_str(), &status) != 0) return {};
    return StampOfStatus(status);
}

std::string FollowLinks(const std::string& start) {
    std::string name = start;
    // Each pass, including a re-read of a link that grew, uses one of 41 hops; a chain still not
    // ended after them fails with ELOOP.
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0) {
            // A missing file ends the chain at its name, so a dangling link yields the name it
            // points to.
            if (errno == ENOENT) return name;
            FailOn(name, errno);
        }
        if (!S_ISLNK(status.st_mode)) return name;
        // One byte more than st_size is room enough for the expected link text; when readlink
        // fills the whole buffer, the link has grown since lstat.
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
        if (length < 0) FailOn(name, errno);
        // A link that grew since it was measured is read again.
        if (static_cast<std::size_t>(length) >= link.size()) continue;
        link.resize(static_cast<std::size_t>(length));
        // A relative link is taken from the link's own folder: "logs/cur" holding "a.csv" leads to
        // "logs/a.csv", and "cur" leads to "./a.csv".
        const std::size_t slash = name.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
        name = link.starts_with('/') ? link : folder + "/" + link;
    }
    FailOn(name, ELOOP);
}

bool RemoveFile(const std::string& name) {
    // Only a regular file is removed; a folder under the name is left in place and the result is
    // still true.
    if (!FileExists(name)) return true;
    std::error_code error;
    fs::remove(name, error);
    // The error from remove is not reported; success is judged by looking again.
    return !FileExists(name);
}

void CreateFolders(const std::string& name) {
    // An unusable name starts with invalid_argument, so its reason reads "Invalid argument".
    std::error_code error = std::make_error_code(std::errc::invalid_argument);
    if (IsUsableName(name)) {
        error.clear();
        fs::create_directories(name, error);
    }
    // Success is judged by looking, so a folder that already exists, or that another process made
    // first, passes.
    if (DirectoryExists(name)) return;
    // A file in the folder's place is no error to the library.
    if (!error) error = std::make_error_code(std::errc::file_exists);
    // The reason is the system's text for the error number, also kept alone in Reason().
    const std::string reason = std::generic_category().message(error.value());
    throw EInOutError("Cannot create the folder \"" + name + "\". " + reason, reason);
}

}  // namespace tavisto
