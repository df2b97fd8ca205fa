// What TReplacingFile does alike on every host; the host's calls are in ReplacingFilePosix.cpp
// and ReplacingFileWindows.cpp.

#include "platform/ReplacingFile.h"

#include <thread>

#include "platform/UnfinishedLine.h"

namespace tavisto {
namespace {

// A logger that writes one entry in several writes ends it within milliseconds.
constexpr auto kLineEndPause = std::chrono::milliseconds(10);
constexpr int kMostLineEndPauses = 20;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

void TFileCalls::Pause(std::chrono::milliseconds pause) const {
    std::this_thread::sleep_for(pause);
}

void TReplacingFile::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
        buffer_ = bytes;
        Flush();
    } else {
        buffer_ += bytes;
    }
}

// Where the carrying over begins in the old file: at the unfinished line, which comes from there
// with whatever joined it since. Without carrying over, that line is written as it was read.
unsigned long long TReplacingFile::StartCarryingOver(bool carried) {
    if (carried) return readEnd_ - unfinishedLine_.size();
    Write(unfinishedLine_);
    Flush();
    return readEnd_;
}

bool NeedsLineEndBefore(const std::function<char()>& lastByte, const TFileCalls& calls) {
    for (int pause = 0; pause < kMostLineEndPauses; ++pause) {
        if (IsLineEnd(lastByte())) return false;
        calls.Pause(kLineEndPause);
    }
    return !IsLineEnd(lastByte());
}

std::vector<std::string> CopyFileSafely(const std::string& source, const std::string& target,
                                        const TFileCalls& calls) {
    const std::unique_ptr<TReplacingFile> copy = PrepareCopy(source, target, calls);
    copy->Commit();
    return copy->Warnings();
}

}  // namespace tavisto
