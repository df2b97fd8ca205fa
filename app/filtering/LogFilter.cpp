/*
 * Keeps the list of filter conditions and decides which records pass them. Add keeps the list free
 * of exact duplicates and of conditions the new one supersedes. Passing takes the conditions
 * column by column, builds either a date test or a combined byte test for each column, scans that
 * column over all records and ANDs the results. PassingFrom and PassesCurrent apply the same rules
 * one record at a time through the cursor. Label renders a condition for the filter line, showing
 * date bounds as inclusive days or seconds.
 */
#include "app/filtering/LogFilter.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/common/CursorExcursion.h"
#include "app/common/EmptyValue.h"
#include "app/common/TextDecoding.h"
#include "app/filtering/RecordScan.h"
#include "db/Field.h"

namespace tavisto {

using TKind = TFilterCondition::TKind;

void TLogFilter::Add(const TFilterCondition& condition) {
    // An exact duplicate returns before anything is removed, so adding it again neither reorders
    // nor drops other conditions.
    if (std::find(conditions_.begin(), conditions_.end(), condition) != conditions_.end()) return;
    std::erase_if(conditions_, [&](const TFilterCondition& old) {
        if (old.column != condition.column) return false;
        // An old Dates condition on the column is removed whole if it sets any bound the new one
        // also sets. Example: old from A and before B, new from C only: the old one goes, its
        // before B included.
        if (condition.kind == TKind::Dates) {
            return old.kind == TKind::Dates &&
                   ((condition.from && old.from) || (condition.before && old.before));
        }
        const auto onlyOrHide = [](TKind kind) {
            return kind == TKind::Only || kind == TKind::Hide;
        };
        // Only "x" and Hide "x" on the same column replace each other; Contains conditions and
        // Only/Hide pairs of different texts stay.
        return onlyOrHide(old.kind) && onlyOrHide(condition.kind) && old.kind != condition.kind &&
               old.text == condition.text;
    });
    // New conditions are appended, so list order is insertion order, which Remove's index and
    // Columns follow.
    conditions_.push_back(condition);
}

void TLogFilter::Remove(std::size_t index) {
    // An index past the end is ignored.
    if (index < conditions_.size()) conditions_.erase(conditions_.begin() + index);
}

void TLogFilter::RemoveDates() {
    std::erase_if(conditions_, [](const TFilterCondition& c) { return c.kind == TKind::Dates; });
}

std::vector<int> TLogFilter::Columns() const {
    std::vector<int> columns;
    for (const TFilterCondition& condition : conditions_) {
        if (std::find(columns.begin(), columns.end(), condition.column) == columns.end()) {
            columns.push_back(condition.column);
        }
    }
    return columns;
}

bool TLogFilter::HasDates(int column) const {
    return std::any_of(conditions_.begin(), conditions_.end(), [&](const TFilterCondition& c) {
        return c.column == column && c.kind == TKind::Dates;
    });
}

// Hide texts rule a cell out, every Contains text must be held, and if there are any Only texts
// one of them must match. Example: Only "a", Only "b", Hide "c": "a" passes, "c" and "d" fail.
TBytesTest TLogFilter::TextTest(int column) const {
    std::vector<TShowsText> hidden;
    std::vector<TShowsText> wanted;
    std::vector<TShowsContaining> held;
    for (const TFilterCondition& condition : conditions_) {
        if (condition.column != column) continue;
        if (condition.kind == TKind::Hide) hidden.emplace_back(condition.text);
        if (condition.kind == TKind::Only) wanted.emplace_back(condition.text);
        if (condition.kind == TKind::Contains) held.emplace_back(condition.text);
    }
    // The lists are moved into the returned test so it outlives this call, and each text's byte
    // forms are prepared once rather than per record.
    return [hidden = std::move(hidden), wanted = std::move(wanted),
            held = std::move(held)](std::string_view bytes) {
        const auto shows = [bytes](const TShowsText& text) { return text(bytes); };
        const auto holds = [bytes](const TShowsContaining& text) { return text(bytes); };
        return std::none_of(hidden.begin(), hidden.end(), shows) &&
               std::all_of(held.begin(), held.end(), holds) &&
               (wanted.empty() || std::any_of(wanted.begin(), wanted.end(), shows));
    };
}

bool TLogFilter::DatePasses(int column, std::optional<double> msecs) const {
    for (const TFilterCondition& condition : conditions_) {
        if (condition.column != column || condition.kind != TKind::Dates) continue;
        // Every Dates condition on the column must hold, and a missing date fails as soon as one
        // exists. Example: from 1000, before 2000: 1999 passes, 2000 fails.
        if (!msecs || (condition.from && *msecs < *condition.from) ||
            (condition.before && *msecs >= *condition.before)) {
            return false;
        }
    }
    return true;
}

std::vector<bool> TLogFilter::Passing(TDataSet& dataSet,
                                      const std::vector<const TField*>& columnFields,
                                      int records) const {
    // A negative record count is treated as zero.
    const auto size = static_cast<std::size_t>(std::max(records, 0));
    std::vector<bool> passes;
    for (const int column : Columns()) {
        const TField* field =
            column < static_cast<int>(columnFields.size()) ? columnFields[column] : nullptr;
        // A column without a field makes every record fail, so no scan is needed.
        if (field == nullptr) return std::vector<bool>(size, false);
        // A column with any Dates condition is judged by its dates alone; otherwise every text
        // condition on it is folded into one byte test.
        std::vector<bool> columnPasses =
            HasDates(column)
                ? ScanDates(dataSet, *field, records,
                            [&](std::optional<double> msecs) { return DatePasses(column, msecs); })
                : ScanTexts(dataSet, *field, records, TextTest(column));
        // The first column's result is taken as it is; later columns can only clear entries.
        if (passes.empty()) {
            passes = std::move(columnPasses);
            continue;
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (!columnPasses[i]) passes[i] = false;
        }
    }
    // With no conditions at all, every record passes.
    if (passes.empty()) passes.assign(size, true);
    return passes;
}

std::vector<bool> TLogFilter::PassingFrom(TDataSet& dataSet,
                                          const std::vector<const TField*>& columnFields, int first,
                                          int count) const {
    // Records the walk cannot reach keep false.
    std::vector<bool> passes(static_cast<std::size_t>(count), false);
    TCursorExcursion cursor(dataSet);
    // The records have no bookmarks yet: they are walked to, from the first of them.
    bool found = cursor.MoveToOrdinal(first);
    // The walk stops after count records or at the first move that fails.
    for (int j = 0; j < count && found; ++j) {
        passes[j] = PassesCurrent(columnFields);
        found = cursor.MoveNext();
    }
    return passes;
}

// Like Passing but for the cursor's record, stopping at the first column that fails; each column's
// text test is built again on every call.
bool TLogFilter::PassesCurrent(const std::vector<const TField*>& columnFields) const {
    for (const int column : Columns()) {
        const TField* field =
            column < static_cast<int>(columnFields.size()) ? columnFields[column] : nullptr;
        if (field == nullptr) return false;
        const bool passes = HasDates(column) ? DatePasses(column, CurrentDate(*field))
                                             : TextTest(column)(field->DisplayText());
        if (!passes) return false;
    }
    return true;
}

QString TLogFilter::Label(const TFilterCondition& condition, const QStringList& captions) {
    // QStringList::value gives an empty caption for a column past the list.
    const QString caption = captions.value(condition.column);
    const auto quoted = [](const QString& text) {
        // An empty text is shown through NamedValue rather than as empty quotes.
        return text.isEmpty() ? NamedValue(text) : QStringLiteral("„") + text + QStringLiteral("“");
    };
    switch (condition.kind) {
        case TKind::Only:
            return caption + QStringLiteral(": ") + quoted(condition.text);
        case TKind::Hide:
            return caption + QStringLiteral(": ohne ") + quoted(condition.text);
        case TKind::Contains:
            return caption + QStringLiteral(": enthält ") + quoted(condition.text);
        case TKind::Dates:
            break;
    }
    // A bound at midnight names its day: "2006-03-01 bis 2006-03-31" is all of March.
    constexpr double kDay = 86'400'000;
    const auto atMidnight = [](double msecs) { return std::fmod(msecs, kDay) == 0; };
    QString range;
    if (condition.from) {
        // A midnight bound shows only its first 10 characters, the "yyyy-mm-dd" part.
        range = atMidnight(*condition.from) ? ShownDate(*condition.from).left(10)
                                            : ShownDate(*condition.from);
        // A lower bound alone reads "ab …".
        if (!condition.before) range = QStringLiteral("ab ") + range;
    }
    if (condition.before) {
        // before is exclusive, so the last instant shown is the day before a midnight bound or one
        // second before any other. Example: before 2006-04-01 00:00:00 shows 2006-03-31; before
        // 12:00:00 shows 11:59:59.
        const QString last = atMidnight(*condition.before)
                                 ? ShownDate(*condition.before - kDay).left(10)
                                 : ShownDate(*condition.before - 1000);
        // A range of one day names only that day. Example: from midnight of March 1 to before
        // midnight of March 2 gives "2006-03-01" on both sides, shown once.
        if (condition.from && last == range) return caption + QStringLiteral(": ") + range;
        range += (range.isEmpty() ? QStringLiteral("bis ") : QStringLiteral(" bis ")) + last;
    }
    return caption + QStringLiteral(": ") + range;
}

}  // namespace tavisto
