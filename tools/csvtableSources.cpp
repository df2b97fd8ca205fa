/*
 * Turns the given names into the list of files to read, putting a folder's logs in its place, and
 * walks the records of several tables as one sequence merged by DATUM. The merge keeps one cursor
 * per table.
 */
#include "tools/csvtableSources.h"

#include "csv/CsvSourceMerge.h"
#include "platform/FileSystem.h"

namespace tavisto::csvtable {

std::vector<std::string> SourceFiles(const Options& options) {
    std::vector<std::string> given = {options.FileName};
    given.insert(given.end(), options.FurtherFiles.begin(), options.FurtherFiles.end());
    std::vector<std::string> files;
    for (const std::string& name : given) {
        // A name that is not a folder is kept as given, without checking that a file by that name
        // exists.
        if (!DirectoryExists(name)) {
            files.push_back(name);
            continue;
        }
        const std::vector<std::string> found = LogFilesBelow(name);
        if (found.empty()) {
            throw EInOutError("No " + std::string(kLogFileName) + " in the folder \"" + name +
                              "\" or below it");
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

void VisitInMergedOrder(std::vector<Source>& sources,
                        const std::function<void(std::size_t)>& visit) {
    // A single table needs no merge, so its DATUM values are never read.
    if (sources.size() == 1) {
        TCsvDataSet& table = *sources.front().Table;
        for (table.First(); !table.Eof(); table.Next()) visit(0);
        return;
    }
    std::vector<TLargeVector<double>> dates;
    for (Source& source : sources) dates.push_back(DatesOfRecords(*source.Table, "DATUM"));
    // Every cursor starts at its table's first record.
    for (Source& source : sources) source.Table->First();
    TCsvSourceMerge merge(std::move(dates));
    for (TSourceRow entry; merge.Next(entry);) {
        const auto index = static_cast<std::size_t>(entry.Source);
        visit(index);
        // Only the visited source advances, so each cursor stays on the record that its next merge
        // entry stands for.
        sources[index].Table->Next();
    }
}

}  // namespace tavisto::csvtable
