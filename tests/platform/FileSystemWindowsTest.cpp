// The file-system helpers with Windows names: drive letters, shares, names beyond the ANSI code
// page, and files that Windows keeps from being deleted.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "FileSystemFixture.h"
#include "platform/FileSystem.h"
#include "platform/WideText.h"
#include "tests/WindowsFolders.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// Slashes become backslashes and dot segments drop, while drive letters, the share prefix and
// UTF-8 bytes stay as given.
TEST_F(FileSystemTest, AbsoluteWindowsNamesAreOnlyNormalised) {
    EXPECT_EQ(ExpandFileName("C:\\data\\.\\logs\\..\\kalulog.csv"), "C:\\data\\kalulog.csv");
    EXPECT_EQ(ExpandFileName("D:/data/kalulog.csv"), "D:\\data\\kalulog.csv");
    EXPECT_EQ(ExpandFileName("\\\\server\\share\\logs\\..\\kalulog.csv"),
              "\\\\server\\share\\kalulog.csv");
    // The literal is split so "fung" is not read as more hex digits of the \xBC escape.
    EXPECT_EQ(ExpandFileName("D:\\Pr\xC3\xBC"
                             "fung \xC3\x84rger\\kalulog.csv"),
              "D:\\Pr\xC3\xBC"
              "fung \xC3\x84rger\\kalulog.csv");
}

// A UTF-8 folder name must come back unchanged from CurrentDirectory and ExpandFileName.
TEST_F(FileSystemTest, TheWorkingDirectoryMayBeNamedBeyondTheAnsiCodePage) {
    const std::string folder = folder_ + "\\\xC5\x81ukasz";
    ASSERT_TRUE(ForceDirectories(folder));
    const fs::path previous = fs::current_path();
    fs::current_path(HostPath(folder));
    const std::string current = CurrentDirectory();
    const std::string expanded = ExpandFileName("kalulog.csv");
    fs::current_path(previous);
    EXPECT_EQ(current, folder);
    EXPECT_EQ(expanded, folder + "\\kalulog.csv");
}

// A read-only file, and one that another program holds open without sharing its deletion, stay.
TEST_F(FileSystemTest, RemoveFileFailsForAFileWindowsKeeps) {
    // The read-only attribute makes removal fail. It is reset afterwards so the file can be
    // deleted later.
    ASSERT_TRUE(SetFileAttributesW(WideFileName(file_).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(RemoveFile(file_));
    EXPECT_TRUE(FileExists(file_));
    ASSERT_TRUE(SetFileAttributesW(WideFileName(file_).c_str(), FILE_ATTRIBUTE_NORMAL));

    // The handle shares reading and writing but not deletion, so removal fails until CloseHandle.
    const HANDLE other =
        CreateFileW(WideFileName(file_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(RemoveFile(file_));
    CloseHandle(other);
    EXPECT_TRUE(FileExists(file_));
    EXPECT_TRUE(RemoveFile(file_));
    EXPECT_FALSE(FileExists(file_));
}

TEST_F(FileSystemTest, StampsTellSizeAndWritesOfLongAndWideNames) {
    // The two 150-character levels push the full names past the classic MAX_PATH length.
    const std::string folder =
        folder_ + "\\\xC5\x81ukasz\\" + std::string(150, 'a') + "\\" + std::string(150, 'b');
    ASSERT_TRUE(ForceDirectories(folder));
    EXPECT_TRUE(DirectoryExists(folder));
    const std::string name = folder + "\\kalulog.csv";
    EXPECT_FALSE(FileStampOf(name).Exists);
    std::ofstream(HostPath(name), std::ios::binary) << "KALU\r\n";
    const TFileStamp first = FileStampOf(name);
    EXPECT_TRUE(first.Exists);
    // "KALU\r\n" is 6 bytes in binary mode, and appending "a\r\n" adds 3, giving 9.
    EXPECT_EQ(first.Size, 6u);
    std::ofstream(HostPath(name), std::ios::binary | std::ios::app) << "a\r\n";
    EXPECT_EQ(FileStampOf(name).Size, 9u);
    EXPECT_TRUE(RemoveFile(name));
    // The long tree is removed here, before TearDown removes the rest of the folder.
    RemoveTree(folder_ + "\\\xC5\x81ukasz");
}

// Windows finds a file by its name in any case, of umlauts too.
TEST(FileNames, AreTheSameWithCaseIgnored) {
    // Case is ignored for non-ASCII letters in UTF-8 too, not only for ASCII.
    EXPECT_TRUE(SameFileName("kalulog.csv", "KALULOG.CSV"));
    EXPECT_TRUE(SameFileName("\xC3\xA4rger.csv", "\xC3\x84RGER.csv"));
    EXPECT_FALSE(SameFileName("kalulog.csv", "kalulog.csv.bak"));
}

}  // namespace
}  // namespace tavisto
