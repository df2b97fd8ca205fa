// The table's rows to and from lists of lines, saving under another name, and the raw texts of
// rows and columns.

#include <gtest/gtest.h>

#include <cctype>

#include "CsvDataTestSupport.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "platform/FileSystem.h"
#include "tests/HostErrors.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::ReadBytes;
using csvtest::TempFolder;
using csvtest::TestTable;
namespace fs = std::filesystem;

// Adds each text to a new list in order, so a test can hand the table's line operations a list
// written inline.
TStringList ListOf(const std::vector<std::string>& texts) {
    TStringList lines;
    for (const std::string& text : texts) lines.Add(text);
    return lines;
}

// Copies the list out by index, from 0 to Count() - 1, into a vector, so that EXPECT_EQ can
// compare it with expected texts and print both on a mismatch.
std::vector<std::string> TextsOf(const TStringList& lines) {
    std::vector<std::string> texts;
    for (int i = 0; i < lines.Count(); ++i) texts.push_back(lines[i]);
    return texts;
}

// Runs the action and returns the message of the Exception it throws, or "no error" when nothing
// is thrown, so an expected message that never comes shows up as a readable mismatch; exceptions
// of other types pass through.
template <class Action>
std::string MessageOf(Action action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.Message();
    }
    return "no error";
}

class LineTable : public testing::Test {
protected:
    // Rows with a quoted column holding the separator, and a quote doubled inside a column.
    static constexpr const char* kBytes = "K;V\r\n\"a;b\";1\r\nc; \"x\"\"y\" \r\n";

    // The field definition and separator are set before Open, so the two-column, ';'-separated
    // layout is in place when the file is read.
    void Open(const std::string& bytes = kBytes) {
        file_ = folder_.Write("t.csv", bytes);
        table_.SetCsvFieldDef("K:$20;V:$20");
        table_.SetSeparator(';');
        table_.SetFileName(file_);
        table_.Open();
    }
    // Each call writes into a fresh list and checks that its update count ends at 0, so every
    // comparison also checks that WriteRowsToLines leaves the list with no update open.
    std::vector<std::string> Lines() {
        TStringList lines;
        table_.WriteRowsToLines(lines);
        EXPECT_EQ(lines.UpdateCount(), 0);
        return TextsOf(lines);
    }

    TempFolder folder_;
    std::string file_;
    TestTable table_;
};

// The same list is written three times and each time holds one line, so WriteRowsToLines replaces
// the list's contents rather than adding to them. With extended header info the header line
// becomes the full field definition instead of the bare names.
TEST_F(LineTable, HeaderLineIsTheFieldNamesOrTheDefinitions) {
    TestTable log;
    csvtest::ConfigureLogTable(log,
                               folder_.Write("kalulog.csv", "KALU;DATUM;ANWENDUNG;BENUTZER\r\n"));
    log.Open();
    EXPECT_EQ(log.BuildHeaderLine(), "KALU;DATUM;ANWENDUNG;BENUTZER");
    TStringList lines;
    log.WriteRowsToLines(lines);
    EXPECT_EQ(TextsOf(lines), std::vector<std::string>{"KALU;DATUM;ANWENDUNG;BENUTZER"});
    log.SetExtendedHeaderInfo(true);
    log.WriteRowsToLines(lines);
    EXPECT_EQ(TextsOf(lines), std::vector<std::string>{csvtest::kLogFieldDef});

    TestTable bare;
    EXPECT_EQ(bare.BuildHeaderLine(), "");
    bare.WriteRowsToLines(lines);
    EXPECT_EQ(TextsOf(lines), std::vector<std::string>{""}) << "a header row of no columns";
}

// The quoted column holding ';', the doubled quote and the blanks around "x""y" all come back
// unchanged, and turning off the header row only drops the first line.
TEST_F(LineTable, RowsBecomeLinesExactlyAsStored) {
    Open();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"K;V", "\"a;b\";1", "c; \"x\"\"y\" "}));
    table_.SetHasHeaderRow(false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\"a;b\";1", "c; \"x\"\"y\" "}));
}

// Row indexes count data rows from 0, so with two rows index 1 is the same row as -1.
TEST_F(LineTable, RowTextsAndColumnTexts) {
    Open();
    EXPECT_EQ(table_.RowText(0), "\"a;b\";1");
    EXPECT_EQ(table_.RowText(-1), "c; \"x\"\"y\" ") << "a negative index names the last row";
    EXPECT_EQ(table_.RowTextAt(-1), table_.RowText(1));
    EXPECT_EQ(table_.RowItemText(0, 0), "\"a;b\"");
    EXPECT_EQ(table_.RowItemText(-1, 1), "\"x\"\"y\"") << "quotes kept, blanks trimmed";
    EXPECT_EQ(table_.RowItemText(0, 5), "");
    // Column 5 gives an empty text, while -1 and 121 give the marker "<ERROR>" instead.
    for (const int column : {-1, 121}) EXPECT_EQ(table_.RowItemText(0, column), "<ERROR>");
    table_.Next();
    EXPECT_EQ(table_.CurrentRowText(), table_.RowText(1));

    // Row 2 is already past the two rows, so the row check fails before the bad column 200 is
    // looked at.
    for (const int row : {2, 7}) {
        EXPECT_EQ(MessageOf([&] { table_.RowText(row); }), "No database record");
        EXPECT_EQ(MessageOf([&] { table_.RowItemText(row, 200); }), "No database record");
    }
    table_.DeleteAllRows();
    EXPECT_EQ(MessageOf([&] { table_.RowText(-1); }), "No database record");
    EXPECT_EQ(MessageOf([&] { table_.CurrentRowText(); }), "No database record");
}

// A text cut to its field's size can still be read whole, as the file holds it.
TEST_F(LineTable, FieldTextOfRowIsNotCutToTheFieldsSize) {
    // The cursor is put on the last row so that the field's DisplayText, cut to 80 'k's, can be
    // set against the 100 'k's plus "x that FieldTextOfRow returns once the doubled quote is
    // undone.
    TestTable log;
    const std::string kalu(100, 'k');
    csvtest::ConfigureLogTable(
        log,
        folder_.Write("kalulog.csv", std::string(csvtest::kLogHeader) + "\r\nshort;;;\r\n\"" +
                                         kalu + "\"\"x\";2006-01-01 10:00:00;App; weber \r\n"));
    log.Open();
    log.Last();
    const TField& kaluField = log.FieldByName("KALU");
    EXPECT_EQ(kaluField.DisplayText(), std::string(80, 'k'));
    EXPECT_EQ(log.FieldTextOfRow(1, kaluField), kalu + "\"x") << "dequoted, not cut";
    EXPECT_EQ(log.FieldTextOfRow(-1, log.FieldByName("BENUTZER")),
              log.FieldByName("BENUTZER").DisplayText());
    EXPECT_EQ(log.FieldTextOfRow(1, log.FieldByName("DATUM")), "2006-01-01 10:00:00");
    EXPECT_EQ(log.FieldTextOfRow(0, kaluField), "short");
    EXPECT_EQ(log.FieldTextOfRow(0, log.FieldByName("DATUM")), "");
    EXPECT_EQ(MessageOf([&] { log.FieldTextOfRow(2, kaluField); }), "No database record");
}

// With a header row the first line "x;1" is skipped, and the empty line yields no row but still
// takes index 0, so "y;2" gets index 1. A second call appends rather than replaces: without a
// header row it adds "x;1" (index 0) and "y;2" (index 2) after the earlier row, giving 3 rows,
// while the nullptr call adds nothing.
TEST_F(LineTable, ParsedLinesSkipTheHeaderLineOnlyWhenThereIsOne) {
    const TStringList lines = ListOf({"x;1", "", "y;2"});
    table_.SetCsvFieldDef("K:$20;V:$20");
    table_.SetSeparator(';');
    table_.ParseLinesIntoRows(&lines);
    ASSERT_EQ(table_.Rows().Count(), 1);
    EXPECT_EQ(table_.Rows().RowIndexOf(0), 1) << "the empty line is counted";
    table_.SetHasHeaderRow(false);
    table_.ParseLinesIntoRows(&lines);
    table_.ParseLinesIntoRows(nullptr);
    ASSERT_EQ(table_.Rows().Count(), 3);
    EXPECT_EQ(table_.RowText(1), "x;1");
    EXPECT_EQ(table_.Rows().RowIndexOf(1), 0) << "each call counts from 0";
    EXPECT_EQ(table_.RowText(2), "y;2");
    EXPECT_EQ(table_.Rows().RowIndexOf(2), 2);
    EXPECT_FALSE(table_.Changed());
}

// The first appended line takes the place of the header "K;V", and the other two go after the two
// rows that are already there, giving 4 rows with the cursor on index 3.
TEST_F(LineTable, AppendedLinesGoAfterTheRowsAndTheCursorToTheLast) {
    Open();
    table_.AppendRowsFromLines(ListOf({"V;K", "2;d", "3;e"}));
    EXPECT_EQ(table_.HeaderRow(), "V;K");
    EXPECT_EQ(table_.RecordCount(), 4);
    EXPECT_EQ(table_.CurrentRowIndex(), 3);
    EXPECT_EQ(table_.CurrentRowText(), "3;e");
    EXPECT_FALSE(table_.Changed());
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), kBytes) << "lines do not make the table changed";
}

// The table is never opened here, so the lines are kept until Open. Open then shows them, with
// SetLoadsFromFile(false) so that no file is read.
TEST_F(LineTable, LinesAppendedToAClosedTableWaitForTheNextOpen) {
    table_.SetCsvFieldDef("K:$20;V:$20");
    table_.SetSeparator(';');
    table_.AppendRowsFromLines(ListOf({"K;V", "d;2"}));
    EXPECT_FALSE(table_.Active());
    table_.SetLoadsFromFile(false);
    table_.Open();
    EXPECT_EQ(FirstColumn(table_), std::vector<std::string>{"d"});
}

// LoadRowsFromLines first closes the table, which writes the posted "changed" value back to the
// file. It then keeps the new lines, and their first line becomes the header row.
TEST_F(LineTable, LoadingLinesWritesPendingChangesBackAndLeavesTheTableClosed) {
    Open();
    table_.Edit();
    table_.FieldByName("K").SetAsString("changed");
    table_.Post();
    table_.LoadRowsFromLines(ListOf({"K;V", "p;1", "q;2"}));
    EXPECT_FALSE(table_.Active());
    EXPECT_EQ(ReadBytes(file_), "K;V\r\nchanged;1\r\nc; \"x\"\"y\" \r\n");
    EXPECT_EQ(table_.HeaderRow(), "K;V");
    table_.LoadRowsFromLines(ListOf({"K;V", "r;3"}));
    EXPECT_EQ(table_.Rows().Count(), 3) << "a second call adds to the first";
    table_.SetLoadsFromFile(false);
    table_.Open();
    EXPECT_EQ(FirstColumn(table_), (std::vector<std::string>{"p", "q", "r"}));
}

TEST_F(LineTable, FailuresOfTheLineOperations) {
    Open();
    EXPECT_EQ(MessageOf([&] { table_.AppendRowsFromLines(TStringList()); }),
              "List index out of bounds (0)");
    // One character over kMaxLineLength is enough to be refused, and the message shows the line's
    // first 40 characters followed by "...".
    const std::string tooLong(kMaxLineLength + 1, 'z');
    EXPECT_EQ(MessageOf([&] {
                  table_.AppendRowsFromLines(ListOf({"K;V", "f;1", tooLong, "g;2"}));
              }),
              "CSV string is too long: " + std::string(40, 'z') + "...");
    // "f;1" was appended before the failure and stays, while "g;2" after the long line is never
    // added.
    EXPECT_EQ(table_.RowText(-1), "f;1") << "the rows before the error stay";
    EXPECT_EQ(MessageOf([&] { table_.LoadRowsFromLines(TStringList()); }),
              "List index out of bounds (0)");
    EXPECT_FALSE(table_.Active()) << "the table was closed before line 0 was read";
}

// The source file mixes LF and a bare CR as line ends and has no final line end, yet the copy ends
// every line, the last one included, with CRLF, and it holds the posted "9".
TEST_F(LineTable, SaveAsWritesEveryLineWithCrLfAndCreatesTheFolder) {
    Open("K;V\n\"a;b\";1\rc;2");
    table_.Edit();
    table_.FieldByName("V").SetAsString("9");
    table_.Post();
    table_.SetSavesChanges(false);
    const std::string copy = (folder_.Path() / "new" / "deeper" / "copy.csv").string();
    table_.SaveTableAs(copy);
    EXPECT_EQ(ReadBytes(copy), "K;V\r\n\"a;b\";9\r\nc;2\r\n");
    // Saving under another name leaves the table marked changed and keeps both its own file name
    // and its resolved file name.
    EXPECT_TRUE(table_.Changed());
    EXPECT_EQ(table_.FileName(), file_);
    EXPECT_EQ(table_.ResolvedFileName(), file_);

    // With folder creation turned off, a missing folder makes SaveTableAs throw EInOutError with
    // kReasonNoSuchFolder, and the folder is not created.
    table_.SetCreateFolderOnSave(false);
    const std::string elsewhere = (folder_.Path() / "missing" / "copy.csv").string();
    try {
        table_.SaveTableAs(elsewhere);
        FAIL() << "saved without its folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Reason(), kReasonNoSuchFolder);
    }
    EXPECT_FALSE(fs::exists(folder_.Path() / "missing"));
}

// A table whose rows are written in capitals, to show that writing back asks RowText.
class CapitalTable : public TestTable {
public:
    // Casts to unsigned char before toupper, because passing a negative char value to toupper is
    // undefined.
    std::string RowText(int rowIndex) const override {
        std::string text = TestTable::RowText(rowIndex);
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
};

// SetChanged(true) makes Close write the rows back. The data rows come out in capitals, which
// shows that each row is written through the overridden RowText.
TEST(LineTableWriteBack, WritingBackTakesEachRowThroughRowText) {
    TempFolder folder;
    const std::string file = folder.Write("t.csv", "K;V\r\na;1\r\nb;2\r\n");
    CapitalTable table;
    table.SetCsvFieldDef("K:$20;V:$20");
    table.SetSeparator(';');
    table.SetFileName(file);
    table.Open();
    table.SetChanged(true);
    table.Close();
    EXPECT_EQ(ReadBytes(file), "K;V\r\nA;1\r\nB;2\r\n");
}

}  // namespace
}  // namespace tavisto
