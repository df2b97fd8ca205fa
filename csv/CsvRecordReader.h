#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "csv/CsvStream.h"

namespace tavisto {

// A table file's records one at a time, as TCsvStream::ReadLine ends them, with the loader's rule
// for a stray quote (DamagedLineLength): such a quote's span gives only its first line, a damaged
// line, and the reading goes on from the line after it. The loader's one pass (CsvLineScanner)
// keeps the same rule; this is the road for the readers that go line by line.
class TCsvRecordReader {
public:
    // Reads on from where stream stands; stream stays the caller's.
    TCsvRecordReader(TCsvStream& stream, bool backslashEscapes);

    bool AtEnd();
    // Where the next record starts, in bytes from the file's start.
    std::int64_t Position() const { return in_->Position(); }

    // The next record, as ReadLine(longest) gives it (a line longer than longest cut short, see
    // SkipRestOfLongLine), or the first line of a stray quote's span, without its line break.
    // Valid until the next call.
    std::string_view Read(std::size_t longest);
    // The record last read is a damaged line.
    bool Damaged() const { return restartAt_ >= 0; }
    // After a line longer than longest, moves past its rest.
    void SkipRestOfLongLine() { in_->SkipRestOfLongLine(); }

private:
    // After a damaged line, reads the file again from the line after it.
    void Restart();

    TCsvStream* in_;
    std::unique_ptr<TCsvStream> readAgain_;
    bool backslashEscapes_;
    std::int64_t restartAt_ = -1;
};

}  // namespace tavisto
