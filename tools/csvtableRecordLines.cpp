#include "tools/csvtableRecordLines.h"

#include <string_view>

#include "csv/CsvParse.h"
#include "csv/CsvRecordReader.h"
#include "csv/CsvStream.h"

namespace tavisto::csvtable {
namespace {

constexpr auto kLongestRecord = static_cast<std::size_t>(kMaxLineLength);

}  // namespace

std::vector<LineRange> LinesOfRecords(const std::string& fileName, bool hasHeaderRow,
                                      bool backslashEscapes, const std::vector<int>& records) {
    std::vector<LineRange> ranges;
    TCsvStream stream(fileName, TCsvStream::Mode::Read);
    TCsvRecordReader reader(stream, backslashEscapes);
    std::int64_t line = 1;
    bool headerRead = !hasHeaderRow;
    int record = 0;
    auto wanted = records.begin();
    while (wanted != records.end() && !reader.AtEnd()) {
        const std::string_view text = reader.Read(kLongestRecord);
        const std::int64_t last = line + CountLineBreaks(text);
        // A table with a line too long does not open, and has no records to look for.
        reader.SkipRestOfLongLine();
        // Empty lines, before the header row too, are no records.
        if (!StripLineBreaks(text).empty()) {
            if (!headerRead) {
                headerRead = true;
            } else if (record++ == *wanted) {
                ranges.push_back({line, last});
                ++wanted;
            }
        }
        line = last + 1;
    }
    return ranges;
}

}  // namespace tavisto::csvtable
