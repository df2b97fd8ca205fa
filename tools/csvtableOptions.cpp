#include "tools/csvtableOptions.h"

#include <charconv>

namespace tavisto::csvtable {

const char* const kUsage =
    "usage: csvtable dump FILE [options]\n"
    "       csvtable count FILE [options]\n"
    "       csvtable lines FILE [options] [--extended-header]\n"
    "       csvtable row FILE INDEX [COLUMN] [options]\n"
    "       csvtable save-as FILE OUT [options]\n"
    "       csvtable --help\n"
    "\n"
    "Reads a table file exactly as the Tavisto log viewer's table does. Texts are printed as\n"
    "UTF-8; texts that are not valid UTF-8 are read as Windows-1252.\n"
    "  dump     prints a JSON array of the field names, then one JSON array per record holding\n"
    "           each field's text as the viewer shows it (numbers and Booleans as JSON values,\n"
    "           no value as null)\n"
    "  count    prints the number of records\n"
    "  lines    prints the table as lines of text, one JSON string per line: the header line\n"
    "           (the field names joined by the separator) when the table has one, then every\n"
    "           row exactly as stored in the file, quotes kept\n"
    "  row      prints row INDEX (from 0; a negative INDEX is the last row) exactly as stored,\n"
    "           or only its column COLUMN (from 0, in file order, quotes kept), as one JSON\n"
    "           string; a COLUMN outside 0 to 120 prints \"<ERROR>\"\n"
    "  save-as  writes the header line and every row to OUT, each line ending in CR LF;\n"
    "           missing folders of OUT are created, and an existing OUT is replaced safely\n"
    "           (its mode kept, a link followed); prints nothing\n"
    "\n"
    "options (the defaults are the viewer's log table):\n"
    "  --fields DEF        field definitions (default \"KALU:$255;DATUM:@;ANWENDUNG:$255;"
    "BENUTZER:$255\",\n"
    "                      with KALU read through a field of size 80)\n"
    "  --separator C       field separator, one character or \"tab\" (default \";\")\n"
    "  --no-header         the first line is a record, not the header row\n"
    "  --validate-header   map the fields by the names in the header row\n"
    "  --backslash         backslash escapes inside quoted fields\n"
    "  --extended-header   lines: the first line is the field definitions, not the names\n"
    "\n"
    "Exit status: 0 done, 1 the table could not be read (the message is on stderr),\n"
    "2 the command line was not understood.\n";

namespace {

char SeparatorOf(const std::string& text) {
    if (text == "tab") return '\t';
    if (text.size() != 1) throw UsageError("--separator takes one character or \"tab\"");
    return text[0];
}

Command CommandOf(const std::string& word) {
    if (word == "dump") return Command::Dump;
    if (word == "count") return Command::Count;
    if (word == "lines") return Command::Lines;
    if (word == "row") return Command::Row;
    if (word == "save-as") return Command::SaveAs;
    throw UsageError("unknown command: " + word);
}

int NumberOf(const std::string& text, const char* what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    }
    return value;
}

}  // namespace

Options ParseArguments(const std::vector<std::string>& arguments) {
    Options options;
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        return options;
    }
    if (arguments.size() < 2) throw UsageError("a command and a file are needed");
    options.Action = CommandOf(arguments[0]);
    options.FileName = arguments[1];
    std::size_t i = 2;
    if (options.Action == Command::Row) {
        if (i == arguments.size()) throw UsageError("row needs an INDEX");
        options.RowIndex = NumberOf(arguments[i++], "INDEX");
        if (i < arguments.size() && !arguments[i].starts_with("--")) {
            options.Column = NumberOf(arguments[i++], "COLUMN");
        }
    } else if (options.Action == Command::SaveAs) {
        if (i == arguments.size()) throw UsageError("save-as needs an OUT file");
        options.OutFile = arguments[i++];
    }
    for (; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (option == "--fields" && hasValue) {
            options.FieldDef = arguments[++i];
            options.FieldsGiven = true;
        } else if (option == "--separator" && hasValue) {
            options.Separator = SeparatorOf(arguments[++i]);
        } else if (option == "--no-header") {
            options.HasHeaderRow = false;
        } else if (option == "--validate-header") {
            options.ValidateHeaderRow = true;
        } else if (option == "--backslash") {
            options.EnquoteBackslash = true;
        } else if (option == "--extended-header" && options.Action == Command::Lines) {
            options.ExtendedHeader = true;
        } else {
            throw UsageError("unknown option or missing value: " + option);
        }
    }
    return options;
}

}  // namespace tavisto::csvtable
