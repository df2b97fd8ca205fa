/*
 * Checks the log window TformLogfile through LogWindowFixture, which builds a fresh window for
 * each test and records every message box in fixture.dialogs. Window() gives the window without
 * showing it, and Shown() gives the shown one. A question is answered from fixture.answers, so the
 * answers must be set before the click that asks. Showing the window without a log file raises one
 * missing-log error, so tests that want no dialog call WriteLog before Shown. Each test then
 * checks properties, geometry, focus movement or the dialogs that were recorded.
 */
#include <QApplication>
#include <QtTest>

#include "LogWindowFixture.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

class TestLogWindowFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settings();
    void layout_data();
    void layout();
    void navigatorButtons();
    void tabOrder();
    void keysClose_data();
    void keysClose();
    void enterAfterLoeschenCloses();
    void missingLog_data();
    void missingLog();
    void clearOnClosedTable_data();
    void clearOnClosedTable();
};

// Uses the window without showing it, so only static properties are checked; QVERIFY2 passes the
// child's name, so a failure says which widget is missing.
void TestLogWindowFrame::settings() {
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Window();
    QCOMPARE(window.objectName(), QStringLiteral("formLogfile"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tavisto Logile"));
    QCOMPARE(window.font().pixelSize(), 11);
    QCOMPARE(window.backgroundRole(), QPalette::Button);
    QVERIFY(window.autoFillBackground());
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.windowIcon().availableSizes().contains(QSize(16, 16)));
    QCOMPARE(window.btnClose.text(), QStringLiteral("Schließen"));
    QCOMPARE(window.ElPopupButton1.text(), QStringLiteral("Löschen"));
    QVERIFY(window.btnClose.isDefault());
    for (const char* name : {"gridLog", "btnClose", "ElDBTreeNavigator1", "btnFirst", "btnPrior",
                             "btnNext", "btnLast", "ElPopupButton1"}) {
        QVERIFY2(window.findChild<QWidget*>(name) != nullptr, name);
    }
}

// The last row asks for less than the minimum, so the window must be clamped rather than take the
// requested size.
void TestLogWindowFrame::layout_data() {
    QTest::addColumn<QSize>("requested");
    QTest::newRow("stored size") << QSize(581, 362);
    QTest::newRow("wider and taller") << QSize(800, 600);
    QTest::newRow("below the minimum") << QSize(100, 100);
}

// Every control at its stored rectangle at 581 x 362; the grid grows with the window, the
// buttons keep their distance to the bottom, "Schließen" to the right.
void TestLogWindowFrame::layout() {
    QFETCH(QSize, requested);
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Shown();
    // Before any resize, the shown window has its stored size.
    QCOMPARE(window.size(), QSize(581, 362));
    window.resize(requested);
    // The 320 x 320 minimum applies to the outer frame, so the client minimum is that size minus
    // the decorations; with a 16 x 39 frame, a 100 x 100 request ends at 304 x 281.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize minimum = QSize(320, 320) - frame;
    QCOMPARE(window.size(), requested.expandedTo(minimum));
    // dw and dh are the growth over the stored size. For 800 x 600 they are 219 and 238, which
    // puts the grid at 784 x 553 and Schließen at 717, 567.
    const int dw = window.width() - 581;
    const int dh = window.height() - 362;
    QCOMPARE(window.gridLog.geometry(), QRect(8, 8, 565 + dw, 315 + dh));
    QCOMPARE(window.btnClose.geometry(), QRect(498 + dw, 329 + dh, 75, 25));
    QCOMPARE(window.ElDBTreeNavigator1.geometry(), QRect(8, 329 + dh, 112, 25));
    QCOMPARE(window.ElPopupButton1.geometry(), QRect(126, 329 + dh, 75, 25));
    // Even at the clamped size, Löschen must end left of Schließen.
    QVERIFY(window.ElPopupButton1.geometry().right() < window.btnClose.geometry().left());
}

void TestLogWindowFrame::navigatorButtons() {
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Shown();
    // Listed in left-to-right order, so Last sits at x 0 and Next at 84; the four 28-pixel buttons
    // fill the navigator's 112-pixel width.
    const std::vector<std::pair<TNavigatorButton*, QString>> expected = {
        {&window.btnLast, "Last Item"},
        {&window.btnFirst, "First Item"},
        {&window.btnPrior, "Prior Item"},
        {&window.btnNext, "Next Item"}};
    int left = 0;
    for (const auto& [button, hint] : expected) {
        QCOMPARE(button->parentWidget(), &window.ElDBTreeNavigator1);
        QCOMPARE(button->geometry(), QRect(left, 0, 28, 25));
        QCOMPARE(button->toolTip(), hint);
        // Either the button has no text or its style hides the text, so only the icon shows.
        QVERIFY(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->autoRaise());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        left += 28;
    }
    // The buttons have NoFocus, so clicking Next must leave the focus in the grid.
    window.gridLog.setFocus();
    QTest::mouseClick(&window.btnNext, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), &window.gridLog);
}

// On activation the default button Schließen takes the focus. Tab then cycles through the grid,
// Löschen and btnStatistics and back, and skips the NoFocus navigator buttons.
void TestLogWindowFrame::tabOrder() {
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Shown();
    QApplication::setActiveWindow(&window);
    QCOMPARE(QApplication::focusWidget(), &window.btnClose);
    QCOMPARE(window.btnClose.nextInFocusChain(), &window.gridLog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &window.gridLog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &window.ElPopupButton1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &window.btnStatistics);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &window.btnClose);
}

// The key is stored as an int; each row pairs a closing key with the widget that has the focus.
void TestLogWindowFrame::keysClose_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Enter in the grid") << int(Qt::Key_Return) << "gridLog";
    QTest::newRow("keypad Enter in the grid") << int(Qt::Key_Enter) << "gridLog";
    QTest::newRow("Esc in the grid") << int(Qt::Key_Escape) << "gridLog";
    QTest::newRow("Enter on Schließen") << int(Qt::Key_Return) << "btnClose";
    QTest::newRow("Esc on Löschen") << int(Qt::Key_Escape) << "ElPopupButton1";
}

void TestLogWindowFrame::keysClose() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    LogWindowFixture fixture;
    // A log with no lines keeps the show from raising the missing-log error, so the final empty
    // check shows that the key asked no question.
    fixture.WriteLog({});
    TformLogfile& window = fixture.Shown();
    QApplication::setActiveWindow(&window);
    auto* target = window.findChild<QWidget*>(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, static_cast<Qt::Key>(key));
    QVERIFY(!window.isVisible());
    QVERIFY(fixture.dialogs.empty());
}

// "Löschen" keeps the focus after its question; Enter then still means "Schließen" and never
// asks again.
void TestLogWindowFrame::enterAfterLoeschenCloses() {
    LogWindowFixture fixture;
    fixture.WriteLog({"a;2006-01-01 00:00:00;b;c"});
    TformLogfile& window = fixture.Shown();
    QApplication::setActiveWindow(&window);
    // Answering No keeps the log, which is why the file still exists at the end.
    fixture.answers = {mrNo};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(QApplication::focusWidget(), &window.ElPopupButton1);
    QVERIFY(window.btnClose.isDefault());
    QVERIFY(!window.ElPopupButton1.isDefault());
    // Return on the focused Löschen reaches the default Schließen: the window closes and the
    // dialog count stays at one.
    QTest::keyClick(&window.ElPopupButton1, Qt::Key_Return);
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QVERIFY(!window.isVisible());
    QVERIFY(QFile::exists(fixture.LogPath()));
}

// A folder at the log path must count as missing, and an apostrophe in the path tests the quoting
// in the message.
void TestLogWindowFrame::missingLog_data() {
    QTest::addColumn<QString>("configName");
    QTest::addColumn<bool>("folderInstead");
    QTest::newRow("no file") << "config" << false;
    QTest::newRow("a folder named kalulog.csv") << "config" << true;
    QTest::newRow("a quote in the path") << "Tom's config" << false;
}

void TestLogWindowFrame::missingLog() {
    QFETCH(QString, configName);
    QFETCH(bool, folderInstead);
    LogWindowFixture fixture(configName);
    // Creates a directory at exactly the path where the log file is expected.
    if (folderInstead) QVERIFY(QDir().mkpath(fixture.LogPath()));
    TformLogfile& window = fixture.Shown();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    // The message doubles each single quote, so "Tom's config" appears as "Tom''s config".
    QString quotedPath = fixture.LogPath();
    quotedPath.replace("'", "''");
    QCOMPARE(fixture.dialogs[0].text, QStringLiteral("Das Logfile '") + quotedPath +
                                          QStringLiteral("' ist nicht vorhanden."));
    QCOMPARE(fixture.dialogs[0].type, TMsgDlgType::mtError);
    QCOMPARE(fixture.dialogs[0].buttons, mbOK);
    // The error arrives only through the dialogs channel and never as an error box, and the window
    // stays open.
    QVERIFY(fixture.errorBoxes.isEmpty());
    QVERIFY(window.isVisible());
    // Even without a file, the grid gets a model: no rows and four columns.
    QCOMPARE(window.gridLog.model()->rowCount(), 0);
    QCOMPARE(window.gridLog.model()->columnCount(), 4);
}

// Answers are ints, matching the values put into fixture.answers.
void TestLogWindowFrame::clearOnClosedTable_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Ja") << mrYes;
    QTest::newRow("Nein") << mrNo;
    QTest::newRow("Abbrechen") << mrCancel;
}

// With the log missing, "Löschen" still asks; no answer does anything.
void TestLogWindowFrame::clearOnClosedTable() {
    QFETCH(int, answer);
    LogWindowFixture fixture;
    TformLogfile& window = fixture.Shown();
    // Drops the missing-log error raised by the show, so only Löschen's question is counted.
    fixture.dialogs.clear();
    fixture.answers = {answer};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text, QStringLiteral("Soll das Logfile gelöscht werden?"));
    QCOMPARE(fixture.dialogs[0].type, TMsgDlgType::mtWarning);
    QCOMPARE(fixture.dialogs[0].buttons, mbYes | mbNo | mbCancel);
    QCOMPARE(fixture.dialogs[0].defaultButton, mbNo);
    QVERIFY(fixture.errorBoxes.isEmpty());
    // With no file, no answer creates one, Yes included.
    QVERIFY(!QFile::exists(fixture.LogPath()));
}

// QTEST_MAIN creates the QApplication that the widgets need; the moc include is required because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestLogWindowFrame)
#include "tst_fLogfile.moc"
