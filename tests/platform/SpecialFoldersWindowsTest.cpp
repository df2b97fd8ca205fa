#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"
#include "platform/WideText.h"

namespace tavisto {
namespace {

// The shell's roaming folder is the one Windows names in APPDATA for the user's programs.
TEST(SpecialFolderLocation, AppDataIsTheShellsRoamingFolder) {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    const std::string roaming = SpecialFolderLocation(kCsidlAppData);
    EXPECT_EQ(roaming, Utf8FromWide(appData));
    EXPECT_TRUE(DirectoryExists(roaming)) << roaming;
}

}  // namespace
}  // namespace tavisto
