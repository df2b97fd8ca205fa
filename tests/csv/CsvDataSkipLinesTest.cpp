// The lenient load: data lines the line-length or column limit refuses are skipped and counted,
// the other lines load as they would. A quote that never closes is no reason to skip: its line is
// read as one column and counted, and the lines after it load as lines of their own.

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"
#include "csv/CsvStream.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::kLogHeader;
using csvtest::TempFolder;
using csvtest::TestTable;

const std::string kTooLong = "long;;;" + std::string(20'000, 'x');
const std::string kTooManyColumns = "wide" + std::string(kMaxColumns, ';');

struct SkipCase {
    const char* name;
    std::string bytes;
    bool hasHeaderRow;
    bool backslash;
    std::vector<std::string> rows;
    std::int64_t skipped;
    std::int64_t firstLine;
};

void PrintTo(const SkipCase& skipCase, std::ostream* out) {
    *out << skipCase.name;
}

std::string WithHeader(const std::string& lines) {
    return std::string(kLogHeader) + "\r\n" + lines;
}

// Two lines after the header whose CRs are the last byte of the first block the reader hands
// out and the last byte of a 64-byte chunk of the second block; each LF comes right after.
std::string EdgeFillers() {
    const std::size_t header = std::string(kLogHeader).size() + 2;
    const std::string first = "f1;;;" + std::string(TCsvStream::kBlockSize - header - 6, 'z');
    const std::string second = "f2;;;" + std::string(126 - 5, 'z');
    return first + "\r\n" + second + "\r\n";
}

class SkipBadLinesTest : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipBadLinesTest, LoadsTheOtherLinesAndCountsTheSkippedOnes) {
    const SkipCase& skipCase = GetParam();
    TempFolder folder;
    TestTable table;
    csvtest::ConfigureLogTable(table, folder.Write("kalulog.csv", skipCase.bytes));
    table.SetHasHeaderRow(skipCase.hasHeaderRow);
    table.SetEnquoteBackslash(skipCase.backslash);
    table.SetSkipBadLines(true);
    table.Open();
    std::vector<std::string> firstColumn = FirstColumn(table);
    // Filler rows are checked by their count only.
    std::erase_if(firstColumn, [](const std::string& text) { return text.starts_with('f'); });
    EXPECT_EQ(firstColumn, skipCase.rows);
    EXPECT_EQ(table.SkippedLines().Count, skipCase.skipped);
    EXPECT_EQ(table.SkippedLines().FirstLine, skipCase.firstLine);
}

// The same file read ahead on another thread gives the open the same rows and skipped lines.
TEST_P(SkipBadLinesTest, AReadAheadLoadsAndCountsTheSame) {
    const SkipCase& skipCase = GetParam();
    TempFolder folder;
    TestTable table;
    const std::string file = folder.Write("kalulog.csv", skipCase.bytes);
    csvtest::ConfigureLogTable(table, file);
    table.SetHasHeaderRow(skipCase.hasHeaderRow);
    table.SetEnquoteBackslash(skipCase.backslash);
    table.SetSkipBadLines(true);
    table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    table.Open();
    EXPECT_TRUE(table.RowsReadAhead());
    std::vector<std::string> firstColumn = FirstColumn(table);
    std::erase_if(firstColumn, [](const std::string& text) { return text.starts_with('f'); });
    EXPECT_EQ(firstColumn, skipCase.rows);
    EXPECT_EQ(table.SkippedLines().Count, skipCase.skipped);
    EXPECT_EQ(table.SkippedLines().FirstLine, skipCase.firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SkipBadLinesTest,
    testing::Values(
        SkipCase{"OneLongLineAmongGoodOnes",
                 WithHeader("a;;;\r\n" + kTooLong + "\r\nb;;;\r\n"),
                 true,
                 false,
                 {"a", "b"},
                 1,
                 3},
        SkipCase{"LongAndWideLines",
                 WithHeader("a;;;\n" + kTooManyColumns + "\nb;;;\n" + kTooLong + "\nc;;;\n"),
                 true,
                 false,
                 {"a", "b", "c"},
                 2,
                 3},
        SkipCase{"EmptyLinesCount",
                 WithHeader("\r\n\r\na;;;\r\n\r\n" + kTooLong + "\r\nb;;;"),
                 true,
                 false,
                 {"a", "b"},
                 1,
                 6},
        SkipCase{"CrOnly",
                 std::string(kLogHeader) + "\ra;;;\r\r" + kTooLong + "\rb;;;\r",
                 true,
                 false,
                 {"a", "b"},
                 1,
                 4},
        // A line break inside quotes ends no record but is a line, as an editor shows it.
        SkipCase{"QuotedLineBreaksAreLines",
                 WithHeader("\"a\r\nb\nc\";;;\r\n" + kTooManyColumns + "\r\n"),
                 true,
                 false,
                 {"a\r\nb\nc"},
                 1,
                 5},
        SkipCase{"QuotedLineBreaksAreLinesWithBackslashEscapes",
                 WithHeader("\"a\r\nb\nc\";;;\r\n" + kTooManyColumns + "\r\n"),
                 true,
                 true,
                 {"a\r\nb\nc"},
                 1,
                 5},
        SkipCase{
            "LastLineWithoutTerminator", WithHeader("a;;;\n" + kTooLong), true, false, {"a"}, 1, 3},
        SkipCase{"CrLfAcrossBlockEdges",
                 WithHeader(EdgeFillers() + "a;;;\r\n" + kTooLong),
                 true,
                 false,
                 {"a"},
                 1,
                 5},
        SkipCase{"NoHeaderRow", "a;;;\n" + kTooLong + "\n", false, false, {"a"}, 1, 2},
        SkipCase{"BackslashEscapes",
                 WithHeader("a;;;\r\n\r\n" + kTooManyColumns + "\r\n" + kTooLong + "\r\nb;;;\r\n"),
                 true,
                 true,
                 {"a", "b"},
                 2,
                 4},
        // Read a block at a time, the long line is cut off inside quotes: the rest of it, a
        // quoted line break included, must still be passed over as part of the same line.
        SkipCase{
            "BackslashLongQuotedLineOverSeveralBlocks",
            WithHeader("a;;;\r\n\"" + std::string(100'000, 'q') + "\r\nq\r\n\";;;\r\nb;;;\r\n"),
            true,
            true,
            {"a", "b"},
            1,
            3},
        SkipCase{"NothingToSkip", WithHeader("a;;;\r\nb;;;\r\n"), true, false, {"a", "b"}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkipBadLines, OffByDefaultSoTheLimitsStillFailTheOpen) {
    TempFolder folder;
    TestTable table;
    EXPECT_FALSE(table.SkipBadLines());
    EXPECT_EQ(TCsvDataSet::kDefaultSkipBadLines, false);
    csvtest::ConfigureLogTable(table,
                               folder.Write("kalulog.csv", WithHeader("a;;;\r\n" + kTooLong)));
    EXPECT_THROW(table.Open(), ECsvDataSetError);
    EXPECT_EQ(table.SkippedLines().Count, 0);
}

TEST(SkipBadLines, EachOpenCountsAfresh) {
    TempFolder folder;
    TestTable table;
    const std::string file = folder.Write("kalulog.csv", WithHeader(kTooLong + "\r\na;;;\r\n"));
    csvtest::ConfigureLogTable(table, file);
    table.SetSkipBadLines(true);
    table.Open();
    EXPECT_EQ(table.SkippedLines().Count, 1);
    EXPECT_EQ(table.SkippedLines().FirstLine, 2);
    table.Close();
    folder.Write("kalulog.csv", WithHeader("a;;;\r\n"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.SkippedLines().Count, 0);
    EXPECT_EQ(table.SkippedLines().FirstLine, 0);
}

std::string NumberedLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "r" + std::to_string(i) + ";;;\r\n";
    return lines;
}

std::vector<std::string> NumberedRows(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) rows.push_back("r" + std::to_string(i));
    return rows;
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
    std::int64_t damaged;
    std::int64_t firstLine;
};

void PrintTo(const DamagedCase& damagedCase, std::ostream* out) {
    *out << damagedCase.name;
}

// With and without backslash escapes, read by the open or ahead on another thread.
class DamagedLines : public testing::TestWithParam<std::tuple<DamagedCase, bool, bool>> {};

TEST_P(DamagedLines, AreReadAsOneColumnAndTheLinesAfterThemAsRows) {
    const auto& [damagedCase, backslash, readAhead] = GetParam();
    TempFolder folder;
    TestTable table;
    const std::string file = folder.Write("kalulog.csv", WithHeader(damagedCase.bytes));
    csvtest::ConfigureLogTable(table, file);
    table.SetEnquoteBackslash(backslash);
    if (readAhead) table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
    table.Open();
    EXPECT_EQ(FirstColumn(table), damagedCase.rows);
    EXPECT_EQ(table.SkippedLines().Count, 0);
    EXPECT_EQ(table.SkippedLines().Damaged, damagedCase.damaged);
    EXPECT_EQ(table.SkippedLines().FirstDamagedLine, damagedCase.firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedLines,
    testing::Combine(
        testing::Values(
            DamagedCase{"OpenToTheEnd",
                        "a;;;\r\n\"Zeile 3 offen;2006-01-02 08:00:00;;\r\nb;;;\r\nc;;;\r\n",
                        {"a", "\"Zeile 3 offen;2006-01-02 08:00:00;;", "b", "c"},
                        1,
                        3},
            DamagedCase{"LastLine", "a;;;\n\n\"b;;;\n", {"a", "\"b;;;"}, 1, 4},
            DamagedCase{"AfterAQuotedFieldOfThreeLines",
                        "\"a\r\nb\rc\";;;\r\n\"offen;;;\r\nd;;;\r\n",
                        {"a\r\nb\rc", "\"offen;;;", "d"},
                        1,
                        5},
            DamagedCase{
                "ClosedAfterALineBreak", "\"a\r\nb\";;;\r\nc;;;\r\n", {"a\r\nb", "c"}, 0, 0},
            // Spans longer than a line may be: the first is closed by the second stray quote.
            DamagedCase{"FarFromTheEnd",
                        "\"open;;;\r\n" + NumberedLines(3000) + "x\"y;;;\r\nz;;;\r\n",
                        Joined(Joined({"\"open;;;"}, NumberedRows(3000)), {"x\"y;;;", "z"}), 2, 2}),
        testing::Bool(), testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Backslash" : "") +
               (std::get<2>(info.param) ? "ReadAhead" : "");
    });

// A header line still being written is finished by what the file gains, which is no row.
TEST(DamagedLines, AHeaderLineWithoutItsLineEndIsReadAgainWhenTheFileGrows) {
    for (const bool readAhead : {false, true}) {
        TempFolder folder;
        TestTable table;
        const std::string file = folder.Write("kalulog.csv", "KALU;DATUM;ANWEN");
        csvtest::ConfigureLogTable(table, file);
        if (readAhead) {
            table.UseReadAhead(std::make_unique<TCsvReadAhead>(file, table.ReadSettings()));
        }
        table.Open();
        folder.Write("kalulog.csv", WithHeader("a;;;\r\n"));
        EXPECT_EQ(table.ReadAppendedRows(), -1) << "read ahead: " << readAhead;
    }
}

// A quote open at the end of the file may be closed by what is appended: the table is read anew.
TEST(DamagedLines, AnOpenQuoteAtTheEndIsReadAgainWhenTheFileGrows) {
    TempFolder folder;
    TestTable table;
    const std::string file = folder.Write("kalulog.csv", WithHeader("a;;;\r\n\"b;;;\r\n"));
    csvtest::ConfigureLogTable(table, file);
    table.Open();
    folder.Write("kalulog.csv", WithHeader("a;;;\r\n\"b;;;\r\nc;;;\r\n"));
    EXPECT_EQ(table.ReadAppendedRows(), -1);
    table.Close();
    table.Open();
    EXPECT_EQ(FirstColumn(table), (std::vector<std::string>{"a", "\"b;;;", "c"}));
}

}  // namespace
}  // namespace tavisto
