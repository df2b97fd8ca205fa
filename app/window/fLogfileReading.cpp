// TformLogfile: reading the logs, reading them again, and following them while the suite
// writes them.

#include <QApplication>
#include <algorithm>
#include <utility>

#include "app/common/TextDecoding.h"
#include "app/sources/SourceNames.h"
#include "app/window/fLogfile.h"
#include "app/window/uOpParser.h"
#include "csv/CsvErrors.h"
#include "platform/Paths.h"

namespace tavisto {

namespace {

// Closing and opening the table again reach the grid as one change, so that it is rebuilt once.
class TQuietControls {
public:
    // Disabling in the constructor and enabling in the destructor pairs the two calls even when an
    // open between them throws, so the grid is not left cut off from the table.
    explicit TQuietControls(TDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~TQuietControls() { dataSet_.EnableControls(); }
    // Copies are deleted, so that each disable is matched by exactly one enable.
    TQuietControls(const TQuietControls&) = delete;
    TQuietControls& operator=(const TQuietControls&) = delete;

private:
    TDataSet& dataSet_;
};

}  // namespace

// A UTF-16 log gets a fixed text that tells the user how to resave it; every other error goes to
// ErrorBoxText with its own what() text.
QString TformLogfile::HandlerErrorText(const std::exception& error) {
    if (dynamic_cast<const ECsvUtf16Error*>(&error) != nullptr) {
        return QStringLiteral(
            "Das Logfile ist UTF-16-kodiert und kann nicht gelesen werden. Speichern Sie es als "
            "UTF-8 oder Windows-1252, um es anzuzeigen.");
    }
    return ErrorBoxText(error.what());
}

// With one log the grid reads csvLogfile directly; with several it reads mergedLog_, which holds
// the entries of all open source tables.
TDataSet& TformLogfile::ShownTable() {
    if (ShowsSeveral()) return mergedLog_;
    return csvLogfile;
}

// A single log needs no name, so the prefix is empty; with several, a log named a.csv gives
// „a.csv“: before the text.
QString TformLogfile::AboutSource(int source) const {
    if (!ShowsSeveral()) return {};
    return QStringLiteral("„%1“: ").arg(
        QString::fromStdString(mergedLog_.SourceName(source)));
}

// Linear search by pointer; -1 when the source is not among sources_, for example a sender that is
// no longer shown.
int TformLogfile::IndexOf(const TLogSource* source) const {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i].get() == source) return static_cast<int>(i);
    }
    return -1;
}

// The statistics are told after the open so that they count the new rows; skipped lines are
// collected last, once the table holds what was read.
void TformLogfile::OpenLog(int source, bool sameEntries, std::unique_ptr<TCsvReadAhead> readAhead) {
    Source(source).Open(sameEntries, openPace_, std::move(readAhead));
    if (statistics_ != nullptr) statistics_->LogChanged();
    ReportNewSkippedLines(source);
}

// The texts wait in skippedLinesTexts_ until the grid has painted, so a repaint is requested
// instead of showing a dialog here.
void TformLogfile::ReportNewSkippedLines(int source) {
    const QString text = Source(source).NewSkippedLinesText();
    if (text.isEmpty()) return;
    skippedLinesTexts_ << AboutSource(source) + text;
    gridLog.viewport()->update();
}

void TformLogfile::FollowLog() {
    for (int source = 0; source < SourceCount(); ++source) FollowSource(source);
}

// Nothing is done for a source with no path, a refused source or an unchanged file. While a modal
// dialog is open, the follower is reminded so the change is taken up later, not read under the
// dialog.
void TformLogfile::FollowSource(int source) {
    TLogSource& log = Source(source);
    if (log.Path().empty() || log.Refused() || !log.Changed()) return;
    if (QApplication::activeModalWidget() != nullptr) {
        log.Follower().Remind();
        return;
    }
    try {
        // whole is false, so a file that only grew has just its new entries read.
        ReadLogAgain(source, false);
        log.FollowSucceeded();
    } catch (const std::exception& error) {
        // A log that keeps failing while it is written to is reported once, not at every line.
        if (log.FailureIsNews()) errorBox_(AboutSource(source) + HandlerErrorText(error));
    }
}

// Refused logs are skipped. Each read is guarded, so one log that fails is reported and the others
// are still read.
void TformLogfile::ReadLogsAgain() {
    for (int source = 0; source < SourceCount(); ++source) {
        if (!Source(source).Refused()) Guarded([this, source] { ReadLogAgain(source, true); });
    }
}

// A missing file leaves the grid unchanged. sameEntries is true when the file only grew, so the
// rows read before keep their places.
void TformLogfile::ReadLogAgain(int source, bool whole) {
    TLogSource& log = Source(source);
    if (log.Path().empty() || !FileExists(log.Path())) return;
    const bool sameEntries = log.Continued();
    if (sameEntries && !whole && ReadAppendedEntries(source)) return;
    if (!ShowsSeveral()) {
        // With a single log the record numbers stay valid, so the grid's own view state can be
        // kept and restored as it is.
        const TLogGrid::TViewState view = gridLog.ViewState();
        {
            const TQuietControls quiet(csvLogfile);
            log.Close();
            OpenLog(source, sameEntries);
        }
        gridLog.RestoreViewState(view, sameEntries);
        gridLog.EnsureCurrentRow();
        return;
    }
    // The other logs keep their entries: the view keeps its place among them.
    const TMergedView kept(*this);
    QStringList warnings;
    {
        // The merged table is closed before the source, since it refers to the source tables. If
        // the open throws, the merge is rebuilt from the other logs before rethrowing, so their
        // entries stay shown.
        const TQuietControls quiet(mergedLog_);
        if (mergedLog_.Active()) mergedLog_.Close();
        log.Close();
        try {
            OpenLog(source, sameEntries);
        } catch (...) {
            OpenMergedLog(warnings);
            throw;
        }
        OpenMergedLog(warnings);
    }
    // -1 keeps every entry when the log only grew; otherwise the entries of this log are treated
    // as gone.
    kept.Restore(sameEntries ? -1 : source);
    ShowWarnings(warnings);
}

bool TformLogfile::ReadAppendedEntries(int source) {
    TLogSource& log = Source(source);
    // A negative result means the table cannot read on from where it stopped; false makes the
    // caller read the whole log.
    if (log.ReadAppended(openPace_) < 0) return false;
    if (statistics_ != nullptr) statistics_->LogChanged();
    if (!ShowsSeveral()) {
        gridLog.TakeAppendedRecords();
    } else {
        // New entries are merged by date and may fall among the old ones. With 10 records before
        // and new records {4, 11}, record 4 is below 10, so the grid is given the list and
        // renumbers the rows after it.
        const int before = mergedLog_.RecordCount();
        const std::vector<int> records = mergedLog_.TakeAppendedRows(source);
        // Entries that come among the others renumber those after them.
        if (records.empty() || records.front() >= before) {
            gridLog.TakeAppendedRecords();
        } else {
            gridLog.TakeAppendedRecords(records);
        }
    }
    gridLog.EnsureCurrentRow();
    ReportNewSkippedLines(source);
    return true;
}

// The view is held as (source, row) entries because reopening the merge renumbers its records.
TformLogfile::TMergedView::TMergedView(TformLogfile& window)
    : window_(window), view_(window.gridLog.ViewState()) {
    current_ = EntryOf(view_.currentRecord);
    top_ = EntryOf(view_.topRecord);
}

// {-1, -1} stands for no entry: the merge is inactive or the record is out of range.
TSourceRow TformLogfile::TMergedView::EntryOf(int record) const {
    const TMergedLog& log = window_.mergedLog_;
    if (!log.Active() || record < 0 || record >= log.RecordCount()) return {-1, -1};
    return log.EntryAt(record);
}

void TformLogfile::TMergedView::Restore(int readAgain) const {
    const TMergedLog& log = window_.mergedLog_;
    // An entry with no source, or from the log read again, maps to -1, so the grid gets no current
    // or top row for it.
    const auto recordOf = [&log, readAgain](TSourceRow entry) {
        if (!log.Active() || entry.Source < 0 || entry.Source == readAgain) return -1;
        return log.RecordOf(entry);
    };
    TLogGrid::TViewState view = view_;
    view.currentRecord = recordOf(current_);
    view.topRecord = recordOf(top_);
    window_.gridLog.RestoreViewState(view, true);
    window_.gridLog.EnsureCurrentRow();
}

// Empty folders are reported on every call. Given files come first; otherwise the first empty
// folder is used, so the window reports it as missing; otherwise the configured log in LogFolder.
std::vector<std::string> TformLogfile::LogPaths() {
    ReportEmptyFolders(logFiles_.emptyFolders);
    if (!logFiles_.files.empty()) return logFiles_.files;
    // Only folders without logs: the window names the first as the log it cannot show.
    if (!logFiles_.emptyFolders.empty()) return {logFiles_.emptyFolders.front()};
    return {LogFolder() + kLogFileName};
}

void TformLogfile::ReportEmptyFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        messageDlg_(QStringLiteral("Im Ordner %1 und darunter liegt keine %2.")
                        .arg(QuotedPath(folder), QString::fromLatin1(kLogFileName)),
                    TMsgDlgType::mtWarning, mbOK, 0, 0);
    }
}

// Every log is closed before the sources change. The first source, on csvLogfile, is kept and a
// table of its own is made for each other path.
void TformLogfile::MakeSources(const std::vector<std::string>& paths) {
    if (mergedLog_.Active()) mergedLog_.Close();
    for (const auto& source : sources_) source->Close();
    sources_.resize(1);
    for (std::size_t i = 1; i < paths.size(); ++i) {
        auto table = std::make_unique<TCsvDataSet>();
        SetUpLogTable(*table);
        AddLogFields(*table);
        sources_.push_back(std::make_unique<TLogSource>(std::move(table)));
        // The index is looked up when the signal comes. A sender no longer among sources_ gets -1
        // and is ignored.
        connect(sources_.back().get(), &TLogSource::changed, this, [this] {
            const int source = IndexOf(qobject_cast<const TLogSource*>(sender()));
            if (source >= 0) FollowSource(source);
        });
    }
    std::vector<TCsvDataSet*> tables;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        sources_[i]->Follow(paths[i]);
        tables.push_back(&sources_[i]->Table());
    }
    // The names for the Quelle column are built from all paths together.
    mergedLog_.SetSources(std::move(tables), ShortestSourceNames(paths, kPathDelimiter));
    // The data source follows ShownTable, so it switches to the merge as soon as there are several
    // logs.
    dsRelLogFile.SetDataSet(&ShownTable());
    gridModel_.SetColumns(GridColumns(), "KALU");
}

void TformLogfile::OpenSeveralLogs(std::vector<std::unique_ptr<TCsvReadAhead>> readAheads) {
    QStringList warnings;
    for (int source = 0; source < SourceCount(); ++source) {
        TLogSource& log = Source(source);
        if (!FileExists(log.Path())) {
            warnings << QStringLiteral("Das Logfile %1 ist nicht vorhanden. Es wird gezeigt, "
                                       "sobald es da ist.")
                            .arg(QuotedPath(log.Path()));
            continue;
        }
        try {
            OpenLog(source, false, ReadAheadOf(source, readAheads));
        } catch (const std::exception& error) {
            // Recording the failure here means FollowSource, which reports only news, stays quiet
            // about this log until a read succeeds.
            log.FailureIsNews();
            warnings << QStringLiteral("Das Logfile %1 kann nicht gelesen werden. Es wird "
                                       "gezeigt, sobald es lesbar ist.\n\n")
                                .arg(QuotedPath(log.Path())) +
                            HandlerErrorText(error);
        }
    }
    OpenMergedLog(warnings);
    gridLog.EnsureCurrentRow();
    // The warnings come after the merged grid is shown, one dialog each.
    ShowWarnings(warnings);
}

// The first active table sets the model; later active tables must hold the same table or they are
// refused. When no table is active the merge is not opened. An open error becomes a warning
// instead of being thrown.
void TformLogfile::OpenMergedLog(QStringList& warnings) {
    const TCsvDataSet* model = nullptr;
    for (int source = 0; source < SourceCount(); ++source) {
        TCsvDataSet& table = Source(source).Table();
        if (!table.Active()) continue;
        if (model == nullptr) {
            model = &table;
        } else if (!TMergedLog::HoldsTableOf(table, *model)) {
            warnings << QStringLiteral("Die Datei %1 enthält eine andere Tabelle als %2 und "
                                       "wird nicht gezeigt.")
                            .arg(QuotedPath(Source(source).Path()),
                                 QuotedPath(model->FileName()));
            // A refused log is skipped from then on by FollowSource and ReadLogsAgain.
            Source(source).Refuse();
        }
    }
    if (model == nullptr) return;
    try {
        mergedLog_.Open();
    } catch (const std::exception& error) {
        warnings << HandlerErrorText(error);
    }
}

int TformLogfile::TShownLog::RecordCount() const {
    TDataSet& shown = window_.ShownTable();
    return shown.Active() ? shown.RecordCount() : 0;
}

std::string TformLogfile::TShownLog::RowText(int ordinal) const {
    if (!window_.ShowsSeveral()) return window_.csvLogfile.RowText(ordinal);
    // A merged ordinal maps to a source and a row in that source's own table.
    const TSourceRow entry = window_.mergedLog_.EntryAt(ordinal);
    return window_.Source(entry.Source).Table().RowText(entry.Row);
}

std::vector<std::string> TformLogfile::TShownLog::Files() const {
    std::vector<std::string> files;
    // Refused and unopened logs are listed too, in the order shown.
    for (const auto& source : window_.sources_) files.push_back(source->Path());
    return files;
}

void TformLogfile::ShowWarnings(const QStringList& warnings) {
    for (const QString& warning : warnings) {
        messageDlg_(warning, TMsgDlgType::mtWarning, mbOK, 0, 0);
    }
}

}  // namespace tavisto
