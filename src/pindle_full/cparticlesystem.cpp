/*
 * Moves, fades and retires short-lived sprites. CParticleSystem::Update walks the live list and
 * hands each particle the elapsed time in seconds; the particle advances the pose it keeps itself
 * and pushes it to its sprite. A particle that has died, or that is culled above the limit, leaves
 * the list and goes through Release, which either stores or deletes it. The physics kind runs the
 * plain step first and then only corrects the velocity, so a bounce shows on the next step.
 */
#include "pindle_full/cparticlesystem.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/effectrandom.h"

namespace pindle {

namespace {

const float kQuarterTurn = 1.5707963f;

float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

}  // namespace

// Particle ------------------------------------------------------------------------------------

CParticle::CParticle(const CSpriteHandle& sprite) : sprite(sprite), recyclable(true), priority(0)
{
    ResetFields();
    TakeSpritePose();
    // A virtual call made here stays in this class, so a CPhysicsParticle under construction does
    // not run its floor test on fields that are not yet set.
    Update(0.0f);
}

CParticle::~CParticle() { ReleaseSprite(); }

void CParticle::ResetFields()
{
    dead = false;
    age = 0.0f;
    lifetime = 1.0f;
    alphaRate = 0.0f;
    colourRates[0] = colourRates[1] = colourRates[2] = 0.0f;
    velocity = Vec2f(0.0f, 0.0f);
    angularVelocity = 0.0f;
    scaleRate = Vec2f(0.0f, 0.0f);
    drag = 0.0f;
    alphaOverride = -1.0f;
    faceVelocity = false;
    playDeathAnimation = false;
    acceleration = Vec2f(0.0f, 0.0f);
}

void CParticle::TakeSpritePose()
{
    centre = sprite.IsNull() ? Vec2f(0.0f, 0.0f) : sprite->GetAbsoluteCenterPoint();
    angle = sprite.IsNull() ? 0.0f : sprite->GetAngleInRadians();
    scale = sprite.IsNull() ? Vec2f(1.0f, 1.0f) : Vec2f(sprite->GetScaleX(), sprite->GetScaleY());
}

void CParticle::Reset(const CSpriteHandle& newSprite)
{
    sprite = newSprite;
    ResetFields();
    TakeSpritePose();
    Update(0.0f);
}

void CParticle::ReleaseSprite()
{
    if (sprite.IsNull())
        return;
    if (playDeathAnimation)
        sprite->PlayAnimation("death");
    sprite.Release();
}

void CParticle::Update(float dt)
{
    if (sprite.IsNull())
        return;
    vosk::CSprite& s = *sprite;

    // Forced alpha.
    if (alphaOverride >= 0.0f)
        s.SetAlpha(static_cast<unsigned char>(static_cast<int>(alphaOverride * 255.0f)));

    // Age.
    age += dt;
    // This only marks the particle: the rest of the step still runs, and the system removes it
    // once Update has returned.
    if (age >= lifetime)
        dead = true;

    // Colour and alpha.
    std::vector<float> colour = s.GetColorMultipliers();
    if (colour.size() == 4) {
        for (int i = 0; i < 3; ++i)
            colour[size_t(i)] = Clamp01(colourRates[i] * dt + colour[size_t(i)]);
        colour[3] = Clamp01(alphaRate * dt + colour[3]);
        s.SetColorMultipliers(colour);
    }

    // Motion.
    const Vec2f step(velocity.x * dt, velocity.y * dt);
    if (step.x != 0.0f || step.y != 0.0f) {
        centre += step;
        s.SetCenterPosition(centre);
    }

    // Turning.
    if (angularVelocity != 0.0f) {
        angle += angularVelocity * dt;
        s.SetCenterRotation(angle);
    }
    if (faceVelocity) {
        // The angle is set outright, replacing what angularVelocity gave. Motion along +y, (0, 1),
        // gives atan2 = pi/2, less the quarter turn = 0, so such a sprite stands unturned.
        const Vec2f direction = velocity.GetNormalized();
        angle = std::atan2(direction.y, direction.x) - kQuarterTurn;
        s.SetCenterRotation(angle);
    }

    // Scale, about the same centre.
    if (scaleRate.x != 0.0f || scaleRate.y != 0.0f) {
        scale += Vec2f(scaleRate.x * dt, scaleRate.y * dt);
        s.Scale(scale.x, scale.y);
        s.SetCenterPosition(centre);
    }

    // Drag, then acceleration.
    if (drag != 0.0f) {
        // Velocity changes come after the move, so they count from the next step. With drag 2 and
        // dt 0.016 a velocity of 100 loses 3.2.
        velocity -= Vec2f(velocity.x * drag * dt, velocity.y * drag * dt);
        scaleRate -= Vec2f(scaleRate.x * drag * dt, scaleRate.y * drag * dt);
    }
    velocity += Vec2f(acceleration.x * dt, acceleration.y * dt);
}

// Physics particle ------------------------------------------------------------------------------

CPhysicsParticle::CPhysicsParticle(const CSpriteHandle& sprite)
    : CParticle(sprite),
      floorPoint(620.0f, 360.0f),
      bounce(false),
      restitution(0.75f),
      dieOnFloor(false),
      floorAngle(0.0f),
      turnVelocity(false)
{
    // Reset does not restore the floor fields, so a reused particle of this kind would keep the
    // floor of its former effect.
    recyclable = false;
}

void CPhysicsParticle::Update(float dt)
{
    CParticle::Update(dt);
    if (sprite.IsNull() || age < 0.0f)
        return;

    // Velocity and position in the floor's frame.
    Vec2f v = velocity;
    v.Rotate(-floorAngle);
    if (turnVelocity)
        velocity = v;
    Vec2f q = sprite->GetAbsoluteCenterPoint();
    q.RotateAround(floorPoint, -floorAngle);

    // Moving towards and past the floor line.
    if (v.y >= 0.0f && q.y > floorPoint.y) {
        // On a level floor a downward 100 becomes -75 at restitution 0.75. The negative v.y then
        // fails the outer test, so a particle still below the line is not turned back again on the
        // next step.
        if (bounce) {
            v.y = -v.y * restitution;
            v.Rotate(floorAngle);
            velocity = v;
        }
        if (dieOnFloor)
            dead = true;
    }
}

// Particle system -------------------------------------------------------------------------------

CParticleSystem::CParticleSystem() : peak(0), limit(650), spare(new CPhysicsParticle(CSpriteHandle())) {}

CParticleSystem::~CParticleSystem()
{
    // Clear comes first because it may push particles into the store, which the loop then deletes.
    Clear();
    for (int i = 0; i < kStoreSize; ++i) {
        delete store[i];
        store[i] = nullptr;
    }
    delete spare;
}

void CParticleSystem::Update(unsigned int elapsedMs)
{
    const int count = static_cast<int>(live.size());
    int excess = count > limit ? count - limit : 0;
    // With 700 live, excess is 50 and chance 100, so a draw up to 700 culls about one in seven at
    // first.
    int chance = 2 * excess;
    const float dt = static_cast<float>(elapsedMs) / 1000.0f;

    for (size_t i = 0; i < live.size();) {
        CParticle* particle = live[i];
        particle->Update(dt);
        const bool culled = excess > 0 && EffectRandomInt(0, static_cast<int>(live.size())) < chance &&
                            particle->priority < 1;
        if (!particle->dead && !culled) {
            ++i;
            continue;
        }
        // Natural deaths count against the excess too, so culling ends as soon as enough have gone
        // by either way.
        --excess;
        chance -= 2;
        live[i] = live.back();  // the last one takes its place and is visited next
        live.pop_back();
        Release(particle);
    }
    peak = std::max(peak, static_cast<int>(live.size()));
}

void CParticleSystem::Release(CParticle* particle)
{
    if (!particle || particle == spare)
        return;
    if (particle->recyclable && store.GetCount() < kStoreSize - 2) {
        particle->ReleaseSprite();
        store.Push(particle);
        return;
    }
    delete particle;
}

void CParticleSystem::Clear()
{
    std::vector<CParticle*> released;
    // The live list is already empty when the first particle is released.
    released.swap(live);
    for (CParticle* particle : released)
        Release(particle);
}

}  // namespace pindle
