/*
 * Builds the find bar: a caption, the text field, "Zurück" and "Weiter" buttons, a status label
 * and a close button in one row, hidden until Open is called. Button clicks and Enter in the field
 * become findRequested, true for forward and false for back. Each edit of the field is passed on
 * as textChanged. Close, from the button or Esc, hides the bar and emits closed only if it was
 * showing.
 */
#include "app/filterbars/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace tavisto {

TFindBar::TFindBar(QWidget* parent) : QWidget(parent) {
    setObjectName("findBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    field_.setObjectName("findField");
    next_.setText(QStringLiteral("Weiter"));
    next_.setToolTip(QStringLiteral("Nächster Treffer (F3)"));
    previous_.setText(QStringLiteral("Zurück"));
    previous_.setToolTip(QStringLiteral("Voriger Treffer (Umschalt+F3)"));
    close_.setText(QStringLiteral("✕"));
    close_.setToolTip(QStringLiteral("Suche schließen (Esc)"));
    // The buttons take no focus, so clicking one leaves the focus and the typed text in the field.
    for (QToolButton* button : {&next_, &previous_, &close_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
    }
    layout->addWidget(&caption_);
    layout->addWidget(&field_, 1);
    layout->addWidget(&previous_);
    layout->addWidget(&next_);
    layout->addWidget(&status_);
    layout->addWidget(&close_);
    connect(&next_, &QToolButton::clicked, this, [this] { Q_EMIT findRequested(true); });
    connect(&previous_, &QToolButton::clicked, this, [this] { Q_EMIT findRequested(false); });
    connect(&close_, &QToolButton::clicked, this, &TFindBar::Close);
    connect(&field_, &QLineEdit::textChanged, this, &TFindBar::textChanged);
    hide();
}

void TFindBar::Open() {
    show();
    field_.setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets new typing replace it, while Enter searches for it again.
    field_.selectAll();
}

void TFindBar::Close() {
    // Emits closed once only: a second Close, or Esc on a bar already hidden, does nothing.
    if (isHidden()) return;
    hide();
    Q_EMIT closed();
}

void TFindBar::keyPressEvent(QKeyEvent* event) {
    // The field's keys end here: Esc must not close the window nor Enter click "Schließen".
    switch (event->key()) {
        case Qt::Key_Escape:
            Close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift+Enter searches backwards, like Shift+F3.
            Q_EMIT findRequested(!(event->modifiers() & Qt::ShiftModifier));
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tavisto
