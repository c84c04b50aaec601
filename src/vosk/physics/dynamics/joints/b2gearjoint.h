#pragma once
// Couples the coordinates (angle or translation) of two revolute or prismatic joints so that
// coordinate 1 + ratio x coordinate 2 stays constant. Its bodies are body 2 of each coupled
// joint; the joints' body 1 serve as grounds. Its position check never fails.

#include "vosk/physics/dynamics/joints/b2jacobian.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

class b2RevoluteJoint;
class b2PrismaticJoint;

struct b2GearJointDef : public b2JointDef
{
    b2GearJointDef()
    {
        type = e_gearJoint;
        joint1 = nullptr;
        joint2 = nullptr;
        ratio = 1.0f;
    }

    b2Joint* joint1;  // a revolute or prismatic joint
    b2Joint* joint2;  // a revolute or prismatic joint
    float ratio;
};

class b2GearJoint : public b2Joint
{
public:
    explicit b2GearJoint(const b2GearJointDef* def);

    b2Vec2 GetAnchor1() const override;
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float) const override { return b2Vec2(0.0f, 0.0f); }
    float GetReactionTorque(float) const override { return 0.0f; }

    float GetRatio() const { return m_ratio; }

    void PrepareVelocitySolver() override;
    void SolveVelocityConstraints(const b2TimeStep* step) override;
    bool SolvePositionConstraints() override;

    b2Body* m_ground1;
    b2Body* m_ground2;

    b2RevoluteJoint* m_revolute1;
    b2PrismaticJoint* m_prismatic1;
    b2RevoluteJoint* m_revolute2;
    b2PrismaticJoint* m_prismatic2;

    b2Vec2 m_groundAnchor1;
    b2Vec2 m_groundAnchor2;
    b2Vec2 m_localAnchor1;
    b2Vec2 m_localAnchor2;

    b2Jacobian m_J;

    float m_constant;
    float m_ratio;
    float m_mass;  // effective mass
    float m_impulse;

private:
    float Coordinate1() const;
    float Coordinate2() const;
};
