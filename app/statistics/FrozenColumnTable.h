#pragma once

#include <QTableView>

namespace tavisto {

// A table view whose first column stays in place while the others scroll sideways: a second
// view over the same model and selection shows that column on top of the first.
class TFrozenColumnTable : public QTableView {
    Q_OBJECT

public:
    explicit TFrozenColumnTable(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The view that shows the first column.
    QTableView& FrozenView() { return *frozen_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void ShowFirstColumnOnly();
    void PlaceFrozenView();

    QTableView* frozen_;  // owned as a child
};

}  // namespace tavisto
