// Several sources read as one: the merged order of their entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/CsvSourceMerge.h"

namespace tavisto {
namespace {

// Marks an entry with no date in a source's list; the cases below place it at a start, inside a
// source and alone.
constexpr double N = TCsvSourceMerge::kNoDate;

// The merged entries as "a0 b0 a1": the source's letter and the row in it.
std::string MergedOrder(const std::vector<std::vector<double>>& sources) {
    // Each source's dates are copied into the vector type the merge takes, then moved into it.
    std::vector<TLargeVector<double>> dates;
    for (const std::vector<double>& source : sources)
        dates.emplace_back(source.begin(), source.end());
    TCsvSourceMerge merge(std::move(dates));
    std::string order;
    // Next fills entry and returns false once every source is used up. The letter is 'a' plus the
    // source index and the number is the row in that source, so {{1,3,5},{2,4}} gives "a0 b0 a1 b1
    // a2".
    for (TSourceRow entry; merge.Next(entry);) {
        if (!order.empty()) order += ' ';
        order += static_cast<char>('a' + entry.Source);
        order += std::to_string(entry.Row);
    }
    return order;
}

TEST(CsvSourceMerge, MergesByDateWithoutReorderingASource) {
    const struct {
        const char* name;
        std::vector<std::vector<double>> sources;
        std::string order;
    } cases[] = {
        {"no source", {}, ""},
        {"one source", {{3, 1, 2}}, "a0 a1 a2"},
        {"interleaved", {{1, 3, 5}, {2, 4}}, "a0 b0 a1 b1 a2"},
        {"ties go to the source named first", {{1, 2}, {1, 2}, {2}}, "a0 b0 a1 b1 c0"},
        {"a tie after another source's earlier entry", {{2}, {1, 2}}, "b0 a0 b1"},
        {"an empty log", {{}, {1, 2}, {}}, "b0 b1"},
        {"only empty logs", {{}, {}}, ""},
        {"undated at a start comes before any date", {{1, 2}, {N, 3}}, "b0 a0 a1 b1"},
        {"undated at both starts in source order", {{N, 5}, {N, N, 1}}, "a0 b0 b1 b2 a1"},
        {"undated inside takes the date before it", {{1, N, 4}, {2, 3}}, "a0 a1 b0 b1 a2"},
        {"undated inside ties with a later source", {{2, N, 3}, {2}}, "a0 a1 b0 a2"},
        {"undated inside after a tie", {{1}, {1, N, 1}}, "a0 b0 b1 b2"},
        {"only undated entries are read source by source", {{N, N}, {N}}, "a0 a1 b0"},
        {"a clock set back keeps its file's order", {{10, 5, 6}, {7, 8}}, "b0 b1 a0 a1 a2"},
        {"a clock set back between another's entries", {{1, 9, 2}, {3, 4}}, "a0 b0 b1 a1 a2"},
        {"dates below zero", {{-5, 0}, {-7}}, "b0 a0 a1"},
    };
    // The case name goes into the failure message, so a mismatch says which case broke.
    for (const auto& c : cases) EXPECT_EQ(MergedOrder(c.sources), c.order) << c.name;
}

// After the last entry, Next keeps returning false and leaves entry as it was last filled;
// starting entry at {7,7} shows that the first call set both fields.
TEST(CsvSourceMerge, StaysAtTheEndOnceThere) {
    std::vector<TLargeVector<double>> dates(1);
    dates[0].push_back(1);
    TCsvSourceMerge merge(std::move(dates));
    TSourceRow entry{7, 7};
    ASSERT_TRUE(merge.Next(entry));
    EXPECT_EQ(entry, (TSourceRow{0, 0}));
    EXPECT_FALSE(merge.Next(entry));
    EXPECT_FALSE(merge.Next(entry));
    EXPECT_EQ(entry, (TSourceRow{0, 0}));
}

}  // namespace
}  // namespace tavisto
