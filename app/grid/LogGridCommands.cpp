// TLogGrid: copying rows, the context menu of the rows, and the full texts of cut cells.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <algorithm>

#include "app/common/TextDecoding.h"
#include "app/grid/LogGrid.h"
#include "app/model/LogGridModel.h"

namespace tavisto {

void TLogGrid::SetUpActions() {
    // QKeySequence::Copy is the platform's standard copy key.
    copyAction_.setShortcut(QKeySequence::Copy);
    // From wherever the focus is in the window: the current row is always shown.
    copyAction_.setShortcutContext(Qt::WindowShortcut);
    refreshAction_.setShortcut(QKeySequence(Qt::Key_F5));
    refreshAction_.setShortcutContext(Qt::WindowShortcut);
    // A shortcut fires only for an action that has been added to a widget, so both actions are
    // added to the grid itself as well as to the menu.
    addAction(&copyAction_);
    addAction(&refreshAction_);
    connect(&copyAction_, &QAction::triggered, this, &TLogGrid::CopyRows);
    connect(&refreshAction_, &QAction::triggered, this, &TLogGrid::refreshRequested);
}

std::vector<int> TLogGrid::RowsToCopy() const {
    std::vector<int> rows;
    if (model_ == nullptr) return rows;
    // The selected rows come back in no guaranteed order; sorting puts them in row order for the
    // copy.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty() && CurrentRow() >= 0) rows.push_back(CurrentRow());
    return rows;
}

void TLogGrid::CopyRows() {
    const std::vector<int> rows = RowsToCopy();
    if (rows.empty()) return;
    QStringList lines;
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < model_->columnCount(); ++column) {
            // A copy is made for a report: the whole text, as the tooltip shows it.
            cells << OnOneLine(
                model_->data(model_->index(row, column), Qt::ToolTipRole).toString());
        }
        // Cells are separated by tabs and rows by line breaks, so a paste into a spreadsheet
        // splits them into cells.
        lines << cells.join(QLatin1Char('\t'));
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// Only the rows' area gets here; the header keeps no menu.
void TLogGrid::contextMenuEvent(QContextMenuEvent* event) {
    copyAction_.setEnabled(!RowsToCopy().empty());
    QMenu menu(this);
    menu.addAction(&copyAction_);
    menu.addAction(&refreshAction_);
    // Listeners may add actions to the menu before it runs. The menu lives on the stack, so it
    // exists only until this method returns.
    Q_EMIT menuAboutToShow(&menu, indexAt(event->pos()));
    menu.exec(event->globalPos());
    // Copy is disabled only while a menu with nothing to copy is open. Enabling it again keeps the
    // window-wide shortcut working afterwards.
    copyAction_.setEnabled(true);
}

bool TLogGrid::viewportEvent(QEvent* event) {
    // Only tooltip events are handled here; every other event goes to QTableView.
    if (event->type() != QEvent::ToolTip || model_ == nullptr) {
        return QTableView::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && IsCutOff(index)) {
        QToolTip::showText(help->globalPos(), model_->data(index, Qt::ToolTipRole).toString(),
                           viewport(), visualRect(index));
    } else {
        QToolTip::hideText();
    }
    // Returning true marks the tooltip as handled, so the view's default handling, which would
    // show any cell's tooltip text, does not run.
    return true;
}

bool TLogGrid::IsCutOff(const QModelIndex& index) const {
    const QString shown = model_->data(index).toString();
    if (shown.isEmpty()) return false;
    // A text with line breaks shows only part of itself, and a tooltip text that differs means the
    // field was cut to its size; either case counts as cut without measuring.
    if (shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r')) ||
        model_->data(index, Qt::ToolTipRole).toString() != shown) {
        return true;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // This is the margin on each side: the focus-frame margin plus one pixel. A metric of 2, for
    // example, leaves the cell's width minus 6 for the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
    return option.fontMetrics.horizontalAdvance(shown) > visualRect(index).width() - 2 * margin;
}

}  // namespace tavisto
