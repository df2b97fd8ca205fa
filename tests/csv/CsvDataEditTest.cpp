// Adding, posting and deleting records, and writing the table back with its backups.

#include <gtest/gtest.h>

#include <set>

#include "CsvDataTestSupport.h"
#include "csv/CsvDataPaths.h"
#include "csv/CsvErrors.h"
#include "platform/FileSystem.h"
#include "tests/HostErrors.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::ReadBytes;
using csvtest::TempFolder;
using csvtest::TestTable;
namespace fs = std::filesystem;

// Every test uses a two-column table, K and V, separated by ';' in t.csv; Open writes the given
// bytes first, so key settings must be made before it.
class EditTable : public testing::Test {
protected:
    void Open(const std::string& bytes) {
        file_ = folder_.Write("t.csv", bytes);
        table_.SetCsvFieldDef("K:$10;V:%");
        table_.SetSeparator(';');
        table_.SetFileName(file_);
        table_.Open();
    }
    // The RowIndex kept in the row's header, which may differ from the row's position after an
    // insert.
    int RowIndexOf(int row) { return table_.Rows().RowIndexOf(row); }

    TempFolder folder_;
    std::string file_;
    TestTable table_;
};

TEST_F(EditTable, AppendedRecordGoesAfterTheLastRow) {
    Open("K;V\r\na;1\r\nb;2\r\n");
    // Appending marks both the table and the new row as changed, and the row gets the RowIndex
    // equal to its position.
    table_.AppendRecord({Variant("c"), Variant(3)});
    EXPECT_EQ(FirstColumn(table_), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(RowIndexOf(2), 2);
    EXPECT_TRUE(table_.Changed());
    EXPECT_TRUE(table_.Rows().GetRow(2).RowChanged());
}

// The cursor is on row 1 ("b"); the insert puts the new row at position 1 with RowIndex 1, and "b"
// moves to position 2 but keeps RowIndex 1, so indexes are not renumbered.
TEST_F(EditTable, InsertedRecordTakesThePlaceOfTheActiveOne) {
    Open("K;V\r\na;1\r\nb;2\r\n");
    table_.Next();
    table_.InsertRecord({Variant("new"), Variant(9)});
    EXPECT_EQ(table_.FieldByName("K").AsString(), "new") << "the cursor names the new row";
    EXPECT_EQ(FirstColumn(table_), (std::vector<std::string>{"a", "new", "b"}));
    EXPECT_EQ(RowIndexOf(1), 1);
    EXPECT_EQ(RowIndexOf(2), 1) << "rows behind keep their RowIndex";
}

TEST_F(EditTable, AddedRecordWithoutTextGetsOneEmptyColumnPerField) {
    Open("K;V\r\n");
    // With no buffer the added row is one empty column per field (";" for two fields), and the
    // cursor ends after the last row.
    table_.InternalAddRecord(nullptr, true);
    ASSERT_EQ(table_.Rows().Count(), 1);
    EXPECT_EQ(table_.Rows().RowText(0), ";");
    EXPECT_EQ(table_.CurrentRowIndex(), -2);
}

// Insert on the first row places "first" before "a"; Edit of the last row then stores V as 42 in
// that row's text.
TEST_F(EditTable, InsertPostAndEditPostStoreTheBuffer) {
    Open("K;V\r\na;1\r\n");
    table_.Insert();
    table_.FieldByName("K").SetAsString("first");
    table_.Post();
    EXPECT_EQ(FirstColumn(table_), (std::vector<std::string>{"first", "a"}));
    table_.Last();
    table_.Edit();
    table_.FieldByName("V").SetAsInteger(42);
    table_.Post();
    EXPECT_EQ(table_.Rows().RowText(1), "a;42");
    EXPECT_TRUE(table_.Changed());
}

// Posting outside Insert or Edit raises with the file name and must not set Changed.
TEST_F(EditTable, PostOutsideEditAndInsertIsRefused) {
    Open("K;V\r\na;1\r\n");
    table_.SetChanged(false);
    try {
        table_.PostRecord();
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), file_ + ": Cannot post. Not in dsEdit or dsInsert mode");
    }
    EXPECT_FALSE(table_.Changed());
}

// Unique keys are checked against other rows: an inserted duplicate raises ECsvKeyError (note the
// trailing space in the message), an appended record is not checked, an edit to another row's key
// is refused and an edit keeping the row's own key passes.
TEST_F(EditTable, UniqueKeysRefuseADuplicateInsideTheTable) {
    table_.SetCsvKeyDef("K");
    table_.SetCsvUniqueKeys(true);
    Open("K;V\r\na;1\r\nb;2\r\n");
    table_.Insert();
    table_.FieldByName("K").SetAsString("b");
    try {
        table_.Post();
        FAIL();
    } catch (const ECsvKeyError& error) {
        EXPECT_EQ(error.Message(), file_ + " - Key is not unique ");
    }
    table_.Cancel();
    EXPECT_EQ(table_.RecordCount(), 2);
    table_.Append();
    table_.FieldByName("K").SetAsString("b");
    // This leaves two rows with key "b", since the appended record escapes the check.
    EXPECT_NO_THROW(table_.Post()) << "a record after the last row is not held back";
    table_.First();
    table_.Edit();
    table_.FieldByName("K").SetAsString("b");
    EXPECT_THROW(table_.Post(), ECsvKeyError) << "another row has the key";
    table_.Cancel();
    table_.Edit();
    table_.FieldByName("V").SetAsInteger(5);
    EXPECT_NO_THROW(table_.Post()) << "a row keeps its own key";
}

// Deleting the last of two rows moves the cursor to row 0; deleting the only row leaves -1; a
// DeleteRecord on the empty table still sets Changed.
TEST_F(EditTable, DeletingMovesTheCursorToTheNewLastRow) {
    Open("K;V\r\na;1\r\nb;2\r\n");
    table_.Last();
    table_.Delete();
    EXPECT_EQ(table_.CurrentRowIndex(), 0);
    EXPECT_EQ(table_.FieldByName("K").AsString(), "a");
    table_.Delete();
    EXPECT_EQ(table_.CurrentRowIndex(), -1);
    EXPECT_TRUE(table_.IsEmpty());
    table_.SetChanged(false);
    table_.DeleteRecord();
    EXPECT_TRUE(table_.Changed()) << "set even when no row was deleted";
}

// ---- Writing back

TEST_F(EditTable, CloseWritesHeaderAndRowsWithCrLf) {
    // The input uses LF, a quoted column and no final line break; Close rewrites every line with
    // CRLF, keeps the quoted text as stored, clears Changed and leaves only t.csv in the folder.
    Open("K;V\na;1\n\"x;y\";2");
    table_.AppendRecord({Variant("c"), Variant(3)});
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\na;1\r\n\"x;y\";2\r\nc;3\r\n");
    EXPECT_FALSE(table_.Changed());
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"t.csv"}) << "no temporary file is left";
}

// Quoting a text with a line break used to turn backslash escapes on for the table, so that a
// text quoted earlier (and every row loaded without escapes) read back differently.
TEST_F(EditTable, TextsWithBackslashesReadBackAfterAMultiLineText) {
    // The second row is a quoted text ending in a backslash that loads as p\; the first row gets a
    // text with a separator and a backslash, the last a multi-line text, and after Close and
    // reopen all three must read as set, with EnquoteBackslash still off.
    Open("K;V\r\na;1\r\n\"p\\\";2\r\nc;3\r\n");
    table_.Edit();
    table_.FieldByName("K").SetAsString("C:\\t;x");
    table_.Post();
    table_.Last();
    table_.Edit();
    table_.FieldByName("K").SetAsString("x\ny\\");
    table_.Post();
    table_.Close();
    EXPECT_FALSE(table_.EnquoteBackslash());
    table_.Open();
    EXPECT_EQ(FirstColumn(table_), (std::vector<std::string>{"C:\\t;x", "p\\", "x\ny\\"}));
}

// Deleting the only row and flushing writes the header alone; without a header row the file is
// written empty, and Changed is set again because an unchanged table is not written.
TEST_F(EditTable, EmptyTableIsWrittenAsItsHeaderOrAsNothing) {
    Open("K;V\r\na;1\r\n");
    table_.Delete();
    table_.FlushToFile();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\n");
    table_.SetHasHeaderRow(false);
    table_.SetChanged(true);
    table_.FlushToFile();
    EXPECT_EQ(ReadBytes(file_), "");
}

// The bytes use LF, so any rewrite would turn them into CRLF; both the unchanged flush and the
// Close with SavesChanges off must leave bytes and modification time alone.
TEST_F(EditTable, UnchangedOrNotSavingTablesWriteNothing) {
    Open("K;V\na;1\n");
    const auto written = fs::last_write_time(file_);
    table_.FlushToFile();
    table_.SetSavesChanges(false);
    table_.SetChanged(true);
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), "K;V\na;1\n");
    EXPECT_EQ(fs::last_write_time(file_), written);
}

// Opening, reading every record, closing, reopening and destroying the log table must not write:
// the LF bytes and the modification time stay as they were.
TEST(CsvDataWrite, ReadOnlyLogIsNeitherChangedNorRewritten) {
    TempFolder folder;
    const std::string bytes = std::string(csvtest::kLogHeader) + "\na;;;\nb;;;\n";
    const std::string file = folder.Write("kalulog.csv", bytes);
    const auto written = fs::last_write_time(file);
    {
        TestTable table;
        csvtest::ConfigureLogTable(table, file);
        table.Open();
        csvtest::AllRecords(table);
        table.Close();
        table.Open();
    }
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), written);
}

// A folder with an entry now stands where the file was, so the written file cannot replace it;
// Close raises with the reason, and the table stays open and changed with both records and no
// temporary file.
TEST_F(EditTable, FailedWriteLeavesFileRowsAndChangedAsTheyWere) {
    Open("K;V\r\na;1\r\n");
    table_.AppendRecord({Variant("b"), Variant(2)});
    // A folder in the way of the file cannot be replaced by the written file.
    fs::remove(file_);
    fs::create_directories(fs::path(file_) / "inside");
    try {
        table_.Close();
        FAIL() << "closed";
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(),
                  "Unable to write to csv file " + file_ + ": " + kReasonFolderInTheWay);
    }
    EXPECT_TRUE(table_.Active()) << "the table stays open with its rows";
    EXPECT_TRUE(table_.Changed());
    EXPECT_EQ(table_.RecordCount(), 2);
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"t.csv"}) << "the temporary file is removed";
    // Once the folder is gone the same Close succeeds and writes both rows.
    fs::remove_all(file_);
    table_.Close();
    EXPECT_EQ(ReadBytes(file_), "K;V\r\na;1\r\nb;2\r\n");
}

// With LoadsFromFile off the table opens without a file name; the flush refuses before writing and
// keeps Changed.
TEST_F(EditTable, MissingFileNameIsRefusedBeforeAnythingIsWritten) {
    table_.SetCsvFieldDef("K:$10;V:%");
    table_.SetSeparator(';');
    table_.SetLoadsFromFile(false);
    table_.Open();
    table_.AppendRecord({Variant("a"), Variant(1)});
    try {
        table_.FlushToFile();
        FAIL();
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(), "TableName not specified");
    }
    EXPECT_TRUE(table_.Changed());
}

// ---- Backups

TEST(CsvDataBackup, RingKeepsOneGap) {
    // Simulates twelve saves with ten slots: each save writes Target and removes ToClear, which is
    // what the exists callback sees on the next call.
    std::set<int> present;
    const auto exists = [&](int n) { return present.count(n) > 0; };
    std::vector<std::pair<int, int>> chosen;
    for (int save = 0; save < 12; ++save) {
        const BackupSlots slots = ChooseBackupSlots(10, exists);
        chosen.emplace_back(slots.Target, slots.ToClear);
        present.erase(slots.ToClear);
        present.insert(slots.Target);
    }
    // Targets run 0 to 9 and wrap, and ToClear is always the next slot (9 clears 0), so one slot
    // stays empty and at most nine backups exist.
    EXPECT_EQ(chosen[0], std::make_pair(0, 1));
    EXPECT_EQ(chosen[1], std::make_pair(1, 2));
    EXPECT_EQ(chosen[9], std::make_pair(9, 0));
    EXPECT_EQ(chosen[10], std::make_pair(0, 1));
    EXPECT_EQ(chosen[11], std::make_pair(1, 2));
    EXPECT_EQ(present.size(), 9u) << "at most count - 1 backups";
    // With every slot present, slot 1 is written and slot 2 cleared.
    const BackupSlots full = ChooseBackupSlots(10, [](int) { return true; });
    EXPECT_EQ(full.Target, 1);
    EXPECT_EQ(full.ToClear, 2);
    // The backup path is the folder, a Backup subfolder, the file name, the slot number and
    // ".bak", joined with the given path separator.
    EXPECT_EQ(BackupFileName("D:\\data\\", "log.csv", 0, '\\'), "D:\\data\\Backup\\log.csv.0.bak");
    EXPECT_EQ(BackupFileName("/data/", "log.csv", 9, '/'), "/data/Backup/log.csv.9.bak");
}

// The Backup folder exists with a file in slot 2; a count of 3 is raised to 10; the first save
// copies the old bytes to slot 0, the second copies the one-row-longer file to slot 1 and clears
// slot 2.
TEST_F(EditTable, BackupsAreCopiesOfTheOldFileMadeBeforeTheWrite) {
    Open("K;V\r\na;1\r\n");
    const fs::path backups = folder_.Path() / "Backup";
    fs::create_directories(backups);
    folder_.Write("Backup/t.csv.2.bak", "left from earlier");
    table_.SetAutoBackupCount(3);
    table_.AppendRecord({Variant("b"), Variant(2)});
    table_.FlushToFile();
    EXPECT_EQ(table_.AutoBackupCount(), 10) << "fewer than ten slots become ten";
    EXPECT_EQ(ReadBytes((backups / "t.csv.0.bak").string()), "K;V\r\na;1\r\n");
    table_.AppendRecord({Variant("c"), Variant(3)});
    table_.FlushToFile();
    EXPECT_EQ(ReadBytes((backups / "t.csv.1.bak").string()), "K;V\r\na;1\r\nb;2\r\n");
    EXPECT_FALSE(fs::exists(backups / "t.csv.2.bak"));
    EXPECT_EQ(ReadBytes(file_), "K;V\r\na;1\r\nb;2\r\nc;3\r\n");
}

// With the file removed there is nothing to copy, so no Backup folder is made, yet the table is
// still written.
TEST_F(EditTable, NoBackupOfAFileThatIsNotThereYet) {
    Open("K;V\r\na;1\r\n");
    fs::remove(file_);
    table_.SetAutoBackupCount(10);
    table_.SetChanged(true);
    table_.FlushToFile();
    EXPECT_FALSE(fs::exists(folder_.Path() / "Backup"));
    EXPECT_EQ(ReadBytes(file_), "K;V\r\na;1\r\n");
}

}  // namespace
}  // namespace tavisto
