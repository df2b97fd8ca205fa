// TLogGridModel: showing the records that pass a filter, finding texts and dates among the rows.

#include <QCollator>
#include <QLocale>
#include <QScopedValueRollback>
#include <algorithm>
#include <numeric>

#include "app/common/DistinctTexts.h"
#include "app/common/MessageDialog.h"
#include "app/common/TextDecoding.h"
#include "app/filtering/RecordScan.h"
#include "app/model/LogGridModel.h"
#include "db/DataSet.h"

namespace tavisto {

namespace {

// Accepts null, so it can serve as a find_if predicate over ColumnFields, whose slots may hold
// null.
bool IsDateTime(const TField* field) {
    return field != nullptr && field->DataType() == ftDateTime;
}

}  // namespace

// Slot 0 of fields_ is no column: column c reads slot c + 1, so with four slots the columns are 0
// to 2.
std::vector<const TField*> TLogGridModel::ColumnFields() const {
    std::vector<const TField*> fields;
    for (std::size_t slot = 1; slot < fields_.size(); ++slot) fields.push_back(fields_[slot]);
    return fields;
}

const TField* TLogGridModel::ColumnField(int column) const {
    const auto slot = static_cast<std::size_t>(column) + 1;
    // A negative column or one past the last gives null: with four slots, column 3 maps to slot 4
    // and yields null.
    return column >= 0 && slot < fields_.size() ? fields_[slot] : nullptr;
}

int TLogGridModel::RecordCount() const {
    const TDataSet* dataSet = ActiveDataSet();
    return dataSet != nullptr ? dataSet->RecordCount() : 0;
}

// Only an active filter keeps a list of rows worth counting.
std::size_t TLogGridModel::FilterBytes() const {
    return filter_.Active() ? rows_.ListBytes() : 0;
}

void TLogGridModel::ShowPassingRecords() {
    TDataSet* dataSet = ActiveDataSet();
    if (dataSet == nullptr) return;
    if (!filter_.Active()) {
        rows_.ShowAll();
        return;
    }
    // ownMove_ stays true while the filter reads the data set and gets its old value back on
    // return or on a throw.
    const QScopedValueRollback ownMove(ownMove_, true);
    const std::vector<bool> passes = filter_.Passing(*dataSet, ColumnFields(), rows_.Ordinals());
    std::vector<std::int32_t> ordinals;
    // Reserving the exact number of passing records means push_back never reallocates.
    ordinals.reserve(static_cast<std::size_t>(std::count(passes.begin(), passes.end(), true)));
    // passes is indexed by record ordinal, so {true, false, true} yields ordinals {0, 2},
    // ascending.
    for (std::size_t ordinal = 0; ordinal < passes.size(); ++ordinal) {
        if (passes[ordinal]) ordinals.push_back(static_cast<std::int32_t>(ordinal));
    }
    rows_.Show(std::move(ordinals));
}

void TLogGridModel::ShowPassingRecordsOrAll() {
    try {
        ShowPassingRecords();
    } catch (const std::exception& error) {
        // Without a verdict every record is shown.
        filter_.Clear();
        rows_.ShowAll();
        Q_EMIT readFailed(ErrorBoxText(error.what()));
    }
}

// The reset brackets only the filtering so the view sees one reset. Stale row numbers are dropped
// because every row changes. Sorting comes after endResetModel, with a copy of the keys, since
// SortRows assigns its argument to sortKeys_.
void TLogGridModel::SetFilter(const TLogFilter& filter) {
    filter_ = filter;
    beginResetModel();
    ClearTexts();
    staleRows_.clear();
    ShowPassingRecordsOrAll();
    endResetModel();
    if (!sortKeys_.empty()) SortRows(std::vector<TSortKey>(sortKeys_));
}

std::vector<bool> TLogGridModel::PassingAppended(TDataSet& dataSet, int first, int added) const {
    // An empty result means no filter, not that nothing passed.
    if (!filter_.Active()) return {};
    const QScopedValueRollback ownMove(ownMove_, true);
    return filter_.PassingFrom(dataSet, ColumnFields(), first, added);
}

std::vector<bool> TLogGridModel::PassingRecords(TDataSet& dataSet,
                                                const std::vector<int>& records) const {
    if (!filter_.Active()) return {};
    const QScopedValueRollback ownMove(ownMove_, true);
    std::vector<bool> passes;
    for (const int record : records) {
        // Each record is checked alone with a count of 1, so the verdicts keep the order of
        // records.
        passes.push_back(filter_.PassingFrom(dataSet, ColumnFields(), record, 1).front());
    }
    return passes;
}

QStringList TLogGridModel::TextsOfColumn(int column, int most) {
    TDataSet* dataSet = ActiveDataSet();
    const TField* field = ColumnField(column);
    // Date/time columns, missing fields and a missing data set give an empty list.
    if (dataSet == nullptr || field == nullptr || IsDateTime(field)) return {};
    TDistinctTexts texts;
    try {
        const QScopedValueRollback ownMove(ownMove_, true);
        ScanTexts(*dataSet, *field, rows_.Ordinals(), [&](std::string_view bytes) {
            // Collecting stops once the count reaches most + 1, which is enough for the check
            // below to see the overflow: with most 2, texts A, B, C, D keep A, B, C.
            if (static_cast<int>(texts.Count()) <= most) texts.NumberOf(bytes);
            return false;
        });
    } catch (const std::exception& error) {
        Q_EMIT readFailed(ErrorBoxText(error.what()));
        return {};
    }
    if (static_cast<int>(texts.Count()) > most) return {};
    QStringList shown;
    for (std::uint32_t number = 0; number < texts.Count(); ++number) {
        shown << DecodeText(texts.Text(number));
    }
    // Different bytes may decode to the same text.
    shown.removeDuplicates();
    QCollator german{QLocale(QLocale::German, QLocale::Germany)};
    german.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(shown.begin(), shown.end(), german);
    return shown;
}

int TLogGridModel::FindRow(const QString& text, int from, bool forward) {
    const int rows = rows_.Count();
    TDataSet* dataSet = ActiveDataSet();
    if (text.isEmpty() || rows == 0 || dataSet == nullptr) return -1;
    const std::vector<bool>* matches = nullptr;
    try {
        const QScopedValueRollback ownMove(ownMove_, true);
        matches = &matches_.Of(*dataSet, ColumnFields(), rows_.Ordinals(), text);
    } catch (const std::exception& error) {
        Q_EMIT readFailed(ErrorBoxText(error.what()));
        return -1;
    }
    const int step = forward ? 1 : -1;
    // A negative from starts before the first row going forward, or after the last going backward,
    // so every row is tried exactly once.
    int row = from < 0 ? (forward ? -1 : rows) : from;
    for (int tried = 0; tried < rows; ++tried) {
        // The double modulo keeps backward steps non-negative: with 5 rows, row 0 stepping back
        // gives (-1 % 5 + 5) % 5 = 4.
        row = ((row + step) % rows + rows) % rows;
        const int ordinal = rows_.OrdinalAt(row);
        // matches is indexed by record ordinal, and an ordinal beyond its size counts as no match.
        if (ordinal < static_cast<int>(matches->size()) && (*matches)[ordinal]) return row;
    }
    return -1;
}

void TLogGridModel::SetHighlight(const QString& text) {
    if (highlight_ == text) return;
    highlight_ = text;
    // With no rows, index(-1, 0) would be invalid, so nothing is signalled.
    if (rows_.Count() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows_.Count() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole});
    }
}

int TLogGridModel::FirstRowFrom(double msecs) {
    TDataSet* dataSet = ActiveDataSet();
    const auto fields = ColumnFields();
    // Only the first date/time column is searched.
    const auto dates = std::find_if(fields.begin(), fields.end(), IsDateTime);
    if (dataSet == nullptr || dates == fields.end()) return -1;
    std::vector<bool> later;
    try {
        const QScopedValueRollback ownMove(ownMove_, true);
        later = ScanDates(*dataSet, **dates, rows_.Ordinals(),
                          [&](std::optional<double> value) { return value && *value >= msecs; });
    } catch (const std::exception& error) {
        Q_EMIT readFailed(ErrorBoxText(error.what()));
        return -1;
    }
    for (int row = 0; row < rows_.Count(); ++row) {
        const int ordinal = rows_.OrdinalAt(row);
        // Rows may be sorted by something other than date, so every row is checked in shown order,
        // and records with no date never match.
        if (ordinal < static_cast<int>(later.size()) && later[ordinal]) return row;
    }
    return -1;
}

}  // namespace tavisto
