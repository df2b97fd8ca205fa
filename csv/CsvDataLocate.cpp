// TCustomCsvDataSet: locating a row by field values, and comparing rows by their key columns.
// Both scan the rows from the first; column texts are cut out and converted anew every time.

#include <algorithm>
#include <optional>
#include <vector>

#include "csv/CsvConvert.h"
#include "csv/CsvData.h"

namespace tavisto {
namespace {

// A key-field text holds at most this many names; more are a mismatch.
constexpr std::size_t kMaxKeyNames = 21;
// What a number column's text that is no number counts as when rows are compared.
constexpr double kNoNumber = -99999.9;
// Numbers closer than this compare equal.
constexpr double kNumberTolerance = 0.02;

bool IsQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

char LowerAToZ(char c) {
    // Only ASCII A to Z are folded; every other byte, including those of non-ASCII letters,
    // compares as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Byte order, optionally ignoring the case of A to Z; the sign of the result tells the order.
int CompareTexts(std::string_view left, std::string_view right, bool ignoreCase) {
    const std::size_t length = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < length; ++i) {
        char a = left[i];
        char b = right[i];
        if (ignoreCase) {
            a = LowerAToZ(a);
            b = LowerAToZ(b);
        }
        // Bytes compare as unsigned. For example, "abc" against "abd" gives 'c' - 'd' = -1, and
        // "ab" against "abc" falls through to 2 - 3 = -1.
        if (a != b) return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
    }
    return static_cast<int>(left.size()) - static_cast<int>(right.size());
}

// Returns at least one name and keeps empty ones. For example, "A;;B" cut at ';' gives "A", "" and
// "B", and an empty text gives one empty name.
std::vector<std::string_view> CutKeyFieldNames(std::string_view keyFields, char cut) {
    std::vector<std::string_view> names;
    std::size_t first = 0;
    for (;;) {
        const std::size_t end = std::min(keyFields.find(cut, first), keyFields.size());
        names.push_back(keyFields.substr(first, end - first));
        if (end == keyFields.size()) return names;
        first = end + 1;
    }
}

// The text of a key value; none for a value that has no text form.
std::optional<std::string> KeyText(const Variant& key) {
    // Null and array keys have no text, and an EVariantError from the conversion also counts as no
    // text.
    if (key.IsNull() || key.IsArray()) return std::nullopt;
    try {
        return key.AsString();
    } catch (const EVariantError&) {
        return std::nullopt;
    }
}

bool KeyMatches(const Variant& value, const Variant& key, TLocateOptions options) {
    // Equal values match whatever the options. Otherwise, only a string value is compared as text.
    // With PartialKey, the key must be a non-empty prefix of the value; for example, "Hamburg"
    // matches "ham" when both CaseInsensitive and PartialKey are set.
    if (value == key) return true;
    if (options.Empty() || value.Type() != TVarType::String) return false;
    const std::optional<std::string> keyText = KeyText(key);
    if (!keyText) return false;
    const std::string text = value.AsString();
    if (CompareTexts(text, *keyText, options.CaseInsensitive) == 0) return true;
    if (!options.PartialKey || keyText->empty() || text.size() < keyText->size()) return false;
    return CompareTexts(std::string_view(text).substr(0, keyText->size()), *keyText,
                        options.CaseInsensitive) == 0;
}

}  // namespace

bool TCustomCsvDataSet::LocateRow(const std::string& keyFields, const Variant& keyValues,
                                  TLocateOptions options) {
    if (!Active()) return false;
    // Names are cut at commas when any comma appears, otherwise at semicolons. Twenty-one or more
    // cuts give false without any search.
    const char cut = keyFields.find(',') != std::string::npos ? ',' : ';';
    const auto cuts = static_cast<std::size_t>(std::count(keyFields.begin(), keyFields.end(), cut));
    if (cuts >= kMaxKeyNames) return false;
    const std::vector<std::string_view> names = CutKeyFieldNames(keyFields, cut);
    // An array key supplies one value per element, counted from its low bound, while a single
    // value counts as one. That count must equal the number of names, and the first name must not
    // be empty.
    const int lowBound = keyValues.IsArray() ? keyValues.ArrayLowBound() : 0;
    const int valueCount = keyValues.IsArray() ? keyValues.ArrayHighBound() - lowBound + 1 : 1;
    if (valueCount != static_cast<int>(names.size()) || names.front().empty()) return false;
    std::vector<const TField*> fields;
    std::vector<CsvColumn*> columns;
    for (const std::string_view name : names) {
        const TField& field = FieldByName(name);
        fields.push_back(&field);
        // The column found may be null; ColumnValueAsVariant raises an error for such a column
        // once a row is compared.
        columns.push_back(columns_.FindColumnByFieldNo(field.FieldNo()));
    }
    // Rows are scanned from 0, each one's names checked until the first mismatch. The first row
    // where every key matches becomes the current record.
    for (int row = 0; row < rows_.Count(); ++row) {
        bool allMatch = true;
        for (std::size_t i = 0; i < names.size() && allMatch; ++i) {
            const Variant& key = keyValues.IsArray()
                                     ? keyValues.ArrayElement(lowBound + static_cast<int>(i))
                                     : keyValues;
            allMatch = KeyMatches(ColumnValueAsVariant(columns[i], *fields[i], row), key, options);
        }
        if (allMatch) {
            SetRecordNumber(row);
            return true;
        }
    }
    return false;
}

Variant TCustomCsvDataSet::ColumnValueAsVariant(CsvColumn* column, const TField& field,
                                                int rowIndex) {
    if (column == nullptr) {
        RaiseError("Unable to locate CSV file information for field " + field.Name());
    }
    // A column without a physical position first processes a header row that is still pending,
    // such as one left by AppendRowsFromLines, and raises an error only if the position is still
    // unknown after that.
    if (column->PhysicalIndex < 0 && headerRowPending_) {
        headerRowPending_ = false;
        ProcessCsvHeaderRow();
    }
    if (column->PhysicalIndex < 0) {
        RaiseError("Physical location of CSV field " + field.FieldName() + " unknown");
    }
    std::string_view text = rows_.ColumnText(rowIndex, column->PhysicalIndex);
    std::string dequoted;
    const TFieldType type = field.DataType();
    // Float texts are dequoted too, since FieldTextOf quotes them when the separator equals the
    // decimal separator.
    if ((type == ftString || type == ftWideString || type == ftFloat) && IsQuoted(text)) {
        dequoted = DequoteText(text);
        text = dequoted;
    }
    switch (type) {
        case ftString:
        case ftWideString:
            return Variant(std::string(text));
        case ftInteger: {
            const auto value = ParseIntegerText(text);
            return value ? Variant(*value) : Variant();
        }
        case ftBoolean:
            return Variant(ParseBooleanText(text));
        case ftFloat: {
            const auto value = ParseFloatText(text, DecimalSeparatorChar());
            return value ? Variant(*value) : Variant();
        }
        case ftDateTime: {
            if (text.empty()) return {};
            if (column->Kind == ckDateTimeHex) {
                return Variant::FromDateTime(TimeTHexToDateTime(text, 0));
            }
            if (column->Kind == ckDateTimeHexZoned) {
                return Variant::FromDateTime(TimeTHexToDateTime(text, timeZoneCorrection_));
            }
            const TDateTime value = ParseDateTimeText(text, localeFormats_);
            return value > 1.0 ? Variant::FromDateTime(value) : Variant();
        }
        // Date and time keys are read as ReadFieldValue reads them, so that locate finds them.
        case ftDate: {
            const TDateTime value = ParseDateText(text);
            return value > 1.0 ? Variant::FromDateTime(value) : Variant();
        }
        case ftTime: {
            const TDateTime value = ParseTimeText(text, localeFormats_);
            return value >= 0 ? Variant::FromDateTime(value) : Variant();
        }
        default:
            return {};
    }
}

int TCustomCsvDataSet::CompareRowField(const CsvColumn& column, const CsvRowView& left,
                                       const CsvRowView& right) const {
    const int position = column.PhysicalIndex;
    // A column without a physical position compares as empty on both sides. A text column compares
    // the texts with caseInsensitive_.
    const std::string_view a = position < 0 ? std::string_view() : ColumnTextOf(left, position);
    const std::string_view b = position < 0 ? std::string_view() : ColumnTextOf(right, position);
    if (column.Kind != ckNumber) return CompareTexts(a, b, caseInsensitive_);
    // A number that does not parse counts as -99999.9. Differences within 0.02 are equal, so 1.00
    // and 1.015 give 0, while 1.00 and 1.03 give -1.
    const double difference = ParseFloatText(a, DecimalSeparatorChar()).value_or(kNoNumber) -
                              ParseFloatText(b, DecimalSeparatorChar()).value_or(kNoNumber);
    if (difference < -kNumberTolerance) return -1;
    return difference > kNumberTolerance ? 1 : 0;
}

int TCustomCsvDataSet::InternalCompare(const std::vector<CsvColumn*>& keyColumns,
                                       int keyColumnCount, const CsvRowView* left,
                                       const CsvRowView* right,
                                       const std::vector<bool>& ascending) const {
    constexpr std::string_view kNilValue = "InternalCompare. Nil value detected";
    // A null row, a key index beyond keyColumns, or a null column raises an error.
    if (left == nullptr || right == nullptr) RaiseError(kNilValue);
    for (int i = 0; i < keyColumnCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const CsvColumn* column = index < keyColumns.size() ? keyColumns[index] : nullptr;
        if (column == nullptr) RaiseError(kNilValue);
        const int result = CompareRowField(*column, *left, *right);
        // The first key with a nonzero result decides the order. A descending key flips the sign,
        // and a key with no ascending entry counts as ascending.
        if (result != 0) return index < ascending.size() && !ascending[index] ? -result : result;
    }
    return 0;
}

int TCustomCsvDataSet::FindRowWithKey(TRecordBuffer buffer) const {
    // The rows are searched from the first, with one ColumnStarts reused for every row. The result
    // is -1 when no row has an equal key.
    const CsvRowView key = ViewOfRow(Block(buffer));
    ColumnStarts cut;
    for (int i = 0; i < rows_.Count(); ++i) {
        const CsvRowView row = rows_.View(i, cut);
        if (InternalCompare(keyColumns_, KeyColumnCount(), &key, &row, keyAscending_) == 0) {
            return i;
        }
    }
    return -1;
}

bool TCustomCsvDataSet::IsKeyTaken() const {
    const TDataSetState state = State();
    if (state != dsEdit && state != dsInsert) return false;
    const int keyRow = FindRowWithKey(ActiveBuffer());
    // In insert, any row with an equal key counts as taken. In edit, only a row other than the
    // current one counts, so the edited row may keep its own key.
    return keyRow >= 0 && (state == dsInsert || keyRow != currentRowIndex_);
}

}  // namespace tavisto
