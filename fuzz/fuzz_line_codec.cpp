// Line codec: the cut of a line in its three modes against the rules applied one character at a
// time; quoting and unquoting field texts, alone and joined into a line; StripLineBreaks and
// TrimBlanks; the loader's one-pass scanner against the line reader and the cut on the same
// bytes, fed in pieces of a size the input chooses.
//
// Input: a mode byte, a separator byte, then the text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvDataScan.h"
#include "csv/CsvParse.h"
#include "csv/CsvRecordReader.h"
#include "csv/CsvStream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Exceptions.h"

namespace tavisto::fuzz {
namespace {

using Starts = std::vector<int>;

// Separators the table accepts, and one of any other value the input names.
char SeparatorOf(std::uint8_t choice) {
    constexpr char kCommon[] = {';', ',', '\t', ' ', '|', ':', '~', '\x0B'};
    return choice < 0x80 ? kCommon[choice % sizeof kCommon] : static_cast<char>(choice);
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The cut as the rules say it, one character at a time; none when it raises.
std::optional<Starts> CutByTheRules(std::string_view text, char separator, bool quoteAware,
                                    bool backslashEscapes) {
    if (text.size() >= static_cast<std::size_t>(kCutPositionLimit)) return std::nullopt;
    Starts starts = {0};
    bool inQuotes = false;
    bool skipNext = false;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (quoteAware && inQuotes) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            if ((backslashEscapes && c == '\\') ||
                (c == '"' && p + 1 < text.size() && text[p + 1] == '"')) {
                skipNext = true;
                continue;
            }
        }
        if (quoteAware && c == '"') inQuotes = !inQuotes;
        if (c == separator && !inQuotes) {
            if (starts.size() == static_cast<std::size_t>(kMaxColumns)) return std::nullopt;
            starts.push_back(static_cast<int>(p) + 1);
        }
    }
    return starts;
}

std::optional<Starts> Cut(std::string_view text, char separator, bool quoteAware,
                          bool backslashEscapes) {
    try {
        const ColumnStarts cut =
            SplitLineIntoColumns(text, separator, quoteAware, backslashEscapes);
        return Starts(cut.Starts.begin(), cut.Starts.begin() + cut.Count);
    } catch (const ERangeError&) {
        return std::nullopt;
    }
}

void CheckCut(std::string_view text, char separator) {
    for (const int mode : {0, 1, 3}) {
        const bool quoteAware = (mode & 1) != 0;
        const bool backslash = (mode & 2) != 0;
        FUZZ_CHECK(Cut(text, separator, quoteAware, backslash) ==
                       CutByTheRules(text, separator, quoteAware, backslash),
                   "mode " + std::to_string(mode) + ": " + Printable(text));
    }
}

void CheckStripAndTrim(std::string_view text) {
    const std::string_view stripped = StripLineBreaks(text);
    FUZZ_CHECK(text.starts_with(stripped), Printable(text));
    bool onlyBreaks = true;
    for (const char c : text) onlyBreaks = onlyBreaks && IsLineBreak(c);
    if (onlyBreaks) {
        FUZZ_CHECK(stripped == text, Printable(text));
    } else {
        FUZZ_CHECK(!IsLineBreak(stripped.back()), Printable(text));
        for (const char c : text.substr(stripped.size()))
            FUZZ_CHECK(IsLineBreak(c), Printable(text));
    }
    const std::string_view trimmed = TrimBlanks(text);
    FUZZ_CHECK(text.find(trimmed) != std::string_view::npos, Printable(text));
    if (!trimmed.empty()) {
        FUZZ_CHECK(trimmed.front() != ' ' && trimmed.front() != '\t', Printable(text));
        FUZZ_CHECK(trimmed.back() != ' ' && trimmed.back() != '\t', Printable(text));
    }
}

// Each piece of the text between separators is quoted; the line of the quoted pieces is cut into
// as many columns, and each column unquotes to its piece.
void CheckQuotedLine(std::string_view text, char separator, bool enquoteBackslash) {
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        pieces.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    if (pieces.size() > static_cast<std::size_t>(kMaxColumns)) return;
    bool flag = enquoteBackslash;
    std::string line;
    std::vector<std::string> quoted;
    for (const std::string_view piece : pieces) {
        bool aloneFlag = enquoteBackslash;
        const std::string alone = EnquoteText(piece, aloneFlag);
        FUZZ_CHECK(DequoteText(alone, aloneFlag) == piece, Printable(piece));
        quoted.push_back(EnquoteText(piece, flag));
        if (quoted.size() > 1) line += separator;
        line += quoted.back();
    }
    if (line.size() >= static_cast<std::size_t>(kCutPositionLimit)) return;
    const ColumnStarts cut = SplitLineIntoColumns(line, separator, true, flag);
    FUZZ_CHECK(cut.Count == static_cast<int>(pieces.size()), Printable(line));
    for (int k = 0; k < cut.Count; ++k) {
        const std::size_t first = cut.Starts[k];
        const std::size_t end = k + 1 < cut.Count ? cut.Starts[k + 1] - 1u : line.size();
        const std::string_view column = std::string_view(line).substr(first, end - first);
        FUZZ_CHECK(column == quoted[k], Printable(line));
        FUZZ_CHECK(DequoteText(column, flag) == pieces[k], Printable(line));
    }
}

struct CutLine {
    std::string Text;
    std::optional<Starts> ColumnStarts;
    bool Damaged = false;
    bool operator==(const CutLine&) const = default;
};

std::vector<CutLine> ScanInPieces(std::string_view bytes, char separator, std::size_t piece,
                                  bool useAvx2) {
    CsvLineScanner scanner(separator, static_cast<std::size_t>(kMaxLineLength), useAvx2);
    std::vector<CutLine> lines;
    const auto onLine = [&](std::string_view line, const ColumnStarts& starts, bool tooMany) {
        std::optional<Starts> cut;
        if (!tooMany) cut = Starts(starts.Starts.begin(), starts.Starts.begin() + starts.Count);
        lines.push_back({std::string(line), cut, scanner.LineIsDamaged()});
    };
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        scanner.Feed(bytes.substr(at, piece), onLine);
    }
    scanner.Finish(onLine);
    return lines;
}

// The lines as the record reader and the cut give them, up to the first line too long to load.
std::vector<CutLine> ReadLineByLine(std::string_view bytes, char separator) {
    TCsvStream stream(WriteScratchFile("codec.csv", bytes), TCsvStream::Mode::Read);
    TCsvRecordReader reader(stream, false);
    std::vector<CutLine> lines;
    while (!reader.AtEnd()) {
        // As the loader does, a line is measured before the line breaks at its end are stripped
        // (only a last line that ends inside quotes has any).
        const std::string_view raw = reader.Read(static_cast<std::size_t>(kMaxLineLength));
        if (reader.Damaged()) {
            lines.push_back({std::string(raw), Starts{0}, true});
            continue;
        }
        if (raw.size() > static_cast<std::size_t>(kMaxLineLength)) {
            lines.push_back({std::string(raw), std::nullopt});
            break;
        }
        const std::string_view line = StripLineBreaks(raw);
        if (line.empty()) continue;
        lines.push_back({std::string(line), Cut(line, separator, true, false)});
    }
    return lines;
}

void CheckScanner(std::string_view bytes, char separator, std::size_t piece) {
    const std::vector<CutLine> expected = ReadLineByLine(bytes, separator);
    for (const bool useAvx2 : {true, false}) {
        std::vector<CutLine> scanned = ScanInPieces(bytes, separator, piece, useAvx2);
        // A line too long is handed out by both with at least its first kMaxLineLength + 1
        // characters, not necessarily as many; the loader stops there.
        for (std::size_t i = 0; i < scanned.size(); ++i) {
            const std::string& text = scanned[i].Text;
            if (text.size() <= static_cast<std::size_t>(kMaxLineLength)) continue;
            FUZZ_CHECK(
                i + 1 == expected.size() && !expected[i].ColumnStarts &&
                    (expected[i].Text.starts_with(text) || text.starts_with(expected[i].Text)),
                Printable(bytes));
            scanned[i] = expected[i];
            scanned.resize(i + 1);
            break;
        }
        FUZZ_CHECK(scanned == expected, (useAvx2 ? "AVX2: " : "SSE2: ") + Printable(bytes));
    }
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavisto::fuzz;
    InputReader input(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::uint8_t mode = input.Byte();
    const char separator = SeparatorOf(input.Byte());
    const std::string_view text = input.Rest();
    CheckCut(text, separator);
    CheckStripAndTrim(text);
    CheckQuotedLine(text, separator, (mode & 1) != 0);
    if (separator != '"' && separator != '\r' && separator != '\n' && separator != '\0') {
        CheckScanner(text, separator, 1 + (mode >> 1));
    }
    return 0;
}
