/*
 * Fits text into fixed-size field buffers and reads it back. TStringField stores UTF-8 or
 * single-byte text in a zero-filled buffer of DataSize bytes. TWideStringField stores UTF-16 in
 * Size()+1 code units and converts to and from UTF-8 at its edges. Reads stop at the first NUL and
 * become Null when GetData fails. Writes cut at the first NUL, then to the field's size.
 */
#include "db/StringFields.h"

#include <algorithm>

#include "db/Utf16.h"

namespace tavisto {

std::string_view TextOfFieldSize(std::string_view text, int size) {
    // A negative size counts as zero, so any non-empty text comes back empty.
    const auto characters = static_cast<std::size_t>(std::max(size, 0));
    if (text.size() <= characters) return text;
    if (!IsValidUtf8(text)) return text.substr(0, characters);
    std::size_t end = 0;
    // Each pass takes one lead byte and skips the 10xxxxxx continuation bytes after it. For "äbc"
    // (C3 A4 62 63) and size 2, end moves to 2, then 3, and the result is "äb".
    for (std::size_t counted = 0; counted < characters && end < text.size(); ++counted) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

bool TStringField::ReadText(std::string& text) const {
    std::string buffer(static_cast<std::size_t>(DataSize()), '\0');
    if (!GetData(buffer.data())) return false;
    // The buffer starts zeroed, so c_str() ends the text at the first NUL GetData left.
    text.assign(buffer.c_str());
    return true;
}

Variant TStringField::Value() const {
    std::string text;
    return ReadText(text) ? Variant(std::move(text)) : Variant::Null();
}

std::string TStringField::AsString() const {
    std::string text;
    // A failed read leaves text empty, so null reads as "".
    ReadText(text);
    return text;
}

void TStringField::SetAsString(const std::string& text) {
    const std::string_view untilNul = std::string_view(text).substr(0, text.find('\0'));
    // The whole buffer form, which an engine may copy as it is.
    std::string buffer(static_cast<std::size_t>(DataSize()), '\0');
    const std::string_view kept = TextOfFieldSize(untilNul, Size());
    // At most 4*Size() bytes are kept, so at least the last byte of the DataSize buffer stays NUL.
    buffer.replace(0, kept.size(), kept);
    SetData(buffer.data());
}

bool TWideStringField::ReadText(std::u16string& text) const {
    // Size()+1 code units equals DataSize() bytes.
    std::u16string buffer(static_cast<std::size_t>(Size()) + 1, u'\0');
    if (!GetData(buffer.data())) return false;
    text.assign(buffer.c_str());
    return true;
}

Variant TWideStringField::Value() const {
    std::u16string text;
    return ReadText(text) ? Variant(Utf16ToUtf8(text)) : Variant::Null();
}

std::string TWideStringField::AsString() const {
    return Utf16ToUtf8(AsWideString());
}

void TWideStringField::SetAsString(const std::string& text) {
    SetAsWideString(Utf8ToUtf16(text));
}

std::u16string TWideStringField::AsWideString() const {
    std::u16string text;
    ReadText(text);
    return text;
}

void TWideStringField::SetAsWideString(std::u16string text) {
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    const auto size = static_cast<std::size_t>(Size());
    if (text.size() > size) {
        // If unit size-1 is a high surrogate, keeping it would strand half a pair. For Size 3 and
        // a, b, D83D, DE00, the text becomes "ab".
        const bool splitsPair = size > 0 && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF;
        text.resize(splitsPair ? size - 1 : size);
    }
    SetData(text.c_str());
}

}  // namespace tavisto
