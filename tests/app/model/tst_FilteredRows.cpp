/*
 * Checks TGridRows while a list of record ordinals decides the rows. Show installs the list,
 * ShowAll drops it and returns to table order, Append adds records with or without per-record pass
 * flags, and Reorder permutes the shown rows. Each case starts from Reset and reads the rows back
 * through the Ordinals helper.
 */
#include <QtTest>
#include <vector>

#include "app/model/GridRows.h"

using namespace tavisto;

namespace {

// Collects the record ordinal behind each row, row 0 first, so that one comparison covers the
// whole mapping.
std::vector<int> Ordinals(const TGridRows& rows) {
    std::vector<int> ordinals;
    for (int row = 0; row < rows.Count(); ++row) ordinals.push_back(rows.OrdinalAt(row));
    return ordinals;
}

}  // namespace

// The grid's rows while a filter shows some records: 4 bytes per shown row, appended records
// only where they pass, and every record again once the filter ends.
class TestFilteredRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsOnlyTheListedRecords();
    void appendsOnlyPassingRecords();
    void sortingKeepsTheListExact();
};

void TestFilteredRows::showsOnlyTheListedRecords() {
    TGridRows rows;
    rows.Reset(6, 4);
    rows.Show({1, 4, 5});
    QCOMPARE(Ordinals(rows), (std::vector<int>{1, 4, 5}));
    QCOMPARE(rows.RowOf(4), 1);
    QCOMPARE(rows.RowOf(2), -1);
    // Each shown row takes one 32-bit entry, so 3 rows take 12 bytes.
    QCOMPARE(rows.ListBytes(), 3 * sizeof(std::int32_t));
    QVERIFY(!rows.InTableOrder());
    // An empty list is still a filter: there are no rows, and every ordinal maps to -1.
    rows.Show({});
    QCOMPARE(rows.Count(), 0);
    QCOMPARE(rows.RowOf(0), -1);
    rows.ShowAll();
    QCOMPARE(Ordinals(rows), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QVERIFY(rows.InTableOrder());
    QCOMPARE(rows.ListBytes(), std::size_t{0});
}

void TestFilteredRows::appendsOnlyPassingRecords() {
    TGridRows rows;
    rows.Reset(3, 4);
    rows.Show({});
    // Ordinals 3, 4 and 5 are added; only the flagged 3 and 5 become rows, though the table now
    // counts six records.
    rows.Append(3, {true, false, true});
    QCOMPARE(Ordinals(rows), (std::vector<int>{3, 5}));
    QCOMPARE(rows.Ordinals(), 6);
    // Without a filter every new record is a row.
    rows.ShowAll();
    rows.Append(2);
    QCOMPARE(rows.Count(), 8);
    QCOMPARE(rows.OrdinalAt(7), 7);
}

void TestFilteredRows::sortingKeepsTheListExact() {
    TGridRows rows;
    rows.Reset(1000, 4);
    std::vector<std::int32_t> shown;
    for (int ordinal = 0; ordinal < 1000; ordinal += 10) shown.push_back(ordinal);
    rows.Show(shown);
    std::vector<std::int32_t> reversed;
    for (int row = 99; row >= 0; --row) reversed.push_back(row);
    // Reorder takes row positions, so row 99 (ordinal 990) comes first, and the list stays at 100
    // entries rather than growing to the 1000 records.
    rows.Reorder(reversed);
    QCOMPARE(rows.OrdinalAt(0), 990);
    QCOMPARE(rows.ListBytes(), 100 * sizeof(std::int32_t));
}

QTEST_MAIN(TestFilteredRows)
#include "tst_FilteredRows.moc"
