#include <windows.h>

#include <cctype>

#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"
#include "platform/WindowsStamp.h"

namespace tavisto {

namespace {

// The file times count 100 ns steps.
constexpr long long kNsPerFileTimeStep = 100;

// The host's calls stop at a zero byte, so such a name would name some other file.
bool IsUsableName(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos;
}

DWORD AttributesOf(const std::string& name) {
    if (!IsUsableName(name)) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(WideFileName(name).c_str());
}

// Whether the last part of name is one that Windows keeps for a device in every folder: CON,
// PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in any case, also with an extension or trailing
// blanks ("NUL", "aux.csv", "COM1 .txt").
bool IsReservedName(const std::string& name) {
    const std::size_t start = name.find_last_of("\\/:");
    std::string stem = name.substr(start == std::string::npos ? 0 : start + 1);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// The folder that holds name: name without its last part; empty when it has no folder part.
std::string ParentOf(const std::string& name) {
    std::string parent = name;
    while (!parent.empty() && (parent.back() == '\\' || parent.back() == '/')) parent.pop_back();
    const std::size_t delimiter = parent.find_last_of("\\/");
    return delimiter == std::string::npos ? std::string() : parent.substr(0, delimiter + 1);
}

}  // namespace

bool FileExists(const std::string& name) {
    const DWORD attributes = AttributesOf(name);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
           !IsReservedName(name);
}

bool SameFileName(const std::string& left, const std::string& right) {
    const std::wstring wideLeft = WideFromUtf8(left);
    const std::wstring wideRight = WideFromUtf8(right);
    return CompareStringOrdinal(wideLeft.c_str(), static_cast<int>(wideLeft.size()),
                                wideRight.c_str(), static_cast<int>(wideRight.size()),
                                TRUE) == CSTR_EQUAL;
}

bool DeviceExists(const std::string& name) {
    const DWORD attributes = AttributesOf(name);
    return IsUsableName(name) &&
           (IsReservedName(name) ||
            (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE) != 0));
}

bool DirectoryExists(const std::string& name) {
    const DWORD attributes = AttributesOf(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string CurrentDirectory() {
    std::wstring current(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (length == 0 || length >= current.size()) {
        throw EInOutError("Cannot determine the current directory: " +
                          SystemErrorText(LastSystemError()));
    }
    current.resize(length);
    return Utf8FromWide(WithoutLongPathPrefix(current));
}

std::string ExpandFileName(const std::string& name) {
    if (name.empty()) return {};
    // The system's own expansion knows drives, the current folder of each drive and shares.
    const std::wstring wide = WideFromUtf8(name);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) {
        throw EInOutError("Cannot expand the file name " + name + ": " +
                          SystemErrorText(LastSystemError()));
    }
    full.resize(length);
    return Utf8FromWide(WithoutLongPathPrefix(full));
}

TFileStamp FileStampOf(const std::string& name) {
    if (!IsUsableName(name)) return {};
    // Opened for no access, sharing everything: the writer and the reader of the file go on.
    const HANDLE file = CreateFileW(WideFileName(name).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION data{};
    const bool known = GetFileInformationByHandle(file, &data) != 0;
    CloseHandle(file);
    return known ? StampOfInformation(data) : TFileStamp{};
}

TFileStamp StampOfInformation(const BY_HANDLE_FILE_INFORMATION& data) {
    const auto size = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    const auto written = static_cast<long long>(
        static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
        data.ftLastWriteTime.dwLowDateTime);
    const auto index =
        static_cast<unsigned long long>(data.nFileIndexHigh) << 32 | data.nFileIndexLow;
    return {true, size, written * kNsPerFileTimeStep, data.dwVolumeSerialNumber, index};
}

std::string FollowLinks(const std::string& name) {
    // The system's own calls follow a link on the way; the name is the file.
    return name;
}

bool RemoveFile(const std::string& name) {
    if (!FileExists(name)) return true;
    DeleteFileW(WideFileName(name).c_str());
    return !FileExists(name);
}

void CreateFolders(const std::string& name) {
    DWORD error = ERROR_INVALID_NAME;
    if (IsUsableName(name)) {
        if (DirectoryExists(name)) return;
        const std::string parent = ParentOf(name);
        if (!parent.empty() && parent.size() < name.size()) CreateFolders(parent);
        error =
            CreateDirectoryW(WideFileName(name).c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
        if (DirectoryExists(name)) return;
        // A file in the folder's place.
        if (error == ERROR_SUCCESS) error = ERROR_ALREADY_EXISTS;
    }
    const std::string reason = SystemErrorText(static_cast<int>(error));
    throw EInOutError("Cannot create the folder \"" + name + "\". " + reason, reason);
}

}  // namespace tavisto
