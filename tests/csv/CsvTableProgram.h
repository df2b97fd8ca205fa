#pragma once

// csvtable run as a program, with what it printed and how it exited.

#include <gtest/gtest.h>

#include <algorithm>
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

// A command line that was not understood: exit status 2, nothing on standard output, and on
// standard error one line that says why and one that points to the help.
inline testing::AssertionResult RefusedAsUsage(const Outcome& outcome) {
    const std::string pointer = "Run \"csvtable --help\" for the conditions and options.\n";
    if (outcome.Status == 2 && outcome.Out.empty() && outcome.Err.starts_with("csvtable: ") &&
        outcome.Err.ends_with("\n" + pointer) &&
        std::count(outcome.Err.begin(), outcome.Err.end(), '\n') == 2) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "status " << outcome.Status << ", out \"" << outcome.Out
                                       << "\", err \"" << outcome.Err << '"';
}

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
