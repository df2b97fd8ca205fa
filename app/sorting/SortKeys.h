#pragma once

#include <Qt>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/common/DistinctTexts.h"
#include "app/sorting/SortCells.h"

namespace tavisto {

// The keys the grid's rows are sorted by: for every record and key column, a text or a number
// that orders as its text would. Texts order as in a German dictionary: "ä" with "a", "ß" as
// "ss", case ignored (a collation); a log repeats its names, so each distinct text is
// collated once. A column whose first kTextsToJudgeRepeats texts hardly repeat (a log's Kalu)
// is no longer searched for repeats: the search would cost more than the collation it saves,
// and a repeat collated again ranks equal all the same. Each key column is filled in record
// order, one cell per record; then the rows are sorted.
class TSortKeys {
public:
    enum class TKind { Text, Number };
    // Enough to tell a column of names from one of numbers; each text judged is copied into
    // fresh memory, which is most of what judging costs.
    static constexpr std::size_t kTextsToJudgeRepeats = 1 << 14;

    TSortKeys(int records, const std::vector<TKind>& kinds);

    int Keys() const { return static_cast<int>(columns_.size()); }
    TKind Kind(int key) const { return columns_[key].kind; }
    // Adds the next record's cell to a text column, given as the field's bytes (UTF-8 or
    // Windows-1252, as the grid decodes them). Bytes that are kept stay where they are,
    // unchanged, until the texts are ranked (SortedOrder): those of a column that hardly repeats
    // are not copied.
    void AppendText(int key, std::string_view bytes, bool kept = false);
    // Adds the next record's cell to a number column; none orders first, as the empty text does.
    void AppendNumber(int key, std::optional<std::uint64_t> number);
    // Empties every column, for filling them again.
    void Clear();

    // The grid rows in sorted order, given the record each row shows (recordOfRow[row]; an
    // empty recordOfRow means that row r shows record r, for every record); a row is its index in
    // recordOfRow. Each key is ascending or descending as orders says; rows with equal keys keep
    // their order. Rows already in order, or in exactly the opposite order, cost one pass.
    // Requires: every column filled.
    // The order is made in order, whose capacity is kept: a buffer used again by every sort.
    // False, with order untouched, when the rows are in order already: they stay as they are.
    bool SortedOrder(std::span<const int> recordOfRow, const std::vector<Qt::SortOrder>& orders,
                     std::vector<int>& order);
    // Memory held by the keys' cells.
    std::size_t CellBytes() const;

private:
    struct TColumn {
        TKind kind;
        // Every record's cell: a number plus one (0 for none), or the number of a text (of a
        // distinct one while repeats are searched for); once the texts are ranked, the text's
        // place in German order.
        TSortCells cells;
        // Text columns until ranked.
        TDistinctTexts texts;
        bool repeatsSearched = true;
        bool ranked = false;
    };

    // Replaces the text indexes of every text column by the texts' places in German order;
    // texts that collate equal share a place.
    void RankTexts();
    // Puts the rows in order by the first key alone, rows with equal keys in their order: by
    // counting when the key takes fewer values than there are rows (texts' ranks), else by
    // sorting one word per row, the key (offset so that the order asked for is ascending)
    // above the row's number; in table order the words are sorted where cells of 8 bytes are,
    // which are made again from them after. False, with order as it was, when key and number do
    // not fit in 64 bits. Requires: order has one entry per row.
    bool OrderByFirstKey(std::span<const int> recordOfRow, bool descending,
                         std::vector<int>& order);
    // Compares two records by the keys from firstKey on.
    int CompareRecords(int left, int right, const std::vector<Qt::SortOrder>& orders,
                       int firstKey = 0) const;

    int records_;
    std::vector<TColumn> columns_;
};

}  // namespace tavisto
