#pragma once

#include <QColor>
#include <QPalette>

namespace tavisto {

// Text needs at least this contrast with its background to stay readable (WCAG AA).
inline constexpr double kReadableContrast = 4.5;

// The contrast of two colours as WCAG defines it: from 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor& first, const QColor& second);

// The log grid's palette made from palette: rows alternate between Base and AlternateBase, which
// become the button-highlight colour (Light) and the tooltip background where the text keeps at
// least kReadableContrast against them; otherwise the palette's own Base and AlternateBase
// stay. Without the focus the selected row looks like any other row.
QPalette StripedPalette(const QPalette& palette);

}  // namespace tavisto
