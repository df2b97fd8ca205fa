#pragma once

// The stamp of a file as the Windows calls describe it, for the Windows parts of the platform
// layer.

#include <windows.h>

#include "platform/FileSystem.h"

namespace tavisto {

TFileStamp StampOfInformation(const BY_HANDLE_FILE_INFORMATION& data);

}  // namespace tavisto
