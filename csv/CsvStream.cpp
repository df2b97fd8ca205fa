#include "csv/CsvStream.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "csv/CsvErrors.h"
#include "csv/CsvScan.h"
#include "platform/FileSystem.h"
#include "platform/HostFiles.h"

namespace tavisto {
namespace {

// Whether the file begins with the UTF-8 byte order mark; a file that cannot be read does not.
bool BeginsWithUtf8ByteOrderMark(const std::string& fileName) {
    if (!FileExists(fileName)) return false;
    try {
        struct FileCloser {
            void operator()(std::FILE* file) const { std::fclose(file); }
        };
        const std::unique_ptr<std::FILE, FileCloser> file(OpenForSharedReading(fileName));
        char start[kUtf8ByteOrderMark.size()];
        return std::fread(start, 1, sizeof start, file.get()) == sizeof start &&
               std::string_view(start, sizeof start) == kUtf8ByteOrderMark;
    } catch (const EInOutError&) {
        return false;
    }
}

}  // namespace

TCsvStream::TCsvStream(std::string fileName, Mode mode, const TFileCalls& calls)
    : fileName_(std::move(fileName)), mode_(mode) {
    if (mode_ == Mode::Write) {
        writer_ = std::make_unique<TReplacingFile>(fileName_, calls);
        if (BeginsWithUtf8ByteOrderMark(writer_->Target())) {
            writer_->Write(kUtf8ByteOrderMark);
            bytesWritten_ = kUtf8ByteOrderMark.size();
        }
        return;
    }
    file_.reset(OpenForSharedReading(fileName_));
    // The reader keeps its own block buffer; a second one in the C library would only copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    buffer_ = std::make_unique<char[]>(kBlockSize);
}

TCsvStream::~TCsvStream() = default;

std::string_view TCsvStream::ReadLine(std::size_t longest) {
    TAVISTO_ASSERT(file_ && mode_ == Mode::Read, "CsvData", "TCsvStream.ReadLine - not a reader");
    lineCut_ = false;
    // Nearly every line lies wholly in the buffer and holds no quote: it ends at the first CR or
    // LF, and is handed out in place. Anything else (a quote, the end of the buffer, a CR that is
    // its last byte) goes the general way, which starts over at the same place.
    const char* start = buffer_.get() + bufferPos_;
    const char* end = buffer_.get() + bufferFill_;
    const char* terminator = csvscan::FindFirstOf(start, end, '"', '\r', '\n');
    if (end - terminator > 1 && *terminator != '"') {
        const bool crLf = terminator[0] == '\r' && terminator[1] == '\n';
        bufferPos_ = static_cast<std::size_t>(terminator - buffer_.get()) + (crLf ? 2 : 1);
        return {start, static_cast<std::size_t>(terminator - start)};
    }
    return ReadLineByRule(longest);
}

std::string_view TCsvStream::ReadLineByRule(std::size_t longest) {
    endOfLine_.Reset();
    line_.clear();
    for (;;) {
        if (bufferPos_ == bufferFill_) {
            FillBuffer();
            if (bufferFill_ == 0) return line_;
        }
        const char* start = buffer_.get() + bufferPos_;
        const std::size_t available = bufferFill_ - bufferPos_;
        const std::size_t length = endOfLine_.FindTerminator({start, available});
        if (length == available) {
            line_.append(start, length);
            bufferPos_ = bufferFill_;
            if (line_.size() > longest) {
                lineCut_ = true;
                return line_;
            }
            continue;
        }
        // A line that lies wholly in the block is handed out in place, without a copy.
        std::string_view line(start, length);
        if (!line_.empty()) {
            line_.append(start, length);
            line = line_;
        }
        const char terminator = start[length];
        bufferPos_ += length + 1;
        if (terminator == '\r') {
            if (bufferPos_ == bufferFill_) {
                ConsumeLfInNextBlock(line);
            } else if (buffer_[bufferPos_] == '\n') {
                ++bufferPos_;
            }
        }
        return line;
    }
}

void TCsvStream::SkipRestOfLongLine() {
    if (!lineCut_) return;
    lineCut_ = false;
    // The rule's state goes on from where the cut line stopped.
    for (;;) {
        if (bufferPos_ == bufferFill_) {
            FillBuffer();
            if (bufferFill_ == 0) return;
        }
        const char* start = buffer_.get() + bufferPos_;
        const std::size_t available = bufferFill_ - bufferPos_;
        const std::size_t length = endOfLine_.FindTerminator({start, available});
        bufferPos_ += std::min(length + 1, available);
        if (length == available) continue;
        if (start[length] == '\r') {
            if (bufferPos_ == bufferFill_) {
                FillBuffer();
                if (bufferFill_ != 0 && buffer_[0] == '\n') bufferPos_ = 1;
            } else if (buffer_[bufferPos_] == '\n') {
                ++bufferPos_;
            }
        }
        return;
    }
}

void TCsvStream::ConsumeLfInNextBlock(std::string_view& line) {
    // Reading the next block overwrites the line's bytes in the buffer.
    if (line.data() != line_.data()) {
        line_.assign(line);
        line = line_;
    }
    FillBuffer();
    if (bufferFill_ != 0 && buffer_[0] == '\n') bufferPos_ = 1;
}

std::string_view TCsvStream::ReadBlock() {
    TAVISTO_ASSERT(file_ && mode_ == Mode::Read, "CsvData", "TCsvStream.ReadBlock - not a reader");
    if (bufferPos_ == bufferFill_) {
        if (lastBlockRead_) return {};
        FillBuffer();
    }
    const std::string_view block(buffer_.get() + bufferPos_, bufferFill_ - bufferPos_);
    bufferPos_ = bufferFill_;
    return block;
}

bool TCsvStream::NothingLeftToRead() {
    if (!file_ || mode_ != Mode::Read) return false;
    if (!lastBlockRead_) FillBuffer();
    return lastBlockRead_ && bufferPos_ == bufferFill_;
}

void TCsvStream::StartAt(std::int64_t offset) {
    TAVISTO_ASSERT(file_ && mode_ == Mode::Read && Position() == 0 && bufferFill_ == 0, "CsvData",
                   "TCsvStream.StartAt - not a reader at its start");
    if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
        throw ECsvDataSetError("Can't read CSV file " + fileName_);
    }
    blocksBefore_ = offset;
}

void TCsvStream::FillBuffer() {
    // Every byte of the buffer has been handed out, so a larger one can take its place.
    if (bufferFill_ == blockSize_ && blockSize_ < kLargestBlockSize) {
        blockSize_ *= 2;
        buffer_ = std::make_unique_for_overwrite<char[]>(blockSize_);
    }
    blocksBefore_ += static_cast<std::int64_t>(bufferFill_);
    bufferPos_ = 0;
    bufferFill_ = std::fread(buffer_.get(), 1, blockSize_, file_.get());
    // A failed read is never taken for the end of the file, even after a partial block.
    if (std::ferror(file_.get())) {
        bufferFill_ = 0;
        throw ECsvDataSetError("Can't read CSV file " + fileName_);
    }
    if (bufferFill_ < blockSize_) lastBlockRead_ = true;
    if (blocksBefore_ == 0) TakeByteOrderMark();
}

void TCsvStream::TakeByteOrderMark() {
    const std::string_view start(buffer_.get(), bufferFill_);
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
        throw ECsvUtf16Error("Cannot read CSV file " + fileName_ +
                             ": it is encoded in UTF-16; save it as UTF-8 or Windows-1252");
    }
    if (start.starts_with(kUtf8ByteOrderMark)) bufferPos_ = kUtf8ByteOrderMark.size();
}

void TCsvStream::WriteLine(std::string_view text) {
    TAVISTO_ASSERT(writer_, "CsvData", "TCsvStream.WriteLine - not a writer");
    writer_->Write(text);
    writer_->Write("\r\n");
    bytesWritten_ += text.size() + 2;
}

void TCsvStream::RequireUnchanged(const TFileStamp& stamp) {
    TAVISTO_ASSERT(writer_, "CsvData", "TCsvStream.RequireUnchanged - not a writer");
    writer_->RequireUnchanged(stamp);
}

void TCsvStream::CarryOverAppends(const TFileStamp& stampBeforeRead, unsigned long long readEnd,
                                  std::string_view unfinishedLine) {
    TAVISTO_ASSERT(writer_, "CsvData", "TCsvStream.CarryOverAppends - not a writer");
    writer_->CarryOverAppends(stampBeforeRead, readEnd, unfinishedLine);
}

void TCsvStream::Close() {
    file_.reset();
    // Taken out first, so that a failed commit removes the new contents at once.
    if (const std::unique_ptr<TReplacingFile> writer = std::move(writer_)) {
        writer->Commit();
        warnings_ = writer->Warnings();
    }
}

}  // namespace tavisto
