#pragma once

#include <string>
#include <vector>

namespace tavisto {

// What the QUELLE column shows for each of several logs: the shortest tail of its path that
// tells it from the others. That is the file name where the names differ; where they are the
// same (every user's kalulog.csv), the nearest folder that tells them apart, then "…" for the
// folders between, then the name: "anna/…/kalulog.csv". Paths are UTF-8, their parts separated
// by delimiter ('/' also counts with '\\'); the names use delimiter. One path gives its name.
std::vector<std::string> ShortestSourceNames(const std::vector<std::string>& paths,
                                             char delimiter);

}  // namespace tavisto
