#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tavisto {

// Whether a window of this frame size at this position could be taken by its title bar: a
// part of its top edge lies on one of the screens.
bool IsOnAScreen(QPoint position, QSize frameSize);

// The area of the screen the window frame lies most on (the primary screen's when on none),
// without the task bars and docks.
QRect ScreenAreaOf(const QRect& frame);
// frame moved into area, made smaller first where it is larger than area.
QRect PlacedOnScreen(QRect frame, const QRect& area);

// Moves the top-level window, frame and all, onto the screen area it lies most on, made
// smaller where it is larger. Until the host has framed the window its frame is not known: a
// title bar of the style's height is then assumed above it. Returns whether the window is
// framed and was on the screen already; a maximized or minimized window is left alone (false).
bool KeepOnScreen(QWidget& window);

}  // namespace tavisto
