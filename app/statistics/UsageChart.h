#pragma once

#include <QRect>
#include <QWidget>

namespace tavisto {

class TUsageCounts;

// A bar chart of the shown entries per period, each bar stacked by the counts' series
// (applications), with a legend. Colours for text and lines come from the palette, so that the
// chart reads in a dark palette too; sizes come from the font, so that it scales.
class TUsageChart : public QWidget {
    Q_OBJECT

public:
    explicit TUsageChart(QWidget* parent = nullptr);

    // The counts shown until the next call; they must outlive their use here.
    void SetCounts(const TUsageCounts* counts);
    // The colour of a series of the counts.
    static QColor SeriesColour(int series, int seriesCount);
    // The part of a bar at pos: its period and series; -1 for none.
    struct TSegment {
        int period = -1;
        int series = -1;
    };
    TSegment SegmentAt(const QPoint& pos) const;
    // The rectangle of a part of a bar; empty when it has no entries.
    QRect SegmentRect(int period, int series) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // "Im Logfenster zeigen": asks for the entries of the part of a bar (segmentActivated).
    static QString ShowInLogText() { return QStringLiteral("Im Logfenster zeigen"); }

Q_SIGNALS:
    // A part of a bar was double-clicked, or chosen in its context menu.
    void segmentActivated(int period, int series);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where things go at the widget's size: the plot area, the axis' steps and the legend.
    struct TLayout {
        QRect plot;
        QRect legend;
        long long axisTop = 1;
        long long axisStep = 1;
        double slot = 1;
        int labelEvery = 1;
    };
    TLayout Layout() const;
    QRect BarRect(const TLayout& layout, int period, long long below, long long count) const;
    void PaintAxes(QPainter& painter, const TLayout& layout) const;
    void PaintBars(QPainter& painter, const TLayout& layout) const;
    void PaintLegend(QPainter& painter, const QRect& area) const;
    QString Title() const;

    const TUsageCounts* counts_ = nullptr;
};

}  // namespace tavisto
