// Presents frames of known content in a real X window (run under Xvfb by
// scripts/xvfb_check.sh), grabs the window with xwd and compares the grab with the
// device's back buffer: exactly at the back buffer's size, block by block when scaled.
// Argument: a folder for the grabs. Exit status 0 when every comparison holds.
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/line.h"
#include "platform/gfx/texture.h"
#include "xwd_grab.h"

namespace {

using namespace platform::gfx;
using xvfbcheck::CDeadline;
using xvfbcheck::GrabWindow;
using xvfbcheck::SGrab;

// The longest wait for the window to show a frame, for a machine loaded several times over.
const int kWaitSeconds = 60;

// Grabs the window into name.xwd and keeps a PNG copy (name.png) for a look at failures.
bool Grab(Window window, const std::string& folder, const std::string& name, SGrab& out)
{
    if (!GrabWindow(window, folder + "/" + name + ".xwd", out)) {
        std::printf("xwd could not grab the window for %s\n", name.c_str());
        return false;
    }
    xvfbcheck::WritePng(out, folder + "/" + name + ".png");
    return true;
}

CTexture* Texture(CDevice* d, int w, int h, uint32_t (*texel)(int, int))
{
    CTexture* t = nullptr;
    d->CreateTexture(w, h, 1, &t);
    SLockedRect lr;
    t->LockRect(0, lr, nullptr, kLockDiscard);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] = texel(x, y);
    t->UnlockRect(0);
    return t;
}

void Quad(CDevice* d, CTexture* t, float x0, float y0, float w, float h, float angle, uint32_t color)
{
    const int tw = t->Width(), th = t->Height();
    float cx[4] = {x0, x0, x0 + w, x0 + w}, cy[4] = {y0 + h, y0, y0 + h, y0};
    const float mx = x0 + w / 2, my = y0 + h / 2, c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        const float dx = cx[i] - mx, dy = cy[i] - my;
        cx[i] = mx + c * dx - s * dy;
        cy[i] = my + s * dx + c * dy;
    }
    const float us[4] = {0.5f / tw, 0.5f / tw, (tw + 0.5f) / tw, (tw + 0.5f) / tw};
    const float vs[4] = {(th + 0.5f) / th, 0.5f / th, (th + 0.5f) / th, 0.5f / th};
    SVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {cx[i] / 512 - 1, 1 - cy[i] / 384, 1, color, us[i], vs[i]};
    d->SetTexture(0, t);
    d->SetSamplerFilter(0, EFilter::Linear, EFilter::Linear, EFilter::Off);
    d->SetAlphaOp(0, EStageOp::Modulate);
    d->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    d->SetBlendFunc(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
    d->DrawPrimitive(EPrimitive::TriangleStrip, 2, v);
}

// Background gradient, turned and tinted translucent quads, a line strip, four flat blocks.
void DrawFrame(CDevice* d, CTexture* back, CTexture* sprite, CLine* line)
{
    d->SetCullMode(ECull::Off);
    d->SetSamplerAddress(0, EAddress::Clamp, EAddress::Clamp);
    d->Clear(nullptr, 0, 0xff000000u);
    d->BeginScene();
    Quad(d, back, 0, 0, 1024, 768, 0, 0xffffffffu);
    for (int i = 0; i < 40; ++i)
        Quad(d, sprite, float(40 + (i * 83) % 900), float(30 + (i * 57) % 650), 48.0f + float(i), 48.0f + float(i),
             float(i) * 0.3f, i % 2 ? 0xc0ff8040u : 0xffffffffu);
    const SPointF pts[4] = {{10, 700}, {500, 600}, {1000, 740}, {10, 700}};
    line->Draw(pts, 4, 0xffffff00u);
    const uint32_t flat[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    for (int i = 0; i < 4; ++i) {
        const SRect r{100 + 200 * i, 300, 260 + 200 * i, 460};
        d->Clear(&r, 1, flat[i]);
    }
    d->EndScene();
    d->Present();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    // A busy machine may take a moment before the new server takes connections.
    bool up = false;
    for (const CDeadline deadline(kWaitSeconds); !up;) {
        up = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (up || !deadline.Open())
            break;
        SDL_Delay(200);
    }
    if (!up) {
        std::printf("SDL_Init failed for %d s: %s\n", kWaitSeconds, SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(1024, 768, 0, SDL_SWSURFACE);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!screen || SDL_GetWMInfo(&wm) != 1 || wm.subsystem != SDL_SYSWM_X11) {
        std::printf("no X11 window: %s\n", SDL_GetError());
        return 1;
    }
    CGfxSystem* system = CGfxSystem::Create();
    CDevice* device = nullptr;
    SPresentParams params;
    params.backBufferWidth = 1024;
    params.backBufferHeight = 768;
    system->CreateDevice(params, &device);
    CTexture* back = Texture(device, 256, 192, [](int x, int y) {
        return 0xff000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t((x * y) & 0xff);
    });
    CTexture* sprite = Texture(device, 32, 32, [](int x, int y) {
        const uint32_t a = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 200 ? 255u : 90u;
        return (a << 24) | (((x / 4 + y / 4) % 2) ? 0xf0e020u : 0x2040f0u);
    });
    CLine* line = nullptr;
    CLine::Create(device, &line);

    int failures = 0;
    DrawFrame(device, back, sprite, line);
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    device->ReadBackBuffer(expected, w, h);
    SGrab grab;
    int mismatched = -1;
    // Grabs until the window shows the back buffer.
    for (const CDeadline deadline(kWaitSeconds); mismatched != 0 && deadline.Open();) {
        SDL_Delay(100);
        SDL_PumpEvents();
        if (!Grab(wm.info.x11.window, folder, "same_size", grab) || grab.width != w || grab.height != h)
            continue;
        mismatched = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            mismatched += (expected[i] & 0xffffffu) != grab.rgb[i];
    }
    std::printf("window 1024 x 768: %s (%d pixels differ from the back buffer)\n", mismatched == 0 ? "ok" : "FAILED",
                mismatched);
    failures += mismatched != 0;

    // A 640 x 480 window shows the frame scaled: the flat blocks keep their colours.
    screen = SDL_SetVideoMode(640, 480, 0, SDL_SWSURFACE);
    SDL_GetWMInfo(&wm);
    DrawFrame(device, back, sprite, line);
    int wrongBlocks = -1;
    for (const CDeadline deadline(kWaitSeconds); wrongBlocks != 0 && deadline.Open();) {
        SDL_Delay(100);
        SDL_PumpEvents();
        if (!Grab(wm.info.x11.window, folder, "scaled", grab) || grab.width != 640 || grab.height != 480)
            continue;
        wrongBlocks = 0;
        const uint32_t flat[4] = {0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu};
        for (int i = 0; i < 4; ++i)  // block i spans x 100+200i .. 260+200i, y 300 .. 460 at 1024 x 768
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const double bx = (x + 0.5) * 1.6, by = (y + 0.5) * 1.6;
                    if (bx > 102 + 200 * i && bx < 258 + 200 * i && by > 302 && by < 458)
                        wrongBlocks += grab.rgb[size_t(y) * 640 + size_t(x)] != flat[i];
                }
    }
    std::printf("window 640 x 480: %s (%d pixels inside the flat blocks are off)\n", wrongBlocks == 0 ? "ok" : "FAILED",
                wrongBlocks);
    failures += wrongBlocks != 0;

    line->Release();
    back->Release();
    sprite->Release();
    device->Release();
    system->Release();
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
