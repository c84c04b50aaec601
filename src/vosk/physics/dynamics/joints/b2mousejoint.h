#pragma once
// Pulls a point of body 2 towards a target with a soft spring of given frequency and damping
// ratio, its accumulated impulse capped at the time step times the maximum force. Body 1 is
// not moved (usually the ground body).

#include "vosk/physics/dynamics/joints/b2joint.h"

struct b2MouseJointDef : public b2JointDef
{
    b2MouseJointDef()
    {
        type = e_mouseJoint;
        target.Set(0.0f, 0.0f);
        maxForce = 0.0f;
        frequencyHz = 5.0f;
        dampingRatio = 0.7f;
        timeStep = 1.0f / 60.0f;
    }

    b2Vec2 target;  // world; body 2's point there is pulled
    float maxForce;
    float frequencyHz;
    float dampingRatio;
    float timeStep;
};

class b2MouseJoint : public b2Joint
{
public:
    explicit b2MouseJoint(const b2MouseJointDef* def);

    b2Vec2 GetAnchor1() const override { return m_target; }
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float invTimeStep) const override { return invTimeStep * m_impulse; }
    float GetReactionTorque(float) const override { return 0.0f; }

    // Wakes body 2.
    void SetTarget(const b2Vec2& target);

    void PrepareVelocitySolver() override;
    void SolveVelocityConstraints(const b2TimeStep* step) override;
    bool SolvePositionConstraints() override { return true; }

    b2Vec2 m_localAnchor;  // body 2 coordinates
    b2Vec2 m_target;
    b2Vec2 m_impulse;

    b2Mat22 m_ptpMass;
    b2Vec2 m_C;  // position error of the current step

    float m_maxForce;
    float m_beta;
    float m_gamma;
};
