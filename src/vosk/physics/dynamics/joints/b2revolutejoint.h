#pragma once
// Pins two bodies together at one world point and lets them turn about it, with an optional
// angle limit and motor. A breakable joint breaks when its position correction finds the
// anchors more than 0.25 apart over more than ten consecutive break checks (one per step whose
// position iterations used the full count, right after the joint's correction in the last
// iteration); a broken joint does nothing any more, answers every position check with
// success and has marked both bodies with their joint-broken byte.

#include "vosk/physics/dynamics/joints/b2joint.h"

struct b2RevoluteJointDef : public b2JointDef
{
    b2RevoluteJointDef()
    {
        type = e_revoluteJoint;
        anchorPoint.Set(0.0f, 0.0f);
        lowerAngle = 0.0f;
        upperAngle = 0.0f;
        motorTorque = 0.0f;
        motorSpeed = 0.0f;
        enableLimit = false;
        enableMotor = false;
        breakable = false;
    }

    b2Vec2 anchorPoint;  // world point of the pin at creation
    float lowerAngle;
    float upperAngle;
    float motorTorque;
    float motorSpeed;
    bool enableLimit;
    bool enableMotor;
    bool breakable;
};

enum b2LimitState
{
    e_inactiveLimit = 0,
    e_atLowerLimit = 1,
    e_atUpperLimit = 2,
    e_equalLimits = 3
};

// Anchors further apart than this count towards breaking; more than this many checks break.
const float b2_jointBreakDistance = 0.25f;
const int32_t b2_jointBreakCount = 10;

class b2RevoluteJoint : public b2Joint
{
public:
    explicit b2RevoluteJoint(const b2RevoluteJointDef* def);

    b2Vec2 GetAnchor1() const override;
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float invTimeStep) const override;
    float GetReactionTorque(float invTimeStep) const override;

    // Body 2's rotation minus body 1's (the initial angle not subtracted).
    float GetJointAngle() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float invTimeStep) const;
    void SetMotorSpeed(float speed) { m_motorSpeed = speed; }
    void SetMotorTorque(float torque) { m_maxMotorTorque = torque; }

    bool IsBroken() const { return m_broken; }
    int32_t GetBreakCount() const { return m_breakCount; }

    void PrepareVelocitySolver() override;
    void SolveVelocityConstraints(const b2TimeStep* step) override;
    void SolveVelocityRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep* step) override;
    bool SolvePositionConstraints() override;
    void UpdateBreaking() override;

    b2Vec2 m_localAnchor1;
    b2Vec2 m_localAnchor2;
    b2Vec2 m_ptpImpulse;
    float m_motorImpulse;
    float m_limitImpulse;
    float m_limitPositionImpulse;

    bool m_breakable;
    int32_t m_breakCount;
    bool m_broken;
    // Distance between the anchors that the latest position correction found before it
    // moved the bodies: what the break check measures.
    float m_correctedSeparation;

    b2Mat22 m_ptpMass;  // inverse of the point constraint's effective mass
    b2Vec2 m_r1, m_r2;  // the anchors through the bodies' matrices, fixed through a velocity pass
    float m_motorMass;
    float m_intialAngle;
    float m_lowerAngle;
    float m_upperAngle;
    float m_maxMotorTorque;
    float m_motorSpeed;

    bool m_enableLimit;
    bool m_enableMotor;
    b2LimitState m_limitState;

private:
    void SolveVelocity(b2Vec2& v1, float& w1, b2Vec2& v2, float& w2, const b2TimeStep* step);
};

// (m1 + m2) I + i1 [r1.y^2, -r1.x r1.y; -r1.x r1.y, r1.x^2] + i2 [the same with r2].
b2Mat22 b2PointMassMatrix(float m1, float i1, const b2Vec2& r1, float m2, float i2, const b2Vec2& r2);

// 1 / (i1 + i2), or 0 when neither body can turn.
float b2AngularMass(float i1, float i2);
