#pragma once

#include <QString>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/filtering/RecordScan.h"

namespace tavisto {

class TDataSet;
class TField;

// One condition of the grid's filter, on one grid column.
struct TFilterCondition {
    enum class TKind {
        // The entry's cell shows text ("Nur „…“ zeigen"); several of one column are alternatives.
        Only,
        // The entry's cell does not show text ("„…“ ausblenden").
        Hide,
        // The entry's date-time lies in [from, before); a missing bound does not count.
        Dates,
        // The entry's cell shows a text that holds text, case ignored ("Enthält…"); several
        // must all hold.
        Contains,
    };
    TKind kind = TKind::Only;
    int column = 0;
    QString text;
    // Milliseconds since the start of year 1, a date-time field's buffer form.
    std::optional<double> from;
    std::optional<double> before;

    static TFilterCondition Text(TKind kind, int column, const QString& text) {
        return {kind, column, text, std::nullopt, std::nullopt};
    }
    static TFilterCondition Dates(int column, std::optional<double> from,
                                  std::optional<double> before) {
        return {TKind::Dates, column, {}, from, before};
    }

    friend bool operator==(const TFilterCondition&, const TFilterCondition&) = default;
};

// The conditions the grid's rows are filtered by: for each column with Only conditions the
// entry shows one of their texts, it shows none of the Hide texts, it holds every Contains text,
// and its date lies within each Dates condition (an entry without a date then fails). Texts
// compare exactly with what the grid shows, Contains texts with case ignored.
class TLogFilter {
public:
    bool Active() const { return !conditions_.empty(); }
    const std::vector<TFilterCondition>& Conditions() const { return conditions_; }

    // Adds condition. One that is there already changes nothing; Only and Hide of the same text
    // and column replace each other; a Dates condition replaces those that bound the same side.
    void Add(const TFilterCondition& condition);
    void Remove(std::size_t index);
    bool Contains(const TFilterCondition& condition) const {
        return std::find(conditions_.begin(), conditions_.end(), condition) != conditions_.end();
    }
    void Clear() { conditions_.clear(); }
    // Removes every Dates condition.
    void RemoveDates();

    // Which of the first records records of dataSet pass, in table order; columnFields[c] is the
    // field grid column c shows (null for none: its conditions fail).
    std::vector<bool> Passing(TDataSet& dataSet, const std::vector<const TField*>& columnFields,
                              int records) const;
    // Which of count records from the one counted as first on pass, in table order: records
    // not read yet (entries appended), walked to from the first of them.
    std::vector<bool> PassingFrom(TDataSet& dataSet, const std::vector<const TField*>& columnFields,
                                  int first, int count) const;

    // The text condition shows in the filter line, given the columns' captions.
    static QString Label(const TFilterCondition& condition, const QStringList& captions);

private:
    // Whether the data set's current record passes.
    bool PassesCurrent(const std::vector<const TField*>& columnFields) const;
    // The columns that have conditions, each once, in order.
    std::vector<int> Columns() const;
    bool HasDates(int column) const;
    // Whether the bytes of a text in column pass its Only and Hide conditions.
    TBytesTest TextTest(int column) const;
    bool DatePasses(int column, std::optional<double> msecs) const;

    std::vector<TFilterCondition> conditions_;
};

}  // namespace tavisto
