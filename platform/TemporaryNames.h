#pragma once

// The names of the temporary files in which new contents are written beside a file:
// "." + the file's name + ".~" + hexadecimal digits + ".tmp". For the platform layer's files.

#include <cctype>
#include <string_view>

namespace tavisto {

inline constexpr std::string_view kTemporaryMark = ".~";
inline constexpr std::string_view kTemporaryEnd = ".tmp";

// Whether name (a folder entry) is such a temporary file of a file whose name begins with stem.
inline bool IsTemporaryOf(std::string_view name, std::string_view stem) {
    if (!name.starts_with('.') || !name.substr(1).starts_with(stem) ||
        !name.ends_with(kTemporaryEnd)) {
        return false;
    }
    name.remove_suffix(kTemporaryEnd.size());
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark + kTemporaryMark.size() == name.size()) {
        return false;
    }
    for (const char c : name.substr(mark + kTemporaryMark.size())) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

}  // namespace tavisto
