/*
 * Checks how TIniFile::ReadString finds a value in a settings file. Each ReadCase holds the file's
 * bytes, a section, a key and the expected result; the parameterized test writes the bytes through
 * IniFolder, opens a TIniFile on that path and compares. The cases fix the lookup rules: names
 * match ignoring ASCII case only, the first matching key wins while repeated sections are still
 * searched, blanks and one enclosing pair of like quotes go, a semicolon starts a comment only at
 * line start, and values are cut to 2047 bytes. The plain tests cover a missing file, a folder in
 * the file's place, and a file written after the TIniFile was made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IniFolder.h"
#include "platform/IniFile.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

// No case's file holds this text, so a result equal to it means the key was not found, which
// EmptyValueIsNotTheDefault tells apart from an empty value.
constexpr const char* kDefault = "<default>";

// One row of the table; name labels the test both through PrintTo and through the name generator
// of the instantiation, so it must be a valid, unique test name.
struct ReadCase {
    const char* name;
    std::string content;
    std::string section;
    std::string ident;
    std::string expected;

    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class IniReadStringTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadStringTest, FindsValuesLikeTheProfileReader) {
    const ReadCase& c = GetParam();
    const IniFolder folder;
    // Write creates tavisto.ini even for empty content, so every case reads a file that exists,
    // EmptyFile included.
    const TIniFile ini(folder.Write(c.content));
    EXPECT_EQ(ini.ReadString(c.section, c.ident, kDefault), c.expected);
}

// 3000 bytes, past the 2047-byte cut, so the cut cases show exactly where a long value ends,
// quoted or not.
const std::string kLong(3000, 'x');

// CaseFoldIsAsciiOnly uses two bytes outside ASCII that only a fold beyond ASCII would match;
// ZeroByteKept passes the length 20 (8 for the header, 8 for the key and equals, 4 for "a", zero,
// "b" and the line end) so the string keeps its zero byte; HugeLineBeforeTheKey shows a
// 200000-byte line does not stop the search.
INSTANTIATE_TEST_SUITE_P(
    Lookup, IniReadStringTest,
    testing::Values(
        ReadCase{"Plain", "[Pfade]\nLogPath=D:\\Logs\n", "Pfade", "LogPath", "D:\\Logs"},
        ReadCase{"NamesIgnoreCase", "[PFADE]\nlogpath=x\n", "pfade", "LOGPATH", "x"},
        ReadCase{"CaseFoldIsAsciiOnly", "[P\xC4]\nk=x\n", "P\xE4", "k", kDefault},
        ReadCase{"FirstKeyWins", "[Pfade]\nLogPath=a\nLogPath=b\n", "Pfade", "LogPath", "a"},
        ReadCase{"FirstSectionWins", "[Pfade]\nLogPath=a\n[Pfade]\nLogPath=b\n", "Pfade", "LogPath",
                 "a"},
        ReadCase{"RepeatedSectionStillSearched", "[Pfade]\nOther=1\n[X]\n[pfade]\nLogPath=b\n",
                 "Pfade", "LogPath", "b"},
        ReadCase{"KeyOfAnotherSection", "[Other]\nLogPath=a\n[Pfade]\nX=1\n", "Pfade", "LogPath",
                 kDefault},
        ReadCase{"KeyBeforeAnySection", "LogPath=a\n[Pfade]\n", "Pfade", "LogPath", kDefault},
        ReadCase{"SectionMissing", "[Other]\nLogPath=a\n", "Pfade", "LogPath", kDefault},
        ReadCase{"KeyMissing", "[Pfade]\n", "Pfade", "LogPath", kDefault},
        ReadCase{"EmptyFile", "", "Pfade", "LogPath", kDefault},
        ReadCase{"EmptyValueIsNotTheDefault", "[Pfade]\nLogPath=\n", "Pfade", "LogPath", ""},
        ReadCase{"BlankValueIsEmpty", "[Pfade]\nLogPath=  \t\n", "Pfade", "LogPath", ""},
        ReadCase{"BlanksTrimmed", "  [ Pfade ]  \n\t LogPath \t=  D:\\My Logs \t\n", "Pfade",
                 "LogPath", "D:\\My Logs"},
        ReadCase{"CrLfLineEnds", "[Pfade]\r\nLogPath=D:\\Logs\r\nX=1\r\n", "Pfade", "LogPath",
                 "D:\\Logs"},
        ReadCase{"LastLineWithoutEnd", "[Pfade]\nLogPath=D:\\Logs", "Pfade", "LogPath", "D:\\Logs"},
        ReadCase{"DoubleQuotesRemoved", "[Pfade]\nLogPath=\" D:\\Logs \"\n", "Pfade", "LogPath",
                 " D:\\Logs "},
        ReadCase{"SingleQuotesRemoved", "[Pfade]\nLogPath='D:\\Logs'\n", "Pfade", "LogPath",
                 "D:\\Logs"},
        ReadCase{"OnlyOnePairRemoved", "[Pfade]\nLogPath=\"\"a\"\"b\"\"\n", "Pfade", "LogPath",
                 "\"a\"\"b\""},
        ReadCase{"OnlyQuotesEnclose", "[Pfade]\nLogPath=\\\\srv\\logs\\\n", "Pfade", "LogPath",
                 "\\\\srv\\logs\\"},
        ReadCase{"TwoQuotesGiveEmpty", "[Pfade]\nLogPath=\"\"\n", "Pfade", "LogPath", ""},
        ReadCase{"MismatchedQuotesKept", "[Pfade]\nLogPath=\"D:\\Logs'\n", "Pfade", "LogPath",
                 "\"D:\\Logs'"},
        ReadCase{"LoneQuoteKept", "[Pfade]\nLogPath=\"\n", "Pfade", "LogPath", "\""},
        ReadCase{"InnerQuotesKept", "[Pfade]\nLogPath=a \"b\"\n", "Pfade", "LogPath", "a \"b\""},
        ReadCase{"CommentLine", "[Pfade]\n;LogPath=a\n  ; LogPath=b\nLogPath=c\n", "Pfade",
                 "LogPath", "c"},
        ReadCase{"CommentIsNoKey", "[Pfade]\n;LogPath=a\n", "Pfade", ";LogPath", kDefault},
        ReadCase{"SemicolonInsideValue", "[Pfade]\nLogPath=a ; b\n", "Pfade", "LogPath", "a ; b"},
        ReadCase{"SplitAtFirstEquals", "[Pfade]\nLogPath==a=b\n", "Pfade", "LogPath", "=a=b"},
        ReadCase{"LineWithoutEqualsIgnored", "[Pfade]\nLogPath\nLogPath=a\n", "Pfade", "LogPath",
                 "a"},
        ReadCase{"UnclosedHeaderIsNoSection", "[Pfade]\n[Other\nLogPath=a\n", "Pfade", "LogPath",
                 "a"},
        ReadCase{"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF[Pfade]\nLogPath=a\n", "Pfade", "LogPath",
                 "a"},
        ReadCase{"BytesPassedThrough",
                 "[Pfade]\nLogPath=D:\\Pr\xFC"
                 "fung\n",
                 "Pfade", "LogPath",
                 "D:\\Pr\xFC"
                 "fung"},
        ReadCase{"ZeroByteKept", std::string("[Pfade]\nLogPath=a\0b\n", 20), "Pfade", "LogPath",
                 std::string("a\0b", 3)},
        ReadCase{"ValueCutAt2047", "[Pfade]\nLogPath=" + kLong + "\n", "Pfade", "LogPath",
                 kLong.substr(0, 2047)},
        ReadCase{"QuotedValueCutAt2047", "[Pfade]\nLogPath=\"" + kLong + "\"\n", "Pfade", "LogPath",
                 kLong.substr(0, 2047)},
        ReadCase{"HugeLineBeforeTheKey",
                 "[Pfade]\nNoise=" + std::string(200000, 'n') + "\nLogPath=a\n", "Pfade", "LogPath",
                 "a"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The TIniFile is made on a path that does not exist, so neither construction nor ReadString needs
// the file; FileName returns the path as given.
TEST(IniFile, MissingFileGivesTheDefault) {
    const IniFolder folder;
    const TIniFile ini(folder.Path("absent.ini"));
    EXPECT_EQ(ini.FileName(), folder.Path("absent.ini"));
    EXPECT_EQ(ini.ReadString("Pfade", "LogPath", kDefault), kDefault);
}

// A directory under the file's name must give the default just as a missing file does.
TEST(IniFile, FolderInsteadOfFileGivesTheDefault) {
    const IniFolder folder;
    fs::create_directory(folder.Path("tavisto.ini"));
    const TIniFile ini(folder.Path("tavisto.ini"));
    EXPECT_EQ(ini.ReadString("Pfade", "LogPath", kDefault), kDefault);
}

// The TIniFile exists before the file, and each ReadString after a Write sees the new content, so
// no copy of the file is kept between reads.
TEST(IniFile, EveryReadSeesTheFileAsItIsNow) {
    const IniFolder folder;
    const TIniFile ini(folder.Path("tavisto.ini"));
    EXPECT_EQ(ini.ReadString("Pfade", "LogPath", kDefault), kDefault);
    folder.Write("[Pfade]\nLogPath=first\n");
    EXPECT_EQ(ini.ReadString("Pfade", "LogPath", kDefault), "first");
    folder.Write("[Pfade]\nLogPath=second\n");
    EXPECT_EQ(ini.ReadString("Pfade", "LogPath", kDefault), "second");
}

}  // namespace
}  // namespace tavisto
