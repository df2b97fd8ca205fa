// TformLogfile: the logs shown, more of them added from a file dialog or dropped on the window,
// one of them closed.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/common/TextDecoding.h"
#include "app/window/fLogfile.h"

namespace tavisto {

namespace {

// The local files among urls, as full paths in UTF-8.
std::vector<std::string> LocalFiles(const QList<QUrl>& urls) {
    // The order of urls is kept and non-local URLs are dropped without notice; the drag and drop
    // handlers treat an empty result as a refusal.
    std::vector<std::string> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files.push_back(QFileInfo(url.toLocalFile()).absoluteFilePath().toStdString());
        }
    }
    return files;
}

}  // namespace

// The menu hook runs each time the grid's menu is about to show, so the source items always match
// the cell that was clicked.
void TformLogfile::SetUpSources() {
    setAcceptDrops(true);
    connect(&addLogsAction_, &QAction::triggered, this, [this] { AskForLogs(); });
    connect(&gridLog, &TLogGrid::menuAboutToShow, this,
            [this](QMenu* menu, const QModelIndex& cell) { AddSourceActions(menu, cell); });
}

void TformLogfile::AddSourceActions(QMenu* menu, const QModelIndex& cell) {
    menu->addSeparator();
    // Per-source items appear only when several logs are shown as one, the cell is valid and the
    // merged log is active; otherwise the menu gets only the add action.
    if (ShowsSeveral() && cell.isValid() && mergedLog_.Active()) {
        const int record = gridModel_.RecordOrdinal(cell.row());
        // The range check keeps EntryAt in bounds when RecordOrdinal gives an ordinal outside the
        // merged log's records.
        if (record >= 0 && record < mergedLog_.RecordCount()) {
            const int source = mergedLog_.EntryAt(record).Source;
            const QString name = QString::fromStdString(mergedLog_.SourceName(source));
            // The name is captured by value, so the Only condition on column 0 uses the name the
            // source had when the menu was built.
            menu->addAction(QStringLiteral("Nur diese Quelle"), this, [this, name] {
                filtering_.AddCondition(
                    TFilterCondition::Text(TFilterCondition::TKind::Only, 0, name));
            });
            // The source index is captured when the menu is built; CloseLog checks it again before
            // it acts.
            menu->addAction(QStringLiteral("Quelle schließen"), this,
                            [this, source] { Guarded([this, source] { CloseLog(source); }); });
        }
    }
    menu->addAction(&addLogsAction_);
}

void TformLogfile::AskForLogs() {
    // The dialog opens in the folder of the current log path; a cancelled dialog gives an empty
    // list, on which AddLogs returns at once.
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Logdateien hinzufügen"),
        QFileInfo(QString::fromStdString(LogPath())).path(),
        QStringLiteral("Logdateien (*.csv);;Alle Dateien (*)"));
    std::vector<std::string> files;
    for (const QString& file : chosen) files.push_back(file.toStdString());
    Guarded([this, &files] { AddLogs(files); });
}

void TformLogfile::AddLogs(const std::vector<std::string>& files) {
    if (files.empty()) return;
    std::vector<std::string> given;
    // The paths already shown come first and the new files after them, and the whole list goes
    // through FindLogFiles together, so the shown set is rebuilt from scratch.
    for (const auto& source : sources_) given.push_back(source->Path());
    given.insert(given.end(), files.begin(), files.end());
    TLogFiles found = FindLogFiles(given);
    ReportEmptyFolders(found.emptyFolders);
    logFiles_ = {std::move(found.files), {}};
    ShowLogs(logFiles_.files);
}

void TformLogfile::CloseLog(int source) {
    // Closing applies only when several logs are shown; an index out of range does nothing.
    if (!ShowsSeveral() || source < 0 || source >= SourceCount()) return;
    std::vector<std::string> paths;
    // The remaining paths keep their source order, so the logs after the closed one move down by
    // one index.
    for (int other = 0; other < SourceCount(); ++other) {
        if (other != source) paths.push_back(Source(other).Path());
    }
    logFiles_ = {paths, {}};
    ShowLogs(paths);
}

void TformLogfile::ShowLogs(const std::vector<std::string>& paths,
                            std::vector<std::unique_ptr<TCsvReadAhead>> readAheads) {
    // Remembering the shown table's address shows whether MakeSources replaced the table object.
    const TDataSet* shownBefore = &ShownTable();
    MakeSources(paths);
    // The statistics count the table they were made for.
    if (&ShownTable() != shownBefore && statistics_ != nullptr) {
        statistics_->close();
        statistics_.reset();
    }
    ShowWhichFile();
    const std::string& path = LogPath();
    // With several logs, all read-aheads go to the merged open; one existing file opens as source
    // 0 with its own read-ahead; a missing file gives an error. Columns are fitted in every case.
    if (ShowsSeveral()) {
        OpenSeveralLogs(std::move(readAheads));
    } else if (FileExists(path)) {
        OpenLog(0, false, ReadAheadOf(0, readAheads));
        gridLog.EnsureCurrentRow();
    } else {
        messageDlg_(QStringLiteral("Das Logfile ") + QuotedPath(path) +
                        QStringLiteral(" ist nicht vorhanden."),
                    TMsgDlgType::mtError, mbOK, 0, 0);
    }
    gridLog.FitColumns();
}

void TformLogfile::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only when at least one local file is among its URLs.
    if (!LocalFiles(event->mimeData()->urls()).empty()) event->acceptProposedAction();
}

void TformLogfile::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = LocalFiles(event->mimeData()->urls());
    if (files.empty()) return;
    event->acceptProposedAction();
    Guarded([this, &files] { AddLogs(files); });
}

}  // namespace tavisto
