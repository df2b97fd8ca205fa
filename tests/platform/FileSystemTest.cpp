/*
 * Platform-neutral checks of the file-system helpers, each on the fixture's own folder holding
 * kalulog.csv. They cover telling files from folders, names that cannot exist, finding files by
 * name down a depth, removing files, creating nested folders and expanding relative names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileSystemFixture.h"
#include "platform/FileSystem.h"
#include "platform/HostFiles.h"
#include "platform/Paths.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST_F(FileSystemTest, FileAndFolderAreToldApart) {
    EXPECT_TRUE(FileExists(file_));
    EXPECT_FALSE(DirectoryExists(file_));
    EXPECT_TRUE(DirectoryExists(folder_));
    EXPECT_FALSE(FileExists(folder_));
    // A trailing slash names a folder, so the file is not found through it.
    EXPECT_FALSE(FileExists(folder_ + "/"));
}

TEST_F(FileSystemTest, UnusableNamesAreNotThere) {
    const std::string withZero = file_ + std::string(1, '\0') + "tail";
    // Cut at the zero, this name would be the folder, yet it must still count as absent.
    const std::string zeroCutsToFolder = folder_ + std::string(1, '\0');
    const std::string underAFile = file_ + "/inner.csv";
    const std::string tooLong = folder_ + "/" + std::string(5000, 'x');
    for (const std::string& name : {std::string(), withZero, zeroCutsToFolder, underAFile, tooLong,
                                    folder_ + "/missing.csv"}) {
        EXPECT_FALSE(FileExists(name)) << name.size();
        EXPECT_FALSE(DirectoryExists(name)) << name.size();
    }
}

TEST_F(FileSystemTest, FindsTheFilesOfANameDownToADepthInTheOrderOfTheirPaths) {
    const fs::path root = HostPath(folder_);
    fs::create_directories(root / "a" / "x");
    fs::create_directories(root / "b");
    // A folder named kalulog.csv, and a.txt file below, must not be found.
    fs::create_directories(root / "c" / "kalulog.csv");
    for (const fs::path& file : {root / "a" / "x" / "kalulog.csv", root / "b" / "kalulog.csv",
                                 root / "a" / "kalulog.txt"}) {
        std::ofstream(file) << "KALU;DATUM\n";
    }
    const std::string top = Utf8Name(root / "kalulog.csv");
    const std::string inB = Utf8Name(root / "b" / "kalulog.csv");
    const std::string inAx = Utf8Name(root / "a" / "x" / "kalulog.csv");
    const struct {
        std::string folder;
        int depth;
        std::vector<std::string> found;
    } cases[] = {
        {folder_, 0, {top}},
        {folder_, 1, {inB, top}},
        {folder_, 2, {inAx, inB, top}},
        {Utf8Name(root / "a"), 8, {inAx}},
        {Utf8Name(root / "missing"), 8, {}},
        {top, 8, {}},
        {"", 8, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindFilesNamed(c.folder, "kalulog.csv", c.depth), c.found)
            << c.folder << " " << c.depth;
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
    // True for a folder, but the folder stays, because RemoveFile deletes files only.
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
    // Must fail without creating "a", which the next line checks.
    EXPECT_FALSE(ForceDirectories(folder_ + "/a" + std::string(1, '\0') + "b"));
    EXPECT_FALSE(DirectoryExists(folder_ + "/a"));
}

TEST_F(FileSystemTest, RelativeNamesExpandFromTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    // The working directory is restored before any check, so later tests start from it.
    fs::current_path(folder_);
    const std::string current = CurrentDirectory();
    const std::string expanded = ExpandFileName("sub/../kalulog.csv");
    const std::string dotted = ExpandFileName("./kalulog.csv");
    fs::current_path(previous);

    // canonical on both sides, so links in the temp path do not affect the comparison.
    EXPECT_EQ(fs::canonical(current), fs::canonical(folder_));
    EXPECT_EQ(expanded, current + kPathDelimiter + "kalulog.csv");
    EXPECT_EQ(dotted, current + kPathDelimiter + "kalulog.csv");
}

}  // namespace
}  // namespace tavisto
