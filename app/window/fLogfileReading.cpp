// TformLogfile: reading the log, reading it again, and following it while the suite writes it.

#include <QApplication>
#include <algorithm>
#include <utility>

#include "app/window/fLogfile.h"
#include "csv/CsvErrors.h"

namespace tavisto {

namespace {

QString SkippedLinesText(const TCsvDataSet::TSkippedLines& skipped) {
    if (skipped.Count == 0) return {};
    if (skipped.Count == 1) {
        return QStringLiteral("1 Zeile des Logfiles konnte nicht gelesen werden (Zeile %1).")
            .arg(skipped.FirstLine);
    }
    return QStringLiteral("%1 Zeilen des Logfiles konnten nicht gelesen werden (erste: Zeile %2).")
        .arg(skipped.Count)
        .arg(skipped.FirstLine);
}

QString DamagedLinesText(const TCsvDataSet::TSkippedLines& skipped) {
    if (skipped.Damaged == 0) return {};
    if (skipped.Damaged == 1) {
        return QStringLiteral(
                   "In Zeile %1 des Logfiles wird ein Anführungszeichen nie geschlossen. Die "
                   "Zeile wird als ein Feld gezeigt, die Zeilen danach als eigene Einträge.")
            .arg(skipped.FirstDamagedLine);
    }
    return QStringLiteral(
               "In %1 Zeilen des Logfiles wird ein Anführungszeichen nie geschlossen (erste: "
               "Zeile %2). Jede wird als ein Feld gezeigt, die Zeilen danach als eigene Einträge.")
        .arg(skipped.Damaged)
        .arg(skipped.FirstDamagedLine);
}

// Closing and opening the table again reach the grid as one change, so that it is rebuilt once.
class TQuietControls {
public:
    explicit TQuietControls(TDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~TQuietControls() { dataSet_.EnableControls(); }
    TQuietControls(const TQuietControls&) = delete;
    TQuietControls& operator=(const TQuietControls&) = delete;

private:
    TDataSet& dataSet_;
};

}  // namespace

QString TformLogfile::HandlerErrorText(const std::exception& error) {
    if (dynamic_cast<const ECsvUtf16Error*>(&error) != nullptr) {
        return QStringLiteral(
            "Das Logfile ist UTF-16-kodiert und kann nicht gelesen werden. Speichern Sie es als "
            "UTF-8 oder Windows-1252, um es anzuzeigen.");
    }
    return ErrorBoxText(error.what());
}

void TformLogfile::OpenLog(bool sameEntries) {
    const std::string& path = csvLogfile.FileName();
    // Taken before the read: a change made while the file is read makes the next one.
    readStamp_ = FileStampOf(path);
    readSignature_ = TLogSignature::Of(QString::fromStdString(path));
    if (!sameEntries) reportedSkips_ = {};
    try {
        const TWaitCursor waitCursor(openPace_, static_cast<double>(readStamp_.Size));
        csvLogfile.Open();
    } catch (...) {
        // Nothing was read: the next change the watch sees reads again, also one that leaves
        // the size and the time as they were (the file made readable).
        readStamp_ = {};
        throw;
    }
    if (statistics_ != nullptr) statistics_->LogChanged();
    ReportNewSkippedLines();
}

void TformLogfile::ReportNewSkippedLines() {
    // Lines skipped before were reported before; only more of them are news.
    const TCsvDataSet::TSkippedLines& skipped = csvLogfile.SkippedLines();
    if (skipped.Count <= reportedSkips_.Count && skipped.Damaged <= reportedSkips_.Damaged) return;
    reportedSkips_ = skipped;
    QStringList texts{SkippedLinesText(skipped), DamagedLinesText(skipped)};
    texts.removeAll(QString());
    skippedLinesText_ = texts.join(QStringLiteral("\n\n"));
    gridLog.viewport()->update();
}

void TformLogfile::FollowLog() {
    if (logPath_.empty() || FileStampOf(logPath_) == readStamp_) return;
    if (QApplication::activeModalWidget() != nullptr) {
        follower_.Remind();
        return;
    }
    try {
        ReadLogAgain(false);
        followFailed_ = false;
    } catch (const std::exception& error) {
        // A log that keeps failing while it is written to is reported once, not at every line.
        if (!std::exchange(followFailed_, true)) errorBox_(HandlerErrorText(error));
    }
}

void TformLogfile::ReadLogAgain(bool whole) {
    const std::string path = logPath_;
    if (path.empty() || !FileExists(path)) return;
    const bool sameEntries =
        csvLogfile.Active() && readSignature_.ContinuedBy(QString::fromStdString(path));
    if (sameEntries && !whole && ReadAppendedEntries()) return;
    const TLogGrid::TViewState view = gridLog.ViewState();
    {
        const TQuietControls quiet(csvLogfile);
        csvLogfile.Close();
        csvLogfile.SetFileName(path);
        OpenLog(sameEntries);
    }
    gridLog.RestoreViewState(view, sameEntries);
    gridLog.EnsureCurrentRow();
}

bool TformLogfile::ReadAppendedEntries() {
    const std::string& path = csvLogfile.FileName();
    const TFileStamp stamp = FileStampOf(path);
    TLogSignature signature = TLogSignature::Of(QString::fromStdString(path));
    {
        const double appended = static_cast<double>(stamp.Size - readStamp_.Size);
        const TWaitCursor waitCursor(openPace_, std::max(appended, 0.0));
        if (csvLogfile.ReadAppendedRows() < 0) return false;
    }
    readStamp_ = stamp;
    readSignature_ = std::move(signature);
    if (statistics_ != nullptr) statistics_->LogChanged();
    gridLog.TakeAppendedRecords();
    gridLog.EnsureCurrentRow();
    ReportNewSkippedLines();
    return true;
}

}  // namespace tavisto
