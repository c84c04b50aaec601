// A level plays in the program's own loop: the kernel runs the real window (1024 x 768),
// event, graphics and audio tasks on SDL's dummy drivers from a start-up script; a physics
// task holds a static 20 x 1 ground at (0, 3), the ball at (0, -5) and a star at (0, 0) on
// the ball's fall line, and is updated once per kernel pass (Update(0.016)). The ball falls
// through the star, which the listener hears once at its pixel point and which vanishes; the
// level is finished from that update on; the ball's landing reaches the audio task as an
// impact sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "vosk/audio/sdlmixerplayers.h"
#include "vosk/audio/taskaudiosdlmixer.h"

namespace level_play_kernel_test {

namespace {

using pindle::CPhysicsTask;

struct CHeard
{
    int id;
    float x, y;
};

class CStarSpy : public pindle::ICollectableListener
{
public:
    CStarSpy() { pindle::SetCollectableListener(this); }
    ~CStarSpy() override { pindle::SetCollectableListener(nullptr); }
    void OnCollected(int id, float x, float y) override { heard.push_back({id, x, y}); }
    std::vector<CHeard> heard;
};

bool EffectPlayed()
{
    auto* audio = dynamic_cast<vosk::CTaskAudioSDLMixer*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio"));
    return audio && audio->GetEffectPlayer() && audio->GetEffectPlayer()->HasPlayed();
}

TEST(LevelPlayKernel, TheFallingBallTakesTheStarAndTheLevelEnds)
{
    kerneltest::CKernelRun run({"data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/collectable.xml",
                                "data/gfx/collectable.png", "data/sfx/hit_002.wav", "data/sfx/hit_003.wav",
                                "data/sfx/hit_004.wav", "data/sfx/hit_005.wav", "data/sfx/hit_006.wav",
                                "data/sfx/hit_007.wav"},
                               "taskload(sdl_mixer)\nstarttask(audio, Audio)\n");
    ASSERT_TRUE(run.Pass());  // the tasks start
    ASSERT_NE(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio"), nullptr);

    CStarSpy spy;
    int pickUp = -1;           // the update in which the star went
    int finishedFrom = -1;     // the first update that reported the level finished
    bool finishedThroughout = true;
    int soundAt = -1;
    {
        CPhysicsTask task;
        b2Body* ground = physicstest::MakeBox(task.GetWorld(), b2Vec2(0, 3), b2Vec2(10, 0.5f), 0.0f);
        pindle::CPindleGraphicsBridge* bridge = task.GetBridgeFactory()->CreateWithSprite(ground, pindle::CSpriteHandle());
        bridge->SetId("ground");
        ground->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));
        task.AddBall(b2Vec2(0, -5));
        task.AddCollectable(b2Vec2(0, 0));
        ASSERT_NE(task.FindBall(), nullptr);
        ASSERT_EQ(task.GetCollectables().size(), 1u);
        EXPECT_FALSE(task.GetCollectables()[0].sprite.IsNull()) << "the star's picture";

        for (int frame = 0; frame < 300; ++frame) {
            ASSERT_TRUE(run.Pass());
            const size_t before = spy.heard.size();
            task.Update(0.016f);
            if (spy.heard.size() > before && pickUp < 0)
                pickUp = frame;
            if (task.IsLevelFinished() && finishedFrom < 0)
                finishedFrom = frame;
            if (finishedFrom >= 0 && !task.IsLevelFinished())
                finishedThroughout = false;
            if (soundAt < 0 && EffectPlayed())
                soundAt = frame;
        }
        EXPECT_TRUE(task.GetCollectables()[0].collected);
        EXPECT_TRUE(task.GetCollectables()[0].sprite.IsNull()) << "the picture went with the pick-up";
        EXPECT_GT(task.FindBall()->GetCenterPosition().y, 1.0f) << "the ball rests on the ground";
    }

    ASSERT_EQ(spy.heard.size(), 1u);
    EXPECT_EQ(spy.heard[0].id, 0);
    EXPECT_EQ(spy.heard[0].x, 512.0f);
    EXPECT_EQ(spy.heard[0].y, 584.0f);
    EXPECT_GT(pickUp, 0) << "the ball needs some steps to fall 3.25 units";
    EXPECT_EQ(finishedFrom, pickUp) << "not finished before the pick-up, finished in its update";
    EXPECT_TRUE(finishedThroughout) << "and in every update after";
    EXPECT_GT(soundAt, pickUp) << "the landing sounds after the star";

    const std::vector<std::string> log = run.Quit();
    for (const std::string& line : log)
        EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

}  // namespace

}  // namespace level_play_kernel_test
