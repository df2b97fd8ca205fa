#pragma once

#include <QString>
#include <string_view>

namespace tavisto {

// Bytes from a table file or the host as the user should read them: as UTF-8 when they are
// valid UTF-8, otherwise as Windows-1252, the code page the suite writes its log in on Windows.
QString DecodeText(std::string_view bytes);
// As DecodeText, into text, whose memory serves again: for decoding many texts one by one.
void DecodeTextInto(std::string_view bytes, QString& text);
// A text on one line of tab-separated cells: each line break (CR LF, CR, LF and the Unicode
// line and paragraph separators) and each tab becomes a blank.
QString OnOneLine(QString text);

}  // namespace tavisto
