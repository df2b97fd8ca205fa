#include "tools/csvtableRun.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv/CsvConvert.h"
#include "csv/CsvData.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/HostFiles.h"
#include "tools/csvtableEdit.h"
#include "tools/csvtableFilter.h"
#include "tools/csvtableJson.h"
#include "tools/csvtableSources.h"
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

// Opens the table of fileName. A line over the loader's limits is told with the file and the
// line where it lies, and how to read the rest.
void OpenTable(TCsvDataSet& table, const Options& options, const std::string& fileName) {
    try {
        table.Open();
    } catch (const std::exception& error) {
        const auto* bad = dynamic_cast<const TCsvBadLine*>(&error);
        if (bad == nullptr) throw;
        std::string message =
            fileName + ": line " + std::to_string(bad->LineNumber()) + ": " + error.what();
        // prune and append would drop the lines they skipped.
        if (!ChangesTheFile(options.Action)) message += " (--skip-bad-lines skips such lines)";
        throw std::runtime_error(message);
    }
}

// Tells how many lines the open skipped, after prefix.
void TellSkippedLines(const TCsvDataSet& table, const std::string& prefix, std::ostream& err) {
    const TCustomCsvDataSet::TSkippedLines& skipped = table.SkippedLines();
    if (skipped.Count > 0) {
        err << prefix << skipped.Count << (skipped.Count == 1 ? " line" : " lines")
            << " skipped (first: line " << skipped.FirstLine << ")\n";
    }
    if (skipped.Damaged > 0) {
        err << prefix << skipped.Damaged << (skipped.Damaged == 1 ? " line" : " lines")
            << " with a quote that never closes, each read as one field (first: line "
            << skipped.FirstDamagedLine << ")\n";
    }
}

// The viewer's fields of the log table.
void AddLogFields(TCsvDataSet& table) {
    table.Fields().Add<TStringField>("KALU").SetSize(kLogKaluFieldSize);
    table.Fields().Add<TDateTimeField>("DATUM");
    table.Fields().Add<TStringField>("ANWENDUNG").SetSize(255);
    table.Fields().Add<TStringField>("BENUTZER").SetSize(255);
}

void Configure(TCsvDataSet& table, const Options& options, const std::string& fileName) {
    table.SetSeparator(options.Separator);
    table.SetCsvFieldDef(options.FieldDef);
    table.SetHasHeaderRow(options.HasHeaderRow);
    table.SetValidateHeaderRow(options.ValidateHeaderRow);
    table.SetEnquoteBackslash(options.EnquoteBackslash);
    table.SetSkipBadLines(options.SkipBadLines);
    table.SetFileName(fileName);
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

// Every file is checked before any is read, and every table is read before anything is printed.
std::vector<Source> OpenSources(const Options& options, std::ostream& err) {
    const std::vector<std::string> files = SourceFiles(options);
    for (const std::string& file : files) RefuseWhatIsNoFile(file);
    std::vector<Source> sources;
    for (const std::string& file : files) {
        Source& source =
            sources.emplace_back(Source{file, DisplayUtf8(file), std::make_unique<TCsvDataSet>()});
        Configure(*source.Table, options, file);
        OpenTable(*source.Table, options, file);
        const Source& first = sources.front();
        if (options.HasHeaderRow && source.Table->HeaderRow() != first.Table->HeaderRow()) {
            throw std::runtime_error(file + " holds another table: its header \"" +
                                     DisplayUtf8(source.Table->HeaderRow()) + "\" is not \"" +
                                     DisplayUtf8(first.Table->HeaderRow()) + "\" of " +
                                     first.FileName);
        }
        TellSkippedLines(*source.Table,
                         files.size() == 1 ? "csvtable: " : "csvtable: " + file + ": ", err);
    }
    return sources;
}

std::vector<RecordFilter> FiltersOf(std::vector<Source>& sources, const Options& options) {
    std::vector<RecordFilter> filters;
    for (Source& source : sources) filters.emplace_back(*source.Table, options, source.Name);
    return filters;
}

void Dump(std::vector<Source>& sources, const Options& options, std::ostream& out) {
    const std::vector<RecordFilter> filters = FiltersOf(sources, options);
    const TFieldDefs& defs = sources.front().Table->FieldDefs();
    std::string line = options.Source ? "[" + JsonString(kSourceField) + "," : "[";
    for (int i = 0; i < defs.Count(); ++i) {
        if (i > 0) line += ',';
        line += JsonString(DisplayUtf8(defs[i].Name()));
    }
    out << line << "]\n";
    VisitInMergedOrder(sources, [&](std::size_t s) {
        if (!filters[s].Passes()) return;
        TCsvDataSet& table = *sources[s].Table;
        line = options.Source ? "[" + JsonString(sources[s].Name) + "," : "[";
        for (int i = 0; i < table.FieldDefs().Count(); ++i) {
            if (i > 0) line += ',';
            line += JsonValue(table.FieldByName(table.FieldDefs()[i].Name()));
        }
        out << line << "]\n";
    });
}

long long Count(std::vector<Source>& sources, const Options& options) {
    long long count = 0;
    const std::vector<RecordFilter> filters = FiltersOf(sources, options);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        TCsvDataSet& table = *sources[s].Table;
        if (filters[s].ChoosesAll()) {
            count += table.RecordCount();
            continue;
        }
        for (table.First(); !table.Eof(); table.Next()) count += filters[s].Passes() ? 1 : 0;
    }
    return count;
}

// With --source each line begins with its file, quoted, as a field of its own.
void PrintLines(std::vector<Source>& sources, const Options& options, std::ostream& out) {
    const std::vector<RecordFilter> filters = FiltersOf(sources, options);
    const TCsvDataSet& first = *sources.front().Table;
    const std::string separator(1, options.Separator);
    if (first.HasHeaderRow()) {
        const std::string header =
            options.ExtendedHeader ? first.CsvFieldDef() : first.BuildHeaderLine();
        out << JsonString(DisplayUtf8(options.Source ? kSourceField + separator + header : header))
            << '\n';
    }
    VisitInMergedOrder(sources, [&](std::size_t s) {
        if (!filters[s].Passes()) return;
        const TCsvDataSet& table = *sources[s].Table;
        const std::string row = table.RowText(table.CurrentRowIndex());
        out << JsonString(DisplayUtf8(
                   options.Source ? EnquoteText(sources[s].FileName, options.EnquoteBackslash) +
                                        separator + row
                                  : row))
            << '\n';
    });
}

// dump, count, lines and stats.
void RunOnSources(const Options& options, std::ostream& out, std::ostream& err) {
    std::vector<Source> sources = OpenSources(options, err);
    switch (options.Action) {
        case Command::Count:
            out << Count(sources, options) << '\n';
            break;
        case Command::Lines:
            PrintLines(sources, options, out);
            break;
        case Command::Stats:
            PrintStats(sources, options, FiltersOf(sources, options), out);
            break;
        default:
            Dump(sources, options, out);
    }
}

}  // namespace

void RunCommand(const Options& options, std::ostream& out, std::ostream& err,
                const TFileCalls& calls) {
    if (Filters(options.Action)) {
        RunOnSources(options, out, err);
        return;
    }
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
    Configure(table, options, options.FileName);
    table.SetFileCalls(calls);
    table.OnWriteWarning = [&err](const std::string& warning) {
        err << "csvtable: warning: " << warning << '\n';
    };
    OpenTable(table, options, options.FileName);
    TellSkippedLines(table, "csvtable: ", err);
    switch (options.Action) {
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
        default:
            Append(table, options, calls);
    }
}

}  // namespace tavisto::csvtable
