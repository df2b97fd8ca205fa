// Reading only the lines a table file gained at its end since the open read it: the new rows
// are those an open of the whole file would make, and nothing else changes.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::TempFolder;
using csvtest::TestTable;

const std::string kLog =
    "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
    "Angebot 1;2011-01-05 13:45:10;Kalkulation;weber\r\n"
    "Los 2;2011-01-06 08:00:00;Stammdaten;koch\r\n";

void Append(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

std::vector<std::string> FirstColumnOfAnOpen(const std::string& file) {
    TestTable table;
    csvtest::ConfigureLogTable(table, file);
    table.Open();
    return FirstColumn(table);
}

// The appended lines hold what an open cuts with care: a quoted separator, a line break inside
// quotes, an empty line, a line ended by LF alone.
TEST(ReadAppendedRows, AddsTheRowsAnOpenOfTheWholeFileMakes) {
    for (const bool readAhead : {false, true}) {
        TempFolder folder;
        const std::string file = folder.Write("kalulog.csv", kLog);
        TestTable table;
        csvtest::ConfigureLogTable(table, file);
        if (readAhead) {
            table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
        }
        table.Open();
        EXPECT_EQ(table.RowsReadAhead(), readAhead);
        table.First();
        table.Next();
        const TBookmark second = table.GetBookmark();
        EXPECT_EQ(table.ReadAppendedRows(), 0);

        Append(file,
               "\"Los 3; 4\";2011-01-07 09:30:00;Abrechnung;becker\r\n\r\n"
               "\"Zeile\r\nzwei\";2011-01-08 10:00:00;Kalkulation;weber\n");
        EXPECT_EQ(table.ReadAppendedRows(), 2);
        EXPECT_EQ(table.RecordCount(), 4);
        EXPECT_EQ(table.FieldByName("KALU").AsString(), "Los 2");
        EXPECT_EQ(FirstColumn(table), FirstColumnOfAnOpen(file));
        table.GotoBookmark(second);
        EXPECT_EQ(table.FieldByName("KALU").AsString(), "Los 2");

        Append(file, "Projekt 5;2011-01-09 11:00:00;Stammdaten;koch\r\n");
        EXPECT_EQ(table.ReadAppendedRows(), 1);
        EXPECT_EQ(FirstColumn(table), FirstColumnOfAnOpen(file));
    }
}

// A last line without its line end, or ending inside quotes, may go on in the appended bytes:
// only a new open reads such a file right. The rows stay as they were.
TEST(ReadAppendedRows, RefusedWhenTheReadEndedInsideALine) {
    for (const std::string unfinished : {"Los 3;2011-01-07 09:30:00;Abr", "\"Los 3\r\n"}) {
        TempFolder folder;
        const std::string file = folder.Write("kalulog.csv", kLog + unfinished);
        TestTable table;
        csvtest::ConfigureLogTable(table, file);
        table.Open();
        EXPECT_EQ(table.RecordCount(), 3);
        Append(file, "echnung;becker\r\n");
        EXPECT_EQ(table.ReadAppendedRows(), -1);
        EXPECT_EQ(table.RecordCount(), 3);
    }
    TestTable closed;
    EXPECT_EQ(closed.ReadAppendedRows(), -1);
}

// A file that was empty when it was read (emptied in place, say) is a new file when text comes:
// its first line is the header row, which only a new open reads as such.
TEST(ReadAppendedRows, RefusedWhenTheFileWasEmpty) {
    TempFolder folder;
    const std::string file = folder.Write("kalulog.csv", "");
    TestTable table;
    csvtest::ConfigureLogTable(table, file);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
    Append(file, kLog);
    EXPECT_EQ(table.ReadAppendedRows(), -1);
    EXPECT_EQ(table.RecordCount(), 0);
    table.Close();
    table.Open();
    EXPECT_EQ(FirstColumn(table), (std::vector<std::string>{"Angebot 1", "Los 2"}));
}

// Lines over the limits are skipped as the open skips them, counted on from the lines before.
TEST(ReadAppendedRows, SkippedLinesAreCountedOn) {
    TempFolder folder;
    const std::string file = folder.Write("kalulog.csv", kLog);
    TestTable table;
    csvtest::ConfigureLogTable(table, file);
    table.SetSkipBadLines(true);
    table.Open();
    Append(file, "Projekt 5;2011-01-09 11:00:00;Stammdaten;koch\r\n" + std::string(20000, 'x') +
                     "\r\nProjekt 6;2011-01-09 11:00:00;Stammdaten;koch\r\n");
    EXPECT_EQ(table.ReadAppendedRows(), 2);
    EXPECT_EQ(table.SkippedLines().Count, 1);
    EXPECT_EQ(table.SkippedLines().FirstLine, 5);
    Append(file, std::string(20000, 'y') + "\r\n");
    EXPECT_EQ(table.ReadAppendedRows(), 0);
    EXPECT_EQ(table.SkippedLines().Count, 2);
    EXPECT_EQ(table.SkippedLines().FirstLine, 5);
}

// Rows read as appended are the table's own: a write-back writes them once, and carries over
// only what came after them. After it, the file's bytes are new and are read afresh.
TEST(ReadAppendedRows, AWriteBackCarriesOverOnlyWhatCameAfterThem) {
    TempFolder folder;
    const std::string file = folder.Write("kalulog.csv", kLog);
    TestTable table;
    csvtest::ConfigureLogTable(table, file);
    table.SetReadOnly(false);
    table.Open();
    Append(file, "Projekt 3;2011-01-07 09:00:00;Stammdaten;koch\r\n");
    ASSERT_EQ(table.ReadAppendedRows(), 1);
    table.First();
    table.Delete();
    Append(file, "Projekt 4;2011-01-08 10:00:00;Stammdaten;koch\r\n");
    table.FlushToFile();
    EXPECT_EQ(FirstColumnOfAnOpen(file),
              (std::vector<std::string>{"Los 2", "Projekt 3", "Projekt 4"}));
    EXPECT_EQ(table.ReadAppendedRows(), -1);
}

}  // namespace
}  // namespace tavisto
