#include "tools/csvtableStats.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "csv/CsvConvert.h"
#include "db/Utf16.h"
#include "platform/GermanCollation.h"
#include "tools/csvtableJson.h"

namespace tavisto::csvtable {
namespace {

// Groups are kept under their texts joined by this byte, which no text of a field holds.
constexpr char kJoin = '\0';

struct Group {
    std::vector<std::string> texts;  // the period first when there is one
    long long count = 0;
    std::vector<std::string> keys;  // the sort keys of the field values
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

std::vector<std::string> Split(const std::string& joined) {
    std::vector<std::string> texts;
    for (std::size_t start = 0;;) {
        const std::size_t end = joined.find(kJoin, start);
        texts.push_back(joined.substr(start, end - start));
        if (end == std::string::npos) return texts;
        start = end + 1;
    }
}

// Period, then count (largest first), then the values in German order; texts that collate
// alike keep their bytes' order, so that the output is the same at every run.
bool ComesBefore(const Group& a, const Group& b, bool hasPeriod) {
    if (hasPeriod && a.texts[0] != b.texts[0]) return a.texts[0] < b.texts[0];
    if (a.count != b.count) return a.count > b.count;
    if (a.keys != b.keys) return a.keys < b.keys;
    return a.texts < b.texts;
}

}  // namespace

void PrintStats(TCsvDataSet& table, const Options& options, const RecordFilter& filter,
                std::ostream& out) {
    std::vector<const TField*> fields;
    for (const std::string& name : options.By) {
        const TField* field = table.FindField(name);
        if (field == nullptr) throw UsageError("unknown field: " + name);
        fields.push_back(field);
    }
    const bool hasPeriod = options.Per != Options::Period::None;
    const TField* datum = hasPeriod ? table.FindField("DATUM") : nullptr;
    if (hasPeriod && datum == nullptr) throw UsageError("unknown field: DATUM");

    std::unordered_map<std::string, long long> counts;
    std::string joined;
    for (table.First(); !table.Eof(); table.Next()) {
        if (!filter.Passes()) continue;
        joined.clear();
        if (hasPeriod) {
            const Variant date = datum->Value();
            if (!date.IsNull()) {
                joined = FormatCsvDate(date.AsDateTime()).substr(0, PeriodLength(options.Per));
            }
        }
        for (const TField* field : fields) {
            if (hasPeriod || field != fields.front()) joined += kJoin;
            joined += FieldText(*field);
        }
        ++counts[joined];
    }

    TGermanCollation collation;
    std::vector<Group> groups;
    groups.reserve(counts.size());
    for (const auto& [texts, count] : counts) {
        Group group{Split(texts), count, {}};
        for (std::size_t i = hasPeriod ? 1 : 0; i < group.texts.size(); ++i) {
            collation.AppendKey(Utf8ToUtf16(group.texts[i]), group.keys.emplace_back());
        }
        groups.push_back(std::move(group));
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
