/*
 * Picks row background colours for the log grid that keep the palette's Active Text colour
 * readable. ContrastRatio compares two colours by relative luminance, ReadableBehind tries
 * candidate roles in order, and StripedPalette sets Base and AlternateBase from its choice.
 */
#include "app/grid/StripedPalette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tavisto {

namespace {

double Linear(double channel) {
    // Turns a gamma-encoded channel in 0..1 into linear light, as the relative luminance of sRGB
    // colours needs.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

// The first role whose colour keeps the text readable; the last role when none does.
QColor ReadableBehind(const QPalette& palette, std::initializer_list<QPalette::ColorRole> roles) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    for (const QPalette::ColorRole role : roles) {
        const QColor colour = palette.color(QPalette::Active, role);
        if (ContrastRatio(colour, text) >= kReadableContrast) return colour;
    }
    // Falls back to the last role even when its contrast is too low.
    return palette.color(QPalette::Active, *(roles.end() - 1));
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // Black against white: (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette StripedPalette(const QPalette& palette) {
    QPalette striped = palette;
    striped.setColor(QPalette::Base, ReadableBehind(palette, {QPalette::Light, QPalette::Base}));
    striped.setColor(QPalette::AlternateBase,
                     ReadableBehind(palette, {QPalette::ToolTipBase, QPalette::AlternateBase}));
    return striped;
}

}  // namespace tavisto
