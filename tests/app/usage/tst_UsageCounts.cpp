/*
 * Tests TUsageCounts over TUsageRecords read from log tables. CountAll opens a LogTable in the
 * chosen read mode, reads its records and counts every ordinal. The tests check users,
 * applications, their cross counts and totals, ranking, the choice between day and month periods,
 * chart series with a rest group, and counting only shown entries. A log without a user column is
 * read from a real CSV file through TCsvDataSet. The last test compares the counts of the sample
 * log with the JSON groups that the csvtable program prints for the same file.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>
#include <map>
#include <numeric>

#include "LogTable.h"
#include "app/usage/UsageCounts.h"
#include "app/usage/UsageRecords.h"
#include "csv/CsvData.h"

using namespace tavisto;
using tavisto::test::LogTable;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// An entry of a test log: KALU, DATUM, ANWENDUNG, BENUTZER.
std::vector<std::string> Entry(std::string datum, std::string application, std::string user) {
    return {"Kalu", std::move(datum), std::move(application), std::move(user)};
}

// Returns 0 to count minus 1, for example {0, 1, 2} for 3, which stands for every record being
// shown.
std::vector<std::int32_t> AllOrdinals(std::size_t count) {
    std::vector<std::int32_t> ordinals(count);
    std::iota(ordinals.begin(), ordinals.end(), 0);
    return ordinals;
}

// Reads in one pass by default. The first test runs both read modes to show they give the same
// counts.
TUsageCounts CountAll(const Rows& rows, bool onePass = true) {
    LogTable log(rows);
    log.table.SetReadsInOnePass(onePass);
    log.table.Open();
    const TUsageRecords records = ReadUsageRecords(log.table);
    return TUsageCounts(records, AllOrdinals(records.Count()));
}

QStringList Users(const TUsageCounts& counts) {
    QStringList users;
    for (int user = 0; user < counts.Users(); ++user) users << counts.User(user);
    return users;
}

QStringList Labels(const TUsageCounts& counts) {
    QStringList labels;
    for (int period = 0; period < counts.Periods(); ++period) {
        labels << counts.PeriodLabel(period);
    }
    return labels;
}

// The JSON arrays that csvtable prints, one per line.
std::vector<QJsonArray> CsvtableStats(const QStringList& arguments) {
    QProcess program;
    // The program path comes from a build-time macro. A timeout after 60 seconds or a nonzero exit
    // logs stderr and returns no groups, so the comparisons that follow fail instead of reading
    // partial output.
    program.start(QStringLiteral(TAVISTO_CSVTABLE), arguments);
    if (!program.waitForFinished(60000) || program.exitCode() != 0) {
        qWarning() << program.readAllStandardError();
        return {};
    }
    std::vector<QJsonArray> groups;
    for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            groups.push_back(QJsonDocument::fromJson("[" + line + "]")[0].toArray());
    }
    return groups;
}

}  // namespace

class UsageCountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsByUserAndApplicationOnBothReads_data() {
        QTest::addColumn<bool>("onePass");
        QTest::newRow("one pass over the storage") << true;
        QTest::newRow("record by record") << false;
    }
    void countsByUserAndApplicationOnBothReads() {
        QFETCH(bool, onePass);
        // The two Ärger rows differ only in encoding and count as one user. That user has one
        // Abrechnung entry and one Berichtswesen entry, and sorts first because the umlaut counts
        // as A.
        const TUsageCounts counts = CountAll(
            {Entry("2006-01-02 08:00:00", "Abrechnung", "zander"),
             Entry("2006-01-02 09:00:00", "Berichtswesen", "\xc3\x84rger"),  // UTF-8 "Ärger"
             Entry("2006-01-03 08:00:00", "Abrechnung", "bauer"),
             Entry("2006-01-03 09:00:00", "Abrechnung", "zander"),
             Entry("2006-01-04 10:00:00", "Abrechnung", "\xc4rger")},  // Windows-1252 "Ärger"
            onePass);
        QCOMPARE(counts.Total(), 5);
        // German order, case and umlaut ignored; the same name in either encoding is one user.
        QCOMPARE(Users(counts), QStringList({"Ärger", "bauer", "zander"}));
        QCOMPARE(counts.Applications(), 2);
        QCOMPARE(counts.Application(0), QStringLiteral("Abrechnung"));
        QCOMPARE(counts.Count(0, 0), 1);  // Ärger, Abrechnung
        QCOMPARE(counts.Count(0, 1), 1);  // Ärger, Berichtswesen
        QCOMPARE(counts.Count(1, 1), 0);
        // User 2 is the last in German order and has both of its entries in Abrechnung.
        // Application 0's total of 4 leaves the one Berichtswesen entry out.
        QCOMPARE(counts.Count(2, 0), 2);
        QCOMPARE(counts.UserTotal(0), 2);
        QCOMPARE(counts.ApplicationTotal(0), 4);
    }

    // So many names that a table of every pair would be too big to count in.
    void countsALogOfManyNames() {
        Rows rows;
        // Users run u0 to u1099 and applications a0 to a999. i % 1000 gives a0 to a99 a second
        // user from u1000 on, and the extra row gives u0 a second a0 entry.
        for (int i = 0; i < 1100; ++i) {
            rows.push_back(Entry("2006-01-02 08:00:00", "a" + std::to_string(i % 1000),
                                 "u" + std::to_string(i)));
        }
        rows.push_back(Entry("2006-01-02 08:00:00", "a0", "u0"));
        const TUsageCounts counts = CountAll(rows);
        QCOMPARE(counts.Total(), 1101);
        QCOMPARE(counts.Users(), 1100);
        QCOMPARE(counts.Applications(), 1000);
        QCOMPARE(counts.User(0), QStringLiteral("u0"));
        QCOMPARE(counts.Application(0), QStringLiteral("a0"));
        QCOMPARE(counts.Count(0, 0), 2);
        QCOMPARE(counts.UserTotal(0), 2);
        QCOMPARE(counts.ApplicationTotal(0), 3);  // u0 twice, u1000
        QCOMPARE(counts.Count(1, 0), 0);
    }

    void countsOnlyTheShownEntries() {
        LogTable log({Entry("2006-01-02 08:00:00", "A", "u1"),
                      Entry("2006-01-02 09:00:00", "B", "u2"),
                      Entry("2006-03-02 09:00:00", "B", "u3")});
        log.table.SetReadsInOnePass(true);
        log.table.Open();
        const TUsageRecords records = ReadUsageRecords(log.table);
        // Ordinals beyond the records (a row whose record is gone) are left out.
        const std::vector<std::int32_t> shown{1, 5, -1};
        const TUsageCounts counts(records, shown);
        QCOMPARE(counts.Total(), 1);
        QCOMPARE(Users(counts), QStringList({"u2"}));
        QCOMPARE(counts.Applications(), 1);
        // The period follows the shown entries: one day, not three months.
        QCOMPARE(counts.Period(), TUsageCounts::TPeriod::Day);
        QCOMPARE(Labels(counts), QStringList({"02.01.2006"}));
        QCOMPARE(counts.FirstDate(), QDate(2006, 1, 2));
        QCOMPARE(counts.LastDate(), QDate(2006, 1, 2));
        // An empty list of ordinals counts nothing.
        QVERIFY(TUsageCounts(records, {}).Total() == 0);
    }

    // A log without a BENUTZER column counts every entry under the empty user, with the
    // other fields read in the same pass as ever.
    void countsALogWithoutAUserColumn() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ohne.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The third row's DATUM is empty, so it counts as undated but still adds to its
        // application's total of 2. With no BENUTZER column, every entry goes to the empty user.
        file.write(
            "KALU;DATUM;ANWENDUNG\r\n"
            "k1;2006-01-02 08:00:00;Auftrag\r\n"
            "k2;2006-01-03 09:00:00;Lohn\r\n"
            "k3;;Auftrag\r\n");
        file.close();
        TCsvDataSet table;
        table.SetCsvFieldDef("KALU:$255;DATUM:@;ANWENDUNG:$255");
        table.SetSeparator(';');
        table.SetHasHeaderRow(true);
        table.SetFileName(path.toStdString());
        table.Open();
        const TUsageRecords records = ReadUsageRecords(table);
        const TUsageCounts counts(records, AllOrdinals(records.Count()));
        QCOMPARE(counts.Total(), 3);
        QCOMPARE(Users(counts), QStringList({QString()}));
        QCOMPARE(counts.Applications(), 2);
        QCOMPARE(counts.Application(0), QStringLiteral("Auftrag"));
        QCOMPARE(counts.ApplicationTotal(0), 2);
        QCOMPARE(counts.FirstDate(), QDate(2006, 1, 2));
        QCOMPARE(counts.LastDate(), QDate(2006, 1, 3));
        QCOMPARE(counts.Undated(), 1);
    }

    void ranksByCountThenInGermanOrder() {
        const TUsageCounts counts = CountAll({Entry("2006-01-02 08:00:00", "A", "zander"),
                                              Entry("2006-01-02 08:00:00", "A", "öhler"),
                                              Entry("2006-01-02 08:00:00", "A", "bauer"),
                                              Entry("2006-01-02 08:00:00", "A", "bauer")});
        QStringList ranked;
        // The user with two entries ranks first. The two with one entry each follow in German
        // order, with ö placed as o before z.
        for (const int user : counts.UsersByCount()) ranked << counts.User(user);
        QCOMPARE(ranked, QStringList({"bauer", "öhler", "zander"}));
    }

    void choosesDaysOrMonthsAndLeavesNoGap_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<long long>>("totals");
        QTest::addColumn<long long>("undated");
        // The span from 30 January to 1 February is under two months, so the counts use days. 31
        // January appears with a 0 count so the days have no gap, and the empty date is counted as
        // undated.
        QTest::newRow("days while less than two months")
            << Rows{Entry("2006-01-30 23:59:59", "A", "u"), Entry("2006-02-01 00:00:00", "A", "u"),
                    Entry("", "A", "u")}
            << int(TUsageCounts::TPeriod::Day)
            << QStringList{"30.01.2006", "31.01.2006", "01.02.2006"} << QList<long long>{1, 0, 1}
            << 1LL;
        // 31 January to 31 March reaches two months, so the counts use months. February appears
        // with 0, and March holds both of its entries.
        QTest::newRow("months from two months on")
            << Rows{Entry("2006-01-31 10:00:00", "A", "u"), Entry("2006-03-31 10:00:00", "A", "u"),
                    Entry("2006-03-01 10:00:00", "A", "u")}
            << int(TUsageCounts::TPeriod::Month)
            << QStringList{"Jan. 2006", "Feb. 2006", "März 2006"} << QList<long long>{1, 0, 2}
            << 0LL;
        // With the dates more than a century apart, the expected labels list only the two months
        // that have entries and no empty months between them.
        QTest::newRow("only months with entries when centuries apart")
            << Rows{Entry("1900-05-01 10:00:00", "A", "u"), Entry("2006-03-01 10:00:00", "A", "u")}
            << int(TUsageCounts::TPeriod::Month) << QStringList{"Mai 1900", "März 2006"}
            << QList<long long>{1, 1} << 0LL;
        // A log with no dates still reports Month, with no periods and its one entry undated.
        QTest::newRow("no dates") << Rows{Entry("", "A", "u")} << int(TUsageCounts::TPeriod::Month)
                                  << QStringList{} << QList<long long>{} << 1LL;
    }
    void choosesDaysOrMonthsAndLeavesNoGap() {
        QFETCH(Rows, rows);
        QFETCH(int, period);
        QFETCH(QStringList, labels);
        QFETCH(QList<long long>, totals);
        QFETCH(long long, undated);
        const TUsageCounts counts = CountAll(rows);
        QCOMPARE(int(counts.Period()), period);
        QCOMPARE(Labels(counts), labels);
        QList<long long> counted;
        for (int p = 0; p < counts.Periods(); ++p) counted << counts.PeriodTotal(p);
        QCOMPARE(counted, totals);
        QCOMPARE(counts.Undated(), undated);
        // FirstDate is valid exactly when there are periods. The dates must lie inside the
        // periods, with PeriodEnd excluded, and the first period must span one day or one month.
        QCOMPARE(counts.FirstDate().isValid(), counts.Periods() > 0);
        if (counts.Periods() > 0) {
            QVERIFY(counts.FirstDate() >= counts.PeriodStart(0));
            QVERIFY(counts.LastDate() < counts.PeriodEnd(counts.Periods() - 1));
            QCOMPARE(counts.PeriodEnd(0), counts.Period() == TUsageCounts::TPeriod::Day
                                              ? counts.PeriodStart(0).addDays(1)
                                              : counts.PeriodStart(0).addMonths(1));
        }
    }

    void namesTheLargestApplicationsAndGathersTheRest_data() {
        QTest::addColumn<int>("applications");
        QTest::addColumn<int>("series");
        QTest::addColumn<bool>("rest");
        // Nine applications each get a series. With ten, the eight largest keep their own series
        // and the rest share a ninth.
        QTest::newRow("nine: each its own") << 9 << 9 << false;
        QTest::newRow("ten: eight and the rest") << 10 << 9 << true;
    }
    void namesTheLargestApplicationsAndGathersTheRest() {
        QFETCH(int, applications);
        QFETCH(int, series);
        QFETCH(bool, rest);
        Rows rows;
        // Application i has i + 1 entries, so the largest are the last ones.
        for (int application = 0; application < applications; ++application) {
            for (int entry = 0; entry <= application; ++entry) {
                rows.push_back(
                    Entry("2006-01-02 08:00:00", "App " + std::to_string(application), "u"));
            }
        }
        const TUsageCounts counts = CountAll(rows);
        QCOMPARE(counts.Series(), series);
        QCOMPARE(counts.SeriesName(0), QStringLiteral("App %1").arg(applications - 1));
        // A negative SeriesApplication marks the rest series.
        QCOMPARE(counts.SeriesApplication(series - 1) < 0, rest);
        long long sum = 0;
        // All entries fall on one day, so the series counts of period 0 add up to the total.
        for (int s = 0; s < counts.Series(); ++s) sum += counts.PeriodCount(0, s);
        QCOMPARE(sum, counts.Total());
        if (rest) {
            QCOMPARE(counts.SeriesName(series - 1), QStringLiteral("Übrige"));
            // The two smallest applications, with 1 and 2 entries, make up the rest series.
            QCOMPARE(counts.PeriodCount(0, series - 1), 1 + 2);  // App 0 and App 1
        }
    }

    // The sample log as the window reads it, counted by user and by month, agrees with
    // csvtable stats of the same file.
    void agreesWithCsvtableOnTheSampleLog() {
        const QString log = QStringLiteral(TAVISTO_SAMPLE_LOG);
        TCsvDataSet table;
        table.SetCsvFieldDef("KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255");
        table.SetSeparator(';');
        table.SetHasHeaderRow(true);
        // The field definitions, separator and header row are set before Open, and the table is
        // opened read-only.
        table.SetReadOnly(true);
        table.SetFileName(log.toStdString());
        table.Open();
        const TUsageRecords records = ReadUsageRecords(table);
        const TUsageCounts counts(records, AllOrdinals(records.Count()));
        QVERIFY(counts.Total() > 1000);

        const std::vector<QJsonArray> byUser = CsvtableStats({"stats", log, "--by", "BENUTZER"});
        // Each group from csvtable holds a user name and its count, and there must be one group
        // for each counted user.
        QCOMPARE(static_cast<int>(byUser.size()), counts.Users());
        std::map<QString, long long> userTotals;
        for (int user = 0; user < counts.Users(); ++user) {
            userTotals[counts.User(user)] = counts.UserTotal(user);
        }
        for (const QJsonArray& group : byUser) {
            QCOMPARE(userTotals[group[0].toString()], group[1].toInteger());
        }

        // Counts are keyed by month as yyyy-MM and by series name, so the named series can be
        // matched with csvtable's groups by month and application.
        std::map<std::pair<QString, QString>, long long> byMonthAndApplication;
        for (int period = 0; period < counts.Periods(); ++period) {
            const QString month = counts.PeriodStart(period).toString(QStringLiteral("yyyy-MM"));
            for (int series = 0; series < counts.Series(); ++series) {
                byMonthAndApplication[{month, counts.SeriesName(series)}] +=
                    counts.PeriodCount(period, series);
            }
        }
        long long checked = 0;
        std::map<QString, long long> rest;
        for (const QJsonArray& group :
             CsvtableStats({"stats", log, "--by", "ANWENDUNG", "--per", "month"})) {
            // Each group holds a month, an application and a count. An empty month holds the
            // undated entries, which must equal Undated.
            const QString month = group[0].toString();
            const long long count = group[2].toInteger();
            checked += count;
            if (month.isEmpty()) {
                QCOMPARE(count, counts.Undated());
                continue;
            }
            const auto found = byMonthAndApplication.find({month, group[1].toString()});
            if (found != byMonthAndApplication.end()) {
                QCOMPARE(found->second, count);
            } else {
                // Applications with no series of their own were gathered into the rest group.
                // Their csvtable counts are added up per month and compared with that month's
                // Übrige count.
                rest[month] += count;
            }
        }
        for (const auto& [month, count] : rest) {
            QCOMPARE((byMonthAndApplication[{month, QStringLiteral("Übrige")}]), count);
        }
        // Every csvtable group's count, undated ones included, must add up to the window's total.
        QCOMPARE(checked, counts.Total());
    }
};

QTEST_MAIN(UsageCountsTest)
#include "tst_UsageCounts.moc"
