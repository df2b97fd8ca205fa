#pragma once

// csvtable run as a program, with what it printed and how it exited.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CsvDataTestSupport.h"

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
        std::string command = Quoted(TAVISTO_CSVTABLE);
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        const std::string out = outputs_.File("out.txt");
        const std::string err = outputs_.File("err.txt");
        command += " >" + Quoted(out) + " 2>" + Quoted(err);
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, csvtest::ReadBytes(out),
                csvtest::ReadBytes(err)};
#else
        (void)arguments;
        return {};
#endif
    }

    static std::string Quoted(const std::string& word) {
        std::string quoted = "'";
        for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    csvtest::TempFolder folder_;
    // What the program printed, apart from the files it works on.
    csvtest::TempFolder outputs_;
};

}  // namespace tavisto
