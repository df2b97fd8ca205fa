#pragma once

// The commands that change a table file, through the framework's delete, append and post.

#include <ostream>

#include "csv/CsvData.h"
#include "platform/ReplacingFile.h"
#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

// Deletes every record whose DATUM lies before options.Before and writes the file back when one
// went; prints "deleted N, kept M". A DATUM that is not wholly a date keeps its record, and so
// does a quote inside a field that joined lines of the file into the record: those are told on
// err with their lines. Requires: the table open and writable.
void Prune(TCsvDataSet& table, const Options& options, std::ostream& out, std::ostream& err);

// Appends one record of options.Values at the end of the file, as a logger does, without
// rewriting it (after a backup when the table has backup slots). A value that does not fit its
// field raises, and so does a refused post or backup; the file is then left as it was. Raises
// UsageError when the number of values is not the number of fields. Requires: the table open
// and writable.
void Append(TCsvDataSet& table, const Options& options, const TFileCalls& calls);

}  // namespace tavisto::csvtable
