#pragma once

#include <string>
#include <vector>

namespace tavisto {

class TCsvDataSet;

// How exported entries are written: in UTF-8 with its byte order mark, each field's text as
// the grid shows it (what spreadsheets read right), or byte for byte as in the log.
enum class TExportFormat { Utf8, AsInLog };

// Saves the header line of table and the rows of ordinals (0-based row indexes, in the order
// given) in format, each line ending in CR LF, to fileName: through the engine's safe
// replacement, so a failed write leaves an old file of that name as it was. Raises the
// engine's errors.
void ExportRows(const TCsvDataSet& table, const std::vector<int>& ordinals,
                const std::string& fileName, TExportFormat format);

}  // namespace tavisto
