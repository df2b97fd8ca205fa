#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/sorting/DistinctTexts.h"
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

private:
    TGermanCollation collation_;
    // Used again for every text.
    QString text_;
};

// The place of each of texts in German dictionary order, each decoded as the grid shows it: "ä"
// with "a", "ß" as "ss", case ignored. Texts that collate equal share a place; places count
// from 0 without gaps. The texts are given back as soon as their keys are made: a column of
// nearly distinct texts holds as much again in keys. Raises std::runtime_error when the system
// has no collation to offer.
std::vector<std::uint64_t> CollationRanks(TDistinctTexts texts);

}  // namespace tavisto
