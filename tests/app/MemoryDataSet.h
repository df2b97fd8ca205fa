#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DataSet.h"
#include "db/StringFields.h"
#include "platform/DateTime.h"

namespace tavisto::test {

// A read-only table in memory for the grid's tests: one text per cell, columns of text fields
// (ftString, 255) or date-time fields (ftDateTime, cells "yyyy-mm-dd hh:nn:ss"). Bookmarks are
// 4-byte row indexes, as in the CSV table, until a row is inserted among the others; from then
// on each row's bookmark is the number it was added as, so that it follows its row, as a
// bookmark of several logs merged by date does. It counts the records it fetches.
class TMemoryDataSet : public TDataSet {
public:
    struct Column {
        std::string name;
        TFieldType type = ftString;
    };

    TMemoryDataSet(std::vector<Column> columns, std::vector<std::vector<std::string>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    ~TMemoryDataSet() override { CloseForDestruction(); }

    // The rows; a test may change them behind the framework's back.
    std::vector<std::vector<std::string>>& Rows() { return rows_; }
    // Puts row in front of row index, behind the framework's back.
    void InsertRow(int index, std::vector<std::string> row) {
        if (ids_.empty()) {
            for (int id = 0; id < RecordCount(); ++id) ids_.push_back(id);
        }
        ids_.insert(ids_.begin() + index, static_cast<int>(ids_.size()));
        rows_.insert(rows_.begin() + index, std::move(row));
    }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    int Fetches() const { return fetches_; }
    // Whether a field of every record is read in one pass, as the CSV table reads it, or the
    // caller is left to walk the records (the default).
    void SetReadsInOnePass(bool onePass) { readsInOnePass_ = onePass; }
    int OnePassReads() const { return onePassReads_; }
    int CursorRow() const { return cursor_; }

protected:
    struct Buffer {
        int row = -1;
        TBookmarkFlag flag = bfCurrent;
    };

    void OpenTable() override {
        InternalInitFieldDefs();
        SetBookmarkSize(sizeof(int));
        cursor_ = -1;
        open_ = true;
    }
    void CloseTable() override { open_ = false; }
    bool IsTableOpen() const override { return open_; }
    void InternalInitFieldDefs() override {
        FieldDefs().Clear();
        for (const Column& column : columns_) {
            FieldDefs().Add(column.name, column.type, column.type == ftString ? 255 : 0);
        }
    }
    bool CanModifyTable() const override { return false; }

    TRecordBuffer NewRecordBuffer() override {
        buffers_.push_back(std::make_unique<Buffer>());
        return reinterpret_cast<TRecordBuffer>(buffers_.back().get());
    }
    void DisposeRecordBuffer(TRecordBuffer& buffer) override {
        std::erase_if(buffers_, [buffer](const std::unique_ptr<Buffer>& owned) {
            return reinterpret_cast<TRecordBuffer>(owned.get()) == buffer;
        });
        buffer = nullptr;
    }
    int RecordBufferSize() const override { return sizeof(Buffer); }
    void InitRecordBuffer(TRecordBuffer buffer) override { *AsBuffer(buffer) = Buffer{}; }
    void ClearCalcArea(TRecordBuffer) override {}

    TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override {
        const int count = RecordCount();
        if (count == 0) return grEOF;
        TGetResult result = grOK;
        if (mode == gmCurrent) {
            result = cursor_ < 0 || cursor_ >= count ? grError : grOK;
        } else if (mode == gmNext) {
            cursor_ = cursor_ == -2 || cursor_ + 1 >= count ? -2 : cursor_ + 1;
            result = cursor_ == -2 ? grEOF : grOK;
        } else if (cursor_ == -1 || cursor_ == 0) {
            result = grBOF;
        } else {
            cursor_ = cursor_ == -2 ? count - 1 : cursor_ - 1;
        }
        if (result == grOK) {
            ++fetches_;
            *AsBuffer(buffer) = Buffer{cursor_, bfCurrent};
        }
        if (result == grError && check) throw EDatabaseError("No records");
        return result;
    }
    void MoveBeforeFirst() override { cursor_ = -1; }
    void MoveAfterLast() override { cursor_ = -2; }
    void PositionAtRecord(TRecordBuffer buffer) override { cursor_ = AsBuffer(buffer)->row; }
    void PositionAtBookmark(const char* bookmark) override { cursor_ = RowOfBookmark(bookmark); }
    void BookmarkOf(TRecordBuffer buffer, char* bookmark) const override {
        const int row = AsBuffer(buffer)->row;
        const int id = ids_.empty() || row < 0 || row >= RecordCount() ? row : ids_[row];
        std::memcpy(bookmark, &id, sizeof(int));
    }
    void SetBookmarkOf(TRecordBuffer buffer, const char* bookmark) override {
        AsBuffer(buffer)->row = RowOfBookmark(bookmark);
    }
    TBookmarkFlag BookmarkFlagOf(TRecordBuffer buffer) const override {
        return AsBuffer(buffer)->flag;
    }
    void SetBookmarkFlagOf(TRecordBuffer buffer, TBookmarkFlag flag) override {
        AsBuffer(buffer)->flag = flag;
    }
    bool IsValidBookmark(const char* bookmark) const override {
        if (bookmark == nullptr) return false;
        const int row = RowOfBookmark(bookmark);
        return row >= 0 && row < RecordCount();
    }
    int RecordNumber() const override {
        const TRecordBuffer buffer = ActiveBuffer();
        return buffer == nullptr ? -1 : AsBuffer(buffer)->row;
    }
    void SetRecordNumber(int recordNumber) override {
        if (recordNumber < 0 || recordNumber >= RecordCount()) return;
        cursor_ = recordNumber;
        Resync();
    }

    bool ReadFieldValue(const TField& field, void* buffer) override {
        const TRecordBuffer active = ActiveBuffer();
        if (active == nullptr) return false;
        const int row = AsBuffer(active)->row;
        if (row < 0 || row >= RecordCount()) throw EDatabaseError("No database record");
        return ValueInRow(field, row, buffer);
    }
    bool ReadFieldsOfAllRows(std::span<const TField* const> fields,
                             const TFieldValuesVisitor& visit) override {
        if (!readsInOnePass_) return false;
        ++onePassReads_;
        std::vector<std::vector<char>> buffers;
        for (const TField* field : fields) {
            buffers.emplace_back(static_cast<std::size_t>(field->DataSize()));
        }
        std::vector<const void*> values(fields.size());
        for (int row = 0; row < RecordCount(); ++row) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const bool present = ValueInRow(*fields[i], row, buffers[i].data());
                values[i] = present ? buffers[i].data() : nullptr;
            }
            const int id = ids_.empty() ? row : ids_[row];
            char bookmark[sizeof id];
            std::memcpy(bookmark, &id, sizeof id);
            visit(bookmark, values);
        }
        return true;
    }

    void SetFieldData(TField&, const void*) override { throw EDatabaseError("read-only"); }
    void InternalAddRecord(TRecordBuffer, bool) override { throw EDatabaseError("read-only"); }
    void PostRecord() override { throw EDatabaseError("read-only"); }
    void DeleteRecord() override { throw EDatabaseError("read-only"); }

private:
    static Buffer* AsBuffer(TRecordBuffer buffer) { return reinterpret_cast<Buffer*>(buffer); }

    int RowOfBookmark(const char* bookmark) const {
        int id = 0;
        std::memcpy(&id, bookmark, sizeof(int));
        if (ids_.empty()) return id;
        const auto found = std::find(ids_.begin(), ids_.end(), id);
        return found == ids_.end() ? -1 : static_cast<int>(found - ids_.begin());
    }

    bool ValueInRow(const TField& field, int row, void* buffer) const {
        const std::string& text = rows_[row][field.FieldNo() - 1];
        if (text.empty()) return false;
        if (buffer == nullptr) return true;
        if (field.DataType() == ftDateTime) {
            const double msecs = TimeStampToMSecs(DateTimeToTimeStamp(ParseDateTime(text)));
            std::memcpy(buffer, &msecs, sizeof msecs);
        } else {
            const std::string_view kept = TextOfFieldSize(text, field.Size());
            std::memcpy(buffer, kept.data(), kept.size());
            static_cast<char*>(buffer)[kept.size()] = '\0';
        }
        return true;
    }

    // "yyyy-mm-dd hh:nn:ss"
    static TDateTime ParseDateTime(const std::string& text) {
        const auto part = [&text](std::size_t at, std::size_t length) {
            return std::stoi(text.substr(at, length));
        };
        return EncodeDate(part(0, 4), part(5, 2), part(8, 2)) +
               EncodeTime(part(11, 2), part(14, 2), part(17, 2), 0);
    }

    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
    // The number each row was added as, once a row was inserted; empty before.
    std::vector<int> ids_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    int cursor_ = -1;
    int fetches_ = 0;
    bool open_ = false;
    bool readsInOnePass_ = false;
    int onePassReads_ = 0;
};

}  // namespace tavisto::test
