#pragma once

// Folders of Windows tests listed and removed through the wide calls, which take paths longer
// than MAX_PATH in their "\\?\" form (the C++ library's folder walk does not).

#include <windows.h>

#include <set>
#include <string>

#include "platform/WideText.h"

namespace tavisto {

// The names in folder, without "." and "..".
inline std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(WideFileName(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(Utf8FromWide(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Removes folder with everything in it, read-only files too.
inline void RemoveTree(const std::string& folder) {
    for (const std::string& name : NamesIn(folder)) {
        const std::wstring path = WideFileName(folder + "\\" + name);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(path.c_str())) RemoveTree(folder + "\\" + name);
    }
    RemoveDirectoryW(WideFileName(folder).c_str());
}

}  // namespace tavisto
