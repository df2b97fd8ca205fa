// The loader's one-pass scanner against the reference road of a line: the line reader, the
// loader's stripping and skipping of empty lines, and SplitLineIntoColumns.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "csv/CsvDataScan.h"
#include "csv/CsvParse.h"
#include "csv/CsvRecordReader.h"
#include "csv/CsvStream.h"

namespace tavisto {
namespace {

struct CutLine {
    std::string Text;
    std::vector<int> Starts;  // empty when the line has too many columns
    bool Damaged = false;
    bool operator==(const CutLine&) const = default;
};

void PrintTo(const CutLine& line, std::ostream* out) {
    *out << testing::PrintToString(line.Text) << " " << testing::PrintToString(line.Starts)
         << (line.Damaged ? " damaged" : "");
}

std::vector<int> StartsOf(const ColumnStarts& starts) {
    return {starts.Starts.begin(), starts.Starts.begin() + starts.Count};
}

// Feeds bytes in pieces of the given sizes (cycled), as blocks of a file would come.
std::vector<CutLine> Scan(const std::string& bytes, char separator,
                          const std::vector<std::size_t>& pieces, std::size_t maxLength = 16382,
                          bool useAvx2 = true) {
    CsvLineScanner scanner(separator, maxLength, useAvx2);
    std::vector<CutLine> lines;
    const auto onLine = [&](std::string_view line, const ColumnStarts& starts, bool tooMany) {
        lines.push_back({std::string(line), tooMany ? std::vector<int>{} : StartsOf(starts),
                         scanner.LineIsDamaged()});
    };
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t size = pieces[i % pieces.size()];
        scanner.Feed(std::string_view(bytes).substr(at, size), onLine);
        at += size;
    }
    scanner.Finish(onLine);
    return lines;
}

// The record reader's records, cut; a damaged line is one column. linesBefore, when given, gets
// the number of lines before each record, as an editor counts them.
std::vector<CutLine> Reference(const std::string& bytes, char separator,
                               std::vector<std::int64_t>* linesBefore = nullptr) {
    csvtest::TempFolder folder;
    TCsvStream stream(folder.Write("lines.csv", bytes), TCsvStream::Mode::Read);
    TCsvRecordReader reader(stream, false);
    std::vector<CutLine> lines;
    for (std::int64_t ended = 0, breaks = 0; !reader.AtEnd(); ended += 1 + breaks) {
        const std::string_view read = reader.Read(16382);
        const std::string_view line = reader.Damaged() ? read : StripLineBreaks(read);
        breaks = CountLineBreaks(line);
        if (line.empty()) continue;
        if (linesBefore != nullptr) linesBefore->push_back(ended);
        if (reader.Damaged()) {
            lines.push_back({std::string(line), {0}, true});
            continue;
        }
        try {
            lines.push_back(
                {std::string(line), StartsOf(SplitLineIntoColumns(line, separator, true, false))});
        } catch (const ERangeError&) {
            lines.push_back({std::string(line), {}});
        }
    }
    return lines;
}

TEST(CsvLineScanner, AgreesWithTheLineReaderAndTheCutterOnRandomText) {
    std::mt19937 random(20061211);
    const std::string alphabet = "ab;;\"\"\r\n \t,";
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        const std::vector<std::size_t> pieces = {1 + random() % 130, 1 + random() % 7, 64};
        const std::vector<CutLine> reference = Reference(bytes, ';');
        ASSERT_EQ(Scan(bytes, ';', pieces), reference)
            << "round " << round << " bytes: " << testing::PrintToString(bytes);
        ASSERT_EQ(Scan(bytes, ';', pieces, 16382, false), reference)
            << "without AVX2, round " << round << " bytes: " << testing::PrintToString(bytes);
    }
}

// Text like a log's: long runs without quotes, inside and outside quoted sections, with quotes
// and CR LF pairs often put at the edges of 64-byte chunks.
std::string LogLikeText(std::mt19937& random) {
    const std::string plain = "abc;;; \t,\n\r\n";
    std::string bytes;
    const int pieces = static_cast<int>(random() % 12);
    for (int piece = 0; piece < pieces; ++piece) {
        switch (random() % 5) {
            case 0:
            case 1: {
                const std::size_t run = random() % 300;
                for (std::size_t i = 0; i < run; ++i) bytes += plain[random() % plain.size()];
                break;
            }
            case 2:
                // Up to a chunk edge, give or take a byte.
                bytes.append(64 - bytes.size() % 64 - 1 + random() % 3, 'x');
                break;
            case 3:
                bytes += '"';
                break;
            default:
                bytes += "\r\n";
                break;
        }
    }
    return bytes;
}

TEST(CsvLineScanner, AgreesWithTheReferenceOnLongRunsWithoutQuotes) {
    std::mt19937 random(20261211);
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = LogLikeText(random);
        const std::vector<std::size_t> pieces = {64, 1 + random() % 200, 64 * (1 + random() % 4)};
        const std::vector<CutLine> reference = Reference(bytes, ';');
        ASSERT_EQ(Scan(bytes, ';', pieces), reference)
            << "round " << round << " bytes: " << testing::PrintToString(bytes);
        ASSERT_EQ(Scan(bytes, ';', pieces, 16382, false), reference)
            << "without AVX2, round " << round << " bytes: " << testing::PrintToString(bytes);
    }
}

// Each non-empty line with the number of lines the line reader ended before it.
std::vector<std::pair<std::string, std::int64_t>> NumberedLines(
    const std::string& bytes, const std::vector<std::size_t>& pieces) {
    CsvLineScanner scanner(';', 16382);
    std::vector<std::pair<std::string, std::int64_t>> lines;
    const auto onLine = [&](std::string_view line, const ColumnStarts&, bool) {
        lines.emplace_back(std::string(line), scanner.LinesEnded());
    };
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        scanner.Feed(std::string_view(bytes).substr(at, pieces[i % pieces.size()]), onLine);
        at += pieces[i % pieces.size()];
    }
    scanner.Finish(onLine);
    return lines;
}

TEST(CsvLineScanner, CountsLinesAsAnEditorDoes) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = LogLikeText(random);
        std::vector<std::int64_t> linesBefore;
        const std::vector<CutLine> lines = Reference(bytes, ';', &linesBefore);
        std::vector<std::pair<std::string, std::int64_t>> expected;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            expected.emplace_back(lines[i].Text, linesBefore[i]);
        }
        const std::vector<std::size_t> pieces = {1 + random() % 130, 64, 1 + random() % 3};
        ASSERT_EQ(NumberedLines(bytes, pieces), expected)
            << "round " << round << " bytes: " << testing::PrintToString(bytes);
    }
}

TEST(CsvLineScanner, QuoteFreeChunksKeepTheQuoteStateTheyStartIn) {
    const std::string inside =
        "a;\"" + std::string(200, 'b') + "\nc;d\r\n" + std::string(100, 'e') + "\";f\n";
    const std::vector<CutLine> expected = {{inside.substr(0, inside.size() - 1), {0, 2, 311}},
                                           {"g;h", {0, 2}}};
    EXPECT_EQ(Scan(inside + "g;h\n", ';', {64}), expected);
    EXPECT_EQ(Scan(inside + "g;h\n", ';', {4096}, 16382, false), expected);
}

TEST(CsvLineScanner, QuotedSeparatorsAndLineBreaksStayInTheirColumn) {
    const std::string bytes = "a;\"b;c\r\nd\";e\r\n\"x\"\"y\";z\n\n";
    const std::vector<CutLine> expected = {{"a;\"b;c\r\nd\";e", {0, 2, 11}},
                                           {"\"x\"\"y\";z", {0, 7}}};
    EXPECT_EQ(Scan(bytes, ';', {4096}), expected);
    EXPECT_EQ(Scan(bytes, ';', {1}), expected);
}

TEST(CsvLineScanner, AQuoteOpenAtTheEndOfTheTextOnOneLineIsAnUnfinishedLine) {
    EXPECT_EQ(Scan("a\n\"b;c", ';', {3}), (std::vector<CutLine>{{"a", {0}}, {"\"b;c", {0}}}));
}

struct StrayQuoteCase {
    const char* name;
    std::string bytes;
    std::size_t maxLength;
    std::vector<CutLine> lines;
};

void PrintTo(const StrayQuoteCase& strayCase, std::ostream* out) {
    *out << strayCase.name;
}

class StrayQuote : public testing::TestWithParam<StrayQuoteCase> {};

// Whatever the pieces the text comes in, with and without AVX2.
TEST_P(StrayQuote, CutsTheSpanBackToItsFirstLine) {
    const StrayQuoteCase& strayCase = GetParam();
    for (const std::vector<std::size_t>& pieces :
         std::vector<std::vector<std::size_t>>{{1}, {7, 64}, {4096}}) {
        EXPECT_EQ(Scan(strayCase.bytes, ';', pieces, strayCase.maxLength), strayCase.lines)
            << "pieces of " << pieces.front();
        EXPECT_EQ(Scan(strayCase.bytes, ';', pieces, strayCase.maxLength, false), strayCase.lines)
            << "without AVX2, pieces of " << pieces.front();
    }
}

std::string ShortLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "r" + std::to_string(i) + ";x\r\n";
    return lines;
}

std::vector<CutLine> ShortLinesCut(int count) {
    std::vector<CutLine> cut;
    for (int i = 0; i < count; ++i) {
        cut.push_back(
            {"r" + std::to_string(i) + ";x", {0, static_cast<int>(std::to_string(i).size()) + 2}});
    }
    return cut;
}

std::vector<CutLine> Joined(std::vector<CutLine> first, const std::vector<CutLine>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrayQuote,
    testing::Values(
        StrayQuoteCase{
            "OpenToTheEnd",
            "a;1\r\n\"Zeile 6 offen;2\r\nb;3\r\nc;4\r\n",
            16382,
            {{"a;1", {0, 2}}, {"\"Zeile 6 offen;2", {0}, true}, {"b;3", {0, 2}}, {"c;4", {0, 2}}}},
        StrayQuoteCase{"InchMarkInsideAField",
                       "Monitor 24\";1\nb;2\n",
                       16382,
                       {{"Monitor 24\";1", {0}, true}, {"b;2", {0, 2}}}},
        StrayQuoteCase{
            "LastLineWithItsLineEnd", "a\n\"b;c\r\n", 16382, {{"a", {0}}, {"\"b;c", {0}, true}}},
        StrayQuoteCase{"ClosedAfterALineBreakIsOneField",
                       "a;\"b\r\nc\";d\r\ne\r\n",
                       16382,
                       {{"a;\"b\r\nc\";d", {0, 2, 9}}, {"e", {0}}}},
        StrayQuoteCase{"TwoStrayQuotesJoinTheLinesBetween",
                       "\"a\nb\nc\"\nd\n",
                       16382,
                       {{"\"a\nb\nc\"", {0}}, {"d", {0}}}},
        // Of three quotes the last is the stray one: the first two make a field.
        StrayQuoteCase{"TheLastOfThreeQuotes",
                       "\"a\nb;\"x\ny\"\nc\n",
                       16382,
                       {{"\"a\nb;\"x", {0}}, {"y\"", {0}, true}, {"c", {0}}}},
        // The quote opens far from the end: the span outgrows the longest line first.
        StrayQuoteCase{"SpanLongerThanTheLongestLine", "\"open\r\n" + ShortLines(40), 100,
                       Joined({{"\"open", {0}, true}}, ShortLinesCut(40))},
        StrayQuoteCase{"SpanLongerThanTheLongestLineTwice",
                       "\"a\r\n" + ShortLines(30) + "\"b\r\n" + ShortLines(30), 100,
                       Joined(Joined({{"\"a", {0}, true}}, ShortLinesCut(30)),
                              Joined({{"\"b", {0}, true}}, ShortLinesCut(30)))}),
    [](const auto& info) { return std::string(info.param.name); });

// A quote whose first line is already too long makes a line too long, passed over by the quotes.
TEST(CsvLineScanner, AFirstLineTooLongIsNoDamagedLine) {
    const std::vector<CutLine> lines =
        Scan("\"" + std::string(150, 'x') + "\nb\n", ';', {4096}, 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].Text.size(), 100u);
    EXPECT_FALSE(lines[0].Damaged);
}

TEST(CsvLineScanner, ColumnLimitIsReportedNotCut) {
    const std::string full(kMaxColumns - 1, ';');
    const std::string over(kMaxColumns, ';');
    const std::vector<CutLine> lines = Scan(full + "\n" + over + "\n", ';', {50});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Starts.size(), static_cast<std::size_t>(kMaxColumns));
    EXPECT_TRUE(lines[1].Starts.empty());
}

TEST(CsvLineScanner, LongLineIsHandedOutOnceItPassesTheLimitWithoutKeepingItAll) {
    std::string bytes = "ok\n\"";
    bytes += std::string(100'000, 'x');
    bytes += "\"\nnext\n";
    const std::vector<CutLine> lines = Scan(bytes, ';', {8192}, 16382);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Scan(bytes, ';', {100'005}, 16382).back().Text, "next")
        << "the long line's end at the start of a piece";
    EXPECT_EQ(lines[0].Text, "ok");
    EXPECT_GT(lines[1].Text.size(), 16382u);
    EXPECT_LT(lines[1].Text.size(), 16382u + 8192u);
    EXPECT_EQ(lines[1].Text.substr(0, 3), "\"xx");
    EXPECT_EQ(lines[2].Text, "next");
}

}  // namespace
}  // namespace tavisto
