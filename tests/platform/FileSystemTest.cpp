#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileSystemFixture.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST_F(FileSystemTest, FileAndFolderAreToldApart) {
    EXPECT_TRUE(FileExists(file_));
    EXPECT_FALSE(DirectoryExists(file_));
    EXPECT_TRUE(DirectoryExists(folder_));
    EXPECT_FALSE(FileExists(folder_));
    EXPECT_FALSE(FileExists(folder_ + "/"));
}

TEST_F(FileSystemTest, UnusableNamesAreNotThere) {
    const std::string withZero = file_ + std::string(1, '\0') + "tail";
    const std::string zeroCutsToFolder = folder_ + std::string(1, '\0');
    const std::string underAFile = file_ + "/inner.csv";
    const std::string tooLong = folder_ + "/" + std::string(5000, 'x');
    for (const std::string& name : {std::string(), withZero, zeroCutsToFolder, underAFile, tooLong,
                                    folder_ + "/missing.csv"}) {
        EXPECT_FALSE(FileExists(name)) << name.size();
        EXPECT_FALSE(DirectoryExists(name)) << name.size();
    }
}

TEST_F(FileSystemTest, RemoveFileReportsWhetherTheFileIsGone) {
    EXPECT_TRUE(RemoveFile(file_));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(RemoveFile(file_)) << "a missing file is gone already";
}

TEST_F(FileSystemTest, RemoveFileLeavesAFolderAlone) {
    const std::string empty = folder_ + "/empty";
    fs::create_directory(empty);
    EXPECT_TRUE(RemoveFile(empty));
    EXPECT_TRUE(fs::is_directory(empty));
}

TEST_F(FileSystemTest, ForceDirectoriesCreatesEveryMissingParent) {
    const std::string nested = folder_ + "/Backup/a/b";
    EXPECT_TRUE(ForceDirectories(nested));
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_TRUE(ForceDirectories(nested)) << "an existing folder is fine";
}

TEST_F(FileSystemTest, ForceDirectoriesFailsWhereNoFolderCanBe) {
    EXPECT_FALSE(ForceDirectories(file_ + "/sub"));
    EXPECT_FALSE(ForceDirectories(file_));
    EXPECT_FALSE(ForceDirectories(""));
    EXPECT_FALSE(ForceDirectories(folder_ + "/a" + std::string(1, '\0') + "b"));
    EXPECT_FALSE(DirectoryExists(folder_ + "/a"));
}

TEST_F(FileSystemTest, RelativeNamesExpandFromTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder_);
    const std::string current = CurrentDirectory();
    const std::string expanded = ExpandFileName("sub/../kalulog.csv");
    const std::string dotted = ExpandFileName("./kalulog.csv");
    fs::current_path(previous);

    EXPECT_EQ(fs::canonical(current), fs::canonical(folder_));
    EXPECT_EQ(expanded, current + kPathDelimiter + "kalulog.csv");
    EXPECT_EQ(dotted, current + kPathDelimiter + "kalulog.csv");
}

}  // namespace
}  // namespace tavisto
