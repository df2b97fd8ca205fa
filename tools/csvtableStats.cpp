#include "tools/csvtableStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "csv/CsvConvert.h"
#include "csv/CsvRowArena.h"
#include "db/DateTimeFields.h"
#include "db/NameMatch.h"
#include "db/StringFields.h"
#include "db/Utf16.h"
#include "platform/GermanCollation.h"
#include "tools/csvtableJson.h"

namespace tavisto::csvtable {
namespace {

// One part of the groups' key: a number per record, and the text each number stands for.
struct KeyColumn {
    // Room for the records, so that a million ids are not copied as they come.
    explicit KeyColumn(std::size_t records) { ids.reserve(records); }
    TLargeVector<std::uint32_t> ids;
    std::vector<std::string> texts;
};

// Numbers texts in the order they first come.
class TextNumbers {
public:
    explicit TextNumbers(KeyColumn& column) : column_(column) {}
    // The number of text, which is new when the text is.
    std::uint32_t Number(std::string_view text) {
        // Looked up as it is: a million records make no million strings.
        if (const auto found = numbers_.find(text); found != numbers_.end()) return found->second;
        const auto number = static_cast<std::uint32_t>(numbers_.size());
        numbers_.emplace(std::string(text), number);
        column_.texts.emplace_back(text);
        return number;
    }
    // Numbers the next record's text.
    void Add(std::string_view text) { column_.ids.push_back(Number(text)); }

private:
    KeyColumn& column_;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> numbers_;
};

std::size_t PeriodLength(Options::Period period) {
    switch (period) {
        case Options::Period::Year:
            return 4;
        case Options::Period::Month:
            return 7;
        default:
            return 10;
    }
}

// Texts that read alike once decoded (a name in UTF-8 and in Windows-1252) are one text: the
// records of the later ones take the first one's number.
void MergeAlike(KeyColumn& column) {
    std::unordered_map<std::string, std::uint32_t> numberOf;
    std::vector<std::uint32_t> renumbered(column.texts.size());
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < column.texts.size(); ++i) {
        const auto [found, added] =
            numberOf.emplace(column.texts[i], static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(column.texts[i]);
        renumbered[i] = found->second;
    }
    if (texts.size() == column.texts.size()) return;
    for (std::uint32_t& id : column.ids) id = renumbered[id];
    column.texts = std::move(texts);
}

// Adds the texts of field as dump prints them. A plain text field is read in one pass over the
// engine's storage; other fields record by record. The texts a pass read undecoded are decoded
// by Decode.
void ReadTexts(TCsvDataSet& table, const TField& field, TextNumbers& numbers) {
    const bool plainText = typeid(field) == typeid(TStringField);
    if (!plainText || !table.ReadFieldOfEveryRecord(field, [&](const char*, const void* value) {
            numbers.Add(value != nullptr ? static_cast<const char*>(value) : "");
        })) {
        for (table.First(); !table.Eof(); table.Next()) numbers.Add(FieldText(field));
    }
}

// The texts as dump prints them: a text read as dump prints it stays as it is.
void Decode(KeyColumn& column) {
    for (std::string& text : column.texts) text = DisplayUtf8(text);
    MergeAlike(column);
}

// Adds the periods of DATUM ("" without a date). A date-time field is read in one pass by its
// day; another record by record.
void ReadPeriods(TCsvDataSet& table, const TField& datum, Options::Period period,
                 TextNumbers& numbers, KeyColumn& column) {
    const std::size_t length = PeriodLength(period);
    const auto periodOf = [length](TDateTime date) {
        return FormatCsvDate(date).substr(0, length);
    };
    // Days from the start of year 1, as the buffer form counts them; -1 for no date.
    TLargeVector<std::int64_t> days;
    days.reserve(static_cast<std::size_t>(std::max(table.RecordCount(), 0)));
    const bool dateTime = typeid(datum) == typeid(TDateTimeField);
    if (!dateTime || !table.ReadFieldOfEveryRecord(datum, [&](const char*, const void* value) {
            double milliseconds = 0;
            if (value != nullptr) std::memcpy(&milliseconds, value, sizeof milliseconds);
            days.push_back(value == nullptr ? -1
                                            : static_cast<std::int64_t>(
                                                  std::floor(milliseconds / kMSecsPerDay)));
        })) {
        for (table.First(); !table.Eof(); table.Next()) {
            const Variant value = datum.Value();
            numbers.Add(value.IsNull() ? std::string() : periodOf(value.AsDateTime()));
        }
        return;
    }
    std::unordered_map<std::int64_t, std::uint32_t> numberOfDay;
    for (const std::int64_t day : days) {
        auto found = numberOfDay.find(day);
        if (found == numberOfDay.end()) {
            const std::string text =
                day < 0 ? std::string() : periodOf(static_cast<double>(day - kDateDelta));
            found = numberOfDay.emplace(day, numbers.Number(text)).first;
        }
        column.ids.push_back(found->second);
    }
}

const TField& FieldNamed(TCsvDataSet& table, const std::string& name) {
    const TField* field = table.FindField(name);
    if (field == nullptr) throw UsageError("unknown field: " + name);
    return *field;
}

// The key column of the --by field name (or, for no name, of the period) over every source.
KeyColumn ReadColumn(std::vector<Source>& sources, const Options& options, std::size_t records,
                     const std::string* name) {
    KeyColumn column(records);
    TextNumbers numbers(column);
    const bool source = name != nullptr && options.Source && SameName(*name, kSourceField);
    for (Source& s : sources) {
        TCsvDataSet& table = *s.Table;
        if (source) {
            const std::uint32_t number = numbers.Number(s.Name);
            column.ids.insert(column.ids.end(),
                              static_cast<std::size_t>(std::max(table.RecordCount(), 0)), number);
        } else if (name == nullptr) {
            ReadPeriods(table, FieldNamed(table, "DATUM"), options.Per, numbers, column);
        } else {
            ReadTexts(table, FieldNamed(table, *name), numbers);
        }
    }
    if (name != nullptr && !source) Decode(column);
    return column;
}

struct Group {
    std::vector<std::string> texts;  // the period first when there is one
    std::vector<std::string> keys;   // the sort keys of the field values
    long long count = 0;
};

// Period, then count (largest first), then the values in German order; texts that collate
// alike keep their bytes' order, so that the output is the same at every run.
bool ComesBefore(const Group& a, const Group& b, bool hasPeriod) {
    if (hasPeriod && a.texts[0] != b.texts[0]) return a.texts[0] < b.texts[0];
    if (a.count != b.count) return a.count > b.count;
    if (a.keys != b.keys) return a.keys < b.keys;
    return a.texts < b.texts;
}

constexpr std::size_t kMostPairsInATable = std::size_t{1} << 20;

// The groups of the records that pass: each is a combination of one id of each column.
std::vector<Group> Count(const std::vector<KeyColumn>& columns, const std::vector<bool>& passes) {
    const std::size_t records = columns.front().ids.size();
    std::unordered_map<std::uint64_t, std::uint32_t> groupOf;
    TLargeVector<std::uint32_t> group(records, 0);
    // Each group is an earlier group (of the columns before) and an id of the next column.
    std::vector<std::vector<std::uint32_t>> parts(1);
    for (const KeyColumn& column : columns) {
        groupOf.clear();
        std::vector<std::vector<std::uint32_t>> next;
        const auto groupFor = [&](std::uint32_t earlier, std::uint32_t id) {
            next.push_back(parts[earlier]);
            next.back().push_back(id);
            return static_cast<std::uint32_t>(next.size() - 1);
        };
        // Few groups times few texts, as a log's names are, count in a table of every pair;
        // others through the pairs they have.
        const std::size_t pairs = parts.size() * column.texts.size();
        if (pairs <= kMostPairsInATable) {
            constexpr std::uint32_t kNone = ~std::uint32_t{0};
            std::vector<std::uint32_t> groupOfPair(pairs, kNone);
            for (std::size_t record = 0; record < records; ++record) {
                std::uint32_t& found =
                    groupOfPair[group[record] * column.texts.size() + column.ids[record]];
                if (found == kNone) found = groupFor(group[record], column.ids[record]);
                group[record] = found;
            }
        } else {
            for (std::size_t record = 0; record < records; ++record) {
                const std::uint64_t pair = std::uint64_t{group[record]} << 32 | column.ids[record];
                auto found = groupOf.find(pair);
                if (found == groupOf.end()) {
                    found =
                        groupOf.emplace(pair, groupFor(group[record], column.ids[record])).first;
                }
                group[record] = found->second;
            }
        }
        parts = std::move(next);
    }
    std::vector<Group> groups(parts.size());
    for (std::size_t record = 0; record < records; ++record) {
        if (passes.empty() || passes[record]) ++groups[group[record]].count;
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            groups[g].texts.push_back(columns[c].texts[parts[g][c]]);
        }
    }
    std::erase_if(groups, [](const Group& g) { return g.count == 0; });
    return groups;
}

}  // namespace

void PrintStats(std::vector<Source>& sources, const Options& options,
                const std::vector<RecordFilter>& filters, std::ostream& out) {
    // Every name is checked before any table is read.
    for (Source& source : sources) {
        for (const std::string& name : options.By) {
            if (!options.Source || !SameName(name, kSourceField)) {
                FieldNamed(*source.Table, name);
            }
        }
    }
    const bool hasPeriod = options.Per != Options::Period::None;
    if (hasPeriod) FieldNamed(*sources.front().Table, "DATUM");

    std::size_t records = 0;
    for (Source& source : sources) {
        records += static_cast<std::size_t>(std::max(source.Table->RecordCount(), 0));
    }
    std::vector<bool> passes;
    const bool all = std::all_of(filters.begin(), filters.end(),
                                 [](const RecordFilter& filter) { return filter.ChoosesAll(); });
    if (!all) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            TCsvDataSet& table = *sources[s].Table;
            for (table.First(); !table.Eof(); table.Next()) passes.push_back(filters[s].Passes());
        }
    }
    std::vector<KeyColumn> columns;
    if (hasPeriod) columns.push_back(ReadColumn(sources, options, records, nullptr));
    for (const std::string& name : options.By) {
        columns.push_back(ReadColumn(sources, options, records, &name));
    }

    std::vector<Group> groups = Count(columns, passes);
    TGermanCollation collation;
    for (Group& group : groups) {
        for (std::size_t i = hasPeriod ? 1 : 0; i < group.texts.size(); ++i) {
            collation.AppendKey(Utf8ToUtf16(group.texts[i]), group.keys.emplace_back());
        }
    }
    std::sort(groups.begin(), groups.end(),
              [hasPeriod](const Group& a, const Group& b) { return ComesBefore(a, b, hasPeriod); });
    for (const Group& group : groups) {
        std::string line = "[";
        for (const std::string& text : group.texts) line += JsonString(text) + ",";
        out << line << group.count << "]\n";
    }
}

}  // namespace tavisto::csvtable
