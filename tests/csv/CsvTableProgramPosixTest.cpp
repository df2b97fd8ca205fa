// csvtable on names that are no regular file: what the name is instead, told without waiting.

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace tavisto
