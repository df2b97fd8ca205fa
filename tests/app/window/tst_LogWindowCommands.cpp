#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QToolTip>
#include <QtTest>
#include <functional>

#include "LogWindowFixture.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;

namespace {

QByteArray Entry(int i) {
    return "Kalu " + QByteArray::number(i) + ";2006-02-01 10:0" + QByteArray::number(i) +
           ":00;Kalkulation;weber";
}

QString Line(int i) {
    return QStringLiteral("Kalu %1\t2006-02-01 10:0%1:00\tKalkulation\tweber").arg(i);
}

QModelIndex Index(TformLogfile& window, int row, int column) {
    return window.gridLog.model()->index(row, column);
}

void ClickHeader(TformLogfile& window, int column) {
    QHeaderView* header = window.gridLog.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void PressCtrlC(TformLogfile& window) {
    QApplication::setActiveWindow(&window);
    window.gridLog.setFocus();
    QTest::keyClick(&window.gridLog, Qt::Key_C, Qt::ControlModifier);
}

// Right-clicks at a point of widget as a user does: the press, then the context menu. Returns
// the texts of the menu that opened (empty when none did), after handing it to useMenu.
QStringList RightClick(QWidget* widget, QPoint at, const std::function<void(QMenu&)>& useMenu) {
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, at);
    QStringList texts;
    QTimer::singleShot(0, widget, [&texts, &useMenu] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (const QAction* action : menu->actions()) {
            texts << action->text() + QLatin1Char('|') + action->shortcut().toString() +
                         (action->isEnabled() ? QString() : QStringLiteral("|aus"));
        }
        useMenu(*menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
    return texts;
}

// Shows the tooltip of the cell as hovering does; the text shown, empty when none is.
QString HoverTooltip(TformLogfile& window, const QModelIndex& index) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("stuck");
    QWidget* viewport = window.gridLog.viewport();
    const QPoint at = window.gridLog.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

// Copying rows, the rows' context menu, and the full texts of cut cells.
class TestLogWindowCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ctrlCCopiesTheCurrentRow();
    void copiedTextsStayOnOneLine_data();
    void copiedTextsStayOnOneLine();
    void contextMenuOfTheRows();
    void headerHasNoMenu();
    void tooltipIsTheFullText_data();
    void tooltipIsTheFullText();
    void tooltipOnlyForCutCells();
    void tooltipGoesWhenTheLogIsReadAgain();
};

void TestLogWindowCommands::ctrlCCopiesTheCurrentRow() {
    LogWindowFixture fixture;
    fixture.WriteLog({Entry(0), Entry(1), Entry(2)});
    TformLogfile& window = fixture.Shown();
    // The first row is current from the start.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    PressCtrlC(window);
    QCOMPARE(QApplication::clipboard()->text(), Line(0));

    window.btnNext.click();
    PressCtrlC(window);
    QCOMPARE(QApplication::clipboard()->text(), Line(1));

    // The row as the grid shows it, here after sorting newest first.
    ClickHeader(window, 1);
    ClickHeader(window, 1);
    window.btnFirst.click();
    PressCtrlC(window);
    QCOMPARE(QApplication::clipboard()->text(), Line(2));
}

void TestLogWindowCommands::copiedTextsStayOnOneLine_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("copied");
    QTest::newRow("CR LF inside quotes")
        << QByteArray("\"erste\r\nzweite\";2006-02-01 10:00:00;Kalkulation;weber")
        << "erste zweite\t2006-02-01 10:00:00\tKalkulation\tweber";
    QTest::newRow("LF and tab") << QByteArray("Kalu;2006-02-01 10:00:00;\"Kal\nkulation\";we\tber")
                                << "Kalu\t2006-02-01 10:00:00\tKal kulation\twe ber";
    QTest::newRow("Windows-1252") << QByteArray(
                                         "Pr\xFC"
                                         "fung;2006-02-01 10:00:00;App;m\xFCller")
                                  << "Prüfung\t2006-02-01 10:00:00\tApp\tmüller";
}

void TestLogWindowCommands::copiedTextsStayOnOneLine() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, copied);
    LogWindowFixture fixture;
    fixture.WriteLog({entry});
    TformLogfile& window = fixture.Shown();
    window.btnFirst.click();
    PressCtrlC(window);
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

// A right-click on a row makes it current and offers "Kopieren" and "Aktualisieren" first; below
// the rows it leaves the current row, and without rows there is nothing to copy.
void TestLogWindowCommands::contextMenuOfTheRows() {
    LogWindowFixture fixture;
    fixture.WriteLog({});
    TformLogfile& window = fixture.Shown();
    QWidget* rows = window.gridLog.viewport();
    const QPoint belowTheRows(20, rows->height() - 5);
    QCOMPARE(RightClick(rows, belowTheRows, [](QMenu&) {}).mid(0, 2),
             (QStringList{"Kopieren|Ctrl+C|aus", "Aktualisieren|F5"}));
    fixture.WriteLog({Entry(0), Entry(1), Entry(2)});
    window.RefreshLog();
    QCOMPARE(RightClick(rows, belowTheRows, [](QMenu&) {}).mid(0, 2),
             (QStringList{"Kopieren|Ctrl+C", "Aktualisieren|F5"}));
    QCOMPARE(window.gridLog.CurrentRow(), 0);

    QApplication::clipboard()->clear();
    const QPoint onRow2 = window.gridLog.visualRect(Index(window, 2, 1)).center();
    const QStringList texts =
        RightClick(rows, onRow2, [](QMenu& menu) { menu.actions().at(0)->trigger(); });
    QCOMPARE(texts.mid(0, 2), (QStringList{"Kopieren|Ctrl+C", "Aktualisieren|F5"}));
    QCOMPARE(window.gridLog.CurrentRow(), 2);
    QCOMPARE(QApplication::clipboard()->text(), Line(2));

    fixture.AppendLog({Entry(3)});
    RightClick(rows, onRow2, [](QMenu& menu) { menu.actions().at(1)->trigger(); });
    QCOMPARE(window.gridLog.model()->rowCount(), 4);
    QCOMPARE(window.gridLog.CurrentRow(), 2);
}

void TestLogWindowCommands::headerHasNoMenu() {
    LogWindowFixture fixture;
    fixture.WriteLog({Entry(0)});
    TformLogfile& window = fixture.Shown();
    QHeaderView* header = window.gridLog.horizontalHeader();
    const QPoint onKalu(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QCOMPARE(RightClick(header->viewport(), onKalu, [](QMenu&) {}), QStringList());
    QVERIFY(window.gridLog.SortHeader()->SortKeys().empty());
}

void TestLogWindowCommands::tooltipIsTheFullText_data() {
    QTest::addColumn<QByteArray>("kalu");
    QTest::addColumn<QString>("full");
    const QString umlauts(90, QChar(0xE4));
    QTest::newRow("UTF-8, 90 characters") << umlauts.toUtf8() << umlauts;
    QTest::newRow("Windows-1252, 100 characters")
        << QByteArray(99, 'k') + "\xFC" << QString(99, QLatin1Char('k')) + QStringLiteral("ü");
    QTest::newRow("quoted, separator and quote inside")
        << "\"" + QByteArray(85, 'q') + ";\"\"x\"\"\"" << QString(85, QLatin1Char('q')) + ";\"x\"";
    QTest::newRow("80 characters") << QByteArray(80, 'k') << QString(80, QLatin1Char('k'));
    QTest::newRow("292 characters") << QByteArray(292, 'l') << QString(292, QLatin1Char('l'));
}

// A KALU longer than its field's 80 characters: the tooltip is the whole text of the file.
void TestLogWindowCommands::tooltipIsTheFullText() {
    QFETCH(QByteArray, kalu);
    QFETCH(QString, full);
    LogWindowFixture fixture;
    fixture.WriteLog({Entry(0), kalu + ";2006-02-01 10:00:00;Kalkulation;weber", Entry(2)});
    TformLogfile& window = fixture.Shown();
    window.btnLast.click();
    const QAbstractItemModel& model = *window.gridLog.model();
    QCOMPARE(model.data(Index(window, 1, 0)).toString(), full.left(80));
    QCOMPARE(model.data(Index(window, 1, 0), Qt::ToolTipRole).toString(), full);
    QCOMPARE(model.data(Index(window, 1, 2), Qt::ToolTipRole).toString(), "Kalkulation");
    QCOMPARE(model.data(Index(window, 1, 1), Qt::ToolTipRole).toString(), "2006-02-01 10:00:00");
    QCOMPARE(HoverTooltip(window, Index(window, 1, 0)), full);
    // Reading the full text does not move the current entry.
    QCOMPARE(window.gridLog.CurrentRow(), 2);
    QCOMPARE(window.csvLogfile.FieldByName("KALU").DisplayText(), "Kalu 2");
    // A copy, made for a report, carries the whole text as the tooltip does.
    window.btnPrior.click();
    PressCtrlC(window);
    QCOMPARE(QApplication::clipboard()->text(), full + "\t2006-02-01 10:00:00\tKalkulation\tweber");
}

// A text that fits its column shows no tooltip; once the column is too narrow, it does.
void TestLogWindowCommands::tooltipOnlyForCutCells() {
    LogWindowFixture fixture;
    fixture.WriteLog({Entry(0)});
    TformLogfile& window = fixture.Shown();
    const QModelIndex anwendung = Index(window, 0, 2);
    QCOMPARE(HoverTooltip(window, anwendung), QString());
    window.gridLog.horizontalHeader()->resizeSection(2, 25);
    QCOMPARE(HoverTooltip(window, anwendung), QStringLiteral("Kalkulation"));
    QCOMPARE(HoverTooltip(window, Index(window, 0, 3)), QString());
}

// The tooltip may be of an entry that is no longer in the log.
void TestLogWindowCommands::tooltipGoesWhenTheLogIsReadAgain() {
    LogWindowFixture fixture;
    fixture.WriteLog({QByteArray(100, 'k') + ";2006-02-01 10:00:00;Kalkulation;weber"});
    TformLogfile& window = fixture.Shown();
    QCOMPARE(HoverTooltip(window, Index(window, 0, 0)), QString(100, QLatin1Char('k')));
    fixture.ReplaceLog({Entry(0)});
    window.RefreshLog();
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestLogWindowCommands)
#include "tst_LogWindowCommands.moc"
