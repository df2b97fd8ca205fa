#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csv/CsvData.h"
#include "csv/CsvSourceMerge.h"
#include "db/DataSet.h"

namespace tavisto {

// Several logs of one table shown as one: a read-only data set whose records are the entries of
// its sources (open CSV tables), merged by date without reordering any source (TCsvSourceMerge),
// with one field more, QUELLE, that names each entry's source. The other fields are those of the
// first source. A bookmark names a source and a row in it, so it stays valid while entries
// appended to the sources take their places among the others.
class TMergedLog : public TDataSet {
public:
    // The field that names each record's source.
    static constexpr const char* kSourceField = "QUELLE";
    // The field the entries are merged by.
    static constexpr const char* kDateField = "DATUM";

    TMergedLog() = default;
    ~TMergedLog() override;
    TMergedLog(const TMergedLog&) = delete;
    TMergedLog& operator=(const TMergedLog&) = delete;

    // The sources, and for each the text of its QUELLE field. Those open when this opens make
    // its records, the first of them its fields; they stay open while this is open, and hold
    // the same table (HoldsTableOf). A closed source has no records. Requires: closed.
    void SetSources(std::vector<TCsvDataSet*> sources, std::vector<std::string> names);
    int SourceCount() const { return static_cast<int>(sources_.size()); }
    TCsvDataSet& Source(int source) const { return *sources_[static_cast<std::size_t>(source)]; }
    const std::string& SourceName(int source) const {
        return names_[static_cast<std::size_t>(source)];
    }
    // Whether table's header names the columns of model's header, in any order, case ignored:
    // then it holds the same table and can be shown with it. Requires: both open.
    static bool HoldsTableOf(const TCsvDataSet& table, const TCsvDataSet& model);

    int RecordCount() const override { return static_cast<int>(order_.size()); }
    // The source and row of record (0-based, in merged order).
    TSourceRow EntryAt(int record) const { return order_[static_cast<std::size_t>(record)]; }
    // The record that shows row of source; -1 for none.
    int RecordOf(TSourceRow entry) const;

    // Where the rows that source gained at its end went (ReadAppendedRows of the source, called
    // before): the records they became, rising. Each takes its merged place; the records of the
    // other entries stay in their order, those after a new one one further on. Requires: open.
    std::vector<int> TakeAppendedRows(int source);

    bool IsValidBookmark(const char* bookmark) const override;
    int CompareBookmarkPositions(const char* left, const char* right) const override;

protected:
    void OpenTable() override;
    void CloseTable() override;
    bool IsTableOpen() const override { return open_; }
    void InternalInitFieldDefs() override;
    bool CanModifyTable() const override { return false; }

    TRecordBuffer NewRecordBuffer() override;
    void DisposeRecordBuffer(TRecordBuffer& buffer) override;
    int RecordBufferSize() const override { return sizeof(TBuffer); }
    void InitRecordBuffer(TRecordBuffer buffer) override;
    void ClearCalcArea(TRecordBuffer /*buffer*/) override {}

    TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override;
    void MoveBeforeFirst() override { cursor_ = kBeforeFirst; }
    void MoveAfterLast() override { cursor_ = kAfterLast; }
    void PositionAtRecord(TRecordBuffer buffer) override;
    void PositionAtBookmark(const char* bookmark) override;
    void BookmarkOf(TRecordBuffer buffer, char* bookmark) const override;
    void SetBookmarkOf(TRecordBuffer buffer, const char* bookmark) override;
    TBookmarkFlag BookmarkFlagOf(TRecordBuffer buffer) const override;
    void SetBookmarkFlagOf(TRecordBuffer buffer, TBookmarkFlag flag) override;
    int RecordNumber() const override;
    void SetRecordNumber(int recordNumber) override;

    bool ReadFieldValue(const TField& field, void* buffer) override;
    bool ReadFieldsOfAllRows(std::span<const TField* const> fields,
                             const TFieldValuesVisitor& visit) override;
    bool ReadTextsOfAllRows(const TField& field, const TFieldTextVisitor& visit) override;
    void SetFieldData(TField& field, const void* buffer) override;

    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void PostRecord() override;
    void DeleteRecord() override;

private:
    static constexpr int kBeforeFirst = -1;
    static constexpr int kAfterLast = -2;

    struct TBuffer {
        TSourceRow entry;
        TBookmarkFlag flag = bfCurrent;
    };
    static TBuffer& AsBuffer(TRecordBuffer buffer) { return *reinterpret_cast<TBuffer*>(buffer); }
    bool IsSourceField(const TField& field) const { return field.FieldNo() == sourceFieldNo_; }
    // The first open source, whose fields this data set takes; null when none is open.
    TCsvDataSet* Model() const;
    // Gives this data set's fields the looks of the model's.
    void TakeFieldLooks();
    // Makes the readers of every field in source, which was opened again.
    void MakeReaders(int source);
    // The reader of field in the entry's source; null for a field the source cannot read.
    TCustomCsvDataSet::TRowReader* ReaderOf(const TField& field, int source);
    // Whether field has a value in entry, and the value in buffer form when buffer is not null.
    bool ReadValue(const TField& field, TSourceRow entry, void* buffer);
    // The times of source's rows from first on, as the merge counts them.
    void CountTimes(int source, std::size_t first);
    // The times of every source's rows. The readers of the sources are made.
    void CountAllTimes();
    void Merge();
    // Makes places_ again from order_, from record first on.
    void PlaceFrom(std::size_t first);

    std::vector<TCsvDataSet*> sources_;
    std::vector<std::string> names_;
    // The entries in merged order, and for each source the record of each of its rows.
    TLargeVector<TSourceRow> order_;
    std::vector<TLargeVector<std::int32_t>> places_;
    // Each source's rows' times as the merge counts them.
    std::vector<TLargeVector<double>> times_;
    // readers_[fieldNo - 1][source] reads a data field other than QUELLE; none where the
    // source cannot.
    std::vector<std::vector<std::optional<TCustomCsvDataSet::TRowReader>>> readers_;
    int sourceFieldNo_ = 0;
    std::vector<std::unique_ptr<TBuffer>> buffers_;
    int cursor_ = kBeforeFirst;
    bool open_ = false;
};

}  // namespace tavisto
