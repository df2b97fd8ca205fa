#pragma once

// How an append meets a last line that another program is still writing, for the platform
// layer's files.

#include <functional>

#include "platform/ReplacingFile.h"

namespace tavisto {

// Whether what is appended now needs a line end of its own before it: the file's last line has no
// end and does not get one within a moment, looked at between calls' pauses. lastByte tells the
// file's last byte, or '\n' for an empty file or one that cannot be read.
bool NeedsLineEndBefore(const std::function<char()>& lastByte, const TFileCalls& calls);

}  // namespace tavisto
