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

// Blocks of the stack allocator are only as aligned as the sizes before them; the solver's
// blocks are 16-byte aligned (for vector fields) and keep the blocks after them aligned
// as before. The allocator's Free releases the latest block whatever pointer it is given.
template <class T>
T* Allocate(b2StackAllocator* allocator, int32_t count)
{
    const int32_t size = (count * static_cast<int32_t>(sizeof(T)) + 15) & ~15;
    char* p = static_cast<char*>(allocator->Allocate(size + 16));
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 15) & ~static_cast<uintptr_t>(15));
}

int32_t* AllocateInts(b2StackAllocator* allocator, int32_t count)
{
    return Allocate<int32_t>(allocator, count);
}

// Waves of a sequence of constraints, given as pairs of body places: each constraint goes in
// the wave after the latest earlier constraint that shares a body with it. nextWave holds,
// per body, the wave after the body's latest constraint; waves receives the constraints'.
// Returns the number of waves so far.
int32_t AssignWaves(const int32_t* pairs, int32_t count, int32_t* nextWave, int32_t* waves, int32_t waveCount)
{
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i1 = pairs[2 * k], i2 = pairs[2 * k + 1];
        const int32_t wave = b2Max(nextWave[i1], nextWave[i2]);
        nextWave[i1] = wave + 1;
        nextWave[i2] = wave + 1;
        waves[k] = wave;
        waveCount = b2Max(waveCount, wave + 1);
    }
    return waveCount;
}

// Turns the waves of count items into each item's place in wave order (items of a wave keep
// their order): a counting sort.
void PlacesByWave(int32_t* waves, int32_t count, int32_t waveCount, b2StackAllocator* allocator)
{
    int32_t* waveStart = AllocateInts(allocator, waveCount + 1);
    for (int32_t w = 0; w <= waveCount; ++w)
        waveStart[w] = 0;
    for (int32_t k = 0; k < count; ++k)
        ++waveStart[waves[k] + 1];
    for (int32_t w = 0; w < waveCount; ++w)
        waveStart[w + 1] += waveStart[w];
    for (int32_t k = 0; k < count; ++k)
        waves[k] = waveStart[waves[k]]++;
    allocator->Free(waveStart);
}

}  // namespace

b2ContactSolver::b2ContactSolver(b2Contact** contacts, int32_t contactCount, b2StackAllocator* allocator,
                                 b2SolverOrderCache* orderCache)
{
    m_allocator = allocator;
    m_orderCache = nullptr;

    m_constraintCount = 0;
    for (int32_t i = 0; i < contactCount; ++i)
    {
        m_constraintCount += contacts[i]->GetManifoldCount();
        contacts[i]->m_shape1->m_body->m_solverIndex = -1;
        contacts[i]->m_shape2->m_body->m_solverIndex = -1;
    }

    m_constraints = Allocate<b2ContactConstraint>(m_allocator, m_constraintCount);
    m_bodies = Allocate<b2Body*>(m_allocator, 2 * m_constraintCount);

    // Body places in order of first sight, and each constraint's place in wave order.
    int32_t* pairs = AllocateInts(m_allocator, 2 * m_constraintCount);
    int32_t* place = AllocateInts(m_allocator, m_constraintCount);
    m_bodyCount = 0;
    {
        int32_t k = 0;
        for (int32_t i = 0; i < contactCount; ++i)
        {
            b2Body* bodies[2] = {contacts[i]->m_shape1->m_body, contacts[i]->m_shape2->m_body};
            for (b2Body* b : bodies)
            {
                if (b->m_solverIndex < 0)
                {
                    b->m_solverIndex = m_bodyCount;
                    m_bodies[m_bodyCount++] = b;
                }
            }
            for (int32_t j = 0; j < contacts[i]->GetManifoldCount(); ++j, ++k)
            {
                pairs[2 * k] = bodies[0]->m_solverIndex;
                pairs[2 * k + 1] = bodies[1]->m_solverIndex;
            }
        }

        if (orderCache && m_constraintCount >= k_cachedConstraints)
        {
            m_orderCache = orderCache->Find(pairs, m_constraintCount, m_bodyCount);
            if (m_orderCache)
                std::memcpy(place, m_orderCache->places, sizeof(int32_t) * static_cast<std::size_t>(m_constraintCount));
        }
        if (!m_orderCache)
        {
            int32_t* nextWave = AllocateInts(m_allocator, m_bodyCount);
            for (int32_t i = 0; i < m_bodyCount; ++i)
                nextWave[i] = 0;
            int32_t waveCount = AssignWaves(pairs, m_constraintCount, nextWave, place, 0);
            m_allocator->Free(nextWave);
            PlacesByWave(place, m_constraintCount, waveCount, m_allocator);
            if (orderCache && m_constraintCount >= k_cachedConstraints)
            {
                m_orderCache = orderCache->Add(pairs, m_constraintCount, m_bodyCount);
                std::memcpy(m_orderCache->places, place, sizeof(int32_t) * static_cast<std::size_t>(m_constraintCount));
            }
        }
    }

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

        for (int32_t j = 0; j < manifoldCount; ++j)
        {
            b2Manifold* manifold = manifolds + j;
            const b2Vec2 normal = manifold->normal;

            b2ContactConstraint* c = m_constraints + place[count];
            c->islandRank = count;
            c->body1 = b1;
            c->body2 = b2;
            c->index1 = b1->m_solverIndex;
            c->index2 = b2->m_solverIndex;
            c->invMass1 = b1->m_invMass;
            c->invMass2 = b2->m_invMass;
            c->invI1 = b1->m_invI;
            c->invI2 = b2->m_invI;
            c->moves1 = c->invMass1 != 0.0f || c->invI1 != 0.0f;
            c->moves2 = c->invMass2 != 0.0f || c->invI2 != 0.0f;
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
            }

            ++count;
        }
    }

    m_allocator->Free(place);
    m_allocator->Free(pairs);
}

b2ContactSolver::~b2ContactSolver()
{
    m_allocator->Free(m_bodies);
    m_allocator->Free(m_constraints);
}

void b2ContactSolver::PreSolve()
{
    // What only velocity sweeps use, from the velocities before any warm start.
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        b2ContactConstraint* c = m_constraints + i;
        b2Body* b1 = c->body1;
        b2Body* b2 = c->body2;
        const b2Vec2 normal = c->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);

        b2Vec2 v1 = b1->m_linearVelocity;
        b2Vec2 v2 = b2->m_linearVelocity;
        float w1 = b1->m_angularVelocity;
        float w2 = b2->m_angularVelocity;

        c->normal4 = b2Float4{normal.x, normal.y, 0.0f, 0.0f};
        c->tangent4 = b2Float4{tangent.x, tangent.y, 0.0f, 0.0f};
        const b2Vec2 linearNormal1 = c->invMass1 * normal;
        const b2Vec2 linearNormal2 = c->invMass2 * normal;
        const b2Vec2 linearTangent1 = c->invMass1 * tangent;
        const b2Vec2 linearTangent2 = c->invMass2 * tangent;

        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            b2ContactConstraintPoint* ccp = c->points + j;
            const b2ContactPoint* cp = c->manifold->points + j;

            b2Vec2 r1 = cp->position - b1->m_position;
            b2Vec2 r2 = cp->position - b2->m_position;
            float r1Sqr = b2Dot(r1, r1);
            float r2Sqr = b2Dot(r2, r2);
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

            // The anchors as the sweeps see them, through the bodies' matrices.
            b2Vec2 a1 = b2Mul(b1->m_R, ccp->localAnchor1);
            b2Vec2 a2 = b2Mul(b2->m_R, ccp->localAnchor2);
            ccp->rn1 = b2Cross(a1, normal);
            ccp->rn2 = b2Cross(a2, normal);
            ccp->rt1 = b2Cross(a1, tangent);
            ccp->rt2 = b2Cross(a2, tangent);
            ccp->normalStep1 = b2Float4{linearNormal1.x, linearNormal1.y, c->invI1 * ccp->rn1, 0.0f};
            ccp->normalStep2 = b2Float4{linearNormal2.x, linearNormal2.y, c->invI2 * ccp->rn2, 0.0f};
            ccp->tangentStep1 = b2Float4{linearTangent1.x, linearTangent1.y, c->invI1 * ccp->rt1, 0.0f};
            ccp->tangentStep2 = b2Float4{linearTangent2.x, linearTangent2.y, c->invI2 * ccp->rt2, 0.0f};
        }
    }

    // Warm start.
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        b2ContactConstraint* c = m_constraints + i;
        b2Body* b1 = c->body1;
        b2Body* b2 = c->body2;
        const b2Vec2 normal = c->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);

        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            b2ContactConstraintPoint* ccp = c->points + j;
            b2Vec2 r1 = b2Mul(b1->m_R, ccp->localAnchor1);
            b2Vec2 r2 = b2Mul(b2->m_R, ccp->localAnchor2);
            b2Vec2 P = ccp->normalImpulse * normal + ccp->tangentImpulse * tangent;
            ApplyImpulse(b1, r1, b2, r2, P);
        }
    }
}

namespace {

// The impulse along a unit direction d at the anchors changes the relative velocity along d
// by dot(v2 - v1, d) + w2 cross(r2, d) - w1 cross(r1, d); applying lambda d moves each body by
// lambda times its step. Velocities are (vx, vy, w, 0); each lane computes what the float
// code on that component would.
inline void SolveVelocity(b2ContactConstraint* c, b2Float4* velocities)
{
    b2Float4 V1 = velocities[c->index1];
    b2Float4 V2 = velocities[c->index2];

    // Normal impulses, never pulling.
    for (int32_t j = 0; j < c->pointCount; ++j)
    {
        b2ContactConstraintPoint* ccp = c->points + j;
        const b2Float4 d = (V2 - V1) * c->normal4;
        float vn = (d[0] + d[1]) + (V2[2] * ccp->rn2 - V1[2] * ccp->rn1);

        float lambda = -ccp->normalMass * (vn - ccp->velocityBias);
        float newImpulse = b2Max(ccp->normalImpulse + lambda, 0.0f);
        lambda = newImpulse - ccp->normalImpulse;
        ccp->normalImpulse = newImpulse;

        V1 -= lambda * ccp->normalStep1;
        V2 += lambda * ccp->normalStep2;
    }

    // Friction within the cone of the updated normal impulse.
    for (int32_t j = 0; j < c->pointCount; ++j)
    {
        b2ContactConstraintPoint* ccp = c->points + j;
        const b2Float4 d = (V2 - V1) * c->tangent4;
        float vt = (d[0] + d[1]) + (V2[2] * ccp->rt2 - V1[2] * ccp->rt1);
        float lambda = -ccp->tangentMass * vt;

        float maxFriction = c->friction * ccp->normalImpulse;
        float newImpulse = b2Clamp(ccp->tangentImpulse + lambda, -maxFriction, maxFriction);
        lambda = newImpulse - ccp->tangentImpulse;
        ccp->tangentImpulse = newImpulse;

        V1 -= lambda * ccp->tangentStep1;
        V2 += lambda * ccp->tangentStep2;
    }

    velocities[c->index1] = V1;
    velocities[c->index2] = V2;
}

// Lowers the minimum separation; notes a separation that is not a number.
inline void SolvePosition(b2ContactConstraint* c, float* minSeparation, bool* sawNaN)
{
    b2Body* b1 = c->body1;
    b2Body* b2 = c->body2;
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
        ccp->lastSeparation = separation;
        *minSeparation = b2Min(*minSeparation, separation);
        *sawNaN |= separation != separation;

        float C = 0.2f * b2Clamp(separation + b2_linearSlop, -b2_maxLinearCorrection, 0.0f);
        float dImpulse = -ccp->normalMass * C;

        float impulse0 = ccp->positionImpulse;
        ccp->positionImpulse = b2Max(impulse0 + dImpulse, 0.0f);
        dImpulse = ccp->positionImpulse - impulse0;
        if (dImpulse == 0.0f)
            continue;

        b2Vec2 impulse = dImpulse * normal;
        if (c->moves1)
        {
            b1->m_position -= c->invMass1 * impulse;
            UpdateRotation(b1, b1->m_rotation - c->invI1 * b2Cross(r1, impulse));
        }
        if (c->moves2)
        {
            b2->m_position += c->invMass2 * impulse;
            UpdateRotation(b2, b2->m_rotation + c->invI2 * b2Cross(r2, impulse));
        }
    }
}

}  // namespace

// Overlapping velocity sweeps. Sweep after sweep, each constraint's run goes in the wave after
// the latest earlier run that shares a body with it. Once a sweep's waves are those of the
// sweep before plus one period, the runs of every sweep can take the waves of that sweep plus
// whole periods: the links between runs are the same from one sweep to the next, so these
// waves still put every run after the runs it depends on. The runs then go window by window,
// a window being a period of waves, holding one run of each constraint at most, in order of
// their wave within the window. Fills plan with (constraint, window of its first run) pairs in
// that order and returns the last window of a first run, or -1 when the waves do not settle
// within the sweeps.
int32_t b2ContactSolver::PlanSweeps(int32_t sweeps, int32_t* plan)
{
    const int32_t n = m_constraintCount;
    int32_t* pairs = AllocateInts(m_allocator, 2 * n);
    for (int32_t k = 0; k < n; ++k)
    {
        pairs[2 * k] = m_constraints[k].index1;
        pairs[2 * k + 1] = m_constraints[k].index2;
    }
    int32_t* nextWave = AllocateInts(m_allocator, m_bodyCount);
    for (int32_t i = 0; i < m_bodyCount; ++i)
        nextWave[i] = 0;
    int32_t* waves = AllocateInts(m_allocator, 2 * n);
    int32_t* before = waves;
    int32_t* now = waves + n;

    int32_t period = 0;
    for (int32_t sweep = 0; sweep < sweeps && period == 0 && n > 0; ++sweep)
    {
        int32_t waveCount = AssignWaves(pairs, n, nextWave, now, 0);
        if (sweep > 0)
        {
            const int32_t shift = now[0] - before[0];
            int32_t k = 1;
            while (k < n && now[k] - before[k] == shift)
                ++k;
            if (k == n)
                period = shift;
        }
        if (period == 0)
        {
            int32_t* t = before;
            before = now;
            now = t;
        }
        (void)waveCount;
    }

    int32_t lastLead = -1;
    if (period > 0)
    {
        // Windows counted from the first that holds a run.
        int32_t firstLead = now[0] / period;
        for (int32_t k = 1; k < n; ++k)
            firstLead = b2Min(firstLead, now[k] / period);

        // Counting sort by the wave within the window.
        int32_t* phaseStart = AllocateInts(m_allocator, period + 1);
        for (int32_t w = 0; w <= period; ++w)
            phaseStart[w] = 0;
        for (int32_t k = 0; k < n; ++k)
            ++phaseStart[now[k] % period + 1];
        for (int32_t w = 0; w < period; ++w)
            phaseStart[w + 1] += phaseStart[w];
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t e = phaseStart[now[k] % period]++;
            const int32_t lead = now[k] / period - firstLead;
            plan[2 * e] = k;
            plan[2 * e + 1] = lead;
            lastLead = b2Max(lastLead, lead);
        }
        m_allocator->Free(phaseStart);
    }

    m_allocator->Free(waves);
    m_allocator->Free(nextWave);
    m_allocator->Free(pairs);
    return lastLead;
}

void b2ContactSolver::SolveVelocityConstraints(int32_t sweeps)
{
    const int32_t n = m_constraintCount;
    b2Float4* velocities = Allocate<b2Float4>(m_allocator, m_bodyCount);
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        const b2Body* b = m_bodies[i];
        velocities[i] = b2Float4{b->m_linearVelocity.x, b->m_linearVelocity.y, b->m_angularVelocity, 0.0f};
    }

    const int32_t* plan = nullptr;
    int32_t* ownPlan = nullptr;
    int32_t lastLead = -1;
    if (m_orderCache && m_orderCache->planSweeps == sweeps)
    {
        plan = m_orderCache->plan;
        lastLead = m_orderCache->lastLead;
    }
    else if (sweeps > 1)
    {
        ownPlan = AllocateInts(m_allocator, 2 * n);
        plan = ownPlan;
        lastLead = PlanSweeps(sweeps, ownPlan);
        if (m_orderCache)
        {
            m_orderCache->planSweeps = sweeps;
            m_orderCache->lastLead = lastLead;
            std::memcpy(m_orderCache->plan, ownPlan, 2 * sizeof(int32_t) * static_cast<std::size_t>(n));
        }
    }
    if (lastLead >= 0)
    {
        // Windows before every constraint has begun and after some have ended hold only some.
        const int32_t windowCount = lastLead + sweeps;
        for (int32_t window = 0; window < windowCount; ++window)
        {
            const bool whole = window >= lastLead && window < sweeps;
            for (int32_t e = 0; e < n; ++e)
            {
                const uint32_t sweep = static_cast<uint32_t>(window - plan[2 * e + 1]);
                if (whole || sweep < static_cast<uint32_t>(sweeps))
                    SolveVelocity(m_constraints + plan[2 * e], velocities);
            }
        }
    }
    else
    {
        for (int32_t sweep = 0; sweep < sweeps; ++sweep)
            for (int32_t k = 0; k < n; ++k)
                SolveVelocity(m_constraints + k, velocities);
    }
    if (ownPlan)
        m_allocator->Free(ownPlan);

    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];
        b->m_linearVelocity.Set(velocities[i][0], velocities[i][1]);
        b->m_angularVelocity = velocities[i][2];
    }
    m_allocator->Free(velocities);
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
    bool sawNaN = false;
    for (int32_t i = 0; i < m_constraintCount; ++i)
        SolvePosition(m_constraints + i, &minSeparation, &sawNaN);

    // A NaN makes the minimum depend on the order of the points: take it in island order.
    if (sawNaN)
        minSeparation = IslandOrderMinSeparation();

    return minSeparation >= -b2_linearSlop;
}

float b2ContactSolver::IslandOrderMinSeparation() const
{
    int32_t* byRank = AllocateInts(m_allocator, m_constraintCount);
    for (int32_t i = 0; i < m_constraintCount; ++i)
        byRank[m_constraints[i].islandRank] = i;

    float minSeparation = 0.0f;
    for (int32_t r = 0; r < m_constraintCount; ++r)
    {
        const b2ContactConstraint* c = m_constraints + byRank[r];
        for (int32_t j = 0; j < c->pointCount; ++j)
            minSeparation = b2Min(minSeparation, c->points[j].lastSeparation);
    }
    m_allocator->Free(byRank);
    return minSeparation;
}
