#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST(LogFilePosix, ReadFailureGivesTheReadError) {
    // The first bytes of a process's memory file cannot be read.
    const std::string file = "/proc/self/mem";
    if (!FileExists(file)) GTEST_SKIP() << "no memory file";
    csvtest::TestTable table;
    csvtest::ConfigureLogTable(table, file);
    table.SetHasHeaderRow(false);
    try {
        table.Open();
        FAIL() << "opened";
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "Can't read CSV file /proc/self/mem");
    }
    EXPECT_FALSE(table.Active());
}

TEST(LogFilePosix, DeleteAllRowsDeletesTheFileThatALinkLeadsTo) {
    csvtest::TempFolder folder_;
    csvtest::TestTable table_;
    // As a write would: the log lives where the link leads, and the link stays.
    const std::string log =
        folder_.Write("real.csv", std::string(csvtest::kLogHeader) + "\r\na;;;\r\n");
    const std::string link = folder_.File("kalulog.csv");
    fs::create_symlink(log, link);
    csvtest::ConfigureLogTable(table_, link);
    table_.Open();
    EXPECT_TRUE(table_.DeleteAllRows());
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace tavisto
