#pragma once

#include <Qt>
#include <memory>
#include <span>
#include <vector>

namespace tavisto {

class TCursorExcursion;
class TDataSet;
class TField;
class TSortKeys;

// The order of a list of a table's records by some of their fields: texts as in a German
// dictionary (case ignored), date-times by their values, each field ascending or descending;
// records with equal keys keep their order. A list is given as the record of each of its rows
// (recordOfRow[row], a record's ordinal, its place in table order when counted; an empty
// recordOfRow: row r is record r, for every row). The keys of the last sort are kept for the
// next one by the same fields (a second click on a column reverses its order).
class TSortOrder {
public:
    // What the order asks of the one who counted the records and keeps their bookmarks.
    class TRecords {
    public:
        // The records counted.
        virtual int Ordinals() const = 0;
        // A pass over every record in table order met the record counted as ordinal, which has
        // bookmark; false when another record was counted so, and the pass is given up.
        virtual bool Met(int ordinal, const char* bookmark) = 0;
        // Makes the record counted as ordinal current in cursor; false when it is gone.
        // lastOrdinal is the record last moved to in cursor (-1 for none), to walk on from.
        virtual bool MoveTo(TCursorExcursion& cursor, int ordinal, int& lastOrdinal) = 0;
        // The record of row is gone; it sorts as empty.
        virtual void Gone(int row) = 0;

    protected:
        ~TRecords() = default;
    };

    // Where the rows appended to a sorted list from row first on go among the rows before them:
    // the new rows in their order, and for each the row of those before that it goes in front
    // of (first: after them all).
    struct TPlaces {
        std::vector<int> newRows;
        std::vector<int> places;
    };

    TSortOrder();
    ~TSortOrder();
    TSortOrder(const TSortOrder&) = delete;
    TSortOrder& operator=(const TSortOrder&) = delete;

    // Ranks the rows rows of recordOfRow by fields (a null one sorts as empty), each in the
    // direction orders gives it. True with Order() holding the new order (Order()[row] is the
    // row now at row); false when the rows are in order already. Raises the table's errors.
    bool Rank(TDataSet& dataSet, TRecords& records, const std::vector<const TField*>& fields,
              const std::vector<Qt::SortOrder>& orders, std::span<const int> recordOfRow, int rows);
    // The order Rank makes; kept between sorts, so that a sort of a million rows does not touch
    // fresh memory for it. Whoever takes it may leave another list of its room in its place.
    std::vector<int>& Order() { return order_; }
    // The keys of the last sort are not those of the records any more.
    void ForgetKeys();

    // Where the rows from first on of a list of rows rows (appended, in table order) go among
    // the rows before them, which are sorted by fields and orders. A record that is gone sorts
    // as empty. Raises the table's errors.
    TPlaces PlacesOfAppended(TDataSet& dataSet, TRecords& records,
                             const std::vector<const TField*>& fields,
                             const std::vector<Qt::SortOrder>& orders,
                             std::span<const int> recordOfRow, int first, int rows) const;

private:
    bool ReadKeysInOnePass(TDataSet& dataSet, TRecords& records,
                           const std::vector<const TField*>& fields, TSortKeys& keys) const;
    void ReadKeysRecordByRecord(TDataSet& dataSet, TRecords& records,
                                const std::vector<const TField*>& fields,
                                std::span<const int> recordOfRow, int rows, TSortKeys& keys) const;

    // The keys of the last sort and their fields, kept while they are those of the records.
    std::unique_ptr<TSortKeys> keptKeys_;
    std::vector<const TField*> keptFields_;
    std::vector<int> order_;
};

}  // namespace tavisto
