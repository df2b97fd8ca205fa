#pragma once

#include <ostream>

#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

// Opens the table file as options say and writes the dump or the count to out, and to err how
// many lines were skipped, if any. Raises the engine's errors, and EInOutError for a file that
// is not there.
void RunCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace tavisto::csvtable
