/*
 * Takes an advisory flock on the file a name leads to, and finds other processes holding that file
 * open for writing by walking /proc. The lock constructor polls a non-blocking exclusive flock
 * until a deadline. It keeps the descriptor only while that is still the file under the name, and
 * closing it in the destructor releases the lock. ProgramsWritingTo matches each process's
 * descriptors to the file by device and inode, then reads their open flags from fdinfo.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/FileLock.h"
#include "platform/FileSystem.h"

namespace tavisto {
namespace {

// With this pause between tries, a wait of 100 ms gives about ten attempts.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

[[noreturn]] void FailToLock(const std::string& name, const std::string& reason) {
    // The reason goes into the message and also, alone, into Reason().
    throw EInOutError("Cannot lock file \"" + name + "\". " + reason, reason);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a non-empty run of ASCII digits passes, which is how /proc names process folders and
// descriptor entries; "." and ".." are rejected.
bool IsNumber(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (std::isdigit(static_cast<unsigned char>(*text)) == 0) return false;
    }
    return true;
}

// Whether the descriptor's open flags, as /proc tells them, allow writing.
bool OpenForWriting(const std::string& process, const char* descriptor) {
    std::ifstream info("/proc/" + process + "/fdinfo/" + descriptor);
    std::string key;
    while (info >> key) {
        if (key == "flags:") {
            std::string octal;
            info >> octal;
            // fdinfo prints the flags in octal; O_ACCMODE keeps only the access mode, so O_WRONLY
            // and O_RDWR both count as writing.
            const unsigned long flags = std::strtoul(octal.c_str(), nullptr, 8);
            return (flags & O_ACCMODE) != O_RDONLY;
        }
    }
    // A missing flags line or an fdinfo that cannot be read counts as not writing.
    return false;
}

std::string ProgramName(const std::string& process) {
    std::string name;
    std::getline(std::ifstream("/proc/" + process + "/comm"), name);
    // An empty or unreadable comm file gives "a program" instead.
    return name.empty() ? "a program" : name;
}

// Whether the process holds the file open for writing.
bool WritesTo(const std::string& process, const struct stat& file) {
    const std::string folder = "/proc/" + process + "/fd";
    DIR* descriptors = ::opendir(folder.c_str());
    // An fd folder that cannot be opened, as for a process that has ended, counts as not writing.
    if (descriptors == nullptr) return false;
    bool writes = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        struct stat status {};
        // stat follows the descriptor's link to the open file, so files are compared by device and
        // inode, not by path text.
        if (!IsNumber(entry->d_name) ||
            ::stat((folder + "/" + entry->d_name).c_str(), &status) != 0 ||
            !SameFile(status, file)) {
            continue;
        }
        // The first descriptor that matches and is open for writing settles the answer;
        // descriptors that only read are passed over.
        if (OpenForWriting(process, entry->d_name)) {
            writes = true;
            break;
        }
    }
    ::closedir(descriptors);
    return writes;
}

}  // namespace

TFileLock::TFileLock(const std::string& name, std::chrono::milliseconds wait) {
    // The lock is taken on the link's target, so programs reaching the file through different
    // links lock the same file.
    const std::string target = FollowLinks(name);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // flock does not depend on the open mode, so read access to the file is enough.
        const int descriptor = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) FailToLock(target, std::generic_category().message(errno));
        int locked = 0;
        // The loop ends on success, on any error other than EWOULDBLOCK, or at the deadline; a
        // zero wait tries just once.
        while ((locked = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
        }
        // errno is saved here because fstat and stat below may overwrite it.
        const int error = errno;
        // The holder may have put a new file in place of the one locked; that one is locked
        // anew.
        struct stat held {};
        struct stat current {};
        // A failed fstat or stat, or a file no longer found under the target name, falls through
        // to closing and trying again.
        if (locked == 0 && ::fstat(descriptor, &held) == 0 &&
            ::stat(target.c_str(), &current) == 0 && SameFile(held, current)) {
            descriptor_ = descriptor;
            return;
        }
        ::close(descriptor);
        // A lock taken on a replaced file is retried with a fresh open while time remains.
        if (locked != 0 || std::chrono::steady_clock::now() >= deadline) {
            // Still EWOULDBLOCK at the deadline, or a replaced file past it, gives "Another
            // csvtable command is changing it"; any other errno gives the system's text.
            FailToLock(target, locked == 0 || error == EWOULDBLOCK
                                   ? "Another csvtable command is changing it"
                                   : std::generic_category().message(error));
        }
    }
}

TFileLock::~TFileLock() {
    // Closing gives the lock back.
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::vector<std::string> ProgramsWritingTo(const std::string& name) {
    struct stat file {};
    // A name that cannot be stat'ed gives an empty list, as does a host without /proc.
    if (::stat(name.c_str(), &file) != 0) return {};
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return {};
    // The calling process is skipped, so its own open handles to the file never list it.
    const std::string self = std::to_string(::getpid());
    std::vector<std::string> programs;
    while (const dirent* entry = ::readdir(processes)) {
        if (!IsNumber(entry->d_name) || entry->d_name == self) continue;
        if (WritesTo(entry->d_name, file)) {
            programs.push_back(ProgramName(entry->d_name) + " (process " + entry->d_name + ")");
        }
    }
    ::closedir(processes);
    return programs;
}

}  // namespace tavisto
