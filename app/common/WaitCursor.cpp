#include "app/common/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tavisto {

namespace {

// Shorter work is timed mostly by its fixed costs, which say little about its pace.
constexpr double kTimedWellMs = 10;

}  // namespace

void TWorkPace::Learn(double units, double elapsedMs) {
    if (units <= 0 || (elapsedMs < kTimedWellMs && !IsLong(units))) return;
    msPerUnit_ = elapsedMs / units;
}

TWaitCursor::TWaitCursor(TWorkPace& pace, double units)
    : pace_(pace), units_(units), shown_(pace.IsLong(units)) {
    if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    timer_.start();
}

TWaitCursor::~TWaitCursor() {
    pace_.Learn(units_, static_cast<double>(timer_.nsecsElapsed()) / 1e6);
    if (shown_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace tavisto
