#include "csv/CsvSourceMerge.h"

#include <algorithm>
#include <cmath>

namespace tavisto {

TCsvSourceMerge::TCsvSourceMerge(std::vector<TLargeVector<double>> dates)
    : times_(std::move(dates)), next_(times_.size(), 0) {
    for (std::size_t source = 0; source < times_.size(); ++source) {
        double time = -std::numeric_limits<double>::infinity();
        for (double& date : times_[source]) {
            if (std::isnan(date)) {
                date = time;
            } else {
                time = date;
            }
        }
        if (!times_[source].empty()) heap_.push_back(static_cast<int>(source));
    }
    std::make_heap(heap_.begin(), heap_.end(), [this](int a, int b) { return ComesAfter(a, b); });
}

bool TCsvSourceMerge::ComesAfter(int a, int b) const {
    const double timeA = times_[static_cast<std::size_t>(a)][next_[static_cast<std::size_t>(a)]];
    const double timeB = times_[static_cast<std::size_t>(b)][next_[static_cast<std::size_t>(b)]];
    return timeA != timeB ? timeA > timeB : a > b;
}

bool TCsvSourceMerge::Next(TSourceRow& entry) {
    if (heap_.empty()) return false;
    const auto after = [this](int a, int b) { return ComesAfter(a, b); };
    std::pop_heap(heap_.begin(), heap_.end(), after);
    const int source = heap_.back();
    std::size_t& row = next_[static_cast<std::size_t>(source)];
    entry = {source, static_cast<int>(row)};
    if (++row < times_[static_cast<std::size_t>(source)].size()) {
        std::push_heap(heap_.begin(), heap_.end(), after);
    } else {
        heap_.pop_back();
    }
    return true;
}

}  // namespace tavisto
