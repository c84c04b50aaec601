/*
 * Solves the distance constraint along the line between the two anchors. PrepareVelocitySolver
 * must run first in a step: it stores the direction, effective mass and lever arms that the
 * velocity sweeps read, and the position pass reuses that mass. The accumulated impulse lasts from
 * one step to the next and gives the solver its starting point.
 */
#include "vosk/physics/dynamics/joints/b2distancejoint.h"

#include "vosk/physics/dynamics/b2body.h"

b2DistanceJoint::b2DistanceJoint(const b2DistanceJointDef* def) : b2Joint(def)
{
    // Anchors are kept in each body's own frame, so they follow the body as it moves and turns.
    m_localAnchor1 = b2MulT(m_body1->m_R, def->anchorPoint1 - m_body1->m_position);
    m_localAnchor2 = b2MulT(m_body2->m_R, def->anchorPoint2 - m_body2->m_position);
    m_length = (def->anchorPoint2 - def->anchorPoint1).Length();
    m_impulse = 0.0f;
    m_u.Set(0.0f, 0.0f);
    m_mass = 0.0f;
    m_r1.Set(0.0f, 0.0f);
    m_r2.Set(0.0f, 0.0f);
    m_invMass1 = m_invI1 = m_invMass2 = m_invI2 = 0.0f;
}

b2Vec2 b2DistanceJoint::GetAnchor1() const
{
    return m_body1->m_position + b2Mul(m_body1->m_R, m_localAnchor1);
}

b2Vec2 b2DistanceJoint::GetAnchor2() const
{
    return m_body2->m_position + b2Mul(m_body2->m_R, m_localAnchor2);
}

b2Vec2 b2DistanceJoint::GetReactionForce(float invTimeStep) const
{
    // The impulse per step times steps per second gives a force: 0.5 at 60 steps per second is 30
    // along m_u.
    return (invTimeStep * m_impulse) * m_u;
}

void b2DistanceJoint::PrepareVelocitySolver()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;
    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);

    m_u = b2->m_position + r2 - b1->m_position - r1;
    float length = m_u.Length();
    // Nearly coincident anchors give no reliable direction; a zero m_u avoids dividing by a tiny
    // length and makes the joint apply no velocity impulse.
    if (length > b2_linearSlop)
        m_u *= 1.0f / length;
    else
        m_u.Set(0.0f, 0.0f);

    float cr1u = b2Cross(r1, m_u);
    float cr2u = b2Cross(r2, m_u);
    // With both inverse masses 1 and the lever arms parallel to m_u, the angular terms vanish and
    // the mass is 1 / 2 = 0.5.
    m_mass = 1.0f / (b1->m_invMass + b1->m_invI * cr1u * cr1u + b2->m_invMass + b2->m_invI * cr2u * cr2u);
    m_r1 = r1;
    m_r2 = r2;
    m_invMass1 = b1->m_invMass;
    m_invI1 = b1->m_invI;
    m_invMass2 = b2->m_invMass;
    m_invI2 = b2->m_invI;

    // Warm start.
    b2Vec2 P = m_impulse * m_u;
    b1->m_linearVelocity -= b1->m_invMass * P;
    b1->m_angularVelocity -= b1->m_invI * b2Cross(r1, P);
    b2->m_linearVelocity += b2->m_invMass * P;
    b2->m_angularVelocity += b2->m_invI * b2Cross(r2, P);
}

void b2DistanceJoint::SolveVelocityConstraints(const b2TimeStep*)
{
    // The velocities go in by reference, so the bodies are changed in place.
    SolveVelocity(m_body1->m_linearVelocity, m_body1->m_angularVelocity, m_body2->m_linearVelocity,
                  m_body2->m_angularVelocity);
}

void b2DistanceJoint::SolveVelocityRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep*)
{
    SolveDistanceRows(rows, row1, row2);
}

bool b2DistanceJoint::SolvePositionConstraints()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;
    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);

    // The separation is measured afresh, because earlier position corrections may have moved the
    // bodies since m_u was stored.
    b2Vec2 d = b2->m_position + r2 - b1->m_position - r1;
    float length = d.Length();
    b2Vec2 u(0.0f, 0.0f);
    if (length >= FLT_EPSILON)
        u = (1.0f / length) * d;

    // Clamping limits how far one pass can push. With a rest length of 5, a current length of 5.1,
    // m_mass 0.5 and unit inverse masses without lever arms, an unclamped C of 0.1 gives an
    // impulse of -0.05, and each body moves 0.05 towards the other.
    float C = b2Clamp(length - m_length, -b2_maxLinearCorrection, b2_maxLinearCorrection);
    float impulse = -m_mass * C;
    b2Vec2 P = impulse * u;

    // The matrices turn with the angles, as the other position corrections turn them.
    b1->m_position -= b1->m_invMass * P;
    b1->Turn(-(b1->m_invI * b2Cross(r1, P)));
    b2->m_position += b2->m_invMass * P;
    b2->Turn(b2->m_invI * b2Cross(r2, P));

    // The error tested is the one found before this pass's correction, so a pass that has just
    // fixed a large error still reports false.
    return b2Abs(C) < b2_linearSlop;
}
