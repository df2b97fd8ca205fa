#pragma once

// Several logs read as one: the order in which their entries come, by date, reordering no log.

#include <limits>
#include <vector>

#include "csv/CsvRowArena.h"

namespace tavisto {

// An entry of several sources read as one: its source (from 0, in the order the sources were
// named) and its row in that source (from 0, in file order).
struct TSourceRow {
    int Source = 0;
    int Row = 0;
    bool operator==(const TSourceRow&) const = default;
};

// Merges the entries of several sources by date without reordering any one source: the next
// entry comes from the source whose next entry is earliest. An entry without a date counts with
// the time of the entry before it in its source, and at a source's start as earlier than any
// date. Ties go to the source named first. Each entry costs O(log sources), and no allocation.
class TCsvSourceMerge {
public:
    // Any NaN stands for an entry without a date.
    static constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();

    // dates[s][r] is the date of row r of source s, in any unit that grows with time (a
    // TDateTime, the milliseconds of a field's buffer), or kNoDate.
    explicit TCsvSourceMerge(std::vector<TLargeVector<double>> dates);

    // Sets entry to the next entry in merged order; false, leaving it alone, after the last.
    bool Next(TSourceRow& entry);

private:
    // Whether source a's next entry comes after source b's.
    bool ComesAfter(int a, int b) const;

    // Each entry's time as it counts: an entry without a date holds the one it takes.
    std::vector<TLargeVector<double>> times_;
    std::vector<std::size_t> next_;
    // The sources with entries left, as a heap whose top is the one to take from next.
    std::vector<int> heap_;
};

}  // namespace tavisto
