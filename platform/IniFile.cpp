/*
 * Reads one value from an INI-style file on demand: each ReadString call opens the file again and
 * scans it line by line, with nothing cached between calls. Every line is trimmed of blanks, and a
 * UTF-8 byte order mark is dropped from the first line. Blank lines and lines starting with ";"
 * are skipped. A "[name]" line switches the current section, and the first "name=value" line
 * inside a matching section gives the value. Section and key names match regardless of ASCII case.
 */
#include "platform/IniFile.h"

#include <fstream>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/HostFiles.h"

namespace tavisto {

namespace {

// A longer line keeps only its start: no name or value of interest is that long, and a file
// that is one endless line must not exhaust memory.
constexpr std::size_t kMaxKeptLineLength = 64 * 1024;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// '\n' is not among these because ReadLine already ends lines there; '\r' is, so CRLF lines lose
// it when trimmed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold, so UTF-8 bytes above 127 must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// Reads one line without its LF into line; false at the end of the input.
bool ReadLine(std::streambuf& input, std::string& line) {
    using Traits = std::char_traits<char>;
    line.clear();
    // Reading the first byte separately tells the end of input from an empty line, so a final LF
    // does not yield an extra empty line.
    Traits::int_type c = input.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    while (!Traits::eq_int_type(c, Traits::eof()) && Traits::to_char_type(c) != '\n') {
        // Bytes past the limit are still consumed, so the next line starts after this line's LF.
        if (line.size() < kMaxKeptLineLength) line += Traits::to_char_type(c);
        c = input.sbumpc();
    }
    return true;
}

// The name of a "[name]" line (trimmed text, blanks around the name allowed), or none.
std::optional<std::string_view> SectionName(std::string_view line) {
    // Needs non-empty text, which FindValue ensures. Taking the last ']' means "[x] ; note" gives
    // "x" and "[a]b]" gives "a]b".
    if (line.front() != '[') return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(line.substr(1, close - 1));
}

std::string ValueText(std::string_view raw) {
    std::string_view value = TrimBlanks(raw);
    // Quotes go only when both ends match: 'abc' gives abc, while "abc' stays as written. The cut
    // to the length limit comes after unquoting.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (quoted) value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, TIniFile::kMaxIniValueLength));
}

std::optional<std::string> FindValue(const std::string& fileName, std::string_view section,
                                     std::string_view ident) {
    // A missing or unopenable file gives none, so ReadString returns the default instead of
    // raising.
    if (!FileExists(fileName)) return std::nullopt;
    std::ifstream file(HostPath(fileName), std::ios::binary);
    if (!file) return std::nullopt;
    std::string line;
    bool inSection = false;
    for (bool firstLine = true; ReadLine(*file.rdbuf(), line); firstLine = false) {
        std::string_view text = line;
        if (firstLine && text.starts_with(kUtf8ByteOrderMark)) {
            text.remove_prefix(kUtf8ByteOrderMark.size());
        }
        text = TrimBlanks(text);
        if (text.empty() || text.front() == ';') continue;
        if (const auto name = SectionName(text)) {
            inSection = SameName(*name, section);
            continue;
        }
        // Splitting at the first '=' lets values contain '=' but keys cannot.
        const std::size_t equals = text.find('=');
        if (inSection && equals != std::string_view::npos &&
            SameName(TrimBlanks(text.substr(0, equals)), ident)) {
            // The first match wins; later duplicates, even in a repeated section, are never read.
            return ValueText(text.substr(equals + 1));
        }
    }
    return std::nullopt;
}

}  // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
    std::optional<std::string> value = FindValue(fileName_, section, ident);
    // A key with an empty value yields an empty string, not the default.
    return value ? std::move(*value) : std::string(defaultValue);
}

}  // namespace tavisto
