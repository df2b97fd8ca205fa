/*
 * Sets up and drives the log grid's view. The constructor wires up the sort header, the fixed
 * 18-pixel rows and the palette. SetLogModel attaches a TLogGridModel and runs OnModelReset, which
 * either fits the columns to their content or reapplies the remembered column shares. Navigation
 * goes through NavigateTo, and a change of the current row to another row reaches the model via
 * currentChanged and PositionAtRow, except while the grid is taking the focus. Column widths are
 * kept in columnShares_ as fractions of the viewport's width; they are refreshed after a fit or a
 * user's drag and reapplied on resize, while applyingWidths_ keeps the grid's own resizes from
 * counting as drags.
 */
#include "app/grid/LogGrid.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/grid/StripedPalette.h"
#include "app/model/LogGridModel.h"

namespace tavisto {

TLogGrid::TLogGrid(QWidget* parent) : QTableView(parent), header_(new TSortHeader(this)) {
    setHorizontalHeader(header_);
    // A minimum of 0 lets the widths from shares or fitting go below the header's default minimum
    // without being clamped.
    header_->setMinimumSectionSize(0);
    header_->setMaximumSectionSize(10000);
    header_->setFixedHeight(kHeaderHeight);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setShowGrid(true);
    // With per-item scrolling the vertical slider's value is a row index, which ShowScrollHint
    // takes as topRow.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    SetUpPalette();
    SetUpActions();
    connect(header_, &TSortHeader::sortRequested, this, &TLogGrid::OnSortRequested);
    connect(header_, &QHeaderView::sectionResized, this, &TLogGrid::OnSectionResized);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, &TLogGrid::ShowScrollHint);
}

// The stripes come from the palette the grid inherits, taken afresh whenever that changes.
void TLogGrid::SetUpPalette() {
    // Both setPalette calls raise PaletteChange. The guard keeps changeEvent from re-entering
    // SetUpPalette, and it is reset when the scope ends.
    const QScopedValueRollback settingPalette(settingPalette_, true);
    // Resetting to a default palette first makes palette() return the inherited colours, so the
    // stripes derive from the parent's palette and not from the earlier striped one.
    setPalette(QPalette());
    setPalette(StripedPalette(palette()));
}

void TLogGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !settingPalette_) SetUpPalette();
}

void TLogGrid::SetLogModel(TLogGridModel* model) {
    model_ = model;
    setModel(model);
    if (model == nullptr) return;
    // The model reads two screens of rows at a time; resizeEvent keeps this figure in step with
    // the height.
    model->SetPageSize(2 * VisibleRowCount());
    connect(model, &QAbstractItemModel::modelReset, this, &TLogGrid::OnModelReset);
    // Runs the reset handling at once, so the header's sort keys and the column widths match the
    // new model before any reset arrives.
    OnModelReset();
}

int TLogGrid::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TLogGrid::VisibleRowCount() const {
    // Integer division counts whole rows only. A grid shorter than one row still gives 1, so the
    // page size is never 0; a height of 100, for example, gives 5 rows and a page size of 10.
    return std::max(1, height() / kRowHeight);
}

void TLogGrid::GoFirst() {
    if (model_ != nullptr && model_->rowCount() > 0) NavigateTo(0);
}

void TLogGrid::GoPrior() {
    const int row = CurrentRow();
    if (row > 0) NavigateTo(row - 1);
}

void TLogGrid::GoNext() {
    if (model_ == nullptr) return;
    const int rows = model_->rowCount();
    const int row = CurrentRow();
    // Without a current row, Next first lands on row 0 and then moves on to row 1 when it exists;
    // each step passes through currentChanged to the model.
    if (row < 0 && rows > 0) {
        NavigateTo(0);
        if (rows > 1) NavigateTo(1);
    } else if (row >= 0 && row + 1 < rows) {
        NavigateTo(row + 1);
    }
}

void TLogGrid::GoLast() {
    if (model_ != nullptr && model_->rowCount() > 0) NavigateTo(model_->rowCount() - 1);
}

void TLogGrid::EnsureCurrentRow() {
    if (model_ != nullptr && model_->rowCount() > 0 && CurrentRow() < 0) NavigateTo(0);
}

void TLogGrid::NavigateTo(int row) {
    // Visibility is measured before the move. A row that was already fully shown stays where it
    // is, and any other row is scrolled to the top.
    const bool wasVisible = IsRowFullyVisible(row);
    const QModelIndex target = model_->index(row, 0);
    setCurrentIndex(target);
    if (!wasVisible) scrollTo(target, PositionAtTop);
}

bool TLogGrid::IsRowFullyVisible(int row) const {
    // The position is negative for a row scrolled above the viewport. The bottom check rejects a
    // row that is only partly shown at the foot.
    const int top = rowViewportPosition(row);
    return top >= 0 && top + rowHeight(row) <= viewport()->height();
}

int TLogGrid::FittedColumnWidth(int column) const {
    const int caption = header_->CaptionWidth(column);
    if (model_ == nullptr || model_->rowCount() == 0) return caption;
    // The width of a '0' stands for one character of a field. A display width of 10 with 7-pixel
    // digits, for example, gives 74 pixels unless the caption needs more.
    const int digit = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
    return std::max(caption, model_->DisplayWidth(column) * digit + 4);
}

void TLogGrid::FitColumns() {
    if (model_ == nullptr) return;
    // setColumnWidth emits sectionResized; the flag keeps OnSectionResized from taking this fit
    // for a user's drag.
    applyingWidths_ = true;
    for (int column = 0; column < model_->columnCount(); ++column) {
        setColumnWidth(column, FittedColumnWidth(column));
    }
    applyingWidths_ = false;
    // Once set, fittedToRows_ stays true even when later fits see no rows.
    fittedToRows_ = fittedToRows_ || model_->rowCount() > 0;
    RememberColumnShares();
}

void TLogGrid::OnModelReset() {
    // A tooltip shown before may be of an entry that is gone.
    QToolTip::hideText();
    // The header shows the order the model keeps: a rebuild keeps the table's order, a filter
    // keeps the sort.
    header_->SetSortKeys(model_->SortKeys());
    // Once fitted to rows, the columns keep their shares: fewer rows make them no narrower.
    if (userWidths_ || fittedToRows_) {
        ApplyColumnShares();
    } else {
        FitColumns();
    }
}

void TLogGrid::OnSortRequested(const std::vector<TSortKey>& keys) {
    if (model_ == nullptr || keys.empty()) return;
    {
        // The inner scope ends the wait cursor's lifetime together with the sort, before the
        // scroll. Its pace is chosen by the first sort key's column.
        const TWaitCursor waitCursor(SortPace(keys.front().column), model_->rowCount());
        model_->SortRows(keys);
    }
    // The current entry moved to its new row; what the keys act on stays in view.
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

TWorkPace& TLogGrid::SortPace(int column) {
    // A column of nearly distinct texts, one collation key per row, sorts at about half this
    // pace here; others are much faster and soon learn so.
    constexpr double kSlowestSortMsPerRow = 0.0015;
    // try_emplace creates a column's pace only on that column's first sort, starting at the
    // slowest estimate; every later sort of that column gets the same stored object.
    return sortPaces_.try_emplace(column, kSlowestSortMsPerRow).first->second;
}

void TLogGrid::OnSectionResized() {
    if (applyingWidths_) return;
    userWidths_ = true;
    RememberColumnShares();
}

void TLogGrid::RememberColumnShares() {
    const int width = viewport()->width();
    // With no model, or a viewport of zero width, the shares stay empty and ApplyColumnShares then
    // changes nothing.
    columnShares_.clear();
    if (model_ == nullptr || width <= 0) return;
    for (int column = 0; column < model_->columnCount(); ++column) {
        // A 150-pixel column in a 600-pixel viewport, for example, is kept as 0.25.
        columnShares_.push_back(static_cast<double>(columnWidth(column)) / width);
    }
}

void TLogGrid::ApplyColumnShares() {
    const int width = viewport()->width();
    if (width <= 0) return;
    applyingWidths_ = true;
    for (std::size_t column = 0; column < columnShares_.size(); ++column) {
        setColumnWidth(static_cast<int>(column),
                       static_cast<int>(std::lround(columnShares_[column] * width)));
    }
    applyingWidths_ = false;
}

void TLogGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The page size follows the new height, and the columns stretch or shrink with the viewport
    // while keeping their shares.
    if (model_ != nullptr) model_->SetPageSize(2 * VisibleRowCount());
    ApplyColumnShares();
}

void TLogGrid::focusInEvent(QFocusEvent* event) {
    const bool hadCurrentRow = currentIndex().isValid();
    gettingFocus_ = true;
    QTableView::focusInEvent(event);
    gettingFocus_ = false;
    // Qt's focus-in may make a cell current when there was none. That index is cleared again, and
    // gettingFocus_ kept currentChanged from repositioning the model in the meantime.
    if (!hadCurrentRow && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
}

void TLogGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (model_ != nullptr && !gettingFocus_ && current.isValid() &&
        current.row() != previous.row()) {
        model_->PositionAtRow(current.row());
    }
}

QModelIndex TLogGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Home and End move between rows, as in a list of whole rows.
    if (model_ != nullptr && model_->rowCount() > 0) {
        // The current column is kept; with no current index, column() is -1, which gives column 0.
        const int column = std::max(0, currentIndex().column());
        if (cursorAction == MoveHome) return model_->index(0, column);
        if (cursorAction == MoveEnd) return model_->index(model_->rowCount() - 1, column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TLogGrid::keyboardSearch(const QString& search) {
    if (model_ == nullptr || model_->rowCount() == 0) return;
    // An invalid timer means no key has been typed yet. Typing after a pause of more than 500 ms
    // starts a new search.
    if (!sinceLastKey_.isValid() || sinceLastKey_.elapsed() > kSearchPauseMs) searchText_.clear();
    sinceLastKey_.start();
    searchText_ += search;
    const int rows = model_->rowCount();
    // The search starts at the current row itself, so a prefix that still matches that row keeps
    // it current. With 5 rows and current row 3, for example, rows 3, 4, 0, 1 and 2 are tried in
    // that order. When no row matches, nothing changes, but the typed text is kept.
    const int start = std::max(0, CurrentRow());
    for (int step = 0; step < rows; ++step) {
        const int row = (start + step) % rows;
        if (model_->SearchText(row).startsWith(searchText_, Qt::CaseInsensitive)) {
            setCurrentIndex(model_->index(row, 0));
            return;
        }
    }
}

void TLogGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    PaintGridLinesBelowRows();
}

// The vertical grid lines go on below the last row, down to the bottom of the view.
void TLogGrid::PaintGridLinesBelowRows() {
    const int rows = model_ != nullptr ? model_->rowCount() : 0;
    // top is the bottom edge of the last row in viewport coordinates, or 0 with no rows, so an
    // empty grid gets lines over its whole height.
    const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    // There is nothing to draw when the rows already reach the viewport's bottom.
    if (top >= viewport()->height() || model_ == nullptr) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto gridHint =
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    QPainter painter(viewport());
    painter.setPen(QColor::fromRgba(gridHint));
    for (int column = 0; column < model_->columnCount(); ++column) {
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        // x is each column's right edge. Starting one pixel above top overlaps the last row's
        // bottom edge, so no gap shows between the row's lines and these.
        painter.drawLine(x, std::max(0, top - 1), x, viewport()->height());
    }
}

void TLogGrid::ShowScrollHint(int topRow) {
    // topRow is the slider's value, a row index under per-item scrolling; values outside the rows
    // are ignored.
    if (model_ == nullptr || topRow < 0 || topRow >= model_->rowCount()) return;
    // A slider at 41 with 500 rows, for example, gives "42 / 500" with that row's search text on a
    // second line.
    const QString hint = QStringLiteral("%1 / %2\n%3")
                             .arg(topRow + 1)
                             .arg(model_->rowCount())
                             .arg(model_->SearchText(topRow));
    // The cursor is on the scroll box while it is dragged; the hint goes to its left.
    QToolTip::showText(QCursor::pos() - QPoint(160, 0), hint, this);
}

}  // namespace tavisto
