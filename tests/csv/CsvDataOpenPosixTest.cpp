#include <gtest/gtest.h>

#include <string>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"

namespace tavisto {
namespace {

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

}  // namespace
}  // namespace tavisto
