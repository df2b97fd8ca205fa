#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace tavisto {

// The find field under the grid (Ctrl+F): Enter and "Weiter" find the next match, "Zurück" the
// previous one; Esc in the field closes it.
class TFindBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 24;

    explicit TFindBar(QWidget* parent = nullptr);

    QString Text() const { return field_.text(); }
    QLineEdit& Field() { return field_; }
    // Shows the bar with the field focused and its text selected.
    void Open();
    // Hides the bar; the focus goes back to where find was opened from.
    void Close();
    void SetStatus(const QString& text) { status_.setText(text); }

Q_SIGNALS:
    void findRequested(bool forward);
    void textChanged(const QString& text);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel caption_{QStringLiteral("Suchen:")};
    QLineEdit field_;
    QToolButton next_;
    QToolButton previous_;
    QToolButton close_;
    QLabel status_;
};

}  // namespace tavisto
