// Lines over the loader's limit, header and data lines alike, in both ways of loading: each is
// refused with "CSV string is too long: ..." as soon as it passes the limit, without being read
// to its end.

#include <gtest/gtest.h>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"
#include "csv/CsvStream.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::kLogHeader;
using csvtest::TempFolder;
using csvtest::TestTable;
namespace fs = std::filesystem;

// Far more than the reader's buffers hold; a sparse file, so it costs no disk.
constexpr std::uintmax_t kHugeLine = std::uintmax_t{64} << 20;
// The start of a huge line, which its error message shows (before the zero bytes that follow).
const std::string kHugeLineStart = "KALU;" + std::string(40, 'k');

std::string TooLongMessage(const std::string& lineStart) {
    return "CSV string is too long: " + lineStart.substr(0, 40) + "...";
}

// The message of the error that opening table raises; empty when it opens.
std::string OpenError(TCsvDataSet& table) {
    try {
        table.Open();
    } catch (const ECsvDataSetError& error) {
        return error.Message();
    }
    return "";
}

class LongLines : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { file_ = folder_.File("kalulog.csv"); }
    // The viewer's log table, loading in one pass or, with backslash escapes, line by line.
    void Configure() {
        csvtest::ConfigureLogTable(table_, file_);
        table_.SetEnquoteBackslash(GetParam());
    }
    void Write(const std::string& bytes) { folder_.Write("kalulog.csv", bytes); }

    TempFolder folder_;
    std::string file_;
    TestTable table_;
};

TEST_P(LongLines, HeaderLineOfTheLimitIsTakenAndOneMoreCharacterIsRefused) {
    const std::string longest = "KALU;" + std::string(kMaxLineLength - 5, 'h');
    Write(longest + "\r\na;;;\r\n");
    Configure();
    table_.Open();
    EXPECT_EQ(table_.HeaderRow(), longest);
    table_.Close();
    Write("X" + longest + "\r\na;;;\r\n");
    EXPECT_EQ(OpenError(table_), TooLongMessage("X" + longest));
    EXPECT_FALSE(table_.Active());
}

TEST_P(LongLines, HugeHeaderLineIsRefusedAndTheNextOpenStartsAfresh) {
    Write(kHugeLineStart);
    fs::resize_file(file_, kHugeLine);
    Configure();
    EXPECT_EQ(OpenError(table_), TooLongMessage(kHugeLineStart));
    EXPECT_FALSE(table_.Active());
    Write(std::string(kLogHeader) + "\r\na;;;\r\n");
    table_.Open();
    EXPECT_EQ(FirstColumn(table_), std::vector<std::string>{"a"});
}

TEST_P(LongLines, HugeHeaderLineIsRefusedWhenItWouldGiveTheFieldDefinitions) {
    Write(kHugeLineStart);
    fs::resize_file(file_, kHugeLine);
    TCsvDataSet table;
    table.SetSeparator(';');
    table.SetEnquoteBackslash(GetParam());
    table.SetFileName(file_);
    EXPECT_EQ(OpenError(table), TooLongMessage(kHugeLineStart));
    EXPECT_FALSE(table.Active());
}

TEST_P(LongLines, DataLineOfTheLimitLoadsAndOneMoreCharacterIsRefused) {
    const std::string header = std::string(kLogHeader) + "\r\n";
    const std::string longest = "a;;;" + std::string(kMaxLineLength - 4, 'x');
    Write(header + longest + "\r\nb;;;\r\n");
    Configure();
    table_.Open();
    EXPECT_EQ(table_.RecordCount(), 2);
    table_.Close();
    Write(header + longest + "y\r\nb;;;\r\n");
    EXPECT_EQ(OpenError(table_), TooLongMessage(longest));
    EXPECT_EQ(table_.Rows().Count(), 0);
}

TEST_P(LongLines, HugeDataLineIsRefused) {
    Write(std::string(kLogHeader) + "\r\na;;;\r\n" + kHugeLineStart);
    fs::resize_file(file_, kHugeLine);
    Configure();
    EXPECT_EQ(OpenError(table_), TooLongMessage(kHugeLineStart));
    EXPECT_EQ(table_.Rows().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loading, LongLines, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "LineByLine" : "OnePass";
                         });

}  // namespace
}  // namespace tavisto
