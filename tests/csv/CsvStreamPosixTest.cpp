#include <gtest/gtest.h>

#include <string>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"
#include "csv/CsvStream.h"

namespace tavisto {
namespace {

using csvtest::TempFolder;

TEST(TCsvStreamErrors, AReadFailureIsNotTakenForTheEnd) {
    TempFolder folder;
    const std::string name = folder.Path().string();
    // A folder opens on POSIX but refuses to be read.
    TCsvStream reader(name, TCsvStream::Mode::Read);
    try {
        reader.ReadLine();
        FAIL() << "no error";
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "Can't read CSV file " + name);
    }
}

}  // namespace
}  // namespace tavisto
