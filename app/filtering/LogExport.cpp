#include "app/filtering/LogExport.h"

#include "csv/CsvData.h"
#include "platform/ReplacingFile.h"

namespace tavisto {

void ExportRows(const TCsvDataSet& table, const std::vector<int>& ordinals,
                const std::string& fileName) {
    constexpr std::string_view kLineEnd = "\r\n";
    TReplacingFile file(fileName);
    if (table.HasHeaderRow()) {
        file.Write(table.BuildHeaderLine());
        file.Write(kLineEnd);
    }
    for (const int ordinal : ordinals) {
        file.Write(table.RowText(ordinal));
        file.Write(kLineEnd);
    }
    file.Commit();
}

}  // namespace tavisto
