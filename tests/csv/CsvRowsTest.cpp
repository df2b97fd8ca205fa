/*
 * Tests the list of stored CSV rows: lines are loaded with AddLine and read back through View,
 * ColumnText and RowText, while record buffers made by NewRow are filled by FetchRow and handed
 * back through AddRow, InsertRow and ReplaceRow. The fixture cuts at ';' and gives each loaded
 * line its position as RowIndex, and Record builds a buffer with BlankRow and ReplaceColumnText
 * before setting the header's RowIndex. Failures are checked by the exact message of
 * ECsvDataSetError or EListError. A random run of edits is compared step by step against a plain
 * vector of names and row indices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "csv/CsvErrors.h"
#include "csv/CsvRows.h"
#include "platform/Exceptions.h"

namespace tavisto {
namespace {

// Passed as the last argument of BlankRow for every record these tests build.
constexpr std::uint8_t kEofFlag = 2;

class CsvRowsTest : public testing::Test {
protected:
    // Set before any row is loaded, so every line the fixture loads is cut at ';'.
    CsvRowsTest() { rows_.SetSeparator(';'); }

    void Load(const std::vector<std::string>& lines) {
        // The count before the call becomes the RowIndex, so after Load each row's RowIndex equals
        // its position; escaped quotes with a backslash are off.
        for (const std::string& line : lines) rows_.AddLine(line, rows_.Count(), false);
    }

    std::vector<std::string> ColumnsOf(int index) const {
        std::vector<std::string> columns;
        // Kept in scope while the row is read, since View fills it with the column starts that the
        // returned view reads from.
        ColumnStarts cut;
        const CsvRowView row = rows_.View(index, cut);
        for (int k = 0; k < row.ColumnCount; ++k) columns.emplace_back(ColumnTextOf(row, k));
        return columns;
    }

    std::vector<std::string> FirstColumns() const {
        std::vector<std::string> firsts;
        for (int i = 0; i < rows_.Count(); ++i) firsts.emplace_back(rows_.ColumnText(i, 0));
        return firsts;
    }

    // A record buffer holding a blank record of the given columns, filled in.
    std::unique_ptr<std::byte[]> Record(const std::vector<std::string>& columns, int rowIndex) {
        auto block = rows_.NewRow();
        // BlankRow sets up the given number of empty columns; only then does ReplaceColumnText
        // have columns to fill.
        BlankRow(block.get(), static_cast<int>(columns.size()), kEofFlag);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            ReplaceColumnText(block.get(), static_cast<int>(k), columns[k]);
        }
        RowHeader(block.get()).RowIndex = rowIndex;
        return block;
    }

    TCsvRows rows_;
};

void ExpectNoRecord(const std::function<void()>& access) {
    try {
        access();
        // Reached only when access throws nothing; any exception other than ECsvDataSetError
        // leaves the test unhandled.
        FAIL() << "no error";
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "No database record");
    }
}

void ExpectListIndexError(const std::function<void()>& access, int index) {
    try {
        access();
        FAIL() << "no error";
    } catch (const EListError& error) {
        EXPECT_EQ(error.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
}

TEST(TCsvRowsSettings, StartWithTheirDefaults) {
    TCsvRows rows;
    EXPECT_EQ(rows.Separator(), ',');
    EXPECT_EQ(rows.DecimalSeparatorChar(), '.');
    EXPECT_FALSE(rows.EnquoteBackslash());
    EXPECT_FALSE(rows.RowsInitialised());
    EXPECT_EQ(rows.Count(), 0);
    // The static row size must equal the kCsvRowSize constant that record buffers are sized by.
    EXPECT_EQ(TCsvRows::RowSize(), kCsvRowSize);
}

TEST_F(CsvRowsTest, LoadedLinesKeepFileOrderTextAndRowIndex) {
    Load({"KA1;2024-01-01 10:00:00;App;User", "\"KA;2\";2024-01-02 11:00:00;\"A\"\"pp\";Us er ",
          "x"});
    ASSERT_EQ(rows_.Count(), 3);
    EXPECT_EQ(ColumnsOf(0),
              (std::vector<std::string>{"KA1", "2024-01-01 10:00:00", "App", "User"}));
    // Stored columns keep their quotes and doubled quotes as written, so ';' inside quotes does
    // not cut, while the trailing space of "Us er " is trimmed from the column but kept in
    // RowText.
    EXPECT_EQ(ColumnsOf(1), (std::vector<std::string>{"\"KA;2\"", "2024-01-02 11:00:00",
                                                      "\"A\"\"pp\"", "Us er"}));
    EXPECT_EQ(ColumnsOf(2), (std::vector<std::string>{"x"}));
    EXPECT_EQ(rows_.RowIndexOf(1), 1);
    EXPECT_EQ(rows_.RowText(1), "\"KA;2\";2024-01-02 11:00:00;\"A\"\"pp\";Us er ");
    EXPECT_EQ(rows_.ColumnText(1, 3), "Us er");
    // Columns past the row's count, up to and beyond the 120 a row can have, read as empty rather
    // than failing.
    EXPECT_EQ(rows_.ColumnText(1, 4), "");
    EXPECT_EQ(rows_.ColumnText(0, 121), "");
}

TEST_F(CsvRowsTest, AddLineFollowsTheBackslashFlag) {
    // With the flag set, the backslash-quote stays inside the quotes and the first ';' is quoted;
    // without it, the quote ends the field, giving "a\" and then b";c, whose second quote shields
    // the last ';'.
    rows_.AddLine("\"a\\\";b\";c", 0, true);
    rows_.AddLine("\"a\\\";b\";c", 1, false);
    EXPECT_EQ(ColumnsOf(0), (std::vector<std::string>{"\"a\\\";b\"", "c"}));
    EXPECT_EQ(ColumnsOf(1), (std::vector<std::string>{"\"a\\\"", "b\";c"}));
}

TEST_F(CsvRowsTest, ALineWithTooManyColumnsAddsNothing) {
    Load({"a;b"});
    // 120 separators make 121 columns, which throws ERangeError and leaves the list at one row;
    // 119 separators plus text make exactly 120 columns, the last at index 119.
    EXPECT_THROW(rows_.AddLine(std::string(120, ';'), 1, false), ERangeError);
    EXPECT_EQ(rows_.Count(), 1);
    rows_.AddLine(std::string(119, ';') + "last", 1, false);
    EXPECT_EQ(rows_.ColumnText(1, 119), "last");
}

TEST_F(CsvRowsTest, GetRowOutsideTheListIsNoRecord) {
    Load({"a", "b"});
    // Indices past the end or negative, read through GetRow, ColumnText or FetchRow, all give the
    // "No database record" message.
    ExpectNoRecord([&] { rows_.GetRow(2); });
    ExpectNoRecord([&] { rows_.GetRow(-1); });
    ExpectNoRecord([&] { rows_.ColumnText(5, 0); });
    std::unique_ptr<std::byte[]> buffer = rows_.NewRow();
    ExpectNoRecord([&] { rows_.FetchRow(2, buffer.get()); });
}

class LongStoredLineTest : public CsvRowsTest, public testing::WithParamInterface<int> {};

TEST_P(LongStoredLineTest, KeepsEveryCharacterStoredAndFetched) {
    std::string line;
    for (int i = 0; static_cast<int>(line.size()) < GetParam(); ++i) {
        // Every 200th character is ';', so 3000 characters give 16 columns and 16000 give 81, both
        // far past the 256 bytes below which a row keeps its starts.
        line += (i % 200 == 199) ? ';' : static_cast<char>('A' + i % 26);
    }
    Load({"short;row", line});
    EXPECT_EQ(rows_.RowText(1), line);
    auto buffer = rows_.NewRow();
    rows_.FetchRow(1, buffer.get());
    EXPECT_EQ(RowText(buffer.get()), line);
    const int last = RowHeader(buffer.get()).ColumnCount - 1;
    // The last column is compared between the fetched buffer, the stored row and the text after
    // the last ';'.
    EXPECT_EQ(GetCsvRowItemData(buffer.get(), last), rows_.ColumnText(1, last));
    EXPECT_EQ(rows_.ColumnText(1, last), line.substr(line.rfind(';') + 1));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongStoredLineTest, testing::Values(3000, 16000));

// Rows of 256 bytes or more keep no starts: a column is found by the cut, quotes or not.
TEST_F(CsvRowsTest, LongRowsReadTheirColumnsAsTheCutGivesThem) {
    const std::string pad(300, 'p');
    const std::vector<std::string> lines = {
        pad + ";b;c", "\"" + pad + ";x\";b;c", "a;\"b;" + pad + "\";c", "a;b;" + pad + "\"q\"",
        pad + ";;",   "short;\"q;\";z"};
    Load(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The expected columns come straight from the cut of the raw line, so the stored row must
        // read each column exactly as the cut splits it, quotes included.
        const ColumnStarts cut = SplitLineIntoColumns(lines[i], ';', true, false);
        const CsvRowView expected{lines[i], reinterpret_cast<const std::byte*>(cut.Starts.data()),
                                  cut.Count, cut.Count};
        // Indices up to 4 reach past the three columns each line has, so the empty text past the
        // end is checked too.
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(rows_.ColumnText(static_cast<int>(i), k), ColumnTextOf(expected, k))
                << "row " << i << " column " << k;
        }
        EXPECT_EQ(ColumnsOf(static_cast<int>(i)).size(), static_cast<std::size_t>(cut.Count));
    }
}

TEST_F(CsvRowsTest, FetchExpandsARowWithoutLeftoversOfTheLastOne) {
    Load({"1;2;3;4;5;6", "a;b"});
    auto buffer = rows_.NewRow();
    // Fetching a six-column row first leaves starts in the buffer that the two-column fetch must
    // clear.
    rows_.FetchRow(0, buffer.get());
    rows_.FetchRow(1, buffer.get());
    const CsvRowHeader& header = RowHeader(buffer.get());
    EXPECT_EQ(RowText(buffer.get()), "a;b");
    EXPECT_EQ(header.ColumnCount, 2);
    EXPECT_EQ(header.RowIndex, 1);
    // Columns 2 to 120 must hold 0xFFFF, so no start of the earlier row survives.
    for (int k = 2; k <= 120; ++k) EXPECT_EQ(WordFieldAt(buffer.get(), k), 0xFFFF) << k;
    ReplaceColumnText(buffer.get(), 4, "e");
    // Writing column 4 of a two-column row pads the missing columns 2 and 3 with empty text.
    EXPECT_EQ(RowText(buffer.get()), "a;b;;;e");
}

TEST_F(CsvRowsTest, AddedRecordsAreStoredAsCompactCopies) {
    auto record = Record({"KA9", "2024-03-04 05:06:07", "App", "User"}, 7);
    MarkColumnChanged(record.get(), 0);
    EXPECT_EQ(rows_.AddRow(record.get()), 0);
    // The change comes after AddRow, so the stored row must be its own copy and still read KA9.
    ReplaceColumnText(record.get(), 0, "changed afterwards");
    EXPECT_EQ(rows_.RowText(0), "KA9;2024-03-04 05:06:07;App;User");
    EXPECT_EQ(rows_.RowIndexOf(0), 7);
    EXPECT_TRUE(rows_.GetRow(0).RowChanged());
    auto fetched = rows_.NewRow();
    rows_.FetchRow(0, fetched.get());
    EXPECT_EQ(GetCsvRowItemData(fetched.get(), 1), "2024-03-04 05:06:07");
    EXPECT_EQ(RowHeader(fetched.get()).RowChanged, 1);
    // Column 0 was marked changed before storing; after a fetch its slot reads 0x8000, the mark
    // kept by the stored row.
    EXPECT_EQ(LoadSlot(WordFieldsArea(fetched.get()), 0), 0x8000) << "changed marks travel along";
}

TEST_F(CsvRowsTest, InsertRowPlacesBeforeTheIndex) {
    Load({"b", "d"});
    rows_.InsertRow(0, Record({"a"}, 10).get());
    rows_.InsertRow(2, Record({"c"}, 11).get());
    // An index equal to the count appends, so "e" goes after "d" in the list of four.
    rows_.InsertRow(4, Record({"e"}, 12).get());
    EXPECT_EQ(FirstColumns(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    auto record = Record({"x"}, 13);
    // Past the count or negative fails with EListError naming the index, and the count stays at 5.
    ExpectListIndexError([&] { rows_.InsertRow(6, record.get()); }, 6);
    ExpectListIndexError([&] { rows_.InsertRow(-1, record.get()); }, -1);
    EXPECT_EQ(rows_.Count(), 5);
}

TEST_F(CsvRowsTest, ReplaceRowPostsShorterAndLongerRowsWithoutTouchingNeighbours) {
    Load({"first;row;here", "second;row", "third;row;x"});
    rows_.ReplaceRow(0, Record({"1"}, 0).get());
    // A shorter and a longer row replace in turn; the third row still reading "third;row;x" shows
    // no replacement spilled into its neighbour.
    rows_.ReplaceRow(1, Record({"a much longer second row", "with", "more", "columns"}, 1).get());
    EXPECT_EQ(ColumnsOf(0), (std::vector<std::string>{"1"}));
    EXPECT_EQ(ColumnsOf(1),
              (std::vector<std::string>{"a much longer second row", "with", "more", "columns"}));
    EXPECT_EQ(ColumnsOf(2), (std::vector<std::string>{"third", "row", "x"}));
    // Unlike InsertRow, an index equal to the count is no record here.
    ExpectNoRecord([&] { rows_.ReplaceRow(3, Record({"x"}, 3).get()); });
}

TEST_F(CsvRowsTest, DeleteAndIndexOfFollowTheList) {
    Load({"a", "b", "c", "d"});
    const CsvStoredRow* third = &rows_.GetRow(2);
    EXPECT_EQ(rows_.IndexOfRow(third), 2);
    rows_.DeleteRow(0);
    // The pointer to the stored row stays valid after an earlier row is deleted, and IndexOfRow
    // finds it at its new position.
    EXPECT_EQ(rows_.IndexOfRow(third), 1);
    rows_.DeleteRow(rows_.Count() - 1);
    EXPECT_EQ(FirstColumns(), (std::vector<std::string>{"b", "c"}));
    // "c" keeps RowIndex 2 although it now sits at position 1.
    EXPECT_EQ(rows_.RowIndexOf(1), 2) << "RowIndex is not renumbered";
    ExpectListIndexError([&] { rows_.DeleteRow(2); }, 2);
    ExpectListIndexError([&] { rows_.DeleteRow(-1); }, -1);
    EXPECT_EQ(rows_.IndexOfRow(nullptr), -1);
    rows_.DeleteRow(1);
    EXPECT_EQ(rows_.IndexOfRow(third), -1);
}

// Deleting from the front takes a shortcut, and the list keeps no RowIndex until a row's is not
// its index; every mix of edits must still follow a plain list.
TEST_F(CsvRowsTest, DeletesInsertsAndReplacesAnywhereFollowAPlainList) {
    std::mt19937 random(4711);
    struct TModelRow {
        std::string name;
        int rowIndex;
        bool operator==(const TModelRow&) const = default;
    };
    std::vector<TModelRow> model;
    int next = 0;
    const auto add = [&] {
        const std::string name = "r" + std::to_string(next++);
        const int rowIndex = rows_.Count();
        rows_.AddLine(name + ";x", rowIndex, false);
        model.push_back({name, rowIndex});
    };
    const auto listed = [&] {
        std::vector<TModelRow> rows;
        for (int i = 0; i < rows_.Count(); ++i) {
            rows.push_back({std::string(rows_.ColumnText(i, 0)), rows_.RowIndexOf(i)});
        }
        return rows;
    };
    for (int i = 0; i < 300; ++i) add();
    for (int step = 0; step < 3000; ++step) {
        const int count = static_cast<int>(model.size());
        // Zero on an empty list, so the insert branch still has a valid position.
        const int at = count == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(count));
        const int what = static_cast<int>(random() % 10);
        if (what < 4 && count > 0) {
            // Mostly the front, as a prune of the oldest rows deletes.
            const int index = what < 2 ? std::min(count - 1, at % 3) : at;
            rows_.DeleteRow(index);
            model.erase(model.begin() + index);
        } else if (what < 6) {
            const std::string name = "i" + std::to_string(next++);
            // The inserted row gets the step as RowIndex, which makes RowIndex differ from
            // position.
            rows_.InsertRow(at, Record({name, "y"}, step).get());
            model.insert(model.begin() + at, {name, step});
        } else if (what < 7 && count > 0) {
            const std::string name = "p" + std::to_string(next++);
            // Only what == 6 gets here; on even steps the replaced row takes the step as RowIndex,
            // on odd steps it keeps its old one.
            const int rowIndex = what == 6 && step % 2 == 0 ? step : model[at].rowIndex;
            rows_.ReplaceRow(at, Record({name, "z"}, rowIndex).get());
            model[static_cast<std::size_t>(at)] = {name, rowIndex};
        } else {
            add();
        }
        ASSERT_EQ(rows_.Count(), static_cast<int>(model.size())) << "step " << step;
    }
    EXPECT_EQ(listed(), model);
    while (rows_.Count() > 0) rows_.DeleteRow(0);
    model.clear();
    add();
    EXPECT_EQ(listed(), model);
}

TEST_F(CsvRowsTest, ClearRowsEmptiesTheListAndLoadingStartsAfresh) {
    Load({"a;1", "b;2"});
    // After ClearRows the old rows are gone for reading, and a new Load starts again at position
    // 0.
    rows_.ClearRows();
    EXPECT_EQ(rows_.Count(), 0);
    ExpectNoRecord([&] { rows_.GetRow(0); });
    Load({"c;3"});
    EXPECT_EQ(ColumnsOf(0), (std::vector<std::string>{"c", "3"}));
}

TEST_F(CsvRowsTest, ManyRowsAcrossArenaChunksKeepTheirText) {
    std::vector<std::string> lines;
    for (int i = 0; i < 30000; ++i) {
        lines.push_back("KA" + std::to_string(i) + ";" +
                        std::string(static_cast<std::size_t>(i % 90), 'p') + ";" +
                        std::to_string(i * 7));
    }
    Load(lines);
    ASSERT_EQ(rows_.Count(), 30000);
    for (int i = 0; i < rows_.Count(); ++i) {
        ASSERT_EQ(rows_.RowText(i), lines[i]);
        ASSERT_EQ(rows_.ColumnText(i, 2), std::to_string(i * 7));
    }
}

// A stored row has one marker; either of its bytes overwritten is found by every access, for a
// row whose starts are the cut's and for one that keeps its own.
TEST_F(CsvRowsTest, AnOverwrittenStoredRowMarkerIsDetectedByEveryAccess) {
    auto record = Record({"x", "y"}, 2);
    // With a column marked changed the stored row keeps its own starts, so index 2 covers that
    // kind and index 1 the kind read from the cut.
    MarkColumnChanged(record.get(), 1);
    const std::vector<std::pair<int, int>> damages = {{1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (const auto& [index, byte] : damages) {
        SCOPED_TRACE(testing::Message() << "row " << index << ", byte " << byte);
        // Cleared each round, so each damage is tested on fresh rows.
        rows_.ClearRows();
        Load({"a;b", "c;d"});
        rows_.AddRow(record.get());
        auto* row = const_cast<CsvStoredRow*>(&rows_.GetRow(index));
        // Flips bit 0x40 of one of the marker's two bytes.
        reinterpret_cast<std::byte*>(&row->Marker)[byte] ^= std::byte{0x40};
        auto buffer = rows_.NewRow();
        ColumnStarts cut;
        const std::vector<std::function<void()>> accesses = {
            [&] { rows_.ColumnText(index, 0); }, [&] { rows_.RowText(index); },
            [&] { rows_.FetchRow(index, buffer.get()); }, [&] { rows_.View(index, cut); },
            [&] { rows_.ReplaceRow(index, record.get()); }};
        for (const std::function<void()>& access : accesses) {
            try {
                access();
                ADD_FAILURE() << "no error";
            } catch (const ECsvDataSetError& error) {
                EXPECT_EQ(error.Message(),
                          "Internal error. Memory corruption suspected in CsvRow memory area");
            }
        }
        // Row 0 is undamaged and must still read normally after the failed accesses.
        EXPECT_EQ(rows_.ColumnText(0, 1), "b");
    }
}

// Starts that the cut does not give (set by hand, marked changed, or cut another way) are kept
// by the row; the others are the cut's, also after the list's settings change.
TEST_F(CsvRowsTest, StartsTheCutDoesNotGiveAreKept) {
    Load({"a;b;c"});
    auto byHand = Record({"k", "l", "m"}, 1);
    // Sets column 1's start to 3, where the cut of "k;l;m" would not put it, so the row has to
    // keep its starts.
    SetWordFieldAt(byHand.get(), 1, 3);
    rows_.AddRow(byHand.get());
    auto marked = Record({"n", "o"}, 2);
    MarkColumnChanged(marked.get(), 0);
    rows_.AddRow(marked.get());
    // Changed after three rows are stored; row 0 still reads a, b, c, cut at ';'.
    rows_.SetSeparator(',');
    rows_.AddLine("p,q", 3, false);
    EXPECT_EQ(ColumnsOf(0), (std::vector<std::string>{"a", "b", "c"}));
    // The start set by hand makes column 0 read "k;" and column 1 empty.
    EXPECT_EQ(ColumnsOf(1), (std::vector<std::string>{"k;", "", "m"}));
    auto fetched = rows_.NewRow();
    rows_.FetchRow(1, fetched.get());
    EXPECT_EQ(WordFieldAt(fetched.get(), 1), 3);
    EXPECT_EQ(GetCsvRowItemData(fetched.get(), 0), "k;");
    rows_.FetchRow(2, fetched.get());
    EXPECT_EQ(LoadSlot(WordFieldsArea(fetched.get()), 0), 0x8000);
    // The line added after the change is cut at the new ',' separator.
    EXPECT_EQ(ColumnsOf(3), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(rows_.ColumnText(0, 2), "c");
}

TEST_F(CsvRowsTest, ADamagedRecordBufferIsNotStored) {
    Load({"a"});
    auto record = Record({"x", "y"}, 1);
    // A zeroed marker makes AddRow and ReplaceRow both refuse the buffer, leaving the single
    // stored row as it was.
    RowHeader(record.get()).RowMarker = 0;
    EXPECT_THROW(rows_.AddRow(record.get()), ECsvDataSetError);
    EXPECT_THROW(rows_.ReplaceRow(0, record.get()), ECsvDataSetError);
    EXPECT_EQ(rows_.Count(), 1);
    EXPECT_EQ(rows_.ColumnText(0, 0), "a");
}

TEST_F(CsvRowsTest, InitRowStampsTheCurrentSeparator) {
    rows_.SetSeparator('\t');
    auto block = rows_.NewRow();
    // NewRow writes the list's current separator into the new buffer's header.
    EXPECT_EQ(RowHeader(block.get()).Separator[0], '\t');
    BlankRow(block.get(), 3, kEofFlag);
    // Three blank columns joined by the tab give two tabs.
    EXPECT_EQ(RowText(block.get()), "\t\t");
    rows_.SetRowsInitialised(false);
    // InitRow sets RowsInitialised again after it was cleared.
    rows_.InitRow(block.get());
    EXPECT_TRUE(rows_.RowsInitialised());
}

TEST(TCsvRowsUserValues, AreKeptPerRowIndex) {
    TCsvRows rows;
    int payload = 0;
    // User values are kept per row index, even while the list holds no rows; an index never set
    // reads 0 or nullptr.
    EXPECT_EQ(rows.UserTagOf(0), 0);
    EXPECT_EQ(rows.UserDataOf(0), nullptr);
    rows.SetUserTagOf(5, 42);
    rows.SetUserDataOf(3, &payload);
    EXPECT_EQ(rows.UserTagOf(5), 42);
    EXPECT_EQ(rows.UserTagOf(3), 0);
    EXPECT_EQ(rows.UserDataOf(3), &payload);
    EXPECT_EQ(rows.UserDataOf(5), nullptr);
    // Reading at -1 or past any index set gives the defaults, while setting at -1 throws
    // EListError.
    EXPECT_EQ(rows.UserTagOf(-1), 0);
    EXPECT_EQ(rows.UserDataOf(6), nullptr);
    EXPECT_THROW(rows.SetUserTagOf(-1, 1), EListError);
}

}  // namespace
}  // namespace tavisto
