#include "csv/CsvFileRead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "csv/CsvDataScan.h"
#include "csv/CsvErrors.h"
#include "csv/CsvParse.h"
#include "csv/CsvRecordReader.h"
#include "csv/CsvStream.h"

namespace tavisto {

namespace {

constexpr auto kLongestLine = static_cast<std::size_t>(kMaxLineLength);

// Counts a line the limits refuse as skipped, when settings allow; false otherwise.
bool SkipBadLine(const TCsvReadSettings& settings, std::int64_t lineNumber,
                 TCsvSkippedLines& skipped) {
    if (!settings.SkipBadLines) return false;
    if (skipped.Count++ == 0) skipped.FirstLine = lineNumber;
    return true;
}

ECsvDataSetError LineTooLongError(std::string_view line) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string message = "CSV string is too long: ";
    for (const char c : line.substr(0, 40)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 || c == '\t') {
            message += c;
        } else {
            message += "\\x";
            message += kDigits[byte >> 4];
            message += kDigits[byte & 15];
        }
    }
    return ECsvDataSetError(message + "...");
}

// A cut that meets more columns than a row holds raises ERangeError; told with the line.
void CutBadLine(std::string_view line, char separator, std::int64_t lineNumber) {
    try {
        SplitLineIntoColumns(line, separator, true, false);
    } catch (const ERangeError& error) {
        throw ECsvBadLine<ERangeError>(error, lineNumber);
    }
}

}  // namespace

void RaiseCsvLineTooLong(std::string_view line) {
    throw LineTooLongError(line);
}

void RaiseCsvLineTooLong(std::string_view line, std::int64_t lineNumber) {
    throw ECsvBadLine<ECsvDataSetError>(LineTooLongError(line), lineNumber);
}

TCsvHeaderLine ReadHeaderLine(TCsvStream& reader, std::int64_t& firstLine,
                              const TCsvReadSettings& settings, TCsvSkippedLines& skipped) {
    firstLine = 1;
    // Empty lines before the header are skipped as between the rows; the header is no row.
    while (!reader.AtEnd()) {
        const std::int64_t start = reader.Position();
        const std::string_view line = reader.ReadLine(kLongestLine);
        if (line.size() > kLongestLine) {
            // The rows still follow it; the header's place is taken, as by an empty header.
            if (!SkipBadLine(settings, firstLine, skipped)) RaiseCsvLineTooLong(line, firstLine);
            reader.SkipRestOfLongLine();
            ++firstLine;
            return {};
        }
        const std::string_view text = StripLineBreaks(line);
        firstLine += 1 + CountLineBreaks(text);
        if (!text.empty()) {
            return {std::string(text),
                    reader.Position() - start > static_cast<std::int64_t>(line.size())};
        }
    }
    return {};
}

TCsvReadEnd ReadCsvRows(TCsvStream& reader, TCsvRows& rows, const TCsvReadSettings& settings,
                        std::int64_t firstLine, TCsvSkippedLines& skipped, int firstRowIndex) {
    // Whatever way the read ends, no memory is made ready for rows that will not come.
    struct PreparingAhead {
        TCsvRows& rows;
        ~PreparingAhead() { rows.SetPrepareAhead(0, 0); }
    } preparingAhead{rows};
    int rowIndex = firstRowIndex;
    const auto addDamagedLine = [&](std::string_view line, std::int64_t lineNumber) {
        if (skipped.Damaged++ == 0) skipped.FirstDamagedLine = lineNumber;
        ColumnStarts wholeLine;
        wholeLine.Count = 1;
        wholeLine.Starts[0] = 0;
        rows.AddCutLine(line, wholeLine, rowIndex++);
    };
    if (settings.EnquoteBackslash) {
        // Escaped quotes count for the cut but not for the line ends: line by line. A line is
        // measured as read, before the line breaks at its end are stripped, as the one pass does.
        std::int64_t lineNumber = firstLine;
        TCsvRecordReader records(reader, true);
        // A last line without its line end is not told from one with it: such a read is never
        // gone on with.
        for (std::int64_t breaks = 0; !records.AtEnd(); lineNumber += 1 + breaks) {
            const std::string_view read = records.Read(kLongestLine);
            // The lines a record spans, as an editor counts them (of a line too long, those
            // read).
            breaks = CountLineBreaks(StripLineBreaks(read));
            if (records.Damaged()) {
                addDamagedLine(read, lineNumber);
                continue;
            }
            if (read.size() > kLongestLine) {
                if (!SkipBadLine(settings, lineNumber, skipped)) {
                    RaiseCsvLineTooLong(read, lineNumber);
                }
                records.SkipRestOfLongLine();
                continue;
            }
            const std::string_view line = StripLineBreaks(read);
            if (line.empty()) continue;
            try {
                rows.AddLine(line, rowIndex, true);
                ++rowIndex;
            } catch (const ERangeError& error) {
                // The column limit of the cut.
                if (!SkipBadLine(settings, lineNumber, skipped)) {
                    throw ECsvBadLine<ERangeError>(error, lineNumber);
                }
            }
        }
        return {records.Position(), lineNumber, true};
    }
    CsvLineScanner scanner(settings.Separator, kLongestLine);
    const auto addRow = [&](std::string_view line, const ColumnStarts& starts,
                            bool tooManyColumns) {
        if (scanner.LineIsDamaged()) [[unlikely]] {
            addDamagedLine(line, firstLine + scanner.LinesEnded());
            return;
        }
        if (line.size() > kLongestLine || tooManyColumns) [[unlikely]] {
            const std::int64_t lineNumber = firstLine + scanner.LinesEnded();
            if (SkipBadLine(settings, lineNumber, skipped)) return;
            if (line.size() > kLongestLine) RaiseCsvLineTooLong(line, lineNumber);
            // The cut of the line raises the column-limit error.
            CutBadLine(line, settings.Separator, lineNumber);
        }
        rows.AddCutLine(line, starts, rowIndex++);
    };
    // Fresh memory costs as much as cutting the lines: the memory the rest of the file will
    // take, judged by what the lines of this read took so far, is faulted in on another thread
    // meanwhile. A read that goes on from the middle of the file counts from there. Rows are
    // taken to be 32 bytes at least, so that short first lines do not make room for more rows
    // than a file of long ones holds.
    constexpr double kShortestRowBytes = 32;
    const double fileBytes = static_cast<double>(FileStampOf(reader.FileName()).Size);
    const double startBytes = static_cast<double>(reader.Position());
    const double storedBefore = static_cast<double>(rows.BytesOfRows());
    const int rowsBefore = rows.Count();
    double bytesRead = 0;
    for (std::string_view block = reader.ReadBlock(); !block.empty(); block = reader.ReadBlock()) {
        scanner.Feed(block, addRow);
        bytesRead += static_cast<double>(block.size());
        const double bytesLeft = std::max(fileBytes - startBytes - bytesRead, 0.0);
        const double storedByRead = static_cast<double>(rows.BytesOfRows()) - storedBefore;
        const double rowsRead = static_cast<double>(rows.Count() - rowsBefore);
        const double rowsToCome =
            std::min(bytesLeft * rowsRead / bytesRead, bytesLeft / kShortestRowBytes);
        rows.SetPrepareAhead(static_cast<std::size_t>(bytesLeft * storedByRead / bytesRead),
                             static_cast<std::size_t>(rowsToCome));
    }
    const bool insideLine = scanner.InsideLine();
    scanner.Finish(addRow);
    return {reader.Position(), firstLine + scanner.LinesEnded(), insideLine};
}

TCsvReadAhead::TCsvReadAhead(const std::string& fileName, const TCsvReadSettings& settings)
    : fileName_(ExpandFileName(fileName)), settings_(settings), stamp_(FileStampOf(fileName_)) {
    // The thread owns copies of what it reads with; a failure is kept for Take to drop.
    const auto readFile = [fileName = fileName_, settings = settings_] {
        auto read = std::make_unique<TRead>();
        read->Rows = std::make_unique<TCsvRows>();
        read->Rows->SetSeparator(settings.Separator);
        read->Rows->SetEnquoteBackslash(settings.EnquoteBackslash);
        TCsvStream reader(fileName, TCsvStream::Mode::Read);
        std::int64_t firstLine = 1;
        bool headerEnded = true;
        if (settings.HasHeaderRow) {
            TCsvHeaderLine header = ReadHeaderLine(reader, firstLine, settings, read->Skipped);
            read->HeaderLine = std::move(header.Text);
            headerEnded = header.Ended;
        }
        read->End = ReadCsvRows(reader, *read->Rows, settings, firstLine, read->Skipped);
        read->End.InsideLine |= !headerEnded;
        return read;
    };
    // A pipe or a device could block the thread or never end; only a file is read ahead.
    if (!FileExists(fileName_)) return;
    try {
        read_ = std::async(std::launch::async, readFile);
    } catch (const std::system_error&) {
        // No thread, no read ahead: the open reads the file itself.
    }
}

TCsvReadAhead::~TCsvReadAhead() {
    if (read_.valid()) read_.wait();
}

std::unique_ptr<TCsvReadAhead::TRead> TCsvReadAhead::Take(const TFileStamp& stamp) {
    if (!read_.valid()) return nullptr;
    try {
        std::unique_ptr<TRead> read = read_.get();
        if (!stamp_.Exists || stamp != stamp_) return nullptr;
        return read;
    } catch (const std::exception&) {
        // The open that asked reads the file itself and reports what it finds.
        return nullptr;
    }
}

}  // namespace tavisto
