/*
 * Reads, for every record of a data set, its user and application (numbered through the users and
 * applications tables of TUsageRecords) and its day, into the parallel vectors userOf,
 * applicationOf and dayOf. The fields are looked up by the names BENUTZER, ANWENDUNG and DATUM,
 * and a missing field gives an empty name or no day for every record. The fast path reads each
 * field's raw buffers in one pass per field. It is taken only when all three fields are plain
 * string or date-time fields and every pass sees exactly RecordCount values. Otherwise everything
 * read is discarded and the records are walked with a cursor, reading display text.
 */
#include "app/statistics/UsageRecords.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "app/grid/CursorExcursion.h"
#include "db/DataSet.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "platform/DateTime.h"

namespace tavisto {

namespace {

// A date-time in buffer form (milliseconds since the start of year 1) as its day.
TUsageDay DayOfValue(const void* value) {
    if (value == nullptr) return kNoUsageDay;
    double milliseconds = 0;
    // memcpy reads the double without assuming the buffer is aligned for it.
    std::memcpy(&milliseconds, value, sizeof milliseconds);
    // Flooring maps any time within a day to that day. For example, one and a half days' worth of
    // milliseconds gives day 1.
    const double day = std::floor(milliseconds / kMSecsPerDay);
    return day < 0 ? kNoUsageDay : static_cast<TUsageDay>(day);
}

const char* TextOfValue(const void* value) {
    return value != nullptr ? static_cast<const char*>(value) : "";
}

// Plain text and date-time fields hold in their buffers what the grid shows of them; a class
// derived from one might show something else.
bool ReadsInOnePass(const TField* field) {
    // typeid compares the dynamic type exactly, so any subclass of these two fields sends the read
    // down the slow path.
    return field == nullptr || typeid(*field) == typeid(TStringField) ||
           typeid(*field) == typeid(TDateTimeField);
}

// Reads field of every record through visit; a missing field visits a null value per record.
bool ReadEveryValue(TDataSet& dataSet, const TField* field, int records,
                    const auto& visit) {
    if (field == nullptr) {
        for (int record = 0; record < records; ++record) visit(nullptr);
        return true;
    }
    int read = 0;
    const bool done = dataSet.ReadFieldOfEveryRecord(*field, [&](const char*, const void* value) {
        visit(value);
        ++read;
    });
    // A pass that failed or saw a different number of records than RecordCount is rejected.
    // Otherwise the three vectors would not line up record by record.
    return done && read == records;
}

bool ReadInOnePass(TDataSet& dataSet, const TField* user, const TField* application,
                   const TField* datum, TUsageRecords& records) {
    if (!ReadsInOnePass(user) || !ReadsInOnePass(application) || !ReadsInOnePass(datum)) {
        return false;
    }
    const int count = dataSet.RecordCount();
    // Reserving and counting need a known, non-negative record count; otherwise the cursor path is
    // used.
    if (count < 0) return false;
    records.userOf.reserve(count);
    records.applicationOf.reserve(count);
    records.dayOf.reserve(count);
    // && stops at the first field whose pass fails, leaving the vectors partly filled; the caller
    // clears them.
    return ReadEveryValue(dataSet, user, count,
                          [&](const void* value) {
                              records.userOf.push_back(records.users.NumberOf(TextOfValue(value)));
                          }) &&
           ReadEveryValue(dataSet, application, count,
                          [&](const void* value) {
                              records.applicationOf.push_back(
                                  records.applications.NumberOf(TextOfValue(value)));
                          }) &&
           ReadEveryValue(dataSet, datum, count,
                          [&](const void* value) { records.dayOf.push_back(DayOfValue(value)); });
}

void ReadRecordByRecord(TDataSet& dataSet, const TField* user, const TField* application,
                        const TField* datum, TUsageRecords& records) {
    TCursorExcursion cursor(dataSet);
    for (bool found = cursor.MoveToOrdinal(0); found; found = cursor.MoveNext()) {
        records.userOf.push_back(
            records.users.NumberOf(user != nullptr ? user->DisplayText() : std::string()));
        records.applicationOf.push_back(records.applications.NumberOf(
            application != nullptr ? application->DisplayText() : std::string()));
        alignas(double) std::byte value[sizeof(double)];
        // Only ftDateTime fields whose GetData succeeds give a day. Any other type, or a failed
        // read, gives kNoUsageDay.
        const bool dated = datum != nullptr && datum->DataType() == ftDateTime &&
                           datum->GetData(value);
        records.dayOf.push_back(DayOfValue(dated ? value : nullptr));
    }
}

}  // namespace

TUsageRecords ReadUsageRecords(TDataSet& dataSet) {
    const TField* user = dataSet.FindField("BENUTZER");
    const TField* application = dataSet.FindField("ANWENDUNG");
    const TField* datum = dataSet.FindField("DATUM");
    TUsageRecords records;
    if (ReadInOnePass(dataSet, user, application, datum, records)) return records;
    // Drops the vectors and name tables a failed fast pass may have partly filled, so the
    // record-by-record read starts from empty.
    records = {};
    ReadRecordByRecord(dataSet, user, application, datum, records);
    return records;
}

}  // namespace tavisto
