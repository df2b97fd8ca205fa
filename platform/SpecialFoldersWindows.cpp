/*
 * Looks up the system's special folders as UTF-8 text. The roaming application-data folder goes
 * through the known-folder call, whose returned text is freed with CoTaskMemFree; any other csidl
 * goes through SHGetFolderPathW into a MAX_PATH buffer. Any failure gives an empty string.
 */
#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "platform/SpecialFolders.h"
#include "platform/WideText.h"

namespace tavisto {

namespace {

struct TaskMemoryFree {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

std::string KnownFolderPath(REFKNOWNFOLDERID folder) {
    wchar_t* rawPath = nullptr;
    const HRESULT result = SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &rawPath);
    // The path is the caller's to free even when the call failed.
    const std::unique_ptr<wchar_t, TaskMemoryFree> path(rawPath);
    if (FAILED(result) || !path) return {};
    return Utf8FromWide(path.get());
}

}  // namespace

std::string SpecialFolderLocation(int csidl) {
    if (csidl == kCsidlAppData) return KnownFolderPath(FOLDERID_RoamingAppData);
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return Utf8FromWide(path);
}

}  // namespace tavisto
