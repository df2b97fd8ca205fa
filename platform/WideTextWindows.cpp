/*
 * Converts text between UTF-8 and the UTF-16 of the Windows API, trying strict UTF-8 first and
 * falling back to Windows-1252. Names too long for plain paths are made full with GetFullPathNameW
 * and given the "\\?\" or "\\?\UNC\" prefix, which WithoutLongPathPrefix strips again.
 */
#include <windows.h>

#include "platform/WideText.h"

namespace tavisto {

namespace {

constexpr UINT kWindows1252 = 1252;
constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
// A folder's name must leave room for an 8.3 file name in it.
constexpr std::size_t kLongestShortName = MAX_PATH - 12;

// Asks once for the length, then converts into a string of exactly that size; a failed conversion
// reports length 0 and so yields an empty string.
std::wstring Decode(UINT codePage, DWORD flags, std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    std::wstring wide = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    // An empty result for non-empty input means the strict UTF-8 decode failed, so the bytes are
    // read again as Windows-1252.
    return wide.empty() ? Decode(kWindows1252, 0, text) : wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring WideFileName(const std::string& name) {
    std::wstring wide = WideFromUtf8(name);
    // A name of 250 characters reaches MAX_PATH - 12 = 248 and is given the long form; shorter
    // names and ones already prefixed pass unchanged.
    if (wide.size() < kLongestShortName || wide.starts_with(kLongPrefix)) return wide;
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // If the path cannot be resolved, or no longer fits the size first reported, the plain name is
    // used.
    if (written == 0 || written >= length) return wide;
    full.resize(written);
    return LongPathForm(full);
}

std::wstring LongPathForm(std::wstring_view fullPath) {
    if (fullPath.starts_with(kLongPrefix)) return std::wstring(fullPath);
    if (fullPath.starts_with(L"\\\\")) {
        return std::wstring(kLongUncPrefix) + std::wstring(fullPath.substr(2));
    }
    return std::wstring(kLongPrefix) + std::wstring(fullPath);
}

std::wstring WithoutLongPathPrefix(std::wstring_view name) {
    if (name.starts_with(kLongUncPrefix)) {
        return L"\\\\" + std::wstring(name.substr(kLongUncPrefix.size()));
    }
    if (name.starts_with(kLongPrefix)) return std::wstring(name.substr(kLongPrefix.size()));
    return std::wstring(name);
}

}  // namespace tavisto
