// Round trip: a writable table is opened on a file, some cells are changed, records inserted,
// appended and deleted through the framework, the table is closed (which writes the file back)
// and opened again. Every record reads back exactly as it was left, the file holds the header
// and the rows' texts each followed by CR LF, and the rows nobody touched are byte for byte the
// lines of the input. A table whose rows the file could not give back is not written: closing
// it fails and leaves the file, the table and its rows as they were.
//
// Input: a length byte L, then L bytes that choose the settings and the changes, then the file.
// The settings byte: 1 backslash escapes, 2 every text quoted, 4 comma instead of semicolon,
// 8 fields mapped by the header's names, 16 no header row, 32 one field instead of the log's four.

#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvData.h"
#include "csv/CsvErrors.h"
#include "db/DateTimeFields.h"
#include "fuzz/FuzzSupport.h"

namespace tavisto::fuzz {
namespace {

using Record = std::vector<std::string>;

class RoundTripTable : public TCsvDataSet {
public:
    using TCustomCsvDataSet::Rows;
};

struct Snapshot {
    std::string Header;
    std::vector<Record> Records;
    std::vector<std::string> RowTexts;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(RoundTripTable& table) {
    Snapshot snapshot{table.HeaderRow(), {}, {}};
    for (table.First(); !table.Eof(); table.Next()) {
        Record record;
        for (int i = 0; i < table.Fields().Count(); ++i) {
            record.push_back(table.Fields()[i].AsString());
        }
        snapshot.Records.push_back(record);
    }
    for (int i = 0; i < table.Rows().Count(); ++i) {
        snapshot.RowTexts.emplace_back(StripLineBreaks(table.Rows().RowText(i)));
    }
    return snapshot;
}

// A value for field k: a text of the input's choosing, or for DATUM a date-time from 1900 to
// about 2079 in whole seconds, or no value at all.
void SetField(TDataSet& table, int k, InputReader& input) {
    TField& field = table.Fields()[k];
    const std::uint8_t choice = input.Byte();
    if (choice == 0) {
        field.Clear();
    } else if (field.DataType() == ftDateTime) {
        const int seconds = input.Byte() << 16 | input.Byte() << 8 | input.Byte();
        field.SetAsDateTime(1.0 + choice * 256.0 + seconds / 86400.0);
    } else {
        field.SetAsString(std::string(input.Text()));
    }
}

void MoveTo(TDataSet& table, std::uint8_t choice) {
    table.First();
    table.MoveBy(choice % (table.RecordCount() + 1));
}

void ApplyChange(RoundTripTable& table, InputReader& input) {
    const std::uint8_t change = input.Byte();
    MoveTo(table, input.Byte());
    switch (change % 4) {
        case 0:
            if (table.IsEmpty()) return;
            table.Edit();
            break;
        case 1:
            table.Insert();
            break;
        case 2:
            table.Append();
            break;
        default:
            if (!table.IsEmpty()) table.Delete();
            return;
    }
    for (int fields = 1 + (change >> 2) % 3; fields > 0; --fields) {
        SetField(table, input.Byte() % table.Fields().Count(), input);
    }
    table.Post();
}

std::string ExpectedFile(const Snapshot& left, bool hasHeaderRow) {
    std::string bytes = hasHeaderRow ? left.Header + "\r\n" : "";
    for (const std::string& text : left.RowTexts) bytes += text + "\r\n";
    return bytes;
}

void CheckRoundTrip(RoundTripTable& table, InputReader& script, std::string_view input,
                    const std::string& file) {
    std::vector<std::string> lines;
    for (int i = 0; i < table.Rows().Count(); ++i) {
        lines.emplace_back(table.Rows().RowText(i));
    }
    for (int changes = 0; changes < 12 && !script.Rest().empty(); ++changes) {
        try {
            ApplyChange(table, script);
        } catch (const Exception&) {
            table.Cancel();
        }
    }
    const bool changed = table.Changed();
    const Snapshot left = Take(table);
    std::vector<bool> touched;
    for (int i = 0; i < table.Rows().Count(); ++i) {
        const int rowIndex = table.Rows().RowIndexOf(i);
        touched.push_back(table.Rows().GetRow(i).RowChanged() || rowIndex < 0 ||
                          static_cast<std::size_t>(rowIndex) >= lines.size());
        if (!touched.back()) {
            FUZZ_CHECK(left.RowTexts[i] == lines[static_cast<std::size_t>(rowIndex)],
                       "untouched row " + std::to_string(i) + ": " + Printable(left.RowTexts[i]));
        }
    }
    try {
        table.Close();
    } catch (const ECsvDataSetError& error) {
        // Rows that the file could not give back are not written: the table stays as it was.
        const std::string_view message = error.what();
        FUZZ_CHECK(message.find(": Cannot write row ") != std::string_view::npos, message);
        FUZZ_CHECK(ReadWholeFile(file) == input, message);
        FUZZ_CHECK(table.Active() && table.Changed() && Take(table) == left, message);
        return;
    }
    const std::string written = ReadWholeFile(file);
    FUZZ_CHECK(written == (changed ? ExpectedFile(left, table.HasHeaderRow()) : std::string(input)),
               Printable(written));
    try {
        table.Open();
    } catch (const Exception& error) {
        Fail("the written file does not open again", error.what() + ("\n  " + Printable(written)));
    }
    const Snapshot read = Take(table);
    FUZZ_CHECK(read.RowTexts == left.RowTexts, Printable(written));
    FUZZ_CHECK(read.Header == left.Header, Printable(read.Header));
    FUZZ_CHECK(read.Records == left.Records, Printable(written));
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavisto;
    using namespace tavisto::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    InputReader input(bytes);
    InputReader script(input.Text());
    const std::string_view contents = input.Rest();
    const std::string file = WriteScratchFile("round.csv", contents);

    RoundTripTable table;
    const std::uint8_t settings = script.Byte();
    table.SetCsvFieldDef((settings & 32) != 0 ? "KALU:$255"
                                              : "KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255");
    table.SetSeparator((settings & 4) != 0 ? ',' : ';');
    table.SetEnquoteBackslash((settings & 1) != 0);
    table.SetAlwaysEnquoteStrings((settings & 2) != 0);
    table.SetValidateHeaderRow((settings & 8) != 0);
    table.SetHasHeaderRow((settings & 16) == 0);
    table.SetFileName(file);
    try {
        table.Open();
    } catch (const Exception&) {
        return 0;
    }
    CheckRoundTrip(table, script, contents, file);
    return 0;
}
