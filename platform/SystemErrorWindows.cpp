#include <windows.h>

#include "platform/SystemError.h"
#include "platform/WideText.h"

namespace tavisto {

namespace {

// The message for error in language; empty when the system has none in it.
std::wstring MessageIn(DWORD error, WORD language) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    return text;
}

}  // namespace

int LastSystemError() {
    return static_cast<int>(GetLastError());
}

void SetLastSystemError(int error) {
    SetLastError(static_cast<DWORD>(error));
}

std::string SystemErrorText(int error) {
    const auto code = static_cast<DWORD>(error);
    // The engine's messages are English; the system's reason joins them in the same language.
    std::wstring text = MessageIn(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (text.empty()) text = MessageIn(code, 0);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) return "System error " + std::to_string(code);
    return Utf8FromWide(text);
}

}  // namespace tavisto
