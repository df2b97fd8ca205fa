#pragma once

// The host's German collation with case ignored: differences of letter, and of "ä" against "a",
// count; differences of case do not. Its sort keys are bytes that, compared as unsigned bytes,
// order the texts as a German dictionary does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavisto {

class TGermanCollation {
public:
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
