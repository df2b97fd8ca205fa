/*
 * Counts the records given by a list of ordinals, per user, per application, per pair and per
 * period. CountPairs first counts by raw text numbers. PlaceTexts then merges numbers whose
 * decoded texts are equal and orders them in German collation, which gives each the place the
 * views use. Totals and cells_ are then built by place. ChooseSeries picks the chart's series, and
 * CountPeriods then bins the dated entries by day or month into those series. Ordinals outside the
 * records are skipped at each step.
 */
#include "app/usage/UsageCounts.h"

#include <QLocale>
#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <string_view>

#include "app/common/TextDecoding.h"
#include "platform/DateTime.h"
#include "platform/GermanCollation.h"

namespace tavisto {

namespace {

std::uint64_t PairOf(std::uint64_t first, std::uint32_t second) {
    // The user goes in the high 32 bits and the application in the low 32: (3, 5) becomes 3·2³² +
    // 5. It is split again with >> 32 and a cast to 32 bits.
    return first << 32 | second;
}

// The texts of numbers with entries, as the grid shows them, in German order into names (texts
// that read alike become one); gives the place in names of each number, -1 for none.
std::vector<int> PlaceTexts(const TDistinctTexts& texts, const std::vector<long long>& counts,
                            std::vector<QString>& names) {
    // Keyed by decoded text, so different numbers that decode to the same text share one entry.
    // Numbers without a count are left out and keep place -1.
    std::map<QString, std::vector<std::uint32_t>> numbersOfText;
    for (std::uint32_t number = 0; number < counts.size(); ++number) {
        if (counts[number] > 0) numbersOfText[DecodeText(texts.Text(number))].push_back(number);
    }
    struct TNamed {
        std::string key;
        QString text;
        const std::vector<std::uint32_t>* numbers;
    };
    std::vector<TNamed> named;
    TGermanCollation collation;
    for (const auto& [text, numbers] : numbersOfText) {
        std::string key;
        collation.AppendKey(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()), key);
        named.push_back({std::move(key), text, &numbers});
    }
    // Texts that collate alike keep the order of their characters, the same at every count.
    std::sort(named.begin(), named.end(), [](const TNamed& a, const TNamed& b) {
        // Collation keys compare as byte strings. The QString comparison only breaks ties between
        // keys that are equal.
        return a.key != b.key ? a.key < b.key : a.text < b.text;
    });
    std::vector<int> placeOf(counts.size(), -1);
    for (const TNamed& entry : named) {
        for (const std::uint32_t number : *entry.numbers) {
            // Every number of a merged text gets the same place, so their counts add up in one
            // name.
            placeOf[number] = static_cast<int>(names.size());
        }
        names.push_back(entry.text);
    }
    return placeOf;
}

bool IsRecord(const TUsageRecords& records, std::int32_t ordinal) {
    return ordinal >= 0 && static_cast<std::size_t>(ordinal) < records.Count();
}

// How many of the records counted have each pair of user and application numbers. A table of
// all pairs counts fastest where there are few of both, as in a log of a suite; a log of many
// names counts through the pairs it has.
std::unordered_map<std::uint64_t, long long> CountPairs(const TUsageRecords& records,
                                                        std::span<const std::int32_t> ordinals) {
    // 2²⁰ cells, or 4 MiB of 32-bit counters. With 100 users and 50 applications (5,000 cells) the
    // table is used; with 10,000 users and 200 applications (2,000,000 cells) the map is used.
    constexpr std::size_t kMostCells = std::size_t{1} << 20;
    const std::size_t applications = records.applications.Count();
    const std::size_t cells = records.users.Count() * applications;
    std::unordered_map<std::uint64_t, long long> ofPair;
    if (cells > kMostCells) {
        for (const std::int32_t ordinal : ordinals) {
            if (!IsRecord(records, ordinal)) continue;
            ++ofPair[PairOf(records.userOf[ordinal], records.applicationOf[ordinal])];
        }
        return ofPair;
    }
    std::vector<std::uint32_t> table(cells, 0);
    for (const std::int32_t ordinal : ordinals) {
        if (!IsRecord(records, ordinal)) continue;
        ++table[records.userOf[ordinal] * applications + records.applicationOf[ordinal]];
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (table[cell] != 0) {
            // Turns a cell index back into a pair. With 50 applications, cell 1,003 is user 20,
            // application 3.
            ofPair[PairOf(cell / applications, static_cast<std::uint32_t>(cell % applications))] =
                table[cell];
        }
    }
    return ofPair;
}

}  // namespace

QDate DateOfUsageDay(TUsageDay day) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(day) - kDateDelta);
}

TUsageCounts::TUsageCounts(const TUsageRecords& records, std::span<const std::int32_t> ordinals) {
    std::vector<long long> ofUserNumber(records.users.Count(), 0);
    std::vector<long long> ofApplicationNumber(records.applications.Count(), 0);
    const std::unordered_map<std::uint64_t, long long> ofNumberPair = CountPairs(records, ordinals);
    for (const auto& [pair, count] : ofNumberPair) {
        // Totals are summed over the pairs instead of the records, which visits each pair once.
        ofUserNumber[pair >> 32] += count;
        ofApplicationNumber[static_cast<std::uint32_t>(pair)] += count;
        total_ += count;
    }
    const std::vector<int> userOf = PlaceTexts(records.users, ofUserNumber, users_);
    const std::vector<int> applicationOf =
        PlaceTexts(records.applications, ofApplicationNumber, applications_);
    // Totals move from text numbers to places, adding up numbers that were merged into one name.
    userTotals_.assign(users_.size(), 0);
    applicationTotals_.assign(applications_.size(), 0);
    for (std::size_t number = 0; number < ofUserNumber.size(); ++number) {
        if (userOf[number] >= 0) userTotals_[userOf[number]] += ofUserNumber[number];
    }
    for (std::size_t number = 0; number < ofApplicationNumber.size(); ++number) {
        if (applicationOf[number] >= 0) {
            applicationTotals_[applicationOf[number]] += ofApplicationNumber[number];
        }
    }
    for (const auto& [pair, count] : ofNumberPair) {
        const int user = userOf[pair >> 32];
        const int application = applicationOf[static_cast<std::uint32_t>(pair)];
        // cells_ is keyed by place pairs, so pairs of merged numbers add into one cell.
        cells_[PairOf(user, application)] += count;
    }
    // This order is required: ChooseSeries reads applicationTotals_, and CountPeriods needs the
    // chosen series to map each application.
    ChooseSeries();
    CountPeriods(records, ordinals, applicationOf);
}

long long TUsageCounts::Count(int user, int application) const {
    const auto found = cells_.find(PairOf(user, static_cast<std::uint32_t>(application)));
    // A pair without entries is not stored in cells_ and counts 0.
    return found == cells_.end() ? 0 : found->second;
}

std::vector<int> TUsageCounts::ByCount(const std::vector<long long>& totals) const {
    std::vector<int> order(totals.size());
    std::iota(order.begin(), order.end(), 0);
    // The indices start in German order and the sort is stable, so totals {5, 9, 5} give {1, 0,
    // 2}.
    std::stable_sort(order.begin(), order.end(),
                     [&totals](int a, int b) { return totals[a] > totals[b]; });
    return order;
}

void TUsageCounts::ChooseSeries() {
    std::vector<int> byCount = ApplicationsByCount();
    // A series "Übrige" of one application would hide its name for nothing.
    if (byCount.size() > kNamedSeries + 1) {
        byCount.resize(kNamedSeries);
        byCount.push_back(-1);
    }
    seriesApplications_ = std::move(byCount);
}

QString TUsageCounts::SeriesName(int series) const {
    const int application = seriesApplications_[series];
    return application >= 0 ? applications_[application] : QStringLiteral("Übrige");
}

QDate TUsageCounts::PeriodEnd(int period) const {
    const QDate start = periodStarts_[period];
    // Period starts are days or first days of months, so the end is the next day or the first day
    // of the next month.
    return period_ == TPeriod::Day ? start.addDays(1) : start.addMonths(1);
}

QString TUsageCounts::PeriodLabel(int period) const {
    const QDate start = periodStarts_[period];
    if (period_ == TPeriod::Day) return start.toString(QStringLiteral("dd.MM.yyyy"));
    return QLocale(QLocale::German, QLocale::Germany).toString(start, QStringLiteral("MMM yyyy"));
}

void TUsageCounts::CountPeriods(const TUsageRecords& records,
                                std::span<const std::int32_t> ordinals,
                                const std::vector<int>& applicationOfNumber) {
    TUsageDay firstDay = 0;
    TUsageDay lastDay = kNoUsageDay;
    for (const std::int32_t ordinal : ordinals) {
        if (!IsRecord(records, ordinal)) continue;
        const TUsageDay day = records.dayOf[ordinal];
        // Undated entries count only toward undated_. The first dated entry sets both first and
        // last day.
        if (day == kNoUsageDay) {
            ++undated_;
        } else if (lastDay == kNoUsageDay) {
            firstDay = lastDay = day;
        } else {
            firstDay = std::min(firstDay, day);
            lastDay = std::max(lastDay, day);
        }
    }
    // Without any dated entry there are no periods, the dates stay invalid and period_ stays
    // Month.
    if (lastDay == kNoUsageDay) return;
    firstDate_ = DateOfUsageDay(firstDay);
    lastDate_ = DateOfUsageDay(lastDay);
    // From 15.01 to 14.03 the span is shorter than two months and gives days; from 15.01 to 15.03
    // it gives months.
    period_ = lastDate_ < firstDate_.addMonths(2) ? TPeriod::Day : TPeriod::Month;
    // March 2006 becomes 2006·12 + 2 = 24074. startOf turns it back into 2006 and month 24074 % 12
    // + 1 = 3.
    const auto monthOf = [](const QDate& date) { return date.year() * 12 + date.month() - 1; };
    // The period of a day as a number that grows by one from one period to the next.
    std::unordered_map<TUsageDay, long long> periodNumberOfDay;
    const auto periodNumber = [&](TUsageDay day) {
        if (period_ == TPeriod::Day) return static_cast<long long>(day);
        const auto [found, added] = periodNumberOfDay.try_emplace(day, 0);
        if (added) found->second = monthOf(DateOfUsageDay(day));
        return found->second;
    };
    const auto startOf = [&](long long number) {
        return period_ == TPeriod::Day
                   ? DateOfUsageDay(static_cast<TUsageDay>(number))
                   : QDate(static_cast<int>(number / 12), static_cast<int>(number % 12) + 1, 1);
    };
    const long long firstNumber = periodNumber(firstDay);
    const long long lastNumber = periodNumber(lastDay);
    // The place of each period number; continuous unless that would make too many periods.
    std::map<long long, int> placeOfNumber;
    // A span below 1200 periods gets every period between first and last, empty ones included.
    // Months spanning 100 years or more get only the periods that have entries.
    if (lastNumber - firstNumber < kMaxPeriods) {
        for (long long number = firstNumber; number <= lastNumber; ++number) {
            placeOfNumber.emplace(number, 0);
        }
    } else {
        for (const std::int32_t ordinal : ordinals) {
            if (!IsRecord(records, ordinal)) continue;
            const TUsageDay day = records.dayOf[ordinal];
            if (day != kNoUsageDay) placeOfNumber.emplace(periodNumber(day), 0);
        }
    }
    // The map iterates in ascending number order, so places and periodStarts_ follow the order of
    // time.
    for (auto& [number, place] : placeOfNumber) {
        place = static_cast<int>(periodStarts_.size());
        periodStarts_.push_back(startOf(number));
    }
    // Applications without a series of their own fall into the last series, "Übrige". If there is
    // no "Übrige", the loop below gives every application its own series, overwriting this
    // default.
    std::vector<int> seriesOfApplication(applications_.size(), Series() - 1);
    for (int series = 0; series < Series(); ++series) {
        if (seriesApplications_[series] >= 0) {
            seriesOfApplication[seriesApplications_[series]] = series;
        }
    }
    periodCells_.assign(periodStarts_.size() * Series(), 0);
    periodTotals_.assign(periodStarts_.size(), 0);
    // Days of one period come in runs: the last day's place saves most lookups.
    TUsageDay lastLookedUp = kNoUsageDay;
    int place = 0;
    for (const std::int32_t ordinal : ordinals) {
        if (!IsRecord(records, ordinal)) continue;
        const TUsageDay day = records.dayOf[ordinal];
        if (day == kNoUsageDay) continue;
        if (day != lastLookedUp) {
            place = placeOfNumber.at(periodNumber(day));
            lastLookedUp = day;
        }
        // The record's application number maps to a place, and the place maps to a series.
        const int series = seriesOfApplication[applicationOfNumber[records.applicationOf[ordinal]]];
        ++periodCells_[static_cast<std::size_t>(place) * Series() + series];
        ++periodTotals_[place];
    }
}

}  // namespace tavisto
