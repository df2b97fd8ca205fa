/*
 * Tests TLogGrid over a TLogGridModel fed by an in-memory LogTable. GridFixture gives the model
 * four columns, binds it to the log's data source, fixes font and size, hands the model to the
 * grid, opens the table and shows the grid. Each slot then drives the grid through navigator
 * calls, key clicks, header clicks, the scroll bar and resizes. It checks the rows, the current
 * row, the table's cursor (RecNo), the sort keys, column widths, palette and painted pixels, while
 * QAbstractItemModelTester watches the model the whole time.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "LogTable.h"
#include "app/grid/LogGrid.h"
#include "app/model/LogGridModel.h"

using namespace tavisto;
using tavisto::test::LogEntries;
using tavisto::test::LogTable;

namespace {

// A grid of the log window's size over an open in-memory log of count entries.
struct GridFixture {
    // With open false the table is left closed; each slot shown here uses the default and gets an
    // open table.
    explicit GridFixture(int count, bool open = true) : log(LogEntries(count)) {
        // The tests' column indices 0 to 3 follow this order of caption and field pairs.
        model.SetColumns({{"Kalu", "KALU"},
                          {"Datum", "DATUM"},
                          {"Anwendung", "ANWENDUNG"},
                          {"Benutzer", "BENUTZER"}},
                         "KALU");
        model.SetDataSource(&log.source);
        // A fixed font and grid size make the measured numbers reproducible: the 18-pixel rows, 17
        // visible rows and page size 34 in settings, and the digit-based widths in columnWidths.
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(11);
        grid.setFont(font);
        grid.resize(565, 315);
        // The table is opened only after the grid holds the model, so the rows arrive through a
        // grid that is already bound.
        grid.SetLogModel(&model);
        if (open) log.table.Open();
        grid.show();
        // A grid that never gets exposed only produces a warning; the test goes on and its own
        // checks decide.
        if (!QTest::qWaitForWindowExposed(&grid)) qWarning("grid not exposed");
    }

    // Reads through the model, so the text follows the model's current sort and filter rather than
    // the table's record order.
    QString Text(int row, int column) const {
        return model.data(model.index(row, column)).toString();
    }
    // The row under the viewport's top edge; rowAt gives -1 when no row is there.
    int TopRow() const { return grid.rowAt(0); }
    // Clicks 5 pixels inside the section's left edge at half the header's height; passing
    // Qt::ControlModifier is how the tests build a sort over several columns.
    void ClickHeader(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QHeaderView* header = grid.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    // Members are built in declaration order: the log first, then the model, and the tester takes
    // the model's address. They are destroyed in reverse, so the grid goes before the model and
    // the log it shows.
    LogTable log;
    TLogGridModel model;
    // Checks the model's signals and answers as long as the fixture lives, and fails the running
    // test through QtTest on any inconsistency.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    TLogGrid grid;
};

enum class Move { First, Prior, Next, Last };

}  // namespace

// Needed so QTest::addColumn<Move> and QFETCH can carry the enum; the macro has to sit outside any
// namespace.
Q_DECLARE_METATYPE(Move)

class TestLogGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settings();
    void navigator_data();
    void navigator();
    void navigatorScrollsNewRowToTop();
    void currentRowMovesTableCursor();
    void headerClicksSort();
    void ctrlClicksBuildSortOfSeveralColumns();
    void noSortOnRebuild();
    void incrementalSearch();
    void columnWidths_data();
    void columnWidths();
    void stickyColumnWidths();
    void fewerRowsKeepTheColumnWidths_data();
    void fewerRowsKeepTheColumnWidths();
    void stripesAndUnfocusedSelection();
    void gridLinesRunToTheBottom();
    void scrollHint();
    void everyRowShownWhenScrolledToTheEnd();
};

void TestLogGrid::settings() {
    GridFixture fixture(5);
    TLogGrid& grid = fixture.grid;
    QCOMPARE(grid.rowHeight(0), 18);
    QCOMPARE(grid.horizontalHeader()->height(), 18);
    QVERIFY(!grid.verticalHeader()->isVisible());
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!grid.horizontalHeader()->sectionsMovable());
    QVERIFY(grid.showGrid());
    QCOMPARE(grid.VisibleRowCount(), 17);
    // The page size 34 is checked against this fixture's grid size and font.
    QCOMPARE(fixture.model.PageSize(), 34);
    // Rows exist, but nothing is current until the grid or the user picks a row.
    QCOMPARE(grid.CurrentRow(), -1);
}

void TestLogGrid::navigator_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("expected");
    QTest::newRow("First, no current row") << 5 << -1 << Move::First << 0;
    QTest::newRow("First, from the middle") << 5 << 3 << Move::First << 0;
    QTest::newRow("First, no rows") << 0 << -1 << Move::First << -1;
    // Without a current row, Prior stays at -1, while Next goes to row 1, or to row 0 when only
    // one row exists.
    QTest::newRow("Prior, no current row") << 5 << -1 << Move::Prior << -1;
    QTest::newRow("Prior, at the first row") << 5 << 0 << Move::Prior << 0;
    QTest::newRow("Prior, from the middle") << 5 << 3 << Move::Prior << 2;
    QTest::newRow("Next, no current row") << 5 << -1 << Move::Next << 1;
    QTest::newRow("Next, no current row, one row") << 1 << -1 << Move::Next << 0;
    QTest::newRow("Next, no rows") << 0 << -1 << Move::Next << -1;
    QTest::newRow("Next, from the middle") << 5 << 2 << Move::Next << 3;
    QTest::newRow("Next, at the last row") << 5 << 4 << Move::Next << 4;
    QTest::newRow("Last, no current row, all rows visible") << 5 << -1 << Move::Last << 4;
    // 1000 rows, far more than one page of 34, so Last must reach past the rows read first.
    QTest::newRow("Last, many rows") << 1000 << -1 << Move::Last << 999;
    QTest::newRow("Last, at the last row") << 5 << 4 << Move::Last << 4;
    QTest::newRow("Last, no rows") << 0 << -1 << Move::Last << -1;
}

void TestLogGrid::navigator() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(Move, move);
    QFETCH(int, expected);
    GridFixture fixture(rows);
    // A current value of -1 leaves the grid with no current index at all.
    if (current >= 0) fixture.grid.setCurrentIndex(fixture.model.index(current, 0));
    switch (move) {
        case Move::First:
            fixture.grid.GoFirst();
            break;
        case Move::Prior:
            fixture.grid.GoPrior();
            break;
        case Move::Next:
            fixture.grid.GoNext();
            break;
        case Move::Last:
            fixture.grid.GoLast();
            break;
    }
    QCOMPARE(fixture.grid.CurrentRow(), expected);
    // The selection and the table cursor are checked only when a row is expected. In this unsorted
    // grid the table's RecNo equals the row index.
    if (expected >= 0) {
        QVERIFY(fixture.grid.selectionModel()->isRowSelected(expected, {}));
        QCOMPARE(fixture.log.table.RecNo(), expected);
    }
}

// A row that comes into view through the navigator becomes the top row.
void TestLogGrid::navigatorScrollsNewRowToTop() {
    GridFixture fixture(100);
    fixture.grid.GoFirst();
    QCOMPARE(fixture.TopRow(), 0);
    // Ends at the first row whose bottom reaches the viewport's height, so visible counts the rows
    // fully shown from the top.
    int visible = 0;
    while (fixture.grid.visualRect(fixture.model.index(visible, 0)).bottom() <
           fixture.grid.viewport()->height()) {
        ++visible;
    }
    for (int row = 1; row < visible; ++row) fixture.grid.GoNext();
    QCOMPARE(fixture.grid.CurrentRow(), visible - 1);
    QCOMPARE(fixture.TopRow(), 0);
    // Moving to row visible, which is not fully shown, scrolls that row to the top. Going back one
    // row then puts visible - 1 on top, because it now lies above the view.
    fixture.grid.GoNext();
    QCOMPARE(fixture.grid.CurrentRow(), visible);
    QCOMPARE(fixture.TopRow(), visible);
    fixture.grid.GoPrior();
    QCOMPARE(fixture.TopRow(), visible - 1);
    fixture.grid.GoLast();
    QCOMPARE(fixture.grid.CurrentRow(), 99);
    QVERIFY(fixture.grid.visualRect(fixture.model.index(99, 0)).isValid());
}

void TestLogGrid::currentRowMovesTableCursor() {
    GridFixture fixture(50);
    // Focus is needed so the key clicks below reach the grid.
    fixture.grid.setFocus();
    fixture.grid.GoFirst();
    QTest::keyClick(&fixture.grid, Qt::Key_Down);
    QTest::keyClick(&fixture.grid, Qt::Key_Down);
    QCOMPARE(fixture.grid.CurrentRow(), 2);
    QCOMPARE(fixture.log.table.RecNo(), 2);
    QTest::keyClick(&fixture.grid, Qt::Key_End);
    QCOMPARE(fixture.grid.CurrentRow(), 49);
    QCOMPARE(fixture.log.table.RecNo(), 49);
    QTest::keyClick(&fixture.grid, Qt::Key_Home);
    QCOMPARE(fixture.grid.CurrentRow(), 0);
    // The table's own moves leave the grid's current row alone.
    fixture.log.table.MoveBy(10);
    QCOMPARE(fixture.grid.CurrentRow(), 0);
}

// The first click sorts ascending and the second descending. After the third, Kalu 00000 leads
// again, but the sort keys are not checked there.
void TestLogGrid::headerClicksSort() {
    GridFixture fixture(40);
    fixture.ClickHeader(1);
    QCOMPARE(fixture.grid.SortHeader()->SortKeys(),
             (std::vector<TSortKey>{{1, Qt::AscendingOrder}}));
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00000"));
    fixture.ClickHeader(1);
    QCOMPARE(fixture.grid.SortHeader()->SortKeys(),
             (std::vector<TSortKey>{{1, Qt::DescendingOrder}}));
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00039"));
    QCOMPARE(fixture.Text(39, 0), QStringLiteral("Kalu 00000"));
    fixture.ClickHeader(1);
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00000"));
    fixture.log.table.First();
    QCOMPARE(fixture.log.table.FieldByName("KALU").DisplayText(), std::string("Kalu 00000"));
}

// Sort by BENUTZER ascending, then DATUM descending. User is row % 3, so rows 0 to 9 are the ten
// user0 entries, with 27 the latest. Row 10 starts user1 with 28, as the expected rows show.
void TestLogGrid::ctrlClicksBuildSortOfSeveralColumns() {
    GridFixture fixture(30);
    fixture.ClickHeader(3, Qt::ControlModifier);
    fixture.ClickHeader(1, Qt::ControlModifier);
    fixture.ClickHeader(1, Qt::ControlModifier);
    QCOMPARE(fixture.grid.SortHeader()->SortKeys(),
             (std::vector<TSortKey>{{3, Qt::AscendingOrder}, {1, Qt::DescendingOrder}}));
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00027"));
    QCOMPARE(fixture.Text(10, 0), QStringLiteral("Kalu 00028"));
    fixture.ClickHeader(3, Qt::ControlModifier);
    // A third Ctrl-click on column 3 (ascending, then descending, then this) removes that column
    // from the keys.
    fixture.ClickHeader(3, Qt::ControlModifier);
    QCOMPARE(fixture.grid.SortHeader()->SortKeys(),
             (std::vector<TSortKey>{{1, Qt::DescendingOrder}}));
    // A plain click drops the sort of several columns.
    fixture.ClickHeader(1, Qt::ControlModifier);
    fixture.ClickHeader(2, Qt::ControlModifier);
    // A plain click replaces all keys with one ascending key on the clicked column.
    fixture.ClickHeader(0);
    QCOMPARE(fixture.grid.SortHeader()->SortKeys(),
             (std::vector<TSortKey>{{0, Qt::AscendingOrder}}));
}

void TestLogGrid::noSortOnRebuild() {
    GridFixture fixture(30);
    fixture.ClickHeader(0);
    fixture.ClickHeader(0);
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00029"));
    // Closing and reopening the table rebuilds the model: the rows come back in file order and the
    // sort is gone.
    fixture.log.table.Close();
    fixture.log.table.Open();
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00000"));
    QVERIFY(fixture.grid.SortHeader()->SortKeys().empty());
}

void TestLogGrid::incrementalSearch() {
    GridFixture fixture(300);
    fixture.grid.setFocus();
    // Typed lowercase, the text still finds Kalu 00140, and each further key narrows the search,
    // so "7" moves on to 147.
    QTest::keyClicks(&fixture.grid, "kalu 0014");
    QCOMPARE(fixture.grid.CurrentRow(), 140);
    QTest::keyClicks(&fixture.grid, "7");
    QCOMPARE(fixture.grid.CurrentRow(), 147);
    QCOMPARE(fixture.log.table.RecNo(), 147);
    // After a pause the typed text starts afresh, searching on from the current row and
    // wrapping around.
    QTest::qWait(TLogGrid::kSearchPauseMs + 100);
    // From row 147 nothing further down matches, so the search wraps to row 120. Text with no
    // match leaves the current row where it was.
    QTest::keyClicks(&fixture.grid, "Kalu 0012");
    QCOMPARE(fixture.grid.CurrentRow(), 120);
    QTest::qWait(TLogGrid::kSearchPauseMs + 100);
    QTest::keyClicks(&fixture.grid, "nothing like it");
    QCOMPARE(fixture.grid.CurrentRow(), 120);
}

void TestLogGrid::columnWidths_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("no rows") << 0;
    QTest::newRow("rows") << 3;
}

void TestLogGrid::columnWidths() {
    QFETCH(int, rows);
    GridFixture fixture(rows);
    fixture.grid.FitColumns();
    const int digit = QFontMetrics(fixture.grid.font()).horizontalAdvance('0');
    const std::vector<int> displayWidths = {14, 26, 24, 24};
    for (int column = 0; column < 4; ++column) {
        const int caption = fixture.grid.SortHeader()->CaptionWidth(column);
        // Content width is the column's display width in digits times the digit's advance plus 4.
        // With a 6-pixel digit, column 0 would need 14 * 6 + 4 = 88 pixels. With no rows, only the
        // caption counts.
        const int content = rows > 0 ? displayWidths[column] * digit + 4 : 0;
        QCOMPARE(fixture.grid.columnWidth(column), std::max(caption, content));
        // Whatever the fit, no column is narrower than its caption text.
        QVERIFY(
            fixture.grid.columnWidth(column) >=
            QFontMetrics(fixture.grid.font())
                .horizontalAdvance(fixture.model.headerData(column, Qt::Horizontal).toString()));
    }
}

// The columns keep their shares of the width when the grid is resized.
void TestLogGrid::stickyColumnWidths() {
    GridFixture fixture(3);
    fixture.grid.FitColumns();
    std::vector<double> shares;
    for (int column = 0; column < 4; ++column) {
        shares.push_back(double(fixture.grid.columnWidth(column)) /
                         fixture.grid.viewport()->width());
    }
    fixture.grid.resize(900, 315);
    for (int column = 0; column < 4; ++column) {
        const double expected = shares[column] * fixture.grid.viewport()->width();
        // Each column keeps its share of the viewport width, within 0.5 pixel of rounding.
        QVERIFY(std::abs(fixture.grid.columnWidth(column) - expected) <= 0.5);
    }
    // A column the user resized keeps its new share.
    fixture.grid.horizontalHeader()->resizeSection(0, 200);
    // After the user drags column 0 to 200 pixels, its share is taken from the viewport width at
    // that moment, and later resizes scale from it.
    const double share = 200.0 / fixture.grid.viewport()->width();
    fixture.grid.resize(450, 315);
    QCOMPARE(fixture.grid.columnWidth(0), qRound(share * fixture.grid.viewport()->width()));
}

void TestLogGrid::fewerRowsKeepTheColumnWidths_data() {
    QTest::addColumn<QString>("shown");
    QTest::newRow("some rows") << QStringLiteral("Kalu 00001");
    QTest::newRow("no rows") << QStringLiteral("nowhere");
}

// Columns fitted to rows and then widened with the grid stay as wide when a filter shows fewer
// rows, or none, and when it is taken away again.
void TestLogGrid::fewerRowsKeepTheColumnWidths() {
    QFETCH(QString, shown);
    GridFixture fixture(30);
    fixture.grid.FitColumns();
    fixture.grid.resize(880, 315);
    const std::vector<int> widths = fixture.grid.ColumnWidths();
    TLogFilter filter;
    // An Only condition on column 0; the "nowhere" row matches no entry and empties the grid.
    filter.Add(TFilterCondition::Text(TFilterCondition::TKind::Only, 0, shown));
    fixture.model.SetFilter(filter);
    QVERIFY(fixture.model.rowCount() < 30);
    QCOMPARE(fixture.grid.ColumnWidths(), widths);
    fixture.model.SetFilter(TLogFilter());
    QCOMPARE(fixture.model.rowCount(), 30);
    QCOMPARE(fixture.grid.ColumnWidths(), widths);
    // Reopening the table still keeps the widths that were fitted and then widened.
    fixture.log.table.Close();
    fixture.log.table.Open();
    QCOMPARE(fixture.grid.ColumnWidths(), widths);
}

// The current row is shown also while the grid has not the focus.
void TestLogGrid::stripesAndUnfocusedSelection() {
    GridFixture fixture(5);
    const QPalette& colours = fixture.grid.palette();
    QVERIFY(fixture.grid.alternatingRowColors());
    // The stripes are the application palette's ToolTipBase and Light colours. The highlight, in
    // both the active and the inactive group, is visible and differs from both stripes, so the
    // current row shows without focus.
    QCOMPARE(colours.color(QPalette::AlternateBase),
             QApplication::palette().color(QPalette::ToolTipBase));
    QCOMPARE(colours.color(QPalette::Base), QApplication::palette().color(QPalette::Light));
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        QVERIFY(colours.color(group, QPalette::Highlight).alpha() > 0);
        QVERIFY(colours.color(group, QPalette::Highlight) != colours.color(group, QPalette::Base));
        QVERIFY(colours.color(group, QPalette::Highlight) !=
                colours.color(group, QPalette::AlternateBase));
    }
}

void TestLogGrid::gridLinesRunToTheBottom() {
    GridFixture fixture(2);
    fixture.grid.FitColumns();
    const QImage image = fixture.grid.viewport()->grab().toImage();
    // The last pixel column of column 0, where its vertical grid line is drawn.
    const int x = fixture.grid.columnViewportPosition(0) + fixture.grid.columnWidth(0) - 1;
    const int below = image.height() - 5;
    // Two 18-pixel rows end at y 36, so a point below 54 lies well under the last row.
    QVERIFY(below > 3 * 18);
    // The line below the rows has the same colour as inside row 1 (y 23) and differs from the
    // background 5 pixels to its left, so the line goes on past the rows.
    QCOMPARE(image.pixelColor(x, below), image.pixelColor(x, 18 + 5));
    QVERIFY(image.pixelColor(x, below) != image.pixelColor(x - 5, below));
}

void TestLogGrid::scrollHint() {
    GridFixture fixture(200);
    // The hint appears only while the slider is held down; it is released again at the end.
    fixture.grid.verticalScrollBar()->setSliderDown(true);
    fixture.grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    fixture.grid.verticalScrollBar()->setSliderPosition(120);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("Kalu 00120")), qPrintable(QToolTip::text()));
    // The hint names the KALU of row 120 and its 1-based position out of the row count.
    QVERIFY(QToolTip::text().contains(QStringLiteral("121 / 200")));
    fixture.grid.verticalScrollBar()->setSliderDown(false);
}

void TestLogGrid::everyRowShownWhenScrolledToTheEnd() {
    GridFixture fixture(250);
    // More than two pages of 34 rows, so reaching the end takes several page steps.
    QVERIFY(250 > 2 * fixture.model.PageSize());
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(&fixture.grid, Qt::Key_PageDown);
        // Each grab paints the viewport, so the rows on the way are drawn as the user would see
        // them.
        fixture.grid.viewport()->grab();
    }
    QVERIFY(fixture.grid.viewport()->rect().contains(
        fixture.grid.visualRect(fixture.model.index(249, 0))));
    for (int row = 0; row < 250; ++row) {
        // Every row holds its own entry: KALU padded to five digits, and user row % 3.
        QCOMPARE(fixture.Text(row, 0), QStringLiteral("Kalu %1").arg(row, 5, 10, QChar('0')));
        QCOMPARE(fixture.Text(row, 3), QStringLiteral("user%1").arg(row % 3));
    }
}

// Creates the application object the widgets need; the moc include below is required because the
// Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestLogGrid)
#include "tst_LogGrid.moc"
