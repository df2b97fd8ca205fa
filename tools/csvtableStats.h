#pragma once

// csvtable stats: how many records each group of values has.

#include <ostream>

#include "csv/CsvData.h"
#include "tools/csvtableFilter.h"
#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

// Counts the records that filter passes by the values of the options.By fields (and by the
// period of DATUM that options.Per names) and prints one JSON array per group: the period when
// one is asked for ("2006", "2006-01" or "2006-01-02"; "" without a date), the values as dump
// prints them, then the number of records. Groups come by period, then by count (largest
// first), then by their values in German order. Raises UsageError for an unknown field.
// Requires: the table open.
void PrintStats(TCsvDataSet& table, const Options& options, const RecordFilter& filter,
                std::ostream& out);

}  // namespace tavisto::csvtable
