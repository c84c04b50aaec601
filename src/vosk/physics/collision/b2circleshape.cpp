/*
 * Places a circle in the world and keeps its broad-phase box in step with its body. Creation and
 * proxy reset box the circle where it stands, while a full synchronisation boxes the whole sweep
 * of a step. The quick synchronisation moves only the pose and leaves the box as it was. Distance
 * queries see a slightly smaller core circle, not the full radius.
 */
#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"

b2CircleShape::b2CircleShape(const b2ShapeDef* def, b2Body* body, const b2Vec2& localCenter, b2AABB* proxyBox)
    : b2Shape(def, body)
{
    const b2CircleDef* circle = static_cast<const b2CircleDef*>(def);

    m_type = e_circleShape;
    m_localPosition = def->localPosition - localCenter;
    m_radius = circle->radius;

    m_R = m_body->m_R;
    m_position = m_body->m_position + b2Mul(m_R, m_localPosition);

    m_minRadius = m_radius;
    // Farthest reach of the circle from the body's position: an offset of length 3 and a radius of
    // 1 give 4.
    m_maxRadius = m_localPosition.Length() + m_radius;

    b2AABB aabb;
    aabb.minVertex.Set(m_position.x - m_radius, m_position.y - m_radius);
    aabb.maxVertex.Set(m_position.x + m_radius, m_position.y + m_radius);
    if (proxyBox)
        *proxyBox = aabb;
    else
        CreateProxyOrFreeze(GetBroadPhase(), aabb);
}

bool b2CircleShape::TestPoint(const b2Vec2& p)
{
    b2Vec2 d = p - m_position;
    return b2Dot(d, d) <= m_radius * m_radius;
}

void b2CircleShape::ResetProxy(b2BroadPhase* broadPhase)
{
    if (m_proxyId == b2_nullProxy)
        return;

    broadPhase->DestroyProxy(m_proxyId);
    m_proxyId = b2_nullProxy;

    b2AABB aabb;
    aabb.minVertex.Set(m_position.x - m_radius, m_position.y - m_radius);
    aabb.maxVertex.Set(m_position.x + m_radius, m_position.y + m_radius);
    CreateProxyOrFreeze(broadPhase, aabb);
}

void b2CircleShape::Synchronize(const b2Vec2& p1, const b2Mat22& R1, const b2Vec2& p2, const b2Mat22& R2)
{
    m_R = R2;
    m_position = p2 + b2Mul(R2, m_localPosition);

    // The pose is already updated here, so a shape without a proxy still follows its body.
    if (m_proxyId == b2_nullProxy)
        return;

    // Box of the sweep from the old to the new centre.
    b2Vec2 c1 = p1 + b2Mul(R1, m_localPosition);
    b2Vec2 lower = b2Min(c1, m_position);
    b2Vec2 upper = b2Max(c1, m_position);
    b2AABB aabb;
    aabb.minVertex.Set(lower.x - m_radius, lower.y - m_radius);
    aabb.maxVertex.Set(upper.x + m_radius, upper.y + m_radius);
    MoveProxyOrFreeze(GetBroadPhase(), aabb);
}

void b2CircleShape::QuickSync(const b2Vec2& p, const b2Mat22& R)
{
    m_R = R;
    m_position = p + b2Mul(R, m_localPosition);
}

b2Vec2 b2CircleShape::Support(const b2Vec2& d) const
{
    b2Vec2 u = d;
    u.Normalize();
    // The core radius stops at 0, so a circle smaller than the slop acts as its centre point.
    float r = b2Max(m_radius - b2_toiSlop, 0.0f);
    return m_position + r * u;
}
