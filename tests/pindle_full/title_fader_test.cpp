// The screen fader's timelines on a fake clock, run by the cooperative job scheduler every
// 8 ms: cover pictures and alpha, the cursor, the job's end, restarts and fades of 0 ms.
#include <gtest/gtest.h>

#include <cstdint>

#include "pindle_full/cmousecursor.h"
#include "pindle_full/ctitlefader.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/fakethread.h"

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

}  // namespace
