#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

#include "DarkPalette.h"
#include "LogTable.h"
#include "app/statistics/fStatistics.h"

using namespace tavisto;
using tavisto::test::LogTable;

Q_DECLARE_METATYPE(tavisto::TUsageSelection)
Q_DECLARE_METATYPE(std::vector<std::int32_t>)

namespace {

std::vector<std::string> Entry(std::string datum, std::string application, std::string user) {
    return {"Kalu", std::move(datum), std::move(application), std::move(user)};
}

// Three users, two applications, in January and March.
std::vector<std::vector<std::string>> SmallLog() {
    return {Entry("2006-01-02 08:00:00", "Abrechnung", "müller"),
            Entry("2006-01-02 09:00:00", "Berichtswesen", "müller"),
            Entry("2006-01-05 09:00:00", "Abrechnung", "jäger"),
            Entry("2006-03-01 09:00:00", "Abrechnung", "jäger"),
            Entry("2006-03-02 09:00:00", "Abrechnung", "jäger"),
            Entry("2006-03-02 10:00:00", "Berichtswesen", "adam")};
}

// A statistics window over a log table, showing the ordinals in shown (all when empty).
struct StatisticsFixture {
    explicit StatisticsFixture(std::vector<std::vector<std::string>> rows) : log(std::move(rows)) {
        log.table.SetReadsInOnePass(true);
        log.table.Open();
        window = std::make_unique<TformStatistics>(log.table, [this] {
            if (!shown.empty()) return shown;
            std::vector<std::int32_t> all(log.table.RecordCount());
            std::iota(all.begin(), all.end(), 0);
            return all;
        });
        window->LogChanged();
        window->CountNow();
    }

    QString Cell(int row, int column) {
        QAbstractItemModel& model = *window->Table().model();
        return model.data(model.index(row, column)).toString();
    }
    QStringList Column(int column) {
        QStringList texts;
        for (int row = 0; row < window->Table().model()->rowCount(); ++row) {
            texts << Cell(row, column);
        }
        return texts;
    }
    void Click(QAbstractItemView& view, int row, int column) {
        const QRect rect = view.visualRect(view.model()->index(row, column));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    }

    LogTable log;
    std::vector<std::int32_t> shown;
    std::unique_ptr<TformStatistics> window;
};

}  // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<TUsageSelection>(); }

    void tableHasTotalsThatStayLastWhenSorted() {
        StatisticsFixture fixture(SmallLog());
        QCOMPARE(fixture.Column(0), QStringList({"adam", "jäger", "müller", "Summe"}));
        QCOMPARE(fixture.window->Table().model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Summe"));
        QCOMPARE(fixture.Column(3), QStringList({"1", "3", "2", "6"}));
        // By the total, largest first; then by Abrechnung, smallest first.
        fixture.window->Table().sortByColumn(3, Qt::DescendingOrder);
        QCOMPARE(fixture.Column(0), QStringList({"jäger", "müller", "adam", "Summe"}));
        fixture.window->Table().sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(fixture.Column(1), QStringList({"", "1", "3", "4"}));
        QCOMPARE(fixture.Column(0).last(), QStringLiteral("Summe"));
    }

    void ctrlCCopiesTheTableAsTabSeparatedText() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        fixture.window->Table().setFocus();
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&fixture.window->Table(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Benutzer\tAbrechnung\tBerichtswesen\tSumme\n"
                                "adam\t0\t1\t1\n"
                                "jäger\t3\t0\t3\n"
                                "müller\t1\t1\t2\n"
                                "Summe\t4\t2\t6"));
    }

    void clicksAskTheLogWindowForTheirEntries() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QSignalSpy asked(fixture.window.get(), &TformStatistics::selectionRequested);
        const auto last = [&asked] { return asked.last().at(0).value<TUsageSelection>(); };

        fixture.Click(fixture.window->Table(), 1, 1);  // jäger, Abrechnung
        QCOMPARE(asked.count(), 1);
        QCOMPARE(last().user, std::optional<QString>(QStringLiteral("jäger")));
        QCOMPARE(last().application, std::optional<QString>(QStringLiteral("Abrechnung")));
        QVERIFY(!last().from && !last().before);

        fixture.Click(fixture.window->Table(), 3, 2);  // Summe, Berichtswesen
        QVERIFY(!last().user);
        QCOMPARE(last().application, std::optional<QString>(QStringLiteral("Berichtswesen")));

        fixture.Click(fixture.window->Table(), 3, 0);  // the totals' corner asks nothing
        QCOMPARE(asked.count(), 2);

        // The March bar's Abrechnung part: that application in March.
        TUsageChart& chart = fixture.window->Chart();
        const TUsageCounts& counts = fixture.window->Counts();
        QCOMPARE(counts.Period(), TUsageCounts::TPeriod::Month);
        QCOMPARE(counts.SeriesName(0), QStringLiteral("Abrechnung"));
        const QRect march = chart.SegmentRect(2, 0);
        QVERIFY(!march.isEmpty());
        QTest::mouseClick(&chart, Qt::LeftButton, {}, march.center());
        QCOMPARE(asked.count(), 3);
        QCOMPARE(last().application, std::optional<QString>(QStringLiteral("Abrechnung")));
        QCOMPARE(last().from, std::optional<QDate>(QDate(2006, 3, 1)));
        QCOMPARE(last().before, std::optional<QDate>(QDate(2006, 4, 1)));
        // February has no bar to click.
        QVERIFY(chart.SegmentRect(1, 0).isEmpty());
        QCOMPARE(chart.SegmentAt(chart.SegmentRect(2, 0).center()).period, 2);
    }

    void summaryCountsInGermanWithOneOrMany_data() {
        QTest::addColumn<std::vector<std::int32_t>>("shown");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("title");
        QTest::newRow("all") << std::vector<std::int32_t>{}
                             << "6 Einträge von 3 Benutzern in 2 Anwendungen, 02.01.2006 bis "
                                "02.03.2006"
                             << "Auswertung – 6 Einträge";
        QTest::newRow("one of each") << std::vector<std::int32_t>{5}
                                     << "1 Eintrag von 1 Benutzer in 1 Anwendung, 02.03.2006 "
                                        "bis 02.03.2006"
                                     << "Auswertung – 1 Eintrag";
        QTest::newRow("none") << std::vector<std::int32_t>{99}
                              << "0 Einträge von 0 Benutzern in 0 Anwendungen"
                              << "Auswertung – 0 Einträge";
    }

    void summaryCountsInGermanWithOneOrMany() {
        QFETCH(std::vector<std::int32_t>, shown);
        QFETCH(QString, summary);
        QFETCH(QString, title);
        StatisticsFixture fixture(SmallLog());
        fixture.shown = shown;
        fixture.window->ShownChanged();
        fixture.window->CountNow();
        QCOMPARE(fixture.window->Summary(), summary);
        QCOMPARE(fixture.window->windowTitle(), title);
    }

    void countsAgainWhenTheLogOrTheShownEntriesChange() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        fixture.shown = {0, 1};
        fixture.window->ShownChanged();
        // A change is counted once things are quiet, not at once.
        QCOMPARE(fixture.window->Counts().Total(), 6);
        QTRY_COMPARE(fixture.window->Counts().Total(), 2);
        QCOMPARE(fixture.Column(0), QStringList({"müller", "Summe"}));

        fixture.shown.clear();
        fixture.log.table.Rows().push_back(Entry("2006-03-03 10:00:00", "Zeiterfassung", "adam"));
        fixture.window->LogChanged();
        QTRY_COMPARE(fixture.window->Counts().Total(), 7);
        QCOMPARE(fixture.window->Counts().Applications(), 3);
        QVERIFY(fixture.window->windowTitle().contains(QStringLiteral("7 Einträge")));

        // Hidden, it counts when shown again.
        fixture.window->hide();
        fixture.shown = {6};
        fixture.window->ShownChanged();
        QTest::qWait(500);
        QCOMPARE(fixture.window->Counts().Total(), 7);
        fixture.window->CountNow();
        QCOMPARE(fixture.window->Counts().Total(), 1);
    }

    void chartReadsInTheDarkPalette() {
        const QPalette original = QApplication::palette();
        QApplication::setPalette(test::DarkPalette());
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        TUsageChart& chart = fixture.window->Chart();
        const QImage image = chart.grab().toImage();
        QApplication::setPalette(original);
        const double ratio = chart.devicePixelRatio();
        const QColor base = test::DarkPalette().color(QPalette::Base);
        QCOMPARE(image.pixelColor(1, 1), base);
        // The title, and the axis' numbers left of the first bar.
        const int line = static_cast<int>(chart.fontMetrics().height() * ratio);
        const QImage title = image.copy(0, 0, image.width(), line);
        const QImage axis =
            image.copy(0, line * 2, static_cast<int>(chart.SegmentRect(0, 0).left() * ratio),
                       image.height() - line * 2);
        QVERIFY(test::StrongestContrast(title, base) >= kReadableContrast);
        QVERIFY(test::StrongestContrast(axis, base) >= kReadableContrast);
    }

    void savesTheChartAsPng() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("chart.png"));
        QVERIFY(fixture.window->SaveChart(file));
        const QImage image(file);
        QCOMPARE(image.size(),
                 fixture.window->Chart().size() * fixture.window->Chart().devicePixelRatio());
        // The Abrechnung part of the March bar is painted in its series' colour.
        const QPoint inBar = fixture.window->Chart().SegmentRect(2, 0).center() *
                             fixture.window->Chart().devicePixelRatio();
        QCOMPARE(image.pixelColor(inBar), TUsageChart::SeriesColour(0, 2));
        QVERIFY(!fixture.window->SaveChart(folder.filePath(QStringLiteral("none/chart.png"))));
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "tst_StatisticsWindow.moc"
