#pragma once
// What the game-level benchmarks share: a private working folder over the game's data, the
// clock they set, the game's loop started on a script, the graphics task made on its own,
// the smoke-run switch, medians and timing, and the replay of a recorded frame straight to
// the device with the back buffers compared. The device's drawing calls of a frame are
// recorded by draw_recorder.h, in the benchmarks whose link wraps them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/raster/command_list.h"
#include "vosk/tasks/application.h"
#include "vosk/utils/timer/globaltime.h"

class b2World;
namespace pindle {
class CLevelEditorTask;
}
namespace vosk {
class CTaskGfxD3D;
}

namespace bench {

// The platform tasks of the game's start-up script, one line each: the task libraries, the
// window (1024 x 768), events, graphics (sprites drawn as quads through the device), audio,
// keyboard, mouse and the interface.
extern const char* const kPlatformStartLines;
// The start-up script of a program with the window (1024 x 768), events, graphics (no sprite
// device) and audio tasks only.
extern const std::string kProgramStartLines;

// True for the smoke run (--benchmark_min_time=0): a few frames or runs only.
bool IsQuickRun(int argc, char** argv);

// The middle value; for an even count the mean of the two middle ones; 0 for none.
double Median(std::vector<double> values);
// The middle value; for an even count the upper of the two middle ones.
double UpperMedian(std::vector<double> values);

// The calling thread's processor time in milliseconds.
double ThreadMs();

template <class F>
double Milliseconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The time the benchmark sets: it moves only when told (from 1000 ms).
class CPassClock : public vosk::IGlobalTimerImpl
{
public:
    std::uint32_t GetTicks() override { return now; }
    void Advance(std::uint32_t ms) { now += ms; }

private:
    std::uint32_t now = 1000;
};

// A private working folder "pindle_<name>_<pid>" in the system's temporary folder, with
// "home" and links to the given folders of the game's (by default only "data"), so nothing
// is written into the tree; HOME and the XDG data, configuration and documents folders point
// into home. Removed at the end (after leaving it, when it was entered).
class CWorkFolder
{
public:
    explicit CWorkFolder(const std::string& name, std::initializer_list<const char*> folders = {},
                         std::initializer_list<const char*> gameLinks = {"data"});
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // Writes a file of the folder (a start-up script).
    void Write(const std::string& file, const std::string& text) const;
    // Makes the folder the working folder; false (with a line on the error output) if it
    // cannot be entered.
    bool Enter();

    std::filesystem::path game, path;

private:
    std::filesystem::path previous;
};

// The game's own loop: SDL (without parachute), a pass clock as the global time source and
// the application started on the script (with the game's services when asked). The caller
// ends SDL after Quit.
class CGameLoop
{
public:
    CGameLoop(const std::string& script, bool gameServices);
    ~CGameLoop() { Quit(); }
    CGameLoop(const CGameLoop&) = delete;
    CGameLoop& operator=(const CGameLoop&) = delete;

    // The clock 17 ms on, then one pass of the kernel; false once the application ends.
    bool Step();
    // "quit" through the console, the kernel run to its end, the application shut down.
    void Quit();

    CPassClock* clock;
    vosk::CApplication application;

private:
    bool running = true;
};

// The program started from the start-up script "start.txt" of the working folder on the
// clock (which it owns): the kernel with its tasks and the global console, as the game runs,
// with one pass made (the tasks start). Ended with "quit" through the console, at most 100
// passes, the shutdown, the window, event, graphics and audio tasks deleted, the kernel and
// the application factory with them.
class CProgram
{
public:
    explicit CProgram(CPassClock* clock);
    ~CProgram();
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // The clock 17 ms on, then one pass of the kernel; false once the application ends.
    bool Pass();

    CPassClock* clock;
    std::unique_ptr<vosk::CApplication> application;
    vosk::CTaskGfxD3D* gfx = nullptr;  // the started graphics task (null when there is none)
    bool audio = false;                // whether the audio task started
};

// The bodies of the world but its ground.
int CountBodies(b2World* world);
// The shipped level (data/levels of the game, as the working folder sees it) with the most
// bodies, the first by name among equals, with its body count; "" and -1 when none loads.
std::string BusiestLevel(const CWorkFolder& folder, int& bodies);

// The level editor task stopped and deleted with what it leaves behind: the black fader, the
// desktop, the mouse and the camera animator.
void EndEditorTask(pindle::CLevelEditorTask* editor);

// SDL's video (without parachute) on a 32-bit software surface of the size, on the dummy
// driver unless another is set; false (with a line on the error output) when there is none.
bool StartVideo(int width, int height);
// The graphics task made on the video surface, drawing sprites as quads through the device
// (as the game's start-up script sets it) with one drawing thread; null (with a line on the
// error output) when it makes no device. The caller stops and deletes it.
vosk::CTaskGfxD3D* StartGraphicsTask();

// One drawing call of a frame: a primitive with its bound texture, or the pixels of a line.
struct SDraw
{
    bool line = false;
    platform::gfx::CTexture* texture = nullptr;
    platform::gfx::EPrimitive type = platform::gfx::EPrimitive::TriangleStrip;
    int count = 0;
    std::vector<platform::gfx::SVertex> vertices;
    std::vector<platform::gfx::raster::SLinePixel> pixels;
    std::uint32_t color = 0;

    bool IsQuad() const { return !line && type == platform::gfx::EPrimitive::TriangleStrip && count == 2; }
};

int VertexCount(platform::gfx::EPrimitive type, int count);

// The device's own drawing calls; past the recorder's wrappers where the link has them. The
// device draws line pixels only for its own surfaces: the call is there with the recorder,
// the only source of line draws.
struct SDeviceCalls
{
    platform::gfx::EResult (*drawPrimitive)(platform::gfx::CDevice*, platform::gfx::EPrimitive, int,
                                            const platform::gfx::SVertex*);
    platform::gfx::EResult (*drawLinePixels)(platform::gfx::CDevice*,
                                             const std::vector<platform::gfx::raster::SLinePixel>&, std::uint32_t);
};
extern SDeviceCalls deviceCalls;

// A frame begun as the screen surface begins it: the clear to black, the scene, the drawing
// states (alpha blending, linear filtering, modulated alpha) set once.
void BeginFrame(platform::gfx::CDevice* device);

// The draws straight to the device as the screen surface draws them, the frame drawn whole
// (not only where it differs from the last one): BeginFrame, the texture
// bound per draw (the draw's own, or
// what textureOf gives for its index), the end and the present.
void ReplayFrame(platform::gfx::CDevice* device, const std::vector<SDraw>& draws,
                 const std::function<platform::gfx::CTexture*(std::size_t)>& textureOf = nullptr);

// How many pixels of two back buffers differ, over the length they share.
std::size_t DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

}  // namespace bench
