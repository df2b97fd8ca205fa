#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "app/statistics/UsageRows.h"

namespace tavisto {

class TUsageCounts;

// The shown entries counted by Benutzer (rows) and Anwendung (columns), with a row and a
// column of totals. Sorting orders the users by a column and keeps the totals row last.
class TUsageTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // The counts shown until the next call; they must outlive their use here. The users keep
    // the last sort's order.
    void SetCounts(const TUsageCounts* counts);
    // What the rows count by; the users at first.
    void SetRowKind(const TUsageRowKind& kind);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The user of a row and the application of a column; -1 for the totals and the names.
    int UserAt(int row) const;
    int ApplicationAt(int column) const;
    // The whole table, its captions first, each count as a plain number.
    QList<QStringList> Cells() const;
    // Cells as tab-separated lines.
    QString TabSeparatedText() const;

private:
    long long CountAt(int row, int column) const;
    TUsageRowKind rowKind_ = kUsageByUser;
    bool IsTotalRow(int row) const { return row == static_cast<int>(userOfRow_.size()); }
    bool IsTotalColumn(int column) const;
    void ApplySort();

    const TUsageCounts* counts_ = nullptr;
    std::vector<int> userOfRow_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tavisto
