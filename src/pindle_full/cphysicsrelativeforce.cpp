/*
 * Pushes one body per call, in this order: wake it, decide from its present velocity whether the
 * force still acts, turn the force and the point by the body's rotation, then add force and
 * torque.
 */
#include "pindle_full/cphysicsrelativeforce.h"

#include "pindle_full/options/cglobaloptions.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

// Applications of every relative force since the last log line.
int applications = 0;

bool RunningDebug()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->RunningDebugAtStart();
}

}  // namespace

CPhysicsRelativeForce::CPhysicsRelativeForce(b2Body* body, const b2Vec2& force, float torque,
                                             const b2Vec2& localPoint, bool relative)
    : body(body), force(force), torque(torque), localPoint(localPoint), relative(relative),
      forceLength(force.Length())
{
}

void CPhysicsRelativeForce::Apply(float)
{
    if (!body)
        return;
    if (body->IsSleeping())
        body->WakeUp();

    const b2Vec2 velocity = body->GetLinearVelocity();
    const float speed = velocity.Length();
    const float gap = (velocity - force).Length();
    // The velocity is compared with the force as given, before it is turned. For force (10, 0),
    // velocity (12, 0) has speed 12 and gap 2, so the push stops; velocity (-12, 0) has gap 22, so
    // it goes on.
    const bool acts = !(speed > gap && speed > forceLength);

    const b2Mat22& rotation = body->GetRotationMatrix();
    const b2Vec2 push = relative ? b2Mul(rotation, force) : force;
    const b2Vec2 point = body->GetCenterPosition() + b2Mul(rotation, localPoint);
    if (acts) {
        body->ApplyForce(push, point);
        if (!body->IsSleeping())
            body->m_torque += torque;
    }

    if (RunningDebug() && ++applications > 10) {
        applications = 0;
        vosk::CLog::GetSingleton()->Debug() << "Rocket_force: " << speed << std::endl;
    }
}

}  // namespace pindle
