#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tavisto {

// Sorts first to last in place by the bits of numberOf(element), a std::uint64_t, from
// shift + 7 down: one byte per level, each element moved straight to its byte's bucket (an
// American flag sort), short ranges by insertion; bytes that all numbers of a range share are
// skipped. Elements with equal numbers end up in no particular order. Needs no memory beyond
// the range.
template <typename T, typename NumberOf>
void SortByNumberBytes(T* first, T* last, int shift, NumberOf numberOf) {
    constexpr std::ptrdiff_t kShort = 32;
    if (last - first <= kShort) {
        for (T* next = first + 1; next < last; ++next) {
            T element = std::move(*next);
            T* hole = next;
            for (; hole > first && numberOf(hole[-1]) > numberOf(element); --hole) {
                *hole = std::move(hole[-1]);
            }
            *hole = std::move(element);
        }
        return;
    }
    // Bytes that every number shares need no level of their own.
    std::uint64_t differing = 0;
    for (const T* element = first + 1; element < last; ++element) {
        differing |= numberOf(*element) ^ numberOf(*first);
    }
    differing &= shift >= 56 ? ~std::uint64_t{0} : (std::uint64_t{1} << (shift + 8)) - 1;
    if (differing == 0) return;
    shift = static_cast<int>(std::bit_width(differing) - 1) / 8 * 8;
    const auto byteOf = [shift, &numberOf](const T& element) {
        return static_cast<std::size_t>(numberOf(element) >> shift & 0xFF);
    };
    std::array<std::size_t, 256> counts{};
    for (const T* element = first; element < last; ++element) ++counts[byteOf(*element)];
    std::array<T*, 256> next{};
    std::array<T*, 256> end{};
    T* start = first;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        next[byte] = start;
        start += counts[byte];
        end[byte] = start;
    }
    for (std::size_t byte = 0; byte < 256; ++byte) {
        while (next[byte] < end[byte]) {
            T element = std::move(*next[byte]);
            for (std::size_t home = byteOf(element); home != byte; home = byteOf(element)) {
                std::swap(element, *next[home]++);
            }
            *next[byte]++ = std::move(element);
        }
    }
    if (shift == 0) return;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (counts[byte] > 1)
            SortByNumberBytes(end[byte] - counts[byte], end[byte], shift - 8, numberOf);
    }
}

}  // namespace tavisto
