/*
 * Lays out a window's controls when its client area changes size. AnchoredRect works out each axis
 * from how much the client area grew since the design size. TAnchorSet keeps each control's design
 * rectangle, so that every Apply starts again from it rather than from the current geometry.
 */
#include "app/window/AnchorSet.h"

#include <QWidget>
#include <algorithm>

namespace tavisto {

namespace {

// One axis: start and length for a growth of delta.
std::pair<int, int> AnchoredSpan(int start, int length, bool nearEdge, bool farEdge, int delta) {
    // Stretches by the growth and clamps at 0: a length of 315 with a delta of -400 becomes 0.
    if (nearEdge && farEdge) return {start, std::max(0, length + delta)};
    // Anchored to the far edge only, the control moves by the growth: start 498 with delta 100
    // gives 598.
    if (farEdge) return {start + delta, length};
    return {start, length};
}

}  // namespace

QRect AnchoredRect(const QRect& designRect, TAnchors anchors, QSize designClient, QSize client) {
    const auto [left, width] =
        AnchoredSpan(designRect.left(), designRect.width(), (anchors & akLeft) != 0,
                     (anchors & akRight) != 0, client.width() - designClient.width());
    const auto [top, height] =
        AnchoredSpan(designRect.top(), designRect.height(), (anchors & akTop) != 0,
                     (anchors & akBottom) != 0, client.height() - designClient.height());
    return {left, top, width, height};
}

void TAnchorSet::Add(QWidget* control, const QRect& designRect, TAnchors anchors) {
    entries_.push_back({control, designRect, anchors});
    // The control takes its design rectangle right away, whatever the current size, and keeps it
    // until the next Apply.
    control->setGeometry(designRect);
}

void TAnchorSet::Apply(QSize client) const {
    for (const Entry& entry : entries_) {
        // The place is computed from the stored design rectangle each time, so repeated calls at
        // one size give the same geometry.
        entry.control->setGeometry(
            AnchoredRect(entry.designRect, entry.anchors, designClient_, client));
    }
}

}  // namespace tavisto
