#pragma once

#include <vector>

#include "csv/CsvRowArena.h"

namespace tavisto {

// A sort's lists of a million entries and more are first touched as they are filled, which costs
// several times less in huge pages (the row store's large blocks) than in small ones.
template <typename T>
using TLargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace tavisto
