/*
 * Drives the log window through broken or unusual log files and checks what the user is shown: an
 * error box for a log that cannot be opened, one warning for skipped or unclosed lines, cut KALU
 * texts, and the refusal of UTF-16. Each test builds a LogWindowFixture, writes or damages the
 * log, then calls Shown() to open the window. Dialogs are seen through the fixture's recorded
 * errorBoxes and dialogs, with queued answers, or through a callback set with SetMessageDlg before
 * Shown(), so the read at opening is already observed. Tests that need an unreadable file or a
 * locked folder skip themselves where the platform does not allow that.
 */
#include <QApplication>
#include <QFileInfo>
#include <QtTest>

#include "LogWindowFixture.h"
#include "UndeletableFolder.h"
#include "UnreadableFile.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

// Entries share one time and differ only in KALU, so the cell text "Kalu i" tells which line a row
// came from.
QByteArray Entry(int i) {
    return "Kalu " + QByteArray::number(i) + ";2006-02-01 10:00:00;Kalkulation;weber";
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // Qt removes an event filter when the filter object is destroyed, so a counter on the stack
    // may end before the widget does.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the paint go on, so counting does not change what the grid draws.
        return false;
    }
};

}  // namespace

// Logs that are broken or unusual: what the user sees, and that "Löschen" still clears them.
class TestLogWindowBadLogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearLogThatFailedToOpen_data();
    void clearLogThatFailedToOpen();
    void undeletableLogThatFailedToOpen();
    void badLinesAreSkippedAndReported_data();
    void badLinesAreSkippedAndReported();
    void kaluIsCutBetweenCharacters_data();
    void kaluIsCutBetweenCharacters();
    void logThatBecomesReadableIsRead();
    void utf16LogIsRefusedInGerman_data();
    void utf16LogIsRefusedInGerman();
};

// Each row pairs an answer to the delete question with whether the log must be gone afterwards;
// only "Ja" deletes.
void TestLogWindowBadLogs::clearLogThatFailedToOpen_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Ja") << mrYes << true;
    QTest::newRow("Nein") << mrNo << false;
    QTest::newRow("Abbrechen") << mrCancel << false;
}

void TestLogWindowBadLogs::clearLogThatFailedToOpen() {
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    LogWindowFixture fixture;
    if (!fixture.MakeUnreadableLog()) QSKIP("no file here fails to read");
    TformLogfile& window = fixture.Shown();
    QCOMPARE(fixture.errorBoxes.size(), 1);
    QVERIFY(!window.csvLogfile.Active());
    // The answer is queued before the click, so the question dialog returns it instead of waiting
    // for a user.
    fixture.answers = {answer};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text, QStringLiteral("Soll das Logfile gelöscht werden?"));
    // No is the default button, so pressing Enter keeps the log.
    QCOMPARE(fixture.dialogs[0].defaultButton, mbNo);
    // isSymLink looks at the link itself rather than at its target, so it tells whether the log
    // entry is still there.
    QCOMPARE(QFileInfo(fixture.LogPath()).isSymLink(), !deleted);
    QCOMPARE(fixture.errorBoxes.size(), 1);
    QCOMPARE(window.gridLog.model()->rowCount(), 0);
}

void TestLogWindowBadLogs::undeletableLogThatFailedToOpen() {
    LogWindowFixture fixture(QStringLiteral("Tom's config"));
    if (!fixture.MakeUnreadableLog()) QSKIP("no file here fails to read");
    TformLogfile& window = fixture.Shown();
    // Locking the settings folder makes deleting the log inside it fail.
    tavisto::test::UndeletableFolder locked(fixture.SettingsFolder());
    if (!locked.Locked()) QSKIP("this file system lets the test user delete anything");
    fixture.answers = {mrYes};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    // The first dialog is the question answered Yes; the second is the error about the log that
    // could not be deleted.
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(fixture.dialogs[1].text, fixture.UndeletableLogMessage());
    QCOMPARE(fixture.dialogs[1].type, TMsgDlgType::mtError);
    QCOMPARE(fixture.dialogs[1].buttons, mbOK);
    QVERIFY(QFileInfo(fixture.LogPath()).isSymLink());
}

void TestLogWindowBadLogs::badLinesAreSkippedAndReported_data() {
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("warning");
    const QByteArray longLine = "Kalu;2006-02-01 10:00:00;" + QByteArray(20000, 'x') + ";weber";
    QTest::newRow("one long line") << QList<QByteArray>{Entry(0), Entry(1), longLine, Entry(3)} << 3
                                   << "1 Zeile des Logfiles konnte nicht gelesen werden (Zeile 4).";
    // 130 separators make a line far wider than four fields; with the long line, two of five lines
    // drop, three rows stay, and only the first dropped line is named.
    QTest::newRow("long and wide lines")
        << QList<QByteArray>{Entry(0), QByteArray(130, ';'), Entry(2), longLine, Entry(4)} << 3
        << "2 Zeilen des Logfiles konnten nicht gelesen werden (erste: Zeile 3).";
    // An unclosed quote drops no line: all four stay as rows, the third shown as a single field.
    QTest::newRow("a quote that never closes")
        << QList<QByteArray>{Entry(0), "\"Zeile 3 offen;2006-02-01 10:00:00;Zeit;weber", Entry(2),
                             Entry(3)}
        << 4
        << "In Zeile 3 des Logfiles wird ein Anführungszeichen nie geschlossen. Die Zeile wird "
           "als ein Feld gezeigt, die Zeilen danach als eigene Einträge.";
    // Both findings come in one warning, the skipped lines first, with a blank line between them.
    QTest::newRow("a long line and a quote that never closes")
        << QList<QByteArray>{Entry(0), longLine, "\"Zeile 4;2006-02-01 10:00:00;Zeit;weber",
                             Entry(3)}
        << 3
        << "1 Zeile des Logfiles konnte nicht gelesen werden (Zeile 3).\n\nIn Zeile 4 des "
           "Logfiles wird ein Anführungszeichen nie geschlossen. Die Zeile wird als ein Feld "
           "gezeigt, die Zeilen danach als eigene Einträge.";
}

// The grid shows the lines that could be read; once it has, a warning tells how many lines
// could not be read and where the first of them is.
void TestLogWindowBadLogs::badLinesAreSkippedAndReported() {
    QFETCH(QList<QByteArray>, entries);
    QFETCH(int, rows);
    QFETCH(QString, warning);
    LogWindowFixture fixture;
    fixture.WriteLog(entries);
    TformLogfile& window = fixture.Window();
    PaintCounter gridPaints(window.gridLog.viewport());
    QStringList warnings;
    // Stays -1 if the dialog callback never runs.
    int paintsBeforeWarning = -1;
    window.SetMessageDlg(
        [&](const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int, TMsgDlgButtons) {
            // Only warnings with a lone OK button are collected, yet every dialog records the
            // paint count.
            if (type == TMsgDlgType::mtWarning && buttons == mbOK) warnings << text;
            paintsBeforeWarning = gridPaints.paints;
            return mrOk;
        });
    fixture.Shown();
    QTRY_COMPARE(warnings, QStringList{warning});
    QVERIFY(fixture.errorBoxes.isEmpty());
    // A positive count shows the grid had been painted before the warning came up.
    QVERIFY(paintsBeforeWarning > 0);
    QCOMPARE(window.gridLog.model()->rowCount(), rows);
    QCOMPARE(test::CellText(window, 0, 0), QStringLiteral("Kalu 0"));
    QCOMPARE(test::CellText(window, rows - 1, 3), QStringLiteral("weber"));
    // Shown once, not at every paint.
    window.gridLog.viewport()->repaint();
    // The wait after the forced repaint gives a warning tied to painting the chance to appear
    // again.
    QTest::qWait(20);
    QCOMPARE(warnings.size(), 1);
}

void TestLogWindowBadLogs::kaluIsCutBetweenCharacters_data() {
    QTest::addColumn<QByteArray>("kalu");
    QTest::addColumn<QString>("shown");
    const QString ks(79, QLatin1Char('k'));
    // The two-byte ä starts at byte 80, so a cut at 80 bytes would split it; the expected cell
    // keeps it whole, 80 characters.
    QTest::newRow("UTF-8, ä across byte 80")
        << QByteArray(79, 'k') + "\xC3\xA4xyz" << ks + QStringLiteral("ä");
    // 90 ä are 180 bytes in UTF-8; the cell shows the first 80 characters, which are 160 bytes.
    QTest::newRow("UTF-8, 90 × ä") << QString(90, QChar(0xE4)).toUtf8() << QString(80, QChar(0xE4));
    // In Windows-1252 ä is one byte, so the 80th character ends right at byte 80.
    QTest::newRow("Windows-1252") << QByteArray(79, 'k') + "\xE4xyz" << ks + QStringLiteral("ä");
}

// KALU is shown with 80 characters; a cut inside a UTF-8 character would turn the whole cell
// into Windows-1252 mojibake.
void TestLogWindowBadLogs::kaluIsCutBetweenCharacters() {
    QFETCH(QByteArray, kalu);
    QFETCH(QString, shown);
    LogWindowFixture fixture;
    fixture.WriteLog({kalu + ";2006-02-01 10:00:00;Kalkulation;weber"});
    TformLogfile& window = fixture.Shown();
    QCOMPARE(test::CellText(window, 0, 0), shown);
    // The search text is cut the same way as the cell.
    QCOMPARE(window.gridLog.LogModel()->SearchText(0), shown);
}

// A log the user may not read is reported; once it may be read ("chmod 644", which changes
// neither its size nor its time), the watch reads it without F5.
void TestLogWindowBadLogs::logThatBecomesReadableIsRead() {
    LogWindowFixture fixture;
    fixture.WriteLog({Entry(0), Entry(1), Entry(2)});
    tavisto::test::UnreadableFile unreadable(fixture.LogPath());
    // Skips when the process can read the file anyway, as a superuser can.
    if (!unreadable.Works()) QSKIP("this process reads any file");
    TformLogfile& window = fixture.Shown();
    QCOMPARE(fixture.errorBoxes.size(), 1);
    QVERIFY(!window.csvLogfile.Active());
    unreadable.MakeReadable();
    // QTRY polls because the watch reads the log on its own, with no call from the test.
    QTRY_COMPARE(window.gridLog.model()->rowCount(), 3);
    QCOMPARE(test::CellText(window, 2, 0), QStringLiteral("Kalu 2"));
    // Reading the log once it is readable adds no error box and opens no dialog.
    QCOMPARE(fixture.errorBoxes.size(), 1);
    QVERIFY(fixture.dialogs.empty());
}

void TestLogWindowBadLogs::utf16LogIsRefusedInGerman_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The size is given because the literal holds zero bytes, which would otherwise end the
    // QByteArray at the first one.
    QTest::newRow("little-endian") << QByteArray("\xFF\xFEK\0A\0L\0U\0\r\0\n\0x\0;\0", 18);
    QTest::newRow("big-endian") << QByteArray("\xFE\xFF\0K\0A\0L\0U\0\r\0\n\0x\0;", 18);
}

// Read as bytes, a UTF-16 log would show as rows of empty cells; the user is told why it is not
// shown, and what to do.
void TestLogWindowBadLogs::utf16LogIsRefusedInGerman() {
    QFETCH(QByteArray, bytes);
    LogWindowFixture fixture;
    // Written with QFile so the file holds exactly these bytes.
    QFile log(fixture.LogPath());
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(bytes);
    log.close();
    TformLogfile& window = fixture.Shown();
    QCOMPARE(fixture.errorBoxes,
             QStringList{QStringLiteral("Das Logfile ist UTF-16-kodiert und kann nicht gelesen "
                                        "werden. Speichern Sie es als UTF-8 oder Windows-1252, "
                                        "um es anzuzeigen.")});
    QVERIFY(!window.csvLogfile.Active());
    QCOMPARE(window.gridLog.model()->rowCount(), 0);
}

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot, with its _data
// rows, as a test.
QTEST_MAIN(TestLogWindowBadLogs)
#include "tst_LogWindowBadLogs.moc"
