#pragma once

// csvtable stats: how many records each group of values has.

#include <ostream>
#include <vector>

#include "csv/CsvData.h"
#include "tools/csvtableFilter.h"
#include "tools/csvtableOptions.h"
#include "tools/csvtableSources.h"

namespace tavisto::csvtable {

// Counts the records of sources that their filters pass by the values of the options.By fields (and
// by the period of DATUM that options.Per names) and prints one JSON array per group: the period
// when one is asked for ("2006", "2006-01" or "2006-01-02"; "" without a date), the values as dump
// prints them, then the number of records. Groups come by period, then by count (largest
// first), then by their values in German order. With options.Source, QUELLE is a field too.
// Raises UsageError for an unknown field. Requires: the tables open.
void PrintStats(std::vector<Source>& sources, const Options& options,
                const std::vector<RecordFilter>& filters, std::ostream& out);

}  // namespace tavisto::csvtable
