// csvtable dump, count, lines and stats read several logs, and the logs in folders, as one table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"
#include "platform/HostFiles.h"
#include "tools/csvtableJson.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;
using csvtable::JsonString;

const std::string kHeader = "KALU;DATUM;ANWENDUNG;BENUTZER\r\n";

// Two logs of one application each: the clock of the second is set back once, and some of
// their entries have no date, at the start and inside; a1 and b2 fall on the same second.
const std::string kFirst = kHeader +
                           "a1;2006-01-01 10:00:00;Abrechnung;adam\r\n"
                           "a2;;Abrechnung;adam\r\n"
                           "a3;2006-01-01 12:00:00;Abrechnung;berta\r\n";
const std::string kSecond = kHeader +
                            "b1;kein Datum;Zeiterfassung;carl\r\n"
                            "b2;2006-01-01 10:00:00;Zeiterfassung;carl\r\n"
                            "b3;2006-01-01 11:00:00;Zeiterfassung;adam\r\n"
                            "b4;2006-01-01 09:00:00;Zeiterfassung;adam\r\n";

// The KALUs that dump printed, one after the other; with sources, each after the name that
// sources give its QUELLE (as JSON prints it).
std::string Kalus(const std::string& dump, const std::map<std::string, std::string>& sources = {}) {
    std::string kalus;
    std::istringstream lines(dump);
    std::string row;
    std::getline(lines, row);
    while (std::getline(lines, row)) {
        std::size_t start = 1;
        if (!sources.empty()) {
            const std::size_t end = row.find("\",", start) + 1;
            kalus += sources.at(row.substr(start, end - start)) + ":";
            start = end + 1;
        }
        ++start;
        kalus += row.substr(start, row.find('"', start) - start) + " ";
    }
    return kalus;
}

// The name of a file found below folder, as JSON prints it.
std::string Found(const std::string& folder, const std::string& path) {
    return csvtable::JsonString(Utf8Name((HostPath(folder) / HostPath(path)).make_preferred()));
}

class CsvTableSources : public CsvTableProgram {
protected:
    void SetUp() override {
        CsvTableProgram::SetUp();
        first_ = folder_.Write("eins.csv", kFirst);
        second_ = folder_.Write("zwei.csv", kSecond);
    }
    Outcome RunOk(const std::vector<std::string>& arguments) const {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.Status, 0) << outcome.Err;
        EXPECT_EQ(outcome.Err, "");
        return outcome;
    }
    std::string first_;
    std::string second_;
};

TEST_F(CsvTableSources, DumpsTheEntriesMergedByDateWithoutReorderingAFile) {
    const struct {
        std::vector<std::string> arguments;
        std::string kalus;
    } cases[] = {
        {{"dump", first_, second_}, "b1 a1 a2 b2 b3 b4 a3 "},
        {{"dump", second_, first_}, "b1 b2 a1 a2 b3 b4 a3 "},
        {{"dump", first_}, "a1 a2 a3 "},
        {{"dump", first_, second_, "--where", "BENUTZER=adam"}, "a1 a2 b3 b4 "},
        {{"dump", "--from", "2006-01-01 10:30:00", first_, second_}, "b3 a3 "},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunOk(c.arguments);
        EXPECT_TRUE(outcome.Out.starts_with("[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"));
        EXPECT_EQ(Kalus(outcome.Out), c.kalus) << testing::PrintToString(c.arguments);
    }
    // A file given twice is read twice; with no DATUM the files follow one another.
    EXPECT_EQ(Kalus(RunOk({"dump", first_, first_}).Out), "a1 a2 a1 a2 a3 a3 ");
    EXPECT_EQ(Kalus(RunOk({"dump", second_, first_, "--fields", "KALU"}).Out),
              "b1 b2 b3 b4 a1 a2 a3 ");
    // A DATUM that is a date alone is read record by record, to the same order.
    const std::string days = folder_.Write("tage.csv", "KALU;DATUM\r\nc1;2006-01-01\r\n");
    const std::string times = folder_.Write("zeiten.csv", "KALU;DATUM\r\nd1;2005-12-31\r\n");
    for (const char* fields : {"KALU;DATUM:/", "KALU;DATUM:@"}) {
        EXPECT_EQ(Kalus(RunOk({"dump", days, times, "--fields", fields}).Out), "d1 c1 ") << fields;
    }
}

TEST_F(CsvTableSources, LinesCountAndStatsReadTheFilesAsOne) {
    EXPECT_EQ(RunOk({"lines", first_, second_, "--where", "KALU=b4", "--where", "KALU=a2"}).Out,
              "\"KALU;DATUM;ANWENDUNG;BENUTZER\"\n"
              "\"a2;;Abrechnung;adam\"\n"
              "\"b4;2006-01-01 09:00:00;Zeiterfassung;adam\"\n");
    EXPECT_EQ(RunOk({"count", first_, second_}).Out, "7\n");
    EXPECT_EQ(RunOk({"count", first_, second_, "--where", "BENUTZER=adam"}).Out, "4\n");
    EXPECT_EQ(RunOk({"stats", first_, second_, "--by", "BENUTZER", "--per", "day"}).Out,
              "[\"\",\"adam\",1]\n"
              "[\"\",\"carl\",1]\n"
              "[\"2006-01-01\",\"adam\",3]\n"
              "[\"2006-01-01\",\"berta\",1]\n"
              "[\"2006-01-01\",\"carl\",1]\n");
}

TEST_F(CsvTableSources, QuelleNamesEachEntrysFile) {
    const Outcome dump =
        RunOk({"dump", "--source", second_, first_, "--where", "KALU=a1", "--where", "KALU=b2"});
    EXPECT_EQ(dump.Out, "[\"QUELLE\",\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n[" +
                            JsonString(second_) +
                            ",\"b2\",\"2006-01-01 10:00:00\",\"Zeiterfassung\",\"carl\"]\n[" +
                            JsonString(first_) +
                            ",\"a1\",\"2006-01-01 10:00:00\",\"Abrechnung\",\"adam\"]\n");
    const std::map<std::string, std::string> names = {{JsonString(first_), "eins"},
                                                      {JsonString(second_), "zwei"}};
    const struct {
        std::vector<std::string> conditions;
        std::string kalus;
    } cases[] = {
        {{"--where", "QUELLE=" + second_}, "zwei:b1 zwei:b2 zwei:b3 zwei:b4 "},
        {{"--where", "quelle=" + first_, "--where", "BENUTZER=adam"}, "eins:a1 eins:a2 "},
        {{"--where", "QUELLE=" + first_, "--where", "QUELLE=" + second_, "--where",
          "BENUTZER=berta"},
         "eins:a3 "},
        {{"--where-not", "QUELLE=" + second_, "--where-not", "KALU=a2"}, "eins:a1 eins:a3 "},
        {{"--contains", "QUELLE=EINS"}, "eins:a1 eins:a2 eins:a3 "},
        {{"--where", "QUELLE=eins.csv"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"dump", first_, second_, "--source"};
        arguments.insert(arguments.end(), c.conditions.begin(), c.conditions.end());
        const std::string kalus = Kalus(RunOk(arguments).Out, names);
        EXPECT_EQ(kalus, c.kalus) << testing::PrintToString(c.conditions);
        arguments[0] = "count";
        EXPECT_EQ(RunOk(arguments).Out,
                  std::to_string(std::count(kalus.begin(), kalus.end(), ' ')) + "\n");
    }
    // Groups of one count come in German order of QUELLE: "eins" before "zwei".
    EXPECT_EQ(RunOk({"stats", first_, second_, "--source", "--by", "QUELLE,BENUTZER"}).Out,
              "[" + JsonString(first_) + ",\"adam\",2]\n[" + JsonString(second_) +
                  ",\"adam\",2]\n[" + JsonString(second_) + ",\"carl\",2]\n[" + JsonString(first_) +
                  ",\"berta\",1]\n");
    // lines gives QUELLE as a quoted field of its own.
    EXPECT_EQ(RunOk({"lines", second_, "--source", "--where", "KALU=b1"}).Out,
              "\"QUELLE;KALU;DATUM;ANWENDUNG;BENUTZER\"\n" +
                  JsonString("\"" + second_ + "\";b1;kein Datum;Zeiterfassung;carl") + "\n");
    // Without --source a log has no such field.
    EXPECT_TRUE(RefusedAsUsage(Run({"count", first_, "--where", "QUELLE=" + first_})));
    EXPECT_TRUE(RefusedAsUsage(Run({"stats", first_, "--by", "QUELLE"})));
    EXPECT_TRUE(RefusedAsUsage(Run({"lines", first_, "--source", "--extended-header"})));
}

TEST_F(CsvTableSources, AFolderStandsForTheLogsBelowIt) {
    const std::string logs = folder_.File("logs");
    const std::string deepest = "logs/1/2/3/4/5/6/7/8";
    fs::create_directories(folder_.File(deepest + "/9"));
    fs::create_directories(folder_.File("logs/b"));
    folder_.Write("logs/b/kalulog.csv", kSecond);
    folder_.Write("logs/kalulog.csv", kFirst);
    folder_.Write(deepest + "/kalulog.csv", kHeader + "tief;;;\r\n");
    // Beside them: a log too deep, files of other names and a folder named as a log.
    folder_.Write(deepest + "/9/kalulog.csv", kHeader + "zu tief;;;\r\n");
    folder_.Write("logs/b/kalulog.csv.bak", "kein Log");
    folder_.Write("logs/KALULOG.txt", "kein Log");
    fs::create_directories(folder_.File("logs/a/kalulog.csv"));

    // Found in the order of their paths: the entries without a date at their starts come in
    // that order, and so does the tie of b2 and a1.
    const std::map<std::string, std::string> names = {
        {Found(logs, "kalulog.csv"), "top"},
        {Found(logs, "b/kalulog.csv"), "b"},
        {Found(logs, deepest.substr(5) + "/kalulog.csv"), "8"},
        {JsonString(second_), "zwei"}};
    EXPECT_EQ(Kalus(RunOk({"dump", logs, "--source"}).Out, names),
              "8:tief b:b1 b:b2 top:a1 top:a2 b:b3 b:b4 top:a3 ");
    // Files given before the folder come before those found in it.
    EXPECT_EQ(Kalus(RunOk({"dump", second_, logs, "--source", "--fields", "KALU"}).Out, names),
              "zwei:b1 zwei:b2 zwei:b3 zwei:b4 8:tief b:b1 b:b2 b:b3 b:b4 top:a1 top:a2 top:a3 ");

    const std::string empty = folder_.File("leer");
    fs::create_directories(empty + "/kalulog");
    const Outcome none = Run({"count", first_, empty});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err, "No kalulog.csv in the folder \"" + empty + "\" or below it\n");
}

TEST_F(CsvTableSources, AFileThatCannotBeReadAsPartOfTheTableIsNamed) {
    const std::string other = folder_.Write("andere.csv", "NAME;DATUM\r\nx;2006-01-01\r\n");
    const std::string missing = folder_.File("fehlt.csv");
    const std::string longLine =
        folder_.Write("lang.csv", kHeader + "a;;;\r\n" + std::string(20000, 'x') + "\r\n");
    const struct {
        std::vector<std::string> files;
        std::string err;
    } cases[] = {
        {{first_, missing, second_}, "Cannot open file \"" + missing + "\". No such file"},
        {{first_, second_, other},
         other +
             " holds another table: its header \"NAME;DATUM\" is not "
             "\"KALU;DATUM;ANWENDUNG;BENUTZER\" of " +
             first_},
        {{first_, longLine},
         longLine + ": line 3: CSV string is too long: " + std::string(40, 'x') +
             "... (--skip-bad-lines skips such lines)"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"dump", "count", "lines"}) {
            std::vector<std::string> arguments = {command};
            arguments.insert(arguments.end(), c.files.begin(), c.files.end());
            const Outcome outcome = Run(arguments);
            EXPECT_EQ(outcome.Status, 1) << testing::PrintToString(arguments);
            EXPECT_EQ(outcome.Out, "") << testing::PrintToString(arguments);
            EXPECT_EQ(outcome.Err, c.err + "\n") << testing::PrintToString(arguments);
        }
    }
    // Lines skipped are told with the file they lie in.
    const Outcome skipped = Run({"count", first_, longLine, "--skip-bad-lines"});
    EXPECT_EQ(skipped.Status, 0);
    EXPECT_EQ(skipped.Out, "4\n");
    EXPECT_EQ(skipped.Err, "csvtable: " + longLine + ": 1 line skipped (first: line 3)\n");
}

}  // namespace
}  // namespace tavisto
