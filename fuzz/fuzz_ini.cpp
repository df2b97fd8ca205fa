// INI reader: the input is tavisto.ini in the settings folder, and the viewer looks up its log
// folder (LogPath of section Pfade). The folder always ends in the path delimiter; a value found
// is a part of the file, no longer than the reader's limit; names compare without regard to
// case, so the file in capitals finds the same key, its value in capitals.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/uOpParser.h"
#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

namespace tavisto::fuzz {
namespace {

// The settings file below a roaming folder of the process's own.
const std::string& SettingsFile() {
    static const std::string file = [] {
        setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
        std::filesystem::create_directories(SettingsFolder());
        return SettingsFolder() + std::string(kSettingsFileName);
    }();
    return file;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The LogPath value of the settings file as it stands; none when the key is missing.
std::optional<std::string> LogPathValue() {
    const TIniFile settings(SettingsFile());
    const std::string first = settings.ReadString(kLogPathSection, kLogPathKey, "<none>");
    const std::string second = settings.ReadString(kLogPathSection, kLogPathKey, "");
    if (first != second) return std::nullopt;
    return first;
}

void WriteSettings(std::string_view bytes) {
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavisto;
    using namespace tavisto::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteSettings(bytes);
    const std::string folder = LogFolder();
    FUZZ_CHECK(!folder.empty() && folder.back() == '/', Printable(folder));
    const std::optional<std::string> value = LogPathValue();
    if (value) {
        FUZZ_CHECK(value->size() <= TIniFile::kMaxIniValueLength, Printable(bytes));
        FUZZ_CHECK(bytes.find(*value) != std::string_view::npos, Printable(*value));
        FUZZ_CHECK(folder == ComposeLogFolder(*value, '/'), Printable(folder));
    } else {
        FUZZ_CHECK(folder == SettingsFolder(), Printable(folder));
    }
    WriteSettings(UpperAscii(bytes));
    const std::optional<std::string> upper = LogPathValue();
    FUZZ_CHECK(upper.has_value() == value.has_value(), Printable(bytes));
    if (value) FUZZ_CHECK(*upper == UpperAscii(*value), Printable(bytes));
    return 0;
}
