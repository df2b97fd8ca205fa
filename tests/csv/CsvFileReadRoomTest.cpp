// The room a read makes ahead for the rows to come, judged by the lines read so far.

#include <gtest/gtest.h>

#include <string>

#include "CsvDataTestSupport.h"
#include "csv/CsvFileRead.h"
#include "csv/CsvStream.h"

namespace tavisto {
namespace {

// A file that begins with 8 KB of one-character lines and goes on with long ones would, judged
// by its first block, hold more rows than bytes: the list's room for them would take half again
// as much as the file. Rows count as 32 bytes at least, and every row read is there all the same.
TEST(ReadRoom, ShortFirstLinesMakeNoRoomForMoreRowsThanTheFileCanHold) {
    csvtest::TempFolder folder;
    std::string bytes;
    while (bytes.size() < TCsvStream::kBlockSize) bytes += "1\r\n";
    const int shortLines = static_cast<int>(bytes.size() / 3);
    const std::string longLine(9999, 'x');
    constexpr int kLongLines = 1000;
    for (int i = 0; i < kLongLines; ++i) bytes += longLine + ";" + std::to_string(i) + "\r\n";
    const std::string file = folder.Write("short-then-long.csv", bytes);

    TCsvRows rows;
    rows.SetSeparator(';');
    TCsvStream reader(file, TCsvStream::Mode::Read);
    TCsvSkippedLines skipped;
    ReadCsvRows(reader, rows, TCsvReadSettings{';', false, false, false}, 1, skipped);

    ASSERT_EQ(rows.Count(), shortLines + kLongLines);
    EXPECT_EQ(rows.ColumnText(shortLines + kLongLines - 1, 1), std::to_string(kLongLines - 1));
    // Besides the rows: the list and at most the unused end of the last chunk (4 MB).
    EXPECT_LT(rows.BytesHeld() - rows.BytesOfRows(), (std::size_t{4} << 20) + bytes.size() / 4);
}

// A read tells the rows' memory how much the rest of the file will take: a small log stays in
// one small chunk, and a log of megabytes takes huge pages after its first small chunk, its last
// one no larger than the rows left for it need. Lines of one length, so that the guess is good.
struct TRoomCase {
    const char* Name;
    int Lines;
    std::size_t Unused;
};

class ReadRoomOfRows : public testing::TestWithParam<TRoomCase> {};

TEST_P(ReadRoomOfRows, HoldsLittleMoreThanTheRows) {
    const TRoomCase& c = GetParam();
    csvtest::TempFolder folder;
    std::string bytes;
    for (int i = 0; i < c.Lines; ++i) {
        const std::string number = std::to_string(1'000'000 + i);
        bytes += "Kalkulation " + number + ";2006-01-01 00:00:35;Angebotserstellung;wagner\r\n";
    }
    const std::string file = folder.Write("log.csv", bytes);

    TCsvRows rows;
    rows.SetSeparator(';');
    TCsvStream reader(file, TCsvStream::Mode::Read);
    TCsvSkippedLines skipped;
    ReadCsvRows(reader, rows, TCsvReadSettings{';', false, false, false}, 1, skipped);

    ASSERT_EQ(rows.Count(), c.Lines);
    EXPECT_EQ(rows.ColumnText(c.Lines - 1, 0), "Kalkulation " + std::to_string(999'999 + c.Lines));
    const std::size_t list = static_cast<std::size_t>(c.Lines) * sizeof(CsvRowArena::Ref);
    EXPECT_LE(rows.BytesHeld() - rows.BytesOfRows(), c.Unused + list + list / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ReadRoomOfRows,
    testing::Values(TRoomCase{"TwoHundredBytes", 3, std::size_t{64} << 10},
                    TRoomCase{"FiveMegabytes", 75'000, (std::size_t{64} << 10) + kHugePageSize}),
    [](const testing::TestParamInfo<TRoomCase>& info) { return std::string(info.param.Name); });

// A read's list of rows whose room the rows' memory gave goes with that memory to the list that
// takes the rows, grows there, and is given back with it.
TEST(ReadRoom, RowsTakenFromARead) {
    csvtest::TempFolder folder;
    std::string bytes;
    constexpr int kLines = 75'000;
    for (int i = 0; i < kLines; ++i)
        bytes +=
            "Auftrag " + std::to_string(i) + ";2006-01-01 00:00:35;Angebotserstellung;wagner\r\n";
    const std::string file = folder.Write("log.csv", bytes);
    TCsvRows read;
    read.SetSeparator(';');
    TCsvStream reader(file, TCsvStream::Mode::Read);
    TCsvSkippedLines skipped;
    ReadCsvRows(reader, read, TCsvReadSettings{';', false, false, false}, 1, skipped);

    TCsvRows rows;
    rows.SetSeparator(';');
    rows.AddLine("before;1", 0, false);
    rows.TakeRowsOf(read);
    EXPECT_EQ(read.Count(), 0);
    for (int i = 0; i < kLines; ++i)
        rows.AddLine("Neu " + std::to_string(i) + ";2", kLines + i, false);
    ASSERT_EQ(rows.Count(), 2 * kLines);
    EXPECT_EQ(rows.ColumnText(kLines - 1, 0), "Auftrag " + std::to_string(kLines - 1));
    EXPECT_EQ(rows.ColumnText(2 * kLines - 1, 0), "Neu " + std::to_string(kLines - 1));
    read.AddLine("again;3", 0, false);
    EXPECT_EQ(read.RowText(0), "again;3");
    rows.ClearRows();
    rows.AddLine("after;4", 0, false);
    EXPECT_EQ(rows.RowText(0), "after;4");
}

// Room is only ever a guess: one that memory cannot hold is not made, and the rows are loaded
// as they come.
TEST(ReadRoom, RoomForMoreRowsThanMemoryHoldsIsNotMade) {
    TCsvRows rows;
    rows.SetSeparator(';');
    rows.AddLine("a;1", 0, false);
    EXPECT_NO_THROW(rows.SetPrepareAhead(0, std::size_t{1} << 60));
    rows.AddLine("b;2", 1, false);
    rows.SetPrepareAhead(0, 0);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.ColumnText(1, 1), "2");
}

}  // namespace
}  // namespace tavisto
