#pragma once

// The commands that change a table file, through the framework's delete, append and post.

#include <ostream>

#include "csv/CsvData.h"
#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

// Deletes every record whose DATUM lies before options.Before and writes the file back when one
// went; prints "deleted N, kept M". Requires: the table open and writable.
void Prune(TCsvDataSet& table, const Options& options, std::ostream& out);

// Appends one record of options.Values and writes the file back. A value that does not fit its
// field raises, and so does a refused post; the file is then left as it was. Raises UsageError
// when the number of values is not the number of fields. Requires: the table open and writable.
void Append(TCsvDataSet& table, const Options& options);

}  // namespace tavisto::csvtable
