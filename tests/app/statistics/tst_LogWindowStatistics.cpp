#include <QApplication>
#include <QMenu>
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

    // A click on a cell, a ranked name or a bar narrows the log window to those entries; the
    // statistics then count what the window shows.
    void clicksFilterTheLogWindow() {
        LogWindowFixture fixture;
        QList<QByteArray> entries;
        for (int i = 0; i < 40; ++i) {
            // Two users and two applications in turn, in February (test::LogEntry's dates).
            QByteArray entry =
                test::LogEntry(i, i % 2 == 0 ? QStringLiteral("weber") : QStringLiteral("koch"));
            if (i % 4 < 2) entry.replace("Kalkulation", "Abrechnung");
            entries.push_back(entry);
        }
        fixture.WriteLog(entries);
        TformLogfile& window = fixture.Shown();
        // A filter that the statistics' click replaces: Abrechnung or Kalkulation.
        window.Filtering().AddCondition(
            TFilterCondition::Text(TFilterCondition::TKind::Only, 2, QStringLiteral("Abrechnung")));
        window.Filtering().AddCondition(TFilterCondition::Text(TFilterCondition::TKind::Only, 2,
                                                               QStringLiteral("Kalkulation")));
        QCOMPARE(window.gridLog.model()->rowCount(), 40);
        window.btnStatisticsClick();
        TformStatistics& statistics = *window.Statistics();

        TUsageSelection selection;
        selection.user = QStringLiteral("koch");
        selection.application = QStringLiteral("Kalkulation");
        Q_EMIT statistics.selectionRequested(selection);
        QCOMPARE(window.gridLog.model()->rowCount(), 10);
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(test::CellText(window, row, 2), QStringLiteral("Kalkulation"));
            QCOMPARE(test::CellText(window, row, 3), QStringLiteral("koch"));
        }
        QTRY_COMPARE(statistics.Counts().Total(), 10);

        // A bar: the day of 2006-02-01, and no application ("Übrige" names none).
        window.Filtering().ShowAll();
        fixture.AppendLog({QByteArray("Kalu 99999;2006-02-02 10:00:00;Kalkulation;weber")});
        QTRY_COMPARE(window.gridLog.model()->rowCount(), 41);
        selection = {};
        selection.from = QDate(2006, 2, 1);
        selection.before = QDate(2006, 2, 2);
        Q_EMIT statistics.selectionRequested(selection);
        QCOMPARE(window.gridLog.model()->rowCount(), 40);
        QTRY_COMPARE(statistics.Counts().Total(), 40);
    }

    void rowsMenuOffersTheStatistics() {
        LogWindowFixture fixture;
        fixture.WriteLog(test::LogEntries(0, 3, QStringLiteral("weber")));
        TformLogfile& window = fixture.Shown();
        QMenu menu;
        Q_EMIT window.gridLog.menuAboutToShow(&menu, window.gridLog.model()->index(0, 3));
        QAction* last = menu.actions().last();
        QCOMPARE(last->text(), QStringLiteral("Auswertung…"));
        last->trigger();
        QVERIFY(window.Statistics() != nullptr);
        QCOMPARE(window.Statistics()->Counts().Total(), 3);
    }
};

QTEST_MAIN(TestLogWindowStatistics)
#include "tst_LogWindowStatistics.moc"
