/*
 * Merges several date columns into one order through a min-heap of sources, each holding the time
 * of that source's next row. The constructor fills undated rows from the row before and puts each
 * non-empty source's first time on the heap. Each Next hands out the top source and its row from
 * next_, moves that source on, and sinks the new top. Equal times go to the lower source index.
 * DatesOfRecords builds one column from a table.
 */
#include "csv/CsvSourceMerge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

#include "db/DataSet.h"
#include "db/DateTimeFields.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"

namespace tavisto {

TCsvSourceMerge::TCsvSourceMerge(std::vector<TLargeVector<double>> dates)
    : times_(std::move(dates)), next_(times_.size(), 0) {
    for (std::size_t source = 0; source < times_.size(); ++source) {
        // Undated rows at a source's start take the default minus infinity, so they come ahead of
        // every date; e.g. NaN, 5, NaN becomes -inf, 5, 5.
        CountUndated(times_[source], 0);
        if (!times_[source].empty()) {
            heap_.push_back({times_[source].front(), static_cast<int>(source)});
        }
    }
    // Using ComesAfter as the less-than puts the earliest head at the front.
    std::make_heap(heap_.begin(), heap_.end(),
                   [](const THead& a, const THead& b) { return a.ComesAfter(b); });
}

void TCsvSourceMerge::CountUndated(TLargeVector<double>& dates, std::size_t first, double before) {
    for (std::size_t row = first; row < dates.size(); ++row) {
        if (std::isnan(dates[row])) {
            dates[row] = before;
        } else {
            before = dates[row];
        }
    }
}

bool TCsvSourceMerge::Next(TSourceRow& entry) {
    if (heap_.empty()) return false;
    const int source = heap_.front().source;
    std::size_t& row = next_[static_cast<std::size_t>(source)];
    entry = {source, static_cast<int>(row)};
    const TLargeVector<double>& times = times_[static_cast<std::size_t>(source)];
    // If the source has rows left, its head takes the next row's time; if not, the last slot takes
    // the top and the heap shrinks.
    if (++row < times.size()) {
        heap_.front().time = times[row];
    } else {
        heap_.front() = heap_.back();
        heap_.pop_back();
    }
    // The source on top has its next entry now (or another source took its place): it sinks
    // to where it belongs, one comparison of children per level.
    const std::size_t size = heap_.size();
    std::size_t at = 0;
    while (true) {
        const std::size_t left = 2 * at + 1;
        if (left >= size) break;
        std::size_t first = left;
        // first is the child that comes earlier, the lower source on equal times.
        if (left + 1 < size && heap_[left].ComesAfter(heap_[left + 1])) first = left + 1;
        if (!heap_[at].ComesAfter(heap_[first])) break;
        std::swap(heap_[at], heap_[first]);
        at = first;
    }
    return true;
}

std::vector<std::string> LogFilesBelow(const std::string& folder) {
    return FindFilesNamed(folder, kLogFileName, kLogSearchDepth);
}

TLargeVector<double> DatesOfRecords(TDataSet& table, std::string_view fieldName) {
    // A negative record count is taken as none.
    const auto records = static_cast<std::size_t>(std::max(table.RecordCount(), 0));
    const TField* datum = table.FindField(std::string(fieldName));
    if (datum == nullptr) return TLargeVector<double>(records, TCsvSourceMerge::kNoDate);
    TLargeVector<double> dates;
    dates.reserve(records);
    // The one-pass read is used only for date-time fields, whose buffer form is copied as a
    // double. Otherwise, or when the engine declines, the cursor walks the records.
    if (typeid(*datum) == typeid(TDateTimeField) &&
        table.ReadFieldOfEveryRecord(*datum, [&dates](const char*, const void* value) {
            double milliseconds = TCsvSourceMerge::kNoDate;
            if (value != nullptr) std::memcpy(&milliseconds, value, sizeof milliseconds);
            dates.push_back(milliseconds);
        })) {
        return dates;
    }
    for (table.First(); !table.Eof(); table.Next()) {
        const Variant value = datum->Value();
        dates.push_back(value.IsNull() ? TCsvSourceMerge::kNoDate
                                       : TimeStampToMSecs(DateTimeToTimeStamp(value.AsDateTime())));
    }
    return dates;
}

}  // namespace tavisto
