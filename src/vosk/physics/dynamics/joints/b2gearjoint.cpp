#include "vosk/physics/dynamics/joints/b2gearjoint.h"

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2prismaticjoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

b2GearJoint::b2GearJoint(const b2GearJointDef* def) : b2Joint(def)
{
    m_revolute1 = nullptr;
    m_prismatic1 = nullptr;
    m_revolute2 = nullptr;
    m_prismatic2 = nullptr;

    m_ground1 = def->joint1->m_body1;
    m_body1 = def->joint1->m_body2;
    if (def->joint1->m_type == e_revoluteJoint)
    {
        m_revolute1 = static_cast<b2RevoluteJoint*>(def->joint1);
        m_groundAnchor1 = m_revolute1->m_localAnchor1;
        m_localAnchor1 = m_revolute1->m_localAnchor2;
    }
    else
    {
        m_prismatic1 = static_cast<b2PrismaticJoint*>(def->joint1);
        m_groundAnchor1 = m_prismatic1->m_localAnchor1;
        m_localAnchor1 = m_prismatic1->m_localAnchor2;
    }

    m_ground2 = def->joint2->m_body1;
    m_body2 = def->joint2->m_body2;
    if (def->joint2->m_type == e_revoluteJoint)
    {
        m_revolute2 = static_cast<b2RevoluteJoint*>(def->joint2);
        m_groundAnchor2 = m_revolute2->m_localAnchor1;
        m_localAnchor2 = m_revolute2->m_localAnchor2;
    }
    else
    {
        m_prismatic2 = static_cast<b2PrismaticJoint*>(def->joint2);
        m_groundAnchor2 = m_prismatic2->m_localAnchor1;
        m_localAnchor2 = m_prismatic2->m_localAnchor2;
    }

    m_ratio = def->ratio;
    m_constant = Coordinate1() + m_ratio * Coordinate2();
    m_impulse = 0.0f;
    m_mass = 0.0f;
    m_J.SetZero();
}

float b2GearJoint::Coordinate1() const
{
    return m_revolute1 ? m_revolute1->GetJointAngle() : m_prismatic1->GetJointTranslation();
}

float b2GearJoint::Coordinate2() const
{
    return m_revolute2 ? m_revolute2->GetJointAngle() : m_prismatic2->GetJointTranslation();
}

b2Vec2 b2GearJoint::GetAnchor1() const
{
    return m_body1->m_position + b2Mul(m_body1->m_R, m_localAnchor1);
}

b2Vec2 b2GearJoint::GetAnchor2() const
{
    return m_body2->m_position + b2Mul(m_body2->m_R, m_localAnchor2);
}

void b2GearJoint::PrepareVelocitySolver()
{
    b2Body* g1 = m_ground1;
    b2Body* g2 = m_ground2;
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    float K = 0.0f;
    m_J.SetZero();

    if (m_revolute1)
    {
        m_J.angular1 = -1.0f;
        K += b1->m_invI;
    }
    else
    {
        b2Vec2 ug = b2Mul(g1->m_R, m_prismatic1->m_localXAxis1);
        b2Vec2 r = b2Mul(b1->m_R, m_localAnchor1);
        float crug = b2Cross(r, ug);
        m_J.linear1 = -ug;
        m_J.angular1 = -crug;
        K += b1->m_invMass + b1->m_invI * crug * crug;
    }

    if (m_revolute2)
    {
        m_J.angular2 = -m_ratio;
        K += m_ratio * m_ratio * b2->m_invI;
    }
    else
    {
        b2Vec2 ug = b2Mul(g2->m_R, m_prismatic2->m_localXAxis1);
        b2Vec2 r = b2Mul(b2->m_R, m_localAnchor2);
        float crug = b2Cross(r, ug);
        m_J.linear2 = -m_ratio * ug;
        m_J.angular2 = -m_ratio * crug;
        K += m_ratio * m_ratio * (b2->m_invMass + b2->m_invI * crug * crug);
    }

    m_mass = 1.0f / K;

    // Warm start.
    b1->m_linearVelocity += (b1->m_invMass * m_impulse) * m_J.linear1;
    b1->m_angularVelocity += b1->m_invI * m_impulse * m_J.angular1;
    b2->m_linearVelocity += (b2->m_invMass * m_impulse) * m_J.linear2;
    b2->m_angularVelocity += b2->m_invI * m_impulse * m_J.angular2;
}

void b2GearJoint::SolveVelocityConstraints(const b2TimeStep*)
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    float Cdot = m_J.Compute(b1->m_linearVelocity, b1->m_angularVelocity, b2->m_linearVelocity, b2->m_angularVelocity);
    float impulse = -m_mass * Cdot;
    m_impulse += impulse;

    b1->m_linearVelocity += (b1->m_invMass * impulse) * m_J.linear1;
    b1->m_angularVelocity += b1->m_invI * impulse * m_J.angular1;
    b2->m_linearVelocity += (b2->m_invMass * impulse) * m_J.linear2;
    b2->m_angularVelocity += b2->m_invI * impulse * m_J.angular2;
}

bool b2GearJoint::SolvePositionConstraints()
{
    b2Body* b1 = m_body1;
    b2Body* b2 = m_body2;

    float C = m_constant - (Coordinate1() + m_ratio * Coordinate2());
    float impulse = -m_mass * C;

    b1->m_position += (b1->m_invMass * impulse) * m_J.linear1;
    b1->m_rotation += b1->m_invI * impulse * m_J.angular1;
    b1->m_R.Set(b1->m_rotation);
    b2->m_position += (b2->m_invMass * impulse) * m_J.linear2;
    b2->m_rotation += b2->m_invI * impulse * m_J.angular2;
    b2->m_R.Set(b2->m_rotation);

    // The coupled joints' own checks decide convergence.
    return true;
}
