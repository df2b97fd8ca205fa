#pragma once

#include <string>
#include <vector>

#include "app/common/ExportChoice.h"

namespace tavisto {

class TCsvDataSet;

// The log an export reads: the table whose settings tell how its lines split into fields and
// whose header line heads an export, each record's line as in its file, and the files of the
// log, which an export never replaces. Several logs shown as one are one such log.
class TExportedLog {
public:
    virtual ~TExportedLog() = default;
    virtual const TCsvDataSet& Format() const = 0;
    virtual int RecordCount() const = 0;
    // The line of record ordinal (0-based), as in its file.
    virtual std::string RowText(int ordinal) const = 0;
    virtual std::vector<std::string> Files() const = 0;
};

// Saves the header line of log and the lines of ordinals (0-based, in the order given) in
// format (in UTF-8, each field's text as the grid shows it; as in the log, byte for byte),
// each line ending in CR LF, to fileName: through the engine's safe replacement, so a failed
// write leaves an old file of that name as it was. Raises the engine's errors.
void ExportRows(const TExportedLog& log, const std::vector<int>& ordinals,
                const std::string& fileName, TExportFormat format);

}  // namespace tavisto
