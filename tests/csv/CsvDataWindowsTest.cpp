// The table on Windows: a log that the suite goes on writing while it is read, a LogPath with
// umlauts in tavisto.ini, folders beyond the ANSI code page, and logs that Windows keeps from
// being written.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "CsvWriteBackFixture.h"
#include "csv/CsvErrors.h"
#include "csv/CsvStream.h"
#include "platform/HostFiles.h"
#include "platform/IniFile.h"
#include "platform/SystemError.h"
#include "platform/WideText.h"
#include "tests/WindowsFolders.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::TempFolder;
using csvtest::TestTable;

const std::string kLog = std::string(csvtest::kLogHeader) +
                         "\r\nk1;2006-01-01 00:00:35;Materialpr\xFC"
                         "fung;M\xFC"
                         "ller\r\n"
                         "k2;2006-01-02 10:00:00;Abrechnung;weber\r\n";

// A folder named beyond the ANSI code page below folder, and its log.
std::string WriteLogIn(const std::string& folder, const std::string& bytes = kLog) {
    EXPECT_TRUE(ForceDirectories(folder)) << folder;
    const std::string log = folder + "\\kalulog.csv";
    std::ofstream(HostPath(log), std::ios::binary) << bytes;
    return log;
}

HANDLE OpenAsAnotherProgram(const std::string& name, DWORD access, DWORD sharing) {
    return CreateFileW(WideFileName(name).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// While the log is open for reading, the suite appends to it with its own handle (sharing only
// reading), and rotates it away: neither waits for the reader.
TEST(ReadingOnWindows, TheLogIsNeverLockedWhileItIsRead) {
    const TempFolder folder;
    const std::string log = folder.Write("kalulog.csv", "A\r\nfirst\r\n");
    TCsvStream reader(log, TCsvStream::Mode::Read);
    const HANDLE suite = OpenAsAnotherProgram(log, FILE_APPEND_DATA, FILE_SHARE_READ);
    ASSERT_NE(suite, INVALID_HANDLE_VALUE) << SystemErrorText(LastSystemError());
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(suite, "second\r\n", 8, &written, nullptr));
    CloseHandle(suite);
    EXPECT_TRUE(MoveFileExW(WideFileName(log).c_str(), WideFileName(log + ".1").c_str(), 0))
        << SystemErrorText(LastSystemError());
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"A", "first", "second"}));
}

// tavisto.ini names the log folder with umlauts, as UTF-8 or as the suite writes it, in
// Windows-1252; the settings folder itself lies below a user named beyond the ANSI code page.
TEST(ReadingOnWindows, ALogPathWithUmlautsFindsTheLog) {
    const TempFolder folder;
    const std::string root = Utf8Name(folder.Path());
    const std::string logFolder = root +
                                  "\\Pr\xC3\xBC"
                                  "fung \xC3\x84rger";
    WriteLogIn(logFolder);
    const std::string settings =
        root + "\\Users\\\xC5\x81ukasz\\AppData\\Roaming\\Orlesk\\Tavisto 2006";
    ASSERT_TRUE(ForceDirectories(settings));
    for (const std::string& logPath : {logFolder,
                                       root + "\\Pr\xFC"
                                              "fung \xC4rger",
                                       "\"" + logFolder + "\\\""}) {
        std::ofstream(HostPath(settings + "\\tavisto.ini"), std::ios::binary)
            << "[Pfade]\r\nLogPath=" << logPath << "\r\n";
        std::string value = TIniFile(settings + "\\tavisto.ini").ReadString("Pfade", "LogPath", "");
        if (!value.ends_with('\\')) value += '\\';
        TestTable table;
        csvtest::ConfigureLogTable(table, value + "kalulog.csv");
        table.Open();
        EXPECT_EQ(FirstColumn(table), (std::vector<std::string>{"k1", "k2"})) << logPath;
    }
}

TEST_F(WriteBack, BackupsInAFolderNamedBeyondTheAnsiCodePageGoToItsBackupFolder) {
    const std::string folder = Utf8Name(folder_.Path()) + "\\\xC5\x81ukasz";
    const std::string log = WriteLogIn(folder, old_);
    const auto table = ChangedTable(log);
    table->SetAutoBackupCount(3);
    table->Close();
    EXPECT_EQ(csvtest::ReadBytes(log).substr(0, 17), "K;V\r\nchanged;vvvv");
    EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"Backup", "kalulog.csv"}));
    EXPECT_EQ(NamesIn(folder + "\\Backup"), std::set<std::string>{"kalulog.csv.0.bak"});
}

// A read-only log, and one that another program holds open without sharing: the write is
// refused with the system's reason, the file stays as it was, and the table keeps its change.
TEST_F(WriteBack, ALogWindowsKeepsFromBeingWrittenIsReportedAndKept) {
    for (const bool readOnly : {true, false}) {
        const auto table = ChangedTable(file_);
        HANDLE other = INVALID_HANDLE_VALUE;
        if (readOnly) {
            ASSERT_TRUE(SetFileAttributesW(WideFileName(file_).c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            other = OpenAsAnotherProgram(file_, GENERIC_READ, 0);
            ASSERT_NE(other, INVALID_HANDLE_VALUE);
        }
        const std::string reason =
            SystemErrorText(readOnly ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
        try {
            table->Close();
            ADD_FAILURE() << "written";
        } catch (const ECsvDataSetError& error) {
            EXPECT_EQ(error.Message(), "Unable to write to csv file " + file_ + ": " + reason);
        }
        EXPECT_TRUE(table->Changed());
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        SetFileAttributesW(WideFileName(file_).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(csvtest::ReadBytes(file_), old_);
        EXPECT_EQ(folder_.Names(), std::set<std::string>{"t.csv"});
        table->Close();
        EXPECT_EQ(csvtest::ReadBytes(file_).substr(0, 17), "K;V\r\nchanged;vvvv");
        folder_.Write("t.csv", old_);
    }
}

}  // namespace
}  // namespace tavisto
