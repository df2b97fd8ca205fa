#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "app/statistics/UsageRows.h"

namespace tavisto {

class TUsageCounts;

// Users or applications ranked by their entries, largest first: name, entries, share.
class TUsageRankingModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class TKind { Users, Applications };

    explicit TUsageRankingModel(TKind kind, QObject* parent = nullptr)
        : QAbstractTableModel(parent), kind_(kind) {}

    // The counts shown until the next call; they must outlive their use here.
    void SetCounts(const TUsageCounts* counts);
    // The user or application a row names.
    int ItemAt(int row) const { return row >= 0 && row < Rows() ? ranked_[row] : -1; }
    TKind Kind() const { return kind_; }
    // What the users' ranking ranks; the users at first.
    void SetRowKind(const TUsageRowKind& kind);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int Rows() const { return static_cast<int>(ranked_.size()); }

    TKind kind_;
    TUsageRowKind rowKind_ = kUsageByUser;
    const TUsageCounts* counts_ = nullptr;
    std::vector<int> ranked_;
};

}  // namespace tavisto
