/*
 * Couples two bodies through an idealised rope over two ground points, using one row for the
 * weighted total length and one for each side's maximum length. PrepareVelocitySolver finds the
 * rope directions, the active limits and the effective masses, then reapplies the stored impulses.
 * The velocity sweeps and position passes work from those limits and masses. Directions always
 * point from ground point to anchor, so an impulse is applied as its negative along them, and a
 * positive one pulls the body towards its ground point.
 */
#include "vosk/physics/dynamics/joints/b2pulleyjoint.h"

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"

namespace {

// Unit direction from the ground point to the anchor, or zero when they nearly meet.
b2Vec2 RopeDirection(const b2Vec2& groundPoint, const b2Vec2& anchor, float* length)
{
    b2Vec2 u = anchor - groundPoint;
    *length = u.Length();
    // Avoids dividing by a length near zero. With a zero direction, the impulses on that side have
    // no effect.
    if (*length > b2_linearSlop)
        u *= 1.0f / *length;
    else
        u.SetZero();
    return u;
}

void ApplyVelocity(b2Body* b, const b2Vec2& r, const b2Vec2& P)
{
    b->m_linearVelocity += b->m_invMass * P;
    b->m_angularVelocity += b->m_invI * b2Cross(r, P);
}

void ApplyPosition(b2Body* b, const b2Vec2& r, const b2Vec2& P)
{
    b->m_position += b->m_invMass * P;
    b->m_rotation += b->m_invI * b2Cross(r, P);
    b->m_R.Set(b->m_rotation);
}

}  // namespace

b2PulleyJoint::b2PulleyJoint(const b2PulleyJointDef* def) : b2Joint(def)
{
    m_ground = m_body1->m_world->GetGroundBody();
    // Stored as a plain offset without the ground body's rotation; GetGroundPoint1 and
    // GetGroundPoint2 add the position back in the same way.
    m_groundAnchor1 = def->groundPoint1 - m_ground->m_position;
    m_groundAnchor2 = def->groundPoint2 - m_ground->m_position;
    m_localAnchor1 = b2MulT(m_body1->m_R, def->anchorPoint1 - m_body1->m_position);
    m_localAnchor2 = b2MulT(m_body2->m_R, def->anchorPoint2 - m_body2->m_position);

    m_ratio = def->ratio;

    b2Vec2 d1 = def->groundPoint1 - def->anchorPoint1;
    b2Vec2 d2 = def->groundPoint2 - def->anchorPoint2;
    // A side that starts very short is counted as half the minimum length, which keeps the rope
    // constant above zero.
    float length1 = b2Max(0.5f * b2_minPulleyLength, d1.Length());
    float length2 = b2Max(0.5f * b2_minPulleyLength, d2.Length());

    // The weighted length to be kept. With lengths 4 and 3 and a ratio of 2 it is 4 + 2 * 3 = 10.
    m_constant = length1 + m_ratio * length2;

    // A side's maximum is cut so that the other side keeps b2_minPulleyLength, but never below its
    // starting length. For constant 10, ratio 2 and unlimited settings, side 1 may reach 10 - 2 *
    // 1 = 8 and side 2 (10 - 1) / 2 = 4.5. The ratio must not be zero.
    m_maxLength1 = b2Max(length1, b2Min(def->maxLength1, m_constant - m_ratio * b2_minPulleyLength));
    m_maxLength2 = b2Max(length2, b2Min(def->maxLength2, (m_constant - b2_minPulleyLength) / m_ratio));

    m_pulleyImpulse = 0.0f;
    m_limitImpulse1 = 0.0f;
    m_limitImpulse2 = 0.0f;
    m_limitPositionImpulse1 = 0.0f;
    m_limitPositionImpulse2 = 0.0f;
    m_pulleyMass = 0.0f;
    m_limitMass1 = 0.0f;
    m_limitMass2 = 0.0f;
    m_u1.SetZero();
    m_u2.SetZero();
    m_limitState1 = e_inactiveLimit;
    m_limitState2 = e_inactiveLimit;
}

b2Vec2 b2PulleyJoint::GetAnchor1() const
{
    return m_body1->m_position + b2Mul(m_body1->m_R, m_localAnchor1);
}

b2Vec2 b2PulleyJoint::GetAnchor2() const
{
    return m_body2->m_position + b2Mul(m_body2->m_R, m_localAnchor2);
}

b2Vec2 b2PulleyJoint::GetGroundPoint1() const
{
    return m_ground->m_position + m_groundAnchor1;
}

b2Vec2 b2PulleyJoint::GetGroundPoint2() const
{
    return m_ground->m_position + m_groundAnchor2;
}

float b2PulleyJoint::GetLength1() const
{
    return (GetAnchor1() - GetGroundPoint1()).Length();
}

float b2PulleyJoint::GetLength2() const
{
    return (GetAnchor2() - GetGroundPoint2()).Length();
}

void b2PulleyJoint::PrepareVelocitySolver()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);

    float length1, length2;
    m_u1 = RopeDirection(GetGroundPoint1(), b1->m_position + r1, &length1);
    m_u2 = RopeDirection(GetGroundPoint2(), b2->m_position + r2, &length2);

    // Below the maximum, the old limit impulse is dropped so that the warm start cannot pull on a
    // slack limit. At or beyond it, that impulse is kept and only the position total starts again
    // from zero.
    if (length1 < m_maxLength1)
    {
        m_limitState1 = e_inactiveLimit;
        m_limitImpulse1 = 0.0f;
    }
    else
    {
        m_limitState1 = e_atUpperLimit;
        m_limitPositionImpulse1 = 0.0f;
    }

    if (length2 < m_maxLength2)
    {
        m_limitState2 = e_inactiveLimit;
        m_limitImpulse2 = 0.0f;
    }
    else
    {
        m_limitState2 = e_atUpperLimit;
        m_limitPositionImpulse2 = 0.0f;
    }

    float cr1u1 = b2Cross(r1, m_u1);
    float cr2u2 = b2Cross(r2, m_u2);

    // Both limit masses hold inverse values until they are inverted below, because the pulley mass
    // is built from those inverses. With inverse masses 1 and 1, no lever arms and a ratio of 2,
    // the sum is 1 + 4 * 1 = 5 and the pulley mass 0.2.
    m_limitMass1 = b1->m_invMass + b1->m_invI * cr1u1 * cr1u1;
    m_limitMass2 = b2->m_invMass + b2->m_invI * cr2u2 * cr2u2;
    m_pulleyMass = m_limitMass1 + m_ratio * m_ratio * m_limitMass2;
    m_limitMass1 = 1.0f / m_limitMass1;
    m_limitMass2 = 1.0f / m_limitMass2;
    m_pulleyMass = 1.0f / m_pulleyMass;

    // Warm start.
    b2Vec2 P1 = -(m_pulleyImpulse + m_limitImpulse1) * m_u1;
    // Side 2 receives the pulley impulse multiplied by the ratio, matching its weight in the
    // length sum.
    b2Vec2 P2 = -(m_ratio * m_pulleyImpulse + m_limitImpulse2) * m_u2;
    ApplyVelocity(b1, r1, P1);
    ApplyVelocity(b2, r2, P2);
}

void b2PulleyJoint::SolveVelocityConstraints(const b2TimeStep*)
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);

    {
        b2Vec2 v1 = b1->m_linearVelocity + b2Cross(b1->m_angularVelocity, r1);
        b2Vec2 v2 = b2->m_linearVelocity + b2Cross(b2->m_angularVelocity, r2);
        // Rate of change of constant - length1 - ratio * length2. If side 1 lengthens at 2 while
        // side 2 shortens at 1, a ratio of 2 gives -2 + 2 = 0 and nothing needs correcting.
        float Cdot = -b2Dot(m_u1, v1) - m_ratio * b2Dot(m_u2, v2);
        float impulse = -m_pulleyMass * Cdot;
        m_pulleyImpulse += impulse;
        ApplyVelocity(b1, r1, -impulse * m_u1);
        ApplyVelocity(b2, r2, -m_ratio * impulse * m_u2);
    }

    if (m_limitState1 == e_atUpperLimit)
    {
        // Velocities are read again because the pulley row has just changed them.
        b2Vec2 v1 = b1->m_linearVelocity + b2Cross(b1->m_angularVelocity, r1);
        float Cdot = -b2Dot(m_u1, v1);
        float oldLimitImpulse = m_limitImpulse1;
        // Cdot is negative while the side lengthens, which raises the impulse. Clamping the total
        // at zero lets the limit pull but never push.
        m_limitImpulse1 = b2Max(m_limitImpulse1 - m_limitMass1 * Cdot, 0.0f);
        float impulse = m_limitImpulse1 - oldLimitImpulse;
        ApplyVelocity(b1, r1, -impulse * m_u1);
    }

    if (m_limitState2 == e_atUpperLimit)
    {
        b2Vec2 v2 = b2->m_linearVelocity + b2Cross(b2->m_angularVelocity, r2);
        float Cdot = -b2Dot(m_u2, v2);
        float oldLimitImpulse = m_limitImpulse2;
        m_limitImpulse2 = b2Max(m_limitImpulse2 - m_limitMass2 * Cdot, 0.0f);
        float impulse = m_limitImpulse2 - oldLimitImpulse;
        ApplyVelocity(b2, r2, -impulse * m_u2);
    }
}

// Corrects poses directly, reusing the effective masses from the preparation but recomputing the
// rope directions, since each correction moves the anchors.
bool b2PulleyJoint::SolvePositionConstraints()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    b2Vec2 s1 = GetGroundPoint1();
    b2Vec2 s2 = GetGroundPoint2();

    float linearError;
    {
        b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
        b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);
        float length1, length2;
        m_u1 = RopeDirection(s1, b1->m_position + r1, &length1);
        m_u2 = RopeDirection(s2, b2->m_position + r2, &length2);

        // Negative when the rope is too long. For constant 10, lengths 5 and 3 and a ratio of 2,
        // it is 10 - 5 - 6 = -1, so the impulse is positive and draws both bodies in. The error is
        // recorded before the clamp, so it shows the full deviation.
        float C = m_constant - length1 - m_ratio * length2;
        linearError = b2Abs(C);
        C = b2Clamp(C, -b2_maxLinearCorrection, b2_maxLinearCorrection);
        float impulse = -m_pulleyMass * C;

        ApplyPosition(b1, r1, -impulse * m_u1);
        ApplyPosition(b2, r2, -m_ratio * impulse * m_u2);
    }

    if (m_limitState1 == e_atUpperLimit)
    {
        // The pulley correction has moved this body, so its anchor and direction are found again.
        b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
        float length1;
        m_u1 = RopeDirection(s1, b1->m_position + r1, &length1);

        float C = m_maxLength1 - length1;
        // An overrun makes C negative and counts in full as error, while the correction leaves one
        // slop of it in place.
        linearError = b2Max(linearError, -C);
        C = b2Clamp(C + b2_linearSlop, -b2_maxLinearCorrection, 0.0f);
        float oldLimitPositionImpulse = m_limitPositionImpulse1;
        // The total over this step's passes stays at or above zero, so a later pass can take back
        // an earlier pull but not push.
        m_limitPositionImpulse1 = b2Max(m_limitPositionImpulse1 - m_limitMass1 * C, 0.0f);
        float impulse = m_limitPositionImpulse1 - oldLimitPositionImpulse;
        ApplyPosition(b1, r1, -impulse * m_u1);
    }

    if (m_limitState2 == e_atUpperLimit)
    {
        // Side 2 is handled in the same way with its own mass and total.
        b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);
        float length2;
        m_u2 = RopeDirection(s2, b2->m_position + r2, &length2);

        float C = m_maxLength2 - length2;
        linearError = b2Max(linearError, -C);
        C = b2Clamp(C + b2_linearSlop, -b2_maxLinearCorrection, 0.0f);
        float oldLimitPositionImpulse = m_limitPositionImpulse2;
        m_limitPositionImpulse2 = b2Max(m_limitPositionImpulse2 - m_limitMass2 * C, 0.0f);
        float impulse = m_limitPositionImpulse2 - oldLimitPositionImpulse;
        ApplyPosition(b2, r2, -impulse * m_u2);
    }

    // Judges the errors found on the way through, before their corrections, so a pass that repairs
    // a large error still returns false.
    return linearError < b2_linearSlop;
}
