#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <algorithm>

#include "app/grid/StripedPalette.h"

namespace tavisto::test {

// A dark palette as desktops give it: light text on dark faces, a mid-grey button highlight and
// Qt's pale tooltip colour, neither of which white text can be read on.
inline QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Light, QColor(0x9A, 0x9A, 0x9A));
    dark.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    dark.setColor(QPalette::ToolTipText, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

// The largest contrast any pixel of image has with background.
inline double StrongestContrast(const QImage& image, const QColor& background) {
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            strongest = std::max(strongest, ContrastRatio(image.pixelColor(x, y), background));
        }
    }
    return strongest;
}

}  // namespace tavisto::test
