#pragma once

// Text fields: 8-bit text as stored (TStringField) and UTF-16 text (TWideStringField, exchanged
// with the rest of the program as UTF-8).

#include <string>
#include <string_view>

#include "db/Field.h"

namespace tavisto {

// Bytes of one character of UTF-8 at most.
inline constexpr int kMaxUtf8CharBytes = 4;

// What a text field of size characters keeps of text: valid UTF-8 up to the end of its size-th
// character, so never half a character; any other text (Windows-1252, one byte a character) its
// first size bytes.
std::string_view TextOfFieldSize(std::string_view text, int size);

class TStringField : public TField {
public:
    static constexpr int kDefaultSize = 20;

    TStringField() : TField(ftString, kDefaultSize) {}
    // Room for Size() characters of UTF-8 and a NUL.
    int DataSize() const override { return kMaxUtf8CharBytes * Size() + 1; }
    Variant Value() const override;
    std::string AsString() const override;
    // Keeps an empty text as an empty text; a longer text is cut to TextOfFieldSize.
    void SetAsString(const std::string& text) override;

protected:
    void AssignValue(const Variant& value) override { SetAsString(value.AsString()); }
    int DefaultDisplayWidth() const override { return Size(); }

private:
    bool ReadText(std::string& text) const;
};

class TWideStringField : public TField {
public:
    static constexpr int kDefaultSize = 20;

    TWideStringField() : TField(ftWideString, kDefaultSize) {}
    int DataSize() const override { return (Size() + 1) * 2; }
    // The text as UTF-8.
    Variant Value() const override;
    std::string AsString() const override;
    void SetAsString(const std::string& text) override;
    // The text in code units; null reads as the empty text. A longer text is cut to Size() code
    // units, never between the two halves of a surrogate pair.
    std::u16string AsWideString() const;
    void SetAsWideString(std::u16string text);

protected:
    void AssignValue(const Variant& value) override { SetAsString(value.AsString()); }
    int DefaultDisplayWidth() const override { return Size(); }

private:
    bool ReadText(std::u16string& text) const;
};

}  // namespace tavisto
