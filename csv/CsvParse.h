#pragma once

// The line codec of the table file: where a line ends, how a line is cut into columns, and how one
// field text is quoted and unquoted. Texts are bytes exactly as in the file; nothing here knows
// about field types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavisto {

// Most columns a line may have.
inline constexpr int kMaxColumns = 120;
// SplitLineIntoColumns refuses texts of this many characters or more.
inline constexpr int kCutPositionLimit = 16384;
// Longest data line the loader accepts.
inline constexpr int kMaxLineLength = 16382;
// Header items longer than this are not trimmed by the limited form of TrimBlanks.
inline constexpr std::size_t kHeaderItemTrimLimit = 1024;

// Where the columns of a line start. Starts[0] is 0; Starts[k] is one past the separator that
// opened column k. Only the first Count entries are meaningful; the array leaves room for the end
// mark a row stores after them.
struct ColumnStarts {
    int Count = 0;
    std::array<std::uint16_t, kMaxColumns + 2> Starts;
};

// Cuts a line into columns. quoteAware: double quotes group text so that separators inside do
// not split; a pair of quotes inside a quoted section is one literal quote; with
// backslashEscapes a backslash inside a quoted section takes the next character literally.
// Without quoteAware every separator splits.
// Raises ERangeError "CsvData - Internal Limit of MAXCOLUMNS (120) reached. CSV Data has too many
// columns" when a 121st column opens or the text has 16384 characters or more. Allocates nothing.
ColumnStarts SplitLineIntoColumns(std::string_view text, char separator, bool quoteAware,
                                  bool backslashEscapes);

// Where column k (0 or more) of text lies as SplitLineIntoColumns would cut it quote-aware, found
// without cutting the columns after it: the raw column, separators excluded, blanks not trimmed;
// empty when the text has fewer columns. False, with column unset, when a quote comes before the
// column's end (the rules of quotes then need the full cut).
bool FindUnquotedColumn(std::string_view text, char separator, int k, std::string_view& column);

// The text in double quotes, inner quotes doubled, and backslashes doubled when enquoteBackslash
// is on. CR and LF are copied as they are: inside quotes the line reader keeps them. (Turning
// backslash escapes on for a text with a line break would make every text quoted before, and
// every line loaded without escapes, read back differently.)
std::string EnquoteText(std::string_view text, bool enquoteBackslash);

// The content of a quoted text: the first and last characters are dropped unexamined, a doubled
// quote becomes one quote. With enquoteBackslash, backslash escapes are undone as well (\n, \r,
// \s, \t become LF, CR, space, TAB; any other escaped character stands for itself). Texts shorter
// than two characters give the empty text.
std::string DequoteText(std::string_view text, bool enquoteBackslash);

// Whether a record, as the line reader ends records, holds a line break inside a quoted section
// that opened within a field rather than at its start (blanks aside): a stray quote, such as an
// inch mark, that joined lines of the file into one record. A doubled quote inside a quoted
// section is a literal quote, as for the cut.
bool StrayQuoteSpansLineBreak(std::string_view record, char separator);

// The length of record's first line when the record is the span of a stray quote: a quote that
// spans line breaks and is still open where the text ends, or that makes the record longer than
// longest. The span is cut back to that first line, a damaged line, so that the lines after it
// are read as lines of their own. npos when record is no such span, or when its first line is
// longer than longest itself (a line too long, not a damaged one). Quotes toggle as the line-end
// rule has them (EndOfLine); with backslash escapes the cut must find them open too.
std::size_t DamagedLineLength(std::string_view record, std::size_t longest, bool backslashEscapes);

// The line breaks in text as an editor counts them: a CR LF, a lone CR and a lone LF each end a
// line.
std::int64_t CountLineBreaks(std::string_view text);

// Where the line after the line break at lineBreak of text begins: past a CR LF as one.
std::size_t AfterLineBreak(std::string_view text, std::size_t lineBreak);

// The text without trailing CR and LF characters. A text made only of CR and LF characters (or
// empty) is returned unchanged.
std::string_view StripLineBreaks(std::string_view text);

// The text without leading and trailing spaces and TABs (no other characters count as blanks).
std::string_view TrimBlanks(std::string_view text);

// As above for texts of at most maxLength characters; longer texts are returned unchanged.
std::string_view TrimBlanks(std::string_view text, std::size_t maxLength);

// The line-end rule of the table file. Every double quote toggles an in-quotes state (the rule
// knows no escapes); outside quotes an LF, a CR, or a CR followed by an LF ends a line; inside
// quotes CR and LF belong to the line. A reader feeds a line's bytes block by block to
// FindTerminator and, on a CR, consumes an LF that directly follows it, even in the next block.
class EndOfLine {
public:
    // Starts a new line: outside quotes.
    void Reset() { inQuotes_ = false; }

    // Offset of the CR or LF in block that ends the current line, or block.size() when the block
    // holds none; the quotes passed over update the in-quotes state.
    std::size_t FindTerminator(std::string_view block);

    bool InQuotes() const { return inQuotes_; }

private:
    bool inQuotes_ = false;
};

}  // namespace tavisto
