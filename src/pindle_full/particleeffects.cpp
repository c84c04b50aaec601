/*
 * Builds short-lived sprite particles for four named effects and hands them to a particle system.
 * PlayEffect picks the effect by name; the effect loads and places a sprite, Spawn finds a
 * particle for it and sets its basic motion, and the effect then fills in fading, acceleration and
 * drag through the returned pointer. Positive y points down, so a negative y speed or acceleration
 * lifts a particle. The random draws share one sequence, so adding, dropping or moving a draw
 * changes what comes after it.
 */
#include "pindle_full/particleeffects.h"

#include "pindle_full/cparticlesystem.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

const int kEffectDepth = 75;

float R() { return RandomFloat01(); }
float U(float low, float high) { return EffectRandomFloatInRange(low, high); }

// Effect sprites -----------------------------------------------------------------------------

CSpriteHandle LoadEffectSprite(const std::string& file)
{
    CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
    // A picture that did not load gives a null handle; the helpers below test for that too, and
    // the effect carries on with the null handle.
    if (!sprite.IsNull())
        sprite->SetDepth(kEffectDepth);
    return sprite;
}

CSpriteHandle SmokeSprite()
{
    return LoadEffectSprite("data/gfx/smoke_0" + vosk::CastToString(EffectRandomInt(1, 5)) + ".png");
}

CSpriteHandle SparkSprite()
{
    return LoadEffectSprite("data/gfx/spark_0" + vosk::CastToString(EffectRandomInt(1, 5)) + ".png");
}

void SetScale(const CSpriteHandle& sprite, float scale)
{
    if (!sprite.IsNull())
        sprite->Scale(scale, scale);
}

void SetColour(const CSpriteHandle& sprite, float r, float g, float b, float a)
{
    if (!sprite.IsNull())
        sprite->SetColorMultipliers({r, g, b, a});
}

void Place(const CSpriteHandle& sprite, const Vec2f& point)
{
    if (!sprite.IsNull())
        sprite->SetCenterPosition(point);
}

// Obtaining and spawning -----------------------------------------------------------------------

// A particle for the sprite: above the limit one random unprotected live particle is
// recycled first; then the store's top particle is reused, or a new one made.
CParticle* ObtainParticle(CParticleSystem& system, const CSpriteHandle& sprite)
{
    std::vector<CParticle*>& live = system.GetLive();
    // With the limit at 650, the 651st particle still joins freely. From then on a spawn that
    // joins the list releases one and adds one, so the count stays at 651, unless the chosen
    // particle is protected and the list grows.
    if (static_cast<int>(live.size()) > system.GetLimit()) {
        const size_t index = static_cast<size_t>(EffectRandomInt(0, static_cast<int>(live.size()) - 1));
        CParticle* victim = live[index];
        if (victim->priority < 1) {
            // The last entry fills the gap, so removal is one step but changes the order of the
            // list. The victim leaves the list before Release gets it, so the list never holds a
            // released particle.
            live[index] = live.back();
            live.pop_back();
            system.Release(victim);
        }
    }

    auto& store = system.GetStore();
    // The slot just below the count, wrapped round: a count of 3 gives slot 2, and a count of 0
    // gives the last slot. Adding the size first keeps the remainder from going negative.
    const int slot = (store.GetCount() + CParticleSystem::kStoreSize - 1) % CParticleSystem::kStoreSize;
    if (CParticle* stored = store[slot]) {
        // Emptying the slot keeps the store from handing out the same particle twice.
        store[slot] = nullptr;
        store.SetCount(slot);
        stored->Reset(sprite);
        return stored;
    }
    return new CParticle(sprite);
}

// Appends a particle for the sprite to the live list; a droppable one (priority below 0)
// that meets more than the limit gets the spare instead.
CParticle* Spawn(CParticleSystem& system, const CSpriteHandle& sprite, int priority, float lifetime,
                 const Vec2f& velocity, float angularVelocity, bool droppable = true)
{
    CParticle* particle = nullptr;
    // The spare does not join the live list, but it is returned like any other particle, so the
    // effects set its fields without a special case.
    if (droppable && priority < 0 && static_cast<int>(system.GetLive().size()) > system.GetLimit()) {
        particle = system.GetSpare();
    } else {
        particle = ObtainParticle(system, sprite);
        system.GetLive().push_back(particle);
    }
    // Just these four fields are set here; rates, acceleration and drag are for the effect to set
    // after the call.
    particle->priority = priority;
    particle->lifetime = lifetime;
    particle->velocity = velocity;
    particle->angularVelocity = angularVelocity;
    return particle;
}

// The effects ------------------------------------------------------------------------------------

void Smoke(CParticleSystem& system, const Vec2f& point)
{
    // The cast cuts the fraction: 6.9 gives 6, and 7 needs a draw at the very top of the range.
    const int count = static_cast<int>(U(2.0f, 7.0f));
    for (int i = 0; i < count; ++i) {
        const Vec2f offset((R() - 0.5f) * 15.0f, (R() - 0.5f) * 15.0f);
        CSpriteHandle sprite = SmokeSprite();
        SetScale(sprite, U(0.75f, 1.25f));
        const float grey = U(0.0f, 0.25f);
        SetColour(sprite, grey, grey, grey, 1.0f);
        Place(sprite, point + offset);
        // R() - 0.5 lies within half of 0 on either side, so speeds reach 0.5 x 0.6 x 400 = 120
        // sideways and 200 up or down.
        const Vec2f velocity((R() - 0.5f) * 0.6f * 400.0f, (R() - 0.5f) * 400.0f);
        const float lifetime = 1.0f + 0.5f * (R() - 0.5f);
        const float spin = U(-12.0f, 12.0f);
        const int priority = EffectRandomInt(-1, 0);
        CParticle* particle = Spawn(system, sprite, priority, lifetime, velocity, spin);
        // Alpha starts at 1 and is to lose 1 over the whole life: a lifetime of 0.8 gives a rate
        // of -1.25, and 0.8 x 1.25 = 1.
        particle->alphaRate = -1.0f / lifetime;
        particle->acceleration = Vec2f(0.0f, -U(300.0f, 600.0f));
        particle->drag = 1.0f;
    }
}

// A fiery puff's sprite, placed: scale 0.85, an unused draw, a red to yellow colour.
CSpriteHandle FirePuffSprite(const Vec2f& point)
{
    const Vec2f offset(0.3f * (R() - 0.5f) * 15.0f, 0.3f * (R() - 0.5f) * 15.0f);
    CSpriteHandle sprite = SmokeSprite();
    SetScale(sprite, 0.85f);
    // Removing this call would shift the colour and the draws that follow it.
    U(0.0f, 0.25f);  // drawn and not used
    const float red = U(0.75f, 1.0f);
    const float green = U(0.0f, 1.0f);
    SetColour(sprite, red, green, 0.0f, 1.0f);
    Place(sprite, point + offset);
    return sprite;
}

void Fire(CParticleSystem& system, const Vec2f& point)
{
    CSpriteHandle sprite = FirePuffSprite(point);
    const Vec2f velocity((R() - 0.5f) * 0.6f * 120.00001f, (R() - 0.5f) * 120.00001f);
    const float spin = U(-12.0f, 12.0f);
    const int priority = EffectRandomInt(-1, 0);
    CParticle* particle = Spawn(system, sprite, priority, 0.25f, velocity, spin);
    // A life of 0.25 at a rate of -4 uses up the full alpha of 1, the same balance as in Smoke.
    particle->alphaRate = -4.0f;
    particle->acceleration = Vec2f(0.0f, -U(300.0f, 600.0f));
    particle->drag = 1.0f;
}

void Vudir(CParticleSystem& system, const Vec2f& point)
{
    const Vec2f offset((R() - 0.5f) * 5.0f, (R() - 0.5f) * 5.0f);
    CSpriteHandle sprite = LoadEffectSprite("data/gfx/vudir.png");
    SetScale(sprite, U(0.15f, 0.5f));
    Place(sprite, point + offset);
    // The start leans to the left and never points down: x runs from -30 to 10 and y from -20 to
    // 0.
    const Vec2f velocity((R() - 0.75f) * 40.0f, -0.5f * R() * 40.0f);
    const float lifetime = 1.0f + R();
    const int priority = EffectRandomInt(-1, 0);
    CParticle* particle = Spawn(system, sprite, priority, lifetime, velocity, 0.0f);
    particle->alphaRate = -1.0f / lifetime;
    particle->scaleRate = Vec2f(5.0f, 5.0f);
    particle->acceleration = Vec2f(0.0f, -U(150.0f, 300.0f));
    particle->drag = 1.0f;
}

void Explosion(CParticleSystem& system, const Vec2f& point)
{
    // With the two loops below, one explosion spawns at most 7 + 15 + 25 = 47 particles.
    Smoke(system, point);

    for (int i = 0; i < 15; ++i) {
        CSpriteHandle sprite = FirePuffSprite(point);
        const Vec2f velocity((R() - 0.5f) * 0.6f * 400.0f, (R() - 0.5f) * 400.0f);
        const float spin = U(-12.0f, 12.0f);
        const int priority = EffectRandomInt(-1, 0);
        CParticle* particle = Spawn(system, sprite, priority, 1.0f, velocity, spin);
        particle->alphaRate = -1.0f;
        // Red and green start at 1 or less and lose 2 per unit of time over a life of 1, so a puff
        // turns black by half its life while its alpha is still fading.
        particle->colourRates[0] = -2.0f;
        particle->colourRates[1] = -2.0f;
        particle->drag = 1.0f;
    }

    for (int i = 0; i < 25; ++i) {
        const Vec2f offset = 5.0f * RandomSquareVector();
        CSpriteHandle sprite = SparkSprite();
        const float red = U(0.75f, 1.0f);
        const float green = U(0.75f, 1.0f);
        SetColour(sprite, red, green, 0.0f, 1.0f);
        Place(sprite, point + offset);
        const Vec2f direction = RandomSquareVector();
        // The factor on the direction runs from 0.1 x 1.4 x 1500 = 210 to 0.5 x 1.4 x 1500 = 1050.
        const Vec2f velocity = (U(0.1f, 0.5f) * 1.4f * 1500.0f) * direction;
        const float lifetime = 1.0f + 0.5f * (R() - 0.5f);
        // Priority 0 already keeps sparks off the spare; the false flag would do so even with a
        // negative priority. Later spawns can still recycle them.
        CParticle* particle = Spawn(system, sprite, 0, lifetime, velocity, 0.0f, false);
        particle->drag = 0.2f;
        particle->acceleration = Vec2f(0.0f, 600.0f);
        particle->faceVelocity = true;
        particle->playDeathAnimation = true;
        particle->alphaRate = -1.0f / lifetime;
        particle->colourRates[1] = -1.0f / lifetime;
        if (R() < 0.5f)
            particle->colourRates[0] = -1.0f / lifetime;  // fades to black, the others to red
    }
}

}  // namespace

// A null system or an unknown name ends the call before any random draw, so the sequence of later
// effects is not disturbed.
void PlayEffect(CParticleSystem* system, const Vec2f& point, const std::string& name)
{
    if (!system)
        return;
    if (name == "smoke")
        Smoke(*system, point);
    else if (name == "fire")
        Fire(*system, point);
    else if (name == "explosion")
        Explosion(*system, point);
    else if (name == "vudir")
        Vudir(*system, point);
}

void PlayEffect(CParticleSystem* system, const vosk::math::CVector2<int>& point, const std::string& name)
{
    PlayEffect(system, Vec2f(static_cast<float>(point.x), static_cast<float>(point.y)), name);
}

}  // namespace pindle
