#include "platform/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <random>
#include <system_error>

namespace tavisto {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Links followed before the name counts as a loop, as the system itself counts them.
constexpr int kMostLinks = 40;
// Room left in a file name for the temporary suffix.
constexpr std::size_t kLongestBaseName = 200;
// Random temporary names tried before giving up; a clash is already unlikely at the first.
constexpr int kMostNameTries = 16;
constexpr const char* kChangedMeanwhile =
    "The file was changed by another program since it was read";

std::string ReasonOf(int error) {
    return std::generic_category().message(error);
}

std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// The file that a chain of symbolic links under name leads to (name itself when it is none).
// A link to a missing file leads to that file's name, which the write then creates.
std::string FollowLinks(std::string name, int& error) {
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0) {
            error = errno == ENOENT ? 0 : errno;
            return name;
        }
        if (!S_ISLNK(status.st_mode)) return name;
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            error = length < 0 ? errno : EAGAIN;
            return name;
        }
        link.resize(static_cast<std::size_t>(length));
        name = link.starts_with('/') ? link : FolderOf(name) + "/" + link;
    }
    error = ELOOP;
    return name;
}

std::string TemporaryNameFor(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string base = target.substr(baseStart, kLongestBaseName);
    std::random_device random;
    char digits[16];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, std::uint64_t{random()} << 32 | random(), 16)
            .ptr;
    return target.substr(0, baseStart) + "." + base + ".~" + std::string(digits, end) + ".tmp";
}

unsigned ModeForNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

int TFileCalls::CreateExclusive(const std::string& name, unsigned mode) const {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

long TFileCalls::Write(int descriptor, const char* data, std::size_t size) const {
    return ::write(descriptor, data, size);
}

int TFileCalls::Sync(int descriptor) const {
    return ::fsync(descriptor);
}

int TFileCalls::Rename(const std::string& from, const std::string& to) const {
    return ::rename(from.c_str(), to.c_str());
}

int TFileCalls::SyncFolder(const std::string& folder) const {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    int result = ::fsync(descriptor);
    // Some file systems cannot sync a folder; their renames are as durable as they get.
    if (result != 0 && errno == EINVAL) result = 0;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return result;
}

const TFileCalls& SystemFileCalls() {
    static const TFileCalls calls;
    return calls;
}

TReplacingFile::TReplacingFile(const std::string& name, const TFileCalls& calls) : calls_(calls) {
    int error = 0;
    target_ = FollowLinks(name, error);
    if (error != 0) Fail(error);
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) Fail(EISDIR);
        if (!S_ISREG(status.st_mode)) Fail(EINVAL);
        // Replacing is no way round a file's own protection.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
        replacesFile_ = true;
        mode_ = status.st_mode & 07777;
        owner_ = status.st_uid;
        group_ = status.st_gid;
    } else {
        mode_ = ModeForNewFile();
    }
    buffer_.reserve(kBufferSize);
    // Nobody else may read the new contents before they carry the old file's mode.
    for (int tries = 0; descriptor_ < 0 && tries < kMostNameTries; ++tries) {
        temporary_ = TemporaryNameFor(target_);
        descriptor_ = calls_.CreateExclusive(temporary_, 0600);
        if (descriptor_ < 0 && errno != EEXIST) break;
    }
    if (descriptor_ < 0) {
        error = errno;
        temporary_.clear();
        Fail(error);
    }
}

TReplacingFile::~TReplacingFile() {
    if (committed_) return;
    CloseTemporary();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void TReplacingFile::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
        buffer_ = bytes;
        Flush();
    } else {
        buffer_ += bytes;
    }
}

void TReplacingFile::Commit() {
    Flush();
    TakeOverOwnerAndMode();
    if (calls_.Sync(descriptor_) != 0) Fail(errno);
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) Fail(errno);
    if (expected_ && FileStampOf(target_) != *expected_) {
        throw EInOutError("Cannot write file \"" + target_ + "\". " + kChangedMeanwhile,
                          kChangedMeanwhile);
    }
    if (calls_.Rename(temporary_, target_) != 0) Fail(errno);
    committed_ = true;
    if (calls_.SyncFolder(FolderOf(target_)) != 0) Fail(errno);
}

void TReplacingFile::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const long written = calls_.Write(descriptor_, data, left);
        if (written < 0 && errno == EINTR) continue;
        // A write that stores nothing without an error would loop for ever; take it for a full
        // disk.
        if (written <= 0) Fail(written < 0 ? errno : ENOSPC);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

void TReplacingFile::TakeOverOwnerAndMode() {
    if (replacesFile_ && (owner_ != ::geteuid() || group_ != ::getegid())) {
        // Only a privileged process may give a file away; a member of the group may still set
        // the group. Where neither is allowed, the new file is the writer's own.
        if (::fchown(descriptor_, owner_, group_) != 0) {
            [[maybe_unused]] const int ignored =
                ::fchown(descriptor_, static_cast<uid_t>(-1), group_);
        }
    }
    // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    if (::fchmod(descriptor_, static_cast<mode_t>(mode_)) != 0) Fail(errno);
}

void TReplacingFile::CloseTemporary() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
}

void CopyFileSafely(const std::string& source, const std::string& target, const TFileCalls& calls) {
    const int input = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (input < 0 || ::fstat(input, &status) != 0) {
        const int error = errno;
        if (input >= 0) ::close(input);
        throw EInOutError("Cannot open file \"" + source + "\". " + ReasonOf(error),
                          ReasonOf(error));
    }
    try {
        TReplacingFile copy(target, calls);
        copy.SetMode(status.st_mode);
        std::string block(kBufferSize, '\0');
        for (;;) {
            const ssize_t got = ::read(input, block.data(), block.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                throw EInOutError("Cannot read file \"" + source + "\". " + ReasonOf(errno),
                                  ReasonOf(errno));
            }
            if (got == 0) break;
            copy.Write({block.data(), static_cast<std::size_t>(got)});
        }
        copy.Commit();
    } catch (...) {
        ::close(input);
        throw;
    }
    ::close(input);
}

void TReplacingFile::Fail(int error) const {
    throw EInOutError("Cannot write file \"" + target_ + "\". " + ReasonOf(error), ReasonOf(error));
}

}  // namespace tavisto
