#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace tavisto {

inline constexpr const char* kViewerSettingsFileName = "TavistoLogFileViewer.ini";

// Where the window was and how it looked when it was last closed.
struct TWindowPlace {
    // The frame's top-left corner, and the size inside the frame, of the window not maximized.
    std::optional<QPoint> position;
    std::optional<QSize> size;
    bool maximized = false;
    // The grid's column widths from left to right; empty when none were kept.
    std::vector<int> columnWidths;
    // The width of the grid's rows area those widths were for; 0 when not known.
    int gridWidth = 0;
};

// The viewer's own settings file, beside the suite's tavisto.ini in the settings folder (which
// belongs to the suite and is never written).
QString ViewerSettingsFile();

// The place kept in the settings file; what is missing or unreadable there stays empty.
TWindowPlace ReadWindowPlace(const QString& settingsFile);
// Keeps the place in the settings file. Values not given (no position, no widths) keep what
// the file held. A file that cannot be written is left as it is.
void WriteWindowPlace(const QString& settingsFile, const TWindowPlace& place);

}  // namespace tavisto
