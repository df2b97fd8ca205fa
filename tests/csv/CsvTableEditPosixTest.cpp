// csvtable prune on a log that a symbolic link leads to, with permission bits of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "CsvTableProgram.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST_F(CsvTableProgram, PruneThroughALinkReplacesTheFileAndKeepsItsMode) {
    const std::string header = "KALU;DATUM;ANWENDUNG;BENUTZER\r\n";
    const std::string kept = "new;2006-01-02 00:00:00;A;b\r\n";
    const std::string file =
        folder_.Write("kalulog.csv", header + "old;2005-12-31 23:59:59;A;b\r\n" + kept);
    ::chmod(file.c_str(), 0640);
    const std::string link = folder_.File("link.csv");
    fs::create_symlink(file, link);
    const Outcome outcome = Run({"prune", link, "--before", "2006-01-01"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "deleted 1, kept 1\n");
    EXPECT_EQ(csvtest::ReadBytes(file), header + kept);
    EXPECT_TRUE(fs::is_symlink(link));
    struct stat status {};
    ::stat(file.c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"kalulog.csv", "link.csv"}));
}

}  // namespace
}  // namespace tavisto
