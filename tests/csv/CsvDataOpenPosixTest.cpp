#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"
#include "platform/FileSystem.h"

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

// A folder of OUT that cannot be created is reported with the system's reason, not as the
// missing folder the write then meets. Root, whom permissions do not stop, acts as "nobody".
TEST(LogFilePosix, SaveAsTellsWhyAFolderCannotBeCreated) {
    csvtest::TempFolder folder;
    const std::string log = folder.Write("kalulog.csv", std::string(csvtest::kLogHeader) + "\r\n");
    const std::string locked = folder.File("locked");
    ASSERT_TRUE(ForceDirectories(locked));
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod(locked.c_str(), 0555);
    csvtest::TestTable table;
    csvtest::ConfigureLogTable(table, log);
    table.Open();
    constexpr uid_t kNobody = 65534;
    const bool dropped = ::geteuid() == 0 && ::seteuid(kNobody) == 0;
    std::string message;
    try {
        table.SaveTableAs(locked + "/sub/out.csv");
    } catch (const std::exception& error) {
        message = error.what();
    }
    if (dropped) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(message, "Cannot create the folder \"" + locked + "/sub/\". Permission denied");
    EXPECT_FALSE(fs::exists(locked + "/sub"));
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
