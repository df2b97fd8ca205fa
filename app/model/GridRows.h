#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "csv/CsvRowArena.h"
#include "db/DbTypes.h"

namespace tavisto {

// The grid's rows without their texts. A row stands for one table record counted at the last
// rebuild (its ordinal, the record's place in table order then) and holds that record's
// bookmark once it has been read: 4 bytes and a bit per row, plus 4 bytes for the row's place
// once the rows are sorted, filtered or one was removed. A filter shows some of the records:
// the rows are then the list of their ordinals, 4 bytes per shown row and nothing else.
class TGridRows {
public:
    // count rows in table order, none read yet.
    void Reset(int count, int bookmarkSize);

    int Count() const { return count_; }
    // The records counted at the last rebuild; rows removed since leave their ordinals unused.
    int Ordinals() const { return static_cast<int>(read_.size()); }
    // The ordinal of the record shown in grid row row.
    int OrdinalAt(int row) const { return listed_ ? order_[row] : row; }
    // The ordinal of every grid row, in row order; empty while the rows are all the records in
    // table order.
    std::span<const std::int32_t> OrdinalsOfRows() const { return order_; }
    // The grid row that shows ordinal; -1 when none does (any more).
    int RowOf(int ordinal) const;
    // The grid rows are every record in order of their ordinals, as they were built.
    bool InTableOrder() const { return !listed_; }

    bool HasBookmark(int ordinal) const { return read_[ordinal]; }
    TBookmark Bookmark(int ordinal) const;
    // A bookmark of another size than the table's is not kept.
    void SetBookmark(int ordinal, const TBookmark& bookmark);
    // The same for a bookmark of the table's size.
    void SetBookmark(int ordinal, const char* bookmark);
    // The ordinal has no bookmark yet, or this one.
    bool AgreesWith(int ordinal, const char* bookmark) const;

    // count records after the last one, none read yet; each becomes a row after the others,
    // or, given passes (one per new record), each that passes.
    void Append(int count, const std::vector<bool>& passes = {});
    // Records that came in among the others: ordinals names them in the new count (rising),
    // and the records counted before take the ordinals left, in their order. Each new one
    // that passes (passes: one per new record; none: all) becomes a row after the others.
    void Insert(const std::vector<int>& ordinals, const std::vector<bool>& passes = {});
    // The rows show only the records of ordinals, in that order (a filter's result).
    void Show(std::vector<std::int32_t> ordinals);
    // The rows show every record counted, in table order.
    void ShowAll();
    // Memory held by the list of the rows' ordinals.
    std::size_t ListBytes() const { return order_.capacity() * sizeof(std::int32_t); }
    // Puts the rows from grid row first on (appended) among the rows before them: newRows names
    // them in their new order, and each goes before row places[j] of the rows before (places
    // rising; Count() - newRows.size() puts it after them all).
    void PlaceAppendedRows(const std::vector<int>& newRows, const std::vector<int>& places);
    // Shows the rows in a new order: order[row] is the old grid row now at row. order is left
    // holding the list it replaced, to be used again: a list given with room for entries
    // appended later (WithRoom) is taken without a copy.
    void Reorder(std::vector<std::int32_t>& order);
    void RemoveRow(int row);

    // Room for entries appended later, so that a few more rows move no list of a million.
    static std::size_t WithRoom(std::size_t size) { return size + size / 8 + 64; }
    // Lists the rows, which are every record in table order.
    void ListTableOrder();

private:
    int count_ = 0;
    int bookmarkSize_ = 0;
    // In huge pages: the list of a million bookmarks is made at every open, before the first
    // rows are painted.
    TLargeVector<char> bookmarks_;
    std::vector<bool> read_;
    // Ordinal per grid row while listed_; empty while the rows are every record in table order.
    std::vector<std::int32_t> order_;
    bool listed_ = false;
    // The rows are some of the records (Show).
    bool filtered_ = false;
};

}  // namespace tavisto
