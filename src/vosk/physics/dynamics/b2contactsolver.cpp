#include "vosk/physics/dynamics/b2contactsolver.h"

#include <cstring>

#include "vosk/physics/common/b2stackallocator.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"

namespace {

// Body 1 takes -P, body 2 takes +P.
inline void ApplyImpulse(b2Body* b1, const b2Vec2& r1, b2Body* b2, const b2Vec2& r2, const b2Vec2& P)
{
    b1->m_linearVelocity -= b1->m_invMass * P;
    b1->m_angularVelocity -= b1->m_invI * b2Cross(r1, P);
    b2->m_linearVelocity += b2->m_invMass * P;
    b2->m_angularVelocity += b2->m_invI * b2Cross(r2, P);
}

// Keeps the matrix equal to the rotation; the sine and cosine are only recomputed when the
// rotation really changed.
inline void UpdateRotation(b2Body* b, float rotation)
{
    if (std::memcmp(&rotation, &b->m_rotation, sizeof(float)) != 0)
    {
        b->m_rotation = rotation;
        b->m_R.Set(rotation);
    }
}

}  // namespace

b2ContactSolver::b2ContactSolver(b2Contact** contacts, int32_t contactCount, b2StackAllocator* allocator)
{
    m_allocator = allocator;

    m_constraintCount = 0;
    for (int32_t i = 0; i < contactCount; ++i)
        m_constraintCount += contacts[i]->GetManifoldCount();

    m_constraints = static_cast<b2ContactConstraint*>(
        m_allocator->Allocate(m_constraintCount * static_cast<int32_t>(sizeof(b2ContactConstraint))));

    int32_t count = 0;
    for (int32_t i = 0; i < contactCount; ++i)
    {
        b2Contact* contact = contacts[i];
        b2Body* b1 = contact->m_shape1->m_body;
        b2Body* b2 = contact->m_shape2->m_body;
        int32_t manifoldCount = contact->GetManifoldCount();
        b2Manifold* manifolds = contact->GetManifolds();
        float friction = contact->m_friction;
        float restitution = contact->m_restitution;

        b2Vec2 v1 = b1->m_linearVelocity;
        b2Vec2 v2 = b2->m_linearVelocity;
        float w1 = b1->m_angularVelocity;
        float w2 = b2->m_angularVelocity;

        for (int32_t j = 0; j < manifoldCount; ++j)
        {
            b2Manifold* manifold = manifolds + j;
            const b2Vec2 normal = manifold->normal;

            b2ContactConstraint* c = m_constraints + count;
            c->body1 = b1;
            c->body2 = b2;
            c->manifold = manifold;
            c->normal = normal;
            c->pointCount = manifold->pointCount;
            c->friction = friction;
            c->restitution = restitution;

            for (int32_t k = 0; k < c->pointCount; ++k)
            {
                b2ContactPoint* cp = manifold->points + k;
                b2ContactConstraintPoint* ccp = c->points + k;

                ccp->normalImpulse = cp->normalImpulse;
                ccp->tangentImpulse = cp->tangentImpulse;
                ccp->positionImpulse = 0.0f;
                ccp->separation = cp->separation;

                b2Vec2 r1 = cp->position - b1->m_position;
                b2Vec2 r2 = cp->position - b2->m_position;
                ccp->localAnchor1 = b2MulT(b1->m_R, r1);
                ccp->localAnchor2 = b2MulT(b2->m_R, r2);

                float r1Sqr = b2Dot(r1, r1);
                float r2Sqr = b2Dot(r2, r2);

                float rn1 = b2Dot(r1, normal);
                float rn2 = b2Dot(r2, normal);
                float kNormal = b1->m_invMass + b2->m_invMass;
                kNormal += b1->m_invI * (r1Sqr - rn1 * rn1) + b2->m_invI * (r2Sqr - rn2 * rn2);
                ccp->normalMass = 1.0f / kNormal;

                b2Vec2 tangent = b2Cross(normal, 1.0f);
                float rt1 = b2Dot(r1, tangent);
                float rt2 = b2Dot(r2, tangent);
                float kTangent = b1->m_invMass + b2->m_invMass;
                kTangent += b1->m_invI * (r1Sqr - rt1 * rt1) + b2->m_invI * (r2Sqr - rt2 * rt2);
                ccp->tangentMass = 1.0f / kTangent;

                // Separated points only push when closing faster than 60 x the gap per second;
                // restitution acts above the velocity threshold.
                ccp->velocityBias = 0.0f;
                if (ccp->separation > 0.0f)
                    ccp->velocityBias = -60.0f * ccp->separation;

                float vRel = b2Dot(c->normal, v2 + b2Cross(w2, r2) - v1 - b2Cross(w1, r1));
                if (vRel < -b2_velocityThreshold)
                    ccp->velocityBias -= c->restitution * vRel;
            }

            ++count;
        }
    }
}

b2ContactSolver::~b2ContactSolver()
{
    m_allocator->Free(m_constraints);
}

void b2ContactSolver::PreSolve()
{
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        b2ContactConstraint* c = m_constraints + i;
        b2Body* b1 = c->body1;
        b2Body* b2 = c->body2;
        const b2Vec2 normal = c->normal;
        b2Vec2 tangent = b2Cross(normal, 1.0f);

        c->invMass1 = b1->m_invMass;
        c->invMass2 = b2->m_invMass;
        c->invI1 = b1->m_invI;
        c->invI2 = b2->m_invI;

        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            b2ContactConstraintPoint* ccp = c->points + j;
            b2Vec2 r1 = b2Mul(b1->m_R, ccp->localAnchor1);
            b2Vec2 r2 = b2Mul(b2->m_R, ccp->localAnchor2);

            ccp->rn1 = b2Cross(r1, normal);
            ccp->rn2 = b2Cross(r2, normal);
            ccp->rt1 = b2Cross(r1, tangent);
            ccp->rt2 = b2Cross(r2, tangent);

            b2Vec2 P = ccp->normalImpulse * normal + ccp->tangentImpulse * tangent;
            ApplyImpulse(b1, r1, b2, r2, P);
        }
    }
}

// The impulse along a unit direction d at the anchors changes the relative velocity along d
// by dot(v2 - v1, d) + w2 cross(r2, d) - w1 cross(r1, d); applying lambda d moves each body by
// lambda times its inverse mass times d and its inverse inertia times cross(r, d).
void b2ContactSolver::SolveVelocityConstraints()
{
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        b2ContactConstraint* c = m_constraints + i;
        b2Body* b1 = c->body1;
        b2Body* b2 = c->body2;
        b2Vec2 v1 = b1->m_linearVelocity;
        b2Vec2 v2 = b2->m_linearVelocity;
        float w1 = b1->m_angularVelocity;
        float w2 = b2->m_angularVelocity;
        const b2Vec2 normal = c->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);
        // Off the dependency chain: the products that do not depend on the impulses.
        const b2Vec2 linearNormal1 = c->invMass1 * normal;
        const b2Vec2 linearNormal2 = c->invMass2 * normal;
        const b2Vec2 linearTangent1 = c->invMass1 * tangent;
        const b2Vec2 linearTangent2 = c->invMass2 * tangent;

        // Normal impulses, never pulling.
        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            b2ContactConstraintPoint* ccp = c->points + j;
            float vn = b2Dot(v2 - v1, normal) + (w2 * ccp->rn2 - w1 * ccp->rn1);

            float lambda = -ccp->normalMass * (vn - ccp->velocityBias);
            float newImpulse = b2Max(ccp->normalImpulse + lambda, 0.0f);
            lambda = newImpulse - ccp->normalImpulse;
            ccp->normalImpulse = newImpulse;

            v1 -= lambda * linearNormal1;
            w1 -= lambda * (c->invI1 * ccp->rn1);
            v2 += lambda * linearNormal2;
            w2 += lambda * (c->invI2 * ccp->rn2);
        }

        // Friction within the cone of the updated normal impulse.
        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            b2ContactConstraintPoint* ccp = c->points + j;
            float vt = b2Dot(v2 - v1, tangent) + (w2 * ccp->rt2 - w1 * ccp->rt1);
            float lambda = -ccp->tangentMass * vt;

            float maxFriction = c->friction * ccp->normalImpulse;
            float newImpulse = b2Clamp(ccp->tangentImpulse + lambda, -maxFriction, maxFriction);
            lambda = newImpulse - ccp->tangentImpulse;
            ccp->tangentImpulse = newImpulse;

            v1 -= lambda * linearTangent1;
            w1 -= lambda * (c->invI1 * ccp->rt1);
            v2 += lambda * linearTangent2;
            w2 += lambda * (c->invI2 * ccp->rt2);
        }

        b1->m_linearVelocity = v1;
        b1->m_angularVelocity = w1;
        b2->m_linearVelocity = v2;
        b2->m_angularVelocity = w2;
    }
}

void b2ContactSolver::StoreImpulses()
{
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        b2ContactConstraint* c = m_constraints + i;
        b2Manifold* m = c->manifold;
        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            m->points[j].normalImpulse = c->points[j].normalImpulse;
            m->points[j].tangentImpulse = c->points[j].tangentImpulse;
        }
    }
}

bool b2ContactSolver::SolvePositionConstraints()
{
    float minSeparation = 0.0f;

    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        b2ContactConstraint* c = m_constraints + i;
        b2Body* b1 = c->body1;
        b2Body* b2 = c->body2;
        const float invMass1 = b1->m_invMass, invI1 = b1->m_invI;
        const float invMass2 = b2->m_invMass, invI2 = b2->m_invI;
        const bool moves1 = invMass1 != 0.0f || invI1 != 0.0f;
        const bool moves2 = invMass2 != 0.0f || invI2 != 0.0f;
        const b2Vec2 normal = c->normal;

        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            b2ContactConstraintPoint* ccp = c->points + j;

            b2Vec2 r1 = b2Mul(b1->m_R, ccp->localAnchor1);
            b2Vec2 r2 = b2Mul(b2->m_R, ccp->localAnchor2);

            b2Vec2 p1 = b1->m_position + r1;
            b2Vec2 p2 = b2->m_position + r2;
            b2Vec2 dp = p2 - p1;

            // The manifold's separation, updated by the motion of the anchors since.
            float separation = b2Dot(dp, normal) + ccp->separation;
            minSeparation = b2Min(minSeparation, separation);

            float C = 0.2f * b2Clamp(separation + b2_linearSlop, -b2_maxLinearCorrection, 0.0f);
            float dImpulse = -ccp->normalMass * C;

            float impulse0 = ccp->positionImpulse;
            ccp->positionImpulse = b2Max(impulse0 + dImpulse, 0.0f);
            dImpulse = ccp->positionImpulse - impulse0;
            if (dImpulse == 0.0f)
                continue;

            b2Vec2 impulse = dImpulse * normal;
            if (moves1)
            {
                b1->m_position -= invMass1 * impulse;
                UpdateRotation(b1, b1->m_rotation - invI1 * b2Cross(r1, impulse));
            }
            if (moves2)
            {
                b2->m_position += invMass2 * impulse;
                UpdateRotation(b2, b2->m_rotation + invI2 * b2Cross(r2, impulse));
            }
        }
    }

    return minSeparation >= -b2_linearSlop;
}
