#pragma once
// Fixture of the painting tests: a private working folder holding the game's brush files,
// the graphics device set up as the graphics task sets it up, a recorded log and seeded
// random numbers; pixels of sprites read back from their textures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstrokecanvas.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/utils/random/random.h"

namespace painttest {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;
typedef std::vector<Vec2f> Points;

// The program's working folder in the source tree.
inline std::filesystem::path GameFolder() { return std::filesystem::path(PINDLE_GAME_DIR); }

// Both random generators the brushes draw from. The first vosk::Random of a process seeds
// both from the clock, so it is drawn here first.
inline void Seed(int seed)
{
    (void)vosk::Random(0, 1);
    vosk::SetRandomSeed(seed);
    std::srand(static_cast<unsigned int>(seed));
}

inline vosk::CPixelArray PixelsOf(const vosk::CSprite* sprite)
{
    vosk::IPixel* image = sprite ? sprite->GetCurrentImage() : nullptr;
    return image ? image->GetPixelData() : vosk::CPixelArray();
}

inline int CountPainted(const vosk::CPixelArray& pixels)
{
    int n = 0;
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
            n += pixels.Get(x, y).a > 0;
    return n;
}

// Pixels that differ between two pictures of one size (all of them when the sizes differ).
inline int CountDifferent(const vosk::CPixelArray& a, const vosk::CPixelArray& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return a.GetWidth() * a.GetHeight() + 1;
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            n += !(a.Get(x, y) == b.Get(x, y));
    return n;
}

// Distance from p to the polyline.
inline float DistanceToPolyline(const Vec2f& p, const Points& line)
{
    float best = 1e30f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Vec2f a = line[i], b = i + 1 < line.size() ? line[i + 1] : line[i];
        const Vec2f d = b - a;
        const float length2 = vosk::math::Dot(d, d);
        float t = length2 > 0 ? vosk::math::Dot(p - a, d) / length2 : 0.0f;
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        best = std::fmin(best, (p - (a + d * t)).Length());
    }
    return best;
}

class PaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        std::filesystem::create_directories("data/gfx");
        for (const char* file : {"pindle_brush.xml", "pindle_brush_round_a.png", "pindle_brush_round_b.png",
                                 "eraser_brush.xml", "eraser_brush.png", "dashed_brush.xml", "dashed_brush.png"})
            std::filesystem::copy_file(GameFolder() / "data/gfx" / file, std::filesystem::path("data/gfx") / file);
        // One image, no scatter: stamps land exactly every 2 pixels.
        testsupport::CTempHome::WriteFile("data/gfx/plain_brush.xml",
                                          "<Brush type=\"brush_pindle\">"
                                          "<BrushImage image_file=\"data/gfx/pindle_brush_round_a.png\" />"
                                          "<Repeat>2</Repeat></Brush>");
        Seed(7);
    }

    void TearDown() override
    {
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
        pindle::SetSlowDrawing(false);
        pindle::SetSlowDrawersRunning(true);
    }

    std::vector<std::string> Lines(int level) const { return gfxengine::LinesOf(log, level); }
    int LineCount() const { return int(log.listener.lines.size()); }

    testsupport::CTempHome home;  // first: the working folder
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
};

}  // namespace painttest
