#pragma once

// A log of 300 rows in a folder of its own, and a table on it with one changed row.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CsvDataTestSupport.h"

namespace tavisto {

class WriteBack : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 300; ++i)
            old_ += "row" + std::to_string(i) + ";" + std::string(60, 'v') + "\r\n";
        file_ = folder_.Write("t.csv", old_);
    }
    // A table on the file with one changed row, not yet written back.
    std::unique_ptr<csvtest::TestTable> ChangedTable(const std::string& name) {
        auto table = std::make_unique<csvtest::TestTable>();
        table->SetCsvFieldDef("K:$20;V:$255");
        table->SetSeparator(';');
        table->SetFileName(name);
        table->Open();
        table->Edit();
        table->FieldByName("K").SetAsString("changed");
        table->Post();
        return table;
    }
    csvtest::TempFolder folder_;
    std::string old_ = "K;V\r\n";
    std::string file_;
};

}  // namespace tavisto
