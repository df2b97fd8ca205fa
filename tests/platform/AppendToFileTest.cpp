// Appending as a logger does, beside a logger that writes one entry in more than one write, and
// on a disk that refuses the entry halfway.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/HostFiles.h"
#include "platform/ReplacingFile.h"
#include "tests/FailingFileCalls.h"
#include "tests/UniqueFolder.h"

namespace tavisto {
namespace {

std::string ReadBytes(const std::string& file) {
    std::ifstream in(HostPath(file), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& file, const std::string& bytes, bool append = false) {
    std::ofstream(HostPath(file), std::ios::binary | (append ? std::ios::app : std::ios::trunc))
        << bytes;
}

// A logger that is in the middle of an entry: at the first pause of the append, it writes the
// rest (when there is a rest).
class LoggerFinishingAnEntry : public TFileCalls {
public:
    LoggerFinishingAnEntry(std::string file, std::string rest)
        : file_(std::move(file)), rest_(std::move(rest)) {}

    void Pause(std::chrono::milliseconds) const override {
        if (pauses++ == 0 && !rest_.empty()) WriteBytes(file_, rest_, true);
    }

    mutable int pauses = 0;

private:
    std::string file_;
    std::string rest_;
};

class AppendToFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeUniqueFolder("tavisto-append");
        file_ = folder_ + "/log.csv";
    }
    void TearDown() override { std::filesystem::remove_all(HostPath(folder_)); }

    std::string folder_;
    std::string file_;
};

TEST_F(AppendToFileTest, AnEntryBeingWrittenIsGivenAMomentToEnd) {
    struct Case {
        const char* name;
        std::string rest;
        std::string after;
    } cases[] = {
        {"the logger ends its entry", "erfassung;weber\r\n",
         "K;V\r\nAuftrag;Zeiterfassung;weber\r\na;b\r\n"},
        {"the entry stays unfinished", "", "K;V\r\nAuftrag;Zeit\r\na;b\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(file_, "K;V\r\nAuftrag;Zeit");
        const LoggerFinishingAnEntry calls(file_, c.rest);
        AppendToFile(file_, "a;b\r\n", "\r\n", calls);
        EXPECT_EQ(ReadBytes(file_), c.after) << c.name;
        EXPECT_GE(calls.pauses, 1) << c.name;
    }
    // A file that ends with a line end is appended to at once.
    const LoggerFinishingAnEntry calls(file_, "");
    AppendToFile(file_, "c;d\r\n", "\r\n", calls);
    EXPECT_EQ(calls.pauses, 0);
}

TEST_F(AppendToFileTest, AFailedAppendTakesItsBytesBack) {
    for (const InjectedFailure& failure : {kDiskFilledUp, kDeviceFailed}) {
        WriteBytes(file_, "K;V\r\nold;1\r\n");
        const FailingFileCalls calls(failure.Step, failure.Error);
        try {
            AppendToFile(file_, std::string(200, 'x') + "\r\n", "\r\n", calls);
            ADD_FAILURE() << failure.Reason << ": appended";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Message(), "Cannot write file \"" + file_ + "\". " + failure.Reason);
        }
        // A retry then makes the entry once.
        EXPECT_EQ(ReadBytes(file_), "K;V\r\nold;1\r\n") << failure.Reason;
    }
}

TEST_F(AppendToFileTest, ACutOffEntryThatCannotBeTakenBackIsReported) {
    class NeitherWrittenNorTakenBack : public FailingFileCalls {
    public:
        NeitherWrittenNorTakenBack()
            : FailingFileCalls(kDiskFilledUp.Step, kDiskFilledUp.Error) {}
        int Truncate(const std::string&, unsigned long long) const override { return -1; }
    };
    WriteBytes(file_, "K;V\r\n");
    try {
        AppendToFile(file_, "abcdef\r\n", "\r\n", NeitherWrittenNorTakenBack());
        FAIL() << "appended";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Reason(), kDiskFilledUp.Reason + "; the file now ends in a cut-off entry");
    }
    EXPECT_EQ(ReadBytes(file_), "K;V\r\nabcd");
}

}  // namespace
}  // namespace tavisto
