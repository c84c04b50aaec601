// Runs the game's executable with SDL's disk audio driver on a start-up script that loads
// the task library "sdl_mixer", starts the audio task as "Audio" and plays a 440 Hz tone,
// then checks what reached the device: exit status 0, "Using audiodriver: disk" and no
// warning or error in log.txt, a peak sample magnitude above 4000 in out.raw. The same run
// without the effect must write zero samples only.
//
// The script also runs the lines given after the work folder (those that start the window and
// event tasks), and SIGTERM ends the run 1.5 s after the window was made: SDL turns it into a
// quit once its events are pumped (before SDL's video starts, SIGTERM would end the process,
// and a loaded machine may take long to get there).
//
// Arguments: <pindle executable> <work folder> [script line...]
// Exit status 0 when both runs pass.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/wav_writer.h"

namespace {

namespace fs = std::filesystem;

const int kRunMilliseconds = 1500;
const int kPeakWanted = 4000;

struct SOptions
{
    std::string pindle;
    fs::path work;
    std::vector<std::string> extraLines;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits up to ms for the child; true with its status when it has ended.
bool WaitFor(pid_t pid, int ms, int& status)
{
    for (int waited = 0; waited <= ms; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        Sleep(10);
    }
    return false;
}

// One run; false with the reason in error.
bool RunOnce(const SOptions& options, bool withEffect, std::string& error, std::string& summary)
{
    const fs::path folder = options.work / (withEffect ? "effect" : "silent");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    if (!testsupport::WriteBytes((folder / "tone.wav").string(), testsupport::ToneWav(22050, 11025, 440, 16000))) {
        error = "cannot write tone.wav";
        return false;
    }

    std::string lines = "taskload(sdl_mixer)\nstarttask(audio, Audio)\n";
    for (const std::string& line : options.extraLines)
        lines += line + "\n";
    if (withEffect)
        lines += "Audio::PlayEffect(tone.wav)\n";
    const fs::path script = folder / "start.txt";
    std::ofstream(script) << lines;

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "cannot start the program";
        return false;
    }
    if (pid == 0) {
        if (::chdir(folder.c_str()) == 0) {
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", "out.raw", 1);
            ::execl(options.pindle.c_str(), options.pindle.c_str(), "start.txt", static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }

    bool windowMade = false;
    for (int waited = 0; waited < 60000 && !windowMade; waited += 10) {
        int ended = 0;
        if (::waitpid(pid, &ended, WNOHANG) == pid) {
            error = "the program ended before it made its window";
            return false;
        }
        windowMade = ReadFile(folder / "log.txt").find("New window created") != std::string::npos;
        if (!windowMade)
            Sleep(10);
    }
    Sleep(kRunMilliseconds);
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor(pid, 60000, status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        error = "the program did not end";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFSIGNALED(status) ? "the program ended by signal " + std::to_string(WTERMSIG(status))
                                    : "the program exited with " + std::to_string(WEXITSTATUS(status));
        return false;
    }

    const std::string log = ReadFile(folder / "log.txt");
    if (log.find("Using audiodriver: disk\n") == std::string::npos) {
        error = "log.txt lacks \"Using audiodriver: disk\":\n" + log;
        return false;
    }
    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);) {
        if (line.compare(0, 4, "(!) ") == 0 || line.compare(0, 4, "<!> ") == 0) {
            error = "log.txt reports: " + line;
            return false;
        }
    }

    const std::string raw = ReadFile(folder / "out.raw");
    if (raw.size() < 2) {
        error = "out.raw holds no samples";
        return false;
    }
    int peak = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const int sample = std::int16_t(std::uint16_t(std::uint8_t(raw[i])) | (std::uint16_t(std::uint8_t(raw[i + 1])) << 8));
        peak = std::max(peak, std::abs(sample));
    }
    summary = std::string(withEffect ? "effect" : "silent") + ": " + std::to_string(raw.size() / 2) +
              " samples, peak " + std::to_string(peak);
    if (withEffect ? peak <= kPeakWanted : peak != 0) {
        error = summary + (withEffect ? ", wanted above " + std::to_string(kPeakWanted) : ", wanted 0");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <pindle> <work folder> [script line...]\n", argv[0]);
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    SOptions options;
    options.pindle = fs::absolute(argv[1]).string();
    options.work = fs::absolute(argv[2]);
    for (int i = 3; i < argc; ++i) {
        options.extraLines.push_back(argv[i]);
    }

    int failures = 0;
    for (bool withEffect : {true, false}) {
        std::string error, summary;
        if (RunOnce(options, withEffect, error, summary)) {
            std::printf("%s\n", summary.c_str());
        } else {
            std::fprintf(stderr, "%s run: %s\n", withEffect ? "effect" : "silent", error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
