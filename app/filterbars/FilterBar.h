#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <vector>

class QToolButton;
class QHBoxLayout;

namespace tavisto {

// The line above the grid while a filter is on: each condition as a button that removes it, and
// how many entries are shown of how many ("1.234 von 1.000.000 Einträgen").
class TFilterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 22;

    explicit TFilterBar(QWidget* parent = nullptr);

    void ShowConditions(const QStringList& labels, int shown, int total);
    QString CountText() const { return count_.text(); }
    // The buttons of the conditions, in order.
    const std::vector<QToolButton*>& ConditionButtons() const { return buttons_; }

    // "1.234 von 1.000.000 Einträgen", numbers grouped the German way.
    static QString CountText(int shown, int total);

Q_SIGNALS:
    void removeRequested(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Cuts the conditions' texts so that the buttons and the count fit the line; each button
    // shows its whole text as a tooltip.
    void FitButtons();

    QHBoxLayout* layout_;
    QLabel caption_{QStringLiteral("Filter:")};
    QLabel count_;
    std::vector<QToolButton*> buttons_;
    QStringList labels_;
};

}  // namespace tavisto
