// A table file read ahead on another thread before the open: the open takes those rows only when
// they are the rows it would read itself, and otherwise reads the file and reports as usual.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"

namespace tavisto {
namespace {

using csvtest::AllRecords;
using csvtest::TempFolder;
using csvtest::TestTable;

// The header in an order of its own, a quoted separator and a quoted line break: what the open
// does with the header and the rows after the read must hold for rows read ahead.
const std::string kLog =
    "BENUTZER;KALU;DATUM;ANWENDUNG\r\n"
    "weber;\"Angebot 1;2\";2011-01-05 13:45:10;Kalkulation\r\n"
    "koch;\"Los\r\n7\";2011-01-06 08:00:00;Stammdaten\r\n"
    "becker;Projekt 3;2011-01-07 09:30:00;Abrechnung\r\n";

// The viewer's table, but with its columns placed by the header's names.
void Configure(TestTable& table, const std::string& file) {
    csvtest::ConfigureLogTable(table, file);
    table.SetValidateHeaderRow(true);
}

std::vector<std::vector<std::string>> RecordsOf(const std::string& file) {
    TestTable table;
    Configure(table, file);
    table.Open();
    return AllRecords(table);
}

TEST(ReadAhead, TheOpenTakesTheRowsOfTheFileItWouldReadForOneOpen) {
    TempFolder folder;
    const std::string file = folder.Write("kalulog.csv", kLog);
    TestTable table;
    Configure(table, file);
    table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    table.Open();
    EXPECT_TRUE(table.RowsReadAhead());
    const auto records = AllRecords(table);
    EXPECT_EQ(records, RecordsOf(file));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1][0], "Los\r\n7");
    table.Close();
    table.Open();
    EXPECT_FALSE(table.RowsReadAhead()) << "a read-ahead serves one open";
    EXPECT_EQ(AllRecords(table), records);
}

// Between the start of the read-ahead and the open something changes that makes the rows read
// ahead not the open's: the open reads the file itself.
struct ChangeCase {
    const char* name;
    std::function<void(TestTable& table, const TempFolder& folder)> change;
};

void PrintTo(const ChangeCase& changeCase, std::ostream* out) {
    *out << changeCase.name;
}

class ReadAheadNotTakenTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ReadAheadNotTakenTest, TheOpenReadsTheFileItself) {
    TempFolder folder;
    const std::string file = folder.File("kalulog.csv");
    if (std::string(GetParam().name) != "FileMissingWhenTheReadBegan")
        folder.Write("kalulog.csv", kLog);
    TestTable table;
    Configure(table, file);
    table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    GetParam().change(table, folder);
    table.Open();
    EXPECT_FALSE(table.RowsReadAhead());
    TestTable plain;
    Configure(plain, table.FileName());
    plain.SetValidateHeaderRow(table.ValidateHeaderRow());
    plain.SetHasHeaderRow(table.HasHeaderRow());
    plain.SetEnquoteBackslash(table.EnquoteBackslash());
    plain.SetSkipBadLines(table.SkipBadLines());
    plain.Open();
    EXPECT_EQ(AllRecords(table), AllRecords(plain));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReadAheadNotTakenTest,
    testing::Values(
        ChangeCase{"FileGrew",
                   [](TestTable&, const TempFolder& folder) {
                       folder.Write("kalulog.csv",
                                    kLog + "neu;Los 9;2011-01-08 10:00:00;Berichtswesen\r\n");
                   }},
        ChangeCase{"FileMissingWhenTheReadBegan",
                   [](TestTable&, const TempFolder& folder) { folder.Write("kalulog.csv", kLog); }},
        ChangeCase{"AnotherFile",
                   [](TestTable& table, const TempFolder& folder) {
                       table.SetFileName(folder.Write("other.csv", "KALU;DATUM\r\nk;\r\n"));
                   }},
        ChangeCase{"NoHeaderRowNow",
                   [](TestTable& table, const TempFolder&) {
                       table.SetValidateHeaderRow(false);
                       table.SetHasHeaderRow(false);
                   }},
        ChangeCase{"BackslashEscapesNow",
                   [](TestTable& table, const TempFolder&) { table.SetEnquoteBackslash(true); }},
        ChangeCase{"SkipsBadLinesNow",
                   [](TestTable& table, const TempFolder&) { table.SetSkipBadLines(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-ahead that failed is not the open's failure: the open reads the file and reports what it
// finds, in its own words.
TEST(ReadAhead, AFailedReadLeavesTheErrorToTheOpen) {
    TempFolder folder;
    const std::string file =
        folder.Write("kalulog.csv", kLog + std::string(20'000, 'x') + ";;;\r\n");
    TestTable table;
    Configure(table, file);
    table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    try {
        table.Open();
        FAIL() << "opened";
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "CSV string is too long: " + std::string(40, 'x') + "...");
    }
    EXPECT_FALSE(table.Active());
}

// The rows taken from a read-ahead go when the open fails after taking them, and the next open
// starts afresh.
TEST(ReadAhead, AnOpenThatFailsAfterTakingTheRowsKeepsNone) {
    TempFolder folder;
    const std::string file =
        folder.Write("kalulog.csv", "KALU;DATUM;PROGRAMM\r\nk;2011-01-05 13:45:10;p\r\n");
    TestTable table;
    Configure(table, file);
    table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    EXPECT_THROW(table.Open(), ECsvDataSetError);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Rows().Count(), 0);
    folder.Write("kalulog.csv", kLog);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 3);
}

// With the definitions taken from the file's header, the rows are taken before the definitions
// are made, and go when making them fails.
TEST(ReadAhead, DefinitionsFromAHeaderThatFailsKeepNoRows) {
    TempFolder folder;
    const std::string file = folder.Write("kalulog.csv", "KALU;;DATUM\r\nk;;2011-01-05\r\n");
    TestTable table;
    table.SetSeparator(';');
    table.SetFileName(file);
    table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    EXPECT_THROW(table.Open(), ECsvDataSetError);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Rows().Count(), 0);
}

}  // namespace
}  // namespace tavisto
