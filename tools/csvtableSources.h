#pragma once

// The tables that dump, count, lines and stats read as one.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "csv/CsvData.h"
#include "tools/csvtableOptions.h"

namespace tavisto::csvtable {

struct Source {
    // The file as given, or as found below a given folder.
    std::string FileName;
    // FileName as QUELLE holds it, in UTF-8.
    std::string Name;
    std::unique_ptr<TCsvDataSet> Table;
};

// The files that the FILEs of options stand for, in the order given: a folder stands for its
// logs (LogFilesBelow). Raises
// EInOutError for a folder that holds none.
std::vector<std::string> SourceFiles(const Options& options);

// Calls visit with the index of the source for every record of sources, in the order of the
// entries merged by DATUM (TCsvSourceMerge), with that source's table at the record. Requires:
// the tables open.
void VisitInMergedOrder(std::vector<Source>& sources,
                        const std::function<void(std::size_t)>& visit);

}  // namespace tavisto::csvtable
