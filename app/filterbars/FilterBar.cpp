#include "app/filterbars/FilterBar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <numeric>
#include <vector>

namespace tavisto {

TFilterBar::TFilterBar(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    setObjectName("filterBar");
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    layout_->addWidget(&caption_);
    layout_->addStretch(1);
    layout_->addWidget(&count_);
    hide();
}

QString TFilterBar::CountText(int shown, int total) {
    const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(shown) + QStringLiteral(" von ") + german.toString(total) +
           (total == 1 ? QStringLiteral(" Eintrag") : QStringLiteral(" Einträgen"));
}

void TFilterBar::ShowConditions(const QStringList& labels, int shown, int total) {
    for (QToolButton* button : buttons_) delete button;
    buttons_.clear();
    for (int index = 0; index < labels.size(); ++index) {
        auto* button = new QToolButton(this);
        button->setToolTip(labels[index] + QStringLiteral(": Bedingung entfernen"));
        // The window's order of focus stays as it was: the buttons are for the mouse.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this,
                [this, index] { Q_EMIT removeRequested(index); });
        layout_->insertWidget(1 + index, button);
        buttons_.push_back(button);
    }
    labels_ = labels;
    count_.setText(CountText(shown, total));
    FitButtons();
}

void TFilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitButtons();
}

void TFilterBar::FitButtons() {
    if (buttons_.empty()) return;
    const QString mark = QStringLiteral("  ✕");
    const QFontMetrics metrics(font());
    // A tool button's frame and margins around its text.
    constexpr int kButtonFrame = 12;
    const int spacing = layout_->spacing();
    const int fixed = caption_.sizeHint().width() + count_.sizeHint().width() + spacing * 2;
    const int count = static_cast<int>(buttons_.size());
    const int perButton = spacing + kButtonFrame + metrics.horizontalAdvance(mark);
    int room = std::max(0, width() - fixed - count * perButton);
    // Short conditions are shown whole; the longer ones share what is left, the shortest of
    // them first, so that no condition is cut while there is room for it.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    const auto needs = [&](int index) { return metrics.horizontalAdvance(labels_[index]); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return needs(a) < needs(b); });
    for (int placed = 0; placed < count; ++placed) {
        const int index = order[static_cast<std::size_t>(placed)];
        const int width = std::min(needs(index), room / (count - placed));
        room -= width;
        // Eliding measures a little wider than the text's advance: a text that fits stays whole.
        const QString& label = labels_[index];
        buttons_[index]->setText(
            (width >= needs(index) ? label : metrics.elidedText(label, Qt::ElideRight, width)) +
            mark);
    }
}

}  // namespace tavisto
