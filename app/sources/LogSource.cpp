/*
 * Keeps one log file and its table in step. Follow sets the path and starts the watch, Open reads
 * the whole file, and ReadAppended reads only what was added. The stamp and signature taken at the
 * last successful read are what Changed and Continued compare the file against. Skipped and
 * damaged lines are turned into German warnings only when their counts grow beyond what was told.
 */
#include "app/sources/LogSource.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace tavisto {

namespace {

// One sentence for a single skipped line and another for several; with none the text is empty, so
// NewSkippedLinesText drops it from the joined warning.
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

}  // namespace

TLogSource::TLogSource(TCsvDataSet& table, QObject* parent) : QObject(parent), table_(table) {
    connect(&follower_, &TLogFollower::logChanged, this, &TLogSource::changed);
}

// ownTable_ is declared before table_, so it is set first and table_ can refer to the table it now
// owns.
TLogSource::TLogSource(std::unique_ptr<TCsvDataSet> table, QObject* parent)
    : QObject(parent), ownTable_(std::move(table)), table_(*ownTable_) {
    connect(&follower_, &TLogFollower::logChanged, this, &TLogSource::changed);
}

void TLogSource::Follow(std::string path) {
    path_ = std::move(path);
    // The watch starts before any read, so a write made between here and Open still raises
    // changed.
    follower_.Follow(QString::fromStdString(path_));
    table_.SetFileName(path_);
}

void TLogSource::Open(bool sameEntries, TWorkPace& pace,
                      std::unique_ptr<TCsvReadAhead> readAhead) {
    // Taken before the read: a change made while the file is read makes the next one.
    readStamp_ = FileStampOf(path_);
    readSignature_ = TLogSignature::Of(QString::fromStdString(path_));
    // A file that did not merely grow starts from zero counts, so all of its skipped lines are
    // news again.
    if (!sameEntries) reportedSkips_ = {};
    try {
        const TWaitCursor waitCursor(pace, static_cast<double>(readStamp_.Size));
        table_.SetFileName(path_);
        table_.UseReadAhead(std::move(readAhead));
        table_.Open();
    } catch (...) {
        // Nothing was read: the next change the watch sees reads again, also one that leaves
        // the size and the time as they were (the file made readable).
        readStamp_ = {};
        throw;
    }
}

bool TLogSource::Continued() const {
    return table_.Active() && readSignature_.ContinuedBy(QString::fromStdString(path_));
}

int TLogSource::ReadAppended(TWorkPace& pace) {
    const TFileStamp stamp = FileStampOf(path_);
    TLogSignature signature = TLogSignature::Of(QString::fromStdString(path_));
    // The difference is negative when the file shrank; the wait cursor is then given no work
    // rather than a negative amount.
    const double appended = static_cast<double>(stamp.Size - readStamp_.Size);
    const TWaitCursor waitCursor(pace, std::max(appended, 0.0));
    const int added = table_.ReadAppendedRows();
    // On failure the stamp and signature stay those of the last read, so Changed still reports the
    // file as changed.
    if (added < 0) return added;
    readStamp_ = stamp;
    readSignature_ = std::move(signature);
    return added;
}

void TLogSource::Close() { table_.Close(); }

void TLogSource::Refuse() {
    refused_ = true;
    table_.Close();
}

QString TLogSource::NewSkippedLinesText() {
    // Lines skipped before were reported before; only more of them are news.
    const TCsvDataSet::TSkippedLines& skipped = table_.SkippedLines();
    // Nothing is news unless either count grew; the warning then states the full counts, not only
    // the new lines.
    if (skipped.Count <= reportedSkips_.Count && skipped.Damaged <= reportedSkips_.Damaged) {
        return {};
    }
    reportedSkips_ = skipped;
    QStringList texts{SkippedLinesText(skipped), DamagedLinesText(skipped)};
    texts.removeAll(QString());
    return texts.join(QStringLiteral("\n\n"));
}

}  // namespace tavisto
