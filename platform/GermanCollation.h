#pragma once

// The host's German collation with case ignored: differences of letter, and of "ä" against "a",
// count; differences of case do not. Its sort keys are bytes that, compared as unsigned bytes,
// order the texts as a German dictionary does.

#include <memory>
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

private:
    // The host's collator, hidden so that callers see none of its headers.
    struct THostCollator;
    std::unique_ptr<THostCollator> host_;
};

}  // namespace tavisto
