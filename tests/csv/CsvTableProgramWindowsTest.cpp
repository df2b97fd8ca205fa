// csvtable as a Windows program: names beyond the ANSI code page in its UTF-16 command line, a
// read-only log, and a log that the suite holds open while csvtable reads it.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// Also for an administrator, whose handle the attribute does not stop.
TEST_F(CsvTableOnWindows, AReadOnlyLogIsRefusedAndLeftAsItWas) {
    const std::string log = WriteLogIn("\xC5\x81ukasz");
    ASSERT_TRUE(SetFileAttributesW(WideFileName(log).c_str(), FILE_ATTRIBUTE_READONLY));
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"prune", log, "--before", "2006-01-01"},
             {"append", log, "x", "", "A", "b"},
         }) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.Status, 1) << arguments[0];
        EXPECT_EQ(outcome.Err, "Unable to write to csv file " + log + ": " +
                                   SystemErrorText(ERROR_ACCESS_DENIED) + "\n");
    }
    EXPECT_EQ(csvtest::ReadBytes(log), kHeader + kOld + kNew);
    SetFileAttributesW(WideFileName(log).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What the suite writes through a handle it holds would go to the old file after a prune, and be
// lost: a prune waits until the suite has closed the log. Appending goes on beside it.
TEST_F(CsvTableOnWindows, ALogTheSuiteHoldsOpenForWritingIsNotPruned) {
    const std::string log = WriteLogIn("gehalten");
    const HANDLE suite = CreateFileW(WideFileName(log).c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(suite, INVALID_HANDLE_VALUE);
    const Outcome refused = Run({"prune", log, "--before", "2006-01-01", "--backups", "3"});
    const Outcome appended = Run({"append", log, "x", "", "A", "b"});
    CloseHandle(suite);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, log +
                               " is held open for writing by another program; what it writes "
                               "after a prune would be lost. Prune it when that program has "
                               "closed it.\n");
    EXPECT_EQ(appended.Status, 0) << appended.Err;
    EXPECT_EQ(csvtest::ReadBytes(log), kHeader + kOld + kNew + "x;;A;b\r\n");
    EXPECT_FALSE(std::filesystem::exists(HostPath(log.substr(0, log.rfind('\\')) + "\\Backup")))
        << "the refused prune made no backup";

    const Outcome pruned = Run({"prune", log, "--before", "2006-01-01"});
    EXPECT_EQ(pruned.Out, "deleted 1, kept 2\n") << pruned.Err;
}

// The log reached under another drive letter is still the log: a copy is not written over it.
// Wine maps the whole Unix tree to Z:, so every file there has a second name; Windows needs an
// administrator for that, and the test skips itself.
TEST_F(CsvTableOnWindows, TheLogUnderAnotherDriveLetterIsStillTheLog) {
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) GTEST_SKIP() << "not under Wine";
    const std::string log = WriteLogIn("laufwerk");
    char* unixName = unixFileName(WideFileName(log).c_str());
    ASSERT_NE(unixName, nullptr);
    std::string other = "Z:" + std::string(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    std::replace(other.begin(), other.end(), '/', '\\');
    ASSERT_TRUE(FileStampOf(other).Exists) << other;

    const Outcome refused = Run({"save-as", log, other});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err,
              other + " is " + log + " itself; save-as writes a copy to another file.\n");
    EXPECT_EQ(csvtest::ReadBytes(log), kHeader + kOld + kNew);
}

// A name that Windows keeps for a device, in any folder, is no log; nothing is read or written.
TEST_F(CsvTableOnWindows, ReservedDeviceNamesAreNoFiles) {
    const std::string folder = Utf8Name(folder_.Path());
    for (const std::string& device : {folder + "\\NUL", folder + "\\AUX.csv", folder + "\\com1"}) {
        for (const auto& arguments : std::vector<std::vector<std::string>>{
                 {"count", device},
                 {"prune", device, "--before", "2006-01-01"},
                 {"append", device, "x", "", "A", "b"},
             }) {
            const Outcome outcome = Run(arguments);
            EXPECT_EQ(outcome.Status, 1) << device << " " << arguments[0];
            EXPECT_EQ(outcome.Out, "") << device << " " << arguments[0];
            EXPECT_EQ(outcome.Err,
                      "Cannot open file \"" + device + "\". It is a device, not a regular file\n")
                << arguments[0];
        }
    }
}

// The log keeps the name it has on the disk when it is named in another case, and a copy is not
// written into a stream of a file.
TEST_F(CsvTableOnWindows, NamesAreTakenAsWindowsTakesThem) {
    const std::string log = WriteLogIn("namen");
    const std::string folder = log.substr(0, log.rfind('\\'));
    const Outcome pruned = Run({"prune", folder + "\\KALULOG.CSV", "--before", "2006-01-01"});
    EXPECT_EQ(pruned.Out, "deleted 1, kept 1\n") << pruned.Err;
    const Outcome stream = Run({"save-as", log, log + ":zone"});
    EXPECT_EQ(stream.Status, 1);
    EXPECT_EQ(stream.Err, "Cannot write file \"" + log + ":zone\". " +
                              SystemErrorText(ERROR_INVALID_NAME) + "\n");
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"kalulog.csv"});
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
