#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "csv/CsvParse.h"
#include "platform/ReplacingFile.h"

namespace tavisto {

// The line reader and writer over one table file; it lives for one open or one write-back.
// Reading goes through a buffer of blocks and cuts lines by the EndOfLine rule; writing emits each
// line followed by CR LF into the file's new contents, which replace the file only at Close
// (TReplacingFile).
// The UTF-8 byte order mark: a reader passes over it at the start of a file, a writer keeps it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

class TCsvStream {
public:
    // The first block read has kBlockSize bytes. While the file fills its blocks, each next one
    // is twice as large, up to kLargestBlockSize: a small file is read with a small buffer, a
    // large one with an eighth of the system calls.
    static constexpr std::size_t kBlockSize = 8192;
    static constexpr std::size_t kLargestBlockSize = 8 * kBlockSize;

    enum class Mode {
        Read,   // an existing file, read from its start
        Write,  // new contents that replace the file, or create it, at Close
    };

    // Opens the file; raises EInOutError when it cannot be opened, or, for writing, when an
    // existing file may not be written or its new contents cannot be created beside it. calls
    // are the system calls of the write.
    //
    // A file that begins with the UTF-8 byte order mark is read without it, and written with it
    // again: the mark is no part of the first line. A file that begins with a UTF-16 one is
    // refused by the first read with ECsvUtf16Error.
    TCsvStream(std::string fileName, Mode mode, const TFileCalls& calls = SystemFileCalls());
    // Closes the file. A writer that was not closed leaves the file as it was.
    ~TCsvStream();
    TCsvStream(const TCsvStream&) = delete;
    TCsvStream& operator=(const TCsvStream&) = delete;

    const std::string& FileName() const { return fileName_; }

    // The next line without its terminator; at the end of the file the empty text.
    // The view stays valid until the next ReadLine, ReadBlock, AtEnd or the end of the stream.
    // Raises ECsvDataSetError "Can't read CSV file <name>" when a read fails before the end.
    // Requires: Mode::Read.
    std::string_view ReadLine() { return ReadLine(std::string_view::npos); }

    // As ReadLine, but a line longer than longest characters is not read to its end: what is
    // handed out is its first longest + 1 characters or more (at most a block more), and the
    // stream stays inside that line. So a line that is refused for its length costs no more
    // memory than one that is not.
    std::string_view ReadLine(std::size_t longest);

    // After ReadLine(longest) handed out a line longer than longest, moves past the rest of that
    // line without keeping it, so that the next ReadLine starts at the next line. Does nothing
    // when the line was read to its end. Raises as ReadLine.
    void SkipRestOfLongLine();

    // The bytes not yet handed out, a block at a time (what is left of the current block first);
    // empty at the end of the file. For readers that find line ends themselves. The view stays
    // valid as ReadLine's does. Raises as ReadLine. Requires: Mode::Read.
    std::string_view ReadBlock();

    // Bytes of the file handed out so far (by ReadLine, SkipRestOfLongLine and ReadBlock), from
    // its start: where the next byte handed out stands. Requires: Mode::Read.
    std::int64_t Position() const { return blocksBefore_ + static_cast<std::int64_t>(bufferPos_); }
    // Hands out the bytes from offset on, for a reader that goes on where an earlier one
    // stopped; a file no longer that long has nothing more to hand out. Raises as ReadLine.
    // Requires: Mode::Read, nothing read yet.
    void StartAt(std::int64_t offset);

    // True when every byte of the file has been handed out. A terminator at the very end of the
    // file leaves no further line. May read the next block (see ReadLine for its error).
    // Requires: Mode::Read.
    bool AtEnd() { return bufferPos_ == bufferFill_ && NothingLeftToRead(); }

    // Writes the text's bytes followed by CR LF. Raises EInOutError, with the system's reason,
    // when the disk refuses the bytes. Requires: Mode::Write.
    void WriteLine(std::string_view text);

    // Close refuses to replace a file whose stamp is no longer stamp. Requires: Mode::Write.
    void RequireUnchanged(const TFileStamp& stamp);
    // Lines appended to the file after readEnd of it was read go to the end of the new contents,
    // after unfinishedLine, the line still being written that the read found at its end
    // (TReplacingFile::CarryOverAppends). Requires: Mode::Write.
    void CarryOverAppends(const TFileStamp& stampBeforeRead, unsigned long long readEnd,
                          std::string_view unfinishedLine = {});

    // The bytes of the lines written so far.
    unsigned long long BytesWritten() const { return bytesWritten_; }

    // A writer puts its lines in the file's place (TReplacingFile::Commit), raising as
    // WriteLine does; a reader just closes. After Close the stream accepts no further operation.
    void Close();
    // What went wrong after a writer's new contents took the file's place
    // (TReplacingFile::Warnings).
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string_view ReadLineByRule(std::size_t longest);
    bool NothingLeftToRead();
    void FillBuffer();
    void TakeByteOrderMark();
    void ConsumeLfInNextBlock(std::string_view& line);

    std::string fileName_;
    Mode mode_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::unique_ptr<TReplacingFile> writer_;
    std::unique_ptr<char[]> buffer_;
    std::size_t blockSize_ = kBlockSize;
    std::size_t bufferPos_ = 0;
    std::size_t bufferFill_ = 0;
    // Bytes of the file before the block in the buffer.
    std::int64_t blocksBefore_ = 0;
    bool lastBlockRead_ = false;
    // The last line handed out was cut at the longest length asked for.
    bool lineCut_ = false;
    EndOfLine endOfLine_;
    std::string line_;
    unsigned long long bytesWritten_ = 0;
    std::vector<std::string> warnings_;
};

}  // namespace tavisto
