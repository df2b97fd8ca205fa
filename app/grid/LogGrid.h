#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTableView>
#include <map>
#include <vector>

#include "app/common/WaitCursor.h"
#include "app/grid/SortHeader.h"

namespace tavisto {

class TLogFilter;
class TLogGridModel;

// The log grid: a read-only view of whole rows over a TLogGridModel, with striped rows of 18
// pixels (StripedPalette), grid lines down to the bottom, header-click sorting of its own rows,
// incremental search on the first column, and columns that keep their shares of the width.
// Its rows offer "Kopieren" (Ctrl+C) and "Aktualisieren" (F5) in a context menu, and a cell
// that shows less than its full text shows it as a tooltip.
class TLogGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 18;
    static constexpr int kHeaderHeight = 18;
    // Typed text of the incremental search is forgotten after this pause.
    static constexpr int kSearchPauseMs = 500;

    explicit TLogGrid(QWidget* parent = nullptr);

    void SetLogModel(TLogGridModel* model);
    TLogGridModel* LogModel() const { return model_; }
    TSortHeader* SortHeader() const { return header_; }

    // The grid's current row, -1 when there is none.
    int CurrentRow() const;
    // Rows that fit in the grid's height; the model reads twice as many at a time.
    int VisibleRowCount() const;

    // The navigator's moves. First: the first row, if any. Prior: the previous row; nothing
    // at the first row or without a current row. Next: the next row; nothing at the last row;
    // without a current row the second row (the only row when there is one). Last: the last
    // row, if any. A row that was outside the visible part becomes the top visible row.
    void GoFirst();
    void GoPrior();
    void GoNext();
    void GoLast();
    // Makes the first row current when there are rows but no current row, so that the keys,
    // the navigator and "Kopieren" act on a row the user sees.
    void EnsureCurrentRow();

    // Sets every column to the larger of its field's display width in digits plus 4 pixels
    // (only when there are rows) and the width its caption needs. Once fitted to rows, rebuilds
    // keep the columns' shares of the width instead of fitting them again.
    void FitColumns();
    int FittedColumnWidth(int column) const;
    std::vector<int> ColumnWidths() const;
    // Widths the user chose, now or last time; from now on rebuilds keep the widths instead of
    // fitting the columns. A list of another length than the columns changes nothing. Given
    // the width of the rows' area they were for (forWidth), they keep their shares of it: the
    // widths come back when the grid is as wide again (a window maximized after it was shown).
    void SetColumnWidths(const std::vector<int>& widths, int forWidth = 0);
    // The user chose the widths (dragged a column's edge, or had them restored).
    bool UserWidths() const { return userWidths_; }

    // "Kopieren": the rows RowsToCopy names, one line each, the full texts (those of the
    // tooltips, not cut to their fields' sizes) separated by tabs, a line break inside a text
    // made a blank.
    QAction* CopyAction() { return &copyAction_; }
    // "Aktualisieren": asks for the rows to be read again (refreshRequested).
    QAction* RefreshAction() { return &refreshAction_; }
    // The selected rows in row order, else the current row; none without either.
    std::vector<int> RowsToCopy() const;
    void CopyRows();

    // What reading the rows again keeps: the sort, the current entry and the entry at the top
    // of the view (by their records' places in table order) or that the view was at the top,
    // the horizontal scroll, and the columns' widths (none to keep while the grid has no rows
    // and the user chose none).
    struct TViewState {
        std::vector<TSortKey> sortKeys;
        int currentRecord = -1;
        int topRecord = -1;
        bool atTop = true;
        int horizontalScroll = 0;
        std::vector<int> columnWidths;
    };
    TViewState ViewState() const;
    // After a rebuild: sorts the rows as before and gives the columns their widths. With
    // sameEntries (the records kept their places; more may follow) the current entry comes
    // back, and the view stays at the top (showing new entries sorted there) or keeps its top
    // entry; otherwise, or when the current entry is gone, the first row becomes current (when
    // one was) and the view goes to the top.
    void RestoreViewState(const TViewState& state, bool sameEntries);

    // Entries were appended to the log: the model puts the new records into its order. A view
    // that showed the last row follows the rows that came after it, as tail -f does; any other
    // view keeps the entry at its top, or stays at the top. The current entry stays. inserted
    // names where the new records went when they came among the others (several logs merged
    // by date), rising; none: after the last.
    void TakeAppendedRecords(const std::vector<int>& inserted = {});

    // How long sorting by column takes per row; it decides on the wait cursor.
    TWorkPace& SortPace(int column);

    // Shows the rows that pass filter; the current entry stays current while it passes, else
    // the first row becomes current.
    void SetFilter(const TLogFilter& filter);
    // Makes row current and shows it in the middle of the view when it was out of sight.
    void GoToRow(int row);

Q_SIGNALS:
    void refreshRequested();
    // The rows' context menu is about to show, for the cell under the mouse (invalid for none):
    // others may add to it.
    void menuAboutToShow(QMenu* menu, const QModelIndex& cell);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void SetUpPalette();
    void SetUpActions();
    // The cell shows less than its full text: cut to fit its column, or cut to its field's size.
    bool IsCutOff(const QModelIndex& index) const;
    void ApplyWidths(const std::vector<int>& widths);
    void RestoreCurrentAndTop(const TViewState& state, bool sameEntries);
    void NavigateTo(int row);
    bool IsRowFullyVisible(int row) const;
    void OnModelReset();
    void OnSortRequested(const std::vector<TSortKey>& keys);
    void OnSectionResized();
    void ApplyColumnShares();
    void RememberColumnShares();
    void PaintGridLinesBelowRows();
    void ShowScrollHint(int topRow);

    TLogGridModel* model_ = nullptr;
    TSortHeader* header_;  // owned by the view
    QString searchText_;
    QElapsedTimer sinceLastKey_;
    // Each column's share of the viewport's width, kept while the grid is resized.
    std::vector<double> columnShares_;
    bool applyingWidths_ = false;
    bool userWidths_ = false;
    // The columns were fitted while there were rows.
    bool fittedToRows_ = false;
    QAction copyAction_{QStringLiteral("Kopieren")};
    QAction refreshAction_{QStringLiteral("Aktualisieren")};
    std::map<int, TWorkPace> sortPaces_;
    bool settingPalette_ = false;
    // Qt makes the first row current when the view gets the focus; the grid keeps having no
    // current row until one is chosen.
    bool gettingFocus_ = false;
};

}  // namespace tavisto
