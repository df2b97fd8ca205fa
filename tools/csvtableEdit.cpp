#include "tools/csvtableEdit.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "csv/CsvConvert.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "db/StringFields.h"
#include "platform/FileSystem.h"
#include "tools/csvtableRecordLines.h"

namespace tavisto::csvtable {
namespace {

// value in field, refused rather than cut or guessed.
void SetFieldText(TField& field, const std::string& value) {
    if (value.empty()) {
        field.Clear();
    } else if (field.DataType() == ftDateTime) {
        const TDateTime dateTime = ParseDateTimeText(value);
        if (dateTime <= 1.0) {
            throw std::runtime_error(field.FieldName() + ": not a date and time: " + value);
        }
        field.SetAsDateTime(dateTime);
    } else if (field.DataType() == ftString &&
               TextOfFieldSize(value, field.Size()).size() < value.size()) {
        throw std::runtime_error(field.FieldName() + ": longer than the field's " +
                                 std::to_string(field.Size()) + " characters");
    } else {
        field.SetAsString(value);
    }
}

// Whether the record's DATUM is a date before before. A text that is not wholly a date (trailing
// characters, another form) is no date here, though the field reads what it can of it.
bool IsBefore(TCsvDataSet& table, TField& datum, TDateTime before) {
    const Variant value = datum.Value();
    if (value.IsNull() || value.AsDateTime() >= before) return false;
    return HasDateForm(TrimBlanks(table.FieldTextOfRow(table.CurrentRowIndex(), datum)));
}

// Closes the table, writing it back. A refused write is not tried again when the table goes.
void WriteBack(TCsvDataSet& table) {
    try {
        table.Close();
    } catch (...) {
        table.SetChanged(false);
        throw;
    }
}

}  // namespace

void Prune(TCsvDataSet& table, const Options& options, std::ostream& out, std::ostream& err) {
    TField& datum = table.FieldByName("DATUM");
    int deleted = 0;
    // Records old enough, but kept because a stray quote may hide newer entries in them.
    std::vector<int> joined;
    // Delete moves to the next record, or back to the last when the last one went, so each
    // record is looked at once by counting them; i is its number in the file.
    const int records = table.RecordCount();
    table.First();
    for (int i = 0; i < records; ++i) {
        if (!IsBefore(table, datum, options.Before)) {
            table.Next();
        } else if (StrayQuoteSpansLineBreak(table.CurrentRowText(), table.Separator())) {
            joined.push_back(i);
            table.Next();
        } else {
            table.Delete();
            ++deleted;
        }
    }
    // Told before the write: only then do the lines still lie where the table found them.
    if (!joined.empty()) {
        for (const LineRange& lines : LinesOfRecords(table.ResolvedFileName(), table.HasHeaderRow(),
                                                     table.EnquoteBackslash(), joined)) {
            err << "csvtable: kept the entry on lines " << lines.First << "-" << lines.Last
                << ": a quote inside a field joins these lines into one entry\n";
        }
    }
    WriteBack(table);
    out << "deleted " << deleted << ", kept " << records - deleted << '\n';
}

void Append(TCsvDataSet& table, const Options& options, const TFileCalls& calls) {
    const int fields = table.Fields().Count();
    if (static_cast<int>(options.Values.size()) != fields) {
        throw UsageError("append needs one VALUE per field: " + std::to_string(fields) + ", not " +
                         std::to_string(options.Values.size()));
    }
    table.Append();
    try {
        for (int i = 0; i < fields; ++i) SetFieldText(table.Fields()[i], options.Values[i]);
        // The table's own rule lets an entry appended at the end through; this one may not.
        if (!options.UniqueKey.empty() && table.IsKeyTaken()) {
            throw ECsvKeyError(table.FileName() + " - Key is not unique ");
        }
        table.Post();
    } catch (...) {
        // The refused entry's field writes marked the table changed; nothing is to be written.
        table.Cancel();
        table.SetChanged(false);
        throw;
    }
    // The entry is quoted as the table stores it, and goes to the file as the suite's own
    // entries do: the file is not written back.
    table.SetChanged(false);
    const std::string& file = table.ResolvedFileName();
    std::string line = table.RowText(-1) + "\r\n";
    if (table.HasHeaderRow() && FileStampOf(file).Size == 0)
        line = table.HeaderRow() + "\r\n" + line;
    TCsvDataSet::TBackup backup = table.BackupTableFile();
    try {
        AppendToFile(file, line, "\r\n", calls);
    } catch (const EInOutError& error) {
        throw ECsvDataSetError("Unable to write to csv file " + table.FileName() + ": " +
                               error.Reason());
    }
    table.KeepBackup(backup);
}

}  // namespace tavisto::csvtable
