/*
 * Widget tests for TformStatistics, driven through StatisticsFixture. The fixture opens a LogTable
 * over given rows and gives the window a callback that returns the ordinals of the shown entries,
 * all of them while its list is empty. It then calls LogChanged and CountNow, so every test starts
 * from counted data. The tests read the per-user table, its frozen first column and ranking views,
 * the chart's segments, the summary and title, and clipboard copies. They also run the export and
 * chart-saving paths with the file, chart and message dialogs replaced by lambdas. A recount after
 * ShownChanged or LogChanged is deferred, so tests either wait with QTRY_COMPARE or force it with
 * CountNow.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

#include "DarkPalette.h"
#include "LogTable.h"
#include "app/statistics/fStatistics.h"

using namespace tavisto;
using tavisto::test::LogTable;

// These declarations let QSignalSpy hold selectionRequested's argument and let the ordinal vector
// serve as a QTest data column. initTestCase also registers the selection type at run time.
Q_DECLARE_METATYPE(tavisto::TUsageSelection)
Q_DECLARE_METATYPE(std::vector<std::int32_t>)

namespace {

// Builds one log row in column order: a fixed first field, then date, application and user.
std::vector<std::string> Entry(std::string datum, std::string application, std::string user) {
    return {"Kalu", std::move(datum), std::move(application), std::move(user)};
}

// Three users, two applications, in January and March.
std::vector<std::vector<std::string>> SmallLog() {
    // Counted per user in sorted order, these rows give 1, 3 and 2 entries, with Abrechnung 4 and
    // Berichtswesen 2. The dates fall only in January and March, so the counts use months and
    // February is an empty period.
    return {Entry("2006-01-02 08:00:00", "Abrechnung", "müller"),
            Entry("2006-01-02 09:00:00", "Berichtswesen", "müller"),
            Entry("2006-01-05 09:00:00", "Abrechnung", "jäger"),
            Entry("2006-03-01 09:00:00", "Abrechnung", "jäger"),
            Entry("2006-03-02 09:00:00", "Abrechnung", "jäger"),
            Entry("2006-03-02 10:00:00", "Berichtswesen", "adam")};
}

// A statistics window over a log table, showing the ordinals in shown (all when empty).
struct StatisticsFixture {
    explicit StatisticsFixture(std::vector<std::vector<std::string>> rows) : log(std::move(rows)) {
        // The read mode is set before Open, as in every LogTable setup in these tests.
        log.table.SetReadsInOnePass(true);
        log.table.Open();
        // The callback captures this, so the fixture must outlive the window. Because window is
        // declared last, it is destroyed first. With six rows and shown empty, the callback
        // returns 0 to 5.
        window = std::make_unique<TformStatistics>(log.table, [this] {
            if (!shown.empty()) return shown;
            std::vector<std::int32_t> all(log.table.RecordCount());
            std::iota(all.begin(), all.end(), 0);
            return all;
        });
        // LogChanged only schedules a recount. CountNow performs it at once, so no test has to
        // wait for the first counts.
        window->LogChanged();
        window->CountNow();
    }

    // Reads the display text of one cell of the window's main table.
    QString Cell(int row, int column) {
        QAbstractItemModel& model = *window->Table().model();
        return model.data(model.index(row, column)).toString();
    }
    QStringList Column(int column) {
        QStringList texts;
        for (int row = 0; row < window->Table().model()->rowCount(); ++row) {
            texts << Cell(row, column);
        }
        return texts;
    }
    // Clicks the centre of the cell's visual rectangle on the viewport, so the cell must be
    // scrolled into view for the click to land on it.
    void Click(QAbstractItemView& view, int row, int column,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect rect = view.visualRect(view.model()->index(row, column));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // A single click is sent before the double click, giving the view the press pair that a real
    // double click follows.
    void DoubleClick(QAbstractItemView& view, int row, int column) {
        const QRect rect = view.visualRect(view.model()->index(row, column));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    }

    LogTable log;
    // Because an empty list means every record, a test that wants no entries passes an ordinal
    // past the end, as the "none" row does with 99.
    std::vector<std::int32_t> shown;
    std::unique_ptr<TformStatistics> window;
};

}  // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<TUsageSelection>(); }

    // Column 3 holds each user's total, so the expected 1, 3, 2 and 6 follow SmallLog's counts,
    // with the Summe row's 6 being the grand total.
    void tableHasTotalsThatStayLastWhenSorted() {
        StatisticsFixture fixture(SmallLog());
        QCOMPARE(fixture.Column(0), QStringList({"adam", "jäger", "müller", "Summe"}));
        QCOMPARE(fixture.window->Table().model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Summe"));
        QCOMPARE(fixture.Column(3), QStringList({"1", "3", "2", "6"}));
        // By the total, largest first; then by Abrechnung, smallest first.
        fixture.window->Table().sortByColumn(3, Qt::DescendingOrder);
        // Sorting descending by total orders the users by 3, 2 and 1, and Summe stays below them.
        QCOMPARE(fixture.Column(0), QStringList({"jäger", "müller", "adam", "Summe"}));
        fixture.window->Table().sortByColumn(1, Qt::AscendingOrder);
        // A zero count shows as an empty cell here, while the Ctrl+C copy writes it as 0. Sorted
        // ascending by Abrechnung, the rows read 0, 1 and 3, and the total of 4 stays last.
        QCOMPARE(fixture.Column(1), QStringList({"", "1", "3", "4"}));
        QCOMPARE(fixture.Column(0).last(), QStringLiteral("Summe"));
    }

    // With more applications than the window is wide, Benutzer stays at the left while the
    // table scrolls sideways.
    void userColumnStaysWhenTheTableScrolls() {
        std::vector<std::vector<std::string>> rows;
        // Forty long application names become forty columns, alternating between two users, so the
        // table must scroll sideways once shown.
        for (int application = 0; application < 40; ++application) {
            rows.push_back(Entry("2006-01-02 08:00:00",
                                 "Anwendung mit langem Namen " + std::to_string(application),
                                 application % 2 == 0 ? "müller" : "jäger"));
        }
        StatisticsFixture fixture(rows);
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QTableView& table = fixture.window->Table();
        QScrollBar& sideways = *table.horizontalScrollBar();
        QVERIFY(sideways.maximum() > 0);
        sideways.setValue(sideways.maximum());
        // The frozen column is a child QTableView found by its object name. With the main table
        // scrolled fully right, it must sit at the frame's edge, be as wide as column 0, show only
        // that column, and start at x 0 inside itself.
        auto* frozen = table.findChild<QTableView*>("frozenColumn");
        QVERIFY(frozen != nullptr);
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->x(), table.frameWidth());
        QCOMPARE(frozen->width(), table.columnWidth(0));
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(1));
        QCOMPARE(frozen->visualRect(frozen->model()->index(0, 0)).left(), 0);
        QCOMPARE(frozen->model()->index(0, 0).data().toString(), QStringLiteral("jäger"));
        // A sort by its header sorts the table.
        frozen->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(fixture.Column(0), QStringList({"müller", "jäger", "Summe"}));
    }

    // An empty user or application is named "(leer)", in italics, wherever it is shown.
    void emptyNamesReadLeer() {
        // One row has an empty application and the other an empty user, so "(leer)" appears both
        // as a row name and as a column header.
        StatisticsFixture fixture({Entry("2006-01-02 08:00:00", "", "müller"),
                                   Entry("2006-01-02 09:00:00", "Abrechnung", "")});
        QAbstractItemModel& table = *fixture.window->Table().model();
        // The empty user sorts ahead of the named one and is shown as "(leer)".
        QCOMPARE(fixture.Column(0), QStringList({"(leer)", "müller", "Summe"}));
        QVERIFY(table.data(table.index(0, 0), Qt::FontRole).value<QFont>().italic());
        // Only empty names carry a font. A named row returns an invalid variant for FontRole.
        QVERIFY(!table.data(table.index(1, 0), Qt::FontRole).isValid());
        QCOMPARE(table.headerData(1, Qt::Horizontal).toString(), QStringLiteral("(leer)"));
        QVERIFY(table.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
        // The empty application takes column 1, so Abrechnung is column 2. The empty user's single
        // Abrechnung entry reads 1 there.
        QVERIFY(table.data(table.index(0, 2)).toString() == QStringLiteral("1"));
        auto* users = fixture.window->findChild<QTableView*>("rankingUsers");
        QVERIFY(users != nullptr);
        QStringList ranked;
        for (int row = 0; row < users->model()->rowCount(); ++row) {
            ranked << users->model()->index(row, 0).data().toString();
        }
        QCOMPARE(ranked, QStringList({"(leer)", "müller"}));
    }

    void chartNamesGetPngWhenTheyHaveNoExtension() {
        // Only the last path part is checked for an extension, so the dot in the folder a.b does
        // not count. An existing suffix is kept even when it is not png.
        QCOMPARE(WithImageSuffix(QStringLiteral("/tmp/Auswertung")),
                 QStringLiteral("/tmp/Auswertung.png"));
        QCOMPARE(WithImageSuffix(QStringLiteral("/tmp/a.b/Auswertung")),
                 QStringLiteral("/tmp/a.b/Auswertung.png"));
        QCOMPARE(WithImageSuffix(QStringLiteral("/tmp/Auswertung.jpg")),
                 QStringLiteral("/tmp/Auswertung.jpg"));
    }

    void ctrlCCopiesTheTableAsTabSeparatedText() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        fixture.window->Table().setFocus();
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&fixture.window->Table(), QKeySequence::Copy);
        // With nothing selected, the copy holds the header and all rows including Summe. Cells are
        // tab-separated and rows joined by line feeds with no final one, and zero counts are
        // written as 0.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Benutzer\tAbrechnung\tBerichtswesen\tSumme\n"
                                "adam\t0\t1\t1\n"
                                "jäger\t3\t0\t3\n"
                                "müller\t1\t1\t2\n"
                                "Summe\t4\t2\t6"));
    }

    // A click selects, and Ctrl+C copies the selected cells; the table whole without any.
    void clicksSelectCellsToCopy() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QSignalSpy asked(fixture.window.get(), &TformStatistics::selectionRequested);
        QTableView& table = fixture.window->Table();
        // A click and then a Ctrl+click select two cells in different rows and columns. The copy
        // spans rows 1 to 2 and columns 0 to 1 and leaves the unselected cells empty, which gives
        // "name, tab, newline, tab, 1".
        fixture.Click(table, 1, 0);                       // jäger
        fixture.Click(table, 2, 1, Qt::ControlModifier);  // müller, Abrechnung
        // Single clicks select only and never ask the log window for entries.
        QCOMPARE(asked.count(), 0);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&table, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("jäger\t\n\t1"));
        QTableView* users = fixture.window->findChild<QTableView*>("rankingUsers");
        QVERIFY(users != nullptr);
        // Row 0 of the user ranking is the user with the most entries, and column 1 holds that
        // user's count of 3.
        fixture.Click(*users, 0, 1);
        QTest::keySequence(users, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3"));
        QCOMPARE(asked.count(), 0);
    }

    void doubleClicksAskTheLogWindowForTheirEntries() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QSignalSpy asked(fixture.window.get(), &TformStatistics::selectionRequested);
        // Returns the TUsageSelection carried by the most recent selectionRequested signal.
        const auto last = [&asked] { return asked.last().at(0).value<TUsageSelection>(); };

        // A user's application cell asks for both the user and the application, with no date
        // bounds.
        fixture.DoubleClick(fixture.window->Table(), 1, 1);  // jäger, Abrechnung
        QCOMPARE(asked.count(), 1);
        QCOMPARE(last().user, std::optional<QString>(QStringLiteral("jäger")));
        QCOMPARE(last().application, std::optional<QString>(QStringLiteral("Abrechnung")));
        QVERIFY(!last().from && !last().before);

        // The context menu's entry asks for the current cell's entries: Summe, Berichtswesen.
        fixture.Click(fixture.window->Table(), 3, 2);
        QAction* show = nullptr;
        for (QAction* action : fixture.window->Table().actions()) {
            if (action->text() == QStringLiteral("Im Logfenster zeigen")) show = action;
        }
        QVERIFY(show != nullptr);
        QCOMPARE(fixture.window->Table().contextMenuPolicy(), Qt::ActionsContextMenu);
        show->trigger();
        QCOMPARE(asked.count(), 2);
        QVERIFY(!last().user);
        QCOMPARE(last().application, std::optional<QString>(QStringLiteral("Berichtswesen")));

        // The totals row in the name column has neither a user nor an application, so a double
        // click there emits nothing.
        fixture.DoubleClick(fixture.window->Table(), 3, 0);  // the totals' corner asks nothing
        QCOMPARE(asked.count(), 2);

        // The March bar's Abrechnung part: that application in March.
        TUsageChart& chart = fixture.window->Chart();
        const TUsageCounts& counts = fixture.window->Counts();
        // The dates run from January to March, so the counts use months and series 0 is
        // Abrechnung, the largest application.
        QCOMPARE(counts.Period(), TUsageCounts::TPeriod::Month);
        QCOMPARE(counts.SeriesName(0), QStringLiteral("Abrechnung"));
        // SegmentRect takes a period and a series. Period 2 is March because the months run
        // January, February, March without a gap.
        const QRect march = chart.SegmentRect(2, 0);
        QVERIFY(!march.isEmpty());
        QTest::mouseClick(&chart, Qt::LeftButton, {}, march.center());
        QCOMPARE(asked.count(), 2);
        // Only the double click asks. The request covers the first of March up to the first of
        // April, with before excluded.
        QTest::mouseDClick(&chart, Qt::LeftButton, {}, march.center());
        QCOMPARE(asked.count(), 3);
        QCOMPARE(last().application, std::optional<QString>(QStringLiteral("Abrechnung")));
        QCOMPARE(last().from, std::optional<QDate>(QDate(2006, 3, 1)));
        QCOMPARE(last().before, std::optional<QDate>(QDate(2006, 4, 1)));
        // February has no bar to click.
        QVERIFY(chart.SegmentRect(1, 0).isEmpty());
        QCOMPARE(chart.SegmentAt(chart.SegmentRect(2, 0).center()).period, 2);
    }

    void summaryCountsInGermanWithOneOrMany_data() {
        QTest::addColumn<std::vector<std::int32_t>>("shown");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("title");
        QTest::newRow("all") << std::vector<std::int32_t>{}
                             << "6 Einträge von 3 Benutzern in 2 Anwendungen, 02.01.2006 bis "
                                "02.03.2006"
                             << "Auswertung – 6 Einträge";
        // Ordinal 5 is SmallLog's last row, so every count is one and the singular forms Eintrag,
        // Benutzer and Anwendung are expected.
        QTest::newRow("one of each") << std::vector<std::int32_t>{5}
                                     << "1 Eintrag von 1 Benutzer in 1 Anwendung, 02.03.2006 "
                                        "bis 02.03.2006"
                                     << "Auswertung – 1 Eintrag";
        // Ordinal 99 is past the six records and is dropped, which leaves nothing counted. With no
        // dates, the summary then ends without a date range.
        QTest::newRow("none") << std::vector<std::int32_t>{99}
                              << "0 Einträge von 0 Benutzern in 0 Anwendungen"
                              << "Auswertung – 0 Einträge";
    }

    void summaryCountsInGermanWithOneOrMany() {
        QFETCH(std::vector<std::int32_t>, shown);
        QFETCH(QString, summary);
        QFETCH(QString, title);
        StatisticsFixture fixture(SmallLog());
        // The shown ordinals are set before ShownChanged, because the window's callback reads this
        // member when it recounts.
        fixture.shown = shown;
        fixture.window->ShownChanged();
        fixture.window->CountNow();
        QCOMPARE(fixture.window->Summary(), summary);
        QCOMPARE(fixture.window->windowTitle(), title);
    }

    void countsAgainWhenTheLogOrTheShownEntriesChange() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        fixture.shown = {0, 1};
        fixture.window->ShownChanged();
        // A change is counted once things are quiet, not at once.
        QCOMPARE(fixture.window->Counts().Total(), 6);
        QTRY_COMPARE(fixture.window->Counts().Total(), 2);
        QCOMPARE(fixture.Column(0), QStringList({"müller", "Summe"}));

        fixture.shown.clear();
        // The row is appended to the table's storage directly and then announced with LogChanged.
        // Its new application brings the count of applications to 3.
        fixture.log.table.Rows().push_back(Entry("2006-03-03 10:00:00", "Zeiterfassung", "adam"));
        fixture.window->LogChanged();
        QTRY_COMPARE(fixture.window->Counts().Total(), 7);
        QCOMPARE(fixture.window->Counts().Applications(), 3);
        QVERIFY(fixture.window->windowTitle().contains(QStringLiteral("7 Einträge")));

        // Hidden, it counts when shown again.
        fixture.window->hide();
        fixture.shown = {6};
        fixture.window->ShownChanged();
        QTest::qWait(500);
        QCOMPARE(fixture.window->Counts().Total(), 7);
        fixture.window->CountNow();
        QCOMPARE(fixture.window->Counts().Total(), 1);
    }

    void chartReadsInTheDarkPalette() {
        const QPalette original = QApplication::palette();
        QApplication::setPalette(test::DarkPalette());
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        TUsageChart& chart = fixture.window->Chart();
        const QImage image = chart.grab().toImage();
        // The palette is restored right after the grab, so later tests in the process start from
        // the original one.
        QApplication::setPalette(original);
        const double ratio = chart.devicePixelRatio();
        const QColor base = test::DarkPalette().color(QPalette::Base);
        QCOMPARE(image.pixelColor(1, 1), base);
        // The title, and the axis' numbers left of the first bar.
        const int line = static_cast<int>(chart.fontMetrics().height() * ratio);
        const QImage title = image.copy(0, 0, image.width(), line);
        const QImage axis =
            image.copy(0, line * 2, static_cast<int>(chart.SegmentRect(0, 0).left() * ratio),
                       image.height() - line * 2);
        QVERIFY(test::StrongestContrast(title, base) >= kReadableContrast);
        QVERIFY(test::StrongestContrast(axis, base) >= kReadableContrast);
    }

    // The table goes out as the log window's entries do: UTF-8 with its byte order mark for
    // spreadsheets, or as the log holds the names; ".csv" added, the format remembered.
    void exportsTheTableInTheFormatChosen() {
        StatisticsFixture fixture(SmallLog());
        QTemporaryDir folder;
        TExportFormat format = TExportFormat::Utf8;
        QString target = folder.filePath(QStringLiteral("auswertung"));
        std::vector<TExportChoice> suggested;
        // The asker records each offer it is shown and answers with the current target and format,
        // so both can be changed between clicks.
        fixture.window->SetExportAsker([&](QWidget*, const TExportChoice& offer) {
            suggested.push_back(offer);
            return std::optional(TExportChoice{target, format});
        });
        // Semicolon-separated with CRLF line ends and a final CRLF, with the names in single-byte
        // form. The UTF-8 export is expected to be the byte order mark followed by this text
        // converted from Latin-1.
        const QByteArray rows =
            "Benutzer;Abrechnung;Berichtswesen;Summe\r\n"
            "adam;0;1;1\r\n"
            "j\xe4ger;3;0;3\r\n"
            "m\xfcller;1;1;2\r\n"
            "Summe;4;2;6\r\n";
        // The target has no extension, so ".csv" is added to the file written.
        fixture.window->ExportTableButton().click();
        QCOMPARE(suggested.back().format, TExportFormat::Utf8);
        QFile utf8(target + QStringLiteral(".csv"));
        QVERIFY(utf8.open(QIODevice::ReadOnly));
        QCOMPARE(utf8.readAll(), "\xef\xbb\xbf" + QString::fromLatin1(rows).toUtf8());

        format = TExportFormat::AsInLog;
        target = folder.filePath(QStringLiteral("wie-im-log.txt"));
        fixture.window->ExportTableButton().click();
        // The next offer suggests the file last written, with its ".csv", even though the answer
        // given was the new name. The following offer keeps AsInLog as the format last chosen.
        QCOMPARE(suggested.back().fileName, folder.filePath(QStringLiteral("auswertung.csv")));
        QFile asInLog(target);
        QVERIFY(asInLog.open(QIODevice::ReadOnly));
        QCOMPARE(asInLog.readAll(), rows);
        fixture.window->ExportTableButton().click();
        QCOMPARE(suggested.back().format, TExportFormat::AsInLog);

        // A folder that is not there is told, and nothing is written.
        std::vector<QString> messages;
        // The message dialog is replaced so the error can be counted instead of shown. Exporting
        // into a missing folder must give exactly one message and create no file.
        fixture.window->SetMessageDlg(
            [&](const QString& text, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgButtons) {
                messages.push_back(text);
                return mrOk;
            });
        target = folder.filePath(QStringLiteral("fehlt/auswertung.csv"));
        fixture.window->ExportTableButton().click();
        QCOMPARE(messages.size(), std::size_t{1});
        QVERIFY(!QFile::exists(target));
    }

    // The save dialogs asked about the names as typed, not about those with ".csv" or ".png"
    // added: those are asked about before they are replaced, and nothing is written unless the
    // answer is Ja.
    void asksBeforeReplacingANameWithItsExtensionAdded() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QTemporaryDir folder;
        const QString table = folder.filePath(QStringLiteral("auswertung"));
        const QString chart = folder.filePath(QStringLiteral("diagramm"));
        fixture.window->SetExportAsker([&](QWidget*, const TExportChoice&) {
            return std::optional(TExportChoice{table, TExportFormat::AsInLog});
        });
        fixture.window->SetChartFileAsker([&](QWidget*) { return chart; });
        std::vector<QString> messages;
        int answer = mrNo;
        // Any question not asked with Yes and No buttons and No as the default gets mrCancel, so
        // only the expected kind of question can reach the chosen answer.
        fixture.window->SetMessageDlg([&](const QString& text, TMsgDlgType, TMsgDlgButtons buttons,
                                          int, TMsgDlgButtons defaultButton) {
            messages.push_back(text);
            if (buttons != (mbYes | mbNo) || defaultButton != mbNo) return mrCancel;
            return answer;
        });
        const QStringList written{table + QStringLiteral(".csv"), chart + QStringLiteral(".png")};
        const auto contents = [](const QString& name) {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Both final names are created beforehand, so saving each one must first ask whether to
        // replace it.
        for (const QString& name : written) {
            QFile earlier(name);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("früher");
        }
        fixture.window->ExportTableButton().click();
        fixture.window->SaveChartButton().click();
        // The questions name the files without their folder and with the added extension.
        QCOMPARE(messages, (std::vector<QString>{
                               QStringLiteral("„auswertung.csv“ ist bereits vorhanden. Ersetzen?"),
                               QStringLiteral("„diagramm.png“ ist bereits vorhanden. Ersetzen?")}));
        // Answered No, both files still hold their earlier bytes.
        QCOMPARE(contents(written[0]), QByteArray("früher"));
        QCOMPARE(contents(written[1]), QByteArray("früher"));
        answer = mrYes;
        fixture.window->ExportTableButton().click();
        fixture.window->SaveChartButton().click();
        // Two more questions make four. Answered Yes, the table is written from its header and the
        // chart as a readable image.
        QCOMPARE(messages.size(), std::size_t{4});
        QVERIFY(contents(written[0]).startsWith("Benutzer;"));
        QVERIFY(!QImage(written[1]).isNull());
    }

    void savesTheChartAsPng() {
        StatisticsFixture fixture(SmallLog());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("chart.png"));
        QVERIFY(fixture.window->SaveChart(file));
        const QImage image(file);
        // The saved image is the chart grabbed at device resolution, so its size is the widget
        // size times the device pixel ratio, and the probe point is scaled the same way.
        QCOMPARE(image.size(),
                 fixture.window->Chart().size() * fixture.window->Chart().devicePixelRatio());
        // The Abrechnung part of the March bar is painted in its series' colour.
        const QPoint inBar = fixture.window->Chart().SegmentRect(2, 0).center() *
                             fixture.window->Chart().devicePixelRatio();
        QCOMPARE(image.pixelColor(inBar), TUsageChart::SeriesColour(0, 2));
        // Saving into a folder that does not exist makes SaveChart return false.
        QVERIFY(!fixture.window->SaveChart(folder.filePath(QStringLiteral("none/chart.png"))));
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "tst_StatisticsWindow.moc"
