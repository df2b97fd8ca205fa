/*
 * Checks that a TStringList refuses an index outside it, with a message that names that index, and
 * that saving writes every line followed by CRLF, replacing a longer old file entirely.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/StringList.h"
#include "tests/UniqueFolder.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST(TStringList, AnIndexOutsideTheListIsRefused) {
    TStringList lines;
    lines.Add("a");
    EXPECT_EQ(lines[0], "a");
    // With one entry only index 0 is valid, so both -1 and 1 must raise.
    for (const int index : {-1, 1}) {
        try {
            lines[index];
            ADD_FAILURE() << index;
        } catch (const EListError& error) {
            EXPECT_EQ(error.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
}

TEST(TStringList, SavedLinesEachEndInCrLfAndReplaceTheFile) {
    const std::string folder = MakeUniqueFolder("tavisto-list");
    const std::string file = folder + "/lines.csv";
    // The old text is 38 bytes, longer than the 15 bytes saved, so any part of it left in place
    // would show in the comparison.
    std::ofstream(file) << "old contents, longer than the new ones";
    TStringList lines;
    // The empty line becomes a bare CRLF. The quoted line keeps its inner CR and LF unchanged and
    // gets a CRLF of its own: 5 + 2 + 8 makes 15 bytes.
    for (const char* text : {"a;b", "", "\"x\r\ny\""}) lines.Add(text);
    lines.SaveToFile(file);
    std::string saved;
    {
        std::ifstream in(file, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(saved, "a;b\r\n\r\n\"x\r\ny\"\r\n");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavisto
