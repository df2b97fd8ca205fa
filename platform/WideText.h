#pragma once

// File names and texts between the system's UTF-8 and the UTF-16 of the Windows API; for the
// platform layer's Windows files.

#include <string>
#include <string_view>

namespace tavisto {

// A text that is not valid UTF-8 is read as Windows-1252, the code page in which the suite
// writes its settings and its log on Windows.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view wide);

// The name for the wide file calls: a name of MAX_PATH characters or more (with the room a
// folder needs for its files) in its "\\?\" form, which has no such limit.
std::wstring WideFileName(const std::string& name);

// The "\\?\" form of a full path: "\\?\C:\a" for "C:\a", "\\?\UNC\server\share" for
// "\\server\share"; a path in that form already stays as it is.
std::wstring LongPathForm(std::wstring_view fullPath);

// name without the "\\?\" of its long form.
std::wstring WithoutLongPathPrefix(std::wstring_view name);

}  // namespace tavisto
