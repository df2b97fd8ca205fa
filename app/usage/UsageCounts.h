#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/usage/UsageRecords.h"

namespace tavisto {

// The shown entries counted by Benutzer and Anwendung, and per month (per day while they span
// less than two months) by Anwendung: what the statistics window shows.
class TUsageCounts {
public:
    enum class TPeriod { Day, Month };

    TUsageCounts() = default;
    // Counts the records of records whose ordinals (places in table order) are given; ordinals
    // beyond the records are left out.
    TUsageCounts(const TUsageRecords& records, std::span<const std::int32_t> ordinals);

    long long Total() const { return total_; }

    // Users and applications that have entries, in German order, as the grid shows them.
    int Users() const { return static_cast<int>(users_.size()); }
    int Applications() const { return static_cast<int>(applications_.size()); }
    const QString& User(int user) const { return users_[user]; }
    const QString& Application(int application) const { return applications_[application]; }
    long long Count(int user, int application) const;
    long long UserTotal(int user) const { return userTotals_[user]; }
    long long ApplicationTotal(int application) const { return applicationTotals_[application]; }
    // Users or applications by their totals, largest first; equal totals in German order.
    std::vector<int> UsersByCount() const { return ByCount(userTotals_); }
    std::vector<int> ApplicationsByCount() const { return ByCount(applicationTotals_); }

    // Periods from the first dated entry's to the last one's, with none left out (only those
    // with entries when that would make more than kMaxPeriods); entries without a date are
    // counted apart.
    static constexpr int kMaxPeriods = 1200;
    TPeriod Period() const { return period_; }
    int Periods() const { return static_cast<int>(periodStarts_.size()); }
    QDate PeriodStart(int period) const { return periodStarts_[period]; }
    // The first day after the period.
    QDate PeriodEnd(int period) const;
    // "Jan. 2006" for a month, "02.01.2006" for a day.
    QString PeriodLabel(int period) const;
    long long Undated() const { return undated_; }
    // The days of the first and the last dated entry; invalid without one.
    QDate FirstDate() const { return firstDate_; }
    QDate LastDate() const { return lastDate_; }

    // The periods' counts are split into series: the applications with the most entries, each
    // a series of its own, and one series "Übrige" for the rest when there are more.
    static constexpr int kNamedSeries = 8;
    int Series() const { return static_cast<int>(seriesApplications_.size()); }
    // The application of a series; -1 for "Übrige".
    int SeriesApplication(int series) const { return seriesApplications_[series]; }
    QString SeriesName(int series) const;
    long long PeriodCount(int period, int series) const {
        return periodCells_[static_cast<std::size_t>(period) * Series() + series];
    }
    long long PeriodTotal(int period) const { return periodTotals_[period]; }

private:
    std::vector<int> ByCount(const std::vector<long long>& totals) const;
    void CountPeriods(const TUsageRecords& records, std::span<const std::int32_t> ordinals,
                      const std::vector<int>& applicationOfNumber);
    void ChooseSeries();

    long long total_ = 0;
    std::vector<QString> users_;
    std::vector<QString> applications_;
    // By user * Applications() + application; only pairs with entries, so that a log with
    // many of both costs no square table.
    std::unordered_map<std::uint64_t, long long> cells_;
    std::vector<long long> userTotals_;
    std::vector<long long> applicationTotals_;
    TPeriod period_ = TPeriod::Month;
    std::vector<QDate> periodStarts_;
    std::vector<int> seriesApplications_;
    std::vector<long long> periodCells_;
    std::vector<long long> periodTotals_;
    long long undated_ = 0;
    QDate firstDate_;
    QDate lastDate_;
};

// The date of a day as the engine's buffer form counts them.
QDate DateOfUsageDay(TUsageDay day);

}  // namespace tavisto
