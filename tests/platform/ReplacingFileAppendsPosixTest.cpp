// Other programs at the same file while it is replaced: lines a logger appends meanwhile are
// carried over, temporary files left by stopped writers go, and appending never rewrites.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/ReplacingFile.h"
#include "tests/FailingFileCalls.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF pairs byte for byte, as the tests compare them.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A logger as the suite is one: it opens the log by name, appends one line and closes it.
void LogLine(const std::string& file, const std::string& line) {
    // Opening by name in append mode for each line puts it at the current end of whichever file
    // the name points to at that moment.
    std::ofstream(file, std::ios::binary | std::ios::app) << line << "\r\n";
}

// Lets a logger append a line at the moment of each step of a replacement, and one that opened
// the old file just before the rename write to it just after.
class LoggingCalls : public TFileCalls {
public:
    explicit LoggingCalls(std::string log) : log_(std::move(log)) {}

    // Each override appends a line to the log and only then makes the real call, so a line lands
    // at every step of the replacement.
    int CreateExclusive(const std::string& name, unsigned mode) const override {
        Log("at create");
        return TFileCalls::CreateExclusive(name, mode);
    }
    long Write(int descriptor, const char* data, std::size_t size) const override {
        Log("at write " + std::to_string(writes_++));
        return TFileCalls::Write(descriptor, data, size);
    }
    int Sync(int descriptor) const override {
        Log("at sync " + std::to_string(syncs_++));
        return TFileCalls::Sync(descriptor);
    }
    // late is opened by name before the rename, so it still refers to the replaced file; its line
    // goes into that file after the rename, while the next line goes by name into the new one, and
    // the test expects both among the carried-over lines.
    int Rename(const std::string& from, const std::string& to) const override {
        Log("before rename");
        const int late = ::open(log_.c_str(), O_WRONLY | O_APPEND);
        const int result = TFileCalls::Rename(from, to);
        const std::string line = "into the old file after rename\r\n";
        EXPECT_EQ(::write(late, line.data(), line.size()), static_cast<long>(line.size()));
        ::close(late);
        Log("into the new file after rename");
        return result;
    }
    int SyncFolder(const std::string& folder) const override {
        Log("at folder sync");
        return TFileCalls::SyncFolder(folder);
    }

    // Every line logged through these calls, in order, to compare with what ends up after the new
    // contents.
    const std::vector<std::string>& Logged() const { return logged_; }

private:
    void Log(const std::string& line) const {
        LogLine(log_, line);
        logged_.push_back(line);
    }

    std::string log_;
    // The overrides are const, so the record and counters are mutable; the counters number each
    // line so every logged line is distinct.
    mutable std::vector<std::string> logged_;
    mutable int writes_ = 0;
    mutable int syncs_ = 0;
};

class ReplacingFileAppends : public testing::Test {
protected:
    // mkdtemp replaces the trailing XXXXXX in place, so buffer becomes the new folder's name.
    void SetUp() override {
        std::string buffer = (fs::temp_directory_path() / "tavisto-appends-XXXXXX").string();
        ASSERT_NE(::mkdtemp(buffer.data()), nullptr);
        folder_ = buffer;
        file_ = folder_ + "/log.csv";
        std::ofstream(file_, std::ios::binary) << kOld;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The lines of the file after its first bytes.
    static std::vector<std::string> LinesAfter(const std::string& bytes, std::size_t start) {
        std::vector<std::string> lines;
        // Splits at each CR LF; bytes after the last CR LF are dropped.
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            lines.push_back(bytes.substr(start, end - start));
        }
        return lines;
    }

    // 12 bytes, a header line of 5 and a row of 7, each ended by CR LF; tests pass this length as
    // the part already read.
    static constexpr const char* kOld = "K;V\r\nold;1\r\n";
    std::string folder_;
    std::string file_;
};

TEST_F(ReplacingFileAppends, LinesLoggedAtEveryStepReachTheNewFileOnce) {
    const TFileStamp stamp = FileStampOf(file_);
    // Appended after the stamp, so it lies past the 12 bytes read and must be carried over like
    // the lines logged during the replacement.
    LogLine(file_, "after the read");
    const LoggingCalls calls(file_);
    std::string contents = "K;V\r\n";
    // Large enough for several writes.
    for (int i = 0; contents.size() < 200'000; ++i) contents += "new;" + std::to_string(i) + "\r\n";
    TReplacingFile file(file_, calls);
    file.RequireUnchanged(stamp);
    file.CarryOverAppends(stamp, std::string(kOld).size());
    file.Write(contents);
    // The file only grew past the bytes read, so Commit succeeds without warnings although the
    // file differs from the stamp.
    file.Commit();
    EXPECT_EQ(file.Warnings(), std::vector<std::string>{});

    const std::string bytes = ReadBytes(file_);
    ASSERT_EQ(bytes.substr(0, contents.size()), contents);
    std::vector<std::string> carried = LinesAfter(bytes, contents.size());
    std::vector<std::string> logged = calls.Logged();
    logged.push_back("after the read");
    logged.push_back("into the old file after rename");
    std::sort(carried.begin(), carried.end());
    std::sort(logged.begin(), logged.end());
    // Sorting compares the carried and logged lines as sets with counts, so each must arrive
    // exactly once but in any order.
    EXPECT_EQ(carried, logged);
    EXPECT_GT(logged.size(), 8u) << "a line at each write and sync";
    // No temporary file is left beside the log.
    EXPECT_EQ(Names(), std::set<std::string>{"log.csv"});
}

// Two changes other than growth: replacement by another file carries nothing over and the commit
// succeeds; a cut below the bytes read makes Commit throw and leaves the file as cut.
TEST_F(ReplacingFileAppends, NothingIsCarriedOverFromAFileChangedOtherwise) {
    const TFileStamp stamp = FileStampOf(file_);
    // Put in the old one's place; then cut below what was read.
    const std::string other = folder_ + "/other.csv";
    std::ofstream(other, std::ios::binary) << "K;V\r\nsomeone;else\r\nand;more\r\n";
    fs::rename(other, file_);
    TReplacingFile replaced(file_);
    replaced.CarryOverAppends(stamp, std::string(kOld).size());
    replaced.Write("K;V\r\nnew;2\r\n");
    replaced.Commit();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\nnew;2\r\n");

    const TFileStamp written = FileStampOf(file_);
    // Cut to 4 bytes, below the 12 the stamp's read covered.
    fs::resize_file(file_, 4);
    TReplacingFile cut(file_);
    cut.CarryOverAppends(written, 12);
    cut.RequireUnchanged(written);
    cut.Write("K;V\r\nnewer;3\r\n");
    EXPECT_THROW(cut.Commit(), EInOutError);
    EXPECT_EQ(ReadBytes(file_), "K;V\r");
}

TEST_F(ReplacingFileAppends, TemporaryFilesOfStoppedWritersGoAndThoseOfRunningOnesStay) {
    // One left by a writer that was killed, one of a running writer, and files that are not
    // ours.
    const std::string leftover = folder_ + "/.log.csv.~1f2e3d.tmp";
    std::ofstream(leftover) << "half a prune";
    for (const char* name : {".log.csv.~notours.tmp", ".other.csv.~abc.tmp", "log.csv.~abc.tmp"}) {
        std::ofstream(folder_ + "/" + name) << "keep";
    }
    // running has written its temporary file but not committed, so that file must survive next's
    // Commit.
    TReplacingFile running(file_);
    running.Write("K;V\r\nrunning;1\r\n");
    const std::set<std::string> withRunning = Names();

    TReplacingFile next(file_);
    next.Write("K;V\r\nnext;2\r\n");
    next.Commit();
    EXPECT_FALSE(fs::exists(leftover));
    std::set<std::string> expected = withRunning;
    expected.erase(".log.csv.~1f2e3d.tmp");
    EXPECT_EQ(Names(), expected) << "the running writer's file and files not ours stay";

    running.Commit();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\nrunning;1\r\n");
    // The later commit wins, and the folder holds log.csv and the three files not ours, 4 names.
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(ReplacingFileAppends, BackupLeftoversOfEverySlotGo) {
    for (const char* name : {".log.csv.3.bak.~12ab.tmp", ".log.csv.0.bak.~ff.tmp"}) {
        std::ofstream(folder_ + "/" + name) << "half a copy";
    }
    // Given only the folder and the prefix, leftovers of backup slots 3 and 0 both go.
    RemoveLeftoverTemporaries(folder_, "log.csv.");
    EXPECT_EQ(Names(), std::set<std::string>{"log.csv"});
}

// For each start, AppendToFile writes once and syncs once, adds the line end first only when the
// file does not already end a line, and keeps the inode and permissions, so the file is appended
// in place.
TEST_F(ReplacingFileAppends, AppendingAddsOneWriteAfterALineEndAndNeverRewrites) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"ends with a line end", kOld, std::string(kOld) + "a;b\r\n"},
        {"no line end at the end", "K;V\r\nold;1", "K;V\r\nold;1\r\na;b\r\n"},
        {"a lone CR ends a line", "K;V\rold;1\r", "K;V\rold;1\ra;b\r\n"},
        {"empty", "", "a;b\r\n"},
    };
    class CountingCalls : public TFileCalls {
    public:
        long Write(int descriptor, const char* data, std::size_t size) const override {
            ++writes;
            return TFileCalls::Write(descriptor, data, size);
        }
        int Sync(int descriptor) const override {
            ++syncs;
            return TFileCalls::Sync(descriptor);
        }
        mutable int writes = 0;
        mutable int syncs = 0;
    };
    for (const Case& c : cases) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.before;
        const auto inode = fs::status(file_).permissions();
        struct stat before {};
        ::stat(file_.c_str(), &before);
        const CountingCalls calls;
        AppendToFile(file_, "a;b\r\n", "\r\n", calls);
        struct stat after {};
        ::stat(file_.c_str(), &after);
        EXPECT_EQ(ReadBytes(file_), c.after) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(fs::status(file_).permissions(), inode) << c.name;
        EXPECT_EQ(calls.writes, 1) << c.name;
        EXPECT_EQ(calls.syncs, 1) << c.name;
    }
}

// A write failing with ENOSPC surfaces as EInOutError naming the file, and the file keeps its old
// bytes.
TEST_F(ReplacingFileAppends, AnAppendTheDiskRefusesIsReported) {
    const FailingFileCalls calls(FailingFileCalls::Step::Write, ENOSPC);
    try {
        AppendToFile(file_, "a;b\r\n", "\r\n", calls);
        FAIL() << "appended";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot write file \"" + file_ + "\". No space left on device");
    }
    EXPECT_EQ(ReadBytes(file_), kOld);
}

}  // namespace
}  // namespace tavisto
