// csvtable prune and append: the log changed through the framework and written back safely.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"
#include "RunProgram.h"
#include "csv/CsvErrors.h"
#include "tests/FailingFileCalls.h"
#include "tools/csvtableRun.h"

namespace tavisto {
namespace {

using csvtest::ReadBytes;
namespace fs = std::filesystem;

// Entries before noon of 2006-01-01, one without a date and one with a date that is no date;
// mixed line ends, a quoted KALU over two lines and a Windows-1252 umlaut.
const std::string kHeader = "KALU;DATUM;ANWENDUNG;BENUTZER";
const std::string kOld1 = "old1;2005-12-31 23:59:59;Abrechnung;weber";
const std::string kOld2 =
    "\"old 2\r\nzweite Zeile\";2006-01-01 11:59:59;Materialpr\xFC"
    "fung;m";
const std::string kNoon = "noon;2006-01-01 12:00:00;Zeiterfassung;M\xFCller";
const std::string kEmpty = "\"leer; ohne Datum\";;Abrechnung;x";
const std::string kGarbage = "kaputt;gestern;Abrechnung;y";
const std::string kLater = "later;2007-03-04 05:06:07;Abrechnung;z";
// The lines end in LF, CR LF, CR, LF, CR LF and LF, and kLater has no line end at all.
const std::string kLog = kHeader + "\n" + kOld1 + "\r\n" + kNoon + "\r" + kOld2 + "\n" + kEmpty +
                         "\r\n" + kGarbage + "\n" + kLater;

class CsvTableEdit : public CsvTableProgram {
protected:
    std::string WriteLog(const std::string& bytes = kLog) {
        return folder_.Write("kalulog.csv", bytes);
    }
};

TEST_F(CsvTableEdit, PruneDeletesOlderEntriesAndWritesTheRestAsStored) {
    const std::string file = WriteLog();
    // The cut-off is strict: kOld1 and kOld2, just before it, are deleted; kNoon, exactly at it,
    // is kept; kEmpty and kGarbage, with no readable date, are kept too.
    const Outcome outcome = Run({"prune", file, "--before", "2006-01-01 12:00:00"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "deleted 2, kept 4\n");
    EXPECT_EQ(outcome.Err, "");
    // The last line has no line end yet, as while a logger is still writing it: it stays so.
    EXPECT_EQ(ReadBytes(file),
              kHeader + "\r\n" + kNoon + "\r\n" + kEmpty + "\r\n" + kGarbage + "\r\n" + kLater);
    // Without --backups no backup is made, and no temporary file is left next to the log.
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"kalulog.csv"});
}

TEST_F(CsvTableEdit, PruneWithNothingToDeleteLeavesTheFileUntouched) {
    const std::string file = WriteLog();
    const auto written = fs::last_write_time(file);
    const Outcome outcome = Run({"prune", file, "--before", "2005-01-01", "--backups", "3"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "deleted 0, kept 6\n");
    EXPECT_EQ(ReadBytes(file), kLog);
    // An unchanged modification time shows the file was not rewritten at all.
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"kalulog.csv"}) << "no backup either";
}

TEST_F(CsvTableEdit, PruneBackupsFollowTheRingOfTenWithOneGap) {
    for (int run = 1; run <= 11; ++run) {
        const std::string file = WriteLog(kHeader + "\r\n" + kOld1 + "\r\nrun " +
                                          std::to_string(run) + ";2020-01-01;A;b\r\n");
        // Each run deletes only kOld1 and keeps the "run" entry.
        const Outcome outcome = Run({"prune", file, "--before", "2006-01-01", "--backups", "3"});
        ASSERT_EQ(outcome.Out, "deleted 1, kept 1\n") << outcome.Err;
    }
    std::set<std::string> expected;
    // Eleven prunes leave nine backup names, 0 and 2 to 9, with 1 missing.
    for (const int n : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
        expected.insert("kalulog.csv." + std::to_string(n) + ".bak");
    }
    std::set<std::string> backups;
    for (const auto& entry : fs::directory_iterator(folder_.Path() / "Backup")) {
        backups.insert(entry.path().filename().string());
    }
    EXPECT_EQ(backups, expected);
    EXPECT_EQ(ReadBytes(folder_.File("Backup/kalulog.csv.0.bak")),
              kHeader + "\r\n" + kOld1 + "\r\nrun 11;2020-01-01;A;b\r\n")
        << "the newest backup holds the file as it was before the last prune";
}

TEST_F(CsvTableEdit, CommandLinesThatCannotBeCarriedOutChangeNothing) {
    const std::string file = WriteLog();
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"prune", file, "--before", "2006-02-30"},
             {"prune", file, "--before", "1.1.2006"},
             {"prune", file, "--before", "2006-01-01 25:00:00"},
             {"prune", file},
             {"prune", file, "--before", "2006-01-01", "--backups", "-1"},
             {"append", file},
             {"append", file, "only", "two"},
             {"row", file, "0", "--before", "2006-01-01"},
             {"dump", file, "--where", "KALU"},
             {"count", file, "--from", "2006-01-32"},
             {"count", file, "--where", "NOFIELD=x"},
             {"dump", file, "--before", "2006-01-01", "--fields", "K:$20;V:$20"},
             {"append", file, "x", "", "A", "b", "--where", "KALU=x"},
             // Skipped lines would be dropped from the file written back.
             {"prune", file, "--before", "2006-01-01", "--skip-bad-lines"},
         }) {
        // Every one of these command lines is refused as usage, and none of them writes the file.
        EXPECT_TRUE(RefusedAsUsage(Run(arguments))) << testing::PrintToString(arguments);
    }
    EXPECT_EQ(ReadBytes(file), kLog);
}

TEST_F(CsvTableEdit, AppendedValuesAreQuotedAsTheEngineQuotesAndReadBackEqual) {
    const std::string file = WriteLog(kHeader + "\r\n" + kLater + "\r\n");
    const std::string kalu = "Los 7; Vertrag \"Rahmen\"\r\nzweite Zeile";
    const Outcome outcome = Run({"append", file, kalu, "2024-02-29 08:09:10", "", "wagner"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    // A value holding ';', quotes or a CR LF is put in quotes with each inner quote doubled; the
    // empty value becomes an empty field.
    EXPECT_EQ(ReadBytes(file), kHeader + "\r\n" + kLater +
                                   "\r\n\"Los 7; Vertrag \"\"Rahmen\"\"\r\nzweite Zeile\";"
                                   "2024-02-29 08:09:10;;wagner\r\n");
    // Reading the file back with dump gives the value unchanged.
    EXPECT_EQ(Run({"dump", file, "--fields", "KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255"}).Out,
              "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
              "[\"later\",\"2007-03-04 05:06:07\",\"Abrechnung\",\"z\"]\n"
              "[\"Los 7; Vertrag \\\"Rahmen\\\"\\r\\nzweite Zeile\",\"2024-02-29 08:09:10\","
              "\"\",\"wagner\"]\n");
}

TEST_F(CsvTableEdit, RefusedEntriesLeaveTheFileAsItWas) {
    const std::string file = WriteLog();
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"append", file, "noon", "", "A", "b", "--unique-key", "KALU"},
         file + " - Key is not unique "},
        {{"append", file, "n", "2006-13-01", "A", "b"}, "DATUM: not a date and time: 2006-13-01"},
        {{"append", file, std::string(256, 'k'), "", "A", "b"},
         "KALU: longer than the field's 255 characters"},
        {{"append", file, "\xC3\xA4" + std::string(255, 'k'), "", "A", "b"},
         "KALU: longer than the field's 255 characters"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        // Each refused entry ends the command with status 1 and exactly its message on err.
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Err, c.message + "\n");
    }
    EXPECT_EQ(ReadBytes(file), kLog);
    // 255 characters of UTF-8 take more bytes, and fit.
    const std::string umlauts = "\xC3\xA4" + std::string(254, 'k');
    ASSERT_EQ(Run({"append", file, umlauts, "", "A", "b"}).Status, 0);
    const Outcome unique = Run({"append", file, "new", "", "A", "b", "--unique-key", "KALU"});
    EXPECT_EQ(unique.Status, 0) << unique.Err;
    // kLog has no final line end, so the first appended entry is preceded by a CR LF; the log's
    // own mixed line ends are left as they were.
    EXPECT_EQ(ReadBytes(file), kLog + "\r\n" + umlauts + ";;A;b\r\nnew;;A;b\r\n")
        << "appended after a line end of their own; the file's own lines untouched";
}

TEST_F(CsvTableEdit, PruneKeepsEntriesThatAStrayQuoteJoinsAndSaysWhere) {
    // An inch mark opens a quote that the line ends of four entries cannot close: the file reads
    // as one entry of 2005 that holds entries of 2007.
    const std::string log = kHeader + "\r\n" + kOld1 + "\r\n" +
                            "P;2005-01-01 00:00:00;Rohr 3\" Stahl;b\r\n"
                            "R;2007-01-01 00:00:00;A;b\r\n"
                            "S;2007-01-02 00:00:00;A;b\r\n"
                            "T;2007-01-03 00:00:00;A;b\r\n"
                            "Q;2007-02-01 00:00:00;Rohr 2\" Kupfer;c\r\n" +
                            kLater + "\r\n";
    const std::string file = WriteLog(log);
    const Outcome outcome = Run({"prune", file, "--before", "2006-01-01"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    // kOld1 is deleted; the joined entry, dated by its first line, which is before the cut-off, is
    // kept with a warning, and so is kLater.
    EXPECT_EQ(outcome.Out, "deleted 1, kept 2\n");
    EXPECT_EQ(outcome.Err,
              "csvtable: kept the entry on lines 3-7: a quote inside a field joins these lines "
              "into one entry\n");
    // The expected bytes are the log without kOld1's line: the substring starts after the header,
    // kOld1 and their two CR LFs, 4 bytes in all.
    EXPECT_EQ(ReadBytes(file), kHeader + "\r\n" + log.substr(kHeader.size() + kOld1.size() + 4));
}

// A quote that never closes, far from the end, is a damaged line of its own: the lines told for
// a joined entry after it are counted as the table reads them.
TEST_F(CsvTableEdit, PruneSaysWhereAJoinedEntryLiesAfterADamagedLine) {
    std::string fillers;
    for (int i = 0; i < 700; ++i) {
        fillers += "F" + std::to_string(i) + ";2007-03-01 00:00:00;A;b\r\n";
    }
    const std::string log = kHeader + "\r\n" + "\"offen;2005-01-01 00:00:00;A;b\r\n" + fillers +
                            "P;2005-01-01 00:00:00;Rohr 3\" Stahl;b\r\n"
                            "R;2007-01-01 00:00:00;A;b\r\n"
                            "Q;2007-02-01 00:00:00;Rohr 2\" Kupfer;c\r\n";
    const std::string file = WriteLog(log);
    const Outcome outcome = Run({"prune", file, "--before", "2006-01-01"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    // 702 kept entries are the damaged line, the 700 fillers and the one joined entry; since
    // nothing is deleted, the file stays byte for byte as it was.
    EXPECT_EQ(outcome.Out, "deleted 0, kept 702\n");
    EXPECT_EQ(outcome.Err,
              "csvtable: 1 line with a quote that never closes, each read as one field (first: "
              "line 2)\ncsvtable: kept the entry on lines 703-705: a quote inside a field joins "
              "these lines into one entry\n");
    EXPECT_EQ(ReadBytes(file), log);
}

TEST_F(CsvTableEdit, PruneKeepsEntriesWhoseDatumIsNotWhollyADate) {
    const std::string trailing = "x;2005-12-31 23:59:59x;A;b";
    // The date with an 'x' after it is not wholly a date, so that entry is kept while kOld1 is
    // deleted.
    const std::string file = WriteLog(kHeader + "\r\n" + trailing + "\r\n" + kOld1 + "\r\n");
    const Outcome outcome = Run({"prune", file, "--before", "2006-01-01"});
    EXPECT_EQ(outcome.Out, "deleted 1, kept 1\n") << outcome.Err;
    EXPECT_EQ(ReadBytes(file), kHeader + "\r\n" + trailing + "\r\n");
}

TEST_F(CsvTableEdit, EmptyLinesBeforeTheHeaderDoNotMakeItAnEntry) {
    const std::string header = "Kalu;Datum;Anwendung;Benutzer";
    // The header is in another letter case and follows two empty lines; those empty lines are not
    // written back.
    const std::string file = WriteLog("\r\n\r\n" + header + "\r\n" + kOld1 + "\r\n" + kLater);
    EXPECT_EQ(Run({"prune", file, "--before", "2006-01-01"}).Out, "deleted 1, kept 1\n");
    EXPECT_EQ(ReadBytes(file), header + "\r\n" + kLater);
}

TEST_F(CsvTableEdit, ABackupThatCannotBeMadeLeavesTheFileUntouched) {
    const std::string file = WriteLog();
    // A file named Backup stands where the backup folder would go.
    folder_.Write("Backup", "a file, not a folder");
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"prune", file, "--before", "2006-01-01 12:00:00", "--backups", "5"},
             {"append", file, "x", "", "A", "b", "--backups", "5"},
         }) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.Status, 1) << arguments[0];
        EXPECT_EQ(outcome.Err, "Unable to back up csv file " + file + ": " +
                                   folder_.File("Backup") + " is a file, not a folder\n");
    }
    EXPECT_EQ(ReadBytes(file), kLog);

    // A Backup folder that may not be written: its copy cannot be created.
    fs::remove(folder_.File("Backup"));
    // The first failure injected before the rename refuses the creation of the backup copy.
    const InjectedFailure& refused = kFailuresBeforeTheRename.front();
    const FailingFileCalls calls(refused.Step, refused.Error);
    csvtable::Options options;
    options.Action = csvtable::Command::Prune;
    options.FileName = file;
    options.Before = 40000;
    options.Backups = 5;
    std::ostringstream out;
    std::ostringstream err;
    try {
        csvtable::RunCommand(options, out, err, calls);
        ADD_FAILURE() << "pruned without the backup";
    } catch (const ECsvDataSetError& error) {
        // The command throws with the injected failure's reason, and the log stays as it was.
        EXPECT_EQ(error.Message(), "Unable to back up csv file " + file + ": " + refused.Reason);
    }
    EXPECT_EQ(ReadBytes(file), kLog);
}

TEST_F(CsvTableEdit, TheNextPruneRemovesWhatAKilledOneLeftBehind) {
    const std::string file = WriteLog();
    // The leftovers of a killed prune: a temporary file next to the log and a half-written copy in
    // the Backup folder.
    folder_.Write(".kalulog.csv.~5eed.tmp", "half of a prune");
    fs::create_directory(folder_.Path() / "Backup");
    folder_.Write("Backup/.kalulog.csv.4.bak.~c0ffee.tmp", "half of a copy");
    const Outcome outcome = Run({"prune", file, "--before", "2006-01-01", "--backups", "3"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"Backup", "kalulog.csv"}));
    std::set<std::string> backups;
    for (const auto& entry : fs::directory_iterator(folder_.Path() / "Backup")) {
        backups.insert(entry.path().filename().string());
    }
    // The leftovers are removed, and the only backup is the one this prune made.
    EXPECT_EQ(backups, std::set<std::string>{"kalulog.csv.0.bak"});
}

TEST_F(CsvTableEdit, AppendsRunningAtOnceLoseNoEntry) {
    const std::string file = WriteLog(kHeader + "\r\n");
    constexpr int kEach = 25;
    // Each writer runs the program 25 times, one process per entry, counting the runs that end
    // with a status other than 0.
    const auto appendAll = [&](const std::string& writer, int& failures) {
        const std::string out = outputs_.File(writer + ".out");
        const std::string err = outputs_.File(writer + ".err");
        for (int i = 1; i <= kEach; ++i) {
            const std::vector<std::string> arguments = {
                "append", file, writer + std::to_string(i), "2026-12-12", "A", "b"};
            failures += RunProgram(TAVISTO_CSVTABLE, arguments, out, err) != 0 ? 1 : 0;
        }
    };
    int failuresOfA = 0;
    int failuresOfB = 0;
    // std::ref lets each thread add to the caller's counter instead of to a copy of it.
    std::thread a(appendAll, "A", std::ref(failuresOfA));
    std::thread b(appendAll, "B", std::ref(failuresOfB));
    a.join();
    b.join();
    EXPECT_EQ(failuresOfA + failuresOfB, 0);
    std::set<std::string> entries;
    std::istringstream lines(ReadBytes(file));
    for (std::string line; std::getline(lines, line, '\n');) {
        if (line.ends_with('\r')) line.pop_back();
        entries.insert(line);
    }
    // The header plus 50 distinct entries: none lost, and none written twice or merged into
    // another.
    EXPECT_EQ(entries.size(), 2u * kEach + 1);
    for (const char* writer : {"A", "B"}) {
        for (int i = 1; i <= kEach; ++i) {
            // A date given without a time is stored with 00:00:00 added.
            EXPECT_EQ(entries.count(writer + std::to_string(i) + ";2026-12-12 00:00:00;A;b"), 1u);
        }
    }
}

}  // namespace
}  // namespace tavisto
