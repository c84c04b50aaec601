// The title screen's background scene with the game's own pictures, on a fake clock: what it
// loads, the exact order of its random draws, its 15 ms pace, cloud motion smooth and in stop
// motion, re-entry from the right, clouds that keep clear of the game's name, and clouds or
// pictures that did not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/png/png_codec.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/ui/cmainmenubackground.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using pindle::CMainMenuBackground;
typedef CMainMenuBackground::CCloud CCloud;
typedef CMainMenuBackground::Vec2f Vec2f;

const float kThird = 341.33334f;

std::string CloudFile(int n) { return "data/gfx/ui/main_menu_cloud_0" + std::to_string(n) + ".xml"; }

// What a scene built on the seed must draw, in its order: per cloud speed, (picture), y, x,
// vertical speed; then the three branch durations.
struct SDraws
{
    std::vector<CCloud> clouds;
    std::vector<unsigned> durations;
};

SDraws ExpectedDraws(int seed)
{
    vosk::SeedRandomForReplay(seed);
    SDraws draws;
    draws.clouds.resize(4);
    for (int i = 0; i < 4; ++i) {
        const float f = float(vosk::Random(0, 50) + 50);
        const float y = vosk::RandomFloatInRange(10.0f, 135.0f);
        const float x = vosk::RandomFloatInRange(float(i) * kThird, float(i + 1) * kThird);
        draws.clouds[size_t(i)].velocity = Vec2f(-1024.0f / f, vosk::RandomFloatInRange(-20.0f, 20.0f) / f);
        draws.clouds[size_t(i)].position = Vec2f(x, y);
    }
    for (int b = 0; b < 3; ++b)
        draws.durations.push_back(unsigned(vosk::Random(0, 3000) + 2000));
    return draws;
}

class MainMenuBackgroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vosk::CGlobalAppTimer::Delete();  // made afresh on the fake clock
        const std::filesystem::path ui = scenetest::GameFolder() / "data/gfx/ui";
        for (const auto& entry : std::filesystem::directory_iterator(ui)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("main_menu_", 0) == 0)
                scenetest::CGameFiles::Copy("data/gfx/ui/" + name);
        }
        pindle::CGlobalOptions::Create();
    }
    void TearDown() override
    {
        pindle::CGlobalOptions::Destroy();
        vosk::CGlobalAppTimer::Delete();
    }

    static void SetStopMotion(bool on) { pindle::CGlobalOptions::GetSingleton()->gameplay->mainMenuStopMotion = on; }

    // A scene built on a known seed and one smooth step, so the step counter stands at 0.
    std::unique_ptr<CMainMenuBackground> Settled(int seed = 4711)
    {
        vosk::SeedRandomForReplay(seed);
        std::unique_ptr<CMainMenuBackground> scene(new CMainMenuBackground);
        SetStopMotion(false);
        Step(*scene, 16);
        EXPECT_EQ(CMainMenuBackground::GetStopMotionCounter(), 0);
        return scene;
    }

    void Step(CMainMenuBackground& scene, std::uint32_t ms)
    {
        clock.Advance(ms);
        scene.Update();
    }

    static std::vector<int> AnimationTimes(const CMainMenuBackground& scene)
    {
        std::vector<int> times;
        for (const pindle::CSimpleUpdatable* entry : scene.GetAnimations().GetEntries())
            times.push_back(entry->GetTime());
        return times;
    }

    // The sprite's place when its centre is put on the stored position, truncated.
    static void ExpectDrawnAtPosition(const CCloud& cloud)
    {
        vosk::CSmartPtr<vosk::CSprite> probe(vosk::CSpriteFactory::GetSingleton()->LoadSprite(cloud.sprite->GetFileName()));
        probe->SetCenterPosition(int(cloud.position.x), int(cloud.position.y));
        EXPECT_EQ(cloud.sprite->GetX(), probe->GetX());
        EXPECT_EQ(cloud.sprite->GetY(), probe->GetY());
    }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
};

TEST_F(MainMenuBackgroundTest, LoadsItsPicturesAndSpreadsTheClouds)
{
    vosk::SeedRandomForReplay(99);
    CMainMenuBackground scene;
    EXPECT_EQ(scene.GetBackground()->GetFileName(), "data/gfx/ui/main_menu_background.xml");
    ASSERT_EQ(scene.GetBranches().size(), 4u);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(scene.GetBranches()[size_t(n - 1)]->GetFileName(),
                  "data/gfx/ui/main_menu_branch_0" + std::to_string(n) + ".xml");
    ASSERT_EQ(scene.GetPaperEdges().size(), 2u);
    EXPECT_EQ(scene.GetPaperEdges()[0]->GetFileName(), "data/gfx/ui/main_menu_ripped_left.xml");
    EXPECT_EQ(scene.GetPaperEdges()[1]->GetFileName(), "data/gfx/ui/main_menu_ripped_right.xml");
    EXPECT_EQ(scene.GetApple()->GetFileName(), "data/gfx/ui/main_menu_apple.xml");
    EXPECT_EQ(scene.GetBlackHole()->GetFileName(), "data/gfx/ui/main_menu_blackhole.xml");
    EXPECT_TRUE(scene.GetBackground()->GetUseCamera()) << "the menu's camera sweeps over the scene";

    ASSERT_EQ(scene.GetClouds().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CCloud& cloud = scene.GetClouds()[size_t(i)];
        ASSERT_FALSE(cloud.sprite.IsNull());
        EXPECT_EQ(cloud.sprite->GetFileName(), CloudFile(i + 1));
        EXPECT_FALSE(cloud.gone);
        EXPECT_GE(cloud.position.x, float(i) * kThird);
        EXPECT_LE(cloud.position.x, float(i + 1) * kThird);
        EXPECT_GE(cloud.position.y, 10.0f);
        EXPECT_LE(cloud.position.y, 135.0f);
        EXPECT_LE(cloud.velocity.x, -1024.0f / 100.0f);
        EXPECT_GE(cloud.velocity.x, -1024.0f / 50.0f);
        EXPECT_LE(std::fabs(cloud.velocity.y), 20.0f / 50.0f);
        ExpectDrawnAtPosition(cloud);
    }

    // The apple swings over a second, three branches sway for ever; the first stands still.
    const std::vector<pindle::CSimpleUpdatable*> entries(scene.GetAnimations().GetEntries().begin(),
                                                         scene.GetAnimations().GetEntries().end());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]->GetSprite().Get(), scene.GetApple().Get());
    EXPECT_EQ(entries[0]->GetDuration(), 1000u);
    for (std::size_t b = 1; b < 4; ++b) {
        EXPECT_EQ(entries[b]->GetSprite().Get(), scene.GetBranches()[b].Get());
        EXPECT_GE(entries[b]->GetDuration(), 2000u);
        EXPECT_LE(entries[b]->GetDuration(), 5000u);
    }
    for (const pindle::CSimpleUpdatable* entry : entries)
        EXPECT_TRUE(entry->IsPingPong());
    const float still = scene.GetBranches()[0]->GetAngleInRadians();
    for (int i = 0; i < 20; ++i)
        Step(scene, 17);
    EXPECT_EQ(scene.GetBranches()[0]->GetAngleInRadians(), still);
    EXPECT_GT(scene.GetBranches()[1]->GetAngleInRadians(), 0.0f);
    EXPECT_LT(scene.GetBranches()[2]->GetAngleInRadians(), 0.0f);
    EXPECT_LT(scene.GetBranches()[3]->GetAngleInRadians(), 0.0f);
    EXPECT_GT(scene.GetApple()->GetAngleInRadians(), -0.25f);
    EXPECT_LT(scene.GetApple()->GetAngleInRadians(), 0.0f) << "on its way from -0.25";
}

// The draws come in their order, no more and no less; a second scene on the same seed stands
// exactly where the first stood.
TEST_F(MainMenuBackgroundTest, RandomDrawsComeInTheirOrderAndASeedRepeats)
{
    const SDraws expected = ExpectedDraws(2024);
    const float next = vosk::RandomFloat();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        vosk::SeedRandomForReplay(2024);
        CMainMenuBackground scene;
        EXPECT_EQ(vosk::RandomFloat(), next);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(scene.GetClouds()[i].position.x, expected.clouds[i].position.x);
            EXPECT_EQ(scene.GetClouds()[i].position.y, expected.clouds[i].position.y);
            EXPECT_EQ(scene.GetClouds()[i].velocity.x, expected.clouds[i].velocity.x);
            EXPECT_EQ(scene.GetClouds()[i].velocity.y, expected.clouds[i].velocity.y);
        }
        std::vector<unsigned> got;
        for (const pindle::CSimpleUpdatable* entry : scene.GetAnimations().GetEntries())
            got.push_back(entry->GetDuration());
        const std::vector<unsigned>& d = expected.durations;
        EXPECT_EQ(got, std::vector<unsigned>({1000u, d[0], d[1], d[2]}));
    }
}

// Only a gap of more than 15 ms steps, and every step is 15 ms of swaying and one cloud step.
TEST_F(MainMenuBackgroundTest, StepsOnlyAfterMoreThan15MsAndThenBy15Ms)
{
    std::unique_ptr<CMainMenuBackground> scene = Settled();
    struct SCase
    {
        std::uint32_t gap;
        bool steps;
    };
    const SCase cases[] = {{5, false}, {10, false}, {16, true}, {100, true}, {15, false}, {1, true},
                           {1000000, true}};  // 15 + 1: the gap counts from the last step
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.gap);
        const std::vector<int> times = AnimationTimes(*scene);
        const std::vector<CCloud> before = scene->GetClouds();
        Step(*scene, c.gap);
        const std::vector<int> after = AnimationTimes(*scene);
        for (std::size_t e = 0; e < times.size(); ++e)
            EXPECT_EQ(after[e], times[e] + (c.steps ? 15 : 0)) << e;
        for (std::size_t i = 0; i < 4; ++i) {
            const CCloud& cloud = scene->GetClouds()[i];
            const Vec2f v = before[i].velocity;
            const float dt = c.steps ? 0.015f : 0.0f;
            EXPECT_EQ(cloud.position.x, c.steps ? before[i].position.x + v.x * dt : before[i].position.x);
            EXPECT_EQ(cloud.position.y, c.steps ? before[i].position.y + v.y * dt : before[i].position.y);
            EXPECT_LT(cloud.velocity.x, 0.0f);
            ExpectDrawnAtPosition(cloud);
        }
    }
}

// Stop motion acts at the next update: the clouds stand for 19 steps and jump by 80 steps'
// worth on the 20th, drawn a little off their path and tilted; off again, they glide.
TEST_F(MainMenuBackgroundTest, StopMotionJumpsEveryTwentiethStep)
{
    std::unique_ptr<CMainMenuBackground> scene = Settled();
    const std::vector<CCloud> start = scene->GetClouds();
    const std::vector<int> startTimes = AnimationTimes(*scene);
    SetStopMotion(true);
    for (int step = 1; step <= 19; ++step) {
        Step(*scene, 17);
        EXPECT_EQ(CMainMenuBackground::GetStopMotionCounter(), step);
        for (std::size_t i = 0; i < 4; ++i)
            ASSERT_EQ(scene->GetClouds()[i].position.x, start[i].position.x) << "step " << step;
    }
    EXPECT_EQ(AnimationTimes(*scene)[0], startTimes[0] + 19 * 15) << "the swaying goes on meanwhile";

    Step(*scene, 17);
    EXPECT_EQ(CMainMenuBackground::GetStopMotionCounter(), 0);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CCloud& cloud = scene->GetClouds()[i];
        const Vec2f v = start[i].velocity;
        EXPECT_EQ(cloud.position.x, start[i].position.x + v.x * 0.015f * 80.0f) << "no jitter kept";
        EXPECT_EQ(cloud.position.y, start[i].position.y + v.y * 0.015f * 80.0f);
        const Vec2f drawn = cloud.sprite->GetAbsoluteCenterPoint();
        EXPECT_LE(std::fabs(drawn.x - cloud.position.x), 3.5f);
        EXPECT_LE(std::fabs(drawn.y - cloud.position.y), 3.5f);
        EXPECT_LE(std::fabs(cloud.sprite->GetAngleInRadians()), 0.02f + 1e-6f);
    }

    const std::vector<CCloud> jumped = scene->GetClouds();
    SetStopMotion(false);
    Step(*scene, 17);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(scene->GetClouds()[i].position.x, jumped[i].position.x + jumped[i].velocity.x * 0.015f);
}

// The counter is one for the process: two scenes stepped in turn share it.
TEST_F(MainMenuBackgroundTest, ScenesShareTheStopMotionCounter)
{
    std::unique_ptr<CMainMenuBackground> first = Settled();
    CMainMenuBackground second;
    SetStopMotion(true);
    const float x0 = first->GetClouds()[0].position.x;
    const float x1 = second.GetClouds()[0].position.x;
    clock.Advance(17);
    for (int round = 1; round <= 9; ++round) {
        clock.Advance(17);
        first->Update();
        second.Update();
    }
    EXPECT_EQ(CMainMenuBackground::GetStopMotionCounter(), 18);
    clock.Advance(17);
    first->Update();
    second.Update();  // the twentieth step of the two
    EXPECT_EQ(first->GetClouds()[0].position.x, x0);
    EXPECT_NE(second.GetClouds()[0].position.x, x1);
}

// A cloud past the left edge comes back in the same update from beyond the right edge, with
// its four draws in order: speed, y, x, vertical speed.
TEST_F(MainMenuBackgroundTest, AGoneCloudReentersFromTheRight)
{
    std::unique_ptr<CMainMenuBackground> scene = Settled(31);
    const CCloud& cloud = scene->GetClouds()[0];
    const float w = float(cloud.sprite->GetRect().w);
    int guard = 0;
    while (cloud.position.x + cloud.velocity.x * 0.015f >= -0.65f * w && ++guard < 100000)
        Step(*scene, 16);
    ASSERT_LT(guard, 100000);
    ASSERT_FALSE(cloud.gone);

    vosk::SeedRandomForReplay(555);
    const float k = float(vosk::Random(0, 50) + 50);
    const float y = vosk::RandomFloatInRange(0.0f, 135.0f);
    const float x = float(vosk::Random(0, 1024) + 1127);
    const float vy = vosk::RandomFloatInRange(-20.0f, 20.0f) / k;
    vosk::SeedRandomForReplay(555);
    Step(*scene, 16);
    EXPECT_FALSE(cloud.gone);
    EXPECT_EQ(cloud.position.x, x);
    EXPECT_EQ(cloud.position.y, y);
    EXPECT_EQ(cloud.velocity.x, -1024.0f / k);
    EXPECT_EQ(cloud.velocity.y, vy);
    EXPECT_GE(cloud.position.x, 1127.0f);
    EXPECT_LE(cloud.position.x, 2151.0f);
    EXPECT_LE(cloud.position.y, 135.0f);
    ExpectDrawnAtPosition(cloud);
}

// The game's name is painted into the background picture; the clouds drift over it. Over four
// minutes of drift on several seeds (every cloud crosses the screen and comes back at least
// once), no cloud reaches down to the name's letters where they stand.
TEST_F(MainMenuBackgroundTest, CloudsDriftAboveTheGamesName)
{
    // The name's ink: the dark pixels of the picture between the trees, on the screen.
    std::unique_ptr<CMainMenuBackground> first = Settled(1);
    const vosk::CRect<int> place = first->GetBackground()->GetRect();
    platform::png::SImage picture;
    ASSERT_EQ(platform::png::DecodeFile("data/gfx/ui/main_menu_background.png", picture), platform::png::kOk);
    int nameTop = 768, nameLeft = 1024, nameRight = -1;
    for (int y = 0; y < picture.height && place.y + y < 600; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int screenX = place.x + x;
            if (screenX < 220 || screenX > 800)
                continue;
            const std::uint8_t* p = &picture.rgba[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4];
            if (p[3] > 200 && p[0] < 90 && p[1] < 90 && p[2] < 90) {
                nameTop = std::min(nameTop, place.y + y);
                nameLeft = std::min(nameLeft, screenX);
                nameRight = std::max(nameRight, screenX);
            }
        }
    ASSERT_LT(nameTop, 600) << "no name drawn";
    first.reset();

    for (int seed : {1, 7, 31, 4711}) {
        std::unique_ptr<CMainMenuBackground> scene = Settled(seed);
        int lowest = 0;
        for (int step = 0; step < 15000; ++step) {
            Step(*scene, 16);
            for (const CCloud& cloud : scene->GetClouds()) {
                const vosk::CRect<int> r = cloud.sprite->GetRect();
                if (cloud.sprite->GetX() + r.w > nameLeft && cloud.sprite->GetX() < nameRight)
                    lowest = std::max(lowest, cloud.sprite->GetY() + r.h);
            }
        }
        EXPECT_LT(lowest, nameTop) << "seed " << seed << ": a cloud reached y " << lowest
                                   << ", the name's letters start at y " << nameTop;
    }
}

// A cloud without its picture (file or image missing) stays out with one warning each, and
// the other clouds stand where they would; other missing pictures leave blanks, the scene runs.
TEST_F(MainMenuBackgroundTest, ACloudWithoutPictureStaysOut)
{
    scenetest::CGameFiles::Remove(CloudFile(2));
    scenetest::CGameFiles::Remove("data/gfx/ui/main_menu_cloud_03.png");
    scenetest::CGameFiles::Remove("data/gfx/ui/main_menu_apple.xml");
    scenetest::CGameFiles::Remove("data/gfx/ui/main_menu_branch_03.png");
    const SDraws expected = ExpectedDraws(8);
    vosk::SeedRandomForReplay(8);
    logtest::CRecordedLog log;
    std::unique_ptr<CMainMenuBackground> scene(new CMainMenuBackground);
    std::vector<std::string> ours;
    for (const std::string& line : gfxengine::AllLines(log))
        if (line.find("CMainMenuBackground") != std::string::npos)
            ours.push_back(line);
    const std::string warning = "CMainMenuBackground - cloud picture not loaded, the cloud stays out: ";
    EXPECT_EQ(ours, std::vector<std::string>({warning + CloudFile(2), warning + CloudFile(3)}));
    EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_WARNING).size(), 2u) << "warnings, not errors";

    const std::vector<CCloud> built = scene->GetClouds();
    EXPECT_TRUE(built[1].sprite.IsNull());
    EXPECT_TRUE(built[2].sprite.IsNull());
    for (std::size_t i : {0u, 3u}) {
        ASSERT_FALSE(built[i].sprite.IsNull());
        EXPECT_EQ(built[i].position.x, expected.clouds[i].position.x);
        EXPECT_EQ(built[i].velocity.y, expected.clouds[i].velocity.y);
    }
    EXPECT_EQ(scene->GetAnimations().GetCount(), 4u);
    for (int i = 0; i < 50; ++i)
        Step(*scene, 17);
    EXPECT_EQ(scene->GetClouds()[1].position.x, built[1].position.x);
    EXPECT_EQ(scene->GetClouds()[2].position.x, built[2].position.x);
    EXPECT_LT(scene->GetClouds()[0].position.x, built[0].position.x);
    EXPECT_LT(scene->GetClouds()[3].position.x, built[3].position.x);
}

}  // namespace
