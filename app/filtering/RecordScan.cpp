#include "app/filtering/RecordScan.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/grid/CursorExcursion.h"
#include "app/grid/TextDecoding.h"
#include "app/sorting/DistinctTexts.h"
#include "csv/CsvConvert.h"
#include "db/DataSet.h"

namespace tavisto {

namespace {

// The verdicts on distinct texts, each asked once.
class TTextVerdicts {
public:
    explicit TTextVerdicts(const TShownTextTest& test) : test_(test) {}

    bool Of(std::string_view bytes) {
        const std::uint32_t number = texts_.NumberOf(bytes);
        if (number == verdicts_.size()) {
            DecodeTextInto(bytes, shown_);
            verdicts_.push_back(test_(shown_) ? 1 : 0);
        }
        return verdicts_[number] != 0;
    }

private:
    const TShownTextTest& test_;
    TDistinctTexts texts_;
    std::vector<char> verdicts_;
    QString shown_;
};

std::optional<double> DateValue(const void* value) {
    if (value == nullptr) return std::nullopt;
    double msecs = 0;
    std::memcpy(&msecs, value, sizeof msecs);
    return msecs;
}

// Calls visit(ordinal) for every record up to records, the cursor on it, walking from the first.
template <typename Visit>
void WalkRecords(TDataSet& dataSet, int records, Visit visit) {
    TCursorExcursion cursor(dataSet);
    for (int ordinal = 0; ordinal < records; ++ordinal) {
        if (!(ordinal == 0 ? cursor.MoveToOrdinal(0) : cursor.MoveNext())) return;
        visit(ordinal);
    }
}

// Reads field of every record straight from the storage, value in buffer form; false when the
// engine cannot.
template <typename Visit>
bool ReadInOnePass(TDataSet& dataSet, const TField& field, int records, Visit visit) {
    int ordinal = 0;
    return dataSet.ReadFieldOfEveryRecord(field, [&](const char* /*bookmark*/, const void* value) {
        if (ordinal < records) visit(ordinal, value);
        ++ordinal;
    });
}

}  // namespace

std::vector<bool> ScanTexts(TDataSet& dataSet, const TField& field, int records,
                            const TShownTextTest& test) {
    std::vector<bool> passes(static_cast<std::size_t>(std::max(records, 0)), false);
    TTextVerdicts verdicts(test);
    const bool read = ReadInOnePass(dataSet, field, records, [&](int ordinal, const void* value) {
        passes[ordinal] = verdicts.Of(value != nullptr ? static_cast<const char*>(value) : "");
    });
    if (read) return passes;
    WalkRecords(dataSet, records,
                [&](int ordinal) { passes[ordinal] = verdicts.Of(field.DisplayText()); });
    return passes;
}

std::vector<bool> ScanDates(TDataSet& dataSet, const TField& field, int records,
                            const TDateTest& test) {
    std::vector<bool> passes(static_cast<std::size_t>(std::max(records, 0)), false);
    const bool read = ReadInOnePass(dataSet, field, records, [&](int ordinal, const void* value) {
        passes[ordinal] = test(DateValue(value));
    });
    if (read) return passes;
    WalkRecords(dataSet, records, [&](int ordinal) { passes[ordinal] = test(CurrentDate(field)); });
    return passes;
}

std::optional<double> CurrentDate(const TField& field) {
    alignas(double) std::byte value[sizeof(double)];
    return field.GetData(value) ? DateValue(value) : std::nullopt;
}

QString ShownDate(double msecs) {
    const double seconds = std::floor(msecs / 1000) * 1000;
    return QString::fromStdString(
        FormatCsvDateTime(TimeStampToDateTime(MSecsToTimeStamp(seconds))));
}

}  // namespace tavisto
