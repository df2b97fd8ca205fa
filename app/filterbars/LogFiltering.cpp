/*
 * Ties the log window's grid and model to the filter line, the find bar and the dialogs for text,
 * date range, going to a date and export. Context-menu actions and shortcuts build
 * TFilterCondition values into filter_. Each change runs through ApplyFilter, which hands the
 * filter to the grid and refreshes the filter line; the model's reset and row signals refresh its
 * count as well. The find text drives the model's highlight, and barsChanged asks the window to
 * call Place again when a bar appears or goes. Dialogs are reached through replaceable function
 * members.
 */
#include "app/filterbars/LogFiltering.h"

#include <QDir>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "app/common/EmptyValue.h"
#include "app/common/ExportChoice.h"
#include "app/filtering/LogExport.h"
#include "app/filtering/RecordScan.h"
#include "app/grid/LogGrid.h"
#include "app/model/LogGridModel.h"
#include "csv/CsvData.h"
#include "db/Field.h"
#include "platform/FileSystem.h"

namespace tavisto {

namespace {

using TKind = TFilterCondition::TKind;

// Returns the text on OK, which may be empty or unchanged, and none on cancel or close.
std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                               const QString& text) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

// The same file, by whatever path: a link, a second mount or drive letter, a share. A file not
// there yet is no other's.
bool SameFile(const QString& one, const QString& other) {
    // Compares file stamps, not path strings, so two different spellings of one file still match.
    return FileStampOf(one.toStdString()).SameFileAs(FileStampOf(other.toStdString()));
}

// A cell's text as a menu names it: quoted, cut when long (the condition takes it whole), and
// "(leer)" when empty.
QString MenuName(const QMenu& menu, const QString& text) {
    // Empty text takes the name NamedValue gives it. Any other text has its whitespace runs and
    // line breaks simplified to single spaces and is elided to 250 pixels in the menu's font.
    if (text.isEmpty()) return NamedValue(text);
    return QStringLiteral("„") +
           QFontMetrics(menu.font()).elidedText(text.simplified(), Qt::ElideRight, 250) +
           QStringLiteral("“");
}

}  // namespace

// The object and both bars are children of the window, so Qt deletes them with it. The text and
// export askers start as the real dialogs.
TLogFiltering::TLogFiltering(QWidget& window, TLogGrid& grid, TLogGridModel& model,
                             const TExportedLog& log)
    : QObject(&window),
      window_(window),
      grid_(grid),
      model_(model),
      log_(log),
      filterBar_(&window),
      findBar_(&window),
      askText_(AskText),
      askExport_(AskExport) {
    SetUpActions();
    connect(&grid_, &TLogGrid::menuAboutToShow, this, &TLogFiltering::AddFilterActions);
    connect(&filterBar_, &TFilterBar::removeRequested, this, &TLogFiltering::RemoveCondition);
    connect(&findBar_, &TFindBar::findRequested, this, &TLogFiltering::FindNext);
    // Each edit clears an old "Nicht gefunden" and highlights matches while the user types.
    connect(&findBar_, &TFindBar::textChanged, this, [this](const QString& text) {
        findBar_.SetStatus({});
        model_.SetHighlight(text);
    });
    // Clearing the highlight and returning focus to the grid undo what OpenFind set up.
    connect(&findBar_, &TFindBar::closed, this, [this] {
        model_.SetHighlight({});
        grid_.setFocus(Qt::OtherFocusReason);
        Q_EMIT barsChanged();
    });
    // The count follows the rows: a filter, a new read, entries appended.
    connect(&model_, &QAbstractItemModel::modelReset, this, &TLogFiltering::UpdateFilterBar);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &TLogFiltering::UpdateFilterBar);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &TLogFiltering::UpdateFilterBar);
}

void TLogFiltering::SetUpActions() {
    // An action with keys is added to the window, so its shortcut works wherever the focus is in
    // the window. Actions without keys are reached only through menus or the accessors.
    const auto add = [this](QAction& action, const QKeySequence& keys, auto handler) {
        if (!keys.isEmpty()) {
            action.setShortcut(keys);
            action.setShortcutContext(Qt::WindowShortcut);
            window_.addAction(&action);
        }
        connect(&action, &QAction::triggered, this, handler);
    };
    add(findAction_, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { OpenFind(); });
    add(findNextAction_, QKeySequence(Qt::Key_F3), [this] { FindNext(true); });
    add(findPreviousAction_, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindNext(false); });
    add(goToDateAction_, QKeySequence(Qt::CTRL | Qt::Key_G), [this] { GoToDate(); });
    add(rangeAction_, {}, [this] { AskDateRange(); });
    add(exportAction_, {}, [this] { Export(); });
    add(showAllAction_, {}, [this] { ShowAll(); });
}

// Example: gridRect from y 0 to 499 with both bars shown. The filter line takes y 0 to 21 and the
// rows start at 25. The find bar takes y 476 to 499 (499 + 1 - 24), and the rows end at 472.
void TLogFiltering::Place(const QRect& gridRect) {
    QRect rows = gridRect;
    constexpr int kGap = 3;
    if (!filterBar_.isHidden()) {
        filterBar_.setGeometry(rows.left(), rows.top(), rows.width(), TFilterBar::kHeight);
        rows.setTop(rows.top() + TFilterBar::kHeight + kGap);
    }
    if (!findBar_.isHidden()) {
        findBar_.setGeometry(rows.left(), rows.bottom() + 1 - TFindBar::kHeight, rows.width(),
                             TFindBar::kHeight);
        rows.setBottom(rows.bottom() - TFindBar::kHeight - kGap);
    }
    grid_.setGeometry(rows);
}

// The first date-time column counts. -1 means there is none, and the date actions and the range
// dialog then do nothing.
int TLogFiltering::DateColumn() const {
    for (int column = 0; column < model_.columnCount(); ++column) {
        const TField* field = model_.ColumnField(column);
        if (field != nullptr && field->DataType() == ftDateTime) return column;
    }
    return -1;
}

void TLogFiltering::AddFilterActions(QMenu* menu, const QModelIndex& cell) {
    menu->addSeparator();
    if (cell.isValid()) {
        const int column = cell.column();
        const QString text = model_.data(cell).toString();
        if (column == DateColumn()) {
            if (const std::optional<double> msecs = ParseLogDate(text)) {
                // Cuts the moment down to the start of its day. Example: 5.5 days in milliseconds
                // gives 432,000,000, and the condition covers up to 518,400,000.
                const double day = std::floor(*msecs / kDayMSecs) * kDayMSecs;
                menu->addAction(QStringLiteral("Nur diesen Tag"), this, [this, column, day] {
                    AddCondition(TFilterCondition::Dates(column, day, day + kDayMSecs));
                });
                // "Ab" starts at the entry's own moment. "Bis" adds a second, because the end is
                // exclusive and the entry's own second must stay shown.
                menu->addAction(QStringLiteral("Ab diesem Eintrag"), this, [this, column, msecs] {
                    AddCondition(TFilterCondition::Dates(column, msecs, std::nullopt));
                });
                menu->addAction(
                    QStringLiteral("Bis zu diesem Eintrag"), this, [this, column, msecs] {
                        AddCondition(
                            TFilterCondition::Dates(column, std::nullopt, *msecs + kSecondMSecs));
                    });
            }
        } else {
            const QString shown = MenuName(*menu, text);
            const auto only = TFilterCondition::Text(TKind::Only, column, text);
            QAction* onlyAction = menu->addAction(QStringLiteral("Nur %1 zeigen").arg(shown), this,
                                                  [this, only] { AddCondition(only); });
            // Disabled when the same condition is already in the filter.
            onlyAction->setEnabled(!filter_.Contains(only));
            QAction* hideAction = menu->addAction(
                QStringLiteral("%1 ausblenden").arg(shown), this, [this, column, text] {
                    AddCondition(TFilterCondition::Text(TKind::Hide, column, text));
                });
            for (QAction* action : {onlyAction, hideAction}) {
                action->setFont(NamedValueFont(menu->font(), text));
            }
            menu->addAction(QStringLiteral("Enthält…"), this,
                            [this, column, text] { AskContained(column, text); });
            AddOtherValues(menu, column);
        }
    }
    menu->addAction(&rangeAction_);
    showAllAction_.setEnabled(filter_.Active());
    menu->addAction(&showAllAction_);
    menu->addSeparator();
    menu->addAction(&findAction_);
    menu->addAction(&goToDateAction_);
    menu->addAction(&exportAction_);
}

// While a column shows only some texts, the others of it are offered: the rows no longer show
// them to be right-clicked.
void TLogFiltering::AddOtherValues(QMenu* menu, int column) {
    QStringList chosen;
    for (const TFilterCondition& condition : filter_.Conditions()) {
        // Collects the texts this column is already limited to; without any, there is no "Auch
        // zeigen".
        if (condition.column == column && condition.kind == TKind::Only) chosen << condition.text;
    }
    if (chosen.isEmpty()) return;
    QMenu* others = menu->addMenu(QStringLiteral("Auch zeigen"));
    for (const QString& text : model_.TextsOfColumn(column, kMostOtherValues)) {
        if (chosen.contains(text)) continue;
        others
            ->addAction(MenuName(*others, text), this,
                        [this, column, text] {
                            AddCondition(TFilterCondition::Text(TKind::Only, column, text));
                        })
            ->setFont(NamedValueFont(others->font(), text));
    }
    // An empty submenu stays visible but disabled. This happens when every returned text is
    // already chosen or the column gave none.
    others->setEnabled(!others->isEmpty());
}

// The cell's text is offered to be cut down to the part looked for.
void TLogFiltering::AskContained(int column, const QString& text) {
    const QString caption = model_.headerData(column, Qt::Horizontal).toString();
    const std::optional<QString> part =
        askText_(&window_, QStringLiteral("Enthält"),
                 QStringLiteral("Nur Einträge zeigen, deren %1 diesen Text enthält "
                                "(Groß- und Kleinschreibung gleich):")
                     .arg(caption),
                 text);
    // Cancel or an empty text adds no condition.
    if (!part || part->isEmpty()) return;
    AddCondition(TFilterCondition::Text(TKind::Contains, column, *part));
}

void TLogFiltering::AddCondition(const TFilterCondition& condition) {
    filter_.Add(condition);
    ApplyFilter();
}

void TLogFiltering::Narrow(const std::vector<TFilterCondition>& conditions) {
    if (conditions.empty()) return;
    // Conditions are applied in turn, so a later Only condition on a column also replaces an
    // earlier one from the same call. One ApplyFilter at the end covers them all.
    for (const TFilterCondition& condition : conditions) {
        if (condition.kind == TKind::Only) {
            const std::vector<TFilterCondition>& present = filter_.Conditions();
            // Walks backwards so that removing an entry never shifts the indices still to be
            // checked.
            for (std::size_t index = present.size(); index-- > 0;) {
                if (present[index].kind == TKind::Only &&
                    present[index].column == condition.column) {
                    filter_.Remove(index);
                }
            }
        }
        filter_.Add(condition);
    }
    ApplyFilter();
}

void TLogFiltering::RemoveCondition(int index) {
    // The index is the button's position in the filter line, which matches filter_'s order because
    // UpdateFilterBar builds the labels in that order.
    filter_.Remove(static_cast<std::size_t>(index));
    ApplyFilter();
}

void TLogFiltering::ShowAll() {
    filter_.Clear();
    ApplyFilter();
}

void TLogFiltering::ApplyFilter() {
    // The wait cursor, judged by the pace and the record count, lasts until the grid has filtered
    // and the line is updated.
    const TWaitCursor waitCursor(scanPace_, model_.RecordCount());
    grid_.SetFilter(filter_);
    UpdateFilterBar();
}

void TLogFiltering::UpdateFilterBar() {
    // A filter the model dropped (it could not read the records) is dropped here too.
    if (!model_.Filter().Active()) filter_.Clear();
    // barsChanged fires only when the line's visibility really changed, not on every count update.
    const bool wasHidden = filterBar_.isHidden();
    if (filter_.Active()) {
        QStringList captions;
        for (int column = 0; column < model_.columnCount(); ++column) {
            captions << model_.headerData(column, Qt::Horizontal).toString();
        }
        QStringList labels;
        for (const TFilterCondition& condition : filter_.Conditions()) {
            labels << TLogFilter::Label(condition, captions);
        }
        // Shown counts the grid's rows; total counts all records of the model.
        filterBar_.ShowConditions(labels, model_.rowCount(), model_.RecordCount());
    }
    filterBar_.setVisible(filter_.Active());
    if (wasHidden != filterBar_.isHidden()) Q_EMIT barsChanged();
}

void TLogFiltering::OpenFind() {
    const bool wasHidden = findBar_.isHidden();
    findBar_.Open();
    // Reopening keeps the last search text, so its matches are highlighted again at once.
    model_.SetHighlight(findBar_.Text());
    if (wasHidden) Q_EMIT barsChanged();
}

void TLogFiltering::FindNext(bool forward) {
    const QString text = findBar_.Text();
    // F3 with nothing to find opens the bar instead.
    if (text.isEmpty()) {
        OpenFind();
        return;
    }
    const TWaitCursor waitCursor(scanPace_, model_.RecordCount());
    // The search starts at the current row. -1 leaves the grid where it is and reports the miss in
    // the bar.
    const int row = model_.FindRow(text, grid_.CurrentRow(), forward);
    if (row < 0) {
        findBar_.SetStatus(QStringLiteral("Nicht gefunden"));
        return;
    }
    findBar_.SetStatus({});
    grid_.GoToRow(row);
}

QString TLogFiltering::CurrentDateText() const {
    const int column = DateColumn();
    const int row = grid_.CurrentRow();
    // No date column or no current row gives an empty prefill.
    if (column < 0 || row < 0) return {};
    return model_.data(model_.index(row, column)).toString();
}

void TLogFiltering::GoToDate() {
    const QString label = QStringLiteral("Datum (%1):").arg(DateFormsText());
    QString typed = CurrentDateText();
    std::optional<double> msecs;
    // Asks again until the text parses or the user cancels. typed keeps the trimmed last entry, so
    // the dialog shows it for correction.
    for (;;) {
        const std::optional<QString> text =
            askText_(&window_, QStringLiteral("Gehe zu Datum"), label, typed);
        if (!text) return;
        typed = text->trimmed();
        msecs = ParseLogDate(typed);
        if (msecs) break;
        // Told why, the user mends what was typed.
        messageDlg_(NoDateText(typed), TMsgDlgType::mtError, mbOK, 0, 0);
    }
    const TWaitCursor waitCursor(scanPace_, model_.RecordCount());
    // The first shown row at or after the moment, found in the grid's current order and filter.
    const int row = model_.FirstRowFrom(*msecs);
    if (row < 0) {
        messageDlg_(QStringLiteral("Kein angezeigter Eintrag ist vom %1 oder später.").arg(typed),
                    TMsgDlgType::mtInformation, mbOK, 0, 0);
        return;
    }
    grid_.GoToRow(row);
}

void TLogFiltering::AskDateRange() {
    const int column = DateColumn();
    if (column < 0) return;
    const auto texts = askRange_(&window_, lastFrom_, lastTo_);
    if (!texts) return;
    const QString from = texts->first.trimmed();
    const QString to = texts->second.trimmed();
    TFilterCondition condition = TFilterCondition::Dates(column, std::nullopt, std::nullopt);
    // An empty field leaves that end open. Text that does not parse ends the command with the
    // reason shown.
    if (!from.isEmpty()) {
        condition.from = ParseLogDate(from);
        if (!condition.from) {
            messageDlg_(NoDateText(from), TMsgDlgType::mtError, mbOK, 0, 0);
            return;
        }
    }
    if (!to.isEmpty()) {
        condition.before = RangeEnd(to);
        if (!condition.before) {
            messageDlg_(NoDateText(to), TMsgDlgType::mtError, mbOK, 0, 0);
            return;
        }
    }
    if (!condition.from && !condition.before) return;
    // The same day in both fields passes, because RangeEnd adds the whole day to "Bis".
    if (condition.from && condition.before && *condition.before <= *condition.from) {
        messageDlg_(ReversedRangeText(), TMsgDlgType::mtError, mbOK, 0, 0);
        return;
    }
    // Only an accepted range is offered again next time.
    lastFrom_ = from;
    lastTo_ = to;
    // A range replaces the date conditions before it.
    filter_.RemoveDates();
    AddCondition(condition);
}

void TLogFiltering::Export() {
    // Starts from the last successful choice, falling back to a file in the home directory.
    TExportChoice suggested = lastExport_;
    if (suggested.fileName.isEmpty()) {
        suggested.fileName = QDir::home().filePath(QStringLiteral("kalulog-auszug.csv"));
    }
    std::optional<TExportChoice> choice = askExport_(&window_, suggested);
    if (!choice || choice->fileName.isEmpty()) return;
    const QString chosen = choice->fileName;
    // The name as typed is kept for MayWrite; the name with the CSV suffix is where the data goes.
    choice->fileName = WithCsvSuffix(chosen);
    const QString& name = choice->fileName;
    const std::vector<std::string> logFiles = log_.Files();
    // Refuses to write over any of the log's own files, by whatever path they are named.
    if (std::any_of(logFiles.begin(), logFiles.end(), [&name](const std::string& file) {
            return SameFile(name, QString::fromStdString(file));
        })) {
        messageDlg_(QStringLiteral("Die Einträge können nicht in das Logfile selbst "
                                   "exportiert werden."),
                    TMsgDlgType::mtError, mbOK, 0, 0);
        return;
    }
    if (!MayWrite(chosen, name, messageDlg_)) return;
    std::vector<int> ordinals;
    ordinals.reserve(static_cast<std::size_t>(model_.rowCount()));
    for (int row = 0; row < model_.rowCount(); ++row) {
        const int ordinal = model_.RecordOrdinal(row);
        // Rows whose ordinal lies outside the log's records are left out of the export.
        if (ordinal >= 0 && ordinal < log_.RecordCount()) ordinals.push_back(ordinal);
    }
    try {
        const TWaitCursor waitCursor(scanPace_, static_cast<double>(ordinals.size()));
        ExportRows(log_, ordinals, name.toStdString(), choice->format);
        // Remembered only after ExportRows returns; an exception skips this and shows the error
        // text instead.
        lastExport_ = *choice;
    } catch (const std::exception& error) {
        messageDlg_(ErrorBoxText(error.what()), TMsgDlgType::mtError, mbOK, 0, 0);
    }
}

}  // namespace tavisto
