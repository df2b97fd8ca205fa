#include "tools/csvtableRun.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv/CsvConvert.h"
#include "csv/CsvData.h"
#include "csv/CsvErrors.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/HostFiles.h"
#include "tools/csvtableEdit.h"
#include "tools/csvtableFilter.h"
#include "tools/csvtableJson.h"
#include "tools/csvtableStats.h"

namespace tavisto::csvtable {
namespace {

// How long a command waits while another of ours changes the same file.
constexpr std::chrono::seconds kLongestWaitForTurn{30};

// A program that keeps the file open for writing would go on writing into the old file once the
// new one took its place, and lose those lines.
void RefuseWhileHeldOpenForWriting(const std::string& fileName) {
    const std::vector<std::string> writers = ProgramsWritingTo(fileName);
    if (writers.empty()) return;
    std::string names;
    for (const std::string& writer : writers) names += (names.empty() ? "" : ", ") + writer;
    throw std::runtime_error(fileName + " is held open for writing by " + names +
                             "; what it writes after a prune would be lost. Prune it when that "
                             "program has closed it.");
}

// OUT may be the table's file under another path (a link, a second mount, another drive letter
// for the same share); written over, it would lose what the suite appends meanwhile.
void RefuseTheTableFileItself(const Options& options) {
    if (FileStampOf(options.OutFile).SameFileAs(FileStampOf(options.FileName))) {
        throw std::runtime_error(options.OutFile + " is " + options.FileName +
                                 " itself; save-as writes a copy to another file.");
    }
}

// The table opens a missing file as an empty table; here that would hide a mistyped name. Nor is
// anything but a file read: a pipe would hold the command up until something writes to it, and a
// device may never end.
void RefuseWhatIsNoFile(const std::string& fileName) {
    if (FileExists(fileName)) return;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(HostPath(fileName), error);
    std::string what = "No such file";
    if (DeviceExists(fileName)) {
        what = "It is a device, not a regular file";
    } else if (fs::is_directory(status)) {
        what = "It is a folder, not a regular file";
    } else if (fs::is_fifo(status)) {
        what = "It is a pipe, not a regular file";
    } else if (fs::exists(status)) {
        what = "It is not a regular file";
    }
    throw EInOutError("Cannot open file \"" + fileName + "\". " + what);
}

// Opens the table. A line over the loader's limits is told with the file and the line where it
// lies, and how to read the rest.
void OpenTable(TCsvDataSet& table, const Options& options) {
    try {
        table.Open();
    } catch (const std::exception& error) {
        const auto* bad = dynamic_cast<const TCsvBadLine*>(&error);
        if (bad == nullptr) throw;
        std::string message =
            options.FileName + ": line " + std::to_string(bad->LineNumber()) + ": " + error.what();
        // prune and append would drop the lines they skipped.
        if (!ChangesTheFile(options.Action)) message += " (--skip-bad-lines skips such lines)";
        throw std::runtime_error(message);
    }
}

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
        // A backup that was asked for is made, or nothing is written.
        table.SetBackupRequired(true);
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

// The field's value as the grid shows it, as a JSON value.
std::string JsonValue(const TField& field) {
    if (field.Value().IsNull()) return "null";
    switch (field.DataType()) {
        case ftBoolean:
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
            return FieldText(field);
        default:
            return JsonString(FieldText(field));
    }
}

void Dump(TCsvDataSet& table, const RecordFilter& filter, std::ostream& out) {
    std::string line = "[";
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
        if (i > 0) line += ',';
        line += JsonString(DisplayUtf8(table.FieldDefs()[i].Name()));
    }
    out << line << "]\n";
    for (table.First(); !table.Eof(); table.Next()) {
        if (!filter.Passes()) continue;
        line = "[";
        for (int i = 0; i < table.FieldDefs().Count(); ++i) {
            if (i > 0) line += ',';
            line += JsonValue(table.FieldByName(table.FieldDefs()[i].Name()));
        }
        out << line << "]\n";
    }
}

int Count(TCsvDataSet& table, const RecordFilter& filter) {
    if (filter.ChoosesAll()) return table.RecordCount();
    int count = 0;
    for (table.First(); !table.Eof(); table.Next()) count += filter.Passes() ? 1 : 0;
    return count;
}

void PrintLines(TCsvDataSet& table, const Options& options, const RecordFilter& filter,
                std::ostream& out) {
    // Set only now: the file is read as the viewer reads it, whatever its header says.
    table.SetExtendedHeaderInfo(options.ExtendedHeader);
    TStringList lines;
    table.WriteRowsToLines(lines);
    const int header = table.HasHeaderRow() ? 1 : 0;
    if (header == 1) out << JsonString(DisplayUtf8(lines[0])) << '\n';
    for (table.First(); !table.Eof(); table.Next()) {
        if (filter.Passes()) {
            out << JsonString(DisplayUtf8(lines[header + table.CurrentRowIndex()])) << '\n';
        }
    }
}

}  // namespace

void RunCommand(const Options& options, std::ostream& out, std::ostream& err,
                const TFileCalls& calls) {
    RefuseWhatIsNoFile(options.FileName);
    // Before the file is read: a big log is not read for nothing.
    if (options.Action == Command::SaveAs) RefuseTheTableFileItself(options);
    // Our own commands that change the file take turns; the suite's logger is not held up.
    std::optional<TFileLock> turn;
    if (ChangesTheFile(options.Action)) {
        turn.emplace(options.FileName, kLongestWaitForTurn);
        if (options.Action == Command::Prune) RefuseWhileHeldOpenForWriting(options.FileName);
    }
    TCsvDataSet table;
    Configure(table, options);
    table.SetFileCalls(calls);
    table.OnWriteWarning = [&err](const std::string& warning) {
        err << "csvtable: warning: " << warning << '\n';
    };
    OpenTable(table, options);
    const TCustomCsvDataSet::TSkippedLines& skipped = table.SkippedLines();
    if (skipped.Count > 0) {
        err << "csvtable: " << skipped.Count << (skipped.Count == 1 ? " line" : " lines")
            << " skipped (first: line " << skipped.FirstLine << ")\n";
    }
    if (skipped.Damaged > 0) {
        err << "csvtable: " << skipped.Damaged << (skipped.Damaged == 1 ? " line" : " lines")
            << " with a quote that never closes, each read as one field (first: line "
            << skipped.FirstDamagedLine << ")\n";
    }
    switch (options.Action) {
        case Command::Count:
            out << Count(table, RecordFilter(table, options)) << '\n';
            break;
        case Command::Lines:
            PrintLines(table, options, RecordFilter(table, options), out);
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
            Prune(table, options, out, err);
            break;
        case Command::Append:
            Append(table, options, calls);
            break;
        case Command::Stats:
            PrintStats(table, options, RecordFilter(table, options), out);
            break;
        default:
            Dump(table, RecordFilter(table, options), out);
    }
}

}  // namespace tavisto::csvtable
