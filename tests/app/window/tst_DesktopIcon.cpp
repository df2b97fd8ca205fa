#include <QImageReader>
#include <QtTest>

#include "app/grid/Glyphs.h"

using namespace tavisto;

// The desktop entry's scalable icon is the window's icon redrawn on its 16 x 16 pixel grid, so
// a change to one of them must be made to the other.
class TestDesktopIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTheWindowIcon();
    void staysSharpWhenScaled_data();
    void staysSharpWhenScaled();
};

namespace {

constexpr int kDesignSize = 16;

QImage DesktopIcon(int size) {
    QImageReader reader(QStringLiteral(TAVISTO_DESKTOP_ICON));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning("%s: %s (the SVG image plugin is in libqt6svg6)", TAVISTO_DESKTOP_ICON,
                 qPrintable(reader.errorString()));
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The first pixel where image, cut into blocks of scale x scale pixels, differs from design:
// empty when every pixel of each block has its design pixel's colour.
QString FirstDifference(const QImage& design, const QImage& image, int scale) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb expected = design.pixel(x / scale, y / scale);
            const QRgb found = image.pixel(x, y);
            if (found != expected) {
                return QStringLiteral("pixel (%1, %2): %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(found, 8, 16, QChar('0'))
                    .arg(expected, 8, 16, QChar('0'));
            }
        }
    }
    return {};
}

}  // namespace

void TestDesktopIcon::matchesTheWindowIcon() {
    // The desktop icon is the window icon in the light palette a desktop starts with.
    const QImage window = LogfileIcon(QGuiApplication::palette())
                              .pixmap(kDesignSize, kDesignSize)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage desktop = DesktopIcon(kDesignSize);
    QCOMPARE(desktop.size(), window.size());
    QCOMPARE(FirstDifference(window, desktop, 1), QString());
}

void TestDesktopIcon::staysSharpWhenScaled_data() {
    QTest::addColumn<int>("scale");
    QTest::newRow("32 pixels") << 2;
    QTest::newRow("48 pixels") << 3;
    QTest::newRow("256 pixels") << 16;
}

void TestDesktopIcon::staysSharpWhenScaled() {
    QFETCH(int, scale);
    const QImage design = DesktopIcon(kDesignSize);
    const QImage scaled = DesktopIcon(kDesignSize * scale);
    QCOMPARE(scaled.size(), design.size() * scale);
    QCOMPARE(FirstDifference(design, scaled, scale), QString());
}

QTEST_MAIN(TestDesktopIcon)
#include "tst_DesktopIcon.moc"
