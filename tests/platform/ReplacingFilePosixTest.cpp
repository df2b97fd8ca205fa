// Replacing a file's contents: what the new file keeps of the old one, and what a failure at
// each step leaves behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/ReplacingFile.h"
#include "tests/ChildProcess.h"
#include "tests/FailingFileCalls.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;
using namespace childprocess;
using FailingCalls = FailingFileCalls;
using Step = FailingFileCalls::Step;

// Reads the whole file in binary mode, so the CRLF endings of kOld and kNew are compared byte for
// byte. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file-type
// bits. The result of stat is not checked, so a name that stat cannot reach yields 0 because
// status starts zeroed.
unsigned ModeOf(const std::string& name) {
    struct stat status {};
    ::stat(name.c_str(), &status);
    return status.st_mode & 07777;
}

// Calls Write and then Commit in that order. The default SystemFileCalls temporary lives until the
// call returns, so calls stays valid for the file object's whole life.
void Replace(const std::string& name, const std::string& bytes,
             const TFileCalls& calls = SystemFileCalls()) {
    TReplacingFile file(name, calls);
    file.Write(bytes);
    file.Commit();
}

class ReplacingFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why the string's own
        // writable data is passed. If it fails, ASSERT stops the test before any path is used.
        std::string buffer = (fs::temp_directory_path() / "tavisto-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(buffer.data()), nullptr);
        folder_ = buffer;
        file_ = Write("log.csv", kOld);
    }
    // remove_all also takes the links, subfolders and pipes that single tests create in the
    // folder.
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = folder_ + "/" + name;
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // Lists only the direct entries of the folder. The tests compare this set to prove that no
    // temporary or stray file was left behind.
    std::set<std::string> Names(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Both texts use CRLF and are the same length, so only a faithful binary replacement passes
    // ReadBytes.
    static constexpr const char* kOld = "K;V\r\nold;1\r\n";
    static constexpr const char* kNew = "K;V\r\nnew;2\r\n";
    std::string folder_;
    std::string file_;
};

TEST_F(ReplacingFileTest, ThePermissionBitsOfTheOldFileStay) {
    // The same file is replaced on each pass, after a fresh chmod, so each check sees the mode
    // just set and not one left by the previous pass. For example, 0604 has others' read without
    // group read, which a fixed default would not produce.
    for (const unsigned mode : {0600u, 0640u, 0604u, 0750u}) {
        ::chmod(file_.c_str(), mode);
        Replace(file_, kNew);
        EXPECT_EQ(ModeOf(file_), mode) << std::oct << mode;
        EXPECT_EQ(ReadBytes(file_), kNew);
    }
}

TEST_F(ReplacingFileTest, ANewFileTakesTheModeTheUmaskAllows) {
    // 027 clears group write and every bit for others. The old mask is restored right after the
    // Replace, so later tests run under it.
    const mode_t previous = ::umask(027);
    Replace(folder_ + "/fresh.csv", kNew);
    ::umask(previous);
    EXPECT_EQ(ModeOf(folder_ + "/fresh.csv"), 0640u);
}

TEST_F(ReplacingFileTest, OwnerAndGroupStayWhereTheProcessMaySetThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    // kNobody and kNoGroup differ from root, so a replacement made by root that kept its own ids
    // would fail these checks.
    ASSERT_EQ(::chown(file_.c_str(), kNobody, kNoGroup), 0);
    Replace(file_, kNew);
    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNoGroup);
}

TEST_F(ReplacingFileTest, ACopyBelongsToTheOwnerOfItsSourceAndShowsNoMore) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    // A backup that root makes of a user's private log is that user's to read.
    ASSERT_EQ(::chown(file_.c_str(), kNobody, kNoGroup), 0);
    ::chmod(file_.c_str(), 0600);
    const std::string copy = folder_ + "/copy.csv";
    // An empty list is the expected result of a copy made without any trouble.
    EXPECT_EQ(CopyFileSafely(file_, copy), std::vector<std::string>{});
    struct stat status {};
    ASSERT_EQ(::stat(copy.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNoGroup);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(copy), kOld);
}

TEST_F(ReplacingFileTest, ASymbolicLinkStaysALinkAndTheFileItLeadsToIsReplaced) {
    // chain points to links/relative, which points to ../log.csv. That relative target is read
    // from the links folder, not from folder_, so only a correct resolution reaches log.csv.
    fs::create_directories(folder_ + "/links");
    fs::create_symlink("../log.csv", folder_ + "/links/relative");
    fs::create_symlink(folder_ + "/links/relative", folder_ + "/chain");
    Replace(folder_ + "/chain", kNew);
    EXPECT_TRUE(fs::is_symlink(folder_ + "/chain"));
    EXPECT_TRUE(fs::is_symlink(folder_ + "/links/relative"));
    EXPECT_EQ(ReadBytes(file_), kNew);
    // The checks on both folders show that no temporary file was left beside the link or beside
    // its target.
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"chain", "links", "log.csv"}));
    EXPECT_EQ(Names(folder_ + "/links"), std::set<std::string>{"relative"});
}

TEST_F(ReplacingFileTest, ALinkToAMissingFileCreatesThatFile) {
    // The link's relative target resolves inside folder_, so the new file must appear as
    // folder_/target.csv while the link itself stays.
    fs::create_symlink("target.csv", folder_ + "/dangling");
    Replace(folder_ + "/dangling", kNew);
    EXPECT_TRUE(fs::is_symlink(folder_ + "/dangling"));
    EXPECT_EQ(ReadBytes(folder_ + "/target.csv"), kNew);
}

TEST_F(ReplacingFileTest, AFileTheUserMayNotWriteIsNotReplaced) {
    // Root ignores permissions, so the attempt runs as an ordinary user in a child.
    fs::permissions(folder_, fs::perms::all);
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        // Giving the file away means the ordinary user in the child does not own it either.
        ASSERT_EQ(::chown(file_.c_str(), kNobody, kNoGroup), 0);
    }
    // outcome is the lambda's return value as the parent reads it: 0 means refused with EACCES
    // text, 1 means replaced, 2 means another reason, and 3 means the user switch was not
    // possible.
    const int outcome = RunInChild([&] {
        if (!BecomeOrdinaryUser()) return 3;
        try {
            Replace(file_, kNew);
            return 1;
        } catch (const EInOutError& error) {
            return error.Reason() == "Permission denied" ? 0 : 2;
        }
    });
    if (outcome == 3) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(outcome, 0) << "1: replaced, 2: another reason";
    EXPECT_EQ(ReadBytes(file_), kOld);
    EXPECT_EQ(ModeOf(file_), 0444u);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
}

TEST_F(ReplacingFileTest, TargetsThatCannotBeReplacedAreRefusedWithTheSystemsReason) {
    fs::create_directories(folder_ + "/folder.csv");
    // The pipe is created with mkfifo, so it is a target that exists but is not a regular file.
    ASSERT_EQ(::mkfifo((folder_ + "/pipe.csv").c_str(), 0644), 0);
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {folder_ + "/folder.csv", "Is a directory"},
        {folder_ + "/pipe.csv", "Invalid argument"},
        {folder_ + "/" + std::string(300, 'n'), "File name too long"},
        {folder_ + "/missing/log.csv", "No such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            Replace(c.name, kNew);
            ADD_FAILURE() << c.name << " was written";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Reason(), c.reason) << c.name;
            EXPECT_NE(error.Message().find(c.reason), std::string::npos) << error.Message();
        }
    }
    // Only the folder and pipe created above remain beside log.csv: no case left a temporary file,
    // and missing/ was not created.
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"folder.csv", "log.csv", "pipe.csv"}));
}

TEST_F(ReplacingFileTest, ALongNameStillFindsRoomForTheNewContents) {
    // 255 bytes is the usual longest single name, so whatever name holds the new contents before
    // the rename must also fit next to it.
    const std::string name = folder_ + "/" + std::string(255, 'n');
    Replace(name, kNew);
    EXPECT_EQ(ReadBytes(name), kNew);
}

TEST_F(ReplacingFileTest, AFullDiskLeavesTheOldFileAndNoNewContents) {
    const std::string big(256 * 1024, 'x');
    const int outcome = RunInChild([&] {
        // The limit applies only inside the child. Writing 256 KiB against a 4096-byte limit fails
        // with EFBIG, whose text is "File too large".
        LimitFileSize(4096);
        try {
            Replace(file_, big);
            return 1;
        } catch (const EInOutError& error) {
            return error.Reason() == "File too large" ? 0 : 2;
        }
    });
    EXPECT_EQ(outcome, 0) << "1: written, 2: another reason";
    EXPECT_EQ(ReadBytes(file_), kOld);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
}

TEST_F(ReplacingFileTest, ContentsThatWereNotCommittedAreDropped) {
    {
        // The scope ends without Commit, so the destructor alone must discard the 200 KiB already
        // written.
        TReplacingFile file(file_);
        file.Write(std::string(200 * 1024, 'x'));
    }
    EXPECT_EQ(ReadBytes(file_), kOld);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
}

// ---- Failures injected into the system calls

TEST_F(ReplacingFileTest, AFailureBeforeTheRenameLeavesTheOldFileAndNoNewContents) {
    // Each pass builds its own FailingCalls and then checks the folder, so a leftover from one
    // step would show before the next step runs.
    for (const InjectedFailure& c : kFailuresBeforeTheRename) {
        const FailingCalls calls(c.Step, c.Error);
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

TEST_F(ReplacingFileTest, AFolderThatCannotBeSyncedIsAWarningOnceTheNewFileIsInPlace) {
    // Once renamed, the new file is the file: reporting a failure would have the caller try
    // again and write twice.
    const FailingCalls calls(Step::SyncFolder, EACCES);
    TReplacingFile file(file_, calls);
    file.Write(kNew);
    EXPECT_NO_THROW(file.Commit());
    ASSERT_EQ(file.Warnings().size(), 1u);
    EXPECT_EQ(file.Warnings()[0],
              "The folder could not be synced, so the new contents may not yet be safe from a "
              "power failure: Permission denied");
    EXPECT_EQ(ReadBytes(file_), kNew);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"log.csv"});
}

// Watches what the new contents look like while they are written.
class ObservingCalls : public TFileCalls {
public:
    // The first call first creates a file under the chosen name, so the exclusive create fails and
    // the writer must pick another name. taken_ keeps that first name so the test can check the
    // other writer's bytes survived.
    int CreateExclusive(const std::string& name, unsigned mode) const override {
        // Another writer takes the first name chosen; it must not be opened or emptied.
        if (clashes_++ == 0) std::ofstream(name, std::ios::binary) << "other writer";
        if (clashes_ == 1) taken_ = name;
        return TFileCalls::CreateExclusive(name, mode);
    }
    // The mode is read on every call, so the last value recorded is the mode of the staged file
    // while it is being written.
    long Write(int descriptor, const char* data, std::size_t size) const override {
        struct stat status {};
        ::fstat(descriptor, &status);
        modeWhileWriting_ = status.st_mode & 07777;
        // Short writes and an interrupted one, which the writer must carry on after.
        if (writes_++ == 1) {
            errno = EINTR;
            return -1;
        }
        return TFileCalls::Write(descriptor, data, std::min<std::size_t>(size, 4093));
    }

    // These fields are mutable because the overrides are const. The test reads them after Replace
    // returns.
    mutable int clashes_ = 0;
    mutable int writes_ = 0;
    mutable unsigned modeWhileWriting_ = 0;
    mutable std::string taken_;
};

TEST_F(ReplacingFileTest, NewContentsAreExclusiveAndPrivateAndWrittenWhole) {
    ::chmod(file_.c_str(), 0644);
    std::string bytes;
    // Numbers joined by ';' until there are at least 300000 bytes. No two chunks repeat, so a
    // chunk that was lost, doubled or misplaced changes the comparison.
    for (int i = 0; bytes.size() < 300'000; ++i) bytes += std::to_string(i) + ";";
    const ObservingCalls calls;
    Replace(file_, bytes, calls);
    EXPECT_EQ(ReadBytes(file_), bytes);
    // The staged file was 0600 while it was written, and only the finished file took the target's
    // 0644.
    EXPECT_EQ(calls.modeWhileWriting_, 0600u);
    EXPECT_EQ(ModeOf(file_), 0644u);
    // A count of 2 means exactly one retry after the clash.
    EXPECT_EQ(calls.clashes_, 2);
    EXPECT_EQ(ReadBytes(calls.taken_), "other writer");
}

}  // namespace
}  // namespace tavisto
