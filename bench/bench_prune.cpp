// Prunes a generated 1M-entry log down to its newest 10 % with `csvtable prune` (run in
// process: open, delete every older entry through the framework, write back) and reports:
//   prune_vs_open   the fastest prune against the fastest open of the same file by the engine
// The log is copied afresh before each prune, outside the timed part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "GeneratedLogs.h"
#include "csv/CsvConvert.h"
#include "tools/csvtableRun.h"

namespace {

using namespace tavisto;

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The open time of the log and the DATUM of the entry at nine tenths of it.
std::pair<double, TDateTime> OpenAndCutDate(const std::string& file) {
    double fastest = 1e9;
    TDateTime cut = 0;
    for (int run = 0; run < 3; ++run) {
        TCsvDataSet table;
        bench::ConfigureLogTable(table, file);
        const auto start = std::chrono::steady_clock::now();
        table.Open();
        fastest = std::min(fastest, Seconds(start));
        cut = ParseDateTimeText(table.RowItemText(table.RecordCount() / 10 * 9, 1));
    }
    return {fastest, cut};
}

void BM_PruneLog(benchmark::State& state) {
    const std::string& log = bench::GeneratedLogs::Instance().Log(state.range(0));
    const auto [openSeconds, cut] = OpenAndCutDate(log);
    const std::string work = log + ".prune";
    csvtable::Options options;
    options.Action = csvtable::Command::Prune;
    options.FileName = work;
    options.Before = cut;
    double fastest = 1e9;
    std::string printed;
    for (auto _ : state) {
        bench::fs::copy_file(log, work, bench::fs::copy_options::overwrite_existing);
        std::ostringstream out;
        std::ostringstream err;
        const auto start = std::chrono::steady_clock::now();
        csvtable::RunCommand(options, out, err);
        const double took = Seconds(start);
        state.SetIterationTime(took);
        fastest = std::min(fastest, took);
        printed = out.str();
    }
    bench::fs::remove(work);
    state.SetLabel(printed.substr(0, printed.size() - 1));
    state.counters["open_ms"] = openSeconds * 1e3;
    state.counters["prune_ms"] = fastest * 1e3;
    state.counters["prune_vs_open"] = fastest / openSeconds;
}

BENCHMARK(BM_PruneLog)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
