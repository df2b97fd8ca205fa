#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "LogWindowFixture.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

QList<QByteArray> Entries(int count) {
    return test::LogEntries(0, count, QStringLiteral("weber"));
}

void ClickHeader(TformLogfile& window, int column) {
    QHeaderView* header = window.gridLog.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void ClickRow(TformLogfile& window, int row) {
    TLogGrid& grid = window.gridLog;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.model()->index(row, 0)).center());
}

bool RowInView(TformLogfile& window, int row) {
    const TLogGrid& grid = window.gridLog;
    return row >= 0 &&
           grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(row, 0)));
}

// The colour the grid paints at the left of a row, as the user sees it.
QColor RowColour(TformLogfile& window, int row) {
    TLogGrid& grid = window.gridLog;
    const QRect cell = grid.visualRect(grid.model()->index(row, 1));
    return grid.viewport()->grab().toImage().pixelColor(cell.center());
}

}  // namespace

// What the user sees as the current row is the row the keys, the navigator and Ctrl+C act on.
class TestLogWindowCurrentRow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRowIsCurrentAndShownAtStart();
    void keysReachTheGridFromTheButtons_data();
    void keysReachTheGridFromTheButtons();
    void sortKeepsTheCurrentEntryInView_data();
    void sortKeepsTheCurrentEntryInView();
};

// The focus stays on "Schließen", yet the first row is current and drawn as such.
void TestLogWindowCurrentRow::firstRowIsCurrentAndShownAtStart() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(5));
    TformLogfile& window = fixture.Shown();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), &window.btnClose);
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    QCOMPARE(window.csvLogfile.CurrentRowIndex(), 0);
    QVERIFY(window.gridLog.selectionModel()->isRowSelected(0, {}));
    QVERIFY(RowColour(window, 0) != RowColour(window, 2));
    // Next goes on to the second row, as it did from no current row.
    window.btnNext.click();
    QCOMPARE(window.gridLog.CurrentRow(), 1);
}

void TestLogWindowCurrentRow::keysReachTheGridFromTheButtons_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("current");
    QTest::newRow("Down") << int(Qt::Key_Down) << 1;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << -2;
    QTest::newRow("End") << int(Qt::Key_End) << 99;
}

// With the focus on a button, the grid's keys still move its current row, and Ctrl+C copies
// that row.
void TestLogWindowCurrentRow::keysReachTheGridFromTheButtons() {
    QFETCH(int, key);
    QFETCH(int, current);
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(100));
    TformLogfile& window = fixture.Shown();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window.btnClose, static_cast<Qt::Key>(key));
    QCOMPARE(QApplication::focusWidget(), &window.btnClose);
    const int row = window.gridLog.CurrentRow();
    if (current == -2) {
        QVERIFY2(row > 5, qPrintable(QString::number(row)));
    } else {
        QCOMPARE(row, current);
    }
    QVERIFY(RowInView(window, row));
    QApplication::clipboard()->clear();
    QTest::keyClick(&window.btnClose, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().startsWith(test::LogKalu(row) + '\t'));
    QVERIFY(window.isVisible());
}

void TestLogWindowCurrentRow::sortKeepsTheCurrentEntryInView_data() {
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("sortedRow");
    QTest::newRow("row 5, newest first") << 5 << 2 << 194;
    QTest::newRow("row 150, oldest first") << 150 << 1 << 150;
    QTest::newRow("the last row, newest first") << 199 << 2 << 0;
}

// A sort moves the current entry to its new row, and the view goes with it; the keys then act
// on what the user sees.
void TestLogWindowCurrentRow::sortKeepsTheCurrentEntryInView() {
    QFETCH(int, clicked);
    QFETCH(int, clicks);
    QFETCH(int, sortedRow);
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(200));
    TformLogfile& window = fixture.Shown();
    TLogGrid& grid = window.gridLog;
    grid.scrollTo(grid.model()->index(clicked, 0));
    ClickRow(window, clicked);
    QCOMPARE(grid.CurrentRow(), clicked);
    for (int click = 0; click < clicks; ++click) ClickHeader(window, 1);
    QCOMPARE(grid.CurrentRow(), sortedRow);
    QCOMPARE(test::CellText(window, sortedRow, 0), test::LogKalu(clicked));
    QVERIFY(RowInView(window, sortedRow));
    // Ctrl+Home shows and copies the first row.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid.CurrentRow(), 0);
    QVERIFY(RowInView(window, 0));
}

QTEST_MAIN(TestLogWindowCurrentRow)
#include "tst_LogWindowCurrentRow.moc"
