/*
 * Builds icons that stay sharp at any size from drawing functions. NavigatorGlyph and LogfileIcon
 * each wrap a lambda that paints on a 16 x 16 design canvas. TDrawnIconEngine scales that canvas
 * to whatever rectangle or pixmap size Qt asks for. The lambdas capture their colours by value, so
 * an icon keeps the colours it was made with, and a palette change needs a new icon. Triangle
 * supplies the arrow shape that the navigator glyphs share.
 */
#include "app/grid/Glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <utility>

#include "app/grid/StripedPalette.h"

namespace tavisto {

namespace {

// Every drawing lambda works in these units. paint scales by the rectangle's size divided by this,
// so a 32 x 32 request draws everything at twice the design size.
constexpr int kDesignSize = 16;

// An icon drawn by a function on a 16 x 16 canvas, scaled to the rectangle it is asked to fill.
class TDrawnIconEngine : public QIconEngine {
public:
    using TDraw = std::function<void(QPainter&)>;

    explicit TDrawnIconEngine(TDraw draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
               QIcon::State /*state*/) override {
        // save and restore keep the translation, scale and render hint from leaking into the
        // caller's painter, which may go on drawing after the icon.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Width and height scale independently, so a rectangle that is not square stretches the
        // glyph instead of keeping its aspect.
        painter->scale(rect.width() / qreal(kDesignSize), rect.height() / qreal(kDesignSize));
        draw_(*painter);
        painter->restore();
    }

    // size is in device pixels: QIcon asks for the logical size times the device-pixel ratio.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // QPixmap's contents start undefined; the fill leaves every pixel that the drawing does
        // not touch transparent.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The design size and its multiples, for hosts that ask which sizes there are.
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }

    // The clone carries only the draw function, copied together with the colours it captured.
    QIconEngine* clone() const override { return new TDrawnIconEngine(draw_); }

private:
    TDraw draw_;
};

QIcon DrawnIcon(TDrawnIconEngine::TDraw draw) {
    // QIcon takes ownership of the engine.
    return QIcon(new TDrawnIconEngine(std::move(draw)));
}

// A triangle 6 pixels wide, its tip at tipX, pointing left when pointsLeft.
QPainterPath Triangle(qreal tipX, bool pointsLeft) {
    // The base lies 6 units behind the tip, on the side away from the pointing direction. A tip at
    // 6 that points left gives a base at x 12, spanning y 2 to 14 around the tip's y of 8.
    const qreal baseX = pointsLeft ? tipX + 6 : tipX - 6;
    QPainterPath path;
    path.moveTo(tipX, 8);
    path.lineTo(baseX, 2);
    path.lineTo(baseX, 14);
    path.closeSubpath();
    return path;
}

}  // namespace

QIcon NavigatorGlyph(TNavigateRole role, const QColor& colour) {
    return DrawnIcon([role, colour](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        switch (role) {
            case TNavigateRole::First:
                // The bar covers x 3 to 5 and the triangle runs from its tip at 6 to its base at
                // 12, so the bar and the arrow touch.
                painter.drawRect(QRectF(3, 2, 2, 12));
                painter.drawPath(Triangle(6, true));
                break;
            case TNavigateRole::Prior:
                painter.drawPath(Triangle(5, true));
                break;
            case TNavigateRole::Next:
                painter.drawPath(Triangle(11, false));
                break;
            // Last mirrors First about x 8: the triangle runs from its base at 4 to its tip at 10,
            // and the bar covers x 11 to 13.
            case TNavigateRole::Last:
                painter.drawPath(Triangle(10, false));
                painter.drawRect(QRectF(11, 2, 2, 12));
                break;
        }
    });
}

QIcon LogfileIcon(const QPalette& palette) {
    // The grid derives its own palette through StripedPalette as well, so the icon's stripes match
    // the grid's rows.
    const QPalette grid = StripedPalette(palette);
    return DrawnIcon([grid, outline = palette.color(QPalette::ButtonText),
                      heading = palette.color(QPalette::Highlight)](QPainter& painter) {
        // The outline is a 14 x 16 block. The 12 x 14 sheet is inset one unit inside it, which
        // leaves a one-unit border, and the heading band covers the sheet's top 3 units.
        painter.fillRect(QRectF(1, 0, 14, 16), outline);
        painter.fillRect(QRectF(2, 1, 12, 14), grid.color(QPalette::Base));
        painter.fillRect(QRectF(2, 1, 12, 3), heading);
        // Five stripes of 2 units each fill y 4 to 14, starting with AlternateBase. Each stripe
        // carries a 1-unit text rule whose length cycles by row % 3, so rows 0 to 4 get 9, 7, 5, 9
        // and 7.
        for (int row = 0; row < 5; ++row) {
            const QPalette::ColorRole stripe =
                row % 2 == 0 ? QPalette::AlternateBase : QPalette::Base;
            painter.fillRect(QRectF(2, 4 + 2 * row, 12, 2), grid.color(stripe));
            painter.fillRect(QRectF(3, 5 + 2 * row, 9 - (row % 3) * 2, 1),
                             grid.color(QPalette::Text));
        }
    });
}

}  // namespace tavisto
