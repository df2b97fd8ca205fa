// TReplacingFile on Windows. Handles travel as the descriptors of TFileCalls: a 64-bit Windows
// keeps only the low 32 bits of a handle significant, so the int holds one whole; the error of a
// failed call is the one GetLastError tells.

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <random>
#include <thread>

#include "platform/ReplacingFile.h"
#include "platform/SystemError.h"
#include "platform/TemporaryNames.h"
#include "platform/UnfinishedLine.h"
#include "platform/WideText.h"
#include "platform/WindowsStamp.h"

namespace tavisto {
namespace {

constexpr std::size_t kBufferSize = TReplacingFile::kBufferSize;
// Room left in a file name for the temporary suffix.
constexpr std::size_t kLongestBaseName = 200;
// Random temporary names tried before giving up; a clash is already unlikely at the first.
constexpr int kMostNameTries = 16;
// The most one WriteFile call is given; its count of bytes is 32 bits wide.
constexpr std::size_t kLargestWrite = 1u << 30;
// What the old file's attributes pass on to the new one; a read-only file is never replaced.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// After the rename, a program that opened the old file just before may still be writing to it:
// the old file is watched until it stays the same for a pause.
constexpr auto kCarryOverPause = std::chrono::milliseconds(10);
constexpr int kMostCarryOverPauses = 50;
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
    return target.substr(0, baseStart) + "." + target.substr(baseStart, baseLength) +
           std::string(kTemporaryMark) + std::string(digits, end) + std::string(kTemporaryEnd);
}

// Whether name has a colon after its drive: it names a stream of a file.
bool NamesAStream(std::string_view name) {
    if (name.starts_with("\\\\?\\")) name.remove_prefix(4);
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    return name.find(':') != std::string_view::npos;
}

// The folder of name with its delimiter, or ".\\" for a bare name.
std::string FolderOf(const std::string& name) {
    const std::size_t baseStart = BaseNameStart(name);
    return baseStart == 0 ? std::string(".\\") : name.substr(0, baseStart);
}

// Writes all of bytes, as far as the disk takes them, counting them in written; the error
// number, or 0.
DWORD WriteAll(const TFileCalls& calls, int descriptor, const char* data, std::size_t size,
               std::size_t& written) {
    while (size > 0) {
        const long stored = calls.Write(descriptor, data, size);
        // A write that stores nothing without an error would loop for ever; take it for a full
        // disk.
        if (stored <= 0)
            return stored < 0 ? static_cast<DWORD>(LastSystemError()) : ERROR_DISK_FULL;
        data += stored;
        size -= static_cast<std::size_t>(stored);
        written += static_cast<std::size_t>(stored);
    }
    return 0;
}

unsigned long long SizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? static_cast<unsigned long long>(size.QuadPart) : 0;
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

int TFileCalls::OpenForAppending(const std::string& name) const {
    const HANDLE handle = CreateFileW(Wide(name).c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

int TFileCalls::Truncate(const std::string& name, unsigned long long size) const {
    const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    const bool cut = SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return cut ? 0 : -1;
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
    // A stream of a file cannot be put in place by a rename; such a name is refused as the
    // system refuses other wrong ones.
    if (NamesAStream(target_)) Fail(ERROR_INVALID_NAME);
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
        // The new file takes the name the old one has on the disk, not the case it was typed in.
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(Wide(target_).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            target_ = target_.substr(0, BaseNameStart(target_)) + Utf8FromWide(found.cFileName);
        }
    }
    buffer_.reserve(kBufferSize);
    const std::size_t baseStart = BaseNameStart(target_);
    RemoveLeftoverTemporaries(FolderOf(target_), target_.substr(baseStart, kLongestBaseName) +
                                                     std::string(kTemporaryMark));
    CreateTemporary();
}

void TReplacingFile::CreateTemporary() {
    // The new contents are opened without sharing: no other program reads them before they take
    // the old file's place, and the next writer cannot take them for left over.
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

void TReplacingFile::Commit() {
    Flush();
    const int appended = OpenAppendedFile();
    struct AppendedCloser {
        int descriptor;
        ~AppendedCloser() {
            if (descriptor != -1) CloseHandle(HandleOf(descriptor));
        }
    } closer{appended};
    unsigned long long position = StartCarryingOver(appended != -1);
    if (appended != -1) position = CarryOver(appended, position);
    if (calls_.Sync(descriptor_) != 0) Fail(LastSystemError());
    // What came while the new contents were stored; the new file must be closed for the
    // replacement, so this is the last chance before it.
    if (appended != -1) {
        const unsigned long long synced = position;
        position = CarryOver(appended, position);
        if (position != synced && calls_.Sync(descriptor_) != 0) Fail(LastSystemError());
    }
    const HANDLE handle = HandleOf(descriptor_);
    descriptor_ = -1;
    if (!CloseHandle(handle)) Fail(LastSystemError());
    const TFileStamp now = FileStampOf(target_);
    if (expected_ && (appended == -1 ? now != *expected_ : !now.SameFileAs(*readStamp_))) {
        throw EInOutError("Cannot write file \"" + target_ + "\". " + kChangedMeanwhile,
                          kChangedMeanwhile);
    }
    if (calls_.Rename(temporary_, target_) != 0) Fail(LastSystemError());
    committed_ = true;
    if (appended != -1) CarryOverAfterRename(appended, position);
    if (calls_.SyncFolder(target_.substr(0, BaseNameStart(target_))) != 0) {
        warnings_.push_back(
            "The folder could not be synced, so the new contents may not yet be "
            "safe from a power failure: " +
            SystemErrorText(LastSystemError()));
    }
}

// The old file, opened for reading what is appended to it, when lines are to be carried over
// and it was only appended to since it was read; -1 otherwise. Raises as RequireUnchanged asks
// for any other change.
int TReplacingFile::OpenAppendedFile() {
    if (!readStamp_) return -1;
    const HANDLE file = CreateFileW(Wide(target_).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION data{};
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &data) != 0) {
        const TFileStamp now = StampOfInformation(data);
        const bool rewrittenInPlace = now.Size == readEnd_ && readStamp_->Size == readEnd_ &&
                                      now.ModifiedNs != readStamp_->ModifiedNs;
        if (now.SameFileAs(*readStamp_) && now.Size >= readEnd_ && !rewrittenInPlace) {
            return DescriptorOf(file);
        }
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (expected_) {
        throw EInOutError("Cannot write file \"" + target_ + "\". " + kChangedMeanwhile,
                          kChangedMeanwhile);
    }
    return -1;
}

// Adds what the old file holds from position on, as far as it reaches now, to the new contents;
// the position after it. What arrives meanwhile is left for the next call.
unsigned long long TReplacingFile::CarryOver(int from, unsigned long long position) {
    const unsigned long long end = SizeOf(HandleOf(from));
    while (position < end) {
        buffer_.resize(
            static_cast<std::size_t>(std::min<unsigned long long>(kBufferSize, end - position)));
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(position);
        where.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        if (!ReadFile(HandleOf(from), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got,
                      &where) ||
            got == 0) {
            const DWORD error = got == 0 ? 0 : GetLastError();
            buffer_.clear();
            // A file cut meanwhile has nothing more to give.
            if (error == 0 || error == ERROR_HANDLE_EOF) return position;
            Fail(static_cast<int>(error));
        }
        buffer_.resize(got);
        Flush();
        position += got;
    }
    return position;
}

void TReplacingFile::CarryOverAfterRename(int from, unsigned long long position) {
    // The replacement may have kept the old file's identity for the new one: then nothing is
    // left behind to carry.
    BY_HANDLE_FILE_INFORMATION data{};
    if (GetFileInformationByHandle(HandleOf(from), &data) == 0 ||
        StampOfInformation(data).SameFileAs(FileStampOf(target_))) {
        return;
    }
    descriptor_ = calls_.OpenForAppending(target_);
    try {
        if (descriptor_ == -1) Fail(LastSystemError());
        const unsigned long long synced = position;
        for (int pause = 0; pause < kMostCarryOverPauses; ++pause) {
            const unsigned long long before = position;
            position = CarryOver(from, position);
            if (pause > 0 && position == before) break;
            std::this_thread::sleep_for(kCarryOverPause);
        }
        if (position != synced && calls_.Sync(descriptor_) != 0) Fail(LastSystemError());
    } catch (const EInOutError& error) {
        warnings_.push_back(
            "Lines that another program appended while the file was written "
            "could not all be carried over: " +
            error.Reason());
    }
    CloseTemporary();
}

void TReplacingFile::Flush() {
    std::size_t written = 0;
    const DWORD error = WriteAll(calls_, descriptor_, buffer_.data(), buffer_.size(), written);
    if (error != 0) Fail(static_cast<int>(error));
    buffer_.clear();
}

void TReplacingFile::CloseTemporary() {
    if (descriptor_ == -1) return;
    CloseHandle(HandleOf(descriptor_));
    descriptor_ = -1;
}

std::unique_ptr<TReplacingFile> PrepareCopy(const std::string& source, const std::string& target,
                                            const TFileCalls& calls) {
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
    auto copy = std::make_unique<TReplacingFile>(target, calls);
    std::string block(kBufferSize, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
            const std::string reason = SystemErrorText(LastSystemError());
            throw EInOutError("Cannot read file \"" + source + "\". " + reason, reason);
        }
        if (got == 0) return copy;
        copy->Write({block.data(), got});
    }
}

void AppendToFile(const std::string& name, std::string_view bytes, std::string_view lineEnd,
                  const TFileCalls& calls) {
    const auto fail = [&name](const std::string& reason) {
        throw EInOutError("Cannot write file \"" + name + "\". " + reason, reason);
    };
    // An administrator's handle gets through the read-only attribute, which a replacement
    // honours: an append honours it too.
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        fail(SystemErrorText(ERROR_ACCESS_DENIED));
    }
    const int descriptor = calls.OpenForAppending(name);
    if (descriptor == -1) fail(SystemErrorText(LastSystemError()));
    // A file that may be appended to but not read is taken to end with a line end.
    const HANDLE reader = CreateFileW(Wide(name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const auto lastByte = [reader] {
        const unsigned long long size = reader == INVALID_HANDLE_VALUE ? 0 : SizeOf(reader);
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(size - 1);
        where.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
        char last = '\n';
        DWORD got = 0;
        if (size == 0 || !ReadFile(reader, &last, 1, &got, &where) || got != 1) return '\n';
        return last;
    };
    std::string line;
    if (NeedsLineEndBefore(lastByte, calls)) line = lineEnd;
    line += bytes;
    const unsigned long long before = SizeOf(HandleOf(descriptor));
    std::size_t written = 0;
    DWORD error = WriteAll(calls, descriptor, line.data(), line.size(), written);
    if (error == 0 && calls.Sync(descriptor) != 0) error = static_cast<DWORD>(LastSystemError());
    const bool appendedAlone = SizeOf(HandleOf(descriptor)) == before + written;
    CloseHandle(HandleOf(descriptor));
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    if (error == 0) return;
    // The entry goes whole or not at all: a retry must not make it twice. Only what this append
    // wrote is taken back, never what another program appended after it.
    if (written == 0 || (appendedAlone && calls.Truncate(name, before) == 0)) {
        fail(SystemErrorText(static_cast<int>(error)));
    }
    fail(SystemErrorText(static_cast<int>(error)) + "; the file now ends in a cut-off entry");
}

void RemoveLeftoverTemporaries(const std::string& folder, const std::string& stem) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Wide(prefix + "." + stem + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        // A running writer holds its file without sharing, so only a left-over one goes.
        if (IsTemporaryOf(name, stem)) DeleteFileW(Wide(prefix + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void TReplacingFile::Fail(int error) const {
    const std::string reason = SystemErrorText(error);
    throw EInOutError("Cannot write file \"" + target_ + "\". " + reason, reason);
}

}  // namespace tavisto
