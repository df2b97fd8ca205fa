// csvtable as a Windows program: names beyond the ANSI code page in its UTF-16 command line, a
// read-only log, and a log that the suite holds open while csvtable reads it.

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "CsvTableProgram.h"
#include "platform/HostFiles.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"
#include "tests/WindowsFolders.h"

namespace tavisto {
namespace {

const std::string kHeader = "KALU;DATUM;ANWENDUNG;BENUTZER\r\n";
const std::string kOld = "alt;2005-12-31 23:59:59;Abrechnung;weber\r\n";
const std::string kNew =
    "neu;2006-01-02 10:00:00;Materialpr\xFC"
    "fung;M\xFC"
    "ller\r\n";

class CsvTableOnWindows : public CsvTableProgram {
protected:
    std::string WriteLogIn(const std::string& subfolder) {
        const std::string folder = Utf8Name(folder_.Path()) + "\\" + subfolder;
        EXPECT_TRUE(ForceDirectories(folder));
        const std::string log = folder + "\\kalulog.csv";
        std::ofstream(HostPath(log), std::ios::binary) << kHeader + kOld + kNew;
        return log;
    }
};

TEST_F(CsvTableOnWindows, LogsInFoldersBeyondTheAnsiCodePageAreReadAndWritten) {
    for (const std::string& subfolder :
         {std::string("\xC5\x81ukasz\\AppData\\Roaming"), std::string("Pr\xC3\xBC"
                                                                      "fung \xC3\x84rger")}) {
        const std::string log = WriteLogIn(subfolder);
        EXPECT_EQ(Run({"count", log}).Out, "2\n") << log;
        EXPECT_EQ(Run({"dump", log}).Out,
                  "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
                  "[\"alt\",\"2005-12-31 23:59:59\",\"Abrechnung\",\"weber\"]\n"
                  "[\"neu\",\"2006-01-02 10:00:00\",\"Materialpr\xC3\xBC"
                  "fung\",\"M\xC3\xBC"
                  "ller\"]\n")
            << log;
        const Outcome pruned = Run({"prune", log, "--before", "2006-01-01", "--backups", "3"});
        EXPECT_EQ(pruned.Out, "deleted 1, kept 1\n") << pruned.Err;
        const Outcome appended = Run({"append", log,
                                      "\xC5\x81"
                                      "ukasz",
                                      "2026-12-12 10:00:00", "Zeiterfassung", "\xC5\x81ukasz"});
        EXPECT_EQ(appended.Status, 0) << appended.Err;
        EXPECT_EQ(csvtest::ReadBytes(log), kHeader + kNew +
                                               "\xC5\x81ukasz;2026-12-12 10:00:00;Zeiterfassung;"
                                               "\xC5\x81ukasz\r\n");
        const std::string folder = log.substr(0, log.rfind('\\'));
        EXPECT_EQ(NamesIn(folder + "\\Backup"), std::set<std::string>{"kalulog.csv.0.bak"});
        EXPECT_EQ(csvtest::ReadBytes(folder + "\\Backup\\kalulog.csv.0.bak"),
                  kHeader + kOld + kNew);
    }
}

TEST_F(CsvTableOnWindows, AReadOnlyLogIsRefusedAndLeftAsItWas) {
    const std::string log = WriteLogIn("\xC5\x81ukasz");
    ASSERT_TRUE(SetFileAttributesW(WideFileName(log).c_str(), FILE_ATTRIBUTE_READONLY));
    const Outcome outcome = Run({"prune", log, "--before", "2006-01-01"});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err, "Unable to write to csv file " + log + ": " +
                               SystemErrorText(ERROR_ACCESS_DENIED) + "\n");
    EXPECT_EQ(csvtest::ReadBytes(log), kHeader + kOld + kNew);
    SetFileAttributesW(WideFileName(log).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The suite keeps the log open for writing, sharing it for reading and writing only.
TEST_F(CsvTableOnWindows, ALogHeldOpenByTheSuiteIsRead) {
    const std::string log = WriteLogIn(
        "Pr\xC3\xBC"
        "fung");
    const HANDLE suite =
        CreateFileW(WideFileName(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(suite, INVALID_HANDLE_VALUE);
    const Outcome outcome = Run({"count", log});
    CloseHandle(suite);
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "2\n");
}

}  // namespace
}  // namespace tavisto
