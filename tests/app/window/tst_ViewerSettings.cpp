/*
 * Tests the viewer's own settings file, which keeps the window's position, size, maximized state
 * and column widths. ReadWindowPlace, WriteWindowPlace and IsOnAScreen are called directly; other
 * tests show a window through LogWindowFixture, drop it so that it writes its place, and show the
 * next, which reads that place back. A kept place is simulated by writing the "Fenster" keys with
 * QSettings before the window is shown. Windows placed off the screen, partly off it or too large
 * are checked for where they end up.
 */
#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QtTest>

#include "LogWindowFixture.h"
#include "app/common/ScreenPlace.h"
#include "app/window/ViewerSettings.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

// Entries that share date, application and user and differ only in the Kalu text.
QList<QByteArray> Entries(int count) {
    QList<QByteArray> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back("Kalu " + QByteArray::number(i) + ";2006-02-01 10:00:00;App;weber");
    }
    return entries;
}

// A missing or unreadable file gives an empty array.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The window's place, size and column widths, kept in the viewer's own settings file.
class TestViewerSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextWindowComesBackAsTheLastWasLeft();
    void placeOffEveryScreenIsNotUsed();
    void isOnAScreen_data();
    void isOnAScreen();
    void unreadableValuesAreLeftOut_data();
    void unreadableValuesAreLeftOut();
    void maximizedWindowKeepsItsOtherPlace();
    void widthsOfAnEmptyGridAreNotKept();
    void widthsDoNotGrowFromStartToStart();
    void placePartlyOffScreenIsMovedOntoIt_data();
    void placePartlyOffScreenIsMovedOntoIt();
};

// Two windows, one after the other, over one settings folder; tavisto.ini stays as it was.
void TestViewerSettings::nextWindowComesBackAsTheLastWasLeft() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(5));
    const QString suiteSettings = fixture.SettingsFolder() + QStringLiteral("tavisto.ini");
    {
        QFile ini(suiteSettings);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The suite's own settings file, whose bytes must stay as they are after the viewer writes
        // its place.
        ini.write("[Pfade]\r\n");
    }
    std::vector<int> widths;
    {
        TformLogfile& first = fixture.Shown();
        // Move and resize set the window's place and size; the widths of columns 0 and 3 follow by
        // hand.
        first.move(40, 30);
        first.resize(700, 450);
        first.gridLog.horizontalHeader()->resizeSection(0, 150);
        first.gridLog.horizontalHeader()->resizeSection(3, 90);
        widths = first.gridLog.ColumnWidths();
        QCOMPARE(widths[0], 150);
        // The window is dropped inside the block so the reference to it is never used afterwards;
        // dropping writes the settings read below.
        fixture.DropWindow();
    }
    QVERIFY(QFile::exists(fixture.ViewerSettingsPath()));
    QCOMPARE(FileBytes(suiteSettings), QByteArray("[Pfade]\r\n"));

    TformLogfile& second = fixture.Shown();
    QCOMPARE(second.pos(), QPoint(40, 30));
    QCOMPARE(second.size(), QSize(700, 450));
    QCOMPARE(second.gridLog.ColumnWidths(), widths);
    // The kept widths count as the user's, so they are not fitted to the rows again.
    QVERIFY(second.gridLog.UserWidths());
    QCOMPARE(second.gridLog.model()->rowCount(), 5);
}

void TestViewerSettings::placeOffEveryScreenIsNotUsed() {
    // A window shown without settings gives the centre used for comparison.
    LogWindowFixture centred;
    const QPoint centre = centred.Shown().frameGeometry().center();
    LogWindowFixture fixture;
    {
        QSettings settings(fixture.ViewerSettingsPath(), QSettings::IniFormat);
        settings.setValue("Fenster/Links", 5000);
        settings.setValue("Fenster/Oben", -3000);
        settings.setValue("Fenster/Breite", 600);
        settings.setValue("Fenster/Hoehe", 400);
    }
    TformLogfile& window = fixture.Shown();
    // The kept size is used although the position is not.
    QCOMPARE(window.size(), QSize(600, 400));
    QVERIFY(window.pos() != QPoint(5000, -3000));
    QVERIFY(IsOnAScreen(window.pos(), window.frameGeometry().size()));
    // Centred, as a window without settings is.
    QVERIFY((window.frameGeometry().center() - centre).manhattanLength() <= 2);
}

void TestViewerSettings::isOnAScreen_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("onAScreen");
    // The rows are placed relative to the primary screen's available area, for a window of 581 ×
    // 362 in the test.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("inside") << screen.topLeft() + QPoint(10, 10) << true;
    // 500 pixels off to the left still leaves the title on screen, which is enough.
    QTest::newRow("left part off") << screen.topLeft() + QPoint(-500, 10) << true;
    // right() is the last pixel column, so x = right − 39 leaves 40 pixels of the title on screen;
    // 30 pixels are not enough.
    QTest::newRow("40 pixels of the title left") << QPoint(screen.right() - 39, 10) << true;
    QTest::newRow("30 pixels of the title left") << QPoint(screen.right() - 29, 10) << false;
    // A title bar 15 pixels above the screen, or with only 5 rows left at the bottom, cannot be
    // taken.
    QTest::newRow("title bar above") << screen.topLeft() + QPoint(10, -15) << false;
    QTest::newRow("title bar below") << QPoint(10, screen.bottom() - 4) << false;
    QTest::newRow("far off") << QPoint(20000, 20000) << false;
}

void TestViewerSettings::isOnAScreen() {
    QFETCH(QPoint, position);
    QFETCH(bool, onAScreen);
    QCOMPARE(tavisto::IsOnAScreen(position, QSize(581, 362)), onAScreen);
}

void TestViewerSettings::unreadableValuesAreLeftOut_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("position");
    QTest::addColumn<bool>("size");
    QTest::addColumn<int>("widths");
    // A negative Links is accepted, and a zero width among four is kept.
    QTest::newRow("all there") << QByteArray(
                                      "[Fenster]\nLinks=-20\nOben=10\nBreite=600\nHoehe=400\n"
                                      "[Raster]\nSpaltenbreiten=100, 0, 120, 300\n")
                               << true << true << 4;
    // One word drops its whole value: Links makes the position unreadable even though Oben is a
    // number, Hoehe drops the size, and one word among the widths drops all of them.
    QTest::newRow("words") << QByteArray(
                                  "[Fenster]\nLinks=links\nOben=10\nBreite=600\nHoehe=x\n"
                                  "[Raster]\nSpaltenbreiten=100, breit, 120, 300\n")
                           << false << false << 0;
    // Without Links and Oben there is no position; sizes of 0 or below, or a negative column
    // width, are not kept either.
    QTest::newRow("no sizes") << QByteArray(
                                     "[Fenster]\nBreite=0\nHoehe=-5\n[Raster]\n"
                                     "Spaltenbreiten=100, -1\n")
                              << false << false << 0;
    // A width of 99999999 is refused, which also drops the size.
    QTest::newRow("too big") << QByteArray("[Fenster]\nBreite=99999999\nHoehe=400\n") << false
                             << false << 0;
    // Bytes that are no INI text give neither position, size nor widths.
    QTest::newRow("not an INI file") << QByteArray("\x01\x02\xFF") << false << false << 0;
}

void TestViewerSettings::unreadableValuesAreLeftOut() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, position);
    QFETCH(bool, size);
    QFETCH(int, widths);
    QTemporaryDir folder;
    const QString file = folder.filePath("viewer.ini");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ini);
    out.close();
    // Position and size come back as optionals and the widths as a vector that is empty when
    // nothing could be read.
    const TWindowPlace place = ReadWindowPlace(file);
    QCOMPARE(place.position.has_value(), position);
    QCOMPARE(place.size.has_value(), size);
    QCOMPARE(static_cast<int>(place.columnWidths.size()), widths);
    if (position) QCOMPARE(*place.position, QPoint(-20, 10));
}

// Closed maximized, the window opens maximized, and un-maximized it goes back to where it was
// before.
void TestViewerSettings::maximizedWindowKeepsItsOtherPlace() {
    QTemporaryDir folder;
    const QString file = folder.filePath("viewer.ini");
    WriteWindowPlace(file, {QPoint(15, 25), QSize(640, 480), false, {50, 60, 70, 80}});
    // Without position, size or widths, this second write changes only the maximized flag, so the
    // values of the first write still come back.
    WriteWindowPlace(file, {std::nullopt, std::nullopt, true, {}});
    const TWindowPlace place = ReadWindowPlace(file);
    QVERIFY(place.maximized);
    QCOMPARE(place.position, QPoint(15, 25));
    QCOMPARE(place.size, QSize(640, 480));
    QCOMPARE(place.columnWidths, (std::vector<int>{50, 60, 70, 80}));
}

// Columns of an empty grid only fit their captions; the next start with rows fits them to
// the rows.
void TestViewerSettings::widthsOfAnEmptyGridAreNotKept() {
    LogWindowFixture fixture;
    fixture.WriteLog({});
    fixture.Shown();
    fixture.DropWindow();
    // After an empty log the size is kept, but no widths.
    QVERIFY(ReadWindowPlace(fixture.ViewerSettingsPath()).size.has_value());
    QVERIFY(ReadWindowPlace(fixture.ViewerSettingsPath()).columnWidths.empty());
    fixture.WriteLog(Entries(3));
    TformLogfile& window = fixture.Shown();
    // With no kept widths, each of the 4 columns is fitted to the 3 rows.
    QVERIFY(!window.gridLog.UserWidths());
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(window.gridLog.columnWidth(column), window.gridLog.FittedColumnWidth(column));
    }
}

// Closed maximized, the window comes back maximized by the window manager after it was shown
// at its own size: the columns are as wide as they were, start after start.
void TestViewerSettings::widthsDoNotGrowFromStartToStart() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(5));
    const auto maximize = [](TformLogfile& window) {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QTRY_VERIFY(window.width() > 700);
        // Handles pending events, so the grid reacts to the new size before its widths are read.
        QCoreApplication::processEvents();
    };
    maximize(fixture.Shown());
    const std::vector<int> widths = fixture.Window().gridLog.ColumnWidths();
    const int width = fixture.Window().width();
    fixture.DropWindow();
    for (int start = 0; start < 3; ++start) {
        // The next window is set to its normal state before it is shown, so it appears at its own
        // size first and is maximized after.
        fixture.Window().setWindowState(Qt::WindowNoState);
        TformLogfile& window = fixture.Shown();
        maximize(window);
        // Each start must reach the same width as the first maximized window.
        QCOMPARE(window.width(), width);
        const std::vector<int> now = window.gridLog.ColumnWidths();
        for (std::size_t column = 0; column < widths.size(); ++column) {
            // One pixel of difference is allowed for rounding when widths are scaled.
            QVERIFY2(std::abs(now[column] - widths[column]) <= 1,
                     qPrintable(QStringLiteral("start %1, column %2: %3 instead of %4")
                                    .arg(start)
                                    .arg(column)
                                    .arg(now[column])
                                    .arg(widths[column])));
        }
        fixture.DropWindow();
    }
}

void TestViewerSettings::placePartlyOffScreenIsMovedOntoIt_data() {
    QTest::addColumn<QRect>("kept");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("right edge off") << QRect(screen.right() - 200, screen.top() + 40, 600, 400);
    QTest::newRow("left edge off") << QRect(screen.left() - 300, screen.top() + 40, 600, 400);
    QTest::newRow("bottom edge off") << QRect(screen.left() + 20, screen.bottom() - 150, 600, 400);
    // 300 pixels wider and 200 higher than the screen, so the window must also be made smaller.
    QTest::newRow("larger than the screen")
        << QRect(screen.topLeft(), screen.size() + QSize(300, 200));
}

// A place of which the title bar could be taken, but not the whole window, is moved (and a
// window too large for the screen made smaller) until all of it is on the screen.
void TestViewerSettings::placePartlyOffScreenIsMovedOntoIt() {
    QFETCH(QRect, kept);
    LogWindowFixture fixture;
    {
        QSettings settings(fixture.ViewerSettingsPath(), QSettings::IniFormat);
        settings.setValue("Fenster/Links", kept.left());
        settings.setValue("Fenster/Oben", kept.top());
        settings.setValue("Fenster/Breite", kept.width());
        settings.setValue("Fenster/Hoehe", kept.height());
    }
    TformLogfile& window = fixture.Shown();
    const QRect screen = window.screen()->availableGeometry();
    // Polls because the window may be moved only after it is shown.
    QTRY_VERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    // A window that fits keeps its size.
    if (screen.width() > kept.width() + 50 && screen.height() > kept.height() + 50) {
        // The size is checked only when the screen exceeds the kept size by more than 50 pixels
        // each way, room for the frame; the row larger than the screen never checks it.
        QCOMPARE(window.size(), kept.size());
    }
}

QTEST_MAIN(TestViewerSettings)
#include "tst_ViewerSettings.moc"
