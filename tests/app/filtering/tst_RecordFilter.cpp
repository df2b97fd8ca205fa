/*
 * Checks row filtering over a LogTable of generated entries. TLogFilter::PassingFrom answers, for
 * a run of ordinals, which records pass its conditions, and it puts the cursor back where it was.
 * TRecordMatches::Of answers which records hold a text in any given column, ignoring case, and
 * keeps that answer for the same text until Forget is called.
 */
#include <QtTest>
#include <string>
#include <vector>

#include "LogTable.h"
#include "app/filtering/LogFilter.h"
#include "app/filtering/RecordMatches.h"

using namespace tavisto;
using namespace tavisto::test;

namespace {

using TKind = TFilterCondition::TKind;

// The order of this vector gives the column indices the tests use: 2 is ANWENDUNG and 3 is
// BENUTZER.
std::vector<const TField*> ColumnFields(TDataSet& table) {
    return {table.FindField("KALU"), table.FindField("DATUM"), table.FindField("ANWENDUNG"),
            table.FindField("BENUTZER")};
}

}  // namespace

class TestRecordFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void AnswersForTheRecordsFromAnOrdinalOn() {
        LogTable log(LogEntries(9));
        log.table.Open();
        // Moving off the first record lets the test see that PassingFrom leaves the cursor on
        // record 2 rather than wherever its scan ended.
        log.table.MoveBy(2);
        TLogFilter filter;
        // Column 3 is BENUTZER in ColumnFields' order, so this condition judges records by their
        // user text user1.
        filter.Add(TFilterCondition::Text(TKind::Only, 3, QStringLiteral("user1")));
        // Records 4 to 7: users 1, 2, 0, 1.
        QCOMPARE(filter.PassingFrom(log.table, ColumnFields(log.table), 4, 4),
                 (std::vector<bool>{true, false, false, true}));
        // The cursor is back where it was.
        QCOMPARE(log.table.FieldByName("KALU").DisplayText(), std::string("Kalu 00002"));
        // Past the last record nothing passes.
        QCOMPARE(filter.PassingFrom(log.table, ColumnFields(log.table), 7, 3),
                 (std::vector<bool>{true, false, false}));
    }

    void FindsATextInAnyColumnCaseIgnored() {
        LogTable log(LogEntries(12));
        log.table.Open();
        TRecordMatches matches;
        const std::vector<bool>& found =
            matches.Of(log.table, ColumnFields(log.table), 12, QStringLiteral("ANWENDUNG 1"));
        QCOMPARE(found, (std::vector<bool>{false, true, false, false, false, false, false, false,
                                           false, false, false, true}));
        // A date is looked for in the text the grid shows: only those of minutes 10 and 11 hold
        // "00:1".
        QCOMPARE(matches.Of(log.table, ColumnFields(log.table), 12, QStringLiteral("00:1")),
                 (std::vector<bool>{false, false, false, false, false, false, false, false, false,
                                    false, true, true}));
    }

    void KeepsTheAnswerForATextUntilTold() {
        LogTable log(LogEntries(3));
        log.table.Open();
        TRecordMatches matches;
        const QString text = QStringLiteral("Neu");
        QCOMPARE(matches.Of(log.table, ColumnFields(log.table), 3, text),
                 (std::vector<bool>{false, false, false}));
        // The row is changed in the table's storage directly, so the answer already kept for "Neu"
        // is now out of date.
        log.table.Rows()[1][2] = "Neue Anwendung";
        // Still all false: the answer kept for this text comes back without the changed row being
        // read again.
        QCOMPARE(matches.Of(log.table, ColumnFields(log.table), 3, text),
                 (std::vector<bool>{false, false, false}));
        matches.Forget();
        QCOMPARE(matches.Of(log.table, ColumnFields(log.table), 3, text),
                 (std::vector<bool>{false, true, false}));
    }
};

QTEST_APPLESS_MAIN(TestRecordFilter)
#include "tst_RecordFilter.moc"
