// The level loader on level files made to exceed what the world holds: 100,000 bodies, a
// polygon of 1,000,000 vertices and a rope of 10,000 segments. Each file is written once
// into a private working folder; each repetition loads it into a fresh physics task (the
// file read, the XML parsed, the document checked) and must be refused. Times are wall-clock
// milliseconds of the load alone; the median of the repetitions is printed with its range.
// Goal: each file refused within 2000 ms; an unmet goal is printed as "GOAL NOT MET" (the
// exit status stays 0). Exit status 1 when a file is not refused.
// --benchmark_min_time=0 (the smoke run) loads each file once.
//
// Usage: hostile_level_bench [--repetitions N] [--benchmark_min_time=0]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/options/cglobaloptions.h"
#include "support/bench_support.h"

namespace {

const double kGoalMs = 2000.0;

std::string Body(float x, float y, const std::string& shape)
{
    return "<Body><Position x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"/><Rotation>0</Rotation><Shapes><Shape shape_type=\"" + shape + "</Shape></Shapes></Body>\n";
}

std::string Circle() { return "0\"><LocalPosition x=\"0\" y=\"0\"/><Density>1</Density><Radius>0.05</Radius>"; }

std::string Level(const std::string& bodies, const std::string& ropes = "")
{
    return "<Level version=\"1.8.0\"><World><Bodies>" + bodies + "</Bodies></World><Ropes>" + ropes +
           "</Ropes></Level>\n";
}

std::string ManyBodies(int count)
{
    std::string bodies;
    for (int i = 0; i < count; ++i)
        bodies += Body(-30.0f + float(i % 300) * 0.2f, -30.0f + float(i / 300) * 0.2f, Circle());
    return Level(bodies);
}

std::string HugePolygon(int vertices)
{
    std::string list = "2\"><LocalPosition x=\"0\" y=\"0\"/><Density>1</Density><Vertices>";
    for (int i = 0; i < vertices; ++i) {
        const double a = -2 * M_PI * i / vertices;
        list += "<Vertex x=\"" + std::to_string(std::cos(a)) + "\" y=\"" + std::to_string(std::sin(a)) + "\"/>";
    }
    return Level(Body(3.0f, 0.0f, list + "</Vertices>"));
}

std::string LongRope(int segments)
{
    std::string points;
    for (int i = 0; i <= segments; ++i)
        points += std::to_string(100 + (i % 100) * 8) + "," + std::to_string(100 + (i / 100) * 5) + ";";
    return Level("", "<RopeBody game_specific=\"da_rope_7\"><RopeData><DrawData>" + points +
                         "</DrawData></RopeData></RopeBody>");
}

struct SCase
{
    const char* name;
    std::function<std::string()> text;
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

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = Repetitions(argc, argv);
    bench::CWorkFolder folder("hostile_level_bench", {}, {});
    if (!folder.Enter())
        return 1;
    pindle::CGlobalOptions::Create();

    const SCase cases[] = {
        {"100,000 bodies", [] { return ManyBodies(100000); }},
        {"a polygon of 1,000,000 vertices", [] { return HugePolygon(1000000); }},
        {"a rope of 10,000 segments", [] { return LongRope(10000); }},
    };
    int status = 0;
    for (const SCase& c : cases) {
        const std::string text = c.text();
        std::ofstream("hostile.xml", std::ios::binary) << text;
        std::vector<double> times;
        bool refused = true;
        for (int r = 0; r < repetitions; ++r) {
            pindle::CPhysicsTask task;
            bool loaded = false;
            times.push_back(bench::Milliseconds([&] { loaded = task.LoadLevel("hostile.xml"); }));
            refused = refused && !loaded;
        }
        const double median = bench::Median(times);
        std::printf("%-34s %6.1f MB  median %8.1f ms  (range %.1f .. %.1f ms, %d runs)\n", c.name,
                    double(text.size()) / 1e6, median, *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), repetitions);
        bench::PrintGoal((std::string(c.name) + " refused").c_str(), median, bench::EGoal::kAtMost, kGoalMs, " ms");
        if (!refused) {
            std::printf("FAILED: %s was not refused\n", c.name);
            status = 1;
        }
    }
    pindle::CGlobalOptions::Destroy();
    return status;
}
