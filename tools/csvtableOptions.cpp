/*
 * Turns the command line into an Options value and raises UsageError for anything it does not
 * accept. ParseArguments reads the command word first, then walks the remaining arguments once.
 * Words starting with "--" are options: each is checked against the command and, if it takes a
 * value, consumes the next argument. All other words are collected and passed to ReadWords, which
 * assigns them by position according to the command. Checks that involve several options run last,
 * after every argument has been read.
 */
#include "tools/csvtableOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>

#include "csv/CsvConvert.h"
#include "tools/csvtableJson.h"

namespace tavisto::csvtable {

namespace {

char SeparatorOf(const std::string& text) {
    if (text == "tab") return '\t';
    // Apart from "tab", the text must be exactly one byte, so a character that takes several bytes
    // in UTF-8 is refused.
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
    // The whole text must be digits with an optional leading minus: "12x", "+3", " 5" and the
    // empty text fail, as does a value outside int, which from_chars reports as
    // result_out_of_range. Negative numbers pass, which a row INDEX counting from the end needs.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    }
    return value;
}

bool IsOption(const std::string& word) {
    // A lone dash or the bare "--" is not an option, and neither is "-1", so such a word reaches
    // ReadWords as an INDEX.
    return word.size() > 2 && word.starts_with("--");
}

// Options that take a value and may be given once; the conditions --where, --where-not and
// --contains add up.
constexpr std::array<std::string_view, 8> kSingleValued = {
    "--fields", "--separator", "--before", "--by", "--per", "--from", "--backups", "--unique-key"};

// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss", naming a day that exists in the years a DATUM can have.
TDateTime DateOf(const std::string& text) {
    // HasDateForm checks only the shape. The year range is checked next, and the parser's result
    // decides whether the day exists.
    if (!HasDateForm(text)) {
        throw UsageError("DATE must be \"yyyy-mm-dd\" or \"yyyy-mm-dd hh:nn:ss\": " + text);
    }
    // Taking the first four characters as the year relies on HasDateForm having accepted the text.
    const int year = NumberOf(text.substr(0, 4), "DATE");
    if (year < kFirstDateYear || year > kLastDateYear) {
        throw UsageError("DATE must lie in the years " + std::to_string(kFirstDateYear) + " to " +
                         std::to_string(kLastDateYear) + ": " + text);
    }
    const TDateTime value = ParseDateTimeText(text);
    if (value <= 1.0) throw UsageError("DATE names a day that does not exist: " + text);
    return value;
}

// FIELD=VALUE, cut at the first "=". The value is compared with field texts as dump prints them,
// so it is read the same way: UTF-8 when it is valid UTF-8, Windows-1252 otherwise.
FieldCondition ConditionOf(const std::string& text) {
    const std::size_t equals = text.find('=');
    // The text is cut at the first '=', so "A=b=c" gives field A and value "b=c". An empty field
    // name is refused, but an empty value is kept and matches records whose field has no value.
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("a condition must be FIELD=VALUE: " + text);
    }
    return {text.substr(0, equals), DisplayUtf8(text.substr(equals + 1))};
}

// FIELD[,FIELD...], none of them empty.
std::vector<std::string> FieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // Once no comma remains, comma - start is larger than the rest of the text, and substr
        // takes everything up to the end. An empty text, a doubled comma or a trailing comma each
        // give an empty name and raise.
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

// The words that are no options: FILE, then what the command takes (more FILEs, INDEX and
// COLUMN, OUT, or the VALUEs).
void ReadWords(const std::vector<std::string>& words, Options& options) {
    std::size_t i = 0;
    // next consumes one word, or raises naming what was expected, such as "missing FILE".
    const auto next = [&](const char* what) -> const std::string& {
        if (i == words.size()) throw UsageError(std::string("missing ") + what);
        return words[i++];
    };
    options.FileName = next("FILE");
    if (Filters(options.Action)) {
        // The filtering commands take every remaining word as a further FILE, so nothing is left
        // over.
        options.FurtherFiles.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
        i = words.size();
    } else if (options.Action == Command::Row) {
        // For example, "row t.csv -1 2" gives RowIndex -1 and Column 2. Without the last word,
        // Column stays empty.
        options.RowIndex = NumberOf(next("INDEX"), "INDEX");
        if (i < words.size()) options.Column = NumberOf(words[i++], "COLUMN");
    } else if (options.Action == Command::SaveAs) {
        options.OutFile = next("OUT");
    } else if (options.Action == Command::Append) {
        options.Values.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
        if (options.Values.empty()) throw UsageError("missing VALUE");
        i = words.size();
    }
    // Any word the command has no place for, such as a second word after prune's FILE, raises
    // here.
    if (i < words.size()) throw UsageError("unexpected argument: " + words[i]);
}

}  // namespace

Options ParseArguments(const std::vector<std::string>& arguments) {
    Options options;
    // Help is returned only when it is the sole argument. Anywhere else, --help matches no branch
    // below and raises.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        return options;
    }
    if (arguments.size() < 2) throw UsageError("a command and a file are needed");
    options.Action = CommandOf(arguments[0]);
    // Options may stand anywhere after the command, before FILE too.
    std::vector<std::string> words;
    std::set<std::string_view> given;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (!IsOption(option)) {
            words.push_back(option);
            continue;
        }
        // A value-taking option given as the last argument has no value and falls through to the
        // final error.
        const bool hasValue = i + 1 < arguments.size();
        // The last of two values would silently win over the first.
        if (std::find(kSingleValued.begin(), kSingleValued.end(), option) != kSingleValued.end() &&
            !given.insert(option).second) {
            // The repeat check comes before the check on the command, so a repeated option is
            // reported as repeated even where the command would not take it.
            throw UsageError(option + " is given more than once");
        }
        if (option == "--fields" && hasValue) {
            // The value is taken as it stands, even if it starts with "--". FieldsGiven keeps
            // Configure from adding the log fields.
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
            // --before serves as prune's cutoff and as the upper bound of the filtering commands.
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
        } else if (option == "--source" && Filters(options.Action)) {
            options.Source = true;
        } else if (option == "--contains" && hasValue && Filters(options.Action)) {
            options.Contains.push_back(ConditionOf(arguments[++i]));
        } else if (option == "--backups" && hasValue && ChangesTheFile(options.Action)) {
            options.Backups = NumberOf(arguments[++i], "N");
            // N may be 0. A negative number passes NumberOf and is refused here.
            if (options.Backups < 0) throw UsageError("N must not be negative");
        } else if (option == "--unique-key" && hasValue && options.Action == Command::Append) {
            options.UniqueKey = arguments[++i];
        } else if (option == "--skip-bad-lines" && !ChangesTheFile(options.Action)) {
            // Refused for prune and append, which write the file back.
            options.SkipBadLines = true;
        } else {
            throw UsageError("unknown option or missing value: " + option);
        }
    }
    // Errors in the positional words, such as a missing FILE, are raised before the checks across
    // options below.
    ReadWords(words, options);
    // A Before or From of 0 means the option was not given.
    if (options.Action == Command::Prune && options.Before == 0) {
        throw UsageError("prune needs --before DATE");
    }
    if (options.From != 0 && options.Before != 0 && options.From >= options.Before) {
        // Equal bounds are refused too, because the range [From, Before) would then be empty.
        throw UsageError("--from must be earlier than --before");
    }
    // The field definitions have no QUELLE.
    if (options.Source && options.ExtendedHeader) {
        throw UsageError("--source and --extended-header do not go together");
    }
    if (options.Action == Command::Stats && options.By.empty()) {
        // stats groups its records by the --by fields, so it cannot run without at least one.
        throw UsageError("stats needs --by FIELD");
    }
    return options;
}

}  // namespace tavisto::csvtable
