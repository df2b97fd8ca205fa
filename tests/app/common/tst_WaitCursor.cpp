/*
 * Tests TWorkPace and TWaitCursor. TWorkPace keeps a cost in milliseconds per unit of work,
 * updates it from measured runs and decides whether a given amount of work is long. TWaitCursor
 * shows the override wait cursor for its lifetime, but only when its pace calls the work long. The
 * window tests give the open and sort paces a slow value so that any work counts as long. They
 * then record the override cursor from hooks that run in the middle of opening and sorting.
 */
#include <QApplication>
#include <QHeaderView>
#include <QtTest>

#include "LogWindowFixture.h"
#include "app/common/WaitCursor.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

// The shape of the cursor the application shows over everything now; none without one.
std::optional<Qt::CursorShape> OverrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Returns nullopt when no override cursor is set, so a comparison with nullopt after the work
    // shows that every TWaitCursor restored the cursor.
    return cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt;
}

}  // namespace

// The wait cursor over opening, reading again and sorting, when they are expected to be long.
class TestWaitCursor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paceLearns_data();
    void paceLearns();
    void cursorOnlyForLongWork_data();
    void cursorOnlyForLongWork();
    void windowShowsItWhileOpeningReadingAndSorting();
    void smallLogShowsNone();
};

void TestWaitCursor::paceLearns_data() {
    QTest::addColumn<double>("msPerUnit");
    QTest::addColumn<double>("units");
    QTest::addColumn<double>("elapsedMs");
    QTest::addColumn<double>("learned");
    // When a run is taken, the new pace is elapsed time over units: 25 / 50000 = 0.0005 and 400 /
    // 20000 = 0.02.
    QTest::newRow("timed well") << 0.001 << 50000.0 << 25.0 << 0.0005;
    QTest::newRow("slower than thought") << 0.001 << 20000.0 << 400.0 << 0.02;
    // A 3 ms run over 500 units is ignored when 0.001 predicts only 0.5 ms. It is taken as 3 / 500
    // = 0.006 when a pace of 1.0 predicted 500 ms. Zero units leave the old pace as it was.
    QTest::newRow("too short to tell") << 0.001 << 500.0 << 3.0 << 0.001;
    QTest::newRow("expected long, was short") << 1.0 << 500.0 << 3.0 << 0.006;
    QTest::newRow("nothing to do") << 1.0 << 0.0 << 3.0 << 1.0;
}

void TestWaitCursor::paceLearns() {
    QFETCH(double, msPerUnit);
    QFETCH(double, units);
    QFETCH(double, elapsedMs);
    QFETCH(double, learned);
    TWorkPace pace(msPerUnit);
    pace.Learn(units, elapsedMs);
    QCOMPARE(pace.MsPerUnit(), learned);
}

void TestWaitCursor::cursorOnlyForLongWork_data() {
    QTest::addColumn<double>("units");
    QTest::addColumn<bool>("isLong");
    // At 0.001 ms per unit, 100000 units predict exactly 100 ms, which does not count as long;
    // 100001 units predict just over that and do count.
    QTest::newRow("a tenth of a second") << 100000.0 << false;
    QTest::newRow("a bit more") << 100001.0 << true;
    QTest::newRow("small") << 10.0 << false;
}

void TestWaitCursor::cursorOnlyForLongWork() {
    QFETCH(double, units);
    QFETCH(bool, isLong);
    TWorkPace pace(0.001);
    QCOMPARE(pace.IsLong(units), isLong);
    {
        // The cursor is checked inside the scope and again after it, so the destructor must undo
        // exactly what the constructor did, and do nothing when it showed no cursor.
        const TWaitCursor waitCursor(pace, units);
        QCOMPARE(OverrideShape(), isLong ? std::optional(Qt::WaitCursor) : std::nullopt);
    }
    QCOMPARE(OverrideShape(), std::nullopt);
}

void TestWaitCursor::windowShowsItWhileOpeningReadingAndSorting() {
    LogWindowFixture fixture;
    fixture.WriteLog({"Kalu 1;2006-02-01 10:00:00;App;weber", "Kalu 2;2006-02-01 09:00:00;App;m"});
    TformLogfile& window = fixture.Window();
    // Paces that make any work long; each learns from the work, so it is set before each.
    const TWorkPace slow(1000.0);
    window.OpenPace() = slow;
    std::vector<std::optional<Qt::CursorShape>> whileWorking;
    // The three shapes expected below come from the opening when the window is shown, the
    // reopening in RefreshLog and the sort started by the header click.
    window.csvLogfile.AfterOpen = [&whileWorking](TDataSet&) {
        whileWorking.push_back(OverrideShape());
    };
    QObject::connect(window.gridLog.model(), &QAbstractItemModel::layoutAboutToBeChanged,
                     [&whileWorking] { whileWorking.push_back(OverrideShape()); });
    fixture.Shown();
    window.OpenPace() = slow;
    window.RefreshLog();
    window.gridLog.SortPace(1) = slow;
    QHeaderView* header = window.gridLog.horizontalHeader();
    // A left click 5 pixels into header section 1 sorts by the date column, so Kalu 2, with the
    // earlier time, becomes row 0.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(whileWorking, (std::vector<std::optional<Qt::CursorShape>>(3, Qt::WaitCursor)));
    QCOMPARE(OverrideShape(), std::nullopt);
    // Two rows sort in much less than a second each: the pace knows now.
    QVERIFY(window.gridLog.SortPace(1).MsPerUnit() < 1.0);
    QCOMPARE(window.gridLog.model()->data(window.gridLog.model()->index(0, 0)).toString(),
             QStringLiteral("Kalu 2"));
}

void TestWaitCursor::smallLogShowsNone() {
    LogWindowFixture fixture;
    fixture.WriteLog({"Kalu 1;2006-02-01 10:00:00;App;weber"});
    TformLogfile& window = fixture.Window();
    std::vector<std::optional<Qt::CursorShape>> whileOpening;
    window.csvLogfile.AfterOpen = [&whileOpening](TDataSet&) {
        whileOpening.push_back(OverrideShape());
    };
    fixture.Shown();
    window.RefreshLog();
    // One entry at the default paces is not long work, so both the first opening and the refresh
    // record no override cursor.
    QCOMPARE(whileOpening, (std::vector<std::optional<Qt::CursorShape>>(2, std::nullopt)));
}

QTEST_MAIN(TestWaitCursor)
#include "tst_WaitCursor.moc"
