// csvtable stats: counts by groups of values, in the order a report wants them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"

namespace tavisto {
namespace {

// Users of equal counts whose German order differs from their bytes' order, a Windows-1252
// umlaut, case, and an entry without a date.
const std::string kLog =
    "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
    "a;2006-01-31 23:59:59;Zeiterfassung;Zorn\r\n"
    "b;2006-02-01 00:00:00;Zeiterfassung;\xC4rger\r\n"
    "c;2006-02-01 08:00:00;Abrechnung;Adam\r\n"
    "d;2007-02-01 08:00:00;Abrechnung;j\xC3\xA4ger\r\n"
    "e;2007-02-02 08:00:00;Abrechnung;J\xC3\xA4ger\r\n"
    "f;;Abrechnung;Adam\r\n"
    "g;2006-02-03 09:00:00;Zeiterfassung;Adam\r\n";

class CsvTableStats : public CsvTableProgram {
protected:
    void SetUp() override {
        CsvTableProgram::SetUp();
        file_ = folder_.Write("kalulog.csv", kLog);
    }
    std::string Stats(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"stats", file_});
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.Status, 0) << outcome.Err;
        return outcome.Out;
    }
    std::string file_;
};

TEST_F(CsvTableStats, GroupsComeByPeriodThenCountThenGermanOrder) {
    EXPECT_EQ(Stats({"--by", "BENUTZER"}),
              "[\"Adam\",3]\n"
              "[\"\xC3\x84rger\",1]\n"
              "[\"J\xC3\xA4ger\",1]\n"
              "[\"j\xC3\xA4ger\",1]\n"
              "[\"Zorn\",1]\n");
    EXPECT_EQ(Stats({"--by", "ANWENDUNG,benutzer", "--per", "month"}),
              "[\"\",\"Abrechnung\",\"Adam\",1]\n"
              "[\"2006-01\",\"Zeiterfassung\",\"Zorn\",1]\n"
              "[\"2006-02\",\"Abrechnung\",\"Adam\",1]\n"
              "[\"2006-02\",\"Zeiterfassung\",\"Adam\",1]\n"
              "[\"2006-02\",\"Zeiterfassung\",\"\xC3\x84rger\",1]\n"
              "[\"2007-02\",\"Abrechnung\",\"J\xC3\xA4ger\",1]\n"
              "[\"2007-02\",\"Abrechnung\",\"j\xC3\xA4ger\",1]\n");
    EXPECT_EQ(Stats({"--by", "ANWENDUNG", "--per", "year"}),
              "[\"\",\"Abrechnung\",1]\n"
              "[\"2006\",\"Zeiterfassung\",3]\n"
              "[\"2006\",\"Abrechnung\",1]\n"
              "[\"2007\",\"Abrechnung\",2]\n");
    // A field that is no plain text is read record by record.
    EXPECT_EQ(Stats({"--by", "DATUM", "--where", "BENUTZER=Adam"}),
              "[\"\",1]\n"
              "[\"2006-02-01 08:00:00\",1]\n"
              "[\"2006-02-03 09:00:00\",1]\n");
    EXPECT_EQ(Stats({"--by", "ANWENDUNG", "--per", "day", "--from", "2006-02-01", "--where-not",
                     "BENUTZER=Adam"}),
              "[\"2006-02-01\",\"Zeiterfassung\",1]\n"
              "[\"2007-02-01\",\"Abrechnung\",1]\n"
              "[\"2007-02-02\",\"Abrechnung\",1]\n");
}

// A name written once in UTF-8 and once in Windows-1252 is one group, as dump prints both and
// as --where compares them.
TEST_F(CsvTableStats, OneNameInTwoEncodingsIsOneGroup) {
    const std::string file = folder_.Write("mixed.csv",
                                           "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
                                           "a;2006-01-31 23:59:59;Zeiterfassung;\xDF"
                                           "ler\r\n"
                                           "b;2006-02-01 00:00:00;Zeiterfassung;\xC3\x9F"
                                           "ler\r\n"
                                           "c;2006-02-01 08:00:00;Abrechnung;Adam\r\n"
                                           "d;2006-02-02 08:00:00;Abrechnung;\xDF"
                                           "ler\r\n");
    const Outcome outcome = Run({"stats", file, "--by", "BENUTZER,ANWENDUNG"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out,
              "[\"\xC3\x9F"
              "ler\",\"Zeiterfassung\",2]\n"
              "[\"Adam\",\"Abrechnung\",1]\n"
              "[\"\xC3\x9F"
              "ler\",\"Abrechnung\",1]\n");
}

// Many values of two fields make more pairs than a table of them would hold: they are counted
// through the pairs they have, with the same result.
TEST_F(CsvTableStats, ManyValuesOfSeveralFieldsAreCountedAlike) {
    constexpr int kEntries = 1100;
    std::string log = "KALU;DATUM;ANWENDUNG;BENUTZER\r\n";
    for (int entry = 0; entry < kEntries; ++entry) {
        const std::string number = std::to_string(10000 + entry);
        log += "k" + number + ";;App;u" + number + "\r\n";
    }
    log += "k10007;;App;u10007\r\n";
    file_ = folder_.Write("many.csv", log);
    const std::string out = Stats({"--by", "KALU,BENUTZER"});
    EXPECT_EQ(out.substr(0, out.find('\n')), "[\"k10007\",\"u10007\",2]");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), kEntries);
    EXPECT_NE(out.find("[\"k11099\",\"u11099\",1]\n"), std::string::npos);
}

TEST_F(CsvTableStats, AnUnknownFieldOrPeriodIsAUsageError) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"stats", file_},
             {"stats", file_, "--by", "NAME"},
             {"stats", file_, "--by", "BENUTZER,"},
             {"stats", file_, "--by", "BENUTZER", "--per", "week"},
             {"stats", file_, "--by", "BENUTZER", "--where", "NAME=x"},
             {"count", file_, "--by", "BENUTZER"},
         }) {
        EXPECT_TRUE(RefusedAsUsage(Run(arguments))) << testing::PrintToString(arguments);
    }
}

}  // namespace
}  // namespace tavisto
