// TReplacingFile on Windows. Handles travel as the descriptors of TFileCalls: a 64-bit Windows
// keeps only the low 32 bits of a handle significant, so the int holds one whole; the error of a
// failed call is the one GetLastError tells.

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <random>

#include "platform/ReplacingFile.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"

namespace tavisto {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Room left in a file name for the temporary suffix.
constexpr std::size_t kLongestBaseName = 200;
// Random temporary names tried before giving up; a clash is already unlikely at the first.
constexpr int kMostNameTries = 16;
// The most one WriteFile call is given; its count of bytes is 32 bits wide.
constexpr std::size_t kLargestWrite = 1u << 30;
// What the old file's attributes pass on to the new one; a read-only file is never replaced.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr const char* kChangedMeanwhile =
    "The file was changed by another program since it was read";

int DescriptorOf(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

std::wstring Wide(const std::string& name) {
    return WideFileName(name);
}

std::size_t BaseNameStart(const std::string& name) {
    const std::size_t delimiter = name.find_last_of("\\/:");
    return delimiter == std::string::npos ? 0 : delimiter + 1;
}

std::string TemporaryNameFor(const std::string& target) {
    const std::size_t baseStart = BaseNameStart(target);
    // Cut on a character's first byte, so that the name stays UTF-8.
    std::size_t baseLength = std::min(target.size() - baseStart, kLongestBaseName);
    while (baseLength > 0 && baseStart + baseLength < target.size() &&
           (static_cast<unsigned char>(target[baseStart + baseLength]) & 0xC0) == 0x80) {
        --baseLength;
    }
    std::random_device random;
    char digits[17];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, std::uint64_t{random()} << 32 | random(), 16)
            .ptr;
    return target.substr(0, baseStart) + "." + target.substr(baseStart, baseLength) + ".~" +
           std::string(digits, end) + ".tmp";
}

// Opens name as the replacement takes it, to learn whether another program holds it open without
// sharing it: ReplaceFileW would report that only as "unable to remove", and Wine's leaves a
// file of its own behind. False, with the system's reason, when the file cannot be taken.
bool MayBeReplaced(const std::wstring& name) {
    const HANDLE probe = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

}  // namespace

int TFileCalls::CreateExclusive(const std::string& name, unsigned) const {
    // Nobody else opens the new contents before they take the old file's place.
    const HANDLE handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? -1 : DescriptorOf(handle);
}

long TFileCalls::Write(int descriptor, const char* data, std::size_t size) const {
    DWORD written = 0;
    if (!WriteFile(HandleOf(descriptor), data, static_cast<DWORD>(std::min(size, kLargestWrite)),
                   &written, nullptr)) {
        return -1;
    }
    return static_cast<long>(written);
}

int TFileCalls::Sync(int descriptor) const {
    return FlushFileBuffers(HandleOf(descriptor)) ? 0 : -1;
}

int TFileCalls::Rename(const std::string& from, const std::string& to) const {
    // ReplaceFileW keeps the old file's security, attributes and streams; a file that is not
    // there yet is moved into place.
    const DWORD attributes = GetFileAttributesW(Wide(to).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
        // Another program may have made the file meanwhile; it is replaced like any other.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return -1;
    } else {
        if (!MayBeReplaced(Wide(to))) return -1;
        // Wine's ReplaceFileW leaves the attributes behind; the new file takes them first.
        SetFileAttributesW(Wide(from).c_str(), attributes & kCarriedAttributes);
    }
    return ReplaceFileW(Wide(to).c_str(), Wide(from).c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? 0
               : -1;
}

int TFileCalls::SyncFolder(const std::string&) const {
    // A folder cannot be flushed on Windows; the file system keeps its own renames.
    return 0;
}

const TFileCalls& SystemFileCalls() {
    static const TFileCalls calls;
    return calls;
}

TReplacingFile::TReplacingFile(const std::string& name, const TFileCalls& calls)
    : calls_(calls), target_(name) {
    const DWORD attributes = GetFileAttributesW(Wide(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A folder, and a file whose read-only attribute is set, are refused as the system
        // refuses to open them for writing: replacing is no way round a file's own protection.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            Fail(ERROR_ACCESS_DENIED);
        }
        // A file that another program holds open without sharing is refused before anything is
        // written, for the reason the system gives.
        const HANDLE probe = CreateFileW(Wide(target_).c_str(), GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) Fail(static_cast<int>(GetLastError()));
        const DWORD type = GetFileType(probe);
        CloseHandle(probe);
        if (type != FILE_TYPE_DISK) Fail(ERROR_INVALID_PARAMETER);
        replacesFile_ = true;
    }
    buffer_.reserve(kBufferSize);
    for (int tries = 0; descriptor_ == -1 && tries < kMostNameTries; ++tries) {
        temporary_ = TemporaryNameFor(target_);
        descriptor_ = calls_.CreateExclusive(temporary_, 0);
        if (descriptor_ == -1 && LastSystemError() != ERROR_FILE_EXISTS) break;
    }
    if (descriptor_ == -1) {
        const int error = LastSystemError();
        temporary_.clear();
        Fail(error);
    }
}

TReplacingFile::~TReplacingFile() {
    if (committed_) return;
    CloseTemporary();
    if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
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
    if (calls_.Sync(descriptor_) != 0) Fail(LastSystemError());
    const HANDLE handle = HandleOf(descriptor_);
    descriptor_ = -1;
    if (!CloseHandle(handle)) Fail(LastSystemError());
    if (expected_ && FileStampOf(target_) != *expected_) {
        throw EInOutError("Cannot write file \"" + target_ + "\". " + kChangedMeanwhile,
                          kChangedMeanwhile);
    }
    if (calls_.Rename(temporary_, target_) != 0) Fail(LastSystemError());
    committed_ = true;
    if (calls_.SyncFolder(target_.substr(0, BaseNameStart(target_))) != 0) {
        Fail(LastSystemError());
    }
}

void TReplacingFile::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const long written = calls_.Write(descriptor_, data, left);
        // A write that stores nothing without an error would loop for ever; take it for a full
        // disk.
        if (written <= 0) Fail(written < 0 ? LastSystemError() : ERROR_DISK_FULL);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

void TReplacingFile::CloseTemporary() {
    if (descriptor_ == -1) return;
    CloseHandle(HandleOf(descriptor_));
    descriptor_ = -1;
}

void CopyFileSafely(const std::string& source, const std::string& target, const TFileCalls& calls) {
    const HANDLE input = CreateFileW(
        Wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        const std::string reason = SystemErrorText(LastSystemError());
        throw EInOutError("Cannot open file \"" + source + "\". " + reason, reason);
    }
    struct InputCloser {
        HANDLE handle;
        ~InputCloser() { CloseHandle(handle); }
    } closer{input};
    TReplacingFile copy(target, calls);
    std::string block(kBufferSize, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
            const std::string reason = SystemErrorText(LastSystemError());
            throw EInOutError("Cannot read file \"" + source + "\". " + reason, reason);
        }
        if (got == 0) break;
        copy.Write({block.data(), got});
    }
    copy.Commit();
}

void TReplacingFile::Fail(int error) const {
    const std::string reason = SystemErrorText(error);
    throw EInOutError("Cannot write file \"" + target_ + "\". " + reason, reason);
}

}  // namespace tavisto
