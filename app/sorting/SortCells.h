#pragma once

#include <cstdint>
#include <variant>

#include "csv/CsvRowArena.h"

namespace tavisto {

// A key column's cells, one number per record, each kept in as few bytes as the numbers so far
// need: 1, 2 or 4, less an offset common to the column where the numbers are large but close
// together (the seconds of a log's dates), else 8. A column of names costs a byte per record,
// one of dates four, where every cell took eight. Stored cells order as their numbers do and 0
// is stored as 0, so a sort reads and compares them as they are stored.
class TSortCells {
public:
    using TLists = std::variant<TLargeVector<std::uint8_t>, TLargeVector<std::uint16_t>,
                                TLargeVector<std::uint32_t>, TLargeVector<std::uint64_t>>;

    // Forgets every cell and makes room for count of a byte each.
    void Clear(std::size_t count);
    void Append(std::uint64_t number);
    std::size_t Size() const {
        return std::visit([](const auto& cells) { return cells.size(); }, lists_);
    }
    // The stored cell of record.
    std::uint64_t operator[](std::size_t record) const {
        switch (lists_.index()) {
            case 0:
                return (*std::get_if<0>(&lists_))[record];
            case 1:
                return (*std::get_if<1>(&lists_))[record];
            case 2:
                return (*std::get_if<2>(&lists_))[record];
            default:
                return (*std::get_if<3>(&lists_))[record];
        }
    }
    // Calls visit with the list of stored cells, for a pass over all of them.
    template <typename Visitor>
    decltype(auto) Visit(Visitor&& visit) {
        return std::visit(visit, lists_);
    }
    // Replaces every number n by rankOf[n]. Requires: the numbers are a text column's, counted
    // from 0 up, and no rank is above the highest of them.
    void Rank(const TLargeVector<std::uint64_t>& rankOf);
    // Memory held by the cells.
    std::size_t Bytes() const;

private:
    // Stores the cells so far again in the fewest bytes that hold lowest_ to highest_.
    void Widen();

    TLists lists_;
    std::size_t room_ = 0;
    // A stored cell other than 0 is its number less offset_.
    std::uint64_t offset_ = 0;
    // Of the numbers other than 0.
    std::uint64_t lowest_ = ~std::uint64_t{0};
    std::uint64_t highest_ = 0;
};

}  // namespace tavisto
