/*
 * Writes chosen log lines to a file, either byte for byte or with each field recoded to UTF-8.
 * ExportRows opens a TReplacingFile, writes an optional byte order mark, then the header line and
 * each requested row, and commits at the end. LineInUtf8 splits a line with the table's separator
 * and backslash setting and decodes each field on its own, because one line may mix encodings.
 */
#include "app/filtering/LogExport.h"

#include <string_view>

#include "app/common/TextDecoding.h"
#include "csv/CsvData.h"
#include "csv/CsvParse.h"
#include "platform/ReplacingFile.h"

namespace tavisto {

namespace {

// line with each field's text in UTF-8, decoded as the grid decodes it: a log may hold fields
// in UTF-8 and in Windows-1252 side by side, even on one line.
std::string LineInUtf8(std::string_view line, char separator, bool enquoteBackslash) {
    // Pure ASCII is already UTF-8, so the line is copied without being split or decoded.
    if (!HasNonAscii(line)) return std::string(line);
    ColumnStarts columns;
    try {
        // If the splitter throws on this line, the whole line is decoded as one text instead of
        // field by field.
        columns = SplitLineIntoColumns(line, separator, true, enquoteBackslash);
    } catch (const std::exception&) {
        return DecodeText(line).toUtf8().toStdString();
    }
    std::string result;
    for (int k = 0; k < columns.Count; ++k) {
        const std::size_t start = columns.Starts[k];
        // A column ends one byte before the next one starts, which drops the separator byte; the
        // last column runs to the line's end. Example: "ab;c" has starts 0 and 3, giving "ab" (0
        // to 2) and "c" (3 to 4).
        const std::size_t end =
            k + 1 < columns.Count ? std::size_t{columns.Starts[k + 1]} - 1 : line.size();
        // The separator is written back as its original byte between decoded fields.
        if (k > 0) result += separator;
        result += DecodeText(line.substr(start, end - start)).toUtf8().toStdString();
    }
    return result;
}

}  // namespace

void ExportRows(const TExportedLog& log, const std::vector<int>& ordinals,
                const std::string& fileName, TExportFormat format) {
    const TCsvDataSet& table = log.Format();
    constexpr std::string_view kLineEnd = "\r\n";
    const auto write = [&](TReplacingFile& file, const std::string& line) {
        file.Write(format == TExportFormat::Utf8
                       ? LineInUtf8(line, table.Separator(), table.EnquoteBackslash())
                       : line);
        file.Write(kLineEnd);
    };
    TReplacingFile file(fileName);
    // The byte order mark comes first and is written only for the UTF-8 format.
    if (format == TExportFormat::Utf8) file.Write(kUtf8ByteOrderMark);
    if (table.HasHeaderRow()) write(file, table.BuildHeaderLine());
    for (const int ordinal : ordinals) write(file, log.RowText(ordinal));
    // An existing fileName is replaced only here; an exception from any Write above skips the
    // commit.
    file.Commit();
}

}  // namespace tavisto
