#include "app/sorting/SortOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "app/common/CursorExcursion.h"
#include "app/sorting/CollationRanks.h"
#include "app/sorting/SortKeys.h"
#include "csv/CsvRowArena.h"
#include "db/DataSet.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"

namespace tavisto {

namespace {

// A date-time field shown as "yyyy-mm-dd hh:nn:ss": its texts order as its values in whole
// seconds do, and those are much cheaper to read than the texts are to format.
bool ShowsChronologicalText(const TField* field) {
    const auto* dateTime = dynamic_cast<const TDateTimeField*>(field);
    return dateTime != nullptr && field->DataType() == ftDateTime &&
           dateTime->DisplayFormat() == "yyyy-mm-dd hh:nn:ss";
}

// A plain text field shows its value as it is; a class derived from it might not.
bool ShowsItsValue(const TField* field) {
    return field != nullptr && typeid(*field) == typeid(TStringField);
}

// A date-time value in buffer form (milliseconds since the start of year 1) in whole seconds;
// none for a null value.
std::optional<std::uint64_t> WholeSeconds(const void* value) {
    if (value == nullptr) return std::nullopt;
    double milliseconds = 0;
    std::memcpy(&milliseconds, value, sizeof milliseconds);
    const double seconds = std::floor(milliseconds / 1000);
    return seconds >= 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

int RecordOf(std::span<const int> recordOfRow, int row) {
    return recordOfRow.empty() ? row : recordOfRow[row];
}

// Adds the sort key of field in the current record (none when there is no field) for the next
// record.
void AppendCurrent(TSortKeys& keys, int key, const TField* field) {
    if (keys.Kind(key) == TSortKeys::TKind::Number) {
        alignas(double) std::byte value[sizeof(double)];
        const bool present = field != nullptr && field->GetData(value);
        keys.AppendNumber(key, WholeSeconds(present ? value : nullptr));
    } else {
        keys.AppendText(key, field != nullptr ? field->DisplayText() : std::string());
    }
}

// The keys of one record, to compare with those of another: the collation key of a text, the
// whole seconds of a date-time.
struct TRecordKeys {
    std::vector<std::string> texts;
    std::vector<std::optional<std::uint64_t>> numbers;
};

// The keys of the current record, by the sort's fields (a null field has an empty text).
TRecordKeys KeysOfCurrent(TGermanCollator& collator, const std::vector<const TField*>& fields) {
    TRecordKeys keys;
    for (const TField* field : fields) {
        std::string text;
        std::optional<std::uint64_t> number;
        if (ShowsChronologicalText(field)) {
            alignas(double) std::byte value[sizeof(double)];
            number = WholeSeconds(field->GetData(value) ? value : nullptr);
        } else {
            collator.AppendKey(field != nullptr ? field->DisplayText() : std::string(), text);
        }
        keys.texts.push_back(std::move(text));
        keys.numbers.push_back(number);
    }
    return keys;
}

// Below 0 when left goes before right in the order asked for, 0 when neither does.
int CompareKeys(const TRecordKeys& left, const TRecordKeys& right,
                const std::vector<Qt::SortOrder>& orders) {
    for (std::size_t key = 0; key < orders.size(); ++key) {
        int order = left.texts[key].compare(right.texts[key]);
        if (order == 0 && left.numbers[key] != right.numbers[key]) {
            order = left.numbers[key] < right.numbers[key] ? -1 : 1;
        }
        if (order != 0) return orders[key] == Qt::AscendingOrder ? order : -order;
    }
    return 0;
}

// Faults in, on another thread and while the keys are read, the room of order that a sort of
// rows rows writes and that order has not used yet: faulted in as the sort writes it, the fresh
// memory of a million rows cost the sort 10-20 ms. Less than a huge page of it is not worth a
// thread.
std::future<void> FaultInMeanwhile(std::vector<int>& order, int rows) {
    const auto entries = static_cast<std::size_t>(rows);
    if (order.size() >= entries || order.capacity() < entries) return {};
    int* room = order.data() + order.size();
    const std::size_t bytes = (entries - order.size()) * sizeof(int);
    if (bytes < kHugePageSize) return {};
    try {
        return std::async(std::launch::async, [room, bytes] { FaultIn(room, bytes); });
    } catch (const std::system_error&) {
        // No thread for it: the room is faulted in as it is written.
        return {};
    }
}

}  // namespace

TSortOrder::TSortOrder() = default;

TSortOrder::~TSortOrder() = default;

void TSortOrder::ForgetKeys() {
    keptKeys_.reset();
    keptFields_.clear();
}

bool TSortOrder::Rank(TDataSet& dataSet, TRecords& records,
                      const std::vector<const TField*>& fields,
                      const std::vector<Qt::SortOrder>& orders, std::span<const int> recordOfRow,
                      int rows) {
    if (keptKeys_ && keptFields_ == fields) {
        return keptKeys_->SortedOrder(recordOfRow, orders, order_);
    }
    // The keys of another sort are given back before these are read.
    ForgetKeys();
    std::vector<TSortKeys::TKind> kinds;
    for (const TField* field : fields) {
        kinds.push_back(ShowsChronologicalText(field) ? TSortKeys::TKind::Number
                                                      : TSortKeys::TKind::Text);
    }
    std::future<void> faultingIn = FaultInMeanwhile(order_, rows);
    auto keys = std::make_unique<TSortKeys>(records.Ordinals(), kinds);
    const bool readInOnePass = ReadKeysInOnePass(dataSet, records, fields, *keys);
    if (!readInOnePass) ReadKeysRecordByRecord(dataSet, records, fields, recordOfRow, rows, *keys);
    if (faultingIn.valid()) faultingIn.wait();
    const bool moves = keys->SortedOrder(recordOfRow, orders, order_);
    // Keys read record by record may hold gone records' blanks: they are not kept.
    if (readInOnePass) {
        keptKeys_ = std::move(keys);
        keptFields_ = fields;
    }
    return moves;
}

// Reads the keys of every record straight from the engine's storage, taking each record's
// bookmark on the way. False, with the keys empty, when the engine cannot, or when its records
// no longer agree with those counted; those are left to the walk, which finds gone records.
bool TSortOrder::ReadKeysInOnePass(TDataSet& dataSet, TRecords& records,
                                   const std::vector<const TField*>& fields,
                                   TSortKeys& keys) const {
    const int ordinals = records.Ordinals();
    if (dataSet.RecordCount() != ordinals) return false;
    for (int key = 0; key < keys.Keys(); ++key) {
        const TField* field = fields[key];
        const bool chronological = keys.Kind(key) == TSortKeys::TKind::Number;
        if (field == nullptr || (!chronological && !ShowsItsValue(field))) return false;
    }
    for (int key = 0; key < keys.Keys(); ++key) {
        int ordinal = 0;
        bool agrees = true;
        const auto nextRecord = [&](const char* bookmark) {
            agrees = agrees && ordinal < ordinals && records.Met(ordinal, bookmark);
            if (!agrees) return false;
            ++ordinal;
            return true;
        };
        // Texts that the table keeps are not copied: nothing changes the table while it sorts.
        const bool read =
            keys.Kind(key) == TSortKeys::TKind::Number
                ? dataSet.ReadFieldOfEveryRecord(*fields[key],
                                                 [&](const char* bookmark, const void* value) {
                                                     if (nextRecord(bookmark))
                                                         keys.AppendNumber(key,
                                                                           WholeSeconds(value));
                                                 })
                : dataSet.ReadTextOfEveryRecord(
                      *fields[key], [&](const char* bookmark, std::string_view text, bool kept) {
                          if (nextRecord(bookmark)) keys.AppendText(key, text, kept);
                      });
        if (!read || !agrees || ordinal != ordinals) {
            keys.Clear();
            return false;
        }
    }
    return true;
}

// Reads the keys record by record through the cursor, in table order; a row whose record is
// gone is told of and sorts as empty.
void TSortOrder::ReadKeysRecordByRecord(TDataSet& dataSet, TRecords& records,
                                        const std::vector<const TField*>& fields,
                                        std::span<const int> recordOfRow, int rows,
                                        TSortKeys& keys) const {
    std::vector<int> rowOfOrdinal(records.Ordinals(), -1);
    for (int row = 0; row < rows; ++row) rowOfOrdinal[RecordOf(recordOfRow, row)] = row;
    TCursorExcursion cursor(dataSet);
    int lastOrdinal = -1;
    for (int ordinal = 0; ordinal < records.Ordinals(); ++ordinal) {
        const int row = rowOfOrdinal[ordinal];
        const bool found = row >= 0 && records.MoveTo(cursor, ordinal, lastOrdinal);
        if (row >= 0 && !found) records.Gone(row);
        for (int key = 0; key < keys.Keys(); ++key) {
            AppendCurrent(keys, key, found ? fields[key] : nullptr);
        }
    }
}

// Each new record goes after the last row that does not come after it, found by halving: its
// keys are compared with those of a few rows, which are read through the cursor.
TSortOrder::TPlaces TSortOrder::PlacesOfAppended(TDataSet& dataSet, TRecords& records,
                                                 const std::vector<const TField*>& fields,
                                                 const std::vector<Qt::SortOrder>& orders,
                                                 std::span<const int> recordOfRow, int first,
                                                 int rows) const {
    TGermanCollator collator;
    TCursorExcursion cursor(dataSet);
    int lastOrdinal = -1;
    // A record that is gone sorts as empty, as in a sort.
    const std::vector<const TField*> noFields(fields.size(), nullptr);
    // The searches for the new records meet at the same rows at first.
    std::map<int, TRecordKeys> keysRead;
    const auto keysOfRow = [&](int row) -> const TRecordKeys& {
        auto [keys, added] = keysRead.try_emplace(row);
        if (added) {
            const bool found = records.MoveTo(cursor, RecordOf(recordOfRow, row), lastOrdinal);
            keys->second = KeysOfCurrent(collator, found ? fields : noFields);
        }
        return keys->second;
    };
    std::vector<std::pair<int, TRecordKeys>> newRows;
    for (int row = first; row < rows; ++row) newRows.emplace_back(row, keysOfRow(row));
    std::stable_sort(newRows.begin(), newRows.end(), [&](const auto& a, const auto& b) {
        return CompareKeys(a.second, b.second, orders) < 0;
    });
    TPlaces placed;
    for (const auto& [row, keys] : newRows) {
        int low = placed.places.empty() ? 0 : placed.places.back();
        int high = first;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (CompareKeys(keys, keysOfRow(middle), orders) < 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        placed.newRows.push_back(row);
        placed.places.push_back(low);
    }
    return placed;
}

}  // namespace tavisto
