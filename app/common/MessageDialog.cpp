/*
 * Shows modal message boxes with German captions for the classic message-dialog call. MessageDlg
 * maps the dialog type to an icon and title and adds the buttons of the bit set in a fixed order.
 * Each button keeps its classic result code as a property, which is returned when it is clicked.
 * ErrorBoxText and ShowErrorBox build the error box for an error message.
 */
#include "app/common/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <array>

#include "app/common/TextDecoding.h"

namespace tavisto {

namespace {

struct DialogButton {
    TMsgDlgButtons bit;
    const char* caption;
    QMessageBox::ButtonRole role;
    int result;
};

// The order of this table is the order of the buttons in the box; each entry carries the code
// MessageDlg returns for it.
constexpr std::array<DialogButton, 4> kButtons = {{
    {mbYes, "&Ja", QMessageBox::YesRole, mrYes},
    {mbNo, "&Nein", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Abbrechen", QMessageBox::RejectRole, mrCancel},
}};

// The button Esc and the close box stand for.
TMsgDlgButtons EscapeButton(TMsgDlgButtons buttons) {
    // For example, Yes|No gives No as the escape button, and OK alone gives OK.
    if (buttons & mbCancel) return mbCancel;
    if (buttons & mbNo) return mbNo;
    return mbOK;
}

}  // namespace

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/,
               TMsgDlgButtons defaultButton) {
    // Any type other than a warning or information, mtError included, gets the error icon and
    // title.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title = QStringLiteral("Fehler");
    if (type == TMsgDlgType::mtWarning) {
        icon = QMessageBox::Warning;
        title = QStringLiteral("Warnung");
    } else if (type == TMsgDlgType::mtInformation) {
        icon = QMessageBox::Information;
        title = QStringLiteral("Information");
    }
    QMessageBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    // A set with none of the four buttons gets OK.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) buttons = mbOK;
    const TMsgDlgButtons escape = EscapeButton(buttons);
    QPushButton* enterButton = nullptr;
    for (const DialogButton& button : kButtons) {
        if ((buttons & button.bit) == 0) continue;
        QPushButton* pushButton = box.addButton(QString::fromUtf8(button.caption), button.role);
        pushButton->setProperty("result", button.result);
        // The first button added stays the default unless a later one matches defaultButton;
        // Yes|No with mbNo as default makes Nein the Enter button.
        if (enterButton == nullptr || button.bit == defaultButton) enterButton = pushButton;
        if (button.bit == escape) box.setEscapeButton(pushButton);
    }
    box.setDefaultButton(enterButton);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // Without a clicked button the result is mrCancel.
    return clicked != nullptr ? clicked->property("result").toInt() : mrCancel;
}

QString ErrorBoxText(const char* message) {
    QString text = DecodeText(message);
    // A period is added only when the last character's code is above '.': "Datei fehlt" gets one,
    // while a text ending in '.', '!' or ')' does not.
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
    return text;
}

void ShowErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace tavisto
