#pragma once

// The reasons the host gives for failures that tests bring about, in the host's own words
// (tests/HostErrorsPosix.cpp, tests/HostErrorsWindows.cpp).

#include <string>

namespace tavisto {

// A file is to be made in a folder that is not there.
extern const std::string kReasonNoSuchFolder;
// A folder stands where a file is to be written.
extern const std::string kReasonFolderInTheWay;

}  // namespace tavisto
