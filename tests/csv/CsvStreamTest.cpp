/*
 * Tests TCsvStream's reading and writing of CSV files, each test in a temporary folder of its own.
 * ReadLine cuts a file into lines at CR, LF or CR LF outside quotes, ReadBlock hands out blocks
 * that double in size from kBlockSize up to kLargestBlockSize, and WriteLine writes CR LF ended
 * lines that replace the file only on Close. Many cases put a line end right at a block edge
 * computed by BlockEdges, because that is where the block-wise reader could part from
 * ReferenceLines, which applies the rule one character at a time. A round trip through
 * EnquoteText, SplitLineIntoColumns and DequoteText checks that quoted fields of any content come
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "csv/CsvStream.h"
#include "platform/FileSystem.h"

namespace tavisto {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = TCsvStream::kBlockSize;

// Where the blocks of a file that fills them end: the first after kBlockSize bytes, each next
// one twice as large up to kLargestBlockSize.
std::vector<std::size_t> BlockEdges(std::size_t count) {
    std::vector<std::size_t> edges;
    std::size_t block = kBlock;
    std::size_t edge = 0;
    // Each edge adds the current block, and then the block doubles up to the cap; with blocks of B
    // and the cap not reached, three edges are B, 3B and 7B.
    for (std::size_t i = 0; i < count; ++i) {
        edge += block;
        edges.push_back(edge);
        block = std::min(2 * block, TCsvStream::kLargestBlockSize);
    }
    return edges;
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // A random suffix keeps the folders of separate TempFolder objects apart.
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("tavisto-csvstream-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload of remove_all reports failure instead of throwing, so the
        // destructor cannot throw.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path file = path_ / name;
        // Binary mode writes the bytes with no line-end translation; the temporary stream is
        // flushed and closed at the end of this statement, so the file is complete before its path
        // is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    fs::path path_;
};

std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every line the reader hands out, the way the loader asks for them.
std::vector<std::string> ReadAllLines(const std::string& file) {
    TCsvStream reader(file, TCsvStream::Mode::Read);
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
    return lines;
}

struct ReadCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

// Lets the test output show the case name instead of the content, which can be several blocks
// long.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadLineTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLineTest, CutsTheFileIntoLines) {
    TempFolder folder;
    EXPECT_EQ(ReadAllLines(folder.Write("t.csv", GetParam().content)), GetParam().lines);
}

std::string Repeat(char c, std::size_t count) {
    return std::string(count, c);
}

// The name lambda turns each case's name into the test's name, so names must be valid identifiers.
// CrLfAcrossBlocks puts the CR as the last byte of the first block and the LF as the first byte of
// the next, so the two must still count as one line end.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadLineTest,
    testing::Values(ReadCase{"Empty", "", {}},
                    ReadCase{"MixedTerminators", "a;b\rc;d\ne;f\r\n", {"a;b", "c;d", "e;f"}},
                    ReadCase{"NoFinalTerminator", "a\nb", {"a", "b"}},
                    ReadCase{"EmptyLines", "a\n\n\r\n\rb\n", {"a", "", "", "", "b"}},
                    ReadCase{"OnlyTerminator", "\r\n", {""}}, ReadCase{"FinalCr", "x\r", {"x"}},
                    ReadCase{"LfCrIsTwoTerminators", "a\n\rb", {"a", "", "b"}},
                    ReadCase{"QuotedCrLf", "\"x\r\ny\";z\r\nnext", {"\"x\r\ny\";z", "next"}},
                    ReadCase{"UnclosedQuoteRunsToEnd", "a\"b\r\nc\n", {"a\"b\r\nc\n"}},
                    ReadCase{"EveryQuoteToggles", "\"a\\\"\nb", {"\"a\\\"", "b"}},
                    ReadCase{"DoubledQuoteInsideQuotes", "\"a\"\"\nb\"\nc", {"\"a\"\"\nb\"", "c"}},
                    ReadCase{"CrLfAcrossBlocks",
                             Repeat('x', kBlock - 1) + "\r\nnext",
                             {Repeat('x', kBlock - 1), "next"}},
                    ReadCase{"CrEndsBlockThenText",
                             Repeat('x', kBlock - 1) + "\rnext",
                             {Repeat('x', kBlock - 1), "next"}},
                    ReadCase{"CrEndsFileAtBlockEdge",
                             Repeat('x', kBlock - 1) + "\r",
                             {Repeat('x', kBlock - 1)}},
                    ReadCase{"LfEndsFileAtBlockEdge",
                             Repeat('x', kBlock - 1) + "\n",
                             {Repeat('x', kBlock - 1)}},
                    ReadCase{"ShortLineBeforeBlockEdge",
                             "ab\r" + Repeat('y', kBlock - 4) + "\r\nz",
                             {"ab", Repeat('y', kBlock - 4), "z"}},
                    ReadCase{"LineOverThreeBlocks",
                             Repeat('w', BlockEdges(2)[1] + 100) + "\nend",
                             {Repeat('w', BlockEdges(2)[1] + 100), "end"}},
                    ReadCase{"CrLfAcrossALaterBlockEdge",
                             Repeat('x', BlockEdges(2)[1] - 1) + "\r\nnext",
                             {Repeat('x', BlockEdges(2)[1] - 1), "next"}},
                    ReadCase{"QuotedCrLfAcrossBlocks",
                             "\"" + Repeat('q', kBlock - 2) + "\r\nq\"\r\nlast",
                             {"\"" + Repeat('q', kBlock - 2) + "\r\nq\"", "last"}},
                    ReadCase{"EmptyLineAtBlockEdge",
                             Repeat('e', kBlock - 2) + "\r\n\r\nf",
                             {Repeat('e', kBlock - 2), "", "f"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ReadLine, HandsOutAnEmptyLineAtTheEnd) {
    TempFolder folder;
    TCsvStream reader(folder.Write("t.csv", "only\n"), TCsvStream::Mode::Read);
    EXPECT_EQ(reader.ReadLine(), "only");
    EXPECT_TRUE(reader.AtEnd());
    // Past the end, ReadLine gives an empty line and the reader stays at its end.
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ReadLine, ReadsManyLinesInFileOrder) {
    TempFolder folder;
    std::string content;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        // The i % 37 padding varies the line lengths, so line ends fall at many different offsets
        // in the blocks.
        expected.push_back("KA" + std::to_string(i) + ";2024-01-01 10:00:00;App;User" +
                           Repeat('u', static_cast<std::size_t>(i % 37)));
        // Line ends rotate through CR LF, LF and CR with i % 3.
        content += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    EXPECT_EQ(ReadAllLines(folder.Write("t.csv", content)), expected);
}

// The line-end rule one character at a time, as stated; the reader's fast way through the
// buffer and its way across blocks must both give these lines.
std::vector<std::string> ReferenceLines(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    bool inQuotes = false;
    bool lineOpen = false;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        // A CR or LF ends a line only outside quotes.
        if ((c == '\r' || c == '\n') && !inQuotes) {
            lines.push_back(line);
            line.clear();
            lineOpen = false;
            // A CR followed by an LF is one line end; an LF followed by a CR is two, which is what
            // LfCrIsTwoTerminators expects.
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
            continue;
        }
        // Every quote toggles, so a doubled quote toggles twice and a backslash escapes nothing.
        if (c == '"') inQuotes = !inQuotes;
        line += c;
        lineOpen = true;
    }
    // A last line without a line end is kept only if it holds characters, so "a\n" gives one line
    // and "" gives none.
    if (lineOpen) lines.push_back(line);
    return lines;
}

TEST(ReadLine, AgreesWithTheRuleOnRandomFilesOfSeveralBlocks) {
    TempFolder folder;
    // A fixed seed makes every round's file the same on every run.
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> percent(0, 99);
    const std::vector<std::size_t> edges = BlockEdges(5);
    for (int round = 0; round < 12; ++round) {
        // Quotes are rare in some files (most lines take the fast way) and frequent in others.
        const int quoteShare = round % 2 == 0 ? 1 : 8;
        std::string content;
        // The file runs a whole block past the last edge, so all five edges lie inside it.
        while (content.size() < edges.back() + kBlock) {
            // With quoteShare 1, a roll of 0 gives a quote, 1-2 a CR LF, 3 a CR, 4 an LF, and the
            // other rolls ';' or 'k' by their parity.
            const int roll = percent(random);
            if (roll < quoteShare)
                content += '"';
            else if (roll < quoteShare + 2)
                content += "\r\n";
            else if (roll < quoteShare + 3)
                content += '\r';
            else if (roll < quoteShare + 4)
                content += '\n';
            else
                content += roll % 2 == 0 ? ';' : 'k';
        }
        // A CR LF across the first block edges, a lone CR or LF before the later ones.
        for (std::size_t i = 0; i < edges.size(); ++i) {
            if (i < 3) {
                // The CR becomes the last byte of a block and the LF the first byte of the next;
                // replacing two characters with two keeps the file's size.
                content.replace(edges[i] - 1, 2, "\r\n");
            } else {
                content[edges[i] - 1] = round % 2 == 0 ? '\r' : '\n';
            }
        }
        const std::string name = folder.Write("r" + std::to_string(round) + ".csv", content);
        ASSERT_EQ(ReadAllLines(name), ReferenceLines(content)) << "round " << round;
    }
}

TEST(ReadBlock, BlocksGrowWhileTheFileFillsThemAndEndWithIt) {
    TempFolder folder;
    const std::vector<std::size_t> edges = BlockEdges(6);
    const std::string content = Repeat('b', edges.back() + 10);
    TCsvStream reader(folder.Write("blocks.csv", content), TCsvStream::Mode::Read);
    std::vector<std::size_t> ends;
    std::string bytes;
    // An empty block marks the end of the file.
    for (std::string_view block = reader.ReadBlock(); !block.empty(); block = reader.ReadBlock()) {
        bytes += block;
        ends.push_back(bytes.size());
    }
    // The expected ends are the six edges plus the file's size, because the 10 bytes past the last
    // edge fill only part of a seventh block.
    std::vector<std::size_t> expected = edges;
    expected.push_back(content.size());
    EXPECT_EQ(ends, expected);
    EXPECT_EQ(bytes, content);
    EXPECT_TRUE(reader.AtEnd());
}

// A file that ends exactly where a block ends: the read after it finds nothing, which is the end.
TEST(ReadLine, FilesEndingOnABlockEdgeAreReadToTheirEnd) {
    TempFolder folder;
    for (const std::size_t size : BlockEdges(4)) {
        std::string content;
        while (content.size() < size) content += "k;k;kk\r\n";
        ASSERT_EQ(content.size(), size);
        TCsvStream reader(folder.Write("edge.csv", content), TCsvStream::Mode::Read);
        std::size_t lines = 0;
        while (!reader.AtEnd()) {
            ASSERT_EQ(reader.ReadLine(), "k;k;kk") << "size " << size << " line " << lines;
            ++lines;
        }
        EXPECT_EQ(lines, size / 8);
    }
}

// A line over the limit is handed out cut, a block at most past the limit, however long it is.
TEST(ReadLine, ALineOverTheLimitIsCutWithoutBeingReadToItsEnd) {
    TempFolder folder;
    constexpr std::size_t kLongest = 100;
    for (const std::string start : {"x", "\"a\r\nb"}) {
        const std::string name = folder.Write("long.csv", start);
        // Resizing makes the file 64 << 20 = 67108864 bytes, filled with zero bytes after the
        // start. The second start opens a quote, so no line end follows, and the line would
        // otherwise run to the end of the file.
        fs::resize_file(name, std::uintmax_t{64} << 20);
        TCsvStream reader(name, TCsvStream::Mode::Read);
        const std::string_view line = reader.ReadLine(kLongest);
        // The line must pass the limit but stop within one largest block of it, so the reader
        // stops soon after the limit instead of reading the whole file.
        EXPECT_GT(line.size(), kLongest) << start;
        EXPECT_LE(line.size(), kLongest + TCsvStream::kLargestBlockSize) << start;
        EXPECT_TRUE(line.starts_with(start)) << start;
    }
    // Lines up to the limit are not cut: a line of exactly kLongest characters and a short quoted
    // line holding a CR LF come back whole.
    const std::string name =
        folder.Write("short.csv", std::string(kLongest, 'y') + "\r\n\"q\r\n\"\r\nz");
    TCsvStream reader(name, TCsvStream::Mode::Read);
    EXPECT_EQ(reader.ReadLine(kLongest), std::string(kLongest, 'y'));
    EXPECT_EQ(reader.ReadLine(kLongest), "\"q\r\n\"");
    EXPECT_EQ(reader.ReadLine(kLongest), "z");
}

TEST(TCsvStreamErrors, AMissingFileCannotBeOpened) {
    TempFolder folder;
    const std::string name = (folder.Path() / "missing.csv").string();
    // Both a missing file opened for reading and a file in a folder that does not exist opened for
    // writing throw EInOutError from the constructor.
    EXPECT_THROW(TCsvStream(name, TCsvStream::Mode::Read), EInOutError);
    EXPECT_THROW(TCsvStream((folder.Path() / "no" / "x.csv").string(), TCsvStream::Mode::Write),
                 EInOutError);
}

TEST(WriteLine, EndsEveryLineWithCrLfAndEmptiesTheFileFirst) {
    TempFolder folder;
    // The old content must not survive: opening in Write mode empties the file.
    const std::string name = folder.Write("w.csv", "old content that must go");
    TCsvStream writer(name, TCsvStream::Mode::Write);
    writer.WriteLine("a;b");
    writer.WriteLine("");
    writer.WriteLine("\"x\r\ny\"");
    writer.Close();
    // An empty line still gets its own CR LF, and a CR LF inside quotes is written unchanged.
    EXPECT_EQ(ReadBytes(name), "a;b\r\n\r\n\"x\r\ny\"\r\n");
}

TEST(WriteLine, ADeviceIsNeverReplaced) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Opening the device for writing throws, and the device is still a character file afterwards,
    // not a regular file put in its place.
    EXPECT_THROW(TCsvStream("/dev/full", TCsvStream::Mode::Write), EInOutError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(WriteLine, AWriterThatIsNotClosedLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string name = folder.Write("w.csv", "old");
    {
        TCsvStream writer(name, TCsvStream::Mode::Write);
        writer.WriteLine("new");
    }
    // The old bytes remain, and the folder still holds only one file, so no temporary file is left
    // behind.
    EXPECT_EQ(ReadBytes(name), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// Fields of any content, quoted and written, come back unchanged through reader and cutter.
TEST(FileRoundTrip, QuotedFieldsSurviveWritingAndReading) {
    TempFolder folder;
    const std::string name = (folder.Path() / "round.csv").string();
    std::mt19937 random(90210);
    // The alphabet holds the separator, a quote, a backslash, CR, LF, a tab and a space, every
    // character quoting must deal with.
    const std::string alphabet = "ab;\"\\\r\n\t x";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // Lengths run from 0, so empty fields are included; the 2000 fields are paired into 1000
    // lines.
    std::uniform_int_distribution<int> length(0, 300);
    std::vector<std::string> fields(2000);
    for (std::string& field : fields) {
        field.resize(static_cast<std::size_t>(length(random)));
        for (char& c : field) c = alphabet[pick(random)];
    }
    // The same backslash setting must be used to quote, split and dequote, or the fields would not
    // come back equal.
    const bool enquoteBackslash = false;
    TCsvStream writer(name, TCsvStream::Mode::Write);
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        writer.WriteLine(EnquoteText(fields[i], enquoteBackslash) + ";" +
                         EnquoteText(fields[i + 1], enquoteBackslash));
    }
    writer.Close();

    const std::vector<std::string> lines = ReadAllLines(name);
    ASSERT_EQ(lines.size(), fields.size() / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ColumnStarts starts = SplitLineIntoColumns(lines[i], ';', true, enquoteBackslash);
        // Exactly two columns show that every ';' inside a field stayed quoted.
        ASSERT_EQ(starts.Count, 2) << lines[i];
        // Starts[1] is where the second field begins; one less drops the ';' between the fields.
        const std::string first = lines[i].substr(0, starts.Starts[1] - 1);
        const std::string second = lines[i].substr(starts.Starts[1]);
        EXPECT_EQ(DequoteText(first, enquoteBackslash), fields[2 * i]);
        EXPECT_EQ(DequoteText(second, enquoteBackslash), fields[2 * i + 1]);
    }
}

}  // namespace
}  // namespace tavisto
