/*
 * Solves a sliding constraint as separate one-dimensional rows: no drift perpendicular to the
 * axis, no relative rotation, and along the axis an optional motor and limit.
 * PrepareVelocitySolver computes the Jacobians, effective masses and limit state from the current
 * poses and reapplies the stored impulses. The velocity sweeps then add to those impulses, and the
 * position passes correct the poses directly with the same Jacobians and masses. Both solvers
 * therefore depend on the preparation of the same step, and each row works on velocities or poses
 * already changed by the row before it.
 */
#include "vosk/physics/dynamics/joints/b2prismaticjoint.h"

#include "vosk/physics/dynamics/b2body.h"

namespace {

// Body 1 and body 2 move by lambda along the Jacobian (velocities).
void ApplyVelocity(b2Body* b1, b2Body* b2, const b2Jacobian& J, float lambda)
{
    // A body with zero inverse mass and inertia is left unmoved, so fixed bodies need no special
    // case here or in ApplyPosition.
    b1->m_linearVelocity += (b1->m_invMass * lambda) * J.linear1;
    b1->m_angularVelocity += b1->m_invI * lambda * J.angular1;
    b2->m_linearVelocity += (b2->m_invMass * lambda) * J.linear2;
    b2->m_angularVelocity += b2->m_invI * lambda * J.angular2;
}

// The same for positions.
void ApplyPosition(b2Body* b1, b2Body* b2, const b2Jacobian& J, float lambda)
{
    b1->m_position += (b1->m_invMass * lambda) * J.linear1;
    b1->m_rotation += b1->m_invI * lambda * J.angular1;
    // The matrix must follow the angle at once, because later rows and passes compute their
    // anchors and axes from m_R.
    b1->m_R.Set(b1->m_rotation);
    b2->m_position += (b2->m_invMass * lambda) * J.linear2;
    b2->m_rotation += b2->m_invI * lambda * J.angular2;
    b2->m_R.Set(b2->m_rotation);
}

// Effective mass of one row, the impulse that changes its relative velocity by one unit. The
// inverse masses enter unscaled, which presumes linear parts of unit length. At least one body
// must be able to respond, or k is zero. With inverse masses 1 and 1 and no angular parts, k is 2
// and the result 0.5.
float JacobianMass(const b2Body* b1, const b2Body* b2, const b2Jacobian& J)
{
    float k = b1->m_invMass + b1->m_invI * J.angular1 * J.angular1 + b2->m_invMass + b2->m_invI * J.angular2 * J.angular2;
    return 1.0f / k;
}

}  // namespace

b2PrismaticJoint::b2PrismaticJoint(const b2PrismaticJointDef* def) : b2Joint(def)
{
    // One world point is stored in both bodies' frames, so the joint translation is zero in the
    // pose at construction and the limits are measured from there.
    m_localAnchor1 = b2MulT(m_body1->m_R, def->anchorPoint - m_body1->m_position);
    m_localAnchor2 = b2MulT(m_body2->m_R, def->anchorPoint - m_body2->m_position);
    m_localXAxis1 = b2MulT(m_body1->m_R, def->axis);
    // The axis turned a quarter turn counterclockwise: (1, 0) gives (0, 1).
    m_localYAxis1 = b2Cross(1.0f, m_localXAxis1);
    // The relative angle that the position solver holds from now on.
    m_initialAngle = m_body2->m_rotation - m_body1->m_rotation;

    m_linearJacobian.SetZero();
    m_linearMass = 0.0f;
    m_linearImpulse = 0.0f;

    m_angularMass = 0.0f;
    m_angularImpulse = 0.0f;

    m_motorJacobian.SetZero();
    m_motorMass = 0.0f;
    m_motorImpulse = 0.0f;
    m_limitImpulse = 0.0f;
    m_limitPositionImpulse = 0.0f;

    m_lowerTranslation = def->lowerTranslation;
    m_upperTranslation = def->upperTranslation;
    m_maxMotorForce = def->motorForce;
    m_motorSpeed = def->motorSpeed;
    m_enableLimit = def->enableLimit;
    m_enableMotor = def->enableMotor;
    m_limitState = e_inactiveLimit;
}

b2Vec2 b2PrismaticJoint::GetAnchor1() const
{
    return m_body1->m_position + b2Mul(m_body1->m_R, m_localAnchor1);
}

b2Vec2 b2PrismaticJoint::GetAnchor2() const
{
    return m_body2->m_position + b2Mul(m_body2->m_R, m_localAnchor2);
}

// Combines the perpendicular and limit impulses, turned to world axes by body 1's rotation. The
// motor's share is left out; GetMotorForce reports it.
b2Vec2 b2PrismaticJoint::GetReactionForce(float invTimeStep) const
{
    b2Vec2 ax1 = b2Mul(m_body1->m_R, m_localXAxis1);
    b2Vec2 ay1 = b2Mul(m_body1->m_R, m_localYAxis1);
    return invTimeStep * (m_linearImpulse * ay1 + m_limitImpulse * ax1);
}

float b2PrismaticJoint::GetReactionTorque(float invTimeStep) const
{
    return invTimeStep * m_angularImpulse;
}

// Signed distance between the two anchors along body 1's axis, positive when body 2 has moved in
// the axis direction.
float b2PrismaticJoint::GetJointTranslation() const
{
    b2Vec2 r1 = b2Mul(m_body1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(m_body2->m_R, m_localAnchor2);
    b2Vec2 d = (m_body2->m_position + r2) - (m_body1->m_position + r1);
    b2Vec2 ax1 = b2Mul(m_body1->m_R, m_localXAxis1);
    return b2Dot(ax1, d);
}

// Time derivative of the translation dot(ax1, d). As the axis turns with body 1, the product rule
// gives two terms: the change of the axis applied to the present offset, and the relative velocity
// of the anchors along the axis.
float b2PrismaticJoint::GetJointSpeed() const
{
    const b2Body* b1 = m_body1;
    const b2Body* b2 = m_body2;
    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);
    b2Vec2 d = (b2->m_position + r2) - (b1->m_position + r1);
    b2Vec2 ax1 = b2Mul(b1->m_R, m_localXAxis1);

    b2Vec2 v1 = b1->m_linearVelocity;
    b2Vec2 v2 = b2->m_linearVelocity;
    float w1 = b1->m_angularVelocity;
    float w2 = b2->m_angularVelocity;
    return b2Dot(d, b2Cross(w1, ax1)) + b2Dot(ax1, v2 + b2Cross(w2, r2) - v1 - b2Cross(w1, r1));
}

float b2PrismaticJoint::GetMotorForce(float invTimeStep) const
{
    return invTimeStep * m_motorImpulse;
}

void b2PrismaticJoint::PrepareVelocitySolver()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);
    // Runs from body 1's centre to body 2's anchor. It is body 1's lever arm in the Jacobians,
    // since the constraint acts where body 2 now is, which may be far along the axis from body 1's
    // own anchor r1.
    b2Vec2 e = b2->m_position + r2 - b1->m_position;

    // Perpendicular to the axis.
    b2Vec2 ay1 = b2Mul(b1->m_R, m_localYAxis1);
    m_linearJacobian.Set(-ay1, -b2Cross(e, ay1), ay1, b2Cross(r2, ay1));
    m_linearMass = JacobianMass(b1, b2, m_linearJacobian);

    // No relative rotation.
    m_angularMass = b2AngularMass(b1->m_invI, b2->m_invI);

    // Along the axis: limit and motor.
    if (m_enableLimit || m_enableMotor)
    {
        // Motor and limit both act along the axis, so they share one Jacobian and one effective
        // mass.
        b2Vec2 ax1 = b2Mul(b1->m_R, m_localXAxis1);
        m_motorJacobian.Set(-ax1, -b2Cross(e, ax1), ax1, b2Cross(r2, ax1));
        m_motorMass = JacobianMass(b1, b2, m_motorJacobian);

        if (m_enableLimit)
        {
            // The limit state is chosen here once and stays fixed for all sweeps of the step. With
            // limits -1 and 2, a translation of 2.3 selects the upper limit and 0.5 selects none.
            b2Vec2 d = e - r1;
            float jointTranslation = b2Dot(ax1, d);
            // Limits closer together than two slops are treated as a lock, whatever the
            // translation.
            if (b2Abs(m_upperTranslation - m_lowerTranslation) < 2.0f * b2_linearSlop)
            {
                m_limitState = e_equalLimits;
            }
            else if (jointTranslation <= m_lowerTranslation)
            {
                // The stored impulse is kept only if this same limit was active before. One left
                // from another state could have the wrong sign or size and would give a false push
                // in the warm start.
                if (m_limitState != e_atLowerLimit)
                    m_limitImpulse = 0.0f;
                m_limitState = e_atLowerLimit;
            }
            else if (jointTranslation >= m_upperTranslation)
            {
                // Same rule as for the lower limit.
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
    }

    // A disabled motor or limit must not leave its old impulse in the warm start below.
    if (!m_enableMotor)
        m_motorImpulse = 0.0f;
    if (!m_enableLimit)
        m_limitImpulse = 0.0f;

    // Warm start.
    float s = m_motorImpulse + m_limitImpulse;
    // Last step's impulses are applied first, so the sweeps start near the solution. Motor and
    // limit impulses can be summed as s because they share a Jacobian; the angular impulse acts
    // with -1 on body 1 and +1 on body 2.
    b1->m_linearVelocity +=
        b1->m_invMass * (m_linearImpulse * m_linearJacobian.linear1 + s * m_motorJacobian.linear1);
    b1->m_angularVelocity += b1->m_invI * (m_linearImpulse * m_linearJacobian.angular1 - m_angularImpulse +
                                           s * m_motorJacobian.angular1);
    b2->m_linearVelocity +=
        b2->m_invMass * (m_linearImpulse * m_linearJacobian.linear2 + s * m_motorJacobian.linear2);
    b2->m_angularVelocity += b2->m_invI * (m_linearImpulse * m_linearJacobian.angular2 + m_angularImpulse +
                                           s * m_motorJacobian.angular2);

    // Accumulates over the position passes of one step only, unlike the velocity impulses, which
    // carry over.
    m_limitPositionImpulse = 0.0f;
}

void b2PrismaticJoint::SolveVelocityConstraints(const b2TimeStep* step)
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    // Perpendicular to the axis.
    float linearCdot =
        m_linearJacobian.Compute(b1->m_linearVelocity, b1->m_angularVelocity, b2->m_linearVelocity, b2->m_angularVelocity);
    // This row works in both directions, so its impulse is added without a clamp.
    float linearImpulse = -m_linearMass * linearCdot;
    m_linearImpulse += linearImpulse;
    ApplyVelocity(b1, b2, m_linearJacobian, linearImpulse);

    // Relative rotation.
    float angularCdot = b2->m_angularVelocity - b1->m_angularVelocity;
    float angularImpulse = -m_angularMass * angularCdot;
    m_angularImpulse += angularImpulse;
    b1->m_angularVelocity -= b1->m_invI * angularImpulse;
    b2->m_angularVelocity += b2->m_invI * angularImpulse;

    // With equal limits the limit row locks the axis, so the motor is skipped.
    if (m_enableMotor && m_limitState != e_equalLimits)
    {
        float motorCdot = m_motorJacobian.Compute(b1->m_linearVelocity, b1->m_angularVelocity, b2->m_linearVelocity,
                                                  b2->m_angularVelocity) -
                          m_motorSpeed;
        float motorImpulse = -m_motorMass * motorCdot;
        float oldMotorImpulse = m_motorImpulse;
        // The accumulated impulse is clamped, not the increment. With dt 0.1 and a maximum force
        // of 10 the bound is 1: a total of 0.8 plus 0.5 stops at 1, and only 0.2 is applied.
        m_motorImpulse =
            b2Clamp(m_motorImpulse + motorImpulse, -step->dt * m_maxMotorForce, step->dt * m_maxMotorForce);
        motorImpulse = m_motorImpulse - oldMotorImpulse;
        ApplyVelocity(b1, b2, m_motorJacobian, motorImpulse);
    }

    // Coming after the motor, the limit can cancel in the same sweep any motion the motor has just
    // driven into it.
    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        float limitCdot = m_motorJacobian.Compute(b1->m_linearVelocity, b1->m_angularVelocity, b2->m_linearVelocity,
                                                  b2->m_angularVelocity);
        float limitImpulse = -m_motorMass * limitCdot;

        if (m_limitState == e_equalLimits)
        {
            m_limitImpulse += limitImpulse;
        }
        else if (m_limitState == e_atLowerLimit)
        {
            float oldLimitImpulse = m_limitImpulse;
            // The lower limit may only push body 2 forward along the axis, so the total stays at
            // or above zero. An increment may still be negative: 0.3 plus -0.5 clamps to 0 and
            // takes back 0.3.
            m_limitImpulse = b2Max(m_limitImpulse + limitImpulse, 0.0f);
            limitImpulse = m_limitImpulse - oldLimitImpulse;
        }
        else if (m_limitState == e_atUpperLimit)
        {
            float oldLimitImpulse = m_limitImpulse;
            // Mirror case: the upper limit only pushes backward, so the total stays at or below
            // zero.
            m_limitImpulse = b2Min(m_limitImpulse + limitImpulse, 0.0f);
            limitImpulse = m_limitImpulse - oldLimitImpulse;
        }

        ApplyVelocity(b1, b2, m_motorJacobian, limitImpulse);
    }
}

// One pass of direct pose correction. The errors are measured before each correction, so a true
// result means the rows were already within tolerance when they were reached, not that this pass
// brought them there.
bool b2PrismaticJoint::SolvePositionConstraints()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    // Perpendicular to the axis.
    b2Vec2 r1 = b2Mul(b1->m_R, m_localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, m_localAnchor2);
    b2Vec2 d = (b2->m_position + r2) - (b1->m_position + r1);
    b2Vec2 ay1 = b2Mul(b1->m_R, m_localYAxis1);

    // The clamp bounds how far one pass may correct; larger errors are worked off over several
    // passes.
    float linearC = b2Clamp(b2Dot(ay1, d), -b2_maxLinearCorrection, b2_maxLinearCorrection);
    float linearImpulse = -m_linearMass * linearC;
    ApplyPosition(b1, b2, m_linearJacobian, linearImpulse);
    float positionError = b2Abs(linearC);

    // Relative rotation.
    float angularC = b2Clamp(b2->m_rotation - b1->m_rotation - m_initialAngle, -b2_maxAngularCorrection,
                             b2_maxAngularCorrection);
    // Rotation alone is corrected here; neither centre moves.
    float angularImpulse = -m_angularMass * angularC;
    b1->m_rotation -= b1->m_invI * angularImpulse;
    b1->m_R.Set(b1->m_rotation);
    b2->m_rotation += b2->m_invI * angularImpulse;
    b2->m_R.Set(b2->m_rotation);
    float angularError = b2Abs(angularC);

    // Limit, from the updated poses.
    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        // The rows above have moved both bodies, so the anchors and offset are taken afresh.
        r1 = b2Mul(b1->m_R, m_localAnchor1);
        r2 = b2Mul(b2->m_R, m_localAnchor2);
        d = (b2->m_position + r2) - (b1->m_position + r1);
        b2Vec2 ax1 = b2Mul(b1->m_R, m_localXAxis1);
        float translation = b2Dot(ax1, d);
        float limitImpulse = 0.0f;

        if (m_limitState == e_equalLimits)
        {
            float limitC = b2Clamp(translation, -b2_maxLinearCorrection, b2_maxLinearCorrection);
            limitImpulse = -m_motorMass * limitC;
            positionError = b2Max(positionError, angularError);
        }
        else if (m_limitState == e_atLowerLimit)
        {
            // Negative when the limit is violated. The full violation counts as error, but only
            // the part beyond the slop is corrected: with a slop of 0.005, -0.03 reports 0.03 and
            // corrects 0.025. The remainder keeps the translation at the limit, so the limit does
            // not switch off and on between steps.
            float limitC = translation - m_lowerTranslation;
            positionError = b2Max(positionError, -limitC);
            limitC = b2Clamp(limitC + b2_linearSlop, -b2_maxLinearCorrection, 0.0f);
            limitImpulse = -m_motorMass * limitC;
            float oldLimitImpulse = m_limitPositionImpulse;
            // The same one-sided accumulation as in the velocity solver, with a total of its own
            // for the position passes.
            m_limitPositionImpulse = b2Max(m_limitPositionImpulse + limitImpulse, 0.0f);
            limitImpulse = m_limitPositionImpulse - oldLimitImpulse;
        }
        else if (m_limitState == e_atUpperLimit)
        {
            // Mirror of the lower limit: a positive value is a violation, and the slop is
            // subtracted.
            float limitC = translation - m_upperTranslation;
            positionError = b2Max(positionError, limitC);
            limitC = b2Clamp(limitC - b2_linearSlop, 0.0f, b2_maxLinearCorrection);
            limitImpulse = -m_motorMass * limitC;
            float oldLimitImpulse = m_limitPositionImpulse;
            m_limitPositionImpulse = b2Min(m_limitPositionImpulse + limitImpulse, 0.0f);
            limitImpulse = m_limitPositionImpulse - oldLimitImpulse;
        }

        ApplyPosition(b1, b2, m_motorJacobian, limitImpulse);
    }

    // Distance and angle have separate tolerances, and both must be met.
    return positionError <= b2_linearSlop && angularError <= b2_angularSlop;
}
