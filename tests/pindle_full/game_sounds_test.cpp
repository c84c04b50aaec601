// Impact and interface sounds: the gates of a collision sound under a hand-driven clock and a
// seeded generator, the sound chosen by the impulse, pairs forgotten with their bodies, and
// the interface sound table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "level_play_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/gamesounds.h"
#include "support/fake_clock.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using physicstest::Attach;
using physicstest::MakeBox;

std::string Effect(const std::string& file) { return "PlayEffect( \"" + file + "\" )"; }

class ImpactSoundTest : public ::testing::Test
{
protected:
    ImpactSoundTest() : clock(100000)
    {
        vosk::CGlobalAppTimer::GetSingleton();  // counts from here
        for (int i = 0; i < 6; ++i) {
            bodies[i] = MakeBox(&world, b2Vec2(3.0f * i - 9.0f, 0), b2Vec2(0.5f, 0.5f));
            Attach(bodies[i], "body");
        }
        clock.Advance(5000);
    }
    ~ImpactSoundTest() override
    {
        for (b2Body* body : bodies)
            delete vosk::physics::GetGraphicsBridge(body);
    }

    size_t Sounds() const { return audio.Lines().size(); }
    void PlayImpactSound(b2Body* a, b2Body* b, float impulse) { pindle::PlayImpactSound(sounds, a, b, impulse); }

    testsupport::CFakeClock clock;
    playtest::CAudioSpyScope audio;
    b2World world{b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true};
    b2Body* bodies[6];
    pindle::CImpactSounds sounds;
};

// A quiet collision is never heard (its number comes out as 1), but one that passes the
// impulse and random gates still counts for the spacing: a loud collision of another pair
// 5 ms later is then silent. So the loud one tells whether the quiet one passed.
TEST_F(ImpactSoundTest, ImpulseAndRandomGates)
{
    vosk::SetRandomSeed(7);
    int passed1 = 0, passed15 = 0, passed2 = 0;
    for (int i = 0; i < 40; ++i) {
        clock.Advance(2000);
        const size_t before = Sounds();
        PlayImpactSound(bodies[0], bodies[1 + i % 2], 1.0f);
        clock.Advance(5);
        PlayImpactSound(bodies[3], bodies[4 + i % 2], 30.0f);
        passed1 += Sounds() == before;
        clock.Advance(2000);
        const size_t before15 = Sounds();
        PlayImpactSound(bodies[0], bodies[1 + i % 2], 1.5f);
        EXPECT_EQ(Sounds(), before15) << "never heard";
        clock.Advance(5);
        PlayImpactSound(bodies[3], bodies[4 + i % 2], 30.0f);
        passed15 += Sounds() == before15;
        clock.Advance(2000);
        const size_t before2 = Sounds();
        PlayImpactSound(bodies[0], bodies[1 + i % 2], 2.0f);
        EXPECT_EQ(Sounds(), before2) << "never heard";
        clock.Advance(5);
        PlayImpactSound(bodies[3], bodies[4 + i % 2], 30.0f);
        passed2 += Sounds() == before2;
    }
    EXPECT_EQ(passed1, 0) << "1.0 is not above 1.0";
    EXPECT_EQ(passed2, 40) << "2.0 always passes the random gate";
    EXPECT_GT(passed15, 8) << "1.5 about half of the time";
    EXPECT_LT(passed15, 32);
}

TEST_F(ImpactSoundTest, TheSoundNumberFollowsTheImpulse)
{
    // 13 gives v = 1: n = trunc(U[-1, 2.5] + 7), 6 .. 9 before clamping, so 6 or 7.
    std::set<std::string> heard;
    vosk::SetRandomSeed(12345);
    for (int i = 0; i < 60; ++i) {
        clock.Advance(2000);
        PlayImpactSound(bodies[0], bodies[1], 13.0f);
    }
    for (const std::string& line : audio.Lines())
        heard.insert(line);
    EXPECT_EQ(Sounds(), 60u) << "each far apart from the last: all heard";
    EXPECT_EQ(heard, (std::set<std::string>{Effect("data/sfx/hit_006.wav"), Effect("data/sfx/hit_007.wav")}));

    // Louder still: always the loudest file.
    playtest::CAudioSpy::Lines().clear();
    clock.Advance(2000);
    PlayImpactSound(bodies[0], bodies[1], 100.0f);
    ASSERT_EQ(Sounds(), 1u);
    EXPECT_EQ(audio.Lines()[0], Effect("data/sfx/hit_007.wav"));
}

TEST_F(ImpactSoundTest, PairSpacingAndBurstGates)
{
    // The same pair again within 100 ms is silent, and renews its time.
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    EXPECT_EQ(Sounds(), 1u);
    clock.Advance(80);
    PlayImpactSound(bodies[1], bodies[0], 30.0f);
    EXPECT_EQ(Sounds(), 1u) << "80 ms later, either order";
    clock.Advance(80);
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    EXPECT_EQ(Sounds(), 1u) << "160 ms after the first, but only 80 after the renewal";
    clock.Advance(101);
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    EXPECT_EQ(Sounds(), 2u);

    // Two loud collisions of different pairs 5 ms apart make one sound.
    clock.Advance(2000);
    PlayImpactSound(bodies[2], bodies[3], 30.0f);
    clock.Advance(5);
    PlayImpactSound(bodies[4], bodies[5], 30.0f);
    EXPECT_EQ(Sounds(), 3u);

    // A burst: within one window, the 21st passing collision throttles the rest to 50 ms.
    clock.Advance(2000);
    const size_t start = Sounds();
    auto hit = [&] {
        sounds.ForgetBody(bodies[0]);  // the pair gate out of the way: only the spacing counts
        PlayImpactSound(bodies[0], bodies[1], 30.0f);
    };
    for (int i = 0; i < 21; ++i) {
        hit();
        clock.Advance(10);
    }
    EXPECT_EQ(Sounds() - start, 21u) << "10 ms apart: each passes";
    hit();
    EXPECT_EQ(Sounds() - start, 21u) << "throttled: 10 ms is not enough";
    clock.Advance(40);
    hit();
    EXPECT_EQ(Sounds() - start, 22u) << "50 ms after the last sound";
    // Still throttled inside the window; a collision more than 1000 ms after its start
    // opens a new one.
    clock.Advance(20);
    hit();
    EXPECT_EQ(Sounds() - start, 22u);
    clock.Advance(1000);
    hit();
    clock.Advance(15);
    hit();
    EXPECT_EQ(Sounds() - start, 24u) << "a new window: 10 ms spacing again";
}

TEST_F(ImpactSoundTest, OnlyBodiesWithPicturesAndNoRopesSound)
{
    b2Body* bare = MakeBox(&world, b2Vec2(20, 0), b2Vec2(0.5f, 0.5f));
    PlayImpactSound(bodies[0], bare, 30.0f);
    PlayImpactSound(nullptr, bodies[0], 30.0f);
    pindle::GetPindleBridge(bodies[2])->SetNextBody(bodies[3]);
    PlayImpactSound(bodies[0], bodies[2], 30.0f);
    EXPECT_EQ(Sounds(), 0u);
    pindle::GetPindleBridge(bodies[2])->SetNextBody(nullptr);
}

// A body that leaves takes its pair entries: a new body at the same address is not silenced
// by the old one's contact.
TEST_F(ImpactSoundTest, ABodyThatLeavesTakesItsPairTimes)
{
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    ASSERT_EQ(Sounds(), 1u);
    clock.Advance(50);
    sounds.ForgetBody(bodies[1]);
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    EXPECT_EQ(Sounds(), 2u) << "no remembered time for the pair";

    clock.Advance(50);
    sounds.Clear();
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    EXPECT_EQ(Sounds(), 3u);
}

// Spacing and burst belong to one owner (a level's world): a throttled burst in one leaves
// another owner, or the same one cleared for the next level, free to sound 5 ms later.
TEST_F(ImpactSoundTest, EachOwnerAndEachLevelHasItsOwnSpacingAndBurst)
{
    pindle::CImpactSounds other;
    for (int i = 0; i < 22; ++i) {
        sounds.ForgetBody(bodies[0]);
        PlayImpactSound(bodies[0], bodies[1], 30.0f);
        clock.Advance(10);
    }
    ASSERT_EQ(Sounds(), 21u) << "the 22nd is throttled";
    clock.Advance(5);
    PlayImpactSound(bodies[2], bodies[3], 30.0f);
    EXPECT_EQ(Sounds(), 21u) << "throttled: 25 ms after the same owner's last sound";
    pindle::PlayImpactSound(other, bodies[4], bodies[5], 30.0f);
    EXPECT_EQ(Sounds(), 22u) << "another owner has heard nothing yet";

    clock.Advance(5);
    sounds.Clear();
    PlayImpactSound(bodies[0], bodies[1], 30.0f);
    EXPECT_EQ(Sounds(), 23u) << "cleared with the level: no pair, spacing or burst left";
    clock.Advance(10);
    PlayImpactSound(bodies[2], bodies[3], 30.0f);
    EXPECT_EQ(Sounds(), 24u) << "10 ms spacing again: the old burst is gone";
}

TEST(InterfaceSounds, NumbersAndTwoDigits)
{
    playtest::CAudioSpyScope audio;
    const struct
    {
        int number;
        const char* file;
    } cases[] = {{-1, nullptr}, {0, nullptr}, {1, "data/sfx/star_pick.wav"}, {2, "data/sfx/star_pick.wav"},
                 {3, "data/sfx/menu_click.wav"}, {4, nullptr}, {5, nullptr}};
    for (const auto& c : cases) {
        playtest::CAudioSpy::Lines().clear();
        EXPECT_EQ(pindle::PlayUiSound(c.number), c.number);
        if (c.file) {
            ASSERT_EQ(audio.Lines().size(), 1u) << c.number;
            EXPECT_EQ(audio.Lines()[0], Effect(c.file));
        } else {
            EXPECT_TRUE(audio.Lines().empty()) << c.number;
        }
    }

    EXPECT_EQ(pindle::FormatTwoDigits(0), "00");
    EXPECT_EQ(pindle::FormatTwoDigits(7), "07");
    EXPECT_EQ(pindle::FormatTwoDigits(10), "10");
    EXPECT_EQ(pindle::FormatTwoDigits(123), "123");
}

}  // namespace
