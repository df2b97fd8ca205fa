/*
 * A non-modal dialog that counts the entries the log window shows and presents the result as a
 * table, two rankings, a chart and a one-line summary. Changes come in through LogChanged, which
 * also rereads the records, and ShownChanged, which only recounts. Both set stale flags and
 * restart one single-shot timer, so a burst of changes leads to a single CountNow. CountNow
 * detaches every view from counts_, rebuilds records_ and counts_, and attaches the views again.
 * Double clicks, the context menu and chart segments turn the item under them into a
 * TUsageSelection and emit it through selectionRequested.
 */
#include "app/statistics/fStatistics.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/common/GermanNumbers.h"
#include "app/common/ScreenPlace.h"
#include "app/common/TextDecoding.h"
#include "app/statistics/CountsExport.h"
#include "db/DataSet.h"

namespace tavisto {

namespace {

// Quiet time after the last change before counting starts; every further change within it restarts
// the wait.
constexpr int kRecountDelayMs = 300;

// Shared setup of the table and both rankings: read-only, any set of cells selectable so that
// Ctrl+C can copy ranges, and rows four pixels taller than a line of the font.
void SetUpView(QTableView& view, QAbstractItemModel& model) {
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setAlternatingRowColors(true);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.horizontalHeader()->setHighlightSections(false);
    view.setModel(&model);
}

// The selected cells of view as lines of tab-separated texts, from the first selected row and
// column to the last; cells between them that are not selected are empty. Empty without a
// selection.
QString SelectedCellsText(const QTableView& view) {
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    // The bounding rectangle of the selection: with cells (1,2) and (3,0) selected it covers rows
    // 1 to 3 and columns 0 to 2, so the text has three lines of three cells each.
    int top = selected.front().row(), bottom = top;
    int left = selected.front().column(), right = left;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = left; column <= right; ++column) {
            const QModelIndex index = view.model()->index(row, column);
            cells << (view.selectionModel()->isSelected(index) ? OnOneLine(index.data().toString())
                                                               : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString AskChartFile(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Diagramm speichern"),
                                        QStringLiteral("Auswertung.png"),
                                        QStringLiteral("PNG-Bild (*.png)"));
}

// "Auswertung" becomes "Auswertung.png", while "a.jpg" keeps its name; SaveChart still writes PNG
// data into it.
QString WithImageSuffix(const QString& fileName) {
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".png") : fileName;
}

TformStatistics::TformStatistics(TDataSet& dataSet, TShownOrdinals shownOrdinals, QWidget* parent)
    : QDialog(parent), dataSet_(dataSet), shownOrdinals_(std::move(shownOrdinals)) {
    setObjectName("formStatistics");
    setWindowTitle(QStringLiteral("Auswertung"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // Single-shot, so start() during a pending wait only moves the timeout later rather than
    // adding a second count.
    recountTimer_.setSingleShot(true);
    recountTimer_.setInterval(kRecountDelayMs);
    connect(&recountTimer_, &QTimer::timeout, this, &TformStatistics::CountNow);
    SetUpControls();
    SetUpLayout();
}

void TformStatistics::SetUpControls() {
    SetUpView(table_, tableModel_);
    table_.setObjectName("tableUsage");
    table_.setSortingEnabled(true);
    // The table opens sorted ascending by its first column.
    table_.sortByColumn(0, Qt::AscendingOrder);
    table_.verticalHeader()->hide();
    SetUpView(userView_, userRanking_);
    userView_.setObjectName("rankingUsers");
    SetUpView(applicationView_, applicationRanking_);
    applicationView_.setObjectName("rankingApplications");
    // A ranking shows its names cut rather than its counts hidden.
    for (QTableView* ranking : {&userView_, &applicationView_}) {
        QHeaderView& header = *ranking->horizontalHeader();
        header.setSectionResizeMode(QHeaderView::ResizeToContents);
        header.setSectionResizeMode(0, QHeaderView::Stretch);
        ranking->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ranking->setTextElideMode(Qt::ElideRight);
    }
    chart_.setObjectName("chartUsage");
    summary_.setObjectName("summaryUsage");
    rowKindChoice_.setObjectName("rowKindChoice");
    rowKindChoice_.addItem(kUsageByUser.caption);
    rowKindChoice_.addItem(kUsageBySource.caption);
    rowKindLabel_.setBuddy(&rowKindChoice_);
    // LogChanged rather than ShownChanged, because records_ are read by the row kind's field name
    // and must be read again for the new kind.
    connect(&rowKindChoice_, &QComboBox::currentIndexChanged, this, [this] {
        tableModel_.SetRowKind(RowKind());
        userRanking_.SetRowKind(RowKind());
        LogChanged();
    });
    summary_.setTextInteractionFlags(Qt::TextSelectableByMouse);

    // A click selects; a double click, or the context menu, shows the entries in the log window.
    AddViewActions(table_, [this](const QModelIndex& index) { TableActivated(index); });
    AddViewActions(userView_,
                   [this](const QModelIndex& index) { RankingActivated(userRanking_, index); });
    AddViewActions(applicationView_, [this](const QModelIndex& index) {
        RankingActivated(applicationRanking_, index);
    });
    connect(&chart_, &TUsageChart::segmentActivated, this, &TformStatistics::ChartActivated);
    connect(&btnSaveChart_, &QPushButton::clicked, this, &TformStatistics::AskAndSaveChart);
    connect(&btnExportTable_, &QPushButton::clicked, this, &TformStatistics::AskAndExportTable);
    connect(&btnClose_, &QPushButton::clicked, this, &QDialog::close);
    btnSaveChart_.setAutoDefault(false);
    btnExportTable_.setAutoDefault(false);
    btnClose_.setDefault(true);
}

void TformStatistics::AddViewActions(QTableView& view,
                                     std::function<void(const QModelIndex&)> showInLog) {
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    // Both actions are children of the view and show up in its context menu. "Show in log" acts on
    // the view's current index, which a right click does not necessarily move.
    auto* show = new QAction(TUsageChart::ShowInLogText(), &view);
    connect(show, &QAction::triggered, this,
            [&view, showInLog] { showInLog(view.currentIndex()); });
    auto* copy = new QAction(QStringLiteral("Kopieren"), &view);
    copy->setShortcut(QKeySequence::Copy);
    // Each of the three views carries its own Ctrl+C action; limiting it to the focused view keeps
    // the shortcuts from clashing.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this, &view] { CopyCells(view); });
    view.addAction(show);
    view.addAction(copy);
    connect(&view, &QTableView::doubleClicked, this, std::move(showInLog));
}

void TformStatistics::SetUpLayout() {
    auto* rankings = new QWidget;
    auto* rankingsLayout = new QVBoxLayout(rankings);
    rankingsLayout->setContentsMargins(0, 0, 0, 0);
    rankingsLayout->addWidget(&userView_);
    rankingsLayout->addWidget(&applicationView_);

    // The table gets two thirds of the width and the rankings one third. Below, the counts and the
    // chart share the height equally.
    auto* counts = new QSplitter(Qt::Horizontal);
    counts->addWidget(&table_);
    counts->addWidget(rankings);
    counts->setStretchFactor(0, 2);
    counts->setStretchFactor(1, 1);

    auto* parts = new QSplitter(Qt::Vertical);
    parts->addWidget(counts);
    parts->addWidget(&chart_);
    parts->setStretchFactor(0, 1);
    parts->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(&btnExportTable_);
    buttons->addWidget(&btnSaveChart_);
    buttons->addStretch();
    buttons->addWidget(&btnClose_);

    auto* top = new QHBoxLayout;
    top->addWidget(&summary_, 1);
    top->addWidget(&rowKindLabel_);
    top->addWidget(&rowKindChoice_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(parts, 1);
    layout->addLayout(buttons);
    const int line = fontMetrics().height();
    // The size is measured in lines of the dialog's font: with a 16-pixel line it is 960 × 640
    // pixels.
    resize(line * 60, line * 40);
}

void TformStatistics::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Its size is the font's, which at a large scale may be more than the screen holds.
    if (!event->spontaneous()) KeepOnScreen(*this);
}

void TformStatistics::LogChanged() {
    recordsStale_ = true;
    ShownChanged();
}

void TformStatistics::OfferRowKinds() {
    // Source counting is offered only while the data set is active and has the field that
    // kUsageBySource names.
    const bool offered = dataSet_.Active() && dataSet_.FindField(kUsageBySource.fieldName);
    rowKindLabel_.setVisible(offered);
    rowKindChoice_.setVisible(offered);
    // If the index actually changes, the combo box emits its signal, so both models switch back to
    // the user kind and the records are marked stale again.
    if (!offered) rowKindChoice_.setCurrentIndex(0);
}

const TUsageRowKind& TformStatistics::RowKind() const {
    // Index 1 means counting by source; index 0, or -1 for an empty box, means counting by user.
    return rowKindChoice_.currentIndex() == 1 ? kUsageBySource : kUsageByUser;
}

void TformStatistics::ShownChanged() {
    countsStale_ = true;
    // A hidden window counts when it is shown again.
    if (isVisible()) recountTimer_.start();
}

void TformStatistics::CountNow() {
    // Stopping the timer keeps a direct call from being followed by a second count when the timer
    // fires.
    recountTimer_.stop();
    // Without a pending change this does nothing, so a timer that fires after a direct call costs
    // nothing.
    if (!countsStale_) return;
    countsStale_ = false;
    // The views let go of the counts before they change.
    tableModel_.SetCounts(nullptr);
    userRanking_.SetCounts(nullptr);
    applicationRanking_.SetCounts(nullptr);
    chart_.SetCounts(nullptr);
    try {
        // The wait cursor gets the learnt pace and the record count, never less than 0, for the
        // duration of reading and counting.
        const TWaitCursor wait(countPace_, std::max(dataSet_.RecordCount(), 0));
        if (recordsStale_) {
            OfferRowKinds();
            // recordsStale_ is cleared only after this succeeds, so a read that throws is tried
            // again at the next count.
            records_ = ReadUsageRecords(dataSet_, RowKind().fieldName);
            recordsStale_ = false;
        }
        // shownOrdinals_ is called on every count, so the counts always follow the log window's
        // current filter.
        counts_ = TUsageCounts(records_, shownOrdinals_());
    } catch (const std::exception& error) {
        // After a failure the views are attached to empty counts and the summary shows zero
        // entries.
        records_ = {};
        counts_ = {};
        messageDlg_(ErrorBoxText(error.what()), TMsgDlgType::mtError, mbOK, 0, 0);
    }
    tableModel_.SetCounts(&counts_);
    userRanking_.SetCounts(&counts_);
    applicationRanking_.SetCounts(&counts_);
    chart_.SetCounts(&counts_);
    // Columns are sized again because new names and counts change their widths.
    table_.resizeColumnsToContents();
    ShowSummary();
}

void TformStatistics::ShowSummary() {
    // The summary reads "<entries> von <users or sources> in <applications>". The middle noun
    // comes from the row kind, and the date range is added only when at least one dated entry made
    // a period.
    const QString entries =
        GermanCount(counts_.Total(), QStringLiteral("Eintrag"), QStringLiteral("Einträge"));
    QString text = QStringLiteral("%1 von %2 in %3")
                       .arg(entries,
                            GermanCount(counts_.Users(), RowKind().countOne,
                                        RowKind().countMany),
                            GermanCount(counts_.Applications(), QStringLiteral("Anwendung"),
                                        QStringLiteral("Anwendungen")));
    if (counts_.Periods() > 0) {
        text += QStringLiteral(", %1 bis %2")
                    .arg(counts_.FirstDate().toString(QStringLiteral("dd.MM.yyyy")),
                         counts_.LastDate().toString(QStringLiteral("dd.MM.yyyy")));
    }
    summary_.setText(text);
    // The window title also carries the entry count, so it stays visible when the window is in the
    // background.
    setWindowTitle(QStringLiteral("Auswertung – %1").arg(entries));
}

void TformStatistics::CopyCells(const QTableView& view) {
    QString text = SelectedCellsText(view);
    // Without a selection the table goes whole, with its captions.
    if (text.isEmpty() && &view == &table_) text = tableModel_.TabSeparatedText();
    // With nothing to copy, for example a ranking without a selection, the clipboard stays as it
    // was.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

bool TformStatistics::SaveChart(const QString& fileName) {
    // grab() renders the chart as it is shown right now, in its current size, and it is always
    // written as PNG whatever the suffix.
    return chart_.grab().save(fileName, "PNG");
}

void TformStatistics::AskAndSaveChart() {
    const QString chosen = askChartFile_(this);
    if (chosen.isEmpty()) return;
    const QString fileName = WithImageSuffix(chosen);
    // MayWrite gets both the name as typed and the name with the suffix; if it returns false,
    // nothing is saved.
    if (!MayWrite(chosen, fileName, messageDlg_)) return;
    if (!SaveChart(fileName)) {
        messageDlg_(
            QStringLiteral("Das Diagramm konnte nicht als „%1“ gespeichert werden.").arg(fileName),
            TMsgDlgType::mtError, mbOK, 0, 0);
    }
}

// The table of counts, as "Exportieren…" of the log window saves entries: the same formats, the
// choice remembered, ".csv" for a name without an extension.
void TformStatistics::AskAndExportTable() {
    // The first export suggests Auswertung.csv in the home folder. Later ones suggest the last
    // successful choice, format included.
    TExportChoice suggested = lastExport_;
    if (suggested.fileName.isEmpty()) {
        suggested.fileName = QDir::home().filePath(QStringLiteral("Auswertung.csv"));
    }
    std::optional<TExportChoice> choice = askExport_(this, suggested);
    if (!choice || choice->fileName.isEmpty()) return;
    const QString chosen = choice->fileName;
    choice->fileName = WithCsvSuffix(chosen);
    if (!MayWrite(chosen, choice->fileName, messageDlg_)) return;
    try {
        ExportCells(tableModel_.Cells(), choice->fileName.toStdString(), choice->format);
        // Stored only after a successful export, so a failed one keeps the earlier suggestion.
        lastExport_ = *choice;
    } catch (const std::exception& error) {
        messageDlg_(ErrorBoxText(error.what()), TMsgDlgType::mtError, mbOK, 0, 0);
    }
}

void TformStatistics::TableActivated(const QModelIndex& index) {
    if (!index.isValid()) return;
    // A negative user or application means that the row or column belongs to no single user or
    // application.
    const int user = tableModel_.UserAt(index.row());
    const int application = tableModel_.ApplicationAt(index.column());
    TUsageSelection selection;
    selection.userField = RowKind().fieldName;
    // A cell in a user's row and an application's column selects both, so the log shows the
    // entries of that pair only.
    if (user >= 0) selection.user = counts_.User(user);
    if (application >= 0) selection.application = counts_.Application(application);
    // A click on a name selects its user alone; on the totals' corner, nothing.
    if (index.column() == 0 && user < 0) return;
    // Nothing is emitted when neither a user nor an application was found.
    if (selection.user || selection.application) Q_EMIT selectionRequested(selection);
}

void TformStatistics::RankingActivated(const TUsageRankingModel& model, const QModelIndex& index) {
    if (!index.isValid()) return;
    // A row without an item gives a negative number, and nothing is emitted for it.
    const int item = model.ItemAt(index.row());
    if (item < 0) return;
    TUsageSelection selection;
    selection.userField = RowKind().fieldName;
    // The ranking's kind decides whether its item is a user or an application. userField is set in
    // both cases, so the log knows which field the rows stand for.
    if (model.Kind() == TUsageRankingModel::TKind::Users) {
        selection.user = counts_.User(item);
    } else {
        selection.application = counts_.Application(item);
    }
    Q_EMIT selectionRequested(selection);
}

void TformStatistics::ChartActivated(int period, int series) {
    TUsageSelection selection;
    // The selection covers the period from its first day up to, but not including, the first day
    // after it.
    selection.from = counts_.PeriodStart(period);
    selection.before = counts_.PeriodEnd(period);
    const int application = counts_.SeriesApplication(series);
    // For the "Übrige" series the application is -1, so the selection covers all of the period's
    // entries, not just those of the leftover applications.
    if (application >= 0) selection.application = counts_.Application(application);
    Q_EMIT selectionRequested(selection);
}

}  // namespace tavisto
