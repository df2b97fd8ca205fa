// The log window on the generated 1M-entry log, offscreen. Each time is reported against the
// engine's own open time of the same file (the fastest of five opens of the window's table,
// the window not shown):
//   show_vs_open        from FormShow to the grid's first painted page (target <= 1.5)
//   sort_vs_open        a click on a header until the sorted page is painted: "Datum" (column
//                       1, target <= 2), the log's own order; "Benutzer" (column 3, target
//                       <= 3), a dozen names collated, the rows all reordered; "Kalu" (column
//                       0, no target), nearly every text distinct and collated
//   last_vs_open        Last from the first row until the last page is painted
//   last_vs_page        the same against scrolling to rows never read before (one page read);
//                       the target is "instant": below 1
//   reload_vs_fresh     F5 with the current entry in the middle until the page is painted
//                       again, against a new window's show to its first page (target <= 1);
//                       sorted by "Datum" (column 1), both sort: the reload sorts again, the
//                       new window is sorted by a click
//   reload_vs_open      of 10 lines appended to a copy of the log sorted by "Kalu" (sort 0,
//                       appended 10), the current entry in the middle: read by the watch
//                       (watch 1, target <= 0.05), which reads only the new lines and puts
//                       them into the order, or by F5 (watch 0), which reads and sorts the
//                       whole log again, as the watch did before
//   grid_bytes_per_row  resident memory the grid adds to the open table, per row
//   filter_vs_open      "Nur „…“ zeigen" of the first entry's "Benutzer" (about a twelfth of the
//                       entries) until the filtered page is painted (target <= 1), unsorted
//                       (sort -1) and sorted by "Datum" (sort 1); filter_bytes_per_shown: the
//                       list of shown entries the filter keeps, per shown entry (target <= 4),
//                       and filter_condition_bytes what its conditions take besides
//   find_vs_open        the find field's search for the last entry's "Kalu" from the first row
//                       until the match is painted: the first search of a text (next 0), which
//                       reads the columns once, and F3 after it (next 1, target <= 0.5), which
//                       goes once round all rows to the same match
//   statistics_vs_open  a click on "Auswertung…" until the statistics window has painted its
//                       table and its chart (target <= 2)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GeneratedLogs.h"
#include "ViewerSettings.h"
#include "app/common/MessageDialog.h"
#include "app/window/fLogfile.h"

namespace {

using namespace tavisto;
using Clock = std::chrono::steady_clock;

constexpr long kEntries = 1'000'000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine's open of the log: the window's own table, opened without the window.
double EngineOpenSeconds() {
    double fastest = 1e9;
    for (int run = 0; run < 5; ++run) {
        TformLogfile window;
        window.csvLogfile.SetFileName(bench::ViewerSettings::Instance(kEntries).Log());
        const Clock::time_point start = Clock::now();
        window.csvLogfile.Open();
        fastest = std::min(fastest, SecondsSince(start));
    }
    return fastest;
}

// Runs the event loop until widget has been painted once more.
void WaitForPaint(QWidget* widget) {
    struct Watcher : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } watcher;
    widget->installEventFilter(&watcher);
    widget->update();
    const Clock::time_point start = Clock::now();
    while (!watcher.painted && SecondsSince(start) < 60) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    widget->removeEventFilter(&watcher);
}

// A log window whose dialogs only count, so that a benchmark never waits for a user.
std::unique_ptr<TformLogfile> NewWindow(int& dialogs) {
    auto window = std::make_unique<TformLogfile>();
    window->SetMessageDlg(
        [&dialogs](const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgButtons) {
            ++dialogs;
            return mrOk;
        });
    window->SetErrorBox([&dialogs](const QString&) { ++dialogs; });
    return window;
}

std::unique_ptr<TformLogfile> ShownWindow(int& dialogs) {
    auto window = NewWindow(dialogs);
    window->show();
    WaitForPaint(window->gridLog.viewport());
    return window;
}

void ReportAgainstOpen(benchmark::State& state, const char* name, double seconds, double open,
                       int dialogs) {
    state.counters["open_ms"] = open * 1e3;
    state.counters[name] = seconds / open;
    if (dialogs != 0) state.SkipWithError("the window showed a dialog");
}

// Resident memory the grid adds to the open table: the grid lets go of its rows when its data
// source loses the table and makes them again when it gets it back.
double GridBytesPerRow(TformLogfile& window) {
    window.dsRelLogFile.SetDataSet(nullptr);
    QCoreApplication::processEvents();
    const double before = bench::ResidentBytes();
    window.dsRelLogFile.SetDataSet(&window.csvLogfile);
    WaitForPaint(window.gridLog.viewport());
    return (bench::ResidentBytes() - before) / static_cast<double>(window.csvLogfile.RecordCount());
}

void BM_ShowToFirstPage(benchmark::State& state) {
    const double open = EngineOpenSeconds();
    double fastest = 1e9;
    int dialogs = 0;
    for (auto _ : state) {
        auto window = NewWindow(dialogs);
        const Clock::time_point start = Clock::now();
        window->show();
        WaitForPaint(window->gridLog.viewport());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
    }
    ReportAgainstOpen(state, "show_vs_open", fastest, open, dialogs);
    state.counters["grid_bytes_per_row"] = GridBytesPerRow(*ShownWindow(dialogs));
}

void BM_SortColumn(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    const double open = EngineOpenSeconds();
    double fastest = 1e9;
    int dialogs = 0;
    for (auto _ : state) {
        auto window = ShownWindow(dialogs);
        QHeaderView* header = window->gridLog.horizontalHeader();
        const QPoint caption(header->sectionViewportPosition(column) + 5, header->height() / 2);
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
        WaitForPaint(window->gridLog.viewport());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
    }
    ReportAgainstOpen(state, "sort_vs_open", fastest, open, dialogs);
}

void BM_LastFromFirst(benchmark::State& state) {
    const double open = EngineOpenSeconds();
    double fastestLast = 1e9;
    double fastestPage = 1e9;
    int dialogs = 0;
    for (auto _ : state) {
        auto window = ShownWindow(dialogs);
        TLogGrid& grid = window->gridLog;
        Clock::time_point start = Clock::now();
        grid.verticalScrollBar()->setValue(static_cast<int>(kEntries / 2));
        WaitForPaint(grid.viewport());
        fastestPage = std::min(fastestPage, SecondsSince(start));
        window->btnFirst.click();
        WaitForPaint(grid.viewport());
        start = Clock::now();
        window->btnLast.click();
        WaitForPaint(grid.viewport());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastestLast = std::min(fastestLast, took);
        if (grid.CurrentRow() != kEntries - 1) state.SkipWithError("Last did not reach the end");
    }
    ReportAgainstOpen(state, "last_vs_open", fastestLast, open, dialogs);
    state.counters["page_ms"] = fastestPage * 1e3;
    state.counters["last_vs_page"] = fastestLast / fastestPage;
}

void ClickHeader(TformLogfile& window, int column) {
    QHeaderView* header = window.gridLog.horizontalHeader();
    const QPoint caption(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    WaitForPaint(window.gridLog.viewport());
}

// A copy of the log beside it, which the appending benchmark may change.
std::string CopyOfTheLog() {
    const std::string log = bench::ViewerSettings::Instance(kEntries).Log();
    const std::string copy = log + ".appended.csv";
    std::filesystem::copy_file(log, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Appends lines entries to the log, whose texts sort all over the order of "Kalu".
void AppendEntries(const std::string& log, int lines, int round) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    for (int line = 0; line < lines; ++line) {
        const char initial = static_cast<char>('A' + (line * 7 + round) % 26);
        out << initial << "uftrag " << round << '/' << line
            << " nachgetragen;2006-12-31 23:59:59;Kalkulation;weber\r\n";
    }
}

// A window on log (the configured one when empty), sorted by sortColumn (none for -1).
std::unique_ptr<TformLogfile> SortedWindow(int& dialogs, const std::string& log, int sortColumn) {
    auto window = NewWindow(dialogs);
    if (!log.empty()) window->SetLogFile(log);
    window->show();
    WaitForPaint(window->gridLog.viewport());
    if (sortColumn >= 0) ClickHeader(*window, sortColumn);
    return window;
}

void BM_Reload(benchmark::State& state) {
    const int sortColumn = static_cast<int>(state.range(0));
    const int appended = static_cast<int>(state.range(1));
    const bool byTheWatch = state.range(2) != 0;
    const double open = EngineOpenSeconds();
    const std::string log = appended > 0 ? CopyOfTheLog() : std::string();
    double fastestReload = 1e9;
    double fastestFresh = 1e9;
    int dialogs = 0;
    int round = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        auto window = SortedWindow(dialogs, log, sortColumn);
        fastestFresh = std::min(fastestFresh, SecondsSince(start));
        TLogGrid& grid = window->gridLog;
        grid.setCurrentIndex(grid.model()->index(static_cast<int>(kEntries / 2), 0));
        WaitForPaint(grid.viewport());
        const QString current = grid.model()->data(grid.currentIndex()).toString();
        const int rows = grid.model()->rowCount();
        if (appended > 0) AppendEntries(log, appended, round++);
        start = Clock::now();
        if (byTheWatch) {
            window->FollowLog();
        } else {
            window->RefreshLog();
        }
        WaitForPaint(grid.viewport());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastestReload = std::min(fastestReload, took);
        if (grid.model()->rowCount() != rows + appended) state.SkipWithError("lines were missed");
        if (grid.model()->data(grid.currentIndex()).toString() != current) {
            state.SkipWithError("the current entry moved");
        }
    }
    ReportAgainstOpen(state, "reload_vs_open", fastestReload, open, dialogs);
    state.counters["fresh_ms"] = fastestFresh * 1e3;
    state.counters["reload_vs_fresh"] = fastestReload / fastestFresh;
    if (!log.empty()) std::filesystem::remove(log);
}

void BM_FilterByValue(benchmark::State& state) {
    const int sortColumn = static_cast<int>(state.range(0));
    const double open = EngineOpenSeconds();
    double fastest = 1e9;
    int dialogs = 0;
    std::size_t listBytes = 0;
    std::size_t conditionBytes = 0;
    int shown = 0;
    for (auto _ : state) {
        auto window = SortedWindow(dialogs, {}, sortColumn);
        TLogGrid& grid = window->gridLog;
        const auto user =
            TFilterCondition::Text(TFilterCondition::TKind::Only, 3,
                                   grid.model()->data(grid.model()->index(0, 3)).toString());
        const Clock::time_point start = Clock::now();
        window->Filtering().AddCondition(user);
        WaitForPaint(grid.viewport());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
        shown = grid.model()->rowCount();
        listBytes = grid.LogModel()->FilterBytes();
        conditionBytes = sizeof(TLogFilter) + sizeof(TFilterCondition) +
                         static_cast<std::size_t>(user.text.capacity()) * sizeof(QChar);
        if (shown == 0 || shown == kEntries) state.SkipWithError("the filter chose nothing");
    }
    ReportAgainstOpen(state, "filter_vs_open", fastest, open, dialogs);
    state.counters["shown"] = shown;
    state.counters["filter_bytes_per_shown"] = static_cast<double>(listBytes) / shown;
    state.counters["filter_condition_bytes"] = static_cast<double>(conditionBytes);
}

void BM_FindNext(benchmark::State& state) {
    const bool next = state.range(0) != 0;
    const double open = EngineOpenSeconds();
    double fastest = 1e9;
    int dialogs = 0;
    for (auto _ : state) {
        auto window = ShownWindow(dialogs);
        TLogGrid& grid = window->gridLog;
        const int last = grid.model()->rowCount() - 1;
        const QString kalu = grid.model()->data(grid.model()->index(last, 0)).toString();
        window->Filtering().OpenFind();
        window->Filtering().FindBar().Field().setText(kalu);
        window->btnFirst.click();
        WaitForPaint(grid.viewport());
        if (next) window->Filtering().FindNext(true);
        const Clock::time_point start = Clock::now();
        window->Filtering().FindNext(true);
        WaitForPaint(grid.viewport());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
        const QString found =
            grid.model()->data(grid.model()->index(grid.CurrentRow(), 0)).toString();
        if (!found.contains(kalu, Qt::CaseInsensitive))
            state.SkipWithError("the text was not found");
    }
    ReportAgainstOpen(state, "find_vs_open", fastest, open, dialogs);
}

void BM_Statistics(benchmark::State& state) {
    const double open = EngineOpenSeconds();
    double fastest = 1e9;
    int dialogs = 0;
    for (auto _ : state) {
        auto window = ShownWindow(dialogs);
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(&window->btnStatistics, Qt::LeftButton);
        TformStatistics& statistics = *window->Statistics();
        WaitForPaint(statistics.Table().viewport());
        WaitForPaint(&statistics.Chart());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
        if (statistics.Counts().Total() != kEntries) state.SkipWithError("not every entry counted");
    }
    ReportAgainstOpen(state, "statistics_vs_open", fastest, open, dialogs);
}

BENCHMARK(BM_ShowToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SortColumn)
    ->ArgName("column")
    ->Arg(1)
    ->Arg(3)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_LastFromFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Reload)
    ->ArgNames({"sort", "appended", "watch"})
    ->Args({-1, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 10, 0})
    ->Args({0, 10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FilterByValue)
    ->ArgName("sort")
    ->Arg(-1)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FindNext)
    ->ArgName("next")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Big blocks always come from and go back to the system, so that resident memory tells
    // what a table or a grid holds.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    return bench::RunBenchmarks(argc, argv);
}
