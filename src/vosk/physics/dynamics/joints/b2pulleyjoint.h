#pragma once
// Hangs two bodies from two fixed ground points on the world's ground body so that
// length 1 + ratio x length 2 stays constant, each side held within its maximum length
// (a side at its maximum can only pull).

#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

// Shortest total rope the pulley keeps; a side starts at least half of it long.
const float b2_minPulleyLength = 1.0f;

struct b2PulleyJointDef : public b2JointDef
{
    b2PulleyJointDef()
    {
        type = e_pulleyJoint;
        groundPoint1.Set(-1.0f, -1.0f);
        groundPoint2.Set(1.0f, -1.0f);
        anchorPoint1.Set(-1.0f, 0.0f);
        anchorPoint2.Set(1.0f, 0.0f);
        maxLength1 = FLT_MAX;  // as long as the rope allows
        maxLength2 = FLT_MAX;
        ratio = 1.0f;
    }

    b2Vec2 groundPoint1;  // world
    b2Vec2 groundPoint2;  // world
    b2Vec2 anchorPoint1;  // world
    b2Vec2 anchorPoint2;  // world
    float maxLength1;
    float maxLength2;
    float ratio;
};

class b2PulleyJoint : public b2Joint
{
public:
    explicit b2PulleyJoint(const b2PulleyJointDef* def);

    b2Vec2 GetAnchor1() const override;
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float) const override { return b2Vec2(0.0f, 0.0f); }
    float GetReactionTorque(float) const override { return 0.0f; }

    b2Vec2 GetGroundPoint1() const;
    b2Vec2 GetGroundPoint2() const;
    float GetLength1() const;
    float GetLength2() const;
    float GetRatio() const { return m_ratio; }

    void PrepareVelocitySolver() override;
    void SolveVelocityConstraints(const b2TimeStep* step) override;
    bool SolvePositionConstraints() override;

    b2Body* m_ground;
    b2Vec2 m_groundAnchor1;  // relative to the ground body's position
    b2Vec2 m_groundAnchor2;
    b2Vec2 m_localAnchor1;
    b2Vec2 m_localAnchor2;

    b2Vec2 m_u1;
    b2Vec2 m_u2;

    float m_constant;
    float m_ratio;

    float m_maxLength1;
    float m_maxLength2;

    float m_pulleyMass;
    float m_limitMass1;
    float m_limitMass2;

    float m_pulleyImpulse;
    float m_limitImpulse1;
    float m_limitImpulse2;

    float m_limitPositionImpulse1;
    float m_limitPositionImpulse2;

    b2LimitState m_limitState1;
    b2LimitState m_limitState2;
};
