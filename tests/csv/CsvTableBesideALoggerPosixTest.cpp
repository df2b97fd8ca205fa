// csvtable prune and append beside the suite's logger and beside each other: no entry is lost,
// and what the commands report is what happened.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"
#include "tests/ChildProcess.h"
#include "tests/FailingFileCalls.h"
#include "tools/csvtableRun.h"

namespace tavisto {
namespace {

using csvtest::ReadBytes;
namespace fs = std::filesystem;

// kOld is dated before the prune cut-off in PruneOptions and kNew after it, so a prune deletes one
// entry and keeps one.
const std::string kHeader = "KALU;DATUM;ANWENDUNG;BENUTZER";
const std::string kOld = "alt;2005-06-01 10:00:00;Abrechnung;weber";
const std::string kNew = "neu;2007-06-01 10:00:00;Abrechnung;weber";

// The lines of bytes, without their CR LF.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    // getline splits at LF only; the CR of each CR LF is removed below.
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The suite logs an entry at the moment of each step of the command's write; one of its entries
// goes to the old file just after the rename, from a logger that opened it just before.
class LoggerAtEveryStep : public TFileCalls {
public:
    explicit LoggerAtEveryStep(std::string log) : log_(std::move(log)) {}

    // Each overridden call logs an entry before it does its work, so the log grows between every
    // two steps of the command's write.
    int CreateExclusive(const std::string& name, unsigned mode) const override {
        Log();
        return TFileCalls::CreateExclusive(name, mode);
    }
    int OpenForAppending(const std::string& name) const override {
        Log();
        return TFileCalls::OpenForAppending(name);
    }
    long Write(int descriptor, const char* data, std::size_t size) const override {
        Log();
        return TFileCalls::Write(descriptor, data, size);
    }
    int Sync(int descriptor) const override {
        Log();
        return TFileCalls::Sync(descriptor);
    }
    int Rename(const std::string& from, const std::string& to) const override {
        Log();
        // Opened before the rename, this descriptor still refers to the old file after it; the
        // test below expects even the entry written through it to appear in the final file exactly
        // once.
        const int late = ::open(log_.c_str(), O_WRONLY | O_APPEND);
        const int result = TFileCalls::Rename(from, to);
        const std::string entry = NextEntry() + "\r\n";
        EXPECT_EQ(::write(late, entry.data(), entry.size()), static_cast<long>(entry.size()));
        ::close(late);
        // This entry goes by path, so it is written to the file that now holds the log's name.
        Log();
        return result;
    }
    int SyncFolder(const std::string& folder) const override {
        Log();
        return TFileCalls::SyncFolder(folder);
    }

    const std::vector<std::string>& Logged() const { return logged_; }

private:
    std::string NextEntry() const {
        // Each entry is numbered by the count before it, so every entry is unique and can be
        // matched once; logged_ is mutable because the file calls are const.
        logged_.push_back("suite " + std::to_string(logged_.size()) +
                          ";2026-12-12 10:00:00;Zeiterfassung;m");
        return logged_.back();
    }
    void Log() const {
        // Opened by path and in append mode each time, as a logger that reopens the log for every
        // entry would do.
        std::ofstream(log_, std::ios::binary | std::ios::app) << NextEntry() << "\r\n";
    }

    std::string log_;
    mutable std::vector<std::string> logged_;
};

class CsvTableBesideALogger : public CsvTableProgram {
protected:
    std::string WriteLog(const std::string& bytes) { return folder_.Write("kalulog.csv", bytes); }

    // Runs the command in this process, with calls for its writes.
    static Outcome RunHere(const csvtable::Options& options, const TFileCalls& calls) {
        std::ostringstream out;
        std::ostringstream err;
        csvtable::RunCommand(options, out, err, calls);
        // The status is given as 0; failures show up in err, which the tests check.
        return {0, out.str(), err.str()};
    }
    static csvtable::Options PruneOptions(const std::string& file) {
        csvtable::Options options;
        options.Action = csvtable::Command::Prune;
        options.FileName = file;
        options.Before = 38718;  // 2006-01-01
        return options;
    }
};

TEST_F(CsvTableBesideALogger, EntriesLoggedWhileACommandWritesAreAllKept) {
    for (const csvtable::Command command : {csvtable::Command::Prune, csvtable::Command::Append}) {
        const std::string file = WriteLog(kHeader + "\r\n" + kOld + "\r\n" + kNew + "\r\n");
        csvtable::Options options = PruneOptions(file);
        // The same options serve both commands; Values are used only by Append.
        options.Action = command;
        options.Values = {"eigener", "2026-12-12 11:00:00", "A", "b"};
        options.Backups = 3;
        const LoggerAtEveryStep logger(file);
        const Outcome outcome = RunHere(options, logger);
        EXPECT_EQ(outcome.Err, "");

        std::vector<std::string> lines = LinesOf(ReadBytes(file));
        // A prune drops kOld; an append keeps all three lines in front of the new entries.
        const std::vector<std::string> start = command == csvtable::Command::Prune
                                                   ? std::vector{kHeader, kNew}
                                                   : std::vector{kHeader, kOld, kNew};
        ASSERT_GE(lines.size(), start.size());
        EXPECT_TRUE(std::equal(start.begin(), start.end(), lines.begin()));
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(start.size()));
        std::vector<std::string> expected = logger.Logged();
        if (command == csvtable::Command::Append) {
            expected.push_back("eigener;2026-12-12 11:00:00;A;b");
        }
        // Sorting both sides ignores the order in which entries landed and checks only that each
        // one is there exactly once.
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected) << "every logged entry once";
        // At least four entries show that the logger was called at several steps of the write.
        EXPECT_GE(logger.Logged().size(), 4u);
        // Removing the backups gives the next command a start without any backups.
        fs::remove_all(folder_.Path() / "Backup");
    }
}

TEST_F(CsvTableBesideALogger, AFolderThatCannotBeSyncedIsAWarningNotAFailure) {
    const std::string file = WriteLog(kHeader + "\r\n" + kOld + "\r\n" + kNew + "\r\n");
    // Only the sync of the folder fails, with EACCES; every earlier step succeeds.
    const FailingFileCalls calls(FailingFileCalls::Step::SyncFolder, EACCES);
    const Outcome outcome = RunHere(PruneOptions(file), calls);
    // The prune is reported as done and the file holds the new contents; the failed sync becomes a
    // warning on err.
    EXPECT_EQ(outcome.Out, "deleted 1, kept 1\n");
    EXPECT_EQ(outcome.Err, "csvtable: warning: " + file +
                               " was written, but: The folder could not be synced, so the new "
                               "contents may not yet be safe from a power failure: Permission "
                               "denied\n");
    EXPECT_EQ(ReadBytes(file), kHeader + "\r\n" + kNew + "\r\n");
}

TEST_F(CsvTableBesideALogger, AProgramHoldingTheLogOpenForWritingStopsAPruneButNotAnAppend) {
    const std::string log = kHeader + "\r\n" + kOld + "\r\n";
    const std::string file = WriteLog(log);
    Outcome prune;
    Outcome append;
    pid_t holder = 0;
    {
        // A child process keeps the log open for appending until the end of this scope.
        const childprocess::HeldOpenFile logger(file, O_WRONLY | O_APPEND);
        ASSERT_GT(logger.Process(), 0);
        holder = logger.Process();
        prune = Run({"prune", file, "--before", "2006-01-01"});
        append = Run({"append", file, "x", "", "A", "b"});
    }
    // The prune is refused with status 1, and its message names the holding process by its id.
    EXPECT_EQ(prune.Status, 1);
    EXPECT_NE(prune.Err.find(file + " is held open for writing by "), std::string::npos)
        << prune.Err;
    EXPECT_NE(prune.Err.find("(process " + std::to_string(holder) +
                             "); what it writes after a "
                             "prune would be lost."),
              std::string::npos)
        << prune.Err;
    EXPECT_EQ(append.Status, 0) << append.Err;
    // The append goes ahead while the file is held open, and its empty date value is written as an
    // empty field.
    EXPECT_EQ(ReadBytes(file), log + "x;;A;b\r\n");
}

}  // namespace
}  // namespace tavisto
