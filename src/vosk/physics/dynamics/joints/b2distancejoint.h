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
    void SolveVelocityRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep* step) override;
    bool SolvePositionConstraints() override;

    // SolveVelocityRows without the virtual call, for the contact solver's loop.
    void SolveDistanceRows(b2Float4* rows, int32_t row1, int32_t row2)
    {
        if (row1 == row2)
        {
            b2Joint::SolveVelocityRows(rows, row1, row2, nullptr);
            return;
        }
        b2Vec2 v1(rows[row1][0], rows[row1][1]);
        float w1 = rows[row1][2];
        b2Vec2 v2(rows[row2][0], rows[row2][1]);
        float w2 = rows[row2][2];
        SolveVelocity(v1, w1, v2, w2);
        rows[row1] = b2Float4{v1.x, v1.y, w1, 0.0f};
        rows[row2] = b2Float4{v2.x, v2.y, w2, 0.0f};
    }

    b2Vec2 m_localAnchor1;
    b2Vec2 m_localAnchor2;
    b2Vec2 m_u;  // unit direction from anchor 1 to anchor 2
    float m_impulse;
    float m_mass;  // effective mass along m_u
    float m_length;
    // Kept by PrepareVelocitySolver for the velocity sweeps: the anchors rotated by the bodies'
    // matrices (which the velocity pass does not change) and the bodies' inverse masses.
    b2Vec2 m_r1, m_r2;
    float m_invMass1, m_invI1, m_invMass2, m_invI2;

private:
    void SolveVelocity(b2Vec2& v1, float& w1, b2Vec2& v2, float& w2)
    {
        const b2Vec2 r1 = m_r1;
        const b2Vec2 r2 = m_r2;
        const b2Vec2 p1 = v1 + b2Cross(w1, r1);
        const b2Vec2 p2 = v2 + b2Cross(w2, r2);
        const float Cdot = b2Dot(m_u, p2 - p1);
        const float impulse = -m_mass * Cdot;
        m_impulse += impulse;

        const b2Vec2 P = impulse * m_u;
        v1 -= m_invMass1 * P;
        w1 -= m_invI1 * b2Cross(r1, P);
        v2 += m_invMass2 * P;
        w2 += m_invI2 * b2Cross(r2, P);
    }
};
