// Whole file: the input is the log file. It is opened as the viewer opens it; every field of
// every record is read as the grid reads it, walking the records and again through their
// bookmarks, and by the one-pass read the sort uses; then the table is closed. The same file is
// opened once more with backslash escapes on, which takes the line-by-line road; when the file
// holds no backslash both roads must give the same records. An engine error is a normal outcome.

#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvData.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "fuzz/FuzzSupport.h"

namespace tavisto::fuzz {
namespace {

using Record = std::vector<std::string>;

struct Outcome {
    std::vector<Record> Records;
    std::string Error;
    bool operator==(const Outcome&) const = default;
};

void ConfigureLogTable(TCsvDataSet& table, const std::string& file, bool backslash) {
    table.SetCsvFieldDef("KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255");
    table.SetSeparator(';');
    table.SetValidateHeaderRow(false);
    table.SetEnquoteBackslash(backslash);
    table.SetReadOnly(true);
    table.SetFileName(file);
    table.Fields().Add<TStringField>("KALU").SetSize(80);
    table.Fields().Add<TDateTimeField>("DATUM").SetDisplayFormat("yyyy-mm-dd hh:nn:ss");
    table.Fields().Add<TStringField>("ANWENDUNG").SetSize(255);
    table.Fields().Add<TStringField>("BENUTZER").SetSize(255);
}

Record DisplayTexts(TCsvDataSet& table) {
    Record texts;
    for (int i = 0; i < table.Fields().Count(); ++i) {
        texts.push_back(table.Fields()[i].DisplayText());
    }
    return texts;
}

// The text fields' values as the one-pass read hands them out, by bookmark.
void CheckOnePassRead(TCsvDataSet& table, const std::vector<TBookmark>& bookmarks,
                      const std::vector<Record>& records) {
    for (const int i : {0, 2, 3}) {
        std::size_t count = 0;
        const bool read = table.ReadFieldOfEveryRecord(
            table.Fields()[i], [&](const char* bookmark, const void* value) {
                FUZZ_CHECK(count < records.size() &&
                               TBookmark(bookmark, bookmarks[count].size()) == bookmarks[count],
                           "bookmark of record " + std::to_string(count));
                const std::string text = value == nullptr ? "" : static_cast<const char*>(value);
                FUZZ_CHECK(text == records[count][i], Printable(text));
                ++count;
            });
        FUZZ_CHECK(read && count == records.size(), "one-pass read of field " + std::to_string(i));
    }
}

Outcome ReadAsTheViewer(const std::string& file, bool backslash) {
    TCsvDataSet table;
    ConfigureLogTable(table, file, backslash);
    Outcome outcome;
    try {
        table.Open();
    } catch (const Exception& error) {
        outcome.Error = error.what();
        return outcome;
    }
    std::vector<TBookmark> bookmarks;
    for (table.First(); !table.Eof(); table.Next()) {
        bookmarks.push_back(table.GetBookmark());
        outcome.Records.push_back(DisplayTexts(table));
    }
    FUZZ_CHECK(static_cast<int>(outcome.Records.size()) == table.RecordCount(), "record count");
    for (std::size_t i = outcome.Records.size(); i-- > 0;) {
        table.GotoBookmark(bookmarks[i]);
        FUZZ_CHECK(DisplayTexts(table) == outcome.Records[i], "record by bookmark");
    }
    CheckOnePassRead(table, bookmarks, outcome.Records);
    table.Close();
    return outcome;
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavisto::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = WriteScratchFile("kalulog.csv", bytes);
    const Outcome plain = ReadAsTheViewer(file, false);
    const Outcome escaped = ReadAsTheViewer(file, true);
    if (bytes.find('\\') == std::string_view::npos) {
        FUZZ_CHECK(plain == escaped, "one pass: " + plain.Error + " / line by line: " +
                                         escaped.Error + "\n  " + Printable(bytes));
    }
    return 0;
}
