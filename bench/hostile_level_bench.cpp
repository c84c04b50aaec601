// The level loader on level files made to cost: 100,000 bodies, a polygon of 1,000,000
// vertices in the current layout and in the old one, a file of 100 MB and a rope through 10,000
// points; the same bodies and vertices written small enough to pass the loader's byte cap, so
// that the reading itself must stop at the first element too many; files under every one of
// the old caps that cost seconds to read whole (one element of 1,000,000 attributes, a drawing
// of 1,000,000 points, 249,000 elements of no meaning, a text of 16,000,000 bytes, as many in
// one CDATA section, in one comment, in blank lines, in blanks between two tags, in one
// element's name and in indented lines of a text), which must
// stop at the reader's limits; and files at each of those limits, which load. Beside them the
// player's files past their caps, as the game reads them: a solutions index of 100,000 records
// and a level list of 100,000 levels (refused by their size), each just past the cap of
// elements in a smaller file (refused as read), and the largest index within the caps, which
// loads.
// Each file is written once into a private working folder (with the game's "data" beside it,
// so a level that loads finds the files it names; the child runs no graphics engine, so what
// painting a loaded level's pictures costs is not measured here); each repetition loads it
// into a fresh physics task in a process of its own (this program, started again with
// --load), which must refuse it or load it as the case says. Measured per load: the processor time of the load alone (the
// child's own clock, so a busy machine that makes it wait does not count) and the child's peak
// resident memory (the whole process, the program's own start included, as the child reads
// it). Goals, held by every repetition (the maximum, printed beside the median, and the
// largest of all at the end): each file refused or loaded within 500 ms of processor time and
// under 100 MB of peak memory. An unmet goal is printed as "GOAL NOT MET"; the exit status
// stays 0 unless --check is given (the release check, run beside other work), which also fails
// the run on a load past the memory goal or past ten times the time goal: a load that ran
// away, not a processor time a busy machine stretches. Exit status 1 when a file is not
// refused or not loaded as its case says.
// --benchmark_min_time=0 (the smoke run) loads each file once.
//
// Usage: hostile_level_bench [--repetitions N] [--benchmark_min_time=0] [--check]
//        hostile_level_bench --load <reader> <file>   (one load by the reader "level",
//        "solutions" or "levellist"; prints "<processor ms> <refused 0|1> <peak MB>")

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/bench_support.h"
#include "support/hostile_level_texts.h"
#include "support/hostile_player_files.h"

namespace {

const double kGoalMs = 500.0;
const double kGoalMb = 100.0;
// What the release check holds a load's processor time to.
const double kRunawayMs = 10 * kGoalMs;

double ProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The peak resident memory of this process image, in MB ("VmHWM"; since the exec that started
// it, unlike the child's rusage, which also counts the image it was forked from).
double PeakMegabytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return bench::kNotMeasured;
    char line[256];
    double kilobytes = bench::kNotMeasured;
    while (std::fgets(line, sizeof(line), status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes / 1024.0;
}

// The child: one load, by the level loader or a reader of the player's files.
int LoadOnce(const std::string& reader, const char* file)
{
    pindle::CGlobalOptions::Create();
    bool loaded = false;
    double ms = 0;
    if (reader == "solutions") {
        pindle::CSolutionManager index;
        const double start = ProcessorMs();
        loaded = index.Load(file, pindle::kSolutionManagerRoot);
        ms = ProcessorMs() - start;
    } else if (reader == "levellist") {
        pindle::CPindleLevelList list;
        const double start = ProcessorMs();
        loaded = list.LoadFromFile(file);
        ms = ProcessorMs() - start;
    } else {
        pindle::CPhysicsTask task;
        const double start = ProcessorMs();
        loaded = task.LoadLevel(file);
        ms = ProcessorMs() - start;
    }
    pindle::CGlobalOptions::Destroy();
    std::printf("%.3f %d %.3f\n", ms, loaded ? 0 : 1, PeakMegabytes());
    return 0;
}

struct SLoad
{
    bool ok = false;  // the child ran and answered
    bool refused = false;
    double ms = 0;
    double peakMb = 0;
};

// Starts this program again on the file and waits for it.
SLoad LoadInChild(const char* reader, const std::string& file)
{
    SLoad result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "hostile_level_bench", "--load", reader, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string answer;
    char buffer[256];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof(buffer))) > 0)
        answer.append(buffer, std::size_t(got));
    close(out[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    int refused = 0;
    if (std::sscanf(answer.c_str(), "%lf %d %lf", &result.ms, &refused, &result.peakMb) != 3)
        return result;
    result.ok = true;
    result.refused = refused == 1;
    return result;
}

struct SCase
{
    const char* name;
    std::function<std::string()> text;
    bool loads = false;
    const char* reader = "level";  // the child's reader (LoadOnce)
};

int Repetitions(int argc, char** argv)
{
    if (bench::IsQuickRun(argc, argv))
        return 1;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repetitions") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return 5;
}

bool HasFlag(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
        return LoadOnce(argv[2], argv[3]);
    const int repetitions = Repetitions(argc, argv);
    const bool check = HasFlag(argc, argv, "--check");
    bench::CWorkFolder folder("hostile_level_bench");
    if (!folder.Enter())
        return 1;

    using namespace hostilelevels;
    const SCase cases[] = {
        {"100,000 bodies", [] { return ManyBodies(100000); }},
        {"100,000 bodies, small", [] { return BareBodies(100000); }},
        {"a polygon of 1,000,000 vertices", [] { return HugePolygon(1000000); }},
        {"a polygon of 1,000,000 vertices, small", [] { return HugePolygon(1000000, true); }},
        {"an old polygon of 1,000,000 vertices", [] { return OldPolygon(1000000); }},
        {"an old polygon of 1,000,000 vertices, small", [] { return OldPolygon(1000000, true); }},
        {"a file of 100 MB", [] { return Padded(100u * 1024u * 1024u); }},
        {"a rope through 10,000 points", [] { return LongRope(10000); }},
        {"one element of 1,000,000 attributes", [] { return ManyAttributes(1000000); }},
        {"a drawing of 1,000,000 points", [] { return Drawing(1000000); }},
        {"249,000 elements of no meaning", [] { return ManyElements(249000); }},
        {"a text of 16,000,000 bytes", [] { return LongText(16000000); }},
        {"16,000,000 bytes in one CDATA section", [] { return LongCdata(16000000); }},
        {"a comment of 16,000,000 bytes", [] { return LongComment(16000000); }},
        {"16,000,000 blank lines", [] { return BlankLines(16000000); }},
        {"16,000,000 blanks between two tags", [] { return Blanks(16000000); }},
        {"an element name of 16,000,000 bytes", [] { return LongName(16000000); }},
        {"16,000,000 bytes of indented lines", [] { return IndentedLines(16000000); }},
        {"elements at the limit", [] { return ElementsAtLimit(); }, true},
        {"attributes at the limit", [] { return AttributesAtLimit(); }, true},
        {"a drawing of points at the limit", [] { return PointsAtLimit(); }, true},
        {"text at the limit", [] { return TextAtLimit(); }, true},
        {"a solutions index of 100,000 records", [] { return hostileplayerfiles::SolutionsIndex(100000); }, false,
         "solutions"},
        {"a solutions index one element past the cap",
         [] { return hostileplayerfiles::SolutionsIndex(hostileplayerfiles::kSolutionsAtTheCap + 1); }, false,
         "solutions"},
        {"a solutions index at the caps",
         [] { return hostileplayerfiles::SolutionsIndex(hostileplayerfiles::kSolutionsAtTheCap); }, true, "solutions"},
        {"a level list of 100,000 levels", [] { return hostileplayerfiles::LevelList(100000); }, false, "levellist"},
        {"a level list one element past the cap", [] { return hostileplayerfiles::LevelListPastTheCap(); }, false,
         "levellist"},
    };
    int status = 0;
    bool met = true, held = true;
    double largestMs = 0, largestMb = 0;
    for (const SCase& c : cases) {
        double megabytes = 0;
        {
            const std::string text = c.text();
            megabytes = double(text.size()) / 1e6;
            std::ofstream("hostile.xml", std::ios::binary) << text;
        }
        std::vector<double> times, peaks;
        bool expected = true, ran = true;
        for (int r = 0; r < repetitions; ++r) {
            const SLoad load = LoadInChild(c.reader, "hostile.xml");
            ran = ran && load.ok;
            expected = expected && load.refused != c.loads;
            times.push_back(load.ok ? load.ms : bench::kNotMeasured);
            peaks.push_back(load.ok ? load.peakMb : bench::kNotMeasured);
        }
        const double maxMs = *std::max_element(times.begin(), times.end());
        const double maxMb = *std::max_element(peaks.begin(), peaks.end());
        largestMs = std::max(largestMs, maxMs);
        largestMb = std::max(largestMb, maxMb);
        const char* outcome = c.loads ? "loaded" : "refused";
        std::printf("%-44s %6.1f MB file  processor ms: median %7.1f, max %7.1f  peak memory: max %6.1f MB  (%d runs)\n",
                    c.name, megabytes, bench::Median(times), maxMs, maxMb, repetitions);
        met = bench::PrintGoal((std::string(c.name) + ": " + outcome + ", max processor time").c_str(),
                               ran ? maxMs : bench::kNotMeasured, bench::EGoal::kAtMost, kGoalMs, " ms") &&
              met;
        const bool memoryMet =
            bench::PrintGoal((std::string(c.name) + ": " + outcome + ", max peak memory").c_str(),
                             ran ? maxMb : bench::kNotMeasured, bench::EGoal::kUnder, kGoalMb, " MB");
        met = memoryMet && met;
        held = held && memoryMet && maxMs <= kRunawayMs;
        if (!ran || !expected) {
            std::printf("FAILED: %s was %s\n", c.name,
                        !ran ? "not read by the child" : c.loads ? "not loaded" : "not refused");
            status = 1;
        }
    }
    std::printf("largest of all: %.1f ms of processor time, %.1f MB of peak memory\n", largestMs, largestMb);
    if (check && !held) {
        std::printf("FAILED: a load passed %.0f MB of peak memory or %.0f ms of processor time\n", kGoalMb, kRunawayMs);
        status = 1;
    }
    return status;
}
