#pragma once

#include <QElapsedTimer>

namespace tavisto {

// How long one kind of work (opening a log, sorting by a column) takes per unit of its size
// (bytes of the file, rows of the grid). The work runs on the GUI thread, so whether it will be
// long must be known before it starts: the pace starts from an estimate and then learns from
// the work it was asked about.
class TWorkPace {
public:
    // Work expected to take longer than this shows the wait cursor.
    static constexpr double kLongWorkMs = 100;

    explicit TWorkPace(double msPerUnit) : msPerUnit_(msPerUnit) {}

    // Whether work of this size is expected to take longer than kLongWorkMs.
    bool IsLong(double units) const { return units * msPerUnit_ > kLongWorkMs; }
    // Takes the pace of work that was timed: of any that took long enough to be timed well,
    // and of any that was expected to be long, so that an estimate that was too high is
    // mended too.
    void Learn(double units, double elapsedMs);
    double MsPerUnit() const { return msPerUnit_; }

private:
    double msPerUnit_;
};

// The wait cursor for the lifetime of work that its pace expects to be long; the work is
// timed and its pace learns from it.
class TWaitCursor {
public:
    TWaitCursor(TWorkPace& pace, double units);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    TWorkPace& pace_;
    double units_;
    bool shown_;
    QElapsedTimer timer_;
};

}  // namespace tavisto
