// csvtable on names that are no regular file: what the name is instead, told without waiting.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CsvTableProgram.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

TEST_F(CsvTableProgram, ANameThatIsNoFileIsToldForWhatItIs) {
    fs::create_directory(folder_.File("kalulog.csv"));
    ASSERT_EQ(::mkfifo(folder_.File("pipe.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder_.File("zero.csv"));
    const struct {
        const char* name;
        const char* what;
    } cases[] = {
        {"kalulog.csv", "It is a folder, not a regular file"},
        // Opened, a pipe would hold the command up until something writes to it.
        {"pipe.csv", "It is a pipe, not a regular file"},
        {"zero.csv", "It is a device, not a regular file"},
        {"none.csv", "No such file"},
    };
    for (const auto& c : cases) {
        const std::string name = folder_.File(c.name);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"row", name, "0"}, {"count", name}}) {
            const Outcome outcome = Run(arguments);
            EXPECT_EQ(outcome.Status, 1) << c.name;
            EXPECT_EQ(outcome.Out, "") << c.name;
            // Where several FILEs may be given, a folder stands for the logs below it.
            EXPECT_EQ(outcome.Err,
                      arguments[0] == "count" && fs::is_directory(name)
                          ? "No kalulog.csv in the folder \"" + name + "\" or below it\n"
                          : "Cannot open file \"" + name + "\". " + c.what + "\n")
                << testing::PrintToString(arguments);
        }
    }
}

// A folder that cannot be listed is passed over; the logs beside it are read.
TEST_F(CsvTableProgram, PassesOverAFolderThatCannotBeListed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
    folder_.Write("kalulog.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\na;;;\r\n");
    fs::create_directory(folder_.File("zu"));
    folder_.Write("zu/kalulog.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\nb;;;\r\nc;;;\r\n");
    fs::permissions(folder_.File("zu"), fs::perms::none);
    const Outcome outcome = Run({"count", folder_.Path().string()});
    fs::permissions(folder_.File("zu"), fs::perms::owner_all);
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "1\n");
}

// A log that cannot be read among several is named, and nothing is printed.
TEST_F(CsvTableProgram, NamesALogThatCannotBeReadAmongSeveral) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string log = "KALU;DATUM;ANWENDUNG;BENUTZER\r\na;;;\r\n";
    const std::string readable = folder_.Write("a.csv", log);
    const std::string closed = folder_.Write("b.csv", log);
    fs::permissions(closed, fs::perms::none);
    for (const char* command : {"dump", "count", "lines"}) {
        const Outcome outcome = Run({command, readable, closed});
        EXPECT_EQ(outcome.Status, 1) << command;
        EXPECT_EQ(outcome.Out, "") << command;
        EXPECT_EQ(outcome.Err, "Cannot open file \"" + closed + "\". Permission denied\n");
    }
}

}  // namespace
}  // namespace tavisto
