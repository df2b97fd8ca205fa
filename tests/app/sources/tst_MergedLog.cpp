/*
 * Tests a merged log that shows several CSV logs as one list, ordered by date while each log keeps
 * its own order. The Logs helper writes each log to its own file in a temporary folder and opens a
 * read-only TCsvDataSet on each file. It then hands the tables to a TMergedLog under the names A,
 * B, C and opens it. Shown walks the merged cursor to list "QUELLE:KALU". Appending tests first
 * make the source table read the new rows, and only then ask the merged log where they went; the
 * result is checked against Fresh, a new merge of the files as they now stand.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "app/sources/MergedLog.h"

using namespace tavisto;

namespace {

using Lines = std::vector<std::string>;

const char* const kHeader = "KALU;DATUM;ANWENDUNG;BENUTZER";

// An entry line: kalu, a time on 2006-01-02 ("10:00"), or none for an entry without a date.
std::string Entry(const std::string& kalu, const std::string& time) {
    // Entry("a1", "10:05") gives "a1;2006-01-02 10:05:00;Auftrag;anna"; an empty time leaves DATUM
    // blank, as in "a1;;Auftrag;anna".
    return kalu + ";" + (time.empty() ? "" : "2006-01-02 " + time + ":00") + ";Auftrag;anna";
}

// Logs in a folder of their own, each read by a table as the log window reads it, and shown as
// one by a merged log.
class Logs {
public:
    explicit Logs(const std::vector<Lines>& logs) {
        for (std::size_t i = 0; i < logs.size(); ++i) {
            const QString path = folder_.filePath(QStringLiteral("log%1.csv").arg(i));
            paths_.push_back(path);
            // Each file is written in full before its table opens, so the table reads the header
            // and entries at Open.
            Write(static_cast<int>(i), logs[i], QIODevice::WriteOnly);
            auto table = std::make_unique<TCsvDataSet>();
            table->SetCsvFieldDef("KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255");
            table->SetSeparator(';');
            table->SetHasHeaderRow(true);
            table->SetReadOnly(true);
            table->SetFileName(path.toStdString());
            table->Open();
            tables_.push_back(std::move(table));
        }
        std::vector<TCsvDataSet*> sources;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            sources.push_back(tables_[i].get());
            // Source 0 is named "A", source 1 "B", and so on; these names are what QUELLE shows.
            names.push_back(std::string(1, static_cast<char>('A' + i)));
        }
        log.SetSources(sources, names);
        log.Open();
    }

    // Adds lines at the end of log source's file; the header first when it is written anew.
    void Append(int source, const Lines& lines) { Write(source, lines, QIODevice::Append); }
    // WriteOnly truncates the file, so the header and the given lines replace what was there.
    void Rewrite(int source, const Lines& lines) { Write(source, lines, QIODevice::WriteOnly); }
    TCsvDataSet& Table(int source) { return *tables_[static_cast<std::size_t>(source)]; }

    // What a merged log that reads the files now shows.
    Lines Fresh() const {
        std::vector<Lines> now;
        for (const QString& path : paths_) {
            QFile file(path);
            // An unreadable file yields an empty list, which fails any comparison with a non-empty
            // Shown().
            if (!file.open(QIODevice::ReadOnly)) return {};
            Lines lines;
            const QList<QByteArray> read = file.readAll().split('\n');
            // Index 0 is the header. Splitting on '\n' leaves a '\r' on each line and an empty
            // last piece; trimming removes the first and the blank check drops the second.
            for (qsizetype i = 1; i < read.size(); ++i) {
                if (!read[i].trimmed().isEmpty()) lines.push_back(read[i].trimmed().toStdString());
            }
            now.push_back(lines);
        }
        // Builds a second Logs in its own temporary folder, so its merge does not share tables or
        // state with this one.
        Logs fresh(now);
        return fresh.Shown();
    }

    // "QUELLE:KALU" of each record, walked with the cursor.
    Lines Shown() {
        Lines shown;
        for (log.First(); !log.Eof(); log.Next()) {
            shown.push_back(log.FieldByName("QUELLE").AsString() + ":" +
                            log.FieldByName("KALU").AsString());
        }
        return shown;
    }

    TMergedLog log;

private:
    void Write(int source, const Lines& lines, QIODevice::OpenMode mode) {
        QFile file(paths_[static_cast<std::size_t>(source)]);
        QVERIFY(file.open(mode));
        // Only a new file gets the header; appended lines follow the existing ones.
        if (mode == QIODevice::WriteOnly) file.write(QByteArray(kHeader) + "\r\n");
        for (const std::string& line : lines) file.write(QByteArray::fromStdString(line) + "\r\n");
    }

    QTemporaryDir folder_;
    std::vector<QString> paths_;
    std::vector<std::unique_ptr<TCsvDataSet>> tables_;
};

}  // namespace

class tst_MergedLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergesByDateKeepingEachLogsOrder_data();
    void mergesByDateKeepingEachLogsOrder();
    void readsEveryRecordInMergedOrderInOnePass();
    void appendedEntriesTakeTheirMergedPlace_data();
    void appendedEntriesTakeTheirMergedPlace();
    void bookmarksFollowTheirEntryWhenOthersComeBefore();
    void aClosedLogHasNoEntries();
    void refusesChanges();
    void tellsWhetherALogHoldsTheSameTable();
};

void tst_MergedLog::mergesByDateKeepingEachLogsOrder_data() {
    QTest::addColumn<std::vector<Lines>>("logs");
    QTest::addColumn<Lines>("shown");
    QTest::newRow("a tie goes to the log named first")
        << std::vector<Lines>{{Entry("b1", "10:00")}, {Entry("a1", "10:00")}}
        << Lines{"A:b1", "B:a1"};
    QTest::newRow("undated at a log's start comes before any date")
        << std::vector<Lines>{{Entry("a1", "09:00")}, {Entry("b0", ""), Entry("b1", "10:05")}}
        << Lines{"B:b0", "A:a1", "B:b1"};
    // a2 takes 10:00 from a1 and ties with b1; the tie goes to A, so a2 comes before b1.
    QTest::newRow("undated inside takes the time of the entry before")
        << std::vector<Lines>{{Entry("a1", "10:00"), Entry("a2", ""), Entry("a3", "10:10")},
                              {Entry("b1", "10:00"), Entry("b2", "10:05")}}
        << Lines{"A:a1", "A:a2", "B:b1", "B:b2", "A:a3"};
    // a2 at 09:00 stays after a1. b1 at 09:30 comes before a1 because only the entries at the
    // heads of the logs are compared.
    QTest::newRow("a clock set back reorders no log")
        << std::vector<Lines>{{Entry("a1", "10:00"), Entry("a2", "09:00"), Entry("a3", "10:30")},
                              {Entry("b1", "09:30")}}
        << Lines{"B:b1", "A:a1", "A:a2", "A:a3"};
    QTest::newRow("an empty log")
        << std::vector<Lines>{{}, {Entry("b1", "10:00"), Entry("b2", "09:00")}}
        << Lines{"B:b1", "B:b2"};
    // b2 and c2 tie at 10:03, and B is named before C.
    QTest::newRow("three logs")
        << std::vector<Lines>{{Entry("a1", "10:02")},
                              {Entry("b1", "10:01"), Entry("b2", "10:03")},
                              {Entry("c1", "10:00"), Entry("c2", "10:03")}}
        << Lines{"C:c1", "B:b1", "A:a1", "B:b2", "C:c2"};
}

void tst_MergedLog::mergesByDateKeepingEachLogsOrder() {
    QFETCH(std::vector<Lines>, logs);
    QFETCH(Lines, shown);
    Logs merged(logs);
    QCOMPARE(merged.Shown(), shown);
    QCOMPARE(merged.log.RecordCount(), static_cast<int>(shown.size()));
    for (int record = 0; record < merged.log.RecordCount(); ++record) {
        // RecordOf and EntryAt must be inverses for every record.
        QCOMPARE(merged.log.RecordOf(merged.log.EntryAt(record)), record);
    }
}

void tst_MergedLog::readsEveryRecordInMergedOrderInOnePass() {
    // The quoted KALU keeps its semicolon, so its text reads "b;2".
    Logs merged({{Entry("a1", "10:00"), Entry("a2", ""), Entry("a3", "10:10")},
                 {Entry("b1", "09:00"), Entry("\"b;2\"", "10:05")}});
    const Lines walked = merged.Shown();
    Lines texts;
    const TField& kalu = merged.log.FieldByName("KALU");
    QVERIFY(merged.log.ReadTextOfEveryRecord(
        kalu, [&](const char*, std::string_view text, bool) { texts.emplace_back(text); }));
    Lines sources;
    std::vector<bool> dated;
    const TField& quelle = merged.log.FieldByName("QUELLE");
    const TField& datum = merged.log.FieldByName("DATUM");
    const std::vector<const TField*> fields = {&quelle, &datum};
    QVERIFY(merged.log.ReadFieldsOfEveryRecord(
        fields, [&](const char* bookmark, std::span<const void* const> values) {
            sources.emplace_back(static_cast<const char*>(values[0]));
            dated.push_back(values[1] != nullptr);
            TBookmark mark(bookmark, bookmark + merged.log.BookmarkSize());
            QVERIFY(merged.log.BookmarkValid(mark));
        }));
    Lines joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined.push_back(sources[i] + ":" + texts[i]);
    // Both bulk reads must visit the records in the same merged order as the cursor walk.
    QCOMPARE(joined, walked);
    QCOMPARE(joined, (Lines{"B:b1", "A:a1", "A:a2", "B:b;2", "A:a3"}));
    QCOMPARE(dated, (std::vector<bool>{true, true, false, true, true}));
}

void tst_MergedLog::appendedEntriesTakeTheirMergedPlace_data() {
    QTest::addColumn<std::vector<Lines>>("logs");
    QTest::addColumn<int>("source");
    QTest::addColumn<Lines>("appended");
    QTest::addColumn<std::vector<int>>("records");
    const std::vector<Lines> two = {{Entry("a1", "10:00"), Entry("a2", "10:20")},
                                    {Entry("b1", "10:10"), Entry("b2", "10:30")}};
    // The merged order is a1, b1, a2, b2, so a3 at 10:40 becomes record 4.
    QTest::newRow("later than all") << two << 0 << Lines{Entry("a3", "10:40")}
                                    << std::vector<int>{4};
    // a3 at 10:25 falls between a2 (index 2) and b2, so it takes index 3. b2 moves to 4, and a4 at
    // 10:35 lands at 5.
    QTest::newRow("among the other's entries")
        << two << 0 << Lines{Entry("a3", "10:25"), Entry("a4", "10:35")}
        << std::vector<int>{3, 5};
    // a3 ties with b2 at 10:30, and A comes before B, so a3 takes b2's index 3.
    QTest::newRow("a tie with a later log's entry goes first")
        << two << 0 << Lines{Entry("a3", "10:30")} << std::vector<int>{3};
    // b2 ties with a2 at index 2 but belongs to the later log, so it goes after a2, to index 3.
    QTest::newRow("a tie with an earlier log's entry goes after")
        << std::vector<Lines>{{Entry("a1", "10:00"), Entry("a2", "10:20"), Entry("a3", "10:40")},
                              {Entry("b1", "10:10")}}
        << 1 << Lines{Entry("b2", "10:20")} << std::vector<int>{3};
    // b2 takes b1's 10:10, so it goes right after b1 and before a2 at 10:40, which puts it at
    // index 2.
    QTest::newRow("undated takes the time of the log's last entry")
        << std::vector<Lines>{{Entry("a1", "10:00"), Entry("a2", "10:40")}, {Entry("b1", "10:10")}}
        << 1 << Lines{Entry("b2", "")} << std::vector<int>{2};
    // b1 at 10:10 goes between a1 and a2 at index 1. Undated b0 then takes b1's time and follows
    // it at index 2.
    QTest::newRow("into a log that was empty")
        << std::vector<Lines>{{Entry("a1", "10:00"), Entry("a2", "10:20")}, {}} << 1
        << Lines{Entry("b1", "10:10"), Entry("b0", "")} << std::vector<int>{1, 2};
    // Merged order is b1 (09:30), a1 (10:00), a2, a3. b2 at 09:45 stops before a1, the first later
    // entry, and takes index 1 even though a2 is earlier.
    QTest::newRow("a clock set back stops at the first later entry")
        << std::vector<Lines>{{Entry("a1", "10:00"), Entry("a2", "09:00"), Entry("a3", "10:30")},
                              {Entry("b1", "09:30")}}
        << 1 << Lines{Entry("b2", "09:45")} << std::vector<int>{1};
}

void tst_MergedLog::appendedEntriesTakeTheirMergedPlace() {
    QFETCH(std::vector<Lines>, logs);
    QFETCH(int, source);
    QFETCH(Lines, appended);
    QFETCH(std::vector<int>, records);
    Logs merged(logs);
    const int before = merged.log.RecordCount();
    merged.Append(source, appended);
    // The table must read the appended rows before the merged log is asked for their places.
    QCOMPARE(merged.Table(source).ReadAppendedRows(), static_cast<int>(appended.size()));
    QCOMPARE(merged.log.TakeAppendedRows(source), records);
    QCOMPARE(merged.log.RecordCount(), before + static_cast<int>(appended.size()));
    QCOMPARE(merged.Shown(), merged.Fresh());
    for (int record = 0; record < merged.log.RecordCount(); ++record) {
        QCOMPARE(merged.log.RecordOf(merged.log.EntryAt(record)), record);
    }
    // Appended rows are reported once; a second take returns nothing.
    QVERIFY(merged.log.TakeAppendedRows(source).empty());
}

void tst_MergedLog::bookmarksFollowTheirEntryWhenOthersComeBefore() {
    Logs merged({{Entry("a1", "10:00"), Entry("a2", "10:20")}, {Entry("b1", "10:30")}});
    merged.log.Last();
    const TBookmark last = merged.log.GetBookmark();
    // The cursor stands elsewhere when the entry is inserted, so the bookmark alone must find b1
    // again.
    merged.log.First();
    merged.Append(0, {Entry("a3", "10:25")});
    QCOMPARE(merged.Table(0).ReadAppendedRows(), 1);
    // a3 at 10:25 goes between a2 and b1, so one entry now comes before b1 that did not before.
    QCOMPARE(merged.log.TakeAppendedRows(0), std::vector<int>{2});
    merged.log.GotoBookmark(last);
    QCOMPARE(merged.log.FieldByName("KALU").AsString(), std::string("b1"));
    // RecNo follows b1 to its new position.
    QCOMPARE(merged.log.RecNo(), 3);
}

void tst_MergedLog::aClosedLogHasNoEntries() {
    Logs merged({{Entry("a1", "10:00"), Entry("a2", "10:20")},
                 {Entry("b1", "10:10"), Entry("b2", "10:30")}});
    merged.log.Close();
    // A closed source table contributes no entries when the merged log reopens, so only B's
    // entries show.
    merged.Table(0).Close();
    merged.log.Open();
    QCOMPARE(merged.Shown(), (Lines{"B:b1", "B:b2"}));
    // The file is rewritten while its table is closed, so reopening the table reads only x1.
    merged.Rewrite(0, {Entry("x1", "10:15")});
    merged.log.Close();
    merged.Table(0).Open();
    merged.log.Open();
    // x1 at 10:15 falls between b1 and b2.
    QCOMPARE(merged.Shown(), (Lines{"B:b1", "A:x1", "B:b2"}));
    merged.log.Close();
    merged.Table(0).Close();
    merged.Table(1).Close();
    // Opening with every source closed raises EDatabaseError.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, merged.log.Open());
}

void tst_MergedLog::refusesChanges() {
    Logs merged({{Entry("a1", "10:00")}, {Entry("b1", "10:10")}});
    QVERIFY(!merged.log.CanModify());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, merged.log.Edit());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, merged.log.Delete());
    // The refused Edit and Delete leave the entries as they were.
    QCOMPARE(merged.Shown(), (Lines{"A:a1", "B:b1"}));
}

void tst_MergedLog::tellsWhetherALogHoldsTheSameTable() {
    QTemporaryDir folder;
    const auto table = [&](const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        // A file that cannot be written yields a null table, which the QVERIFY below catches.
        if (!file.open(QIODevice::WriteOnly)) return std::unique_ptr<TCsvDataSet>();
        file.write(text);
        file.close();
        auto opened = std::make_unique<TCsvDataSet>();
        opened->SetCsvFieldDef("KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255");
        opened->SetSeparator(';');
        opened->SetHasHeaderRow(true);
        opened->SetReadOnly(true);
        // Header checking is turned off, so files whose header differs from the field definition
        // still open.
        opened->SetValidateHeaderRow(false);
        opened->SetFileName(folder.filePath(name).toStdString());
        opened->Open();
        return opened;
    };
    const auto log = table("log.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\nk;;a;b\r\n");
    const auto reordered = table("reordered.csv", "BENUTZER;KALU;DATUM;ANWENDUNG\r\nb;k;;a\r\n");
    const auto other = table("other.csv", "NAME;WERT\r\nx;1\r\n");
    QVERIFY(log && reordered && other);
    // The same four column names in another order still count as the same table. A file with other
    // columns does not.
    QVERIFY(TMergedLog::HoldsTableOf(*reordered, *log));
    QVERIFY(!TMergedLog::HoldsTableOf(*other, *log));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_MergedLog)
#include "tst_MergedLog.moc"
