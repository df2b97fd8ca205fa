/*
 * Drives the application's message dialogs through real QMessageBox instances and answers them the
 * way a user would. Before each dialog call, WhenBoxShows queues a zero-delay timer that looks for
 * the active modal box. It records the box's title, text, icon, button captions and default button
 * into a SeenBox, then closes the box with the given action. Each test then compares the dialog's
 * return value with the recorded look. ErrorBoxText is checked on its own as a plain function of
 * its input.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "app/common/MessageDialog.h"

using namespace tavisto;

namespace {

// What a real message box looked like and how the test closed it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
    QString defaultCaption;
};

// Waits for the application's modal message box, records it and closes it with close.
void WhenBoxShows(SeenBox& seen, std::function<void(QMessageBox&)> close) {
    // The timer fires on a later pass of the event loop. When it is armed just before MessageDlg,
    // that pass runs inside the dialog's modal loop. seen is captured by reference, so it must
    // outlive the dialog call, as the local SeenBox in each test does.
    QTimer::singleShot(0, [&seen, close] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal box yet, so another zero timer is armed and the lookup is tried again on the
        // next pass; this keeps polling until a QMessageBox is the active modal widget.
        if (box == nullptr) {
            WhenBoxShows(seen, close);
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // Captions are gathered in the box's button order; the tests check membership rather than
        // order, except where the box has a single button.
        for (QAbstractButton* button : box->buttons()) seen.captions << button->text();
        if (box->defaultButton() != nullptr) seen.defaultCaption = box->defaultButton()->text();
        close(*box);
    });
}

// Matches the caption exactly, including the '&' that marks the mnemonic, and returns nullptr when
// no button has that text, so each data row's caption must be one the box really shows.
QAbstractButton* ButtonCaptioned(QMessageBox& box, const QString& caption) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == caption) return button;
    }
    return nullptr;
}

}  // namespace

class TestMessageDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void questionDialog_data();
    void questionDialog();
    void defaultButton_data();
    void defaultButton();
    void errorDialog();
    void errorBoxText_data();
    void errorBoxText();
    void errorBox();
};

// The action column holds either an exact button caption, with its '&', or one of the words Esc
// and close. questionDialog turns those two words into an Escape key press and a window close, and
// both are expected to answer mrCancel, like the Abbrechen button.
void TestMessageDialog::questionDialog_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("Ja") << "&Ja" << mrYes;
    QTest::newRow("Nein") << "&Nein" << mrNo;
    QTest::newRow("Abbrechen") << "Abbrechen" << mrCancel;
    QTest::newRow("Esc") << "Esc" << mrCancel;
    QTest::newRow("close box") << "close" << mrCancel;
}

// One real dialog per case, answered the way a user would.
void TestMessageDialog::questionDialog() {
    QFETCH(QString, action);
    QFETCH(int, result);
    SeenBox seen;
    WhenBoxShows(seen, [action](QMessageBox& box) {
        if (action == "Esc") {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else if (action == "close") {
            box.close();
        } else {
            ButtonCaptioned(box, action)->click();
        }
    });
    // Yes, No and Cancel are offered with no default button argument, and the box is expected to
    // make '&Ja' the default in that case.
    const int answer = MessageDlg(QStringLiteral("Soll das Logfile gelöscht werden?"),
                                  TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel, 0);
    QCOMPARE(answer, result);
    QCOMPARE(seen.title, QStringLiteral("Warnung"));
    QCOMPARE(seen.text, QStringLiteral("Soll das Logfile gelöscht werden?"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.captions.size(), 3);
    for (const char* caption : {"&Ja", "&Nein", "Abbrechen"}) {
        QVERIFY2(seen.captions.contains(caption), caption);
    }
    QCOMPARE(seen.defaultCaption, QStringLiteral("&Ja"));
}

void TestMessageDialog::defaultButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // Return presses the default button, here the mbNo passed to MessageDlg, so the answer is
    // mrNo; Escape still answers mrCancel although Cancel is not the default.
    QTest::newRow("Enter") << int(Qt::Key_Return) << mrNo;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << mrCancel;
}

// The question of "Löschen" makes "&Nein" the default; Esc still means "Abbrechen".
void TestMessageDialog::defaultButton() {
    QFETCH(int, key);
    QFETCH(int, result);
    SeenBox seen;
    WhenBoxShows(seen, [key](QMessageBox& box) { QTest::keyClick(&box, Qt::Key(key)); });
    QCOMPARE(MessageDlg(QStringLiteral("Soll das Logfile gelöscht werden?"), TMsgDlgType::mtWarning,
                        mbYes | mbNo | mbCancel, 0, mbNo),
             result);
    QCOMPARE(seen.defaultCaption, QStringLiteral("&Nein"));
}

void TestMessageDialog::errorDialog() {
    SeenBox seen;
    // Return on a box whose only button is OK presses it, so the answer is mrOk.
    WhenBoxShows(seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    QCOMPARE(MessageDlg(QStringLiteral("Das Logfile 'x' ist nicht vorhanden."),
                        TMsgDlgType::mtError, mbOK, 0),
             mrOk);
    QCOMPARE(seen.title, QStringLiteral("Fehler"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.captions, QStringList{"OK"});
}

void TestMessageDialog::errorBoxText_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    // The rows fix which last characters get a period added: a letter, a digit, a slash and a
    // non-ASCII letter do, while '.', '!', a blank, a comma and ')' do not. Empty input stays
    // empty rather than becoming a lone period.
    QTest::newRow("letter") << QByteArray("No records") << "No records.";
    QTest::newRow("period") << QByteArray("Done.") << "Done.";
    QTest::newRow("exclamation sorts before") << QByteArray("Stop!") << "Stop!";
    QTest::newRow("blank sorts before") << QByteArray("x ") << "x ";
    QTest::newRow("comma sorts before") << QByteArray("a,") << "a,";
    QTest::newRow("slash sorts after") << QByteArray("a/") << "a/.";
    QTest::newRow("digit") << QByteArray("Problem reading row 3") << "Problem reading row 3.";
    QTest::newRow("closing parenthesis") << QByteArray("x (12)") << "x (12)";
    QTest::newRow("umlaut") << QByteArray("Pr\xC3\xBC") << "Prü.";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestMessageDialog::errorBoxText() {
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorBoxText(message.constData()), text);
}

void TestMessageDialog::errorBox() {
    // The title compared below is expected to come from the application name, so that name is set
    // to kApplicationTitle before the box is shown.
    QApplication::setApplicationName(kApplicationTitle);
    SeenBox seen;
    WhenBoxShows(seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    ShowErrorBox(QStringLiteral("kalulog.csv: Invalid field definition."));
    QCOMPARE(seen.title, QStringLiteral("Tavisto LogFileViewer"));
    QCOMPARE(seen.text, QStringLiteral("kalulog.csv: Invalid field definition."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.captions.size(), 1);
    // The OK caption may or may not carry a '&' mnemonic, so every ampersand is stripped before
    // comparing.
    QCOMPARE(QString(seen.captions.front()).remove('&'), QStringLiteral("OK"));
}

// QTEST_MAIN creates a QApplication, which these tests need because they show real widgets.
QTEST_MAIN(TestMessageDialog)
#include "tst_MessageDialog.moc"
