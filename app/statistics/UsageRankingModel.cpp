/*
 * Presents users or applications as a three-column ranking (name, entry count, share of all
 * entries), fixed at construction by kind_. The row order comes from the ranked index list that
 * TUsageCounts supplies, copied into ranked_ on each SetCounts, and every cell looks its item up
 * through ranked_. The users' column caption comes from rowKind_, which SetRowKind changes without
 * resetting the rows.
 */
#include "app/statistics/UsageRankingModel.h"

#include <QLocale>

#include "app/common/EmptyValue.h"
#include "app/common/GermanNumbers.h"
#include "app/usage/UsageCounts.h"

namespace tavisto {

void TUsageRankingModel::SetCounts(const TUsageCounts* counts) {
    // The reset brackets both the pointer swap and the new ranking, so views never read ranked_
    // against counts it was not built from.
    beginResetModel();
    counts_ = counts;
    ranked_.clear();
    if (counts_ != nullptr) {
        ranked_ = kind_ == TKind::Users ? counts_->UsersByCount() : counts_->ApplicationsByCount();
    }
    endResetModel();
}

int TUsageRankingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows();
}

int TUsageRankingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TUsageRankingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || counts_ == nullptr) return {};
    const int item = ranked_[index.row()];
    const bool users = kind_ == TKind::Users;
    // Alignment is answered before the name is looked up, since it depends only on the column.
    if (role == Qt::TextAlignmentRole) {
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    const QString name = users ? counts_->User(item) : counts_->Application(item);
    if (role == Qt::FontRole && index.column() == 0) return NamedValueFontRole(name);
    if (role != Qt::DisplayRole) return {};
    const long long count = users ? counts_->UserTotal(item) : counts_->ApplicationTotal(item);
    const QLocale german(QLocale::German);
    switch (index.column()) {
        case 0:
            return NamedValue(name);
        case 1:
            return GermanNumber(count);
        default:
            // The share uses German formatting with one decimal. For example, 25 of 200 entries
            // gives "12,5 %".
            return german.toString(
                       100.0 * static_cast<double>(count) / static_cast<double>(counts_->Total()),
                       'f', 1) +
                   QStringLiteral(" %");
    }
}

void TUsageRankingModel::SetRowKind(const TUsageRowKind& kind) {
    rowKind_ = kind;
    // Only the first column's caption depends on the row kind, so only section 0 is reported as
    // changed.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

QVariant TUsageRankingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Vertical headers show the rank, which is 1-based.
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    switch (section) {
        case 0:
            return kind_ == TKind::Users ? rowKind_.caption : QStringLiteral("Anwendung");
        case 1:
            return QStringLiteral("Einträge");
        default:
            return QStringLiteral("Anteil");
    }
}

}  // namespace tavisto
