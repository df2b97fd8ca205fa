#pragma once

// A folder of the test's own holding the file kalulog.csv, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/UniqueFolder.h"

namespace tavisto {

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeUniqueFolder("tavisto-fs");
        file_ = folder_ + "/kalulog.csv";
        std::ofstream(HostPath(file_)) << "KALU;DATUM\n";
    }
    void TearDown() override { std::filesystem::remove_all(HostPath(folder_)); }

    std::string folder_;
    std::string file_;
};

}  // namespace tavisto
