/*
 * Tests calculated fields of an in-memory data set. The fixture adds two data fields and three
 * calculated ones, and installs an OnCalcFields handler that counts its calls, records each record
 * number and fills TWICE and LABEL, leaving UNSET untouched. The tests check where calculated
 * values lie in the calculated area, that the handler runs for each fetched record, that edits
 * recompute only while AutoCalcFields is on, and that a throwing handler leaves the table
 * browsing.
 */
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "db/NumericFields.h"
#include "db/StringFields.h"

namespace tavisto::testing {
namespace {

class CalculatedFields : public ::testing::Test {
protected:
    TMemoryDataSet table{NameAndNumber(), NumberedRows(4)};
    TIntegerField& number = table.Fields().Add<TIntegerField>("N");
    TStringField& name = table.Fields().Add<TStringField>("NAME");
    TIntegerField& twice = table.Fields().Add<TIntegerField>("TWICE", fkCalculated);
    TStringField& label = table.Fields().Add<TStringField>("LABEL", fkCalculated);
    TIntegerField& unset = table.Fields().Add<TIntegerField>("UNSET", fkCalculated);
    std::vector<int> recordNumbers;
    int calls = 0;

    void SetUp() override {
        // Set before Open, whose layout the offset test expects with 5 characters for LABEL.
        label.SetSize(5);
        // Read-only by default, so the fetch test shows the handler still runs; the edit test
        // clears it.
        table.SetReadOnly(true);
        table.OnCalcFields = [this](TDataSet& dataSet) {
            ++calls;
            EXPECT_EQ(dataSet.State(), dsCalcFields);
            recordNumbers.push_back(dataSet.RecNo());
            twice.SetAsInteger(number.AsInteger() * 2);
            label.SetAsString(name.AsString() + "!");
        };
    }
};

TEST_F(CalculatedFields, SlotsFollowEachOtherInTheCalculatedArea) {
    table.Open();
    // Calculated fields have no number in the stored row, and data fields have no offset in the
    // calculated area.
    EXPECT_EQ(twice.FieldNo(), -1);
    EXPECT_EQ(twice.Offset(), 0);
    // TWICE takes a presence byte and 4 integer bytes, so LABEL starts at 5.
    EXPECT_EQ(label.Offset(), 5);
    // A presence byte, then 5 characters of up to 4 bytes and a NUL.
    EXPECT_EQ(unset.Offset(), 5 + 22);
    // UNSET adds its own presence byte and 4 bytes: 5 + 22 + 5 = 32.
    EXPECT_EQ(table.CalcFieldsSize(), 5 + 22 + 5);
    EXPECT_EQ(number.Offset(), -1);
}

TEST_F(CalculatedFields, AreComputedForEveryFetchedRecordEvenWhenReadOnly) {
    table.Open();
    std::vector<std::string> labels;
    while (!table.Eof()) {
        EXPECT_EQ(twice.AsInteger(), number.AsInteger() * 2);
        labels.push_back(label.AsString());
        EXPECT_TRUE(unset.IsNull());
        table.Next();
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"row0!", "row1!", "row2!", "row3!"}));
    // The handler ran once per record, in cursor order, numbered from 0.
    EXPECT_EQ(recordNumbers, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(table.State(), dsBrowse);
}

TEST_F(CalculatedFields, FollowFieldChangesWhileEditingUnlessAutoCalcFieldsIsOff) {
    table.SetReadOnly(false);
    table.Open();
    table.Edit();
    number.SetAsInteger(21);
    EXPECT_EQ(twice.AsInteger(), 42);

    table.Cancel();
    table.SetAutoCalcFields(false);
    table.Edit();
    const int before = calls;
    number.SetAsInteger(30);
    // With AutoCalcFields off the change does not call the handler, so TWICE keeps the 0 of the
    // unchanged record until Post recalculates it as 60.
    EXPECT_EQ(calls, before);
    EXPECT_EQ(twice.AsInteger(), 0);
    table.Post();
    EXPECT_EQ(twice.AsInteger(), 60);
}

TEST_F(CalculatedFields, CannotBeWrittenWhileBrowsing) {
    table.Open();
    EXPECT_THROW(twice.SetAsInteger(1), EDatabaseError);
    // On this read-only table only the calculated field can be modified.
    EXPECT_TRUE(twice.CanModify());
    EXPECT_FALSE(number.CanModify());
}

TEST(CalculatedFieldsAbsent, OnCalcFieldsIsNotCalledWithoutCalculatedFields) {
    TMemoryDataSet table(NameAndNumber(), NumberedRows(3));
    int calls = 0;
    table.OnCalcFields = [&](TDataSet&) { ++calls; };
    table.Open();
    table.Last();
    EXPECT_EQ(calls, 0);
    // Even Last, which fetches records, never calls the handler when no field is calculated.
    EXPECT_EQ(table.CalcFieldsSize(), 0);
}

TEST(CalculatedFieldsAbsent, AnErrorInTheHandlerRestoresTheState) {
    TMemoryDataSet table(NameAndNumber(), NumberedRows(3));
    table.Fields().Add<TIntegerField>("N");
    table.Fields().Add<TIntegerField>("C", fkCalculated);
    bool fail = false;
    table.OnCalcFields = [&](TDataSet&) {
        if (fail) throw EDatabaseError("no value");
    };
    table.Open();
    fail = true;
    // The failed Next still leaves the table browsing; once the handler works again, Next reads N
    // as 1.
    EXPECT_THROW(table.Next(), EDatabaseError);
    EXPECT_EQ(table.State(), dsBrowse);
    fail = false;
    table.Next();
    EXPECT_EQ(table.FieldByName("N").AsInteger(), 1);
}

}  // namespace
}  // namespace tavisto::testing
