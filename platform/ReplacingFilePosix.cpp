#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>
#include <thread>

#include "platform/PosixStamp.h"
#include "platform/ReplacingFile.h"
#include "platform/TemporaryNames.h"
#include "platform/UnfinishedLine.h"

namespace tavisto {
namespace {

constexpr std::size_t kBufferSize = TReplacingFile::kBufferSize;
// Room left in a file name for the temporary suffix.
constexpr std::size_t kLongestBaseName = 200;
// Random temporary names tried before giving up; a clash is already unlikely at the first.
constexpr int kMostNameTries = 16;
// After the rename, a program that opened the old file just before may still be writing to it:
// the old file is watched until it stays the same for a pause.
constexpr auto kCarryOverPause = std::chrono::milliseconds(10);
constexpr int kMostCarryOverPauses = 50;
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

std::size_t BaseStart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string BaseOf(const std::string& name) {
    return name.substr(BaseStart(name), kLongestBaseName);
}

std::string TemporaryNameFor(const std::string& target) {
    std::random_device random;
    char digits[16];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, std::uint64_t{random()} << 32 | random(), 16)
            .ptr;
    return target.substr(0, BaseStart(target)) + "." + BaseOf(target) +
           std::string(kTemporaryMark) + std::string(digits, end) + std::string(kTemporaryEnd);
}

unsigned ModeForNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

// Writes all of bytes, as far as the disk takes them, counting them in written; the error
// number, or 0.
int WriteAll(const TFileCalls& calls, int descriptor, const char* data, std::size_t size,
             std::size_t& written) {
    while (size > 0) {
        const long stored = calls.Write(descriptor, data, size);
        if (stored < 0 && errno == EINTR) continue;
        // A write that stores nothing without an error would loop for ever; take it for a full
        // disk.
        if (stored <= 0) return stored < 0 ? errno : ENOSPC;
        data += stored;
        size -= static_cast<std::size_t>(stored);
        written += static_cast<std::size_t>(stored);
    }
    return 0;
}

}  // namespace

int TFileCalls::CreateExclusive(const std::string& name, unsigned mode) const {
    return ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(mode));
}

int TFileCalls::OpenForAppending(const std::string& name) const {
    return ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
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

int TFileCalls::Truncate(const std::string& name, unsigned long long size) const {
    return ::truncate(name.c_str(), static_cast<off_t>(size));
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
    try {
        target_ = FollowLinks(name);
    } catch (const EInOutError& error) {
        throw EInOutError("Cannot write file \"" + name + "\". " + error.Reason(), error.Reason());
    }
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
    RemoveLeftoverTemporaries(FolderOf(target_), BaseOf(target_) + std::string(kTemporaryMark));
    CreateTemporary();
}

void TReplacingFile::CreateTemporary() {
    // Nobody else may read the new contents before they carry the old file's mode.
    for (int tries = 0; descriptor_ < 0 && tries < kMostNameTries; ++tries) {
        temporary_ = TemporaryNameFor(target_);
        descriptor_ = calls_.CreateExclusive(temporary_, 0600);
        if (descriptor_ < 0 && errno != EEXIST) break;
        if (descriptor_ < 0) continue;
        // The lock tells a later writer that this file is not left over. One that took it for
        // a leftover in the moment before the lock has removed it: another name is tried.
        struct stat status {};
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor_, &status) != 0 ||
            status.st_nlink == 0) {
            CloseTemporary();
            errno = EEXIST;
        }
    }
    if (descriptor_ < 0) {
        const int error = errno;
        temporary_.clear();
        Fail(error);
    }
}

TReplacingFile::~TReplacingFile() {
    if (committed_) return;
    CloseTemporary();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void TReplacingFile::Commit() {
    Flush();
    const int appended = OpenAppendedFile();
    try {
        unsigned long long position = StartCarryingOver(appended >= 0);
        if (appended >= 0) position = CarryOver(appended, position);
        TakeOverOwnerAndMode();
        if (calls_.Sync(descriptor_) != 0) Fail(errno);
        // Until the rename, another program may still put a file of its own in the old one's
        // place.
        const TFileStamp now = FileStampOf(target_);
        if (expected_ && (appended < 0 ? now != *expected_ : !now.SameFileAs(*readStamp_))) {
            throw EInOutError("Cannot write file \"" + target_ + "\". " + kChangedMeanwhile,
                              kChangedMeanwhile);
        }
        if (calls_.Rename(temporary_, target_) != 0) Fail(errno);
        committed_ = true;
        if (appended >= 0) CarryOverAfterRename(appended, position);
    } catch (...) {
        if (appended >= 0) ::close(appended);
        throw;
    }
    if (appended >= 0) ::close(appended);
    if (::close(descriptor_) != 0) warnings_.push_back(ReasonOf(errno));
    descriptor_ = -1;
    if (calls_.SyncFolder(FolderOf(target_)) != 0) {
        warnings_.push_back(
            "The folder could not be synced, so the new contents may not yet be "
            "safe from a power failure: " +
            ReasonOf(errno));
    }
}

// The old file, opened for reading what is appended to it, when lines are to be carried over
// and it was only appended to since it was read; -1 otherwise. Raises as RequireUnchanged asks
// for any other change.
int TReplacingFile::OpenAppendedFile() {
    if (!readStamp_) return -1;
    const int descriptor = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor >= 0 && ::fstat(descriptor, &status) == 0) {
        const TFileStamp now = StampOfStatus(status);
        const bool rewrittenInPlace = now.Size == readEnd_ && readStamp_->Size == readEnd_ &&
                                      now.ModifiedNs != readStamp_->ModifiedNs;
        if (now.SameFileAs(*readStamp_) && now.Size >= readEnd_ && !rewrittenInPlace) {
            return descriptor;
        }
    }
    if (descriptor >= 0) ::close(descriptor);
    if (expected_) {
        throw EInOutError("Cannot write file \"" + target_ + "\". " + kChangedMeanwhile,
                          kChangedMeanwhile);
    }
    return -1;
}

// Adds what the old file holds from position on, as far as it reaches now, to the new contents;
// the position after it. What arrives meanwhile is left for the next call, so that a busy
// logger cannot keep the writer copying for ever.
unsigned long long TReplacingFile::CarryOver(int from, unsigned long long position) {
    struct stat status {};
    if (::fstat(from, &status) != 0) Fail(errno);
    const auto end = static_cast<unsigned long long>(status.st_size);
    while (position < end) {
        buffer_.resize(
            static_cast<std::size_t>(std::min<unsigned long long>(kBufferSize, end - position)));
        const ssize_t got =
            ::pread(from, buffer_.data(), buffer_.size(), static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            buffer_.clear();
            // A file cut meanwhile has nothing more to give.
            if (got == 0) return position;
            Fail(errno);
        }
        buffer_.resize(static_cast<std::size_t>(got));
        Flush();
        position += static_cast<unsigned long long>(got);
    }
    return position;
}

void TReplacingFile::CarryOverAfterRename(int from, unsigned long long position) {
    try {
        const unsigned long long synced = position;
        for (int pause = 0; pause < kMostCarryOverPauses; ++pause) {
            const unsigned long long before = position;
            position = CarryOver(from, position);
            if (pause > 0 && position == before) break;
            std::this_thread::sleep_for(kCarryOverPause);
        }
        if (position != synced && calls_.Sync(descriptor_) != 0) Fail(errno);
    } catch (const EInOutError& error) {
        warnings_.push_back(
            "Lines that another program appended while the file was written "
            "could not all be carried over: " +
            error.Reason());
    }
}

void TReplacingFile::Flush() {
    std::size_t written = 0;
    const int error = WriteAll(calls_, descriptor_, buffer_.data(), buffer_.size(), written);
    if (error != 0) Fail(error);
    buffer_.clear();
}

void TReplacingFile::TakeOverOwnerAndMode() {
    if ((replacesFile_ || ownerGiven_) && (owner_ != ::geteuid() || group_ != ::getegid())) {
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

void TReplacingFile::Fail(int error) const {
    throw EInOutError("Cannot write file \"" + target_ + "\". " + ReasonOf(error), ReasonOf(error));
}

std::unique_ptr<TReplacingFile> PrepareCopy(const std::string& source, const std::string& target,
                                            const TFileCalls& calls) {
    const int input = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (input < 0 || ::fstat(input, &status) != 0) {
        const int error = errno;
        if (input >= 0) ::close(input);
        throw EInOutError("Cannot open file \"" + source + "\". " + ReasonOf(error),
                          ReasonOf(error));
    }
    struct InputCloser {
        int descriptor;
        ~InputCloser() { ::close(descriptor); }
    } closer{input};
    auto copy = std::make_unique<TReplacingFile>(target, calls);
    copy->SetMode(status.st_mode);
    copy->SetOwner(status.st_uid, status.st_gid);
    std::string block(kBufferSize, '\0');
    for (;;) {
        const ssize_t got = ::read(input, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            throw EInOutError("Cannot read file \"" + source + "\". " + ReasonOf(errno),
                              ReasonOf(errno));
        }
        if (got == 0) return copy;
        copy->Write({block.data(), static_cast<std::size_t>(got)});
    }
}

void AppendToFile(const std::string& name, std::string_view bytes, std::string_view lineEnd,
                  const TFileCalls& calls) {
    std::string target;
    try {
        target = FollowLinks(name);
    } catch (const EInOutError& error) {
        throw EInOutError("Cannot write file \"" + name + "\". " + error.Reason(), error.Reason());
    }
    const auto fail = [&target](const std::string& reason) {
        throw EInOutError("Cannot write file \"" + target + "\". " + reason, reason);
    };
    const int descriptor = calls.OpenForAppending(target);
    if (descriptor < 0) fail(ReasonOf(errno));
    // A file that may be appended to but not read is taken to end with a line end.
    const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    const auto lastByte = [reader] {
        struct stat status {};
        char last = '\n';
        if (reader < 0 || ::fstat(reader, &status) != 0 || status.st_size == 0 ||
            ::pread(reader, &last, 1, status.st_size - 1) != 1) {
            return '\n';
        }
        return last;
    };
    std::string line;
    if (NeedsLineEndBefore(lastByte, calls)) line = lineEnd;
    line += bytes;
    struct stat before {};
    int error = ::fstat(descriptor, &before) != 0 ? errno : 0;
    std::size_t written = 0;
    if (error == 0) error = WriteAll(calls, descriptor, line.data(), line.size(), written);
    if (error == 0 && calls.Sync(descriptor) != 0) error = errno;
    struct stat after {};
    const bool appendedAlone = ::fstat(descriptor, &after) == 0 &&
                               static_cast<std::size_t>(after.st_size - before.st_size) == written;
    ::close(descriptor);
    if (reader >= 0) ::close(reader);
    if (error == 0) return;
    // The entry goes whole or not at all: a retry must not make it twice. Only what this append
    // wrote is taken back, never what another program appended after it.
    if (written == 0 ||
        (appendedAlone &&
         calls.Truncate(target, static_cast<unsigned long long>(before.st_size)) == 0)) {
        fail(ReasonOf(error));
    }
    fail(ReasonOf(error) + "; the file now ends in a cut-off entry");
}

void RemoveLeftoverTemporaries(const std::string& folder, const std::string& stem) {
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryOf(entry->d_name, stem)) continue;
        const std::string name = folder + "/" + entry->d_name;
        const int descriptor = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) continue;
        // A writer that is gone holds no lock.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) ::unlink(name.c_str());
        ::close(descriptor);
    }
    ::closedir(entries);
}

}  // namespace tavisto
