/*
 * Builds the keys a grid sort compares: per key column one 64-bit cell per record, texts first
 * numbered by TDistinctTexts and later replaced by their German collation ranks, date-times held
 * as whole seconds plus one with 0 for none. SortedOrder ranks the texts once, returns at once
 * when the rows already run ascending or descending, and otherwise radix-sorts on the first key
 * and then stable-sorts each run of equal first keys by the remaining keys.
 */
#include "app/SortKeys.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "app/TextDecoding.h"

namespace tavisto {

TSortKeys::TSortKeys(int records, const std::vector<TKind>& kinds) : records_(records) {
    for (const TKind kind : kinds) columns_.push_back(TColumn{kind, {}, {}, false});
    Clear();
}

void TSortKeys::Clear() {
    for (TColumn& column : columns_) {
        column.cells.clear();
        // A negative record count reserves nothing.
        column.cells.reserve(static_cast<std::size_t>(std::max(records_, 0)));
        column.texts.Clear();
        column.ranked = false;
    }
}

void TSortKeys::AppendText(int key, std::string_view bytes) {
    TColumn& column = columns_[key];
    column.cells.push_back(column.texts.NumberOf(bytes));
}

void TSortKeys::AppendNumber(int key, std::optional<std::uint64_t> number) {
    // A null sorts as 0, before every value; a value of 0 seconds is stored as 1.
    columns_[key].cells.push_back(number ? *number + 1 : 0);
}

void TSortKeys::RankTexts() {
    for (TColumn& column : columns_) {
        if (column.kind != TKind::Text || column.ranked) continue;
        const std::vector<std::uint64_t> rankOfText = CollationRanks(column.texts);
        // Cells held text numbers and now hold ranks; ranked keeps a later sort from mapping them
        // twice, and the texts are given back.
        for (std::uint64_t& cell : column.cells) cell = rankOfText[cell];
        column.texts = {};
        column.ranked = true;
    }
}

// One collation key per text, decoded as the grid shows it; the keys are sorted once. Each key
// sorts together with its text's index, which spares a look-up at every comparison.
std::vector<std::uint64_t> TSortKeys::CollationRanks(const TDistinctTexts& texts) {
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct TKeyed {
        QCollatorSortKey key;
        std::size_t text;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(texts.Count());
    for (std::uint32_t text = 0; text < texts.Count(); ++text) {
        keyed.push_back({collator.sortKey(DecodeText(texts.Text(text))), text});
    }
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& left, const TKeyed& right) {
        return left.key.compare(right.key) < 0;
    });
    std::vector<std::uint64_t> rankOfText(texts.Count());
    std::uint64_t rank = 0;
    for (std::size_t place = 0; place < keyed.size(); ++place) {
        // The rank rises only between keys that differ, so texts that collate equal share it:
        // sorted "A", "a", "b" rank 0, 0, 1.
        if (place > 0 && keyed[place - 1].key.compare(keyed[place].key) != 0) ++rank;
        rankOfText[keyed[place].text] = rank;
    }
    return rankOfText;
}

// Least significant byte first, each pass keeping the order of the one before, so that equal
// leads keep the rows' order; a byte that every lead shares costs no pass.
void TSortKeys::SortByLead(std::vector<TEntry>& entries) {
    constexpr int kBytes = sizeof(std::uint64_t);
    std::array<std::array<std::size_t, 256>, kBytes> counts{};
    for (const TEntry& entry : entries) {
        for (int byte = 0; byte < kBytes; ++byte) ++counts[byte][(entry.lead >> (8 * byte)) & 0xFF];
    }
    std::vector<TEntry> sorted(entries.size());
    for (int byte = 0; byte < kBytes; ++byte) {
        std::array<std::size_t, 256>& next = counts[byte];
        // A count equal to the number of entries means this byte is the same in every lead, so the
        // pass would leave the order unchanged.
        if (std::find(next.begin(), next.end(), entries.size()) != next.end()) continue;
        std::size_t start = 0;
        // Turns counts into start positions: counts 3, 0, 2 become 0, 3, 3.
        for (std::size_t& count : next) start += std::exchange(count, start);
        for (const TEntry& entry : entries) {
            sorted[next[(entry.lead >> (8 * byte)) & 0xFF]++] = entry;
        }
        entries.swap(sorted);
    }
}

int TSortKeys::CompareRecords(int left, int right, const std::vector<Qt::SortOrder>& orders,
                              int firstKey) const {
    for (std::size_t key = firstKey; key < columns_.size(); ++key) {
        const std::uint64_t a = columns_[key].cells[left];
        const std::uint64_t b = columns_[key].cells[right];
        // Example: a 3 and b 5 give -1 for an ascending key and 1 for a descending one.
        if (a != b) return (a < b) == (orders[key] == Qt::AscendingOrder) ? -1 : 1;
    }
    return 0;
}

std::vector<int> TSortKeys::SortedOrder(const std::vector<int>& recordOfRow,
                                        const std::vector<Qt::SortOrder>& orders) {
    RankTexts();
    const int rows = static_cast<int>(recordOfRow.size());
    const auto compare = [&](int left, int right) {
        return CompareRecords(recordOfRow[left], recordOfRow[right], orders);
    };
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    bool ascending = true;
    bool descending = true;
    // One scan detects input already in either order; it ends as soon as both are ruled out.
    for (int row = 1; row < rows && (ascending || descending); ++row) {
        const int step = compare(row - 1, row);
        ascending = ascending && step <= 0;
        descending = descending && step >= 0;
    }
    // Already ascending: the identity order, no sort.
    if (ascending) return order;
    if (descending) {
        // Groups of equal keys from the last to the first, each keeping its order.
        std::vector<int> reversed;
        reversed.reserve(rows);
        // Example: keys 9, 5, 5, 1 give rows 3, 1, 2, 0: the equal rows 1 and 2 keep their order.
        for (int end = rows; end > 0;) {
            int begin = end - 1;
            while (begin > 0 && compare(begin - 1, begin) == 0) --begin;
            for (int row = begin; row < end; ++row) reversed.push_back(row);
            end = begin;
        }
        return reversed;
    }
    // The first key sits next to its row, so that most comparisons read no column.
    const std::vector<std::uint64_t>& firstCells = columns_.front().cells;
    const bool descendingFirst = orders.front() == Qt::DescendingOrder;
    std::vector<TEntry> entries(rows);
    for (int row = 0; row < rows; ++row) {
        const std::uint64_t cell = firstCells[recordOfRow[row]];
        // A descending first key is complemented, so the ascending radix sort puts larger values
        // first.
        entries[row] = {descendingFirst ? ~cell : cell, row};
    }
    SortByLead(entries);
    // Runs of equal first keys are ordered by the other keys.
    if (Keys() > 1) {
        const auto before = [&](const TEntry& left, const TEntry& right) {
            return CompareRecords(recordOfRow[left.row], recordOfRow[right.row], orders, 1) < 0;
        };
        for (auto begin = entries.begin(); begin != entries.end();) {
            const auto end = std::find_if(begin + 1, entries.end(), [&](const TEntry& entry) {
                return entry.lead != begin->lead;
            });
            // Runs that are already in order skip the sort; stable_sort keeps ties in row order.
            if (!std::is_sorted(begin, end, before)) std::stable_sort(begin, end, before);
            begin = end;
        }
    }
    for (int row = 0; row < rows; ++row) order[row] = entries[row].row;
    return order;
}

}  // namespace tavisto
