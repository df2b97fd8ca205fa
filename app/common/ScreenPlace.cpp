/*
 * Keeps windows where they can be reached on the screens. IsOnAScreen tests whether enough of a
 * title bar lies on some screen's available area to be grabbed. ScreenAreaOf picks the screen a
 * frame overlaps most, and PlacedOnScreen shrinks and shifts a frame into that area. KeepOnScreen
 * chains the last two and moves the client geometry by as much as the frame moved.
 */
#include "app/common/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace tavisto {

namespace {

// The part of the title bar that must lie on a screen to take the window by it.
constexpr int kGripWidth = 40;
constexpr int kGripHeight = 10;
constexpr int kTitleBarHeight = 20;

}  // namespace

bool IsOnAScreen(QPoint position, QSize frameSize) {
    // Only a strip kTitleBarHeight high at the top of the frame is tested.
    const QRect titleBar(position, QSize(frameSize.width(), kTitleBarHeight));
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&titleBar](const QScreen* screen) {
        const QRect visible = titleBar & screen->availableGeometry();
        // A title bar narrower than the grip need only show its full width: a width of 30 needs 30
        // pixels on screen, a width of 500 needs 40.
        return visible.width() >= std::min(kGripWidth, titleBar.width()) &&
               visible.height() >= kGripHeight;
    });
}

QRect ScreenAreaOf(const QRect& frame) {
    const QScreen* best = QGuiApplication::primaryScreen();
    // Starting from zero, a screen is taken only if it overlaps the frame, so a frame on no screen
    // keeps the primary screen.
    qint64 bestShare = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = frame & screen->availableGeometry();
        const qint64 share = static_cast<qint64>(common.width()) * common.height();
        if (share > bestShare) {
            best = screen;
            bestShare = share;
        }
    }
    // Without any screen the frame is its own area, and PlacedOnScreen then leaves it unchanged.
    return best != nullptr ? best->availableGeometry() : frame;
}

QRect PlacedOnScreen(QRect frame, const QRect& area) {
    frame.setSize(frame.size().boundedTo(area.size()));
    // right() is inclusive, hence the +1: with an area from 0 to 1919 and a width of 800, left may
    // go up to 1120.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    return frame;
}

bool KeepOnScreen(QWidget& window) {
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        return false;
    }
    QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // Under X11 the frame may stay unknown for a while after the window is shown.
    const bool known = frame != inner && frame.contains(inner);
    if (!known) {
        frame = inner.adjusted(
            0, -window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0);
    }
    const QRect placed = PlacedOnScreen(frame, ScreenAreaOf(frame));
    if (placed == frame) return known;
    // The client rect keeps its offsets from the frame: it moves with the frame and is shrunk by
    // the frame's margins.
    window.setGeometry(QRect(placed.topLeft() + (inner.topLeft() - frame.topLeft()),
                             placed.size() - (frame.size() - inner.size())));
    return false;
}

}  // namespace tavisto
