// Scanning a "My Solutions" folder of 500 solution files of the busiest shipped level (long
// recordings after the statistics) with the game's scan, beside the raw layer on the same
// files: std::getline up to "</LevelStats>" and the statistics tag parsed by pugixml. Prints
// the medians and the scan / raw ratio; the two sides' repetitions are interleaved. Goal: no
// slower than the raw layer, 1x at most ("GOAL NOT MET" when missed, the exit status stays 0).
// Fails (exit status 1) when the scan does not take every file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "goals.h"
#include "interleaved_runs.h"
#include "pindle_full/solutionscan.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/utils/files/directorylisting.h"

namespace {

const int kFiles = 500;

struct CFolder
{
    std::filesystem::path path;
    CFolder()
    {
        path = std::filesystem::temp_directory_path() / ("pindle_solution_scan_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream out(path / ("solution_" + std::to_string(1000 + i) + ".xml"));
            out << "<Playback version=\"1.3.1\">\n  <Level>\n    data/levels/pebble_parade.xml\n  </Level>\n"
                << "  <LevelStats clicked_ball=\"0\" drawing_under_the_ball=\"1\" drawn_objects=\"" << i % 4
                << "\" drawn_pins=\"2\" drawn_ropes=\"0\" erased_objects=\"0\" has_awesome_solution=\"0\" time=\""
                << 9000 + i << "\" >\n  </LevelStats>\n  <Recording>\n";
            for (int f = 0; f < 600; ++f)
                out << "    <Frame t=\"" << f * 16 << "\" x=\"" << f % 1024 << "\" y=\"" << f % 768 << "\" />\n";
            out << "  </Recording>\n</Playback>\n";
        }
    }
    ~CFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const CFolder& Folder()
{
    static CFolder folder;
    return folder;
}

void BM_Scan_Game(benchmark::State& state)
{
    const std::string folder = Folder().path.string();
    for (auto _ : state) {
        pindle::CSolutionManager manager;
        pindle::ScanSolutionFolder(folder, manager);
        benchmark::DoNotOptimize(manager.GetSolutions().size());
    }
}

void BM_Scan_Raw(benchmark::State& state)
{
    const std::string folder = Folder().path.string();
    for (auto _ : state) {
        vosk::CDirectoryListing listing;
        listing.ReadFoldersAndFiles(folder + "/*.xml");
        long objects = 0;
        while (!listing.IsEnd()) {
            std::ifstream in(folder + "/" + listing.GetNext());
            std::string line, stats;
            while (std::getline(in, line)) {
                if (line.find("<LevelStats") != std::string::npos || line.find("</LevelStats>") != std::string::npos)
                    stats += line;
                if (line.find("</LevelStats>") != std::string::npos)
                    break;
            }
            pugi::xml_document doc;
            doc.load_string(stats.c_str());
            objects += doc.child("LevelStats").attribute("drawn_objects").as_int();
        }
        benchmark::DoNotOptimize(objects);
    }
}

BENCHMARK(BM_Scan_Game)->Repetitions(9);
BENCHMARK(BM_Scan_Raw)->Repetitions(9);

}  // namespace

int main(int argc, char** argv)
{
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    pindle::CSolutionManager check;
    pindle::ScanSolutionFolder(Folder().path.string(), check);
    if (check.GetLevelSolutions("data/levels/pebble_parade.xml").size() != static_cast<size_t>(kFiles)) {
        std::fprintf(stderr, "the scan missed files\n");
        return 1;
    }
    // Wall-clock time: the scan's work is reading files as much as parsing them.
    bench::CMedianReporter reporter(bench::CMedianReporter::kRealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double game = reporter.Median("BM_Scan_Game"), raw = reporter.Median("BM_Scan_Raw");
    std::printf("\n%d solution files, medians of %zu and %zu interleaved repetitions: game %.0f ns, raw %.0f ns\n",
                kFiles, reporter.Count("BM_Scan_Game"), reporter.Count("BM_Scan_Raw"), game, raw);
    bench::PrintRatioGoal("solution scan: game / raw", game, raw, bench::EGoal::kAtMost, 1);
    benchmark::Shutdown();
    return 0;
}
