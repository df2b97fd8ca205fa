#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/filtering/LogFilter.h"
#include "app/filtering/RecordMatches.h"
#include "app/model/GridRows.h"
#include "app/sorting/SortKey.h"
#include "app/sorting/SortOrder.h"
#include "db/DataSource.h"

namespace tavisto {

class TCursorExcursion;
class TDataSet;
class TField;

// The log grid's rows, read from a data set through a data source. It makes one row per record
// when the data set opens or its data change, reads the rows' texts a page at a time when the
// view asks for them, keeps a bookmark for every row it has read, and keeps the texts of only a
// few pages. Sorting reorders its own rows; the data set's order never changes.
class TLogGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The texts of a page are kept for this many of the most recently read pages.
    static constexpr std::size_t kCachedPages = 8;

    // A grid column: its caption and the field it shows.
    struct TColumn {
        QString caption;
        std::string fieldName;
    };

    explicit TLogGridModel(QObject* parent = nullptr);
    ~TLogGridModel() override;

    // The columns in order and the field whose text the incremental search compares.
    void SetColumns(std::vector<TColumn> columns, std::string rootDataField);
    void SetDataSource(TDataSource* source);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows read at a time; at least 1.
    void SetPageSize(int rows);
    int PageSize() const { return pageSize_; }
    // The display width, in characters, of the field a column shows; 0 without such a field.
    int DisplayWidth(int column) const;
    // The text of the root data field in row; what the incremental search compares.
    QString SearchText(int row) const;

    // Reorders the rows by the keys' cell texts in German dictionary order (case ignored),
    // date-times by their values; rows with equal keys keep their order. No keys: the rows stay
    // as they are.
    void SortRows(const std::vector<TSortKey>& keys);
    // The keys the rows are sorted by; none while they are in table order.
    const std::vector<TSortKey>& SortKeys() const { return sortKeys_; }
    // Adds a row for each record the data set gained after its last one since the rows were made
    // (entries appended to the log), and puts them into the rows' order: after the others while
    // the rows are in table order, else where the last sort's keys place them, after the rows
    // whose keys are equal. The other rows keep their order and are not read.
    void AddAppendedRecords();
    // The same for records the data set gained among the others (several logs merged by date):
    // records names where they are now in table order, rising, and the other records kept
    // their order. In table order their rows go where the records are.
    void AddInsertedRecords(const std::vector<int>& records);
    // Makes the row's record the data set's current record, unless its controls are disabled.
    void PositionAtRow(int row);
    // The record that row shows, counted in table order at the last rebuild; -1 for no row.
    int RecordOrdinal(int row) const;
    // The row that shows the record counted as ordinal at the last rebuild; -1 when none does.
    int RowOfRecord(int ordinal) const;

    // The whole text of a field that the grid may show cut (a text longer than its field's
    // size), read while the data set stands on the row's record; none for the cell's text.
    using TFullTextReader = std::function<std::optional<std::string>(const TField& field)>;
    // The tooltip of a cell is its full text: the reader's, else the cell's own.
    void SetFullTextReader(TFullTextReader reader) { fullTextReader_ = std::move(reader); }

    // Makes the rows again from the data set: one per record that passes the filter, in table
    // order, none read.
    void Rebuild();

    // Shows only the records that pass filter (all of them for an empty one), in the order of
    // the last sort; the records and their order in the data set stay as they are.
    void SetFilter(const TLogFilter& filter);
    const TLogFilter& Filter() const { return filter_; }
    // The records of the data set, shown or not.
    int RecordCount() const;
    // Memory the filter keeps: the list of the shown records' ordinals while a filter is on.
    std::size_t FilterBytes() const;
    // The field grid column column shows; null for none.
    const TField* ColumnField(int column) const;

    // The distinct texts of column among all records, shown or not, in German order; none when
    // there are more than most of them, and for a column of date-times.
    QStringList TextsOfColumn(int column, int most);

    // The next row after from (or before it, !forward) in the shown order where a cell contains
    // text, case ignored, wrapping around once past the end; from may be -1. -1 when no row does.
    int FindRow(const QString& text, int from, bool forward);
    // Cells that contain text, case ignored, are drawn highlighted; none for the empty text.
    void SetHighlight(const QString& text);
    // The first row in the shown order whose date-time (of the column showing date-times) is
    // msecs or later, msecs as a date-time field's buffer form; -1 when none is.
    int FirstRowFrom(double msecs);

Q_SIGNALS:
    // Reading the data set failed; message is for the error box.
    void readFailed(const QString& message) const;

private:
    class TLink : public TDataLink {
    public:
        explicit TLink(TLogGridModel& model) : model_(model) {}

    protected:
        void ActiveChanged() override { model_.Rebuild(); }
        void DataSetChanged() override;
        void DataSetScrolled(int /*distance*/) override {}
        void RecordChanged(TField* field) override;

    private:
        TLogGridModel& model_;
    };

    // The rows' records as the sort order reaches them.
    class TSortedRecords final : public TSortOrder::TRecords {
    public:
        explicit TSortedRecords(TLogGridModel& model) : model_(model) {}
        int Ordinals() const override;
        bool Met(int ordinal, const char* bookmark) override;
        bool MoveTo(TCursorExcursion& cursor, int ordinal, int& lastOrdinal) override;
        void Gone(int row) override;

    private:
        TLogGridModel& model_;
    };

    // The texts of pageRows rows from grid row first on: the main text, then one per column.
    struct TPage {
        int first;
        std::vector<QStringList> rows;
    };

    TDataSet* ActiveDataSet() const;
    // A cell of the date-time column whose entry has no date, or none that can be read: it
    // reads "(ohne Datum)", in italics.
    bool IsUndated(const QModelIndex& index) const;
    void BindFields();
    const QStringList* CachedTexts(int row) const;
    const QStringList& RowTexts(int row) const;
    void ReadPage(int first) const;
    QStringList ReadTexts() const;
    QString FullText(int row, int column) const;
    bool MoveToRecord(TCursorExcursion& cursor, int ordinal, int& lastOrdinal) const;
    // Shows the rows in order (order[row] is the old row now at row); order is left holding the
    // list of the order before, as the buffer of the next sort.
    void ShowInOrder(std::vector<int>& order);
    // Where the grid rows from grid row first on (appended, in table order) go among the rows
    // before them, which are sorted by sortKeys_.
    TSortOrder::TPlaces PlacesOfAppendedRows(TDataSet& dataSet, int first);
    void MoveAppendedRows(const TSortOrder::TPlaces& placed);
    void ScheduleStaleRowRemoval() const;
    bool IsStale(int row) const;
    void RemoveStaleRows();
    void ClearTexts();
    void ForgetSortKeys();
    // The fields and directions of keys.
    std::vector<const TField*> SortFields(const std::vector<TSortKey>& keys) const;
    static std::vector<Qt::SortOrder> SortOrders(const std::vector<TSortKey>& keys);
    // The fields of the grid columns, in column order.
    std::vector<const TField*> ColumnFields() const;
    // Makes the rows those of the records that pass the filter, in table order.
    void ShowPassingRecords();
    // The same; when the records cannot be read the filter ends and every record is shown.
    void ShowPassingRecordsOrAll();
    // Which of the records appended after the first ones pass the filter.
    std::vector<bool> PassingAppended(TDataSet& dataSet, int first, int added) const;
    // Which of records pass it; none while no filter is on.
    std::vector<bool> PassingRecords(TDataSet& dataSet, const std::vector<int>& records) const;
    // Where the rows from grid row first on (new, in table order) go among the rows before
    // them, which are in table order.
    TSortOrder::TPlaces PlacesInTableOrder(int first) const;

    TLink link_{*this};
    std::vector<TColumn> columns_;
    std::string rootDataField_;
    // Fields bound at the last rebuild: the root data field, then one per column (null when
    // the data set has no such field).
    std::vector<TField*> fields_;
    mutable TGridRows rows_;
    mutable std::deque<TPage> pages_;
    mutable std::vector<int> staleRows_;
    TFullTextReader fullTextReader_;
    // The order of the rows' records, which keeps the keys of the last sort (forgotten whenever
    // the records may have changed) and the list of the last order.
    TSortOrder sort_;
    TSortedRecords sortedRecords_{*this};
    // The keys the rows were last sorted by; none while they are in table order.
    std::vector<TSortKey> sortKeys_;
    TLogFilter filter_;
    QString highlight_;
    // The records found to contain the text last searched for, kept for the next search for it;
    // forgotten when the records may have changed.
    TRecordMatches matches_;
    int pageSize_ = 2;
    // The model itself is moving the data set's cursor; what the links hear meanwhile is its
    // own doing.
    mutable bool ownMove_ = false;
};

}  // namespace tavisto
