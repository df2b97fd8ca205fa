// Writing the table back where only POSIX can make it fail: a limit on the size of files (a
// full disk), permission bits, a symbolic link, another user.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "CsvWriteBackFixture.h"
#include "csv/CsvErrors.h"
#include "tests/ChildProcess.h"

namespace tavisto {
namespace {

using namespace childprocess;
using csvtest::ReadBytes;
namespace fs = std::filesystem;

TEST_F(WriteBack, DestructionAfterAFailedCloseLeavesTheFileAsItWas) {
    // The header line alone fits on the "disk"; the rows do not.
    const int outcome = RunInChild([&] {
        auto table = ChangedTable(file_);
        // The limit is set only after ChangedTable has read the file, so the read is unaffected
        // and only the write-back started by reset meets it.
        LimitFileSize(1024);
        // Destroying the table writes it back; the child reaches return 0 only if the failed write
        // does not escape the destructor.
        table.reset();
        return 0;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(ReadBytes(file_), old_);
    // No temporary or partly written file is left beside t.csv.
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"t.csv"});
}

TEST_F(WriteBack, AFullDiskIsReportedWithItsReason) {
    const int outcome = RunInChild([&] {
        const auto table = ChangedTable(file_);
        LimitFileSize(1024);
        try {
            table->Close();
        } catch (const ECsvDataSetError& error) {
            // 0 means the expected message (the prefix plus the system text for a file over the
            // size limit), 2 means another message, and 1 (below) means Close did not throw at
            // all.
            return error.Message() == "Unable to write to csv file " + file_ + ": File too large"
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_EQ(outcome, 0) << "1: written, 2: another message";
    EXPECT_EQ(ReadBytes(file_), old_);
}

TEST_F(WriteBack, TheFileKeepsItsModeAndALinkStaysALink) {
    ::chmod(file_.c_str(), 0640);
    const std::string link = folder_.File("link.csv");
    fs::create_symlink(file_, link);
    // The table is opened and written through the link, so the new contents must land in the
    // target while the link itself stays in place.
    ChangedTable(link)->Close();
    EXPECT_TRUE(fs::is_symlink(link));
    // 17 = "K;V\r\n" (5) + "changed;" (8) + four of the row's v characters.
    EXPECT_EQ(ReadBytes(file_).substr(0, 17), "K;V\r\nchanged;vvvv");
    struct stat status {};
    ::stat(file_.c_str(), &status);
    // 07777 masks off the file-type bits and keeps only the permission, set-id and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(WriteBack, ABackupIsACopyThatShowsNoMoreThanTheFile) {
    ::chmod(file_.c_str(), 0600);
    const auto table = ChangedTable(file_);
    table->SetAutoBackupCount(10);
    table->Close();
    // Index 0 is the first backup of t.csv, written into a Backup subfolder next to it.
    const std::string backup = folder_.File("Backup/t.csv.0.bak");
    EXPECT_EQ(ReadBytes(backup), old_);
    struct stat status {};
    ::stat(backup.c_str(), &status);
    // The backup has the same 0600 mode as the file, so no one can read it who could not read
    // t.csv.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"Backup", "t.csv"}));
}

TEST_F(WriteBack, AFileTheUserMayNotWriteIsNotReplaced) {
    // The folder allows everything, so only the file's 0444 mode can refuse the write.
    fs::permissions(folder_.Path(), fs::perms::all);
    ::chmod(file_.c_str(), 0444);
    if (::geteuid() == 0) {
        // Under root the file is given to kNobody and kNoGroup before the child drops its rights.
        ASSERT_EQ(::chown(file_.c_str(), kNobody, kNoGroup), 0);
    }
    const int outcome = RunInChild([&] {
        // 3 tells the parent that the child could not switch users; the test is then skipped.
        if (!BecomeOrdinaryUser()) return 3;
        const auto table = ChangedTable(file_);
        try {
            table->Close();
        } catch (const ECsvDataSetError& error) {
            const bool told =
                error.Message() == "Unable to write to csv file " + file_ + ": Permission denied";
            // The failure must also keep Changed set, so that the edits are not taken as saved.
            return told && table->Changed() ? 0 : 2;
        }
        return 1;
    });
    if (outcome == 3) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(outcome, 0) << "1: replaced, 2: another message or Changed cleared";
    EXPECT_EQ(ReadBytes(file_), old_);
}

}  // namespace
}  // namespace tavisto
