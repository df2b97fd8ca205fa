#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "LogWindowFixture.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

QByteArray Entry(int i) {
    return test::LogEntry(i, QStringLiteral("weber"));
}

QList<QByteArray> Entries(int first, int count) {
    return test::LogEntries(first, count, QStringLiteral("weber"));
}

QString CurrentKalu(TformLogfile& window) {
    return test::CellText(window, window.gridLog.CurrentRow(), 0);
}

// The KALU of the table's current record: where the grid put the table's cursor.
QString TableKalu(TformLogfile& window) {
    return QString::fromStdString(window.csvLogfile.FieldByName("KALU").DisplayText());
}

void ClickHeader(TformLogfile& window, int column) {
    QHeaderView* header = window.gridLog.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void MakeCurrent(TformLogfile& window, int row) {
    window.gridLog.setCurrentIndex(window.gridLog.model()->index(row, 0));
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether this process holds the file open.
bool HeldOpen(const QString& path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        if (descriptor.symLinkTarget() == file) return true;
    }
    return false;
}

const std::vector<TSortKey> kNewestFirst = {{1, Qt::DescendingOrder}};

}  // namespace

// The window follows the log while the suite writes it: F5, and the watch on the file.
class TestLogWindowFollow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsAppendTruncateAndReplace();
    void emptiedLogIsReadHeaderFirst();
    void refreshKeepsTheViewWhenEntriesWereAppended();
    void cutOrReplacedLogStartsAtTheFirstRow_data();
    void cutOrReplacedLogStartsAtTheFirstRow();
    void burstOfChangesIsReadOnce();
    void vanishedLogLeavesTheGridUntilItIsBack();
    void logMissingAtStartIsShownWhenItComes();
    void fileIsOnlyRead();
    void skippedLinesAreReportedOncePerLine();
    void columnWidthsOutliveAReload();
};

// The watch reads the log again: the rows, the sort and the current entry after each change.
void TestLogWindowFollow::followsAppendTruncateAndReplace() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 50));
    TformLogfile& window = fixture.Shown();
    ClickHeader(window, 1);
    ClickHeader(window, 1);
    MakeCurrent(window, 9);
    QCOMPARE(CurrentKalu(window), test::LogKalu(40));

    fixture.AppendLog(Entries(50, 10));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 60);
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), kNewestFirst);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(59));
    QCOMPARE(test::CellText(window, 59, 0), test::LogKalu(0));
    QCOMPARE(window.gridLog.CurrentRow(), 19);
    QCOMPARE(CurrentKalu(window), test::LogKalu(40));
    QCOMPARE(TableKalu(window), test::LogKalu(40));

    fixture.WriteLog(Entries(100, 5));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 5);
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), kNewestFirst);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(104));
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    QCOMPARE(TableKalu(window), test::LogKalu(104));

    fixture.ReplaceLog(Entries(200, 8));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 8);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(207));
    QCOMPARE(test::CellText(window, 7, 0), test::LogKalu(200));
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    MakeCurrent(window, 3);

    // The new file is watched in its turn.
    fixture.AppendLog(Entries(208, 2));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 10);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(209));
    QCOMPARE(CurrentKalu(window), test::LogKalu(204));
    QVERIFY(fixture.dialogs.empty());
    QVERIFY(fixture.errorBoxes.isEmpty());
}

// A log emptied in place and written anew is a new file: its first line is the header, and its
// entries take the sort of the view.
void TestLogWindowFollow::emptiedLogIsReadHeaderFirst() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 5));
    TformLogfile& window = fixture.Shown();
    ClickHeader(window, 1);
    ClickHeader(window, 1);
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), kNewestFirst);
    QVERIFY(QFile::resize(fixture.LogPath(), 0));
    window.FollowLog();
    QCOMPARE(window.gridLog.model()->rowCount(), 0);

    fixture.WriteLog(Entries(10, 3));
    window.FollowLog();
    QCOMPARE(window.gridLog.model()->rowCount(), 3);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(12));
    QCOMPARE(test::CellText(window, 2, 0), test::LogKalu(10));
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), kNewestFirst);
    fixture.AppendLog(Entries(13, 1));
    window.FollowLog();
    QCOMPARE(window.gridLog.model()->rowCount(), 4);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(13));
    QVERIFY(fixture.errorBoxes.isEmpty());
}

// F5 with entries appended below: the same entries at the top of the view, the same current
// entry, the new rows below.
void TestLogWindowFollow::refreshKeepsTheViewWhenEntriesWereAppended() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 200));
    TformLogfile& window = fixture.Shown();
    TLogGrid& grid = window.gridLog;
    grid.verticalScrollBar()->setValue(100);
    MakeCurrent(window, 110);
    QCOMPARE(grid.rowAt(0), 100);
    fixture.AppendLog(Entries(200, 30));
    QTest::keyClick(&window, Qt::Key_F5);
    QCOMPARE(grid.model()->rowCount(), 230);
    QCOMPARE(grid.rowAt(0), 100);
    QCOMPARE(grid.CurrentRow(), 110);
    QCOMPARE(TableKalu(window), test::LogKalu(110));
    QCOMPARE(test::CellText(window, 229, 0), test::LogKalu(229));
    QVERIFY(grid.SortHeader()->SortKeys().empty());

    // Nothing changed: nothing moves either.
    window.RefreshLog();
    QCOMPARE(grid.model()->rowCount(), 230);
    QCOMPARE(grid.rowAt(0), 100);
    QCOMPARE(grid.CurrentRow(), 110);

    // Sorted newest first, the appended entries come on top: a view at the top shows them, a
    // view further down keeps the entries it showed.
    ClickHeader(window, 1);
    ClickHeader(window, 1);
    grid.verticalScrollBar()->setValue(0);
    const QString current = CurrentKalu(window);
    fixture.AppendLog(Entries(230, 5));
    window.RefreshLog();
    QCOMPARE(grid.rowAt(0), 0);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(234));
    QCOMPARE(CurrentKalu(window), current);
    QCOMPARE(TableKalu(window), current);
    grid.verticalScrollBar()->setValue(50);
    const QString top = test::CellText(window, grid.rowAt(0), 0);
    fixture.AppendLog(Entries(235, 5));
    window.RefreshLog();
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(239));
    QCOMPARE(grid.rowAt(0), 55);
    QCOMPARE(test::CellText(window, grid.rowAt(0), 0), top);
    QCOMPARE(CurrentKalu(window), current);
}

void TestLogWindowFollow::cutOrReplacedLogStartsAtTheFirstRow_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("current");
    QTest::newRow("cut back, current entry below") << "cut" << true;
    QTest::newRow("cut back, current entry at the first row") << "cut" << false;
    QTest::newRow("replaced, same size") << "replaced" << true;
    QTest::newRow("written anew, longer") << "rewritten" << true;
}

// Also a file of the same size or longer that is not the old one with more at its end.
void TestLogWindowFollow::cutOrReplacedLogStartsAtTheFirstRow() {
    QFETCH(QString, change);
    QFETCH(bool, current);
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 200));
    TformLogfile& window = fixture.Shown();
    TLogGrid& grid = window.gridLog;
    grid.verticalScrollBar()->setValue(120);
    if (current) MakeCurrent(window, 150);
    if (change == "cut") {
        fixture.WriteLog(Entries(0, 100));
    } else if (change == "replaced") {
        fixture.ReplaceLog(Entries(1000, 200));
    } else {
        // The same first entries, then others than before.
        fixture.WriteLog(Entries(0, 150) + Entries(5000, 100));
    }
    window.RefreshLog();
    QCOMPARE(grid.verticalScrollBar()->value(), 0);
    QCOMPARE(grid.rowAt(0), 0);
    QCOMPARE(grid.CurrentRow(), 0);
    QCOMPARE(TableKalu(window), test::CellText(window, 0, 0));
}

// Lines written one after the other are read once, and only they are read.
void TestLogWindowFollow::burstOfChangesIsReadOnce() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 10));
    TformLogfile& window = fixture.Shown();
    QSignalSpy resets(window.gridLog.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(window.gridLog.model(), &QAbstractItemModel::rowsInserted);
    for (int i = 10; i < 30; ++i) fixture.AppendLog({Entry(i)});
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 30);
    QTRY_VERIFY(!window.Follower().Pending());
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserts.size(), 1);
}

void TestLogWindowFollow::vanishedLogLeavesTheGridUntilItIsBack() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 20));
    TformLogfile& window = fixture.Shown();
    MakeCurrent(window, 5);
    QVERIFY(QFile::remove(fixture.LogPath()));
    QTRY_VERIFY(window.Follower().Pending());
    QTRY_VERIFY(!window.Follower().Pending());
    window.RefreshLog();
    QVERIFY(window.csvLogfile.Active());
    QCOMPARE(window.gridLog.model()->rowCount(), 20);
    QCOMPARE(window.gridLog.CurrentRow(), 5);
    QCOMPARE(test::CellText(window, 19, 0), test::LogKalu(19));

    fixture.WriteLog(Entries(300, 3));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 3);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(300));
    QVERIFY(fixture.dialogs.empty());
    QVERIFY(fixture.errorBoxes.isEmpty());
}

void TestLogWindowFollow::logMissingAtStartIsShownWhenItComes() {
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Shown();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QVERIFY(!window.csvLogfile.Active());
    ClickHeader(window, 1);
    fixture.WriteLog(Entries(0, 4));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 4);
    QVERIFY(window.csvLogfile.Active());
    QCOMPARE(test::CellText(window, 3, 0), test::LogKalu(3));
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    // The columns no longer fit their captions only, as after any first read of rows.
    QCOMPARE(window.gridLog.columnWidth(0), window.gridLog.FittedColumnWidth(0));
    QVERIFY(window.gridLog.columnWidth(0) > window.gridLog.SortHeader()->CaptionWidth(0));
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
}

// Reading again never writes the log and keeps no handle on it.
void TestLogWindowFollow::fileIsOnlyRead() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 20));
    TformLogfile& window = fixture.Shown();
    fixture.AppendLog(Entries(20, 3));
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 23);
    window.RefreshLog();
    const QByteArray bytes = FileBytes(fixture.LogPath());
    const QDateTime written = QFileInfo(fixture.LogPath()).lastModified();
    QVERIFY(!HeldOpen(fixture.LogPath()));
    {
        QFile held(fixture.LogPath());
        QVERIFY(held.open(QIODevice::ReadOnly));
        QVERIFY(HeldOpen(fixture.LogPath()));
    }
    window.RefreshLog();
    window.close();
    fixture.DropWindow();
    QCOMPARE(FileBytes(fixture.LogPath()), bytes);
    QCOMPARE(QFileInfo(fixture.LogPath()).lastModified(), written);
}

// The warning about lines that could not be read comes again only for more of them, or for a
// file that is not the one the user was told about.
void TestLogWindowFollow::skippedLinesAreReportedOncePerLine() {
    LogWindowFixture fixture;
    const QByteArray longLine = "Kalu;2006-02-01 10:00:00;" + QByteArray(20000, 'x') + ";weber";
    fixture.WriteLog(Entries(0, 3) + QList<QByteArray>{longLine});
    TformLogfile& window = fixture.Window();
    QStringList warnings;
    window.SetMessageDlg(
        [&](const QString& text, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgButtons) {
            warnings << text;
            return mrOk;
        });
    fixture.Shown();
    const QString first =
        QStringLiteral("1 Zeile des Logfiles konnte nicht gelesen werden (Zeile 5).");
    QTRY_COMPARE(warnings, QStringList{first});

    fixture.AppendLog(Entries(3, 2));
    window.RefreshLog();
    QTest::qWait(50);
    QCOMPARE(window.gridLog.model()->rowCount(), 5);
    QCOMPARE(warnings, QStringList{first});

    fixture.AppendLog({longLine});
    window.RefreshLog();
    const QString second =
        QStringLiteral("2 Zeilen des Logfiles konnten nicht gelesen werden (erste: Zeile 5).");
    QTRY_COMPARE(warnings, (QStringList{first, second}));

    fixture.ReplaceLog(Entries(0, 3) + QList<QByteArray>{longLine});
    window.RefreshLog();
    QTRY_COMPARE(warnings, (QStringList{first, second, first}));
}

// A reload is no rebuild from scratch: widths the user set, or the window's growth gave the
// columns, stay.
void TestLogWindowFollow::columnWidthsOutliveAReload() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 20));
    TformLogfile& window = fixture.Shown();
    window.resize(800, 500);
    // The scroll bar the rows needed at the old height goes.
    QCoreApplication::processEvents();
    const std::vector<int> grown = window.gridLog.ColumnWidths();
    QVERIFY(grown[3] > window.gridLog.FittedColumnWidth(3));
    fixture.AppendLog(Entries(20, 1));
    window.RefreshLog();
    QCOMPARE(window.gridLog.ColumnWidths(), grown);
    QVERIFY(!window.gridLog.UserWidths());

    window.gridLog.horizontalHeader()->resizeSection(1, 190);
    const std::vector<int> chosen = window.gridLog.ColumnWidths();
    fixture.WriteLog(Entries(50, 2));
    window.RefreshLog();
    QCOMPARE(window.gridLog.ColumnWidths(), chosen);
    QVERIFY(window.gridLog.UserWidths());
}

QTEST_MAIN(TestLogWindowFollow)
#include "tst_LogWindowFollow.moc"
