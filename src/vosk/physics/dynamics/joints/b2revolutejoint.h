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
    // Through a velocity pass: the anchors through the bodies' matrices, the bodies' inverse
    // masses and inertias.
    b2Vec2 m_r1, m_r2;
    float m_invMass1, m_invI1, m_invMass2, m_invI2;
    float m_motorMass;
    float m_intialAngle;
    float m_lowerAngle;
    float m_upperAngle;
    float m_maxMotorTorque;
    float m_motorSpeed;

    bool m_enableLimit;
    bool m_enableMotor;
    b2LimitState m_limitState;

    // SolveVelocityRows without the virtual call, for the contact solver's loop.
    void SolvePinRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep* step)
    {
        if (m_broken)
            return;
        if (row1 == row2)
        {
            b2Joint::SolveVelocityRows(rows, row1, row2, step);
            return;
        }
        b2Vec2 v1(rows[row1][0], rows[row1][1]);
        float w1 = rows[row1][2];
        b2Vec2 v2(rows[row2][0], rows[row2][1]);
        float w2 = rows[row2][2];
        SolveVelocity(v1, w1, v2, w2, step);
        rows[row1] = b2Float4{v1.x, v1.y, w1, 0.0f};
        rows[row2] = b2Float4{v2.x, v2.y, w2, 0.0f};
    }

private:
    void SolveVelocity(b2Vec2& v1, float& w1, b2Vec2& v2, float& w2, const b2TimeStep* step)
    {
        const b2Vec2 r1 = m_r1;
        const b2Vec2 r2 = m_r2;

        // The pin.
        b2Vec2 ptpCdot = v2 + b2Cross(w2, r2) - v1 - b2Cross(w1, r1);
        b2Vec2 ptpImpulse = -b2Mul(m_ptpMass, ptpCdot);
        m_ptpImpulse += ptpImpulse;

        v1 -= m_invMass1 * ptpImpulse;
        w1 -= m_invI1 * b2Cross(r1, ptpImpulse);
        v2 += m_invMass2 * ptpImpulse;
        w2 += m_invI2 * b2Cross(r2, ptpImpulse);

        if (m_enableMotor && m_limitState != e_equalLimits)
        {
            float motorCdot = w2 - w1 - m_motorSpeed;
            float motorImpulse = -m_motorMass * motorCdot;
            float oldMotorImpulse = m_motorImpulse;
            m_motorImpulse = b2Clamp(m_motorImpulse + motorImpulse, -step->dt * m_maxMotorTorque,
                                     step->dt * m_maxMotorTorque);
            motorImpulse = m_motorImpulse - oldMotorImpulse;
            w1 -= m_invI1 * motorImpulse;
            w2 += m_invI2 * motorImpulse;
        }

        if (m_enableLimit && m_limitState != e_inactiveLimit)
        {
            float limitCdot = w2 - w1;
            float limitImpulse = -m_motorMass * limitCdot;

            if (m_limitState == e_equalLimits)
            {
                m_limitImpulse += limitImpulse;
            }
            else if (m_limitState == e_atLowerLimit)
            {
                float oldLimitImpulse = m_limitImpulse;
                m_limitImpulse = b2Max(m_limitImpulse + limitImpulse, 0.0f);
                limitImpulse = m_limitImpulse - oldLimitImpulse;
            }
            else if (m_limitState == e_atUpperLimit)
            {
                float oldLimitImpulse = m_limitImpulse;
                m_limitImpulse = b2Min(m_limitImpulse + limitImpulse, 0.0f);
                limitImpulse = m_limitImpulse - oldLimitImpulse;
            }

            w1 -= m_invI1 * limitImpulse;
            w2 += m_invI2 * limitImpulse;
        }
    }
};

// (m1 + m2) I + i1 [r1.y^2, -r1.x r1.y; -r1.x r1.y, r1.x^2] + i2 [the same with r2].
b2Mat22 b2PointMassMatrix(float m1, float i1, const b2Vec2& r1, float m2, float i2, const b2Vec2& r2);

// 1 / (i1 + i2), or 0 when neither body can turn.
float b2AngularMass(float i1, float i2);
