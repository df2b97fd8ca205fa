/*
 * Shows a cross table with the users in the rows and the applications in columns 1 to N. Column 0
 * holds the names, column N + 1 holds each row's total, and one row after the users holds the
 * column totals. Rows map to users through userOfRow_, which only sorting permutes, so the totals
 * row always stays last. CountAt picks a cell count, a row total, a column total or the grand
 * total depending on which of UserAt and ApplicationAt returns -1. Cells and TabSeparatedText
 * export the same layout with unformatted numbers.
 */
#include "app/statistics/UsageTableModel.h"

#include <QFont>
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "app/common/EmptyValue.h"
#include "app/common/GermanNumbers.h"
#include "app/common/TextDecoding.h"
#include "app/usage/UsageCounts.h"

namespace tavisto {

void TUsageTableModel::SetCounts(const TUsageCounts* counts) {
    beginResetModel();
    counts_ = counts;
    // Resizing before ApplySort reapplies the last sort column to the new counts. If that column
    // no longer exists, the rows fall back to index order.
    userOfRow_.resize(counts_ != nullptr ? counts_->Users() : 0);
    ApplySort();
    endResetModel();
}

int TUsageTableModel::rowCount(const QModelIndex& parent) const {
    // The extra row is the totals row.
    return parent.isValid() || counts_ == nullptr ? 0 : counts_->Users() + 1;
}

int TUsageTableModel::columnCount(const QModelIndex& parent) const {
    // Two extra columns: names first, totals last.
    return parent.isValid() || counts_ == nullptr ? 0 : counts_->Applications() + 2;
}

int TUsageTableModel::UserAt(int row) const {
    return row >= 0 && row < static_cast<int>(userOfRow_.size()) ? userOfRow_[row] : -1;
}

int TUsageTableModel::ApplicationAt(int column) const {
    // Column 1 is application 0. For example, with 3 applications, columns 1 to 3 give 0 to 2,
    // while columns 0 and 4 give -1.
    return column >= 1 && counts_ != nullptr && column <= counts_->Applications() ? column - 1 : -1;
}

bool TUsageTableModel::IsTotalColumn(int column) const {
    return counts_ != nullptr && column == counts_->Applications() + 1;
}

long long TUsageTableModel::CountAt(int row, int column) const {
    const int user = UserAt(row);
    const int application = ApplicationAt(column);
    if (user >= 0 && application >= 0) return counts_->Count(user, application);
    if (user >= 0) return counts_->UserTotal(user);
    if (application >= 0) return counts_->ApplicationTotal(application);
    // Both -1 is the totals row in the totals column, which holds the grand total.
    return counts_->Total();
}

QVariant TUsageTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || counts_ == nullptr) return {};
    const int row = index.row();
    const int column = index.column();
    const bool total = IsTotalRow(row) || IsTotalColumn(column);
    switch (role) {
        case Qt::DisplayRole:
            if (column == 0) {
                return IsTotalRow(row) ? QStringLiteral("Summe")
                                       : NamedValue(counts_->User(UserAt(row)));
            }
            // An empty cell reads faster than a column of zeros.
            if (const long long count = CountAt(row, column); count != 0 || total) {
                return GermanNumber(count);
            }
            return QString();
        case Qt::TextAlignmentRole:
            return column == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                               : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole:
            if (total) {
                QFont font;
                font.setBold(true);
                return font;
            }
            if (column == 0) return NamedValueFontRole(counts_->User(UserAt(row)));
            return {};
        case Qt::ToolTipRole:
            if (column == 0) return {};
            // For example, a user's cell reads "name × application: count", and the totals row
            // uses rowKind_.all in place of a name.
            return QStringLiteral("%1 × %2: %3")
                .arg(IsTotalRow(row) ? rowKind_.all
                                     : NamedValue(counts_->User(UserAt(row))),
                     IsTotalColumn(column)
                         ? QStringLiteral("alle Anwendungen")
                         : NamedValue(counts_->Application(ApplicationAt(column))),
                     GermanNumber(CountAt(row, column)));
        default:
            return {};
    }
}

void TUsageTableModel::SetRowKind(const TUsageRowKind& kind) {
    rowKind_ = kind;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

QVariant TUsageTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (counts_ == nullptr) return {};
    const bool application = orientation == Qt::Horizontal && ApplicationAt(section) >= 0;
    if (role == Qt::FontRole && application) {
        return NamedValueFontRole(counts_->Application(ApplicationAt(section)));
    }
    if (role != Qt::DisplayRole) return {};
    // Vertical headers number the rows from 1 in their current order, not by user index.
    if (orientation == Qt::Vertical) return section + 1;
    if (section == 0) return rowKind_.caption;
    if (IsTotalColumn(section)) return QStringLiteral("Summe");
    return NamedValue(counts_->Application(section - 1));
}

void TUsageTableModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    // The layout signals bracket the permutation so attached views redraw in the new order without
    // a full reset.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    ApplySort();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Users in German order, then (stably) by the sort column's counts; the totals row is no user.
void TUsageTableModel::ApplySort() {
    // Every sort starts again from the counts' own user order. This makes the result depend only
    // on the sort column and order, not on earlier sorts.
    std::iota(userOfRow_.begin(), userOfRow_.end(), 0);
    // Sorting by the name column, or by a column that does not exist, only reverses the base order
    // for descending.
    if (counts_ == nullptr || sortColumn_ <= 0 || sortColumn_ >= columnCount()) {
        if (sortOrder_ == Qt::DescendingOrder) std::reverse(userOfRow_.begin(), userOfRow_.end());
        return;
    }
    const int application = ApplicationAt(sortColumn_);
    const auto countOf = [&](int user) {
        // The totals column has no application, so it sorts by each user's total.
        return application >= 0 ? counts_->Count(user, application) : counts_->UserTotal(user);
    };
    // The stable sort keeps the base order among equal counts in both directions. For example,
    // counts 5, 2, 5 sorted descending give users 0, 2, 1.
    std::stable_sort(userOfRow_.begin(), userOfRow_.end(), [&](int a, int b) {
        return sortOrder_ == Qt::AscendingOrder ? countOf(a) < countOf(b) : countOf(a) > countOf(b);
    });
}

QList<QStringList> TUsageTableModel::Cells() const {
    QList<QStringList> lines;
    // Row -1 is the caption line taken from the horizontal headers. It comes before the user rows
    // and the totals row.
    for (int row = -1; row < rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columnCount(); ++column) {
            if (row < 0) {
                cells << headerData(column, Qt::Horizontal).toString();
            } else if (column == 0) {
                cells << data(index(row, column)).toString();
            } else {
                // Counts are exported as plain digits, and zeros are included, unlike the blank
                // cells and German grouping of the display role.
                cells << QString::number(CountAt(row, column));
            }
        }
        lines << cells;
    }
    return lines;
}

QString TUsageTableModel::TabSeparatedText() const {
    QStringList lines;
    for (QStringList cells : Cells()) {
        // Each cell goes through OnOneLine before the tab join. Rows are then joined with
        // newlines, with none after the last.
        for (QString& cell : cells) cell = OnOneLine(cell);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tavisto
