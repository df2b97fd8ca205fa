// The cursor: fetching rows into record buffers, its transitions, bookmarks and the record number,
// by the engine's operations and through the framework on the log table.

#include <gtest/gtest.h>

#include <cstring>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"

namespace tavisto {
namespace {

using csvtest::TempFolder;
using csvtest::TestTable;

// Header plus three data rows ending in CRLF: rows 0, 1 and 2 carry KALU a, b and c, and the tests
// below trace cursor positions and field values against exactly these rows.
constexpr const char* kThreeRows =
    "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
    "a;2011-01-05 13:45:10;Kalkulation;mueller\r\n"
    "b;2011-01-05 13:46:00;Zeiterfassung;weber\r\n"
    "c;2011-01-05 13:47:30;Abrechnung;koch\r\n";

// The bytes a bookmark is expected to hold: the row index copied in native byte order into a
// string of four bytes, so Bookmark(1) must equal what the table hands out on row 1.
TBookmark Bookmark(std::int32_t row) {
    TBookmark bookmark(sizeof row, '\0');
    std::memcpy(bookmark.data(), &row, sizeof row);
    return bookmark;
}

// Each test writes its own bytes to kalulog.csv in a fresh temporary folder, sets the table up as
// a log table and opens it, so Open must come before any cursor call.
class LogCursor : public testing::Test {
protected:
    void Open(const std::string& bytes) {
        csvtest::ConfigureLogTable(table_, folder_.Write("kalulog.csv", bytes));
        table_.Open();
    }
    // Reads through the framework's field, so it shows the active record the framework last
    // fetched, which need not match CurrentRowIndex (after Eof the text stays "c" while the index
    // is -2).
    std::string Kalu() { return table_.FieldByName("KALU").AsString(); }

    TempFolder folder_;
    TestTable table_;
};

// One row of the transition table: the action, the get mode used when it is a fetch, the expected
// result and the CurrentRowIndex expected afterwards, where -1 follows MoveBeforeFirst and -2
// follows MoveAfterLast.
struct Step {
    enum Kind { Fetch, BeforeFirst, AfterLast } kind;
    TGetMode mode;
    TGetResult result;
    int cursor;
};

TEST_F(LogCursor, FetchFollowsTheTransitionTable) {
    Open(kThreeRows);
    TRecordBuffer buffer = table_.NewRecordBuffer();
    // Traced: from before the first row, Next yields rows 0, 1 and 2, then answers EOF at -2 and
    // stays there; Prior from -2 lands on 2; Prior on row 0 answers BOF but keeps 0; Prior from -1
    // answers BOF and stays -1; Current on -1 or -2 answers grError.
    const Step steps[] = {
        {Step::BeforeFirst, gmNext, grOK, -1}, {Step::Fetch, gmNext, grOK, 0},
        {Step::Fetch, gmNext, grOK, 1},        {Step::Fetch, gmNext, grOK, 2},
        {Step::Fetch, gmNext, grEOF, -2},      {Step::Fetch, gmNext, grEOF, -2},
        {Step::Fetch, gmPrior, grOK, 2},       {Step::Fetch, gmPrior, grOK, 1},
        {Step::Fetch, gmPrior, grOK, 0},       {Step::Fetch, gmPrior, grBOF, 0},
        {Step::Fetch, gmCurrent, grOK, 0},     {Step::BeforeFirst, gmNext, grOK, -1},
        {Step::Fetch, gmPrior, grBOF, -1},     {Step::Fetch, gmCurrent, grError, -1},
        {Step::AfterLast, gmNext, grOK, -2},   {Step::Fetch, gmCurrent, grError, -2},
        {Step::Fetch, gmPrior, grOK, 2},
    };
    int number = 0;
    for (const Step& step : steps) {
        // Names the failing step by its position in the array, since all steps share one test.
        SCOPED_TRACE("step " + std::to_string(number++));
        if (step.kind == Step::BeforeFirst) {
            table_.MoveBeforeFirst();
        } else if (step.kind == Step::AfterLast) {
            table_.MoveAfterLast();
        } else {
            // With error checking off, the missing-row case comes back as grError; the next test
            // shows the same case raising when the flag is true.
            EXPECT_EQ(table_.FetchRecord(buffer, step.mode, false), step.result);
        }
        EXPECT_EQ(table_.CurrentRowIndex(), step.cursor);
        // Only a successful fetch fills the buffer, which must then carry bfCurrent, the bookmark
        // of the cursor's row and that row's stored text.
        if (step.kind == Step::Fetch && step.result == grOK) {
            EXPECT_EQ(table_.BookmarkFlagOf(buffer), bfCurrent);
            char bookmark[4];
            table_.BookmarkOf(buffer, bookmark);
            EXPECT_EQ(std::memcmp(bookmark, Bookmark(step.cursor).data(), 4), 0);
            // The record buffer is read as a raw row block, so its text must be byte for byte the
            // text the rows hold at that index.
            EXPECT_EQ(RowText(reinterpret_cast<std::byte*>(buffer)),
                      table_.Rows().RowText(step.cursor));
        }
    }
    table_.DisposeRecordBuffer(buffer);
}

// With checking on, Current before the first row raises "No records" prefixed with the file name;
// a mode outside the enum raises even with checking off.
TEST_F(LogCursor, CurrentWithoutARowRaisesNoRecordsWhenChecked) {
    Open(kThreeRows);
    TRecordBuffer buffer = table_.NewRecordBuffer();
    table_.MoveBeforeFirst();
    try {
        table_.FetchRecord(buffer, gmCurrent, true);
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), table_.FileName() + ": No records");
    }
    try {
        table_.FetchRecord(buffer, static_cast<TGetMode>(7), false);
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), table_.FileName() + ": Invalid option to GetMode");
    }
    table_.DisposeRecordBuffer(buffer);
    // DisposeRecordBuffer must also set the caller's pointer to null, which this expectation
    // checks.
    EXPECT_EQ(buffer, nullptr);
}

// With only a header there are no rows: every mode answers EOF and leaves the index at -1 rather
// than -2, and the table reports both Eof and Bof with RecNo -1.
TEST_F(LogCursor, EmptyTableAnswersEndToEveryFetch) {
    Open("KALU;DATUM;ANWENDUNG;BENUTZER\r\n");
    TRecordBuffer buffer = table_.NewRecordBuffer();
    for (const TGetMode mode : {gmCurrent, gmNext, gmPrior}) {
        EXPECT_EQ(table_.FetchRecord(buffer, mode, true), grEOF);
        EXPECT_EQ(table_.CurrentRowIndex(), -1);
    }
    table_.DisposeRecordBuffer(buffer);
    EXPECT_TRUE(table_.Eof() && table_.Bof());
    EXPECT_EQ(table_.RecordCount(), 0);
    EXPECT_EQ(table_.RecNo(), -1);
}

// Opening already fetches row 0; one Next past the last row sets Eof and keeps "c" as the active
// record while the index becomes -2, and a single Prior then shows "b".
TEST_F(LogCursor, WalkingForwardAndBackThroughTheFramework) {
    Open(kThreeRows);
    EXPECT_EQ(Kalu(), "a");
    EXPECT_EQ(table_.CurrentRowIndex(), 0);
    table_.Next();
    table_.Next();
    EXPECT_EQ(Kalu(), "c");
    EXPECT_EQ(table_.CurrentRowIndex(), 2);
    table_.Next();
    EXPECT_TRUE(table_.Eof());
    EXPECT_EQ(Kalu(), "c");
    EXPECT_EQ(table_.CurrentRowIndex(), -2);
    table_.Prior();
    EXPECT_EQ(Kalu(), "b");
    table_.Prior();
    table_.Prior();
    EXPECT_TRUE(table_.Bof());
    EXPECT_EQ(Kalu(), "a") << "prior at row 0 stays on row 0";
    table_.Last();
    EXPECT_EQ(Kalu(), "c");
    EXPECT_EQ(table_.FieldByName("DATUM").AsString(), "2011-01-05 13:47:30");
    EXPECT_EQ(table_.FieldByName("BENUTZER").AsString(), "koch");
}

// RecNo counts from 0; SetRecNo with -1 or 3 on three rows is ignored without an error, and asking
// RecNo of a closed table raises EDatabaseError.
TEST_F(LogCursor, RecordNumberIsZeroBasedAndRefusesRowsOutside) {
    Open(kThreeRows);
    EXPECT_EQ(table_.RecNo(), 0);
    table_.Next();
    EXPECT_EQ(table_.RecNo(), 1);
    table_.SetRecNo(-1);
    table_.SetRecNo(3);
    EXPECT_EQ(table_.RecNo(), 1);
    EXPECT_EQ(Kalu(), "b");
    table_.SetRecNo(2);
    EXPECT_EQ(table_.RecNo(), 2);
    EXPECT_EQ(Kalu(), "c");
    table_.Close();
    EXPECT_THROW((void)table_.RecNo(), EDatabaseError);
}

TEST_F(LogCursor, BookmarksNameRowsWhileTheyExist) {
    Open(kThreeRows);
    table_.Next();
    const TBookmark second = table_.GetBookmark();
    EXPECT_EQ(second, Bookmark(1));
    table_.Last();
    table_.GotoBookmark(second);
    EXPECT_EQ(Kalu(), "b");
    EXPECT_TRUE(table_.BookmarkValid(second));
    EXPECT_FALSE(table_.BookmarkValid(Bookmark(3)));
    EXPECT_FALSE(table_.BookmarkValid(Bookmark(-1)));
    EXPECT_FALSE(table_.IsValidBookmark(nullptr));
    // An empty bookmark orders before any row's bookmark; two row bookmarks compare by row index.
    EXPECT_EQ(table_.CompareBookmarks({}, Bookmark(0)), -1);
    EXPECT_EQ(table_.CompareBookmarks(Bookmark(2), Bookmark(0)), 1);
    EXPECT_EQ(table_.CompareBookmarks(second, Bookmark(1)), 0);
}

// After row 2 is deleted its bookmark is invalid; GotoBookmark then raises a message without the
// file name and leaves the cursor on the row it was on.
TEST_F(LogCursor, StaleBookmarkRaisesNoDatabaseRecordAndKeepsTheRecord) {
    Open(kThreeRows);
    const TBookmark last = Bookmark(2);
    table_.SetReadOnly(false);
    table_.Last();
    table_.Delete();
    EXPECT_FALSE(table_.BookmarkValid(last));
    table_.First();
    try {
        table_.GotoBookmark(last);
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "No database record");
    }
    EXPECT_EQ(Kalu(), "a");
}

// The calculated field is added before Open, so OnCalcFields runs on every fetch and the tests can
// make it throw there.
class ThrowingCalcFields : public LogCursor {
protected:
    void SetUp() override { table_.Fields().Add<TStringField>("MARK", fkCalculated); }
};

TEST_F(ThrowingCalcFields, OtherErrorsWhileFetchingNameTheRow) {
    Open(kThreeRows);
    // A foreign exception is wrapped into the engine's error with the file name and the 0-based
    // row being fetched (Next moves from row 0 to row 1), followed by its own message.
    table_.OnCalcFields = [](TDataSet&) { throw std::runtime_error("boom"); };
    try {
        table_.Next();
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), table_.FileName() + ": Problem reading row 1 boom");
    }
    // The engine's own error type is passed on as it is, without the row prefix.
    table_.OnCalcFields = [](TDataSet&) { throw ECsvDataSetError("engine's own"); };
    try {
        table_.Last();
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "engine's own") << "passes unchanged";
    }
}

// A new record buffer is a full row block (RecordSize equals RowSize); appending fills it with a
// blank row of one empty column per field, ";;;" for four columns, RowIndex -1 and flag bfEOF.
TEST(CsvDataBuffers, NewBufferIsABlankRowOfTheTablesColumns) {
    TempFolder folder;
    TestTable table;
    csvtest::ConfigureLogTable(table, folder.Write("kalulog.csv", kThreeRows));
    table.Open();
    EXPECT_EQ(table.RecordSize(), static_cast<int>(TCsvRows::RowSize()));
    table.SetReadOnly(false);
    table.Append();
    const auto* block = reinterpret_cast<const std::byte*>(table.ActiveBuffer());
    EXPECT_EQ(RowText(block), ";;;");
    EXPECT_EQ(RowHeader(block).RowIndex, -1);
    EXPECT_EQ(table.BookmarkFlagOf(table.ActiveBuffer()), bfEOF);
    table.Cancel();
}

}  // namespace
}  // namespace tavisto
