#pragma once

// The stamp of a file as the POSIX calls describe it, for the POSIX parts of the platform layer.

#include <sys/stat.h>

#include "platform/FileSystem.h"

namespace tavisto {

inline TFileStamp StampOfStatus(const struct stat& status) {
    return {true, static_cast<unsigned long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            static_cast<unsigned long long>(status.st_dev),
            static_cast<unsigned long long>(status.st_ino)};
}

}  // namespace tavisto
