#pragma once

#include <string>
#include <vector>

#include "app/common/ExportChoice.h"

namespace tavisto {

class TCsvDataSet;

// Saves the header line of table and the rows of ordinals (0-based row indexes, in the order
// given) in format (in UTF-8, each field's text as the grid shows it; as in the log, byte for
// byte), each line ending in CR LF, to fileName: through the engine's safe
// replacement, so a failed write leaves an old file of that name as it was. Raises the
// engine's errors.
void ExportRows(const TCsvDataSet& table, const std::vector<int>& ordinals,
                const std::string& fileName, TExportFormat format);

}  // namespace tavisto
