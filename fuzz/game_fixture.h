#pragma once
// The game's side of the fuzz targets: the graphics set up as the graphics task sets it up
// (1024 x 768 software device, the Direct3D factory, a screen surface), a working folder
// holding a copy of the game's pictures ("data/gfx", so that levels find their sprites; the
// brushes left out), a private home folder, a log listener that counts lines, and checks of a world.
// Everything is made once per process; the target runs in its own folder (scripts/fuzz.sh).

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/sprite_batch.h"
#include "vosk/gfx/gfxfactoryd3d.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixelscreend3d.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"

namespace fuzzsupport {

// Counts the lines of warning level and above since the last Reset.
struct CLineCounter : vosk::ILogListener
{
    int lines = 0;
    void OnLogMessage(const std::string&, int level) override { lines += level >= vosk::LOG_WARNING ? 1 : 0; }
};

inline CLineCounter& Lines()
{
    static CLineCounter counter;
    return counter;
}

// The folder, home, log and graphics, once.
inline void SetUpGame()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QuietLog();
    vosk::CLog::GetSingleton()->AddListener(&Lines());

    namespace fs = std::filesystem;
    const fs::path home = fs::current_path() / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    // The pictures, without the brushes: a drawing whose brush is missing is not painted, and
    // painting the strokes of a level's drawings (the graphics' work, fuzzed by brush_file)
    // would take most of each input's time.
    std::error_code ignored;
    fs::create_directories("data/gfx");
    fs::copy(fs::path(PINDLE_GAME_DIR) / "data/gfx", "data/gfx",
             fs::copy_options::recursive | fs::copy_options::skip_existing, ignored);
    for (const auto& entry : fs::recursive_directory_iterator("data/gfx", ignored))
        if (entry.path().filename().string().find("brush") != std::string::npos)
            fs::remove(entry.path(), ignored);

    // Kept for the whole run.
    static platform::gfx::CGfxSystem* system = platform::gfx::CGfxSystem::Create();
    static platform::gfx::CDevice* device = nullptr;
    static platform::gfx::CSpriteBatch* sprites = nullptr;
    platform::gfx::SPresentParams params;
    params.backBufferWidth = 1024;
    params.backBufferHeight = 768;
    if (system->CreateDevice(params, &device) != platform::gfx::EResult::Ok)
        std::abort();
    platform::gfx::CSpriteBatch::Create(device, &sprites);
    vosk::impl::CD3DDeviceInfo* info = vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo();
    info->device = device;
    info->useSpriteDevice = false;
    Gfx::SetGfxFactory(new vosk::CGfxFactoryD3D);
    static vosk::CPixelScreenD3D* screen = new vosk::CPixelScreenD3D;
    screen->SetDevice(device, sprites);
    vosk::SetScreenSurface(screen);
}

inline bool Finite(float v) { return std::isfinite(v); }

// No body of the world has a position, angle, velocity or mass that is not a finite number.
inline void CheckWorldFinite(b2World* world)
{
    FUZZ_CHECK(world);
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        FUZZ_CHECK(Finite(b->GetCenterPosition().x) && Finite(b->GetCenterPosition().y));
        FUZZ_CHECK(Finite(b->GetRotation()));
        FUZZ_CHECK(Finite(b->GetLinearVelocity().x) && Finite(b->GetLinearVelocity().y));
        FUZZ_CHECK(Finite(b->GetAngularVelocity()));
        FUZZ_CHECK(Finite(b->GetMass()));
    }
}

}  // namespace fuzzsupport

// The set-up runs before the first input, so that its time is not counted against one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::SetUpGame();
    return 0;
}
