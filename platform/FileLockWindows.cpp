#include <windows.h>

#include <thread>

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"
#include "platform/WindowsStamp.h"

namespace tavisto {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
// The lock holds one byte far beyond any data: Windows' locks keep other handles from the bytes
// they cover, and the suite must go on writing the file.
constexpr DWORD kLockedByteLow = 0xFFFFFFFF;
constexpr DWORD kLockedByteHigh = 0x7FFFFFFF;

[[noreturn]] void FailToLock(const std::string& name, const std::string& reason) {
    throw EInOutError("Cannot lock file \"" + name + "\". " + reason, reason);
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

bool TakeLock(HANDLE file) {
    OVERLAPPED where{};
    where.Offset = kLockedByteLow;
    where.OffsetHigh = kLockedByteHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) !=
           0;
}

}  // namespace

TFileLock::TFileLock(const std::string& name, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const HANDLE file = CreateFileW(WideFileName(name).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) FailToLock(name, SystemErrorText(LastSystemError()));
        bool locked = TakeLock(file);
        while (!locked && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
            locked = TakeLock(file);
        }
        // The holder may have put a new file in place of the one locked; that one is locked
        // anew.
        BY_HANDLE_FILE_INFORMATION held{};
        if (locked && GetFileInformationByHandle(file, &held) != 0 &&
            StampOfInformation(held).SameFileAs(FileStampOf(name))) {
            descriptor_ = static_cast<int>(reinterpret_cast<std::intptr_t>(file));
            return;
        }
        CloseHandle(file);
        if (!locked || std::chrono::steady_clock::now() >= deadline) {
            FailToLock(name, "Another csvtable command is changing it");
        }
    }
}

TFileLock::~TFileLock() {
    // Closing gives the lock back.
    if (descriptor_ != -1) CloseHandle(HandleOf(descriptor_));
}

std::vector<std::string> ProgramsWritingTo(const std::string& name) {
    // Windows tells no other program's handles to an ordinary one, but an open that shares no
    // writing fails while any of them may write.
    const HANDLE probe = CreateFileW(WideFileName(name).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return {};
    }
    if (GetLastError() == ERROR_SHARING_VIOLATION) return {"another program"};
    return {};
}

}  // namespace tavisto
