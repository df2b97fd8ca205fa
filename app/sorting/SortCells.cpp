/*
 * Keeps a key column's numbers in the narrowest of four unsigned lists, re-encoding them as they
 * arrive. Clear starts an empty one-byte list and remembers how many cells to make room for.
 * Append tracks the lowest and highest nonzero number and calls Widen when a number falls outside
 * what the current list and offset can hold; Widen copies every cell into the new list under a new
 * offset. Rank rewrites a text column's numbers as collation places and resets the bounds from
 * them.
 */
#include "app/sorting/SortCells.h"

#include <algorithm>
#include <type_traits>

namespace tavisto {

namespace {

// The type of the cells in a list.
template <typename TList>
using TStoredIn = typename std::decay_t<TList>::value_type;

// The highest cell a list of the given variant index stores.
std::uint64_t HighestStored(std::size_t index) {
    // Gives 255, 65535 and 2^32-1 for indexes 0 to 2, and any number for index 3; stored 0 is kept
    // for the number 0, so other numbers use 1 up to this value.
    return index == 3 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 << index)) - 1;
}

}  // namespace

void TSortCells::Clear(std::size_t count) {
    lists_ = TLargeVector<std::uint8_t>();
    std::get<0>(lists_).reserve(count);
    room_ = count;
    offset_ = 0;
    // Starts inverted so that the first nonzero number sets both bounds.
    lowest_ = ~std::uint64_t{0};
    highest_ = 0;
}

void TSortCells::Append(std::uint64_t number) {
    if (number != 0) {
        lowest_ = std::min(lowest_, number);
        highest_ = std::max(highest_, number);
        // A number at or below offset_ would store as 0 or wrap, and one too far above would not
        // fit; either way the list is rebuilt, perhaps at the same width under a new offset.
        if (number <= offset_ || number - offset_ > HighestStored(lists_.index())) Widen();
    }
    const std::uint64_t stored = number == 0 ? 0 : number - offset_;
    std::visit(
        [stored](auto& cells) { cells.push_back(static_cast<TStoredIn<decltype(cells)>>(stored)); },
        lists_);
}

void TSortCells::Widen() {
    // The narrowest list that holds every number so far, without offset when it can; with one,
    // the numbers in the middle of what it holds, so that those to come may lie on either side.
    std::size_t index = lists_.index();
    while (index < 3 && highest_ - lowest_ >= HighestStored(index)) ++index;
    std::uint64_t offset = 0;
    if (index < 3 && highest_ > HighestStored(index)) {
        const std::uint64_t spare = HighestStored(index) - 1 - (highest_ - lowest_);
        // Half the unused room goes below the lowest number, and the min keeps the offset from
        // dropping below 0. For a one-byte list with lowest_ 1000 and highest_ 1100: spare is 154
        // and offset is 922, so cells run from 78 to 178, with 77 free on each side.
        offset = lowest_ - 1 - std::min(lowest_ - 1, spare / 2);
    }
    TLists wider;
    switch (index) {
        case 0:
            wider = TLargeVector<std::uint8_t>();
            break;
        case 1:
            wider = TLargeVector<std::uint16_t>();
            break;
        case 2:
            wider = TLargeVector<std::uint32_t>();
            break;
        default:
            wider = TLargeVector<std::uint64_t>();
            break;
    }
    const std::uint64_t oldOffset = offset_;
    std::visit(
        [&](const auto& cells, auto& widerCells) {
            using TStored = TStoredIn<decltype(widerCells)>;
            // Reserves for every record given to Clear, not only those so far, so appends after a
            // widening need not reallocate.
            widerCells.reserve(std::max(room_, cells.size()));
            for (const std::uint64_t stored : cells) {
                widerCells.push_back(
                    static_cast<TStored>(stored == 0 ? 0 : stored + oldOffset - offset));
            }
        },
        lists_, wider);
    lists_ = std::move(wider);
    offset_ = offset;
}

void TSortCells::Rank(const TLargeVector<std::uint64_t>& rankOf) {
    std::visit(
        [&rankOf](auto& cells) {
            using TStored = TStoredIn<decltype(cells)>;
            for (TStored& cell : cells) cell = static_cast<TStored>(rankOf[cell]);
        },
        lists_);
    // Bounds come from every rank in rankOf, skipping 0 as Append does, not only from the ranks
    // that some cell uses.
    lowest_ = ~std::uint64_t{0};
    highest_ = 0;
    for (const std::uint64_t rank : rankOf) {
        if (rank == 0) continue;
        lowest_ = std::min(lowest_, rank);
        highest_ = std::max(highest_, rank);
    }
}

// Counts capacity, so room reserved for records not yet appended is included.
std::size_t TSortCells::Bytes() const {
    return std::visit(
        [](const auto& cells) { return cells.capacity() * sizeof(TStoredIn<decltype(cells)>); },
        lists_);
}

}  // namespace tavisto
