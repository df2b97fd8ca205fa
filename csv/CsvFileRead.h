#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "csv/CsvRows.h"
#include "platform/FileSystem.h"

namespace tavisto {

class TCsvStream;

// What decides how a table file's lines become rows.
struct TCsvReadSettings {
    char Separator = TCsvRows::kDefaultSeparator;
    bool EnquoteBackslash = false;
    bool HasHeaderRow = true;
    // A data line over the loader's limits is skipped and counted instead of failing the read.
    bool SkipBadLines = false;
    bool operator==(const TCsvReadSettings&) const = default;
};

// The data lines a read skipped (SkipBadLines): how many, and the number of the first in the
// file, 0 when none was. Lines count from 1, the header row included, as an editor counts them:
// a CR LF is one line end, and a line break inside quotes is one too. Damaged lines, those whose
// quote never closes, are not skipped but read as one column each; they are counted the same way.
struct TCsvSkippedLines {
    std::int64_t Count = 0;
    std::int64_t FirstLine = 0;
    std::int64_t Damaged = 0;
    std::int64_t FirstDamagedLine = 0;
};

// Where a read of a table file's lines ended, for a later read of what the file gains at its end.
struct TCsvReadEnd {
    // Bytes of the file read, from its start.
    std::int64_t Bytes = 0;
    // The number of the line after the last one read.
    std::int64_t NextLine = 1;
    // The file ended inside a line: without its line end, or inside quotes. What follows may
    // belong to that line.
    bool InsideLine = false;
};

// Reads the data lines left in reader into rows, numbering them from firstRowIndex. firstLine is
// the number of the first line left. Raises "CSV string is too long: ..." and the column-limit
// error for a line over the limits, unless settings skip it, as ECsvBadLine with the line's
// number; rows holds what was read before then.
TCsvReadEnd ReadCsvRows(TCsvStream& reader, TCsvRows& rows, const TCsvReadSettings& settings,
                        std::int64_t firstLine, TCsvSkippedLines& skipped, int firstRowIndex = 0);

struct TCsvHeaderLine {
    std::string Text;
    // The line ended with a line end. One that the file ends in may still be being written: what
    // the file gains is the rest of it, not rows.
    bool Ended = true;
};

// The header row: the first line of reader that is not empty, without its line breaks (empty when
// there is none). firstLine becomes the number of the line after it. Raises as ReadCsvRows for a
// line over the limit; one that settings skip is counted in skipped and gives the empty text.
TCsvHeaderLine ReadHeaderLine(TCsvStream& reader, std::int64_t& firstLine,
                              const TCsvReadSettings& settings, TCsvSkippedLines& skipped);

// Raises ECsvDataSetError "CSV string is too long: " and the line's first 40 characters, control
// characters among them (a NUL would end the message) written as \xNN.
[[noreturn]] void RaiseCsvLineTooLong(std::string_view line);
// The same for line lineNumber of a file, as ECsvBadLine.
[[noreturn]] void RaiseCsvLineTooLong(std::string_view line, std::int64_t lineNumber);

// A table file read on a thread of its own, so that a program can build its windows while a big
// file is read; a table's next open takes the rows (see TCustomCsvDataSet::UseReadAhead).
class TCsvReadAhead {
public:
    struct TRead {
        // The header line without its line breaks; empty without a header row.
        std::string HeaderLine;
        std::unique_ptr<TCsvRows> Rows;
        TCsvSkippedLines Skipped;
        TCsvReadEnd End;
    };

    // Takes the file's stamp, then starts reading fileName (from the working directory, as a
    // table's FileName) with settings. Anything but a regular file (a pipe, a device) is not
    // read: the open that follows reads it itself.
    TCsvReadAhead(const std::string& fileName, const TCsvReadSettings& settings);
    // Waits for the read to end.
    ~TCsvReadAhead();
    TCsvReadAhead(const TCsvReadAhead&) = delete;
    TCsvReadAhead& operator=(const TCsvReadAhead&) = delete;

    const std::string& FileName() const { return fileName_; }
    const TCsvReadSettings& Settings() const { return settings_; }

    // Waits for the read. Its result when it succeeded and the file's stamp was stamp when the
    // read began; none otherwise. Gives the result once.
    std::unique_ptr<TRead> Take(const TFileStamp& stamp);

private:
    std::string fileName_;
    TCsvReadSettings settings_;
    TFileStamp stamp_;
    std::future<std::unique_ptr<TRead>> read_;
};

}  // namespace tavisto
