// TLogGrid: the column widths the user chose, and what reading the rows again keeps.

#include <QScrollBar>

#include "app/grid/LogGrid.h"
#include "app/model/LogGridModel.h"

namespace tavisto {

std::vector<int> TLogGrid::ColumnWidths() const {
    std::vector<int> widths;
    if (model_ == nullptr) return widths;
    for (int column = 0; column < model_->columnCount(); ++column) {
        widths.push_back(columnWidth(column));
    }
    return widths;
}

void TLogGrid::SetColumnWidths(const std::vector<int>& widths, int forWidth) {
    if (model_ == nullptr || static_cast<int>(widths.size()) != model_->columnCount()) return;
    userWidths_ = true;
    if (forWidth <= 0) {
        ApplyWidths(widths);
        return;
    }
    columnShares_.clear();
    for (const int width : widths) columnShares_.push_back(static_cast<double>(width) / forWidth);
    ApplyColumnShares();
}

void TLogGrid::ApplyWidths(const std::vector<int>& widths) {
    applyingWidths_ = true;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        setColumnWidth(static_cast<int>(column), widths[column]);
    }
    applyingWidths_ = false;
    RememberColumnShares();
}

TLogGrid::TViewState TLogGrid::ViewState() const {
    TViewState state;
    if (model_ == nullptr) return state;
    state.sortKeys = header_->SortKeys();
    state.currentRecord = model_->RecordOrdinal(CurrentRow());
    state.topRecord = model_->RecordOrdinal(rowAt(0));
    state.atTop = verticalScrollBar()->value() == 0;
    state.horizontalScroll = horizontalScrollBar()->value();
    // Columns never fitted to rows are as wide as their captions; rows to come fit them.
    if (model_->rowCount() > 0 || userWidths_ || fittedToRows_) state.columnWidths = ColumnWidths();
    return state;
}

void TLogGrid::RestoreViewState(const TViewState& state, bool sameEntries) {
    if (model_ == nullptr) return;
    if (static_cast<int>(state.columnWidths.size()) == model_->columnCount()) {
        ApplyWidths(state.columnWidths);
    }
    if (!state.sortKeys.empty()) {
        header_->SetSortKeys(state.sortKeys);
        OnSortRequested(state.sortKeys);
    }
    // The scroll bars take the new rows into account before they are set.
    executeDelayedItemsLayout();
    RestoreCurrentAndTop(state, sameEntries);
    horizontalScrollBar()->setValue(state.horizontalScroll);
}

void TLogGrid::TakeAppendedRecords(const std::vector<int>& inserted) {
    if (model_ == nullptr) return;
    const int rows = model_->rowCount();
    const bool atEnd =
        rows == 0 || rowViewportPosition(rows - 1) + rowHeight(rows - 1) <= viewport()->height();
    const bool atTop = verticalScrollBar()->value() == 0;
    // The row the scroll bar stands on: at the end of the view it may show only in part.
    const QPersistentModelIndex top = model_->index(verticalScrollBar()->value(), 0);
    if (inserted.empty()) {
        model_->AddAppendedRecords();
    } else {
        model_->AddInsertedRecords(inserted);
    }
    if (model_->rowCount() == rows) return;
    // The scroll bars take the new rows into account before they are set.
    executeDelayedItemsLayout();
    // A view at the end stays there, also when a new entry sorts in among its rows: new
    // entries at the other end leave its rows as they were, those at its end it follows.
    if (atEnd) {
        scrollToBottom();
    } else if (!atTop && top.isValid()) {
        verticalScrollBar()->setValue(top.row());
    }
}

void TLogGrid::SetFilter(const TLogFilter& filter) {
    if (model_ == nullptr) return;
    const int current = model_->RecordOrdinal(CurrentRow());
    model_->SetFilter(filter);
    executeDelayedItemsLayout();
    const int row = model_->RowOfRecord(current);
    if (row >= 0) {
        GoToRow(row);
    } else if (model_->rowCount() > 0) {
        setCurrentIndex(model_->index(0, 0));
        verticalScrollBar()->setValue(0);
    }
}

void TLogGrid::GoToRow(int row) {
    if (model_ == nullptr || row < 0 || row >= model_->rowCount()) return;
    const bool wasVisible = IsRowFullyVisible(row);
    setCurrentIndex(model_->index(row, 0));
    if (!wasVisible) scrollTo(model_->index(row, 0), PositionAtCenter);
}

void TLogGrid::RestoreCurrentAndTop(const TViewState& state, bool sameEntries) {
    if (model_->rowCount() == 0) return;
    const int current = sameEntries ? model_->RowOfRecord(state.currentRecord) : -1;
    const bool kept = sameEntries && (state.currentRecord < 0 || current >= 0);
    if (!kept) {
        if (state.currentRecord >= 0) setCurrentIndex(model_->index(0, 0));
        verticalScrollBar()->setValue(0);
        return;
    }
    if (current >= 0) setCurrentIndex(model_->index(current, 0));
    const int top = state.atTop ? 0 : model_->RowOfRecord(state.topRecord);
    if (top >= 0) verticalScrollBar()->setValue(top);
}

}  // namespace tavisto
