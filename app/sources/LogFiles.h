#pragma once

#include <string>
#include <vector>

namespace tavisto {

// The logs that the files and folders a user gives stand for: a file as it is, a folder as
// every log below it (LogFilesBelow), each log once, in the order given; and the folders that
// hold no log, to be told of.
struct TLogFiles {
    std::vector<std::string> files;
    std::vector<std::string> emptyFolders;
};

// Looks below the folders of given once, so that a program reads ahead the logs its window
// then shows without searching a file server's profiles twice.
TLogFiles FindLogFiles(const std::vector<std::string>& given);

}  // namespace tavisto
