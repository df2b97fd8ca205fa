// TLogGridModel: sorting the grid's rows by the texts of some of its columns.

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "app/common/CursorExcursion.h"
#include "app/common/MessageDialog.h"
#include "app/model/LogGridModel.h"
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
                const std::vector<TSortKey>& sortKeys) {
    for (std::size_t key = 0; key < sortKeys.size(); ++key) {
        int order = left.texts[key].compare(right.texts[key]);
        if (order == 0 && left.numbers[key] != right.numbers[key]) {
            order = left.numbers[key] < right.numbers[key] ? -1 : 1;
        }
        if (order != 0) return sortKeys[key].order == Qt::AscendingOrder ? order : -order;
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

// Reads the keys of every record straight from the engine's storage, taking each record's
// bookmark on the way. False, with the keys empty, when the engine cannot, or when its records
// no longer agree with the rows; those are left to the walk, which finds stale rows.
bool TLogGridModel::ReadSortKeysInOnePass(TDataSet& dataSet,
                                          const std::vector<const TField*>& fields,
                                          TSortKeys& keys) const {
    const int records = rows_.Ordinals();
    if (dataSet.RecordCount() != records) return false;
    for (int key = 0; key < keys.Keys(); ++key) {
        const TField* field = fields[key];
        const bool chronological = keys.Kind(key) == TSortKeys::TKind::Number;
        if (field == nullptr || (!chronological && !ShowsItsValue(field))) return false;
    }
    for (int key = 0; key < keys.Keys(); ++key) {
        int ordinal = 0;
        bool agrees = true;
        const auto nextRecord = [&](const char* bookmark) {
            agrees = agrees && ordinal < records && rows_.AgreesWith(ordinal, bookmark);
            if (!agrees) return false;
            rows_.SetBookmark(ordinal, bookmark);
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
        if (!read || !agrees || ordinal != records) {
            keys.Clear();
            return false;
        }
    }
    return true;
}

// Reads the keys record by record through the cursor, in table order; a row whose record is
// gone is marked stale and sorts as empty.
void TLogGridModel::ReadSortKeysRecordByRecord(TDataSet& dataSet,
                                               const std::vector<const TField*>& fields,
                                               TSortKeys& keys) const {
    std::vector<int> rowOfOrdinal(rows_.Ordinals(), -1);
    for (int row = 0; row < rows_.Count(); ++row) rowOfOrdinal[rows_.OrdinalAt(row)] = row;
    const QScopedValueRollback ownMove(ownMove_, true);
    TCursorExcursion cursor(dataSet);
    int lastOrdinal = -1;
    for (int ordinal = 0; ordinal < rows_.Ordinals(); ++ordinal) {
        const int row = rowOfOrdinal[ordinal];
        const bool found = row >= 0 && MoveToRecord(cursor, ordinal, lastOrdinal);
        if (row >= 0 && !found) staleRows_.push_back(row);
        for (int key = 0; key < keys.Keys(); ++key) {
            AppendCurrent(keys, key, found ? fields[key] : nullptr);
        }
    }
}

void TLogGridModel::SortRows(const std::vector<TSortKey>& keys) {
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr || keys.empty()) return;
    // Rows to come are placed by the keys.
    if (rows_.Count() == 0) {
        sortKeys_ = keys;
        return;
    }
    std::vector<Qt::SortOrder> orders;
    std::vector<const TField*> keyFields;
    std::vector<TSortKeys::TKind> kinds;
    for (const TSortKey& key : keys) {
        orders.push_back(key.order);
        keyFields.push_back(fields_[key.column + 1]);
        kinds.push_back(ShowsChronologicalText(keyFields.back()) ? TSortKeys::TKind::Number
                                                                 : TSortKeys::TKind::Text);
    }
    std::vector<int>& order = sortOrder_;
    bool moves = true;
    try {
        order.reserve(TGridRows::WithRoom(static_cast<std::size_t>(rows_.Count())));
        if (keptSortKeys_ && keptSortFields_ == keyFields) {
            moves = keptSortKeys_->SortedOrder(rows_.OrdinalsOfRows(), orders, order);
        } else {
            // The keys of another sort are given back before these are read.
            ForgetSortKeys();
            std::future<void> faultingIn = FaultInMeanwhile(order, rows_.Count());
            auto sortKeys = std::make_unique<TSortKeys>(rows_.Ordinals(), kinds);
            const bool readInOnePass = ReadSortKeysInOnePass(*dataSet, keyFields, *sortKeys);
            if (!readInOnePass) ReadSortKeysRecordByRecord(*dataSet, keyFields, *sortKeys);
            if (faultingIn.valid()) faultingIn.wait();
            moves = sortKeys->SortedOrder(rows_.OrdinalsOfRows(), orders, order);
            // Keys read record by record may hold stale rows' blanks: they are not kept.
            if (readInOnePass) {
                keptSortKeys_ = std::move(sortKeys);
                keptSortFields_ = keyFields;
            }
        }
    } catch (const std::exception& error) {
        // The rows stay as they were.
        Q_EMIT readFailed(ErrorBoxText(error.what()));
        return;
    }
    sortKeys_ = keys;
    if (moves) {
        ShowInOrder(order);
    } else {
        // Rows in order already stay, and so do their texts; stale ones still go.
        ScheduleStaleRowRemoval();
    }
}

void TLogGridModel::AddAppendedRecords() {
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr) return;
    const int added = dataSet->RecordCount() - rows_.Ordinals();
    if (added <= 0) return;
    const int first = rows_.Count();
    std::vector<bool> passes;
    try {
        passes = PassingAppended(*dataSet, rows_.Ordinals(), added);
    } catch (const std::exception& error) {
        // Without a verdict the new entries are shown.
        Q_EMIT readFailed(ErrorBoxText(error.what()));
    }
    const int shown =
        passes.empty() ? added : static_cast<int>(std::count(passes.begin(), passes.end(), true));
    // Kept keys are those of the records before.
    ForgetSortKeys();
    if (shown == 0) {
        rows_.Append(added, passes);
        return;
    }
    beginInsertRows({}, first, first + shown - 1);
    rows_.Append(added, passes);
    endInsertRows();
    if (sortKeys_.empty()) return;
    try {
        MoveAppendedRows(PlacesOfAppendedRows(*dataSet, first));
    } catch (const std::exception& error) {
        // The new rows stay at the end.
        Q_EMIT readFailed(ErrorBoxText(error.what()));
    }
}

// Each new record goes after the last row that does not come after it, found by halving: its
// keys are compared with those of a few rows, which are read through the cursor.
TLogGridModel::TPlaces TLogGridModel::PlacesOfAppendedRows(TDataSet& dataSet, int first) const {
    std::vector<const TField*> fields;
    for (const TSortKey& key : sortKeys_) fields.push_back(fields_[key.column + 1]);
    TGermanCollator collator;
    const QScopedValueRollback ownMove(ownMove_, true);
    TCursorExcursion cursor(dataSet);
    int lastOrdinal = -1;
    // A record that is gone sorts as empty, as in a sort.
    const std::vector<const TField*> noFields(fields.size(), nullptr);
    // The searches for the new records meet at the same rows at first.
    std::map<int, TRecordKeys> keysRead;
    const auto keysOfRow = [&](int row) -> const TRecordKeys& {
        auto [keys, added] = keysRead.try_emplace(row);
        if (added) {
            const bool found = MoveToRecord(cursor, rows_.OrdinalAt(row), lastOrdinal);
            keys->second = KeysOfCurrent(collator, found ? fields : noFields);
        }
        return keys->second;
    };
    std::vector<std::pair<int, TRecordKeys>> newRows;
    for (int row = first; row < rows_.Count(); ++row) newRows.emplace_back(row, keysOfRow(row));
    std::stable_sort(newRows.begin(), newRows.end(), [&](const auto& a, const auto& b) {
        return CompareKeys(a.second, b.second, sortKeys_) < 0;
    });
    TPlaces placed;
    for (const auto& [row, keys] : newRows) {
        int low = placed.places.empty() ? 0 : placed.places.back();
        int high = first;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (CompareKeys(keys, keysOfRow(middle), sortKeys_) < 0) {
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

// The view's rows are all alike (one height, none hidden), so rows that move among them are
// rows whose data changed: a layout change would cost its vertical header a pass over every
// row. The persistent indexes (the current row, the selection) go with their entries.
void TLogGridModel::MoveAppendedRows(const TPlaces& placed) {
    const int first = rows_.Count() - static_cast<int>(placed.newRows.size());
    std::vector<int> newRowOfAppended(placed.newRows.size());
    for (std::size_t j = 0; j < placed.newRows.size(); ++j) {
        newRowOfAppended[placed.newRows[j] - first] = placed.places[j] + static_cast<int>(j);
    }
    const auto newRowOf = [&](int row) {
        if (row >= first) return newRowOfAppended[row - first];
        const auto before = std::upper_bound(placed.places.begin(), placed.places.end(), row);
        return row + static_cast<int>(before - placed.places.begin());
    };
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before) {
        after.push_back(this->index(newRowOf(index.row()), index.column()));
    }
    rows_.PlaceAppendedRows(placed.newRows, placed.places);
    changePersistentIndexList(before, after);
    for (int& row : staleRows_) row = newRowOf(row);
    // A page that no new row went into keeps its texts at its rows' new places.
    std::deque<TPage> kept;
    for (TPage& page : pages_) {
        const int last = page.first + static_cast<int>(page.rows.size()) - 1;
        if (page.rows.empty() || newRowOf(last) - newRowOf(page.first) != last - page.first) {
            continue;
        }
        page.first = newRowOf(page.first);
        kept.push_back(std::move(page));
    }
    pages_ = std::move(kept);
    Q_EMIT dataChanged(index(placed.places.front(), 0),
                       index(rows_.Count() - 1, columnCount() - 1));
}

void TLogGridModel::ShowInOrder(std::vector<int>& order) {
    Q_EMIT layoutAboutToBeChanged({}, VerticalSortHint);
    // Only the rows that persistent indexes and stale rows name are looked for in the order.
    const QModelIndexList before = persistentIndexList();
    std::unordered_map<int, int> newRowOf;
    for (const QModelIndex& index : before) newRowOf.emplace(index.row(), index.row());
    for (const int row : staleRows_) newRowOf.emplace(row, row);
    if (!newRowOf.empty()) {
        std::vector<bool> named(order.size(), false);
        for (const auto& [row, newRow] : newRowOf) named[static_cast<std::size_t>(row)] = true;
        for (std::size_t row = 0; row < order.size(); ++row) {
            if (named[static_cast<std::size_t>(order[row])]) {
                newRowOf[order[row]] = static_cast<int>(row);
            }
        }
    }
    QModelIndexList after;
    for (const QModelIndex& index : before) {
        after.push_back(this->index(newRowOf.at(index.row()), index.column()));
    }
    changePersistentIndexList(before, after);
    rows_.Reorder(order);
    for (int& row : staleRows_) row = newRowOf.at(row);
    ClearTexts();
    Q_EMIT layoutChanged({}, VerticalSortHint);
    ScheduleStaleRowRemoval();
}

void TLogGridModel::ForgetSortKeys() {
    keptSortKeys_.reset();
    keptSortFields_.clear();
}

}  // namespace tavisto
