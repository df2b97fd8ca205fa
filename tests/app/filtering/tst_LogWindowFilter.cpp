/*
 * Exercises the log window's filtering end to end on a fixture log of nine entries. It covers
 * conditions of the kinds Only, Hide, Contains and date bounds, chosen in code, from the grid's
 * context menu or from the filter bar. It also covers the find bar, going to a date, the date
 * range dialog, deleting the log and exporting the shown rows. Each test writes a log through
 * LogWindowFixture, shows the window and acts through TLogFiltering. It then reads back the Kalu
 * numbers of the shown rows in order, or the dialogs and answers the fixture records. The askers
 * for text, date ranges and export targets are replaced by lambdas, so no real prompt waits for
 * input.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "LogWindowFixture.h"
#include "app/filterbars/DateRangeDialog.h"

using namespace tavisto;
using tavisto::test::LogWindowFixture;
using TKind = TFilterCondition::TKind;

namespace {

// Entry i: day 1 + i / 3 of February 2006 at 10:0i, application and user as given; written in
// Windows-1252 as the suite does.
QByteArray Entry(int i, const QString& application, const QString& user) {
    // For example, i = 4 gives "Kalu 4;2006-02-02 10:04:00;…", since 1 + 4 / 3 = 2 is padded to
    // two digits. toLatin1 stores each umlaut in the user names as a single byte.
    return QStringLiteral("Kalu %1;2006-02-%2 10:0%3:00;%4;%5")
        .arg(i)
        .arg(1 + i / 3, 2, 10, QChar('0'))
        .arg(i)
        .arg(application, user)
        .toLatin1();
}

// Nine entries over three days: users müller, jäger, weber in turn; Kalkulation, then Auftrag.
QList<QByteArray> NineEntries() {
    // Users cycle with i % 3, and entries 0 to 4 are Kalkulation, 5 to 8 Auftrag. So müller has 0,
    // 3, 6, jäger 1, 4, 7 and weber 2, 5, 8. Entries 0–2 fall on the 1st, 3–5 on the 2nd and 6–8
    // on the 3rd. Every expected list below follows from this table.
    const QStringList users{QStringLiteral("müller"), QStringLiteral("jäger"),
                            QStringLiteral("weber")};
    QList<QByteArray> entries;
    for (int i = 0; i < 9; ++i) {
        entries << Entry(i, i < 5 ? QStringLiteral("Kalkulation") : QStringLiteral("Auftrag"),
                         users[i % 3]);
    }
    return entries;
}

// Column indices of the log's four fields, in the order they stand in each line.
constexpr int kKalu = 0;
constexpr int kDatum = 1;
constexpr int kAnwendung = 2;
constexpr int kBenutzer = 3;

// The Kalus of the shown rows, in row order, as numbers.
QList<int> ShownKalus(TformLogfile& window) {
    QList<int> kalus;
    for (int row = 0; row < window.gridLog.model()->rowCount(); ++row) {
        // mid(5) drops the "Kalu " prefix, so only the number is parsed.
        kalus << tavisto::test::CellText(window, row, kKalu).mid(5).toInt();
    }
    return kalus;
}

double MSecs(const char* text) {
    // The optional is dereferenced unchecked, so every literal passed here must be a date
    // ParseLogDate accepts.
    return *ParseLogDate(QString::fromLatin1(text));
}

int VisibleRows(TformLogfile& window) {
    // Counts the whole rows that fit in the viewport at the grid's fixed row height.
    return window.gridLog.viewport()->height() / TLogGrid::kRowHeight;
}

}  // namespace

class TestLogWindowFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsNameConditions_data();
    void labelsNameConditions();
    void conditionsChooseEntries_data();
    void conditionsChooseEntries();
    void contextMenuOffersFiltersOfTheCell();
    void filterLineShowsConditionsAndCount();
    void filterSurvivesSortRefreshAndFollowing();
    void sortSurvivesFilterAndRefresh();
    void findGoesThroughMatchesInShownOrder();
    void escapeClosesFindFieldThenWindow();
    void goToDateFindsFirstEntryAtOrAfter();
    void goToDateAsksAgainWithWrongInput();
    void dateRangeIncludesItsLastDay();
    void datesAreTakenInGermanAndLogForm_data();
    void datesAreTakenInGermanAndLogForm();
    void dateRangeDialogKeepsWrongInput();
    void dateRangeDialogShowsTheWholeReason();
    void dateRangeDialogKeepsAReversedRange();
    void deletingWithFilterNamesAllEntries();
    void exportWritesShownEntriesInShownOrder();
    void exportAsksBeforeReplacingTheNameWithCsvAdded();
};

void TestLogWindowFilter::labelsNameConditions_data() {
    QTest::addColumn<TFilterCondition>("condition");
    QTest::addColumn<QString>("label");
    // A nullptr argument leaves that bound open.
    const auto dates = [](const char* from, const char* before) {
        return TFilterCondition::Dates(
            kDatum, from != nullptr ? std::optional(MSecs(from)) : std::nullopt,
            before != nullptr ? std::optional(MSecs(before)) : std::nullopt);
    };
    QTest::newRow("only") << TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("weber"))
                          << QStringLiteral("Benutzer: „weber“");
    QTest::newRow("hide") << TFilterCondition::Text(TKind::Hide, kAnwendung,
                                                    QStringLiteral("Abrechnung"))
                          << QStringLiteral("Anwendung: ohne „Abrechnung“");
    QTest::newRow("only empty") << TFilterCondition::Text(TKind::Only, kBenutzer, QString())
                                << QStringLiteral("Benutzer: (leer)");
    QTest::newRow("hide empty") << TFilterCondition::Text(TKind::Hide, kBenutzer, QString())
                                << QStringLiteral("Benutzer: ohne (leer)");
    QTest::newRow("contains") << TFilterCondition::Text(TKind::Contains, kBenutzer,
                                                        QStringLiteral("MÜL"))
                              << QStringLiteral("Benutzer: enthält „MÜL“");
    // The upper bound is exclusive: from 03-01 before 03-02 is the single day 03-01, and before
    // 04-01 is labelled as ending on 03-31.
    QTest::newRow("one day") << dates("2006-03-01", "2006-03-02")
                             << QStringLiteral("Datum: 2006-03-01");
    QTest::newRow("whole days") << dates("2006-03-01", "2006-04-01")
                                << QStringLiteral("Datum: 2006-03-01 bis 2006-03-31");
    QTest::newRow("from an entry")
        << dates("2006-03-01 10:00:05", nullptr) << QStringLiteral("Datum: ab 2006-03-01 10:00:05");
    // An exclusive bound of 10:00:06 is labelled as "bis 10:00:05", the last second it still
    // includes.
    QTest::newRow("up to an entry") << dates(nullptr, "2006-03-01 10:00:06")
                                    << QStringLiteral("Datum: bis 2006-03-01 10:00:05");
}

void TestLogWindowFilter::labelsNameConditions() {
    QFETCH(TFilterCondition, condition);
    QFETCH(QString, label);
    // Label receives the header names indexed by column, so the kBenutzer condition is labelled
    // "Benutzer".
    QCOMPARE(TLogFilter::Label(condition, {"Kalu", "Datum", "Anwendung", "Benutzer"}), label);
}

void TestLogWindowFilter::conditionsChooseEntries_data() {
    QTest::addColumn<QList<TFilterCondition>>("conditions");
    QTest::addColumn<QList<int>>("shown");
    const auto text = [](TKind kind, int column, const char* value) {
        return TFilterCondition::Text(kind, column, QString::fromUtf8(value));
    };
    // müller is given as Unicode text, yet it matches entries 0, 3 and 6, whose umlaut the file
    // stores as a single byte.
    QTest::newRow("one user (umlaut written as Windows-1252)")
        << QList{text(TKind::Only, kBenutzer, "müller")} << QList{0, 3, 6};
    // Only conditions on one column are alternatives, so müller or jäger shows six rows. Across
    // columns all conditions must hold: adding Auftrag on Anwendung leaves 6 and 7.
    QTest::newRow("a second user adds to the first")
        << QList{text(TKind::Only, kBenutzer, "müller"), text(TKind::Only, kBenutzer, "jäger")}
        << QList{0, 1, 3, 4, 6, 7};
    QTest::newRow("conditions on two columns must both hold")
        << QList{text(TKind::Only, kBenutzer, "müller"), text(TKind::Only, kBenutzer, "jäger"),
                 text(TKind::Only, kAnwendung, "Auftrag")}
        << QList{6, 7};
    QTest::newRow("hidden text") << QList{text(TKind::Hide, kBenutzer, "weber")}
                                 << QList{0, 1, 3, 4, 6, 7};
    // A Hide for a value that already has an Only on the same column replaces that Only, so the
    // result equals hiding weber alone.
    QTest::newRow("hiding what was chosen replaces it")
        << QList{text(TKind::Only, kBenutzer, "weber"), text(TKind::Hide, kBenutzer, "weber")}
        << QList{0, 1, 3, 4, 6, 7};
    QTest::newRow("a text compares whole, not in part")
        << QList{text(TKind::Only, kBenutzer, "müll")} << QList<int>{};
    // Contains ignores case, umlauts included, so "ÜLL" matches müller.
    QTest::newRow("a contained text, case ignored also of umlauts")
        << QList{text(TKind::Contains, kBenutzer, "ÜLL")} << QList{0, 3, 6};
    // Contains conditions must all hold, even on one column. "E" and "äg" on Benutzer leave jäger,
    // and "AUF" on Anwendung then leaves only 7.
    QTest::newRow("contained texts must all hold")
        << QList{text(TKind::Contains, kBenutzer, "E"), text(TKind::Contains, kBenutzer, "äg"),
                 text(TKind::Contains, kAnwendung, "AUF")}
        << QList{7};
    // A Contains is added next to the Hide rather than replacing it, so weber hidden and weber
    // contained together show nothing.
    QTest::newRow("a contained text does not replace a hidden one")
        << QList{text(TKind::Hide, kBenutzer, "weber"), text(TKind::Contains, kBenutzer, "weber")}
        << QList<int>{};
    // The start bound is inclusive and the end bound exclusive, so 02-02 up to 02-03 is entries 3
    // to 5.
    QTest::newRow("one day") << QList{TFilterCondition::Dates(kDatum, MSecs("2006-02-02"),
                                                              MSecs("2006-02-03"))}
                             << QList{3, 4, 5};
    // A start and an end given as separate conditions combine. From 10:02 on the 1st keeps 2
    // onward, and before 10:06:01 on the 3rd keeps 6, which is at 10:06:00.
    QTest::newRow("from an entry, and up to one")
        << QList{TFilterCondition::Dates(kDatum, MSecs("2006-02-01 10:02:00"), std::nullopt),
                 TFilterCondition::Dates(kDatum, std::nullopt, MSecs("2006-02-03 10:06:01"))}
        << QList{2, 3, 4, 5, 6};
    // A second start replaces the first rather than narrowing it, so only the start on the 3rd
    // applies and 6 to 8 are shown.
    QTest::newRow("a second start replaces the first")
        << QList{TFilterCondition::Dates(kDatum, MSecs("2006-02-01 10:02:00"), std::nullopt),
                 TFilterCondition::Dates(kDatum, MSecs("2006-02-03"), std::nullopt)}
        << QList{6, 7, 8};
}

void TestLogWindowFilter::conditionsChooseEntries() {
    QFETCH(QList<TFilterCondition>, conditions);
    QFETCH(QList<int>, shown);
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    // Conditions are added in list order, which matters for the rows where a later condition
    // replaces an earlier one.
    for (const TFilterCondition& condition : conditions) window.Filtering().AddCondition(condition);
    QCOMPARE(ShownKalus(window), shown);
    // ShowAll drops every condition and must bring all nine entries back in file order.
    window.Filtering().ShowAll();
    QCOMPARE(ShownKalus(window), (QList{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// The menu of a cell offers its text; on a date the day and the entry as bounds.
void TestLogWindowFilter::contextMenuOffersFiltersOfTheCell() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    QStringList texts;
    // The menu owns the actions of the cell.
    const auto menuOf = [&](QMenu& menu, int row, int column) {
        texts.clear();
        // Emitting menuAboutToShow fills the menu as a right click would, without showing it;
        // separators are left out of texts.
        Q_EMIT window.gridLog.menuAboutToShow(&menu, window.gridLog.model()->index(row, column));
        for (const QAction* action : menu.actions()) {
            if (!action->isSeparator()) texts << action->text();
        }
    };
    const auto trigger = [&](int row, int column, const QString& text) {
        QMenu menu;
        menuOf(menu, row, column);
        // Each trigger builds a fresh menu, so no action from an earlier menu is reused; every
        // action carrying the text is triggered.
        for (QAction* action : menu.actions()) {
            if (action->text() == text) action->trigger();
        }
    };
    QMenu menu;
    menuOf(menu, 1, kBenutzer);
    // The first five items for a text cell, in this order, with the cell's text quoted in the
    // first two.
    QCOMPARE(texts.mid(0, 5), (QStringList{"Nur „jäger“ zeigen", "„jäger“ ausblenden", "Enthält…",
                                           "Zeitraum…", "Alle Einträge zeigen"}));
    // "Enthält…" offers the cell's text to be cut down to the part looked for.
    QStringList offered;
    // The asker stands in for the prompt. It records the label and the prefilled text and answers
    // "ÄGE", which as a case-blind Contains matches only jäger.
    window.Filtering().SetTextAsker(
        [&](QWidget*, const QString&, const QString& label, const QString& text) {
            offered << label << text;
            return std::optional(QStringLiteral("ÄGE"));
        });
    trigger(1, kBenutzer, QStringLiteral("Enthält…"));
    QCOMPARE(offered.value(1), QStringLiteral("jäger"));
    QVERIFY(offered.value(0).contains(QStringLiteral("Benutzer")));
    QCOMPARE(ShownKalus(window), (QList{1, 4, 7}));
    window.Filtering().ShowAll();
    trigger(1, kBenutzer, QStringLiteral("Nur „jäger“ zeigen"));
    QCOMPARE(ShownKalus(window), (QList{1, 4, 7}));
    // Only jäger is shown now: the column's other users are offered to be shown too.
    QMenu withOthers;
    menuOf(withOthers, 0, kBenutzer);
    // The submenu is the one held by an action; it lists the column's other values, not the one
    // already shown.
    QMenu* others = nullptr;
    for (QAction* action : withOthers.actions()) {
        if (action->menu() != nullptr) others = action->menu();
    }
    QVERIFY(others != nullptr);
    QStringList otherTexts;
    for (const QAction* action : others->actions()) otherTexts << action->text();
    QCOMPARE(otherTexts, (QStringList{"„müller“", "„weber“"}));
    // Item 1 is weber, which joins jäger as a second Only on Benutzer, so 1, 2, 4, 5, 7 and 8 are
    // shown.
    others->actions().at(1)->trigger();
    QCOMPARE(ShownKalus(window), (QList{1, 2, 4, 5, 7, 8}));
    // Index 1 is the weber condition, so jäger alone is left and the shown rows are 1, 4 and 7
    // again.
    window.Filtering().RemoveCondition(1);
    QMenu dateMenu;
    menuOf(dateMenu, 0, kDatum);
    QCOMPARE(texts.mid(0, 3),
             (QStringList{"Nur diesen Tag", "Ab diesem Eintrag", "Bis zu diesem Eintrag"}));
    // Row 1 is Kalu 4 while only jäger is shown, so starting from its entry leaves 4 and 7.
    trigger(1, kDatum, QStringLiteral("Ab diesem Eintrag"));
    QCOMPARE(ShownKalus(window), (QList{4, 7}));
    // Row 0 is now Kalu 4. Limiting to its day, the 2nd, leaves only Kalu 4 among the jäger rows.
    trigger(0, kDatum, QStringLiteral("Nur diesen Tag"));
    QCOMPARE(ShownKalus(window), (QList{4}));
    // "Alle Einträge zeigen" is offered on any cell and clears every condition.
    trigger(0, kKalu, QStringLiteral("Alle Einträge zeigen"));
    QCOMPARE(ShownKalus(window).size(), 9);

    // An empty cell is offered as "(leer)", in italics.
    fixture.AppendLog({Entry(9, QStringLiteral("Auftrag"), QString())});
    window.FollowLog();
    QMenu emptyMenu;
    menuOf(emptyMenu, 9, kBenutzer);
    QCOMPARE(texts.mid(0, 2), (QStringList{"Nur (leer) zeigen", "(leer) ausblenden"}));
    const auto fontOf = [](const QMenu& menu, const QString& text) {
        for (const QAction* action : menu.actions()) {
            if (action->text() == text) return action->font();
        }
        return QFont();
    };
    QVERIFY(fontOf(emptyMenu, QStringLiteral("Nur (leer) zeigen")).italic());
    // menu still holds the actions of the jäger cell from the start of the test, so it serves as
    // the case that is not italic.
    QVERIFY(!fontOf(menu, QStringLiteral("Nur „jäger“ zeigen")).italic());
    trigger(9, kBenutzer, QStringLiteral("Nur (leer) zeigen"));
    QCOMPARE(ShownKalus(window), (QList{9}));
}

// The line is there only while a filter is on; its buttons remove their conditions, and the
// grid keeps at least ten rows at the window's own size, also with the find field open.
void TestLogWindowFilter::filterLineShowsConditionsAndCount() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    // The window is sized to its designed client area, so the ten-row check below is made at the
    // size the window really has.
    window.resize(TformLogfile::kClientWidth, TformLogfile::kClientHeight);
    TFilterBar& bar = window.Filtering().FilterBar();
    QVERIFY(bar.isHidden());
    // The unfiltered grid rectangle, which must come back once the filter line and the find field
    // are gone.
    const QRect unfiltered = window.gridLog.geometry();
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("müller")));
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Hide, kAnwendung, QStringLiteral("Auftrag")));
    QVERIFY(!bar.isHidden());
    // müller is 0, 3 and 6, and hiding Auftrag drops 6, so 2 of 9.
    QCOMPARE(bar.CountText(), QStringLiteral("2 von 9 Einträgen"));
    QCOMPARE(bar.ConditionButtons().size(), std::size_t{2});
    QVERIFY2(bar.ConditionButtons()[0]->text().startsWith(QStringLiteral("Benutzer: „müller“")),
             qPrintable(bar.ConditionButtons()[0]->text()));
    window.Filtering().OpenFind();
    QVERIFY(VisibleRows(window) >= 10);
    QVERIFY(window.gridLog.geometry().top() >= bar.geometry().bottom());
    // Button 1 removes the Auftrag condition, giving 3 of 9. Button 0 then removes the last
    // condition, and the line hides.
    bar.ConditionButtons()[1]->click();
    QCOMPARE(bar.CountText(), QStringLiteral("3 von 9 Einträgen"));
    bar.ConditionButtons()[0]->click();
    QVERIFY(bar.isHidden());
    window.Filtering().FindBar().Close();
    QCOMPARE(window.gridLog.geometry(), unfiltered);
    // Counts are written with a period as the thousands separator.
    QCOMPARE(TFilterBar::CountText(1234, 1000000), QStringLiteral("1.234 von 1.000.000 Einträgen"));

    // Short conditions leave their room to a long one, which is shown whole where it fits.
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("müller")));
    // From 02-01 before 03-01 is shown as whole days ending on 02-28. The button adds two blanks
    // and a close mark after the label, and its tooltip starts with the label.
    window.Filtering().AddCondition(
        TFilterCondition::Dates(kDatum, MSecs("2006-02-01"), MSecs("2006-03-01")));
    QCOMPARE(bar.ConditionButtons().size(), std::size_t{2});
    QCOMPARE(bar.ConditionButtons()[1]->text(),
             QStringLiteral("Datum: 2006-02-01 bis 2006-02-28  ✕"));
    QVERIFY(bar.ConditionButtons()[1]->toolTip().startsWith(
        QStringLiteral("Datum: 2006-02-01 bis 2006-02-28")));
}

void TestLogWindowFilter::filterSurvivesSortRefreshAndFollowing() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("müller")));
    // Before the sort, row 1 is Kalu 3. After reversing to 6, 3, 0 it is still at row 1, so the
    // checks below show that the current entry is kept.
    window.gridLog.GoToRow(1);
    // The header's keys are set so it shows the arrow, and the request is emitted in place of a
    // header click.
    window.gridLog.SortHeader()->SetSortKeys({{kKalu, Qt::DescendingOrder}});
    Q_EMIT window.gridLog.SortHeader()->sortRequested({{kKalu, Qt::DescendingOrder}});
    QCOMPARE(ShownKalus(window), (QList{6, 3, 0}));
    QCOMPARE(window.gridLog.CurrentRow(), 1);
    window.RefreshLog();
    QCOMPARE(ShownKalus(window), (QList{6, 3, 0}));
    QCOMPARE(window.gridLog.CurrentRow(), 1);
    fixture.AppendLog({Entry(9, QStringLiteral("Auftrag"), QStringLiteral("müller")),
                       Entry(10, QStringLiteral("Auftrag"), QStringLiteral("weber"))});
    // Of the two appended lines only Kalu 9 is müller's, and it sorts first. The current row
    // follows Kalu 3 to its new position rather than staying at row 1.
    window.FollowLog();
    QCOMPARE(ShownKalus(window), (QList{9, 6, 3, 0}));
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 3"));
    // The count covers all eleven entries, the hidden ones included.
    QCOMPARE(window.Filtering().FilterBar().CountText(), QStringLiteral("4 von 11 Einträgen"));
}

// Sort, filter and current entry survive each other: the header keeps its arrow while a filter
// comes and goes, and F5 then keeps the sort and the entry.
void TestLogWindowFilter::sortSurvivesFilterAndRefresh() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    const std::vector<TSortKey> newestFirst{{kDatum, Qt::DescendingOrder}};
    window.gridLog.SortHeader()->SetSortKeys(newestFirst);
    Q_EMIT window.gridLog.SortHeader()->sortRequested(newestFirst);
    // In newest-first order, row 2 is Kalu 6.
    window.gridLog.GoToRow(2);
    QCOMPARE(tavisto::test::CellText(window, 2, kKalu), QStringLiteral("Kalu 6"));
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("müller")));
    QCOMPARE(ShownKalus(window), (QList{6, 3, 0}));
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), newestFirst);
    // Clicking the only condition's button removes it. The sort stays, and the current entry is
    // still Kalu 6, now at a different row.
    window.Filtering().FilterBar().ConditionButtons()[0]->click();
    QCOMPARE(ShownKalus(window), (QList{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), newestFirst);
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 6"));
    window.RefreshLog();
    QCOMPARE(ShownKalus(window), (QList{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    QCOMPARE(window.gridLog.SortHeader()->SortKeys(), newestFirst);
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 6"));
}

void TestLogWindowFilter::findGoesThroughMatchesInShownOrder() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    TLogFiltering& filtering = window.Filtering();
    filtering.OpenFind();
    // The find text is matched without regard to case, umlauts included, so "JÄGER" finds jäger.
    filtering.FindBar().Field().setText(QStringLiteral("JÄGER"));
    const auto next = [&](bool forward) {
        filtering.FindNext(forward);
        return tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu);
    };
    // Forward goes 1 then 4. Back from 4 gives 1, and going back past the first match wraps round
    // to the last, 7.
    QCOMPARE(next(true), QStringLiteral("Kalu 1"));
    QCOMPARE(next(true), QStringLiteral("Kalu 4"));
    QCOMPARE(next(false), QStringLiteral("Kalu 1"));
    QCOMPARE(next(false), QStringLiteral("Kalu 7"));
    // Matches are drawn highlighted, other cells not.
    const QAbstractItemModel* model = window.gridLog.model();
    QVERIFY(model->data(model->index(1, kBenutzer), Qt::BackgroundRole).isValid());
    QVERIFY(!model->data(model->index(1, kKalu), Qt::BackgroundRole).isValid());
    // A date's text is searched as shown; a filter leaves only shown rows to find.
    filtering.FindBar().Field().setText(QStringLiteral("02-03 10:08"));
    // "02-03 10:08" appears only in the date of Kalu 8.
    QCOMPARE(next(true), QStringLiteral("Kalu 8"));
    // That only match is weber's entry 8, so with weber hidden no shown row matches. The label
    // says so and the current row stays at 0.
    filtering.AddCondition(TFilterCondition::Text(TKind::Hide, kBenutzer, QStringLiteral("weber")));
    window.gridLog.GoToRow(0);
    filtering.FindNext(true);
    QCOMPARE(filtering.FindBar().findChildren<QLabel*>().last()->text(),
             QStringLiteral("Nicht gefunden"));
    QCOMPARE(window.gridLog.CurrentRow(), 0);
}

void TestLogWindowFilter::escapeClosesFindFieldThenWindow() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    // Key events reach the window only once it is active, so it is made active before Ctrl+F opens
    // the find field.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window.gridLog, Qt::Key_F, Qt::ControlModifier);
    TFindBar& find = window.Filtering().FindBar();
    QVERIFY(!find.isHidden());
    QTest::keyClicks(&find.Field(), QStringLiteral("weber"));
    // Return in the field finds the first weber and must leave the window open.
    QTest::keyClick(&find.Field(), Qt::Key_Return);
    QVERIFY(window.isVisible());
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kBenutzer),
             QStringLiteral("weber"));
    // The first Escape closes only the find field; the second, sent to the grid, closes the
    // window.
    QTest::keyClick(&find.Field(), Qt::Key_Escape);
    QVERIFY(find.isHidden());
    QVERIFY(window.isVisible());
    QTest::keyClick(&window.gridLog, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestLogWindowFilter::goToDateFindsFirstEntryAtOrAfter() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    QStringList answers;
    window.Filtering().SetTextAsker(
        [&](QWidget*, const QString&, const QString&, const QString&) -> std::optional<QString> {
            // Each prompt takes the next queued answer, so answers must be queued for exactly the
            // prompts each step is expected to raise.
            return answers.takeFirst();
        });
    // 10:03:30 on the 2nd falls after Kalu 3 at 10:03 and before Kalu 4 at 10:04, so Kalu 4 is the
    // first entry at or after it.
    answers << QStringLiteral("2006-02-02 10:03:30");
    window.Filtering().GoToDate();
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 4"));
    // Newest first: the first shown entry at or after the date is the newest.
    Q_EMIT window.gridLog.SortHeader()->sortRequested({{kDatum, Qt::DescendingOrder}});
    answers << QStringLiteral("2006-02-02");
    window.Filtering().GoToDate();
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 8"));
    // "2006-02-31" is no date, so an error is shown and the prompt comes again. "2007-01-01" lies
    // after every entry, which gives the second dialog, an informational one, and leaves the
    // current entry at Kalu 8.
    answers << QStringLiteral("2006-02-31") << QStringLiteral("2007-01-01");
    window.Filtering().GoToDate();
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(fixture.dialogs[0].text,
             QStringLiteral("„2006-02-31“ ist kein Datum wie 02.03.2024, 2024-03-02 oder "
                            "02.03.2024 10:15."));
    QCOMPARE(fixture.dialogs[1].type, TMsgDlgType::mtInformation);
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 8"));
}

// The prompt names the forms the Zeitraum dialog takes, the German first; a wrong date is told
// and asked for again with what was typed, until it is a date or the prompt is cancelled.
void TestLogWindowFilter::goToDateAsksAgainWithWrongInput() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    QStringList labels;
    QStringList offered;
    QList<std::optional<QString>> answers;
    window.Filtering().SetTextAsker(
        [&](QWidget*, const QString&, const QString& label, const QString& text) {
            labels << label;
            offered << text;
            return answers.takeFirst();
        });
    // The first answer names a 31 February and is refused. The second, 10:04 on the 2nd, is asked
    // for after it and goes to Kalu 4.
    answers << QStringLiteral("31.2.2006 10:05") << QStringLiteral("02.02.2006 10:04");
    window.Filtering().GoToDate();
    QCOMPARE(labels.first(),
             QStringLiteral("Datum (tt.mm.jjjj oder jjjj-mm-tt, mit Uhrzeit hh:mm):"));
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text,
             QStringLiteral("„31.2.2006 10:05“ ist kein Datum wie 02.03.2024, 2024-03-02 oder "
                            "02.03.2024 10:15."));
    QCOMPARE(offered.size(), 2);
    // The second prompt is prefilled with the refused text.
    QCOMPARE(offered[1], QStringLiteral("31.2.2006 10:05"));
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 4"));
    // "32.02.2006" is refused too, and std::nullopt then cancels. One more dialog is counted, and
    // the current entry is unchanged.
    answers << QStringLiteral("32.02.2006") << std::nullopt;
    window.Filtering().GoToDate();
    QCOMPARE(offered.last(), QStringLiteral("32.02.2006"));
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(tavisto::test::CellText(window, window.gridLog.CurrentRow(), kKalu),
             QStringLiteral("Kalu 4"));
}

void TestLogWindowFilter::dateRangeIncludesItsLastDay() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    std::pair<QString, QString> range;
    window.Filtering().SetDateRangeAsker(
        [&](QWidget*, const QString&, const QString&) { return std::optional(range); });
    // An end given as a day alone takes in its whole day, so 10:02 on the 1st to the end of the
    // 2nd shows 2 to 5.
    range = {QStringLiteral("2006-02-01 10:02:00"), QStringLiteral("2006-02-02")};
    window.Filtering().AskDateRange();
    QCOMPARE(ShownKalus(window), (QList{2, 3, 4, 5}));
    // An empty start leaves the range open at the front. An end given with a time includes that
    // instant, so Kalu 1 at exactly 10:01:00 is shown.
    range = {QString(), QStringLiteral("2006-02-01 10:01:00")};
    window.Filtering().AskDateRange();
    QCOMPARE(ShownKalus(window), (QList{0, 1}));
    // A reversed range and an unreadable start are each refused with a dialog, and the filter from
    // the previous call stays.
    range = {QStringLiteral("2006-02-03"), QStringLiteral("2006-02-01")};
    window.Filtering().AskDateRange();
    range = {QStringLiteral("gestern"), QString()};
    window.Filtering().AskDateRange();
    QCOMPARE(ShownKalus(window), (QList{0, 1}));
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QCOMPARE(fixture.dialogs[0].text, QStringLiteral("Der Zeitraum endet vor seinem Beginn."));
}

void TestLogWindowFilter::datesAreTakenInGermanAndLogForm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("meant");  // empty: no date
    QTest::addColumn<bool>("dayAlone");
    QTest::newRow("log form") << "2024-03-02"
                              << "2024-03-02" << true;
    QTest::newRow("log form, time") << "2024-03-02 10:15:30"
                                    << "2024-03-02 10:15:30" << false;
    QTest::newRow("log form, minutes") << "2024-03-02 9:15"
                                       << "2024-03-02 09:15:00" << false;
    QTest::newRow("German") << "02.03.2024"
                            << "2024-03-02" << true;
    QTest::newRow("no leading zeros") << " 2.3.2024 "
                                      << "2024-03-02" << true;
    QTest::newRow("two-digit year") << "02.03.24"
                                    << "2024-03-02" << true;
    QTest::newRow("two-digit year, last century") << "31.12.99"
                                                  << "1999-12-31" << true;
    QTest::newRow("German, time") << "2.3.2024 10:15"
                                  << "2024-03-02 10:15:00" << false;
    QTest::newRow("German, seconds") << "02.03.2024 10:15:30"
                                     << "2024-03-02 10:15:30" << false;
    QTest::newRow("no such day") << "31.02.2024"
                                 << "" << false;
    QTest::newRow("American") << "03/02/2024"
                              << "" << false;
    QTest::newRow("three-digit year") << "02.03.024"
                                      << "" << false;
    QTest::newRow("text") << "gestern"
                          << "" << false;
}

void TestLogWindowFilter::datesAreTakenInGermanAndLogForm() {
    QFETCH(QString, typed);
    QFETCH(QString, meant);
    QFETCH(bool, dayAlone);
    // alone starts out opposite to the expected value, so the final comparison proves that
    // ParseLogDate wrote it.
    bool alone = !dayAlone;
    const std::optional<double> msecs = ParseLogDate(typed, &alone);
    // For refused input only the empty result is checked; alone is not compared.
    if (meant.isEmpty()) {
        QVERIFY(!msecs);
        return;
    }
    QVERIFY(msecs);
    QCOMPARE(*msecs, *ParseLogDate(meant));
    QCOMPARE(alone, dayAlone);
}

// A wrong date keeps the dialog open with what was typed, the field marked and the reason
// shown; the calendar puts its day into the field.
void TestLogWindowFilter::dateRangeDialogKeepsWrongInput() {
    TDateRangeDialog dialog;
    dialog.fromField.setText(QStringLiteral("02.03.2024"));
    dialog.toField.setText(QStringLiteral("32.03.2024"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // accept() is called directly. With an invalid Bis the dialog stays visible and its result
    // stays Rejected.
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.toField.text(), QStringLiteral("32.03.2024"));
    QCOMPARE(dialog.fromField.text(), QStringLiteral("02.03.2024"));
    QVERIFY(dialog.ErrorText().startsWith(QStringLiteral("„32.03.2024“ ist kein Datum")));
    // The wrong field is marked with a style sheet, and the correct one keeps none.
    QVERIFY(!dialog.toField.styleSheet().isEmpty());
    QVERIFY(dialog.fromField.styleSheet().isEmpty());
    // Any edit of the marked field clears its mark.
    QTest::keyClick(&dialog.toField, Qt::Key_Backspace);
    QVERIFY(dialog.toField.styleSheet().isEmpty());
    // The Bis field's calendar is found by its object name, and its clicked signal writes the day
    // into the field in German form.
    auto* calendar = dialog.findChild<QCalendarWidget*>("toFieldCalendar");
    QVERIFY(calendar != nullptr);
    dialog.toField.clear();
    Q_EMIT calendar->clicked(QDate(2024, 3, 31));
    QCOMPARE(dialog.toField.text(), QStringLiteral("31.03.2024"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The reason gets the room its lines need, between the fields and the buttons, even when it
// takes several lines.
void TestLogWindowFilter::dateRangeDialogShowsTheWholeReason() {
    TDateRangeDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* error = dialog.findChild<QLabel*>("errorText");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(error != nullptr && buttons != nullptr);
    for (const QString& typed : {QStringLiteral("32.03.2024"),
                                 QStringLiteral("32.03.2024 ") + QString(60, QLatin1Char('x'))}) {
        dialog.toField.setText(typed);
        dialog.accept();
        // Layout requests are posted events, so they are handled here before any size is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(error->isVisible());
        // The label must be at least as tall as its text needs at its width, both for a one-line
        // reason and for one made long by 60 extra characters.
        QVERIFY2(error->height() >= error->heightForWidth(error->width()),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(error->height())
                                .arg(error->heightForWidth(error->width()))));
        QVERIFY(error->geometry().top() > dialog.toField.geometry().bottom());
        QVERIFY(error->geometry().bottom() < buttons->geometry().top());
        QVERIFY(dialog.rect().contains(error->geometry()));
    }
}

// "Bis" before "Von" is refused as a wrong date is: the dialog stays open with both texts, "Bis"
// marked and the reason shown. "Bis" takes in its whole day.
void TestLogWindowFilter::dateRangeDialogKeepsAReversedRange() {
    TDateRangeDialog dialog;
    dialog.fromField.setText(QStringLiteral("03.02.2006 10:00"));
    dialog.toField.setText(QStringLiteral("02.02.2006"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.fromField.text(), QStringLiteral("03.02.2006 10:00"));
    QCOMPARE(dialog.toField.text(), QStringLiteral("02.02.2006"));
    QCOMPARE(dialog.ErrorText(), QStringLiteral("Der Zeitraum endet vor seinem Beginn."));
    QVERIFY(!dialog.toField.styleSheet().isEmpty());
    QVERIFY(dialog.fromField.styleSheet().isEmpty());
    // Focus goes to the marked Bis field.
    QCOMPARE(dialog.focusWidget(), &dialog.toField);
    // Mended at either end, the mark goes.
    QTest::keyClick(&dialog.fromField, Qt::Key_Backspace);
    QVERIFY(dialog.toField.styleSheet().isEmpty());
    QVERIFY(!dialog.findChild<QLabel*>("errorText")->isVisible());
    dialog.fromField.setText(QStringLiteral("03.02.2006 10:00"));
    dialog.accept();
    // Restoring Von and accepting again marks Bis again.
    QVERIFY(!dialog.toField.styleSheet().isEmpty());
    QTest::keyClick(&dialog.toField, Qt::Key_Backspace);
    QVERIFY(dialog.toField.styleSheet().isEmpty());
    // Bis on the 3rd, in log form, takes in its whole day, so the range no longer ends before Von
    // at 10:00 that day.
    dialog.toField.setText(QStringLiteral("2006-02-03"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestLogWindowFilter::deletingWithFilterNamesAllEntries() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("weber")));
    // fixture.answers queues the replies that the recorded dialogs give; mrNo must keep the file
    // and the filter.
    fixture.answers = {mrNo};
    window.ElPopupButton1.click();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    // The question counts all nine entries, not the three shown.
    QCOMPARE(fixture.dialogs[0].text,
             QStringLiteral("Das Logfile mit allen 9 Einträgen löschen, auch den ausgeblendeten?"));
    QCOMPARE(fixture.dialogs[0].defaultButton, mbNo);
    QVERIFY(QFile::exists(fixture.LogPath()));
    QCOMPARE(ShownKalus(window), (QList{2, 5, 8}));
    fixture.answers = {mrYes};
    window.ElPopupButton1.click();
    QVERIFY(!QFile::exists(fixture.LogPath()));
    // Once the log is deleted, the filter line is hidden as well.
    QVERIFY(window.Filtering().FilterBar().isHidden());
}

void TestLogWindowFilter::exportWritesShownEntriesInShownOrder() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    QString target = fixture.SettingsFolder() + QStringLiteral("auszug.csv");
    // The asker reads target and format at each call, so assigning them below sets the answer for
    // the next export.
    TExportFormat format = TExportFormat::AsInLog;
    std::vector<TLogFiltering::TExportChoice> suggested;
    window.Filtering().SetExportAsker([&](QWidget*, const TLogFiltering::TExportChoice& offer) {
        suggested.push_back(offer);
        return std::optional(TLogFiltering::TExportChoice{target, format});
    });
    window.Filtering().AddCondition(
        TFilterCondition::Text(TKind::Only, kBenutzer, QStringLiteral("jäger")));
    Q_EMIT window.gridLog.SortHeader()->sortRequested({{kKalu, Qt::DescendingOrder}});
    window.Filtering().Export();
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> entries = NineEntries();
    // Only jäger's rows are written, in descending Kalu order, after an upper-case header line.
    // Each line ends in CRLF, and AsInLog writes the entries as the bytes Entry produced.
    QCOMPARE(file.readAll(), "KALU;DATUM;ANWENDUNG;BENUTZER\r\n" + entries[7] + "\r\n" +
                                 entries[4] + "\r\n" + entries[1] + "\r\n");
    // The viewer never writes its log, not even through an export.
    target = fixture.LogPath();
    window.Filtering().Export();
    // The refusal is told in one dialog.
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    // Nor when the log is reached by another path, as through a second mount of its folder.
    target = fixture.SettingsFolder() + QStringLiteral("dasselbe.csv");
    std::filesystem::create_hard_link(fixture.LogPath().toStdString(), target.toStdString());
    window.Filtering().Export();
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QFile log(fixture.LogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log's line count is the same after both refused exports.
    QCOMPARE(log.readAll().count('\n'), 10);

    // UTF-8 for spreadsheets: the byte order mark, and each field as the grid shows it, also
    // where a line holds both encodings. A name without an extension gets ".csv".
    fixture.AppendLog({"Kalu 9;2006-02-04 10:09:00;\xc3\x84pfel;J\xe4ger"});
    window.FollowLog();
    // ShowAll lifts the jäger filter, so every entry, the appended one included, is exported.
    window.Filtering().ShowAll();
    target = fixture.SettingsFolder() + QStringLiteral("utf8");
    format = TExportFormat::Utf8;
    window.Filtering().Export();
    // The offer for this export still suggests the earlier format, AsInLog; the answer then
    // chooses Utf8.
    QCOMPARE(suggested.back().format, TExportFormat::AsInLog);
    // The name was typed without an extension, so the file is written with ".csv" added.
    QFile utf8(target + QStringLiteral(".csv"));
    QVERIFY(utf8.open(QIODevice::ReadOnly));
    const QByteArray written = utf8.readAll();
    QVERIFY(written.startsWith("\xef\xbb\xbfKALU;DATUM;ANWENDUNG;BENUTZER\r\n"));
    QVERIFY(written.contains(
        QStringLiteral("Kalu 1;2006-02-01 10:01:00;Kalkulation;jäger\r\n").toUtf8()));
    QVERIFY(
        written.contains(QStringLiteral("\nKalu 9;2006-02-04 10:09:00;Äpfel;Jäger\r\n").toUtf8()));
    // The format chosen is offered next time.
    window.Filtering().Export();
    QCOMPARE(suggested.back().format, TExportFormat::Utf8);
    QCOMPARE(suggested.back().fileName, target + QStringLiteral(".csv"));
}

// The save dialog asked about the name as typed, not about the one with ".csv" added: that one
// is asked about before it is replaced, and nothing is written unless the answer is Ja.
void TestLogWindowFilter::exportAsksBeforeReplacingTheNameWithCsvAdded() {
    LogWindowFixture fixture;
    fixture.WriteLog(NineEntries());
    TformLogfile& window = fixture.Shown();
    QString target = fixture.SettingsFolder() + QStringLiteral("auszug");
    window.Filtering().SetExportAsker([&](QWidget*, const TLogFiltering::TExportChoice&) {
        return std::optional(TLogFiltering::TExportChoice{target, TExportFormat::AsInLog});
    });
    const QString written = target + QStringLiteral(".csv");
    // Reads the file with ".csv" added, and gives an empty array when it cannot be opened.
    const auto contents = [&] {
        QFile file(written);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        QFile earlier(written);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // A file already sits at the name with ".csv" added; its contents show whether it was
        // replaced.
        earlier.write("früher");
    }
    fixture.answers = {mrNo};
    window.Filtering().Export();
    QCOMPARE(fixture.dialogs.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs[0].text,
             QStringLiteral("„auszug.csv“ ist bereits vorhanden. Ersetzen?"));
    // The question offers Ja and Nein, with Nein as the default.
    QCOMPARE(fixture.dialogs[0].buttons, mbYes | mbNo);
    QCOMPARE(fixture.dialogs[0].defaultButton, mbNo);
    QCOMPARE(contents(), QByteArray("früher"));
    fixture.answers = {mrYes};
    window.Filtering().Export();
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
    QVERIFY(contents().startsWith("KALU;DATUM;ANWENDUNG;BENUTZER\r\n"));
    // Typed with its extension, the name was the save dialog's to ask about.
    target = written;
    window.Filtering().Export();
    // With the extension typed, no extra question is asked, so the dialog count stays at 2.
    QCOMPARE(fixture.dialogs.size(), std::size_t{2});
}

QTEST_MAIN(TestLogWindowFilter)
#include "tst_LogWindowFilter.moc"
