// The viewer as its user feels it: the real window on a generated log of 1M entries, on the
// xcb platform of an X server with a window manager (bench/run_viewer_x11.sh provides both).
// The program starts itself for every run, once as the viewer and once as an empty QDialog, and
// each of those times itself from the event that starts a step to the end of the grid's first
// paint after it (the dialog: its own first paint):
//   start       from the spawn of the process to the first painted rows
//   sort        a click on the "Datum" header (ascending, then descending) and on "Benutzer";
//               later one on "Kalu", whose texts are nearly all distinct
//   last        Last from the first row, in the table's order and again after the sorts
//   close       Esc, after the sorts, until the window is closed and destroyed
//   exit        Esc until the process has ended, as its parent sees it (no target)
//   peak RSS    of the viewer's process (its VmHWM) once the rows are painted, after the sorts
//               and after the sort by "Kalu"
// Times are printed against the engine's open of the same file, measured right before each run
// (the fastest of three), peak RSS against the file's size: lowest, median and highest ratio,
// each with its target and the runs that met it. The viewer reads its log ahead while its
// window is built, as the program's entry does.
//
// With --logs L, every run also shows L logs of N / L entries each, given as their folder, as
// the workstations of a suite write them, and prints its start, the sort by "Kalu" and the peak
// RSS after the sorts against those of the one log, and ten lines appended to one of the logs
// (from the call that follows the logs to the paint of the new rows) against the open: lines
// logged now, and lines whose dates lie among the other logs' entries.
//
//   bench_viewer_x11 [--entries N] [--runs R] [--logs L]
#include <QDialog>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "ViewerRuns.h"
#include "ViewerSettings.h"
#include "app/common/MessageDialog.h"

namespace {

using namespace tavisto;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Notes when each paint of one widget has been handled: the application object sees every event
// before it is delivered and after it was.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    void Watch(QWidget* widget) { watched_ = widget; }
    int Paints() const { return paints_; }
    Clock::time_point LastPaintEnd() const { return lastPaintEnd_; }

    bool notify(QObject* receiver, QEvent* event) override {
        const bool watchedPaint = event->type() == QEvent::Paint && receiver == watched_;
        const bool handled = QApplication::notify(receiver, event);
        if (watchedPaint) {
            lastPaintEnd_ = Clock::now();
            ++paints_;
            if (waiting_ != nullptr) waiting_->quit();
        }
        return handled;
    }

    // Runs the event loop until the watched widget has been painted more than paintsBefore times.
    void WaitForPaint(int paintsBefore) {
        if (paints_ > paintsBefore) return;
        QEventLoop loop;
        waiting_ = &loop;
        QTimer::singleShot(60'000, &loop, [] {
            std::fprintf(stderr, "no paint within a minute\n");
            std::exit(2);
        });
        loop.exec();
        waiting_ = nullptr;
    }

    // Lets the window manager and the window finish what the last step set off.
    static void Settle() {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    QWidget* watched_ = nullptr;
    QEventLoop* waiting_ = nullptr;
    int paints_ = 0;
    Clock::time_point lastPaintEnd_;
};

void Report(const char* measure, double value) {
    std::printf("%s %.9f\n", measure, value);
}

// The process's peak resident memory. Not ru_maxrss: a process started by posix_spawn inherits
// there the peak of its parent, whose memory it used until its exec.
void ReportPeakMemory(const char* measure) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) Report(measure, std::stod(line.substr(6)) * 1024);
    }
}

// Seconds from just before action until the end of the next paint of the watched widget.
template <typename Action>
double TimedStep(TimedApplication& application, Action action) {
    TimedApplication::Settle();
    const int paints = application.Paints();
    const Clock::time_point start = Clock::now();
    action();
    application.WaitForPaint(paints);
    return Seconds(application.LastPaintEnd() - start);
}

int ColumnOf(const TformLogfile& window, const QString& caption) {
    for (int column = 0; column < window.gridLog.model()->columnCount(); ++column) {
        if (window.gridLog.model()->headerData(column, Qt::Horizontal) == caption) return column;
    }
    std::fprintf(stderr, "no column \"%s\"\n", qPrintable(caption));
    std::exit(2);
}

void ClickHeader(TformLogfile& window, const QString& caption) {
    QHeaderView* header = window.gridLog.horizontalHeader();
    const int column = ColumnOf(window, caption);
    const QPoint inside(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
}

// Says so on stderr when the rows are not in the order a sort by the column of caption should
// give.
void CheckOrder(const TformLogfile& window, const QString& caption, bool ascending) {
    const int column = ColumnOf(window, caption);
    const QAbstractItemModel* model = window.gridLog.model();
    const QString first = model->index(0, column).data().toString();
    const QString last = model->index(model->rowCount() - 1, column).data().toString();
    const bool ordered = ascending ? first <= last : last <= first;
    if (!ordered || first == last) {
        std::fprintf(stderr, "column %d not sorted: first %s, last %s\n", column, qPrintable(first),
                     qPrintable(last));
    }
}

void TimeLast(TimedApplication& application, TformLogfile& window, const char* measure) {
    QTest::mouseClick(&window.btnFirst, Qt::LeftButton);
    Report(measure,
           TimedStep(application, [&] { QTest::mouseClick(&window.btnLast, Qt::LeftButton); }));
    if (window.gridLog.CurrentRow() != window.gridLog.model()->rowCount() - 1) {
        std::fprintf(stderr, "Last did not reach the last row\n");
    }
}

void TimeSorts(TimedApplication& application, TformLogfile& window) {
    Report("sort_datum_asc", TimedStep(application, [&] { ClickHeader(window, "Datum"); }));
    CheckOrder(window, "Datum", true);
    Report("sort_datum_desc", TimedStep(application, [&] { ClickHeader(window, "Datum"); }));
    CheckOrder(window, "Datum", false);
    Report("sort_benutzer", TimedStep(application, [&] { ClickHeader(window, "Benutzer"); }));
    CheckOrder(window, "Benutzer", true);
}

// The last ten lines of log; with laterDate, each dated later than any entry of the logs, as
// a workstation logs now.
std::string LastTenLines(const std::string& log, const char* laterDate) {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = text.size();
    for (int line = 0; line <= 10 && start > 0; ++line) start = text.rfind('\n', start - 1);
    std::istringstream lines(text.substr(start + 1));
    std::string lastTen;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t date = line.find(';');
        const std::size_t end = line.find(';', date + 1);
        if (laterDate != nullptr && end != std::string::npos) {
            line.replace(date + 1, end - date - 1, laterDate);
        }
        lastTen += line + '\n';
    }
    return lastTen;
}

// Ten lines at the end of log, read by the window that follows it: copies of its last lines
// (their rows go among those of the other logs), then lines logged now (their rows come after
// all others). The view stands on the last row, so that new rows are painted.
void TimeAppends(TimedApplication& application, TformLogfile& window, const std::string& log) {
    const std::string among = LastTenLines(log, nullptr);
    const std::string now = LastTenLines(log, "2099-12-31 23:59:59");
    for (const auto& [measure, lines] :
         {std::pair{"append_ten_among", among}, std::pair{"append_ten", now}}) {
        QTest::mouseClick(&window.btnLast, Qt::LeftButton);
        const int rows = window.gridLog.model()->rowCount();
        Report(measure, TimedStep(application, [&] {
                   std::ofstream(log, std::ios::binary | std::ios::app) << lines;
                   window.FollowLog();
               }));
        if (window.gridLog.model()->rowCount() != rows + 10) {
            std::fprintf(stderr, "the ten lines appended did not become rows\n");
        }
    }
}

// The window as the program's entry makes it, on the configured log or on the logs below
// folder, then the user's steps.
int RunViewer(int argc, char** argv, Clock::time_point spawned, const std::string& folder) {
    const TLogFiles logFiles =
        FindLogFiles(folder.empty() ? std::vector<std::string>{} : std::vector{folder});
    std::vector<std::unique_ptr<TCsvReadAhead>> readAheads =
        TformLogfile::ReadLogsAhead(logFiles.files);
    TimedApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    auto window = std::make_unique<TformLogfile>();
    window->SetLogFiles(logFiles);
    window->UseReadAheads(std::move(readAheads));
    application.Watch(window->gridLog.viewport());
    window->show();
    application.WaitForPaint(0);
    Report("start", Seconds(application.LastPaintEnd() - spawned));
    ReportPeakMemory("peak_bytes_at_start");
    TimeLast(application, *window, "last_table_order");
    TimeSorts(application, *window);
    ReportPeakMemory("peak_bytes_after_sorts");
    TimeLast(application, *window, "last_sorted");
    Report("sort_kalu", TimedStep(application, [&] { ClickHeader(*window, "Kalu"); }));
    CheckOrder(*window, "Kalu", true);
    ReportPeakMemory("peak_bytes_after_kalu");
    if (!folder.empty()) TimeAppends(application, *window, window->Source(0).Path());
    TimedApplication::Settle();
    QWidget* focus = QApplication::focusWidget();
    const Clock::time_point esc = Clock::now();
    QTest::keyClick(focus != nullptr ? focus : window.get(), Qt::Key_Escape);
    if (window->isVisible()) std::fprintf(stderr, "Esc did not close the window\n");
    window.reset();
    Report("close", Seconds(Clock::now() - esc));
    Report("esc_at", Seconds(esc.time_since_epoch()));
    ReportPeakMemory("peak_bytes");
    std::fflush(stdout);
    return 0;
}

int RunEmptyDialog(int argc, char** argv, Clock::time_point spawned) {
    TimedApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QDialog dialog;
    dialog.resize(TformLogfile::kClientWidth, TformLogfile::kClientHeight);
    application.Watch(&dialog);
    dialog.show();
    application.WaitForPaint(0);
    Report("start", Seconds(application.LastPaintEnd() - spawned));
    ReportPeakMemory("peak_bytes");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, std::string> options = bench::ParseOptions(argc, argv);
    if (options.count("--child") != 0) {
        const Clock::time_point spawned{Clock::duration(std::stoll(options.at("--since")))};
        if (options.at("--child") == "dialog") return RunEmptyDialog(argc, argv, spawned);
        const auto folder = options.find("--folder");
        return RunViewer(argc, argv, spawned, folder == options.end() ? "" : folder->second);
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "%s needs an X server: run bench/run_viewer_x11.sh\n", argv[0]);
        return 1;
    }
    bench::GeneratedLogs::Instance().SetProgramPath(argv[0]);
    const long entries =
        options.count("--entries") ? std::stol(options.at("--entries")) : 1'000'000;
    const int runs = options.count("--runs") ? std::stoi(options.at("--runs")) : 3;
    const int logs = options.count("--logs") ? std::stoi(options.at("--logs")) : 1;
    try {
        bench::ViewerRuns results(bench::ViewerSettings::Instance(entries).Log());
        if (logs > 1) {
            results.ShowSeveral(logs,
                                bench::GeneratedLogs::Instance().LogFolder(logs, entries / logs));
        }
        for (int run = 0; run < runs; ++run) results.RunOnce(argv[0]);
        results.Print();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
