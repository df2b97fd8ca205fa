/*
 * Draws a stacked bar chart of entry counts per period from a TUsageCounts that the caller owns
 * and sets with SetCounts. Layout() computes the plot area, axis scale, bar slot width and legend
 * area from the current widget size and font. It is recomputed on every paint, hit test and
 * SegmentRect call, so nothing goes stale on resize. BarRect turns a count range into pixels, and
 * painting, SegmentAt and SegmentRect all share it. They all stack series 0 at the bottom, so hits
 * always land on the part that was drawn. Double-click, the context menu and tool tips all resolve
 * the cursor through SegmentAt.
 */
#include "app/statistics/UsageChart.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/common/EmptyValue.h"
#include "app/common/GermanNumbers.h"
#include "app/usage/UsageCounts.h"

namespace tavisto {

namespace {

// Colours told apart by most eyes, of a middle lightness that stands out on light and on dark
// backgrounds alike; grey is for "Übrige".
constexpr std::array<QRgb, 8> kSeriesColours{0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2,
                                             0x59a14f, 0xedc948, 0xb07aa1, 0xff9da7};
// The last series gets this colour only when there are more series than
// TUsageCounts::kNamedSeries; otherwise each series takes a palette colour, wrapping after eight.
constexpr QRgb kRestColour = 0x9c9c9c;

// A step of 1, 2 or 5 times a power of ten that divides top into at most steps parts.
long long NiceStep(long long top, int steps) {
    // Candidates rise as 1, 2, 5, 10, 20, 50, …; the first whose steps parts reach top wins. For
    // example, with top 37 and 5 steps, 5, 10 and 25 are too small, and 50 ≥ 37 returns 10. The
    // loop ends only because top is positive here; Layout passes at least 1.
    long long power = 1;
    while (true) {
        for (const long long factor : {1, 2, 5}) {
            if (top <= factor * power * steps) return factor * power;
        }
        power *= 10;
    }
}

}  // namespace

TUsageChart::TUsageChart(QWidget* parent) : QWidget(parent) {
    // The Base role with auto-fill paints the background in the palette's base colour, so a dark
    // palette darkens the whole chart.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

void TUsageChart::SetCounts(const TUsageCounts* counts) {
    counts_ = counts;
    update();
}

QColor TUsageChart::SeriesColour(int series, int seriesCount) {
    // The "rest" colour depends on the series count as well as the index, so the legend and the
    // bars must pass the same seriesCount.
    const bool rest = series == seriesCount - 1 && seriesCount > TUsageCounts::kNamedSeries;
    return QColor(rest ? kRestColour : kSeriesColours[series % kSeriesColours.size()]);
}

QSize TUsageChart::sizeHint() const {
    // Both hints scale with the font's line height rather than fixed pixels.
    const int line = fontMetrics().height();
    return {line * 40, line * 16};
}

QSize TUsageChart::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return {line * 20, line * 10};
}

QString TUsageChart::Title() const {
    // Periods() == 0 also covers counts whose entries all lack a date; the undated number is then
    // not shown.
    if (counts_ == nullptr || counts_->Periods() == 0) {
        return QStringLiteral("Keine Einträge mit Datum");
    }
    QString title = counts_->Period() == TUsageCounts::TPeriod::Day
                        ? QStringLiteral("Einträge pro Tag")
                        : QStringLiteral("Einträge pro Monat");
    if (counts_->Undated() > 0) {
        title += QStringLiteral(" (ohne Datum: %1)").arg(GermanNumber(counts_->Undated()));
    }
    return title;
}

TUsageChart::TLayout TUsageChart::Layout() const {
    TLayout layout;
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const int gap = line / 2;
    // With no counts, the default TLayout (empty rects, all steps 1) is returned, and paintEvent
    // never uses it in that case.
    if (counts_ == nullptr || counts_->Periods() == 0) return layout;
    // Starting at 1 keeps axisTop at least 1, so BarRect's yOf never divides by zero even when
    // every period is empty.
    long long highest = 1;
    for (int period = 0; period < counts_->Periods(); ++period) {
        highest = std::max(highest, counts_->PeriodTotal(period));
    }
    layout.axisStep = NiceStep(highest, 5);
    // Rounds the highest total up to a whole step. For example, highest 37 with step 10 gives
    // axisTop 40, so the top grid line is labelled 40.
    layout.axisTop = (highest + layout.axisStep - 1) / layout.axisStep * layout.axisStep;
    int legendWidth = 0;
    for (int series = 0; series < counts_->Series(); ++series) {
        legendWidth = std::max(legendWidth,
                               metrics.horizontalAdvance(NamedValue(counts_->SeriesName(series))));
    }
    // Swatch width plus gap, but the legend never takes more than a third of the widget.
    legendWidth = std::min(legendWidth + line + gap, width() / 3);
    // The axis labels are sized by the widest one, which is axisTop.
    const int axisWidth = metrics.horizontalAdvance(GermanNumber(layout.axisTop)) + gap;
    layout.legend =
        QRect(width() - legendWidth - gap, line + gap, legendWidth, height() - line - 2 * gap);
    layout.plot =
        QRect(QPoint(axisWidth + gap, line + gap + line / 2),
              QPoint(layout.legend.left() - 2 * gap, height() - 2 * line - gap - line / 2));
    layout.slot = static_cast<double>(layout.plot.width()) / counts_->Periods();
    int labelWidth = 0;
    for (int period = 0; period < counts_->Periods(); ++period) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(counts_->PeriodLabel(period)));
    }
    // Labels are drawn every labelEvery periods, so a label plus a gap fits in that many slots.
    // For example, a 40 px label, 8 px gap and 12 px slot give ceil(48 / 12) = 4. Clamping slot to
    // 1 keeps the divisor positive on a very narrow widget.
    layout.labelEvery =
        std::max(1, static_cast<int>(std::ceil((labelWidth + gap) / std::max(layout.slot, 1.0))));
    return layout;
}

QRect TUsageChart::BarRect(const TLayout& layout, int period, long long below,
                           long long count) const {
    // Maps a count to a y pixel measured up from the plot's bottom; axisTop reaches the top edge.
    const auto yOf = [&](long long value) {
        return layout.plot.bottom() -
               static_cast<int>(std::lround(static_cast<double>(value) * layout.plot.height() /
                                            static_cast<double>(layout.axisTop)));
    };
    const double left = layout.plot.left() + period * layout.slot;
    // The bar fills the middle 70 % of its slot, leaving 15 % on each side as a gap between bars.
    const int barLeft = static_cast<int>(std::lround(left + layout.slot * 0.15));
    // Keeps the bar at least one pixel wide when slots get very narrow.
    const int barRight =
        std::max(barLeft, static_cast<int>(std::lround(left + layout.slot * 0.85)) - 1);
    // The top is one pixel below the y of below + count, while the bottom is the y of below. A
    // part stacked on this one therefore ends exactly where this one starts, with no shared row. A
    // tiny count can yield a rect with top below bottom, which is why SegmentAt widens it by a
    // pixel.
    return QRect(QPoint(barLeft, yOf(below + count) + 1), QPoint(barRight, yOf(below)));
}

QRect TUsageChart::SegmentRect(int period, int series) const {
    // Zero-count parts are not drawn, so they get an empty rect rather than a zero-height one.
    if (counts_ == nullptr || period < 0 || period >= counts_->Periods() || series < 0 ||
        series >= counts_->Series() || counts_->PeriodCount(period, series) == 0) {
        return {};
    }
    long long below = 0;
    // Sums every lower series, including empty ones, which add nothing. This yields the same
    // stacking as PaintBars.
    for (int lower = 0; lower < series; ++lower) below += counts_->PeriodCount(period, lower);
    return BarRect(Layout(), period, below, counts_->PeriodCount(period, series));
}

TUsageChart::TSegment TUsageChart::SegmentAt(const QPoint& pos) const {
    if (counts_ == nullptr) return {};
    const TLayout layout = Layout();
    if (!layout.plot.contains(pos)) return {};
    // Truncating division picks the slot under x. Points in the gaps between bars still fall
    // through the series loop below and return no segment.
    const int period = static_cast<int>((pos.x() - layout.plot.left()) / layout.slot);
    if (period < 0 || period >= counts_->Periods()) return {};
    long long below = 0;
    for (int series = 0; series < counts_->Series(); ++series) {
        const long long count = counts_->PeriodCount(period, series);
        // Thin parts are hard to hit: a part counts from its bar's edges, not its own.
        if (count > 0 &&
            BarRect(layout, period, below, count).adjusted(0, -1, 0, 1).contains(pos)) {
            return {period, series};
        }
        below += count;
    }
    return {};
}

void TUsageChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The title is drawn even with no counts, so an empty chart still explains itself.
    painter.setPen(palette().color(QPalette::Text));
    const int line = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // The title band is one and a half lines high, matching the top margin Layout leaves above the
    // plot.
    painter.drawText(QRect(0, 0, width(), line + line / 2), Qt::AlignCenter, Title());
    painter.setFont(font());
    if (counts_ == nullptr || counts_->Periods() == 0) return;
    const TLayout layout = Layout();
    PaintAxes(painter, layout);
    PaintBars(painter, layout);
    PaintLegend(painter, layout.legend);
}

void TUsageChart::PaintAxes(QPainter& painter, const TLayout& layout) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);
    QColor grid = text;
    // Grid lines use the text colour at 20 % opacity, so they follow the palette's light or dark
    // text.
    grid.setAlphaF(0.2f);
    for (long long value = 0; value <= layout.axisTop; value += layout.axisStep) {
        // BarRect's top minus one is the y of value itself. This way the grid lines go through the
        // same pixel mapping as the bars.
        const int y = BarRect(layout, 0, 0, value).top() - 1;
        painter.setPen(grid);
        painter.drawLine(layout.plot.left(), y, layout.plot.right(), y);
        painter.setPen(text);
        // Each axis number is right-aligned to end a quarter line left of the plot and is centred
        // vertically on its grid line.
        painter.drawText(QRect(0, y - metrics.height() / 2,
                               layout.plot.left() - metrics.height() / 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, GermanNumber(value));
    }
    painter.setPen(text);
    painter.drawLine(layout.plot.bottomLeft(), layout.plot.bottomRight());
    // Labels start at period 0 and skip labelEvery - 1 periods each time, so they never overlap.
    for (int period = 0; period < counts_->Periods(); period += layout.labelEvery) {
        const int centre =
            static_cast<int>(std::lround(layout.plot.left() + (period + 0.5) * layout.slot));
        const QString label = counts_->PeriodLabel(period);
        const int labelWidth = metrics.horizontalAdvance(label);
        // Below the axis' "0", which stands half a line below the plot.
        painter.drawText(QRect(centre - labelWidth / 2, layout.plot.bottom() + metrics.height() / 2,
                               labelWidth + 1, metrics.height()),
                         Qt::AlignCenter, label);
    }
}

void TUsageChart::PaintBars(QPainter& painter, const TLayout& layout) const {
    painter.setPen(Qt::NoPen);
    for (int period = 0; period < counts_->Periods(); ++period) {
        long long below = 0;
        for (int series = 0; series < counts_->Series(); ++series) {
            const long long count = counts_->PeriodCount(period, series);
            // Skipping empty parts leaves below unchanged, which matches the stacking that
            // SegmentAt and SegmentRect compute.
            if (count == 0) continue;
            painter.setBrush(SeriesColour(series, counts_->Series()));
            painter.drawRect(BarRect(layout, period, below, count));
            below += count;
        }
    }
}

void TUsageChart::PaintLegend(QPainter& painter, const QRect& area) const {
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    int y = area.top();
    // The lowest part of a bar is listed last, as it stands in the bar.
    for (int series = counts_->Series() - 1; series >= 0 && y + line <= area.bottom(); --series) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SeriesColour(series, counts_->Series()));
        // The square swatch is three quarters of a line, offset by an eighth to centre it in the
        // line.
        painter.drawRect(area.left(), y + line / 8, line * 3 / 4, line * 3 / 4);
        painter.setPen(palette().color(QPalette::Text));
        const QString name = counts_->SeriesName(series);
        painter.setFont(NamedValueFont(font(), name));
        const QRect textRect(area.left() + line, y, area.width() - line, line);
        // Eliding uses the painter's metrics because the font was just changed per name and may
        // differ from the widget's.
        painter.drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(NamedValue(name), Qt::ElideRight, textRect.width()));
        // Rows are spaced one and a quarter lines apart.
        y += line + line / 4;
    }
}

void TUsageChart::mouseDoubleClickEvent(QMouseEvent* event) {
    // Other buttons keep the base behaviour. A left double-click outside any part emits nothing.
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    const TSegment segment = SegmentAt(event->position().toPoint());
    if (segment.period >= 0) Q_EMIT segmentActivated(segment.period, segment.series);
}

void TUsageChart::contextMenuEvent(QContextMenuEvent* event) {
    const TSegment segment = SegmentAt(event->pos());
    // Right-clicking outside a part opens no menu.
    if (segment.period < 0) return;
    QMenu menu(this);
    // The lambda copies segment, so the action emits the part that was under the cursor when the
    // menu opened, even if the counts are replaced while the menu is open.
    connect(menu.addAction(ShowInLogText()), &QAction::triggered, this,
            [this, segment] { Q_EMIT segmentActivated(segment.period, segment.series); });
    // exec blocks until the menu closes. The menu lives on the stack and is destroyed on return.
    menu.exec(event->globalPos());
}

bool TUsageChart::event(QEvent* event) {
    // Only tool tips are handled here. Without counts the base class handles them.
    if (event->type() != QEvent::ToolTip || counts_ == nullptr) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const TSegment segment = SegmentAt(help->pos());
    if (segment.period < 0) {
        // Hiding the tip when not over a part keeps an old tip from lingering over an empty area.
        // Returning true marks the event as handled.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("%1, %2: %3")
                           .arg(counts_->PeriodLabel(segment.period),
                                NamedValue(counts_->SeriesName(segment.series)),
                                GermanNumber(counts_->PeriodCount(segment.period, segment.series))),
                       this);
    return true;
}

}  // namespace tavisto
