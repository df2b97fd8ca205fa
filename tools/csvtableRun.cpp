#include "tools/csvtableRun.h"

#include <cmath>
#include <string>

#include "csv/CsvConvert.h"
#include "csv/CsvData.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "platform/FileSystem.h"
#include "tools/csvtableEdit.h"
#include "tools/csvtableJson.h"

namespace tavisto::csvtable {
namespace {

// The viewer's fields of the log table.
void AddLogFields(TCsvDataSet& table) {
    table.Fields().Add<TStringField>("KALU").SetSize(kLogKaluFieldSize);
    table.Fields().Add<TDateTimeField>("DATUM");
    table.Fields().Add<TStringField>("ANWENDUNG").SetSize(255);
    table.Fields().Add<TStringField>("BENUTZER").SetSize(255);
}

void Configure(TCsvDataSet& table, const Options& options) {
    table.SetSeparator(options.Separator);
    table.SetCsvFieldDef(options.FieldDef);
    table.SetHasHeaderRow(options.HasHeaderRow);
    table.SetValidateHeaderRow(options.ValidateHeaderRow);
    table.SetEnquoteBackslash(options.EnquoteBackslash);
    table.SetSkipBadLines(options.SkipBadLines);
    table.SetFileName(options.FileName);
    if (ChangesTheFile(options.Action)) {
        // Every field at its defined size: a value is written whole or refused.
        table.SetAutoBackupCount(options.Backups);
        table.SetWritesOnlyUnchangedFile(true);
        if (!options.UniqueKey.empty()) {
            table.SetCsvKeyDef(options.UniqueKey);
            table.SetCsvUniqueKeys(true);
        }
        return;
    }
    table.SetReadOnly(true);
    if (!options.FieldsGiven) AddLogFields(table);
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    TFormatSettings settings;
    settings.DecimalSeparator = '.';
    return FloatToStr(value, settings);
}

// The field's value as the grid shows it, as a JSON value.
std::string JsonValue(const TField& field) {
    const Variant value = field.Value();
    if (value.IsNull()) return "null";
    switch (field.DataType()) {
        case ftBoolean:
            return value.AsBoolean() ? "true" : "false";
        case ftSmallint:
        case ftInteger:
        case ftWord:
            return std::to_string(value.AsInt64());
        case ftFloat:
        case ftCurrency:
            return JsonNumber(value.AsFloat());
        case ftDateTime:
            return JsonString(FormatCsvDateTime(value.AsDateTime()));
        case ftDate:
            return JsonString(FormatCsvDate(value.AsDateTime()));
        case ftTime:
            return JsonString(FormatCsvTime(value.AsDateTime()));
        case ftWideString:
            return JsonString(value.AsString());
        default:
            return JsonString(DisplayUtf8(value.AsString()));
    }
}

void Dump(TCsvDataSet& table, std::ostream& out) {
    std::string line = "[";
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
        if (i > 0) line += ',';
        line += JsonString(DisplayUtf8(table.FieldDefs()[i].Name()));
    }
    out << line << "]\n";
    for (table.First(); !table.Eof(); table.Next()) {
        line = "[";
        for (int i = 0; i < table.FieldDefs().Count(); ++i) {
            if (i > 0) line += ',';
            line += JsonValue(table.FieldByName(table.FieldDefs()[i].Name()));
        }
        out << line << "]\n";
    }
}

void PrintLines(TCsvDataSet& table, const Options& options, std::ostream& out) {
    // Set only now: the file is read as the viewer reads it, whatever its header says.
    table.SetExtendedHeaderInfo(options.ExtendedHeader);
    TStringList lines;
    table.WriteRowsToLines(lines);
    for (int i = 0; i < lines.Count(); ++i) out << JsonString(DisplayUtf8(lines[i])) << '\n';
}

}  // namespace

void RunCommand(const Options& options, std::ostream& out, std::ostream& err,
                const TFileCalls& calls) {
    // The table opens a missing file as an empty table; here that would hide a mistyped name.
    if (!FileExists(options.FileName)) {
        throw EInOutError("Cannot open file \"" + options.FileName + "\". No such file");
    }
    TCsvDataSet table;
    Configure(table, options);
    table.SetFileCalls(calls);
    table.Open();
    const TCustomCsvDataSet::TSkippedLines& skipped = table.SkippedLines();
    if (skipped.Count > 0) {
        err << "csvtable: " << skipped.Count << (skipped.Count == 1 ? " line" : " lines")
            << " skipped (first: line " << skipped.FirstLine << ")\n";
    }
    switch (options.Action) {
        case Command::Count:
            out << table.RecordCount() << '\n';
            break;
        case Command::Lines:
            PrintLines(table, options, out);
            break;
        case Command::Row:
            out << JsonString(DisplayUtf8(
                       !options.Column ? table.RowText(options.RowIndex)
                                       : table.RowItemText(options.RowIndex, *options.Column)))
                << '\n';
            break;
        case Command::SaveAs:
            table.SaveTableAs(options.OutFile);
            break;
        case Command::Prune:
            Prune(table, options, out);
            break;
        case Command::Append:
            Append(table, options);
            break;
        default:
            Dump(table, out);
    }
}

}  // namespace tavisto::csvtable
