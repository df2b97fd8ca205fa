/*
 * Hands out a table file's records and cuts a stray quote's span back to its first line. The
 * offset after that line is kept in restartAt_, and the next AtEnd or Read reopens the file by
 * name at that offset. From then on the reader reads from a stream of its own instead of the
 * caller's.
 */
#include "csv/CsvRecordReader.h"

#include <utility>

#include "csv/CsvParse.h"

namespace tavisto {

TCsvRecordReader::TCsvRecordReader(TCsvStream& stream, bool backslashEscapes)
    : in_(&stream), backslashEscapes_(backslashEscapes) {}

bool TCsvRecordReader::AtEnd() {
    Restart();
    return in_->AtEnd();
}

std::string_view TCsvRecordReader::Read(std::size_t longest) {
    Restart();
    const std::int64_t start = in_->Position();
    const std::string_view record = in_->ReadLine(longest);
    const std::size_t damaged = DamagedLineLength(record, longest, backslashEscapes_);
    if (damaged == std::string_view::npos) return record;
    // The next record starts past the damaged line's break. For example, with start 100 and
    // damaged 10 followed by CR LF, reading goes on at 112.
    restartAt_ = start + static_cast<std::int64_t>(AfterLineBreak(record, damaged));
    return record.substr(0, damaged);
}

void TCsvRecordReader::Restart() {
    if (restartAt_ < 0) return;
    // The damaged line handed out lies in the old stream's buffer until now.
    auto again = std::make_unique<TCsvStream>(in_->FileName(), TCsvStream::Mode::Read);
    again->StartAt(restartAt_);
    readAgain_ = std::move(again);
    in_ = readAgain_.get();
    restartAt_ = -1;
}

}  // namespace tavisto
