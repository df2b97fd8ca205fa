#pragma once

// The command line of csvtable.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace tavisto::csvtable {

// The viewer's log table.
inline constexpr const char* kLogFieldDef = "KALU:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255";
inline constexpr char kLogSeparator = ';';
// The viewer reads KALU through a field of this size.
inline constexpr int kLogKaluFieldSize = 80;

// The commands' synopsis; the whole help (kUsage) begins with it.
extern const char* const kSynopsis;
// What follows the error of a command line that was not understood: a pointer to the help.
extern const char* const kHelpPointer;
extern const std::string kUsage;

enum class Command { Help, Dump, Count, Lines, Row, SaveAs, Prune, Append, Stats };

// Whether the command writes the table file back.
inline bool ChangesTheFile(Command command) {
    return command == Command::Prune || command == Command::Append;
}

// The field that --source adds.
inline constexpr const char* kSourceField = "QUELLE";
// Whether the command takes the conditions that choose the records it shows, and several FILEs.
inline bool Filters(Command command) {
    return command == Command::Dump || command == Command::Count || command == Command::Lines ||
           command == Command::Stats;
}

// A field's text, as dump prints it, that a record must have (or must not have).
struct FieldCondition {
    std::string Field;
    std::string Value;
};

struct Options {
    Command Action = Command::Help;
    // The FILE; dump, count, lines and stats read it with FurtherFiles as one table.
    std::string FileName;
    std::vector<std::string> FurtherFiles;
    // dump, count, lines, stats: a first field QUELLE holds each entry's file.
    bool Source = false;
    std::string FieldDef = kLogFieldDef;
    bool FieldsGiven = false;
    char Separator = kLogSeparator;
    bool HasHeaderRow = true;
    bool ValidateHeaderRow = false;
    bool EnquoteBackslash = false;
    // lines: the field definitions instead of the field names as the first line.
    bool ExtendedHeader = false;
    // row: the row (negative: the last one) and the column, none for the whole row.
    int RowIndex = 0;
    std::optional<int> Column;
    // save-as: the file written.
    std::string OutFile;
    // prune: entries before this date and time go. dump, count, lines: only entries before it
    // (0: no such bound), and at or after From, are shown.
    TDateTime Before = 0;
    TDateTime From = 0;
    // dump, count, lines: the records shown have one of the Where values of each field named
    // there, and none of the WhereNot ones.
    std::vector<FieldCondition> Where;
    std::vector<FieldCondition> WhereNot;
    // dump, count, lines, stats: the records shown hold each Contains value within the field
    // named, case ignored (also of umlauts and other accented letters).
    std::vector<FieldCondition> Contains;
    // stats: the fields whose values make the groups, in the order given, and the period of
    // DATUM that parts them too.
    std::vector<std::string> By;
    enum class Period { None, Day, Month, Year } Per = Period::None;
    // prune and append: backup slots (AutoBackupCount).
    int Backups = 0;
    // append: one value per field, and the key fields that must stay unique (empty: none).
    std::vector<std::string> Values;
    std::string UniqueKey;
    bool SkipBadLines = false;
};

// A command line that csvtable does not understand.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options of arguments (without the program name). Raises UsageError.
Options ParseArguments(const std::vector<std::string>& arguments);

}  // namespace tavisto::csvtable
