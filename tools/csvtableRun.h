#pragma once

#include <ostream>

#include "platform/ReplacingFile.h"
#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

// Opens the table file as options say and runs the command, printing to out, and to err how
// many lines were skipped, if any. Raises the engine's errors, EInOutError for a file that is
// not there, and UsageError for values that do not fit the table. calls are the system calls by
// which files are written.
void RunCommand(const Options& options, std::ostream& out, std::ostream& err,
                const TFileCalls& calls = SystemFileCalls());

}  // namespace tavisto::csvtable
