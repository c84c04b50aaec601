#pragma once
// Constant forces: pushes the physics task applies to bodies once per step, before the world
// steps (rockets). pindle::IPhysicsConstantForce is the interface; its one kind,
// pindle::CPhysicsRelativeForce, pushes one body at a point fixed in the body, with a linear
// force that may turn with the body, and adds a torque while it pushes.
//
// The push stops while the body already moves fast roughly along the force: its speed above
// both the force's length and |velocity - force|. Braking is never suppressed. A sleeping
// body is woken first and pushed in the same call.
//
// With the debug option runningDebug set at program start, every 11th application of any
// relative force logs "Rocket_force: " and the body's speed at debug level.
// The physics task owns every force in its list. Main thread only.

#include "vosk/physics/common/b2math.h"

class b2Body;

namespace pindle {

class IPhysicsConstantForce
{
public:
    virtual ~IPhysicsConstantForce() = default;
    // Pushes the body for one step (the step length is not used by the relative force).
    virtual void Apply(float timeStep) = 0;
    virtual bool IsOnBody(b2Body* body) const = 0;
};

class CPhysicsRelativeForce : public IPhysicsConstantForce
{
public:
    // force: in body coordinates when relative, in world coordinates otherwise; localPoint:
    // the point of application relative to the body's centre of mass, in body coordinates.
    CPhysicsRelativeForce(b2Body* body, const b2Vec2& force, float torque, const b2Vec2& localPoint, bool relative);

    void Apply(float timeStep) override;
    bool IsOnBody(b2Body* other) const override { return body == other; }

    b2Body* GetBody() const { return body; }
    const b2Vec2& GetForce() const { return force; }
    float GetTorque() const { return torque; }
    const b2Vec2& GetLocalPoint() const { return localPoint; }
    bool IsRelative() const { return relative; }

private:
    b2Body* body;  // not owned
    b2Vec2 force;
    float torque;
    b2Vec2 localPoint;
    bool relative;
    float forceLength;
};

}  // namespace pindle
