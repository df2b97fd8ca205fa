#pragma once

#include <cstdint>
#include <string_view>

#include "db/DbErrors.h"

namespace tavisto {

// Every error of the CSV engine unless stated otherwise.
class ECsvDataSetError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A table file in UTF-16 (it begins with the byte order mark FF FE or FE FF): its bytes are no
// lines of the single-byte text the engine reads.
class ECsvUtf16Error : public ECsvDataSetError {
public:
    using ECsvDataSetError::ECsvDataSetError;
};

// Where a line that the loader's limits refuse (for its length or its columns) lies in the file
// read; the error that refuses it carries it beside its message.
class TCsvBadLine {
public:
    explicit TCsvBadLine(std::int64_t lineNumber) : lineNumber_(lineNumber) {}
    virtual ~TCsvBadLine() = default;
    // Lines count from 1, the header row included, as TCsvSkippedLines counts them.
    std::int64_t LineNumber() const { return lineNumber_; }

private:
    std::int64_t lineNumber_;
};

// The error that refuses a line read from a file (ECsvDataSetError for its length, ERangeError for
// its columns), with the line's number; it is caught as the error it is.
template <typename TError>
class ECsvBadLine : public TError, public TCsvBadLine {
public:
    ECsvBadLine(const TError& error, std::int64_t lineNumber)
        : TError(error), TCsvBadLine(lineNumber) {}
};

// A row whose key is already present in a table with unique keys.
class ECsvKeyError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Raises ECsvDataSetError with "<prefix>: <text>". Tables pass their FileName as the prefix, so an
// unnamed table's messages start with ": ".
[[noreturn]] void RaiseTableError(std::string_view prefix, std::string_view text);

// Raises ECsvDataSetError with "<prefix>: <text> (<number>)".
[[noreturn]] void RaiseTableErrorCode(std::string_view prefix, std::string_view text, int number);

}  // namespace tavisto
