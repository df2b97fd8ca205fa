// csvtable dump, count and lines show only the records the conditions choose.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"

namespace tavisto {
namespace {

// Windows-1252 and UTF-8 umlauts, an entry without a date, one at midnight and a quoted KALU.
const std::string kLog =
    "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
    "a;2006-03-01 08:00:00;Zeiterfassung;M\xFC"
    "ller\r\n"
    "b;2006-03-02 00:00:00;Abrechnung;j\xC3\xA4ger\r\n"
    "c;;Zeiterfassung;weber\r\n"
    "\"d;e\";2006-03-31 23:59:59;Abrechnung;M\xFC"
    "ller\r\n"
    "f;2006-04-01 00:00:00;Zeiterfassung;weber\r\n";

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CsvTableFilter : public CsvTableProgram {};

TEST_F(CsvTableFilter, ConditionsChooseTheRecordsOfEveryListingCommand) {
    const std::string file = folder_.Write("kalulog.csv", kLog);
    const struct {
        std::vector<std::string> conditions;
        std::string kalus;  // the first letters of KALU of the records shown
    } cases[] = {
        {{}, "abcdf"},
        {{"--where", "BENUTZER=Müller"}, "ad"},
        {{"--where", "BENUTZER=Müller", "--where", "BENUTZER=jäger"}, "abd"},
        {{"--where", "BENUTZER=Müller", "--where", "ANWENDUNG=Abrechnung"}, "d"},
        {{"--where", "benutzer=weber"}, "cf"},
        {{"--where-not", "ANWENDUNG=Zeiterfassung"}, "bd"},
        {{"--where", "KALU=d;e"}, "d"},
        {{"--where", "DATUM=2006-03-02 00:00:00"}, "b"},
        {{"--where", "DATUM="}, "c"},
        {{"--where", "BENUTZER=müller"}, ""},
        {{"--from", "2006-03-02"}, "bdf"},
        {{"--before", "2006-03-02"}, "a"},
        {{"--from", "2006-03-02", "--before", "2006-04-01"}, "bd"},
        {{"--from", "2006-03-01 08:00:01", "--where-not", "BENUTZER=weber"}, "bd"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> count = {"count", file};
        count.insert(count.end(), c.conditions.begin(), c.conditions.end());
        const Outcome counted = Run(count);
        EXPECT_EQ(counted.Status, 0) << counted.Err;
        EXPECT_EQ(counted.Out, std::to_string(c.kalus.size()) + "\n")
            << testing::PrintToString(c.conditions);

        std::vector<std::string> dump = {"dump", file};
        dump.insert(dump.end(), c.conditions.begin(), c.conditions.end());
        std::string dumped;
        for (const std::string& line : LinesOf(Run(dump).Out)) {
            if (line.starts_with("[\"KALU\"")) continue;
            dumped += line.substr(2, 1);
        }
        EXPECT_EQ(dumped, c.kalus) << "dump " << testing::PrintToString(c.conditions);

        std::vector<std::string> lines = {"lines", file};
        lines.insert(lines.end(), c.conditions.begin(), c.conditions.end());
        std::string listed;
        const std::vector<std::string> printed = LinesOf(Run(lines).Out);
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed[0], "\"KALU;DATUM;ANWENDUNG;BENUTZER\"");
        for (std::size_t i = 1; i < printed.size(); ++i) {
            listed += printed[i].substr(printed[i][1] == '\\' ? 3 : 1, 1);
        }
        EXPECT_EQ(listed, c.kalus) << "lines " << testing::PrintToString(c.conditions);
    }
}

TEST_F(CsvTableFilter, UnknownFieldsAndBadDatesAreUsageErrors) {
    const std::string file = folder_.Write("kalulog.csv", kLog);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"count", file, "--where", "NAME=x"},
             {"dump", file, "--where-not", "=x"},
             {"lines", file, "--where", "BENUTZER"},
             {"count", file, "--from", "2006-02-30"},
             {"count", file, "--before", "1.3.2006"},
             {"row", file, "0", "--where", "KALU=a"},
             {"dump", file, "--fields", "K:$10;V:$10", "--from", "2006-01-01"},
         }) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.Status, 2) << testing::PrintToString(arguments);
        EXPECT_NE(outcome.Err.find("usage: csvtable"), std::string::npos);
    }
}

}  // namespace
}  // namespace tavisto
