// Writing the table back when the disk, the file or the folder fails it: the old file, the rows
// and Changed stay, the next try can still succeed, and no edit makes the file unreadable.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "CsvDataTestSupport.h"
#include "CsvWriteBackFixture.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "tests/FailingFileCalls.h"

namespace tavisto {
namespace {

using csvtest::FirstColumn;
using csvtest::ReadBytes;
using csvtest::TempFolder;
using csvtest::TestTable;
using Step = FailingFileCalls::Step;
namespace fs = std::filesystem;

TEST_F(WriteBack, AFailureAtAnyStepKeepsFileRowsAndChangedAndTheNextTryWrites) {
    for (const InjectedFailure& c : kFailuresBeforeTheRename) {
        const auto table = ChangedTable(file_);
        const FailingFileCalls calls(c.Step, c.Error);
        table->SetFileCalls(calls);
        try {
            table->Close();
            ADD_FAILURE() << "closed";
        } catch (const ECsvDataSetError& error) {
            EXPECT_EQ(error.Message(), "Unable to write to csv file " + file_ + ": " + c.Reason);
        }
        EXPECT_TRUE(table->Active());
        EXPECT_TRUE(table->Changed());
        EXPECT_EQ(table->RecordCount(), 300);
        EXPECT_EQ(ReadBytes(file_), old_);
        EXPECT_EQ(folder_.Names(), std::set<std::string>{"t.csv"});

        table->SetFileCalls(SystemFileCalls());
        table->Close();
        EXPECT_EQ(ReadBytes(file_).substr(0, 17), "K;V\r\nchanged;vvvv");
        EXPECT_EQ(ReadBytes(file_).size(), old_.size() + 3);
        // The next case starts from the old file again.
        folder_.Write("t.csv", old_);
    }
}

TEST_F(WriteBack, DestructionWithAFailingWriteLeavesTheFileAsItWas) {
    const FailingFileCalls calls(Step::Write, ENOSPC);
    {
        const auto table = ChangedTable(file_);
        table->SetFileCalls(calls);
    }
    EXPECT_EQ(ReadBytes(file_), old_);
    EXPECT_EQ(folder_.Names(), std::set<std::string>{"t.csv"});
}

TEST_F(WriteBack, LinesAppendedSinceTheOpenAreCarriedOverByEveryWriteBack) {
    const auto table = ChangedTable(file_);
    table->SetWritesOnlyUnchangedFile(true);
    std::ofstream(file_, std::ios::binary | std::ios::app) << "late;entry\r\n";
    table->FlushToFile();
    const std::string written = ReadBytes(file_);
    EXPECT_EQ(written.substr(0, 13), "K;V\r\nchanged;");
    EXPECT_TRUE(written.ends_with("row299;" + std::string(60, 'v') + "\r\nlate;entry\r\n"));

    // The carried line is in the file, not in the rows: the next write-back carries it again,
    // together with what came since.
    std::ofstream(file_, std::ios::binary | std::ios::app) << "later;entry\r\n";
    table->Edit();
    table->FieldByName("K").SetAsString("twice");
    table->Post();
    table->Close();
    const std::string again = ReadBytes(file_);
    EXPECT_EQ(again.substr(0, 11), "K;V\r\ntwice;");
    EXPECT_TRUE(again.ends_with("v\r\nlate;entry\r\nlater;entry\r\n")) << again.substr(18000);
}

// A logger may write one entry in two writes: a write-back between them carries the first part
// over as it stands, so that the second joins it, also at the next write-back.
TEST_F(WriteBack, AnEntryStillBeingWrittenIsJoinedByItsRest) {
    std::ofstream(file_, std::ios::binary | std::ios::app) << "Auftrag 4711/01;Zeit";
    const auto table = ChangedTable(file_);
    table->SetWritesOnlyUnchangedFile(true);
    ASSERT_EQ(table->RecordCount(), 301);
    table->FlushToFile();
    EXPECT_TRUE(ReadBytes(file_).ends_with("v\r\nAuftrag 4711/01;Zeit")) << "no line end added";

    std::ofstream(file_, std::ios::binary | std::ios::app) << "erfassung\r\n";
    table->Edit();
    table->FieldByName("K").SetAsString("twice");
    table->Post();
    table->Close();
    const std::string written = ReadBytes(file_);
    EXPECT_EQ(written.substr(0, 11), "K;V\r\ntwice;");
    EXPECT_TRUE(written.ends_with("v\r\nAuftrag 4711/01;Zeiterfassung\r\n"))
        << written.substr(18000);

    TestTable reread;
    reread.SetCsvFieldDef("K:$20;V:$255");
    reread.SetSeparator(';');
    reread.SetFileName(file_);
    reread.Open();
    EXPECT_EQ(reread.RecordCount(), 301);
}

// The unfinished entry's row is the table's as any other: once changed or gone, the rows say
// what the file holds, as before.
TEST_F(WriteBack, AnUnfinishedEntryThatWasChangedIsWrittenAsARow) {
    for (const bool deleted : {false, true}) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << old_ << "last;one";
        const auto table = ChangedTable(file_);
        table->Last();
        if (deleted) {
            table->Delete();
        } else {
            table->Edit();
            table->FieldByName("V").SetAsString("two");
            table->Post();
        }
        table->Close();
        EXPECT_TRUE(ReadBytes(file_).ends_with(deleted ? "v\r\n" : "v\r\nlast;two\r\n")) << deleted;
    }
}

TEST_F(WriteBack, AFileChangedOtherwiseSinceTheOpenIsReplacedOnlyWhenThatIsAllowed) {
    const std::string other = "K;V\r\nother;program\r\n";
    for (const auto& change : std::vector<std::function<void()>>{
             // Put in the old one's place.
             [&] {
                 folder_.Write("other.csv", other);
                 fs::rename(folder_.File("other.csv"), file_);
             },
             // Cut.
             [&] { fs::resize_file(file_, 10); },
         }) {
        const auto table = ChangedTable(file_);
        table->SetWritesOnlyUnchangedFile(true);
        change();
        const std::string changed = ReadBytes(file_);
        try {
            table->Close();
            ADD_FAILURE() << "replaced a file that another program changed";
        } catch (const ECsvDataSetError& error) {
            EXPECT_EQ(error.Message(), "Unable to write to csv file " + file_ +
                                           ": The file was changed by another program since it "
                                           "was read");
        }
        EXPECT_EQ(ReadBytes(file_), changed);
        EXPECT_TRUE(table->Changed());

        table->SetWritesOnlyUnchangedFile(false);
        table->Close();
        EXPECT_EQ(ReadBytes(file_).substr(0, 13), "K;V\r\nchanged;") << "the default replaces";
        EXPECT_EQ(ReadBytes(file_).find("other"), std::string::npos) << "and carries nothing over";
        std::ofstream(file_, std::ios::binary) << old_;
    }
}

// ---- Edits within the loader's line limit

// The mark is left out of the header row when the file is read, and given back when it is
// written; lines appended meanwhile are carried over from where the read ended, mark counted.
TEST_F(WriteBack, AFileWithAUtf8ByteOrderMarkKeepsIt) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string file = folder_.Write("bom.csv", mark + "K;V\r\nrow0;v\r\n");
    const auto table = ChangedTable(file);
    EXPECT_EQ(table->HeaderRow(), "K;V");
    std::ofstream(file, std::ios::binary | std::ios::app) << "late;entry\r\n";
    table->FlushToFile();
    EXPECT_EQ(ReadBytes(file), mark + "K;V\r\nchanged;v\r\nlate;entry\r\n");
    std::ofstream(file, std::ios::binary | std::ios::app) << "later;entry\r\n";
    table->Edit();
    table->FieldByName("K").SetAsString("twice");
    table->Post();
    table->Close();
    EXPECT_EQ(ReadBytes(file), mark + "K;V\r\ntwice;v\r\nlate;entry\r\nlater;entry\r\n");
}

TEST(WriteBackLimit, AnEditThatWouldMakeTheLineTooLongIsRefusedAndChangesNothing) {
    TempFolder folder;
    const std::string line = "a;" + std::string(kMaxLineLength - 12, 'v');
    const std::string file = folder.Write("t.csv", "K;V\r\n" + line + "\r\n");
    TestTable table;
    table.SetCsvFieldDef("K:$20;V:$255");
    table.SetSeparator(';');
    table.SetFileName(file);
    table.Open();
    table.Edit();
    const std::string tooLong(12, 'b');
    try {
        table.FieldByName("K").SetAsString(tooLong);
        FAIL() << "accepted a line of " << kMaxLineLength + 1 << " characters";
    } catch (const ECsvDataSetError& error) {
        EXPECT_EQ(error.Message(),
                  "CSV string is too long: " + tooLong + ";" + std::string(27, 'v') + "...");
    }
    EXPECT_EQ(table.FieldByName("K").AsString(), "a");
    table.FieldByName("K").SetAsString(std::string(11, 'b'));
    table.Post();
    table.Close();

    // The longest line the loader takes is written back and read again.
    table.Open();
    EXPECT_EQ(FirstColumn(table), std::vector<std::string>{std::string(11, 'b')});
}

}  // namespace
}  // namespace tavisto
