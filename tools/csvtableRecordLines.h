#pragma once

// Where records lie in a table file, in the lines an editor shows.

#include <cstdint>
#include <string>
#include <vector>

namespace tavisto::csvtable {

struct LineRange {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};

// The lines of the file (from 1) that records (numbered from 0 in file order, as the table
// reads them, sorted) take up: a line break inside quotes, which the table takes into the
// record, counts here as an editor counts it. Raises as the table's reader does.
std::vector<LineRange> LinesOfRecords(const std::string& fileName, bool hasHeaderRow,
                                      bool backslashEscapes, const std::vector<int>& records);

}  // namespace tavisto::csvtable
