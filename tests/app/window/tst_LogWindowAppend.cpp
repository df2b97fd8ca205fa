#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "LogWindowFixture.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

QList<QByteArray> Entries(int first, int count) {
    return test::LogEntries(first, count, QStringLiteral("weber"));
}

// An entry whose KALU is kalu, entry i by its time.
QByteArray EntryOf(const QByteArray& kalu, int i) {
    QByteArray entry = test::LogEntry(i, QStringLiteral("weber"));
    return kalu + entry.mid(entry.indexOf(';'));
}

QStringList KaluColumn(TformLogfile& window) {
    QStringList texts;
    for (int row = 0; row < window.gridLog.model()->rowCount(); ++row) {
        texts << test::CellText(window, row, 0);
    }
    return texts;
}

QString CurrentKalu(TformLogfile& window) {
    return test::CellText(window, window.gridLog.CurrentRow(), 0);
}

QString TableKalu(TformLogfile& window) {
    return QString::fromStdString(window.csvLogfile.FieldByName("KALU").DisplayText());
}

bool RowInView(TformLogfile& window, int row) {
    const TLogGrid& grid = window.gridLog;
    return grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(row, 0)));
}

// The watch told of a change: what the follower's signal does.
void Follow(TformLogfile& window) {
    window.FollowLog();
    QCoreApplication::processEvents();
}

}  // namespace

// Entries appended to the log while it is shown are read alone and put into the grid's order;
// a view at the end of that order follows them.
class TestLogWindowAppend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appendedEntriesGoIntoTheSortedOrder_data();
    void appendedEntriesGoIntoTheSortedOrder();
    void rowsAlreadyShownKeepTheirOrder();
    void unfinishedLastLineIsReadWhole();
    void skippedAppendedLinesAreReported();
    void viewAtTheEndFollows_data();
    void viewAtTheEndFollows();
    void viewAtTheEndStaysThereWhenAnEntryComesLate();
};

void TestLogWindowAppend::appendedEntriesGoIntoTheSortedOrder_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Kalu, A to Z") << 0 << 1;
    QTest::newRow("Kalu, Z to A") << 0 << 2;
    QTest::newRow("Datum, newest first") << 1 << 2;
    QTest::newRow("Benutzer") << 3 << 1;
    QTest::newRow("unsorted") << 0 << 0;
}

// The order is the one a whole new read and sort gives; the grid is not rebuilt, and the
// current entry stays current.
void TestLogWindowAppend::appendedEntriesGoIntoTheSortedOrder() {
    QFETCH(int, column);
    QFETCH(int, clicks);
    LogWindowFixture fixture;
    const QList<QByteArray> words = {"Zitrone", "apfel",  "Birne",   "Äpfel", "Mühle",
                                     "muhle",   "Straße", "Strasse", "Ähre",  "zebra"};
    QList<QByteArray> entries;
    for (int i = 0; i < 40; ++i) entries << EntryOf(words[i % 10] + QByteArray::number(i % 7), i);
    fixture.WriteLog(entries);
    TformLogfile& window = fixture.Shown();
    for (int click = 0; click < clicks; ++click) test::ClickHeader(window, column);
    window.gridLog.setCurrentIndex(window.gridLog.model()->index(17, 0));
    const QString current = CurrentKalu(window);
    QSignalSpy resets(window.gridLog.model(), &QAbstractItemModel::modelReset);
    QList<QByteArray> appended;
    for (int i = 40; i < 52; ++i) {
        appended << EntryOf(words[(i * 3) % 10] + QByteArray::number(i % 5), i);
    }
    QByteArray user = appended[3];
    appended[3] = user.replace("weber", "Äbel");
    fixture.AppendLog(appended);
    Follow(window);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(window.gridLog.model()->rowCount(), 52);
    QCOMPARE(CurrentKalu(window), current);
    QCOMPARE(TableKalu(window), current);
    const QStringList followed = KaluColumn(window);
    window.RefreshLog();
    QCOMPARE(followed, KaluColumn(window));
}

// Sorted by a column whose texts are all equal, the rows keep the order they had before; the
// new ones come after them, as the newest of equals.
void TestLogWindowAppend::rowsAlreadyShownKeepTheirOrder() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 30));
    TformLogfile& window = fixture.Shown();
    test::ClickHeader(window, 1);
    test::ClickHeader(window, 1);
    test::ClickHeader(window, 2);
    const QStringList before = KaluColumn(window);
    QCOMPARE(before.front(), test::LogKalu(29));
    fixture.AppendLog(Entries(30, 3));
    Follow(window);
    const QStringList after =
        before + QStringList{test::LogKalu(30), test::LogKalu(31), test::LogKalu(32)};
    QCOMPARE(KaluColumn(window), after);
}

// The suite was writing the last line when the log was read.
void TestLogWindowAppend::unfinishedLastLineIsReadWhole() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 5));
    {
        QFile file(fixture.LogPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("Kalu 00005;2006-02-01 00:05:00;Kalk");
    }
    TformLogfile& window = fixture.Shown();
    QCOMPARE(test::CellText(window, 5, 2), QStringLiteral("Kalk"));
    {
        QFile file(fixture.LogPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("ulation;weber\r\n" + Entries(6, 1).front() + "\r\n");
    }
    Follow(window);
    QCOMPARE(window.gridLog.model()->rowCount(), 7);
    QCOMPARE(test::CellText(window, 5, 2), QStringLiteral("Kalkulation"));
    QCOMPARE(test::CellText(window, 6, 0), test::LogKalu(6));
}

void TestLogWindowAppend::skippedAppendedLinesAreReported() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 3));
    TformLogfile& window = fixture.Window();
    QStringList warnings;
    window.SetMessageDlg(
        [&](const QString& text, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgButtons) {
            warnings << text;
            return mrOk;
        });
    fixture.Shown();
    const QByteArray longLine = "Kalu;2006-02-01 10:00:00;" + QByteArray(20000, 'x') + ";weber";
    fixture.AppendLog(Entries(3, 1) + QList<QByteArray>{longLine} + Entries(4, 1));
    Follow(window);
    QCOMPARE(window.gridLog.model()->rowCount(), 5);
    QTRY_COMPARE(
        warnings,
        QStringList{QStringLiteral("1 Zeile des Logfiles konnte nicht gelesen werden (Zeile 6).")});
}

void TestLogWindowAppend::viewAtTheEndFollows_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("log order, at the end") << 0 << true;
    QTest::newRow("log order, in the middle") << 0 << false;
    QTest::newRow("oldest first, at the end") << 1 << true;
    QTest::newRow("newest first, at the end") << 2 << true;
}

// As tail -f: a view that shows the last entry of its order scrolls along when new entries come
// at that end; anywhere else, and when they come at the other end, the view stays.
void TestLogWindowAppend::viewAtTheEndFollows() {
    QFETCH(int, clicks);
    QFETCH(bool, atTheEnd);
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 200));
    TformLogfile& window = fixture.Shown();
    TLogGrid& grid = window.gridLog;
    for (int click = 0; click < clicks; ++click) test::ClickHeader(window, 1);
    window.btnFirst.click();
    if (atTheEnd) {
        grid.scrollToBottom();
    } else {
        grid.verticalScrollBar()->setValue(60);
    }
    const QString top = test::CellText(window, grid.rowAt(0), 0);
    const bool newAtTheEnd = clicks != 2;
    for (int round = 0; round < 3; ++round) {
        fixture.AppendLog(Entries(200 + 4 * round, 4));
        Follow(window);
        const int last = grid.model()->rowCount() - 1;
        QCOMPARE(last, 203 + 4 * round);
        QCOMPARE(RowInView(window, last), atTheEnd);
        if (!atTheEnd || !newAtTheEnd) QCOMPARE(test::CellText(window, grid.rowAt(0), 0), top);
        // The current entry stays what it was.
        QCOMPARE(TableKalu(window), test::LogKalu(clicks == 2 ? 199 : 0));
    }
    if (newAtTheEnd)
        QCOMPARE(test::CellText(window, grid.model()->rowCount() - 1, 0), test::LogKalu(211));
}

// Programs of the suite may write an entry later than its time says; sorted by date it goes
// among the last rows, not after them. The view stays at the end, and so follows the next ones.
void TestLogWindowAppend::viewAtTheEndStaysThereWhenAnEntryComesLate() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(0, 200));
    TformLogfile& window = fixture.Shown();
    TLogGrid& grid = window.gridLog;
    test::ClickHeader(window, 1);
    grid.scrollToBottom();
    const int lastVisible = grid.rowAt(grid.viewport()->height() - 1);
    const int firstVisible = grid.rowAt(0);
    QVERIFY(lastVisible - firstVisible > 4);

    fixture.AppendLog({EntryOf("Spät", lastVisible - 2)});
    Follow(window);
    QCOMPARE(grid.model()->rowCount(), 201);
    QCOMPARE(test::CellText(window, lastVisible - 1, 0), QStringLiteral("Spät"));
    QVERIFY(RowInView(window, 200));

    fixture.AppendLog(Entries(200, 2));
    Follow(window);
    QCOMPARE(test::CellText(window, 202, 0), test::LogKalu(201));
    QVERIFY(RowInView(window, 202));
}

QTEST_MAIN(TestLogWindowAppend)
#include "tst_LogWindowAppend.moc"
