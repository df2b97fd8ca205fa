#pragma once

#include <cstdint>
#include <vector>

#include "app/common/DistinctTexts.h"
#include "csv/CsvRowArena.h"

namespace tavisto {

class TDataSet;

// A day counted as the engine's buffer form counts them, from the start of year 1.
using TUsageDay = std::int32_t;
// The day of an entry without a date.
inline constexpr TUsageDay kNoUsageDay = -1;

// What the statistics count entries by, for every record of the log in table order: the
// numbers of the texts of its user (BENUTZER, or the field the rows count by) and of its
// ANWENDUNG (as bytes, numbered as first met), and its day.
struct TUsageRecords {
    TDistinctTexts users;
    TDistinctTexts applications;
    TLargeVector<std::uint32_t> userOf;
    TLargeVector<std::uint32_t> applicationOf;
    TLargeVector<TUsageDay> dayOf;

    std::size_t Count() const { return dayOf.size(); }
};

// Reads userField, ANWENDUNG and DATUM of every record of dataSet, straight from the engine's
// storage where it can, else record by record (the cursor returns to its record). A field the
// data set lacks counts as an empty text or as no date.
TUsageRecords ReadUsageRecords(TDataSet& dataSet, const char* userField = "BENUTZER");

}  // namespace tavisto
