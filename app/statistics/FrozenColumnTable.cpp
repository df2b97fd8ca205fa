/*
 * Keeps the first column of a table in view while the rest scrolls sideways. A second QTableView,
 * frozen_, lies over the table's left edge, shares its model and selection model, and hides every
 * column but the first. Signals keep the two in step: vertical scrolling and the sort indicator go
 * both ways, while row heights and the first column's width go from the table to the overlay.
 * ShowFirstColumnOnly copies the table's settings to the overlay whenever the model is set, reset
 * or gains columns. PlaceFrozenView lays the overlay out again after each resize and geometry
 * update.
 */
#include "app/statistics/FrozenColumnTable.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

namespace tavisto {

TFrozenColumnTable::TFrozenColumnTable(QWidget* parent)
    : QTableView(parent), frozen_(new QTableView(this)) {
    frozen_->setObjectName("frozenColumn");
    // The overlay takes no focus and shows no scroll bars, so keys and scroll bars stay the
    // table's, and its scrolling follows the table's bar.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views scroll per pixel so the mirrored scroll bar values mean the same offset; with one
    // scrolling per item the values would count rows in one view and pixels in the other.
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // The table's viewport is stacked under the overlay, so the overlay is drawn above the cells
    // that scroll beneath it.
    viewport()->stackUnder(frozen_);
    // The frozen column acts as the table's own: its double clicks, menu and sort are the table's.
    connect(frozen_, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
    frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frozen_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu offers the table's own actions at the click point; with no actions, none is
        // shown.
        if (actions().isEmpty()) return;
        QMenu::exec(actions(), frozen_->viewport()->mapToGlobal(at), nullptr, this);
    });
    connect(frozen_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, frozen_->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Only column 0 matters here; the overlay is exactly that wide, so it is placed
                // again.
                if (section != 0) return;
                frozen_->setColumnWidth(0, size);
                PlaceFrozenView();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { frozen_->setRowHeight(section, size); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
}

void TFrozenColumnTable::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Set after QTableView::setModel so the overlay shares the table's new selection model and a
    // selection made in either view shows in both.
    frozen_->setSelectionModel(selectionModel());
    if (model == nullptr) return;
    // A reset or new columns can bring columns the overlay would show, so they are hidden again.
    connect(model, &QAbstractItemModel::modelReset, this, &TFrozenColumnTable::ShowFirstColumnOnly);
    connect(model, &QAbstractItemModel::columnsInserted, this,
            &TFrozenColumnTable::ShowFirstColumnOnly);
    ShowFirstColumnOnly();
}

void TFrozenColumnTable::ShowFirstColumnOnly() {
    const QAbstractItemModel* shown = model();
    if (shown == nullptr) return;
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setAlternatingRowColors(alternatingRowColors());
    frozen_->setEditTriggers(editTriggers());
    QHeaderView& header = *frozen_->horizontalHeader();
    header.setSectionsClickable(horizontalHeader()->sectionsClickable());
    header.setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
    header.setSortIndicator(horizontalHeader()->sortIndicatorSection(),
                            horizontalHeader()->sortIndicatorOrder());
    header.setHighlightSections(horizontalHeader()->highlightSections());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // A model with 5 columns hides columns 1 to 4 in the overlay.
    for (int column = 1; column < shown->columnCount(); ++column) {
        frozen_->setColumnHidden(column, true);
    }
    frozen_->setColumnWidth(0, columnWidth(0));
    PlaceFrozenView();
}

void TFrozenColumnTable::PlaceFrozenView() {
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    // The overlay starts inside the frame, right of any vertical header, and is as tall as header
    // plus viewport, so it also covers column 0's header cell.
    frozen_->setGeometry(left + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Hidden when there is no model or the model has no columns.
    frozen_->setVisible(model() != nullptr && model()->columnCount() > 0);
}

void TFrozenColumnTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceFrozenView();
}

void TFrozenColumnTable::updateGeometries() {
    QTableView::updateGeometries();
    PlaceFrozenView();
}

QModelIndex TFrozenColumnTable::moveCursor(CursorAction cursorAction,
                                           Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // A cell reached with the keys is not left hidden under the frozen column.
    if (cursorAction == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        // With an overlay 80 px wide and the cell's left edge at 30, shift is 50 and the view
        // scrolls 50 px left, so the cell starts where the overlay ends.
        const int shift = frozen_->columnWidth(0) - visualRect(current).topLeft().x();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - shift);
    }
    return current;
}

void TFrozenColumnTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The first column is always in view; a move to it scrolls only up or down.
    if (index.column() > 0) QTableView::scrollTo(index, hint);
}

}  // namespace tavisto
