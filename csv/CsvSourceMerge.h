#pragma once

// Several logs read as one: the order in which their entries come, by date, reordering no log.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvRowArena.h"

namespace tavisto {

class TDataSet;

// The name of the suite's log, in every user's settings folder.
inline constexpr const char* kLogFileName = "kalulog.csv";
// How deep below a folder its logs are looked for: deep enough for a file server's roaming
// profiles ("anna/AppData/Roaming/Orlesk/Tavisto 2006/kalulog.csv").
inline constexpr int kLogSearchDepth = 8;

// The logs that folder stands for: every kLogFileName in it and below it, down to
// kLogSearchDepth levels, sorted by path. Folders that cannot be listed are passed over.
std::vector<std::string> LogFilesBelow(const std::string& folder);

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
    // Each entry's time as it counts, for each source: an entry without a date holds the one it
    // takes. For a caller that places entries appended later.
    std::vector<TLargeVector<double>> TakeTimes() && { return std::move(times_); }

    // Gives the entries without a date in dates the time they count with: that of the entry
    // before, and before the first entry the time before (the time of the source's last entry
    // so far, or earlier than any date for a source's first entries).
    static void CountUndated(TLargeVector<double>& dates, std::size_t first,
                             double before = -std::numeric_limits<double>::infinity());
    // Whether the entry counted at timeA of source a comes before the one at timeB of source b
    // when both are next.
    static bool ComesBefore(double timeA, int a, double timeB, int b) {
        return timeA != timeB ? timeA < timeB : a < b;
    }

private:
    // A source with entries left, and the time of its next one.
    struct THead {
        double time;
        int source;
        bool ComesAfter(const THead& other) const {
            return ComesBefore(other.time, other.source, time, source);
        }
    };

    // Each entry's time as it counts: an entry without a date holds the one it takes.
    std::vector<TLargeVector<double>> times_;
    std::vector<std::size_t> next_;
    // The sources with entries left, as a heap whose top is the one to take from next.
    std::vector<THead> heap_;
};

// Each record's field fieldName in milliseconds, as the buffer form of a date-time has them, in
// table order; kNoDate without a date or without such a field. Moves the cursor when the table
// cannot read the field in one pass.
TLargeVector<double> DatesOfRecords(TDataSet& table, std::string_view fieldName);

}  // namespace tavisto
