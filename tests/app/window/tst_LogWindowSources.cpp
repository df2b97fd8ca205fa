/*
 * Tests the log window showing several kalulog.csv files merged into one grid. Profiles writes CSV
 * logs into a temporary folder laid out like roaming profiles; each test passes files or folders
 * to FindLogFiles, hands the result to SetLogFiles or AddLogs, and shows the window through
 * LogWindowFixture. With two or more sources the grid gains a leading Quelle column and the rows
 * of all logs are interleaved by entry; with one source it keeps its four columns. Messages are
 * checked through the fixture's recorded dialogs, and FollowLog is called directly to reread the
 * logs after a file changes.
 */
#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>
#include <optional>

#include "LogWindowFixture.h"

using namespace tavisto;
using namespace tavisto::test;

namespace {

// A folder of roaming profiles, one user's log in each.
class Profiles {
public:
    QString Folder() const { return root_.path(); }
    // Path of a user's log below the temporary folder; the file need not exist, so a test can name
    // a log before writing it.
    QString LogOf(const QString& user) const {
        return root_.filePath(user + QStringLiteral("/Orlesk/Tavisto 2006/kalulog.csv"));
    }
    // Creates the folders, then writes the header and each entry with a CRLF ending, replacing any
    // earlier file; a different header makes a log of another table.
    void Write(const QString& user, const QList<QByteArray>& entries,
               const QByteArray& header = "KALU;DATUM;ANWENDUNG;BENUTZER") const {
        QDir().mkpath(QFileInfo(LogOf(user)).path());
        QFile file(LogOf(user));
        // A failing QVERIFY here returns only from this helper, yet still marks the test as
        // failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(header + "\r\n");
        for (const QByteArray& entry : entries) file.write(entry + "\r\n");
    }
    // Adds entries without a header, so the file grows as a log that is being followed does.
    void Append(const QString& user, const QList<QByteArray>& entries) const {
        QFile file(LogOf(user));
        QVERIFY(file.open(QIODevice::Append));
        for (const QByteArray& entry : entries) file.write(entry + "\r\n");
    }

private:
    // Removed with the Profiles object, so each test's logs are gone when it ends.
    QTemporaryDir root_;
};

// Texts of one column in grid order, so they reflect any sort or filter applied to the model.
QStringList Column(TformLogfile& window, int column) {
    QStringList texts;
    for (int row = 0; row < window.gridLog.model()->rowCount(); ++row) {
        texts << CellText(window, row, column);
    }
    return texts;
}

// "Quelle: Kalu" of every row.
QStringList Shown(TformLogfile& window) {
    QStringList shown;
    for (int row = 0; row < window.gridLog.model()->rowCount(); ++row) {
        shown << CellText(window, row, 0) + QStringLiteral(": ") + CellText(window, row, 1);
    }
    return shown;
}

// The window shown on every log below the profiles' folder.
TformLogfile& ShowProfiles(LogWindowFixture& fixture, const Profiles& profiles) {
    // The log list is set on the window before Shown displays it.
    TformLogfile& window = fixture.Window();
    window.SetLogFiles(FindLogFiles({profiles.Folder().toStdString()}));
    return fixture.Shown();
}

// The Quelle text shortens a log's path to the user folder and the file name, with an ellipsis
// standing for the folders between.
const QString kAnna = QStringLiteral("anna/\u2026/kalulog.csv");
const QString kBernd = QStringLiteral("bernd/\u2026/kalulog.csv");

}  // namespace

class tst_LogWindowSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheLogsBelowAFolderAsOne();
    void oneLogLooksAsBefore();
    void followsEachLogIntoItsMergedPlace();
    void showsALogOnceItIsThere();
    void refusesALogOfAnotherTable();
    void deletesNoLogWhileSeveralAreShown();
    void exportsTheEntriesOfEveryLogAsShown();
    void tellsOfAFolderWithoutLogs();
    void addsAndClosesLogs();
    void showsOnlyTheSourceOfTheRowUnderTheMouse();
    void countsTheEntriesByQuelle();
    void readsEveryLogAhead();
};

void tst_LogWindowSources::showsTheLogsBelowAFolderAsOne() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna"), LogEntry(2, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd"), LogEntry(3, "bernd")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    QVERIFY(fixture.dialogs.empty());
    // Two profiles give two sources and so the extra Quelle column, making five columns.
    QCOMPARE(window.SourceCount(), 2);
    const QAbstractItemModel& model = *window.gridLog.model();
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Quelle"));
    // As wide as "bernd/…/kalulog.csv", in characters.
    QCOMPARE(window.ShownTable().FieldByName("QUELLE").DisplayWidth(), 19);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kalu"));
    // Entries 0 and 2 of one log and 1 and 3 of the other are interleaved into 0, 1, 2, 3.
    QCOMPARE(Shown(window), QStringList({kAnna + ": " + LogKalu(0), kBernd + ": " + LogKalu(1),
                                         kAnna + ": " + LogKalu(2), kBernd + ": " + LogKalu(3)}));
    // The Quelle cell's tooltip gives the full path, while column 4 gives its own text as tooltip.
    QCOMPARE(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
             profiles.LogOf(QStringLiteral("bernd")));
    QCOMPARE(model.data(model.index(1, 4), Qt::ToolTipRole).toString(), QStringLiteral("bernd"));
    // Sorted by Quelle, each log's entries stay in their order.
    ClickHeader(window, 0);
    ClickHeader(window, 0);
    // The second click sorts descending, so the log of the profile later in order comes first, and
    // within each log the order 1, 3 and 0, 2 stays.
    QCOMPARE(Column(window, 1), QStringList({LogKalu(1), LogKalu(3), LogKalu(0), LogKalu(2)}));
}

void tst_LogWindowSources::oneLogLooksAsBefore() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    QCOMPARE(window.SourceCount(), 1);
    // A single log gives no Quelle column, the shown table is the CSV table itself, and deleting
    // stays possible.
    QCOMPARE(window.gridLog.model()->columnCount(), 4);
    QCOMPARE(&window.ShownTable(), static_cast<TDataSet*>(&window.csvLogfile));
    QCOMPARE(Column(window, 0), QStringList({LogKalu(0)}));
    QVERIFY(window.ElPopupButton1.isEnabled());
}

void tst_LogWindowSources::followsEachLogIntoItsMergedPlace() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna"), LogEntry(4, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd"), LogEntry(2, "bernd")});
    TformLogfile& window = fixture.Window();
    window.SetLogFiles(FindLogFiles({profiles.LogOf(QStringLiteral("anna")).toStdString(),
                                     profiles.LogOf(QStringLiteral("bernd")).toStdString()}));
    fixture.Shown();
    // Row 1 holds entry 1, the current entry for the checks below.
    window.gridLog.setCurrentIndex(window.gridLog.model()->index(1, 1));
    QCOMPARE(CellText(window, 1, 1), LogKalu(1));

    // Later than every entry shown: after them.
    profiles.Append(QStringLiteral("anna"), {LogEntry(5, "anna")});
    window.FollowLog();
    QCOMPARE(Column(window, 1),
             QStringList({LogKalu(0), LogKalu(1), LogKalu(2), LogKalu(4), LogKalu(5)}));
    // Earlier than another log's last entry: among the others, the current entry kept.
    profiles.Append(QStringLiteral("bernd"), {LogEntry(3, "bernd")});
    // Entry 3 lands between 2 and 4, after the current row, so the current index stays at row 1.
    window.FollowLog();
    QCOMPARE(Column(window, 1), QStringList({LogKalu(0), LogKalu(1), LogKalu(2), LogKalu(3),
                                             LogKalu(4), LogKalu(5)}));
    QCOMPARE(window.gridLog.currentIndex().row(), 1);
    // A log written anew is read again on its own; the others stay.
    profiles.Write(QStringLiteral("bernd"), {LogEntry(6, "bernd")});
    // Write replaced the second log's file, so all three of its earlier rows go and only entry 6
    // is shown.
    window.FollowLog();
    QCOMPARE(Shown(window), QStringList({kAnna + ": " + LogKalu(0), kAnna + ": " + LogKalu(4),
                                         kAnna + ": " + LogKalu(5), kBernd + ": " + LogKalu(6)}));
    QVERIFY(fixture.errorBoxes.isEmpty());
}

void tst_LogWindowSources::showsALogOnceItIsThere() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna"), LogEntry(2, "anna")});
    TformLogfile& window = fixture.Window();
    const QString bernd = profiles.LogOf(QStringLiteral("bernd"));
    window.SetLogFiles(
        FindLogFiles({profiles.LogOf(QStringLiteral("anna")).toStdString(), bernd.toStdString()}));
    fixture.Shown();
    // The missing log raises exactly one warning, and the existing log is shown on its own.
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text,
             "Das Logfile '" + bernd + "' ist nicht vorhanden. Es wird gezeigt, sobald es da ist.");
    QCOMPARE(fixture.dialogs[0].type, TMsgDlgType::mtWarning);
    QCOMPARE(Column(window, 1), QStringList({LogKalu(0), LogKalu(2)}));

    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd")});
    // Once the file exists, FollowLog merges entry 1 between the first log's entries 0 and 2.
    window.FollowLog();
    QCOMPARE(Shown(window), QStringList({kAnna + ": " + LogKalu(0), kBernd + ": " + LogKalu(1),
                                         kAnna + ": " + LogKalu(2)}));
}

void tst_LogWindowSources::refusesALogOfAnotherTable() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna")});
    // A log whose header names other fields is refused.
    profiles.Write(QStringLiteral("bernd"), {"x;1"}, "NAME;WERT");
    profiles.Write(QStringLiteral("carl"), {LogEntry(1, "carl")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    // One message names the refused file and the first profile's log; the logs before and after it
    // are still shown.
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text, "Die Datei '" + profiles.LogOf(QStringLiteral("bernd")) +
                                          "' enthält eine andere Tabelle als '" +
                                          profiles.LogOf(QStringLiteral("anna")) +
                                          "' und wird nicht gezeigt.");
    QCOMPARE(Column(window, 1), QStringList({LogKalu(0), LogKalu(1)}));
    // It stays refused when it changes.
    profiles.Append(QStringLiteral("bernd"), {"y;2"});
    window.FollowLog();
    QCOMPARE(Column(window, 1), QStringList({LogKalu(0), LogKalu(1)}));
    // The change to the refused file raises no second message.
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
}

void tst_LogWindowSources::deletesNoLogWhileSeveralAreShown() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    // With two sources the delete button is disabled, and its tooltip says why.
    QVERIFY(!window.ElPopupButton1.isEnabled());
    QCOMPARE(window.ElPopupButton1.toolTip(),
             QStringLiteral("Gelöscht werden kann nur ein Logfile, das allein gezeigt wird."));
    // Even with Yes queued for any question, calling the handler directly asks nothing and deletes
    // neither file.
    fixture.answers = {mrYes};
    window.ElPopupButton1Click();
    QVERIFY(fixture.dialogs.empty());
    QVERIFY(QFile::exists(profiles.LogOf(QStringLiteral("anna"))));
    QVERIFY(QFile::exists(profiles.LogOf(QStringLiteral("bernd"))));
    QCOMPARE(window.gridLog.model()->rowCount(), 2);
}

void tst_LogWindowSources::exportsTheEntriesOfEveryLogAsShown() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna"), LogEntry(2, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    const auto exportTo = [&](const QString& target) {
        // The asker replaces the export dialog and always chooses the given target in the log's
        // own format.
        window.Filtering().SetExportAsker([target](QWidget*, const TLogFiltering::TExportChoice&) {
            return std::optional(TLogFiltering::TExportChoice{target, TExportFormat::AsInLog});
        });
        window.Filtering().Export();
    };
    const QString target = profiles.Folder() + QStringLiteral("/auszug.csv");
    // Two clicks on Kalu sort descending, so the export order is 2, 1, 0.
    ClickHeader(window, 1);
    ClickHeader(window, 1);
    exportTo(target);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The export has one header and each entry as written in its log, without the Quelle column.
    QCOMPARE(file.readAll(), "KALU;DATUM;ANWENDUNG;BENUTZER\r\n" + LogEntry(2, "anna") + "\r\n" +
                                 LogEntry(1, "bernd") + "\r\n" + LogEntry(0, "anna") + "\r\n");
    // Neither log is ever replaced by an export.
    const QByteArray before = [&] {
        // The log's bytes before the refused export; an unreadable file gives an empty array.
        QFile log(profiles.LogOf(QStringLiteral("bernd")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }();
    // A target that is one of the shown logs is refused with a message and the file keeps its
    // bytes.
    exportTo(profiles.LogOf(QStringLiteral("bernd")));
    QCOMPARE(fixture.dialogs.back().text,
             QStringLiteral("Die Einträge können nicht in das Logfile selbst exportiert werden."));
    QFile log(profiles.LogOf(QStringLiteral("bernd")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), before);
}

void tst_LogWindowSources::tellsOfAFolderWithoutLogs() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna")});
    // A folder holding no log is reported, and the named log is still shown.
    QTemporaryDir empty;
    TformLogfile& window = fixture.Window();
    window.SetLogFiles(FindLogFiles(
        {empty.path().toStdString(), profiles.LogOf(QStringLiteral("anna")).toStdString()}));
    fixture.Shown();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text,
             "Im Ordner '" + empty.path() + "' und darunter liegt keine kalulog.csv.");
    // Only one log was found, so column 0 is Kalu rather than Quelle.
    QCOMPARE(Column(window, 0), QStringList({LogKalu(0)}));
}

void tst_LogWindowSources::addsAndClosesLogs() {
    LogWindowFixture fixture;
    fixture.WriteLog({LogEntry(0, "ich"), LogEntry(3, "ich")});
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(1, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(2, "bernd")});
    TformLogfile& window = fixture.Shown();
    QCOMPARE(window.gridLog.model()->columnCount(), 4);
    // The folder adds two logs to the fixture's own log, which the Quelle column shows shortened
    // to its first folder.
    window.AddLogs({profiles.Folder().toStdString()});
    QCOMPARE(window.SourceCount(), 3);
    QCOMPARE(Column(window, 0),
             QStringList({"config/…/kalulog.csv", kAnna, kBernd, "config/…/kalulog.csv"}));
    QCOMPARE(Column(window, 1), QStringList({LogKalu(0), LogKalu(1), LogKalu(2), LogKalu(3)}));
    // Adding a log shown already shows it once.
    window.AddLogs({profiles.LogOf(QStringLiteral("anna")).toStdString()});
    // The log already shown by the folder is not added twice.
    QCOMPARE(window.SourceCount(), 3);

    // Source 0 is the fixture's own log, so both of its rows vanish and the remaining sources move
    // down one index.
    window.CloseLog(0);
    QCOMPARE(Shown(window), QStringList({kAnna + ": " + LogKalu(1), kBernd + ": " + LogKalu(2)}));
    // Index 0 is now the first profile's log, which leaves one source, so the Quelle column goes
    // and LogPath names the last log.
    window.CloseLog(0);
    QCOMPARE(window.SourceCount(), 1);
    QCOMPARE(window.gridLog.model()->columnCount(), 4);
    QCOMPARE(Column(window, 0), QStringList({LogKalu(2)}));
    QCOMPARE(window.LogPath(), profiles.LogOf(QStringLiteral("bernd")).toStdString());
    QVERIFY(fixture.dialogs.empty());
}

void tst_LogWindowSources::showsOnlyTheSourceOfTheRowUnderTheMouse() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna"), LogEntry(2, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    // Fills a fresh menu for the given row as the grid does before showing it, and triggers the
    // action with that text, which must appear exactly once.
    const auto trigger = [&](int row, const QString& text) {
        QMenu menu;
        Q_EMIT window.gridLog.menuAboutToShow(&menu, window.gridLog.model()->index(row, 2));
        int found = 0;
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                ++found;
                action->trigger();
            }
        }
        QCOMPARE(found, 1);
    };
    // Row 1 holds the second log's entry 1, so only that log's rows stay.
    trigger(1, QStringLiteral("Nur diese Quelle"));
    QCOMPARE(Shown(window), QStringList({kBernd + ": " + LogKalu(1)}));
    // Removes the filter first, so closing works on all rows again.
    window.Filtering().ShowAll();
    // Closing the second log leaves one source, whose entries 0 and 2 are shown without a Quelle
    // column.
    trigger(1, QStringLiteral("Quelle schließen"));
    QCOMPARE(window.SourceCount(), 1);
    QCOMPARE(Column(window, 0), QStringList({LogKalu(0), LogKalu(2)}));
}

void tst_LogWindowSources::countsTheEntriesByQuelle() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna"), LogEntry(2, "carl")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "carl")});
    TformLogfile& window = ShowProfiles(fixture, profiles);
    window.btnStatisticsClick();
    TformStatistics& statistics = *window.Statistics();
    QVERIFY(statistics.RowKindChoice().isVisible());
    // Counted by user field the entries hold two distinct users, one of them in both logs.
    QCOMPARE(statistics.Counts().Users(), 2);
    // The second kind counts by Quelle instead: the first log has 2 entries, the second 1.
    statistics.RowKindChoice().setCurrentIndex(1);
    statistics.CountNow();
    const TUsageCounts& counts = statistics.Counts();
    QCOMPARE(counts.Users(), 2);
    QStringList sources;
    for (int source = 0; source < counts.Users(); ++source) {
        sources << counts.User(source) + "=" + QString::number(counts.UserTotal(source));
    }
    // Sorted because the order of the counted sources is not fixed.
    sources.sort();
    QCOMPARE(sources, QStringList({kAnna + "=2", kBernd + "=1"}));
    QCOMPARE(statistics.Table().model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Quelle"));
    QVERIFY2(statistics.Summary().startsWith(QStringLiteral("3 Einträge von 2 Quellen")),
             qPrintable(statistics.Summary()));
    // A Quelle chosen in the statistics filters the log window by its column.
    TUsageSelection selection;
    // Filters on the QUELLE field rather than the user field.
    selection.user = kBernd;
    selection.userField = "QUELLE";
    Q_EMIT statistics.selectionRequested(selection);
    QCOMPARE(Shown(window), QStringList({kBernd + ": " + LogKalu(1)}));
}

void tst_LogWindowSources::readsEveryLogAhead() {
    LogWindowFixture fixture;
    Profiles profiles;
    profiles.Write(QStringLiteral("anna"), {LogEntry(0, "anna")});
    profiles.Write(QStringLiteral("bernd"), {LogEntry(1, "bernd")});
    TformLogfile& window = fixture.Window();
    const TLogFiles logs = FindLogFiles({profiles.Folder().toStdString()});
    window.SetLogFiles(logs);
    // Logs are read ahead before the window is shown and handed to it before Shown.
    window.UseReadAheads(TformLogfile::ReadLogsAhead(logs.files));
    fixture.Shown();
    QCOMPARE(window.SourceCount(), 2);
    for (int source = 0; source < window.SourceCount(); ++source) {
        // Every source's table reports rows read ahead, and the merged rows match those of a
        // window that reads the logs itself.
        QVERIFY(window.Source(source).Table().RowsReadAhead());
    }
    QCOMPARE(Column(window, 1), QStringList({LogKalu(0), LogKalu(1)}));
}

QTEST_MAIN(tst_LogWindowSources)
#include "tst_LogWindowSources.moc"
