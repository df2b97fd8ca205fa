// TCustomCsvDataSet: whether a file written from the rows reads back as those rows. Not every
// text makes a line that does: a line that ends inside quotes takes the next line into it, an
// empty line is no row, a line over the loader's limit is refused, and a changed row's columns
// are those its text cuts into. Loaded rows meet this, except a last line that the file ended
// inside quotes; changes can break it, and such a table is not written.

#include <algorithm>

#include "csv/CsvData.h"
#include "csv/CsvParse.h"
#include "platform/Exceptions.h"

namespace tavisto {
namespace {

// By the line-end rule, which knows no escapes.
bool EndsInsideQuotes(std::string_view line) {
    return std::count(line.begin(), line.end(), '"') % 2 != 0;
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
    bool previousOpen = hasHeaderRow_ && EndsInsideQuotes(headerRow_);
    for (int i = 0; i < rows_.Count(); ++i) {
        const CsvStoredRow& row = rows_.GetRow(i);
        const CsvRowView view = row.View();
        const std::string_view line = StripLineBreaks(view.Text);
        const char* problem = nullptr;
        if (previousOpen) {
            problem = i == 0 ? "the header line ends inside quotes"
                             : "the row before it ends inside quotes";
        } else if (line.empty()) {
            problem = "an empty line is no row";
        } else if (line.size() > static_cast<std::size_t>(kMaxLineLength)) {
            problem = "its line is too long";
        } else if (row.RowChanged != 0 &&
                   !CutsIntoItsColumns(view, line, Separator(), EnquoteBackslash())) {
            problem = "its text no longer cuts into the columns it holds";
        }
        if (problem != nullptr) {
            RaiseError("Cannot write row " + std::to_string(i + 1) + ": " + problem);
        }
        previousOpen = EndsInsideQuotes(line);
    }
}

}  // namespace tavisto
