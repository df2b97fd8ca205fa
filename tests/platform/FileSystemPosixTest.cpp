/*
 * Posix-only checks of the file-system helpers: RemoveFile in a folder without write permission,
 * symbolic links both live and dangling, normalising absolute names, a deleted working directory,
 * and case-sensitive name comparison.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "FileSystemFixture.h"
#include "platform/FileSystem.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST_F(FileSystemTest, RemoveFileFailsInAWriteProtectedFolder) {
    // Root ignores folder permissions, so the removal would succeed.
    if (geteuid() == 0) GTEST_SKIP() << "root may delete anything";
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(RemoveFile(file_));
    // Write permission is restored so the file check and TearDown can reach the folder again.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_TRUE(FileExists(file_));
}

TEST_F(FileSystemTest, LinksAreFollowed) {
    fs::create_symlink(file_, folder_ + "/link.csv");
    fs::create_symlink(folder_ + "/gone.csv", folder_ + "/dangling.csv");
    EXPECT_TRUE(FileExists(folder_ + "/link.csv"));
    EXPECT_FALSE(FileExists(folder_ + "/dangling.csv"));
}

TEST_F(FileSystemTest, AbsoluteNamesAreOnlyNormalised) {
    EXPECT_EQ(ExpandFileName("/data/./logs/../kalulog.csv"), "/data/kalulog.csv");
    EXPECT_EQ(ExpandFileName(""), "");
}

TEST_F(FileSystemTest, VanishedWorkingDirectoryIsAnError) {
    const fs::path previous = fs::current_path();
    const std::string doomed = folder_ + "/doomed";
    fs::create_directory(doomed);
    fs::current_path(doomed);
    // The process's working directory is now gone. Relative names cannot expand, but absolute ones
    // still do.
    fs::remove(doomed);
    EXPECT_THROW(CurrentDirectory(), EInOutError);
    EXPECT_THROW(ExpandFileName("kalulog.csv"), EInOutError);
    EXPECT_EQ(ExpandFileName("/data/kalulog.csv"), "/data/kalulog.csv");
    fs::current_path(previous);
}

// A folder may hold kalulog.csv and KALULOG.CSV, two files.
TEST(FileNames, AreTheSameOnlyWhenEqual) {
    EXPECT_TRUE(SameFileName("kalulog.csv", "kalulog.csv"));
    EXPECT_FALSE(SameFileName("kalulog.csv", "KALULOG.CSV"));
    EXPECT_FALSE(SameFileName("kalulog.csv", "kalulog.csv.bak"));
}

}  // namespace
}  // namespace tavisto
