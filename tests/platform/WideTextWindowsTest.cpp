/*
 * Checks conversions between UTF-8 and UTF-16 file names, how bytes that are not valid UTF-8 are
 * read, and how paths gain or lose the long-path prefix.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/WideText.h"

namespace tavisto {
namespace {

TEST(WideText, Utf8NamesBecomeUtf16AndBack) {
    const std::string name =
        "C:\\Users\\\xC5\x81ukasz\\Pr\xC3\xBC"
        "fung \xE2\x82\xAC";
    EXPECT_EQ(WideFromUtf8(name), L"C:\\Users\\\u0141ukasz\\Pr\u00FCfung \u20AC");
    // A round trip must give back exactly the same bytes.
    EXPECT_EQ(Utf8FromWide(WideFromUtf8(name)), name);
}

// The suite writes its settings in Windows-1252: a text that is not UTF-8 is read that way.
TEST(WideText, TextThatIsNotUtf8IsReadAsWindows1252) {
    EXPECT_EQ(WideFromUtf8("D:\\Pr\xFC"
                           "fung \xC4rger \x80"),
              L"D:\\Pr\u00FCfung \u00C4rger \u20AC");
}

TEST(WideText, LongPathsTakeTheirUnlimitedForm) {
    EXPECT_EQ(LongPathForm(L"C:\\logs\\kalulog.csv"), L"\\\\?\\C:\\logs\\kalulog.csv");
    // A UNC path gets the prefix with UNC in place of its leading double backslash.
    EXPECT_EQ(LongPathForm(L"\\\\server\\share\\kalulog.csv"),
              L"\\\\?\\UNC\\server\\share\\kalulog.csv");
    // A path that already has the prefix is left as it is.
    EXPECT_EQ(LongPathForm(L"\\\\?\\C:\\logs"), L"\\\\?\\C:\\logs");
    EXPECT_EQ(WithoutLongPathPrefix(L"\\\\?\\C:\\logs"), L"C:\\logs");
    EXPECT_EQ(WithoutLongPathPrefix(L"\\\\?\\UNC\\server\\share"), L"\\\\server\\share");
    EXPECT_EQ(WithoutLongPathPrefix(L"C:\\logs"), L"C:\\logs");

    EXPECT_EQ(WideFileName("C:\\logs\\kalulog.csv"), L"C:\\logs\\kalulog.csv");
    const std::string longName = "C:\\" + std::string(300, 'a') + "\\..\\kalulog.csv";
    EXPECT_EQ(WideFileName(longName), L"\\\\?\\C:\\kalulog.csv");
}

}  // namespace
}  // namespace tavisto
