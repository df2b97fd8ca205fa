/*
 * Runs the viewer benchmark from the parent's side. RunChild spawns the same program in a child
 * mode and reads the "name value" figures it prints. ViewerRuns collects those figures for each
 * run, together with a fresh engine open time. Print needs at least one RunOnce first, because it
 * reads each measure with at() and takes its minimum and maximum. Times are shown in ms and as
 * ratios of the same run's engine open, memory as ratios of the log's size, and the several-logs
 * figures as ratios of the one log's; each is checked against a target.
 */
#pragma once

// The parent's side of bench_viewer_x11: the engine's open of the log, the viewer and the empty
// dialog run as child processes, and the table of their figures against the targets.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneratedLogs.h"

namespace tavisto::bench {

// "--name value" pairs.
inline std::map<std::string, std::string> ParseOptions(int argc, char** argv) {
    std::map<std::string, std::string> options;
    // A trailing odd word is ignored and a repeated name keeps its last value; names keep their
    // dashes, so "--child viewer" gives the key "--child".
    for (int arg = 1; arg + 1 < argc; arg += 2) options[argv[arg]] = argv[arg + 1];
    return options;
}

inline double SteadySeconds() {
    // Only differences between these values mean anything; the exit measure subtracts the child's
    // esc_at from endedAt, so the child must report esc_at on the same steady clock.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One child process: the figures it printed ("name value" lines, times in seconds) and when it
// ended on the steady clock.
struct ChildRun {
    std::map<std::string, double> figures;
    double endedAt = 0;
};

inline std::string ReadAll(int fd) {
    std::string text;
    char block[4096];
    ssize_t got = 0;
    while ((got = read(fd, block, sizeof block)) > 0) text.append(block, static_cast<size_t>(got));
    return text;
}

// Runs program as the child of the given mode, with more "--name value" words; it learns when
// it was spawned from --since.
inline ChildRun RunChild(const std::string& program, const std::string& mode,
                         const std::vector<std::string>& more = {}) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end; both original descriptors are then
    // closed in the child, leaving it only fd 1.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const std::string since =
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::vector<std::string> words{program, "--child", mode, "--since", since};
    words.insert(words.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Unlike posix_spawnp, posix_spawn does not search the PATH, so program must be a path to the
    // file.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The write end is closed before the spawn result is checked, so that the read ends when the
    // child exits.
    close(out[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    // All output is read before waitpid, so a child that writes more than the pipe can hold is
    // never left blocked.
    std::istringstream lines(ReadAll(out[0]));
    close(out[0]);
    ChildRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    // The end time is taken after the child is reaped, so it includes the process teardown.
    run.endedAt = SteadySeconds();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the " + mode + " failed");
    }
    std::string name;
    double value = 0;
    while (lines >> name >> value) run.figures[name] = value;
    return run;
}

// The engine's open of the log as the viewer configures it: the fastest of three.
inline double EngineOpenSeconds(const std::string& log) {
    double fastest = 1e9;
    for (int run = 0; run < 3; ++run) {
        // A new table for each of the three opens, so each open reads the file from the start.
        TCsvDataSet table;
        ConfigureLogTable(table, log);
        table.SetSkipBadLines(true);
        const auto start = std::chrono::steady_clock::now();
        table.Open();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

class ViewerRuns {
public:
    explicit ViewerRuns(std::string log)
        : log_(std::move(log)), fileBytes_(static_cast<double>(fs::file_size(log_))) {}

    // Every run also shows the logs below folder, logs of them, as one.
    void ShowSeveral(int logs, std::string folder) {
        logs_ = logs;
        folder_ = std::move(folder);
    }

    // The engine's open is measured again for every run, right before it, so that each run's
    // ratios hold even when the machine's speed drifts between runs.
    void RunOnce(const std::string& program) {
        // One open is added per run, so index i of opens_ and of each time measure belong to the
        // same run in PrintRatios.
        opens_.push_back(EngineOpenSeconds(log_));
        const ChildRun dialog = RunChild(program, "dialog");
        const ChildRun viewer = RunChild(program, "viewer");
        const auto& figures = viewer.figures;
        // at() throws std::out_of_range when the child did not print a figure.
        Add("start (viewer)", figures.at("start"));
        Add("start (empty dialog)", dialog.figures.at("start"));
        for (const char* step : {"sort_datum_asc", "sort_datum_desc", "sort_benutzer", "sort_kalu",
                                 "last_table_order", "last_sorted", "close"}) {
            Add(step, figures.at(step));
        }
        // For example, esc_at 100.20 and a child reaped at 100.35 give an exit time of 0.15 s.
        Add("exit (Esc to process end)", viewer.endedAt - figures.at("esc_at"));
        peaks_["peak RSS at start"].push_back(figures.at("peak_bytes_at_start"));
        peaks_["peak RSS after sorts"].push_back(figures.at("peak_bytes_after_sorts"));
        peaks_["peak RSS after Kalu"].push_back(figures.at("peak_bytes_after_kalu"));
        peaks_["peak RSS (empty dialog)"].push_back(dialog.figures.at("peak_bytes"));
        if (folder_.empty()) return;
        const ChildRun severalRun = RunChild(program, "viewer", {"--folder", folder_});
        const auto& several = severalRun.figures;
        for (const char* step : {"start", "sort_kalu", "peak_bytes_after_sorts"}) {
            // For example, a start of 0.26 s across several logs against 0.20 s for the one log
            // gives 1.3, just meeting its target.
            several_[step].push_back(several.at(step) / figures.at(step));
        }
        for (const char* step : {"append_ten", "append_ten_among"}) {
            // The append figures are measured against this run's engine open, not against the one
            // log's figures.
            several_[step].push_back(several.at(step) / opens_.back());
            // The raw append times also go to samples_ for the ms column of PrintAppend.
            Add(step, several.at(step));
        }
    }

    void Print() const {
        std::printf("log %s: %.1f MB; engine open (fastest of 3 before each run) %s ms\n\n",
                    log_.c_str(), fileBytes_ / 1e6, Range(opens_, 1e3).c_str());
        std::printf("%-26s %-19s %-22s %-8s %s\n", "measure", "ms, MB (min-max)",
                    "x open (min/median/max)", "target", "runs met");
        PrintStartOverDialog();
        PrintTime("start (viewer)", 0);
        PrintTime("start (empty dialog)", 0);
        for (const char* sort : {"sort_datum_asc", "sort_datum_desc", "sort_benutzer"}) {
            // A target of 2.5 allows at most two and a half times that run's engine open.
            PrintTime(sort, 2.5);
        }
        // Nearly every Kalu is a text of its own, collated once.
        PrintTime("sort_kalu", 4);
        PrintTime("last_table_order", 0.25);
        PrintTime("last_sorted", 0.25);
        PrintTime("close", 0.5);
        PrintTime("exit (Esc to process end)", 0);
        PrintMemory("peak RSS at start", 0);
        PrintMemory("peak RSS after sorts", 2.0);
        PrintMemory("peak RSS after Kalu", 2.5);
        PrintMemory("peak RSS (empty dialog)", 0);
        if (folder_.empty()) return;
        std::printf("\n%d logs of a %dth each (%s), against the one log:\n", logs_, logs_,
                    folder_.c_str());
        PrintSeveral("start", "start", 1.3);
        PrintSeveral("sort_kalu", "sort_kalu", 1.15);
        PrintSeveral("peak RSS after sorts", "peak_bytes_after_sorts", 1.15);
        PrintAppend("append ten lines", "append_ten", 0.05);
        PrintAppend("append ten among others", "append_ten_among", 0);
    }

private:
    void Add(const std::string& measure, double seconds) { samples_[measure].push_back(seconds); }
    void PrintAppend(const char* measure, const char* figure, double target) const {
        std::printf("%-26s %-19s", measure, Range(samples_.at(figure), 1e3).c_str());
        // The bases are all 1.0 because several_ already holds ratios.
        PrintRatios(several_.at(figure), std::vector<double>(opens_.size(), 1.0), target,
                    " x open");
    }
    void PrintSeveral(const char* measure, const char* figure, double target) const {
        const std::vector<double>& ratios = several_.at(figure);
        std::printf("%-26s %-19s", measure, "");
        PrintRatios(ratios, std::vector<double>(ratios.size(), 1.0), target, " x one log");
    }

    // Each start less the fastest start of the empty dialog: one slow dialog must not make a
    // start look fast.
    void PrintStartOverDialog() const {
        const std::vector<double>& dialogs = samples_.at("start (empty dialog)");
        // The fastest dialog start is subtracted from every viewer start.
        const double dialog = *std::min_element(dialogs.begin(), dialogs.end());
        std::vector<double> overDialog;
        for (double start : samples_.at("start (viewer)")) overDialog.push_back(start - dialog);
        PrintTime("start - fastest dialog", overDialog, 1.5);
    }

    void PrintTime(const std::string& measure, double target) const {
        PrintTime(measure, samples_.at(measure), target);
    }

    void PrintTime(const std::string& measure, const std::vector<double>& seconds,
                   double target) const {
        std::printf("%-26s %-19s", measure.c_str(), Range(seconds, 1e3).c_str());
        PrintRatios(seconds, opens_, target, "");
    }

    void PrintMemory(const char* measure, double target) const {
        const std::vector<double>& bytes = peaks_.at(measure);
        std::printf("%-26s %-19s", measure, Range(bytes, 1e-6).c_str());
        PrintRatios(bytes, std::vector<double>(bytes.size(), fileBytes_), target, "x file");
    }

    // Each value against the base of its own run.
    static void PrintRatios(const std::vector<double>& values, const std::vector<double>& bases,
                            double target, const char* unit) {
        std::vector<double> ratios;
        for (std::size_t run = 0; run < values.size(); ++run) {
            // values and bases are read at the same index, so bases must hold at least as many
            // entries as values.
            ratios.push_back(values[run] / bases[run]);
        }
        const auto met = std::count_if(ratios.begin(), ratios.end(),
                                       [target](double ratio) { return ratio <= target; });
        std::printf(" %-22s", (Spread(ratios) + unit).c_str());
        if (target > 0) {
            std::printf(" <= %-5.2f %ld/%zu", target, static_cast<long>(met), ratios.size());
        }
        std::printf("\n");
    }

    static std::string Range(const std::vector<double>& values, double unit) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        char text[64];
        // For example, 0.0123 and 0.0456 seconds with unit 1e3 print as "12.3-45.6".
        std::snprintf(text, sizeof text, "%.3g-%.3g", *low * unit, *high * unit);
        return text;
    }

    // Lowest, median and highest, to three figures.
    static std::string Spread(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        // For example, the sorted values {1, 2, 3, 4} give middle 2 and a median of (2 + 3) / 2 =
        // 2.5.
        const double median =
            values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.3g/%.3g/%.3g", values.front(), median, values.back());
        return text;
    }

    std::string log_;
    double fileBytes_;
    std::vector<double> opens_;
    // Times in seconds for each measure name; peaks_ below holds bytes in the same form.
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, std::vector<double>> peaks_;
    // Used only in the heading of the several-logs table.
    int logs_ = 1;
    std::string folder_;
    // The several logs' figures against the one log's of the same run.
    std::map<std::string, std::vector<double>> several_;
};

}  // namespace tavisto::bench
