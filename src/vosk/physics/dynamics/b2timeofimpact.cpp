#include "vosk/physics/dynamics/b2timeofimpact.h"

#include <cstring>

#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2contactmanager.h"
#include "vosk/physics/dynamics/b2world.h"

namespace {

struct Motion
{
    b2Vec2 position;  // start pose
    float rotation;
    b2Vec2 translation;  // motion over the step
    float turn;
};

// A body whose fraction is fixed keeps still at its pose at that fraction; any other body
// moves from its previous pose to its current one.
Motion StartMotion(const b2Body* b)
{
    Motion m;
    if (b->m_flags & b2Body::e_toiResolved)
    {
        float f = b->m_toi;
        m.position = (1.0f - f) * b->m_position0 + f * b->m_position;
        m.rotation = f * b->m_rotation + (1.0f - f) * b->m_rotation0;
        m.translation.Set(0.0f, 0.0f);
        m.turn = 0.0f;
    }
    else
    {
        m.position = b->m_position0;
        m.rotation = b->m_rotation0;
        m.translation = b->m_position - b->m_position0;
        m.turn = b->m_rotation - b->m_rotation0;
    }
    return m;
}

// The matrix of a rotation; the body's own when it is the body's rotation.
b2Mat22 RotationOf(const b2Body* b, float rotation)
{
    if (std::memcmp(&rotation, &b->m_rotation, sizeof(float)) == 0)
        return b->m_R;
    return b2Mat22(rotation);
}

// The shapes are read only for a pair that is swept.
float Sweep(b2Body* b1, b2Body* b2, b2Shape* shape1, b2Shape* shape2)
{
    const uint32_t swept = b2Body::e_staticFlag | b2Body::e_bulletFlag;
    if ((b1->m_flags & swept) == 0 && (b2->m_flags & swept) == 0)
        return 1.0f;
    if ((b1->m_flags & b2Body::e_toiResolved) && (b2->m_flags & b2Body::e_toiResolved))
        return 1.0f;

    Motion m1 = StartMotion(b1);
    Motion m2 = StartMotion(b2);

    shape1->QuickSync(m1.position, RotationOf(b1, m1.rotation));
    shape2->QuickSync(m2.position, RotationOf(b2, m2.rotation));

    // Neither moves (sleeping, or resting exactly): whatever the distance, the answer is 1.
    if (m1.translation.x == 0.0f && m1.translation.y == 0.0f && m1.turn == 0.0f && m2.translation.x == 0.0f &&
        m2.translation.y == 0.0f && m2.turn == 0.0f)
        return 1.0f;

    float r1 = shape1->GetMaxRadius();
    float r2 = shape2->GetMaxRadius();

    float alpha = 0.0f;
    float invBound = 0.0f;
    const int32_t maxIterations = 50;
    for (int32_t iter = 0;;)
    {
        b2Vec2 x1, x2;
        float distance = b2Distance(&x1, &x2, shape1, shape2);
        if (distance < b2_linearSlop)
            return iter == 0 ? 1.0f : alpha;  // touching already at the start: no pull-back

        if (iter == 0)
        {
            b2Vec2 n = x2 - x1;
            n.Normalize();
            float bound = b2Abs(m1.turn) * r1 + b2Dot(n, m1.translation - m2.translation) + b2Abs(m2.turn) * r2;
            if (b2Abs(bound) < FLT_EPSILON)
                return 1.0f;
            invBound = 1.0f / bound;
        }

        float newAlpha = alpha + distance * invBound;
        if (newAlpha < 0.0f || 1.0f < newAlpha)
            return 1.0f;
        if (newAlpha < (1.0f + 100.0f * FLT_EPSILON) * alpha)
            return alpha;

        alpha = newAlpha;
        shape1->QuickSync(m1.position + alpha * m1.translation, b2Mat22(m1.rotation + alpha * m1.turn));
        shape2->QuickSync(m2.position + alpha * m2.translation, b2Mat22(m2.rotation + alpha * m2.turn));

        ++iter;
        if (iter >= maxIterations)
            return alpha;
    }
}

}  // namespace

float b2TimeOfImpact(b2Contact* contact)
{
    b2Body* b1 = contact->GetBody1();
    b2Body* b2 = contact->GetBody2();
    float answer = Sweep(b1, b2, contact->m_shape1, contact->m_shape2);
    b1->m_toi = b2Min(b1->m_toi, answer);
    b2->m_toi = b2Min(b2->m_toi, answer);
    return answer;
}

void b2ContactManager::ResolveImpactTimes(b2Contact* const* contacts, int32_t count)
{
    for (b2Body* b = m_world->m_bodyList; b; b = b->m_next)
    {
        b->m_toi = 1.0f;
        if (b->IsSleeping())
            b->m_flags |= b2Body::e_toiResolved;
        else
            b->m_flags &= ~b2Body::e_toiResolved;
    }

    // Repeatedly fix the earliest impact of the step until none is left.
    for (;;)
    {
        b2Contact* best = nullptr;
        float least = 1.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            b2Contact* c = contacts[i];
            float t = b2TimeOfImpact(c);
            if (t < least)
            {
                least = t;
                best = c;
            }
        }
        if (!best)
            break;
        best->GetBody1()->m_flags |= b2Body::e_toiResolved;
        best->GetBody2()->m_flags |= b2Body::e_toiResolved;
    }

    // Every moving body ends the step at the pose of its first impact, keeping its velocity.
    for (b2Body* b = m_world->m_bodyList; b; b = b->m_next)
    {
        if (b->IsFrozen() || b->IsSleeping())
            continue;
        if (b->IsStatic())
        {
            // Static bodies never move; only their shapes come back from the sweeps.
            b->QuickSyncShapes();
            continue;
        }
        float f = b->m_toi;
        b->m_position = (1.0f - f) * b->m_position0 + f * b->m_position;
        float rotation = f * b->m_rotation + (1.0f - f) * b->m_rotation0;
        if (std::memcmp(&rotation, &b->m_rotation, sizeof(float)) != 0)
        {
            b->m_rotation = rotation;
            b->m_R.Set(rotation);
        }
        b->QuickSyncShapes();
    }
}
