#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/DistinctTexts.h"
#include "platform/GermanCollation.h"

namespace tavisto {

// The host's German collation (platform/GermanCollation.h) of texts given as bytes: differences
// of letter (and of "ä" against "a") count, of case not. Its sort keys are bytes that compare as
// the texts collate. Raises std::runtime_error when the system has no collation to offer.
class TGermanCollator {
public:
    // Appends the sort key of bytes, decoded as the grid shows them, to keys, its closing zero
    // byte included.
    void AppendKey(std::string_view bytes, std::string& keys);
    // The eight bytes of the sort key of bytes from offset on, as TGermanCollation::KeyPart
    // gives them.
    std::uint64_t KeyPart(std::string_view bytes, std::size_t offset);
    // The ASCII characters whose places order texts as their keys do.
    const TGermanCollation::TAsciiPlaces& Places() const { return collation_.AsciiPlaces(); }

private:
    // bytes decoded as the grid shows them.
    std::u16string_view Decoded(std::string_view bytes);

    TGermanCollation collation_;
    // Used again for every text.
    QString text_;
    std::u16string ascii_;
};

// The place of each of texts in German dictionary order, each decoded as the grid shows it: "ä"
// with "a", "ß" as "ss", case ignored. Texts that collate equal share a place; places count
// from 0 without gaps. No text's whole key is kept: texts are ordered by eight bytes of their
// keys at a time, and only texts that share the bytes so far are looked at again. Where texts of
// ASCII share their beginning they go on eight characters at a time, by the places that the
// collation gives those characters (TGermanCollation::AsciiPlaces), which needs no key. The
// texts are given back before the places are made. Raises std::runtime_error when the system has no
// collation to offer.
TLargeVector<std::uint64_t> CollationRanks(TDistinctTexts texts);

}  // namespace tavisto
