// TCustomCsvDataSet: field values between the column texts of a record and the framework's
// buffer forms, the values of calculated fields, and the field events.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "csv/CsvConvert.h"
#include "csv/CsvData.h"
#include "db/StringFields.h"
#include "db/Utf16.h"

namespace tavisto {
namespace {

// Message raised by ConvertFieldValue and by FieldTextOf when a field type has no case in their
// switch. ConvertFieldValue passes the field's data type as the code, while FieldTextOf passes the
// column's kind.
constexpr std::string_view kTypeNotHandled = "SetFieldData Error - Field type not handled";

bool IsQuoted(std::string_view text) {
    // A text counts as quoted only when it has at least two characters and both the first and the
    // last are a double quote, so a lone '"' is not quoted.
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

template <class Value>
void Store(void* buffer, Value value) {
    // Store and Load copy the value's bytes with memcpy, so the untyped buffer needs no alignment
    // for the value's type.
    std::memcpy(buffer, &value, sizeof value);
}

template <class Value>
Value Load(const void* buffer) {
    Value value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

// The text as a field of size characters keeps it, then a NUL.
void StoreText(void* buffer, std::string_view text, int size) {
    // The buffer must have room for kept.size() characters plus the NUL. The empty test keeps
    // memcpy from being handed the data pointer of an empty view.
    const std::string_view kept = TextOfFieldSize(text, size);
    if (!kept.empty()) std::memcpy(buffer, kept.data(), kept.size());
    static_cast<char*>(buffer)[kept.size()] = '\0';
}

// At most size code units, never half of a surrogate pair, then a 16-bit NUL.
void StoreWideText(void* buffer, std::string_view utf8, int size) {
    const std::u16string units = Utf8ToUtf16(utf8);
    std::size_t length = std::min(units.size(), static_cast<std::size_t>(std::max(size, 0)));
    // Trace with size 3 and units "ab" followed by a surrogate pair, four units in all: length
    // starts at 3, units[2] is a high surrogate in 0xD800 to 0xDBFF, so length drops to 2 and only
    // "ab" is stored. A negative size counts as zero.
    if (length < units.size() && length > 0 && units[length - 1] >= 0xD800 &&
        units[length - 1] <= 0xDBFF) {
        --length;
    }
    std::memcpy(buffer, units.data(), length * sizeof(char16_t));
    // The buffer needs room for length plus one code units. The terminator goes through Store
    // because the buffer may be unaligned for char16_t.
    Store(static_cast<char*>(buffer) + length * sizeof(char16_t), char16_t{0});
}

// The text runs up to the first zero unit or to size units, whichever comes first. The view points
// into buffer and carries no terminator.
std::u16string_view WideTextOf(const void* buffer, int size) {
    const auto* units = static_cast<const char16_t*>(buffer);
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(std::max(size, 0)) && units[length] != 0) ++length;
    return {units, length};
}

}  // namespace

bool TCustomCsvDataSet::ReadFieldValue(const TField& field, void* buffer) {
    // The result is false for a closed table, for a state with no record buffer, or for a null
    // value. A calculated field is read from the record's calculated area; any other field is read
    // from its column text.
    if (!tableOpen_) return false;
    const TRecordBuffer recordBuffer = RecordBufferForState();
    if (recordBuffer == nullptr) return false;
    std::byte* record = Block(recordBuffer);
    if (field.Calculated()) return ReadCalculatedField(field, record, buffer);
    const FieldColumn found = ColumnForField(field);
    // A column that cannot be located raises an error here, whereas RowReaderOf answers with no
    // reader in the same cases.
    if (found.Column == nullptr) {
        RaiseError("Unable to locate CSV file information for field " + field.Name());
    }
    if (found.Position < 0) {
        RaiseError("Physical location of CSV field " + field.FieldName() + " unknown");
    }
    // The text may point into owned after dequoting or after the event replaces it, so it is only
    // valid within this call.
    std::string owned;
    std::string_view text =
        StoredFieldText(field, ColumnTextOf(ViewOfRow(record), found.Position), owned);
    const CsvRowHeader& header = RowHeader(record);
    // The event runs only for a record tied to a stored row (RowIndex >= 0). EventGuard is nonzero
    // while the event for this record runs, so a handler that reads a field does not run the event
    // again.
    if (OnGetFieldData && header.RowIndex >= 0 && header.EventGuard == 0) {
        text = RunGetFieldData(field, record, found.Position, text, owned);
    }
    return ValueOfText(field, *found.Column, text, buffer);
}

std::optional<TCustomCsvDataSet::TRowReader> TCustomCsvDataSet::RowReaderOf(
    const TField& field) {
    // The event may change a row's text as it is read, which only the record buffers do.
    if (!tableOpen_ || OnGetFieldData) return std::nullopt;
    const FieldColumn found = ColumnForField(field);
    if (found.Column == nullptr || found.Position < 0) return std::nullopt;
    return TRowReader(*this, field, *found.Column, found.Position);
}

bool TCustomCsvDataSet::TRowReader::Value(int rowIndex, void* buffer) {
    // Value follows the same dequote-and-convert path as ReadFieldValue, but on row rowIndex of
    // rows_. owned_ is reused by every call, so a text from one call lasts only until the next.
    const std::string_view text = table_->StoredFieldText(
        *field_, table_->rows_.ColumnText(rowIndex, position_), owned_);
    return table_->ValueOfText(*field_, *column_, text, buffer);
}

std::string_view TCustomCsvDataSet::TRowReader::Text(int rowIndex, bool& kept) {
    const std::string_view stored = table_->rows_.ColumnText(rowIndex, position_);
    const std::string_view text = table_->StoredFieldText(*field_, stored, owned_);
    // kept is true when no dequoting took place, so the view points into the stored row rather
    // than into owned_, which the next call overwrites.
    kept = text.data() == stored.data();
    // As the value in buffer form: up to a zero byte, at most the field's size.
    return TextOfFieldSize(text.substr(0, text.find('\0')), field_->Size());
}

bool TCustomCsvDataSet::ReadFieldsOfAllRows(std::span<const TField* const> fields,
                                            const TFieldValuesVisitor& visit) {
    struct TFieldRead {
        TRowReader reader;
        std::vector<std::byte> value;
    };
    std::vector<TFieldRead> reads;
    reads.reserve(fields.size());
    for (const TField* field : fields) {
        std::optional<TRowReader> reader = RowReaderOf(*field);
        if (!reader) return false;
        // Each value buffer is the field's DataSize plus room for a double, so a numeric store of
        // up to eight bytes fits. A negative DataSize counts as zero.
        reads.push_back({std::move(*reader),
                         std::vector<std::byte>(
                             static_cast<std::size_t>(std::max(field->DataSize(), 0)) +
                             sizeof(double))});
    }
    std::vector<const void*> values(reads.size());
    // All readers are built before any row is visited; if one field has no reader, the call
    // returns false without visiting anything. The same value buffers are refilled for every row,
    // and values[i] is null where the value is null.
    for (std::int32_t row = 0; row < rows_.Count(); ++row) {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            TFieldRead& read = reads[i];
            values[i] = read.reader.Value(row, read.value.data()) ? read.value.data() : nullptr;
        }
        char bookmark[sizeof row];
        // The bookmark handed to the visitor is the raw bytes of the row index.
        std::memcpy(bookmark, &row, sizeof row);
        visit(bookmark, values);
    }
    return true;
}

bool TCustomCsvDataSet::ReadTextsOfAllRows(const TField& field, const TFieldTextVisitor& visit) {
    std::optional<TRowReader> reader = RowReaderOf(field);
    if (!reader) return false;
    // Each row is visited in stored order, with its text in buffer form and the kept flag from
    // TRowReader::Text.
    for (std::int32_t row = 0; row < rows_.Count(); ++row) {
        bool kept = false;
        const std::string_view value = reader->Text(row, kept);
        char bookmark[sizeof row];
        std::memcpy(bookmark, &row, sizeof row);
        visit(bookmark, value, kept);
    }
    return true;
}

std::string_view TCustomCsvDataSet::StoredFieldText(const TField& field, std::string_view text,
                                                    std::string& owned) const {
    // Only ftString texts are dequoted here, with the result held in owned. A wide string keeps
    // its quotes until ConvertFieldValue removes them, and every other type is passed through
    // unchanged.
    if (field.DataType() != ftString || !IsQuoted(text)) return text;
    owned = DequoteText(text);
    return owned;
}

bool TCustomCsvDataSet::ValueOfText(const TField& field, const CsvColumn& column,
                                    std::string_view text, void* buffer) const {
    // An empty text is null for every type except ftString. For ftString with a buffer, an empty
    // text stores an empty string and counts as present. With no buffer, the call only tests for
    // null: a string is null when empty, and any other type is null when its conversion into
    // scratch fails.
    if (field.DataType() != ftString && text.empty()) return false;
    if (buffer != nullptr) return ConvertFieldValue(field, column, text, buffer);
    if (field.DataType() == ftString || field.DataType() == ftWideString) return !text.empty();
    // The null test agrees with the value: a text that does not convert is null either way.
    alignas(double) std::byte scratch[sizeof(double)];
    return ConvertFieldValue(field, column, text, scratch);
}

std::string_view TCustomCsvDataSet::RunGetFieldData(const TField& field, std::byte* record,
                                                    int position, std::string_view text,
                                                    std::string& replaced) {
    CsvRowHeader& header = RowHeader(record);
    // The handler gets a copy of the text together with the row's tag and data. The guard is
    // cleared again whether the handler returns or throws.
    std::string value(text);
    header.EventGuard = 1;
    try {
        OnGetFieldData(*this, rows_.UserTagOf(header.RowIndex), rows_.UserDataOf(header.RowIndex),
                       field.FieldName(), value);
    } catch (...) {
        header.EventGuard = 0;
        throw;
    }
    header.EventGuard = 0;
    if (value == text) return text;
    // A changed value is written into the record's column so that later reads see it, and it is
    // returned through replaced. An unchanged value returns the original text.
    ReplaceColumnText(record, position, value);
    replaced = std::move(value);
    return replaced;
}

bool TCustomCsvDataSet::ConvertFieldValue(const TField& field, const CsvColumn& column,
                                          std::string_view text, void* buffer) const {
    // A case that returns false leaves the buffer untouched. The boolean case and both hex
    // date-time kinds always report a value.
    switch (field.DataType()) {
        case ftString:
            StoreText(buffer, text, field.Size());
            return true;
        case ftWideString:
            // Only a quoted text loses its outer characters; an unquoted one is taken whole.
            StoreWideText(buffer, IsQuoted(text) ? DequoteText(text) : std::string(text),
                          field.Size());
            return true;
        case ftInteger: {
            const auto value = ParseIntegerText(text);
            if (value) Store(buffer, *value);
            return value.has_value();
        }
        case ftBoolean:
            // A boolean is stored as a 16-bit -1 for true and 0 for false. A text that
            // ParseBooleanText rejects becomes false, never null.
            Store(buffer, static_cast<std::int16_t>(ParseBooleanText(text) ? -1 : 0));
            return true;
        case ftFloat: {
            const auto value = ParseFloatText(text, DecimalSeparatorChar());
            if (value) Store(buffer, *value);
            return value.has_value();
        }
        case ftDate: {
            const TDateTime date = ParseDateText(text);
            // A parsed date of 1.0 or less counts as no date, so the field is null.
            if (date <= 1.0) return false;
            Store(buffer, DateTimeToTimeStamp(date).Date);
            return true;
        }
        case ftTime: {
            const TDateTime time = ParseTimeText(text, localeFormats_);
            // A negative result from ParseTimeText counts as a failed parse.
            if (time < 0) return false;
            Store(buffer, DateTimeToTimeStamp(time).Time);
            return true;
        }
        case ftDateTime: {
            // Columns of neither hex kind parse the text straight to milliseconds. Both hex kinds
            // decode the text, the zoned kind with timeZoneCorrection_ and the plain kind with no
            // correction.
            if (column.Kind != ckDateTimeHex && column.Kind != ckDateTimeHexZoned) {
                const std::optional<double> msecs = ParseDateTimeMSecs(text, localeFormats_);
                if (msecs) Store(buffer, *msecs);
                return msecs.has_value();
            }
            const std::int32_t correction = column.Kind == ckDateTimeHex ? 0 : timeZoneCorrection_;
            Store(buffer,
                  TimeStampToMSecs(DateTimeToTimeStamp(TimeTHexToDateTime(text, correction))));
            return true;
        }
        default:
            RaiseErrorCode(kTypeNotHandled, field.DataType());
    }
}

void TCustomCsvDataSet::SetFieldData(TField& field, const void* buffer) {
    const TRecordBuffer recordBuffer = RecordBufferForState();
    TAVISTO_ASSERT(
        recordBuffer != nullptr && RowHeader(Block(recordBuffer)).RowMarker == kRowMarker,
        "CsvData", "Internal data corruption detected in CustomCsvDataSet.SetFieldData");
    std::byte* record = Block(recordBuffer);
    // A calculated field goes to the record's calculated area. Any other field becomes column
    // text, with a null buffer giving an empty text, and is written into the record before the
    // event runs. After that, the column is marked changed, the table is flagged changed, and the
    // field change is notified. A field whose column cannot be located is skipped without error.
    if (field.Calculated()) {
        WriteCalculatedField(field, record, buffer);
        return;
    }
    const FieldColumn found = ColumnForField(field);
    if (found.Column == nullptr || found.Position < 0) return;
    const std::string text = buffer == nullptr ? "" : FieldTextOf(field, *found.Column, buffer);
    ReplaceColumnText(record, found.Position, text);
    const CsvRowHeader& header = RowHeader(record);
    // Unlike OnGetFieldData, this event has no re-entry guard. It runs only for a record tied to a
    // stored row.
    if (OnSetFieldData && header.RowIndex >= 0) {
        OnSetFieldData(*this, rows_.UserTagOf(header.RowIndex), rows_.UserDataOf(header.RowIndex),
                       field.FieldName(), text);
    }
    MarkColumnChanged(record, found.Position);
    changed_ = true;
    NotifyFieldChanged(field);
}

std::string TCustomCsvDataSet::FieldTextOf(const TField& field, const CsvColumn& column,
                                           const void* buffer) {
    switch (field.DataType()) {
        case ftString: {
            const auto* chars = static_cast<const char*>(buffer);
            // strnlen reads at most DataSize - 1 characters, the last byte being the NUL's place.
            // For example, a DataSize of 21 reads at most 20 characters even from an unterminated
            // buffer.
            std::string text(chars, strnlen(chars, static_cast<std::size_t>(field.DataSize() - 1)));
            const char specials[] = {Separator(), '\r', '\n', '"'};
            // A text is quoted when alwaysEnquoteStrings_ is set, when it holds the separator, CR,
            // LF or a double quote, or when backslash quoting is on and it holds a backslash. With
            // ',' as the separator, "a,b" is quoted and "ab" is not. specials has no NUL, hence
            // the explicit count of 4.
            const bool needsQuotes =
                alwaysEnquoteStrings_ ||
                text.find_first_of(specials, 0, sizeof specials) != std::string::npos ||
                (EnquoteBackslash() && text.find('\\') != std::string::npos);
            return needsQuotes ? EnquoteText(text) : text;
        }
        case ftWideString:
            // A wide string is always written quoted, and ConvertFieldValue dequotes a quoted wide
            // text when reading it back.
            return EnquoteText(Utf16ToUtf8(WideTextOf(buffer, field.Size())));
        case ftInteger:
            return std::to_string(Load<std::int32_t>(buffer));
        case ftBoolean:
            // A boolean is written as the number of its 16-bit value, so a true stored as -1 is
            // written as "-1".
            return std::to_string(Load<std::int16_t>(buffer));
        case ftFloat: {
            const std::string text = FloatToCsvText(Load<double>(buffer), DecimalSeparatorChar());
            // With ',' as both separator and decimal separator, an unquoted "1,5" would be cut
            // into two columns.
            const bool needsQuotes = alwaysEnquoteFloats_ || Separator() == DecimalSeparatorChar();
            return needsQuotes ? EnquoteText(text) : text;
        }
        case ftDate:
            // A date buffer holds only the day part of a time stamp, and a time buffer only the
            // time part. The other part is filled with 0 or kDateDelta before formatting.
            return FormatCsvDate(TimeStampToDateTime({0, Load<std::int32_t>(buffer)}),
                                 localeFormats_);
        case ftTime:
            return FormatCsvTime(TimeStampToDateTime({Load<std::int32_t>(buffer), kDateDelta}),
                                 localeFormats_);
        case ftDateTime: {
            const TDateTime value =
                TimeStampToDateTime(MSecsToTimeStamp(std::round(Load<double>(buffer))));
            if (column.Kind == ckDateTimeHex) return DateTimeToTimeTHex(value, 0);
            if (column.Kind == ckDateTimeHexZoned) {
                return DateTimeToTimeTHex(value, timeZoneCorrection_);
            }
            return FormatCsvDateTime(value, localeFormats_);
        }
        default:
            RaiseErrorCode(kTypeNotHandled, column.Kind);
    }
}

// A calculated or lookup field's slot: a presence byte, then the value in buffer form.
bool TCustomCsvDataSet::ReadCalculatedField(const TField& field, const std::byte* record,
                                            void* buffer) const {
    const int offset = field.Offset();
    const auto size = static_cast<std::size_t>(field.DataSize());
    // The slot, including its presence byte, must lie inside kCalcAreaSize. For example, offset 10
    // with a DataSize of 8 needs 19 bytes. A presence byte of 0 means null, and a null buffer only
    // tests presence.
    if (offset < 0 || static_cast<std::size_t>(offset) + 1 + size > kCalcAreaSize) return false;
    const std::byte* slot = record + CalcAreaOffset(record) + offset;
    if (slot[0] == std::byte{0}) return false;
    if (buffer != nullptr) std::memcpy(buffer, slot + 1, size);
    return true;
}

void TCustomCsvDataSet::WriteCalculatedField(const TField& field, std::byte* record,
                                             const void* buffer) const {
    const int offset = field.Offset();
    const auto size = static_cast<std::size_t>(field.DataSize());
    if (offset < 0 || static_cast<std::size_t>(offset) + 1 + size > kCalcAreaSize) return;
    std::byte* slot = record + CalcAreaOffset(record) + offset;
    // A null buffer marks the value null and leaves the old value bytes in place.
    slot[0] = std::byte{buffer != nullptr ? std::uint8_t{1} : std::uint8_t{0}};
    if (buffer == nullptr) return;
    // Texts come NUL-terminated and may be shorter than the field's buffer form.
    std::size_t length = size;
    if (field.DataType() == ftString) {
        // Only size - 1 characters are taken from a text, so the zero fill below always leaves a
        // terminating NUL. For a wide string, the code units up to its first zero are taken.
        length = strnlen(static_cast<const char*>(buffer), size - 1);
    } else if (field.DataType() == ftWideString) {
        length = WideTextOf(buffer, field.Size()).size() * sizeof(char16_t);
    }
    // Zeroing before the copy clears any bytes of an earlier, longer value.
    std::memset(slot + 1, 0, size);
    std::memcpy(slot + 1, buffer, length);
}

}  // namespace tavisto
