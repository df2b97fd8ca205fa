#include <QApplication>
#include <QImage>
#include <QtTest>

#include "DarkPalette.h"
#include "LogWindowFixture.h"
#include "app/grid/StripedPalette.h"

using namespace tavisto;
using tavisto::test::DarkPalette;
using tavisto::test::LogWindowFixture;
using tavisto::test::StrongestContrast;

namespace {

// The colour of a row's background where no text is: near the right end of the last column.
QColor RowBackground(TLogGrid& grid, const QImage& viewport, int row) {
    const int y = grid.rowViewportPosition(row) + TLogGrid::kRowHeight / 2;
    return viewport.pixelColor(grid.viewport()->width() - 4, y);
}

}  // namespace

class TestDarkPalette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { original_ = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(original_); }
    void stripesKeepTextReadable_data();
    void stripesKeepTextReadable();
    void windowFollowsTheDarkPalette_data();
    void windowFollowsTheDarkPalette();
    void glyphsAreDrawnForTheScreensPixels();

private:
    QPalette original_;
};

void TestDarkPalette::stripesKeepTextReadable_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("describedColours");
    QTest::newRow("light") << QApplication::style()->standardPalette() << true;
    QTest::newRow("dark") << DarkPalette() << false;
}

// Light rows alternate between the button highlight and the tooltip background; where text
// cannot be read on those, the palette's own base colours take their place.
void TestDarkPalette::stripesKeepTextReadable() {
    QFETCH(QPalette, palette);
    QFETCH(bool, describedColours);
    const QPalette striped = StripedPalette(palette);
    const QColor text = striped.color(QPalette::Text);
    QVERIFY(ContrastRatio(striped.color(QPalette::Base), text) >= kReadableContrast);
    QVERIFY(ContrastRatio(striped.color(QPalette::AlternateBase), text) >= kReadableContrast);
    QVERIFY(striped.color(QPalette::Base) != striped.color(QPalette::AlternateBase));
    QCOMPARE(striped.color(QPalette::Base) == palette.color(QPalette::Light), describedColours);
    QCOMPARE(striped.color(QPalette::AlternateBase) == palette.color(QPalette::ToolTipBase),
             describedColours);
}

void TestDarkPalette::windowFollowsTheDarkPalette_data() {
    QTest::addColumn<bool>("darkFromTheStart");
    QTest::newRow("dark from the start") << true;
    QTest::newRow("switched to dark while shown") << false;
}

// The rows as painted keep white text readable, and the navigator's glyphs and the window icon
// are drawn in the light button text.
void TestDarkPalette::windowFollowsTheDarkPalette() {
    QFETCH(bool, darkFromTheStart);
    if (darkFromTheStart) QApplication::setPalette(DarkPalette());
    LogWindowFixture fixture;
    fixture.WriteLog(
        {"a;2006-02-01 10:00:00;x;y", "b;2006-02-01 10:00:01;x;y", "c;2006-02-01 10:00:02;x;y"});
    TformLogfile& window = fixture.Shown();
    if (!darkFromTheStart) {
        QApplication::setPalette(DarkPalette());
        // The new palette reaches the widgets through posted events.
        QCoreApplication::processEvents();
    }
    const QColor white(Qt::white);
    const QImage rows = window.gridLog.viewport()->grab().toImage();
    for (const int row : {1, 2}) {
        QVERIFY2(
            ContrastRatio(RowBackground(window.gridLog, rows, row), white) >= kReadableContrast,
            qPrintable(RowBackground(window.gridLog, rows, row).name()));
    }
    QVERIFY(RowBackground(window.gridLog, rows, 1) != RowBackground(window.gridLog, rows, 2));
    // The current row, in the highlight, keeps its own text readable.
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    QVERIFY(ContrastRatio(RowBackground(window.gridLog, rows, 0),
                          DarkPalette().color(QPalette::HighlightedText)) >= kReadableContrast);
    const QColor face = DarkPalette().color(QPalette::Button);
    for (TNavigatorButton* button :
         {&window.btnLast, &window.btnFirst, &window.btnPrior, &window.btnNext}) {
        QVERIFY(StrongestContrast(button->grab().toImage(), face) >= kReadableContrast);
    }
    const QImage icon = window.windowIcon().pixmap(QSize(16, 16)).toImage();
    QCOMPARE(icon.pixelColor(1, 8), white);
}

// At a device-pixel ratio of 2 a 16-pixel glyph is drawn with 32 x 32 pixels, not enlarged.
void TestDarkPalette::glyphsAreDrawnForTheScreensPixels() {
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Window();
    for (const QIcon& icon : {window.btnFirst.icon(), window.windowIcon()}) {
        const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
    }
    // The bar of First: 2 pixels wide at the design size, 4 at twice the ratio.
    const QImage first = window.btnFirst.icon().pixmap(QSize(16, 16), 2.0).toImage();
    for (int x = 6; x < 10; ++x) QCOMPARE(first.pixelColor(x, 16).alpha(), 255);
    QCOMPARE(first.pixelColor(5, 16).alpha(), 0);
}

QTEST_MAIN(TestDarkPalette)
#include "tst_DarkPalette.moc"
