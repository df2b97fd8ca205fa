// Settings files that POSIX can make unreadable: a pipe, and a file without read permission.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "IniFolder.h"
#include "platform/IniFile.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// A default that no case's file holds, so a result equal to it shows the lookup fell back instead
// of reading a value.
constexpr const char* kDefault = "<default>";

TEST(IniFile, PipeInsteadOfFileGivesTheDefaultWithoutBlocking) {
    const IniFolder folder;
    // mkfifo puts a named pipe where the settings file would be; a blocking open of a pipe for
    // reading waits for a writer, so the test only finishes if the read neither blocks nor reads.
    ASSERT_EQ(mkfifo(folder.Path("tavisto.ini").c_str(), 0600), 0);
    const TIniFile ini(folder.Path("tavisto.ini"));
    EXPECT_EQ(ini.ReadString("Pfade", "LogPath", kDefault), kDefault);
}

TEST(IniFile, UnreadableFileGivesTheDefault) {
    // Root passes permission checks, so the file would stay readable and this case could not
    // arise.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const IniFolder folder;
    const std::string name = folder.Write("[Pfade]\nLogPath=a\n");
    fs::permissions(name, fs::perms::none);
    EXPECT_EQ(TIniFile(name).ReadString("Pfade", "LogPath", kDefault), kDefault);
}

}  // namespace
}  // namespace tavisto
