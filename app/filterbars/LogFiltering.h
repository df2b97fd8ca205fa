#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/common/MessageDialog.h"
#include "app/common/WaitCursor.h"
#include "app/filterbars/DateRangeDialog.h"
#include "app/filterbars/FilterBar.h"
#include "app/filterbars/FindBar.h"
#include "app/filtering/LogExport.h"
#include "app/filtering/LogFilter.h"

class QMenu;
class QModelIndex;
class QRect;

namespace tavisto {

class TLogGrid;
class TLogGridModel;

// What the log window offers to narrow and search its log: the filters of the rows' context
// menu, the date range ("Zeitraum…"), the filter line, the find field (Ctrl+F, F3, Shift+F3),
// going to a date (Ctrl+G) and saving the shown entries ("Exportieren…"). The table and the
// file stay as they are.
class TLogFiltering : public QObject {
    Q_OBJECT

public:
    // A text the user typed into a one-line dialog (title, label, prefilled text); none when
    // cancelled.
    using TTextAsker = std::function<std::optional<QString>(
        QWidget* parent, const QString& title, const QString& label, const QString& text)>;
    // Where and how "Exportieren…" saves the shown entries.
    using TExportChoice = tavisto::TExportChoice;
    using TExportAsker = tavisto::TExportAsker;

    TLogFiltering(QWidget& window, TLogGrid& grid, TLogGridModel& model,
                  const TExportedLog& log);

    // The dialogs it shows; tests put their own in place.
    void SetMessageDlg(TMessageDlgFunction messageDlg) { messageDlg_ = std::move(messageDlg); }
    void SetTextAsker(TTextAsker asker) { askText_ = std::move(asker); }
    void SetDateRangeAsker(TDateRangeAsker asker) { askRange_ = std::move(asker); }
    void SetExportAsker(TExportAsker asker) { askExport_ = std::move(asker); }

    TFilterBar& FilterBar() { return filterBar_; }
    TFindBar& FindBar() { return findBar_; }
    // Puts the filter line at the top of gridRect and the find field at its bottom, where they
    // are shown, and the grid in between.
    void Place(const QRect& gridRect);

    void AddCondition(const TFilterCondition& condition);
    // Narrows the shown entries to those of conditions, at once: a text a column must show
    // replaces the texts that column may show so far, so that the rows show it alone.
    void Narrow(const std::vector<TFilterCondition>& conditions);
    void RemoveCondition(int index);
    // "Alle Einträge zeigen".
    void ShowAll();
    // Ctrl+F.
    void OpenFind();
    // F3 (forward) and Shift+F3: the next match after the current row in the shown order.
    void FindNext(bool forward);
    // Ctrl+G.
    void GoToDate();
    // "Zeitraum…".
    void AskDateRange();
    // "Exportieren…".
    void Export();

    QAction* FindAction() { return &findAction_; }
    QAction* GoToDateAction() { return &goToDateAction_; }
    QAction* RangeAction() { return &rangeAction_; }
    QAction* ExportAction() { return &exportAction_; }
    QAction* ShowAllAction() { return &showAllAction_; }

Q_SIGNALS:
    // The filter line or the find field appeared or went: the window places its controls again.
    void barsChanged();

private:
    void SetUpActions();
    void AddFilterActions(QMenu* menu, const QModelIndex& cell);
    void AddOtherValues(QMenu* menu, int column);
    void AskContained(int column, const QString& text);
    // A column with more texts than this offers none of them in a menu.
    static constexpr int kMostOtherValues = 40;
    void ApplyFilter();
    void UpdateFilterBar();
    int DateColumn() const;
    QString CurrentDateText() const;

    QWidget& window_;
    TLogGrid& grid_;
    TLogGridModel& model_;
    const TExportedLog& log_;
    TLogFilter filter_;
    TFilterBar filterBar_;
    TFindBar findBar_;
    TMessageDlgFunction messageDlg_ = MessageDlg;
    TTextAsker askText_;
    TDateRangeAsker askRange_ = tavisto::AskDateRange;
    TExportAsker askExport_;
    QAction findAction_{QStringLiteral("Suchen…")};
    QAction findNextAction_{QStringLiteral("Weitersuchen")};
    QAction findPreviousAction_{QStringLiteral("Rückwärts suchen")};
    QAction goToDateAction_{QStringLiteral("Gehe zu Datum…")};
    QAction rangeAction_{QStringLiteral("Zeitraum…")};
    QAction exportAction_{QStringLiteral("Exportieren…")};
    QAction showAllAction_{QStringLiteral("Alle Einträge zeigen")};
    // The text last entered into the dialogs, offered again.
    QString lastFrom_;
    QString lastTo_;
    TExportChoice lastExport_;
    // How long a pass over the records takes per record; it decides on the wait cursor.
    TWorkPace scanPace_{2e-4};
};

}  // namespace tavisto
