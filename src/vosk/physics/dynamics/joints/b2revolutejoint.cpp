/*
 * Holds two bodies together at a pin by exchanging equal and opposite impulses, with an optional
 * motor and angle limit acting on their relative turn. In a step, PrepareVelocitySolver comes
 * first: it caches arms and masses, picks the limit state and reapplies the stored impulses. The
 * velocity passes then refine those stored totals, and SolvePositionConstraints moves the bodies
 * themselves to remove remaining drift, using the limit state already picked. UpdateBreaking
 * judges the separation which the latest position pass recorded. Positive impulses act on body 2
 * and are subtracted from body 1.
 */
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

#include "vosk/physics/dynamics/b2body.h"

// Builds the matrix that turns an impulse at the pin into the change of relative anchor velocity
// it causes. With m1 = m2 = 1, i1 = 2, r1 = (0, 1) and i2 = 0 the diagonal is (4, 2): a push along
// x also turns body 1, so the anchor yields more that way.
b2Mat22 b2PointMassMatrix(float m1, float i1, const b2Vec2& r1, float m2, float i2, const b2Vec2& r2)
{
    b2Mat22 K1;
    K1.col1.x = m1 + m2;
    K1.col2.x = 0.0f;
    K1.col1.y = 0.0f;
    K1.col2.y = m1 + m2;

    b2Mat22 K2;
    K2.col1.x = i1 * r1.y * r1.y;
    K2.col2.x = -i1 * r1.x * r1.y;
    K2.col1.y = -i1 * r1.x * r1.y;
    K2.col2.y = i1 * r1.x * r1.x;

    b2Mat22 K3;
    K3.col1.x = i2 * r2.y * r2.y;
    K3.col2.x = -i2 * r2.x * r2.y;
    K3.col1.y = -i2 * r2.x * r2.y;
    K3.col2.y = i2 * r2.x * r2.x;

    return K1 + K2 + K3;
}

float b2AngularMass(float i1, float i2)
{
    float sum = i1 + i2;
    // A zero result makes the motor and limit impulses zero for two bodies that cannot turn,
    // instead of dividing by zero.
    return sum > 0.0f ? 1.0f / sum : 0.0f;
}

b2RevoluteJoint::b2RevoluteJoint(const b2RevoluteJointDef* def) : b2Joint(def)
{
    // Each anchor is kept in its own body's frame, so multiplying by the body's current matrix
    // gives the world arm again. Both come from the same world point, so the separation starts at
    // zero.
    m_localAnchor1 = b2MulT(m_body1->m_R, def->anchorPoint - m_body1->m_position);
    m_localAnchor2 = b2MulT(m_body2->m_R, def->anchorPoint - m_body2->m_position);

    // The limits count from the pose at creation: with bodies made at 0.2 and 0.5 radians this is
    // 0.3, and a later difference of 0.4 is tested as 0.1.
    m_intialAngle = m_body2->m_rotation - m_body1->m_rotation;

    m_ptpImpulse.Set(0.0f, 0.0f);
    m_motorImpulse = 0.0f;
    m_limitImpulse = 0.0f;
    m_limitPositionImpulse = 0.0f;

    m_lowerAngle = def->lowerAngle;
    m_upperAngle = def->upperAngle;
    m_maxMotorTorque = def->motorTorque;
    m_motorSpeed = def->motorSpeed;
    m_enableLimit = def->enableLimit;
    m_enableMotor = def->enableMotor;
    m_limitState = e_inactiveLimit;

    m_breakable = def->breakable;
    m_breakCount = 0;
    m_broken = false;
    m_correctedSeparation = 0.0f;

    m_ptpMass.SetZero();
    m_r1.SetZero();
    m_r2.SetZero();
    m_invMass1 = m_invI1 = m_invMass2 = m_invI2 = 0.0f;
    m_motorMass = 0.0f;
}

b2Vec2 b2RevoluteJoint::GetAnchor1() const
{
    return m_body1->m_position + b2Mul(m_body1->m_R, m_localAnchor1);
}

b2Vec2 b2RevoluteJoint::GetAnchor2() const
{
    return m_body2->m_position + b2Mul(m_body2->m_R, m_localAnchor2);
}

// An impulse is force times time, so the caller passes the reciprocal of the step's length.
b2Vec2 b2RevoluteJoint::GetReactionForce(float invTimeStep) const
{
    return invTimeStep * m_ptpImpulse;
}

float b2RevoluteJoint::GetReactionTorque(float invTimeStep) const
{
    return invTimeStep * m_limitImpulse;
}

float b2RevoluteJoint::GetJointAngle() const
{
    return m_body2->m_rotation - m_body1->m_rotation;
}

float b2RevoluteJoint::GetJointSpeed() const
{
    return m_body2->m_angularVelocity - m_body1->m_angularVelocity;
}

float b2RevoluteJoint::GetMotorTorque(float invTimeStep) const
{
    return invTimeStep * m_motorImpulse;
}

void b2RevoluteJoint::PrepareVelocitySolver()
{
    if (m_broken)
        return;

    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;
    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);

    // Inverted once here because the arms and masses stay fixed through the velocity passes, which
    // then need only a multiplication each.
    m_ptpMass = b2PointMassMatrix(b1->m_invMass, b1->m_invI, r1, b2->m_invMass, b2->m_invI, r2).Invert();
    m_r1 = r1;
    m_r2 = r2;
    m_invMass1 = b1->m_invMass;
    m_invI1 = b1->m_invI;
    m_invMass2 = b2->m_invMass;
    m_invI2 = b2->m_invI;
    m_motorMass = b2AngularMass(b1->m_invI, b2->m_invI);

    // Without this, a motor that was switched off would still push through the warm start below.
    if (!m_enableMotor)
        m_motorImpulse = 0.0f;

    if (m_enableLimit)
    {
        float jointAngle = b2->m_rotation - b1->m_rotation - m_intialAngle;
        // Limits this close together act as one fixed angle, so this test must precede the
        // one-sided ones.
        if (b2Abs(m_upperAngle - m_lowerAngle) < 2.0f * b2_angularSlop)
        {
            m_limitState = e_equalLimits;
        }
        else if (jointAngle <= m_lowerAngle)
        {
            // The stored impulse is kept only while the same limit stays active. The lower limit's
            // total is never negative and the upper's never positive, so one carried across would
            // push the wrong way.
            if (m_limitState != e_atLowerLimit)
                m_limitImpulse = 0.0f;
            m_limitState = e_atLowerLimit;
        }
        else if (jointAngle >= m_upperAngle)
        {
            if (m_limitState != e_atUpperLimit)
                m_limitImpulse = 0.0f;
            m_limitState = e_atUpperLimit;
        }
        else
        {
            m_limitState = e_inactiveLimit;
            m_limitImpulse = 0.0f;
        }
    }
    else
    {
        m_limitImpulse = 0.0f;
    }

    // Warm start with the impulses of the last step.
    b1->m_linearVelocity -= b1->m_invMass * m_ptpImpulse;
    b1->m_angularVelocity -= b1->m_invI * (b2Cross(r1, m_ptpImpulse) + m_motorImpulse + m_limitImpulse);
    b2->m_linearVelocity += b2->m_invMass * m_ptpImpulse;
    b2->m_angularVelocity += b2->m_invI * (b2Cross(r2, m_ptpImpulse) + m_motorImpulse + m_limitImpulse);

    // This total covers the position passes of one step only and is not warm started.
    m_limitPositionImpulse = 0.0f;
}

void b2RevoluteJoint::SolveVelocityConstraints(const b2TimeStep* step)
{
    if (m_broken)
        return;
    SolveVelocity(m_body1->m_linearVelocity, m_body1->m_angularVelocity, m_body2->m_linearVelocity,
                  m_body2->m_angularVelocity, step);
}

void b2RevoluteJoint::SolveVelocityRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep* step)
{
    SolvePinRows(rows, row1, row2, step);
}

bool b2RevoluteJoint::SolvePositionConstraints()
{
    if (m_broken)
        return true;

    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    // The pin.
    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    // The arms are computed afresh because every pass turns the bodies; m_r1 and m_r2 still
    // describe the pose at preparation.
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);

    b2Vec2 p1 = b1->m_position + r1;
    b2Vec2 p2 = b2->m_position + r2;
    b2Vec2 ptpC = p2 - p1;
    float positionError = ptpC.Length();
    m_correctedSeparation = positionError;

    b2Mat22 K = b2PointMassMatrix(b1->m_invMass, b1->m_invI, r1, b2->m_invMass, b2->m_invI, r2);
    // Finds the impulse that cancels the whole gap at once. With inverse masses of 1, no inertia
    // and a gap of 0.1 along x it is -0.05, so each body moves 0.05 towards the other.
    b2Vec2 impulse = K.Solve(-ptpC);

    b1->m_position -= b1->m_invMass * impulse;
    b1->Turn(-(b1->m_invI * b2Cross(r1, impulse)));

    b2->m_position += b2->m_invMass * impulse;
    b2->Turn(b2->m_invI * b2Cross(r2, impulse));

    // The limit.
    float angularError = 0.0f;
    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        float angle = b2->m_rotation - b1->m_rotation - m_intialAngle;
        float limitImpulse = 0.0f;

        if (m_limitState == e_equalLimits)
        {
            float limitC = b2Clamp(angle, -b2_maxAngularCorrection, b2_maxAngularCorrection);
            limitImpulse = -m_motorMass * limitC;
            angularError = b2Abs(limitC);
        }
        else if (m_limitState == e_atLowerLimit)
        {
            float limitC = angle - m_lowerAngle;
            angularError = b2Max(0.0f, -limitC);
            // Adding the slop leaves a small overlap uncorrected, so the limit stays in touch
            // rather than flickering on and off. The clamp makes the impulse zero or positive,
            // which can only raise the angle, and bounds the correction of one pass.
            limitC = b2Clamp(limitC + b2_angularSlop, -b2_maxAngularCorrection, 0.0f);
            limitImpulse = -m_motorMass * limitC;
            float oldLimitImpulse = m_limitPositionImpulse;
            m_limitPositionImpulse = b2Max(m_limitPositionImpulse + limitImpulse, 0.0f);
            limitImpulse = m_limitPositionImpulse - oldLimitImpulse;
        }
        else if (m_limitState == e_atUpperLimit)
        {
            float limitC = angle - m_upperAngle;
            angularError = b2Max(0.0f, limitC);
            // Mirror of the lower limit: the excess beyond the slop gives a zero or negative
            // impulse, which only lowers the angle.
            limitC = b2Clamp(limitC - b2_angularSlop, 0.0f, b2_maxAngularCorrection);
            limitImpulse = -m_motorMass * limitC;
            float oldLimitImpulse = m_limitPositionImpulse;
            m_limitPositionImpulse = b2Min(m_limitPositionImpulse + limitImpulse, 0.0f);
            limitImpulse = m_limitPositionImpulse - oldLimitImpulse;
        }

        b1->Turn(-(b1->m_invI * limitImpulse));
        b2->Turn(b2->m_invI * limitImpulse);
    }

    // Both errors were measured before this pass corrected them, so a pass that closes a large gap
    // still returns false and the next one confirms the result.
    return positionError <= b2_linearSlop && angularError <= b2_angularSlop;
}

void b2RevoluteJoint::UpdateBreaking()
{
    if (!m_breakable || m_broken)
        return;

    // What the pin had to correct in this pass, not what is left after: a straight pull is
    // corrected entirely every pass and would never count.
    if (m_correctedSeparation <= b2_jointBreakDistance)
    {
        // One check within the distance restarts the count: ten wide gaps followed by a narrow one
        // leave the joint whole, while an eleventh wide gap in a row breaks it.
        m_breakCount = 0;
        return;
    }

    ++m_breakCount;
    if (m_breakCount > b2_jointBreakCount)
    {
        m_broken = true;
        if (m_body1)
            m_body1->m_jointBroken = 1;
        if (m_body2)
            m_body2->m_jointBroken = 1;
    }
}
