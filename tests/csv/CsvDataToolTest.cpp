// csvtable, run as a program: what it prints for log files, malformed files and odd encodings,
// and how it exits.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CsvDataTestSupport.h"
#include "CsvTableProgram.h"

namespace tavisto {
namespace {

using csvtest::ReadBytes;
using csvtest::TempFolder;

// The log mixes the cases the viewer's grid meets: a quoted KALU holding the separator and doubled
// quotes, Windows-1252 bytes, a quoted field with a line break in it, an empty line and a KALU of
// 90 characters with an empty DATUM. The expected dump has one JSON array per record, the header
// first, and the empty line gives no record.
TEST_F(CsvTableProgram, DumpsTheLogAsTheGridShowsIt) {
    // The literal is split after each "\xFC" because a hex escape goes on through every hex digit
    // after it, so "\xFCfung" would swallow the "f" into the escape.
    const std::string log =
        "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
        "\"Los 1; Vertrag \"\"Rahmen\"\"\";2006-01-01 00:00:35;Materialpr\xFC"
        "fung;M\xFCller\r\n"
        "\"Nachtrag 2\r\nZweite Zeile\";2006-01-01 00:01:40;Zeiterfassung;weber\r\n"
        "\r\n" +
        std::string(90, 'k') + ";;Abrechnung;\r\n";
    const Outcome outcome = Run({"dump", folder_.Write("kalulog.csv", log)});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Err, "");
    // The Windows-1252 bytes come out as their two-byte UTF-8 forms, the quoted line break as the
    // escapes \r\n, the 90 'k' cut to the field's 80, the empty date as null and the empty user as
    // an empty string.
    EXPECT_EQ(outcome.Out,
              "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
              "[\"Los 1; Vertrag \\\"Rahmen\\\"\",\"2006-01-01 00:00:35\","
              "\"Materialpr\xC3\xBC"
              "fung\",\"M\xC3\xBCller\"]\n"
              "[\"Nachtrag 2\\r\\nZweite Zeile\",\"2006-01-01 00:01:40\",\"Zeiterfassung\","
              "\"weber\"]\n"
              "[\"" +
                  std::string(80, 'k') + "\",null,\"Abrechnung\",\"\"]\n");
}

// Text that is already valid UTF-8 passes through unchanged rather than being re-encoded as
// Windows-1252; count prints only the data records, so the header line does not add to the 1.
TEST_F(CsvTableProgram, KeepsValidUtf8AndCountsRecords) {
    // Here too the literal is split, because 'e' is a hex digit and would extend "\x9F".
    const std::string file = folder_.Write("utf8.csv",
                                           "KALU;DATUM;ANWENDUNG;BENUTZER\nGr\xC3\xB6\xC3\x9F"
                                           "e;;\xE2\x82\xAC;x\n");
    const Outcome dump = Run({"dump", file});
    EXPECT_EQ(dump.Out,
              "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
              "[\"Gr\xC3\xB6\xC3\x9F"
              "e\",null,\"\xE2\x82\xAC\",\"x\"]\n");
    const Outcome count = Run({"count", file});
    EXPECT_EQ(count.Status, 0);
    EXPECT_EQ(count.Out, "1\n");
}

// KALU is read through a field of 80 characters: an "Ã¤" across byte 80 stays whole.
TEST_F(CsvTableProgram, CutsUtf8TextBetweenCharacters) {
    // 79 'k' plus the two-byte character make 80 characters in 81 bytes, so only "xyz" falls
    // outside the field.
    const std::string kalu = std::string(79, 'k') + "\xC3\xA4xyz";
    const Outcome outcome = Run(
        {"dump", folder_.Write("kalulog.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\n" + kalu + ";;;\n")});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n[\"" +
                               std::string(79, 'k') + "\xC3\xA4\",null,\"\",\"\"]\n");
}

TEST_F(CsvTableProgram, SkipsBadLinesOnRequestAndTellsHowMany) {
    const std::string file = folder_.Write(
        "kalulog.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\na;;;\r\n" + std::string(20000, 'x') +
                           "\r\nb;;;\r\n" + std::string(200, ';') + "\r\n");
    const Outcome dump = Run({"dump", file, "--skip-bad-lines"});
    EXPECT_EQ(dump.Status, 0);
    EXPECT_EQ(dump.Out,
              "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
              "[\"a\",null,\"\",\"\"]\n[\"b\",null,\"\",\"\"]\n");
    // The message counts the skipped lines and names only the first of them, by its line number in
    // the file, header included.
    EXPECT_EQ(dump.Err, "csvtable: 2 lines skipped (first: line 3)\n");
    const Outcome count = Run({"count", file, "--skip-bad-lines"});
    EXPECT_EQ(count.Status, 0);
    EXPECT_EQ(count.Out, "2\n");
    // count reads the file the same way as dump, so it reports the same skipped lines in the same
    // words.
    EXPECT_EQ(count.Err, dump.Err);
    EXPECT_EQ(Run({"count", file}).Status, 1) << "without the option a bad line fails the read";
}

// A quote that never closes hides no entry after it, with or without backslash escapes.
TEST_F(CsvTableProgram, ReadsTheEntriesAfterAQuoteThatNeverCloses) {
    const std::string file = folder_.Write(
        "kalulog.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\na;;;\r\n\"Zeile 3 offen;;;\r\nb;;;\r\n");
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{}, {"--backslash"}}) {
        std::vector<std::string> arguments = {"dump", file};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const Outcome dump = Run(arguments);
        EXPECT_EQ(dump.Status, 0) << dump.Err;
        EXPECT_EQ(dump.Out,
                  "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
                  "[\"a\",null,\"\",\"\"]\n[\"\\\"Zeile 3 offen;;;\",null,\"\",\"\"]\n"
                  "[\"b\",null,\"\",\"\"]\n");
        EXPECT_EQ(dump.Err,
                  "csvtable: 1 line with a quote that never closes, each read as one field "
                  "(first: line 3)\n");
    }
}

// A header line over the limits takes the header's place; the rows after it are read.
TEST_F(CsvTableProgram, SkipsABadHeaderLineOnRequest) {
    const std::string file =
        folder_.Write("kalulog.csv", std::string(20000, '\0') + "\r\na;;;\r\n");
    const Outcome count = Run({"count", file, "--skip-bad-lines"});
    EXPECT_EQ(count.Status, 0) << count.Err;
    EXPECT_EQ(count.Out, "1\n");
    EXPECT_EQ(count.Err, "csvtable: 1 line skipped (first: line 1)\n");
    // lines shows the header row made from the field definitions where the skipped line stood.
    EXPECT_EQ(Run({"lines", file, "--skip-bad-lines"}).Out,
              "\"KALU;DATUM;ANWENDUNG;BENUTZER\"\n\"a;;;\"\n");
}

// Read as bytes, a UTF-16 log gives rows of empty fields: it is refused as a file that cannot be
// read. The UTF-8 byte order mark is no part of the first field name.
TEST_F(CsvTableProgram, RefusesUtf16AndReadsPastAUtf8ByteOrderMark) {
    // Both UTF-16 byte order marks are tried, each with each command: nothing goes to stdout and
    // the exit status is 1.
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        // The length 8 is given because the text holds NUL bytes; built from the pointer alone,
        // the string would end at the first NUL.
        const std::string file =
            folder_.Write("utf16.csv", mark + std::string("K\0A\0\r\0\n\0", 8));
        for (const char* command : {"count", "dump"}) {
            const Outcome outcome = Run({command, file});
            EXPECT_EQ(outcome.Status, 1) << command;
            EXPECT_EQ(outcome.Out, "") << command;
            EXPECT_EQ(outcome.Err, "Cannot read CSV file " + file +
                                       ": it is encoded in UTF-16; save it as UTF-8 or "
                                       "Windows-1252\n");
        }
    }
    // With --validate-header this file only passes if the byte order mark is not read as part of
    // the first field name.
    const std::string file = folder_.Write(
        "bom.csv", "\xEF\xBB\xBFKALU;DATUM;ANWENDUNG;BENUTZER\r\na;2006-01-01 00:00:00;x;y\r\n");
    const Outcome dump = Run({"dump", file, "--validate-header"});
    EXPECT_EQ(dump.Status, 0) << dump.Err;
    EXPECT_EQ(dump.Out,
              "[\"KALU\",\"DATUM\",\"ANWENDUNG\",\"BENUTZER\"]\n"
              "[\"a\",\"2006-01-01 00:00:00\",\"x\",\"y\"]\n");
    // The dumped header line is 40 characters long, so offset 40 is the start of the first record;
    // with --no-header that record is the header line, and its first field is KALU without the
    // mark.
    EXPECT_EQ(Run({"dump", file, "--no-header"}).Out.substr(40, 8), "[\"KALU\",");
}

// The expected output shows how each type prints: integer and float as JSON numbers, the boolean
// as true or false, date and time as strings. Empty numeric, date and time fields give null, but
// an empty string field gives "".
TEST_F(CsvTableProgram, TypedFieldsBecomeJsonValues) {
    const std::string file = folder_.Write(
        "typed.csv", "N\tI\tF\tB\tD\tT\nx\t-7\t3.25\t1\t2011-01-05\t13:45:10\n\t\t\t0\t\t\n");
    const Outcome outcome =
        Run({"dump", file, "--separator", "tab", "--fields", "N:$5,I:%,F:&,B:!,D:/,T:*"});
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out,
              "[\"N\",\"I\",\"F\",\"B\",\"D\",\"T\"]\n"
              "[\"x\",-7,3.25,true,\"2011-01-05\",\"13:45:10\"]\n"
              "[\"\",null,null,false,null,null]\n");
}

// The file's header is "B,A". The header row is skipped by position, so A takes the first column.
// With --validate-header the names are matched, so A gets 2; with --no-header the header line
// counts as a record, giving 2.
TEST_F(CsvTableProgram, HeaderOptions) {
    const std::string file = folder_.Write("h.csv", "B,A\n1,2\n");
    EXPECT_EQ(Run({"dump", file, "--separator", ",", "--fields", "A,B"}).Out,
              "[\"A\",\"B\"]\n[\"1\",\"2\"]\n");
    EXPECT_EQ(Run({"dump", file, "--separator", ",", "--fields", "A,B", "--validate-header"}).Out,
              "[\"A\",\"B\"]\n[\"2\",\"1\"]\n");
    EXPECT_EQ(Run({"count", file, "--separator", ",", "--fields", "A,B", "--no-header"}).Out,
              "2\n");
}

TEST_F(CsvTableProgram, BackslashEscapesOnRequest) {
    // With --backslash, the escaped quote neither closes the field nor lets the ';' after it split
    // it, so "x\";y" stays one field.
    const std::string file = folder_.Write("b.csv", "A;B\n\"x\\\";y\";z\n");
    EXPECT_EQ(Run({"dump", file, "--fields", "A;B", "--backslash"}).Out,
              "[\"A\",\"B\"]\n[\"x\\\";y\",\"z\"]\n");
}

// Appends text times times; a count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// One malformed file: the name becomes the test name, and bytes plus options are what dump is run
// with.
struct MalformedCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    std::string message;  // empty: the file's name followed by ": " and suffix
    std::string suffix;
};

class MalformedFileTest : public CsvTableProgram,
                          public testing::WithParamInterface<MalformedCase> {};

// A malformed file yields exit status 1, nothing on stdout and the engine's error as the single
// line on stderr.
TEST_P(MalformedFileTest, EngineErrorIsTheOnlyOutputOnStderr) {
    const MalformedCase& c = GetParam();
    const std::string file = folder_.Write("bad.csv", c.bytes);
    std::vector<std::string> arguments = {"dump", file};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, (c.message.empty() ? file + ": " + c.suffix : c.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFileTest,
    testing::Values(
        MalformedCase{"LineTooLong",
                      "KALU\n\nx\n" + std::string(20000, 'x') + "\n",
                      {},
                      "",
                      "line 4: CSV string is too long: " + std::string(40, 'x') +
                          "... (--skip-bad-lines skips such lines)"},
        MalformedCase{"LineTooLongWithBackslashes",
                      "KALU\n" + std::string(20000, 'x') + "\n",
                      {"--backslash"},
                      "",
                      "line 2: CSV string is too long: " + std::string(40, 'x') +
                          "... (--skip-bad-lines skips such lines)"},
        MalformedCase{"NulBytes",
                      std::string(20000, '\0'),
                      {},
                      "",
                      "line 1: CSV string is too long: " + Repeated("\\x00", 40) +
                          "... (--skip-bad-lines skips such lines)"},
        MalformedCase{"ControlCharacters",
                      "KALU\r\n\x01\t\x1F" + std::string(20000, 'x'),
                      {"--no-header"},
                      "",
                      "line 2: CSV string is too long: \\x01\t\\x1F" + std::string(37, 'x') +
                          "... (--skip-bad-lines skips such lines)"},
        MalformedCase{"TooManyColumns",
                      "KALU\n" + std::string(200, ';') + "\n",
                      {},
                      "",
                      "line 2: CsvData - Internal Limit of MAXCOLUMNS (120) reached. CSV Data has "
                      "too many columns (--skip-bad-lines skips such lines)"},
        MalformedCase{"TooManyColumnsWithBackslashes",
                      "KALU\n" + std::string(200, ';') + "\n",
                      {"--backslash"},
                      "",
                      "line 2: CsvData - Internal Limit of MAXCOLUMNS (120) reached. CSV Data has "
                      "too many columns (--skip-bad-lines skips such lines)"},
        MalformedCase{"Utf8ByteOrderMarkBeforeAnUnknownField",
                      "\xEF\xBB\xBFWHO;KALU\nx;y\n",
                      {"--validate-header"},
                      "",
                      "ProcessCsvHeaderRow: Field WHO found in file, but not in field "
                      "definitions"},
        MalformedCase{"UnknownHeaderField",
                      "KALU;WHO\nx;y\n",
                      {"--validate-header"},
                      "",
                      "ProcessCsvHeaderRow: Field WHO found in file, but not in field "
                      "definitions"},
        MalformedCase{
            "BadDefinition", "A\nx\n", {"--fields", "A:?"}, "", "Invalid field type character: ?"},
        MalformedCase{"RefusedSeparator",
                      "A\nx\n",
                      {"--separator", "\""},
                      "Invalid separator character (\")",
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The header ends with LF, the first row with CR CR LF, and the last row has no line end; lines
// shows the stored texts without those endings and with Windows-1252 converted to UTF-8.
TEST_F(CsvTableProgram, LinesRowsAndSaveAsGiveTheStoredTexts) {
    const std::string log =
        "KALU;DATUM;ANWENDUNG;BENUTZER\n"
        "\"Los 1; Vertrag\";2006-01-01 00:00:35;Materialpr\xFC"
        "fung;M\xFCller\r"
        "\r\n"
        "k2;2006-01-02 10:00:00;Abrechnung;weber";
    const std::string file = folder_.Write("kalulog.csv", log);
    const Outcome lines = Run({"lines", file});
    EXPECT_EQ(lines.Status, 0) << lines.Err;
    EXPECT_EQ(lines.Out,
              "\"KALU;DATUM;ANWENDUNG;BENUTZER\"\n"
              "\"\\\"Los 1; Vertrag\\\";2006-01-01 00:00:35;Materialpr\xC3\xBC"
              "fung;M\xC3\xBCller\"\n"
              "\"k2;2006-01-02 10:00:00;Abrechnung;weber\"\n");
    // --extended-header gives the header with each field's type, as in "KALU:$255".
    EXPECT_EQ(Run({"lines", file, "--extended-header"}).Out.substr(0, 14), "\"KALU:$255;DAT");

    // The copy goes into a folder "out" that does not exist yet, so save-as has to create it.
    const std::string copy = folder_.File("out/copy.csv");
    const Outcome saved = Run({"save-as", file, copy});
    EXPECT_EQ(saved.Status, 0) << saved.Err;
    EXPECT_EQ(saved.Out, "");
    // The copy keeps the original bytes, Windows-1252 included, and ends every line with CRLF, the
    // last line too.
    EXPECT_EQ(ReadBytes(copy),
              "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"
              "\"Los 1; Vertrag\";2006-01-01 00:00:35;Materialpr\xFC"
              "fung;M\xFCller\r\n"
              "k2;2006-01-02 10:00:00;Abrechnung;weber\r\n");

    // Never over the table's own file, by whatever path: what the suite appends meanwhile would
    // be lost.
    const std::string same = folder_.File("same.csv");
    // A hard link is a second path to the very same file, so the refusal cannot rest on comparing
    // path strings.
    std::filesystem::create_hard_link(file, same);
    for (const std::string& out : {file, same}) {
        const Outcome refused = Run({"save-as", file, out});
        EXPECT_EQ(refused.Status, 1) << out;
        EXPECT_EQ(refused.Err,
                  out + " is " + file + " itself; save-as writes a copy to another file.\n");
    }
    // Both refused calls left the log byte for byte as it was written.
    EXPECT_EQ(ReadBytes(file), log);

    // Row -1 is the last record; row 0 with column 0 gives only the first column's stored text,
    // its quotes kept.
    EXPECT_EQ(Run({"row", file, "-1"}).Out, "\"k2;2006-01-02 10:00:00;Abrechnung;weber\"\n");
    EXPECT_EQ(Run({"row", file, "0", "0"}).Out, "\"\\\"Los 1; Vertrag\\\"\"\n");
    // A COLUMN outside 0 to 120 names no column, a negative one too; the whole row needs none.
    for (const char* column : {"130", "121", "-1"}) {
        EXPECT_EQ(Run({"row", file, "0", column}).Out, "\"<ERROR>\"\n") << column;
    }
    // The log has records 0 and 1, so index 2 finds none.
    const Outcome missing = Run({"row", file, "2"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Out, "");
    EXPECT_EQ(missing.Err, "No database record\n");
}

TEST_F(CsvTableProgram, MissingFileIsAnError) {
    // Only part of the message is checked: it has to name the missing file.
    const Outcome outcome = Run({"count", folder_.File("none.csv")});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_NE(outcome.Err.find("none.csv"), std::string::npos);
}

TEST_F(CsvTableProgram, UsageErrorsAndHelp) {
    // Each call is refused as a usage error: a missing file or row, an unknown command or option,
    // a separator of two characters, --fields without its value, and --extended-header with a
    // command other than lines.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"dump"},
                                               {"list", "x.csv"},
                                               {"dump", "x.csv", "--separator", "ab"},
                                               {"dump", "x.csv", "--fields"},
                                               {"dump", "x.csv", "--verbose"},
                                               {"row", "x.csv"},
                                               {"row", "x.csv", "first"},
                                               {"save-as", "x.csv"},
                                               {"dump", "x.csv", "--extended-header"}}) {
        EXPECT_TRUE(RefusedAsUsage(Run(arguments))) << testing::PrintToString(arguments);
    }
    // The help is not repeated after such an error; without any argument, the synopsis is shown.
    EXPECT_EQ(Run({"count", "x.csv", "--from", "gestern"}).Err.find("--where"), std::string::npos);
    // With no arguments the status is 2 and stderr shows the synopsis followed by the pointer to
    // --help.
    const Outcome bare = Run({});
    EXPECT_EQ(bare.Status, 2);
    EXPECT_TRUE(bare.Err.starts_with("usage: csvtable dump FILE")) << bare.Err;
    EXPECT_TRUE(bare.Err.ends_with("Run \"csvtable --help\" for the conditions and options.\n"));
    // --help succeeds and writes everything to stdout; the checks below only sample commands and
    // options it has to mention.
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    for (const char* text :
         {"--validate-header", "csvtable lines", "csvtable row", "save-as", "--skip-bad-lines",
          "prune", "append", "--source", "QUELLE", "kalulog.csv in it and in up to 8 levels"}) {
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(help.Err, "");
}

}  // namespace
}  // namespace tavisto
