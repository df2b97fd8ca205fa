// TformLogfile: its place on the screen, and the place and column widths kept for the next
// start.

#include <algorithm>

#include "app/common/ScreenPlace.h"
#include "app/window/ViewerSettings.h"
#include "app/window/fLogfile.h"

namespace tavisto {

void TformLogfile::RestorePlace() {
    const TWindowPlace place = ReadWindowPlace(ViewerSettingsFile());
    if (place.size) resize(*place.size);
    // A place off every screen (one that is gone, say) would hide the window.
    if (place.position && IsOnAScreen(*place.position, size())) move(*place.position);
    if (place.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    keptColumnWidths_ = place.columnWidths;
    keptGridWidth_ = place.gridWidth;
}

void TformLogfile::SavePlace() {
    TWindowPlace place;
    place.maximized = isMaximized();
    // A maximized window keeps the place it will have again when it is restored.
    if (!place.maximized) {
        place.position = pos();
        place.size = size();
    }
    // Without rows the columns fit their captions only, which is nothing to keep.
    if (gridLog.UserWidths() || gridModel_.rowCount() > 0) {
        place.columnWidths = gridLog.ColumnWidths();
        place.gridWidth = gridLog.viewport()->width();
    }
    WriteWindowPlace(ViewerSettingsFile(), place);
}

void TformLogfile::KeepOnScreen() {
    // Framed and on the screen: placed for good; later moves are the user's.
    if (tavisto::KeepOnScreen(*this)) placingOnScreen_ = false;
}

void TformLogfile::ApplyMinimumOuterSize() {
    const QSize frame = frameGeometry().size() - geometry().size();
    setMinimumSize(std::max(0, kMinimumOuterSize - frame.width()),
                   std::max(0, kMinimumOuterSize - frame.height()));
}

}  // namespace tavisto
