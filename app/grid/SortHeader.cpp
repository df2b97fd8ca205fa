/*
 * Turns header clicks into a list of sort keys and draws a mark on each keyed column. A release
 * event stores the keyboard modifiers, then the base class emits sectionClicked, and
 * OnSectionClicked hands the current keys and the Ctrl state to ClickedSortKeys, repaints and
 * emits sortRequested. SetSortKeys changes only what is drawn, and initStyleOptionForIndex reads
 * sortKeys_ whenever a section is painted.
 */
#include "app/grid/SortHeader.h"

#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <algorithm>

namespace tavisto {

// Example: with keys [(2 asc), (4 desc)], a plain click on 2 gives [(2 desc)]; a Ctrl click on 4
// drops it, leaving [(2 asc)]; a Ctrl click on 7 adds (7 asc) at the end.
std::vector<TSortKey> ClickedSortKeys(std::vector<TSortKey> keys, int column, bool ctrl) {
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [column](const TSortKey& key) { return key.column == column; });
    const bool wasAscending = found != keys.end() && found->order == Qt::AscendingOrder;
    if (!ctrl) return {{column, wasAscending ? Qt::DescendingOrder : Qt::AscendingOrder}};
    if (found == keys.end()) {
        keys.push_back({column, Qt::AscendingOrder});
    } else if (wasAscending) {
        found->order = Qt::DescendingOrder;
    } else {
        keys.erase(found);
    }
    return keys;
}

TSortHeader::TSortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The marks come from initStyleOptionForIndex; this only reserves their room.
    setSortIndicatorShown(true);
    // Section -1 keeps Qt's own indicator off every column.
    setSortIndicator(-1, Qt::AscendingOrder);
    connect(this, &QHeaderView::sectionClicked, this, &TSortHeader::OnSectionClicked);
}

void TSortHeader::SetSortKeys(std::vector<TSortKey> keys) {
    sortKeys_ = std::move(keys);
    viewport()->update();
}

int TSortHeader::CaptionWidth(int section) const {
    return sectionSizeFromContents(section).width();
}

void TSortHeader::mouseReleaseEvent(QMouseEvent* event) {
    // sectionClicked carries no modifiers; keep those of the click that emits it.
    clickModifiers_ = event->modifiers();
    // Must run after the modifiers are stored, because the base class emits sectionClicked from
    // here.
    QHeaderView::mouseReleaseEvent(event);
}

void TSortHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Columns without a key show no mark.
    option->sortIndicator = QStyleOptionHeader::None;
    for (const TSortKey& key : sortKeys_) {
        if (key.column != logicalIndex) continue;
        // Qt's styles draw SortDown for an ascending column.
        option->sortIndicator = key.order == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                : QStyleOptionHeader::SortUp;
    }
}

void TSortHeader::OnSectionClicked(int section) {
    sortKeys_ = ClickedSortKeys(sortKeys_, section, clickModifiers_.testFlag(Qt::ControlModifier));
    viewport()->update();
    Q_EMIT sortRequested(sortKeys_);
}

}  // namespace tavisto
