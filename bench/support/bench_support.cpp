/*
 * Sets up what a game-level benchmark runs in and takes it down again: a temporary folder, the
 * application stepped on a clock moved by hand, and a device fed with recorded draws. CProgram
 * opens its script by a relative name, so a CWorkFolder must be written and entered before it is
 * made. CGameLoop and CProgram both install their clock before the application's Init and end
 * through the console's "quit". ReplayFrame draws through the deviceCalls table, which lets a
 * linked recorder swap in other functions.
 */
#include "support/bench_support.h"

#include <unistd.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameservices.h"
#include "platform/gfx/texture.h"
#include "support/started_tasks.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/input/mouse.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/desktopwidget.h"

namespace fs = std::filesystem;
using platform::gfx::CDevice;
using platform::gfx::EPrimitive;
using platform::gfx::EResult;
using platform::gfx::SVertex;

namespace bench {

namespace {

// Gives the member call the plain signature the table needs. In a link that wraps the device's
// function this call would land in the wrapper, so the recorder replaces the entry there.
EResult DrawPrimitive(CDevice* device, EPrimitive type, int count, const SVertex* vertices)
{
    return device->DrawPrimitive(type, count, vertices);
}

}  // namespace

// Constant-initialised, so it is ready before constructors of static objects in other files run
// and cannot overwrite what they put in. While the line entry is null, ReplayFrame leaves lines
// out.
SDeviceCalls deviceCalls = {&DrawPrimitive, nullptr};

const char* const kPlatformStartLines =
    "taskload(d3d)\n"
    "taskload(sdl_mixer)\n"
    "starttask(window, Window, 1000, 1024, 768)\n"
    "starttask(event, Event)\n"
    "starttask(gfx, Gfx, 900)\n"
    "d3d_use_sprite_device = 0\n"
    "starttask(audio, Audio)\n"
    "starttask(keyboard)\n"
    "starttask(mouse)\n"
    "starttask(ui, ui)\n";

const std::string kProgramStartLines = std::string(testsupport::kWindowStartLines) +
                                       "taskload(sdl_mixer)\n"
                                       "starttask(audio, Audio)\n";

double ThreadMs()
{
    timespec t;
    // Counts only the time this thread spends on a processor: sleeping and work done by other
    // threads do not show. 2 s and 500000 ns give 2000.5.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

bool IsQuickRun(int argc, char** argv)
{
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick = quick || std::strstr(argv[i], "min_time=0") != nullptr;
    return quick;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // 1, 2, 4, 9 give (2 + 4) / 2 = 3, while five values give the one at index 2. The vector came
    // by value, so the caller's order is kept.
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double UpperMedian(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // 1, 2, 4, 9 give 4, at index 2: the result is one of the values given, not a mean.
    return values[values.size() / 2];
}

CWorkFolder::CWorkFolder(const std::string& name, std::initializer_list<const char*> folders,
                         std::initializer_list<const char*> gameLinks)
{
    game = fs::absolute(fs::path(PINDLE_BENCH_SOURCE_DIR) / "../game");
    // The process id keeps benchmarks running at the same time apart.
    path = fs::temp_directory_path() / ("pindle_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(path / "home");
    for (const char* folder : folders)
        fs::create_directories(path / folder);
    // Made after the plain folders, so a link may sit inside one of them: "data/levels" needs
    // "data" to exist first.
    for (const char* link : gameLinks)
        fs::create_directory_symlink(game / link, path / link);
    // The final 1 replaces values already set, for the whole process, so the folder must be made
    // before anything reads these variables.
    const fs::path home = path / "home";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
}

CWorkFolder::~CWorkFolder()
{
    // The error-code overloads keep a failed clean-up from throwing out of the destructor.
    // remove_all deletes the links themselves and does not follow them, so the game's data stays.
    std::error_code ignored;
    if (!previous.empty())
        fs::current_path(previous, ignored);
    fs::remove_all(path, ignored);
}

void CWorkFolder::Write(const std::string& file, const std::string& text) const
{
    std::ofstream(path / file) << text;
}

bool CWorkFolder::Enter()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    fs::current_path(path, error);
    if (error) {
        std::fprintf(stderr, "cannot enter %s\n", path.c_str());
        return false;
    }
    // Stored only after the move succeeded, so after a failed Enter the destructor does not change
    // folder.
    previous = current;
    return true;
}

CGameLoop::CGameLoop(const std::string& script, bool gameServices) : clock(new CPassClock)
{
    SDL_Init(SDL_INIT_NOPARACHUTE);
    vosk::globalTimeSource = clock;
    if (gameServices) {
        // The hooks are set before Init, so they are in place when the application starts up.
        vosk::SApplicationHooks hooks;
        hooks.start = pindle::StartGameServices;
        hooks.end = pindle::StopGameServices;
        application.SetHooks(hooks);
    }
    application.Init({script});
}

bool CGameLoop::Step()
{
    // About one frame at 60 per second, however long the pass really takes: the first step runs at
    // 1017 ms.
    clock->Advance(17);
    return application.Step();
}

void CGameLoop::Quit()
{
    if (!running)
        return;
    // Cleared first, so an explicit Quit followed by the destructor shuts down once.
    running = false;
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    // The clock keeps moving while the application winds down, so whatever waits on time can
    // finish.
    while (application.Step())
        clock->Advance(17);
    application.Shutdown();
}

CProgram::CProgram(CPassClock* clock) : clock(clock)
{
    vosk::globalTimeSource = clock;
    application.reset(new vosk::CApplication);
    application->Init({"start.txt"});
    Pass();  // the tasks start
    // Looked up after the first pass, because the tasks start in it. The cast gives null both for
    // a missing task and for one of another type.
    gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
    audio = vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio") != nullptr;
}

CProgram::~CProgram()
{
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    // Bounded, so a task that keeps running cannot hold the benchmark: 100 passes are 1.7 s of
    // clock time.
    for (int i = 0; i < 100 && Pass(); ++i) {
    }
    application->Shutdown();
    application.reset();
    testsupport::EndStartedTasks({"Audio", "Gfx", "Event", "Window"});
}

bool CProgram::Pass()
{
    clock->Advance(17);
    return application->Step();
}

int CountBodies(b2World* world)
{
    int count = 0;
    // The world's list includes the ground body, which adds 0 here.
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        count += body != world->GetGroundBody();
    return count;
}

std::string BusiestLevel(const CWorkFolder& folder, int& bodies)
{
    std::vector<std::string> levels;
    std::error_code error;
    // The files are listed in the game's folder but named relative to the working folder, which
    // must be entered for them to load. An unreadable folder gives an empty range, not an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.game / "data/levels", error))
        if (entry.path().extension() == ".xml")
            levels.push_back("data/levels/" + entry.path().filename().string());
    // Directory order is unspecified; sorting makes the choice among equals repeatable.
    std::sort(levels.begin(), levels.end());
    std::string best;
    bodies = -1;
    for (const std::string& level : levels) {
        pindle::CPhysicsTask task;
        // Strictly greater keeps the first of equals: counts 12, 30, 30 choose the second level.
        // Starting from -1 lets a level with no bodies win over none.
        if (task.LoadLevel(level) && CountBodies(task.GetWorld()) > bodies) {
            bodies = CountBodies(task.GetWorld());
            best = level;
        }
    }
    return best;
}

void EndEditorTask(pindle::CLevelEditorTask* editor)
{
    // Stopped before it is deleted, and the shared objects go after it. The caller's pointer is
    // dead afterwards.
    editor->Stop();
    delete editor;
    delete pindle::CBlackFaderUpdator::GetExisting();
    vosk::ui::CDesktopWidget::Delete();
    vosk::CMouse::Delete();
    pindle::CCameraAnimator::DeleteSingleton();
}

bool StartVideo(int width, int height)
{
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0 || !SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE)) {
        std::fprintf(stderr, "no dummy video surface: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

vosk::CTaskGfxD3D* StartGraphicsTask()
{
    auto* gfx = new vosk::CTaskGfxD3D;
    if (!gfx->Init() || !gfx->GetDevice()) {
        std::fprintf(stderr, "the graphics task made no device\n");
        return nullptr;
    }
    vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->useSpriteDevice = false;
    gfx->GetDevice()->SetRasterThreads(1);
    return gfx;
}

// A list takes three vertices per triangle, other types share edges as a strip does: two triangles
// need 6 or 4.
int VertexCount(EPrimitive type, int count) { return type == EPrimitive::TriangleList ? 3 * count : count + 2; }

void BeginFrame(CDevice* device)
{
    using namespace platform::gfx;
    device->Clear(nullptr, 0, 0xff000000u);
    device->BeginScene();
    device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    device->SetSamplerFilter(0, EFilter::Linear, EFilter::Linear, EFilter::Off);
    device->SetAlphaOp(0, EStageOp::Modulate);
    // Each pixel becomes source × alpha + destination × (1 - alpha), so the order of draws
    // matters.
    device->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
}

void ReplayFrame(CDevice* device, const std::vector<SDraw>& draws,
                 const std::function<platform::gfx::CTexture*(std::size_t)>& textureOf)
{
    // Drawn whole: the device would otherwise draw only where the frame differs from the last
    // one presented, which is most often the engine's frame just recorded.
    device->RedrawWholeNextFrame();
    BeginFrame(device);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const SDraw& d = draws[i];
        if (d.line) {
            if (deviceCalls.drawLinePixels)
                deviceCalls.drawLinePixels(device, d.pixels, d.color);
            continue;
        }
        // The index counts line draws too, so it matches the position in draws. Without textureOf
        // the recorded pointer is used, and that texture must still be alive.
        device->SetTexture(0, textureOf ? textureOf(i) : d.texture);
        deviceCalls.drawPrimitive(device, d.type, d.count, d.vertices.data());
    }
    device->EndScene();
    device->Present();
}

std::size_t DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    std::size_t differing = 0;
    // Surplus pixels of the longer buffer are not counted, so 0 means equal only when the sizes
    // match.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

}  // namespace bench
