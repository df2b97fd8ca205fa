// csvtable dump, count and lines show only the records the conditions choose.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"
#include "tools/csvtableFilter.h"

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

// Splits on '\n' only. A trailing newline adds no empty last entry, a '\r' would stay on its line,
// and an empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Takes folder_, outputs_ and Run from CsvTableProgram, and is skipped when csvtable was not
// built.
class CsvTableFilter : public CsvTableProgram {};

// Each case goes through count, dump and lines alike. kalus lists, in file order, the first letter
// of KALU of each record that should be shown, so its length is also the expected count: "ad"
// means 2 records, a and d.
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
        {{"--where",
          "BENUTZER=M\xFC"
          "ller"},
         "ad"},
        {{"--where-not", "BENUTZER=J\xC4GER", "--where-not", "BENUTZER=j\xE4ger"}, "acdf"},
        {{"--from", "2006-03-02"}, "bdf"},
        {{"--before", "2006-03-02"}, "a"},
        {{"--from", "2006-03-02", "--before", "2006-04-01"}, "bd"},
        {{"--from", "2006-03-01 08:00:01", "--where-not", "BENUTZER=weber"}, "bd"},
        // Contained texts, case ignored also of umlauts, in either encoding of field and value.
        {{"--contains", "BENUTZER=MÜL"}, "ad"},
        {{"--contains", "BENUTZER=\xFC"}, "ad"},
        {{"--contains", "BENUTZER=ÄGE"}, "b"},
        {{"--contains", "anwendung=ERFASS"}, "acf"},
        {{"--contains", "ANWENDUNG=erfass", "--contains", "BENUTZER=web"}, "cf"},
        {{"--contains", "BENUTZER=mul"}, ""},
        {{"--contains", "DATUM=03-31"}, "d"},
    };
    // The conditions follow FILE here; OptionsStandAnywhereAfterTheCommand checks other orders.
    for (const auto& c : cases) {
        std::vector<std::string> count = {"count", file};
        count.insert(count.end(), c.conditions.begin(), c.conditions.end());
        const Outcome counted = Run(count);
        EXPECT_EQ(counted.Status, 0) << counted.Err;
        // count prints only the number and a newline, so "ad" expects "2\n". The conditions are
        // printed on failure to tell the cases apart.
        EXPECT_EQ(counted.Out, std::to_string(c.kalus.size()) + "\n")
            << testing::PrintToString(c.conditions);

        std::vector<std::string> dump = {"dump", file};
        dump.insert(dump.end(), c.conditions.begin(), c.conditions.end());
        std::string dumped;
        // dump prints one JSON array per line, the header among them. The header line is skipped
        // by its first field, and the rest must be records.
        for (const std::string& line : LinesOf(Run(dump).Out)) {
            if (line.starts_with("[\"KALU\"")) continue;
            // The KALU letter follows the two characters [" of each line: ["a",... gives a, and
            // ["d;e",... gives d.
            dumped += line.substr(2, 1);
        }
        EXPECT_EQ(dumped, c.kalus) << "dump " << testing::PrintToString(c.conditions);

        std::vector<std::string> lines = {"lines", file};
        lines.insert(lines.end(), c.conditions.begin(), c.conditions.end());
        std::string listed;
        const std::vector<std::string> printed = LinesOf(Run(lines).Out);
        // ASSERT stops the test here, because indexing printed[0] on an empty output would be
        // undefined.
        ASSERT_FALSE(printed.empty());
        // lines prints each line of the file as one quoted string, starting with the header line
        // unchanged apart from its \r\n.
        EXPECT_EQ(printed[0], "\"KALU;DATUM;ANWENDUNG;BENUTZER\"");
        for (std::size_t i = 1; i < printed.size(); ++i) {
            // Record d starts with a quote in the file, which lines prints escaped. "\"d;e\";...
            // has a backslash at index 1 and its letter at index 3, while "a;... has its letter at
            // index 1.
            listed += printed[i].substr(printed[i][1] == '\\' ? 3 : 1, 1);
        }
        EXPECT_EQ(listed, c.kalus) << "lines " << testing::PrintToString(c.conditions);
    }
}

// FoldCase works on UTF-8 text. Besides Ä, Ö and Ü it must also fold ẞ to ß, Ÿ to ÿ and the
// Central European capitals with diacritics.
TEST(FoldCase, CapitalsOfWesternAndCentralEuropeBecomeSmall) {
    EXPECT_EQ(csvtable::FoldCase("ÄÖÜẞ ŁÓDŹ Ÿ ÀÉÎ ČŠŽ"), "äöüß łódź ÿ àéî čšž");
    // What is no capital stays as it is: small letters, signs, the times sign among the capitals.
    EXPECT_EQ(csvtable::FoldCase("straße 3\" × € 😀"), "straße 3\" × € 😀");
}

// Options may stand before FILE, after it, or between the positional numbers. The number pairs for
// row choose a row and a field: with --no-header, 1 0 reaches record a, and -1 0 reaches the last
// record, f.
TEST_F(CsvTableFilter, OptionsStandAnywhereAfterTheCommand) {
    const std::string file = folder_.Write("kalulog.csv", kLog);
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"count", "--where", "BENUTZER=weber", file}, "2\n"},
        {{"count", "--from", "2006-03-02", file, "--before", "2006-04-01"}, "2\n"},
        {{"row", "--separator", ";", file, "--no-header", "1", "0"}, "\"a\"\n"},
        {{"row", file, "-1", "--validate-header", "0"}, "\"f\"\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        // Standard error is added to the message so a failing case shows why csvtable refused it.
        EXPECT_EQ(outcome.Status, 0) << testing::PrintToString(c.arguments) << outcome.Err;
        EXPECT_EQ(outcome.Out, c.out) << testing::PrintToString(c.arguments);
    }
}

// A second value of an option would silently win over the first, and a period that ends before
// it begins chooses nothing.
TEST_F(CsvTableFilter, RepeatedOptionsAndEmptyPeriodsAreUsageErrors) {
    const std::string file = folder_.Write("kalulog.csv", kLog);
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"count", file, "--before", "2006-03-02", "--before", "2006-04-01"},
         "--before is given more than once"},
        {{"count", "--from", "2006-03-01", file, "--from", "2006-03-02"},
         "--from is given more than once"},
        {{"dump", file, "--fields", "KALU", "--fields", "KALU"},
         "--fields is given more than once"},
        {{"stats", file, "--by", "KALU", "--by", "BENUTZER"}, "--by is given more than once"},
        {{"count", file, "--separator", ";", "--separator", ","},
         "--separator is given more than once"},
        {{"count", file, "--from", "2006-04-01", "--before", "2006-03-01"},
         "--from must be earlier than --before"},
        {{"count", file, "--from", "2006-03-01", "--before", "2006-03-01"},
         "--from must be earlier than --before"},
        {{"count", file, "--from", "1899-12-31"},
         "DATE must lie in the years 1900 to 3999: 1899-12-31"},
        {{"count", file, "--before", "4000-01-01"},
         "DATE must lie in the years 1900 to 3999: 4000-01-01"},
        {{"count", file, "--before", "2006-02-30"},
         "DATE names a day that does not exist: 2006-02-30"},
        // Only the commands that show records read several FILEs.
        {{"save-as", file, "out.csv", "other.csv"}, "unexpected argument: other.csv"},
        {{"prune", file, "other.csv", "--before", "2006-03-02"}, "unexpected argument: other.csv"},
        {{"row", file, "0", "0", "other.csv"}, "unexpected argument: other.csv"},
        {{"count", "--no-header"}, "missing FILE"},
    };
    // Each case must be refused as a usage error before anything is printed.
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.Status, 2) << testing::PrintToString(c.arguments);
        // Only the first line of standard error is compared; the pointer to the help that may
        // follow is left out. If there is no newline at all, find gives npos and the whole text is
        // compared.
        EXPECT_EQ(outcome.Err.substr(0, outcome.Err.find('\n')), "csvtable: " + c.message);
        EXPECT_EQ(outcome.Out, "");
    }
    // Conditions add up.
    EXPECT_EQ(Run({"count", file, "--where", "KALU=a", "--where", "KALU=b"}).Out, "2\n");
}

// Here the exact message does not matter, only the shape of a usage refusal. The cases are an
// unknown field, an empty field name, a condition without '=', a day that does not exist, a date
// not in year-month-day form, a condition given to row, and --fields given together with --from to
// dump.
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
        // RefusedAsUsage demands status 2, empty standard output, and exactly two lines on
        // standard error, the last of which points to the help.
        EXPECT_TRUE(RefusedAsUsage(Run(arguments))) << testing::PrintToString(arguments);
    }
}

}  // namespace
}  // namespace tavisto
