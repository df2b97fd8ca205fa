#include <QApplication>
#include <QtTest>

#include "LogWindowFixture.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

long long UserTotal(const TUsageCounts& counts, const QString& user) {
    for (int u = 0; u < counts.Users(); ++u) {
        if (counts.User(u) == user) return counts.UserTotal(u);
    }
    return 0;
}

}  // namespace

class TestLogWindowStatistics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Auswertung…" counts the entries the grid shows, and counts again as the log grows, is
    // read again, or is cleared.
    void countsTheShownEntriesAndFollowsTheLog() {
        LogWindowFixture fixture;
        QList<QByteArray> entries = test::LogEntries(0, 30, QStringLiteral("weber"));
        entries += test::LogEntries(30, 12, QStringLiteral("m\xfcller"));  // Windows-1252
        fixture.WriteLog(entries);
        TformLogfile& window = fixture.Shown();
        QCOMPARE(window.Statistics(), nullptr);
        QTest::mouseClick(&window.btnStatistics, Qt::LeftButton);
        TformStatistics* statistics = window.Statistics();
        QVERIFY(statistics != nullptr);
        QVERIFY(statistics->isVisible());
        QCOMPARE(statistics->Counts().Total(), 42);
        QCOMPARE(UserTotal(statistics->Counts(), QStringLiteral("müller")), 12);
        QCOMPARE(statistics->Counts().Period(), TUsageCounts::TPeriod::Day);

        fixture.AppendLog(test::LogEntries(42, 8, QStringLiteral("weber")));
        QTRY_COMPARE(statistics->Counts().Total(), 50);
        QCOMPARE(UserTotal(statistics->Counts(), QStringLiteral("weber")), 38);

        // F5 reads the whole log again; the window stays the same window.
        fixture.ReplaceLog(test::LogEntries(0, 5, QStringLiteral("adam")));
        QTest::keyClick(&window.gridLog, Qt::Key_F5);
        QTRY_COMPARE(statistics->Counts().Total(), 5);
        QCOMPARE(window.Statistics(), statistics);
        QCOMPARE(statistics->Counts().Users(), 1);

        // A second click brings the open window to the front, counted as it was.
        QTest::mouseClick(&window.btnStatistics, Qt::LeftButton);
        QCOMPARE(window.Statistics(), statistics);
        QCOMPARE(statistics->Counts().Total(), 5);
    }
};

QTEST_MAIN(TestLogWindowStatistics)
#include "tst_LogWindowStatistics.moc"
