// The screen fader's timelines on a fake clock, run by the cooperative job scheduler every
// 8 ms: cover pictures and alpha, the cursor, the job's end, restarts and fades of 0 ms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pindle_full/cmousecursor.h"
#include "pindle_full/ctitlefader.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/task_fixtures.h"

namespace {

using pindle::CBlackFaderUpdator;
using pindle::CMouseCursor;
using pindle::CTitleFader;

const std::uint32_t kStart = 50000;

class TitleFaderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        delete CBlackFaderUpdator::GetExisting();
        CMouseCursor::Delete();
    }

    // Runs the jobs every 8 ms until ms after the start.
    void At(std::uint32_t ms)
    {
        while (clock.Now() < kStart + ms) {
            clock.Advance(std::min<std::uint32_t>(8, kStart + ms - clock.Now()));
            vosk::UpdateFakeThreads(0);
        }
    }

    CTitleFader* Fader() const
    {
        CBlackFaderUpdator* job = CBlackFaderUpdator::GetExisting();
        return job ? job->GetFader() : nullptr;
    }
    vosk::CSprite* Cover() const { return Fader() ? Fader()->GetCover() : nullptr; }
    int Alpha() const { return Cover() ? Cover()->GetAlpha() : -1; }

    testsupport::CFakeClock clock{kStart};
    scenetest::CGameFiles files{"data/gfx/title_fader_00.png", "data/gfx/title_fader_01.png"};
    gfxengine::CGfxRig rig;
};

TEST_F(TitleFaderTest, FromBlackStartsOpaqueSwitchesPicturesAndEndsUncovered)
{
    pindle::FadeFromBlack(1000);
    ASSERT_NE(Cover(), nullptr);
    EXPECT_EQ(Cover()->GetFileName(), "data/gfx/title_fader_00.png");
    EXPECT_EQ(Cover()->GetX(), -1);
    EXPECT_EQ(Cover()->GetY(), -1);
    // Surfaces of the device keep their size and draw scaled.
    EXPECT_FLOAT_EQ(float(Cover()->GetRect().w) * Cover()->GetScaleX(), 1026.0f);
    EXPECT_FLOAT_EQ(float(Cover()->GetRect().h) * Cover()->GetScaleY(), 770.0f);
    EXPECT_EQ(Cover()->GetZ(), -55);
    EXPECT_FALSE(Cover()->GetUseCamera());
    EXPECT_EQ(Alpha(), 255);

    At(88);  // (1 - 0.088) * 280 is still above 255
    EXPECT_EQ(Alpha(), 255);
    At(96);
    EXPECT_EQ(Alpha(), 253);
    At(496);
    EXPECT_EQ(Fader()->GetCurrentImage(), 0);
    At(504);
    EXPECT_EQ(Fader()->GetCurrentImage(), 1);
    EXPECT_EQ(Cover()->GetFileName(), "data/gfx/title_fader_01.png");
    At(992);
    EXPECT_NE(Cover(), nullptr);
    At(1000);
    EXPECT_EQ(Cover(), nullptr);
    EXPECT_EQ(Fader()->GetMode(), CTitleFader::kIdle);
    At(1248);
    EXPECT_NE(CBlackFaderUpdator::GetExisting(), nullptr);
    At(1256);
    EXPECT_EQ(CBlackFaderUpdator::GetExisting(), nullptr);
}

TEST_F(TitleFaderTest, ToBlackHidesTheCursorLateKeepsItsCoverAndTheJobsEndUncovers)
{
    CMouseCursor::GetSingleton();
    vosk::CScreenLayer::GetSingleton();  // the cover's layer is a sprite too
    const int spritesBefore = vosk::CSprite::GetLiveCount();
    pindle::FadeToBlack(1000);
    EXPECT_EQ(Alpha(), 0);
    At(648);
    EXPECT_FALSE(CMouseCursor::GetSingleton()->IsHidden());
    At(656);
    EXPECT_TRUE(CMouseCursor::GetSingleton()->IsHidden());
    At(904);
    EXPECT_EQ(Alpha(), 253);
    At(912);
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(Fader()->GetCurrentImage(), 0);
    At(1000);
    EXPECT_EQ(Fader()->GetMode(), CTitleFader::kIdle);
    EXPECT_EQ(Alpha(), 255);  // stays black
    At(1248);
    EXPECT_EQ(Alpha(), 255);
    At(1256);
    EXPECT_EQ(CBlackFaderUpdator::GetExisting(), nullptr);
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), spritesBefore);
    EXPECT_TRUE(CMouseCursor::GetSingleton()->IsHidden());  // until a fade from black shows it

    pindle::FadeFromBlack(100);
    At(1256 + 32);
    EXPECT_TRUE(CMouseCursor::GetSingleton()->IsHidden());  // v = 0.32
    At(1256 + 40);
    EXPECT_FALSE(CMouseCursor::GetSingleton()->IsHidden());
}

TEST_F(TitleFaderTest, ARestartContinuesTheSameJobWithANewEnd)
{
    pindle::FadeFromBlack(1000);
    CBlackFaderUpdator* job = CBlackFaderUpdator::GetExisting();
    At(500);
    pindle::FadeToBlack(1000);
    EXPECT_EQ(CBlackFaderUpdator::GetExisting(), job);
    EXPECT_EQ(job->GetEndTime(), 1750u);
    EXPECT_EQ(Fader()->GetMode(), CTitleFader::kToBlack);
    EXPECT_EQ(Alpha(), 0);  // from transparent again
    EXPECT_EQ(Fader()->GetCurrentImage(), 1);
    EXPECT_EQ(Fader()->GetImages().size(), 2u);
    At(1744);
    EXPECT_EQ(CBlackFaderUpdator::GetExisting(), job);
    EXPECT_EQ(Alpha(), 255);
    At(1752);
    EXPECT_EQ(CBlackFaderUpdator::GetExisting(), nullptr);
}

TEST_F(TitleFaderTest, FadesOfZeroEndAtOnce)
{
    pindle::FadeToBlack(0);  // a fresh fader: nothing to keep, nothing shown
    ASSERT_NE(Fader(), nullptr);
    EXPECT_EQ(Cover(), nullptr);
    EXPECT_EQ(Fader()->GetMode(), CTitleFader::kIdle);
    At(248);
    EXPECT_NE(CBlackFaderUpdator::GetExisting(), nullptr);
    At(256);
    EXPECT_EQ(CBlackFaderUpdator::GetExisting(), nullptr);

    // A fade of 0 to black keeps the cover already there; one from black drops it.
    pindle::FadeToBlack(100);
    At(256 + 100);
    ASSERT_NE(Cover(), nullptr);
    pindle::FadeToBlack(0);
    EXPECT_NE(Cover(), nullptr);
    EXPECT_EQ(Alpha(), 255);
    pindle::FadeFromBlack(0);
    EXPECT_EQ(Cover(), nullptr);
}

// The fade pictures and brushes held for the game come in steps: at the start only the picture
// a fade from black opens with, then a step each: the other picture a fade shows, the brushes,
// one more full-screen picture; an unload gives back exactly what was preloaded, at any step,
// and a preload after it starts over.
TEST(FadeImagePreload, ComesInStepsAndUnloadsWhatWasPreloaded)
{
    scenetest::CGameFiles files;
    std::vector<std::string> faders, brushes;
    for (int i = 0; i <= 7; ++i) {
        faders.push_back("data/gfx/title_fader_0" + std::to_string(i) + ".png");
        files.Copy(faders.back());
    }
    for (int j = 1; j <= 6; ++j) {
        brushes.push_back("data/gfx/pindle_brush_0" + std::to_string(j) + ".png");
        files.Copy(brushes.back());
    }
    gfxengine::CGfxRig rig;
    vosk::test::CLogCapture log;
    vosk::CD3DTextureManager* textures = vosk::CD3DTextureManager::GetSingleton();
    const auto held = [&](const std::string& name) {
        const vosk::CD3DTextureManager::CEntry* entry = textures->Find(name);
        return entry && entry->keep;
    };
    // The texture manager's warning for a file it does not hold.
    const auto unloadWarnings = [&] {
        int count = 0;
        for (const vosk::test::CLogCapture::CLine& line : log.lines)
            count += line.text.find("unload a file that doesn't exist") != std::string::npos ? 1 : 0;
        return count;
    };
    const auto heldFaders = [&] {
        int count = 0;
        for (const std::string& name : faders)
            count += held(name) ? 1 : 0;
        return count;
    };

    const auto heldBrushes = [&] {
        int count = 0;
        for (const std::string& name : brushes)
            count += held(name) ? 1 : 0;
        return count;
    };

    pindle::PreloadFadeImages();
    EXPECT_TRUE(held(faders[0]));
    EXPECT_EQ(heldFaders(), 1);
    EXPECT_EQ(heldBrushes(), 0);
    pindle::PreloadFadeImages();  // again: nothing more
    EXPECT_EQ(heldFaders(), 1);

    EXPECT_TRUE(pindle::PreloadNextFadeImage());
    EXPECT_TRUE(held(faders[1]));
    EXPECT_EQ(heldFaders(), 2);
    EXPECT_EQ(heldBrushes(), 0);
    EXPECT_TRUE(pindle::PreloadNextFadeImage());
    EXPECT_EQ(heldBrushes(), 6);
    EXPECT_EQ(heldFaders(), 2);
    EXPECT_TRUE(pindle::PreloadNextFadeImage());
    EXPECT_TRUE(held(faders[2]));
    EXPECT_EQ(heldFaders(), 3);

    // Unloaded half way: only what was preloaded goes, without a word.
    pindle::UnloadFadeImages();
    EXPECT_EQ(heldFaders(), 0);
    EXPECT_EQ(textures->Find(faders[2]), nullptr);
    EXPECT_EQ(textures->Find(brushes[0]), nullptr);
    EXPECT_EQ(unloadWarnings(), 0);

    // The steps alone take everything, the first step the opening picture.
    EXPECT_TRUE(pindle::PreloadNextFadeImage());
    EXPECT_EQ(heldFaders(), 1);
    int steps = 2;
    while (pindle::PreloadNextFadeImage())
        ++steps;
    EXPECT_EQ(heldFaders(), 8);
    EXPECT_EQ(heldBrushes(), 6);
    EXPECT_EQ(steps, 9);
    EXPECT_FALSE(pindle::PreloadNextFadeImage());
    pindle::UnloadFadeImages();
    for (const std::vector<std::string>* names : {&faders, &brushes})
        for (const std::string& name : *names)
            EXPECT_EQ(textures->Find(name), nullptr) << name;
    EXPECT_EQ(unloadWarnings(), 0);
}

}  // namespace
