#pragma once

// What the benchmark programs share for their summaries: default flags the command line
// can override, and a reporter that keeps each benchmark's median (or its single run).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace sneak::bench {

// argv with each default flag added unless a flag of the same name is given.
inline std::vector<char*> WithDefaults(int argc, char** argv, std::vector<std::string>& defaults) {
    std::vector<char*> args(argv, argv + argc);
    for (std::string& d : defaults) {
        const std::string key = d.substr(0, d.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given |= std::string(argv[i]).rfind(key, 0) == 0;
        if (!given) args.push_back(d.data());
    }
    return args;
}

// A busy machine: each benchmark three times, the repetitions of all of them
// interleaved, their medians compared.
inline std::vector<std::string> MedianOfThree() {
    return {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
            "--benchmark_report_aggregates_only=true"};
}

// benchmark::Initialize with MedianOfThree as the defaults.
inline void InitializeWithMedians(int argc, char** argv) {
    static std::vector<std::string> defaults = MedianOfThree();
    static std::vector<char*> args = WithDefaults(argc, argv, defaults);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

// Per benchmark ("Name/arg"): its median wall and processor time in ns, and counters.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double wallNs = 0, cpuNs = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> runs;

    // Colours only on a terminal: the console is also read back from files.
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& list) override {
        ConsoleReporter::ReportRuns(list);
        for (const Run& r : list) {
            if (r.error_occurred) continue;
            // Name and arguments, without the settings some benchmarks add to the name.
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && !(r.run_type == Run::RT_Iteration && !medians_.count(name))) continue;
            if (median) medians_[name] = true;
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Figures& f = runs[name];
            f.wallNs = r.GetAdjustedRealTime() * toNs;
            f.cpuNs = r.GetAdjustedCPUTime() * toNs;
            for (const auto& [key, counter] : r.counters)
                f.counters[key] = counter.value;
        }
    }
    bool Has(const std::string& name) const { return runs.count(name) != 0; }
    double Wall(const std::string& name) const { return runs.at(name).wallNs; }
    // What work that never waits costs: a busy machine's time slices given to others
    // count in the wall time but not here.
    double Cpu(const std::string& name) const { return runs.at(name).cpuNs; }

private:
    std::map<std::string, bool> medians_;
};

} // namespace sneak::bench
