#pragma once

#include <cstdint>
#include <vector>

#include "app/DistinctTexts.h"

namespace tavisto {

// The place of each of texts in German dictionary order, each decoded as the grid shows it: "ä"
// with "a", "ß" as "ss", case ignored. Texts that collate equal share a place; places count
// from 0 without gaps. The texts are given back as soon as their keys are made: a column of
// nearly distinct texts holds as much again in keys. Raises std::runtime_error when the system
// has no collation to offer.
std::vector<std::uint64_t> CollationRanks(TDistinctTexts texts);

}  // namespace tavisto
