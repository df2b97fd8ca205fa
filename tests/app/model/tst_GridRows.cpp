/*
 * Tests TGridRows::Insert with data rows. Five records get the bookmarks "b0", "b2" and "b4", and
 * an optional list of shown ordinals is applied. New ordinals, given in the final numbering, are
 * then inserted with optional pass flags. The test checks each ordinal's bookmark after the shift,
 * the record behind each row, and the grown record count.
 */
#include <QtTest>
#include <string>
#include <vector>

#include "app/model/GridRows.h"

using namespace tavisto;

namespace {

// Each ordinal's bookmark as text, "-" for none read.
std::vector<std::string> Bookmarks(const TGridRows& rows) {
    std::vector<std::string> bookmarks;
    for (int ordinal = 0; ordinal < rows.Ordinals(); ++ordinal) {
        // The bookmark is read for every ordinal; HasBookmark then decides whether its bytes or
        // "-" are kept.
        const TBookmark bookmark = rows.Bookmark(ordinal);
        bookmarks.push_back(rows.HasBookmark(ordinal)
                                ? std::string(bookmark.begin(), bookmark.end())
                                : std::string("-"));
    }
    return bookmarks;
}

std::vector<int> RowOrdinals(const TGridRows& rows) {
    std::vector<int> ordinals;
    for (int row = 0; row < rows.Count(); ++row) ordinals.push_back(rows.OrdinalAt(row));
    return ordinals;
}

}  // namespace

class tst_GridRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsInsertedShiftTheOthers_data();
    void recordsInsertedShiftTheOthers();
};

// Qt runs recordsInsertedShiftTheOthers once per row added here, and QFETCH there reads these
// columns by name.
void tst_GridRows::recordsInsertedShiftTheOthers_data() {
    QTest::addColumn<std::vector<int>>("shown");
    QTest::addColumn<std::vector<int>>("inserted");
    QTest::addColumn<std::vector<bool>>("passes");
    QTest::addColumn<std::vector<std::string>>("bookmarks");
    QTest::addColumn<std::vector<int>>("rows");
    // Inserting 0, 3, 4 and 8 gives nine records, and old 0 to 4 become 1, 2, 5, 6 and 7. The
    // bookmarks therefore sit at 1, 5 and 7; the old rows keep their order and the new ordinals
    // follow them.
    QTest::newRow("all rows, in the middle and at both ends")
        << std::vector<int>{} << std::vector<int>{0, 3, 4, 8} << std::vector<bool>{}
        << std::vector<std::string>{"-", "b0", "-", "-", "-", "b2", "-", "b4", "-"}
        << std::vector<int>{1, 2, 5, 6, 7, 0, 3, 4, 8};
    // Old ordinals 0 to 4 move to 0, 2, 4, 5 and 7, so rows 4, 0, 2 become 7, 0, 4. Of the new 1,
    // 3 and 6, only 1 and 6 pass, and they are appended in that order.
    QTest::newRow("some rows, in another order, some new ones passing")
        << std::vector<int>{4, 0, 2} << std::vector<int>{1, 3, 6}
        << std::vector<bool>{true, false, true}
        << std::vector<std::string>{"b0", "-", "-", "-", "b2", "-", "-", "b4"}
        << std::vector<int>{7, 0, 4, 1, 6};
    // Inserting at 5 is past every old record, so nothing shifts and the new record simply becomes
    // the last row.
    QTest::newRow("one after all") << std::vector<int>{} << std::vector<int>{5}
                                   << std::vector<bool>{}
                                   << std::vector<std::string>{"b0", "-", "b2", "-", "b4", "-"}
                                   << std::vector<int>{0, 1, 2, 3, 4, 5};
}

// Records that come in among the others leave every old record its bookmark at its new
// ordinal, and the rows their records; the new ones have none and follow as rows.
void tst_GridRows::recordsInsertedShiftTheOthers() {
    QFETCH(std::vector<int>, shown);
    QFETCH(std::vector<int>, inserted);
    QFETCH(std::vector<bool>, passes);
    QFETCH(std::vector<std::string>, bookmarks);
    QFETCH(std::vector<int>, rows);
    TGridRows grid;
    grid.Reset(5, 2);
    for (const int ordinal : {0, 2, 4}) {
        grid.SetBookmark(ordinal, ("b" + std::to_string(ordinal)).c_str());
    }
    // An empty list here means no filter. Show is skipped rather than called with nothing, since
    // an empty Show leaves no rows at all.
    if (!shown.empty()) grid.Show(std::vector<std::int32_t>(shown.begin(), shown.end()));
    grid.Insert(inserted, passes);
    QCOMPARE(Bookmarks(grid), bookmarks);
    QCOMPARE(RowOrdinals(grid), rows);
    // The record count grows by exactly the number of inserted ordinals, passing or not.
    QCOMPARE(grid.Ordinals(), 5 + static_cast<int>(inserted.size()));
}

QTEST_GUILESS_MAIN(tst_GridRows)
#include "tst_GridRows.moc"
