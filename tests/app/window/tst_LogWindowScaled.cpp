/*
 * Checks that the log window ends up entirely on one screen when the platform is scaled by two and
 * each screen, measured in logical pixels, is smaller than the window. main writes a screen layout
 * for the offscreen platform and sets the platform and scale factor through environment variables
 * before the QApplication is built. Each test shows the window through LogWindowFixture and polls
 * until its frame, title bar included, lies inside one screen's available area. The second test
 * first stores a place in the viewer settings file that spans both screens.
 */
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "LogWindowFixture.h"
#include "app/common/MessageDialog.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

// Prints a frame as "x,y wxh", so a failed check shows where the window was.
QString Described(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Whether the whole window, frame and title bar included, lies on one screen.
bool FullyOnAScreen(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const auto screens = QGuiApplication::screens();
    // True only when one screen's available area holds the whole frame; a frame split across both
    // screens counts as off, and with no screens the result is false.
    return std::any_of(screens.begin(), screens.end(), [&frame](const QScreen* screen) {
        return screen->availableGeometry().contains(frame);
    });
}

}  // namespace

// The window at twice the size, on two screens of 1280 × 720 pixels (640 × 360 at this scale,
// less than the window's own height with its title bar), the second beside the first and
// higher up.
class TestLogWindowScaled : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstWindowIsFullyOnTheScreen();
    void keptPlaceAcrossTheScreensIsMovedOntoOne();
};

void TestLogWindowScaled::firstWindowIsFullyOnTheScreen() {
    // 1280 × 720 device pixels at factor 2 are 640 × 360 logical pixels; without this the other
    // checks could pass on an ordinary screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(640, 360));
    LogWindowFixture fixture;
    fixture.WriteLog(test::LogEntries(0, 30, QStringLiteral("weber")));
    TformLogfile& window = fixture.Shown();
    QTRY_VERIFY2(FullyOnAScreen(window), qPrintable(Described(window.frameGeometry())));
    // The window is not shrunk below its minimum size to make it fit.
    QVERIFY(window.frameGeometry().height() >= TformLogfile::kMinimumOuterSize);
    fixture.DropWindow();
    // What was kept is used again, and still fits.
    TformLogfile& again = fixture.Shown();
    QTRY_VERIFY2(FullyOnAScreen(again), qPrintable(Described(again.frameGeometry())));
}

void TestLogWindowScaled::keptPlaceAcrossTheScreensIsMovedOntoOne() {
    LogWindowFixture fixture;
    {
        QSettings settings(fixture.ViewerSettingsPath(), QSettings::IniFormat);
        // Left 500 plus width 700 crosses x = 640, where the second screen starts, and height 450
        // exceeds the 360 of either screen.
        settings.setValue("Fenster/Links", 500);
        settings.setValue("Fenster/Oben", 100);
        settings.setValue("Fenster/Breite", 700);
        settings.setValue("Fenster/Hoehe", 450);
    }
    TformLogfile& window = fixture.Shown();
    QTRY_VERIFY2(FullyOnAScreen(window), qPrintable(Described(window.frameGeometry())));
}

int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    // The second screen starts at x 1280, beside the first, and 300 pixels higher;
    // windowFrameMargins asks the offscreen platform for frames, so frameGeometry includes a title
    // bar.
    file.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "links", "x": 0, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96},
        {"name": "rechts", "x": 1280, "y": -300, "width": 1280, "height": 720, "logicalDpi": 96}
    ]})");
    file.close();
    // Both variables are set before the QApplication below exists, because the platform and the
    // scale factor are read when it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    TestLogWindowScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LogWindowScaled.moc"
