#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace tavisto {

// The navigator buttons' roles, which pick their glyphs.
enum class TNavigateRole { First, Prior, Next, Last };

// A glyph for a navigator button, 16 x 16 at its design size: a triangle pointing the way of the
// move, with a bar for the moves to the first and the last row, in colour. Drawn afresh for every
// size and device-pixel ratio it is asked for, so it stays sharp on high-DPI screens.
QIcon NavigatorGlyph(TNavigateRole role, const QColor& colour);

// The log window's icon, 16 x 16 at its design size and drawn alike at any size: a sheet with a
// striped table on it, in the colours of palette (outline in the button text's colour, stripes
// and rules as the grid shows them).
QIcon LogfileIcon(const QPalette& palette);

}  // namespace tavisto
