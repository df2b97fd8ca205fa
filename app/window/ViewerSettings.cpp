/*
 * Reads and writes the window's place and the grid's column widths in an INI file through
 * QSettings. Reading checks each value against a range and leaves anything missing or out of range
 * empty, so the caller falls back to defaults. Writing sets only the values it is given, so
 * whatever the file held for the others stays. Coordinates and sizes are both taken from the file
 * only when both parts of the pair are there.
 */
#include "app/window/ViewerSettings.h"

#include <QSettings>
#include <algorithm>

#include "app/window/uOpParser.h"

namespace tavisto {

namespace {

// The group before the slash becomes the INI section, Fenster or Raster.
const QString kLeft = QStringLiteral("Fenster/Links");
const QString kTop = QStringLiteral("Fenster/Oben");
const QString kWidth = QStringLiteral("Fenster/Breite");
const QString kHeight = QStringLiteral("Fenster/Hoehe");
const QString kMaximized = QStringLiteral("Fenster/Maximiert");
const QString kColumnWidths = QStringLiteral("Raster/Spaltenbreiten");
const QString kGridWidth = QStringLiteral("Raster/Breite");

// Sizes beyond this are no window's and no column's (the grid's widest column is 10000).
constexpr int kLargest = 10000;

// toInt fails on a missing or non-numeric value. The range runs from lowest to 10000, so a left of
// -10001 reads as missing.
std::optional<int> IntValue(const QSettings& settings, const QString& key, int lowest) {
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    if (!ok || value < lowest || value > kLargest) return std::nullopt;
    return value;
}

// One bad entry drops the whole list, so no width is taken for the wrong column: "80, x, 120"
// reads as no widths. Spaces around an entry are allowed.
std::vector<int> ColumnWidths(const QSettings& settings) {
    std::vector<int> widths;
    for (const QString& text : settings.value(kColumnWidths).toStringList()) {
        bool ok = false;
        const int width = text.trimmed().toInt(&ok);
        if (!ok || width < 0 || width > kLargest) return {};
        widths.push_back(width);
    }
    return widths;
}

}  // namespace

QString ViewerSettingsFile() {
    // The file name is appended directly to SettingsFolder().
    return QString::fromStdString(SettingsFolder()) + QLatin1String(kViewerSettingsFileName);
}

TWindowPlace ReadWindowPlace(const QString& settingsFile) {
    const QSettings settings(settingsFile, QSettings::IniFormat);
    TWindowPlace place;
    const auto left = IntValue(settings, kLeft, -kLargest);
    const auto top = IntValue(settings, kTop, -kLargest);
    // A position with only one of its two coordinates readable is dropped.
    if (left && top) place.position = QPoint(*left, *top);
    // The lowest allowed is 1, so a stored size of 0 reads as no size.
    const auto width = IntValue(settings, kWidth, 1);
    const auto height = IntValue(settings, kHeight, 1);
    if (width && height) place.size = QSize(*width, *height);
    place.maximized = settings.value(kMaximized, false).toBool();
    place.columnWidths = ColumnWidths(settings);
    // A missing or invalid grid width reads as 0, meaning not known.
    place.gridWidth = IntValue(settings, kGridWidth, 1).value_or(0);
    return place;
}

void WriteWindowPlace(const QString& settingsFile, const TWindowPlace& place) {
    QSettings settings(settingsFile, QSettings::IniFormat);
    if (place.position) {
        settings.setValue(kLeft, place.position->x());
        settings.setValue(kTop, place.position->y());
    }
    if (place.size) {
        settings.setValue(kWidth, place.size->width());
        settings.setValue(kHeight, place.size->height());
    }
    settings.setValue(kMaximized, place.maximized);
    // With no widths given, both the column widths and the grid width stay as the file had them.
    if (!place.columnWidths.empty()) {
        QStringList widths;
        for (const int width : place.columnWidths) widths << QString::number(width);
        settings.setValue(kColumnWidths, widths);
        // Widths of an older file without the width they were for are for no width now.
        if (place.gridWidth > 0) {
            settings.setValue(kGridWidth, place.gridWidth);
        } else {
            settings.remove(kGridWidth);
        }
    }
    // Writes the values out now. The result of the write is not checked here.
    settings.sync();
}

}  // namespace tavisto
