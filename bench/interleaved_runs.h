#pragma once
// The benchmarks' runs interleaved: every repetition of every benchmark of an executable runs in
// a shuffled order among the others' (Google Benchmark's random interleaving), so that the two
// sides of a comparison meet the machine's other load alike and their medians compare fairly.
// A benchmark that runs one repetition after another on one side, then on the other, lets a
// burst of load weigh on one side only.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The arguments with random interleaving switched on, unless the caller set it; the strings
// live as long as the returned object.
class CInterleavedArguments
{
public:
    CInterleavedArguments(int argc, char** argv)
    {
        bool given = false;
        for (int i = 0; i < argc; ++i)
        {
            m_strings.emplace_back(argv[i]);
            given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
        }
        if (!given)
            m_strings.insert(m_strings.begin() + (argc > 0 ? 1 : 0), "--benchmark_enable_random_interleaving=true");
        for (std::string& s : m_strings)
            m_pointers.push_back(&s[0]);
        m_pointers.push_back(nullptr);
        m_count = static_cast<int>(m_strings.size());
    }
    CInterleavedArguments(const CInterleavedArguments&) = delete;
    CInterleavedArguments& operator=(const CInterleavedArguments&) = delete;

    int* Count() { return &m_count; }
    char** Values() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_pointers;
    int m_count = 0;
};

// Google Benchmark started with the arguments; false when some were not understood (it has
// said which).
inline bool Initialize(CInterleavedArguments& arguments)
{
    benchmark::Initialize(arguments.Count(), arguments.Values());
    return !benchmark::ReportUnrecognizedArguments(*arguments.Count(), arguments.Values());
}

// The console's report, keeping each repetition's times of every benchmark (by its function
// name, followed by "/" and its arguments when it has any, as "BM_Device/4") for medians: the
// processor time and the real time (which is the time a benchmark sets itself when it uses
// manual time); Median gives the kind chosen at construction unless asked for the other. Runs
// that ended in an error are left out.
class CMedianReporter : public benchmark::ConsoleReporter
{
public:
    enum ETime { kCpuTime, kRealTime };
    explicit CMedianReporter(ETime kind = kCpuTime) : kind(kind) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
            {
                times[kCpuTime][Key(run)].push_back(run.GetAdjustedCPUTime());
                times[kRealTime][Key(run)].push_back(run.GetAdjustedRealTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median in the benchmark's time unit (of an even count the mean of the two middle
    // ones); 0 without repetitions.
    double Median(const std::string& name) const { return Median(name, kind); }
    double Median(const std::string& name, ETime which) const
    {
        const auto& kept = times[which];
        auto found = kept.find(name);
        if (found == kept.end() || found->second.empty())
            return 0;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    std::size_t Count(const std::string& name) const
    {
        auto found = times[kind].find(name);
        return found == times[kind].end() ? 0 : found->second.size();
    }

    // The names that have times, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : times[kind])
            names.push_back(entry.first);
        return names;
    }

private:
    static std::string Key(const Run& run)
    {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

    ETime kind;
    std::map<std::string, std::vector<double>> times[2];  // by ETime
};

// The console's report, keeping the median that Google Benchmark itself reports for every
// benchmark run with repetitions (by its function name): the processor time, or the timed part
// of a benchmark that times itself (manual time). For benchmarks that report aggregates only.
class CAggregateMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    run.run_name.str().find("manual_time") != std::string::npos ? run.GetAdjustedRealTime()
                                                                                 : run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // In the benchmark's time unit, or a negative value when the benchmark did not run.
    double Median(const std::string& name) const
    {
        auto found = medians.find(name);
        return found == medians.end() ? -1.0 : found->second;
    }

private:
    std::map<std::string, double> medians;
};

}  // namespace bench
