/*
 * Tests TLogGridModel, the item model that shows a log table through a data source. Each case
 * builds a ModelFixture over a test LogTable with four columns and a page size, then opens the
 * table and checks row counts, cell texts and roles, and reading page by page (counted by
 * Fetches). It also checks sorting through SortRows, read record by record or in one pass,
 * filters, appended and inserted records, and moving the table's cursor. QAbstractItemModelTester
 * checks the model throughout, and QSignalSpy counts resets and removals to show which operations
 * rebuild the model and which leave it in place.
 */
#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QtTest>

#include "LogTable.h"
#include "app/model/LogGridModel.h"

using namespace tavisto;
using tavisto::test::LogEntries;
using tavisto::test::LogTable;

namespace {

// Each pair is a caption, which headerData returns, and the table field the column shows.
std::vector<TLogGridModel::TColumn> LogColumns() {
    return {
        {"Kalu", "KALU"}, {"Datum", "DATUM"}, {"Anwendung", "ANWENDUNG"}, {"Benutzer", "BENUTZER"}};
}

// A model over a log table, checked by QAbstractItemModelTester all along.
struct ModelFixture {
    // The table is left closed, so the model starts with no rows and each test opens the table
    // itself.
    explicit ModelFixture(std::vector<std::vector<std::string>> rows, int pageSize = 10)
        : log(std::move(rows)) {
        model.SetColumns(LogColumns(), "KALU");
        model.SetPageSize(pageSize);
        model.SetDataSource(&log.source);
    }

    // Reads the display role, which may make the model read the whole page around the row.
    QString Text(int row, int column) const {
        return model.data(model.index(row, column)).toString();
    }

    // The log is declared first, so it is built before the model is given its source and destroyed
    // after the model that points into it. The tester comes last, so it attaches to a finished
    // model and goes first.
    LogTable log;
    TLogGridModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

}  // namespace

// QTest::addColumn and QFETCH need the key list registered as a metatype.
Q_DECLARE_METATYPE(std::vector<tavisto::TSortKey>)

class TestLogGridModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closedTable();
    void rowsFollowActivation();
    void cellTexts_data();
    void cellTexts();
    void undatedEntriesSaySo();
    void readsOnePageOnDemand();
    void readKeepsCursorAndRebuildsNothing();
    void rebuildsOnDataChange();
    void rowWithStaleBookmarkIsRemoved_data();
    void rowWithStaleBookmarkIsRemoved();
    void sortsRowsOnly_data();
    void sortsRowsOnly();
    void sortOnSeveralKeys_data();
    void sortOnSeveralKeys();
    void sortOfSortedRows_data();
    void sortOfSortedRows();
    void sortKeepsSelection();
    void appendedRecordsGoIntoTheOrder_data();
    void appendedRecordsGoIntoTheOrder();
    void recordsInsertedAmongTheOthersTakeTheirPlaces_data();
    void recordsInsertedAmongTheOthersTakeTheirPlaces();
    void sortByTheSameColumnReusesItsKeysUntilTheRecordsChange();
    void currentRowMovesCursor();
    void noMoveWhileControlsDisabled();
    void displayWidths();
};

// A closed table already has columns and captions but no rows; a header past the last column is
// invalid.
void TestLogGridModel::closedTable() {
    ModelFixture fixture(LogEntries(5));
    QCOMPARE(fixture.model.rowCount(), 0);
    QCOMPARE(fixture.model.columnCount(), 4);
    const QStringList captions = {"Kalu", "Datum", "Anwendung", "Benutzer"};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(fixture.model.headerData(column, Qt::Horizontal).toString(), captions[column]);
    }
    QVERIFY(!fixture.model.headerData(4, Qt::Horizontal).isValid());
    QCOMPARE(fixture.model.SearchText(0), QString());
}

// Opening and closing the table each cost exactly one model reset.
void TestLogGridModel::rowsFollowActivation() {
    ModelFixture fixture(LogEntries(25));
    QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
    fixture.log.table.Open();
    QCOMPARE(fixture.model.rowCount(), 25);
    QCOMPARE(resets.count(), 1);
    fixture.log.table.Close();
    QCOMPARE(fixture.model.rowCount(), 0);
    QCOMPARE(resets.count(), 2);
}

// The same Kalu is given as stored bytes. A Windows-1252 byte and its UTF-8 pair both show as "ü",
// 100 bytes show as 80 characters, and no bytes show as an empty text.
void TestLogGridModel::cellTexts_data() {
    QTest::addColumn<QByteArray>("kalu");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("Projekt 1584/53") << "Projekt 1584/53";
    QTest::newRow("cp1252") << QByteArray(
                                   "Pr\xFC"
                                   "fung")
                            << "Prüfung";
    QTest::newRow("utf-8") << QByteArray(
                                  "Pr\xC3\xBC"
                                  "fung")
                           << "Prüfung";
    QTest::newRow("cut to the field's 80 characters") << QByteArray(100, 'x') << QString(80, 'x');
    QTest::newRow("empty") << QByteArray() << "";
}

void TestLogGridModel::cellTexts() {
    QFETCH(QByteArray, kalu);
    QFETCH(QString, shown);
    ModelFixture fixture({{kalu.toStdString(), "2006-03-04 05:06:07", "Kalkulation", "weber"}});
    fixture.log.table.Open();
    QCOMPARE(fixture.Text(0, 0), shown);
    QCOMPARE(fixture.Text(0, 1), QStringLiteral("2006-03-04 05:06:07"));
    QCOMPARE(fixture.Text(0, 2), QStringLiteral("Kalkulation"));
    QCOMPARE(fixture.Text(0, 3), QStringLiteral("weber"));
    // The search text of a row is the same decoded text the grid shows in column 0.
    QCOMPARE(fixture.model.SearchText(0), shown);
    // Cells are left-aligned and vertically centred, with no icon, and they are not editable.
    QCOMPARE(
        fixture.model.data(fixture.model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
        Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(!fixture.model.data(fixture.model.index(0, 0), Qt::DecorationRole).isValid());
    QVERIFY(!(fixture.model.flags(fixture.model.index(0, 0)) & Qt::ItemIsEditable));
}

// A missing date reads "(ohne Datum)", in italics; other cells keep their font.
void TestLogGridModel::undatedEntriesSaySo() {
    ModelFixture fixture({{"Los 1", "", "Kalkulation", ""},
                          {"Los 2", "2006-03-04 05:06:07", "Kalkulation", "weber"}});
    fixture.log.table.Open();
    QCOMPARE(fixture.Text(0, 1), QStringLiteral("(ohne Datum)"));
    QVERIFY(fixture.model.data(fixture.model.index(0, 1), Qt::FontRole).value<QFont>().italic());
    QCOMPARE(fixture.Text(1, 1), QStringLiteral("2006-03-04 05:06:07"));
    QVERIFY(!fixture.model.data(fixture.model.index(1, 1), Qt::FontRole).isValid());
    // An empty user stays empty and plain: only the date column gets the placeholder and the
    // italic font.
    QCOMPARE(fixture.Text(0, 3), QString());
    QVERIFY(!fixture.model.data(fixture.model.index(0, 3), Qt::FontRole).isValid());
}

// A row's texts come with the rest of its page, and only then.
void TestLogGridModel::readsOnePageOnDemand() {
    // 1000 entries with a page size of 10 give a hundred pages.
    ModelFixture fixture(LogEntries(1000), 10);
    fixture.log.table.Open();
    // Fetches made by Open itself are left out of the count.
    const int afterOpen = fixture.log.table.Fetches();
    QCOMPARE(fixture.Text(500, 0), QStringLiteral("Kalu 00500"));
    const int pageRead = fixture.log.table.Fetches() - afterOpen;
    // Reading row 500 costs about one page of fetches, not the 500 records before it.
    QVERIFY2(pageRead >= 10 && pageRead <= 20, qPrintable(QString::number(pageRead)));
    // Rows 500 to 509 come from the page already read, so the count of fetches does not change.
    // LogEntries(row + 1)[row] is the entry expected at that row.
    for (int row = 500; row < 510; ++row) {
        QCOMPARE(fixture.Text(row, 1), QString::fromStdString(LogEntries(row + 1)[row][1]));
    }
    QCOMPARE(fixture.log.table.Fetches() - afterOpen, pageRead);
    QCOMPARE(fixture.Text(999, 0), QStringLiteral("Kalu 00999"));
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00000"));
    // Two far-apart rows add about one page each, so the total stays below four pages' worth.
    QVERIFY(fixture.log.table.Fetches() - afterOpen < 4 * pageRead);
}

// Reading row 70 while the cursor stands at 42 leaves the cursor there and the controls enabled,
// and rebuilds nothing.
void TestLogGridModel::readKeepsCursorAndRebuildsNothing() {
    ModelFixture fixture(LogEntries(100), 10);
    fixture.log.table.Open();
    fixture.log.table.MoveBy(42);
    QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
    QCOMPARE(fixture.Text(70, 3), QStringLiteral("user1"));
    QCOMPARE(fixture.log.table.RecNo(), 42);
    QVERIFY(!fixture.log.table.ControlsDisabled());
    QCOMPARE(resets.count(), 0);
}

// A record added behind the model shows up after Resync, at the cost of one reset.
void TestLogGridModel::rebuildsOnDataChange() {
    ModelFixture fixture(LogEntries(30), 10);
    fixture.log.table.Open();
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00000"));
    fixture.log.table.Rows().push_back(LogEntries(31)[30]);
    QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
    fixture.log.table.Resync();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(fixture.model.rowCount(), 31);
    QCOMPARE(fixture.Text(30, 0), QStringLiteral("Kalu 00030"));
}

// Reuses the onePass column, so the case runs in both read modes.
void TestLogGridModel::rowWithStaleBookmarkIsRemoved_data() {
    sortOnSeveralKeys_data();
}

// The table reads in one pass only records that agree with the rows; these no longer do.
void TestLogGridModel::rowWithStaleBookmarkIsRemoved() {
    QFETCH(bool, onePass);
    ModelFixture fixture(LogEntries(30), 10);
    fixture.log.table.SetReadsInOnePass(onePass);
    fixture.log.table.Open();
    // This reads the page of rows 20 to 29, so the model holds bookmarks for records 28 and 29.
    QCOMPARE(fixture.Text(25, 0), QStringLiteral("Kalu 00025"));
    // The records behind rows 28 and 29 go away without the framework telling the links.
    fixture.log.table.Rows().resize(28);
    QSignalSpy removed(&fixture.model, &QAbstractItemModel::rowsRemoved);
    fixture.model.SortRows({{0, Qt::DescendingOrder}});
    // Right after the sort all 30 rows remain. QTRY_COMPARE lets the event loop run until the two
    // stale rows are gone, so the removal happens later, not inside SortRows.
    QCOMPARE(fixture.model.rowCount(), 30);
    QTRY_COMPARE(fixture.model.rowCount(), 28);
    QCOMPARE(removed.count(), 2);
    // The rows left keep the sort: Kalu 00027 first and Kalu 00000 last.
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00027"));
    QCOMPARE(fixture.Text(27, 0), QStringLiteral("Kalu 00000"));
}

// Each case runs once per read mode and gives the Kalu expected at the first and last rows, which
// fixes how ties fall.
void TestLogGridModel::sortsRowsOnly_data() {
    QTest::addColumn<bool>("onePass");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("firstKalu");
    QTest::addColumn<QString>("lastKalu");
    // The table reads a field of every record in one pass, or the model walks the records.
    for (const bool onePass : {false, true}) {
        const char* way = onePass ? " in one pass" : " record by record";
        // Kalu 00042 has no date.
        QTest::addRow("Datum ascending%s", way)
            << onePass << 1 << int(Qt::AscendingOrder) << "Kalu 00042"
            << "Kalu 00119";
        QTest::addRow("Datum descending%s", way)
            << onePass << 1 << int(Qt::DescendingOrder) << "Kalu 00119"
            << "Kalu 00042";
        // Equal texts keep their order: user0 holds rows 0, 3, ..., 117; user2 ends with 119.
        QTest::addRow("Benutzer ascending%s", way)
            << onePass << 3 << int(Qt::AscendingOrder) << "Kalu 00000"
            << "Kalu 00119";
        // The descending case keeps ties in row order as well: user2 starts with Kalu 00002, and
        // user0 ends with Kalu 00117.
        QTest::addRow("Benutzer descending%s", way)
            << onePass << 3 << int(Qt::DescendingOrder) << "Kalu 00002"
            << "Kalu 00117";
    }
}

void TestLogGridModel::sortsRowsOnly() {
    QFETCH(bool, onePass);
    QFETCH(int, column);
    QFETCH(int, order);
    auto rows = LogEntries(120);
    // Reversing rows 40 to 79 takes them out of date order. Row 77 then holds entry 42, which
    // loses its date on the next line.
    std::reverse(rows.begin() + 40, rows.begin() + 80);
    // An entry without a date sorts as an empty text.
    rows[77][1].clear();
    ModelFixture fixture(rows, 10);
    fixture.log.table.SetReadsInOnePass(onePass);
    fixture.log.table.Open();
    // The cursor is moved to 7 so that the test can show the sort leaves it there.
    fixture.log.table.MoveBy(7);
    fixture.model.SortRows({{column, static_cast<Qt::SortOrder>(order)}});
    // In one-pass mode the keys come from exactly one one-pass read; record by record, none is
    // made.
    QCOMPARE(fixture.log.table.OnePassReads(), onePass ? 1 : 0);
    QFETCH(QString, firstKalu);
    QFETCH(QString, lastKalu);
    QCOMPARE(fixture.Text(0, 0), firstKalu);
    QCOMPARE(fixture.Text(119, 0), lastKalu);
    QStringList shown;
    // The shown texts of the sorted column must equal a stable sort of themselves, reversed for
    // descending. Ties are not checked here; firstKalu and lastKalu cover them.
    for (int row = 0; row < 120; ++row) shown << fixture.Text(row, column);
    QStringList expected = shown;
    std::stable_sort(expected.begin(), expected.end());
    if (order == Qt::DescendingOrder) std::reverse(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    // The table keeps its order and its cursor.
    QCOMPARE(fixture.log.table.RecNo(), 7);
    // The table's first record is still Kalu 00000, so only the model's rows were reordered.
    fixture.log.table.First();
    QCOMPARE(fixture.log.table.FieldByName("KALU").DisplayText(), std::string("Kalu 00000"));
}

void TestLogGridModel::sortOnSeveralKeys_data() {
    QTest::addColumn<bool>("onePass");
    QTest::newRow("record by record") << false;
    QTest::newRow("in one pass") << true;
}

void TestLogGridModel::sortOnSeveralKeys() {
    QFETCH(bool, onePass);
    ModelFixture fixture(LogEntries(60), 10);
    fixture.log.table.SetReadsInOnePass(onePass);
    fixture.log.table.Open();
    // Sorting by user ascending, then by date descending, gives user0's 20 entries (Kalu 0, 3,
    // ..., 57) first, newest first. Row 19 is therefore Kalu 00000, and row 20 starts user1 with
    // Kalu 00058.
    fixture.model.SortRows({{3, Qt::AscendingOrder}, {1, Qt::DescendingOrder}});
    QCOMPARE(fixture.Text(0, 3), QStringLiteral("user0"));
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00057"));
    QCOMPARE(fixture.Text(19, 0), QStringLiteral("Kalu 00000"));
    QCOMPARE(fixture.Text(20, 3), QStringLiteral("user1"));
    QCOMPARE(fixture.Text(20, 0), QStringLiteral("Kalu 00058"));
}

// A sort starts from the rows as the last sort left them: equal keys keep that order.
void TestLogGridModel::sortOfSortedRows_data() {
    sortOnSeveralKeys_data();
}

void TestLogGridModel::sortOfSortedRows() {
    QFETCH(bool, onePass);
    auto rows = LogEntries(90);
    // Thirty entries at each of three moments, in no order of their Kalu.
    for (int i = 0; i < 90; ++i)
        rows[i][1] = "2006-01-0" + std::to_string(1 + i * 7 % 3) + " 12:00:00";
    ModelFixture fixture(rows, 10);
    fixture.log.table.SetReadsInOnePass(onePass);
    fixture.log.table.Open();
    // The Kalu sort runs first and leaves the rows in descending Kalu order; the date sort must
    // keep that order among equal dates.
    fixture.model.SortRows({{0, Qt::DescendingOrder}});
    fixture.model.SortRows({{1, Qt::AscendingOrder}});
    QStringList expected;
    // The expected list runs day by day, each day from the highest Kalu down; day 1 starts with
    // Kalu 00087.
    for (const int day : {1, 2, 3}) {
        for (int i = 89; i >= 0; --i) {
            if (1 + i * 7 % 3 == day) expected << QString::asprintf("Kalu %05d", i);
        }
    }
    QStringList shown;
    for (int row = 0; row < 90; ++row) shown << fixture.Text(row, 0);
    QCOMPARE(shown, expected);
}

// A second click on a column reverses its order without reading the keys again; a sort after the
// records changed reads them anew.
void TestLogGridModel::sortByTheSameColumnReusesItsKeysUntilTheRecordsChange() {
    ModelFixture fixture(LogEntries(40), 10);
    fixture.log.table.SetReadsInOnePass(true);
    fixture.log.table.Open();
    fixture.model.SortRows({{1, Qt::AscendingOrder}});
    fixture.model.SortRows({{1, Qt::DescendingOrder}});
    // Reversing the same column made no second one-pass read.
    QCOMPARE(fixture.log.table.OnePassReads(), 1);
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00039"));
    QCOMPARE(fixture.Text(39, 0), QStringLiteral("Kalu 00000"));
    // The oldest entry becomes the newest.
    fixture.log.table.Rows()[0][1] = "2006-02-01 00:00:00";
    fixture.log.table.Resync();
    fixture.model.SortRows({{1, Qt::DescendingOrder}});
    QCOMPARE(fixture.log.table.OnePassReads(), 2);
    QCOMPARE(fixture.Text(0, 0), QStringLiteral("Kalu 00000"));
    // Sorting by another column reads its keys again.
    fixture.model.SortRows({{3, Qt::AscendingOrder}});
    QCOMPARE(fixture.log.table.OnePassReads(), 3);
}

void TestLogGridModel::sortKeepsSelection() {
    ModelFixture fixture(LogEntries(50), 10);
    fixture.log.table.Open();
    // A persistent index on row 10 (Kalu 00010) must follow its entry: among 50 rows sorted
    // descending it lands on row 49 - 10 = 39, in the same column.
    const QPersistentModelIndex chosen = fixture.model.index(10, 2);
    fixture.model.SortRows({{0, Qt::DescendingOrder}});
    QCOMPARE(chosen.row(), 39);
    QCOMPARE(chosen.column(), 2);
    QCOMPARE(fixture.Text(chosen.row(), 0), QStringLiteral("Kalu 00010"));
}

void TestLogGridModel::appendedRecordsGoIntoTheOrder_data() {
    QTest::addColumn<std::vector<TSortKey>>("keys");
    QTest::addColumn<QStringList>("kalus");
    QTest::newRow("unsorted") << std::vector<TSortKey>{}
                              << QStringList{"Kalu 00000", "Kalu 00001", "Kalu 00002",
                                             "Kalu 00001", "kalu 00000", "Kalu 00003"};
    // Case is ignored, so the new "kalu 00000" ties with "Kalu 00000" and goes after it, as the
    // new "Kalu 00001" goes after the old one.
    QTest::newRow("Kalu, Z to A") << std::vector<TSortKey>{{0, Qt::DescendingOrder}}
                                  << QStringList{"Kalu 00003", "Kalu 00002", "Kalu 00001",
                                                 "Kalu 00001", "Kalu 00000", "kalu 00000"};
    // Users are user0, user1, user2 for the first three entries. The new user1 entries join
    // user1's group and sort there by Kalu, so "kalu 00000" comes before both "Kalu 00001" rows.
    QTest::newRow("Benutzer, then Kalu")
        << std::vector<TSortKey>{{3, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}
        << QStringList{"Kalu 00000", "kalu 00000", "Kalu 00001",
                       "Kalu 00001", "Kalu 00002", "Kalu 00003"};
}

// New records go after the rows whose keys equal theirs; the rows shown keep their order, the
// persistent indexes their entries, and nothing is rebuilt.
void TestLogGridModel::appendedRecordsGoIntoTheOrder() {
    QFETCH(std::vector<TSortKey>, keys);
    QFETCH(QStringList, kalus);
    ModelFixture fixture(LogEntries(3), 10);
    fixture.log.table.Open();
    fixture.model.SortRows(keys);
    // The index is held across the append; it must still show the same Kalu afterwards.
    const QPersistentModelIndex second = fixture.model.index(1, 0);
    const QString secondKalu = fixture.Text(1, 0);
    QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
    auto& rows = fixture.log.table.Rows();
    rows.push_back({"Kalu 00001", "2006-01-01 00:05:00", "Anwendung 1", "user1"});
    rows.push_back({"kalu 00000", "2006-01-01 00:06:00", "Anwendung 1", "user1"});
    rows.push_back({"Kalu 00003", "2006-01-01 00:07:00", "Anwendung 1", "user2"});
    // This takes in the records past those the model knows. A second call with nothing new leaves
    // six rows.
    fixture.model.AddAppendedRecords();
    QStringList shown;
    for (int row = 0; row < fixture.model.rowCount(); ++row) shown << fixture.Text(row, 0);
    QCOMPARE(shown, kalus);
    QCOMPARE(fixture.Text(second.row(), 0), secondKalu);
    QCOMPARE(resets.count(), 0);
    fixture.model.AddAppendedRecords();
    QCOMPARE(fixture.model.rowCount(), 6);
}

void TestLogGridModel::recordsInsertedAmongTheOthersTakeTheirPlaces_data() {
    QTest::addColumn<std::vector<TSortKey>>("keys");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("kalus");
    // In table order the new records appear at their ordinals among the old ones, not after them.
    QTest::newRow("table order") << std::vector<TSortKey>{} << QString()
                                 << QStringList{"Kalu 00000", "neu a", "Kalu 00001", "Kalu 00002",
                                                "neu b", "Kalu 00003", "Kalu 00004", "neu c"};
    // Sorted Z to A, the "neu" texts come before every "Kalu".
    QTest::newRow("sorted, Z to A")
        << std::vector<TSortKey>{{0, Qt::DescendingOrder}} << QString()
        << QStringList{"neu c", "neu b", "neu a", "Kalu 00004", "Kalu 00003", "Kalu 00002",
                       "Kalu 00001", "Kalu 00000"};
    // Only user1 passes the filter: Kalu 00001 and 00004, and the new "neu a" and "neu c"; "neu b"
    // belongs to user2 and stays hidden.
    QTest::newRow("filtered") << std::vector<TSortKey>{} << QStringLiteral("user1")
                              << QStringList{"neu a", "Kalu 00001", "Kalu 00004", "neu c"};
    QTest::newRow("filtered and sorted")
        << std::vector<TSortKey>{{0, Qt::DescendingOrder}} << QStringLiteral("user1")
        << QStringList{"neu c", "neu a", "Kalu 00004", "Kalu 00001"};
}

// Records that come in among the others (several logs merged by date) renumber those after
// them; their rows go where the order puts them, the others keep their order and entries, the
// persistent indexes follow, and nothing is rebuilt.
void TestLogGridModel::recordsInsertedAmongTheOthersTakeTheirPlaces() {
    QFETCH(std::vector<TSortKey>, keys);
    QFETCH(QString, user);
    QFETCH(QStringList, kalus);
    // A page size of 2 spreads the five records over three pages.
    ModelFixture fixture(LogEntries(5), 2);
    fixture.log.table.Open();
    if (!user.isEmpty()) {
        TLogFilter filter;
        // The filter keeps only records whose column 3 reads user1.
        filter.Add(TFilterCondition::Text(TFilterCondition::TKind::Only, 3, user));
        fixture.model.SetFilter(filter);
    }
    fixture.model.SortRows(keys);
    // Every row read, so that each has its bookmark, and the texts of the last page kept.
    for (int row = 0; row < fixture.model.rowCount(); ++row) fixture.Text(row, 0);
    const int lastRow = fixture.model.rowCount() - 1;
    // The last row's index and text are taken before the inserts; afterwards the index must point
    // at the same entry.
    const QPersistentModelIndex last = fixture.model.index(lastRow, 0);
    const QString lastKalu = fixture.Text(lastRow, 0);
    QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
    // Every new entry gets the same date and application; only the Kalu and the user differ.
    const auto entry = [](const char* kalu, const char* user) {
        return std::vector<std::string>{kalu, "2006-01-01 00:09:00", "Anwendung 1", user};
    };
    // Inserting at the highest position first keeps the lower positions valid, so the new records
    // end at ordinals 1, 4 and 7, as passed below.
    fixture.log.table.InsertRow(5, entry("neu c", "user1"));
    fixture.log.table.InsertRow(3, entry("neu b", "user2"));
    fixture.log.table.InsertRow(1, entry("neu a", "user1"));
    fixture.model.AddInsertedRecords({1, 4, 7});
    QStringList shown;
    for (int row = 0; row < fixture.model.rowCount(); ++row) shown << fixture.Text(row, 0);
    QCOMPARE(shown, kalus);
    QCOMPARE(fixture.Text(last.row(), 0), lastKalu);
    QCOMPARE(resets.count(), 0);
    // For every row, RowOfRecord undoes RecordOrdinal, and PositionAtRow puts the table cursor on
    // the record that row shows.
    for (int row = 0; row < fixture.model.rowCount(); ++row) {
        QCOMPARE(fixture.model.RowOfRecord(fixture.model.RecordOrdinal(row)), row);
        fixture.model.PositionAtRow(row);
        QCOMPARE(QString::fromStdString(fixture.log.table.FieldByName("KALU").DisplayText()),
                 kalus[row]);
    }
}

void TestLogGridModel::currentRowMovesCursor() {
    ModelFixture fixture(LogEntries(200), 10);
    fixture.log.table.Open();
    QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
    // Unsorted rows follow table order, so row 150 puts the cursor on record 150.
    fixture.model.PositionAtRow(150);
    QCOMPARE(fixture.log.table.RecNo(), 150);
    fixture.model.SortRows({{1, Qt::DescendingOrder}});
    // After the descending date sort, row 0 is the newest entry, Kalu 00199; moving there costs no
    // reset.
    fixture.model.PositionAtRow(0);
    QCOMPARE(fixture.log.table.FieldByName("KALU").DisplayText(), std::string("Kalu 00199"));
    QCOMPARE(resets.count(), 0);
}

void TestLogGridModel::noMoveWhileControlsDisabled() {
    ModelFixture fixture(LogEntries(20), 10);
    fixture.log.table.Open();
    fixture.log.table.DisableControls();
    // While the table's controls are disabled, PositionAtRow leaves the cursor at 0; once they are
    // enabled it moves.
    fixture.model.PositionAtRow(12);
    QCOMPARE(fixture.log.table.RecNo(), 0);
    fixture.log.table.EnableControls();
    fixture.model.PositionAtRow(12);
    QCOMPARE(fixture.log.table.RecNo(), 12);
}

void TestLogGridModel::displayWidths() {
    ModelFixture fixture(LogEntries(3));
    const std::vector<int> widths = {14, 26, 24, 24};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(fixture.model.DisplayWidth(column), widths[column]);
    }
    // A column past the last one has width 0.
    QCOMPARE(fixture.model.DisplayWidth(4), 0);
}

// QTEST_MAIN provides a GUI application, which the QFont read in undatedEntriesSaySo needs.
QTEST_MAIN(TestLogGridModel)
#include "tst_LogGridModel.moc"
