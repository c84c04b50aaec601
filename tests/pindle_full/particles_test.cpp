// Particles on the software device: what one update does to a particle and its sprite, the
// floor of physics particles, the system's culling and store, and the four effects drawn
// from a seeded generator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pindle_full/cparticlesystem.h"
#include "pindle_full/particleeffects.h"
#include "scripted_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/spritefactory.h"

namespace {

using pindle::CParticle;
using pindle::CParticleSystem;
using pindle::CPhysicsParticle;
using pindle::CSpriteHandle;
typedef vosk::math::CVector2<float> Vec2f;

// The fixture is built anew for each test and outlives the test body, so the systems and particles
// a test declares let go of their pictures while the device in rig still runs.
class ParticlesTest : public ::testing::Test
{
protected:
    // Reseeding before each test makes the random draws independent of which tests ran earlier in
    // the same process.
    void SetUp() override { pindle::SeedEffectRandom(1234); }

    // A smoke picture with its centre on the point.
    CSpriteHandle Sprite(const Vec2f& centre = Vec2f(300, 200))
    {
        CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/gfx/smoke_01.png"));
        sprite->SetCenterPosition(centre);
        return sprite;
    }

    // Live particles of the priority, each with a picture, appended to the system.
    void Fill(CParticleSystem& system, int count, int priority)
    {
        // Pushing straight into the live list goes past the spawning code and its limit, so a test
        // can start over the limit. The lifetime of 100 s keeps age out of it: what disappears in
        // a few 17 ms updates was culled.
        for (int i = 0; i < count; ++i) {
            auto* particle = new CParticle(Sprite());
            particle->priority = priority;
            particle->lifetime = 100.0f;
            system.GetLive().push_back(particle);
        }
    }

    // The test is a plain function pointer, so only lambdas without captures fit. Each true result
    // adds 1 to the count.
    static int CountIf(CParticleSystem& system, bool (*test)(const CParticle&))
    {
        int n = 0;
        for (const CParticle* particle : system.GetLive())
            n += test(*particle);
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the files are there before the
    // device starts and until it has gone.
    scriptedtest::CEffectFiles files;
    gfxengine::CGfxRig rig;
};

TEST_F(ParticlesTest, AnUpdateAgesFadesMovesTurnsAndScalesTheSprite)
{
    CParticle particle(Sprite());
    // Later checks measure from this centre and not from (300, 200), because placing a picture may
    // shift it by up to a pixel.
    const Vec2f start = particle.GetCentre();
    EXPECT_NEAR(start.x, 300.0f, 1.0f);
    EXPECT_NEAR(start.y, 200.0f, 1.0f);

    particle.velocity = Vec2f(100, -40);
    particle.acceleration = Vec2f(0, 200);
    particle.drag = 0.5f;
    particle.angularVelocity = 2.0f;
    particle.alphaRate = -1.0f;
    particle.colourRates[0] = -4.0f;
    particle.colourRates[2] = 1.0f;
    particle.scaleRate = Vec2f(2, 2);
    // One step of 0.25 s, with values that show the order of work. Red goes 1 - 4 * 0.25 = 0, blue
    // would reach 1.25 and is held at 1, alpha falls to 0.75, the angle reaches 2 * 0.25 = 0.5 and
    // the scale 1 + 2 * 0.25 = 1.5.
    particle.Update(0.25f);

    EXPECT_FALSE(particle.dead);
    EXPECT_FLOAT_EQ(0.25f, particle.age);
    const std::vector<float> colour = particle.sprite->GetColorMultipliers();
    ASSERT_EQ(4u, colour.size());
    EXPECT_FLOAT_EQ(0.0f, colour[0]) << "kept at 0";
    EXPECT_FLOAT_EQ(1.0f, colour[1]);
    EXPECT_FLOAT_EQ(1.0f, colour[2]) << "kept at 1";
    EXPECT_FLOAT_EQ(0.75f, colour[3]);
    // The move uses the velocity from before drag: 100 * 0.25 = 25, where the slowed velocity
    // would give only 21.875.
    EXPECT_FLOAT_EQ(start.x + 25.0f, particle.GetCentre().x);
    EXPECT_FLOAT_EQ(start.y - 10.0f, particle.GetCentre().y);
    EXPECT_NEAR(particle.sprite->GetAbsoluteCenterPoint().x, start.x + 25.0f, 1.0f) << "the picture follows";
    EXPECT_NEAR(particle.sprite->GetAbsoluteCenterPoint().y, start.y - 10.0f, 1.0f);
    EXPECT_NEAR(0.5f, particle.sprite->GetAngleInRadians(), 1e-5f);
    EXPECT_NEAR(1.5f, particle.sprite->GetScaleX(), 0.05f);
    // Drag takes its share of velocity and scale rate, then acceleration adds.
    EXPECT_FLOAT_EQ(100.0f * 0.875f, particle.velocity.x);
    // Drag 0.5 over 0.25 s leaves 0.875 of the velocity, so -35 + 200 * 0.25 = 15. Adding the
    // acceleration before the drag would give 8.75.
    EXPECT_FLOAT_EQ(-40.0f * 0.875f + 50.0f, particle.velocity.y);
    EXPECT_FLOAT_EQ(2.0f * 0.875f, particle.scaleRate.x);

    // Slow motion adds up although pictures sit on whole pixels.
    CParticle slow(Sprite());
    slow.velocity = Vec2f(10, 0);
    // Each step moves 0.17 of a pixel, which would be lost if the position were read back from the
    // rounded picture. The particle's own centre gathers 60 * 0.17 = 10.2.
    for (int i = 0; i < 60; ++i)
        slow.Update(0.017f);
    EXPECT_NEAR(slow.sprite->GetAbsoluteCenterPoint().x, slow.GetCentre().x, 1.5f) << "on whole pixels";
    EXPECT_NEAR(10.2f, slow.GetCentre().x - start.x, 0.01f);

    // A forced alpha; facing straight down gives an angle of about 0.
    CParticle faced(Sprite());
    faced.alphaOverride = 0.5f;
    faced.faceVelocity = true;
    faced.velocity = Vec2f(0, 1);
    // A step of no length leaves the velocity at (0, 1) but still applies the forced alpha and the
    // facing. Alpha 0.5 * 255 = 127.5 is cut to 127.
    faced.Update(0.0f);
    EXPECT_EQ(127, faced.sprite->GetAlpha());
    EXPECT_NEAR(0.0f, faced.sprite->GetAngleInRadians(), 1e-6f);
}

TEST_F(ParticlesTest, AParticleDiesTheUpdateItsAgeReachesItsLifetime)
{
    CParticleSystem system;
    auto* particle = new CParticle(Sprite());
    system.GetLive().push_back(particle);
    // The system takes milliseconds while a particle's own Update takes seconds. The default
    // lifetime is therefore over 0.5 s and at most 1 s.
    system.Update(500);
    ASSERT_EQ(1u, system.GetLive().size());
    system.Update(500);
    EXPECT_TRUE(system.GetLive().empty());
    EXPECT_EQ(1, system.GetStore().GetCount()) << "kept for reuse";
    // The pointer may still be read because the dead particle went into the store and was not
    // deleted. The peak below stays 1 although nothing is live now.
    EXPECT_TRUE(particle->sprite.IsNull()) << "without its picture";
    EXPECT_EQ(1, system.GetPeak());

    // A fire particle is wholly transparent after its 0.25 s.
    pindle::PlayEffect(&system, Vec2f(400, 300), "fire");
    ASSERT_EQ(1u, system.GetLive().size());
    CParticle* fire = system.GetLive().front();
    EXPECT_EQ(particle, fire) << "the stored one reused";
    EXPECT_EQ(0, system.GetStore().GetCount());
    // Updating the particle directly, not through the system, leaves it in the live list with its
    // picture, so its final alpha can be read. A system update would have taken the picture away.
    fire->Update(0.25f);
    EXPECT_TRUE(fire->dead);
    EXPECT_FLOAT_EQ(0.0f, fire->sprite->GetColorMultipliers()[3]);
}

TEST_F(ParticlesTest, PhysicsParticlesBounceOnOrDieAtTheirTiltedFloor)
{
    // A bounce turns round the part of the velocity that points into the floor and keeps 0.75 of
    // it. In the tilted row the speed is 10 straight along the floor's normal (-0.5, 0.866), so it
    // comes back as -7.5 times that normal: (3.75, -6.495).
    struct
    {
        float floorAngle;
        Vec2f at;
        Vec2f velocity;
        bool bounce, dieOnFloor;
        Vec2f after;
        bool dead;
    } const cases[] = {
        {0.0f, {620, 365}, {0, 10}, true, false, {0, -7.5f}, false},   // down past the line
        {0.0f, {620, 365}, {3, 10}, true, false, {3, -7.5f}, false},   // along it: kept
        {0.0f, {620, 355}, {0, 10}, true, false, {0, 10}, false},      // above it
        {0.0f, {620, 365}, {0, -10}, true, false, {0, -10}, false},    // already leaving
        {0.0f, {620, 365}, {0, 10}, false, true, {0, 10}, true},       // dies there
        {0.5235988f, {600, 400}, {-5, 8.660254f}, true, false, {3.75f, -6.495191f}, false},  // tilted 30 degrees
    };
    for (const auto& c : cases) {
        CPhysicsParticle particle(Sprite(c.at));
        particle.floorAngle = c.floorAngle;
        particle.bounce = c.bounce;
        particle.dieOnFloor = c.dieOnFloor;
        particle.velocity = c.velocity;
        // The step is so short that a speed of 10 moves the particle by 0.01, so it stays on the
        // side of the floor where the row put it.
        particle.Update(0.001f);
        EXPECT_NEAR(c.after.x, particle.velocity.x, 1e-3f) << c.at.y << " " << c.floorAngle;
        EXPECT_NEAR(c.after.y, particle.velocity.y, 1e-3f) << c.at.y << " " << c.floorAngle;
        EXPECT_EQ(c.dead, particle.dead);
        // This flag makes Release delete the particle and not store it, as the store test shows.
        EXPECT_FALSE(particle.recyclable);
    }
}

TEST_F(ParticlesTest, AboveTheLimitUpdatesCullUnprotectedParticlesAtRandom)
{
    CParticleSystem system;
    Fill(system, 700, 0);
    system.Update(17);
    EXPECT_LT(system.GetLive().size(), 700u);
    EXPECT_GT(system.GetLive().size(), 600u);
    EXPECT_EQ(int(system.GetLive().size()), system.GetPeak()) << "taken after the update";

    CParticleSystem guarded;
    Fill(guarded, 700, 1);
    // Five updates give the cull several chances, and their 0.085 s is far below the lifetime of
    // 100 s.
    for (int i = 0; i < 5; ++i)
        guarded.Update(17);
    EXPECT_EQ(700u, guarded.GetLive().size()) << "priority 1 is never culled";
}

TEST_F(ParticlesTest, TheStoreKeepsAtMost2046AndReleasesTheRest)
{
    CParticleSystem system;
    // Of the 2050 particles four find no room. Empty handles do here, since the store holds
    // particles without pictures anyway.
    for (int i = 0; i < 2050; ++i)
        system.Release(new CParticle(CSpriteHandle()));
    EXPECT_EQ(2046, system.GetStore().GetCount());
    EXPECT_EQ(nullptr, system.GetStore()[2046]);
    EXPECT_EQ(nullptr, system.GetStore()[2047]);

    system.Release(system.GetSpare());  // never released, never stored
    EXPECT_EQ(2046, system.GetStore().GetCount());
    auto* physics = new CPhysicsParticle(CSpriteHandle());
    system.Release(physics);  // not recyclable: deleted
    // From here on the physics pointer is dangling, so only the count is checked.
    EXPECT_EQ(2046, system.GetStore().GetCount());

    Fill(system, 3, 0);
    // Clear meets a store that is already full, so the three live particles leave the list without
    // raising the count.
    system.Clear();
    EXPECT_TRUE(system.GetLive().empty());
    EXPECT_EQ(2046, system.GetStore().GetCount());
}

TEST_F(ParticlesTest, EffectsByExactNameWithTheirPicturesAndCounts)
{
    CParticleSystem system;
    // Wrong case, a trailing space, an empty name and an unknown one each spawn nothing.
    for (const char* name : {"Smoke", "FIRE", "explosion ", "", "sparks"})
        pindle::PlayEffect(&system, Vec2f(200, 200), name);
    EXPECT_TRUE(system.GetLive().empty());

    std::set<int> smokeCounts;
    // The smoke count is random, so many seeds are tried. Clearing before each explosion leaves
    // only its own particles, and taking off the 25 sparks and 15 puffs leaves the smoke.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        pindle::SeedEffectRandom(seed);
        system.Clear();
        pindle::PlayEffect(&system, Vec2f(200, 200), "explosion");
        const int sparks = CountIf(system, [](const CParticle& p) { return p.faceVelocity; });
        const int puffs = CountIf(system, [](const CParticle& p) { return p.colourRates[0] == -2.0f; });
        ASSERT_EQ(25, sparks) << seed;
        ASSERT_EQ(15, puffs) << seed;
        smokeCounts.insert(int(system.GetLive().size()) - 40);
    }
    // Comparing whole sets checks both ways: each count from 2 to 6 turns up, and no other does.
    EXPECT_EQ((std::set<int>{2, 3, 4, 5, 6}), smokeCounts) << "7 only when the draw is exactly 7";

    // The parts of one explosion.
    pindle::SeedEffectRandom(99);
    system.Clear();
    pindle::PlayEffect(&system, Vec2f(200, 200), "explosion");
    // Green fades in both kinds of spark, so the sign of the red rate alone tells them apart.
    int toRed = 0, toBlack = 0;
    for (const CParticle* p : system.GetLive()) {
        ASSERT_FALSE(p->sprite.IsNull());
        EXPECT_EQ(75, p->sprite->GetDepth());
        const std::string file = p->sprite->GetFileName();
        if (p->faceVelocity) {
            EXPECT_EQ(0u, file.find("data/gfx/spark_0")) << file;
            EXPECT_EQ(0, p->priority);
            EXPECT_TRUE(p->playDeathAnimation);
            EXPECT_FLOAT_EQ(0.2f, p->drag);
            EXPECT_FLOAT_EQ(600.0f, p->acceleration.y);
            // A rate of -1 / lifetime brings alpha from 1 to 0 just as the particle dies: with a
            // lifetime of 0.5 s it is -2 per second.
            EXPECT_FLOAT_EQ(-1.0f / p->lifetime, p->alphaRate);
            EXPECT_FLOAT_EQ(-1.0f / p->lifetime, p->colourRates[1]);
            (p->colourRates[0] < 0 ? toBlack : toRed) += 1;
        } else {
            EXPECT_EQ(0u, file.find("data/gfx/smoke_0")) << file;
            EXPECT_TRUE(p->priority == 0 || p->priority == -1);
            EXPECT_FLOAT_EQ(1.0f, p->drag);
        }
        EXPECT_NEAR(200.0f, p->GetCentre().x, 30.0f);
    }
    EXPECT_GT(toRed, 0);
    EXPECT_GT(toBlack, 0);

    system.Clear();
    pindle::PlayEffect(&system, vosk::math::CVector2<int>(100, 100), "vudir");
    ASSERT_EQ(1u, system.GetLive().size());
    const CParticle* vudir = system.GetLive().front();
    EXPECT_EQ("data/gfx/vudir.png", vudir->sprite->GetFileName());
    EXPECT_FLOAT_EQ(5.0f, vudir->scaleRate.x);
    EXPECT_FLOAT_EQ(-1.0f / vudir->lifetime, vudir->alphaRate);
    EXPECT_LE(vudir->velocity.y, 0.0f) << "it rises";
}

TEST_F(ParticlesTest, OverTheLimitDroppableSpawnsGoToTheSpareAndSparksRecycle)
{
    CParticleSystem system;
    // Priority 1 shields these 700, so the system stays over its limit for the whole loop and each
    // new fire meets the drop draw.
    Fill(system, 700, 1);
    int appended = 0;
    for (int i = 0; i < 200; ++i) {
        const size_t before = system.GetLive().size();
        pindle::PlayEffect(&system, Vec2f(300, 300), "fire");
        appended += int(system.GetLive().size() - before);
    }
    // With even odds 200 spawns give about 100, with a spread of about 7, so these bounds leave
    // wide room on both sides.
    EXPECT_GT(appended, 70) << "about half";
    EXPECT_LT(appended, 130);

    // Unprotected particles over the limit: every spawn that is not dropped first recycles
    // one (and reuses it at once), so an explosion leaves the count where it was; its sparks
    // are never dropped (a later spawn may recycle one of them).
    CParticleSystem crowded;
    Fill(crowded, 700, 0);
    pindle::PlayEffect(&crowded, Vec2f(300, 300), "explosion");
    EXPECT_EQ(700u, crowded.GetLive().size());
    EXPECT_GE(CountIf(crowded, [](const CParticle& p) { return p.faceVelocity; }), 20);
    // A recycled particle goes into the store and straight out again to the same spawn, so nothing
    // is left there.
    EXPECT_EQ(0, crowded.GetStore().GetCount());
    EXPECT_TRUE(crowded.GetSpare()->sprite.IsNull()) << "the spare never holds a picture";
}

}  // namespace
