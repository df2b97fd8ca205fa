/*
 * Builds the four-button navigator that moves a grid's current row. Each TNavigatorButton keeps
 * its role and redraws its glyph from the palette whenever the palette changes. TGridNavigator
 * places the buttons side by side and forwards each click, by the clicked button's role, to the
 * grid given to SetGrid.
 */
#include "app/grid/GridNavigator.h"

#include <QEvent>

#include "app/grid/LogGrid.h"

namespace tavisto {

TNavigatorButton::TNavigatorButton(TNavigateRole role, const QString& hint, QWidget* parent)
    : QToolButton(parent), role_(role) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetGlyph();
    setIconSize(QSize(16, 16));
    setToolTip(hint);
    setFixedSize(kWidth, kHeight);
}

void TNavigatorButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The glyph's colour is baked into the icon when it is made, so a palette change needs a new
    // icon. The base call runs first so that palette() already returns the new colours.
    if (event->type() == QEvent::PaletteChange) SetGlyph();
}

void TNavigatorButton::SetGlyph() {
    setIcon(NavigatorGlyph(role_, palette().color(QPalette::ButtonText)));
}

TGridNavigator::TGridNavigator(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    int left = 0;
    // The button members are constructed before this body runs. The list's order sets their x
    // positions: 0, 28, 56 and 84.
    for (TNavigatorButton* button : {&btnLast, &btnFirst, &btnPrior, &btnNext}) {
        button->move(left, 0);
        left += TNavigatorButton::kWidth;
        // The lambda captures the button, not its role, so the role is read at the moment of the
        // click.
        connect(button, &QToolButton::clicked, this, [this, button] { Navigate(button->Role()); });
    }
    btnLast.setObjectName("btnLast");
    btnFirst.setObjectName("btnFirst");
    btnPrior.setObjectName("btnPrior");
    btnNext.setObjectName("btnNext");
}

void TGridNavigator::Navigate(TNavigateRole role) {
    // While no grid is set, clicks are ignored.
    if (grid_ == nullptr) return;
    switch (role) {
        case TNavigateRole::First:
            grid_->GoFirst();
            break;
        case TNavigateRole::Prior:
            grid_->GoPrior();
            break;
        case TNavigateRole::Next:
            grid_->GoNext();
            break;
        case TNavigateRole::Last:
            grid_->GoLast();
            break;
    }
}

}  // namespace tavisto
