/*
 * Fills a TUsageRecords with, for each record of a data set in table order, the numbered user
 * text, the numbered ANWENDUNG text and the day of DATUM. ReadUsageRecords first tries
 * ReadInOnePass, which hands the engine the fields it found and takes their raw buffers for every
 * record. If a field is of a derived class, the count is negative or the read comes up short, the
 * partial result is thrown away and ReadRecordByRecord walks a cursor over the records instead. In
 * both paths a missing field gives an empty text or kNoUsageDay.
 */
#include "app/usage/UsageRecords.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "app/common/CursorExcursion.h"
#include "db/DataSet.h"
#include "db/DateTimeFields.h"
#include "db/StringFields.h"
#include "platform/DateTime.h"

namespace tavisto {

namespace {

// A date-time in buffer form (milliseconds since the start of year 1) as its day.
TUsageDay DayOfValue(const void* value) {
    // Null means the field is missing or the record holds no date.
    if (value == nullptr) return kNoUsageDay;
    double milliseconds = 0;
    // The value is copied rather than cast, so the buffer need not be aligned for a double.
    std::memcpy(&milliseconds, value, sizeof milliseconds);
    // Flooring keeps a time of day on its own day: one and a half days of milliseconds gives day
    // 1.
    const double day = std::floor(milliseconds / kMSecsPerDay);
    // A negative day, before the start of year 1, counts as no date.
    return day < 0 ? kNoUsageDay : static_cast<TUsageDay>(day);
}

const char* TextOfValue(const void* value) {
    // A null value reads as the empty text, so a missing field numbers every record as that one
    // text.
    return value != nullptr ? static_cast<const char*>(value) : "";
}

// Plain text and date-time fields hold in their buffers what the grid shows of them; a class
// derived from one might show something else.
bool ReadsInOnePass(const TField* field) {
    // Only an exact type match passes, so a derived field goes the slow way. A missing field shows
    // nothing and does not block the fast path.
    return field == nullptr || typeid(*field) == typeid(TStringField) ||
           typeid(*field) == typeid(TDateTimeField);
}

bool ReadInOnePass(TDataSet& dataSet, const TField* user, const TField* application,
                   const TField* datum, TUsageRecords& records) {
    if (!ReadsInOnePass(user) || !ReadsInOnePass(application) || !ReadsInOnePass(datum)) {
        return false;
    }
    const int count = dataSet.RecordCount();
    // A negative count means the count is not known, and the check at the end could not hold.
    if (count < 0) return false;
    // The fields the data set has, read together; a missing one reads as null.
    std::vector<const TField*> fields;
    // Each present field gets its index in fields, and a missing one gets -1. With the user field
    // missing, ANWENDUNG gets slot 0 and DATUM slot 1, the order in which the engine hands back
    // values.
    const auto slotOf = [&fields](const TField* field) {
        if (field == nullptr) return -1;
        fields.push_back(field);
        return static_cast<int>(fields.size()) - 1;
    };
    const int userSlot = slotOf(user);
    const int applicationSlot = slotOf(application);
    const int datumSlot = slotOf(datum);
    const auto valueIn = [](std::span<const void* const> values, int slot) {
        return slot < 0 ? nullptr : values[static_cast<std::size_t>(slot)];
    };
    records.userOf.reserve(count);
    records.applicationOf.reserve(count);
    records.dayOf.reserve(count);
    // The callback runs once per record read. Its first argument is not needed here.
    const bool done = dataSet.ReadFieldsOfEveryRecord(
        fields, [&](const char*, std::span<const void* const> values) {
            records.userOf.push_back(
                records.users.NumberOf(TextOfValue(valueIn(values, userSlot))));
            records.applicationOf.push_back(
                records.applications.NumberOf(TextOfValue(valueIn(values, applicationSlot))));
            records.dayOf.push_back(DayOfValue(valueIn(values, datumSlot)));
        });
    // A read that stops early, or yields another count than RecordCount, returns false, so the
    // caller starts over record by record.
    return done && records.Count() == static_cast<std::size_t>(count);
}

void ReadRecordByRecord(TDataSet& dataSet, const TField* user, const TField* application,
                        const TField* datum, TUsageRecords& records) {
    TCursorExcursion cursor(dataSet);
    // Starts at ordinal 0 and stops when MoveNext fails. An empty data set gives no records.
    for (bool found = cursor.MoveToOrdinal(0); found; found = cursor.MoveNext()) {
        records.userOf.push_back(
            records.users.NumberOf(user != nullptr ? user->DisplayText() : std::string()));
        records.applicationOf.push_back(records.applications.NumberOf(
            application != nullptr ? application->DisplayText() : std::string()));
        // Room for one date-time value in buffer form, aligned as DayOfValue reads it.
        alignas(double) std::byte value[sizeof(double)];
        const bool dated =
            datum != nullptr && datum->DataType() == ftDateTime && datum->GetData(value);
        records.dayOf.push_back(DayOfValue(dated ? value : nullptr));
    }
}

}  // namespace

TUsageRecords ReadUsageRecords(TDataSet& dataSet, const char* userField) {
    const TField* user = dataSet.FindField(userField);
    const TField* application = dataSet.FindField("ANWENDUNG");
    const TField* datum = dataSet.FindField("DATUM");
    TUsageRecords records;
    if (ReadInOnePass(dataSet, user, application, datum, records)) return records;
    // The failed pass may already have numbered texts and pushed part of the records, so
    // everything is cleared before the second read.
    records = {};
    ReadRecordByRecord(dataSet, user, application, datum, records);
    return records;
}

}  // namespace tavisto
