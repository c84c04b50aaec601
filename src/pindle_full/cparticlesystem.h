#pragma once
// Particles: short-lived sprites that move, turn, scale and fade by fixed rates.
//
// pindle::CParticle owns a handle to its sprite and, on Update (seconds), in this order:
// forces the sprite's alpha when alphaOverride >= 0; ages and dies at its lifetime; moves
// the sprite's colour (red, green, blue by colourRates, alpha by alphaRate, each kept in
// [0, 1]); moves its centre by velocity; turns it by angularVelocity (or to face its
// motion: atan2 of the unit velocity less pi/2); grows its scale by scaleRate about the
// same centre; slows velocity and scaleRate by drag; speeds velocity by acceleration.
// Nothing happens without a sprite. The centre is kept in float pixels by the particle,
// so slow particles move although sprites sit on whole pixels.
// pindle::CPhysicsParticle also meets a tilted floor line: bouncing with its restitution
// or dying there. It is never stored for reuse.
//
// pindle::CParticleSystem keeps the live particles of a level: Update (ms) updates each,
// removes the dead ones and, above its limit of 650, culls unprotected ones at random
// (chance 2 x excess per draw; priority 1 or more is never culled). Released particles go
// to a store of at most 2046 for reuse (sprite let go), or are deleted. The spare particle
// is handed out in place of a particle an effect drops; it is never live or stored.
// Random draws come from the effects' own generator (particleeffects.h), never from the
// generators the physics or recordings use. Main thread only.

#include <vector>

#include "pindle_full/cstrokecanvas.h"
#include "vosk/utils/containers/staticarray.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CParticle
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    explicit CParticle(const CSpriteHandle& sprite);
    virtual ~CParticle();  // the sprite plays "death" first when asked to
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;

    virtual void Update(float dt);

    // A recycled particle with a new sprite: every field but priority and recyclable back
    // to its start value, then one update of 0 s.
    void Reset(const CSpriteHandle& newSprite);
    // Lets go of the sprite (playing "death" first when asked to).
    void ReleaseSprite();

    // The centre the particle keeps (pixels).
    Vec2f GetCentre() const { return centre; }
    float GetAngle() const { return angle; }

    CSpriteHandle sprite;
    bool dead;
    float age;
    float lifetime;
    float alphaRate;
    float colourRates[3];
    Vec2f velocity;
    float angularVelocity;
    Vec2f scaleRate;
    float drag;
    float alphaOverride;
    bool faceVelocity;
    bool playDeathAnimation;
    Vec2f acceleration;
    bool recyclable;
    int priority;

protected:
    void ResetFields();
    // Reads the sprite's centre and angle as the particle's own.
    void TakeSpritePose();

    Vec2f centre;
    float angle;
    Vec2f scale;
};

class CPhysicsParticle : public CParticle
{
public:
    explicit CPhysicsParticle(const CSpriteHandle& sprite);

    void Update(float dt) override;

    Vec2f floorPoint;
    bool bounce;
    float restitution;
    bool dieOnFloor;
    float floorAngle;
    bool turnVelocity;
};

class CParticleSystem
{
public:
    static const int kStoreSize = 2048;

    CParticleSystem();
    ~CParticleSystem();  // Clear, then the stored particles and the spare are deleted
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    void Update(unsigned int elapsedMs);
    // A particle taken out of the live list: stored for reuse (its sprite let go) while the
    // store has room and it is recyclable, else deleted. The spare is never released.
    void Release(CParticle* particle);
    // Every live particle released; the store keeps its particles.
    void Clear();

    // The live list; effects append what they spawn (the system owns it then).
    std::vector<CParticle*>& GetLive() { return live; }
    vosk::CStaticArrayWithPush<CParticle*, kStoreSize>& GetStore() { return store; }
    CPhysicsParticle* GetSpare() { return spare; }
    int GetLimit() const { return limit; }
    int GetPeak() const { return peak; }

private:
    int peak;
    int limit;
    std::vector<CParticle*> live;                            // owned
    vosk::CStaticArrayWithPush<CParticle*, kStoreSize> store;  // owned
    CPhysicsParticle* spare;                                 // owned, made without a sprite
};

}  // namespace pindle
