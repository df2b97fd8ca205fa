// csvtable prune on a log that a symbolic link leads to, with permission bits of its own, and
// prunes that are refused or killed before their new file takes the log's place.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "CsvTableProgram.h"
#include "csv/CsvErrors.h"
#include "tests/ChildProcess.h"
#include "tests/FailingFileCalls.h"
#include "tools/csvtableRun.h"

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

// A prune killed at the moment its new file would take the log's place.
class DyingAtTheRename : public TFileCalls {
public:
    int Rename(const std::string&, const std::string&) const override { std::_Exit(9); }
};

// A backup counts only once its prune has replaced the log: failed attempts must not push the
// copy of what a successful prune deleted out of the ring.
TEST_F(CsvTableProgram, RefusedAndKilledPrunesUseNoBackupSlot) {
    const std::string header = "KALU;DATUM;ANWENDUNG;BENUTZER\r\n";
    const std::string first = header + "deleted;2005-01-01 00:00:00;A;b\r\n";
    const std::string file = folder_.Write("kalulog.csv", first);
    ASSERT_EQ(Run({"prune", file, "--before", "2006-01-01", "--backups", "10"}).Status, 0);

    csvtable::Options options;
    options.Action = csvtable::Command::Prune;
    options.FileName = file;
    options.Before = 40000;
    options.Backups = 10;
    const FailingFileCalls refused(FailingFileCalls::Step::Rename, EXDEV);
    const DyingAtTheRename dying;
    for (int attempt = 0; attempt < 12; ++attempt) {
        folder_.Write("kalulog.csv",
                      header + "old " + std::to_string(attempt) + ";2005-06-01 00:00:00;A;b\r\n");
        const TFileCalls& calls =
            attempt % 2 == 0 ? static_cast<const TFileCalls&>(refused) : dying;
        const int status = childprocess::RunInChild([&] {
            std::ostringstream out;
            std::ostringstream err;
            csvtable::RunCommand(options, out, err, calls);
            return 0;
        });
        ASSERT_NE(status, 0) << attempt;
    }
    const auto backups = [this] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.Path() / "Backup")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    // The last attempt was killed: its copy is left as a temporary file, which the next run
    // removes.
    EXPECT_EQ(backups().count("kalulog.csv.0.bak"), 1u);
    EXPECT_EQ(backups().size(), 2u);
    EXPECT_EQ(csvtest::ReadBytes(folder_.File("Backup/kalulog.csv.0.bak")), first);

    ASSERT_EQ(Run({"prune", file, "--before", "2006-01-01", "--backups", "10"}).Status, 0);
    EXPECT_EQ(backups(), (std::set<std::string>{"kalulog.csv.0.bak", "kalulog.csv.1.bak"}));
    EXPECT_EQ(csvtest::ReadBytes(folder_.File("Backup/kalulog.csv.0.bak")), first);
}

}  // namespace
}  // namespace tavisto
