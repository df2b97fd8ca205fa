#include "tools/csvtableEdit.h"

#include <stdexcept>
#include <string>

#include "csv/CsvConvert.h"
#include "csv/CsvErrors.h"
#include "db/StringFields.h"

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

void Prune(TCsvDataSet& table, const Options& options, std::ostream& out) {
    TField& datum = table.FieldByName("DATUM");
    int deleted = 0;
    // Delete moves to the next record, or back to the last when the last one went, so each
    // record is looked at once by counting them.
    const int records = table.RecordCount();
    table.First();
    for (int i = 0; i < records; ++i) {
        const Variant value = datum.Value();
        if (!value.IsNull() && value.AsDateTime() < options.Before) {
            table.Delete();
            ++deleted;
        } else {
            table.Next();
        }
    }
    WriteBack(table);
    out << "deleted " << deleted << ", kept " << records - deleted << '\n';
}

void Append(TCsvDataSet& table, const Options& options) {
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
    WriteBack(table);
}

}  // namespace tavisto::csvtable
