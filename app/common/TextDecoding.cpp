#include "app/common/TextDecoding.h"

#include <QRegularExpression>
#include <array>
#include <optional>

#include "db/Utf16.h"

namespace tavisto {

namespace {

// Windows-1252 for 0x80 to 0x9F; the five bytes the code page leaves undefined map to the C1
// control of the same value, as the Windows conversion does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1252 and ASCII alike: ASCII is the code page's lower half.
void DecodeCp1252Into(std::string_view bytes, QString& text) {
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte <= 0x9F) ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    }
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Bytes with at least one above ASCII.
void DecodeNonAsciiInto(std::string_view bytes, QString& text) {
    if (IsValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        DecodeCp1252Into(bytes, text);
    }
}

// The Windows-1252 byte of c; none for a character the code page lacks.
std::optional<char> Cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

bool HasNonAscii(std::string_view bytes) {
    return !IsAscii(bytes);
}

TTextBytes BytesShowing(const QString& text) {
    TTextBytes bytes;
    bytes.utf8 = text.toStdString();
    bytes.hasWindows1252 = true;
    for (const QChar c : text) {
        const std::optional<char> byte = Cp1252Byte(c.unicode());
        if (!byte) {
            bytes.hasWindows1252 = false;
            break;
        }
        bytes.windows1252.push_back(*byte);
    }
    bytes.hasWindows1252 = bytes.hasWindows1252 && !IsValidUtf8(bytes.windows1252);
    if (!bytes.hasWindows1252) bytes.windows1252.clear();
    return bytes;
}

QString DecodeText(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QString text;
    DecodeNonAsciiInto(bytes, text);
    return text;
}

void DecodeTextInto(std::string_view bytes, QString& text) {
    if (IsAscii(bytes)) {
        DecodeCp1252Into(bytes, text);
    } else {
        DecodeNonAsciiInto(bytes, text);
    }
}

QString OnOneLine(QString text) {
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|[\r\n\t\u0085\u2028\u2029]"));
    return text.replace(kBreaks, QStringLiteral(" "));
}

}  // namespace tavisto
