#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/HostFiles.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"

namespace tavisto {

std::filesystem::path HostPath(const std::string& name) {
    // The C++ library's file calls take no "\\?\" names; its paths keep their plain form.
    return WideFromUtf8(name);
}

std::string Utf8Name(const std::filesystem::path& path) {
    return Utf8FromWide(WithoutLongPathPrefix(path.native()));
}

std::FILE* OpenForSharedReading(const std::string& name) {
    const HANDLE handle =
        CreateFileW(WideFileName(name).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const std::string reason = SystemErrorText(LastSystemError());
        throw EInOutError("Cannot open file \"" + name + "\". " + reason, reason);
    }
    // The C library takes the handle over and closes it with the stream.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "rb");
    if (file == nullptr) {
        if (descriptor < 0) {
            CloseHandle(handle);
        } else {
            _close(descriptor);
        }
        throw EInOutError("Cannot open file \"" + name + "\". Too many open files",
                          "Too many open files");
    }
    return file;
}

}  // namespace tavisto
