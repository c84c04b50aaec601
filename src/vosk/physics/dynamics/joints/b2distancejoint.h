#pragma once
// Keeps two anchor points at the distance they had when the joint was made.

#include "vosk/physics/dynamics/joints/b2joint.h"

struct b2DistanceJointDef : public b2JointDef
{
    b2DistanceJointDef()
    {
        type = e_distanceJoint;
        anchorPoint1.Set(0.0f, 0.0f);
        anchorPoint2.Set(0.0f, 0.0f);
    }

    b2Vec2 anchorPoint1;  // world
    b2Vec2 anchorPoint2;  // world
};

class b2DistanceJoint : public b2Joint
{
public:
    explicit b2DistanceJoint(const b2DistanceJointDef* def);

    b2Vec2 GetAnchor1() const override;
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float invTimeStep) const override;
    float GetReactionTorque(float) const override { return 0.0f; }

    void PrepareVelocitySolver() override;
    void SolveVelocityConstraints(const b2TimeStep* step) override;
    bool SolvePositionConstraints() override;

    b2Vec2 m_localAnchor1;
    b2Vec2 m_localAnchor2;
    b2Vec2 m_u;  // unit direction from anchor 1 to anchor 2
    float m_impulse;
    float m_mass;  // effective mass along m_u
    float m_length;
};
