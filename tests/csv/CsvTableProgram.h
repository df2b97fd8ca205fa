#pragma once

// csvtable run as a program, with what it printed and how it exited.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CsvDataTestSupport.h"
#include "RunProgram.h"

namespace tavisto {

struct Outcome {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class CsvTableProgram : public testing::Test {
protected:
    void SetUp() override {
#ifndef TAVISTO_CSVTABLE
        GTEST_SKIP() << "csvtable is not built";
#endif
    }

    // Runs csvtable with arguments (each passed as one word) and collects what it printed.
    Outcome Run(const std::vector<std::string>& arguments) const {
#ifdef TAVISTO_CSVTABLE
        const std::string out = outputs_.File("out.txt");
        const std::string err = outputs_.File("err.txt");
        const int status = RunProgram(TAVISTO_CSVTABLE, arguments, out, err);
        return {status, csvtest::ReadBytes(out), csvtest::ReadBytes(err)};
#else
        (void)arguments;
        return {};
#endif
    }

    csvtest::TempFolder folder_;
    // What the program printed, apart from the files it works on.
    csvtest::TempFolder outputs_;
};

}  // namespace tavisto
