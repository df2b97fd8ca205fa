/*
 * Holds one TSortCells per sort key and turns them into the row order of a sort. Text columns get
 * their cells from each column's text list, and RankTexts replaces those cells by collation places
 * before ordering, so every key compares as plain unsigned numbers. SortedOrder first detects a
 * table that is already ascending or descending. Otherwise it orders rows by the first key with a
 * counting or radix sort, then settles each run of equal first keys by the remaining keys. When
 * the first key's lead and row cannot share one 64-bit word, it falls back to a stable comparison
 * sort.
 */
#include "app/sorting/SortKeys.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <type_traits>
#include <utility>

#include "app/sorting/CollationRanks.h"
#include "app/sorting/RadixSort.h"

namespace tavisto {

namespace {

// An empty recordOfRow means rows are in table order, each row its own record.
int RecordOf(std::span<const int> recordOfRow, int row) {
    return recordOfRow.empty() ? row : recordOfRow[row];
}

// TSortKeys::OrderByFirstKey on the stored cells of the first key.
template <typename TCells>
bool OrderByCells(TCells& cells, std::span<const int> recordOfRow, bool descending,
                  std::vector<int>& order) {
    // Bounds are taken over every record's cell, not only the listed rows, so no lead is negative,
    // though leads may leave gaps.
    const auto [lowestCell, highestCell] = std::minmax_element(cells.begin(), cells.end());
    const std::uint64_t lowest = *lowestCell;
    const std::uint64_t highest = *highestCell;
    const auto leadOf = [&](int row) {
        const std::uint64_t cell = cells[RecordOf(recordOfRow, row)];
        // Descending turns the lead around, so sorting leads upward gives the requested direction.
        return descending ? highest - cell : cell - lowest;
    };
    const auto rows = static_cast<int>(order.size());
    // A counting sort is used when the span of leads is smaller than the number of rows.
    if (highest - lowest < static_cast<std::uint64_t>(rows)) {
        // Few values (ranks of texts): counted, and each row placed after those of smaller
        // leads and of its own lead before it.
        TLargeVector<int> place(highest - lowest + 2, 0);
        // Counts go one slot up so that the running sum gives each lead its first place: leads 2,
        // 0, 2 give counts [0,1,0,2], sums [0,1,1,3], and order 1, 0, 2.
        for (int row = 0; row < rows; ++row) ++place[leadOf(row) + 1];
        std::partial_sum(place.begin(), place.end(), place.begin());
        for (int row = 0; row < rows; ++row) order[place[leadOf(row)]++] = row;
        return true;
    }
    // Each word carries the lead above the row index; rowBits is just wide enough for rows - 1.
    const int rowBits = std::bit_width(static_cast<std::uint64_t>(rows - 1));
    const int leadBits = std::bit_width(highest - lowest);
    // Lead and row together must fit one word; otherwise false sends the caller to a comparison
    // sort.
    if (leadBits + rowBits > 64) return false;
    const std::uint64_t rowMask = (std::uint64_t{1} << rowBits) - 1;
    // This is the start of the top byte that holds any word bits: a 10-bit lead span and 5000 rows
    // (13 bits) make 23 bits, which start the sort at bit 16.
    const int sortedBits = (leadBits + rowBits - 1) / 8 * 8;
    // In table order a row is its record: cells of 8 bytes each become their row's word, and
    // the words are sorted in the cells' place.
    constexpr bool kWordCells = std::is_same_v<typename TCells::value_type, std::uint64_t>;
    const bool inCells = kWordCells && recordOfRow.empty();
    TLargeVector<std::uint64_t> words(inCells ? 0 : static_cast<std::size_t>(rows));
    // Using cells spares a second list of rows words; this relies on there being one cell per row.
    TLargeVector<std::uint64_t>* sorted = &words;
    if constexpr (kWordCells) {
        if (inCells) sorted = &cells;
    }
    for (int row = 0; row < rows; ++row) {
        (*sorted)[row] = leadOf(row) << rowBits | static_cast<std::uint64_t>(row);
    }
    // Words are distinct: their order is the only one.
    SortByNumberBytes(sorted->data(), sorted->data() + sorted->size(), sortedBits,
                      [](std::uint64_t word) { return word; });
    for (int place = 0; place < rows; ++place) {
        // The low bits give back the row, now in lead order with ties in row order.
        order[place] = static_cast<int>((*sorted)[place] & rowMask);
    }
    if constexpr (kWordCells) {
        if (!inCells) return true;
        // Each word back to its row's place, and the cell made from it again.
        for (std::size_t place = 0; place < cells.size(); ++place) {
            // Each swap sends one word to the slot that its row bits name, and a word never moves
            // again once it is home, so the pass is linear.
            while ((cells[place] & rowMask) != place) {
                std::swap(cells[place], cells[cells[place] & rowMask]);
            }
        }
        for (std::uint64_t& cell : cells) {
            const std::uint64_t lead = cell >> rowBits;
            // Inverts leadOf, so the cells again hold the numbers they held before the sort.
            cell = descending ? highest - lead : lead + lowest;
        }
    }
    return true;
}

}  // namespace

TSortKeys::TSortKeys(int records, const std::vector<TKind>& kinds) : records_(records) {
    // repeatsSearched starts true: texts go through texts.NumberOf until AppendText judges the
    // column.
    for (const TKind kind : kinds) columns_.push_back(TColumn{kind, {}, {}, true, false});
    Clear();
}

void TSortKeys::Clear() {
    for (TColumn& column : columns_) {
        // A negative record count reserves nothing.
        column.cells.Clear(static_cast<std::size_t>(std::max(records_, 0)));
        column.texts.Clear();
        column.repeatsSearched = true;
        column.ranked = false;
    }
}

void TSortKeys::AppendText(int key, std::string_view bytes, bool kept) {
    TColumn& column = columns_[key];
    // The column is judged once, on its first kTextsToJudgeRepeats texts. If more than three
    // quarters of them are distinct, later texts are added without searching for repeats.
    if (column.cells.Size() == kTextsToJudgeRepeats &&
        4 * column.texts.Count() > 3 * kTextsToJudgeRepeats) {
        column.repeatsSearched = false;
        // The texts to come will be about as long as those so far.
        const auto records = static_cast<std::size_t>(std::max(records_, 0));
        const std::size_t toCome =
            records > kTextsToJudgeRepeats ? records - kTextsToJudgeRepeats : 0;
        // Kept texts, as the one-pass read hands them out, are not copied.
        const std::size_t bytesSoFar = kept ? 0 : column.texts.BytesOf(0, column.texts.Count());
        // Reserves the average byte count so far for each text to come, plus an eighth: an average
        // of 20 bytes with 1000 texts to come reserves 22500 bytes.
        column.texts.Reserve(toCome, bytesSoFar / kTextsToJudgeRepeats * toCome * 9 / 8);
    }
    if (column.repeatsSearched) {
        column.cells.Append(column.texts.NumberOf(bytes));
    } else {
        column.cells.Append(kept ? column.texts.AddKept(bytes) : column.texts.Add(bytes));
    }
}

void TSortKeys::AppendNumber(int key, std::optional<std::uint64_t> number) {
    // 0 stays for an absent number, so every present number moves up one and sorts after absent
    // ones in ascending order.
    columns_[key].cells.Append(number ? *number + 1 : 0);
}

void TSortKeys::RankTexts() {
    for (TColumn& column : columns_) {
        // ranked keeps a column from being ranked a second time across sorts, because its texts
        // are gone after the first.
        if (column.kind != TKind::Text || column.ranked) continue;
        const TLargeVector<std::uint64_t> rankOfText = CollationRanks(std::move(column.texts));
        // Puts the moved-from list back into a known empty state.
        column.texts.Clear();
        column.cells.Rank(rankOfText);
        column.ranked = true;
    }
}

int TSortKeys::CompareRecords(int left, int right, const std::vector<Qt::SortOrder>& orders,
                              int firstKey) const {
    for (std::size_t key = firstKey; key < columns_.size(); ++key) {
        const std::uint64_t a = columns_[key].cells[left];
        const std::uint64_t b = columns_[key].cells[right];
        // Descending flips the sign: a = 3 against b = 5 gives -1 ascending and 1 descending.
        if (a != b) return (a < b) == (orders[key] == Qt::AscendingOrder) ? -1 : 1;
    }
    return 0;
}

bool TSortKeys::OrderByFirstKey(std::span<const int> recordOfRow, bool descending,
                                std::vector<int>& order) {
    // Visit hands OrderByCells the list at its stored width.
    return columns_.front().cells.Visit(
        [&](auto& cells) { return OrderByCells(cells, recordOfRow, descending, order); });
}

std::size_t TSortKeys::CellBytes() const {
    std::size_t bytes = 0;
    for (const TColumn& column : columns_) bytes += column.cells.Bytes();
    return bytes;
}

bool TSortKeys::SortedOrder(std::span<const int> recordOfRow,
                            const std::vector<Qt::SortOrder>& orders, std::vector<int>& order) {
    RankTexts();
    const int rows = recordOfRow.empty() ? records_ : static_cast<int>(recordOfRow.size());
    const auto compare = [&](int left, int right) {
        return CompareRecords(RecordOf(recordOfRow, left), RecordOf(recordOfRow, right), orders);
    };
    bool ascending = true;
    bool descending = true;
    // Stops early once the rows are known to be neither ascending nor descending.
    for (int row = 1; row < rows && (ascending || descending); ++row) {
        const int step = compare(row - 1, row);
        ascending = ascending && step <= 0;
        descending = descending && step >= 0;
    }
    // The rows are already in order: order is left untouched and false is returned.
    if (ascending) return false;
    order.resize(static_cast<std::size_t>(rows));
    if (descending) {
        // Groups of equal keys from the last to the first, each keeping its order.
        int place = 0;
        // Keys 5, 3, 3, 1 give the groups [3], [1,2] and [0], so order becomes 3, 1, 2, 0, with
        // equal rows kept in their order.
        for (int end = rows; end > 0;) {
            int begin = end - 1;
            while (begin > 0 && compare(begin - 1, begin) == 0) --begin;
            for (int row = begin; row < end; ++row) order[place++] = row;
            end = begin;
        }
        return true;
    }
    if (!OrderByFirstKey(recordOfRow, orders.front() == Qt::DescendingOrder, order)) {
        // The sort is stable, so rows equal on every key keep their order.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int left, int right) { return compare(left, right) < 0; });
        return true;
    }
    // Runs of equal first keys, each in row order, are ordered by the other keys.
    if (Keys() > 1) {
        const TSortCells& firstCells = columns_.front().cells;
        const auto firstCell = [&](int place) {
            // Equal stored cells mean equal first keys, whatever width or offset the list uses.
            return firstCells[RecordOf(recordOfRow, order[place])];
        };
        const auto before = [&](int left, int right) {
            return CompareRecords(RecordOf(recordOfRow, left), RecordOf(recordOfRow, right), orders,
                                  1) < 0;
        };
        for (int begin = 0; begin < rows;) {
            int end = begin + 1;
            while (end < rows && firstCell(end) == firstCell(begin)) ++end;
            if (!std::is_sorted(order.begin() + begin, order.begin() + end, before)) {
                // The sort is stable and each run starts in row order, so rows tied on every key
                // stay in row order.
                std::stable_sort(order.begin() + begin, order.begin() + end, before);
            }
            begin = end;
        }
    }
    return true;
}

}  // namespace tavisto
