/*
 * Exercises the log window end to end through LogWindowFixture. Each test writes a CSV log, shows
 * the window, and then inspects the grid's model, the csvLogfile table behind it, and the dialogs
 * and error boxes the fixture records instead of showing them. The grid views the table:
 * navigation buttons and the wheel move the table's cursor, header clicks reorder only the grid,
 * and the delete button acts on the answers queued in fixture.answers. Those answers must be set
 * before the action that asks.
 */
#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include "LogWindowFixture.h"
#include "UndeletableFolder.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

// The entries of a test log, by a user whose name is not ASCII.
QList<QByteArray> Entries(int count) {
    // Entries start at index 0 and carry a non-ASCII user, so every row also checks how the
    // Benutzer column is decoded.
    return test::LogEntries(0, count, QStringLiteral("m\u00FCller"));
}

// Sends one synthetic wheel event to the centre of target. The angle is in eighths of a degree:
// 120 is one notch, 60 half a notch, and a negative value scrolls down. The pixel delta is left
// empty.
void Wheel(QWidget* target, int angle) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Reads a file whole, or yields an empty array if it cannot be opened, so a missing file and an
// empty one compare equal.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestLogWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheLog();
    void readAheadOfTheLogShown_data();
    void readAheadOfTheLogShown();
    void headerOnlyLog();
    void columnWidths_data();
    void columnWidths();
    void openErrorGoesToTheErrorBox();
    void navigatorButtons();
    void wheelNotch();
    void datumSortsGridOnly();
    void benutzerSortsInGermanOrder();
    void kaluOfManyEntriesSortsInGermanOrder();
    void clearAnsweredNoOrCancel_data();
    void clearAnsweredNoOrCancel();
    void clearAnsweredYes();
    void logThatCannotBeDeleted();
    void enterInTheGridCloses();
    void everyRowShownWhenScrolledToTheEnd();
};

void TestLogWindow::showsTheLog() {
    LogWindowFixture fixture;
    // The bytes \xFC and \xE4 are Windows-1252 umlauts; the literals are split so the hex digits
    // after them are not read into the escape. The second entry quotes a field that holds the
    // separator and a doubled quote.
    fixture.WriteLog(
        {"Projekt 1584/53;2006-01-01 00:00:35;Materialpr\xFC"
         "fung;sch\xE4"
         "fer",
         "\"Los 3;7\"\"10\";2006-01-01 00:00:46;Berichtswesen;weber"});
    TformLogfile& window = fixture.Shown();
    QVERIFY(fixture.dialogs.empty());
    QVERIFY(fixture.errorBoxes.isEmpty());
    QVERIFY(window.csvLogfile.Active());
    // FileName is a std::string, so the fixture's path is converted before the comparison.
    QCOMPARE(window.csvLogfile.FileName(), fixture.LogPath().toStdString());
    QCOMPARE(window.gridLog.model()->rowCount(), 2);
    // The first row is current as soon as the window is shown.
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    const QStringList captions = {"Kalu", "Datum", "Anwendung", "Benutzer"};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(window.gridLog.model()->headerData(column, Qt::Horizontal).toString(),
                 captions[column]);
    }
    QCOMPARE(test::CellText(window, 0, 0), QStringLiteral("Projekt 1584/53"));
    QCOMPARE(test::CellText(window, 0, 1), QStringLiteral("2006-01-01 00:00:35"));
    QCOMPARE(test::CellText(window, 0, 2), QStringLiteral("Materialprüfung"));
    QCOMPARE(test::CellText(window, 0, 3), QStringLiteral("schäfer"));
    // The quoted field is unquoted: the outer quotes are removed, the doubled quote is collapsed,
    // and the inner semicolon is kept.
    QCOMPARE(test::CellText(window, 1, 0), QStringLiteral("Los 3;7\"10"));
}

void TestLogWindow::readAheadOfTheLogShown_data() {
    QTest::addColumn<bool>("readAheadOfOtherFile");
    QTest::addColumn<bool>("showOtherFile");
    QTest::addColumn<bool>("taken");
    // Columns: whether the read-ahead list names the other file, whether the window shows it, and
    // whether the table reports using read-ahead rows. An empty list reads the configured log
    // ahead, so in the last row those rows belong to a different file and must not be taken.
    QTest::newRow("configured log") << false << false << true;
    QTest::newRow("file of the command line") << true << true << true;
    QTest::newRow("configured log read, other file shown") << false << true << false;
}

// The rows read ahead (as the program does while it builds the window) are the window's when
// they come from the log it shows; otherwise the window reads its log itself.
void TestLogWindow::readAheadOfTheLogShown() {
    QFETCH(bool, readAheadOfOtherFile);
    QFETCH(bool, showOtherFile);
    QFETCH(bool, taken);
    LogWindowFixture fixture;
    fixture.WriteLog({"Projekt 1;2006-01-01 00:00:35;Kalkulation;weber",
                      "Projekt 2;2006-01-01 00:00:46;Berichtswesen;koch"});
    const std::string other =
        (fixture.SettingsFolder() + QStringLiteral("other.csv")).toStdString();
    QVERIFY(QFile::copy(fixture.LogPath(), QString::fromStdString(other)));
    TformLogfile& window = fixture.Window();
    // UseReadAheads must come before Shown, because showing is when the log is loaded.
    window.UseReadAheads(TformLogfile::ReadLogsAhead(
        readAheadOfOtherFile ? std::vector{other} : std::vector<std::string>{}));
    if (showOtherFile) window.SetLogFile(other);
    fixture.Shown();
    QVERIFY(fixture.dialogs.empty());
    // The grid holds the same rows either way; only RowsReadAhead tells which path loaded them.
    QCOMPARE(window.csvLogfile.RowsReadAhead(), taken);
    QCOMPARE(window.gridLog.model()->rowCount(), 2);
    QCOMPARE(test::CellText(window, 1, 3), QStringLiteral("koch"));
}

void TestLogWindow::headerOnlyLog() {
    LogWindowFixture fixture;
    // With no entries WriteLog leaves only the header line. The table still opens, with zero rows,
    // and every column is just as wide as its caption.
    fixture.WriteLog({});
    TformLogfile& window = fixture.Shown();
    QVERIFY(fixture.dialogs.empty());
    QVERIFY(fixture.errorBoxes.isEmpty());
    QVERIFY(window.csvLogfile.Active());
    QCOMPARE(window.gridLog.model()->rowCount(), 0);
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(window.gridLog.columnWidth(column),
                 window.gridLog.SortHeader()->CaptionWidth(column));
    }
}

void TestLogWindow::columnWidths_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("logPresent");
    QTest::newRow("rows") << 3 << true;
    QTest::newRow("header only") << 0 << true;
    // No log at all must give the same caption widths as a header-only log.
    QTest::newRow("log missing") << 0 << false;
}

// Fitted by FormShow: display width in digits plus 4 pixels with rows, the caption's width
// without.
void TestLogWindow::columnWidths() {
    QFETCH(int, entries);
    QFETCH(bool, logPresent);
    LogWindowFixture fixture;
    if (logPresent) fixture.WriteLog(Entries(entries));
    TformLogfile& window = fixture.Shown();
    const int digit = QFontMetrics(window.gridLog.font()).horizontalAdvance('0');
    // Display widths in digits for Kalu, Datum, Anwendung and Benutzer. With a 7-pixel digit,
    // Datum gets 26 * 7 + 4 = 186 pixels, unless its caption is wider.
    const std::vector<int> displayWidths = {14, 26, 24, 24};
    for (int column = 0; column < 4; ++column) {
        const int caption = window.gridLog.SortHeader()->CaptionWidth(column);
        const int width = window.gridLog.columnWidth(column);
        if (entries > 0) {
            QCOMPARE(width, std::max(caption, displayWidths[column] * digit + 4));
            // Also requires the computed width to beat the caption, so the rows case really tests
            // the digit formula and not the caption fallback.
            QVERIFY(width > caption);
        } else {
            QCOMPARE(width, caption);
        }
    }
}

// A log the table cannot read: the application's error box, and a usable, empty window.
void TestLogWindow::openErrorGoesToTheErrorBox() {
    LogWindowFixture fixture;
    // Skipped where the fixture cannot make the log unreadable.
    if (!fixture.MakeUnreadableLog()) QSKIP("no file here fails to read");
    TformLogfile& window = fixture.Shown();
    QCOMPARE(fixture.errorBoxes.size(), 1);
    QCOMPARE(fixture.errorBoxes[0],
             QStringLiteral("Can't read CSV file ") + fixture.LogPath() + QStringLiteral("."));
    QVERIFY(fixture.dialogs.empty());
    QVERIFY(window.isVisible());
    QVERIFY(!window.csvLogfile.Active());
    QCOMPARE(window.gridLog.model()->rowCount(), 0);
    // Next on an inactive table leaves no current row (-1) and raises nothing.
    window.btnNext.click();
    QCOMPARE(window.gridLog.CurrentRow(), -1);
}

void TestLogWindow::navigatorButtons() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(5));
    TformLogfile& window = fixture.Shown();
    // Clicks with the mouse so the button's own handler runs, then reports the grid's current row.
    const auto click = [&window](TNavigatorButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
        return window.gridLog.CurrentRow();
    };
    // The first row is current from the start.
    QCOMPARE(click(window.btnPrior), 0);
    QCOMPARE(click(window.btnNext), 1);
    QCOMPARE(window.csvLogfile.CurrentRowIndex(), 1);
    QCOMPARE(click(window.btnFirst), 0);
    QCOMPARE(click(window.btnPrior), 0);
    QCOMPARE(click(window.btnLast), 4);
    // FieldByName reads at the table's cursor, so this shows that Last moved the table as well as
    // the grid.
    QCOMPARE(window.csvLogfile.FieldByName("KALU").DisplayText(), test::LogKalu(4).toStdString());
    QCOMPARE(click(window.btnNext), 4);
    QCOMPARE(click(window.btnPrior), 3);
    QCOMPARE(window.csvLogfile.CurrentRowIndex(), 3);
}

// One notch: one click of Prior or Next, and the grid still scrolls.
void TestLogWindow::wheelNotch() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(200));
    TformLogfile& window = fixture.Shown();
    QWidget* viewport = window.gridLog.viewport();
    const int lines = QApplication::wheelScrollLines();
    // One notch down moves the current row by one and also scrolls the view by wheelScrollLines
    // rows.
    Wheel(viewport, -120);
    QCOMPARE(window.gridLog.CurrentRow(), 1);
    QCOMPARE(window.gridLog.verticalScrollBar()->value(), lines);
    // Half notches add up: the first -60 moves nothing, and the second completes a notch and moves
    // one row.
    Wheel(viewport, -60);
    QCOMPARE(window.gridLog.CurrentRow(), 1);
    Wheel(viewport, -60);
    QCOMPARE(window.gridLog.CurrentRow(), 2);
    Wheel(viewport, 120);
    QCOMPARE(window.gridLog.CurrentRow(), 1);
    QCOMPARE(window.csvLogfile.CurrentRowIndex(), 1);
    // Over a button the notch moves the row just the same.
    Wheel(&window.btnClose, 120);
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    // A notch up at row 0 stays there, and a notch down at row 199, the last of 200, stays there
    // too.
    Wheel(viewport, 120);
    QCOMPARE(window.gridLog.CurrentRow(), 0);
    window.btnLast.click();
    Wheel(viewport, -120);
    QCOMPARE(window.gridLog.CurrentRow(), 199);
}

void TestLogWindow::datumSortsGridOnly() {
    LogWindowFixture fixture;
    QList<QByteArray> entries = Entries(60);
    // Swapping entries 10 and 50 puts the file out of date order, so an ascending Datum sort must
    // bring them back to rows 10 and 50.
    std::swap(entries[10], entries[50]);
    fixture.WriteLog(entries);
    const QByteArray before = FileBytes(fixture.LogPath());
    TformLogfile& window = fixture.Shown();
    // The table cursor is put on the last row before sorting, to check later that sorting leaves
    // it there.
    window.btnLast.click();
    test::ClickHeader(window, 1);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(0));
    QCOMPARE(test::CellText(window, 10, 0), test::LogKalu(10));
    QCOMPARE(test::CellText(window, 50, 0), test::LogKalu(50));
    // A second click reverses the order: row 0 now holds entry 59, and the dates strictly fall
    // from row to row.
    test::ClickHeader(window, 1);
    QCOMPARE(test::CellText(window, 0, 0), test::LogKalu(59));
    QCOMPARE(test::CellText(window, 59, 0), test::LogKalu(0));
    for (int row = 1; row < 60; ++row)
        QVERIFY(test::CellText(window, row - 1, 1) > test::CellText(window, row, 1));
    // The table keeps its order and its cursor; the file is untouched.
    QCOMPARE(window.csvLogfile.CurrentRowIndex(), 59);
    // In table order row 10 still holds the entry with Kalu 50 from the swap, so the table itself
    // was not reordered.
    window.csvLogfile.First();
    window.csvLogfile.MoveBy(10);
    QCOMPARE(window.csvLogfile.FieldByName("KALU").DisplayText(), test::LogKalu(50).toStdString());
    QCOMPARE(FileBytes(fixture.LogPath()), before);
}

// "schäfer" before "schmidt", "Müller" next to "mueller", case ignored; the log mixes UTF-8 and
// Windows-1252 as logs written on different machines do.
void TestLogWindow::benutzerSortsInGermanOrder() {
    LogWindowFixture fixture;
    QList<QByteArray> entries;
    // M\xFCller is Windows-1252 and schäfer is converted to UTF-8; both must decode to the same
    // letters in the grid.
    for (const QByteArray& user :
         {QByteArray("schmidt"), QByteArray("M\xFCller"), QStringLiteral("schäfer").toUtf8(),
          QByteArray("mueller"), QByteArray("Weber"), QByteArray("MUELLER"),
          QByteArray("becker")}) {
        entries.push_back("Kalu;2006-02-01 10:00:00;Kalkulation;" + user);
    }
    fixture.WriteLog(entries);
    TformLogfile& window = fixture.Shown();
    test::ClickHeader(window, 3);
    QStringList users;
    for (int row = 0; row < 7; ++row) users << test::CellText(window, row, 3);
    // German collation with case ignored: umlauts sort as their base letter, so mueller precedes
    // Müller because e sorts before l.
    QCOMPARE(users, QStringList(
                        {"becker", "mueller", "MUELLER", "Müller", "schäfer", "schmidt", "Weber"}));
}

// Enough nearly distinct Kalu texts for the sort to read them where the table keeps them rather
// than copying them: calculations of one kind that part late, quoted texts (which the table
// unquotes, so they are copied), umlauts in UTF-8 and in Windows-1252, case.
void TestLogWindow::kaluOfManyEntriesSortsInGermanOrder() {
    LogWindowFixture fixture;
    const QList<QByteArray> kinds{
        "Kalkulation ", "kalkulation ", "Auftrag ", "\"Los;", QStringLiteral("Änderung ").toUtf8(),
        "\xC4nderung "};
    QList<QByteArray> entries;
    const int count = 70'000;
    for (int i = 0; i < count; ++i) {
        // Kinds rotate by i * 7 mod 6. (i * 7919) mod 100000 spreads the numbers so that
        // neighbouring texts share long prefixes. For example, i = 1 gives kind 1 and the Kalu
        // kalkulation 7919/1.
        const QByteArray& kind = kinds[(i * 7) % kinds.size()];
        QByteArray kalu =
            kind + QByteArray::number((i * 7919) % 100'000) + "/" + QByteArray::number(i % 97);
        // Quoted kinds get a closing quote so the field parses, and the table then holds the
        // unquoted text, which begins with Los;.
        if (kind.startsWith('"')) kalu += '"';
        entries.push_back(kalu + ";2006-02-01 10:00:00;Kalkulation;weber");
    }
    fixture.WriteLog(entries);
    TformLogfile& window = fixture.Shown();
    test::ClickHeader(window, 0);
    // Each adjacent pair is checked with Qt's German collator, ignoring case; the first pair out
    // of order is reported with its row.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QString before = test::CellText(window, 0, 0);
    for (int row = 1; row < count; ++row) {
        const QString text = test::CellText(window, row, 0);
        if (collator.compare(before, text) > 0) {
            QFAIL(qPrintable(QStringLiteral("row %1: %2 after %3").arg(row).arg(text, before)));
        }
        before = text;
    }
    QCOMPARE(window.gridLog.model()->rowCount(), count);
}

void TestLogWindow::clearAnsweredNoOrCancel_data() {
    QTest::addColumn<int>("answer");
    // Both No and Cancel must keep the file and all three rows.
    QTest::newRow("Nein") << mrNo;
    QTest::newRow("Abbrechen") << mrCancel;
}

void TestLogWindow::clearAnsweredNoOrCancel() {
    QFETCH(int, answer);
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(3));
    TformLogfile& window = fixture.Shown();
    fixture.answers = {answer};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text, QStringLiteral("Soll das Logfile gelöscht werden?"));
    // The question defaults to No.
    QCOMPARE(fixture.dialogs[0].defaultButton, mbNo);
    QCOMPARE(window.gridLog.model()->rowCount(), 3);
    QVERIFY(QFile::exists(fixture.LogPath()));
}

void TestLogWindow::clearAnsweredYes() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(3));
    TformLogfile& window = fixture.Shown();
    window.btnNext.click();
    // The second Yes is used by the repeated click below.
    fixture.answers = {mrYes, mrYes};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(window.gridLog.model()->rowCount(), 0);
    QVERIFY(!QFile::exists(fixture.LogPath()));
    // The table stays active but empty, so Next and Last leave no current row.
    QVERIFY(window.csvLogfile.Active());
    window.btnNext.click();
    window.btnLast.click();
    QCOMPARE(window.gridLog.CurrentRow(), -1);
    // Asked again; Yes does nothing visible.
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(fixture.dialogs[1].type, TMsgDlgType::mtWarning);
    QVERIFY(fixture.errorBoxes.isEmpty());
    QVERIFY(!QFile::exists(fixture.LogPath()));
    // Closing the emptied table does not write the log back.
    window.close();
    // Closing the table is where it could write its rows back, so the file must still be absent
    // afterwards.
    window.csvLogfile.Close();
    QVERIFY(!QFile::exists(fixture.LogPath()));
}

// The user is told that the file is still there, and the grid shows its rows again.
void TestLogWindow::logThatCannotBeDeleted() {
    LogWindowFixture fixture(QStringLiteral("Tom's config"));
    fixture.WriteLog(Entries(3));
    TformLogfile& window = fixture.Shown();
    // Locks the settings folder so the log inside cannot be removed; where the file system ignores
    // the lock, the test is skipped.
    tavisto::test::UndeletableFolder locked(fixture.SettingsFolder());
    if (!locked.Locked()) QSKIP("this file system lets the test user delete anything");
    fixture.answers = {mrYes};
    QTest::mouseClick(&window.ElPopupButton1, Qt::LeftButton);
    // Two dialogs are expected: the question, then an error with only an OK button saying the file
    // is still there.
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(fixture.dialogs[1].text, fixture.UndeletableLogMessage());
    QCOMPARE(fixture.dialogs[1].type, TMsgDlgType::mtError);
    QCOMPARE(fixture.dialogs[1].buttons, mbOK);
    QVERIFY(QFile::exists(fixture.LogPath()));
    // The header and three entries make four CRLF line ends, so the file was left whole.
    QCOMPARE(FileBytes(fixture.LogPath()).count("\r\n"), 4);
    QVERIFY(window.csvLogfile.Active());
    QCOMPARE(window.gridLog.model()->rowCount(), 3);
    QCOMPARE(test::CellText(window, 2, 0), test::LogKalu(2));
    window.btnLast.click();
    QCOMPARE(window.csvLogfile.FieldByName("KALU").DisplayText(), test::LogKalu(2).toStdString());
    QVERIFY(fixture.errorBoxes.isEmpty());
}

void TestLogWindow::enterInTheGridCloses() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(3));
    TformLogfile& window = fixture.Shown();
    // The window must be active, with focus in the grid, for the Return key to reach the grid as a
    // user's key press would.
    QApplication::setActiveWindow(&window);
    window.gridLog.setFocus();
    window.btnNext.click();
    QTest::keyClick(&window.gridLog, Qt::Key_Return);
    QVERIFY(!window.isVisible());
}

void TestLogWindow::everyRowShownWhenScrolledToTheEnd() {
    LogWindowFixture fixture;
    fixture.WriteLog(Entries(150));
    TformLogfile& window = fixture.Shown();
    TLogGrid& grid = window.gridLog;
    // The log must fill more than four screens, so paging really crosses several pages.
    QVERIFY(150 > 2 * 2 * grid.VisibleRowCount());
    QSet<int> seen;
    for (int step = 0; step < 20; ++step) {
        // grab paints the viewport, so the cells are read after a real paint, as the user would
        // see them.
        grid.viewport()->grab();
        // Samples one point per row height; rowAt gives -1 below the last row, and those points
        // are skipped.
        for (int y = 0; y < grid.viewport()->height(); y += TLogGrid::kRowHeight) {
            const int row = grid.rowAt(y);
            if (row < 0) continue;
            QCOMPARE(test::CellText(window, row, 0), test::LogKalu(row));
            QCOMPARE(test::CellText(window, row, 3), QStringLiteral("müller"));
            seen.insert(row);
        }
        grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    // Every one of the 150 rows must have appeared on some page, with correct text.
    QCOMPARE(seen.size(), 150);
    // At the end the last row lies wholly inside the viewport.
    QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(149, 0))));
}

QTEST_MAIN(TestLogWindow)
#include "tst_LogWindow.moc"
