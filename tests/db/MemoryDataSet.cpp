/*
 * A test dataset that keeps every row in memory as a vector of strings and serves the rows through
 * fixed-size record buffers. Each buffer holds a Header with the row index as bookmark and a flag
 * byte, then one kCellSize text cell per column, then a calculated-field area of kCalcAreaSize
 * bytes. FetchRecord moves cursor_ and copies a row's text into a buffer. ReadFieldValue and
 * SetFieldData convert between that cell text and typed field values through TextToBuffer and
 * BufferToText. PostRecord, InternalAddRecord and DeleteRecord write buffers back into rows_. In
 * cursor_, -1 means before the first row and -2 means past the last, and the counters and Fail
 * members let tests count calls and inject EDatabaseError failures.
 */
#include "MemoryDataSet.h"

#include <algorithm>
#include <cstring>

#include "db/StringFields.h"
#include "db/Utf16.h"
#include "platform/Locale.h"

namespace tavisto::testing {
namespace {

// Leading bytes of every record buffer. It is always copied whole with Load and Store, so the
// bookmark and flag are never read in place.
struct Header {
    std::int32_t Bookmark;
    std::uint8_t Flag;
};

// Passed to every number and date conversion in this file, so text is parsed and formatted with
// the same settings both ways.
const TFormatSettings kFileFormat{'.', ':'};

// memcpy writes the value at any byte offset, whatever the buffer's alignment, where a cast and
// assignment would need aligned storage.
template <class T>
void Store(void* buffer, T value) {
    std::memcpy(buffer, &value, sizeof value);
}

// Counterpart of Store; value is fully overwritten by memcpy before it is returned.
template <class T>
T Load(const void* buffer) {
    T value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

// Converts a row text into the buffer form of type; false when it holds no value.
bool TextToBuffer(const std::string& text, const TField& field, void* buffer) {
    // For non-string types an empty cell means null. An empty string cell still counts as a value
    // once a buffer is given.
    if (field.DataType() != ftString && text.empty()) return false;
    // A null buffer only asks whether a value exists, which is true exactly for non-empty text.
    if (buffer == nullptr) return !text.empty();
    const auto size = static_cast<std::size_t>(field.Size());
    std::int32_t integer = 0;
    double number = 0;
    TDateTime value = 0;
    switch (field.DataType()) {
        case ftString: {
            const std::string_view kept = TextOfFieldSize(text, field.Size());
            std::memcpy(buffer, kept.data(), kept.size());
            // The terminating zero goes right after the kept text, so the buffer needs room for
            // one byte more than the kept text.
            static_cast<char*>(buffer)[kept.size()] = '\0';
            return true;
        }
        case ftWideString: {
            // At most Size UTF-16 code units are kept, and the copy includes the terminator, so up
            // to Size + 1 char16_t are written.
            const std::u16string wide = Utf8ToUtf16(text).substr(0, size);
            std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
            return true;
        }
        case ftInteger:
            if (!TryStrToInt(text, integer)) return false;
            Store(buffer, integer);
            return true;
        case ftSmallint:
            if (!TryStrToInt(text, integer)) return false;
            Store(buffer, static_cast<std::int16_t>(integer));
            return true;
        case ftBoolean:
            // Any non-zero integer is stored as -1 and anything else as 0, unparsable text
            // included, so a non-empty boolean cell never reads as null.
            Store(buffer,
                  static_cast<std::int16_t>(TryStrToInt(text, integer) && integer != 0 ? -1 : 0));
            return true;
        case ftFloat:
        case ftCurrency:
            if (!TryStrToFloat(text, number, kFileFormat)) return false;
            Store(buffer, number);
            return true;
        default:
            // Eight-character text is taken as a time alone. For example, "13:45:00" is parsed as
            // "1899-12-30 13:45:00".
            if (!TryStrToDateTime(text.size() == 8 ? "1899-12-30 " + text : text, value,
                                  kFileFormat)) {
                return false;
            }
            // Dates and times are stored as the stamp's parts, and date-times as milliseconds,
            // which BufferToText reads back as a double.
            const TTimeStamp stamp = DateTimeToTimeStamp(value);
            if (field.DataType() == ftDate) Store(buffer, stamp.Date);
            if (field.DataType() == ftTime) Store(buffer, stamp.Time);
            if (field.DataType() == ftDateTime) Store(buffer, TimeStampToMSecs(stamp));
            return true;
    }
}

std::string BufferToText(const TField& field, const void* buffer) {
    // A null buffer becomes an empty cell, which TextToBuffer reads back as null for every
    // non-string type.
    if (buffer == nullptr) return {};
    switch (field.DataType()) {
        case ftString:
            return static_cast<const char*>(buffer);
        case ftWideString:
            return Utf16ToUtf8(static_cast<const char16_t*>(buffer));
        case ftInteger:
            return std::to_string(Load<std::int32_t>(buffer));
        case ftSmallint:
        case ftBoolean:
            // A true boolean is written as "-1", which TextToBuffer reads back as true.
            return std::to_string(Load<std::int16_t>(buffer));
        case ftFloat:
        case ftCurrency:
            return FloatToStr(Load<double>(buffer), kFileFormat);
        case ftDate:
            // The stamp is {time, date}, so a date cell uses time 0 and a time cell below uses the
            // date kDateDelta.
            return FormatDateTime(
                "yyyy-mm-dd", TimeStampToDateTime({0, Load<std::int32_t>(buffer)}), kFileFormat);
        case ftTime:
            return FormatDateTime("hh:nn:ss",
                                  TimeStampToDateTime({Load<std::int32_t>(buffer), kDateDelta}),
                                  kFileFormat);
        default:
            return FormatDateTime("yyyy-mm-dd hh:nn:ss",
                                  TimeStampToDateTime(MSecsToTimeStamp(Load<double>(buffer))),
                                  kFileFormat);
    }
}

}  // namespace

TMemoryDataSet::TMemoryDataSet(std::vector<Column> columns, std::vector<Row> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

TMemoryDataSet::~TMemoryDataSet() {
    CloseForDestruction();
}

// Fields come from columns_, a bookmark is one int32 row index, and the cursor starts before the
// first row.
void TMemoryDataSet::OpenTable() {
    InternalInitFieldDefs();
    SetBookmarkSize(sizeof(std::int32_t));
    cursor_ = -1;
    tableOpen_ = true;
}

void TMemoryDataSet::CloseTable() {
    // Every call is counted, including one that fails. FailCloseTable throws before any state
    // changes, so the table stays open.
    ++CloseTableCount;
    if (FailCloseTable) throw EDatabaseError("write-back failed");
    tableOpen_ = false;
    cursor_ = -1;
}

void TMemoryDataSet::InternalInitFieldDefs() {
    FieldDefs().Clear();
    // Fields are added in column order, so FieldNo() - 1 is the column index that Cell and
    // LocateRow use.
    for (const Column& column : columns_) FieldDefs().Add(column.Name, column.Type, column.Size);
}

TRecordBuffer TMemoryDataSet::NewRecordBuffer() {
    // buffers_ owns the block, keyed by its address. DisposeRecordBuffer erases that key, which
    // frees the block and nulls the caller's pointer.
    auto block = std::make_unique<char[]>(static_cast<std::size_t>(RecordBufferSize()));
    char* buffer = block.get();
    buffers_.emplace(buffer, std::move(block));
    return buffer;
}

void TMemoryDataSet::DisposeRecordBuffer(TRecordBuffer& buffer) {
    buffers_.erase(buffer);
    buffer = nullptr;
}

int TMemoryDataSet::RecordBufferSize() const {
    // For example, three columns give sizeof(Header) + 3 * kCellSize + kCalcAreaSize bytes.
    return static_cast<int>(sizeof(Header) + columns_.size() * kCellSize) + kCalcAreaSize;
}

void TMemoryDataSet::InitRecordBuffer(TRecordBuffer buffer) {
    std::memset(buffer, 0, static_cast<std::size_t>(RecordBufferSize()));
    // Zeroes the whole buffer, then sets bookmark -1 so a fresh buffer names no row.
    Store(buffer, Header{-1, bfCurrent});
}

void TMemoryDataSet::ClearCalcArea(TRecordBuffer buffer) {
    // The calculated-field area is the last kCalcAreaSize bytes of the buffer.
    std::memset(buffer + RecordBufferSize() - kCalcAreaSize, 0, kCalcAreaSize);
}

TGetResult TMemoryDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) {
    // Counted before the failure check, so failing fetches are counted too.
    ++FetchCount;
    if (FailFetches) throw EDatabaseError("fetch failed");
    const int count = RecordCount();
    // With no rows, every mode reports grEOF, gmCurrent included.
    if (count == 0) return grEOF;
    TGetResult result = grOK;
    if (mode == gmCurrent) {
        result = cursor_ < 0 ? grError : grOK;
    } else if (mode == gmNext) {
        // From -1, Next gives row 0. At the last row the increment reaches count, so the cursor
        // becomes -2, and later Next calls stay at EOF.
        if (cursor_ == -2 || ++cursor_ >= count) {
            cursor_ = -2;
            result = grEOF;
        }
    } else if (cursor_ == -2) {
        cursor_ = count - 1;
    } else if (cursor_ > 0) {
        --cursor_;
    } else {
        result = grBOF;
    }
    if (result == grOK) {
        // Positions set through bookmarks or gmCurrent are not range-checked before this point.
        if (cursor_ >= count) throw EDatabaseError("No database record");
        CopyRowIntoBuffer(rows_[static_cast<std::size_t>(cursor_)], buffer);
        // The row index is stamped as the bookmark, so bookmarks and RecordNumber are zero-based
        // row positions.
        Store(buffer, Header{cursor_, bfCurrent});
        // Cleared before ComputeCalcFields so calculated values from the row held before do not
        // carry over.
        ClearCalcArea(buffer);
        ComputeCalcFields(buffer);
    }
    // grError comes only from gmCurrent with no position, and it throws only when check is set.
    if (result == grError && check) throw EDatabaseError("No records");
    return result;
}

void TMemoryDataSet::PositionAtRecord(TRecordBuffer buffer) {
    // No range check here; a position past the rows throws on the next fetch.
    cursor_ = Load<Header>(buffer).Bookmark;
}

void TMemoryDataSet::PositionAtBookmark(const char* bookmark) {
    cursor_ = Load<std::int32_t>(bookmark);
}

void TMemoryDataSet::BookmarkOf(TRecordBuffer buffer, char* bookmark) const {
    Store(bookmark, Load<Header>(buffer).Bookmark);
}

void TMemoryDataSet::SetBookmarkOf(TRecordBuffer buffer, const char* bookmark) {
    Header header = Load<Header>(buffer);
    header.Bookmark = Load<std::int32_t>(bookmark);
    Store(buffer, header);
}

TBookmarkFlag TMemoryDataSet::BookmarkFlagOf(TRecordBuffer buffer) const {
    return static_cast<TBookmarkFlag>(Load<Header>(buffer).Flag);
}

void TMemoryDataSet::SetBookmarkFlagOf(TRecordBuffer buffer, TBookmarkFlag flag) {
    Header header = Load<Header>(buffer);
    header.Flag = flag;
    Store(buffer, header);
}

bool TMemoryDataSet::IsValidBookmark(const char* bookmark) const {
    if (bookmark == nullptr) return false;
    const std::int32_t row = Load<std::int32_t>(bookmark);
    // Only 0 to RecordCount() - 1 count as valid; the cursor markers -1 and -2 are not bookmarks.
    return row >= 0 && row < RecordCount();
}

int TMemoryDataSet::CompareBookmarkPositions(const char* left, const char* right) const {
    // A null bookmark sorts before every real one, and two nulls compare equal.
    const auto value = [](const char* b) { return b ? Load<std::int32_t>(b) : -2147483647; };
    return value(left) < value(right) ? -1 : value(left) > value(right) ? 1 : 0;
}

int TMemoryDataSet::RecordNumber() const {
    CheckActive();
    // While calculated fields are being computed, the row is taken from CalcBuffer. With no buffer
    // the result is -1.
    const TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    return buffer != nullptr ? Load<Header>(buffer).Bookmark : -1;
}

void TMemoryDataSet::SetRecordNumber(int recordNumber) {
    // Out-of-range numbers are ignored silently. Resync then refetches the buffers around the new
    // cursor.
    if (recordNumber < 0 || recordNumber >= RecordCount()) return;
    cursor_ = recordNumber;
    Resync();
}

bool TMemoryDataSet::LocateRow(const std::string& keyFields, const Variant& keyValues,
                               TLocateOptions options) {
    // keyFields is looked up as one field name, and matching compares the raw cell text with
    // keyValues.AsString().
    const TField& field = FieldByName(keyFields);
    const auto column = static_cast<std::size_t>(field.FieldNo() - 1);
    const std::string key = keyValues.AsString();
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        std::string text = rows_[row][column];
        std::string wanted = key;
        if (options.CaseInsensitive) {
            // Lowercasing runs byte by byte with std::tolower on both sides.
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : wanted)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Rows are scanned in order and the first match wins. With PartialKey, the wanted text
        // "Auf" matches the cell "Auftrag".
        if (options.PartialKey ? text.starts_with(wanted) : text == wanted) {
            SetRecordNumber(static_cast<int>(row));
            return true;
        }
    }
    return false;
}

TRecordBuffer TMemoryDataSet::RecordBufferForState() const {
    switch (State()) {
        case dsBrowse:
            // An empty dataset in browse state has no record, so field reads report null.
            return IsEmpty() ? nullptr : ActiveBuffer();
        case dsEdit:
        case dsInsert:
            return ActiveBuffer();
        case dsCalcFields:
            return CalcBuffer();
        default:
            return nullptr;
    }
}

bool TMemoryDataSet::ReadFieldValue(const TField& field, void* buffer) {
    const TRecordBuffer record = RecordBufferForState();
    if (record == nullptr) return false;
    if (field.Calculated()) {
        // Each calculated field has a slot at its Offset in the calc area: one has-value byte,
        // followed by DataSize bytes of data.
        const char* slot = record + RecordBufferSize() - kCalcAreaSize + field.Offset();
        if (slot[0] == 0) return false;
        if (buffer != nullptr)
            std::memcpy(buffer, slot + 1, static_cast<std::size_t>(field.DataSize()));
        return true;
    }
    // Data fields are parsed from the cell text on every read.
    return TextToBuffer(Cell(record, field.FieldNo() - 1), field, buffer);
}

void TMemoryDataSet::SetFieldData(TField& field, const void* buffer) {
    const TRecordBuffer record = RecordBufferForState();
    if (field.Calculated()) {
        char* slot = record + RecordBufferSize() - kCalcAreaSize + field.Offset();
        // The has-value byte is 0 when a null value is set.
        slot[0] = buffer != nullptr ? 1 : 0;
        if (buffer != nullptr)
            std::memcpy(slot + 1, buffer, static_cast<std::size_t>(field.DataSize()));
        return;
    }
    // Cut to kCellSize - 1 characters so the terminator still fits in the cell. A null buffer
    // stores an empty cell.
    const std::string text = BufferToText(field, buffer).substr(0, kCellSize - 1);
    char* cell = Cell(record, field.FieldNo() - 1);
    std::memcpy(cell, text.c_str(), text.size() + 1);
    NotifyFieldChanged(field);
}

void TMemoryDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
    if (append) {
        // Appending moves the cursor past the end. An insert instead makes the cursor the new
        // row's index.
        rows_.push_back(RowOfBuffer(buffer));
        cursor_ = -2;
        return;
    }
    cursor_ = InsertPosition();
    rows_.insert(rows_.begin() + cursor_, RowOfBuffer(buffer));
}

void TMemoryDataSet::PostRecord() {
    // Throws before any row changes.
    if (FailPosts) throw EDatabaseError("disk full");
    if (State() == dsEdit) {
        // In edit state the row at the cursor is overwritten, and at() throws std::out_of_range
        // when the cursor is no row. Any other state inserts.
        rows_.at(static_cast<std::size_t>(cursor_)) = RowOfBuffer(ActiveBuffer());
        return;
    }
    cursor_ = InsertPosition();
    rows_.insert(rows_.begin() + cursor_, RowOfBuffer(ActiveBuffer()));
}

void TMemoryDataSet::DeleteRecord() {
    // FailDeletes counts down. For example, 2 makes the next two deletes throw and the third one
    // delete.
    if (FailDeletes > 0) {
        --FailDeletes;
        throw EDatabaseError("record is locked");
    }
    if (cursor_ >= 0 && cursor_ < RecordCount()) rows_.erase(rows_.begin() + cursor_);
    // The cursor falls back to the new last row. Deleting the only row leaves it at -1.
    if (RecordCount() <= cursor_) cursor_ = RecordCount() - 1;
}

char* TMemoryDataSet::Cell(TRecordBuffer buffer, int column) const {
    // No bounds check on column; callers pass indexes below columns_.size().
    return buffer + sizeof(Header) + static_cast<std::size_t>(column) * kCellSize;
}

Row TMemoryDataSet::RowOfBuffer(TRecordBuffer buffer) const {
    Row row;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        row.emplace_back(Cell(buffer, static_cast<int>(i)));
    return row;
}

void TMemoryDataSet::CopyRowIntoBuffer(const Row& row, TRecordBuffer buffer) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Cells missing from a short row become empty, and longer text is cut so the terminator
        // fits.
        const std::string text = i < row.size() ? row[i].substr(0, kCellSize - 1) : std::string();
        std::memcpy(Cell(buffer, static_cast<int>(i)), text.c_str(), text.size() + 1);
    }
}

int TMemoryDataSet::InsertPosition() const {
    // Before the first row, inserts go to the front; past the end, they go after the last row;
    // otherwise before the current row.
    if (cursor_ == -1) return 0;
    if (cursor_ == -2) return RecordCount();
    return cursor_;
}

}  // namespace tavisto::testing
