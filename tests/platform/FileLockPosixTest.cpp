// Our own programs take turns at a file, and a program that holds it open for writing is named.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"
#include "tests/ChildProcess.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Gives each test a fresh folder from mkdtemp with log.csv holding one header line, and removes
// the whole folder afterwards.
class FileLockTest : public testing::Test {
protected:
    void SetUp() override {
        std::string buffer = (fs::temp_directory_path() / "tavisto-lock-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside buffer's own characters, so buffer holds the real
        // folder name afterwards.
        ASSERT_NE(::mkdtemp(buffer.data()), nullptr);
        folder_ = buffer;
        file_ = folder_ + "/log.csv";
        std::ofstream(file_) << "K;V\r\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string folder_;
    std::string file_;
};

TEST_F(FileLockTest, ASecondLockWaitsAndGivesUpWithAReason) {
    const TFileLock first(file_, milliseconds(0));
    try {
        // The 50 ms wait runs out while first still holds the file. A missing file below also
        // fails, even with no wait.
        const TFileLock second(file_, milliseconds(50));
        FAIL() << "locked twice";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot lock file \"" + file_ + "\". Another csvtable command is changing it");
    }
    EXPECT_THROW(TFileLock(folder_ + "/missing.csv", milliseconds(0)), EInOutError);
}

TEST_F(FileLockTest, AWaitingLockTakesTheFileThatTheHolderPutInPlace) {
    auto first = std::make_unique<TFileLock>(file_, milliseconds(0));
    std::promise<void> waiting;
    // set_value comes just before the lock attempt, so the main thread goes on once the thread has
    // started.
    auto second = std::async(std::launch::async, [&] {
        waiting.set_value();
        return std::make_unique<TFileLock>(file_, milliseconds(5000));
    });
    waiting.get_future().wait();
    // The holder writes its new file while the other waits on the old one.
    TReplacingFile replaced(file_);
    replaced.Write("K;V\r\nnew;1\r\n");
    replaced.Commit();
    // Releasing the first lock lets the waiting thread take it.
    first.reset();
    const std::unique_ptr<TFileLock> held = second.get();
    // A zero-wait lock on the name now fails, which shows that the lock held is on the replaced
    // file.
    EXPECT_THROW(TFileLock(file_, milliseconds(0)), EInOutError)
        << "the new file is the one locked";
}

TEST_F(FileLockTest, ProgramsThatHoldTheFileOpenForWritingAreNamed) {
    std::vector<std::string> programs;
    {
        const childprocess::HeldOpenFile reader(file_, O_RDONLY);
        ASSERT_GT(reader.Process(), 0);
        // A child holding the file open read-only is not listed; only the writer below is.
        EXPECT_EQ(ProgramsWritingTo(file_), std::vector<std::string>{});
        const childprocess::HeldOpenFile writer(file_, O_WRONLY | O_APPEND);
        ASSERT_GT(writer.Process(), 0);
        programs = ProgramsWritingTo(file_);
        ASSERT_EQ(programs.size(), 1u);
        EXPECT_TRUE(programs[0].ends_with(" (process " + std::to_string(writer.Process()) + ")"))
            << programs[0];
    }
    // Checked after the scope ends, once the child processes are gone.
    EXPECT_FALSE(programs[0].starts_with(" ")) << "the program's name comes first";
    EXPECT_EQ(ProgramsWritingTo(file_), std::vector<std::string>{}) << "the holder is gone";

    // This process's own write handle is not reported.
    const int own = ::open(file_.c_str(), O_WRONLY);
    EXPECT_EQ(ProgramsWritingTo(file_), std::vector<std::string>{}) << "this program is no other";
    ::close(own);
}

}  // namespace
}  // namespace tavisto
