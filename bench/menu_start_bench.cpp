// The start of the game's title screen: a fresh process per sample, from its start to the
// first frame of the menu scene, beside the engine alone on the same tasks and the raw
// decoding of the menu's pictures.
//
// Each sample is a new child process (this executable again, with "--child"), run in a private
// working folder whose "data" is the game's, on SDL's dummy video and audio drivers, with a
// clock that moves 17 ms a kernel pass (so the graphics task draws on every pass and no pass
// waits for the next frame's time):
//   menu    the platform tasks of the shipped start-up script (window 1024 x 768, events,
//           graphics, audio, keyboard, mouse, interface) and the game's manager started on the
//           title screen without intro ('starttask(pindle, Game, "Menu")'); timed from just
//           before the child is made to its first presented frame (the child writes a line
//           on its pipe then, with the processor time it has used, all its threads; it
//           checks that the menu scene is what that frame shows). After 300 frames more the
//           child reports its peak resident memory (VmHWM).
//   engine  the same tasks without the game: to the first presented frame.
//   decode  in this process, libpng's own reader decoding every picture the menu scene shows
//           (its background, branches, clouds, edges, apple and black hole, the menu buttons,
//           the login area, the fonts, and the fade picture the manager loads before its
//           first frame; the other fade pictures and the brushes wait for later frames) into
//           RGBA memory.
// The three kinds of samples are interleaved. Printed: medians (with the range) of each, of the
// children's processor time beside their wall time, the menu's VmHWM, and the ratio of the
// menu's start to the engine's plus the decoding.
// Goals: the menu's first frame within 200 ms of processor time (what the start costs, on a
// quiet core its wall time too) and within 300 ms of wall time (a busy neighbouring core shares
// the caches and the memory bus), VmHWM at most 100 MB, the ratio at most 2; an unmet goal is
// printed as "GOAL NOT MET" (the exit status stays 0). Exit status 1 when a child fails or its
// first frame is not the menu scene.
//
// The game's fonts are built files (pindle_fonts); without them the menu would start without its
// texts, faster than a player's: the benchmark refuses to run then (exit status 1).
//
// Usage: menu_start_bench [--samples N] [--benchmark_min_time=0]   (the smoke run: 1 sample)

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/ui/cmainmenutaskimpl.h"
#include "pindle_full/ui/cpindlemainmenutask.h"
#include "support/bench_support.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/taskfactory.h"

namespace fs = std::filesystem;

namespace {

const char* const kMenuLine = "starttask(pindle, Game, \"Menu\")\n";
const unsigned int kFramesForMemory = 300;
const double kGoalStartProcessorMs = 200.0;
const double kGoalStartWallMs = 300.0;
const double kGoalMemoryMb = 100.0;
const double kGoalRatio = 2.0;

long ReadVmHwmKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// True when the game's manager shows the title screen's scene.
bool MenuSceneShown()
{
    auto* manager =
        dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
    auto* menu = manager ? dynamic_cast<pindle::CPindleMainMenuTask*>(manager->GetSubTask()) : nullptr;
    const pindle::CPindleMainMenuTask::CPindleMainMenuTaskImpl* impl = menu ? menu->GetImpl() : nullptr;
    return impl && impl->GetMenuWindow() && impl->GetBackground() && !impl->GetLogoScreen() &&
           !impl->GetWelcomeScreen();
}

// The child: runs the script to its first frame ("first <processor ms>" on standard output),
// then to 300 frames more ("vmhwm <kB>").
int RunChild(const std::string& kind)
{
    int status = 0;
    {
        bench::CGameLoop loop(kind + ".txt", true);
        bool running = true;
        while (running && vosk::CTaskGfx::GetFramesDrawn() == 0)
            running = loop.Step();
        if (!running || (kind == "menu" && !MenuSceneShown())) {
            std::fprintf(stderr, "%s: the first frame is not the expected scene\n", kind.c_str());
            status = 1;
        } else {
            std::printf("first %.3f\n", bench::ProcessMs());
            std::fflush(stdout);
            const unsigned int first = vosk::CTaskGfx::GetFramesDrawn();
            while (running && vosk::CTaskGfx::GetFramesDrawn() < first + kFramesForMemory)
                running = loop.Step();
            std::printf("vmhwm %ld\n", ReadVmHwmKb());
            std::fflush(stdout);
        }
        loop.Quit();
    }
    SDL_Quit();
    return status;
}

struct SChildResult
{
    bool ok = false;
    double firstFrameMs = 0;
    double firstFrameProcessorMs = 0;
    long vmHwmKb = -1;
};

// One fresh child of the kind; the time from just before its creation to its "first" line, and
// the processor time the child had used then.
SChildResult RunSample(const std::string& self, const fs::path& folder, const std::string& kind)
{
    SChildResult result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::close(fds[1]);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(1);
        ::execl(self.c_str(), self.c_str(), "--child", kind.c_str(), static_cast<char*>(nullptr));
        ::_exit(1);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return result;
    }
    std::string pending;
    char buffer[256];
    bool first = false;
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, std::size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("first ", 0) == 0 && !first) {
                first = true;
                result.firstFrameMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                result.firstFrameProcessorMs = std::atof(line.c_str() + 6);
            } else if (line.rfind("vmhwm ", 0) == 0) {
                result.vmHwmKb = std::atol(line.c_str() + 6);
            }
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.ok = first && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

const char* const kFonts[] = {"data/gfx/font_mirrel_green", "data/gfx/font_mirrel_green_small"};

// The pictures the menu scene shows and the manager loads at its start.
std::vector<fs::path> MenuPictures(const fs::path& game)
{
    std::vector<fs::path> pictures;
    for (const char* folder : {"data/gfx/ui", "data/gfx"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(game / folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".png")
                continue;
            for (const char* prefix :
                 {"main_menu_", "mainmenu_text_button_", "title_fader_00", "font_mirrel_green"})
                if (name.rfind(prefix, 0) == 0)
                    pictures.push_back(entry.path());
        }
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// Decodes every picture with libpng into RGBA; the time in ms, or a negative value on failure.
double DecodePictures(const std::vector<fs::path>& pictures, std::size_t& bytes)
{
    bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<unsigned char> pixels;
    for (const fs::path& picture : pictures) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, picture.c_str()))
            return -1;
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return -1;
        bytes += pixels.size();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void PrintRow(const char* what, const std::vector<double>& values, const char* unit)
{
    std::printf("  %-34s median %8.2f %s  (%.2f to %.2f, %zu samples)\n", what, bench::Median(values), unit,
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
                values.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);

    int samples = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            samples = std::max(1, std::atoi(argv[++i]));
    }
    if (bench::IsQuickRun(argc, argv))
        samples = 1;
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::string self = fs::canonical("/proc/self/exe").string();
    bench::CWorkFolder folder("menu_start_bench");
    folder.Write("engine.txt", bench::kPlatformStartLines);
    folder.Write("menu.txt", std::string(bench::kPlatformStartLines) + kMenuLine);
    for (const char* font : kFonts) {
        for (const char* extension : {".ogf", ".png"}) {
            if (!fs::is_regular_file(folder.game / (std::string(font) + extension))) {
                std::fprintf(stderr, "the menu's font %s%s is missing (build pindle_fonts)\n", font, extension);
                return 1;
            }
        }
    }
    const std::vector<fs::path> pictures = MenuPictures(folder.game);
    if (pictures.empty()) {
        std::fprintf(stderr, "no menu pictures in %s\n", folder.game.c_str());
        return 1;
    }

    std::vector<double> menuMs, engineMs, decodeMs, memoryMb, menuProcessorMs, engineProcessorMs;
    std::size_t decodedBytes = 0;
    for (int i = 0; i < samples; ++i) {
        // The order changes from sample to sample, so load weighs on every kind alike.
        for (int k = 0; k < 3; ++k) {
            const int kind = (k + i) % 3;
            if (kind == 2) {
                const double ms = DecodePictures(pictures, decodedBytes);
                if (ms < 0) {
                    std::fprintf(stderr, "libpng could not decode a menu picture\n");
                    return 1;
                }
                decodeMs.push_back(ms);
                continue;
            }
            const std::string name = kind == 0 ? "menu" : "engine";
            const SChildResult result = RunSample(self, folder.path, name);
            if (!result.ok) {
                std::fprintf(stderr, "the %s child failed (log: %s)\n", name.c_str(),
                             (folder.path / "log.txt").c_str());
                return 1;
            }
            (kind == 0 ? menuMs : engineMs).push_back(result.firstFrameMs);
            (kind == 0 ? menuProcessorMs : engineProcessorMs).push_back(result.firstFrameProcessorMs);
            if (kind == 0)
                memoryMb.push_back(double(result.vmHwmKb) / 1024.0);
        }
    }

    const double menu = bench::Median(menuMs), engine = bench::Median(engineMs), decode = bench::Median(decodeMs);
    const double memory = bench::Median(memoryMb);
    std::printf("Title screen start, a fresh process per sample (%zu menu pictures, %.1f MB of RGBA):\n",
                pictures.size(), double(decodedBytes) / (1024.0 * 1024.0));
    PrintRow("menu: start to its first frame", menuMs, "ms");
    PrintRow("  its processor time", menuProcessorMs, "ms");
    PrintRow("engine alone: start to first frame", engineMs, "ms");
    PrintRow("  its processor time", engineProcessorMs, "ms");
    PrintRow("libpng: the menu's pictures", decodeMs, "ms");
    PrintRow("menu: VmHWM after 300 frames", memoryMb, "MB");
    bench::PrintGoal("menu: start to its first frame, processor time", bench::Median(menuProcessorMs),
                     bench::EGoal::kAtMost, kGoalStartProcessorMs, " ms");
    bench::PrintGoal("menu: start to its first frame, wall time", menu, bench::EGoal::kAtMost, kGoalStartWallMs,
                     " ms");
    bench::PrintGoal("menu: VmHWM", memory, bench::EGoal::kAtMost, kGoalMemoryMb, " MB");
    bench::PrintRatioGoal("ratio menu / (engine + decode)", menu, engine + decode, bench::EGoal::kAtMost, kGoalRatio);
    return 0;
}
