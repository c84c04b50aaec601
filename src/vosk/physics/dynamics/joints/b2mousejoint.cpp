/*
 * Solves a soft point constraint that moves body 2 alone. The constructor turns frequency and
 * damping ratio into the factors m_gamma and m_beta; each step PrepareVelocitySolver builds the
 * effective mass and position error and reapplies the previous impulse, then
 * SolveVelocityConstraints refines that impulse under the force cap. The preparation must come
 * first, as the sweeps read m_ptpMass and m_C.
 */
#include "vosk/physics/dynamics/joints/b2mousejoint.h"

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

b2MouseJoint::b2MouseJoint(const b2MouseJointDef* def) : b2Joint(def)
{
    m_target = def->target;
    m_localAnchor = b2MulT(m_body2->m_R, m_target - m_body2->m_position);
    m_maxForce = def->maxForce;
    m_impulse.Set(0.0f, 0.0f);
    m_ptpMass.SetZero();
    m_C.Set(0.0f, 0.0f);

    // Damping d and stiffness k scale with body 2's mass, so the response depends on frequency and
    // damping ratio, not on weight. d + h * k must not be zero. With mass 1, 5 Hz, ratio 0.7 and h
    // = 1/60, d is about 44 and h * k about 16.4, giving m_gamma near 0.017 and m_beta near 0.27.
    float mass = m_body2->m_mass;
    float omega = 2.0f * b2_pi * def->frequencyHz;
    float d = 2.0f * mass * def->dampingRatio * omega;
    float k = mass * omega * omega;
    float h = def->timeStep;
    m_gamma = 1.0f / (d + h * k);
    m_beta = h * k / (d + h * k);
}

b2Vec2 b2MouseJoint::GetAnchor2() const
{
    return m_body2->m_position + b2Mul(m_body2->m_R, m_localAnchor);
}

void b2MouseJoint::SetTarget(const b2Vec2& target)
{
    m_body2->WakeUp();
    m_target = target;
}

void b2MouseJoint::PrepareVelocitySolver()
{
    b2Body* b = m_body2;
    b2Vec2 r = b2Mul(b->m_R, m_localAnchor);

    // Body 1 enters with zero inverse mass and inertia, so only body 2's response counts; m_gamma
    // on the diagonal is what makes the constraint soft.
    b2Mat22 K = b2PointMassMatrix(0.0f, 0.0f, b2Vec2(0.0f, 0.0f), b->m_invMass, b->m_invI, r);
    K.col1.x += m_gamma;
    K.col2.y += m_gamma;
    m_ptpMass = K.Invert();

    m_C = b->m_position + r - m_target;

    // A little angular damping keeps the body from spinning up.
    b->m_angularVelocity *= 0.98f;

    // Warm start.
    b2Vec2 P = m_impulse;
    b->m_linearVelocity += b->m_invMass * P;
    b->m_angularVelocity += b->m_invI * b2Cross(r, P);
}

void b2MouseJoint::SolveVelocityConstraints(const b2TimeStep* step)
{
    b2Body* b = m_body2;
    b2Vec2 r = b2Mul(b->m_R, m_localAnchor);

    b2Vec2 Cdot = b->m_linearVelocity + b2Cross(b->m_angularVelocity, r);
    b2Vec2 impulse = -b2Mul(m_ptpMass, Cdot + (m_beta * step->inv_dt) * m_C + m_gamma * m_impulse);

    b2Vec2 oldImpulse = m_impulse;
    m_impulse += impulse;
    // The cap applies to the accumulated impulse, not to this increment: with dt 0.1 and a maximum
    // force of 50 its length stays within 5. Only the difference from the old total is then
    // applied.
    float length = m_impulse.Length();
    float maxImpulse = step->dt * m_maxForce;
    if (length > maxImpulse)
        m_impulse *= maxImpulse / length;
    impulse = m_impulse - oldImpulse;

    b->m_linearVelocity += b->m_invMass * impulse;
    b->m_angularVelocity += b->m_invI * b2Cross(r, impulse);
}
