/*
 * Runs a test over one field of every record and supplies the byte-level text tests and date
 * formatting those tests use. ScanTexts and ScanDates first ask the engine for one pass over its
 * storage, and fall back to walking the cursor from the first record; both collect one verdict per
 * ordinal. TShowsText compares bytes with a text's UTF-8 and Windows-1252 forms. TShowsContaining
 * searches an ASCII needle in the raw bytes and decodes only for a non-ASCII one. ShownDate and
 * TShownDates render millisecond values in the grid's date form, the latter reusing its day part.
 */
#include "app/filtering/RecordScan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/common/CursorExcursion.h"
#include "app/common/TextDecoding.h"
#include "csv/CsvConvert.h"
#include "db/DataSet.h"

namespace tavisto {

namespace {

char AsciiLower(char c) {
    // Only A to Z are lowered; bytes above 127 pass through, so multi-byte characters are never
    // altered.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<double> DateValue(const void* value) {
    // A null value is an entry without a date.
    if (value == nullptr) return std::nullopt;
    double msecs = 0;
    // memcpy reads the double from a buffer whose alignment is not known.
    std::memcpy(&msecs, value, sizeof msecs);
    return msecs;
}

// Calls visit(ordinal) for every record up to records, the cursor on it, walking from the first.
template <typename Visit>
void WalkRecords(TDataSet& dataSet, int records, Visit visit) {
    TCursorExcursion cursor(dataSet);
    for (int ordinal = 0; ordinal < records; ++ordinal) {
        // The first step positions on ordinal 0 and later ones move on; a failed move ends the
        // walk, leaving the remaining verdicts false.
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
        // Records past records are still counted but not visited, so ordinal never indexes past
        // the result vector.
        if (ordinal < records) visit(ordinal, value);
        ++ordinal;
    });
}

}  // namespace

std::vector<bool> ScanTexts(TDataSet& dataSet, const TField& field, int records,
                            const TBytesTest& test) {
    std::vector<bool> passes(static_cast<std::size_t>(std::max(records, 0)), false);
    const bool read = ReadInOnePass(dataSet, field, records, [&](int ordinal, const void* value) {
        // A null value is tested as an empty text.
        passes[ordinal] = test(value != nullptr ? static_cast<const char*>(value) : "");
    });
    // When the engine did the pass, the cursor is never moved.
    if (read) return passes;
    WalkRecords(dataSet, records,
                [&](int ordinal) { passes[ordinal] = test(field.DisplayText()); });
    return passes;
}

TShowsText::TShowsText(const QString& text) : forms_(BytesShowing(text)) {}

bool TShowsText::operator()(std::string_view bytes) const {
    // A text matches its UTF-8 bytes or, where it has one, its Windows-1252 form.
    return bytes == forms_.utf8 || (forms_.hasWindows1252 && bytes == forms_.windows1252);
}

TShowsContaining::TShowsContaining(const QString& needle) : needle_(needle) {
    const std::string utf8 = needle.toStdString();
    ascii_ = !HasNonAscii(utf8);
    if (ascii_) {
        // The needle is lowered once here; during the search only the haystack's bytes are
        // lowered.
        for (const char c : utf8) asciiNeedle_.push_back(AsciiLower(c));
    }
}

bool TShowsContaining::operator()(std::string_view bytes) const {
    if (ascii_) {
        return std::search(bytes.begin(), bytes.end(), asciiNeedle_.begin(), asciiNeedle_.end(),
                           [](char a, char b) { return AsciiLower(a) == b; }) != bytes.end();
    }
    // A character above ASCII is bytes above ASCII, in UTF-8 and in Windows-1252.
    return HasNonAscii(bytes) && DecodeText(bytes).contains(needle_, Qt::CaseInsensitive);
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
    // The buffer is aligned and sized for one double; if GetData reports no value, the result is
    // none.
    alignas(double) std::byte value[sizeof(double)];
    return field.GetData(value) ? DateValue(value) : std::nullopt;
}

QString ShownDate(double msecs) {
    // Milliseconds are floored away, so the shown time is the whole second. Example: 1500 becomes
    // 1000.
    const double seconds = std::floor(msecs / 1000) * 1000;
    return QString::fromStdString(
        FormatCsvDateTime(TimeStampToDateTime(MSecsToTimeStamp(seconds))));
}

const std::string& TShownDates::Of(double msecs) {
    constexpr double kDay = 86'400'000;
    // Example: 90'061'500 ms gives 90061 seconds and day 1; 90061 - 86400 = 3661 seconds, so the
    // time becomes 01:01:01.
    const double seconds = std::floor(msecs / 1000);
    const double day = std::floor(seconds * 1000 / kDay);
    // The empty check covers the first call, where day_ = -1 could equal a real day before the
    // epoch.
    if (day != day_ || text_.empty()) {
        day_ = day;
        // The day's text is formatted at midnight; its time digits are overwritten below.
        text_ = ShownDate(day * kDay).toStdString();
    }
    const auto second = static_cast<int>(seconds - day * 86'400);
    const int parts[] = {second / 3600, second / 60 % 60, second % 60};
    for (int part = 0; part < 3; ++part) {
        // Hours, minutes and seconds sit at offsets 11, 14 and 17 of "yyyy-mm-dd hh:nn:ss", two
        // digits each.
        text_[11 + 3 * part] = static_cast<char>('0' + parts[part] / 10);
        text_[12 + 3 * part] = static_cast<char>('0' + parts[part] % 10);
    }
    return text_;
}

}  // namespace tavisto
