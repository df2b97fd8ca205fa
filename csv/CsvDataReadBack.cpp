// TCustomCsvDataSet: whether a file written from the rows reads back as those rows. Not every
// text makes a line that does: a line break outside quotes ends the line early, a line that ends
// inside quotes takes the next line into it, an empty line is no row, a line over the loader's
// limit is refused, and a changed row's columns are those its text cuts into. Loaded rows meet
// this, except a last line that the file ended inside quotes and a damaged line, whose quote never
// closed: written as read, it is read as the same damaged line again. Changes can break it (with
// backslash escapes a quote that ends a quoted section for the cut need not end it for the line
// reader, so a changed column can leave a line break outside quotes). Such a table is not
// written.

#include "csv/CsvData.h"
#include "csv/CsvParse.h"
#include "platform/Exceptions.h"

namespace tavisto {
namespace {

// What keeps line from being read back as one line of its own; null when nothing does. Leaves
// rule in the quote state at the end of the line.
const char* LineProblem(std::string_view line, EndOfLine& rule) {
    rule.Reset();
    if (line.size() > static_cast<std::size_t>(kMaxLineLength)) return "the line is too long";
    if (rule.FindTerminator(line) != line.size()) {
        return "the line holds a line break outside quotes";
    }
    return nullptr;
}

bool CutsIntoItsColumns(const CsvRowView& row, std::string_view text, char separator,
                        bool backslashEscapes) {
    ColumnStarts cut;
    try {
        cut = SplitLineIntoColumns(text, separator, true, backslashEscapes);
    } catch (const ERangeError&) {
        return false;
    }
    if (cut.Count != row.ColumnCount) return false;
    for (int k = 0; k < cut.Count; ++k) {
        if (WordFieldOf(row, k) != cut.Starts[k]) return false;
    }
    return true;
}

}  // namespace

void TCustomCsvDataSet::CheckRowsReadBack() const {
    EndOfLine rule;
    if (hasHeaderRow_) {
        if (const char* problem = LineProblem(headerRow_, rule)) {
            RaiseError(std::string("Cannot write the header line: ") + problem);
        }
    }
    // A row as loaded that ends inside quotes is a damaged line (or the last line): the header
    // is none.
    bool previousLoaded = false;
    for (int i = 0; i < rows_.Count(); ++i) {
        const bool previousOpen = rule.InQuotes() && !previousLoaded;
        ColumnStarts cut;
        const CsvRowView view = rows_.View(i, cut);
        const std::string_view line = StripLineBreaks(view.Text);
        const char* problem = LineProblem(line, rule);
        if (previousOpen) {
            problem = "the line before it ends inside quotes";
        } else if (line.empty()) {
            problem = "an empty line is no row";
        } else if (problem == nullptr && rows_.GetRow(i).RowChanged() &&
                   !CutsIntoItsColumns(view, line, Separator(), EnquoteBackslash())) {
            problem = "its text no longer cuts into the columns it holds";
        }
        if (problem != nullptr) {
            RaiseError("Cannot write row " + std::to_string(i + 1) + ": " + problem);
        }
        previousLoaded = !rows_.GetRow(i).RowChanged();
    }
}

}  // namespace tavisto
