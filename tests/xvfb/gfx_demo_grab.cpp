// Looks at a grab of the graphics demo's window (an XWD dump) against the picture the window
// should show, which this program makes itself: it runs the demo's start-up script
// "gfxtest.txt" in a copy of game/ on SDL's dummy video driver, so the device presents the
// same frame into a window surface of the same size in memory, with the demo's turning
// sprite at the angle that fits the grab best (the running program turns it a little every
// kernel pass, so the grab's angle is found: first from where the sprite's green lies about
// its pivot, then by trying angles around that). Holds when
//   - every 16 x 16 block of the grab has its mean within 8 of the expected picture's, in
//     each channel;
//   - the gradient shows where nothing covers it: red x / 3, green 2 y, blue x mod 128 +
//     y mod 128 (each modulo 256) at points (x, y) of the 1024 x 768 drawing where it runs
//     smoothly, shown scaled to the window;
//   - the rotation tester's green shows, and only within 142 pixels (scaled) of its pivot
//     (120, 220), about which it turns.
// Arguments: <grab.xwd> <a copy of game/ to run in> <folder for the pictures>. It writes
// <grab>.png and <grab>_expected.png there for a look. Exit status 0 when all hold; what
// failed goes to stderr.
#include <SDL/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pindle_full/gameservices.h"
#include "support/fake_clock.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/testtaskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/taskfactory.h"
#include "xwd_grab.h"

namespace {

using xvfbcheck::SGrab;

constexpr int kBlock = 16;
constexpr double kPivotX = 120, kPivotY = 220, kReach = 142;

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xff); }

bool IsTesterGreen(uint32_t c) { return Channel(c, 16) <= 40 && Channel(c, 8) >= 200 && Channel(c, 0) <= 40; }

// Mean red, green and blue of each block, rows of blocks from the top.
std::vector<std::array<double, 3>> BlockMeans(const std::vector<uint32_t>& rgb, int w, int h)
{
    const int bw = w / kBlock, bh = h / kBlock;
    std::vector<std::array<double, 3>> means(size_t(bw) * size_t(bh), {0, 0, 0});
    for (int y = 0; y < bh * kBlock; ++y)
        for (int x = 0; x < bw * kBlock; ++x) {
            const uint32_t c = rgb[size_t(y) * size_t(w) + size_t(x)];
            auto& m = means[size_t(y / kBlock) * size_t(bw) + size_t(x / kBlock)];
            for (int k = 0; k < 3; ++k)
                m[k] += Channel(c, 16 - 8 * k);
        }
    for (auto& m : means)
        for (double& v : m)
            v /= kBlock * kBlock;
    return means;
}

double LargestDifference(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b,
                         size_t* where = nullptr)
{
    double largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::abs(a[i][k] - b[i][k]) > largest) {
                largest = std::abs(a[i][k] - b[i][k]);
                if (where)
                    *where = i;
            }
    return largest;
}

double SquaredDifference(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            sum += (a[i][k] - b[i][k]) * (a[i][k] - b[i][k]);
    return sum;
}

// The demo's start-up script running in this process on the dummy driver, drawing frame by
// frame on a clock of its own.
class CReference
{
public:
    bool Start(const std::string& folder)
    {
        if (::chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "no folder %s\n", folder.c_str());
            return false;
        }
        vosk::SApplicationHooks hooks;
        hooks.start = pindle::StartGameServices;
        hooks.end = pindle::StopGameServices;
        application.SetHooks(hooks);
        application.Init({"gfxtest.txt"});
        demo = dynamic_cast<vosk::CTestTaskGfx*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("gfxtest"));
        if (!demo || !demo->GetRotationScene() || !demo->GetRotationScene()->sprite) {
            std::fprintf(stderr, "gfxtest.txt of %s does not start the demo with its sprite\n", folder.c_str());
            return false;
        }
        return true;
    }

    void Stop()
    {
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit", false);
        for (int i = 0; i < 100 && application.Step(); ++i)
            clock.Advance(20);
        application.Shutdown();
    }

    // The window surface after a frame with the sprite turned to the angle; false when no
    // window surface is there.
    bool Render(float angle, std::vector<uint32_t>& rgb, int& w, int& h)
    {
        // The demo's update adds its step before it turns the sprite.
        demo->GetRotationScene()->angle = angle - 0.05f;
        clock.Advance(20);
        application.Step();
        SDL_Surface* surface = SDL_GetVideoSurface();
        if (!surface || SDL_LockSurface(surface) != 0)
            return false;
        w = surface->w;
        h = surface->h;
        rgb.assign(size_t(w) * size_t(h), 0);
        const int bytes = surface->format->BytesPerPixel;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bytes;
                Uint32 value = 0;
                for (int k = 0; k < bytes; ++k)
                    value |= Uint32(p[k]) << (8 * k);
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(value, surface->format, &r, &g, &b);
                rgb[size_t(y) * size_t(w) + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            }
        SDL_UnlockSurface(surface);
        return true;
    }

private:
    testsupport::CFakeClock clock{1000};
    vosk::CApplication application;
    vosk::CTestTaskGfx* demo = nullptr;
};

// Where the grab's green lies about the pivot, as an angle; false without enough green.
bool GreenDirection(const SGrab& grab, double& direction)
{
    const double sx = grab.width / 1024.0, sy = grab.height / 768.0;
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x)
            if (IsTesterGreen(grab.At(x, y))) {
                sumX += (x + 0.5) / sx - kPivotX;
                sumY += (y + 0.5) / sy - kPivotY;
                ++count;
            }
    if (count < 100)
        return false;
    direction = std::atan2(sumY / count, sumX / count);
    return true;
}

// The demo as the grab should show it: the gradient, and the sprite about its pivot only.
bool ShowsTheDemo(const SGrab& grab)
{
    const double sx = grab.width / 1024.0, sy = grab.height / 768.0;
    bool ok = true;
    // At points a whole period away from where a channel wraps and far from the sprite; the
    // scaling blends neighbours, which differ by at most two steps.
    for (int x : {320, 576, 960})
        for (int y : {320, 448, 704}) {
            const uint32_t c = grab.At(int(x * sx), int(y * sy));
            const int expected[3] = {(x / 3) % 256, (2 * y) % 256, (x % 128 + y % 128) % 256};
            for (int k = 0; k < 3; ++k) {
                const int got = Channel(c, 16 - 8 * k);
                if (std::abs(got - expected[k]) > 10) {
                    std::fprintf(stderr, "gradient at (%d, %d): channel %d is %d, expected %d\n", x, y, k, got,
                                 expected[k]);
                    ok = false;
                }
            }
        }
    // A pixel's centre is within the reach when the drawing's point under it is.
    int green = 0, far = 0;
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            if (!IsTesterGreen(grab.At(x, y)))
                continue;
            ++green;
            const double dx = (x + 0.5) / sx - kPivotX, dy = (y + 0.5) / sy - kPivotY;
            if (std::hypot(dx, dy) > kReach + 1.0 / std::min(sx, sy)) {
                if (far++ < 5)
                    std::fprintf(stderr, "tester green at (%d, %d), %.1f from the pivot\n", x, y, std::hypot(dx, dy));
                ok = false;
            }
        }
    // The green body fills more than a third of the 100 x 100 tester.
    const int least = int(3300 * sx * sy);
    if (green < least) {
        std::fprintf(stderr, "only %d pixels of the tester's green (at least %d expected)\n", green, least);
        ok = false;
    }
    std::printf("%d green pixels, %d beyond the reach; gradient and sprite %s\n", green, far,
                ok ? "as expected" : "wrong");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    SGrab grab;
    if (argc != 4 || !xvfbcheck::ReadXwd(argv[1], grab) || grab.width < 4 * kBlock || grab.height < 4 * kBlock) {
        std::fprintf(stderr, "usage: %s <grab.xwd> <copy of game/> <folder for pictures> (a true-colour grab)\n",
                     argv[0]);
        return 2;
    }
    const std::string grabPath = argv[1], folder = argv[2], pictures = argv[3];
    std::string name = grabPath.substr(grabPath.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    xvfbcheck::WritePng(grab, pictures + "/" + name + ".png");
    std::printf("%dx%d grab\n", grab.width, grab.height);
    bool ok = ShowsTheDemo(grab);

    double direction = 0;
    if (!GreenDirection(grab, direction)) {
        std::fprintf(stderr, "too little of the sprite's green to find its angle\n");
        return 1;
    }

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_NOPARACHUTE);
    CReference reference;
    if (!reference.Start(folder)) {
        SDL_Quit();
        return 1;
    }
    const auto grabMeans = BlockMeans(grab.rgb, grab.width, grab.height);
    std::vector<uint32_t> rgb, best;
    int w = 0, h = 0;
    double bestScore = -1;
    float bestAngle = 0;
    auto attempt = [&](float angle) {
        const float turn = 6.283185f;
        angle = std::fmod(std::fmod(angle, turn) + turn, turn);
        if (!reference.Render(angle, rgb, w, h) || w != grab.width || h != grab.height)
            return false;
        const double score = SquaredDifference(BlockMeans(rgb, w, h), grabMeans);
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            bestAngle = angle;
            best = rgb;
        }
        return true;
    };
    // Untouched, the green's middle lies up and to the right of the pivot, at -pi/4; which
    // way a positive angle turns it is settled by trying both. The part of the sprite beyond
    // the window's left edge pulls the middle of what shows a little.
    const double turned = direction + std::atan2(1.0, 1.0);
    bool rendered = true;
    for (int sign : {1, -1})
        for (int k = -3; k <= 3 && rendered; ++k)
            rendered = attempt(float(sign * turned + 0.04 * k));
    const float coarse = bestAngle;
    for (int k = -4; k <= 4 && rendered; ++k)
        rendered = attempt(coarse + 0.005f * float(k));
    reference.Stop();
    SDL_Quit();
    if (!rendered) {
        std::fprintf(stderr, "the expected picture is %dx%d, not the grab's %dx%d\n", w, h, grab.width, grab.height);
        return 1;
    }
    xvfbcheck::WritePng(pictures + "/" + name + "_expected.png", best, w, w, h);

    size_t where = 0;
    const double largest = LargestDifference(BlockMeans(best, w, h), grabMeans, &where);
    const int blocksWide = grab.width / kBlock;
    std::printf("sprite angle %.3f rad; block means differ by %.2f at most (block at %d, %d)\n", bestAngle, largest,
                int(where % size_t(blocksWide)) * kBlock, int(where / size_t(blocksWide)) * kBlock);
    if (largest > 8) {
        std::fprintf(stderr, "the grab differs from the expected picture by %.2f in the block at (%d, %d)\n", largest,
                     int(where % size_t(blocksWide)) * kBlock, int(where / size_t(blocksWide)) * kBlock);
        ok = false;
    }
    return ok ? 0 : 1;
}
