#include <QtTest>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LogTable.h"
#include "app/common/CursorExcursion.h"
#include "app/sorting/SortOrder.h"

using namespace tavisto;
using namespace tavisto::test;

namespace {

// The records as a list of rows would keep them: each reached by its ordinal, some of them gone.
class TFakeRecords final : public TSortOrder::TRecords {
public:
    explicit TFakeRecords(int ordinals) : ordinals_(ordinals) {}

    int Ordinals() const override { return ordinals_; }
    bool Met(int ordinal, const char* bookmark) override {
        int row = -1;
        std::memcpy(&row, bookmark, sizeof row);
        met.push_back(ordinal);
        return !refuseMeetings && row == ordinal;
    }
    bool MoveTo(TCursorExcursion& cursor, int ordinal, int& lastOrdinal) override {
        movedTo.push_back(ordinal);
        const bool found = gone.count(ordinal) == 0 && cursor.MoveToOrdinal(ordinal);
        lastOrdinal = found ? ordinal : -1;
        return found;
    }
    void Gone(int row) override { goneRows.push_back(row); }

    bool refuseMeetings = false;
    std::set<int> gone;
    std::vector<int> met;
    std::vector<int> movedTo;
    std::vector<int> goneRows;

private:
    int ordinals_;
};

// Entries whose users do not come in order: user2, user0, user1, user0, user2.
std::vector<std::vector<std::string>> Entries() {
    return {{"Kalu 0", "2006-01-01 10:00:00", "A", "user2"},
            {"Kalu 1", "2006-01-01 09:00:00", "B", "user0"},
            {"Kalu 2", "2006-01-01 11:00:00", "C", "user1"},
            {"Kalu 3", "2006-01-01 08:00:00", "D", "User0"},
            {"Kalu 4", "2006-01-01 12:00:00", "E", "user2"}};
}

// A table of Entries(), a list of its records and their sort order.
struct TSortFixture {
    explicit TSortFixture(bool onePass) {
        log.table.SetReadsInOnePass(onePass);
        log.table.Open();
    }
    const TField* Field(const char* name) { return log.table.FindField(name); }
    // The rows in the order a sort leaves them: the order made, or the rows as they were.
    std::vector<int> Ranked(const char* field, Qt::SortOrder order,
                            const std::vector<int>& recordOfRow, int rows) {
        if (sort.Rank(log.table, records, {Field(field)}, {order}, recordOfRow, rows)) {
            return sort.Order();
        }
        std::vector<int> same(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) same[row] = row;
        return same;
    }

    LogTable log{Entries()};
    TFakeRecords records{5};
    TSortOrder sort;
};

}  // namespace

class TestSortOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void RanksInOnePassAndKeepsTheKeys() {
        TSortFixture fixture(true);
        // Case ignored; equal keys keep their order.
        QCOMPARE(fixture.Ranked("BENUTZER", Qt::AscendingOrder, {}, 5),
                 (std::vector<int>{1, 3, 2, 0, 4}));
        QCOMPARE(fixture.records.met, (std::vector<int>{0, 1, 2, 3, 4}));
        QVERIFY(fixture.records.movedTo.empty());
        const int reads = fixture.log.table.OnePassReads();
        // The same field again: the kept keys, read no more.
        QCOMPARE(fixture.Ranked("BENUTZER", Qt::DescendingOrder, {}, 5),
                 (std::vector<int>{0, 4, 2, 1, 3}));
        QCOMPARE(fixture.log.table.OnePassReads(), reads);
        fixture.sort.ForgetKeys();
        fixture.Ranked("BENUTZER", Qt::DescendingOrder, {}, 5);
        QCOMPARE(fixture.log.table.OnePassReads(), reads + 1);
    }

    void RanksTheRowsOfAList() {
        TSortFixture fixture(true);
        // Rows 0..2 show records 4, 2 and 1; dates by their values.
        QCOMPARE(fixture.Ranked("DATUM", Qt::AscendingOrder, {4, 2, 1}, 3),
                 (std::vector<int>{2, 1, 0}));
    }

    void WalksTheRecordsWhenTheyDoNotAgree() {
        TSortFixture fixture(true);
        fixture.records.refuseMeetings = true;
        QCOMPARE(fixture.Ranked("BENUTZER", Qt::AscendingOrder, {}, 5),
                 (std::vector<int>{1, 3, 2, 0, 4}));
        QCOMPARE(fixture.records.movedTo, (std::vector<int>{0, 1, 2, 3, 4}));
        // Keys read by the walk are not kept.
        fixture.records.movedTo.clear();
        fixture.Ranked("BENUTZER", Qt::AscendingOrder, {}, 5);
        QCOMPARE(fixture.records.movedTo.size(), std::size_t{5});
    }

    void TellsOfTheRowsOfGoneRecordsAndSortsThemFirst() {
        TSortFixture fixture(false);
        fixture.records.gone = {4, 3};
        // Rows 0..3 show records 4, 0, 3 and 2: the rows of the gone records are told by row.
        QCOMPARE(fixture.Ranked("BENUTZER", Qt::AscendingOrder, {4, 0, 3, 2}, 4),
                 (std::vector<int>{0, 2, 3, 1}));
        std::vector<int> goneRows = fixture.records.goneRows;
        std::sort(goneRows.begin(), goneRows.end());
        QCOMPARE(goneRows, (std::vector<int>{0, 2}));
        // Records no row shows are not walked to.
        QCOMPARE(fixture.records.movedTo, (std::vector<int>{0, 2, 3, 4}));
    }

    void PlacesAppendedRecordsAmongTheSortedRows() {
        TSortFixture fixture(false);
        // Rows 0..2 are sorted; records 3 and 4 were appended as rows 3 and 4.
        const auto placesBy = [&](const char* field, Qt::SortOrder order,
                                  const std::vector<int>& recordOfRow) {
            return fixture.sort.PlacesOfAppended(fixture.log.table, fixture.records,
                                                 {fixture.Field(field)}, {order}, recordOfRow, 3,
                                                 5);
        };
        // Users: rows of user0, user1, user2; "User0" and "user2" go after their equals.
        const TSortOrder::TPlaces byUser =
            placesBy("BENUTZER", Qt::AscendingOrder, {1, 2, 0, 3, 4});
        QCOMPARE(byUser.newRows, (std::vector<int>{3, 4}));
        QCOMPARE(byUser.places, (std::vector<int>{1, 3}));
        // Newest first: the newest entry goes before every row, the oldest after them.
        const TSortOrder::TPlaces newestFirst =
            placesBy("DATUM", Qt::DescendingOrder, {2, 0, 1, 3, 4});
        QCOMPARE(newestFirst.newRows, (std::vector<int>{4, 3}));
        QCOMPARE(newestFirst.places, (std::vector<int>{0, 3}));
    }
};

QTEST_APPLESS_MAIN(TestSortOrder)
#include "tst_SortOrder.moc"
