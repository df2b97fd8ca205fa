#include "tools/csvtableOptions.h"

#include <charconv>
#include <string_view>

#include "csv/CsvConvert.h"

namespace tavisto::csvtable {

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
    if (word == "prune") return Command::Prune;
    if (word == "append") return Command::Append;
    if (word == "stats") return Command::Stats;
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

bool IsOption(const std::string& word) {
    return word.size() > 2 && word.starts_with("--");
}

// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss", naming a day that exists.
TDateTime DateOf(const std::string& text) {
    const TDateTime value = HasDateForm(text) ? ParseDateTimeText(text) : 0;
    if (value <= 1.0) {
        throw UsageError("DATE must be \"yyyy-mm-dd\" or \"yyyy-mm-dd hh:nn:ss\": " + text);
    }
    return value;
}

// FIELD=VALUE, cut at the first "=".
FieldCondition ConditionOf(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("a condition must be FIELD=VALUE: " + text);
    }
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// FIELD[,FIELD...], none of them empty.
std::vector<std::string> FieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma - start));
        if (fields.back().empty()) throw UsageError("--by takes FIELD[,FIELD...]: " + text);
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

Options::Period PeriodOf(const std::string& text) {
    if (text == "day") return Options::Period::Day;
    if (text == "month") return Options::Period::Month;
    if (text == "year") return Options::Period::Year;
    throw UsageError("--per takes day, month or year: " + text);
}

// The words after FILE that the command takes before its options; the index of the first
// word after them.
std::size_t ReadCommandWords(const std::vector<std::string>& arguments, Options& options) {
    std::size_t i = 2;
    const auto next = [&](const char* what) -> const std::string& {
        if (i == arguments.size()) throw UsageError(std::string("missing ") + what);
        return arguments[i++];
    };
    if (options.Action == Command::Row) {
        options.RowIndex = NumberOf(next("INDEX"), "INDEX");
        if (i < arguments.size() && !IsOption(arguments[i])) {
            options.Column = NumberOf(arguments[i++], "COLUMN");
        }
    } else if (options.Action == Command::SaveAs) {
        options.OutFile = next("OUT");
    } else if (options.Action == Command::Append) {
        while (i < arguments.size() && !IsOption(arguments[i])) {
            options.Values.push_back(arguments[i++]);
        }
        if (options.Values.empty()) throw UsageError("missing VALUE");
    }
    return i;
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
    for (std::size_t i = ReadCommandWords(arguments, options); i < arguments.size(); ++i) {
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
        } else if (option == "--before" && hasValue &&
                   (options.Action == Command::Prune || Filters(options.Action))) {
            options.Before = DateOf(arguments[++i]);
        } else if (option == "--by" && hasValue && options.Action == Command::Stats) {
            options.By = FieldsOf(arguments[++i]);
        } else if (option == "--per" && hasValue && options.Action == Command::Stats) {
            options.Per = PeriodOf(arguments[++i]);
        } else if (option == "--from" && hasValue && Filters(options.Action)) {
            options.From = DateOf(arguments[++i]);
        } else if ((option == "--where" || option == "--where-not") && hasValue &&
                   Filters(options.Action)) {
            (option == "--where" ? options.Where : options.WhereNot)
                .push_back(ConditionOf(arguments[++i]));
        } else if (option == "--backups" && hasValue && ChangesTheFile(options.Action)) {
            options.Backups = NumberOf(arguments[++i], "N");
            if (options.Backups < 0) throw UsageError("N must not be negative");
        } else if (option == "--unique-key" && hasValue && options.Action == Command::Append) {
            options.UniqueKey = arguments[++i];
        } else if (option == "--skip-bad-lines" && !ChangesTheFile(options.Action)) {
            options.SkipBadLines = true;
        } else {
            throw UsageError("unknown option or missing value: " + option);
        }
    }
    if (options.Action == Command::Prune && options.Before == 0) {
        throw UsageError("prune needs --before DATE");
    }
    if (options.Action == Command::Stats && options.By.empty()) {
        throw UsageError("stats needs --by FIELD");
    }
    return options;
}

}  // namespace tavisto::csvtable
