#pragma once

// The host's German collation with case ignored: differences of letter, and of "ä" against "a",
// count; differences of case do not. Its sort keys are bytes that, compared as unsigned bytes,
// order the texts as a German dictionary does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavisto {

class TGermanCollation {
public:
    // The ASCII characters whose key bytes are the same wherever they stand among each other,
    // and part from those of any other of them within their own bytes (none's bytes begin
    // another's), before what follows the last of them in a key. Texts of such characters
    // collate as the sequences of their places compare, a text before the longer ones it
    // begins; texts with the same places collate equal. A text that begins with such characters
    // has their key bytes first in its key, whatever follows.
    struct TAsciiPlaces {
        // Each character's place among them, from 1 and the same for characters that collate
        // equal ("a" and "A"); 0 for any other character.
        std::array<std::uint8_t, 128> place{};
        // The number of each character's key bytes; 0 for any other character.
        std::array<std::uint8_t, 128> keyBytes{};
    };

    // Raises std::runtime_error when the host has no German collation.
    TGermanCollation();
    ~TGermanCollation();
    TGermanCollation(const TGermanCollation&) = delete;
    TGermanCollation& operator=(const TGermanCollation&) = delete;

    // Appends the sort key of text to keys, its closing zero byte included. Raises
    // std::runtime_error when the host gives none.
    void AppendKey(std::u16string_view text, std::string& keys);

    // The eight bytes of the sort key of text from offset on, as a big-endian number, zeros
    // after the key's end (its closing zero byte included): what sorting needs of a key whose
    // texts mostly differ early, without the whole key. Raises as AppendKey.
    std::uint64_t KeyPart(std::u16string_view text, std::size_t offset);
    // As KeyPart for a text of bytes that reads the same as UTF-16 up to the part's end (ASCII),
    // where the host can make the part without the collator; none where it cannot or the text
    // holds another character before the part's end.
    std::optional<std::uint64_t> AsciiKeyPart(std::string_view text, std::size_t offset);

    // The places of the characters that have them; none where the host gives no such character.
    const TAsciiPlaces& AsciiPlaces() const;

    // The eight bytes of key from offset on, as KeyPart gives them.
    static std::uint64_t PartOf(std::string_view key, std::size_t offset) {
        std::uint64_t part = 0;
        for (std::size_t at = offset; at < offset + 8; ++at) {
            part = part << 8 | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
        }
        return part;
    }

private:
    // The host's collator, hidden so that callers see none of its headers.
    struct THostCollator;
    std::unique_ptr<THostCollator> host_;
};

}  // namespace tavisto
