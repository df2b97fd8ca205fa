// On the generated 1M-entry log, reports the time per record of
//   - walking from the first record to the last, as the grid does when it fills its rows, and
//     reading the display text of each record's four fields;
//   - reading one field of every record in one pass, as the grid does when it sorts: a text
//     field by its values in buffer form (copied) and as texts where the table keeps them.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "GeneratedLogs.h"

namespace {

using namespace tavisto;

void ReportPerRecord(benchmark::State& state, const TDataSet& table) {
    state.SetItemsProcessed(state.iterations() * table.RecordCount());
    state.counters["ns_per_record"] = benchmark::Counter(
        static_cast<double>(table.RecordCount()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WalkLogReadingDisplayTexts(benchmark::State& state) {
    const std::string& file = bench::GeneratedLogs::Instance().Log(state.range(0));
    TCsvDataSet table;
    bench::ConfigureLogTable(table, file);
    table.Open();
    std::size_t characters = 0;
    for (auto _ : state) {
        for (table.First(); !table.Eof(); table.Next()) {
            for (int i = 0; i < table.Fields().Count(); ++i) {
                characters += table.Fields()[i].DisplayText().size();
            }
        }
    }
    benchmark::DoNotOptimize(characters);
    ReportPerRecord(state, table);
}

// Times read(table), a one-pass read over the opened log that returns whether the table took it.
template <typename Read>
void TimeOnePassRead(benchmark::State& state, Read read) {
    const std::string& file = bench::GeneratedLogs::Instance().Log(state.range(0));
    TCsvDataSet table;
    bench::ConfigureLogTable(table, file);
    table.Open();
    for (auto _ : state) {
        if (!read(table)) state.SkipWithError("the table refused the one-pass read");
    }
    ReportPerRecord(state, table);
}

void BM_ReadFieldOfEveryRecord(benchmark::State& state, const char* fieldName) {
    std::size_t present = 0;
    TimeOnePassRead(state, [&](TCsvDataSet& table) {
        return table.ReadFieldOfEveryRecord(
            table.FieldByName(fieldName),
            [&present](const char*, const void* value) { present += value != nullptr; });
    });
    benchmark::DoNotOptimize(present);
}

void BM_ReadTextOfEveryRecord(benchmark::State& state, const char* fieldName) {
    std::size_t keptBytes = 0;
    TimeOnePassRead(state, [&](TCsvDataSet& table) {
        return table.ReadTextOfEveryRecord(
            table.FieldByName(fieldName),
            [&keptBytes](const char*, std::string_view text, bool kept) {
                keptBytes += kept ? text.size() : 0;
            });
    });
    benchmark::DoNotOptimize(keptBytes);
}

void BM_ReadUsageFieldsOfEveryRecord(benchmark::State& state) {
    std::size_t present = 0;
    TimeOnePassRead(state, [&](TCsvDataSet& table) {
        const TField* const fields[] = {&table.FieldByName("BENUTZER"),
                                        &table.FieldByName("ANWENDUNG"),
                                        &table.FieldByName("DATUM")};
        return table.ReadFieldsOfEveryRecord(
            fields, [&present](const char*, std::span<const void* const> values) {
                for (const void* value : values) present += value != nullptr;
            });
    });
    benchmark::DoNotOptimize(present);
}

BENCHMARK(BM_WalkLogReadingDisplayTexts)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFieldOfEveryRecord, DATUM, "DATUM")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFieldOfEveryRecord, BENUTZER, "BENUTZER")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_ReadFieldOfEveryRecord, KALU, "KALU")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadTextOfEveryRecord, KALU, "KALU")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadUsageFieldsOfEveryRecord)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
