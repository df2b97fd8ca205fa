#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tavisto {

// Bytes from a table file or the host as the user should read them: as UTF-8 when they are
// valid UTF-8, otherwise as Windows-1252, the code page the suite writes its log in on Windows.
QString DecodeText(std::string_view bytes);
// The bytes that DecodeText shows as text in either of its forms: UTF-8 always; Windows-1252
// when text has such a form and those bytes are no valid UTF-8 (which DecodeText would read
// as UTF-8).
struct TTextBytes {
    std::string utf8;
    std::string windows1252;
    bool hasWindows1252 = false;
};
TTextBytes BytesShowing(const QString& text);
// Whether bytes hold one character above ASCII.
bool HasNonAscii(std::string_view bytes);
// As DecodeText, into text, whose memory serves again: for decoding many texts one by one.
void DecodeTextInto(std::string_view bytes, QString& text);
// A text on one line of tab-separated cells: each line break (CR LF, CR, LF and the Unicode
// line and paragraph separators) and each tab becomes a blank.
QString OnOneLine(QString text);

}  // namespace tavisto
