/*
 * Works out which records have a listed field containing the find text, and caches that answer. Of
 * scans each field with ScanDates or ScanTexts and ORs the per-field results into matches_. The
 * cache is reused while both the text and the record count stay the same, and Forget empties it so
 * that the next call scans again.
 */
#include "app/filtering/RecordMatches.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/filtering/RecordScan.h"
#include "db/DataSet.h"

namespace tavisto {

namespace {

// Whether a date shown as "yyyy-mm-dd hh:nn:ss" can contain text at all.
bool CanBeInDate(const QString& text) {
    // Only digits, '-', ':' and ' ' can occur in that form; an empty text also counts as possible.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(':') ||
               c == QLatin1Char(' ');
    });
}

}  // namespace

const std::vector<bool>& TRecordMatches::Of(TDataSet& dataSet,
                                            const std::vector<const TField*>& fields, int records,
                                            const QString& text) {
    // The cache is keyed only on text and record count, so changed records are seen only after
    // Forget.
    if (text_ == text && matches_.size() == static_cast<std::size_t>(records)) return matches_;
    matches_.assign(static_cast<std::size_t>(records), false);
    text_ = text;
    for (const TField* field : fields) {
        if (field == nullptr) continue;
        std::vector<bool> found;
        if (field->DataType() == ftDateTime) {
            // A date column cannot hold such a text, so its scan is skipped.
            if (!CanBeInDate(text)) continue;
            // One TShownDates serves the whole scan, so each day's text is built only once.
            TShownDates dates;
            const std::string needle = text.toStdString();
            found = ScanDates(dataSet, *field, records, [&](std::optional<double> msecs) {
                // A record without a date never matches; the plain find is enough because date
                // text holds no letters to fold.
                return msecs && dates.Of(*msecs).find(needle) != std::string::npos;
            });
        } else {
            found = ScanTexts(dataSet, *field, records, TShowsContaining(text));
        }
        // Matches from each field are ORed, so a record counts once any field holds the text.
        for (std::size_t i = 0; i < matches_.size(); ++i) {
            if (found[i]) matches_[i] = true;
        }
    }
    return matches_;
}

void TRecordMatches::Forget() {
    matches_.clear();
    text_.clear();
}

}  // namespace tavisto
