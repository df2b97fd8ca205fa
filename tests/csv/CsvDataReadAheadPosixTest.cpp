#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "CsvDataTestSupport.h"
#include "csv/CsvFileRead.h"

namespace tavisto {
namespace {

using csvtest::TempFolder;

// A pipe in the file's place is not read ahead: the read would wait for a writer, and so would
// the read-ahead's end.
TEST(ReadAhead, APipeIsNotReadAhead) {
    TempFolder folder;
    const std::string pipe = folder.File("kalulog.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TCsvReadAhead readAhead(pipe, TCsvReadSettings{});
    EXPECT_EQ(readAhead.Take(FileStampOf(pipe)), nullptr);
}

}  // namespace
}  // namespace tavisto
