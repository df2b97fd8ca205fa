// A table is written back only when the file would give back its rows as they are; otherwise
// closing fails with the row and the reason, and the file, the rows and Changed stay as they were.

#include <gtest/gtest.h>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::ReadBytes;
using csvtest::TempFolder;
using csvtest::TestTable;

class ReadBack : public testing::Test {
protected:
    void Open(const std::string& bytes, const std::string& fieldDef = "K:$20;V:$20") {
        file_ = folder_.Write("t.csv", bytes);
        bytes_ = bytes;
        table_.SetCsvFieldDef(fieldDef);
        table_.SetSeparator(';');
        table_.SetValidateHeaderRow(false);
        table_.SetFileName(file_);
        table_.Open();
    }
    void SetLast(const char* field, const std::string& value) {
        table_.Last();
        table_.Edit();
        table_.FieldByName(field).SetAsString(value);
        table_.Post();
    }
    void Append(const std::string& value) {
        table_.Append();
        table_.Fields()[0].SetAsString(value);
        table_.Post();
    }
    // Closing fails with "<file>: Cannot write row <row>: <reason>" and changes nothing.
    void ExpectCloseRefused(int row, const std::string& reason) {
        const std::vector<std::string> before = FirstColumn(table_);
        try {
            table_.Close();
            FAIL() << "written: " << ReadBytes(file_);
        } catch (const ECsvDataSetError& error) {
            EXPECT_EQ(error.Message(),
                      file_ + ": Cannot write row " + std::to_string(row) + ": " + reason);
        }
        EXPECT_EQ(ReadBytes(file_), bytes_);
        EXPECT_TRUE(table_.Active());
        EXPECT_TRUE(table_.Changed());
        EXPECT_EQ(FirstColumn(table_), before);
    }

    TempFolder folder_;
    std::string file_;
    std::string bytes_;
    TestTable table_;
};

// A quote that never closes makes a damaged line, one column; written as read, it is read as
// the same damaged line again, and the rows after it as rows of their own.
TEST_F(ReadBack, RowsAfterADamagedLineAreReadBackAsTheirOwn) {
    Open("K;V\r\na;1\r\n\"b;2\r\nc;3\r\n");
    Append("d");
    const std::vector<std::string> rows = FirstColumn(table_);
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\na;1\r\n\"b;2\r\nc;3\r\nd;\r\n");
    table_.Open();
    EXPECT_EQ(FirstColumn(table_), rows);
    EXPECT_EQ(table_.SkippedLines().Damaged, 1);
}

TEST_F(ReadBack, NoRowAfterAHeaderThatEndsInsideQuotes) {
    Open("K;\"V\r\na;1\r\n");
    ASSERT_EQ(table_.RecordCount(), 0) << "the header takes the whole file";
    Append("c");
    ExpectCloseRefused(1, "the line before it ends inside quotes");
}

TEST_F(ReadBack, AFieldBeyondTheColumnsOfALineThatEndsInsideQuotes) {
    Open("K;V\r\na;1\r\n\"b\r\n");
    SetLast("V", "2");
    ExpectCloseRefused(2, "its text no longer cuts into the columns it holds");
}

// With backslash escapes the cut takes \" as a literal quote, the line reader as one that ends
// the quoted section: the CR of this line is inside quotes for the reader and outside for the
// cut, so it is V's; once K no longer holds the quotes before it, the CR would end the line.
TEST_F(ReadBack, ALineBreakThatAChangeLeavesOutsideQuotes) {
    table_.SetEnquoteBackslash(true);
    Open("K;V\r\nU\"\\\"\";\r\";z\r\nlast;1\r\n");
    ASSERT_EQ(FirstColumn(table_), (std::vector<std::string>{"U\"\\\"\"", "last"}));
    table_.First();
    table_.Edit();
    table_.FieldByName("K").SetAsString("a");
    table_.Post();
    ExpectCloseRefused(1, "the line holds a line break outside quotes");
}

TEST_F(ReadBack, ARecordThatWouldBeAnEmptyLine) {
    Open("K\r\na\r\n", "K:$20");
    table_.Append();
    table_.Post();
    ExpectCloseRefused(2, "an empty line is no row");
}

TEST_F(ReadBack, ALineLongerThanTheLoaderTakesIsRefusedAlreadyAtTheEdit) {
    Open("K;V\r\na;" + std::string(kMaxLineLength - 2, 'v') + "\r\n");
    table_.Last();
    table_.Edit();
    EXPECT_THROW(table_.FieldByName("K").SetAsString("ab"), ECsvDataSetError);
    table_.Cancel();
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), bytes_);
}

TEST_F(ReadBack, AnUnchangedLastLineThatEndsInsideQuotesIsWrittenAsItIs) {
    Open("K;V\r\na;1\r\n\"b;2");
    table_.First();
    table_.Edit();
    table_.FieldByName("V").SetAsString("9");
    table_.Post();
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\na;9\r\n\"b;2");
    table_.Open();
    EXPECT_EQ(FirstColumn(table_), (std::vector<std::string>{"a", "\"b;2"}));
}

}  // namespace
}  // namespace tavisto
