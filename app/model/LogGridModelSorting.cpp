// TLogGridModel: sorting the grid's rows by the texts of some of its columns.

#include <QScopedValueRollback>
#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

#include "app/common/MessageDialog.h"
#include "app/model/LogGridModel.h"
#include "db/DataSet.h"

namespace tavisto {

int TLogGridModel::TSortedRecords::Ordinals() const {
    return model_.rows_.Ordinals();
}

bool TLogGridModel::TSortedRecords::Met(int ordinal, const char* bookmark) {
    if (!model_.rows_.AgreesWith(ordinal, bookmark)) return false;
    model_.rows_.SetBookmark(ordinal, bookmark);
    return true;
}

bool TLogGridModel::TSortedRecords::MoveTo(TCursorExcursion& cursor, int ordinal,
                                           int& lastOrdinal) {
    return model_.MoveToRecord(cursor, ordinal, lastOrdinal);
}

void TLogGridModel::TSortedRecords::Gone(int row) {
    model_.staleRows_.push_back(row);
}

std::vector<const TField*> TLogGridModel::SortFields(const std::vector<TSortKey>& keys) const {
    std::vector<const TField*> fields;
    for (const TSortKey& key : keys) fields.push_back(fields_[key.column + 1]);
    return fields;
}

std::vector<Qt::SortOrder> TLogGridModel::SortOrders(const std::vector<TSortKey>& keys) {
    std::vector<Qt::SortOrder> orders;
    for (const TSortKey& key : keys) orders.push_back(key.order);
    return orders;
}

void TLogGridModel::SortRows(const std::vector<TSortKey>& keys) {
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr || keys.empty()) return;
    // Rows to come are placed by the keys.
    if (rows_.Count() == 0) {
        sortKeys_ = keys;
        return;
    }
    std::vector<int>& order = sort_.Order();
    bool moves = true;
    try {
        order.reserve(TGridRows::WithRoom(static_cast<std::size_t>(rows_.Count())));
        const QScopedValueRollback ownMove(ownMove_, true);
        moves = sort_.Rank(*dataSet, sortedRecords_, SortFields(keys), SortOrders(keys),
                           rows_.OrdinalsOfRows(), rows_.Count());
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

void TLogGridModel::AddInsertedRecords(const std::vector<int>& records) {
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr || records.empty()) return;
    if (rows_.Ordinals() + static_cast<int>(records.size()) != dataSet->RecordCount()) {
        // Not the records this model counted and these: it counts them all again.
        Rebuild();
        return;
    }
    std::vector<bool> passes;
    try {
        passes = PassingRecords(*dataSet, records);
    } catch (const std::exception& error) {
        // Without a verdict the new entries are shown.
        Q_EMIT readFailed(ErrorBoxText(error.what()));
    }
    const int shown = passes.empty() ? static_cast<int>(records.size())
                                     : static_cast<int>(std::count(passes.begin(), passes.end(), true));
    // The records are counted anew: what was kept of them by their count goes.
    ForgetSortKeys();
    matches_.Forget();
    const int first = rows_.Count();
    if (shown == 0) {
        rows_.Insert(records, passes);
        return;
    }
    // The new rows come after the others, as appended ones do, and then move to their places:
    // rows inserted among a million would cost the view's vertical header a pass for each.
    beginInsertRows({}, first, first + shown - 1);
    rows_.Insert(records, passes);
    endInsertRows();
    try {
        MoveAppendedRows(sortKeys_.empty() ? PlacesInTableOrder(first)
                                           : PlacesOfAppendedRows(*dataSet, first));
    } catch (const std::exception& error) {
        // The new rows stay at the end.
        Q_EMIT readFailed(ErrorBoxText(error.what()));
    }
}

TSortOrder::TPlaces TLogGridModel::PlacesInTableOrder(int first) const {
    const std::span<const std::int32_t> ordinals = rows_.OrdinalsOfRows();
    TSortOrder::TPlaces placed;
    for (int row = first; row < rows_.Count(); ++row) {
        placed.newRows.push_back(row);
        placed.places.push_back(static_cast<int>(
            std::lower_bound(ordinals.begin(), ordinals.begin() + first, ordinals[row]) -
            ordinals.begin()));
    }
    return placed;
}

TSortOrder::TPlaces TLogGridModel::PlacesOfAppendedRows(TDataSet& dataSet, int first) {
    const QScopedValueRollback ownMove(ownMove_, true);
    return sort_.PlacesOfAppended(dataSet, sortedRecords_, SortFields(sortKeys_),
                                  SortOrders(sortKeys_), rows_.OrdinalsOfRows(), first,
                                  rows_.Count());
}

// The view's rows are all alike (one height, none hidden), so rows that move among them are
// rows whose data changed: a layout change would cost its vertical header a pass over every
// row. The persistent indexes (the current row, the selection) go with their entries.
void TLogGridModel::MoveAppendedRows(const TSortOrder::TPlaces& placed) {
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
    sort_.ForgetKeys();
}

}  // namespace tavisto
