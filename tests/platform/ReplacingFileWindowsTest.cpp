// Replacing a file's contents on Windows: what the new file keeps of the old one, which files
// are refused, and what a failure leaves behind.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "platform/HostFiles.h"
#include "platform/ReplacingFile.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"
#include "tests/FailingFileCalls.h"
#include "tests/UniqueFolder.h"
#include "tests/WindowsFolders.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// Opens through HostPath, the same way the helpers open files. It reads in binary mode, and a file
// that cannot be opened reads as empty.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(HostPath(file), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replace(const std::string& name, const std::string& bytes,
             const TFileCalls& calls = SystemFileCalls()) {
    TReplacingFile file(name, calls);
    file.Write(bytes);
    file.Commit();
}

// GetFileAttributesW returns INVALID_FILE_ATTRIBUTES for a name it cannot reach.
DWORD AttributesOf(const std::string& name) {
    return GetFileAttributesW(WideFileName(name).c_str());
}

// A handle on a file as another program holds it, closed at the end of the scope.
class OtherProgram {
public:
    // OPEN_EXISTING means holding never creates the file. A sharing value of 0 denies every other
    // open for as long as the handle stays open.
    OtherProgram(const std::string& name, DWORD access, DWORD sharing)
        : handle_(CreateFileW(WideFileName(name).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OtherProgram() { Close(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Can be called more than once: the handle is reset after closing, so the destructor does not
    // close it a second time.
    void Close() {
        if (Holds()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

class ReplacingFileWindows : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeUniqueFolder("tavisto-replace");
        file_ = Write("log.csv", kOld);
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = folder_ + "\\" + name;
        std::ofstream(HostPath(file), std::ios::binary) << bytes;
        return file;
    }
    std::set<std::string> Names(const std::string& folder) const { return NamesIn(folder); }

    static constexpr const char* kOld = "K;V\r\nold;1\r\n";
    static constexpr const char* kNew = "K;V\r\nnew;2\r\n";
    std::string folder_;
    std::string file_;
};

// Covers both paths: replacing a file that exists, and moving a new file into a place where no
// file was.
TEST_F(ReplacingFileWindows, AnOldFileIsReplacedAndANewOneMovedIntoPlace) {
    Replace(file_, kNew);
    Replace(folder_ + "\\fresh.csv", kNew);
    EXPECT_EQ(ReadBytes(file_), kNew);
    EXPECT_EQ(ReadBytes(folder_ + "\\fresh.csv"), kNew);
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"fresh.csv", "log.csv"}));
}

TEST_F(ReplacingFileWindows, TheNewFileKeepsTheOldOnesAttributes) {
    // ARCHIVE is set as well, but only HIDDEN is checked afterwards.
    ASSERT_TRUE(SetFileAttributesW(WideFileName(file_).c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    Replace(file_, kNew);
    EXPECT_EQ(ReadBytes(file_), kNew);
    EXPECT_TRUE(AttributesOf(file_) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(ReplacingFileWindows, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    ASSERT_TRUE(SetFileAttributesW(WideFileName(file_).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        Replace(file_, kNew);
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Reason(), SystemErrorText(ERROR_ACCESS_DENIED));
        // The message is checked in full: the quoted path followed by the system's text.
        EXPECT_EQ(error.Message(), "Cannot write file \"" + file_ + "\". " + error.Reason());
    }
    EXPECT_EQ(ReadBytes(file_), kOld);
    EXPECT_TRUE(AttributesOf(file_) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
}

// Another program opens the file without sharing it before the replacement starts, or while the
// new contents are written: either way the system's reason is told and nothing is lost.
TEST_F(ReplacingFileWindows, AFileHeldOpenWithoutSharingIsReportedAndNothingIsLost) {
    // On the first pass the handle is taken before the TReplacingFile exists. On the second it is
    // taken after Write and before Commit. Either way the unique_ptr closes it when the try block
    // is left, so ReadBytes can open the file.
    for (const bool heldFromTheStart : {true, false}) {
        try {
            std::unique_ptr<OtherProgram> other;
            if (heldFromTheStart) other = std::make_unique<OtherProgram>(file_, GENERIC_READ, 0);
            TReplacingFile file(file_);
            file.Write(kNew);
            if (!heldFromTheStart) other = std::make_unique<OtherProgram>(file_, GENERIC_READ, 0);
            // An ASSERT here returns from the whole test, so a failed open never reaches other->
            // with a null pointer.
            ASSERT_TRUE(other->Holds());
            file.Commit();
            ADD_FAILURE() << "replaced a file held open";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Reason(), SystemErrorText(ERROR_SHARING_VIOLATION)) << heldFromTheStart;
        }
        EXPECT_EQ(ReadBytes(file_), kOld);
        EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
    }
}

TEST_F(ReplacingFileWindows, AReaderThatSharesTheFileDoesNotStopTheReplacement) {
    // Read, write and delete sharing together allow the file to be replaced while this handle
    // stays open.
    const OtherProgram reader(file_, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader.Holds());
    Replace(file_, kNew);
    EXPECT_EQ(ReadBytes(file_), kNew);
}

TEST_F(ReplacingFileWindows, AFolderIsRefused) {
    fs::create_directory(HostPath(folder_ + "\\folder.csv"));
    EXPECT_THROW(Replace(folder_ + "\\folder.csv", kNew), EInOutError);
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"folder.csv", "log.csv"}));
}

// Each pass uses fresh calls and then checks the folder, so a file left behind by one step fails
// at that step.
TEST_F(ReplacingFileWindows, AFailureBeforeTheRenameLeavesTheOldFileAndNoNewContents) {
    for (const InjectedFailure& c : kFailuresBeforeTheRename) {
        const FailingFileCalls calls(c.Step, c.Error);
        try {
            Replace(file_, kNew, calls);
            ADD_FAILURE() << c.Reason << ": did not fail";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Reason(), c.Reason);
        }
        EXPECT_EQ(ReadBytes(file_), kOld);
        EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
    }
}

// Names beyond the ANSI code page, and a path longer than MAX_PATH: created, replaced, copied
// the same safe way and deleted.
TEST_F(ReplacingFileWindows, NamesBeyondTheAnsiCodePageAndLongPathsWork) {
    // The two 120-character parts add 242 characters before folder_ and the file name are counted,
    // which is beyond MAX_PATH (260).
    const std::string longFolder =
        folder_ + "\\" + std::string(120, 'a') + "\\" + std::string(120, 'b');
    for (const std::string& folder : {folder_ + "\\\xC5\x81ukasz",
                                      folder_ + "\\Pr\xC3\xBC"
                                                "fung \xC3\x84rger",
                                      longFolder}) {
        ASSERT_TRUE(ForceDirectories(folder)) << folder;
        const std::string name = folder + "\\kalulog.csv";
        Replace(name, kOld);
        Replace(name, kNew);
        CopyFileSafely(name, folder + "\\Backup.csv");
        EXPECT_EQ(ReadBytes(name), kNew) << name;
        EXPECT_EQ(ReadBytes(folder + "\\Backup.csv"), kNew) << name;
        EXPECT_TRUE(FileExists(name)) << name;
        // kNew is 12 bytes, three text characters, the seven of "new;2" and two CRLF pairs, so the
        // stamp must show exactly 12.
        EXPECT_EQ(FileStampOf(name).Size, std::string(kNew).size()) << name;
        EXPECT_EQ(Names(folder), (std::set<std::string>{"Backup.csv", "kalulog.csv"})) << name;
        EXPECT_TRUE(RemoveFile(name)) << name;
        EXPECT_FALSE(FileExists(name)) << name;
    }
    // The check looks at folder_ itself, so the first non-ASCII name must have been created with
    // its bytes intact.
    EXPECT_TRUE(Names(folder_).contains("\xC5\x81ukasz"));
}

}  // namespace
}  // namespace tavisto
